#ifndef KROGeomOCCT_h
#define KROGeomOCCT_h
// Internal to the platform libraries: the OCCT geometry behind the kernel's
// curves, pcurves and surfaces, their parameter maps, and the adaptors
// through which OCCT algorithms must see a pcurve with its surface. System
// code never includes this file.
#include <Adaptor2d_Curve2d.hxx>
#include <Adaptor3d_CurveOnSurface.hxx>
#include <Bnd_Box.hxx>
#include <Geom2d_Curve.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <Standard_Failure.hxx>
#include <gp_Pnt.hxx>
#include <gp_Pnt2d.hxx>
#include <gp_Trsf.hxx>
#include <gp_Vec.hxx>

#include "KROKernelExport.h"
#include "KROMathBox.h"
#include "KROMathDirection.h"
#include "KROMathPoint.h"
#include "KROMathTransformation.h"
#include "KROMathVector.h"

class KROCurve;
class KROFilletSurface;
class KROGeoFactory;
class KROPCurve;
class KROSurface;

namespace kro_platform {

// Our parameter x and OCCT's parameter s of one direction: x = a s + b.
struct KROParamMap1D {
  double a = 1.0;
  double b = 0.0;
  double ToOCCT(double x) const { return (x - b) / a; }
  double FromOCCT(double s) const { return a * s + b; }
};

// Our (u, v) and OCCT's (U, V) of a surface. Without exchange u = mu(U) and
// v = mv(V); with exchange (surfaces of revolution) u = mu(V) and v = mv(U).
struct KROSurfaceMap {
  bool exchange = false;
  KROParamMap1D mu;
  KROParamMap1D mv;
  void ToOCCT(double u, double v, double& U, double& V) const {
    double x = mu.ToOCCT(u), y = mv.ToOCCT(v);
    if (exchange) {
      U = y;
      V = x;
    } else {
      U = x;
      V = y;
    }
  }
  void FromOCCT(double U, double V, double& u, double& v) const {
    if (exchange) {
      u = mu.FromOCCT(V);
      v = mv.FromOCCT(U);
    } else {
      u = mu.FromOCCT(U);
      v = mv.FromOCCT(V);
    }
  }
  // +1 when our Su x Sv has the sense of OCCT's D1U ^ D1V, -1 otherwise.
  double NormalSign() const { return ((mu.a * mv.a > 0.0) != exchange) ? 1.0 : -1.0; }
};

// Conversions between our value types and OCCT's.
inline gp_Pnt ToOCCT(const KROMathPoint& p) { return gp_Pnt(p.GetX(), p.GetY(), p.GetZ()); }
inline gp_Vec ToOCCT(const KROMathVector& v) { return gp_Vec(v.GetX(), v.GetY(), v.GetZ()); }
inline KROMathPoint FromOCCT(const gp_Pnt& p) { return KROMathPoint(p.X(), p.Y(), p.Z()); }
inline KROMathVector FromOCCT(const gp_Vec& v) { return KROMathVector(v.X(), v.Y(), v.Z()); }
KRO_KERNEL_EXPORT KROMathBox FromOCCT(const Bnd_Box& box);
// The similitude as an OCCT transformation; raises KROGeoObInError
// "GeoObInTransformation" when it is not one.
KRO_KERNEL_EXPORT gp_Trsf ToOCCTTrsf(const KROMathTransformation& t);

// Raises KROGeoObIntError "GeoObIntOCCT" with the failure's message and
// the name of the operation.
[[noreturn]] KRO_KERNEL_EXPORT void KRORaiseFromOCCT(const char* operation, const Standard_Failure& failure);

// Runs f, converting any OCCT failure into KROGeoObIntError.
template <class F>
auto KROOCCTCall(const char* operation, F&& f) -> decltype(f()) {
  try {
    return f();
  } catch (const Standard_Failure& failure) {
    KRORaiseFromOCCT(operation, failure);
  }
}

// The OCCT curve and map behind a 3D curve of our kernel (lines, conics,
// NURBS curves); false for pcurves, edge curves and foreign curves. The
// handle is the kernel's own object: callers must not modify it.
KRO_KERNEL_EXPORT bool KROGetOCCTCurve(const KROCurve* curve, Handle(Geom_Curve)& occt, KROParamMap1D& map);
// Widens the maximal limits of a 3D curve of our kernel (not periodic) to
// hold [lo, hi], first replacing its OCCT curve by `occt` when not null (the
// same curve over the old window, in the same map, carried on beyond it):
// the extrapolation of curves. The current limits stay. False for other
// curves.
KRO_KERNEL_EXPORT bool KROExtendCurveWindow(KROCurve* curve, double lo, double hi, const Handle(Geom_Curve)& occt);
// Widens the maximal box of a surface of our kernel (in its directions that
// are not periodic) to hold [u0, u1] x [v0, v1], first replacing its OCCT
// surface by `occt` when not null (the same surface over the old box, in
// the same map, carried on beyond it): the extrapolation of surfaces. The
// current limits stay. False for other surfaces.
KRO_KERNEL_EXPORT bool KROExtendSurfaceWindow(KROSurface* surface, double u0, double u1, double v0, double v1,
                                              const Handle(Geom_Surface)& occt);
// Widens the maximal limits of a pcurve of our kernel (not periodic) to hold
// [lo, hi], first replacing its 2D curve by `c2d` when not null (the same
// curve over the old window, in our (u, v) and the same map, carried on
// beyond it): the extrapolation of pcurves. The current limits stay. False
// for other curves.
KRO_KERNEL_EXPORT bool KROExtendPCurveWindow(KROPCurve* pcurve, double lo, double hi,
                                             const Handle(Geom2d_Curve)& c2d);
// The OCCT surface and map behind a surface of our kernel; false otherwise.
KRO_KERNEL_EXPORT bool KROGetOCCTSurface(const KROSurface* surface, Handle(Geom_Surface)& occt, KROSurfaceMap& map);
// A blend surface (see KROFilletSurface) carried by an elementary OCCT
// surface in the given map, over our box [u0, u1] x [v0, v1] (its maximal
// and current limits, neither direction periodic): the exact surface of a
// blend whose sections are known in closed form (a ball between two planes
// sweeps a circular cylinder, a chamfer between two planes a plane, a ball
// between a plane and a cylinder, cone, sphere or torus standing square on
// it a torus).
// The contact tracks (null when there are none) are curves in the
// supports' parameters along our u: u = a s + b of the track's own
// parameter s by its map (the identity when no maps are given). Bad
// supports, values, boxes or maps raise KROGeometricObjectsInputError, as
// CreateFilletSurface does.
KRO_KERNEL_EXPORT KROFilletSurface* KROCreateElementaryFilletSurface(
    KROGeoFactory* factory, const Handle(Geom_Surface)& occt, const KROSurfaceMap& map, double u0, double u1,
    double v0, double v1, KROSurface* support0, double value0, KROSurface* support1, double value1,
    int circularIsos, const Handle(Geom2d_Curve) tracks[2], const KROParamMap1D* trackMaps = nullptr);
// The 2D curve behind a pcurve of our kernel, in OUR parameters (u, v) of its
// surface, and the map of the pcurve's parameter t = a s + b.
KRO_KERNEL_EXPORT bool KROGetOCCTPCurve(const KROPCurve* pcurve, Handle(Geom2d_Curve)& occt2d, KROParamMap1D& map);
// The 3D image of a pcurve over [t0, t1] as an OCCT line or circle, with
// the map of the pcurve's parameter t = a s + b onto it, when that image is
// a segment or an arc run at a constant speed: a line or a circle of a
// plane's parameters, a parameter line of a cylinder, cone, sphere or
// torus, or of a draft surface carried by one, any line of a draft surface
// carried by a plane. Read from the pcurve's derivatives at the middle and
// checked at two further points; false for other pcurves.
KRO_KERNEL_EXPORT bool KROGetPCurveConicImage(const KROPCurve* pcurve, double t0, double t1,
                                              Handle(Geom_Curve)& occt, KROParamMap1D& map);

// A pcurve seen in OCCT's (U, V) of its surface, parameterised by the
// pcurve's own parameter t: the surface's inverse map applied to the
// pcurve's points and derivatives. Lines stay lines and B-splines stay
// B-splines (the map is affine); other kinds answer GeomAbs_OtherCurve.
class KRO_KERNEL_EXPORT KROPCurveAdaptor : public Adaptor2d_Curve2d {
 public:
  // Over the pcurve's current limits, or [first, last].
  explicit KROPCurveAdaptor(const KROPCurve* pcurve);
  KROPCurveAdaptor(const KROPCurve* pcurve, double first, double last);

  Handle(Adaptor2d_Curve2d) ShallowCopy() const override;
  Standard_Real FirstParameter() const override { return _first; }
  Standard_Real LastParameter() const override { return _last; }
  GeomAbs_Shape Continuity() const override;
  Standard_Integer NbIntervals(const GeomAbs_Shape S) const override;
  void Intervals(TColStd_Array1OfReal& T, const GeomAbs_Shape S) const override;
  Handle(Adaptor2d_Curve2d) Trim(const Standard_Real First, const Standard_Real Last,
                                 const Standard_Real Tol) const override;
  Standard_Boolean IsClosed() const override;
  Standard_Boolean IsPeriodic() const override;
  Standard_Real Period() const override;
  gp_Pnt2d Value(const Standard_Real U) const override;
  void D0(const Standard_Real U, gp_Pnt2d& P) const override;
  void D1(const Standard_Real U, gp_Pnt2d& P, gp_Vec2d& V) const override;
  void D2(const Standard_Real U, gp_Pnt2d& P, gp_Vec2d& V1, gp_Vec2d& V2) const override;
  void D3(const Standard_Real U, gp_Pnt2d& P, gp_Vec2d& V1, gp_Vec2d& V2, gp_Vec2d& V3) const override;
  gp_Vec2d DN(const Standard_Real U, const Standard_Integer N) const override;
  Standard_Real Resolution(const Standard_Real R2d) const override;
  GeomAbs_CurveType GetType() const override;
  gp_Lin2d Line() const override;
  Standard_Integer Degree() const override;
  Standard_Boolean IsRational() const override;
  Standard_Integer NbPoles() const override;
  Standard_Integer NbKnots() const override;
  Handle(Geom2d_BSplineCurve) BSpline() const override;
  Standard_Integer NbSamples() const override;

  const KROPCurve* GetPCurve() const { return _pcurve; }

 private:
  void MapDerivative(const gp_Vec2d& ours, gp_Vec2d& occt) const;
  const KROPCurve* _pcurve;
  Handle(Geom2d_Curve) _c2d;   // our (u, v)
  KROParamMap1D _tmap;          // pcurve parameter t = a s + b
  KROSurfaceMap _smap;          // surface (u, v) <-> (U, V)
  double _first;
  double _last;
};

// The OCCT surface adaptor of a surface of our kernel over OCCT's image of
// the given limits (the current limits when null).
KRO_KERNEL_EXPORT Handle(GeomAdaptor_Surface) KROMakeSurfaceAdaptor(const KROSurface* surface,
                                                                     const class KROSurLimits* limits = nullptr);
// The 3D curve of a pcurve on its surface for OCCT algorithms, parameterised
// by the pcurve's t over its current limits (or [first, last]).
KRO_KERNEL_EXPORT Handle(Adaptor3d_CurveOnSurface) KROMakeCurveOnSurface(const KROPCurve* pcurve);
KRO_KERNEL_EXPORT Handle(Adaptor3d_CurveOnSurface) KROMakeCurveOnSurface(const KROPCurve* pcurve, double first,
                                                                          double last);

}  // namespace kro_platform
#endif
