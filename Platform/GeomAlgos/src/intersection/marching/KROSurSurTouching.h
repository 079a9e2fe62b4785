#ifndef KROSurSurTouching_h
#define KROSurSurTouching_h
// Internal: places where two surfaces touch without crossing (isolated
// tangent contacts), from candidate places of the seeding.
#include <functional>
#include <vector>

#include "intersection/KROSurSurPair.h"

class KROSurface;

namespace kro_platform {

// From each candidate, the nearest places of both surfaces inside the box
// (local minimum of their distance). A place is a contact when the surfaces
// come within half the resolution there with parallel normals (within the
// angular resolution) and it lies on no solution curve (`onCurve`). Answers
// each contact once, its parameters inside the box windows.
std::vector<KROSSPoint> TouchingPoints(const KROSurface* s1, const KROSurface* s2, const KROSSBox& box, double res,
                                       double angularRes, const std::vector<KROUV4>& candidates,
                                       const std::function<bool(const KROMathPoint&)>& onCurve);

}  // namespace kro_platform
#endif
