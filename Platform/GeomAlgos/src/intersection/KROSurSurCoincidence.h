#ifndef KROSurSurCoincidence_h
#define KROSurSurCoincidence_h
// Internal: whether the part of one surface lies on another, decided with
// a certificate (see the .cpp).
#include "KROSurLimits.h"

class KROSurface;

namespace kro_platform {

enum class KROSurfaceOnSurface {
  On,       // proven: every point of A's part lies within tol of B's part
  Off,      // proven: a point of A's part lies farther than tol from B's part
  Unknown   // neither within the bounded work (or no derivative bounds)
};

KROSurfaceOnSurface DecideSurfaceOnSurface(const KROSurface* a, const KROSurLimits& la, const KROSurface* b,
                                           const KROSurLimits& lb, double tol);

}  // namespace kro_platform
#endif
