#ifndef KROCurveSecondBound_h
#define KROCurveSecondBound_h
// Internal to the platform libraries: the bound of a curve's second
// derivative over pieces of its parameter (KRODerivativeBounds.h's curve
// bounds) for libraries that do not see the geometry toolkits' headers.
// System code never includes this file.
#include <memory>

#include "KROKernelExport.h"

class KROCurve;

namespace kro_platform {

class KROCurveBounds;

class KRO_KERNEL_EXPORT KROCurveSecondBound {
 public:
  KROCurveSecondBound();
  ~KROCurveSecondBound();
  KROCurveSecondBound(const KROCurveSecondBound&) = delete;
  KROCurveSecondBound& operator=(const KROCurveSecondBound&) = delete;
  // False when the curve has no bound (rational splines, offsets, blends,
  // composite edge curves): then Over must not be called.
  bool Init(const KROCurve* curve);
  // sup |c''| over [lo, hi] (either order) of the curve's parameter.
  double Over(double lo, double hi) const;

 private:
  std::unique_ptr<KROCurveBounds> _bounds;
};

}  // namespace kro_platform
#endif
