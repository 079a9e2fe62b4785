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
#include "core/KROTolerances.h"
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
  if (nn <= kDivisionGuard) return 0.0;
  n = n / nn;
  double k = 0.0;
  // Along the parameter lines and both diagonals.
  const double dirs[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
  for (const auto& d : dirs) {
    KROMathVector t = su * d[0] + sv * d[1];
    double tt = t * t;
    if (tt <= kDivisionGuard) continue;
    double second = (suu * (d[0] * d[0]) + suv * (2.0 * d[0] * d[1]) + svv * (d[1] * d[1])) * n;
    k = std::max(k, std::fabs(second) / tt);
  }
  return k;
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
  const int n = 12;
  double k = 0.0;
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j)
      k = std::max(k, NormalCurvature(s, box.GetUMin() + (box.GetUMax() - box.GetUMin()) * i / n,
                                      box.GetVMin() + (box.GetVMax() - box.GetVMin()) * j / n));
  return 2.0 * k;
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
    if (l > kDivisionGuard) k = std::max(k, (d1 ^ d2).Norm() / (l * l * l));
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
  // until their first differences fit in a cone; samples for rational and
  // sampled pieces.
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
    if (p.depth >= kBendingSplitDepth) {
      // Its derivative may vanish there (a cusp, a doubled pole), where the
      // curvature has no bound: none is claimed.
      return kUnboundedBound;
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
// True only when every piece is settled: its bound within the tolerance, or
// the piece so small that its middle, checked within the tolerance, keeps
// all of it within tol (1 + kSettledPieceShare). A piece still unsettled at
// the depth limit, or pieces left when the budget is spent, leave the
// answer unproven: false, as when a point farther than tol is met. At most
// `budget` pieces are split.
template <class Pieces, class Piece, class MiddleOf>
bool Within(const Pieces& pieces, const std::vector<Piece>& roots, const MiddleOf& middleOf, double bending,
            double tol, const std::function<double(const KROMathPoint&)>& dist, int budget, double* largest) {
  struct Item {
    double bound;
    Piece piece;
    bool operator<(const Item& o) const { return bound < o.bound; }
  };
  std::priority_queue<Item> queue;
  bool unsettled = false;
  // The bound of a piece: its control points' distances plus the target's
  // bending over the piece; zero when it is settled. (An unbounded bending,
  // from a target whose curvature has no bound, bounds nothing.)
  auto push = [&](Piece p) {
    HullBox box = pieces.Box(p);
    double far = 0.0;
    for (const KROMathPoint& q : pieces.Points(p)) {
      double d = dist(q);
      far = std::max(far, d < 0.0 ? kUnboundedBound : d);
    }
    const double span = box.Diagonal() + 2.0 * std::min(far, box.Diagonal() + tol);
    const double sag =
        bending >= kUnboundedBound ? kUnboundedBound : span > 0.0 ? 0.125 * bending * span * span : 0.0;
    const double bound = std::min(far + sag, kUnboundedBound);
    if (bound <= tol) return;
    if (box.Diagonal() <= kSettledPieceShare * tol) return;
    if (p.depth >= kMaxSplitDepth) {
      unsettled = true;
      return;
    }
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
  while (ok && !unsettled && !queue.empty()) {
    if (budget-- <= 0) {
      unsettled = true;
      break;
    }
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
  return ok && !unsettled;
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
      pieces, pieces.Spans(), [&](const SurfacePiece& p) { return pieces.Middle(p); }, bending, tol, dist,
      kSurfaceWithinPieceBudget, largest);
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
      pieces, pieces.Spans(), [&](const CurvePiece& p) { return a->EvalPoint(0.5 * (p.a + p.b)); }, bending, tol, dist,
      kCurveWithinPieceBudget, largest);
}

bool PieceWithinCurve(const CurvePieces& pieces, const CurvePiece& p, const CurveNearness& b, double bending,
                      double tol) {
  const KROCurve* a = pieces.GetCurve();
  double t = 0.0;
  // Points farther than the tolerance are answered from the fat segments.
  std::function<double(const KROMathPoint&)> dist = [&](const KROMathPoint& q) { return b.DistanceWithin(q, tol, t); };
  return Within<CurvePieces, CurvePiece>(
      pieces, {p}, [&](const CurvePiece& x) { return a->EvalPoint(0.5 * (x.a + x.b)); }, bending, tol, dist,
      kCurveWithinPieceBudget, nullptr);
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
      kCurveWithinPieceBudget, nullptr);
}

}  // namespace ga
}  // namespace kro_platform
