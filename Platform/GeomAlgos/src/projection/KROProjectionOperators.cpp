#include "KROProjectionOperators.h"

#include <Geom2dAPI_Interpolate.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_HArray1OfReal.hxx>
#include <TColgp_HArray1OfPnt2d.hxx>
#include <gp_Vec2d.hxx>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <memory>

#include "KROAxialSurface.h"
#include "KROCircle.h"
#include "KROCurve.h"
#include "KROFactoryTransaction.h"
#include "KROGeoFactory.h"
#include "KROGeomAlgosErrors.h"
#include "KROKnotVector.h"
#include "KROLine.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROMathVector2D.h"
#include "KROMathBox.h"
#include "KROEdgeCurve.h"
#include "KROMathPlane.h"
#include "KROMathPoint2D.h"
#include "KROPCurve.h"
#include "KROPEllipse.h"
#include "KROPLine.h"
#include "KROPNurbs.h"
#include "KROPlane.h"
#include "KROPoint.h"
#include "KROPointOnCurve.h"
#include "KROPointOnSurface.h"
#include "KROSphere.h"
#include "KROSurface.h"
#include "KROTypeCodes.h"
#include "core/KROGeomAlgosLocal.h"
#include "core/KROInputChecks.h"
#include "core/KROOperatorHelpers.h"
#include "core/KROTolerances.h"
#include "core/classifier2d/KROLocalSolver.h"
#include "core/coincidence/KROConicView.h"

using kro_platform::ga::FindGlobalMinimum;
using kro_platform::ga::FindLocalMinima;
using kro_platform::ga::FindStationaryPoints;
using kro_platform::ga::MinimizePair;
using kro_platform::ga::PairSolution;
using kro_platform::ga::ParamObject;
using kro_platform::ga::AppendSolution;
using kro_platform::ga::RunUnlessDeferred;

namespace {

KROMathVector CheckDirection(const KROMathVector* d) {
  if (!d) return KROMathVector();
  if (d->IsNull(KROEpsg)) KRORaiseGeoOpIn("GeoOpInNullDirection", "the direction of projection is null");
  return d->Normalized();
}

constexpr int kGoldenSteps = 120;
// Halvings of a span between two feet while the fit's polyline is refined:
// in space, and in a sphere's parameters, where the pieces must reach the
// rounding of the curve's parameter (a millionth of a millionth of its
// range) to find where the curve crosses the axis.
constexpr int kFitDepth = 14;
constexpr int kChartDepth = 48;
// Halvings of a span between two feet while its distance to the surface is
// being decided (each level halves the span).
constexpr int kDistanceDepth = 24;

// Range of s for which origin + s d crosses the box (grown by margin).
void LineRangeOverBox(const KROMathPoint& origin, const KROMathVector& d, const KROMathBox& box, double margin,
                      double& lo, double& hi) {
  lo = 0.0;
  hi = 0.0;
  bool first = true;
  for (int c = 0; c < 8; ++c) {
    const double s = (box.GetCorner(c) - origin) * d;
    if (first) {
      lo = hi = s;
      first = false;
    }
    lo = std::min(lo, s);
    hi = std::max(hi, s);
  }
  lo -= margin;
  hi += margin;
}

}  // namespace

// ---- point onto surface

KROProjectionPtSur::KROProjectionPtSur(KROGeoFactory* factory, const KROMathPoint& point, KROSurface* surface,
                                       const KROMathVector* direction)
    : KRODistanceSolutions(factory),
      _point(kro_platform::ga::CheckedPoint(point)),
      _surface(surface),
      _direction(CheckDirection(direction)),
      _directional(direction != nullptr) {
  if (!surface) KRORaiseGeoOpIn("GeoOpInNullSurface", "the surface is null");
  kro_platform::ga::CheckSurfaceInput(surface);
  surface->GetLimits(_limits);
}

void KROProjectionPtSur::SetPoint(const KROMathPoint& point) {
  _point = kro_platform::ga::CheckedPoint(point);
  ClearSolutions();
}

void KROProjectionPtSur::SetLimits(const KROSurLimits& limits) {
  if (limits.IsEmpty()) KRORaiseGeoOpIn("GeoOpInEmptyLimits", "the surface limits are empty");
  _limits = limits;
  ClearSolutions();
}

void KROProjectionPtSur::Run() {
  ClearSolutions();
  double u0, u1, v0, v1;
  _limits.GetExtremities(u0, u1, v0, v1);
  const ParamObject surf = ParamObject::Surface(_surface, u0, u1, v0, v1);
  const double tol = GetTolerance();
  std::vector<PairSolution> found;
  if (_directional) {
    KROMathBox box;
    _surface->GetBoundingBox(box, &_limits);
    double lo, hi;
    LineRangeOverBox(_point, _direction, box, 10.0 * tol, lo, hi);
    for (const PairSolution& s : FindLocalMinima(ParamObject::Line(_point, _direction, lo, hi), surf, tol)) {
      if (s.distance > tol) continue;
      PairSolution r = s;
      r.x[0] = s.x[1];
      r.x[1] = s.x[2];
      r.pa = _point;
      r.distance = _point.DistanceTo(s.pb);
      found.push_back(r);
    }
    std::sort(found.begin(), found.end(), [](const PairSolution& a, const PairSolution& b) {
      return a.x[0] != b.x[0] ? a.x[0] < b.x[0] : a.x[1] < b.x[1];
    });
  } else {
    found = FindStationaryPoints(ParamObject::Point(_point), surf, tol);
  }
  for (const PairSolution& s : found) {
    AppendSolution(_solutions, s, 2).pa = _point;
  }
  SetRun(true);
}

void KROProjectionPtSur::GetParam(KROSurParam& param) const { GetParam(0, param); }
void KROProjectionPtSur::GetParam(int i, KROSurParam& param) const {
  const Solution& s = Current(i);
  param = KROSurParam(s.x[0], s.x[1], _surface);
}

KROPoint* KROProjectionPtSur::GetPointOnSurface() {
  Solution& s = CurrentRef();
  if (!s.pointB) s.pointB = GetFactory()->CreatePointOnSurface(_surface, KROSurParam(s.x[0], s.x[1], _surface));
  return s.pointB;
}

// ---- point onto curve

KROProjectionPtCrv::KROProjectionPtCrv(KROGeoFactory* factory, const KROMathPoint& point, KROCurve* curve,
                                       const KROMathVector* direction)
    : KRODistanceSolutions(factory),
      _point(kro_platform::ga::CheckedPoint(point)),
      _curve(curve),
      _direction(CheckDirection(direction)),
      _directional(direction != nullptr) {
  if (!curve) KRORaiseGeoOpIn("GeoOpInNullCurve", "the curve is null");
  kro_platform::ga::CheckCurveInput(curve);
  curve->GetLimits(_limits);
}

void KROProjectionPtCrv::SetPoint(const KROMathPoint& point) {
  _point = kro_platform::ga::CheckedPoint(point);
  ClearSolutions();
}

void KROProjectionPtCrv::SetLimits(const KROCrvLimits& limits) {
  if (limits.IsEmpty()) KRORaiseGeoOpIn("GeoOpInEmptyLimits", "the curve limits are empty");
  _limits = limits;
  ClearSolutions();
}

void KROProjectionPtCrv::Run() {
  ClearSolutions();
  const ParamObject crv = ParamObject::Curve(_curve, _limits.GetLowValue(), _limits.GetHighValue());
  const double tol = GetTolerance();
  std::vector<PairSolution> found;
  if (_directional) {
    KROMathBox box;
    _curve->GetBoundingBox(box, &_limits);
    double lo, hi;
    LineRangeOverBox(_point, _direction, box, 10.0 * tol, lo, hi);
    for (const PairSolution& s : FindLocalMinima(ParamObject::Line(_point, _direction, lo, hi), crv, tol)) {
      if (s.distance > tol) continue;
      PairSolution r = s;
      r.x[0] = s.x[1];
      r.distance = _point.DistanceTo(s.pb);
      found.push_back(r);
    }
    std::sort(found.begin(), found.end(),
              [](const PairSolution& a, const PairSolution& b) { return a.x[0] < b.x[0]; });
  } else {
    found = FindStationaryPoints(ParamObject::Point(_point), crv, tol);
  }
  for (const PairSolution& s : found) {
    AppendSolution(_solutions, s, 1).pa = _point;
  }
  SetRun(true);
}

void KROProjectionPtCrv::GetParam(KROCrvParam& param) const { GetParam(0, param); }
void KROProjectionPtCrv::GetParam(int i, KROCrvParam& param) const {
  param = KROCrvParam(Current(i).x[0], _curve);
}

KROPoint* KROProjectionPtCrv::GetPointOnCurve() {
  Solution& s = CurrentRef();
  if (!s.pointB) s.pointB = GetFactory()->CreatePointOnCurve(_curve, KROCrvParam(s.x[0], _curve));
  return s.pointB;
}

// ---- curve onto surface

namespace {

struct Foot {
  double t;
  double u, v;
  KROMathPoint c;  // curve point
  KROMathPoint s;  // foot point
  bool valid;      // a true normal foot inside the limits
};

class Projector {
 public:
  // direction null: normal feet; otherwise the places where the line
  // through the curve point along the direction meets the surface. With
  // layOn, a foot farther than tol from its curve point is not valid.
  Projector(const KROCurve* c, const KROSurface* s, const KROSurLimits& box, double tol,
            const KROMathVector* direction, bool layOn)
      : _c(c), _s(s), _tol(tol), _directional(direction != nullptr), _layOn(layOn) {
    box.GetExtremities(_u0, _u1, _v0, _v1);
    if (direction) _d = *direction;
    s->GetBoundingBox(_box, &box);
    if (const KROSphere* sphere = dynamic_cast<const KROSphere*>(s)) {
      const KROMathAxis axis = sphere->GetAxis();
      _sphere = true;
      _centre = axis.GetOrigin();
      _radius = sphere->GetRadius();
      _ex = KROMathVector(axis.GetFirstDirection());
      _ey = KROMathVector(axis.GetSecondDirection());
      _ez = KROMathVector(axis.GetThirdDirection());
    }
  }

  bool Directional() const { return _directional; }
  double SurfaceSize() const { return _box.GetDiagonalLength(); }

  // Foot of C(t), seeded from `seed` when given, else the global minimum
  // (normal) or the nearest meeting of the line (directional).
  Foot At(double t, const Foot* seed) const {
    if (_directional) {
      Foot f = Blank(t);
      if (seed) {
        double x[3] = {seed->s.DistanceTo(seed->c) * Sign(*seed), seed->u, seed->v};
        PairSolution sol;
        if (MinimizePair(LineAt(f.c), Surf(), x, sol) && sol.distance <= _tol) Fill(f, sol.x[1], sol.x[2], sol.pb);
        return f;
      }
      std::vector<Foot> all = AllAlong(t);
      if (all.empty()) return f;
      return *std::min_element(all.begin(), all.end(), [](const Foot& a, const Foot& b) {
        return a.c.DistanceTo(a.s) < b.c.DistanceTo(b.s);
      });
    }
    Foot f = Blank(t);
    if (SphereFoot(f, seed)) return f;
    const ParamObject pt = ParamObject::Point(f.c);
    PairSolution sol;
    bool ok = false;
    if (seed) {
      double x[2] = {seed->u, seed->v};
      ok = MinimizePair(pt, Surf(), x, sol);
    }
    if (!ok && _layOn) {
      // Laid on, only a foot within the resolution counts: the places of the
      // surface within that reach of the point are searched (by subdivision,
      // pieces farther off dropped at once), not the whole surface for its
      // nearest point, which a point off the face (past a seam, or beside
      // the face) would cost.
      const std::vector<PairSolution> near = FindLocalMinima(pt, Surf(), _tol, _tol);
      if (near.empty()) return f;
      sol = *std::min_element(near.begin(), near.end(),
                              [](const PairSolution& a, const PairSolution& b) { return a.distance < b.distance; });
      ok = true;
    }
    if (!ok) ok = FindGlobalMinimum(pt, Surf(), _tol, sol);
    f.u = sol.x[0];
    f.v = sol.x[1];
    f.s = sol.pb;
    f.valid = ok && IsNormalFoot(f) && (!_layOn || f.c.DistanceTo(f.s) <= _tol);
    return f;
  }

  // Every place where the line through C(t) along the direction meets the
  // surface within its limits, found by subdivision.
  std::vector<Foot> AllAlong(double t) const {
    std::vector<Foot> out;
    const KROMathPoint c = _c->EvalPoint(t);
    for (const PairSolution& sol : FindLocalMinima(LineAt(c), Surf(), _tol, _tol)) {
      if (sol.distance > _tol) continue;
      Foot f = Blank(t);
      Fill(f, sol.x[1], sol.x[2], sol.pb);
      if (f.valid) out.push_back(f);
    }
    return out;
  }

  KROMathPoint SurfacePoint(double u, double v) const { return _s->EvalPoint(u, v); }

  // The rate of a normal foot lying on its curve point (within the
  // resolution) along the curve: the curve's tangent lifted into the
  // surface's parameters there. False for a directional projection, a foot
  // off its curve point, or a tangent the surface's derivatives do not span.
  bool OnCurveRate(const Foot& f, double& du, double& dv) const {
    if (_directional || !f.valid || !(f.c.DistanceTo(f.s) <= _tol)) return false;
    KROMathPoint p, q;
    KROMathVector d1, su, sv;
    _c->Evaluate(f.t, &p, &d1);
    _s->Evaluate(f.u, f.v, &q, &su, &sv);
    const KROMathVector n = su ^ sv;
    if (!(n.Norm() > 0.0) || !(d1.Norm() > 0.0)) return false;
    kro_platform::LiftDirection(su, sv, d1, du, dv);
    return std::isfinite(du) && std::isfinite(dv);
  }

  // A foot within the resolution of its curve point may be held on the
  // limits' border while the curve runs on past it (the curve leaving the
  // limits): its parameter is then not the curve's at the foot, and a fit
  // through it doubles back. The parameter is moved, between lo and hi, to
  // the curve's point nearest the foot (Newton steps on the tangent's
  // projection, kept while they bring the curve nearer); a foot that is
  // its curve point's own moves by a rounding only.
  void Settle(Foot& f, double lo, double hi) const {
    if (!f.valid || !(f.c.DistanceTo(f.s) <= _tol) || !(hi > lo)) return;
    Foot best = f;
    double t = f.t;
    for (int k = 0; k < kSettleSteps; ++k) {
      KROMathPoint p;
      KROMathVector d1;
      _c->Evaluate(t, &p, &d1);
      const double dd = d1 * d1;
      if (!(dd > 0.0)) break;
      const double next = std::min(hi, std::max(lo, t + ((f.s - p) * d1) / dd));
      const KROMathPoint c = _c->EvalPoint(next);
      if (!(c.DistanceTo(f.s) < best.c.DistanceTo(best.s))) break;
      best.t = t = next;
      best.c = c;
    }
    f = best;
  }

  // A foot held on a border of the limits while its curve point lies past
  // that border (the curve leaving the limits there): the curve point is
  // off the foot along the surface's tangent pointing out of the limits.
  // A foot on a border whose curve point is its own, or lies off it along
  // the normal only, is not held; nor is a directional foot (the curve
  // point lies off it along the direction).
  bool Held(const Foot& f) const {
    if (_directional || !f.valid) return false;
    const double su0 = kro_platform::ga::kSlackShare * (_u1 - _u0), sv0 = kro_platform::ga::kSlackShare * (_v1 - _v0);
    const int bu = f.u <= _u0 + su0 ? -1 : (f.u >= _u1 - su0 ? 1 : 0);
    const int bv = f.v <= _v0 + sv0 ? -1 : (f.v >= _v1 - sv0 ? 1 : 0);
    if (!bu && !bv) return false;
    KROMathPoint p;
    KROMathVector su, sv;
    _s->Evaluate(f.u, f.v, &p, &su, &sv);
    const KROMathVector r = f.c - f.s;
    const double past = kro_platform::ga::kSlackShare * _tol;
    const double lu = su.Norm(), lv = sv.Norm();
    // A border collapsed to a point (a pole: the derivative along it
    // vanishes) is passed over, not left.
    const double flat = kro_platform::ga::kSlackShare;
    if (bu && lu > 0.0 && lv > flat * lu && bu * (r * su) / lu > past) return true;
    return bv && lv > 0.0 && lu > flat * lv && bv * (r * sv) / lv > past;
  }

  // Curve parameters, within [t0, t1], from which every branch of
  // directional feet is reached: pairs of a curve piece and a surface piece
  // are pruned when their shadows (seen along the direction) are apart and
  // halved otherwise; a small pair where the seeded solver meets the surface
  // gives its curve parameter. Sorted, the two ends included.
  std::vector<double> DirectionalSeeds(double t0, double t1) const {
    std::vector<double> seeds = {t0, t1};
    const KROMathVector e1 = AnyNormal(_d), e2 = _d ^ e1;
    const Shadow whole = ShadowOf(_box, e1, e2);
    const double leaf =
        std::max(kro_platform::ga::kNearSolution * _tol,
                 kro_platform::ga::kBranchPieceShare * std::max(whole.hi[0] - whole.lo[0], whole.hi[1] - whole.lo[1]));
    const double bucket = (t1 - t0) * kro_platform::ga::kBranchPieceShare;
    std::function<void(double, double, double, double, double, double, int)> pair =
        [&](double a, double b, double ua, double ub, double va, double vb, int depth) {
          KROMathBox cb, sb;
          const KROCrvLimits cl(a, b);
          const KROSurLimits sl(ua, ub, va, vb);
          _c->GetBoundingBox(cb, &cl);
          _s->GetBoundingBox(sb, &sl);
          const Shadow cs = ShadowOf(cb, e1, e2), ss = ShadowOf(sb, e1, e2);
          for (int i = 0; i < 2; ++i)
            if (cs.lo[i] > ss.hi[i] + _tol || ss.lo[i] > cs.hi[i] + _tol) return;
          const double csz = std::max(cs.hi[0] - cs.lo[0], cs.hi[1] - cs.lo[1]);
          const double ssz = std::max(ss.hi[0] - ss.lo[0], ss.hi[1] - ss.lo[1]);
          if (depth >= kMaxPairDepth || (csz <= leaf && ssz <= leaf)) {
            const double tc = 0.5 * (a + b);
            const KROMathPoint c = _c->EvalPoint(tc);
            double x[3] = {(_s->EvalPoint(0.5 * (ua + ub), 0.5 * (va + vb)) - c) * _d, 0.5 * (ua + ub),
                           0.5 * (va + vb)};
            PairSolution sol;
            if (MinimizePair(LineAt(c), Surf(), x, sol) && sol.distance <= _tol) {
              const bool near = std::any_of(seeds.begin(), seeds.end(),
                                            [&](double t) { return std::fabs(t - tc) < bucket; });
              if (!near) seeds.push_back(tc);
            }
            return;
          }
          if (csz >= ssz) {
            const double m = 0.5 * (a + b);
            pair(a, m, ua, ub, va, vb, depth + 1);
            pair(m, b, ua, ub, va, vb, depth + 1);
          } else {
            const double um = 0.5 * (ua + ub), vm = 0.5 * (va + vb);
            pair(a, b, ua, um, va, vm, depth + 1);
            pair(a, b, um, ub, va, vm, depth + 1);
            pair(a, b, ua, um, vm, vb, depth + 1);
            pair(a, b, um, ub, vm, vb, depth + 1);
          }
        };
    pair(t0, t1, _u0, _u1, _v0, _v1, 0);
    std::sort(seeds.begin(), seeds.end());
    return seeds;
  }

  // On a sphere, how far the parameters of m lie from the middle of a's
  // and b's: the chart's own measure (both parameters are lengths, neither
  // derivative longer than one), which the distance in space does not see
  // near a pole, where a step along the parallels has no length, while a
  // fit through the feet carries it to where it has. Zero elsewhere.
  double ChartDeparture(const Foot& a, const Foot& b, const Foot& m) const {
    if (!_sphere) return 0.0;
    return std::hypot(m.u - 0.5 * (a.u + b.u), m.v - 0.5 * (a.v + b.v));
  }

  // Two feet on a sphere whose longitudes lie more than a quarter turn
  // apart: between them the curve passes the axis or near it (the
  // longitude turns along the curve as fast as the curve nears the axis).
  bool LongitudeJump(const Foot& a, const Foot& b) const {
    return _sphere && std::fabs(std::remainder(b.u - a.u, KRO2PI * _radius)) > KROPIBY2 * _radius;
  }

  // b's longitude taken in a's turn where that stays in the limits (a
  // foot on the seam of a whole turn has two, and feet found unseeded may
  // take the other); not across a jump, whose turn is the run's.
  void InTurnOf(Foot& b, const Foot& a) const {
    if (!_sphere || LongitudeJump(a, b)) return;
    const double period = KRO2PI * _radius;
    const double u = b.u + period * std::round((a.u - b.u) / period);
    const double slack = kro_platform::ga::kAccumulatedRounding * (1.0 + std::fabs(_u0) + std::fabs(_u1));
    if (u >= _u0 - slack && u <= _u1 + slack) b.u = std::min(_u1, std::max(_u0, u));
  }

  // The pole between two feet of a jump, at the curve's parameter t, in
  // the longitude of a.
  Foot PoleFoot(double t, const Foot& a) const {
    Foot f = Blank(t);
    f.u = a.u;
    f.v = (a.v < 0.0 ? -KROPIBY2 : KROPIBY2) * _radius;
    f.s = _s->EvalPoint(f.u, f.v);
    f.valid = !_layOn || f.c.DistanceTo(f.s) <= _tol;
    return f;
  }

 private:
  // The normal foot of the curve point on a sphere in closed form,
  // c + R (p - c) / |p - c|: the nearest point of the whole sphere, so the
  // answer wherever it lies in the limits (elsewhere the nearest point lies
  // on their border and the search answers). The solver's steps stall near
  // a pole, where the derivative along the parallels vanishes and the
  // longitude turns fast along the curve. The longitude is taken in the
  // seed's turn when there is one; at the pole itself, where it is free,
  // the seed's (or the limits' start).
  bool SphereFoot(Foot& f, const Foot* seed) const {
    if (!_sphere) return false;
    const KROMathVector r = f.c - _centre;
    const double d = r.Norm();
    if (!(d > kro_platform::ga::kRelativeRounding * _radius)) return false;
    const double a = r * _ex, b = r * _ey, h = r * _ez;
    const double across = std::hypot(a, b);
    const double period = KRO2PI * _radius;
    double u = across > kro_platform::ga::kRelativeRounding * d ? _radius * std::atan2(b, a) : (seed ? seed->u : _u0);
    const double v = _radius * std::atan2(h, across);
    const double slack = kro_platform::ga::kAccumulatedRounding * (1.0 + std::fabs(_u0) + std::fabs(_u1));
    const double near = kro_platform::ga::kAccumulatedRounding * (1.0 + _radius);
    if (seed) {
      // A seeded foot past the limits' seam is left to the seeded solver,
      // which holds it on the border: the run ends there, as it does on
      // any surface.
      u += period * std::round((seed->u - u) / period);
      // Near a pole, a longitude past the seam by a step of no length in
      // space (the curve passing the axis within its rounding) is held on
      // the seam.
      const double held = 0.5 * near * d / (across * _radius);
      if (u > _u1 && u - _u1 <= held) u = _u1;
      if (u < _u0 && _u0 - u <= held) u = _u0;
    } else {
      if (u < _u0 - slack) u += period * std::ceil((_u0 - slack - u) / period);
      if (u > _u1 + slack) u -= period * std::ceil((u - _u1 - slack) / period);
    }
    if (u < _u0 - slack || u > _u1 + slack || v < _v0 - slack || v > _v1 + slack) return false;
    const KROMathPoint s = _s->EvalPoint(u, v);
    // The chart is checked on the answer: a sphere whose chart is not the
    // one read from its axis goes through the search.
    if (!(s.DistanceTo(_centre + r * (_radius / d)) <= near))
      return false;
    f.u = u;
    f.v = v;
    f.s = s;
    f.valid = !_layOn || f.c.DistanceTo(f.s) <= _tol;
    return true;
  }

  Foot Blank(double t) const {
    Foot f;
    f.t = t;
    f.u = f.v = 0.0;
    f.c = _c->EvalPoint(t);
    f.s = f.c;
    f.valid = false;
    return f;
  }
  void Fill(Foot& f, double u, double v, const KROMathPoint& p) const {
    f.u = u;
    f.v = v;
    f.s = p;
    f.valid = !_layOn || f.c.DistanceTo(f.s) <= _tol;
  }
  struct Shadow {
    double lo[2], hi[2];
  };
  static constexpr int kMaxPairDepth = 48;
  // Newton steps settling a held foot's parameter: each at least halves
  // the distance near the foot, so a few reach the rounding.
  static constexpr int kSettleSteps = 16;
  static KROMathVector AnyNormal(const KROMathVector& d) {
    const KROMathVector x(1, 0, 0), y(0, 1, 0);
    const KROMathVector n = std::fabs(d * x) < std::fabs(d * y) ? d ^ x : d ^ y;
    return n.Normalized();
  }
  static Shadow ShadowOf(const KROMathBox& box, const KROMathVector& e1, const KROMathVector& e2) {
    Shadow sh;
    for (int c = 0; c < 8; ++c) {
      const KROMathVector p = box.GetCorner(c) - KROMathPoint();
      const double w[2] = {p * e1, p * e2};
      for (int i = 0; i < 2; ++i) {
        sh.lo[i] = c == 0 ? w[i] : std::min(sh.lo[i], w[i]);
        sh.hi[i] = c == 0 ? w[i] : std::max(sh.hi[i], w[i]);
      }
    }
    return sh;
  }
  double Sign(const Foot& f) const { return (f.s - f.c) * _d < 0.0 ? -1.0 : 1.0; }
  ParamObject Surf() const { return ParamObject::Surface(_s, _u0, _u1, _v0, _v1); }
  ParamObject LineAt(const KROMathPoint& c) const {
    double lo, hi;
    LineRangeOverBox(c, _d, _box, 10.0 * _tol, lo, hi);
    return ParamObject::Line(c, _d, lo, hi);
  }

  // The segment from the foot to the curve point is normal to the surface
  // (or the point lies on it): the foot is not held on the border only.
  bool IsNormalFoot(const Foot& f) const {
    const KROMathVector r = f.c - f.s;
    const double d = r.Norm();
    if (d <= _tol) return true;
    KROMathPoint p;
    KROMathVector su, sv;
    _s->Evaluate(f.u, f.v, &p, &su, &sv);
    const double lu = su.Norm(), lv = sv.Norm();
    const double cu = lu > 0 ? std::fabs(r * su) / (lu * d) : 0.0;
    const double cv = lv > 0 ? std::fabs(r * sv) / (lv * d) : 0.0;
    return cu < kro_platform::ga::kFootCosine && cv < kro_platform::ga::kFootCosine;
  }

  const KROCurve* _c;
  const KROSurface* _s;
  double _tol;
  bool _directional;
  bool _layOn;
  KROMathVector _d;
  KROMathBox _box;
  double _u0, _u1, _v0, _v1;
  // A sphere's centre, radius and frame, for its feet in closed form.
  bool _sphere = false;
  KROMathPoint _centre;
  double _radius = 0.0;
  KROMathVector _ex, _ey, _ez;
};

// Runs of valid, continuous normal feet over the start sampling.
std::vector<std::vector<Foot>> NormalRuns(const Projector& proj, const std::vector<double>& ts, double tol) {
  std::vector<Foot> feet;
  for (double t : ts) feet.push_back(proj.At(t, feet.empty() || !feet.back().valid ? nullptr : &feet.back()));
  std::vector<std::vector<Foot>> runs;
  for (size_t k = 0; k < feet.size(); ++k) {
    const Foot& ft = feet[k];
    const bool cont = !runs.empty() && k > 0 && feet[k - 1].valid && ft.valid &&
                      ft.s.DistanceTo(feet[k - 1].s) <= 3.0 * ft.c.DistanceTo(feet[k - 1].c) + 10.0 * tol;
    if (!ft.valid) continue;
    if (!cont) runs.emplace_back();
    runs.back().push_back(ft);
  }
  return runs;
}

// Samples of the normal projection: [t0, t1] halved while a piece of the
// curve is larger than a share of the surface's box, or while the feet at
// its ends disagree (one valid and not the other, or a jump between them).
std::vector<double> NormalSamples(const Projector& proj, const KROCurve* curve, double surfaceSize, double t0,
                                  double t1, double tol) {
  std::vector<double> ts;
  const double most = kro_platform::ga::kBranchPieceShare * surfaceSize;
  const double tFloor = (t1 - t0) * kro_platform::ga::kFitShare;
  std::function<void(const Foot&, const Foot&)> halve = [&](const Foot& a, const Foot& b) {
    KROMathBox box;
    const KROCrvLimits piece(a.t, b.t);
    curve->GetBoundingBox(box, &piece);
    const bool agree = a.valid == b.valid &&
                       (!a.valid || a.s.DistanceTo(b.s) <= 3.0 * a.c.DistanceTo(b.c) + 10.0 * tol);
    if (b.t - a.t > tFloor && (box.GetDiagonalLength() > most || !agree)) {
      const Foot m = proj.At(0.5 * (a.t + b.t), a.valid ? &a : nullptr);
      halve(a, m);
      halve(m, b);
      return;
    }
    ts.push_back(b.t);
  };
  ts.push_back(t0);
  halve(proj.At(t0, nullptr), proj.At(t1, nullptr));
  return ts;
}

// Branches of directional feet: every meeting at each start sample, each
// followed to the next sample by the seeded solver and linked to the
// meeting found there; a branch runs along its links.
// The samples start from the seeds of the pair subdivision; a gap whose
// meetings do not follow one another one to one is halved.
std::vector<std::vector<Foot>> DirectionalRuns(const Projector& proj, double t0, double t1, double tol,
                                               std::vector<double>& ts) {
  ts = proj.DirectionalSeeds(t0, t1);
  std::vector<std::vector<Foot>> hits;
  for (double t : ts) hits.push_back(proj.AllAlong(t));
  const double tFloor = (t1 - t0) * kro_platform::ga::kFitShare;
  auto linked = [&](size_t k) {
    if (hits[k].size() != hits[k + 1].size()) return false;
    std::vector<int> used(hits[k + 1].size(), 0);
    for (const Foot& h : hits[k]) {
      const Foot b = proj.At(ts[k + 1], &h);
      bool found = false;
      for (size_t j = 0; j < hits[k + 1].size() && !found; ++j)
        if (!used[j] && b.valid && hits[k + 1][j].s.DistanceTo(b.s) <= 10.0 * tol) {
          used[j] = 1;
          found = true;
        }
      if (!found) return false;
    }
    return true;
  };
  for (size_t k = 0; k + 1 < ts.size();) {
    if (ts[k + 1] - ts[k] > tFloor && !linked(k)) {
      const double m = 0.5 * (ts[k] + ts[k + 1]);
      ts.insert(ts.begin() + static_cast<std::ptrdiff_t>(k) + 1, m);
      hits.insert(hits.begin() + static_cast<std::ptrdiff_t>(k) + 1, proj.AllAlong(m));
      continue;
    }
    ++k;
  }
  const size_t n = ts.size();
  std::vector<std::vector<int>> next(n), reached(n);
  for (size_t k = 0; k < n; ++k) {
    next[k].assign(hits[k].size(), -1);
    reached[k].assign(hits[k].size(), 0);
  }
  for (size_t k = 0; k + 1 < n; ++k) {
    for (size_t i = 0; i < hits[k].size(); ++i) {
      const Foot b = proj.At(ts[k + 1], &hits[k][i]);
      if (!b.valid) continue;
      for (size_t j = 0; j < hits[k + 1].size(); ++j) {
        if (reached[k + 1][j] || hits[k + 1][j].s.DistanceTo(b.s) > 10.0 * tol) continue;
        next[k][i] = static_cast<int>(j);
        reached[k + 1][j] = 1;
        break;
      }
    }
  }
  std::vector<std::vector<Foot>> runs;
  for (size_t k = 0; k < n; ++k) {
    for (size_t i = 0; i < hits[k].size(); ++i) {
      if (reached[k][i]) continue;
      runs.emplace_back();
      size_t kk = k;
      int ii = static_cast<int>(i);
      while (ii >= 0) {
        runs.back().push_back(hits[kk][static_cast<size_t>(ii)]);
        ii = next[kk][static_cast<size_t>(ii)];
        ++kk;
      }
    }
  }
  return runs;
}

// Each run's ends carried to where its feet stop, by halving the gap to the
// neighbouring samples (down to tFit): a branch ends between samples.
void ExtendRuns(const Projector& proj, std::vector<std::vector<Foot>>& runs, const std::vector<double>& ts,
                double tol, double tFit) {
  auto follows = [&](const Foot& from, const Foot& m) {
    return m.valid && !proj.Held(m) && m.s.DistanceTo(from.s) <= 3.0 * m.c.DistanceTo(from.c) + 10.0 * tol;
  };
  // Where the curve leaves the limits (the foot met beyond is held on the
  // border), the end is carried on to the crossing itself, to the
  // rounding of the parameter: the pieces on either side of a border meet
  // there end to end.
  const double tCross = tFit * kro_platform::ga::kSlackShare;
  auto carry = [&](Foot end, double toward) {
    bool crossing = false;
    while (std::fabs(toward - end.t) > (crossing ? tCross : tFit)) {
      const double mid = 0.5 * (end.t + toward);
      if (mid == end.t || mid == toward) break;
      const Foot m = proj.At(mid, &end);
      if (follows(end, m)) {
        end = m;
      } else {
        crossing = m.valid && proj.Held(m);
        toward = m.t;
      }
    }
    return end;
  };
  for (std::vector<Foot>& run : runs) {
    // Feet held on the border at the run's ends lie past where the curve
    // leaves the limits: the ends are found again from the feet inside.
    auto inside = [&](const Foot& ft) { return !proj.Held(ft); };
    if (std::any_of(run.begin(), run.end(), inside)) {
      while (proj.Held(run.front())) run.erase(run.begin());
      while (proj.Held(run.back())) run.pop_back();
    }
    // A sample the run's feet reach is passed: its own foot may have come
    // from the other side of a seam (seeded there), not from this run.
    Foot e = run.front();
    for (auto before = std::lower_bound(ts.begin(), ts.end(), e.t); before != ts.begin(); --before) {
      e = carry(e, *(before - 1));
      if (std::fabs(e.t - *(before - 1)) > tFit) break;
    }
    if (run.front().t - e.t > tFit) run.insert(run.begin(), e);
    e = run.back();
    for (auto after = std::upper_bound(ts.begin(), ts.end(), e.t); after != ts.end(); ++after) {
      e = carry(e, *after);
      if (std::fabs(*after - e.t) > tFit) break;
    }
    if (e.t - run.back().t > tFit) run.push_back(e);
    // The ends' parameters where the curve meets their feet, inside the
    // run (a foot held on the border answers where the curve crosses it);
    // the feet an end passes, held on the border too, go.
    if (run.size() < 2) continue;
    proj.Settle(run.front(), run.front().t, run.back().t);
    size_t k = 1;
    while (k + 1 < run.size() && run[k].t <= run.front().t + tFit) ++k;
    run.erase(run.begin() + 1, run.begin() + static_cast<std::ptrdiff_t>(k));
    if (run.size() < 2) continue;
    proj.Settle(run.back(), run.front().t, run.back().t);
    k = run.size() - 1;
    while (k > 1 && run[k - 1].t >= run.back().t - tFit) --k;
    run.erase(run.begin() + static_cast<std::ptrdiff_t>(k), run.end() - 1);
  }
}

// ---- closed forms: a line or a circle onto a plane

// The curve as k + A f1(w) + B f2(w): a line in its own parameter (f1 = w,
// f2 = 0), a circle in its angle w = t / r (f1 = cos w, f2 = sin w).
struct AffineCurve {
  bool circle = false;
  double scale = 1.0;  // t = scale * w
  KROMathPoint k;
  KROMathVector a, b;
  KROMathPoint At(double w) const {
    return circle ? k + a * std::cos(w) + b * std::sin(w) : k + a * w;
  }
};

// A scalar c0 + g . P taken along the curve: x + y f1(w) + z f2(w).
struct Form {
  double x, y, z;
  bool circle;
  double At(double w) const { return circle ? x + y * std::cos(w) + z * std::sin(w) : x + y * w; }
  Form Neg(double offset) const { return Form{offset - x, -y, -z, circle}; }
  Form Shift(double offset) const { return Form{x + offset, y, z, circle}; }
  // Zeros in (w0, w1).
  void Zeros(double w0, double w1, std::vector<double>& out) const {
    if (!circle) {
      if (y != 0.0) {
        const double w = -x / y;
        if (w > w0 && w < w1) out.push_back(w);
      }
      return;
    }
    const double r = std::hypot(y, z);
    if (!(r > 0.0) || std::fabs(x) > r) return;
    const double phi = std::atan2(z, y), h = std::acos(-x / r);
    for (double base : {phi + h, phi - h}) {
      double w = base + KRO2PI * std::ceil((w0 - base) / KRO2PI);
      for (; w < w1; w += KRO2PI)
        if (w > w0) out.push_back(w);
    }
  }
  // Places of its extremes in (w0, w1) (a circle's only).
  void Extremes(double w0, double w1, std::vector<double>& out) const {
    if (!circle || (y == 0.0 && z == 0.0)) return;
    const double phi = std::atan2(z, y);
    double w = phi + KROPI * std::ceil((w0 - phi) / KROPI);
    for (; w < w1; w += KROPI)
      if (w > w0) out.push_back(w);
  }
};

Form Along(const AffineCurve& c, const KROMathVector& g, double c0) {
  return Form{c0 + g * (c.k - KROMathPoint()), g * c.a, g * c.b, c.circle};
}

struct ExactPiece {
  double t0, t1;
  KROSurLimits box;
  double distance;
  KROPCurve* pcurve;
};

// Exact rational quadratic arcs of uv(w) = o + U cos w + V sin w over
// [w0, w1], quarter turns at most, knots at t = scale * w.
KROPCurve* RationalArc(KROGeoFactory* f, KROSurface* s, const KROMathPoint2D& o, const KROMathVector2D& U,
                       const KROMathVector2D& V, double w0, double w1, double scale) {
  const int n = std::max(1, static_cast<int>(std::ceil((w1 - w0) / KROPIBY2 - kro_platform::ga::kRelativeRounding)));
  const double half = 0.5 * (w1 - w0) / n;
  auto map = [&](double x, double y) {
    return KROMathPoint2D(o.GetX() + U.GetX() * x + V.GetX() * y, o.GetY() + U.GetY() * x + V.GetY() * y);
  };
  std::vector<KROMathPoint2D> poles;
  std::vector<double> weights, knots;
  std::vector<int> mults;
  for (int k = 0; k < n; ++k) {
    const double a = w0 + 2.0 * half * k, m = a + half;
    if (k == 0) {
      poles.push_back(map(std::cos(a), std::sin(a)));
      weights.push_back(1.0);
    }
    poles.push_back(map(std::cos(m) / std::cos(half), std::sin(m) / std::cos(half)));
    weights.push_back(std::cos(half));
    poles.push_back(map(std::cos(m + half), std::sin(m + half)));
    weights.push_back(1.0);
    knots.push_back(scale * a);
    mults.push_back(k == 0 ? 3 : 2);
  }
  knots.push_back(scale * w1);
  mults.push_back(3);
  return f->CreatePNurbs(s, KROKnotVector(2, 0, knots, mults), poles, &weights);
}

// A line or a circle projected onto a plane (normally or along a
// direction) is a line or an ellipse: its pieces inside the plane's limits
// (and, with lay-on, within tol of it) come from the zeros of affine and
// trigonometric forms. False when the case has no closed form here.
bool ExactOntoPlane(KROGeoFactory* f, const KROCurve* curve, KROSurface* surface, const KROSurLimits& limits,
                    double t0, double t1, const KROMathVector* direction, bool layOn, double tol,
                    std::vector<ExactPiece>& out) {
  if (!surface->IsATypeOf(KROTypePlane)) return false;
  // An edge curve (not composite) whose reference curve runs its way has
  // the reference's shape and parameter: the edges of a line or a circle.
  const KROCurve* shape = curve;
  if (const KROEdgeCurve* ec = dynamic_cast<const KROEdgeCurve*>(curve))
    if (!ec->IsATypeOf(KROTypeEdgeCurveComposite) && ec->GetCurveOrientation(1) == 1) shape = ec->GetReferenceCurve();
  AffineCurve c;
  if (shape->IsATypeOf(KROTypeLine)) {
    KROMathVector d1;
    shape->Evaluate(0.0, &c.k, &d1);
    c.a = d1;
  } else if (shape->IsATypeOf(KROTypeCircle)) {
    c.circle = true;
    c.scale = static_cast<const KROCircle*>(shape)->GetRadius();
    KROMathPoint p0, pi;
    KROMathVector d1;
    shape->Evaluate(0.0, &p0, &d1);
    shape->Evaluate(KROPI * c.scale, &pi, nullptr);
    c.k = p0 + (pi - p0) * 0.5;
    c.a = p0 - c.k;
    c.b = d1 * c.scale;
  } else {
    return false;
  }
  if (c.a.IsNull(KROEpsg)) return false;
  // The curve's own parameter must be the shape's: checked at both ends.
  for (double t : {t0, t1})
    if (c.At(t / c.scale).DistanceTo(curve->EvalPoint(t)) > tol) return false;
  KROMathPoint o;
  KROMathVector su, sv;
  surface->Evaluate(0.0, 0.0, &o, &su, &sv);
  const KROMathVector n = (su ^ sv).Normalized();
  const KROMathVector d = direction ? *direction : n;
  const double dn = d * n;
  if (std::fabs(dn) < kro_platform::ga::kGrazingCosine) return false;
  // s(P) = -(P - O).n / (d.n); the foot P + s d has u = (foot - O).su / |su|^2.
  const KROMathVector gs = n * (-1.0 / dn);
  const KROMathVector gu = (su + gs * (d * su)) * (1.0 / (su * su));
  const KROMathVector gv = (sv + gs * (d * sv)) * (1.0 / (sv * sv));
  const KROMathVector ov = o - KROMathPoint();
  const Form fs = Along(c, gs, -(gs * ov)), fu = Along(c, gu, -(gu * ov)), fv = Along(c, gv, -(gv * ov));
  const double w0 = t0 / c.scale, w1 = t1 / c.scale;
  double u0, u1, v0, v1;
  limits.GetExtremities(u0, u1, v0, v1);
  std::vector<Form> keep = {fu.Shift(-u0), fu.Neg(u1), fv.Shift(-v0), fv.Neg(v1)};
  if (layOn) {
    keep.push_back(fs.Neg(tol));
    keep.push_back(fs.Shift(tol));
  }
  const double uvSlack = tol / std::sqrt(std::min(su * su, sv * sv));
  std::vector<double> cuts = {w0, w1};
  for (const Form& g : keep) g.Zeros(w0, w1, cuts);
  std::sort(cuts.begin(), cuts.end());
  std::vector<std::pair<double, double>> spans;
  for (size_t k = 1; k < cuts.size(); ++k) {
    const double a = cuts[k - 1], b = cuts[k];
    if (!(b > a)) continue;
    const double m = 0.5 * (a + b);
    bool in = true;
    for (size_t i = 0; i < keep.size() && in; ++i) in = keep[i].At(m) >= (i < 4 ? -uvSlack : 0.0);
    if (!in) continue;
    if (!spans.empty() && spans.back().second == a)
      spans.back().second = b;
    else
      spans.emplace_back(a, b);
  }
  // A circle whose plane holds the direction has a flat image: a segment,
  // run along and back, turning where the circle's position along it is
  // extreme; each span is cut there, so that every piece runs one way
  // (rational arcs, exact, whose poles lie on the segment). An image
  // flattened to a point has no closed form here.
  const KROMathVector2D U(fu.y, fv.y), V(fu.z, fv.z);
  const double cross = U.GetX() * V.GetY() - U.GetY() * V.GetX();
  const double lu = std::hypot(U.GetX(), U.GetY()), lv = std::hypot(V.GetX(), V.GetY());
  const double uvScale = std::max(lu, lv);
  const bool flat = c.circle && std::fabs(cross) <= kro_platform::ga::kDegenerateRatio * uvScale * uvScale;
  if (flat) {
    if (!(uvScale > uvSlack)) return false;
    const KROMathVector2D e = lu >= lv ? U : V;
    const double ex = e.GetX() / uvScale, ey = e.GetY() / uvScale;
    const Form along{0.0, ex * U.GetX() + ey * U.GetY(), ex * V.GetX() + ey * V.GetY(), true};
    std::vector<std::pair<double, double>> oneWay;
    for (const auto& span : spans) {
      std::vector<double> at = {span.first, span.second};
      along.Extremes(span.first, span.second, at);
      std::sort(at.begin(), at.end());
      for (size_t k = 1; k < at.size(); ++k) oneWay.emplace_back(at[k - 1], at[k]);
    }
    spans.swap(oneWay);
  }
  for (const auto& span : spans) {
    if ((span.second - span.first) * c.scale * uvScale <= tol) continue;
    ExactPiece p;
    p.t0 = span.first * c.scale;
    p.t1 = span.second * c.scale;
    std::vector<double> at = {span.first, span.second};
    fu.Extremes(span.first, span.second, at);
    fv.Extremes(span.first, span.second, at);
    fs.Extremes(span.first, span.second, at);
    p.distance = 0.0;
    for (double w : at) {
      p.box.Widen(fu.At(w), fv.At(w));
      p.distance = std::max(p.distance, std::fabs(fs.At(w)) * d.Norm());
    }
    const KROMathPoint2D ctr(fu.x, fv.x);
    if (flat) {
      p.pcurve = RationalArc(f, surface, ctr, U, V, span.first, span.second, c.scale);
    } else if (!c.circle) {
      p.pcurve = f->CreatePLine(KROSurParam(fu.At(span.first), fv.At(span.first)),
                                KROSurParam(fu.At(span.second), fv.At(span.second)), surface);
    } else if (cross > 0.0) {
      // Counter-clockwise in (u, v): an ellipse from its axes.
      const double uu = U.GetX() * U.GetX() + U.GetY() * U.GetY(), vv = V.GetX() * V.GetX() + V.GetY() * V.GetY();
      const double uvDot = U.GetX() * V.GetX() + U.GetY() * V.GetY();
      // A circle's image (no axis of its own) keeps the circle's angle.
      const bool round = std::fabs(uu - vv) <= kro_platform::ga::kDegenerateRatio * uu &&
                         std::fabs(uvDot) <= kro_platform::ga::kDegenerateRatio * uu;
      const double th = round ? 0.0 : 0.5 * std::atan2(2.0 * uvDot, uu - vv);
      const KROMathVector2D major(U.GetX() * std::cos(th) + V.GetX() * std::sin(th),
                                  U.GetY() * std::cos(th) + V.GetY() * std::sin(th));
      const KROMathVector2D minor(V.GetX() * std::cos(th) - U.GetX() * std::sin(th),
                                  V.GetY() * std::cos(th) - U.GetY() * std::sin(th));
      p.pcurve = f->CreatePEllipse(std::hypot(major.GetX(), major.GetY()), std::hypot(minor.GetX(), minor.GetY()),
                                   std::atan2(major.GetY(), major.GetX()), KROSurParam(ctr.GetX(), ctr.GetY()),
                                   span.first - th, span.second - th, surface);
    } else {
      // Clockwise: the same ellipse as exact rational arcs, run the curve's way.
      p.pcurve = RationalArc(f, surface, ctr, U, V, span.first, span.second, c.scale);
    }
    out.push_back(p);
  }
  return true;
}

// A line or a circle lying on a cylinder, cone, sphere or torus along one
// of its isos (a generatrix, a parallel, a meridian) is its own normal
// projection, a straight pcurve: the parameter it keeps is read at its
// start, the other runs affinely along it at the rate read there. Decided
// when the iso's point matches the curve's at its ends and middle (two
// lines or two circles through three common points are one) and the whole
// range falls in the limits by one shift of whole periods; false otherwise.
bool ExactOntoIso(KROGeoFactory* f, const KROCurve* curve, KROSurface* surface, const KROSurLimits& limits, double t0,
                  double t1, const KROMathVector* direction, double tol, std::vector<ExactPiece>& out) {
  if (direction || !(surface->IsATypeOf(KROTypeCylinder) || surface->IsATypeOf(KROTypeCone) ||
                     surface->IsATypeOf(KROTypeSphere) || surface->IsATypeOf(KROTypeTorus)))
    return false;
  // A line or a circle by its kind (an iso pcurve of such a surface, an
  // edge curve of one).
  kro_platform::ga::ConicView conic;
  if (!kro_platform::ga::ConicOf(curve, t0, t1, tol, conic)) return false;
  KROSurLimits ml;
  surface->GetMaxLimits(ml);
  ml.Widen(limits);
  KROMathPoint p0;
  KROMathVector d0;
  curve->Evaluate(t0, &p0, &d0);
  double u = 0.5 * (limits.GetUMin() + limits.GetUMax()), v = 0.5 * (limits.GetVMin() + limits.GetVMax());
  const double d = kro_platform::ProjectOnSurface(surface, p0, u, v, ml, false, tol);
  if (!(d >= 0.0 && d <= tol)) return false;
  KROMathPoint q;
  KROMathVector su, sv;
  surface->Evaluate(u, v, &q, &su, &sv);
  double du = 0.0, dv = 0.0;
  kro_platform::LiftDirection(su, sv, d0, du, dv);
  const double nd = d0.Norm(), nu = std::fabs(du) * su.Norm(), nv = std::fabs(dv) * sv.Norm();
  const double along = kro_platform::ga::kFineShare * kro_platform::ga::kFineShare;
  const bool alongU = nv <= along * nd;
  if (!(nd > 0.0) || (!alongU && !(nu <= along * nd))) return false;
  const double rate = alongU ? du : dv;
  if (!(std::fabs(rate) > 0.0)) return false;
  auto paramsAt = [&](double t, double& pu, double& pv) {
    pu = alongU ? u + rate * (t - t0) : u;
    pv = alongU ? v : v + rate * (t - t0);
  };
  // One shift of whole periods puts the middle in the limits; the ends
  // must fall there with it.
  const double pt = kro_platform::ga::kAccumulatedRounding *
                    (1.0 + std::fabs(limits.GetUMax()) + std::fabs(limits.GetVMax()) + std::fabs(limits.GetUMin()) +
                     std::fabs(limits.GetVMin()));
  double mu = 0.0, mv = 0.0, ru = 0.0, rv = 0.0;
  paramsAt(0.5 * (t0 + t1), ru, rv);
  mu = ru;
  mv = rv;
  if (!kro_platform::InBoxModPeriod(surface, limits, mu, mv, pt)) return false;
  const double shiftU = mu - ru, shiftV = mv - rv;
  double distance = 0.0;
  KROSurLimits box;
  KROSurParam ends[2];
  for (int k = 0; k < 3; ++k) {
    const double t = k == 0 ? t0 : k == 1 ? t1 : 0.5 * (t0 + t1);
    double pu = 0.0, pv = 0.0;
    paramsAt(t, pu, pv);
    pu += shiftU;
    pv += shiftV;
    if (pu < limits.GetUMin() - pt || pu > limits.GetUMax() + pt || pv < limits.GetVMin() - pt ||
        pv > limits.GetVMax() + pt)
      return false;
    const double gap = surface->EvalPoint(pu, pv).DistanceTo(curve->EvalPoint(t));
    if (gap > kro_platform::ga::kFineShare * tol) return false;
    distance = std::max(distance, gap);
    if (k < 2) {
      box.Widen(pu, pv);
      ends[k] = KROSurParam(pu, pv);
    }
  }
  KROPCurve* line = f->CreatePLine(ends[0], ends[1], surface);
  out.push_back({t0, t1, box, distance, line});
  return true;
}


// The axis direction of a sphere, a cylinder, a cone or a torus.
KROMathVector AxisDirection(const KROSurface* s) {
  return KROMathVector(static_cast<const KROAxialSurface*>(s)->GetAxis().GetThirdDirection());
}

// A straight pcurve of a plane, cylinder, cone, sphere or torus projected
// onto a surface of the same kind and the same geometry (another object,
// or the same one): the two charts differ by an affine map of the
// parameters (a turn and a shift on planes; a scale, a sign and a shift of
// each parameter about one axis), so the image is straight again. The
// map's linear part is read from the derivatives where the first chart is
// best conditioned (away from a pole), its shift from the image of that
// point (the closed-form inverse); the image's ends are put in the limits
// by one shift of whole periods and the image is checked on the curve at
// its ends and between them. A sphere about another axis through its
// centre maps the lines of one chart onto no lines of the other (the
// poles move): no closed form, as for every other case (false).
bool ExactOntoIdentical(KROGeoFactory* f, const KROCurve* curve, KROSurface* surface, const KROSurLimits& limits,
                        double t0, double t1, const KROMathVector* direction, double tol,
                        std::vector<ExactPiece>& out) {
  if (direction || !curve->IsATypeOf(KROTypePLine)) return false;
  const auto* line = static_cast<const KROPCurve*>(curve);
  const KROSurface* from = line->GetSurface();
  if (!from) return false;
  const bool plane = from->IsATypeOf(KROTypePlane) && surface->IsATypeOf(KROTypePlane);
  bool axial = false;
  for (int32_t kind : {KROTypeCylinder, KROTypeCone, KROTypeSphere, KROTypeTorus})
    axial = axial || (from->IsATypeOf(kind) && surface->IsATypeOf(kind));
  if (!plane && !axial) return false;
  const KROCrvLimits range(t0, t1);
  KROSurLimits fromBox;
  line->GetParamBox(fromBox, &range);
  if (kro_platform::SameAnalyticGeometry(from, fromBox, surface, limits, tol) != 1) return false;
  const double fine = kro_platform::ga::kFineShare * tol;
  if (from->IsATypeOf(KROTypeSphere) &&
      (AxisDirection(from) ^ AxisDirection(surface)).Norm() * static_cast<const KROSphere*>(from)->GetRadius() > fine)
    return false;
  // The sample where the first chart is best conditioned.
  double ts = t0, best = -1.0;
  for (double t : {t0, 0.5 * (t0 + t1), t1}) {
    KROMathPoint2D uv;
    line->EvaluateUV(t, &uv);
    KROMathPoint p;
    KROMathVector su, sv;
    from->Evaluate(uv.GetX(), uv.GetY(), &p, &su, &sv);
    const double area = (su ^ sv).Norm();
    if (area > best) {
      best = area;
      ts = t;
    }
  }
  KROMathPoint2D uvs;
  line->EvaluateUV(ts, &uvs);
  KROMathPoint ps;
  KROMathVector au, av;
  from->Evaluate(uvs.GetX(), uvs.GetY(), &ps, &au, &av);
  KROSurParam qs;
  double gap = -1.0;
  if (!(best > 0.0) || !surface->GetParamOfPoint(ps, qs, nullptr, &gap) || !(gap <= fine)) return false;
  KROMathPoint pb;
  KROMathVector bu, bv;
  surface->Evaluate(qs.GetU(), qs.GetV(), &pb, &bu, &bv);
  if (!((bu ^ bv).Norm() > 0.0)) return false;
  // The linear part: A's derivatives in the basis of B's.
  double j[2][2];
  kro_platform::LiftDirection(bu, bv, au, j[0][0], j[1][0]);
  kro_platform::LiftDirection(bu, bv, av, j[0][1], j[1][1]);
  const double rounding = kro_platform::ga::kParamMatchShare;
  for (int k = 0; k < 2; ++k) {
    const KROMathVector& a = k == 0 ? au : av;
    if ((bu * j[0][k] + bv * j[1][k] - a).Norm() > rounding * a.Norm()) return false;
  }
  if (axial) {
    // About one axis each parameter maps onto itself.
    const double scale = std::max(std::fabs(j[0][0]), std::fabs(j[1][1]));
    if (std::fabs(j[0][1]) > rounding * scale || std::fabs(j[1][0]) > rounding * scale) return false;
    j[0][1] = j[1][0] = 0.0;
  }
  const auto image = [&](double t, double& u, double& v) {
    KROMathPoint2D uv;
    line->EvaluateUV(t, &uv);
    const double du = uv.GetX() - uvs.GetX(), dv = uv.GetY() - uvs.GetY();
    u = qs.GetU() + j[0][0] * du + j[0][1] * dv;
    v = qs.GetV() + j[1][0] * du + j[1][1] * dv;
  };
  // One shift of whole periods puts the middle in the limits; the ends
  // must fall there with it.
  const double pt = kro_platform::ga::kAccumulatedRounding *
                    (1.0 + std::fabs(limits.GetUMax()) + std::fabs(limits.GetVMax()) + std::fabs(limits.GetUMin()) +
                     std::fabs(limits.GetVMin()));
  double ru = 0.0, rv = 0.0;
  image(0.5 * (t0 + t1), ru, rv);
  double mu = ru, mv = rv;
  if (!kro_platform::InBoxModPeriod(surface, limits, mu, mv, pt)) return false;
  const double shiftU = mu - ru, shiftV = mv - rv;
  // Checked at the ends and at points off them, spread unevenly.
  constexpr double kChecks[] = {0.0, 1.0, 0.5, 0.25, 0.8};
  double distance = 0.0;
  KROSurLimits box;
  KROSurParam ends[2];
  for (size_t k = 0; k < std::size(kChecks); ++k) {
    const double t = t0 + kChecks[k] * (t1 - t0);
    double pu = 0.0, pv = 0.0;
    image(t, pu, pv);
    pu += shiftU;
    pv += shiftV;
    if (pu < limits.GetUMin() - pt || pu > limits.GetUMax() + pt || pv < limits.GetVMin() - pt ||
        pv > limits.GetVMax() + pt)
      return false;
    const double d = surface->EvalPoint(pu, pv).DistanceTo(curve->EvalPoint(t));
    if (!(d <= fine)) return false;
    distance = std::max(distance, d);
    if (k < 2) {
      box.Widen(pu, pv);
      ends[k] = KROSurParam(pu, pv);
    }
  }
  out.push_back({t0, t1, box, distance, f->CreatePLine(ends[0], ends[1], surface)});
  return true;
}
}  // namespace

KROProjectionCrvSur::KROProjectionCrvSur(KROGeoFactory* factory, KROCurve* curve, KROSurface* surface)
    : KROGeoOperator(factory), _curve(curve), _surface(surface) {
  if (!curve) KRORaiseGeoOpIn("GeoOpInNullCurve", "the curve is null");
  kro_platform::ga::CheckCurveInput(curve);
  if (!surface) KRORaiseGeoOpIn("GeoOpInNullSurface", "the surface is null");
  kro_platform::ga::CheckSurfaceInput(surface);
  curve->GetLimits(_lc);
  surface->GetLimits(_ls);
}

KROProjectionCrvSur::~KROProjectionCrvSur() { ClearPieces(); }

void KROProjectionCrvSur::ClearPieces() {
  for (Piece& p : _pieces)
    if (!p.read && p.pcurve && GetFactory()->GetObjectByTag(p.tag) == p.pcurve)
      kro_platform::ga::RemoveUnread(GetFactory(), p.pcurve, {_curve, _surface});
  _pieces.clear();
  _cursor.Beginning();
  SetRun(false);
}

void KROProjectionCrvSur::SetLimits(const KROCrvLimits& curveLimits, const KROSurLimits& surfaceLimits) {
  SetCurveLimits(curveLimits);
  SetSurfaceLimits(surfaceLimits);
}

void KROProjectionCrvSur::SetCurveLimits(const KROCrvLimits& curveLimits) {
  if (curveLimits.IsEmpty()) KRORaiseGeoOpIn("GeoOpInEmptyLimits", "the curve limits are empty");
  _lc = curveLimits;
  ClearPieces();
}

void KROProjectionCrvSur::SetSurfaceLimits(const KROSurLimits& surfaceLimits) {
  if (surfaceLimits.IsEmpty()) KRORaiseGeoOpIn("GeoOpInEmptyLimits", "the surface limits are empty");
  _ls = surfaceLimits;
  ClearPieces();
}

void KROProjectionCrvSur::SetDirection(const KROMathVector* direction) {
  _direction = CheckDirection(direction);
  _directional = direction != nullptr;
  ClearPieces();
}

void KROProjectionCrvSur::SetLayOn(int layOn) {
  if (layOn != 0 && layOn != 1) KRORaiseGeoOpIn("GeoOpInValue", "the lay-on option is neither 0 nor 1");
  _layOn = layOn == 1;
  ClearPieces();
}

void KROProjectionCrvSur::Run() {
  ClearPieces();
  KROGeoFactory* f = GetFactory();
  const double tol = GetTolerance();
  const double fitTol = 0.1 * tol;
  const double t0 = std::min(_lc.GetLowValue(), _lc.GetHighValue());
  const double t1 = std::max(_lc.GetLowValue(), _lc.GetHighValue());
  if (!(t1 > t0)) KRORaiseGeoOpIn("GeoOpInEmptyLimits", "the curve range is empty");
  const double tFit = (t1 - t0) * kro_platform::ga::kSlackShare;
  KROFactoryTransaction made(f);  // the pieces' pcurves go again if the run fails
  std::vector<ExactPiece> exact;
  if (ExactOntoPlane(f, _curve, _surface, _ls, t0, t1, _directional ? &_direction : nullptr, _layOn, tol, exact) ||
      ExactOntoIdentical(f, _curve, _surface, _ls, t0, t1, _directional ? &_direction : nullptr, tol, exact) ||
      ExactOntoIso(f, _curve, _surface, _ls, t0, t1, _directional ? &_direction : nullptr, tol, exact)) {
    std::vector<Piece> pieces;
    for (const ExactPiece& e : exact) {
      Piece piece;
      piece.range = KROCrvLimits(e.t0, e.t1);
      piece.box = e.box;
      piece.distance = e.distance;
      piece.pcurve = e.pcurve;
      piece.tag = e.pcurve->GetPersistentTag();
      pieces.push_back(piece);
    }
    made.Commit();
    _pieces = pieces;
    SetRun(true);
    return;
  }
  const Projector proj(_curve, _surface, _ls, tol, _directional ? &_direction : nullptr, _layOn);

  // Branches of feet (the refinement below decides the shape between
  // their samples).
  std::vector<double> ts;
  if (!_directional) ts = NormalSamples(proj, _curve, proj.SurfaceSize(), t0, t1, tol);
  std::vector<std::vector<Foot>> runs = _directional ? DirectionalRuns(proj, t0, t1, tol, ts) : NormalRuns(proj, ts, tol);
  ExtendRuns(proj, runs, ts, tol, tFit);
  std::vector<Piece> pieces;
  {
    for (std::vector<Foot>& run : runs) {
      if (run.size() < 2) continue;
      // Refine until the polyline of feet, seen in the parameter plane,
      // stays within the fit tolerance of the feet in 3D.
      // On a sphere the parameters are refined too (see ChartDeparture),
      // deeper: a curve passing near the axis turns the longitude by half
      // a turn over a piece of it as short as its distance to the axis. A
      // jump of the longitude left on a piece shorter than the rounding of
      // the curve's parameter is the curve crossing the axis: the image
      // passes the pole, its longitude jumps there by half a turn, and the
      // run is cut at the pole into two pieces.
      const double tCross = tFit * kro_platform::ga::kSlackShare;
      std::vector<std::vector<Foot>> parts(1);
      std::function<void(const Foot&, Foot, int)> rec = [&](const Foot& a, Foot b, int depth) {
        proj.InTurnOf(b, a);
        const bool jump = proj.LongitudeJump(a, b);
        if (jump && b.t - a.t <= tCross) {
          // A piece cut off at the pole whose feet are all still there (the
          // longitude of feet on the axis, within its rounding, is any)
          // starts again at that cut in the new longitude.
          std::vector<Foot>& last = parts.back();
          if (parts.size() > 1 && std::all_of(last.begin(), last.end(), [&](const Foot& ft) {
                return ft.s.DistanceTo(last.front().s) <= kro_platform::ga::kFitShare * tol;
              })) {
            last.assign(1, proj.PoleFoot(last.front().t, b));
          } else {
            const double tp = 0.5 * (a.t + b.t);
            last.push_back(proj.PoleFoot(tp, a));
            parts.emplace_back(1, proj.PoleFoot(tp, b));
          }
          parts.back().push_back(b);
          return;
        }
        const Foot m = proj.At(0.5 * (a.t + b.t), &a);
        const KROMathPoint lin = proj.SurfacePoint(0.5 * (a.u + b.u), 0.5 * (a.v + b.v));
        const bool far = depth < kFitDepth && lin.DistanceTo(m.s) > fitTol;
        const bool chart = depth < kChartDepth && (jump || proj.ChartDeparture(a, b, m) > fitTol);
        if (m.valid && (far || chart)) {
          rec(a, m, depth + 1);
          rec(m, b, depth + 1);
        } else {
          parts.back().push_back(b);
        }
      };
      for (size_t k = 1; k < run.size(); ++k) proj.InTurnOf(run[k], run[k - 1]);
      parts.back().push_back(run.front());
      for (size_t k = 1; k < run.size(); ++k) rec(run[k - 1], run[k], 0);
      for (std::vector<Foot>& dense : parts) {
        // One turn along each piece (a piece along the seam may have
        // started in the other).
        for (size_t k = 1; k < dense.size(); ++k) proj.InTurnOf(dense[k], dense[k - 1]);
        // Feet held at one place (clamped at the border within the
        // resolution) count once: the fit needs distinct points.
        {
          std::vector<Foot> distinct;
          for (const Foot& ft : dense)
            if (distinct.empty() || ft.s.DistanceTo(distinct.back().s) > kro_platform::ga::kFitShare * tol)
              distinct.push_back(ft);
            else if (&ft == &dense.back())
              distinct.back() = ft;
          dense.swap(distinct);
        }
        if (dense.size() < 2) continue;
        Piece piece;
        piece.range = KROCrvLimits(dense.front().t, dense.back().t);
        size_t far = 0;
        for (size_t k = 0; k < dense.size(); ++k) {
          const Foot& ft = dense[k];
          piece.box.Widen(ft.u, ft.v);
          const double dk = ft.c.DistanceTo(ft.s);
          if (dk > piece.distance) {
            piece.distance = dk;
            far = k;
          }
        }
        // The feet are placed for the fit, not for the distance (a half
        // circle standing on a plane has a straight image fitted by its two
        // ends alone): between consecutive feet the distance is decided by
        // subdivision, a span splitting while the distance at its middle
        // departs from the chord of the distances at its ends.
        {
          auto gap = [](const Foot& ft) { return ft.c.DistanceTo(ft.s); };
          std::function<void(const Foot&, const Foot&, int)> widen = [&](const Foot& a, const Foot& b, int depth) {
            const Foot m = proj.At(0.5 * (a.t + b.t), &a);
            if (!m.valid) return;
            const double dm = gap(m);
            if (dm > piece.distance) piece.distance = dm;
            if (depth < kDistanceDepth && std::fabs(dm - 0.5 * (gap(a) + gap(b))) > fitTol) {
              widen(a, m, depth + 1);
              widen(m, b, depth + 1);
            }
          };
          for (size_t k = 1; k < dense.size(); ++k) widen(dense[k - 1], dense[k], 0);
        }
        // The largest distance between the feet next to the farthest one,
        // by golden sections (each step keeps 0.618 of the bracket).
        if (dense.size() > 2) {
          const Foot& lo = dense[far == 0 ? 0 : far - 1];
          const Foot& hi = dense[std::min(far + 1, dense.size() - 1)];
          auto dist = [&](double t) {
            const Foot m = proj.At(t, &dense[far]);
            return m.valid ? m.c.DistanceTo(m.s) : 0.0;
          };
          double a = lo.t, b = hi.t;
          kro_platform::GoldenSectionNarrow([&](double t) { return -dist(t); }, a, b, kGoldenSteps,
                                            kro_platform::ga::kSlackShare);
          piece.distance = std::max(piece.distance, dist(0.5 * (a + b)));
        }
        // A line onto a plane is a line.
        const bool exactLine = _surface->IsATypeOf(KROTypePlane) && _curve->IsATypeOf(KROTypeLine);
        if (exactLine) {
          piece.pcurve = f->CreatePLine(KROSurParam(dense.front().u, dense.front().v),
                                        KROSurParam(dense.back().u, dense.back().v), _surface);
        } else {
          const int n = static_cast<int>(dense.size());
          Handle(TColgp_HArray1OfPnt2d) pts = new TColgp_HArray1OfPnt2d(1, n);
          Handle(TColStd_HArray1OfReal) prm = new TColStd_HArray1OfReal(1, n);
          for (int k = 0; k < n; ++k) {
            pts->SetValue(k + 1, gp_Pnt2d(dense[k].u, dense[k].v));
            prm->SetValue(k + 1, dense[k].t);
          }
          Handle(Geom2d_BSplineCurve) bs;
          try {
            Geom2dAPI_Interpolate interp(pts, prm, Standard_False, kro_platform::ga::kRelativeRounding);
            // Feet lying on their curve: the ends' tangents are the curve's
            // own, so that the pcurve leaves its ends along the curve (the
            // interpolation's free ends turn by up to the fit's tolerance over
            // the last span, which a parallel or an offset of the laid curve
            // would read).
            double a[2], b[2];
            if (proj.OnCurveRate(dense.front(), a[0], a[1]) && proj.OnCurveRate(dense.back(), b[0], b[1]))
              interp.Load(gp_Vec2d(a[0], a[1]), gp_Vec2d(b[0], b[1]), Standard_False);
            interp.Perform();
            if (!interp.IsDone()) KRORaiseGeoOpInt("GeoOpIntFit", "the projected points cannot be interpolated");
            bs = interp.Curve();
          } catch (const Standard_Failure& fail) {
            KRORaiseGeoOpInt("GeoOpIntOCCT", fail.GetMessageString() ? fail.GetMessageString() : "OCCT failure");
          }
          std::vector<double> knots;
          std::vector<int> mults;
          for (int k = 1; k <= bs->NbKnots(); ++k) {
            knots.push_back(bs->Knot(k));
            mults.push_back(bs->Multiplicity(k));
          }
          std::vector<KROMathPoint2D> poles;
          for (int k = 1; k <= bs->NbPoles(); ++k) poles.emplace_back(bs->Pole(k).X(), bs->Pole(k).Y());
          piece.pcurve = f->CreatePNurbs(_surface, KROKnotVector(bs->Degree(), 0, knots, mults), poles);
        }
        piece.tag = piece.pcurve->GetPersistentTag();
        pieces.push_back(piece);
        // The answer's accuracy against the projected points.
        for (size_t k = 1; k < dense.size(); ++k) {
          const double tm = 0.5 * (dense[k - 1].t + dense[k].t);
          const Foot m = proj.At(tm, &dense[k - 1]);
          KROMathPoint2D uv;
          piece.pcurve->EvaluateUV(exactLine ? (tm - dense.front().t) * std::hypot(dense.back().u - dense.front().u,
                                                                                     dense.back().v - dense.front().v) /
                                                   (dense.back().t - dense.front().t)
                                             : tm,
                                   &uv);
          if (m.valid && proj.SurfacePoint(uv.GetX(), uv.GetY()).DistanceTo(m.s) > tol)
            KRORaiseGeoOpInt("GeoOpIntFit", "the projected curve cannot be approximated within the resolution");
        }
      }
    }
  }
  made.Commit();
  _pieces = pieces;
  SetRun(true);
}

const KROProjectionCrvSur::Piece& KROProjectionCrvSur::At(int i) const {
  CheckRun();
  return kro_platform::ga::ItemAt(_pieces, _cursor, i);
}

int KROProjectionCrvSur::GetNumberOfSolutions() const {
  CheckRun();
  return static_cast<int>(_pieces.size());
}

void KROProjectionCrvSur::Beginning() { _cursor.Beginning(); }

int KROProjectionCrvSur::NextSolution() {
  CheckRun();
  return _cursor.Next(static_cast<int>(_pieces.size()));
}

KROPCurve* KROProjectionCrvSur::GetPCurve() { return GetPCurve(0); }

KROPCurve* KROProjectionCrvSur::GetPCurve(int i) {
  Piece& p = const_cast<Piece&>(At(i));
  p.read = true;
  return p.pcurve;
}

void KROProjectionCrvSur::GetCurveRange(KROCrvLimits& range) const { range = At(0).range; }
void KROProjectionCrvSur::GetParamBox(KROSurLimits& box) const { box = At(0).box; }
double KROProjectionCrvSur::GetDistance() const { return At(0).distance; }

// ---- creation functions

KROProjectionPtSur* CreateProjection(KROGeoFactory* factory, const KROMathPoint& point, KROSurface* surface,
                                     const KROMathVector* direction, KROSkillValue skill) {
  return RunUnlessDeferred(new KROProjectionPtSur(factory, point, surface, direction), skill);
}

KROProjectionPtCrv* CreateProjection(KROGeoFactory* factory, const KROMathPoint& point, KROCurve* curve,
                                     const KROMathVector* direction, KROSkillValue skill) {
  return RunUnlessDeferred(new KROProjectionPtCrv(factory, point, curve, direction), skill);
}

KROProjectionCrvSur* CreateProjection(KROGeoFactory* factory, KROCurve* curve, KROSurface* surface,
                                      KROSkillValue skill, const KROCrvLimits* curveLimits,
                                      const KROSurLimits* surfaceLimits) {
  std::unique_ptr<KROProjectionCrvSur> op(new KROProjectionCrvSur(factory, curve, surface));
  if (curveLimits) op->SetCurveLimits(*curveLimits);
  if (surfaceLimits) op->SetSurfaceLimits(*surfaceLimits);
  return RunUnlessDeferred(op.release(), skill);
}

KROProjectionCrvSur* CreateProjection(KROGeoFactory* factory, KROCurve* curve, KROSurface* surface,
                                      const KROMathVector* direction, int layOn, KROSkillValue skill,
                                      const KROCrvLimits* curveLimits, const KROSurLimits* surfaceLimits) {
  std::unique_ptr<KROProjectionCrvSur> op(new KROProjectionCrvSur(factory, curve, surface));
  if (direction) op->SetDirection(direction);
  op->SetLayOn(layOn);
  if (curveLimits) op->SetCurveLimits(*curveLimits);
  if (surfaceLimits) op->SetSurfaceLimits(*surfaceLimits);
  return RunUnlessDeferred(op.release(), skill);
}

KROProjectionCrvSur* KRODynCreateProjection(KROGeoFactory* factory, KROCurve* curve, const KROCrvLimits* curveLimits,
                                            KROSurface* surface, const KROSurLimits* surfaceLimits) {
  return CreateProjection(factory, curve, surface, 1, curveLimits, surfaceLimits);
}
