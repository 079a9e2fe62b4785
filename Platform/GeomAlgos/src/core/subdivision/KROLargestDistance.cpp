#include "core/subdivision/KROLargestDistance.h"

#include <algorithm>
#include <functional>
#include <queue>
#include <cmath>
#include <vector>

#include "KROCircle.h"
#include "KROCurve.h"
#include "KROCylinder.h"
#include "KROSphere.h"
#include "KROSurface.h"
#include "KROTorus.h"
#include "KROTypeCodes.h"
#include "core/KROGeomAlgosLocal.h"
#include "core/subdivision/KROHullPieces.h"

namespace kro_platform {
namespace ga {

namespace {

// Normal curvature of the surface along d = a Su + b Sv at (u, v).
double NormalCurvature(const KROSurface* s, double u, double v) {
  KROMathPoint p;
  KROMathVector su, sv, suu, suv, svv;
  s->Evaluate(u, v, &p, &su, &sv, &suu, &suv, &svv);
  KROMathVector n = su ^ sv;
  const double nn = n.Norm();
  if (nn <= 1.0e-300) return 0.0;
  n = n / nn;
  double k = 0.0;
  // Along the parameter lines and both diagonals.
  const double dirs[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
  for (const auto& d : dirs) {
    KROMathVector t = su * d[0] + sv * d[1];
    double tt = t * t;
    if (tt <= 1.0e-300) continue;
    double second = (suu * (d[0] * d[0]) + suv * (2.0 * d[0] * d[1]) + svv * (d[1] * d[1])) * n;
    k = std::max(k, std::fabs(second) / tt);
  }
  return k;
}

// Normal curvature bound of a polynomial patch from its control net, in
// its own parameters on [0, 1]^2: second derivatives bounded by the second
// differences (times p (p - 1), p q, q (q - 1)), the first fundamental form
// from below by the first differences' cones (lengths along their axes,
// angle between them). Negative when no bound follows.
double PatchBending(const std::vector<KROMathPoint>& pts, int nu, int nv) {
  const int p = nu - 1, q = nv - 1;
  if (p < 1 || q < 1) return -1.0;
  auto at = [&](int i, int j) { return pts[i * nv + j]; };
  auto cone = [](const std::vector<KROMathVector>& d, KROMathVector& axis, double& low) {
    axis = KROMathVector(0, 0, 0);
    for (const KROMathVector& v : d) {
      const double n = v.Norm();
      if (n > 0.0) axis = axis + v / n;
    }
    const double an = axis.Norm();
    if (an <= 0.0) return false;
    axis = axis / an;
    low = 1.0e300;
    double cosMin = 1.0;
    for (const KROMathVector& v : d) {
      low = std::min(low, v * axis);
      const double n = v.Norm();
      if (n > 0.0) cosMin = std::min(cosMin, (v * axis) / n);
    }
    return low > 0.0 && cosMin > 0.0;
  };
  std::vector<KROMathVector> du, dv;
  for (int i = 0; i < p; ++i)
    for (int j = 0; j <= q; ++j) du.push_back(at(i + 1, j) - at(i, j));
  for (int i = 0; i <= p; ++i)
    for (int j = 0; j < q; ++j) dv.push_back(at(i, j + 1) - at(i, j));
  KROMathVector au, av;
  double lu = 0.0, lv = 0.0;
  if (!cone(du, au, lu) || !cone(dv, av, lv)) return -1.0;
  // Half-angles of the cones, then the smallest angle between Su and Sv.
  auto half = [](const std::vector<KROMathVector>& d, const KROMathVector& axis) {
    double c = 1.0;
    for (const KROMathVector& v : d) {
      const double n = v.Norm();
      if (n > 0.0) c = std::min(c, (v * axis) / n);
    }
    return std::acos(std::max(-1.0, std::min(1.0, c)));
  };
  const double psi = std::acos(std::min(1.0, std::fabs(au * av))) - half(du, au) - half(dv, av);
  if (psi <= 0.0) return -1.0;
  double muu = 0.0, muv = 0.0, mvv = 0.0;
  for (int i = 0; i + 2 <= p; ++i)
    for (int j = 0; j <= q; ++j) muu = std::max(muu, (at(i + 2, j) - at(i + 1, j) * 2.0 + (at(i, j) - KROMathPoint())).Norm());
  for (int i = 0; i < p; ++i)
    for (int j = 0; j < q; ++j)
      muv = std::max(muv, ((at(i + 1, j + 1) - at(i + 1, j)) - (at(i, j + 1) - at(i, j))).Norm());
  for (int i = 0; i <= p; ++i)
    for (int j = 0; j + 2 <= q; ++j) mvv = std::max(mvv, (at(i, j + 2) - at(i, j + 1) * 2.0 + (at(i, j) - KROMathPoint())).Norm());
  const double second = p * (p - 1) * muu + 2.0 * p * q * muv + q * (q - 1) * mvv;
  // |x Su + y Sv|^2 >= (x^2 |Su|^2 + y^2 |Sv|^2)(1 - cos psi) >= min(|Su|, |Sv|)^2 (1 - cos psi) for x^2 + y^2 = 1.
  const double lowest = std::min(p * lu, q * lv);
  const double metric = lowest * lowest * (1.0 - std::cos(psi));
  return metric > 0.0 ? second / metric : -1.0;
}

}  // namespace

double SurfaceBending(const KROSurface* s, const KROSurLimits& box) {
  if (s->IsATypeOf(KROTypePlane)) return 0.0;
  if (s->IsATypeOf(KROTypeCylinder)) return 1.0 / static_cast<const KROCylinder*>(s)->GetRadius();
  if (s->IsATypeOf(KROTypeSphere)) return 1.0 / static_cast<const KROSphere*>(s)->GetRadius();
  if (s->IsATypeOf(KROTypeTorus)) {
    const KROTorus* t = static_cast<const KROTorus*>(s);
    const double r = t->GetMinorRadius(), R = t->GetMajorRadius();
    return R > r ? std::max(1.0 / r, 1.0 / (R - r)) : 1.0 / r;
  }
  // Per patch: the hull bound of polynomial patches, halved (a few times)
  // until it follows; samples for rational or sampled patches.
  const SurfacePieces pieces(s, box.GetUMin(), box.GetUMax(), box.GetVMin(), box.GetVMax(), ResolutionOf(s));
  double k = 0.0;
  std::vector<SurfacePiece> stack(pieces.Spans().begin(), pieces.Spans().end());
  while (!stack.empty()) {
    SurfacePiece p = std::move(stack.back());
    stack.pop_back();
    bool rational = false;
    for (size_t i = 0; i < p.hp.size() / 4; ++i) rational = rational || p.hp[4 * i + 3] != p.hp[3];
    const double b = (p.exact && !rational && pieces.Own()) ? PatchBending(pieces.Points(p), p.nu, p.nv) : -1.0;
    if (b >= 0.0) {
      k = std::max(k, b);
      continue;
    }
    if (p.exact && !rational && pieces.Own() && p.depth < 8) {
      SurfacePiece l, r;
      pieces.Split(p, l, r);
      stack.push_back(std::move(l));
      stack.push_back(std::move(r));
      continue;
    }
    const int n = 6;
    const double u0 = pieces.Own() ? p.u0 : box.GetUMin(), u1 = pieces.Own() ? p.u1 : box.GetUMax();
    const double v0 = pieces.Own() ? p.v0 : box.GetVMin(), v1 = pieces.Own() ? p.v1 : box.GetVMax();
    for (int i = 0; i <= n; ++i)
      for (int j = 0; j <= n; ++j)
        k = std::max(k, 2.0 * NormalCurvature(s, u0 + (u1 - u0) * i / n, v0 + (v1 - v0) * j / n));
    if (!pieces.Own()) break;
  }
  return k;
}

namespace {

// Sampled curvature over [lo, hi], doubled: for pieces without a usable
// hull bound (rational or sampled pieces).
double SampledBending(const KROCurve* c, double lo, double hi) {
  const int n = 16;
  double k = 0.0;
  for (int i = 0; i <= n; ++i) {
    KROMathPoint p;
    KROMathVector d1, d2;
    c->Evaluate(lo + (hi - lo) * i / n, &p, &d1, &d2);
    double l = d1.Norm();
    if (l > 1.0e-300) k = std::max(k, (d1 ^ d2).Norm() / (l * l * l));
  }
  return 2.0 * k;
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

double CurveBending(const KROCurve* c, double lo, double hi) {
  if (c->IsATypeOf(KROTypeLine)) return 0.0;
  if (c->IsATypeOf(KROTypeCircle)) return 1.0 / static_cast<const KROCircle*>(c)->GetRadius();
  if (!(hi > lo)) return 0.0;
  // Per span: the hull bound of polynomial spans, halved (a few times)
  // until their first differences fit in a cone; samples elsewhere.
  const CurvePieces pieces(c, lo, hi, ResolutionOf(c));
  double k = 0.0;
  std::vector<CurvePiece> stack(pieces.Spans().begin(), pieces.Spans().end());
  while (!stack.empty()) {
    CurvePiece p = std::move(stack.back());
    stack.pop_back();
    bool rational = false;
    for (size_t i = 0; i < p.hp.size() / 4; ++i) rational = rational || p.hp[4 * i + 3] != p.hp[3];
    if (!p.exact || rational) {
      k = std::max(k, SampledBending(c, p.a, p.b));
      continue;
    }
    const double b = SpanBending(pieces.Points(p));
    if (b >= 0.0) {
      // From the span's own parameter on [0, 1] to curvature, a geometric
      // quantity: no change of scale is needed.
      k = std::max(k, b);
      continue;
    }
    if (p.depth >= 10) {
      k = std::max(k, SampledBending(c, p.a, p.b));
      continue;
    }
    CurvePiece l, r;
    pieces.Split(p, l, r);
    stack.push_back(std::move(l));
    stack.push_back(std::move(r));
  }
  return k;
}

namespace {

// The branch and bound shared by curves and surfaces: `dist(p)` is the
// distance of a point to the target, `bending` the target's curvature.
// Pieces are taken worst bound first, so that a far point shows at once.
template <class Pieces, class Piece, class MiddleOf>
bool Within(const Pieces& pieces, const std::vector<Piece>& roots, const MiddleOf& middleOf, double bending,
            double tol, const std::function<double(const KROMathPoint&)>& dist, double* largest) {
  struct Item {
    double bound;
    Piece piece;
    bool operator<(const Item& o) const { return bound < o.bound; }
  };
  std::priority_queue<Item> queue;
  // The bound of a piece: its control points' distances plus the target's
  // bending over the piece; zero when it is settled.
  auto push = [&](Piece p) {
    HullBox box = pieces.Box(p);
    double far = 0.0;
    for (const KROMathPoint& q : pieces.Points(p)) {
      double d = dist(q);
      far = std::max(far, d < 0.0 ? 1.0e300 : d);
    }
    const double span = box.Diagonal() + 2.0 * std::min(far, box.Diagonal() + tol);
    const double bound = far + 0.125 * bending * span * span;
    if (bound <= tol) return;
    if (p.depth >= kMaxSplitDepth || box.Diagonal() <= 0.05 * tol) return;
    queue.push({bound, std::move(p)});
  };
  double seen = 0.0;
  bool ok = true;
  for (const Piece& p : roots) {
    const double dm = dist(middleOf(p));
    seen = std::max(seen, dm < 0.0 ? 2.0 * tol : dm);
    if (dm < 0.0 || dm > tol) {
      ok = false;
      break;
    }
    push(p);
  }
  while (ok && !queue.empty()) {
    Piece p = queue.top().piece;
    queue.pop();
    Piece a, b;
    pieces.Split(p, a, b);
    for (Piece* half : {&a, &b}) {
      const double dm = dist(middleOf(*half));
      seen = std::max(seen, dm < 0.0 ? 2.0 * tol : dm);
      if (dm < 0.0 || dm > tol) {
        ok = false;
        break;
      }
      push(std::move(*half));
    }
  }
  if (largest) *largest = seen;
  return ok;
}

}  // namespace

bool SurfaceWithin(const KROSurface* a, const KROSurLimits& la, const KROSurface* b, const KROSurLimits& lb,
                   double tol, double* largest) {
  SurfacePieces pieces(a, la.GetUMin(), la.GetUMax(), la.GetVMin(), la.GetVMax(), tol);
  const double bending = SurfaceBending(b, lb);
  double u = 0.5 * (lb.GetUMin() + lb.GetUMax()), v = 0.5 * (lb.GetVMin() + lb.GetVMax());
  bool seeded = false;
  std::function<double(const KROMathPoint&)> dist = [&](const KROMathPoint& q) {
    double d = ProjectOnSurface(b, q, u, v, lb, seeded, tol);
    seeded = d >= 0.0;
    return d;
  };
  return Within<SurfacePieces, SurfacePiece>(
      pieces, pieces.Spans(), [&](const SurfacePiece& p) { return pieces.Middle(p); }, bending, tol, dist, largest);
}

bool CurveWithinCurve(const KROCurve* a, const KROCrvLimits& la, const KROCurve* b, const KROCrvLimits& lb,
                      double tol, double* largest) {
  double a0 = std::min(la.GetLowValue(), la.GetHighValue()), a1 = std::max(la.GetLowValue(), la.GetHighValue());
  double b0 = std::min(lb.GetLowValue(), lb.GetHighValue()), b1 = std::max(lb.GetLowValue(), lb.GetHighValue());
  CurvePieces pieces(a, a0, a1, tol);
  const double bending = CurveBending(b, b0, b1);
  const bool wrap = b->IsPeriodic() && b->GetPeriod() > 0.0;
  double t = 0.5 * (b0 + b1);
  bool seeded = false;
  std::function<double(const KROMathPoint&)> dist = [&](const KROMathPoint& q) {
    double d = ProjectOnCurve(b, q, t, b0, b1, seeded, tol, wrap);
    seeded = d >= 0.0;
    return d;
  };
  return Within<CurvePieces, CurvePiece>(
      pieces, pieces.Spans(), [&](const CurvePiece& p) { return a->EvalPoint(0.5 * (p.a + p.b)); }, bending, tol, dist, largest);
}

bool PieceWithinCurve(const CurvePieces& pieces, const CurvePiece& p, const CurveNearness& b, double bending,
                      double tol) {
  const KROCurve* a = pieces.GetCurve();
  double t = 0.0;
  // Points farther than the tolerance are answered from the fat segments.
  std::function<double(const KROMathPoint&)> dist = [&](const KROMathPoint& q) { return b.DistanceWithin(q, tol, t); };
  return Within<CurvePieces, CurvePiece>(
      pieces, {p}, [&](const CurvePiece& x) { return a->EvalPoint(0.5 * (x.a + x.b)); }, bending, tol, dist,
      nullptr);
}

bool PieceWithinSurface(const CurvePieces& pieces, const CurvePiece& p, const KROSurface* b, const KROSurLimits& lb,
                        double bending, double tol, const std::function<bool(const KROMathPoint&)>& mayBeNear) {
  const KROCurve* a = pieces.GetCurve();
  double u = 0.5 * (lb.GetUMin() + lb.GetUMax()), v = 0.5 * (lb.GetVMin() + lb.GetVMax());
  bool seeded = false;
  std::function<double(const KROMathPoint&)> dist = [&](const KROMathPoint& q) {
    if (!mayBeNear(q)) return 2.0 * tol;
    double d = ProjectOnSurface(b, q, u, v, lb, seeded, tol);
    seeded = d >= 0.0;
    return d;
  };
  return Within<CurvePieces, CurvePiece>(
      pieces, {p}, [&](const CurvePiece& x) { return a->EvalPoint(0.5 * (x.a + x.b)); }, bending, tol, dist,
      nullptr);
}

}  // namespace ga
}  // namespace kro_platform
