#ifndef KRODerivativeBounds_h
#define KRODerivativeBounds_h
// Internal to the platform libraries: bounds of the first and second
// derivatives of curves, images of pcurves and surfaces over pieces of
// their parameters, for the proofs by subdivision (a gap between two curves
// or two surfaces is within the gaps at a piece's corners plus h^2/8 times
// a bound of its second derivative). Closed forms for lines, conics and the
// elementary surfaces; the hull of the poles of the derivatives of
// polynomial splines (curves, pcurves, B-spline and Bezier surfaces, and the
// extrusions and revolutions of such curves), rational splines through
// their homogeneous form, over a box from their Bezier pieces cut to it. Offsets: an offset of an elementary surface is
// such a surface again (closed form); an offset of another surface is
// bounded from its base's derivatives up to the third and a least length
// of the base's normal over the box, which refuses boxes where the normal
// may vanish. Revolutions and extrusions of offset curves are bounded from
// the offset curve's first three derivatives over the range, read from its
// base curve's up to the fourth and a least length of the base's normal
// there (ranges where it may vanish are refused). Other geometry (blends,
// sampled curves) has no bound here: Init answers false. System code never
// includes this file.
#include <cmath>
#include <array>
#include <memory>
#include <vector>

#include "KROGeomOCCT.h"
#include "KROKernelExport.h"

class Geom_BezierSurface;
class KROCurve;
class KROEdgeCurve;
class KROPCurve;
class KROSurface;

namespace kro_platform {

// Sup of the norms of a surface's partial derivatives over a box. Every
// field infinite when the box is refused (an offset whose base's normal may
// vanish in it, a cone's offset across the apex).
struct KROPatchBound {
  double su = 0.0, sv = 0.0, suu = 0.0, suv = 0.0, svv = 0.0;
  bool Refused() const {
    return !(std::isfinite(su) && std::isfinite(sv) && std::isfinite(suu) && std::isfinite(suv) && std::isfinite(svv));
  }
};

// Sup of the norms of a surface's third partial derivatives.
struct KROPatchThird {
  double uuu = 0.0, uuv = 0.0, uvv = 0.0, vvv = 0.0;
};

class KRO_KERNEL_EXPORT KROSurfaceBounds {
 public:
  // False when the surface has no bound here.
  bool Init(const KROSurface* surface);
  // Over the box [u0, u1] x [v0, v1] of the surface's own parameters.
  KROPatchBound Over(double u0, double u1, double v0, double v1) const;

 private:
  enum class Kind { Fixed, Cone, Offset, Profile };
  // The toolkit's surface in its own parameters; `third` also asks for the
  // bounds of the third derivatives (false where there are none).
  bool BaseInit(const Handle(Geom_Surface)& s, bool third);
  bool ElementaryOffsetInit(const Handle(Geom_Surface)& base, double offset, bool& elementary);
  bool SplineInit(const Handle(Geom_Surface)& s);
  bool SweptInit(const Handle(Geom_Surface)& s);
  bool ProfileInit(const Handle(Geom_Surface)& s);
  KROPatchBound OffsetOver(double U0, double U1, double V0, double V1) const;
  KROPatchBound ProfileOver(double U0, double U1, double V0, double V1, KROPatchThird* third = nullptr) const;
  // A rational spline's bounds over a box of its parameters, read from its
  // Bezier patches cut to the box; false when none follows.
  bool RationalOver(double U0, double U1, double V0, double V1, KROPatchBound& b, KROPatchThird& t) const;
  KROSurfaceMap _map;
  Kind _kind = Kind::Fixed;
  KROPatchBound _b;
  KROPatchThird _t;
  // Cones: the radius R + V sin(a) + shift at V, the shift that of an
  // offset (d cos(a) on the side of the normal), which holds on one side
  // of the apex only.
  double _radius = 0.0, _sine = 0.0, _shift = 0.0;
  // Offsets of other surfaces: the base (its bounds in _b and _t) and the
  // offset along its unit normal.
  Handle(Geom_Surface) _base;
  double _offset = 0.0;
  // Revolutions and extrusions of an offset curve C + d N, N the unit of
  // C' x _direction: the base curve C, sup |C^(k)| over its definition in
  // _curve[k] (k = 1 to 4), sup |C - O| for a revolution about (O, _axis)
  // (infinite when unknown), |d| in _profileOffset; the offset curve
  // itself in _swept.
  Handle(Geom_Curve) _profile, _swept;
  gp_Vec _direction, _axis;
  gp_Pnt _origin;
  double _curve[5] = {0.0, 0.0, 0.0, 0.0, 0.0};
  double _reach = 0.0, _profileOffset = 0.0;
  bool _revolved = false;
  // A rational spline (the surface or an offset's base): its Bezier patches
  // in homogeneous form (x w, y w, z w, w), each with the nets of its
  // partial derivatives up to the third in the toolkit's parameters, in the
  // order value, u, v, uu, uv, vv, uuu, uuv, uvv, vvv (net k of rows[k] x
  // cols[k] points, row i along U at i cols[k] + j).
  struct HomogeneousPatch {
    double u0 = 0.0, u1 = 0.0, v0 = 0.0, v1 = 0.0;
    std::vector<std::array<double, 4>> nets[10];
    int rows[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, cols[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  };
  std::vector<HomogeneousPatch> _patches;
  static HomogeneousPatch PatchOf(const Handle(Geom_BezierSurface)& z, double u0, double u1, double v0, double v1);
  // An offset (Kind::Offset) whose base is such a revolution or extrusion:
  // the base's bounds are read over each box.
  bool _profiled = false;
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
  // Both over one range: the image of a pcurve evaluated once.
  void BothOver(double lo, double hi, double& first, double& second) const;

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
