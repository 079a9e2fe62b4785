/*
 * Intersects two pcurves of one surface by handing them to a general curve-curve operator, each
 * cut to the stretch between its given end points. Counting and walking start the run on first
 * use, and the walk is the inner operator's own. A separate index follows that walk so that the
 * points on edge curve made for the caller can be kept, one slot for each intersection point.
 */
#include "KROIntersectionPCrvPCrv.h"

#include <algorithm>

#include "KROEdgeCurve.h"
#include "KROGeoFactory.h"
#include "KROGeomAlgosErrors.h"
#include "KROIntersectionCrvCrv.h"
#include "KROPCurve.h"
#include <memory>

#include "KROPointOnEdgeCurve.h"
#include "core/KROOperatorHelpers.h"

// Row k of pts bounds pcurve k, start then end, and either may be null. The index current is
// zero-based and is -1 when no point is current.
struct KROIntersectionPCrvPCrv::Impl {
  KROPointOnEdgeCurve* pts[2][2];
  KROPCurve* pc[2];
  std::unique_ptr<KROIntersectionCrvCrv> op;
  std::vector<KROPointOnEdgeCurve*> made;
  int current = -1;
  // The pcurve's limits between the points given (its limits otherwise).
  KROCrvLimits Limits(int k) const {
    KROCrvLimits l;
    pc[k]->GetLimits(l);
    double a = l.GetLowValue(), b = l.GetHighValue();
    KROCrvParam p;
    // A null point, or one whose parameter on the pcurve is not found, leaves the pcurve's own
    // limit in place.
    if (pts[k][0] && pts[k][0]->GetParamOnCurve(pc[k], p)) a = p.GetParam();
    if (pts[k][1] && pts[k][1]->GetParamOnCurve(pc[k], p)) b = p.GetParam();
    // The points may come against the pcurve's direction: a start at 5 and an end at 2 give the
    // limits 2 to 5.
    if (a > b) std::swap(a, b);
    return KROCrvLimits(a, b);
  }
};

KROIntersectionPCrvPCrv::KROIntersectionPCrvPCrv(KROGeoFactory* factory, KROPointOnEdgeCurve* start1,
                                                 KROPointOnEdgeCurve* end1, KROPCurve* pcurve1,
                                                 KROPointOnEdgeCurve* start2, KROPointOnEdgeCurve* end2,
                                                 KROPCurve* pcurve2)
    : KROGeoOperator(factory) {
  if (!pcurve1 || !pcurve2) KRORaiseGeoOpIn("GeoOpInNull", "a pcurve is null");
  // The surfaces are compared by address, so two equal surfaces held as separate objects are
  // refused.
  if (pcurve1->GetSurface() != pcurve2->GetSurface())
    KRORaiseGeoOpIn("GeoOpInSurface", "the two pcurves do not lie on one surface");
  _impl = std::make_unique<Impl>();
  _impl->pts[0][0] = start1;
  _impl->pts[0][1] = end1;
  _impl->pts[1][0] = start2;
  _impl->pts[1][1] = end2;
  _impl->pc[0] = pcurve1;
  _impl->pc[1] = pcurve2;
  _impl->op = std::make_unique<KROIntersectionCrvCrv>(factory, pcurve1, pcurve2);
}

KROIntersectionPCrvPCrv::~KROIntersectionPCrvPCrv() = default;

void KROIntersectionPCrvPCrv::Run() {
  _impl->op->SetLimits(_impl->Limits(0), _impl->Limits(1));
  _impl->op->Run();
  // The count is known only after the inner run. Running again forgets the points made before,
  // whose slots no longer match.
  _impl->made.assign(static_cast<size_t>(_impl->op->GetNumberOfPoints()), nullptr);
  _impl->current = -1;
  SetRun(true);
}

int KROIntersectionPCrvPCrv::GetNumberOfPoints() {
  if (!HasRun()) Run();
  return _impl->op->GetNumberOfPoints();
}

void KROIntersectionPCrvPCrv::BeginningPoint() {
  if (!HasRun()) Run();
  _impl->op->BeginningPoint();
  _impl->current = -1;
}

int KROIntersectionPCrvPCrv::NextPoint() {
  if (!HasRun()) Run();
  int r = _impl->op->NextPoint();
  // Keeps step with the inner walk: over two points the index goes -1, 0, 1, then back to -1 when
  // the walk ends.
  _impl->current = r ? _impl->current + 1 : -1;
  return r;
}

void KROIntersectionPCrvPCrv::GetParams(KROCrvParam& onPCurve1, KROCrvParam& onPCurve2) {
  _impl->op->GetParams(onPCurve1, onPCurve2);
}

KROPointOnEdgeCurve* KROIntersectionPCrvPCrv::GetPointOnEdgeCurve() {
  if (_impl->current < 0) KRORaiseGeoOpIn("GeoOpInNoCurrentPoint", "no intersection point is current");
  // The edge curve comes from a bounding point of the first pcurve, its start if given. With
  // neither there is none to build on, and the caller gets null.
  KROPointOnEdgeCurve* ref = _impl->pts[0][0] ? _impl->pts[0][0] : _impl->pts[0][1];
  if (!ref) return nullptr;
  // A reference to the slot, so the point created below is kept and returned again until the
  // factory no longer holds it valid.
  KROPointOnEdgeCurve*& p = _impl->made[_impl->current];
  if (!p || !GetFactory()->IsValidObject(p)) {
    KROCrvParam a, b;
    _impl->op->GetParams(a, b);
    p = GetFactory()->CreatePointOnEdgeCurve(_impl->pc[0], a, ref->GetEdgeCurve());
  }
  return p;
}

int KROIntersectionPCrvPCrv::GetNumberOfConfusions() {
  if (!HasRun()) Run();
  return _impl->op->GetNumberOfCurves();
}

void KROIntersectionPCrvPCrv::BeginningConfusion() {
  if (!HasRun()) Run();
  _impl->op->BeginningCurve();
}

int KROIntersectionPCrvPCrv::NextConfusion() {
  if (!HasRun()) Run();
  return _impl->op->NextCurve();
}

void KROIntersectionPCrvPCrv::GetConfusionLimits(KROCrvLimits& onPCurve1, KROCrvLimits& onPCurve2,
                                                 int16_t& orientation) {
  _impl->op->GetCurveLimits(onPCurve1, onPCurve2, orientation);
}

KROIntersectionPCrvPCrv* CreateIntersection(KROGeoFactory* factory, KROPointOnEdgeCurve* start1,
                                            KROPointOnEdgeCurve* end1, KROPCurve* pcurve1,
                                            KROPointOnEdgeCurve* start2, KROPointOnEdgeCurve* end2,
                                            KROPCurve* pcurve2, int skill) {
  KROIntersectionPCrvPCrv* op = new KROIntersectionPCrvPCrv(factory, start1, end1, pcurve1, start2, end2, pcurve2);
  return kro_platform::ga::RunUnlessDeferred(op, skill);
}
