#ifndef KRODraftSurface_h
#define KRODraftSurface_h
#include "KROKernelExport.h"
#include "KROMathVector.h"
#include "KROSurface.h"

class KROGeoFactory;

// A draft surface: the surface swept from a generating curve by straight
// rulings that make the draft angle with a pull direction, over a basis
// surface that carries that shape (a plane for a straight generator, a
// cone for a circle in a plane normal to the pull, a spline otherwise).
// It has the basis's u; its v is the height along the pull from the
// generating curve (the basis's v scaled). Kind KROTypeDraftSurface (a
// based surface).
class KRO_KERNEL_EXPORT KRODraftSurface : public KROSurface {
  KRO_DECLARE_INTERFACE(KRODraftSurface)
 public:
  // Base 0 is the basis surface; other indices answer null.
  virtual KROSurface* GetBase(int i) const = 0;
  virtual KROMathVector GetPullDirection() const = 0;
  // The draft angle (radians, signed).
  virtual double GetDraftAngle() const = 0;
  // The two signs: the first +1 when the surface's u runs with the
  // generating curve's parameter (-1 against it), the second +1 when its
  // normal Su x Sv points to the side the rulings lean to as the height
  // grows (-1 to the other side).
  virtual void GetSigns(int& first, int& second) const = 0;

 protected:
  KRODraftSurface() = default;
};

// The draft surface over the basis (a surface of this kernel and factory
// backed by an analytic or spline surface): it takes the basis's
// parameters with v multiplied by vScale (the heights per unit of the
// basis's v, non-zero), current limits [v0, v1] in its own v, and the
// basis's u limits. Raises KROGeoObInError "GeoObInNull" for a null
// factory or basis, "GeoObInForeign" for a basis the factory does not
// hold, "GeoObInValue" for a zero or non-finite scale, a null pull
// direction or signs other than +1 and -1.
KRO_KERNEL_EXPORT KRODraftSurface* KROCreateDraftSurface(KROGeoFactory* factory, KROSurface* basis, double vScale,
                                                         double v0, double v1, const KROMathVector& pull,
                                                         double angle, int firstSign, int secondSign);

#endif
