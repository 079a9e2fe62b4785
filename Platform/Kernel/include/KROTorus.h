#ifndef KROTorus_h
#define KROTorus_h
#include "KROAxialSurface.h"

// Torus: u = R * major angle (about the axis), v = m * minor angle, R the
// major and m the minor radius.
class KRO_KERNEL_EXPORT KROTorus : public KROAxialSurface {
  KRO_DECLARE_INTERFACE(KROTorus)
 public:
  virtual double GetMajorRadius() const = 0;
  virtual double GetMinorRadius() const = 0;

 protected:
  KROTorus() = default;
};
#endif
