#ifndef KRONurbsCurve_h
#define KRONurbsCurve_h
#include "KROCurve.h"
#include "KROKnotVector.h"

// NURBS curve; the parameter is the knot parameter. Poles count from 1.
class KRO_KERNEL_EXPORT KRONurbsCurve : public KROCurve {
  KRO_DECLARE_INTERFACE(KRONurbsCurve)
 public:
  virtual KROKnotVector GetKnotVector() const = 0;
  virtual int GetDegree() const = 0;
  virtual int IsRational() const = 0;
  virtual int GetNbPoles() const = 0;
  virtual KROMathPoint GetPole(int position) const = 0;
  virtual double GetWeight(int position) const = 0;

 protected:
  KRONurbsCurve() = default;
};
#endif
