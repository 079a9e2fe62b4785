// The curvature bounds of the proofs by subdivision (see
// KROBendingBounds.h): closed forms for the elementary kinds, control-net
// bounds of polynomial and rational spans and patches, and for objects seen
// only through samples bounds read from certified bounds of their
// derivatives; each piece's bound refined by halving the worst piece while
// it stays well above the largest curvature met.
#include "core/subdivision/KROBendingBounds.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <queue>
#include <vector>

#include "KROCircle.h"
#include "KROCone.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROCurve.h"
#include "KROCylinder.h"
#include "KRODerivativeBounds.h"
#include "KROEdgeCurve.h"
#include "KROGeomAlgosCores.h"
#include "KROIsoCurve.h"
#include "KROKindCast.h"
#include "KROOffsetSurface.h"
#include "KROPCurve.h"
#include "KROSimCurve.h"
#include "KROSphere.h"
#include "KROSurface.h"
#include "KROTorus.h"
#include "KROTypeCodes.h"
#include "core/KROGeomAlgosLocal.h"
#include "core/KROTolerances.h"
#include "core/subdivision/KROHullPieces.h"

namespace kro_platform {
namespace ga {

namespace {

// The largest eigenvalue of the symmetric 2 x 2 matrix [a c; c b].
double LargestEigenvalue(double a, double b, double c) {
  return 0.5 * (a + b) + std::sqrt(0.25 * (a - b) * (a - b) + c * c);
}

// Normal curvature bound of a polynomial patch from its net (nu x nv
// points, (i, j) at i nv + j), in its own parameters on [0, 1]^2. With p, q
// the degrees, Su x Sv is p q times a convex combination of the cross
// products du x dv of the net's first differences: when these fit in a
// cone about `axis`, |Su x Sv| >= p q min(c . axis) and the unit normal n
// keeps cos(theta) = min(c . axis / |c|) with the axis (a ratio of sums of
// positive terms is at least their least ratio). Then |Suu . n|
// <= p (p - 1) (max |Duu . axis| + sin(theta) max |Duu|) over the second
// differences Duu along u (so for Svv, and Suv with the mixed ones), E =
// |Su|^2 <= (p max |du|)^2, |F| <= p q max |du . dv|. A normal section along
// (a, b) bends by |II(a, b)| / I(a, b): the second form at most
// lambda_max[A C; C B] (a^2 + b^2) with those bounds, the first at least
// det I / lambda_max(I) (a^2 + b^2). Negative when no bound follows (the
// cross products fit in no cone: the normal may vanish there).
double PatchBending(const std::vector<KROMathPoint>& pts, int nu, int nv) {
  const int p = nu - 1, q = nv - 1;
  if (p < 1 || q < 1) return -1.0;
  auto at = [&](int i, int j) -> const KROMathPoint& { return pts[static_cast<size_t>(i) * nv + j]; };
  std::vector<KROMathVector> du, dv, duu, dvv, duv;
  double hu = 0.0, hv = 0.0;
  for (int i = 0; i < p; ++i)
    for (int j = 0; j <= q; ++j) {
      du.push_back(at(i + 1, j) - at(i, j));
      hu = std::max(hu, du.back().Norm());
      if (i + 1 < p) duu.push_back((at(i + 2, j) - at(i + 1, j)) - du.back());
      if (j < q) duv.push_back((at(i + 1, j + 1) - at(i, j + 1)) - du.back());
    }
  for (int i = 0; i <= p; ++i)
    for (int j = 0; j < q; ++j) {
      dv.push_back(at(i, j + 1) - at(i, j));
      hv = std::max(hv, dv.back().Norm());
      if (j + 1 < q) dvv.push_back((at(i, j + 2) - at(i, j + 1)) - dv.back());
    }
  KROMathVector axis(0, 0, 0);
  std::vector<KROMathVector> cross;
  cross.reserve(du.size() * dv.size());
  double hf = 0.0;
  for (const KROMathVector& a : du)
    for (const KROMathVector& b : dv) {
      cross.push_back(a ^ b);
      const double n = cross.back().Norm();
      if (n > 0.0) axis = axis + cross.back() / n;
      hf = std::max(hf, std::fabs(a * b));
    }
  const double an = axis.Norm();
  if (!(an > 0.0)) return -1.0;
  axis = axis / an;
  double low = 1.0e300, cosine = 1.0;
  for (const KROMathVector& c : cross) {
    const double along = c * axis;
    low = std::min(low, along);
    if (along > 0.0) cosine = std::min(cosine, along / c.Norm());
  }
  if (!(low > 0.0)) return -1.0;
  const double sine = std::sqrt(std::max(0.0, 1.0 - cosine * cosine));
  auto normalPart = [&](const std::vector<KROMathVector>& d) {
    double along = 0.0, whole = 0.0;
    for (const KROMathVector& v : d) {
      along = std::max(along, std::fabs(v * axis));
      whole = std::max(whole, v.Norm());
    }
    return along + sine * whole;
  };
  const double pq = static_cast<double>(p) * q;
  const double second =
      LargestEigenvalue(p * (p - 1.0) * normalPart(duu), q * (q - 1.0) * normalPart(dvv), pq * normalPart(duv));
  const double first = LargestEigenvalue(p * p * hu * hu, q * q * hv * hv, pq * hf);
  const double det = pq * low * pq * low;
  return second * first / det;
}

// The cone of a set of vectors: its axis, the least component along it
// and the half-angle (cos = least component over length); false when they
// fit in no cone narrower than a half space.
bool ConeOfVectors(const std::vector<KROMathVector>& d, KROMathVector& axis, double& low, double& angle) {
  axis = KROMathVector(0, 0, 0);
  for (const KROMathVector& v : d) {
    const double n = v.Norm();
    if (n > 0.0) axis = axis + v / n;
  }
  const double an = axis.Norm();
  if (!(an > 0.0)) return false;
  axis = axis / an;
  low = 1.0e300;
  double cosine = 1.0;
  for (const KROMathVector& v : d) {
    const double along = v * axis;
    low = std::min(low, along);
    if (along > 0.0) cosine = std::min(cosine, along / v.Norm());
  }
  if (!(low > 0.0)) return false;
  angle = std::acos(std::min(1.0, cosine));
  return true;
}

// Normal curvature bound of a rational patch from its homogeneous net
// (nu x nv points (x w, y w, z w, w)), in its own parameters on [0, 1]^2.
// With Q_ij = w_ij (P_ij - O) (O its first point), P = sum Q_ij B_i B_j
// and w = sum w_ij B_i B_j, S = O + P / w and Su = Nu / w^2, Nu = Pu w - P
// wu, a convex combination of p w_kl (w_{i+1,j} (P_{i+1,j} - P_kl) - w_ij
// (P_ij - P_kl)) (so for Nv). The second form's entries are (Puu w - P
// wuu) . n / w^2 and the like (the other terms lie along Su, Sv), at most
// (|Puu| max w + max |Q| |wuu|) / w^2; the first form's least eigenvalue
// is at least |Su x Sv|^2 / (|Su|^2 + |Sv|^2) = |Nu x Nv|^2 / (w^4 (|Nu|^2
// + |Nv|^2)), with |Nu x Nv| >= |Nu| |Nv| sin(angle) from the cones of Nu
// and Nv. Both taken at one point, the weight enters as w^2 only.
// Negative when no bound follows (those cones are not apart).
double RationalPatchBending(const std::vector<double>& hp, int nu, int nv) {
  const int p = nu - 1, q = nv - 1;
  if (p < 1 || q < 1) return -1.0;
  auto w = [&](int i, int j) { return hp[4 * (static_cast<size_t>(i) * nv + j) + 3]; };
  auto pt = [&](int i, int j) {
    const size_t k = 4 * (static_cast<size_t>(i) * nv + j);
    return KROMathPoint(hp[k] / hp[k + 3], hp[k + 1] / hp[k + 3], hp[k + 2] / hp[k + 3]);
  };
  double wmin = 1.0e300, wmax = 0.0, qmax = 0.0;
  std::vector<KROMathVector> Q(static_cast<size_t>(nu) * nv);
  const KROMathPoint o = pt(0, 0);
  for (int i = 0; i <= p; ++i)
    for (int j = 0; j <= q; ++j) {
      wmin = std::min(wmin, w(i, j));
      wmax = std::max(wmax, w(i, j));
      Q[static_cast<size_t>(i) * nv + j] = (pt(i, j) - o) * w(i, j);
      qmax = std::max(qmax, Q[static_cast<size_t>(i) * nv + j].Norm());
    }
  if (!(wmin > 0.0)) return -1.0;
  auto q_ = [&](int i, int j) -> const KROMathVector& { return Q[static_cast<size_t>(i) * nv + j]; };
  std::vector<KROMathVector> du, dv;
  for (int k = 0; k <= p; ++k)
    for (int l = 0; l <= q; ++l) {
      const KROMathPoint pk = pt(k, l);
      for (int i = 0; i < p; ++i)
        for (int j = 0; j <= q; ++j)
          du.push_back(((pt(i + 1, j) - pk) * w(i + 1, j) - (pt(i, j) - pk) * w(i, j)) * w(k, l));
      for (int i = 0; i <= p; ++i)
        for (int j = 0; j < q; ++j)
          dv.push_back(((pt(i, j + 1) - pk) * w(i, j + 1) - (pt(i, j) - pk) * w(i, j)) * w(k, l));
    }
  KROMathVector au, av;
  double lu, lv, alpha, beta;
  if (!ConeOfVectors(du, au, lu, alpha) || !ConeOfVectors(dv, av, lv, beta)) return -1.0;
  const double gamma = std::acos(std::max(-1.0, std::min(1.0, au * av)));
  const double least = std::min(gamma - alpha - beta, M_PI - gamma - alpha - beta);
  if (!(least > 0.0)) return -1.0;
  double hu = 0.0, hv = 0.0;
  for (const KROMathVector& v : du) hu = std::max(hu, v.Norm());
  for (const KROMathVector& v : dv) hv = std::max(hv, v.Norm());
  // Second differences of Q and of the weights.
  double quu = 0.0, qvv = 0.0, quv = 0.0, wuu = 0.0, wvv = 0.0, wuv = 0.0;
  for (int i = 0; i <= p; ++i)
    for (int j = 0; j <= q; ++j) {
      if (i + 2 <= p) {
        quu = std::max(quu, (q_(i + 2, j) - q_(i + 1, j) * 2.0 + q_(i, j)).Norm());
        wuu = std::max(wuu, std::fabs(w(i + 2, j) - 2.0 * w(i + 1, j) + w(i, j)));
      }
      if (j + 2 <= q) {
        qvv = std::max(qvv, (q_(i, j + 2) - q_(i, j + 1) * 2.0 + q_(i, j)).Norm());
        wvv = std::max(wvv, std::fabs(w(i, j + 2) - 2.0 * w(i, j + 1) + w(i, j)));
      }
      if (i < p && j < q) {
        quv = std::max(quv, (q_(i + 1, j + 1) - q_(i + 1, j) - q_(i, j + 1) + q_(i, j)).Norm());
        wuv = std::max(wuv, std::fabs(w(i + 1, j + 1) - w(i + 1, j) - w(i, j + 1) + w(i, j)));
      }
    }
  const double pp = p * (p - 1.0), qq = q * (q - 1.0), pq = static_cast<double>(p) * q;
  const double second = LargestEigenvalue(pp * (quu * wmax + qmax * wuu), qq * (qvv * wmax + qmax * wvv),
                                          pq * (quv * wmax + qmax * wuv));
  const double cross = p * lu * q * lv * std::sin(least);  // |Nu x Nv| at least
  const double first = (p * hu * p * hu + q * hv * q * hv) * wmax * wmax;  // (|Nu|^2 + |Nv|^2) w^2 at most
  return second * first / (cross * cross);
}

// Value, first and second derivative of a Bezier row (n points of 3
// coordinates, stride 3) at t.
void BezierRow(const std::vector<KROMathVector>& pts, double t, KROMathVector& p, KROMathVector& d1,
               KROMathVector& d2) {
  const int n = static_cast<int>(pts.size()) - 1;
  // De Casteljau down to three points: their second differences and first
  // ones give the derivatives.
  std::vector<KROMathVector> w(pts);
  for (int r = n; r > 2; --r)
    for (int i = 0; i < r; ++i) w[i] = w[i] * (1.0 - t) + w[i + 1] * t;
  if (n >= 2) {
    d2 = (w[2] - w[1] * 2.0 + w[0]) * (n * (n - 1.0));
    for (int i = 0; i < 2; ++i) w[i] = w[i] * (1.0 - t) + w[i + 1] * t;
  } else {
    d2 = KROMathVector(0, 0, 0);
  }
  if (n >= 1) {
    d1 = (w[1] - w[0]) * static_cast<double>(n);
    w[0] = w[0] * (1.0 - t) + w[1] * t;
  } else {
    d1 = KROMathVector(0, 0, 0);
  }
  p = w[0];
}

// Value and derivatives (S, Su, Sv, Suu, Suv, Svv) of a tensor Bezier net
// (nu x nv, (i, j) at i nv + j) at the middle of its parameters.
void MiddleDerivatives(const std::vector<KROMathVector>& net, int nu, int nv, KROMathVector d[6]) {
  std::vector<KROMathVector> r0(nu), r1(nu), r2(nu), row(nv);
  for (int i = 0; i < nu; ++i) {
    for (int j = 0; j < nv; ++j) row[j] = net[static_cast<size_t>(i) * nv + j];
    BezierRow(row, 0.5, r0[i], r1[i], r2[i]);
  }
  KROMathVector unused;
  BezierRow(r0, 0.5, d[0], d[1], d[3]);
  BezierRow(r1, 0.5, d[2], d[4], unused);
  BezierRow(r2, 0.5, d[5], unused, unused);
}

// The largest principal curvature (in size) from the first and second
// derivatives at a point; 0 where the normal vanishes.
double LargestCurvature(const KROMathVector& su, const KROMathVector& sv, const KROMathVector& suu,
                        const KROMathVector& suv, const KROMathVector& svv) {
  KROMathVector n = su ^ sv;
  const double det = n * n;
  if (!(det > 0.0)) return 0.0;
  n = n / std::sqrt(det);
  const double E = su * su, F = su * sv, G = sv * sv, L = suu * n, M = suv * n, N = svv * n;
  const double H = (E * N - 2.0 * F * M + G * L) / (2.0 * det), K = (L * N - M * M) / det;
  return std::fabs(H) + std::sqrt(std::max(0.0, H * H - K));
}

// The largest principal curvature (in size) of a patch, polynomial or
// rational (homogeneous points), at the middle of its own parameters: a
// value the surface reaches.
double PatchCurvatureAtMiddle(const std::vector<double>& hp, int nu, int nv) {
  std::vector<KROMathVector> xs, ws;
  for (size_t k = 0; k < hp.size() / 4; ++k) {
    xs.emplace_back(hp[4 * k], hp[4 * k + 1], hp[4 * k + 2]);
    ws.emplace_back(hp[4 * k + 3], 0.0, 0.0);
  }
  KROMathVector x[6], wv[6];
  MiddleDerivatives(xs, nu, nv, x);
  MiddleDerivatives(ws, nu, nv, wv);
  const double w = wv[0].GetX();
  if (!(w > 0.0)) return 0.0;
  // S = X / w and its derivatives by the quotient rule.
  const KROMathVector S = x[0] / w;
  const KROMathVector su = (x[1] - S * wv[1].GetX()) / w, sv = (x[2] - S * wv[2].GetX()) / w;
  const KROMathVector suu = (x[3] - su * (2.0 * wv[1].GetX()) - S * wv[3].GetX()) / w;
  const KROMathVector suv = (x[4] - su * wv[2].GetX() - sv * wv[1].GetX() - S * wv[4].GetX()) / w;
  const KROMathVector svv = (x[5] - sv * (2.0 * wv[2].GetX()) - S * wv[5].GetX()) / w;
  return LargestCurvature(su, sv, suu, suv, svv);
}

// The largest of the bounds of pieces, refined by halving: the piece of
// the worst bound is halved while that bound exceeds kBendingSettledRatio
// times the largest curvature met (at the pieces' middles), within
// kBendingPieceBudget halvings (and, when `stopOnStall`, until a run of
// them stops paying); the worst bound left is the answer, an upper bound
// however loose. `bound(p)` is negative when the piece gets
// none (its derivatives fit in no cone): it is halved first, and a piece
// still without one after kBendingSplitDepth halvings leaves no bound at
// all (kUnboundedBound; `splitDepth` halvings for bounds read from
// derivative bounds, which need small pieces before they bound anything).
// `met(p)` is a curvature the piece reaches.
template <class Piece, class Bound, class Met, class Split>
double RefinedBending(const std::vector<Piece>& roots, const Bound& bound, const Met& met, const Split& split,
                      int splitDepth = kBendingSplitDepth, bool stopOnStall = true) {
  struct Item {
    double bound;
    Piece piece;
    bool operator<(const Item& o) const { return bound < o.bound; }
  };
  std::priority_queue<Item> queue;
  double lower = 0.0;
  auto push = [&](Piece p) {
    const double b = bound(p);
    if (b < 0.0) {
      if (p.depth >= splitDepth) return false;
      queue.push({kUnboundedBound, std::move(p)});
      return true;
    }
    lower = std::max(lower, met(p));
    queue.push({b, std::move(p)});
    return true;
  };
  for (const Piece& p : roots)
    if (!push(p)) return kUnboundedBound;
  double checkpoint = kUnboundedBound;
  for (int budget = kBendingPieceBudget; !queue.empty(); --budget) {
    const Item& top = queue.top();
    // Every run of halvings the worst bound must have come down enough.
    const bool stalled = stopOnStall && (kBendingPieceBudget - budget) % kBendingStallRun == 0 &&
                         budget < kBendingPieceBudget &&
                         top.bound > kBendingStallRatio * checkpoint;
    if (top.bound < kUnboundedBound &&
        (top.bound <= kBendingSettledRatio * lower || budget <= 0 || stalled))
      return top.bound;
    if (budget <= 0) return kUnboundedBound;
    if ((kBendingPieceBudget - budget) % kBendingStallRun == 0) checkpoint = top.bound;
    Piece p = top.piece;
    queue.pop();
    Piece l, r;
    split(p, l, r);
    if (!push(std::move(l)) || !push(std::move(r))) return kUnboundedBound;
  }
  return 0.0;
}

// The largest curvature of a cone over the box: cos(half-angle) / rho at
// the distance rho from the axis, which is affine in the slant length v.
double ConeBending(const KROCone* c, const KROSurLimits& box) {
  const double a = c->GetHalfAngle();
  const double r0 = c->GetRadius() + box.GetVMin() * std::sin(a);
  const double r1 = c->GetRadius() + box.GetVMax() * std::sin(a);
  // The apex within the box (or on its border): no bound.
  if (!(r0 * r1 > 0.0)) return kUnboundedBound;
  return std::cos(a) / std::min(std::fabs(r0), std::fabs(r1));
}

// The largest principal curvature (in size) of the surface at (u, v): a
// value the surface reaches; 0 where the normal vanishes.
double PrincipalCurvatureAt(const KROSurface* s, double u, double v) {
  KROMathPoint p;
  KROMathVector su, sv, suu, suv, svv;
  s->Evaluate(u, v, &p, &su, &sv, &suu, &suv, &svv);
  return LargestCurvature(su, sv, suu, suv, svv);
}

// The curvature of the curve at t: a value the curve reaches.
double CurvatureAt(const KROCurve* c, double t) {
  KROMathPoint q;
  KROMathVector d1, d2;
  c->Evaluate(t, &q, &d1, &d2);
  const double l = d1.Norm();
  return l > kDivisionGuard ? (d1 ^ d2).Norm() / (l * l * l) : 0.0;
}

// Halvings a piece may need before a bound read from derivative bounds
// holds (its least speed positive): within the budget of halvings, a
// stretch a few thousandths of the whole. Such a bound closes on the
// curvature only as the pieces shrink, not by runs: its refinement spends
// its budget rather than stop on a stall.
const int kDerivativeSplitDepth = 2 * kBendingSplitDepth;

// A box of a surface's own parameters, or a stretch of a curve's, for the
// refinement of bounds read from derivative bounds.
struct ParamBox {
  double u0 = 0.0, u1 = 0.0, v0 = 0.0, v1 = 0.0;
  int depth = 0;
};
struct ParamStretch {
  double a = 0.0, b = 0.0;
  int depth = 0;
};

// Normal curvature bound over a box from bounds of the partial derivatives
// there (sup |Su|, ..., sup |Svv| = su, ..., svv). Along d = (a, b) the
// second form is (a^2 Suu + 2 a b Suv + b^2 Svv) . n, at most
// lambda_max[suu suv; suv svv] |d|^2. Over half-sides hu, hv about the
// middle m, Su moves by at most du = hu suu + hv suv and Sv by dv = hu suv
// + hv svv, so |a Su + b Sv| >= (sqrt(lambda_min I(m)) - sqrt(du^2 +
// dv^2)) |d|, I(m) the first form at m (its least eigenvalue read as det /
// lambda_max, without cancellation). Negative when that leaves no positive
// least speed (the box is too large for the bounds, or the normal vanishes
// in it).
double DerivativePatchBending(const KROSurface* s, const KROSurfaceBounds& bounds, const ParamBox& b) {
  const KROPatchBound k = bounds.Over(b.u0, b.u1, b.v0, b.v1);
  KROMathPoint p;
  KROMathVector su, sv;
  s->Evaluate(0.5 * (b.u0 + b.u1), 0.5 * (b.v0 + b.v1), &p, &su, &sv);
  const double hu = 0.5 * (b.u1 - b.u0), hv = 0.5 * (b.v1 - b.v0);
  const double du = hu * k.suu + hv * k.suv, dv = hu * k.suv + hv * k.svv;
  const double top = LargestEigenvalue(su * su, sv * sv, su * sv);
  const KROMathVector n = su ^ sv;
  if (!(top > 0.0)) return -1.0;
  const double low = std::sqrt((n * n) / top) - std::sqrt(du * du + dv * dv);
  if (!(low > 0.0)) return -1.0;
  const double bound = LargestEigenvalue(k.suu, k.svv, k.suv) / (low * low);
  return std::isfinite(bound) ? bound : -1.0;
}

// The bound above over the box, refined by halving (the side that spans
// more in space first).
double DerivativeSurfaceBending(const KROSurface* s, const KROSurLimits& box) {
  KROSurfaceBounds bounds;
  if (!bounds.Init(s)) return kUnboundedBound;
  ParamBox root;
  root.u0 = box.GetUMin();
  root.u1 = box.GetUMax();
  root.v0 = box.GetVMin();
  root.v1 = box.GetVMax();
  if (!(root.u1 >= root.u0) || !(root.v1 >= root.v0)) return kUnboundedBound;
  return RefinedBending(
      std::vector<ParamBox>{root}, [&](const ParamBox& b) { return DerivativePatchBending(s, bounds, b); },
      [&](const ParamBox& b) { return PrincipalCurvatureAt(s, 0.5 * (b.u0 + b.u1), 0.5 * (b.v0 + b.v1)); },
      [&](const ParamBox& b, ParamBox& l, ParamBox& r) {
        const KROPatchBound k = bounds.Over(b.u0, b.u1, b.v0, b.v1);
        l = r = b;
        l.depth = r.depth = b.depth + 1;
        if ((b.u1 - b.u0) * k.su >= (b.v1 - b.v0) * k.sv) {
          l.u1 = r.u0 = 0.5 * (b.u0 + b.u1);
        } else {
          l.v1 = r.v0 = 0.5 * (b.v0 + b.v1);
        }
      },
      kDerivativeSplitDepth, false);
}

// The largest normal curvature of a torus over the box. The meridians bend
// by 1 / r; the other principal curvature is cos(t) / (R + r cos(t)) at the
// minor angle t, which grows with cos(t) (its derivative is R / (R + r
// cos(t))^2): its size is largest at the least or the largest cosine of the
// box. When R + r cos(t) reaches 0 in the box (a torus whose major radius
// is not above its minor one meets its axis there) no bound exists.
double TorusBending(const KROTorus* t, const KROSurLimits& box) {
  const double r = t->GetMinorRadius(), R = t->GetMajorRadius();
  if (R > r) return std::max(1.0 / r, 1.0 / (R - r));
  // Our v is r times the minor angle.
  const double a0 = box.GetVMin() / r, a1 = box.GetVMax() / r;
  if (!(a1 >= a0) || !std::isfinite(a0) || !std::isfinite(a1)) return kUnboundedBound;
  double lo = std::min(std::cos(a0), std::cos(a1)), hi = std::max(std::cos(a0), std::cos(a1));
  // A multiple of pi inside the stretch brings the cosine to -1 or 1.
  for (double k = std::ceil(a0 / M_PI); k * M_PI <= a1; k += 1.0) {
    const bool odd = std::fmod(std::fabs(k), 2.0) == 1.0;
    (odd ? lo : hi) = odd ? -1.0 : 1.0;
    if (lo == -1.0 && hi == 1.0) break;
  }
  const double rhoLow = R + r * lo;
  if (!(rhoLow > 0.0)) return kUnboundedBound;
  return std::max(1.0 / r, std::max(std::fabs(lo) / rhoLow, std::fabs(hi) / (R + r * hi)));
}

}  // namespace

double SurfaceDerivativeBending(const KROSurface* s, const KROSurLimits& box) { return DerivativeSurfaceBending(s, box); }

double SurfaceBending(const KROSurface* s, const KROSurLimits& box) {
  if (s->IsATypeOf(KROTypePlane)) return 0.0;
  if (s->IsATypeOf(KROTypeCylinder)) return 1.0 / static_cast<const KROCylinder*>(s)->GetRadius();
  if (s->IsATypeOf(KROTypeSphere)) return 1.0 / static_cast<const KROSphere*>(s)->GetRadius();
  if (s->IsATypeOf(KROTypeTorus)) return TorusBending(static_cast<const KROTorus*>(s), box);
  if (s->IsATypeOf(KROTypeCone)) return ConeBending(static_cast<const KROCone*>(s), box);
  if (s->IsATypeOf(KROTypeOffsetSurface)) {
    // Offset by d along the normal, a principal curvature k becomes k / (1
    // - d k): at most K / (1 - |d| K) for |k| <= K, the base's bound over
    // the same parameters; none at or past a centre of curvature.
    const KROOffsetSurface* o = static_cast<const KROOffsetSurface*>(s);
    if (const KROSurface* base = o->GetBaseSurface()) {
      const double k = SurfaceBending(base, box), d = std::fabs(o->GetOffsetValue());
      if (k >= kUnboundedBound || !(d * k < 1.0)) return kUnboundedBound;
      return k / (1.0 - d * k);
    }
  }
  // The net bound of polynomial and rational patches, refined; a surface
  // seen only through samples (its conversion to patches failed) the bound
  // of its derivative bounds, or none.
  const SurfacePieces pieces(s, box.GetUMin(), box.GetUMax(), box.GetVMin(), box.GetVMax(), ResolutionOf(s));
  if (pieces.Sampled()) return DerivativeSurfaceBending(s, box);
  return RefinedBending(
      pieces.Spans(),
      [&](const SurfacePiece& p) {
        for (size_t i = 0; i < p.hp.size() / 4; ++i)
          if (p.hp[4 * i + 3] != p.hp[3]) return RationalPatchBending(p.hp, p.nu, p.nv);
        return PatchBending(pieces.Points(p), p.nu, p.nv);
      },
      [&](const SurfacePiece& p) { return PatchCurvatureAtMiddle(p.hp, p.nu, p.nv); },
      [&](const SurfacePiece& p, SurfacePiece& l, SurfacePiece& r) { pieces.Split(p, l, r); });
}

namespace {

// The position (from 1) of the piece of a composite edge curve whose range
// holds [lo, hi]; 0 when none does (the stretch passes a join).
int CompositePieceHolding(const KROEdgeCurve* ec, double lo, double hi) {
  for (int i = 1; i <= ec->GetNbCurves(); ++i) {
    KROCrvLimits r;
    ec->GetCurveRange(i, r);
    if (lo >= std::min(r.GetLowValue(), r.GetHighValue()) && hi <= std::max(r.GetLowValue(), r.GetHighValue()))
      return i;
  }
  return 0;
}

}  // namespace

const KROCurve* UnderlyingCurve(const KROCurve* c, double& lo, double& hi) {
  for (int depth = 0; depth < 16; ++depth) {
    const KROEdgeCurve* ec = KROKindCast<const KROEdgeCurve>(c);
    if (!ec || ec->GetNbCurves() < 1) return c;
    const bool composite = ec->IsATypeOf(KROTypeEdgeCurveComposite);
    const int position = composite ? CompositePieceHolding(ec, lo, hi) : 1;
    if (position < 1) return c;
    const KROCurve* ref = ec->GetCurve(position);
    if (!ref || ref == c) return c;
    const double a = ec->GetParamOnCurve(KROCrvParam(lo, ec), ref, 1).GetParam();
    const double b = ec->GetParamOnCurve(KROCrvParam(hi, ec), ref, 1).GetParam();
    lo = std::min(a, b);
    hi = std::max(a, b);
    c = ref;
  }
  return c;
}

std::vector<double> CurveJoins(const KROCurve* c, double lo, double hi) {
  std::vector<double> joins;
  const KROEdgeCurve* ec = KROKindCast<const KROEdgeCurve>(c);
  if (!ec || !ec->IsATypeOf(KROTypeEdgeCurveComposite)) return joins;
  for (int i = 1; i <= ec->GetNbCurves(); ++i) {
    KROCrvLimits r;
    ec->GetCurveRange(i, r);
    for (double t : {r.GetLowValue(), r.GetHighValue()})
      if (t > lo && t < hi) joins.push_back(t);
  }
  std::sort(joins.begin(), joins.end());
  joins.erase(std::unique(joins.begin(), joins.end()), joins.end());
  return joins;
}

struct CurveSecondBound::Bounds {
  int iso = 0;  // 1 or 2 for an iso line of that kind
  double value = 0.0;
  KROSurfaceBounds surface;
  KROCurveBounds curve;
};

CurveSecondBound::CurveSecondBound(const KROCurve* c) : _b(std::make_unique<Bounds>()) {
  // A sim curve runs along its pcurve's image, in its parameter.
  if (const KROSimCurve* sim = KROKindCast<const KROSimCurve>(c)) c = sim->GetPCurve();
  if (const KROIsoCurve* iso = KROKindCast<const KROIsoCurve>(c)) {
    _b->iso = iso->GetIsoKind();
    _b->value = iso->GetIsoValue();
    _known = (_b->iso == 1 || _b->iso == 2) && _b->surface.Init(iso->GetSurface());
    return;
  }
  _known = c != nullptr && _b->curve.Init(c);
}

CurveSecondBound::~CurveSecondBound() = default;

double CurveSecondBound::Over(double lo, double hi) const {
  if (_b->iso == 1) return _b->surface.Over(_b->value, _b->value, lo, hi).svv;
  if (_b->iso == 2) return _b->surface.Over(lo, hi, _b->value, _b->value).suu;
  return _b->curve.SecondOver(lo, hi);
}

namespace {

// Curvature bound over [a, b] from M = sup |c''| there: the speed is at
// least |c'(m)| - h M at the middle m and half-length h, and the curvature
// |c' x c''| / |c'|^3 at most M / |c'|^2. Negative when that leaves no
// positive least speed.
double DerivativeStretchBending(const KROCurve* c, const CurveSecondBound& second, const ParamStretch& p) {
  KROMathPoint q;
  KROMathVector d1;
  c->Evaluate(0.5 * (p.a + p.b), &q, &d1);
  const double m = second.Over(p.a, p.b);
  const double low = d1.Norm() - 0.5 * (p.b - p.a) * m;
  if (!(low > 0.0)) return -1.0;
  const double bound = m / (low * low);
  return std::isfinite(bound) ? bound : -1.0;
}

// Curvature bound of a rational span from its homogeneous points (x w,
// y w, z w, w), in its own parameter on [0, 1]. With P = sum w_i (P_i - O)
// B_i (O its first point) and w = sum w_i B_i, C = O + P / w, and N = P' w
// - P w' = w^2 C'. N / p is a convex combination (weights B_i^{p-1} B_j^p)
// of D_ij = w_j (w_{i+1} (P_{i+1} - P_j) - w_i (P_i - P_j)), so |N| >= p
// min(D_ij . axis) when they fit in a cone. The curvature is w^2 |N x N'| /
// |N|^3 <= w^2 |N'| / |N|^2 with N' = P'' w - P w''. Negative when no bound
// follows.
double RationalSpanBending(const std::vector<double>& hp) {
  const int p = static_cast<int>(hp.size() / 4) - 1;
  if (p < 2) return 0.0;
  std::vector<KROMathPoint> pts;
  std::vector<double> w;
  for (int i = 0; i <= p; ++i) {
    w.push_back(hp[4 * i + 3]);
    pts.emplace_back(hp[4 * i] / w.back(), hp[4 * i + 1] / w.back(), hp[4 * i + 2] / w.back());
  }
  std::vector<KROMathVector> d;
  KROMathVector axis(0, 0, 0);
  for (int i = 0; i < p; ++i)
    for (int j = 0; j <= p; ++j) {
      d.push_back(((pts[i + 1] - pts[j]) * w[i + 1] - (pts[i] - pts[j]) * w[i]) * w[j]);
      const double n = d.back().Norm();
      if (n > 0.0) axis = axis + d.back() / n;
    }
  const double an = axis.Norm();
  if (!(an > 0.0)) return -1.0;
  axis = axis / an;
  double low = 1.0e300;
  for (const KROMathVector& v : d) low = std::min(low, v * axis);
  if (!(low > 0.0)) return -1.0;
  // The translated homogeneous points Q_i = w_i (P_i - O) and their second
  // differences, those of the weights.
  std::vector<KROMathVector> q;
  double wmax = 0.0, qmax = 0.0, q2 = 0.0, w2 = 0.0;
  for (int i = 0; i <= p; ++i) {
    q.push_back((pts[i] - pts[0]) * w[i]);
    wmax = std::max(wmax, w[i]);
    qmax = std::max(qmax, q.back().Norm());
  }
  for (int i = 0; i + 2 <= p; ++i) {
    q2 = std::max(q2, (q[i + 2] - q[i + 1] * 2.0 + q[i]).Norm());
    w2 = std::max(w2, std::fabs(w[i + 2] - 2.0 * w[i + 1] + w[i]));
  }
  const double pp = p * (p - 1.0);
  const double dn = pp * (q2 * wmax + qmax * w2);
  const double n = p * low;
  return wmax * wmax * dn / (n * n);
}

// Curvature bound of a polynomial span from its control points, in its own
// parameter on [0, 1]: |C''| <= p (p - 1) max |second differences| and
// |C'| >= p min(first differences . axis) when the first differences fit
// in a cone (C' / p is a convex combination of them). Negative when no
// bound follows (the differences do not fit in a cone).
double SpanBending(const std::vector<KROMathPoint>& pts) {
  const int p = static_cast<int>(pts.size()) - 1;
  if (p < 2) return 0.0;
  std::vector<KROMathVector> d1;
  for (int i = 0; i < p; ++i) d1.push_back(pts[i + 1] - pts[i]);
  KROMathVector axis(0, 0, 0);
  for (const KROMathVector& d : d1) {
    const double n = d.Norm();
    if (n > 0.0) axis = axis + d / n;
  }
  const double an = axis.Norm();
  if (an <= 0.0) return -1.0;
  axis = axis / an;
  double low = 1.0e300, high = 0.0;
  for (const KROMathVector& d : d1) low = std::min(low, d * axis);
  for (int i = 0; i + 1 < p; ++i) high = std::max(high, (d1[i + 1] - d1[i]).Norm());
  if (!(low > 0.0)) return -1.0;
  return (p * (p - 1) * high) / (p * p * low * low);
}

}  // namespace

double CurveBending(const KROCurve* curve, double lo, double hi) {
  if (lo > hi) std::swap(lo, hi);
  const KROCurve* c = UnderlyingCurve(curve, lo, hi);
  if (c->IsATypeOf(KROTypeLine)) return 0.0;
  if (c->IsATypeOf(KROTypeCircle)) return 1.0 / static_cast<const KROCircle*>(c)->GetRadius();
  if (!(hi > lo)) return 0.0;
  // The hull bound of polynomial and rational spans, refined; the bound of
  // the derivative bounds for pieces seen only through samples, refined
  // alike, or none. From a span's own parameter on [0, 1] to curvature, a
  // geometric quantity: no change of scale is needed.
  const CurvePieces pieces(c, lo, hi, ResolutionOf(c));
  std::vector<CurvePiece> exact;
  std::vector<ParamStretch> sampled;
  for (const CurvePiece& p : pieces.Spans()) {
    if (p.exact)
      exact.push_back(p);
    else
      sampled.push_back({p.a, p.b, 0});
  }
  double k = 0.0;
  if (!sampled.empty()) {
    const CurveSecondBound second(c);
    if (!second.Known()) return kUnboundedBound;
    k = RefinedBending(
        sampled, [&](const ParamStretch& p) { return DerivativeStretchBending(c, second, p); },
        [&](const ParamStretch& p) { return CurvatureAt(c, 0.5 * (p.a + p.b)); },
        [&](const ParamStretch& p, ParamStretch& l, ParamStretch& r) {
          const double m = 0.5 * (p.a + p.b);
          l = {p.a, m, p.depth + 1};
          r = {m, p.b, p.depth + 1};
        },
        kDerivativeSplitDepth, false);
    if (k >= kUnboundedBound) return kUnboundedBound;
  }
  if (exact.empty()) return k;
  const double spans = RefinedBending(
      exact,
      [&](const CurvePiece& p) {
        bool rational = false;
        for (size_t i = 0; i < p.hp.size() / 4; ++i) rational = rational || p.hp[4 * i + 3] != p.hp[3];
        return rational ? RationalSpanBending(p.hp) : SpanBending(pieces.Points(p));
      },
      [&](const CurvePiece& p) { return CurvatureAt(c, 0.5 * (p.a + p.b)); },
      [&](const CurvePiece& p, CurvePiece& l, CurvePiece& r) { pieces.Split(p, l, r); });
  return std::max(k, spans);
}

}  // namespace ga

double KROSurfaceBendingBound(const KROSurface* surface, const KROSurLimits& box) {
  return ga::SurfaceBending(surface, box);
}

double KROCurveBendingBound(const KROCurve* curve, double lo, double hi) { return ga::CurveBending(curve, lo, hi); }

double KROSurfaceDerivativeBendingBound(const KROSurface* surface, const KROSurLimits& box) {
  return ga::SurfaceDerivativeBending(surface, box);
}

}  // namespace kro_platform
