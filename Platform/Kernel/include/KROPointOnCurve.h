#ifndef KROPointOnCurve_h
#define KROPointOnCurve_h
#include "KROCrvParam.h"
#include "KROKernelExport.h"
#include "KROPoint.h"

class KROCurve;

// A point given by a curve and a parameter on it; its position is the
// curve's point at the parameter.
class KRO_KERNEL_EXPORT KROPointOnCurve : public KROPoint {
  KRO_DECLARE_INTERFACE(KROPointOnCurve)
 public:
  virtual KROCurve* GetCurve() const = 0;
  virtual void GetParam(KROCrvParam& param) const = 0;

  // ---- helpers
  KROCrvParam GetCrvParam() const;

 protected:
  KROPointOnCurve() = default;
};

KRO_DECLARE_LISTPTR(KROPointOnCurve);
#endif
