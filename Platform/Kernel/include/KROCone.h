#ifndef KROCone_h
#define KROCone_h
#include "KROAxialSurface.h"

// Cone: u = r0 * angle (r0 the radius at the axis origin; the angle itself
// when r0 is below the resolution), v = slant length from the axis origin
// along the generatrix.
class KRO_KERNEL_EXPORT KROCone : public KROAxialSurface {
  KRO_DECLARE_INTERFACE(KROCone)
 public:
  // Radius at the axis origin.
  virtual double GetRadius() const = 0;
  // Half-angle at the apex, between the generatrix and the axis (radians).
  virtual double GetHalfAngle() const = 0;

 protected:
  KROCone() = default;
};
#endif
