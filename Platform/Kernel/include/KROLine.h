#ifndef KROLine_h
#define KROLine_h
#include "KROCurve.h"
#include "KROMathDirection.h"
#include "KROMathLine.h"

// Straight line; the parameter is the signed distance from its origin
// along its unit direction.
class KRO_KERNEL_EXPORT KROLine : public KROCurve {
  KRO_DECLARE_INTERFACE(KROLine)
 public:
  virtual KROMathPoint GetOrigin() const = 0;
  virtual KROMathDirection GetDirection() const = 0;
  // The line as a mathematical line (same origin and direction).
  KROMathLine GetMathLine() const { return KROMathLine(GetOrigin(), GetDirection()); }

 protected:
  KROLine() = default;
};
#endif
