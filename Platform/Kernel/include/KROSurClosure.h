#ifndef KROSurClosure_h
#define KROSurClosure_h
#include "KROKernelExport.h"
#include "KROMathVector.h"
#include "KROMathVector2D.h"
#include "KROSurParam.h"

class KROPCurve;
class KROPLine;
class KROSurface;

// A closure a surface reports itself: a direction in which its maximal
// limits close on themselves. Every surface answers its closures: one per
// closed direction, u first (so 0 to 2). The seam of a closure is the iso
// of the low border of that direction (u = low for a closure in u), run
// towards the growing other parameter over the surface's current limits in
// that parameter.
class KRO_KERNEL_EXPORT KROSurClosure {
 public:
  // The number of closures of the surface (0 for a null surface).
  static int GetNbClosures(const KROSurface* surface);
  // Closure `index` (0 .. count - 1) of the surface. Raises
  // KROGeoObInError "GeoObInNull" for a null surface, "GeoObInValue" for
  // any other index.
  static KROSurClosure Get(const KROSurface* surface, int index);

  KROSurClosure() = default;
  const KROSurface* GetSurface() const { return _surface; }
  // 1: closed in u, the seam is an iso u = constant; 2: closed in v.
  int GetIsoKind() const { return _iso; }
  // The constant parameter of the seam and the period of the direction
  // (the width of the maximal limits there).
  double GetSeamValue() const { return _value; }
  double GetPeriod() const { return _period; }
  // The start of the seam and its unit direction in the parameter plane.
  KROSurParam GetStart() const;
  KROMathVector2D GetDirection() const;
  // The seam's 3D direction at a parameter of the surface: the derivative
  // along the seam's direction (Sv for a closure in u, Su in v).
  KROMathVector GetDirection3D(const KROSurParam& param) const;
  // 1 when the pcurve lies on the seam: a pcurve of the same surface whose
  // ends and middle have the seam's constant parameter up to whole periods
  // (within the resolution's image through the surface's derivatives);
  // sense (optional) is +1 when it runs along the seam's direction, -1
  // against it.
  int IsCarriedBy(const KROPCurve* pcurve, int* sense = nullptr) const;
  // The seam as a PLine on the surface over the free parameter's current
  // limits, made in the surface's factory (the caller removes it).
  KROPLine* CreateSeamPLine() const;

 private:
  KROSurClosure(const KROSurface* surface, int isoKind);
  const KROSurface* _surface = nullptr;
  int _iso = 0;
  double _value = 0.0;
  double _period = 0.0;
  double _start = 0.0;  // the free parameter's current limits
  double _end = 0.0;
};
#endif
