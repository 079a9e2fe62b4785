#ifndef KROSphereCirclePCurve_h
#define KROSphereCirclePCurve_h
// Internal to the platform libraries: the pcurve of a circle lying on a
// sphere, in closed form. System code never includes this file.
#include "KROKernelExport.h"

class KROCurve;
class KROGeoFactory;
class KROPCurve;
class KROSurface;

namespace kro_platform {

// The pcurve on the sphere of the circle (a circle of the kernel lying on
// it within the tolerance), in the circle's own parameter, evaluated in
// closed form from the circle: its image is the circle itself. Its current
// limits are [t0, t1] (either order); its longitude runs on across the seam
// without a jump and is u0 at t0 when (u0, v0) are the sphere's parameters
// of the circle's point there. Null when the surface is not a sphere of the
// kernel, the curve not a circle on it, or the circle passes within the
// tolerance of a pole (no continuous pcurve there).
KRO_KERNEL_EXPORT KROPCurve* KROCreateSphereCirclePCurve(KROGeoFactory* factory, KROSurface* sphere,
                                                         const KROCurve* circle, double t0, double t1, double u0,
                                                         double v0, double tolerance);

// Whether the pcurve is one of those above.
KRO_KERNEL_EXPORT bool KROIsSphereCirclePCurve(const KROPCurve* pcurve);
// The same pcurve on another sphere of the same parameters (the caller has
// checked them alike), over the same limits; null for other pcurves.
KRO_KERNEL_EXPORT KROPCurve* KROCopySphereCirclePCurve(KROGeoFactory* factory, const KROPCurve* pcurve,
                                                       KROSurface* sphere);

}  // namespace kro_platform
#endif
