#ifndef KROConic_h
#define KROConic_h
#include "KROCurve.h"
#include "KROMathAxis.h"

// Circles and ellipses. The parameter is the arc length of the major
// circle: t = a * angle, a the radius (major radius of an ellipse), the
// angle measured from the first direction of the conic's axis system about
// its third direction (the normal).
class KRO_KERNEL_EXPORT KROConic : public KROCurve {
  KRO_DECLARE_INTERFACE(KROConic)
 public:
  // Centre, first direction (angle 0; the major axis of an ellipse), second
  // direction and normal.
  virtual KROMathAxis GetAxis() const = 0;
  // The a of t = a * angle.
  virtual double GetParamScale() const = 0;

  double ParamToAngle(double t) const { return t / GetParamScale(); }
  double AngleToParam(double angle) const { return angle * GetParamScale(); }
  // Angles of the current limits.
  double GetStartAngle() const;
  double GetEndAngle() const;

 protected:
  KROConic() = default;
};
#endif
