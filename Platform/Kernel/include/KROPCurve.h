#ifndef KROPCurve_h
#define KROPCurve_h
#include "KROCurve.h"
#include "KROKernelExport.h"
#include "KROListPtr.h"
#include "KROMathVector2D.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"

class KROSurface;

// A curve in the parameter plane of one surface. Its KROCurve evaluation
// gives the 3D image on the surface (derivatives by the chain rule);
// EvaluateUV gives the surface parameters and their derivatives.
class KRO_KERNEL_EXPORT KROPCurve : public KROCurve {
  KRO_DECLARE_INTERFACE(KROPCurve)
 public:
  virtual KROSurface* GetSurface() const = 0;
  // Surface parameters (u, v) at t and their derivatives; null outputs are skipped.
  virtual void EvaluateUV(double t, KROMathPoint2D* uv, KROMathVector2D* d1 = nullptr,
                          KROMathVector2D* d2 = nullptr) const = 0;
  // Box of the surface parameters covered over the limits (the current
  // limits when null).
  virtual void GetParamBox(KROSurLimits& box, const KROCrvLimits* limits = nullptr) const = 0;
  // Curve parameter of the point of the pcurve closest to uv in the
  // parameter plane. Answers 1 when found.
  virtual int GetParamOfSurParam(const KROSurParam& uv, KROCrvParam& param, const KROCrvLimits* limits = nullptr,
                                 double* distance = nullptr) const = 0;
  // 1 when the pcurve runs along constant u, 2 along constant v, 0 otherwise;
  // value receives the constant.
  virtual int GetIsoType(double* value = nullptr) const = 0;

  // ---- helpers
  KROSurParam EvalSurParam(const KROCrvParam& p) const;
  KROSurParam EvalSurParam(double t) const;
  void EvalUV(const KROCrvParam& p, KROSurParam& uv, KROMathVector2D* d1 = nullptr,
              KROMathVector2D* d2 = nullptr) const;

 protected:
  KROPCurve() = default;
};

KRO_DECLARE_LISTPTR(KROPCurve);
#endif
