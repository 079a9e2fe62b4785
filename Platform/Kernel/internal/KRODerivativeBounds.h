#ifndef KRODerivativeBounds_h
#define KRODerivativeBounds_h
// Internal to the platform libraries: bounds of the first and second
// derivatives of curves, images of pcurves and surfaces over pieces of
// their parameters, for the proofs by subdivision (a gap between two curves
// or two surfaces is within the gaps at a piece's corners plus h^2/8 times
// a bound of its second derivative). Closed forms for lines, conics and the
// elementary surfaces; the hull of the poles of the derivatives of
// polynomial splines (curves, pcurves, B-spline and Bezier surfaces, and the
// extrusions and revolutions of such curves). Other geometry (rational
// splines, offsets, blends, sampled curves) has no bound here: Init answers
// false. System code never includes this file.
#include <memory>

#include "KROGeomOCCT.h"
#include "KROKernelExport.h"

class KROCurve;
class KROEdgeCurve;
class KROPCurve;
class KROSurface;

namespace kro_platform {

// Sup of the norms of a surface's partial derivatives over a box.
struct KROPatchBound {
  double su = 0.0, sv = 0.0, suu = 0.0, suv = 0.0, svv = 0.0;
};

class KRO_KERNEL_EXPORT KROSurfaceBounds {
 public:
  // False when the surface has no bound here.
  bool Init(const KROSurface* surface);
  // Over the box [u0, u1] x [v0, v1] of the surface's own parameters.
  KROPatchBound Over(double u0, double u1, double v0, double v1) const;

 private:
  bool SplineInit(const Handle(Geom_Surface)& s);
  bool SweptInit(const Handle(Geom_Surface)& s);
  KROSurfaceMap _map;
  KROPatchBound _b;
  bool _cone = false;
  double _radius = 0.0, _sine = 0.0;
};

// Sup of the first and second derivatives of a pcurve in (u, v), per
// coordinate, over its whole definition.
struct KROPlaneBound {
  double u1 = 0.0, v1 = 0.0, u2 = 0.0, v2 = 0.0;
};
KRO_KERNEL_EXPORT bool KROPCurveBounds(const KROPCurve* pcurve, KROPlaneBound& b);

// sup |c'| and sup |c''| of a curve over a range of its parameter: 3D
// curves, the images of pcurves, edge curves through their reference.
class KRO_KERNEL_EXPORT KROCurveBounds {
 public:
  KROCurveBounds();
  ~KROCurveBounds();
  KROCurveBounds(const KROCurveBounds&) = delete;
  KROCurveBounds& operator=(const KROCurveBounds&) = delete;
  // False when the curve has no bound here.
  bool Init(const KROCurve* curve, int depth = 0);
  // Whether the bounds depend on the range (the image of a pcurve).
  bool Varies() const;
  // Over [lo, hi] (either order).
  double FirstOver(double lo, double hi) const;
  double SecondOver(double lo, double hi) const;

 private:
  KROPatchBound PatchOver(double lo, double hi) const;
  const KROPCurve* _pc = nullptr;
  KROPlaneBound _plane;
  KROSurfaceBounds _surface;
  const KROEdgeCurve* _ec = nullptr;
  const KROCurve* _ref = nullptr;
  std::unique_ptr<KROCurveBounds> _inner;
  double _first = 0.0, _second = 0.0;
};

}  // namespace kro_platform
#endif
