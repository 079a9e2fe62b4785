#ifndef KROCircle_h
#define KROCircle_h
#include "KROConic.h"
#include "KROMathCircle.h"

// Circle; the parameter is the arc length r * angle.
class KRO_KERNEL_EXPORT KROCircle : public KROConic {
  KRO_DECLARE_INTERFACE(KROCircle)
 public:
  virtual double GetRadius() const = 0;
  // The circle and the angles of its current limits.
  void GetCircleData(KROMathCircle& circle, double& startAngle, double& endAngle) const;

 protected:
  KROCircle() = default;
};
#endif
