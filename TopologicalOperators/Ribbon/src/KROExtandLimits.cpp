#include "KROExtandLimits.h"

#include <algorithm>

#include "KROCrvLimits.h"
#include "KROError.h"
#include "KROExtrapolation.h"
#include "KROGeoFactory.h"
#include "KROGeomAlgosErrors.h"
#include "KROKernelErrors.h"
#include "KROSurParam.h"
#include "KROSurLimits.h"
#include "KROSurface.h"
#include "KRORibErrors.h"

namespace {

// The intersection of [a0, a1] with [b0, b1] (as boxes, one direction).
void Cut(double& lo, double& hi, double b0, double b1) {
  lo = std::max(lo, b0);
  hi = std::min(hi, b1);
}

// Extrapolates the surface at a corner; an error of the geometric layer
// leaves the surface as it was and is dropped.
void ExtrapolateAt(KROGeoFactory* factory, KROSurface* surface, const KROSurParam& corner, int side, double du,
                   double dv) {
  KRO_TRY {
    KROExtrapolSurface op(factory, surface, corner, side, du, dv);
    op.Run();
  }
  KRO_CATCH(KROGeoOpIntError, e) {}
  KRO_AND_CATCH(KROGeoOpInError, e) {}
  KRO_AND_CATCH(KROGeoObIntError, e) {}
  KRO_AND_CATCH(KROGeoObInError, e) {}
  KRO_ENDTRY
}

}  // namespace

void KROExtandCrvLimits(const KROCrvLimits& limits, const KROCrvLimits& containing, double ratio,
                        KROCrvLimits& result) {
  const double a = limits.GetLowValue(), b = limits.GetHighValue(), l = b - a;
  double lo = a - ratio * l, hi = b + ratio * l;
  const double c0 = containing.GetLowValue(), c1 = containing.GetHighValue();
  if (!containing.IsEmpty() && c0 <= a && c1 >= b) Cut(lo, hi, c0, c1);
  result.SetLimits(lo, hi);
}

void KROExtandSurLimits(const KROSurLimits& limits, const KROSurLimits& containing, double ratio,
                        KROSurLimits& result, KROSurface* surface, int sides, int extendSurface) {
  double u0, u1, v0, v1;
  limits.GetExtremities(u0, u1, v0, v1);
  const bool all = sides == 0;
  const double lu = (all || (sides & KROLowU)) ? -ratio : 0.0;
  const double hu = (all || (sides & KROHighU)) ? ratio : 0.0;
  const double lv = (all || (sides & KROLowV)) ? -ratio : 0.0;
  const double hv = (all || (sides & KROHighV)) ? ratio : 0.0;
  double eu0 = u0 + lu * (u1 - u0), eu1 = u1 + hu * (u1 - u0);
  double ev0 = v0 + lv * (v1 - v0), ev1 = v1 + hv * (v1 - v0);
  double cu0, cu1, cv0, cv1;
  containing.GetExtremities(cu0, cu1, cv0, cv1);
  if (!surface || !extendSurface) {
    Cut(eu0, eu1, cu0, cu1);
    Cut(ev0, ev1, cv0, cv1);
    result.SetLimits(eu0, eu1, ev0, ev1);
    return;
  }
  const bool contained = cu0 <= eu0 && cv0 <= ev0 && cu1 >= eu1 && cv1 >= ev1;
  if (contained) {
    result.SetLimits(eu0, eu1, ev0, ev1);
    return;
  }
  // Corners of the limits beyond the containing ones, counted in the
  // directions where the surface closes.
  const bool uc = surface->IsUClosed() != 0, vc = surface->IsVClosed() != 0;
  const bool lowBeyond = (uc && u0 < cu0) || (vc && v0 < cv0);
  const bool highBeyond = (uc && u1 > cu1) || (vc && v1 > cv1);
  if (lowBeyond || highBeyond) {
    result.SetLimits(eu0, eu1, ev0, ev1);
    return;
  }
  KROGeoFactory* factory = surface->GetFactory();
  if (!factory) KRO_RIB_RAISE_INTERNAL();
  // The surface is carried on at the low corner, then at the high corner
  // of the containing limits, by what the box needs beyond them; a surface
  // that cannot be carried on keeps its limits.
  const double lowU = std::max(0.0, cu0 - eu0), lowV = std::max(0.0, cv0 - ev0);
  const double highU = std::max(0.0, eu1 - cu1), highV = std::max(0.0, ev1 - cv1);
  if (lowU > 0.0 || lowV > 0.0)
    ExtrapolateAt(factory, surface, KROSurParam(cu0, cv0), lowU > 0.0 ? (lowV > 0.0 ? 5 : 1) : 3, lowU, lowV);
  if (highU > 0.0 || highV > 0.0)
    ExtrapolateAt(factory, surface, KROSurParam(cu1, cv1), highU > 0.0 ? (highV > 0.0 ? 8 : 2) : 4, highU, highV);
  KROSurLimits max;
  surface->GetMaxLimits(max);
  double mu0, mu1, mv0, mv1;
  max.GetExtremities(mu0, mu1, mv0, mv1);
  Cut(eu0, eu1, mu0, mu1);
  Cut(ev0, ev1, mv0, mv1);
  result.SetLimits(eu0, eu1, ev0, ev1);
}
