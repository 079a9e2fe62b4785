/*
 * Finds, for each side of a surface over a parameter domain, whether offsetting has a limit and
 * where, and tests offset values against it. Results sit in arrays indexed 0 for side 1 (negative)
 * and 1 for side 2 (positive), each with its own done flag. CheckOffset analyses a side on demand,
 * whereas the const GetThreshold raises if its side has not been run.
 */
#include "KROMaxOffset.h"

#include "KROGeoFactory.h"
#include "KROGeomAlgosErrors.h"
#include "KROOffsetLimits.h"
#include "KROSurface.h"
#include "core/KROInputChecks.h"

namespace {

int SideIndex(int side) {
  if (side != 1 && side != 2) KRORaiseGeoOpIn("GeoOpInSide", "the side must be 2 (positive) or 1 (negative)");
  return side - 1;
}

}  // namespace

KROMaxOffset::KROMaxOffset(KROGeoFactory* factory, KROSurface* surface, KROSkillValue skill)
    : KROGeoOperator(factory), _surface(surface) {
  kro_platform::ga::CheckOperatorGeometry(factory, surface, "the surface");
  surface->GetLimits(_limits);
  if (skill == 0) Run();
}

void KROMaxOffset::HoldDomain(const KROSurLimits& limits) {
  if (limits.IsEmpty()) KRORaiseGeoOpIn("GeoOpInEmptyLimits", "the limits are empty");
  KROSurLimits m;
  _surface->GetMaxLimits(m);
  if (!m.IsContaining(limits, GetTolerance()))
    KRORaiseGeoOpIn("GeoOpInLimits", "the limits lie outside the surface's maximal limits");
  _limits = limits;
  // Both thresholds belong to the old domain. With the flags cleared, CheckOffset analyses its
  // side again and GetThreshold raises until that is done.
  _done[0] = _done[1] = 0;
  SetRun(false);
}

void KROMaxOffset::Run() {
  Run(1);
  Run(2);
}

void KROMaxOffset::Run(int side) {
  const int i = SideIndex(side);
  _has[i] = kro_platform::KROOffsetThreshold(_surface, _limits, i == 1 ? 1 : -1, GetTolerance(), _threshold[i]);
  _done[i] = 1;
  SetRun(true);
}

int KROMaxOffset::CheckOffset(double value) {
  if (value == 0.0) return 1;
  // A value of -2.5 gives index 0 and so Run(1).
  const int i = value > 0.0 ? 1 : 0;
  if (!_done[i]) Run(i + 1);
  return kro_platform::KROOffsetPastLimit(value, _has[i], _threshold[i], GetTolerance()) ? 0 : 1;
}

int KROMaxOffset::GetThreshold(int side, double& threshold) const {
  const int i = SideIndex(side);
  if (!_done[i]) KRORaiseGeoOpIn("GeoOpInNotRun", "that side of the surface was not analysed");
  threshold = _threshold[i];
  return _has[i];
}

void KROMaxOffset::LocalMaxOffset(const KROSurParam& uv, double offset, int& type, double& threshold) const {
  type = kro_platform::KROLocalOffsetLimit(_surface, uv.GetU(), uv.GetV(), offset < 0.0 ? -1 : 1, threshold);
}
