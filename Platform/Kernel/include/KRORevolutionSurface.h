#ifndef KRORevolutionSurface_h
#define KRORevolutionSurface_h
#include "KROAxialSurface.h"

class KROCurve;

// Surface swept by a profile curve turning about an axis: u = the profile's
// parameter, v = the rotation angle (radians). The normal Su x Sv follows
// from that order.
class KRO_KERNEL_EXPORT KRORevolutionSurface : public KROAxialSurface {
  KRO_DECLARE_INTERFACE(KRORevolutionSurface)
 public:
  virtual KROCurve* GetProfile() const = 0;

 protected:
  KRORevolutionSurface() = default;
};
#endif
