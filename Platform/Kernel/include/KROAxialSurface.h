#ifndef KROAxialSurface_h
#define KROAxialSurface_h
#include "KROMathAxis.h"
#include "KROSurface.h"

// Surfaces built about an axis: cylinders, cones, spheres, tori and general
// surfaces of revolution.
class KRO_KERNEL_EXPORT KROAxialSurface : public KROSurface {
  KRO_DECLARE_INTERFACE(KROAxialSurface)
 public:
  // Origin on the axis, first direction (angle 0), second direction, and
  // the axis direction as the third.
  virtual KROMathAxis GetAxis() const = 0;

 protected:
  KROAxialSurface() = default;
};
#endif
