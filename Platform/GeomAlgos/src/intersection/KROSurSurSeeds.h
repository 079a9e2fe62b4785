#ifndef KROSurSurSeeds_h
#define KROSurSurSeeds_h
// Internal: seeds of the unseeded surface/surface intersection found by
// subdivision, so that no closed loop larger than the resolution is lost.
//
// Both surfaces are cut into patches bounded by their control hulls; pairs
// of patches whose boxes miss are dropped. A pair whose normal cones are
// apart holds no closed loop (every solution inside it reaches its border):
// one seed is taken there. Other pairs are halved until they are apart or
// down to a few resolutions, where a seed is taken too (a small loop or a
// tangent place). Each seed is put on both surfaces by `correct`; seeds
// that do not converge are dropped, those of the smallest pairs then kept
// in `touching` (when given): where the surfaces touch, correcting fails.
#include <functional>
#include <vector>

#include "intersection/KROSurSurTracer.h"

class KROSurface;

namespace kro_platform {

// sampled (when given) receives whether a surface's pieces were only
// sampled, their bounds then not certain.
std::vector<KROUV4> SubdivisionSeeds(const KROSurface* s1, const KROSurface* s2, const KROSSBox& box, double res,
                                     const std::function<bool(KROUV4&)>& correct, bool* sampled = nullptr,
                                     std::vector<KROUV4>* touching = nullptr);

}  // namespace kro_platform
#endif
