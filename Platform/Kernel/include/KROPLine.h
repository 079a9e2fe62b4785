#ifndef KROPLine_h
#define KROPLine_h
#include "KROPCurve.h"

// Straight pcurve; the parameter is the distance in the parameter plane
// from its start point.
class KRO_KERNEL_EXPORT KROPLine : public KROPCurve {
  KRO_DECLARE_INTERFACE(KROPLine)
 public:
  // The point of parameter 0 and the unit direction in the parameter plane.
  virtual KROSurParam GetOrigin() const = 0;
  virtual KROMathVector2D GetDirection() const = 0;

 protected:
  KROPLine() = default;
};
#endif
