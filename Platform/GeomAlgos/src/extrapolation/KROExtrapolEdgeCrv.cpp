// Extrapolation of an edge curve past a vertex along one of its pcurves.
#include <algorithm>
#include <cmath>
#include <memory>

#include "KROCrvLimits.h"
#include "KROEdgeCurve.h"
#include "KROExtrapolation.h"
#include "KROGeoFactory.h"
#include "KROGeomAlgosErrors.h"
#include "KROMathPoint2D.h"
#include "KROPCurve.h"
#include "KROSurface.h"

namespace {

// Follows an edge curve beyond a vertex by walking one of its pcurves until it meets a given exit
// point or the border of a parameter box. Run comes first: it fixes the start, the direction and
// the furthest reachable parameter, and picks the nearest usable exit. GetEndParam then returns
// that exit, while ComputeEndParam searches for the box border and needs no exit. Both work in
// pcurve parameters and convert to the edge curve's only on return.
[[noreturn]] void Bad(const char* text) { KRORaiseGeoOpIn("GeoOpInBadArgument", text); }

}  // namespace

KROExtrapolEdgeCrv::KROExtrapolEdgeCrv(KROGeoFactory* factory, KROEdgeCurve* curve, KROPCurve* pcurve,
                                       const KROMathPoint& vertex, int orientation, KROSurface* surface,
                                       const KROSurParam* exit1, const KROSurParam* exit2, const KROSurLimits& box)
    : KROGeoOperator(factory),
      _curve(curve),
      _pcurve(pcurve),
      _vertex(vertex),
      _orientation(orientation),
      _surface(surface),
      _box(box) {
  if (!factory || !curve || !pcurve || !surface) Bad("the edge curve, its pcurve and the surface are required");
  if (orientation != 1 && orientation != -1) Bad("the orientation is neither +1 nor -1");
  if (box.IsEmpty()) Bad("the box is empty");
  if (pcurve->GetSurface() != surface || curve->GetOrientation(pcurve) == 0)
    Bad("the pcurve is not the edge curve's on the surface");
  // Null exits are skipped and the others copied, so the caller's points need not outlive the
  // constructor.
  for (const KROSurParam* e : {exit1, exit2})
    if (e) _exits[_nbExits++] = *e;
}

KROCrvParam KROExtrapolEdgeCrv::OnEdgeCurve(double t) const {
  KROCrvParam result;
  _curve->TransferParam(_pcurve, KROCrvParam(t, _pcurve), _curve, result, 0);
  return result;
}

void KROExtrapolEdgeCrv::Run() {
  _diagnostic = 0;
  // The vertex on the pcurve, and the way its parameters run on.
  KROSurParam uv;
  KROCrvParam t0;
  if (!_surface->GetParamOfPoint(_vertex, uv) || !_pcurve->GetParamOfSurParam(uv, t0))
    KRORaiseGeoOpInt("GeoOpIntNoParam", "the vertex does not lie on the pcurve");
  _start = t0.GetParam();
  // The two orientations multiply: -1 asked on a pcurve that itself runs at -1 gives +1, towards
  // the high limit.
  _sense = _orientation * _curve->GetOrientation(_pcurve) > 0 ? 1 : -1;
  KROCrvLimits max;
  _pcurve->GetMaxLimits(max);
  _limit = _sense > 0 ? max.GetHigh().GetParam() : max.GetLow().GetParam();
  // A pcurve that cannot run on (a NURBS pcurve at its end) is carried on
  // by a span as long as the box's diagonal on the surface.
  if (std::fabs(_limit - _start) <= GetTolerance()) {
    const KROMathPoint low = _surface->EvalPoint(_box.GetLow()), high = _surface->EvalPoint(_box.GetHigh());
    // The floor of ten tolerances keeps the length positive, which KROExtrapolCrv demands, even
    // when the box's corners meet in space.
    const double length = std::max(low.DistanceTo(high), 10.0 * GetTolerance());
    // This widens the maximal limits of the pcurve itself, so they are read again below. On
    // failure _limit stays at the vertex.
    KROExtrapolCrv more(GetFactory(), _pcurve, KROCrvParam(_limit, _pcurve), length);
    more.Run();
    if (more.GetSolutionDiagnostic() == 1) {
      _pcurve->GetMaxLimits(max);
      _limit = _sense > 0 ? max.GetHigh().GetParam() : max.GetLow().GetParam();
    }
  }
  // The first exit point reached inside the box.
  const double lo = std::min(_start, _limit), hi = std::max(_start, _limit);
  // Restricting the inversion to this stretch leaves out exits lying behind the vertex.
  const KROCrvLimits ahead(lo, hi);
  bool found = false;
  for (int k = 0; k < _nbExits; ++k) {
    if (!_box.IsContaining(_exits[k], 0.0)) continue;
    KROCrvParam t;
    if (!_pcurve->GetParamOfSurParam(_exits[k], t, &ahead)) continue;
    // A parameter found is not enough: the exit must also lie on the pcurve within tolerance.
    if (_pcurve->EvalPoint(t).DistanceTo(_surface->EvalPoint(_exits[k])) > GetTolerance()) continue;
    // Multiplying by the sense compares order of travel: going down from 5 with _end at 2, an exit
    // at 3 gives -1 and replaces it.
    if (found && (t.GetParam() - _end) * _sense >= 0.0) continue;
    _end = t.GetParam();
    found = true;
  }
  if (found) _diagnostic = 1;
  SetRun(true);
}

int KROExtrapolEdgeCrv::GetSolutionDiagnostic() const {
  CheckRun();
  return _diagnostic;
}

KROCrvParam KROExtrapolEdgeCrv::GetEndParam() const {
  CheckRun();
  // Without an exit, _end was not set by this run, so it must not be returned.
  if (_diagnostic != 1) KRORaiseGeoOpIn("GeoOpInNoSolution", "no exit point was reached");
  return OnEdgeCurve(_end);
}

double KROExtrapolEdgeCrv::LeaveBox() {
  auto inside = [this](double t) {
    KROMathPoint2D p;
    _pcurve->EvaluateUV(t, &p);
    return _box.IsContaining(p.GetX(), p.GetY(), 0.0) != 0;
  };
  // Steps doubling from the resolution until a point outside the box (or
  // the end of the maximal limits), then halving between the last point
  // inside and the first outside until the gap on the surface is below
  // the resolution.
  const double range = std::fabs(_limit - _start);
  double inner = _start, outer = _limit;
  bool left = false;
  // With a tolerance of 0.001 and a range of 0.005 the steps are 0.001, 0.002, 0.004 and 0.005. A
  // zero range skips the loop.
  for (double step = std::min(range, GetTolerance()); step > 0.0; step = std::min(2.0 * step, range)) {
    const double t = _start + _sense * step;
    if (!inside(t)) {
      outer = t;
      left = true;
      break;
    }
    inner = t;
    // Capped at the range, the step would otherwise repeat forever.
    if (step >= range) break;
  }
  if (!left) return _limit;
  while (_pcurve->EvalPoint(KROCrvParam(inner, _pcurve)).DistanceTo(_pcurve->EvalPoint(KROCrvParam(outer, _pcurve))) >
             GetTolerance() / 10.0 &&
         std::fabs(outer - inner) > 0.0) {
    const double mid = 0.5 * (inner + outer);
    // Once no double lies between the two ends, halving cannot progress.
    if (mid == inner || mid == outer) break;
    (inside(mid) ? inner : outer) = mid;
  }
  // The inner end is returned, so the result stays on the box's side of the crossing.
  return inner;
}

KROCrvParam KROExtrapolEdgeCrv::ComputeEndParam() {
  CheckRun();
  return OnEdgeCurve(LeaveBox());
}

KROExtrapolEdgeCrv* CreateExtrapolation(KROGeoFactory* factory, KROEdgeCurve* curve, KROPCurve* pcurve,
                                        const KROMathPoint& vertex, int orientation, KROSurface* surface,
                                        const KROSurParam& exit1, const KROSurParam& exit2, const KROSurLimits& box) {
  // The operator is returned without being run; the caller must call Run before asking for
  // results.
  return new KROExtrapolEdgeCrv(factory, curve, pcurve, vertex, orientation, surface, &exit1, &exit2, box);
}

KROExtrapolEdgeCrv* CreateExtrapolation(KROGeoFactory* factory, KROEdgeCurve* curve, KROPCurve* pcurve,
                                        const KROMathPoint& vertex, int orientation, KROSurface* surface,
                                        const KROSurLimits& box) {
  return new KROExtrapolEdgeCrv(factory, curve, pcurve, vertex, orientation, surface, nullptr, nullptr, box);
}
