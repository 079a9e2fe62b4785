#ifndef KROSurfaceExtension_h
#define KROSurfaceExtension_h
// The extrapolation of surfaces, for the geometric algorithms: a surface of
// our kernel carried on beyond its window.
#include <Geom_Surface.hxx>

#include "KROKernelExport.h"

class KROSurface;

namespace kro_platform {

// Widens the maximal limits of a surface of our kernel to hold [u0, u1] x
// [v0, v1], first replacing its OCCT surface by occt when not null (the same
// surface over the old window, in the same map, carried on beyond it), and
// makes that box its current limits. False for other surfaces.
KRO_KERNEL_EXPORT bool KROExtendSurfaceWindow(KROSurface* surface, double u0, double u1, double v0, double v1,
                                              const Handle(Geom_Surface)& occt);

}  // namespace kro_platform

#endif
