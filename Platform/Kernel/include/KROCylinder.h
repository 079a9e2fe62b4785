#ifndef KROCylinder_h
#define KROCylinder_h
#include "KROAxialSurface.h"

// Cylinder: u = r * angle (from the axis system's first direction, about
// its third), v = height along the axis from the axis origin.
class KRO_KERNEL_EXPORT KROCylinder : public KROAxialSurface {
  KRO_DECLARE_INTERFACE(KROCylinder)
 public:
  virtual double GetRadius() const = 0;

 protected:
  KROCylinder() = default;
};
#endif
