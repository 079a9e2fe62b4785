#ifndef KROCartesianPoint_h
#define KROCartesianPoint_h
#include "KROKernelExport.h"
#include "KROMathTransformation.h"
#include "KROPoint.h"

// A point given by its coordinates.
class KRO_KERNEL_EXPORT KROCartesianPoint : public KROPoint {
  KRO_DECLARE_INTERFACE(KROCartesianPoint)
 public:
  // Moves the point in place (transformation of geometry in place).
  virtual void Transform(const KROMathTransformation& transformation) = 0;

 protected:
  KROCartesianPoint() = default;
};

KRO_DECLARE_LISTPTR(KROCartesianPoint);
#endif
