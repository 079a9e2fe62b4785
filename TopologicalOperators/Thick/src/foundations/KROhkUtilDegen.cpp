// Degeneration levels of offset values.
#include "KROhkUtilDegen.h"

#include <cmath>

#include "KROMaxOffset.h"
#include "KROOffSurAtt.h"
#include "KROSurParam.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkPoint.h"

namespace {
const char kUnit[] = "TopologicalOperators/Thick.m/src/KROhkUtilDegen";
}  // namespace

// Compares the asked offset with the focal offset that LocalMaxOffset finds at these surface
// parameters. threshold may be null; otherwise it receives the focal value, or 0.0 when there is
// no surface representation at this offset or no focal limit.
int16_t KROhkUtilDegen::GetTypeOfDegeneration(KROhkContext* context, KROOffSurAtt* attribute, const KROSurParam& param,
                                              double offset, double* threshold) {
  if (threshold) *threshold = 0.0;
  if (!context || !attribute) KROhkFail(7301, kUnit);
  const int16_t mode = attribute->GetCreationMode();
  if (!attribute->GetSurfRep(offset, mode == KROOffSurAtt::ForInput ? 1 : 0)) return Regular;
  int type = KROMaxOffset::kNone;
  double focal = 0.0;
  attribute->GetMaxOffset()->LocalMaxOffset(param, offset, type, focal);
  if (type != KROMaxOffset::kFocal) return Regular;
  if (threshold) *threshold = focal;
  if (std::fabs(focal - offset) < context->GetTolerance()) {
    KROhkSpecialCase::SpecialCase0002(context, nullptr);
    return AtCollapse;
  }
  // Magnitudes are compared, so two negative values work like two positive ones: with a focal
  // value of -5, an offset of -3 is Regular and -7 is PastCollapse.
  return std::fabs(focal) > std::fabs(offset) ? Regular : PastCollapse;
}

void KROhkUtilDegen::ClassifyPoint(KROhkPoint* point) {
  KROhkContext* context = point->GetContext();
  for (int i = 0; i < point->GetNbSurfaces(); ++i) {
    KROOffSurAtt* att = KROOffSurAtt::Find(context, point->GetSurface(i));
    // A surface without an offset attribute leaves the point's state for it unchanged.
    if (att)
      point->SetOffsetDegenState(
          i, GetTypeOfDegeneration(context, att, point->GetSurParam(i), point->GetDoneOffset(i)));
  }
}
