#ifndef KROSplineLaw_h
#define KROSplineLaw_h
#include "KROKernelExport.h"
#include "KROLaw.h"

// Law interpolating points (x_i, y_i), x strictly increasing, by a cubic
// spline: one cubic per interval, value and slope continuous at every point.
// The slopes are found from the settings below each time they change:
//  - direction (SetDirection): the slope at point i is held to the given
//    value; without it the second derivative is continuous at an interior
//    point;
//  - following (SetFollowing, at the first and the last point, 1 by
//    default): 1 lets a free end follow the spline (zero second derivative
//    there); 0 holds the end's slope to its direction, 0 when none is given;
//  - closure (SetClosure, settings 0 and 1): when both are 1 the spline is
//    periodic, the last point standing for the first (same slope, same second
//    derivative); the closure overrides the ends' free conditions.
// The domain is [x_0, x_n]; beyond it Evaluate gives the end value and a null
// slope (the extended law of the factory prolongs a spline along its ends).
class KRO_KERNEL_EXPORT KROSplineLaw : public KROLaw {
  KRO_DECLARE_INTERFACE(KROSplineLaw)
 public:
  virtual int GetNbPoints() const = 0;
  virtual void GetPoint(int i, double& x, double& y) const = 0;
  // Slope at point i as the spline has it (settings applied).
  virtual double GetSlope(int i) const = 0;
  // Settings; a bad index or a value that is not finite raises
  // KROGeoObInError and changes nothing.
  virtual void SetDirection(int i, double slope) = 0;
  virtual void RemoveDirection(int i) = 0;
  virtual void SetFollowing(int end, int flag) = 0;  // end 0: first point, 1: last
  virtual void SetClosure(int which, int flag) = 0;  // which 0 or 1

 protected:
  KROSplineLaw() = default;
};
#endif
