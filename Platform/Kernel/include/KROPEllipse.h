#ifndef KROPEllipse_h
#define KROPEllipse_h
#include "KROPCurve.h"

// Ellipse in the parameter plane; the parameter is a * angle, a the major
// radius, the angle measured from the major axis.
class KRO_KERNEL_EXPORT KROPEllipse : public KROPCurve {
  KRO_DECLARE_INTERFACE(KROPEllipse)
 public:
  virtual double GetMajorRadius() const = 0;
  virtual double GetMinorRadius() const = 0;
  // Angle of the major axis from the u direction, radians.
  virtual double GetAxisAngle() const = 0;
  virtual KROSurParam GetCenter() const = 0;

 protected:
  KROPEllipse() = default;
};
#endif
