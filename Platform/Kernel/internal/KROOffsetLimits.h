#ifndef KROOffsetLimits_h
#define KROOffsetLimits_h
// Internal to the platform libraries: where offsets of a surface
// degenerate. An offset by d along the unit normal N passes a centre of
// curvature where 1 - d k = 0 for a principal curvature k (positive when the
// surface bends towards N): the focal offset 1/k. The offset factory and the
// maximum-offset operator decide by these functions alone. System code
// never includes this file.
#include "KROKernelExport.h"

class KROSurface;
class KROSurLimits;

namespace kro_platform {

// Kinds of a local limit (the maximum-offset operator's types).
enum KROOffsetLimitType {
  kOffsetLimitSingular = 1,  // a pole or an apex: the threshold is 0
  kOffsetLimitFocal = 2,     // a centre of curvature: the threshold is 1/k
  kOffsetLimitNone = 3       // nothing shrinks on that side: the threshold is 0
};

// The offset at which the surface degenerates at our (u, v), on the side
// `side` (+1 along the surface's normal, any other value against it): the
// type, and the threshold signed as the side.
KRO_KERNEL_EXPORT int KROLocalOffsetLimit(const KROSurface* surface, double u, double v, int side,
                                          double& threshold);

// Over the limits, on one side: 1 and the threshold nearest to 0 (signed as
// the side, accurate to `resolution`), 0 when no offset on that side
// degenerates the surface there. Closed forms for planes, cylinders, cones,
// spheres and tori; splines, tabulated cylinders and surfaces of revolution
// are bounded over the pieces of their rational spans, subdivided until the
// bound settles (a search that runs out of work answers its largest bound
// left), then the largest curvature is climbed to; an offset surface
// answers its base's thresholds less its value. An apex or a pole inside
// the limits sets no threshold: the offset there is a singular point that
// the callers resolve.
KRO_KERNEL_EXPORT int KROOffsetThreshold(const KROSurface* surface, const KROSurLimits& limits, int side,
                                         double resolution, double& threshold);

// Whether the offset `value` lies past the threshold of its side by more
// than the resolution (an offset exactly at it collapses, and is admitted).
KRO_KERNEL_EXPORT bool KROOffsetPastLimit(double value, int hasThreshold, double threshold, double resolution);

// Whether offsetting the surface over the limits by `value` passes a centre
// of curvature by more than the resolution: the same answer as the
// threshold's, but a freeform surface is only searched until a point shows
// a curvature past 1 / (|value| - resolution) or every piece is certified
// below it (a search that cannot tell answers true).
KRO_KERNEL_EXPORT bool KROOffsetPastLimit(const KROSurface* surface, const KROSurLimits& limits, double value,
                                          double resolution);

}  // namespace kro_platform
#endif
