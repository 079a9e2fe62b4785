// The report of an edge's curve onto a surface nearest a vertex's point,
// on the edge curve / surface intersection with intervals.
#include "KROReportEdgeCrvSur.h"

#include <algorithm>

#include "KROCrvLimits.h"
#include "KRODistanceOperators.h"
#include "KROEdgeCurve.h"
#include "KROGeoFactory.h"
#include "KROGeomAlgosErrors.h"
#include "KROIntersectionEdgeCrvSur.h"
#include "KROPCurve.h"
#include "KROPointOnEdgeCurve.h"
#include "KROSurface.h"

// Either pcurve may be null; the surface, the curve and both its end points may not.
KROReportEdgeCrvSur::KROReportEdgeCrvSur(KROGeoFactory* factory, KROEdgeCurve* curve, KROPointOnEdgeCurve* start,
                                         KROPointOnEdgeCurve* end, KROPCurve* pcurve1, KROPCurve* pcurve2,
                                         KROSurface* surface, const KROMathPoint& vertexPoint, double gap)
    : KROGeoOperator(factory),
      _curve(curve),
      _start(start),
      _end(end),
      _pcurves{pcurve1, pcurve2},
      _surface(surface),
      _vertex(vertexPoint),
      _gap(gap) {
  if (!factory || !curve || !surface || !start || !end)
    KRORaiseGeoOpIn("GeoOpInBadArgument", "the edge curve, its points and the surface are required");
  // Written as a negation so that a NaN gap is refused as well.
  if (!(gap >= 0.0)) KRORaiseGeoOpIn("GeoOpInBadArgument", "the gap is negative");
}

KROReportEdgeCrvSur::~KROReportEdgeCrvSur() = default;

void KROReportEdgeCrvSur::HoldDomain(const KROSurLimits& box) {
  _box = box;
  _hasBox = true;
  SetRun(false);
}

// Keeps the one solution nearest the vertex's point, first among the isolated points, then among
// the pieces of the curve lying on the surface. The results are reset first, so a second run
// inherits nothing from the previous one.
void KROReportEdgeCrvSur::Run() {
  _found = _isolated = 0;
  _distance = 0.0;
  KROCurve* curves[2];
  int count = 0;
  // Packs the pcurves given to the front: with only the second one, it becomes curves[0] and count
  // is 1.
  for (KROPCurve* p : _pcurves)
    if (p) curves[count++] = p;
  KROIntersectionEdgeCrvSur op(GetFactory(), _curve, _start, _end, count, count ? curves : nullptr, _surface);
  if (_hasBox) op.HoldDomain(_box);
  op.Run();
  // The farthest distance accepted: a gap of 0.5 with a tolerance of 0.001 takes points up to
  // 0.501.
  const double reach = _gap + GetTolerance();
  double best = reach;
  op.BeginningPoint();
  while (op.NextPoint()) {
    KROSurParam uv;
    KROCrvParam t;
    op.GetSurParam(uv);
    op.GetCrvParam(t);
    const double d = _surface->EvalPoint(uv).DistanceTo(_vertex);
    if (d > best && _found) continue;
    if (d > reach) continue;
    best = d;
    _found = _isolated = 1;
    _uv = uv;
    _t = t;
    _distance = d;
  }
  // A piece lying on S: its point nearest the vertex's point.
  op.BeginningCurve();
  while (op.NextCurve()) {
    KROSurParam a, b;
    op.GetEndSurParam(0, a);
    op.GetEndSurParam(1, b);
    KROCrvParam ta, tb;
    if (!_curve->GetParamOfPoint(_surface->EvalPoint(a), ta) || !_curve->GetParamOfPoint(_surface->EvalPoint(b), tb))
      continue;
    // The piece may run against the curve's sense, so ends at 5 and 2 become the limits 2 to 5.
    const double lo = std::min(ta.GetParam(), tb.GetParam()), hi = std::max(ta.GetParam(), tb.GetParam());
    KROCrvLimits piece(KROCrvParam(lo, _curve), KROCrvParam(hi, _curve));
    KRODistanceMinPtCrv nearest(GetFactory(), _vertex, _curve, &piece);
    nearest.Run();
    if (nearest.GetNumberOfSolutions() == 0) continue;
    const double d = nearest.GetDistance(1);
    // A tie keeps the earlier solution: an isolated point at 0.2 stays against a piece at 0.2, but
    // a piece at 0.1 replaces it and clears _isolated.
    if (d > reach || (_found && d >= best)) continue;
    KROCrvParam t;
    nearest.GetParam(t);
    KROSurParam uv;
    // The results are written only after this succeeds, so a piece dropped here leaves the best
    // one so far intact.
    if (!_surface->GetParamOfPoint(_curve->EvalPoint(t), uv)) continue;
    best = d;
    _found = 1;
    _isolated = 0;
    _uv = uv;
    _t = t;
    _distance = d;
  }
  SetRun(true);
}

int KROReportEdgeCrvSur::IsSolution() const {
  CheckRun();
  return _found;
}

// Also 0 when nothing was found, so ask IsSolution first to tell that from a point on a lying
// piece.
int KROReportEdgeCrvSur::IsIsolatedSolution() const {
  CheckRun();
  return _isolated;
}

void KROReportEdgeCrvSur::GetSurParam(KROSurParam& param) const {
  CheckRun();
  if (!_found) KRORaiseGeoOpIn("GeoOpInNoSolution", "no solution was found");
  param = _uv;
}

void KROReportEdgeCrvSur::GetCrvParam(KROCrvParam& param) const {
  CheckRun();
  if (!_found) KRORaiseGeoOpIn("GeoOpInNoSolution", "no solution was found");
  param = _t;
}

// Returns the distance reached, not the gap allowed. It is 0 without a solution too, the same
// value as an exact hit.
double KROReportEdgeCrvSur::GetGap() const {
  CheckRun();
  return _distance;
}
