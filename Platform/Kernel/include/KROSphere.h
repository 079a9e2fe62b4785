#ifndef KROSphere_h
#define KROSphere_h
#include "KROAxialSurface.h"

// Sphere centred at its axis origin: u = r * longitude (from the first
// direction, about the axis), v = r * latitude (in [-pi/2, pi/2]).
class KRO_KERNEL_EXPORT KROSphere : public KROAxialSurface {
  KRO_DECLARE_INTERFACE(KROSphere)
 public:
  virtual double GetRadius() const = 0;
  KROMathPoint GetCenter() const { return GetAxis().GetOrigin(); }

 protected:
  KROSphere() = default;
};
#endif
