#ifndef KROOffsetSurface_h
#define KROOffsetSurface_h
#include "KROSurface.h"

// Surface at a constant distance from a base surface, along the base's
// normal Su x Sv; it has the parameters of its base. On a surface of
// revolution whose profile lies in a plane through its axis the normal is
// the profile's, carried through the axis where Su x Sv turns over (the
// revolution of the profile's offset curve): it is Su x Sv on the side of
// the axis where the base's current limits reach farthest from it.
class KRO_KERNEL_EXPORT KROOffsetSurface : public KROSurface {
  KRO_DECLARE_INTERFACE(KROOffsetSurface)
 public:
  // The surface this one was made over (an offset surface when it offsets
  // an offset), and the signed distance from it along its normal: an
  // offset of an offset answers its own value, not the sum from the first
  // base.
  virtual KROSurface* GetBaseSurface() const = 0;
  virtual double GetOffsetValue() const = 0;

 protected:
  KROOffsetSurface() = default;
};
#endif
