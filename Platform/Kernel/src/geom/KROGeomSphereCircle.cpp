// The pcurve of a circle lying on a sphere, in closed form: the circle's
// point at its angle s, c + x cos s + y sin s in the sphere's frame scaled
// to the unit sphere, read as longitude atan2(y, x) and latitude
// atan2(z, rho), with their derivatives by the chain rule. Nothing is
// fitted: the pcurve's image is the circle to the rounding of the
// evaluation. The longitude is lifted so that it runs on without a jump
// across the seam: a circle that does not go round the sphere's axis keeps
// within a quarter turn of the longitude of its cap's centre; one that goes
// round it turns monotonically, and its longitude is lifted in closed form:
// with z = exp(i s), the circle's shadow on the equator's plane is
// P z + C + Q / z = P (z - r1)(z - r2) / z, whose argument is arg P plus
// the arguments of z - r1 and z - r2 less s, each continuous as written
// for a root inside the unit circle (s + Arg(1 - r / z)) or outside it
// (Arg(-r) + Arg(1 - z / r)), the principal arguments there never leaving
// the right half-plane. A circle through a pole has no continuous pcurve
// and is refused (null): its callers fit one.
#include <Geom2d_Curve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Precision.hxx>
#include <Standard_NotImplemented.hxx>
#include <gp_Trsf2d.hxx>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <vector>

#include "KROGeomImpl.h"
#include "KROKernelTolerances.h"
#include "KROMathConstants.h"
#include "KROSphereCirclePCurve.h"

namespace kro_kernel {

namespace {

// The 2D curve, in our (u, v) of the sphere, parameterised by the circle's
// angle s.
class SphereCircle2d : public ClosedFormCurve2d {
 public:
  SphereCircle2d(const gp_XYZ& c, const gp_XYZ& x, const gp_XYZ& y, const kro_platform::KROSurfaceMap& map)
      : _c(c), _x(x), _y(y), _map(map) {}

  // Prepares the lift; false when the circle comes within `near` of a pole
  // (unit sphere) or turns too fast about the axis for the table.
  bool Prepare(double near) {
    const gp_XYZ n = _x.Crossed(_y);
    const double nn = n.Modulus();
    if (!(nn > 0.0)) return false;
    // Distance of each pole to the circle.
    const double radius = _x.Modulus();
    for (double z : {1.0, -1.0}) {
      const gp_XYZ d = gp_XYZ(0, 0, z) - _c;
      const double across = d.Dot(n) / nn;
      const double inPlane = std::sqrt(std::max(0.0, d.SquareModulus() - across * across));
      if (std::hypot(across, inPlane - radius) <= near) return false;
    }
    // Round the axis when the axis meets the circle's plane inside it.
    _winding = 0;
    if (std::fabs(n.Z()) > 0.0) {
      const gp_XYZ meet(0, 0, _c.Dot(n) / n.Z());
      if ((meet - _c).Modulus() < radius) _winding = n.Z() > 0.0 ? 1 : -1;
    }
    if (_winding == 0) {
      _centreLongitude = std::atan2(_c.Y(), _c.X());
      return true;
    }
    // The shadow's roots: P z^2 + C z + Q = 0 with P = (X - i Y) / 2,
    // Q = (X + i Y) / 2 for the shadows X, Y of the circle's axes.
    const Complex X(_x.X(), _x.Y()), Y(_y.X(), _y.Y()), C(_c.X(), _c.Y());
    const Complex P = (X - kI * Y) * 0.5, Q = (X + kI * Y) * 0.5;
    _argP = std::arg(P);
    _roots = 0;
    if (std::abs(P) > kro_tol::kRelativeRounding * (std::abs(C) + std::abs(Q))) {
      const Complex root = std::sqrt(C * C - 4.0 * P * Q);
      // The root of the larger size first, the other from their product.
      const Complex q = -0.5 * (C + (std::real(std::conj(C) * root) >= 0.0 ? root : -root));
      if (std::abs(q) == 0.0) return false;
      _root[0] = q / P;
      _root[1] = Q / q;
      _roots = 2;
    } else {
      // Degree one: the shadow is C + Q / z = (C z + Q) / z.
      if (std::abs(C) == 0.0) return false;
      _argP = std::arg(C);
      _root[0] = -Q / C;
      _roots = 1;
    }
    int inside = 0;
    for (int k = 0; k < _roots; ++k) {
      const double size = std::abs(_root[k]);
      if (!(std::fabs(size - 1.0) > 0.0)) return false;  // through a pole
      inside += size < 1.0 ? 1 : 0;
    }
    // Each root inside turns the longitude once more: one turn each way.
    return inside - 1 == _winding;
  }
  // Shifts the longitude by whole turns so that it is `longitude` at s.
  void Settle(double s, double longitude) {
    const double here = Longitude(Point(s), s);
    _turns += std::round((longitude - here) / KRO2PI) * KRO2PI;
  }

  // Latitude is monotonic in the height z(s), a sinusoid of s: its extremes
  // are where z' vanishes. The longitude's derivative is (x y' - y x') / r2,
  // whose numerator reduces to A cos s + B sin s + K: its zeros are in closed
  // form, none when the circle goes round the axis.
  void CoordinateExtremes(double s0, double s1, std::vector<double>& params) const override {
    std::vector<double> base;
    if (std::hypot(_x.Z(), _y.Z()) > 0.0) {
      const double t = std::atan2(_y.Z(), _x.Z());
      base.push_back(t);
      base.push_back(t + M_PI);
    }
    const double A = _c.X() * _y.Y() - _c.Y() * _y.X(), B = _c.Y() * _x.X() - _c.X() * _x.Y();
    const double K = _x.X() * _y.Y() - _x.Y() * _y.X(), R = std::hypot(A, B);
    if (R > 0.0 && R >= std::fabs(K)) {
      const double phi = std::atan2(B, A), delta = std::acos(std::max(-1.0, std::min(1.0, -K / R)));
      base.push_back(phi - delta);
      base.push_back(phi + delta);
    }
    for (double b : base)
      for (double k = std::ceil((s0 - b) / KRO2PI); b + k * KRO2PI <= s1; k += 1.0) params.push_back(b + k * KRO2PI);
  }

  void Reverse() override { Standard_NotImplemented::Raise("a sphere circle pcurve is not reversed"); }
  Standard_Real ReversedParameter(const Standard_Real U) const override { return -U; }
  Standard_Real FirstParameter() const override { return -Precision::Infinite(); }
  Standard_Real LastParameter() const override { return Precision::Infinite(); }
  Standard_Boolean IsClosed() const override { return Standard_False; }
  Standard_Boolean IsPeriodic() const override { return Standard_False; }
  GeomAbs_Shape Continuity() const override { return GeomAbs_CN; }
  Standard_Boolean IsCN(const Standard_Integer) const override { return Standard_True; }
  void Transform(const gp_Trsf2d&) override {
    Standard_NotImplemented::Raise("a sphere circle pcurve is not transformed");
  }
  Handle(Geom2d_Geometry) Copy() const override { return new SphereCircle2d(*this); }

  void D0(const Standard_Real s, gp_Pnt2d& p) const override {
    gp_Vec2d d[3];
    Eval(s, 0, p, d);
  }
  void D1(const Standard_Real s, gp_Pnt2d& p, gp_Vec2d& v1) const override {
    gp_Vec2d d[3];
    Eval(s, 1, p, d);
    v1 = d[0];
  }
  void D2(const Standard_Real s, gp_Pnt2d& p, gp_Vec2d& v1, gp_Vec2d& v2) const override {
    gp_Vec2d d[3];
    Eval(s, 2, p, d);
    v1 = d[0];
    v2 = d[1];
  }
  // The third derivative by central differences of the second (rarely
  // asked; within the square of the step).
  void D3(const Standard_Real s, gp_Pnt2d& p, gp_Vec2d& v1, gp_Vec2d& v2, gp_Vec2d& v3) const override {
    gp_Vec2d d[3], lo[3], hi[3];
    gp_Pnt2d q;
    Eval(s, 2, p, d);
    const double h = kro_tol::kThirdDerivativeStep;
    Eval(s - h, 2, q, lo);
    Eval(s + h, 2, q, hi);
    v1 = d[0];
    v2 = d[1];
    v3 = (hi[1] - lo[1]) / (2.0 * h);
  }
  gp_Vec2d DN(const Standard_Real s, const Standard_Integer n) const override {
    gp_Pnt2d p;
    gp_Vec2d d[3];
    if (n < 1 || n > 3) Standard_NotImplemented::Raise("derivative order of a sphere circle pcurve");
    D3(s, p, d[0], d[1], d[2]);
    return d[n - 1];
  }

  DEFINE_STANDARD_RTTI_INLINE(SphereCircle2d, ClosedFormCurve2d)

 private:
  gp_XYZ Point(double s) const { return _c + _x * std::cos(s) + _y * std::sin(s); }
  // The lifted longitude of the circle's point at s.
  double Longitude(const gp_XYZ& p, double s) const {
    if (_winding != 0) {
      const Complex z = std::polar(1.0, s);
      double lifted = _argP - s;
      for (int k = 0; k < _roots; ++k)
        lifted += std::abs(_root[k]) < 1.0 ? s + std::arg(1.0 - _root[k] / z)
                                           : std::arg(-_root[k]) + std::arg(1.0 - z / _root[k]);
      return lifted + _turns;
    }
    const double raw = std::atan2(p.Y(), p.X());
    const double reference = _centreLongitude;
    return reference + std::remainder(raw - reference, KRO2PI) + _turns;
  }

  // The point in our (u, v) and its first `order` derivatives.
  void Eval(double s, int order, gp_Pnt2d& out, gp_Vec2d d[3]) const {
    const double cs = std::cos(s), sn = std::sin(s);
    const gp_XYZ p = _c + _x * cs + _y * sn;
    const gp_XYZ p1 = _y * cs - _x * sn;
    const gp_XYZ p2 = _c - p;
    const double U = Longitude(p, s);
    const double r2 = p.X() * p.X() + p.Y() * p.Y(), r = std::sqrt(r2);
    const double V = std::atan2(p.Z(), r);
    double dU[2] = {0.0, 0.0}, dV[2] = {0.0, 0.0};
    if (order >= 1) {
      const double cross = p.X() * p1.Y() - p.Y() * p1.X();
      const double dot = p.X() * p1.X() + p.Y() * p1.Y();
      const double r1 = dot / r;
      const double q = r2 + p.Z() * p.Z();
      const double num = r * p1.Z() - p.Z() * r1;
      dU[0] = cross / r2;
      dV[0] = num / q;
      if (order >= 2) {
        const double cross1 = p.X() * p2.Y() - p.Y() * p2.X();
        const double dot1 = p1.X() * p1.X() + p1.Y() * p1.Y() + p.X() * p2.X() + p.Y() * p2.Y();
        dU[1] = cross1 / r2 - cross * 2.0 * dot / (r2 * r2);
        const double rr = dot1 / r - dot * dot / (r2 * r);
        const double num1 = r * p2.Z() - p.Z() * rr;
        const double q1 = 2.0 * (r * r1 + p.Z() * p1.Z());
        dV[1] = num1 / q - num * q1 / (q * q);
      }
    }
    double u = 0.0, v = 0.0;
    _map.FromOCCT(U, V, u, v);
    out.SetCoord(u, v);
    for (int k = 0; k < order && k < 2; ++k) {
      if (_map.exchange)
        d[k].SetCoord(_map.mu.a * dV[k], _map.mv.a * dU[k]);
      else
        d[k].SetCoord(_map.mu.a * dU[k], _map.mv.a * dV[k]);
    }
  }

  gp_XYZ _c, _x, _y;
  kro_platform::KROSurfaceMap _map;
  using Complex = std::complex<double>;
  static constexpr Complex kI{0.0, 1.0};
  int _winding = 0;
  double _centreLongitude = 0.0;
  // A circle going round the axis: the argument of the shadow's leading
  // coefficient and its roots.
  double _argP = 0.0;
  Complex _root[2];
  int _roots = 0;
  double _turns = 0.0;
};

class SphereCirclePCurveImpl : public PCurveImpl<KROPCurve> {
  KRO_DECLARE_CLASS(SphereCirclePCurveImpl)
 public:
  SphereCirclePCurveImpl(FactoryImpl* f, PCurveCore core, KROSurface* s)
      : PCurveImpl(f, KROTypePCurve, std::move(core), s) {}
  KROGeometry* CopyInto(CopyContext& ctx) const override {
    return new (ctx.Target()) SphereCirclePCurveImpl(ctx.Target(), *this, SurfaceImage(ctx));
  }
};

KRO_IMPLEMENT_KERNEL_CLASS(SphereCirclePCurveImpl, KROPCurve)

}  // namespace

}  // namespace kro_kernel

namespace kro_platform {

KROPCurve* KROCreateSphereCirclePCurve(KROGeoFactory* factory, KROSurface* sphere, const KROCurve* circle, double t0,
                                       double t1, double u0, double v0, double tolerance) {
  auto* impl = dynamic_cast<kro_kernel::FactoryImpl*>(factory);
  Handle(Geom_Surface) s;
  KROSurfaceMap smap;
  Handle(Geom_Curve) c;
  KROParamMap1D cmap;
  if (!impl || !sphere || !circle || !KROGetOCCTSurface(sphere, s, smap) || !KROGetOCCTCurve(circle, c, cmap))
    return nullptr;
  const Handle(Geom_SphericalSurface) sph = Handle(Geom_SphericalSurface)::DownCast(s);
  const Handle(Geom_Circle) circ = Handle(Geom_Circle)::DownCast(c);
  if (sph.IsNull() || circ.IsNull() || smap.mu.a == 0.0 || smap.mv.a == 0.0 || cmap.a == 0.0) return nullptr;
  // The circle in the sphere's frame, the sphere's radius as unit.
  const gp_Ax3 frame = sph->Position();
  const double rho = sph->Radius();
  auto local = [&](const gp_XYZ& w) {
    return gp_XYZ(w.Dot(frame.XDirection().XYZ()), w.Dot(frame.YDirection().XYZ()), w.Dot(frame.Direction().XYZ())) /
           rho;
  };
  const gp_Circ g = circ->Circ();
  const gp_XYZ centre = local(g.Location().XYZ() - frame.Location().XYZ());
  const gp_XYZ x = local(g.XAxis().Direction().XYZ() * g.Radius());
  const gp_XYZ y = local(g.YAxis().Direction().XYZ() * g.Radius());
  // On the sphere: every point of the circle at the sphere's distance.
  if (std::fabs(centre.SquareModulus() + x.SquareModulus() - 1.0) * rho > tolerance ||
      std::fabs(centre.Dot(x)) * rho > tolerance || std::fabs(centre.Dot(y)) * rho > tolerance)
    return nullptr;
  Handle(kro_kernel::SphereCircle2d) curve = new kro_kernel::SphereCircle2d(centre, x, y, smap);
  if (!curve->Prepare(tolerance / rho)) return nullptr;
  // The longitude of the given start.
  double U = 0.0, V = 0.0;
  smap.ToOCCT(u0, v0, U, V);
  curve->Settle(cmap.ToOCCT(t0), U);
  const double lo = std::min(t0, t1), hi = std::max(t0, t1), turn = std::fabs(cmap.a) * KRO2PI;
  kro_kernel::Limits1D limits;
  limits.max0 = lo - turn;
  limits.max1 = hi + turn;
  limits.cur0 = lo;
  limits.cur1 = hi;
  return new (impl) kro_kernel::SphereCirclePCurveImpl(impl, kro_kernel::PCurveCore(curve, cmap, limits), sphere);
}

bool KROIsSphereCirclePCurve(const KROPCurve* pcurve) {
  return dynamic_cast<const kro_kernel::SphereCirclePCurveImpl*>(pcurve) != nullptr;
}

KROPCurve* KROCopySphereCirclePCurve(KROGeoFactory* factory, const KROPCurve* pcurve, KROSurface* sphere) {
  auto* impl = dynamic_cast<kro_kernel::FactoryImpl*>(factory);
  const auto* source = dynamic_cast<const kro_kernel::SphereCirclePCurveImpl*>(pcurve);
  if (!impl || !source || !sphere || !sphere->IsATypeOf(KROTypeSphere)) return nullptr;
  return new (impl) kro_kernel::SphereCirclePCurveImpl(impl, kro_kernel::PCurveCore(*source), sphere);
}

}  // namespace kro_platform
