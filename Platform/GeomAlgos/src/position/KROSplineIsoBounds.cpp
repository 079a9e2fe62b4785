#include "KROSplineIsoBounds.h"

#include <GeomConvert.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_BezierSurface.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <BSplCLib.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <math_Matrix.hxx>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "KROBernsteinPoly.h"
#include "KROGeomOCCT.h"
#include "KROMathConstants.h"
#include "KROSurface.h"
#include "core/KROTolerances.h"

namespace kro_platform {
namespace ga {

namespace {

using Hom = std::array<double, 4>;  // x w, y w, z w, w

// A border iso as a spline in homogeneous coordinates over the free
// parameter, with the iso of the derivative across it (the fixed
// parameter's derivative of the homogeneous surface).
struct HomIso {
  std::vector<Hom> poles, across;
};

struct SplineBorders {
  int degree = 0;               // along the free parameter
  std::vector<double> knots;    // flat knots along the free parameter
  HomIso iso[2];
  double W0 = 0.0, W1 = 0.0;    // the free range in the spline's parameters
};

// The homogeneous isos of the surface's spline form at a0 and a1, over
// [w0, w1]. False when the surface has no spline form with the same
// parameters or its weights are not positive.
bool BordersOf(const KROSurface* s, int iso, double a0, double a1, double w0, double w1, int sense,
               SplineBorders& out) {
  Handle(Geom_Surface) g;
  KROSurfaceMap map;
  if (!KROGetOCCTSurface(s, g, map)) return false;
  const bool fixU = (iso == 1) != map.exchange;
  double A[2], W0, W1;
  if (iso == 1) {
    map.ToOCCT(a0, w0, fixU ? A[0] : W0, fixU ? W0 : A[0]);
    map.ToOCCT(a1, w1, fixU ? A[1] : W1, fixU ? W1 : A[1]);
  } else {
    map.ToOCCT(w0, a0, fixU ? A[0] : W0, fixU ? W0 : A[0]);
    map.ToOCCT(w1, a1, fixU ? A[1] : W1, fixU ? W1 : A[1]);
  }
  if (W0 > W1) std::swap(W0, W1);
  if (!(W1 > W0) || A[0] == A[1]) return false;
  Handle(Geom_BSplineSurface) bs = Handle(Geom_BSplineSurface)::DownCast(g);
  if (!bs.IsNull()) {
    bs = Handle(Geom_BSplineSurface)::DownCast(bs->Copy());
  } else if (!Handle(Geom_BezierSurface)::DownCast(g).IsNull()) {
    // A Bezier surface converts to a B-spline with the same parameters.
    bs = GeomConvert::SurfaceToBSplineSurface(g);
  } else {
    // Other surfaces convert over the box with new parameters in each
    // direction, the same along every iso: points of the two isos at one
    // parameter still match, but a reversed match is not kept.
    if (sense < 0) return false;
    const double lo = std::min(A[0], A[1]), hi = std::max(A[0], A[1]);
    Handle(Geom_RectangularTrimmedSurface) box = fixU ? new Geom_RectangularTrimmedSurface(g, lo, hi, W0, W1)
                                                      : new Geom_RectangularTrimmedSurface(g, W0, W1, lo, hi);
    bs = GeomConvert::SurfaceToBSplineSurface(box);
    if (bs.IsNull()) return false;
    double U1, U2, V1, V2;
    bs->Bounds(U1, U2, V1, V2);
    const double f0 = fixU ? U1 : V1, f1 = fixU ? U2 : V2;
    const bool lowFirst = A[0] < A[1];
    A[0] = lowFirst ? f0 : f1;
    A[1] = lowFirst ? f1 : f0;
    W0 = fixU ? V1 : U1;
    W1 = fixU ? V2 : U2;
  }
  if (bs.IsNull()) return false;
  if (bs->IsUPeriodic()) bs->SetUNotPeriodic();
  if (bs->IsVPeriodic()) bs->SetVNotPeriodic();
  const int nU = bs->NbUPoles(), nV = bs->NbVPoles();
  const int pFix = fixU ? bs->UDegree() : bs->VDegree();
  const int nFix = fixU ? nU : nV, nFree = fixU ? nV : nU;
  TColStd_Array1OfReal fixKnots(1, nFix + pFix + 1), freeKnots(1, nFree + (fixU ? bs->VDegree() : bs->UDegree()) + 1);
  if (fixU) {
    bs->UKnotSequence(fixKnots);
    bs->VKnotSequence(freeKnots);
  } else {
    bs->VKnotSequence(fixKnots);
    bs->UKnotSequence(freeKnots);
  }
  if (A[0] < fixKnots(1) || A[1] < fixKnots(1) || A[0] > fixKnots(fixKnots.Upper()) ||
      A[1] > fixKnots(fixKnots.Upper()) || W0 < freeKnots(1) || W1 > freeKnots(freeKnots.Upper()))
    return false;
  out.degree = fixU ? bs->VDegree() : bs->UDegree();
  out.knots.assign(freeKnots.begin(), freeKnots.end());
  out.W0 = W0;
  out.W1 = W1;
  for (int k = 0; k < 2; ++k) {
    math_Matrix basis(1, 2, 1, pFix + 1);
    int first = 0;
    if (BSplCLib::EvalBsplineBasis(1, pFix + 1, fixKnots, A[k], first, basis) != 0) return false;
    HomIso& h = out.iso[k];
    h.poles.assign(nFree, Hom{0, 0, 0, 0});
    h.across.assign(nFree, Hom{0, 0, 0, 0});
    for (int j = 1; j <= nFree; ++j)
      for (int i = 0; i <= pFix; ++i) {
        const int fi = first + i;
        const gp_Pnt p = fixU ? bs->Pole(fi, j) : bs->Pole(j, fi);
        const double wt = fixU ? bs->Weight(fi, j) : bs->Weight(j, fi);
        if (!(wt > 0.0)) return false;
        const Hom hp{p.X() * wt, p.Y() * wt, p.Z() * wt, wt};
        for (int c = 0; c < 4; ++c) {
          h.poles[j - 1][c] += basis(1, i + 1) * hp[c];
          h.across[j - 1][c] += basis(2, i + 1) * hp[c];
        }
      }
  }
  return true;
}

// The blossom of a spline's piece on the span [knots[s], knots[s + 1]].
Hom Blossom(const std::vector<double>& knots, const std::vector<Hom>& poles, int q, int s, const double* t) {
  std::vector<Hom> c(poles.begin() + (s - q), poles.begin() + s + 1);
  for (int r = 1; r <= q; ++r)
    for (int i = s; i >= s - q + r; --i) {
      const int at = i - (s - q);
      const double den = knots[i + q + 1 - r] - knots[i];
      const double alpha = den > 0.0 ? (t[r - 1] - knots[i]) / den : 0.0;
      for (int k = 0; k < 4; ++k) c[at][k] = (1.0 - alpha) * c[at - 1][k] + alpha * c[at][k];
    }
  return c[q];
}

// The Bezier coefficients of the spline over [a, b] (inside one knot span),
// one polynomial per homogeneous coordinate; reversed when asked.
std::array<KROBernstein, 4> Piece(const SplineBorders& b, const std::vector<Hom>& poles, double lo, double hi,
                                  bool reversed) {
  const int q = b.degree;
  const int n = static_cast<int>(poles.size());
  const double mid = 0.5 * (lo + hi);
  int s = static_cast<int>(std::upper_bound(b.knots.begin(), b.knots.end(), mid) - b.knots.begin()) - 1;
  s = std::max(q, std::min(n - 1, s));
  std::array<KROBernstein, 4> out;
  for (auto& o : out) o.assign(q + 1, 0.0);
  std::vector<double> t(std::max(q, 1));
  for (int k = 0; k <= q; ++k) {
    for (int r = 0; r < q; ++r) t[r] = r < q - k ? lo : hi;
    const Hom h = Blossom(b.knots, poles, q, s, t.data());
    for (int c = 0; c < 4; ++c) out[c][reversed ? q - k : k] = h[c];
  }
  return out;
}

// The pieces of both isos over matching intervals: the free range cut at
// the knots, and at their mirrors when the second iso runs reversed.
template <class Visit>
void ForEachPiece(const SplineBorders& b, int sense, bool derivatives, Visit visit) {
  std::vector<double> cuts{b.W0, b.W1};
  const double eps = kSumRounding * (1.0 + std::fabs(b.W0) + std::fabs(b.W1));
  for (double k : b.knots) {
    if (k > b.W0 + eps && k < b.W1 - eps) cuts.push_back(k);
    const double m = b.W0 + b.W1 - k;
    if (sense < 0 && m > b.W0 + eps && m < b.W1 - eps) cuts.push_back(m);
  }
  std::sort(cuts.begin(), cuts.end());
  for (size_t i = 0; i + 1 < cuts.size(); ++i) {
    const double lo = cuts[i], hi = cuts[i + 1];
    if (hi - lo <= eps) continue;
    const double lo1 = sense > 0 ? lo : b.W0 + b.W1 - hi, hi1 = sense > 0 ? hi : b.W0 + b.W1 - lo;
    std::array<KROBernstein, 4> p0 = Piece(b, b.iso[0].poles, lo, hi, false);
    std::array<KROBernstein, 4> p1 = Piece(b, b.iso[1].poles, lo1, hi1, sense < 0);
    std::array<KROBernstein, 4> d0, d1;
    if (derivatives) {
      d0 = Piece(b, b.iso[0].across, lo, hi, false);
      d1 = Piece(b, b.iso[1].across, lo1, hi1, sense < 0);
    }
    if (!visit(p0, p1, d0, d1)) return;
  }
}

// The largest distance of a piece's points (x / w) from its first: the
// piece lies in their hull (weights positive).
double HullSize(const std::array<KROBernstein, 4>& p) {
  double m = 0.0;
  for (size_t k = 1; k < p[3].size(); ++k) {
    double d2 = 0.0;
    for (int c = 0; c < 3; ++c) {
      const double e = p[c][k] / p[3][k] - p[c][0] / p[3][0];
      d2 += e * e;
    }
    m = std::max(m, std::sqrt(d2));
  }
  return m;
}

bool PositiveWeights(const std::array<KROBernstein, 4>& p) {
  return *std::min_element(p[3].begin(), p[3].end()) > 0.0;
}

void Halves(const std::array<KROBernstein, 4>& p, std::array<KROBernstein, 4>& lo, std::array<KROBernstein, 4>& hi) {
  for (int c = 0; c < 4; ++c) BernsteinHalves(p[c], lo[c], hi[c]);
}

void Halves(const KROBernstein3& p, KROBernstein3& lo, KROBernstein3& hi) {
  for (int c = 0; c < 3; ++c) BernsteinHalves(p[c], lo[c], hi[c]);
}

// Pieces are halved at most this many times; past the budget of pieces for
// one query (a quantity at the tolerance over a long stretch), the tested
// points alone decide.
const int kDepth = 48;
const int kBudget = 1 << 15;

struct GapPiece {
  std::array<KROBernstein, 4> c0, c1;
  int depth = 0;
};

// 1 when the piece's gap is within tol, 0 when a point of it exceeds tol,
// -1 when the piece must be halved.
int GapDecision(const GapPiece& p, double tol, bool last) {
  KROBernstein3 num;
  for (int c = 0; c < 3; ++c)
    num[c] = BernsteinDifference(BernsteinProduct(p.c0[c], p.c1[3]), BernsteinProduct(p.c1[c], p.c0[3]));
  const KROBernstein den = BernsteinProduct(p.c0[3], p.c1[3]);
  const double floor = *std::min_element(den.begin(), den.end());
  if (floor > 0.0 && BernsteinNormBound(num) <= tol * floor) return 1;
  for (double t : {0.0, 0.5, 1.0}) {
    const std::array<double, 3> n = BernsteinValue(num, t);
    if (std::hypot(n[0], n[1], n[2]) > tol * BernsteinValue(den, t)) return 0;
  }
  if (last || HullSize(p.c0) + HullSize(p.c1) <= 0.01 * tol) return 1;
  return -1;
}

struct NormalPiece {
  KROBernstein3 n0, n1;
  std::array<KROBernstein, 4> c0, c1;
  int depth = 0;
};

// The normal's direction of a rational surface along an iso: with H = (X, w)
// the homogeneous surface, S = X / w and w^2 S_t = X_t w - X w_t, so the
// normal is along (X_a w - X w_a) x (X_f w - X w_f) (a across, f along),
// that is w times w (X_a x X_f) + w_f (X x X_a) + w_a (X_f x X), w > 0.
KROBernstein3 NormalAlong(const std::array<KROBernstein, 4>& p, const std::array<KROBernstein, 4>& d) {
  const KROBernstein3 X{p[0], p[1], p[2]}, Xa{d[0], d[1], d[2]};
  const KROBernstein3 Xf{BernsteinDerivative(p[0]), BernsteinDerivative(p[1]), BernsteinDerivative(p[2])};
  const KROBernstein wf = BernsteinDerivative(p[3]);
  const KROBernstein3 t0 = BernsteinCross(Xa, Xf), t1 = BernsteinCross(X, Xa), t2 = BernsteinCross(Xf, X);
  KROBernstein3 n;
  for (int c = 0; c < 3; ++c)
    n[c] = BernsteinSum(BernsteinSum(BernsteinProduct(p[3], t0[c]), BernsteinProduct(wf, t1[c])),
                        BernsteinProduct(d[3], t2[c]));
  return n;
}

int NormalDecision(const NormalPiece& p, double sinAngle, double length, bool last) {
  const double f0 = BernsteinNormFloor(p.n0), f1 = BernsteinNormFloor(p.n1);
  if (f0 > 0.0 && f1 > 0.0 && BernsteinNormBound(BernsteinCross(p.n0, p.n1)) <= sinAngle * f0 * f1) return 1;
  // A normal shorter than this share of its piece's largest is vanishing.
  const double vanish0 = kRelativeRounding * BernsteinNormBound(p.n0),
               vanish1 = kRelativeRounding * BernsteinNormBound(p.n1);
  for (double t : {0.0, 0.5, 1.0}) {
    const std::array<double, 3> a = BernsteinValue(p.n0, t), b = BernsteinValue(p.n1, t);
    const double la = std::hypot(a[0], a[1], a[2]), lb = std::hypot(b[0], b[1], b[2]);
    if (la <= vanish0 || lb <= vanish1) continue;
    const double cx = a[1] * b[2] - a[2] * b[1], cy = a[2] * b[0] - a[0] * b[2], cz = a[0] * b[1] - a[1] * b[0];
    if (std::hypot(cx, cy, cz) > sinAngle * la * lb) return 0;
  }
  if (last || HullSize(p.c0) + HullSize(p.c1) <= 0.01 * length) return 1;
  return -1;
}

// Halves a piece until every part is decided: 1 all within, 0 a part is
// not. `visited` counts the parts of one query against the budget.
template <class Piece, class Decide, class Split>
int Settle(Piece first, int& visited, Decide decide, Split split) {
  std::vector<Piece> stack;
  stack.push_back(std::move(first));
  while (!stack.empty()) {
    Piece p = std::move(stack.back());
    stack.pop_back();
    const int d = decide(p, p.depth >= kDepth || ++visited > kBudget);
    if (d == 0) return 0;
    if (d == 1) continue;
    Piece lo, hi;
    lo.depth = hi.depth = p.depth + 1;
    split(p, lo, hi);
    stack.push_back(std::move(lo));
    stack.push_back(std::move(hi));
  }
  return 1;
}

// Runs `settle` on the matching pieces of the surface's border isos: 1 when
// every piece is within, 0 when one is not, -1 when the surface has no
// spline form or a piece's weights are not positive.
template <class SettlePieces>
int ByPieces(const KROSurface* s, int iso, double a0, double a1, double w0, double w1, int sense, bool derivatives,
             SettlePieces settle) {
  try {
    SplineBorders b;
    if (!BordersOf(s, iso, a0, a1, w0, w1, sense, b)) return -1;
    int result = 1, visited = 0;
    ForEachPiece(b, sense, derivatives, [&](auto& p0, auto& p1, auto& d0, auto& d1) {
      if (!PositiveWeights(p0) || !PositiveWeights(p1))
        result = -1;
      else
        result = settle(p0, p1, d0, d1, visited);
      return result == 1;
    });
    return result;
  } catch (const Standard_Failure&) {
    return -1;
  }
}

}  // namespace

int RationalIsosWithin(const KROSurface* s, int iso, double a0, double a1, double w0, double w1, int sense,
                       double tol) {
  return ByPieces(s, iso, a0, a1, w0, w1, sense, false, [&](auto& p0, auto& p1, auto&, auto&, int& visited) {
    return Settle(
        GapPiece{p0, p1, 0}, visited, [&](const GapPiece& p, bool last) { return GapDecision(p, tol, last); },
        [](const GapPiece& p, GapPiece& lo, GapPiece& hi) {
          Halves(p.c0, lo.c0, hi.c0);
          Halves(p.c1, lo.c1, hi.c1);
        });
  });
}

int IsoNormalsWithin(const KROSurface* s, int iso, double a0, double a1, double w0, double w1, int sense,
                     double angle, double length) {
  const double sinAngle = std::sin(std::min(angle, KROPIBY2));
  return ByPieces(s, iso, a0, a1, w0, w1, sense, true, [&](auto& p0, auto& p1, auto& d0, auto& d1, int& visited) {
    return Settle(
        NormalPiece{NormalAlong(p0, d0), NormalAlong(p1, d1), p0, p1, 0}, visited,
        [&](const NormalPiece& p, bool last) { return NormalDecision(p, sinAngle, length, last); },
        [](const NormalPiece& p, NormalPiece& lo, NormalPiece& hi) {
          Halves(p.n0, lo.n0, hi.n0);
          Halves(p.n1, lo.n1, hi.n1);
          Halves(p.c0, lo.c0, hi.c0);
          Halves(p.c1, lo.c1, hi.c1);
        });
  });
}

}  // namespace ga
}  // namespace kro_platform
