#ifndef KROEllipse_h
#define KROEllipse_h
#include "KROConic.h"

// Ellipse; the axis system's first direction is the major axis and the
// parameter is a * angle, a the major radius.
class KRO_KERNEL_EXPORT KROEllipse : public KROConic {
  KRO_DECLARE_INTERFACE(KROEllipse)
 public:
  virtual double GetMajorRadius() const = 0;
  virtual double GetMinorRadius() const = 0;

 protected:
  KROEllipse() = default;
};
#endif
