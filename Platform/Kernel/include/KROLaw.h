#ifndef KROLaw_h
#define KROLaw_h
#include "KROGeometry.h"
#include "KROKernelExport.h"

// One-dimensional function of the kernel (a law), defined on a domain.
class KRO_KERNEL_EXPORT KROLaw : public KROGeometry {
  KRO_DECLARE_INTERFACE(KROLaw)
 public:
  // Value and first derivative at x (d1 optional).
  virtual double Evaluate(double x, double* d1 = nullptr) const = 0;
  // 1 when the law is constant, with its value.
  virtual int IsConstant(double* value = nullptr) const = 0;
  // Domain of definition ([-KROMathInfinite, KROMathInfinite] for the
  // constant and linear laws).
  virtual void GetDomain(double& low, double& high) const = 0;

 protected:
  KROLaw() = default;
};

// Law of one value everywhere.
class KRO_KERNEL_EXPORT KROConstantLaw : public KROLaw {
  KRO_DECLARE_INTERFACE(KROConstantLaw)
 public:
  virtual double GetValue() const = 0;

 protected:
  KROConstantLaw() = default;
};
#endif
