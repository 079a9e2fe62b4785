#ifndef KROIsoCurve_h
#define KROIsoCurve_h
#include "KROCurve.h"
#include "KROCrvParam.h"
#include "KROKernelExport.h"
#include "KROSurParam.h"

class KROGeoFactory;
class KROSurface;

// An iso line of a surface as a 3D curve: kind 1 the line at constant u
// (running in v), kind 2 the line at constant v (running in u). Its
// parameter is the surface parameter it runs in, so its points and
// derivatives are exactly the surface's; its limits are the surface's in
// that direction. It holds its surface.
class KRO_KERNEL_EXPORT KROIsoCurve : public KROCurve {
  KRO_DECLARE_INTERFACE(KROIsoCurve)
 public:
  virtual KROSurface* GetSurface() const = 0;
  // 1 (constant u) or 2 (constant v).
  virtual int GetIsoKind() const = 0;
  // The constant parameter.
  virtual double GetIsoValue() const = 0;
  // The curve parameter of the surface point at p: v for kind 1, u for
  // kind 2 (the other coordinate of p is not read).
  virtual KROCrvParam GetEquivalentParam(const KROSurParam& p) const = 0;

 protected:
  KROIsoCurve() = default;
};

// The iso line of the kind (1 constant u, 2 constant v) through p, in the
// surface's factory. Raises KROGeoObInError "GeoObInNull" for a null factory
// or surface, "GeoObInForeign" for a surface of another factory,
// "GeoObInIndex" for another kind.
KRO_KERNEL_EXPORT KROIsoCurve* KROCreateIsoCurve(KROGeoFactory* factory, KROSurface* surface, int kind,
                                                 const KROSurParam& p);

#endif
