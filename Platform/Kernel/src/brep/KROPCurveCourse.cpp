// The course of a pcurve along its edge's curve (the body checker's defect
// "TopObIntPCurveCourse").
//
// Both curves are read in their progress from the start vertex to the end
// vertex: x in [0, 1] along the edge's curve E (s = s0 + x (s1 - s0)) and y
// in [0, 1] along the pcurve's image C (t = t0 + y (t1 - t0)). The pcurve
// follows the curve when some monotone correspondence between x and y keeps
// |C(y) - E(x)| within the tolerance T.
//
// Proof that it follows: pieces [ya, yb] of the pcurve matched with pieces
// [xa, xb] of the curve, in order, each matched linearly. Along a piece the
// gap g = C - E is within max(|g(a)|, |g(b)|) + K / 8 of zero, K bounding
// |g''| = |dt^2 C'' - ds^2 E''| <= dt^2 sup |C''| + ds^2 sup |E''|. Pieces
// are halved, the curve's point for a new middle projected within its
// piece's match, until every piece is proven or the work bound is reached.
//
// Proof that it leaves: for a point C(y), the parameters of the curve within
// T of it lie in a range found by discarding pieces of the curve whose
// every point is farther than T (the tangent segment at the piece's middle
// less sup |E''| h^2 / 2). A point with no such parameter is off the curve;
// points whose ranges cannot be chosen in order along the pcurve (the
// pcurve runs the other way round) admit no monotone correspondence.
//
// sup |C''| comes from the pcurve's first and second derivatives (per
// coordinate) and the surface's first and second partial derivatives over
// the piece's parameter box; sup |E''| from the edge curve's reference.
// Lines, conics and polynomial splines (curves, pcurves, surfaces) and the
// elementary surfaces have such bounds: closed forms, or the hull of the
// poles of a spline's derivatives (KRODerivativeBounds.h). Other geometry
// has none here.
#include "KROPCurveCourse.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "KROCurve.h"
#include "KRODerivativeBounds.h"
#include "KROEdgeCurve.h"
#include "KROEdgeCurveImpl.h"
#include "KROGeomOCCT.h"
#include "KROKernelTolerances.h"
#include "KROKindCast.h"
#include "KROMathVector2D.h"
#include "KROPCurve.h"
#include "KROPLine.h"
#include "KROParamMap.h"
#include "KROSurface.h"

namespace kro_kernel {
namespace {

// ---------------------------------------------------------------- closed forms

// The curve an edge curve evaluates (its reference, through nested edge
// curves) and the affine map carrying the edge curve's parameter s to the
// reference's (r = scale s + offset); null when a map on the way is not
// affine.
const KROCurve* Innermost(const KROCurve* curve, double& scale, double& offset) {
  scale = 1.0;
  offset = 0.0;
  for (int depth = 0; depth < 8; ++depth) {
    if (!KROKindCast<const KROEdgeCurve>(curve)) return curve;
    const auto* impl = dynamic_cast<const EdgeCurveImpl*>(curve);
    const EdgeMember* ref = impl ? impl->SingleAffineReference() : nullptr;
    if (!ref) return nullptr;
    // r = a (scale s + offset) + b.
    const double a = ref->map.Scale(), b = ref->map.Offset();
    scale *= a;
    offset = a * offset + b;
    curve = ref->curve;
  }
  return nullptr;
}

// The largest gap under the correspondence of the ends (t affine in s), in
// closed form for straight runs and circles of one rate; false otherwise.
bool ClosedForm(const KROCurve* curve, double s0, double s1, const KROPCurve* pc, double t0, double t1, double& gap,
                double& where) {
  double scale = 1.0, offset = 0.0;
  const KROCurve* inner = Innermost(curve, scale, offset);
  if (!inner) return false;
  // In the inner curve's parameter r = scale s + offset: t = a r + b.
  const double r0 = scale * s0 + offset, r1 = scale * s1 + offset;
  if (r0 == r1) return false;
  const double a = (t1 - t0) / (r1 - r0), b = t0 - a * r0;
  // The reference evaluated by its edge curve gives the same points.
  const CurveEvalOf r(inner), m(pc);
  double at = r0;
  if (!points::ClosedFormGap(r, m, a, b, r0, r1, gap, &at)) return false;
  where = a * at + b;
  return true;
}

// ---------------------------------------------------------------- the search

class CurveOf : public points::CurveEval {
 public:
  explicit CurveOf(const KROCurve* c) : _c(c) {}
  KROMathPoint Point(double t) const override { return _c->EvalPoint(t); }
  void D1(double t, KROMathPoint& p, KROMathVector& d) const override { _c->Evaluate(t, &p, &d); }
  double Low() const override { return -HUGE_VAL; }
  double High() const override { return HUGE_VAL; }

 private:
  const KROCurve* _c;
};

// Distance from p to the segment c + d tau, |tau| <= h.
double SegmentDistance(const KROMathPoint& p, const KROMathPoint& c, const KROMathVector& d, double h) {
  const KROMathVector w = p - c;
  const double dd = d * d;
  double tau = dd > 0.0 ? (w * d) / dd : 0.0;
  tau = std::max(-h, std::min(h, tau));
  return (w - d * tau).Norm();
}

// Work bounds: pieces examined for one proof, and the finest piece.
constexpr int kProofPieces = 4096;
constexpr int kMaxDepth = 40;
constexpr int kRangePieces = 2048;
constexpr int kRangeDepth = 30;
// The depth from which a piece of the curve holding a point within the
// tolerance is kept whole (the ranges are compared at coarser steps).
constexpr int kRangeFine = 12;
// Without bounds, the depth to which the course is walked for a gap.
constexpr int kLookDepth = 4;
// Dyadic levels of the pcurve's points whose ranges are compared.
constexpr int kOrderLevels = 6;

class CourseSearch {
 public:
  CourseSearch(const KROCurve* curve, double s0, double s1, const KROPCurve* pc, double t0, double t1, double tol)
      : _curve(curve), _pc(pc), _s0(s0), _ds(s1 - s0), _t0(t0), _dt(t1 - t0), _tol(tol), _eval(curve) {
    _curveBounded = _curveBounds.Init(curve);
    _imageBounded = _imageBounds.Init(pc);
  }

  KROMathPoint E(double x) const { return _curve->EvalPoint(_s0 + x * _ds); }
  KROMathPoint C(double y) const { return _pc->EvalPoint(_t0 + y * _dt); }

  // The point of the curve nearest to C(y), its progress kept in [xa, xb].
  double Match(const KROMathPoint& p, double xa, double xb) const {
    const double sa = _s0 + xa * _ds, sb = _s0 + xb * _ds;
    const double s = points::ProjectLocal(_eval, p, 0.5 * (sa + sb), std::min(sa, sb), std::max(sa, sb));
    const double x = _ds != 0.0 ? (s - _s0) / _ds : 0.0;
    return std::max(xa, std::min(xb, x));
  }

  // 1 proven to follow, 0 not proven; the largest gap met at a matched
  // middle beyond the tolerance is kept as a witness to look at.
  int Prove(double& worst, double& where, std::vector<double>& witnesses) {
    worst = 0.0;
    where = _t0;
    const bool bounded = _curveBounded && _imageBounded;
    struct Piece {
      double ya, yb, xa, xb, ga, gb;
      int depth;
    };
    const double g0 = C(0.0).DistanceTo(E(0.0)), g1 = C(1.0).DistanceTo(E(1.0));
    std::vector<Piece> stack{{0.0, 1.0, 0.0, 1.0, g0, g1, 0}};
    int pieces = 0;
    while (!stack.empty()) {
      const Piece p = stack.back();
      stack.pop_back();
      if (++pieces > kProofPieces) return 0;
      const double dt = (p.yb - p.ya) * _dt, ds = (p.xb - p.xa) * _ds;
      const double ta = _t0 + p.ya * _dt, tb = _t0 + p.yb * _dt;
      const double sa = _s0 + p.xa * _ds, sb = _s0 + p.xb * _ds;
      if (bounded) {
        const double k = dt * dt * _imageBounds.SecondOver(ta, tb) + ds * ds * _curveBounds.SecondOver(sa, sb);
        const double bound = std::max(p.ga, p.gb) + 0.125 * k;
        if (bound <= _tol) {
          worst = std::max(worst, bound);
          continue;
        }
      } else if (p.depth >= kLookDepth) {
        // Without bounds the walk only looks for a gap to prove.
        continue;
      }
      if (p.depth >= kMaxDepth) return 0;
      const double ym = 0.5 * (p.ya + p.yb);
      const KROMathPoint c = C(ym);
      const double xm = Match(c, p.xa, p.xb);
      const double gm = c.DistanceTo(E(xm));
      if (gm > _tol) {
        // This match fails; whether any other does is for the ranges below.
        witnesses.push_back(ym);
        if (gm > worst) {
          worst = gm;
          where = _t0 + ym * _dt;
        }
        return 0;
      }
      stack.push_back({ym, p.yb, xm, p.xb, gm, p.gb, p.depth + 1});
      stack.push_back({p.ya, ym, p.xa, xm, p.ga, gm, p.depth + 1});
    }
    if (!bounded) return 0;
    return 1;
  }

  // The range [lo, hi] of progress x whose points may lie within the
  // tolerance of p (every other x is proven farther); false when none may.
  bool RangeNear(const KROMathPoint& p, double& lo, double& hi) const {
    struct Piece {
      double xa, xb;
      int depth;
    };
    lo = HUGE_VAL;
    hi = -HUGE_VAL;
    std::vector<Piece> stack{{0.0, 1.0, 0}};
    int pieces = 0;
    while (!stack.empty()) {
      const Piece q = stack.back();
      stack.pop_back();
      // A piece left unexamined may hold such points.
      if (++pieces > kRangePieces || q.depth >= kRangeDepth || (q.xa >= lo && q.xb <= hi)) {
        lo = std::min(lo, q.xa);
        hi = std::max(hi, q.xb);
        continue;
      }
      const double xm = 0.5 * (q.xa + q.xb), h = 0.5 * (q.xb - q.xa);
      KROMathPoint e;
      KROMathVector d;
      _curve->Evaluate(_s0 + xm * _ds, &e, &d);
      d *= _ds;
      const double sa = _s0 + q.xa * _ds, sb = _s0 + q.xb * _ds;
      const double m2 = _ds * _ds * _curveBounds.SecondOver(sa, sb);
      const double below = SegmentDistance(p, e, d, h) - 0.5 * m2 * h * h;
      if (below > _tol) continue;
      // A fine piece holding a point within the tolerance is taken whole.
      if (q.depth >= kRangeFine && e.DistanceTo(p) <= _tol) {
        lo = std::min(lo, q.xa);
        hi = std::max(hi, q.xb);
        continue;
      }
      stack.push_back({xm, q.xb, q.depth + 1});
      stack.push_back({q.xa, xm, q.depth + 1});
    }
    return lo <= hi;
  }

  // 1 proven to leave: a point of the pcurve off the curve, or points whose
  // ranges cannot be taken in order; 0 not proven.
  int Refute(const std::vector<double>& witnesses, double& worst, double& where) {
    if (!_curveBounded) return 0;
    std::vector<double> ys;
    const int n = 1 << kOrderLevels;
    for (int i = 0; i <= n; ++i) ys.push_back(static_cast<double>(i) / n);
    ys.insert(ys.end(), witnesses.begin(), witnesses.end());
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    // Off the curve first: the point farthest from it answers the gap.
    std::vector<std::pair<double, double>> ranges;
    for (double y : ys) {
      const KROMathPoint c = C(y);
      double lo = 0.0, hi = 0.0;
      if (!RangeNear(c, lo, hi)) {
        where = _t0 + y * _dt;
        const double s = points::ProjectGlobal(_eval, c, std::min(_s0, _s0 + _ds), std::max(_s0, _s0 + _ds));
        worst = std::max(_tol, c.DistanceTo(_curve->EvalPoint(s)));
        return 1;
      }
      ranges.emplace_back(lo, hi);
    }
    // In order: the least progress each point allows, never going back.
    double at = 0.0;
    for (size_t i = 0; i < ys.size(); ++i) {
      at = std::max(at, ranges[i].first);
      if (at > ranges[i].second) {
        where = _t0 + ys[i] * _dt;
        // How far the point is from the part of the curve still ahead.
        const KROMathPoint c = C(ys[i]);
        const double sa = _s0 + at * _ds, sb = _s0 + _ds;
        const double s = points::ProjectGlobal(_eval, c, std::min(sa, sb), std::max(sa, sb));
        worst = std::max(_tol, c.DistanceTo(_curve->EvalPoint(s)));
        return 1;
      }
    }
    return 0;
  }

 private:
  const KROCurve* _curve;
  const KROPCurve* _pc;
  double _s0, _ds, _t0, _dt, _tol;
  CurveOf _eval;
  kro_platform::KROCurveBounds _curveBounds, _imageBounds;
  bool _curveBounded = false, _imageBounded = false;
};

// Whether the edge curve holds the pcurve and carries the edge's range to
// the pcurve's [t0, t1] (in the pcurve's parameter, up to its period).
bool HeldWithItsRange(const KROCurve* curve, double s0, double s1, const KROPCurve* pc, double t0, double t1,
                      double tol) {
  const KROEdgeCurve* ec = KROKindCast<const KROEdgeCurve>(curve);
  if (!ec || !ec->IsHolding(pc)) return false;
  // The middle of the edge's range carried to the pcurve must lie between
  // t0 and t1 and give the curve's point there.
  const double sm = 0.5 * (s0 + s1);
  double tm = ec->GetParamOnCurve(KROCrvParam(sm, ec), pc, 1).GetParam();
  const double period = pc->IsPeriodic() ? pc->GetPeriod() : 0.0;
  const double lo = std::min(t0, t1), hi = std::max(t0, t1);
  if (period > 0.0) tm += period * std::floor((hi - tm) / period);
  if (tm < lo || tm > hi) return false;
  return pc->EvalPoint(tm).DistanceTo(curve->EvalPoint(sm)) <= tol;
}

}  // namespace

PCurveCourse DecidePCurveCourse(const KROCurve* curve, double s0, double s1, const KROPCurve* pc, double t0,
                                double t1, double tolerance) {
  PCurveCourse out;
  out.where = t0;
  if (!curve || !pc || s0 == s1 || t0 == t1) return out;
  // The gaps at the ends belong to the vertices' checks.
  const double tol = std::max({tolerance, pc->EvalPoint(t0).DistanceTo(curve->EvalPoint(s0)),
                               pc->EvalPoint(t1).DistanceTo(curve->EvalPoint(s1))});
  double gap = 0.0, where = t0;
  if (ClosedForm(curve, s0, s1, pc, t0, t1, gap, where) && gap <= tol) {
    out.gap = gap;
    out.where = where;
    return out;
  }
  CourseSearch search(curve, s0, s1, pc, t0, t1, tol);
  std::vector<double> witnesses;
  if (search.Prove(gap, where, witnesses)) {
    out.gap = gap;
    out.where = where;
    return out;
  }
  out.gap = gap;
  out.where = where;
  if (!witnesses.empty() && search.Refute(witnesses, out.gap, out.where)) {
    out.verdict = PCurveCourse::Leaves;
    return out;
  }
  out.verdict = PCurveCourse::Unknown;
  out.heldWithItsRange = HeldWithItsRange(curve, s0, s1, pc, t0, t1, tol);
  if (out.heldWithItsRange)
    if (const EdgeCurveImpl* impl = dynamic_cast<const EdgeCurveImpl*>(curve))
      out.heldRecordProven = impl->IsMaxGapProven();
  return out;
}

}  // namespace kro_kernel
