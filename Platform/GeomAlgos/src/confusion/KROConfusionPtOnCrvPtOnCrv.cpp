// Coincidence of two points on curves.
#include "KROConfusionPtOnCrvPtOnCrv.h"

#include "KROCrvParam.h"
#include "KROCurve.h"
#include "KROGeoFactory.h"
#include "KROGeomAlgosErrors.h"
#include "KROPointOnCurve.h"
#include "core/KROOperatorHelpers.h"

namespace {

// Requires the curve as well as the point, since OnCurve evaluates through it without checking
// again.
void CheckPoint(const KROPointOnCurve* point) {
  if (!point || !point->GetCurve()) KRORaiseGeoOpIn("GeoOpInNullPoint", "a point to compare is null or off any curve");
}

// Takes the place from the curve at the point's parameter, not from a position held by the point
// itself.
KROMathPoint OnCurve(const KROPointOnCurve* point) {
  KROCrvParam t;
  point->GetParam(t);
  return point->GetCurve()->EvalPoint(t);
}

}  // namespace

KROConfusionPtOnCrvPtOnCrv::KROConfusionPtOnCrvPtOnCrv(KROGeoFactory* factory, KROPointOnCurve* first,
                                                       KROPointOnCurve* second, double tolerance)
    : KROGeoOperator(factory), _points{first, second} {
  CheckPoint(first);
  CheckPoint(second);
  if (tolerance < 0.0) KRORaiseGeoOpIn("GeoOpInTolerance", "the tolerance is negative");
  // Zero leaves the operator's own tolerance in force.
  if (tolerance > 0.0) SetTolerance(tolerance);
}

KROConfusionPtOnCrvPtOnCrv::~KROConfusionPtOnCrvPtOnCrv() = default;

void KROConfusionPtOnCrvPtOnCrv::Run() {
  // Only the two places in space are compared, so the points may lie on different curves or at
  // different parameters of one curve and still be confused.
  _distance = OnCurve(_points[0]).DistanceTo(OnCurve(_points[1]));
  SetRun(true);
}

int KROConfusionPtOnCrvPtOnCrv::IsConfused() {
  if (!HasRun()) Run();
  return _distance <= GetTolerance() ? 1 : 0;
}

// Shares the stored distance with IsConfused: whichever is called first triggers the run, and
// later calls reuse it.
double KROConfusionPtOnCrvPtOnCrv::GetDistance() {
  if (!HasRun()) Run();
  return _distance;
}

KROConfusionPtOnCrvPtOnCrv* CreateConfusion(KROPointOnCurve* first, KROPointOnCurve* second, double tolerance,
                                           KROSkillValue skill) {
  // These checks must come before first->GetFactory() below, which is evaluated ahead of the
  // constructor's own checks.
  CheckPoint(first);
  CheckPoint(second);
  return kro_platform::ga::RunUnlessDeferred(
      new KROConfusionPtOnCrvPtOnCrv(first->GetFactory(), first, second, tolerance), skill);
}
