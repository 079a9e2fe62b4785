#ifndef KROMergedCurveMaps_h
#define KROMergedCurveMaps_h
// Internal to the platform libraries: merged edge curves whose members'
// parameter maps are known by construction (the pcurves of a conic on an
// analytic surface run affinely along the conic), so that the factory checks
// them at a few points instead of searching them. System code never includes
// this file.
#include <cstdint>

#include "KROKernelExport.h"

class KROCurve;
class KROEdgeCurve;
class KROGeoFactory;

namespace kro_platform {

// The parameter t of a member at the parameter s of the first curve:
// t = scale s + offset. Not known: the map is searched as usual. Exact: its
// maker has verified it along the curve (a pcurve made from the conic's own
// points), so it is taken without evaluations, only its limits checked, and
// the member's gap is zero.
struct KROKnownParamMap {
  bool known = false;
  bool exact = false;
  double scale = 1.0;
  double offset = 0.0;
};

// As KROGeoFactory::CreateMergedCurve; maps[i] (i >= 1) is the known map of
// curves[i] from the first curve's parameter. maps[0], when known, is the
// first curve's own map from the edge curve's parameter s (t = scale s +
// offset, scale above 0, the first orientation +1; else KROGeoObInError
// "GeoObInMap"): the edge curve then runs on s (a line or a circle run at
// another speed than its length), and maps[i] are read from s. Not known,
// the edge curve runs on the first curve's parameter. A known map that
// misses the curve's limits or strays from the first curve beyond the
// tolerance is searched instead.
KRO_KERNEL_EXPORT KROEdgeCurve* KROCreateMergedCurveAlong(KROGeoFactory* factory, int count,
                                                          KROCurve* const curves[], const int16_t orientations[],
                                                          const KROKnownParamMap maps[], double tolerance);

}  // namespace kro_platform
#endif
