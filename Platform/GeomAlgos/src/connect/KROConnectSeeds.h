#ifndef KROConnectSeeds_h
#define KROConnectSeeds_h
// Internal: points from which to trace every section of a ball of constant
// radius between two supports. The ball's centre lies on both supports
// offset by their oriented radius, so every solution inside the limits is a
// curve of the offsets' intersection: one point of each intersection curve,
// in the supports' own parameters (an offset keeps its base's), is a seed.
#include <array>
#include <vector>

#include "KROSurLimits.h"

class KROGeoFactory;
class KROSurface;

namespace kro_platform {

// Seeds (u1, v1, u2, v2) of the ball of radius r > 0 rolling on s[0] and
// s[1] (orientations o[k]) within their limits, one per intersection curve
// of the offsets (from its middle), none from curves where the offsets
// only touch (the ball meets both supports at one point). The offsets are made in the factory and
// removed before the answer, on an error too. An offset that passes a
// centre of curvature of its support over the limits (the ball larger than
// the support allows) answers no seed.
std::vector<std::array<double, 4>> ConstantBallSeeds(KROGeoFactory* factory, KROSurface* const s[2], const int o[2],
                                                     double r, const KROSurLimits limits[2]);

}  // namespace kro_platform
#endif
