#ifndef KROPCircle_h
#define KROPCircle_h
#include "KROPCurve.h"

// Circle in the parameter plane: centre + rho (cos a, sin a); the parameter
// is rho * a.
class KRO_KERNEL_EXPORT KROPCircle : public KROPCurve {
  KRO_DECLARE_INTERFACE(KROPCircle)
 public:
  virtual double GetRadius() const = 0;
  virtual KROSurParam GetCenter() const = 0;
  // Angles of the current limits.
  double GetStartAngle() const;
  double GetEndAngle() const;

 protected:
  KROPCircle() = default;
};
#endif
