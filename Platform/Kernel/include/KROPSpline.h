#ifndef KROPSpline_h
#define KROPSpline_h
#include "KROKnotVector.h"
#include "KROPCurve.h"

// Cubic spline pcurve made from a knot vector and its poles (non-rational).
// Poles count from 1.
class KRO_KERNEL_EXPORT KROPSpline : public KROPCurve {
  KRO_DECLARE_INTERFACE(KROPSpline)
 public:
  virtual KROKnotVector GetKnotVector() const = 0;
  virtual int GetNbPoles() const = 0;
  virtual KROMathPoint2D GetPole(int position) const = 0;

 protected:
  KROPSpline() = default;
};
#endif
