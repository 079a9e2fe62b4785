#ifndef KROPointOnEdgeCurve_h
#define KROPointOnEdgeCurve_h
#include "KROCrvParam.h"
#include "KROKernelExport.h"
#include "KROPointOnCurve.h"

class KROCurve;
class KROEdgeCurve;

// A point of an edge curve. As a point on a curve, its curve is the edge
// curve and its parameter the edge-curve parameter; its position is the
// edge curve's point there (the point of the edge curve's reference curve).
// It knows its parameter on every curve of the edge curve's tree: computed
// once for each curve, or given when the point was made from curves and
// parameters, or added later (AddParamOnCurve).
class KRO_KERNEL_EXPORT KROPointOnEdgeCurve : public KROPointOnCurve {
  KRO_DECLARE_INTERFACE(KROPointOnEdgeCurve)
 public:
  virtual KROEdgeCurve* GetEdgeCurve() const = 0;
  // The parameter on a curve of the edge curve's tree, or on the edge curve
  // itself. Answers 1, or 0 (param left unchanged) when the curve is not
  // held by the edge curve.
  virtual int GetParamOnCurve(const KROCurve* curve, KROCrvParam& param) const = 0;
  // Records the point's parameter on a curve of the edge curve's tree (a
  // further representation); it replaces the computed one. Raises
  // KROGeoObInError when the curve is not held by the edge curve.
  virtual void AddParamOnCurve(const KROCurve* curve, const KROCrvParam& param) = 0;

 protected:
  KROPointOnEdgeCurve() = default;
};

KRO_DECLARE_LISTPTR(KROPointOnEdgeCurve);
#endif
