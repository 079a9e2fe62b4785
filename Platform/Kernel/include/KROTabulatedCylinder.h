#ifndef KROTabulatedCylinder_h
#define KROTabulatedCylinder_h
#include "KROMathDirection.h"
#include "KROSurface.h"

class KROCurve;

// Linear extrusion of a directrix curve: u = the directrix's parameter,
// v = distance along the unit direction.
class KRO_KERNEL_EXPORT KROTabulatedCylinder : public KROSurface {
  KRO_DECLARE_INTERFACE(KROTabulatedCylinder)
 public:
  virtual KROCurve* GetDirectrix() const = 0;
  virtual KROMathDirection GetDirection() const = 0;

 protected:
  KROTabulatedCylinder() = default;
};
#endif
