// The within proofs by subdivision (see KROLargestDistance.h): pieces of
// the tested object taken worst bound first, each bounded by its points'
// distances to the target, the margin its points leave (none for exact
// hulls), and the target's bending over it.
#include "core/subdivision/KROLargestDistance.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <queue>
#include <vector>

#include "KROCurve.h"
#include "KRODerivativeBounds.h"
#include "KROGeomAlgosCores.h"
#include "KROSurface.h"
#include "core/KROGeomAlgosLocal.h"
#include "core/KROTolerances.h"
#include "core/subdivision/KROBendingBounds.h"
#include "core/subdivision/KROHullPieces.h"

namespace kro_platform {
namespace ga {

namespace {

// A margin not known over a piece, which its halves may have.
constexpr double kMarginOnHalves = -1.0;

// The branch and bound shared by curves and surfaces: `dist(p)` is the
// distance of a point to the target, `bending` the target's curvature.
// Pieces are taken worst bound first, so that a far point shows at once.
// True only when every piece is settled: its bound within the tolerance, or
// the piece so small that its middle, checked within the tolerance, keeps
// all of it within tol (1 + kSettledPieceShare). A piece still unsettled at
// the depth limit, or pieces left when the budget is spent, leave the
// answer unproven: false, as when a point farther than tol is met. At most
// `budget` pieces are split. `margin(p)` is how far the piece may stray
// from the hull of its points: 0 for exact hulls, a bound from the
// object's derivatives for sampled pieces, kUnboundedBound when none is
// known (the answer is then unproven at once), kMarginOnHalves when none is
// known over this piece but its halves may have one (an offset whose
// base's normal is not yet proven away from zero over it): the piece is
// split first, as far as the depth limit and the budget allow.
template <class Pieces, class Piece, class MiddleOf, class Margin>
bool Within(const Pieces& pieces, const std::vector<Piece>& roots, const MiddleOf& middleOf, const Margin& margin,
            double bending, double tol, const std::function<double(const KROMathPoint&)>& dist, int budget,
            double* largest) {
  struct Item {
    double bound;
    Piece piece;
    bool operator<(const Item& o) const { return bound < o.bound; }
  };
  std::priority_queue<Item> queue;
  bool unsettled = false;
  // The bound of a piece: its points' distances plus its margin, plus the
  // target's bending over the piece; zero when it is settled. (An unbounded
  // bending, from a target whose curvature has no bound, bounds nothing.)
  // Every point of the piece lies within the margin of the hull of its
  // points, which the box grown by the margin holds.
  auto push = [&](Piece p) {
    const double m = margin(p);
    if (m == kMarginOnHalves) {
      if (p.depth >= kMaxSplitDepth) {
        unsettled = true;
        return;
      }
      queue.push({kUnboundedBound, std::move(p)});
      return;
    }
    if (!(m < kUnboundedBound)) {
      unsettled = true;
      return;
    }
    HullBox box;
    double far = 0.0;
    for (const KROMathPoint& q : pieces.Points(p)) {
      box.Add(q);
      double d = dist(q);
      far = std::max(far, d < 0.0 ? kUnboundedBound : d);
    }
    box.Grow(m);
    far = std::min(far + m, kUnboundedBound);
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

// The margin of a curve's pieces: a sampled piece (its samples evenly
// spaced by h) lies within h^2 / 8 sup |c''| of the polygon of its samples
// (a chord's gap to its arc); without a bound of c'' there is none.
class CurveMargin {
 public:
  explicit CurveMargin(const KROCurve* c) : _curve(c) {}
  double operator()(const CurvePiece& p) const {
    if (p.exact) return 0.0;
    if (!_second) _second = std::make_unique<CurveSecondBound>(_curve);
    const size_t n = p.hp.size() / 4;
    if (!_second->Known() || n < 2) return kUnboundedBound;
    const double h = (p.b - p.a) / static_cast<double>(n - 1);
    const double m = 0.125 * h * h * _second->Over(p.a, p.b);
    return std::isfinite(m) ? m : kUnboundedBound;
  }

 private:
  const KROCurve* _curve;
  mutable std::unique_ptr<CurveSecondBound> _second;
};

// Every point of the curve over [lo, hi] within tol of the target: the
// curve followed to what it runs along (an edge curve to its reference or,
// piece by piece, a composite one to its pieces' curves, whose pieces may
// be exact where its own are sampled).
bool CurveStretchWithin(const KROCurve* a, double lo, double hi, double bending, double tol,
                        const std::function<double(const KROMathPoint&)>& dist, double* largest) {
  // A composite edge curve is proven piece by piece: each is then the curve
  // it runs along.
  const std::vector<double> joins = CurveJoins(a, lo, hi);
  if (!joins.empty()) {
    double from = lo, seen = 0.0;
    bool ok = true;
    for (size_t i = 0; ok && i <= joins.size(); ++i) {
      const double to = i < joins.size() ? joins[i] : hi;
      double part = 0.0;
      ok = CurveStretchWithin(a, from, to, bending, tol, dist, &part);
      seen = std::max(seen, part);
      from = to;
    }
    if (largest) *largest = seen;
    return ok;
  }
  const KROCurve* c = UnderlyingCurve(a, lo, hi);
  const CurvePieces pieces(c, lo, hi, tol);
  const CurveMargin margin(c);
  return Within<CurvePieces, CurvePiece>(
      pieces, pieces.Spans(), [&](const CurvePiece& p) { return c->EvalPoint(0.5 * (p.a + p.b)); }, margin,
      bending, tol, dist, kCurveWithinPieceBudget, largest);
}

// One piece of a curve already cut: as it is when its hull is exact or the
// curve runs along nothing else, else over what it runs along.
bool CurvePieceWithin(const CurvePieces& pieces, const CurvePiece& p, double bending, double tol,
                      const std::function<double(const KROMathPoint&)>& dist) {
  const KROCurve* a = pieces.GetCurve();
  if (!p.exact) {
    double lo = p.a, hi = p.b;
    if (UnderlyingCurve(a, lo, hi) != a || !CurveJoins(a, p.a, p.b).empty())
      return CurveStretchWithin(a, p.a, p.b, bending, tol, dist, nullptr);
  }
  const CurveMargin margin(a);
  return Within<CurvePieces, CurvePiece>(
      pieces, {p}, [&](const CurvePiece& x) { return a->EvalPoint(0.5 * (x.a + x.b)); }, margin, bending, tol, dist,
      kCurveWithinPieceBudget, nullptr);
}

}  // namespace

bool SurfaceWithin(const KROSurface* a, const KROSurLimits& la, const KROSurface* b, const KROSurLimits& lb,
                   double tol, double* largest) {
  SurfacePieces pieces(a, la.GetUMin(), la.GetUMax(), la.GetVMin(), la.GetVMax(), tol);
  // Sampled pieces (a 3 x 3 grid of samples, h and k apart) lie within
  // (h^2 sup |Suu| + k^2 sup |Svv|) / 8 of the hull of their samples (the
  // gap of a bilinear interpolation); without derivative bounds the proof
  // is not reached.
  KROSurfaceBounds bounds;
  if (pieces.Sampled() && !bounds.Init(a)) {
    if (largest) *largest = 0.0;
    return false;
  }
  auto margin = [&](const SurfacePiece& p) {
    if (!pieces.Sampled()) return 0.0;
    if (p.nu < 2 || p.nv < 2) return kUnboundedBound;
    const KROPatchBound k = bounds.Over(p.u0, p.u1, p.v0, p.v1);
    if (k.Refused()) return kMarginOnHalves;
    const double h = (p.u1 - p.u0) / (p.nu - 1), w = (p.v1 - p.v0) / (p.nv - 1);
    const double m = 0.125 * (h * h * k.suu + w * w * k.svv);
    return std::isfinite(m) ? m : kUnboundedBound;
  };
  const double bending = SurfaceBending(b, lb);
  double u = 0.5 * (lb.GetUMin() + lb.GetUMax()), v = 0.5 * (lb.GetVMin() + lb.GetVMax());
  bool seeded = false;
  std::function<double(const KROMathPoint&)> dist = [&](const KROMathPoint& q) {
    double d = ProjectOnSurface(b, q, u, v, lb, seeded, tol);
    seeded = d >= 0.0;
    return d;
  };
  return Within<SurfacePieces, SurfacePiece>(
      pieces, pieces.Spans(), [&](const SurfacePiece& p) { return pieces.Middle(p); }, margin, bending, tol, dist,
      kSurfaceWithinPieceBudget, largest);
}

bool CurveWithinCurve(const KROCurve* a, const KROCrvLimits& la, const KROCurve* b, const KROCrvLimits& lb,
                      double tol, double* largest) {
  double a0 = std::min(la.GetLowValue(), la.GetHighValue()), a1 = std::max(la.GetLowValue(), la.GetHighValue());
  double b0 = std::min(lb.GetLowValue(), lb.GetHighValue()), b1 = std::max(lb.GetLowValue(), lb.GetHighValue());
  const double bending = CurveBending(b, b0, b1);
  const bool wrap = b->IsPeriodic() && b->GetPeriod() > 0.0;
  double t = 0.5 * (b0 + b1);
  bool seeded = false;
  std::function<double(const KROMathPoint&)> dist = [&](const KROMathPoint& q) {
    double d = ProjectOnCurve(b, q, t, b0, b1, seeded, tol, wrap);
    seeded = d >= 0.0;
    return d;
  };
  return CurveStretchWithin(a, a0, a1, bending, tol, dist, largest);
}

bool PieceWithinCurve(const CurvePieces& pieces, const CurvePiece& p, const CurveNearness& b, double bending,
                      double tol) {
  double t = 0.0;
  // Points farther than the tolerance are answered from the fat segments.
  std::function<double(const KROMathPoint&)> dist = [&](const KROMathPoint& q) { return b.DistanceWithin(q, tol, t); };
  return CurvePieceWithin(pieces, p, bending, tol, dist);
}

bool PieceWithinSurface(const CurvePieces& pieces, const CurvePiece& p, const KROSurface* b, const KROSurLimits& lb,
                        double bending, double tol, const std::function<bool(const KROMathPoint&)>& mayBeNear) {
  double u = 0.5 * (lb.GetUMin() + lb.GetUMax()), v = 0.5 * (lb.GetVMin() + lb.GetVMax());
  bool seeded = false;
  std::function<double(const KROMathPoint&)> dist = [&](const KROMathPoint& q) {
    if (!mayBeNear(q)) return 2.0 * tol;
    double d = ProjectOnSurface(b, q, u, v, lb, seeded, tol);
    seeded = d >= 0.0;
    return d;
  };
  return CurvePieceWithin(pieces, p, bending, tol, dist);
}

}  // namespace ga

bool KROSurfaceWithinSurface(const KROSurface* a, const KROSurLimits& la, const KROSurface* b,
                             const KROSurLimits& lb, double tol) {
  return ga::SurfaceWithin(a, la, b, lb, tol, nullptr);
}

}  // namespace kro_platform
