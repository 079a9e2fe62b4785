// The edge curve of a surface/surface curve: along an exact conic, the conic
// with its exact pcurves (a circle on a sphere in closed form from the
// circle) or fitted ones; marched, a spline fitted through the
// fewest marched points the tolerance allows, refined by exact points in
// the stretches no fit can follow, then the pcurves in its parameter and
// the edge curve merging the three.
#include "intersection/edgecurve/KROSurSurEdgeCurves.h"

#include <algorithm>
#include <cmath>

#include "KROCurve.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROGeomAlgosErrors.h"
#include "KROMathConstants.h"
#include "KROPCurve.h"
#include "KROSphereCirclePCurve.h"
#include "KROSurface.h"
#include "KROTypeCodes.h"
#include "core/KROGeomAlgosLocal.h"
#include "core/KROTolerances.h"
#include "core/elementary/KROElementaryInverse.h"
#include "intersection/KROSurSurTracer.h"
#include "intersection/analytic/KROSurSurConics.h"
#include "intersection/analytic/KROSurSurQuadrics.h"

namespace kro_platform {

namespace {

// Passes that put exact points between marched ones where the curve needs
// them.
constexpr int kMaxFitPasses = 12;
// Sine of the angle between the surfaces' normals below which the ends of a
// marched curve are fitted without their tangents.
constexpr double kEndTangentSine = 0.1;
// Share of a chord within which an exact point put at its middle must not
// come to either end.
constexpr double kMiddleShare = 0.1;
// Relative rounding below which two marched points are the same point.
constexpr double kRepeatShare = ga::kRelativeRounding;

// The sense of a curve at its start: towards its first point farther than
// the rounding of their coordinates (a pole is given twice, with the
// parameters it is entered and left by).
KROMathVector StartSense(const std::vector<KROMathPoint>& pts) {
  if (pts.size() < 2) return KROMathVector(1, 0, 0);
  const KROMathPoint& p0 = pts.front();
  const double scale = 1.0 + std::fabs(p0.GetX()) + std::fabs(p0.GetY()) + std::fabs(p0.GetZ());
  for (size_t i = 1; i < pts.size(); ++i)
    if (pts[i].DistanceTo(p0) > kRepeatShare * scale) return pts[i] - p0;
  return pts[1] - p0;
}

}  // namespace

SurSurEdgeCurveBuilder::SurSurEdgeCurveBuilder(const SurSurIntersector& owner, const SurSurTracer* tracer,
                                               const QuadricPairCurves* quadrics)
    : _owner(owner),
      _tracer(tracer),
      _quadrics(quadrics),
      _f(owner.GetFactory()),
      _s{owner.GetSurface(0), owner.GetSurface(1)},
      _res(owner.Resolution()),
      _fitTol(ga::kFitShare * owner.Resolution()) {}

void SurSurEdgeCurveBuilder::Build(KROSSCurve& c) {
  if (c.edge) return;
  // A curve read on a blend's track lies on the support within the blend's
  // approximation only: fitted within half the resolution.
  if (c.onTrack) _fitTol = ga::kOnSolutionShare * _res;
  KROFactoryTransaction made(_f);
  KRO_TRY {
    if (c.conic >= 0 && _tracer && _tracer->Conics().ConicData(c.conic).kind >= KROConicKind::Line &&
        _tracer->Conics().ConicData(c.conic).kind <= KROConicKind::Ellipse)
      BuildOnConic(c);
    else
      BuildMarched(c);
    made.Commit();
  }
  KRO_CATCH(KROGeoOpIntError, e) {
    made.RollBack();
    c.edge = nullptr;
    c.curve3d = nullptr;
    c.pc[0] = c.pc[1] = nullptr;
    KRO_RETHROW;
  }
  KRO_AND_CATCH(KROError, e) {
    made.RollBack();
    c.edge = nullptr;
    c.curve3d = nullptr;
    c.pc[0] = c.pc[1] = nullptr;
    KRORaiseGeoOpInt("GeoOpIntCurve", e->GetMsgId());
  }
  KRO_ENDTRY
}

bool SurSurEdgeCurveBuilder::MakeConicEdge(KROSSCurve& c, const std::vector<KROSSPoint>& through,
                                           const std::vector<double>& params, const KROConicData* conic,
                                           const bool exactPCurve[2], bool closedFormOnly) {
  int orient[2] = {1, 1};
  KROKnownParamMap maps[3];
  const KROElementaryInverse inverse[2] = {KROElementaryInverse(_s[0]), KROElementaryInverse(_s[1])};
  for (int s = 0; s < 2; ++s) {
    std::vector<std::array<double, 2>> uv;
    uv.reserve(through.size());
    for (const KROSSPoint& q : through) uv.push_back({q.x[2 * s], q.x[2 * s + 1]});
    // The exact solution at a curve parameter (a function of one pointer,
    // held without an allocation): the foot on an elementary surface in
    // closed form, next to the (u, v) given, else by projection.
    struct Exact {
      KROSurface* sf;
      KROCurve* c3;
      const KROElementaryInverse* inverse;
    } ctx{_s[s], c.curve3d, &inverse[s]};
    const Exact* e = &ctx;
    auto exact = [e](double t, double& u, double& v) {
      KROMathPoint q;
      e->c3->Evaluate(t, &q);
      if (e->inverse->IsValid()) return e->inverse->Params(q, u, v, true);
      KROSurLimits ml;
      e->sf->GetMaxLimits(ml);
      return LocalProjectOnSurface(e->sf, q, u, v, ml, true) >= 0.0;
    };
    c.pc[s] = nullptr;
    if (exactPCurve[s]) {
      // A circle's centre on a plane, in closed form.
      std::array<double, 2> centre;
      const bool known = conic->kind == KROConicKind::Circle && ctx.sf->IsATypeOf(KROTypePlane) &&
                         _tracer->ClosedFormParams(s, conic->origin, centre[0], centre[1]);
      c.pc[s] =
          MakeExactConicPCurve(_f, ctx.sf, params, uv, *conic, known ? &centre : nullptr, orient[s], maps[s + 1]);
    }
    // A circle on a sphere, in closed form from the circle itself.
    if (!c.pc[s] && conic && conic->kind == KROConicKind::Circle && ctx.sf->IsATypeOf(KROTypeSphere) &&
        !params.empty()) {
      c.pc[s] = KROCreateSphereCirclePCurve(_f, ctx.sf, c.curve3d, params.front(), params.back(), uv.front()[0],
                                            uv.front()[1], _res);
      if (c.pc[s]) {
        orient[s] = 1;
        maps[s + 1].known = true;
        maps[s + 1].scale = 1.0;
        maps[s + 1].offset = 0.0;
      }
    }
    if (!c.pc[s] && closedFormOnly) {
      for (int k = 0; k < s; ++k) _f->Remove(c.pc[k], 0);
      _f->Remove(c.curve3d, 0);
      c.pc[0] = c.pc[1] = nullptr;
      c.curve3d = nullptr;
      return false;
    }
    if (!c.pc[s])
      c.pc[s] =
          MakeSolutionPCurve(_f, ctx.sf, params, std::move(uv), conic, exact, _fitTol, orient[s], &maps[s + 1]);
  }
  KROCurve* curves[3] = {c.curve3d, c.pc[0], c.pc[1]};
  const int16_t o[3] = {1, static_cast<int16_t>(orient[0]), static_cast<int16_t>(orient[1])};
  // Known maps only along exact conics: a fitted curve's are searched.
  c.edge = KROCreateMergedCurveAlong(_f, 3, curves, o, conic ? maps : nullptr, _res);
  return true;
}

void SurSurEdgeCurveBuilder::BuildOnConic(KROSSCurve& c) {
  const SurSurConics& conics = _tracer->Conics();
  std::vector<KROMathPoint> pts;
  pts.reserve(c.pts.size());
  for (const KROSSPoint& q : c.pts) pts.push_back(q.p);
  const KROMathVector startTangent = StartSense(pts);
  const KROConicData* conic = &conics.ConicData(c.conic);
  bool exactPCurve[2] = {false, false};  // the pcurves known from the conic
  std::vector<double> params;
  // A skeleton is enough when both pcurves are known exactly, or made in
  // closed form from a circle on a sphere (tried first; a circle the
  // sphere's pcurve refuses is fitted); otherwise they are fitted through
  // all the definition points.
  const bool exact[2] = {conics.ExactPCurve(c.conic, 0), conics.ExactPCurve(c.conic, 1)};
  auto sphereCircle = [&](int s) { return conic->kind == KROConicKind::Circle && _s[s]->IsATypeOf(KROTypeSphere); };
  if (c.fine > 0.0 && !(exact[0] && exact[1]) && (exact[0] || sphereCircle(0)) && (exact[1] || sphereCircle(1))) {
    c.curve3d = MakeConicCurve(_f, *conic, pts, startTangent, params);
    if (MakeConicEdge(c, c.pts, params, conic, exact, true)) {
      c.pointParams = std::move(params);
      return;
    }
    params.clear();
  }
  if (c.fine > 0.0 && !(exact[0] && exact[1])) {
    std::vector<size_t> at;
    const std::vector<KROSSPoint> dense = conics.Densify(c.pts, c.conic, c.fine, &at);
    pts.clear();
    for (const KROSSPoint& q : dense) pts.push_back(q.p);
    c.curve3d = MakeConicCurve(_f, *conic, pts, startTangent, params);
    c.pointParams.clear();
    for (size_t j : at) c.pointParams.push_back(params[j]);
    MakeConicEdge(c, dense, params, conic, exactPCurve);
    return;
  }
  for (int s = 0; s < 2; ++s) exactPCurve[s] = conics.ExactPCurve(c.conic, s);
  c.curve3d = MakeConicCurve(_f, *conic, pts, startTangent, params);
  MakeConicEdge(c, c.pts, params, conic, exactPCurve);
  c.pointParams = std::move(params);
}

SurSurEdgeCurveBuilder::EndTangents SurSurEdgeCurveBuilder::EndsOf(const std::vector<KROSSPoint>& through) const {
  EndTangents t;
  t.haveEnds = through.size() >= 2;
  for (int e = 0; e < 2 && t.haveEnds; ++e) {
    const size_t i = e == 0 ? 0 : through.size() - 1;
    // The way along the curve from its end: toward the first point more
    // than the resolution from it, else the first apart from it at all (an
    // end at a pole holds the pole twice, entry and exit). A march's last
    // steps into a border may be shorter than the resolution and their
    // noise may step back: such a chord does not orient the end.
    KROMathVector along;
    for (double apart : {_res, 0.0}) {
      for (size_t k = 1; k < through.size() && along.IsNull(0.0); ++k) {
        const KROMathVector chord = e == 0 ? through[k].p - through[0].p : through[i].p - through[i - k].p;
        if (chord.Norm() > apart) along = chord;
      }
      if (!along.IsNull(0.0)) break;
    }
    KROMathPoint q;
    KROMathVector d[2][2];
    _s[0]->Evaluate(through[i].x[0], through[i].x[1], &q, &d[0][0], &d[0][1]);
    _s[1]->Evaluate(through[i].x[2], through[i].x[3], &q, &d[1][0], &d[1][1]);
    const KROMathVector n1 = d[0][0] ^ d[0][1], n2 = d[1][0] ^ d[1][1];
    const double l1 = n1.Norm(), l2 = n2.Norm();
    KROMathVector tan = n1 ^ n2;
    if (!(l1 > 0.0) || !(l2 > 0.0) || tan.Norm() < kEndTangentSine * l1 * l2) {
      t.haveEnds = false;
      break;
    }
    tan = tan * (1.0 / tan.Norm());
    if (tan * along < 0.0) tan = -tan;
    t.ends3[e] = tan;
    for (int s = 0; s < 2; ++s) {
      const double lu = d[s][0].Norm(), lv = d[s][1].Norm();
      if (lu < KROSqrtEpsg * (1.0 + lv) || lv < KROSqrtEpsg * (1.0 + lu)) t.haveUV[s] = false;
      LiftDirection(d[s][0], d[s][1], tan, t.endsUV[s][e][0], t.endsUV[s][e][1]);
    }
  }
  return t;
}

size_t SurSurEdgeCurveBuilder::AddMiddles(std::vector<KROSSPoint>& through, const std::vector<size_t>& unresolved,
                                          std::vector<size_t>& shift) const {
  std::vector<KROSSPoint> next;
  shift.assign(through.size(), 0);
  next.reserve(through.size() + unresolved.size());
  size_t r = 0, added = 0;
  for (size_t k = 0; k < through.size(); ++k) {
    shift[k] = added;
    next.push_back(through[k]);
    // As many points as asked, at equal fractions of the stretch.
    size_t wanted = 0;
    while (r < unresolved.size() && unresolved[r] == k) {
      ++wanted;
      ++r;
    }
    const KROMathPoint& pa = through[k].p;
    const double chord = wanted ? pa.DistanceTo(through[k + 1].p) : 0.0;
    KROMathPoint prev = pa;
    for (size_t q = 1; q <= wanted; ++q) {
      const double w = static_cast<double>(q) / static_cast<double>(wanted + 1);
      // On a quadric pair's curve in closed form, else by Newton.
      KROSSPoint between;
      bool found;
      if (_quadrics) {
        found = _quadrics->Between(through[k].x, through[k + 1].x, w, between);
      } else {
        KROUV4 y;
        for (int i = 0; i < 4; ++i) y[i] = through[k].x[i] + w * (through[k + 1].x[i] - through[k].x[i]);
        found = _owner.Refine(y);
        if (found) between = {y, _s[0]->EvalPoint(y[0], y[1])};
      }
      // Kept when it lies between its neighbours (not drawn onto
      // one of them, a pole for instance).
      if (found && between.p.DistanceTo(prev) > kMiddleShare * chord / (wanted + 1) &&
          between.p.DistanceTo(through[k + 1].p) > kMiddleShare * chord / (wanted + 1)) {
        next.push_back(between);
        prev = between.p;
        ++added;
      }
    }
  }
  through.swap(next);
  return added;
}

void SurSurEdgeCurveBuilder::SettlePoles(std::vector<KROSSPoint>& through) const {
  // The points at a pole of a surface take their free parameter from their
  // neighbours on their side (the entry into a pole from the points before
  // it, the exit from those after it, an end from the points inward), so
  // that the points put in between and the pcurves start from the way the
  // curve really runs.
  const size_t n = through.size();
  if (n < 3) return;
  std::vector<double> chord(n, 0.0);
  for (size_t k = 1; k < n; ++k) chord[k] = chord[k - 1] + through[k].p.DistanceTo(through[k - 1].p);
  for (int s = 0; s < 2; ++s) {
    std::vector<std::array<double, 2>> uv(n);
    for (size_t k = 0; k < n; ++k) uv[k] = {through[k].x[2 * s], through[k].x[2 * s + 1]};
    bool moved = false;
    for (size_t k = 0; k < n; ++k) {
      const bool entry = k + 1 < n && !(chord[k + 1] > chord[k]);
      const bool exit = k > 0 && !(chord[k] > chord[k - 1]);
      if (entry && exit) continue;
      if ((entry || k + 1 == n) && k >= 2)
        moved = SettleAtPole(_s[s], chord, uv, k, k - 1, k - 2, _fitTol) || moved;
      else if ((exit || k == 0) && k + 2 < n)
        moved = SettleAtPole(_s[s], chord, uv, k, k + 1, k + 2, _fitTol) || moved;
    }
    if (!moved) continue;
    for (size_t k = 0; k < n; ++k) {
      through[k].x[2 * s] = uv[k][0];
      through[k].x[2 * s + 1] = uv[k][1];
    }
  }
}

void SurSurEdgeCurveBuilder::BuildMarched(KROSSCurve& c) {
  // Chord-length parameters. Every marched point is exact, with its
  // parameters on both surfaces: the curve and the pcurves go through
  // as few of them as the fitting tolerance allows, the pcurves in the
  // curve's own parameter. Between two neighbours the curve is checked
  // against the surfaces; where no fit through them can do, exact
  // points are put in between.
  std::vector<KROSSPoint> through(c.pts);
  SettlePoles(through);
  std::vector<size_t> kept, unresolved;
  std::vector<size_t> marched(c.pts.size());  // where the marched points are in through
  for (size_t k = 0; k < marched.size(); ++k) marched[k] = k;
  const KROElementaryInverse inverse[2] = {KROElementaryInverse(_s[0]), KROElementaryInverse(_s[1])};
  KROSurLimits maxLimits[2];
  _s[0]->GetMaxLimits(maxLimits[0]);
  _s[1]->GetMaxLimits(maxLimits[1]);
  auto offSurfaces = [&](size_t i, const KROMathPoint& q) {
    double worst = 0.0;
    for (int s = 0; s < 2; ++s) {
      double u = 0.5 * (through[i].x[2 * s] + through[i + 1].x[2 * s]);
      double v = 0.5 * (through[i].x[2 * s + 1] + through[i + 1].x[2 * s + 1]);
      double d;
      if (inverse[s].Params(q, u, v, true))
        d = _s[s]->EvalPoint(u, v).DistanceTo(q);  // the foot in closed form
      else
        d = LocalProjectOnSurface(_s[s], q, u, v, maxLimits[s], true);
      worst = std::max(worst, d < 0.0 ? KROMathInfinite : d);
    }
    return worst;
  };
  const EndTangents ends = EndsOf(through);
  std::vector<double> params;
  std::vector<KROMathPoint> pts;
  bool accept = false;
  KROSplineFit3D spline;
  for (int pass = 0;; ++pass) {
    params.clear();
    pts.clear();
    params.reserve(through.size());
    pts.reserve(through.size());
    for (const KROSSPoint& q : through) {
      // A point repeated (entry into and exit from a pole) keeps the
      // parameter of the first.
      double step = pts.empty() ? 0.0 : q.p.DistanceTo(pts.back());
      if (!pts.empty() && step <= kRepeatShare * (1.0 + params.back())) step = 0.0;
      params.push_back(pts.empty() ? 0.0 : params.back() + step);
      pts.push_back(q.p);
    }
    // The last pass, or one where no exact point could be added,
    // keeps the fit as it is.
    c.curve3d = MakeMarchedCurve(_f, params, pts, offSurfaces, _fitTol, ends.haveEnds ? ends.ends3 : nullptr, accept,
                                 kept, unresolved, spline);
    if (c.curve3d) break;
    // Exact points at the middles of the stretches that need them; the
    // kept indices move past the points added.
    std::vector<size_t> shift;
    const size_t added = AddMiddles(through, unresolved, shift);
    if (added == 0 || pass + 1 == kMaxFitPasses) accept = true;
    for (size_t& k : kept) k += shift[k];
    for (size_t& k : marched) k += shift[k];
  }
  int orient[2] = {1, 1};
  KROKnownParamMap maps[3];
  std::vector<std::array<double, 2>> uv(through.size());
  for (int s = 0; s < 2; ++s) {
    for (size_t k = 0; k < through.size(); ++k) uv[k] = {through[k].x[2 * s], through[k].x[2 * s + 1]};
    KROSurface* sf = _s[s];
    KROSurLimits ml;
    sf->GetMaxLimits(ml);
    // The solution's parameters at t, for pcurves across poles: the foot on
    // an elementary surface in closed form (found right up to a pole, where
    // a projection's iteration stalls), else by projection.
    auto exact = [&](double t, double& u, double& v) {
      const KROMathPoint q = spline.Eval(t);
      if (inverse[s].IsValid()) return inverse[s].Params(q, u, v, true);
      return LocalProjectOnSurface(sf, q, u, v, ml, true) >= 0.0;
    };
    c.pc[s] = MakeMarchedPCurve(_f, sf, spline, params, uv, pts, kept,
                                ends.haveEnds && ends.haveUV[s] ? ends.endsUV[s] : nullptr, exact, _fitTol, orient[s],
                                maps[s + 1]);
  }
  KROCurve* curves[3] = {c.curve3d, c.pc[0], c.pc[1]};
  const int16_t o[3] = {1, static_cast<int16_t>(orient[0]), static_cast<int16_t>(orient[1])};
  c.edge = KROCreateMergedCurveAlong(_f, 3, curves, o, maps, _res);
  // The curve's parameters at the marched points themselves.
  c.pointParams.clear();
  c.pointParams.reserve(marched.size());
  for (size_t k : marched) c.pointParams.push_back(params[k]);
}

}  // namespace kro_platform
