#ifndef KROPNurbs_h
#define KROPNurbs_h
#include "KROKnotVector.h"
#include "KROPCurve.h"

// NURBS pcurve; the parameter is the knot parameter. Poles count from 1.
class KRO_KERNEL_EXPORT KROPNurbs : public KROPCurve {
  KRO_DECLARE_INTERFACE(KROPNurbs)
 public:
  virtual KROKnotVector GetKnotVector() const = 0;
  virtual int GetDegree() const = 0;
  virtual int IsRational() const = 0;
  virtual int GetNbPoles() const = 0;
  virtual KROMathPoint2D GetPole(int position) const = 0;
  virtual double GetWeight(int position) const = 0;

 protected:
  KROPNurbs() = default;
};
#endif
