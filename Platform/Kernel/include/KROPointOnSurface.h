#ifndef KROPointOnSurface_h
#define KROPointOnSurface_h
#include "KROKernelExport.h"
#include "KROPoint.h"
#include "KROSurParam.h"

class KROSurface;

// A point given by a surface and a parameter on it; its position is the
// surface's point at the parameter.
class KRO_KERNEL_EXPORT KROPointOnSurface : public KROPoint {
  KRO_DECLARE_INTERFACE(KROPointOnSurface)
 public:
  virtual KROSurface* GetSurface() const = 0;
  virtual void GetParam(KROSurParam& param) const = 0;

  // ---- helpers
  KROSurParam GetSurParam() const;

 protected:
  KROPointOnSurface() = default;
};

KRO_DECLARE_LISTPTR(KROPointOnSurface);
#endif
