#ifndef KROCurve_h
#define KROCurve_h
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROGeometry.h"
#include "KROKernelExport.h"
#include "KROListPtr.h"
#include "KROMathBox.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"

class KROMathGeometry;

// A curve of the kernel: 3D curves, edge curves and pcurves (whose points
// are their images on their surface). A curve has maximal limits (the
// domain where it exists) and current limits inside them. Evaluation works
// at any parameter of the maximal limits (and past them where the
// underlying geometry extends). Derivatives are taken with respect to the
// curve's own parameter.
class KRO_KERNEL_EXPORT KROCurve : public KROGeometry {
  KRO_DECLARE_INTERFACE(KROCurve)
 public:
  // Current limits.
  virtual void GetLimits(KROCrvLimits& limits) const = 0;
  // Raises KROGeoObInError "GeoObInLimits" for empty limits or limits
  // outside the maximal ones (beyond the factory resolution).
  virtual void SetLimits(const KROCrvLimits& limits) = 0;
  virtual void GetMaxLimits(KROCrvLimits& limits) const = 0;

  // Point and derivatives up to the third at the parameter value t; null
  // outputs are skipped.
  virtual void Evaluate(double t, KROMathPoint* point, KROMathVector* d1 = nullptr, KROMathVector* d2 = nullptr,
                        KROMathVector* d3 = nullptr) const = 0;

  // The curve closes on itself over its maximal limits (circles, periodic
  // NURBS, closed edge curves).
  virtual int IsClosed() const = 0;
  virtual int IsPeriodic() const = 0;
  // Period of a periodic curve, 0 otherwise.
  virtual double GetPeriod() const = 0;

  // 3D box over the given limits (the current limits when null).
  virtual void GetBoundingBox(KROMathBox& box, const KROCrvLimits* limits = nullptr) const = 0;

  // Parameter of the point of the curve closest to p within the given limits
  // (the current limits when null). Answers 1 when found, 0 otherwise;
  // distance (optional) is the distance from p.
  virtual int GetParamOfPoint(const KROMathPoint& p, KROCrvParam& param, const KROCrvLimits* limits = nullptr,
                              double* distance = nullptr) const = 0;

  // The exact mathematical definition of the curve when it has one
  // (KROMathLine, KROMathCircle), allocated for the caller, else null.
  virtual KROMathGeometry* GetMathDefinition() const { return nullptr; }

  // ---- helpers built on the operations above
  void SetLimitsToMax();
  KROCrvParam GetStartParam() const;
  KROCrvParam GetEndParam() const;
  void Eval(const KROCrvParam& p, KROMathPoint* point, KROMathVector* d1 = nullptr, KROMathVector* d2 = nullptr,
            KROMathVector* d3 = nullptr) const;
  KROMathPoint EvalPoint(double t) const;
  KROMathPoint EvalPoint(const KROCrvParam& p) const;
  KROMathVector EvalFirstDeriv(const KROCrvParam& p) const;
  KROMathVector EvalSecondDeriv(const KROCrvParam& p) const;
  KROMathVector EvalThirdDeriv(const KROCrvParam& p) const;
  // Unit tangent; a null vector where the first derivative vanishes.
  KROMathVector EvalTangent(const KROCrvParam& p) const;
  // 1 when the two parameters give the same point within the factory
  // resolution, 2 when they give two distinct points.
  int CompareParams(const KROCrvParam& a, const KROCrvParam& b) const;
  // Moves a parameter of a periodic curve by whole periods into the limits
  // (the maximal limits when null). Answers 1 when the parameter lies in
  // the limits afterwards.
  int AdjustParam(KROCrvParam& p, const KROCrvLimits* limits = nullptr) const;
  // The start and end points of the current limits coincide within the
  // factory resolution.
  int AreEndsConfused() const;

 protected:
  KROCurve() = default;
};

KRO_DECLARE_LISTPTR(KROCurve);
#endif
