#ifndef KROOffsetSurface_h
#define KROOffsetSurface_h
#include "KROSurface.h"

// Surface at a constant distance from a base surface, along the base's
// normal Su x Sv; it has the parameters of its base.
class KRO_KERNEL_EXPORT KROOffsetSurface : public KROSurface {
  KRO_DECLARE_INTERFACE(KROOffsetSurface)
 public:
  virtual KROSurface* GetBaseSurface() const = 0;
  virtual double GetOffsetValue() const = 0;

 protected:
  KROOffsetSurface() = default;
};
#endif
