#include "KROOffsetLimits.h"

#include <GeomAdaptor_Surface.hxx>
#include <GeomLProp_SLProps.hxx>
#include <GeomConvert.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_BezierSurface.hxx>
#include <Geom_Conic.hxx>
#include <Geom_Line.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_Surface.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Cone.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Sphere.hxx>
#include <gp_Torus.hxx>

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>
#include <vector>

#include "KROGeoFactory.h"
#include "KROGeomOCCT.h"
#include "KROOffsetSurface.h"
#include "KROTypeCodes.h"
#include "KROKernelTolerances.h"
#include "KROMathConstants.h"
#include "KROOffsetRevolution.h"
#include "KROSurLimits.h"
#include "KROSurface.h"

namespace kro_platform {
namespace {

const double kNoCurvature = -std::numeric_limits<double>::infinity();
const double kSingular = std::numeric_limits<double>::infinity();

// The surface in OCCT's parameters: every curvature below is measured along
// OCCT's normal; ours is `sign` times it.
struct FocalSurface {
  Handle(Geom_Surface) occt;
  KROSurfaceMap map;
  GeomAdaptor_Surface adaptor;
  double sign = 1.0;
  // Curvatures below this have their centre outside the model.
  double floor = 0.0;
  // A surface of revolution of a profile in a meridian plane: its offset
  // carries the profile's normal through the axis, from the reference side.
  bool meridian = false;
  Handle(Geom_SurfaceOfRevolution) revolution;
  gp_Dir side;
  double resolution = kro_tol::kRootLengthResolution;
  bool Load(const KROSurface* s) {
    if (!KROGetOCCTSurface(s, occt, map)) return false;
    adaptor.Load(occt);
    sign = map.NormalSign();
    const KROGeoFactory* f = s->GetFactory();
    const double size = f ? f->GetModelSize() : 0.0;
    floor = size > 0.0 ? 1.0 / size : 0.0;
    if (f) resolution = f->GetResolution(0);
    meridian = KROMeridianFrame(s, resolution, revolution, side);
    return true;
  }
};

// Along the carried normal of a surface of revolution at the profile's
// parameter V: the larger of the meridian's and the parallel's curvatures
// towards `side`, kSingular at an apex.
double RevolutionCurvature(const FocalSurface& fs, double V, double side) {
  KRORevolutionCurvatures k;
  if (!KRORevolutionCurvature(fs.revolution, fs.side, V, fs.resolution, k) || !k.parallelDefined) return kSingular;
  return std::max(side * k.meridian, side * k.parallel);
}

double Direct(bool direct) { return direct ? 1.0 : -1.0; }


// The largest curvature that shrinks towards the side `side` (in OCCT's
// normal: +1 along it) at (U, V): kSingular at a pole or an apex,
// kNoCurvature when the curvatures are not defined otherwise.
double SideCurvature(const FocalSurface& fs, double U, double V, double side) {
  switch (fs.adaptor.GetType()) {
    case GeomAbs_Plane:
      return 0.0;
    case GeomAbs_Cylinder: {
      const gp_Cylinder c = fs.adaptor.Cylinder();
      const double k = -Direct(c.Position().Direct()) / c.Radius();
      return std::max(0.0, side * k);
    }
    case GeomAbs_Sphere: {
      const gp_Sphere s = fs.adaptor.Sphere();
      return side * -Direct(s.Position().Direct()) / s.Radius();
    }
    case GeomAbs_Cone: {
      const gp_Cone c = fs.adaptor.Cone();
      const double rho = std::fabs(c.RefRadius() + V * std::sin(c.SemiAngle()));
      const double k = -Direct(c.Position().Direct()) * std::cos(c.SemiAngle());
      if (side * k <= 0.0) return 0.0;
      if (rho <= kro_tol::kPoleRatio * (std::fabs(c.RefRadius()) + 1.0)) return kSingular;
      return side * k / rho;
    }
    case GeomAbs_Torus: {
      const gp_Torus t = fs.adaptor.Torus();
      const double R = t.MajorRadius(), r = t.MinorRadius();
      if (R > r) {
        const double d = -Direct(t.Position().Direct());
        const double c = std::cos(V);
        return std::max(side * d / r, side * d * c / (R + r * c));
      }
      break;
    }
    case GeomAbs_SurfaceOfRevolution:
      if (fs.meridian) return RevolutionCurvature(fs, V, side);
      break;
    default:
      break;
  }
  // Beside a pole the curvatures are not resolved: a first derivative
  // shorter than the other's share below counts as the pole.
  gp_Pnt P;
  gp_Vec Su, Sv;
  fs.occt->D1(U, V, P, Su, Sv);
  if (std::min(Su.Magnitude(), Sv.Magnitude()) <= kro_tol::kPoleNeighbourhoodRatio * std::max(Su.Magnitude(), Sv.Magnitude()))
    return kSingular;
  GeomLProp_SLProps props(fs.occt, U, V, 2, kro_tol::kRootLengthResolution * kro_tol::kFineShare);
  if (!props.IsCurvatureDefined()) return kSingular;
  return std::max(side * props.MaxCurvature(), side * props.MinCurvature());
}

bool SplineOf(Handle(Geom_Curve) c, double a, double b, Handle(Geom_BSplineCurve)& out, double& t0, double& t1);

// Whether the profile of a meridian revolution keeps on the reference side
// of the axis over [V0, V1], by the hull of its poles as a spline.
bool ProfileOffAxis(const FocalSurface& fs, double V0, double V1) {
  Handle(Geom_BSplineCurve) c;
  double t0 = 0.0, t1 = 0.0;
  if (!SplineOf(fs.revolution->BasisCurve(), V0, V1, c, t0, t1)) return false;
  // The poles of the piece [V0, V1] alone.
  Handle(Geom_BSplineCurve) piece = Handle(Geom_BSplineCurve)::DownCast(c->Copy());
  if (t0 > piece->FirstParameter() || t1 < piece->LastParameter()) {
    if (piece->IsPeriodic()) return false;
    piece->Segment(t0, t1);
  }
  const gp_Pnt o = fs.revolution->Axis().Location();
  for (int i = 1; i <= piece->NbPoles(); ++i)
    if (gp_Vec(o, piece->Pole(i)).Dot(gp_Vec(fs.side)) <= fs.resolution) return false;
  return true;
}

// The range [lo, hi] of cos over [a, b].
void CosRange(double a, double b, double& lo, double& hi) {
  lo = std::min(std::cos(a), std::cos(b));
  hi = std::max(std::cos(a), std::cos(b));
  if (std::floor(b / KRO2PI) > std::floor(a / KRO2PI) || std::fmod(a, KRO2PI) == 0.0) hi = 1.0;
  if (std::floor((b - KROPI) / KRO2PI) > std::floor((a - KROPI) / KRO2PI) || std::fmod(a - KROPI, KRO2PI) == 0.0)
    lo = -1.0;
}

// Closed forms over the OCCT box: true when decided, with the largest side
// curvature in `best`.
bool ElementaryBound(const FocalSurface& fs, double U0, double U1, double V0, double V1, double side, double& best) {
  switch (fs.adaptor.GetType()) {
    case GeomAbs_Plane:
    case GeomAbs_Cylinder:
    case GeomAbs_Sphere:
      best = SideCurvature(fs, U0, V0, side);
      return true;
    case GeomAbs_Cone: {
      const gp_Cone c = fs.adaptor.Cone();
      const double s = std::sin(c.SemiAngle());
      const double apex = -c.RefRadius() / s;
      // An apex inside the box is a singular point, resolved by the callers
      // (its local answer is singular): it sets no threshold of the box.
      if (apex >= V0 && apex <= V1)
        best = kNoCurvature;
      else
        best = std::max(SideCurvature(fs, U0, V0, side), SideCurvature(fs, U0, V1, side));
      return true;
    }
    case GeomAbs_Torus: {
      const gp_Torus t = fs.adaptor.Torus();
      const double R = t.MajorRadius(), r = t.MinorRadius();
      if (R <= r) return false;
      double lo, hi;
      CosRange(V0, V1, lo, hi);
      // The parallel's curvature c / (R + r c) grows with c: its extremes are
      // at the extremes of cos.
      best = std::max(SideCurvature(fs, U0, std::acos(lo), side), SideCurvature(fs, U0, std::acos(hi), side));
      return true;
    }
    case GeomAbs_SurfaceOfRevolution: {
      // OCCT's V runs along the profile. A profile that keeps off the axis
      // is bounded over its spans (FreeformBound), its normal being Su x Sv.
      if (!fs.meridian || ProfileOffAxis(fs, V0, V1)) return false;
      double k = 0.0;
      best = KRORevolutionBound(fs.revolution, fs.side, V0, V1, side, fs.resolution, k) ? k : kNoCurvature;
      return true;
    }
    default:
      return false;
  }
}

// A piece of the parameter box; on a polynomial patch, with its span and
// the bound of its side curvature.
struct Piece {
  double u0, u1, v0, v1;
  int depth;
  int span;
  double bound;
  // The parameter to halve first (1 u, 2 v, 0 both).
  int prefer = 0;
};

// The largest side curvature found so far: where (the node), the half size
// of its piece (the climb's first step) and the piece's size.
struct BestNode {
  double k;
  double u = 0.0, v = 0.0, h = 0.0, size = 0.0;
  bool found = false;
  void Offer(double value, double U, double V, const Piece& p) {
    if (value == kSingular || value == kNoCurvature || !(value > k)) return;
    k = value;
    u = U;
    v = V;
    size = std::max(p.u1 - p.u0, p.v1 - p.v0);
    h = 0.5 * size;
    found = true;
  }
};

void Quarter(const Piece& p, Piece out[4]) {
  const double um = 0.5 * (p.u0 + p.u1), vm = 0.5 * (p.v0 + p.v1);
  out[0] = {p.u0, um, p.v0, vm, p.depth + 1, p.span, 0.0, 0};
  out[1] = {um, p.u1, p.v0, vm, p.depth + 1, p.span, 0.0, 0};
  out[2] = {p.u0, um, vm, p.v1, p.depth + 1, p.span, 0.0, 0};
  out[3] = {um, p.u1, vm, p.v1, p.depth + 1, p.span, 0.0, 0};
}

// ---- Certified bounds on polynomial patches
//
// On a non-rational Bezier or B-spline surface every knot span is a
// polynomial patch. A piece of a span, written as its Taylor polynomial at
// the piece's centre, bounds each derivative over the piece (the centre's
// value plus the other terms at the piece's half widths). Carried through the
// curvature formulas with their own derivatives, these bounds enclose the
// gradient of the side's largest principal curvature over the piece; the
// mean value theorem then bounds the curvature over the piece by its value
// at the centre and that gradient, closer than the spread of the curvature
// itself near a maximum, where the gradient vanishes.

// A closed interval.
struct Iv {
  double lo, hi;
};

Iv operator+(Iv a, Iv b) { return {a.lo + b.lo, a.hi + b.hi}; }
Iv operator-(Iv a, Iv b) { return {a.lo - b.hi, a.hi - b.lo}; }
Iv operator*(Iv a, Iv b) {
  const double p[4] = {a.lo * b.lo, a.lo * b.hi, a.hi * b.lo, a.hi * b.hi};
  return {std::min(std::min(p[0], p[1]), std::min(p[2], p[3])), std::max(std::max(p[0], p[1]), std::max(p[2], p[3]))};
}
Iv operator*(double s, Iv a) { return s >= 0.0 ? Iv{s * a.lo, s * a.hi} : Iv{s * a.hi, s * a.lo}; }
// Only for a divisor of positive lower end.
Iv operator/(Iv a, Iv b) { return a * Iv{1.0 / b.hi, 1.0 / b.lo}; }
Iv Sqr(Iv a) {
  if (a.lo >= 0.0) return {a.lo * a.lo, a.hi * a.hi};
  if (a.hi <= 0.0) return {a.hi * a.hi, a.lo * a.lo};
  return {0.0, std::max(a.lo * a.lo, a.hi * a.hi)};
}
Iv Sqrt(Iv a) { return {std::sqrt(std::max(0.0, a.lo)), std::sqrt(std::max(0.0, a.hi))}; }
double Mag(Iv a) { return std::max(std::fabs(a.lo), std::fabs(a.hi)); }

// A quantity over a piece: the interval of its values and the intervals of
// its partial derivatives in u and v.
struct Gv {
  Iv v, du, dv;
};

Gv operator+(const Gv& a, const Gv& b) { return {a.v + b.v, a.du + b.du, a.dv + b.dv}; }
Gv operator-(const Gv& a, const Gv& b) { return {a.v - b.v, a.du - b.du, a.dv - b.dv}; }
Gv operator*(const Gv& a, const Gv& b) { return {a.v * b.v, a.du * b.v + a.v * b.du, a.dv * b.v + a.v * b.dv}; }
Gv operator*(double s, const Gv& a) { return {s * a.v, s * a.du, s * a.dv}; }
Gv operator/(const Gv& a, const Gv& b) {
  const Iv q = a.v / b.v;
  return {q, (a.du - q * b.du) / b.v, (a.dv - q * b.dv) / b.v};
}
Gv Sqr(const Gv& a) { return {Sqr(a.v), 2.0 * (a.v * a.du), 2.0 * (a.v * a.dv)}; }
Gv Sqrt(const Gv& a) {
  const Iv r = Sqrt(a.v);
  const Iv twice = 2.0 * r;
  return {r, a.du / twice, a.dv / twice};
}
bool Positive(const Gv& a) { return a.v.lo > 0.0; }

double Sqr(double a) { return a * a; }
double Sqrt(double a) { return std::sqrt(std::max(0.0, a)); }
bool Positive(double a) { return a > 0.0; }

template <class T>
struct Vec3 {
  T x, y, z;
};

template <class T>
T Dot(const Vec3<T>& a, const Vec3<T>& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
template <class T>
T Norm2(const Vec3<T>& a) {
  return Sqr(a.x) + Sqr(a.y) + Sqr(a.z);
}
template <class T>
Vec3<T> Cross(const Vec3<T>& a, const Vec3<T>& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// From the derivatives Su, Sv, Suu, Suv, Svv: the side-signed mean
// curvature `sH` and the square `Q` of the principal curvatures' half
// difference, so that the side's largest principal curvature is
// sH + sqrt(Q). False where the surface is not regular.
template <class T>
bool ShapeTerms(const Vec3<T> d[5], double side, T& sH, T& Q) {
  const T E = Norm2(d[0]), F = Dot(d[0], d[1]), G = Norm2(d[1]);
  const Vec3<T> n = Cross(d[0], d[1]);
  const T D = Norm2(n);  // E G - F^2
  if (!Positive(D)) return false;
  const T L = Dot(d[2], n), M = Dot(d[3], n), N = Dot(d[4], n);
  const T H2 = L * G + N * E - 2.0 * (M * F);
  const T K2 = L * N - Sqr(M);
  sH = side * H2 / (2.0 * (D * Sqrt(D)));
  Q = (Sqr(H2) - 4.0 * (D * K2)) / (4.0 * (D * Sqr(D)));
  return true;
}

// The Taylor coefficients of a polynomial patch about a centre: coefficient
// (i, j) multiplies du^i dv^j.
struct PolyPatch {
  int p = 0, q = 0;
  double uc = 0.0, vc = 0.0;
  std::vector<gp_XYZ> c;  // (p + 1) x (q + 1), i major
  gp_XYZ& At(int i, int j) { return c[i * (q + 1) + j]; }
  const gp_XYZ& At(int i, int j) const { return c[i * (q + 1) + j]; }
};

double Factorial(int n) {
  double f = 1.0;
  for (int i = 2; i <= n; ++i) f *= i;
  return f;
}

// The Taylor coefficients at (uc, vc), constant term included, of the
// surface `s` whose every coordinate is a polynomial of degrees (p, q) over
// the span holding (uc, vc).
PolyPatch SpanPatch(const Handle(Geom_Surface)& s, int p, int q, double uc, double vc) {
  PolyPatch patch;
  patch.p = p;
  patch.q = q;
  patch.uc = uc;
  patch.vc = vc;
  patch.c.assign((p + 1) * (q + 1), gp_XYZ(0.0, 0.0, 0.0));
  for (int i = 0; i <= p; ++i)
    for (int j = 0; j <= q; ++j)
      patch.At(i, j) = (i + j > 0 ? s->DN(uc, vc, i, j).XYZ() : s->Value(uc, vc).XYZ()) /
                       (Factorial(i) * Factorial(j));
  return patch;
}
// The same polynomial about (uc + du, vc + dv).
PolyPatch Shifted(const PolyPatch& a, double du, double dv) {
  PolyPatch b = a;
  b.uc += du;
  b.vc += dv;
  for (int j = 0; j <= b.q; ++j)
    for (int k = 0; k < b.p; ++k)
      for (int i = b.p - 1; i >= k; --i) b.At(i, j) += du * b.At(i + 1, j);
  for (int i = 0; i <= b.p; ++i)
    for (int k = 0; k < b.q; ++k)
      for (int j = b.q - 1; j >= k; --j) b.At(i, j) += dv * b.At(i, j + 1);
  return b;
}

// i! / (i - a)!
double Falling(int i, int a) {
  double f = 1.0;
  for (int k = 0; k < a; ++k) f *= i - k;
  return f;
}

// The derivative (a, b) at the patch's centre, and the box of its values
// over |du| <= hu, |dv| <= hv.
void DerivativeRange(const PolyPatch& t, int a, int b, double hu, double hv, gp_XYZ& centre, Vec3<Iv>& range) {
  centre = gp_XYZ(0.0, 0.0, 0.0);
  gp_XYZ spread(0.0, 0.0, 0.0);
  if (a <= t.p && b <= t.q) {
    centre = t.At(a, b) * (Falling(a, a) * Falling(b, b));
    for (int i = a; i <= t.p; ++i)
      for (int j = b; j <= t.q; ++j) {
        if (i == a && j == b) continue;
        const gp_XYZ& c = t.At(i, j);
        const double w = Falling(i, a) * Falling(j, b) * std::pow(hu, i - a) * std::pow(hv, j - b);
        spread += gp_XYZ(std::fabs(c.X()), std::fabs(c.Y()), std::fabs(c.Z())) * w;
      }
  }
  range = {{centre.X() - spread.X(), centre.X() + spread.X()},
           {centre.Y() - spread.Y(), centre.Y() + spread.Y()},
           {centre.Z() - spread.Z(), centre.Z() + spread.Z()}};
}

Vec3<Gv> WithGradient(const Vec3<Iv>& v, const Vec3<Iv>& du, const Vec3<Iv>& dv) {
  return {{v.x, du.x, dv.x}, {v.y, du.y, dv.y}, {v.z, du.z, dv.z}};
}

Vec3<double> Of(const gp_XYZ& p) { return {p.X(), p.Y(), p.Z()}; }

// A rational span is the quotient of a polynomial numerator by a positive
// polynomial weight (the homogeneous form of its poles); a polynomial span
// has no weight. `box` holds the span's parameters.
struct Span {
  PolyPatch num;
  PolyPatch weight;  // the weight in the first coordinate
  bool rational = false;
  double u0 = 0.0, u1 = 0.0, v0 = 0.0, v1 = 0.0;
};

// The orders of the derivatives bounded, value first: (0,0) (1,0) (0,1)
// (2,0) (1,1) (0,2) (3,0) (2,1) (1,2) (0,3).
const int kOrders[10][2] = {{0, 0}, {1, 0}, {0, 1}, {2, 0}, {1, 1}, {0, 2}, {3, 0}, {2, 1}, {1, 2}, {0, 3}};

int OrderIndex(int a, int b) {
  for (int k = 0; k < 10; ++k)
    if (kOrders[k][0] == a && kOrders[k][1] == b) return k;
  return -1;
}

double Binomial(int n, int k) { return Factorial(n) / (Factorial(k) * Factorial(n - k)); }

Iv Of(double a) { return {a, a}; }
Vec3<Iv> Scale(const Iv& s, const Vec3<Iv>& a) { return {s * a.x, s * a.y, s * a.z}; }
Vec3<Iv> Minus(const Vec3<Iv>& a, const Vec3<Iv>& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3<Iv> Divided(const Vec3<Iv>& a, const Iv& w) { return {a.x / w, a.y / w, a.z / w}; }

// The derivatives of N / W from those of N and W, by Leibniz's rule on
// N = W S: S^(a,b) = (N^(a,b) - sum over (i,j) != (0,0) of C(a,i) C(b,j)
// W^(i,j) S^(a-i,b-j)) / W, lowest orders first. The weight's lower bound
// must be positive.
void Quotient(const Vec3<Iv> n[10], const Iv w[10], Vec3<Iv> s[10]) {
  for (int k = 0; k < 10; ++k) {
    const int a = kOrders[k][0], b = kOrders[k][1];
    Vec3<Iv> rest = n[k];
    for (int i = 0; i <= a; ++i)
      for (int j = 0; j <= b; ++j) {
        if (i == 0 && j == 0) continue;
        const Iv factor = (Binomial(a, i) * Binomial(b, j)) * w[OrderIndex(i, j)];
        rest = Minus(rest, Scale(factor, s[OrderIndex(a - i, b - j)]));
      }
    s[k] = Divided(rest, w[0]);
  }
}

// A piece of a span: its half widths, its derivatives of orders 1 to 3 at
// its centre and their boxes over it, in the order (1,0) (0,1) (2,0) (1,1)
// (0,2) (3,0) (2,1) (1,2) (0,3). `bounded` is false where a rational span's
// weight is not bounded away from 0 over the piece (its boxes are then
// unknown).
struct PieceDerivatives {
  double hu, hv;
  gp_XYZ at[9];
  Vec3<Iv> range[9];
  bool bounded = true;
};

Vec3<Iv> Point(const gp_XYZ& p) { return {{p.X(), p.X()}, {p.Y(), p.Y()}, {p.Z(), p.Z()}}; }

PieceDerivatives DerivativesOver(const Span& span, const Piece& p) {
  PieceDerivatives d;
  d.hu = 0.5 * (p.u1 - p.u0);
  d.hv = 0.5 * (p.v1 - p.v0);
  const double du = p.u0 + d.hu - span.num.uc, dv = p.v0 + d.hv - span.num.vc;
  const PolyPatch t = Shifted(span.num, du, dv);
  if (!span.rational) {
    for (int k = 1; k < 10; ++k)
      DerivativeRange(t, kOrders[k][0], kOrders[k][1], d.hu, d.hv, d.at[k - 1], d.range[k - 1]);
    return d;
  }
  const PolyPatch tw = Shifted(span.weight, du, dv);
  gp_XYZ nc[10], wc[10];
  Vec3<Iv> nr[10], wr[10];
  for (int k = 0; k < 10; ++k) {
    DerivativeRange(t, kOrders[k][0], kOrders[k][1], d.hu, d.hv, nc[k], nr[k]);
    DerivativeRange(tw, kOrders[k][0], kOrders[k][1], d.hu, d.hv, wc[k], wr[k]);
  }
  // The value's own spread (DerivativeRange leaves the constant term at the
  // centre and spreads the others).
  Vec3<Iv> centreN[10], sc[10], sr[10];
  Iv centreW[10], wIv[10];
  for (int k = 0; k < 10; ++k) {
    centreN[k] = Point(nc[k]);
    centreW[k] = Of(wc[k].X());
    wIv[k] = wr[k].x;
  }
  Quotient(centreN, centreW, sc);
  for (int k = 1; k < 10; ++k) d.at[k - 1] = gp_XYZ(sc[k].x.lo, sc[k].y.lo, sc[k].z.lo);
  if (!(wIv[0].lo > 0.0)) {
    d.bounded = false;
    for (int k = 1; k < 10; ++k) d.range[k - 1] = Point(d.at[k - 1]);
    return d;
  }
  Quotient(nr, wIv, sr);
  for (int k = 1; k < 10; ++k) d.range[k - 1] = sr[k];
  return d;
}

// The point of the span at (u, v).
gp_XYZ SpanValue(const Span& span, double u, double v) {
  const PolyPatch t = Shifted(span.num, u - span.num.uc, v - span.num.vc);
  if (!span.rational) return t.At(0, 0);
  const PolyPatch tw = Shifted(span.weight, u - span.weight.uc, v - span.weight.vc);
  return t.At(0, 0) / tw.At(0, 0).X();
}

// Su, Sv, Suu, Suv, Svv with their partial derivatives, over the piece or
// at its centre.
void FirstAndSecond(const PieceDerivatives& d, bool atCentre, Vec3<Gv> g[5]) {
  Vec3<Iv> r[9];
  for (int k = 0; k < 9; ++k) r[k] = atCentre ? Point(d.at[k]) : d.range[k];
  g[0] = WithGradient(r[0], r[2], r[3]);
  g[1] = WithGradient(r[1], r[3], r[4]);
  g[2] = WithGradient(r[2], r[5], r[6]);
  g[3] = WithGradient(r[3], r[6], r[7]);
  g[4] = WithGradient(r[4], r[7], r[8]);
}

// Whether the surface is regular at the centre of the piece: neither
// first derivative vanishes beside the other (at a pole, rounding leaves a
// vanishing one at the size of the other's last digits).
bool RegularAt(const PieceDerivatives& pd) {
  const double a = pd.at[0].Modulus(), b = pd.at[1].Modulus();
  return std::min(a, b) > kro_tol::kPoleRatio * std::max(a, b);
}

// The side's largest principal curvature at the centre of the piece
// (`centre`, kSingular where the surface is not regular) and an upper bound
// of it over the piece (`bound`, kSingular when none is found).
void BoundOverPiece(const PieceDerivatives& pd, double side, double& centre, double& bound, int* prefer = nullptr) {
  const double hu = pd.hu, hv = pd.hv;
  centre = bound = kSingular;
  if (prefer) *prefer = 0;
  const Vec3<double> d[5] = {Of(pd.at[0]), Of(pd.at[1]), Of(pd.at[2]), Of(pd.at[3]), Of(pd.at[4])};
  double sHc = 0.0, Qc = 0.0;
  if (!RegularAt(pd) || !ShapeTerms(d, side, sHc, Qc)) return;
  centre = sHc + Sqrt(Qc);
  if (!pd.bounded) return;

  Vec3<Gv> g[5];
  FirstAndSecond(pd, false, g);
  Gv sH, Q;
  if (!ShapeTerms(g, side, sH, Q)) return;
  // The mean and the half difference apart, each by the mean value theorem...
  const double qMax = Qc + Mag(Q.du) * hu + Mag(Q.dv) * hv;
  bound = sHc + Mag(sH.du) * hu + Mag(sH.dv) * hv + Sqrt(std::min(qMax, Q.v.hi));
  // ... or the curvature itself, where the principal curvatures stay apart.
  double byU = Mag(sH.du) * hu + Mag(Q.du) * hu, byV = Mag(sH.dv) * hv + Mag(Q.dv) * hv;
  if (Q.v.lo > 0.0) {
    const Gv k = sH + Sqrt(Q);
    const double viaK = centre + Mag(k.du) * hu + Mag(k.dv) * hv;
    if (viaK < bound) {
      bound = viaK;
      byU = Mag(k.du) * hu;
      byV = Mag(k.dv) * hv;
    }
  }
  bound = std::min(bound, sH.v.hi + Sqrt(Q.v.hi));
  // The parameter whose change loosens the bound most (1 u, 2 v, 0 both).
  if (prefer) *prefer = byU > 4.0 * byV ? 1 : byV > 4.0 * byU ? 2 : 0;
}

// The matrix side II - limit I, scaled by |Su x Sv|: negative semi-definite
// exactly where no principal curvature of the side exceeds `limit`.
template <class T>
bool FocalMatrix(const Vec3<T> d[5], double side, double limit, T m[3]) {
  const T E = Norm2(d[0]), F = Dot(d[0], d[1]), G = Norm2(d[1]);
  const Vec3<T> n = Cross(d[0], d[1]);
  const T D = Norm2(n);
  if (!Positive(D)) return false;
  const T W = Sqrt(D);
  m[0] = side * Dot(d[2], n) - limit * (W * E);
  m[1] = side * Dot(d[3], n) - limit * (W * F);
  m[2] = side * Dot(d[4], n) - limit * (W * G);
  return true;
}

double LargestEigenvalue(double a, double b, double c) {
  return 0.5 * (a + c) + std::sqrt(0.25 * (a - c) * (a - c) + b * b);
}

// Where the principal curvatures meet (an umbilic) the bound above grows
// like the piece, not like its square. This test does not: the matrix is
// its first-order Taylor polynomial at the centre, whose largest eigenvalue
// is convex and so largest at a corner, plus the drift of its derivatives
// over the piece. True when no principal curvature of the side exceeds
// `limit` anywhere on the piece.
bool NoCurvatureAbove(const PieceDerivatives& pd, double side, double limit) {
  if (!pd.bounded) return false;
  Vec3<Gv> g[5], c[5];
  FirstAndSecond(pd, false, g);
  FirstAndSecond(pd, true, c);
  Gv over[3], at[3];
  if (!FocalMatrix(g, side, limit, over) || !FocalMatrix(c, side, limit, at)) return false;
  auto mid = [](Iv x) { return 0.5 * (x.lo + x.hi); };
  // The spectral norm of the drift, by its Frobenius norm.
  auto drift = [&](Iv Gv::*part) {
    double sum = 0.0;
    for (int e = 0; e < 3; ++e) {
      const Iv box = over[e].*part;
      const double centreValue = mid(at[e].*part);
      const double r = std::max(std::fabs(box.lo - centreValue), std::fabs(box.hi - centreValue));
      sum += (e == 1 ? 2.0 : 1.0) * r * r;
    }
    return std::sqrt(sum);
  };
  double largest = -std::numeric_limits<double>::infinity();
  for (double su : {-1.0, 1.0})
    for (double sv : {-1.0, 1.0}) {
      double m[3];
      for (int e = 0; e < 3; ++e) m[e] = mid(at[e].v) + mid(at[e].du) * su * pd.hu + mid(at[e].dv) * sv * pd.hv;
      largest = std::max(largest, LargestEigenvalue(m[0], m[1], m[2]));
    }
  return largest + pd.hu * drift(&Gv::du) + pd.hv * drift(&Gv::dv) <= 0.0;
}

// The breaks of a spline's knots inside [a, b], with a and b; knots repeat
// by the period on a periodic spline.
std::vector<double> SpanBreaks(const TColStd_Array1OfReal& knots, bool periodic, double period, double a, double b) {
  std::vector<double> out{a, b};
  for (int i = knots.Lower(); i <= knots.Upper(); ++i) {
    double k = knots(i);
    if (periodic && period > 0.0) k -= period * std::ceil((k - a) / period);
    for (; k < b; k += period) {
      if (k > a) out.push_back(k);
      if (!periodic || period <= 0.0) break;
    }
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// Halves of a piece across its longer side in space, or its quarters when
// the sides are alike (or `prefer` says so); none when it is within the
// resolution. `at` gives the surface's points.
template <class At>
int SplitBox(const At& at, const Piece& p, double resolution, Piece out[4]) {
  const double um = 0.5 * (p.u0 + p.u1), vm = 0.5 * (p.v0 + p.v1);
  const gp_XYZ a = at(p.u0, p.v0), b = at(p.u1, p.v0), c = at(p.u0, p.v1), d = at(p.u1, p.v1);
  const gp_XYZ e = at(um, p.v0), f = at(um, p.v1), g = at(p.u0, vm), h = at(p.u1, vm);
  const double eu = std::max(std::max((b - a).Modulus(), (d - c).Modulus()), (h - g).Modulus());
  const double ev = std::max(std::max((c - a).Modulus(), (d - b).Modulus()), (f - e).Modulus());
  if (std::max(eu, ev) <= resolution) return 0;
  if ((p.prefer == 1 && eu > resolution) || (p.prefer == 0 && (eu > 2.0 * ev || ev <= resolution))) {
    out[0] = {p.u0, um, p.v0, p.v1, p.depth + 1, p.span, 0.0, 0};
    out[1] = {um, p.u1, p.v0, p.v1, p.depth + 1, p.span, 0.0, 0};
    return 2;
  }
  if (p.prefer == 2 || ev > 2.0 * eu || eu <= resolution) {
    out[0] = {p.u0, p.u1, p.v0, vm, p.depth + 1, p.span, 0.0, 0};
    out[1] = {p.u0, p.u1, vm, p.v1, p.depth + 1, p.span, 0.0, 0};
    return 2;
  }
  Quarter(p, out);
  return 4;
}

// Deepest halving of a piece by the search of the nodes.
const int kMaxNodeDepth = 48;

// Other surfaces: the pieces between the curvature breaks, each bounded by
// its 3 x 3 nodes' largest value plus their spread, are quartered while the
// bound may beat the best value found by more than the accuracy.
void NodeSearch(const FocalSurface& fs, double U0, double U1, double V0, double V1, double side, double resolution,
                BestNode& best) {
  std::vector<double> us{U0, U1}, vs{V0, V1};
  const int nu = fs.adaptor.NbUIntervals(GeomAbs_C2), nv = fs.adaptor.NbVIntervals(GeomAbs_C2);
  if (nu > 1) {
    TColStd_Array1OfReal t(1, nu + 1);
    fs.adaptor.UIntervals(t, GeomAbs_C2);
    for (int i = 2; i <= nu; ++i)
      if (t(i) > U0 && t(i) < U1) us.push_back(t(i));
  }
  if (nv > 1) {
    TColStd_Array1OfReal t(1, nv + 1);
    fs.adaptor.VIntervals(t, GeomAbs_C2);
    for (int i = 2; i <= nv; ++i)
      if (t(i) > V0 && t(i) < V1) vs.push_back(t(i));
  }
  std::sort(us.begin(), us.end());
  std::sort(vs.begin(), vs.end());
  std::vector<Piece> stack;
  for (size_t i = 0; i + 1 < us.size(); ++i)
    for (size_t j = 0; j + 1 < vs.size(); ++j) stack.push_back({us[i], us[i + 1], vs[j], vs[j + 1], 0, 0, 0.0, 0});

  while (!stack.empty()) {
    const Piece p = stack.back();
    stack.pop_back();
    double hi = kNoCurvature, lo = std::numeric_limits<double>::infinity();
    bool singular = false;
    for (int i = 0; i <= 2; ++i) {
      for (int j = 0; j <= 2; ++j) {
        const double U = p.u0 + (p.u1 - p.u0) * 0.5 * i, V = p.v0 + (p.v1 - p.v0) * 0.5 * j;
        const double k = SideCurvature(fs, U, V, side);
        if (k == kSingular || k == kNoCurvature) {
          singular = true;
          continue;
        }
        lo = std::min(lo, k);
        hi = std::max(hi, k);
        best.Offer(k, U, V, p);
      }
    }
    const double accuracy = resolution * best.k * best.k;
    const double bound = hi == kNoCurvature ? kSingular : hi + (hi - lo);
    if (!singular && bound <= best.k + accuracy) continue;
    if (p.depth >= kMaxNodeDepth) continue;
    Piece parts[4];
    const int n = SplitBox([&](double U, double V) { return fs.occt->Value(U, V).XYZ(); }, p, resolution, parts);
    for (int k = 0; k < n; ++k) stack.push_back(parts[k]);
  }
}

// ---- The spans of a surface
//
// Splines, and the sweeps of lines, conics and splines (tabulated cylinders
// and surfaces of revolution), are rational patches piece by piece: their
// spans are made here in homogeneous form, each coordinate a polynomial of
// the span.

// A spline with the homogeneous poles (w P) and one with the weights (w, 0,
// 0), both polynomial, over the same knots: numerator and weight.
struct HomogeneousSurface {
  Handle(Geom_Surface) num, weight;
  int p = 0, q = 0;
  bool rational = false;
};

// The degrees and rationality of a B-spline or Bezier surface; a polynomial
// one is its own numerator (false, nothing more to make). A rational one
// gets its homogeneous poles (w P) and its weights (w, 0, 0).
template <class Surface>
bool HomogeneousPoles(const Handle(Surface)& s, HomogeneousSurface& h, TColgp_Array2OfPnt& poles,
                      TColgp_Array2OfPnt& weights) {
  h.p = s->UDegree();
  h.q = s->VDegree();
  h.rational = s->IsURational() || s->IsVRational();
  if (!h.rational) {
    h.num = s;
    return false;
  }
  poles.Resize(1, s->NbUPoles(), 1, s->NbVPoles(), false);
  weights.Resize(1, s->NbUPoles(), 1, s->NbVPoles(), false);
  for (int i = 1; i <= s->NbUPoles(); ++i)
    for (int j = 1; j <= s->NbVPoles(); ++j) {
      const double w = s->Weight(i, j);
      poles(i, j) = gp_Pnt(s->Pole(i, j).XYZ() * w);
      weights(i, j) = gp_Pnt(w, 0.0, 0.0);
    }
  return true;
}

bool HomogeneousOf(const Handle(Geom_Surface)& s, HomogeneousSurface& h) {
  if (Handle(Geom_BSplineSurface) bs = Handle(Geom_BSplineSurface)::DownCast(s)) {
    TColgp_Array2OfPnt poles, weights;
    if (!HomogeneousPoles(bs, h, poles, weights)) return true;
    TColStd_Array1OfReal uk(1, bs->NbUKnots()), vk(1, bs->NbVKnots());
    TColStd_Array1OfInteger um(1, bs->NbUKnots()), vm(1, bs->NbVKnots());
    bs->UKnots(uk);
    bs->VKnots(vk);
    bs->UMultiplicities(um);
    bs->VMultiplicities(vm);
    h.num = new Geom_BSplineSurface(poles, uk, vk, um, vm, h.p, h.q, bs->IsUPeriodic(), bs->IsVPeriodic());
    h.weight = new Geom_BSplineSurface(weights, uk, vk, um, vm, h.p, h.q, bs->IsUPeriodic(), bs->IsVPeriodic());
    return true;
  }
  if (Handle(Geom_BezierSurface) bz = Handle(Geom_BezierSurface)::DownCast(s)) {
    TColgp_Array2OfPnt poles, weights;
    if (!HomogeneousPoles(bz, h, poles, weights)) return true;
    h.num = new Geom_BezierSurface(poles);
    h.weight = new Geom_BezierSurface(weights);
    return true;
  }
  return false;
}

// A curve over [a, b] as an exact spline (lines, conics, Bezier and
// B-spline curves; false for others), with the range of its own parameter
// that the piece [a, b] takes. Conics take a parameter of their own; the
// curvatures of the sweeps below depend on the points reached, not on it.
bool SplineOf(Handle(Geom_Curve) c, double a, double b, Handle(Geom_BSplineCurve)& out, double& t0, double& t1) {
  while (Handle(Geom_TrimmedCurve) t = Handle(Geom_TrimmedCurve)::DownCast(c)) c = t->BasisCurve();
  if (!std::isfinite(a) || !std::isfinite(b) || !(a < b)) return false;
  if (Handle(Geom_BSplineCurve) bs = Handle(Geom_BSplineCurve)::DownCast(c)) {
    out = bs;
    t0 = a;
    t1 = b;
    return true;
  }
  if (!c->IsKind(STANDARD_TYPE(Geom_Line)) && !c->IsKind(STANDARD_TYPE(Geom_Conic)) &&
      !c->IsKind(STANDARD_TYPE(Geom_BezierCurve)))
    return false;
  if (c->IsKind(STANDARD_TYPE(Geom_BezierCurve))) {
    out = GeomConvert::CurveToBSplineCurve(c);
    t0 = a;
    t1 = b;
    return !out.IsNull();
  }
  out = GeomConvert::CurveToBSplineCurve(new Geom_TrimmedCurve(c, a, b));
  if (out.IsNull()) return false;
  t0 = out->FirstParameter();
  t1 = out->LastParameter();
  return true;
}

// The homogeneous Taylor coefficients of a spline curve at t, up to its
// degree: numerator (w P) and weight.
void CurveTaylor(const Handle(Geom_BSplineCurve)& c, double t, std::vector<gp_XYZ>& num, std::vector<double>& weight) {
  const int p = c->Degree();
  num.assign(p + 1, gp_XYZ(0.0, 0.0, 0.0));
  weight.assign(p + 1, 0.0);
  if (!c->IsRational()) {
    for (int i = 0; i <= p; ++i) num[i] = (i == 0 ? c->Value(t).XYZ() : c->DN(t, i).XYZ()) / Factorial(i);
    weight[0] = 1.0;
    return;
  }
  TColgp_Array1OfPnt poles(1, c->NbPoles()), ws(1, c->NbPoles());
  for (int i = 1; i <= c->NbPoles(); ++i) {
    poles(i) = gp_Pnt(c->Pole(i).XYZ() * c->Weight(i));
    ws(i) = gp_Pnt(c->Weight(i), 0.0, 0.0);
  }
  TColStd_Array1OfReal k(1, c->NbKnots());
  TColStd_Array1OfInteger m(1, c->NbKnots());
  c->Knots(k);
  c->Multiplicities(m);
  Handle(Geom_BSplineCurve) n = new Geom_BSplineCurve(poles, k, m, p, c->IsPeriodic());
  Handle(Geom_BSplineCurve) w = new Geom_BSplineCurve(ws, k, m, p, c->IsPeriodic());
  for (int i = 0; i <= p; ++i) {
    num[i] = (i == 0 ? n->Value(t).XYZ() : n->DN(t, i).XYZ()) / Factorial(i);
    weight[i] = (i == 0 ? w->Value(t).X() : w->DN(t, i).X()) / Factorial(i);
  }
}

std::vector<double> CurveBreaks(const Handle(Geom_BSplineCurve)& c, double a, double b) {
  TColStd_Array1OfReal k(1, c->NbKnots());
  c->Knots(k);
  return SpanBreaks(k, c->IsPeriodic(), c->IsPeriodic() ? c->Period() : 0.0, a, b);
}

Span EmptySpan(int p, int q, double uc, double vc, bool rational) {
  Span s;
  for (PolyPatch* t : {&s.num, &s.weight}) {
    t->p = p;
    t->q = q;
    t->uc = uc;
    t->vc = vc;
    t->c.assign((p + 1) * (q + 1), gp_XYZ(0.0, 0.0, 0.0));
  }
  s.rational = rational;
  return s;
}

// The width along the sweep given to the spans of a tabulated cylinder or
// a surface of revolution, as a share of the resolution: their curvatures
// do not change along it, so the pieces are split across it only.
const double kSweepWidthShare = 0.1;

// A tabulated cylinder C(u) + v D: over the directrix's spans, linear in v.
bool ExtrusionSpans(const Handle(Geom_SurfaceOfLinearExtrusion)& s, double U0, double U1, double resolution,
                    std::vector<Span>& spans) {
  Handle(Geom_BSplineCurve) c;
  double t0 = 0.0, t1 = 0.0;
  if (!SplineOf(s->BasisCurve(), U0, U1, c, t0, t1)) return false;
  const gp_XYZ D = s->Direction().XYZ();
  const double width = kSweepWidthShare * resolution;
  const std::vector<double> ts = CurveBreaks(c, t0, t1);
  const int p = c->Degree();
  for (size_t i = 0; i + 1 < ts.size(); ++i) {
    const double tc = 0.5 * (ts[i] + ts[i + 1]), vc = 0.5 * width;
    std::vector<gp_XYZ> q;
    std::vector<double> w;
    CurveTaylor(c, tc, q, w);
    Span span = EmptySpan(p, 1, tc, vc, c->IsRational());
    for (int k = 0; k <= p; ++k) {
      span.num.At(k, 0) = q[k] + D * (vc * w[k]);
      span.num.At(k, 1) = D * w[k];
      span.weight.At(k, 0) = gp_XYZ(w[k], 0.0, 0.0);
    }
    span.u0 = ts[i];
    span.u1 = ts[i + 1];
    span.v0 = 0.0;
    span.v1 = width;
    spans.push_back(span);
  }
  return true;
}

// A surface of revolution: the profile C(V) turned by the rational
// quadratic arc of a quarter turn, (cos, sin) = (c(t), s(t)) / w(t), over a
// small angle from the profile's own meridian (the curvatures do not change
// along the parallels).
bool RevolutionSpans(const Handle(Geom_SurfaceOfRevolution)& s, double V0, double V1, double resolution,
                     std::vector<Span>& spans) {
  Handle(Geom_BSplineCurve) c;
  double t0 = 0.0, t1 = 0.0;
  if (!SplineOf(s->BasisCurve(), V0, V1, c, t0, t1)) return false;
  const gp_XYZ O = s->Axis().Location().XYZ(), a = s->Axis().Direction().XYZ();
  // The widest reach from the axis, by the poles' hull.
  double reach = 0.0;
  for (int i = 1; i <= c->NbPoles(); ++i) {
    const gp_XYZ r = c->Pole(i).XYZ() - O;
    reach = std::max(reach, (r - a * r.Dot(a)).Modulus());
  }
  const double r2 = std::sqrt(2.0);
  // Power coefficients of c, s and w in t.
  const double cc[3] = {1.0, r2 - 2.0, 1.0 - r2}, sc[3] = {0.0, r2, 1.0 - r2}, wc[3] = {1.0, r2 - 2.0, 2.0 - r2};
  const double width = std::min(1.0, kSweepWidthShare * resolution / (reach + resolution));
  const double tc = 0.5 * width;
  auto taylor = [tc](const double k[3], double out[3]) {
    out[0] = k[0] + k[1] * tc + k[2] * tc * tc;
    out[1] = k[1] + 2.0 * k[2] * tc;
    out[2] = k[2];
  };
  double ct[3], st[3], wt[3];
  taylor(cc, ct);
  taylor(sc, st);
  taylor(wc, wt);
  const std::vector<double> vs = CurveBreaks(c, t0, t1);
  const int q = c->Degree();
  for (size_t j = 0; j + 1 < vs.size(); ++j) {
    const double vc = 0.5 * (vs[j] + vs[j + 1]);
    std::vector<gp_XYZ> Q;
    std::vector<double> w;
    CurveTaylor(c, vc, Q, w);
    Span span = EmptySpan(2, q, tc, vc, true);
    for (int l = 0; l <= q; ++l) {
      const gp_XYZ P = Q[l] - O * w[l];
      const gp_XYZ axial = a * P.Dot(a), perp = P - axial, cross = a.Crossed(P);
      for (int i = 0; i <= 2; ++i) {
        span.num.At(i, l) = (O * w[l] + axial) * wt[i] + perp * ct[i] + cross * st[i];
        span.weight.At(i, l) = gp_XYZ(wt[i] * w[l], 0.0, 0.0);
      }
    }
    span.u0 = 0.0;
    span.u1 = width;
    span.v0 = vs[j];
    span.v1 = vs[j + 1];
    spans.push_back(span);
  }
  return true;
}

// The spans of the surface over the OCCT box: false for the kinds that are
// not rational piece by piece.
bool SurfaceSpans(const FocalSurface& fs, double U0, double U1, double V0, double V1, std::vector<Span>& spans,
                  bool& ownParameters) {
  ownParameters = false;
  Handle(Geom_Surface) s = fs.occt;
  while (Handle(Geom_RectangularTrimmedSurface) t = Handle(Geom_RectangularTrimmedSurface)::DownCast(s))
    s = t->BasisSurface();
  if (Handle(Geom_SurfaceOfLinearExtrusion) e = Handle(Geom_SurfaceOfLinearExtrusion)::DownCast(s))
    return ExtrusionSpans(e, U0, U1, fs.resolution, spans);
  if (Handle(Geom_SurfaceOfRevolution) r = Handle(Geom_SurfaceOfRevolution)::DownCast(s))
    return RevolutionSpans(r, V0, V1, fs.resolution, spans);
  HomogeneousSurface h;
  if (!HomogeneousOf(s, h)) return false;
  ownParameters = true;
  std::vector<double> us{U0, U1}, vs{V0, V1};
  if (Handle(Geom_BSplineSurface) bs = Handle(Geom_BSplineSurface)::DownCast(s)) {
    us = SpanBreaks(bs->UKnots(), bs->IsUPeriodic(), bs->IsUPeriodic() ? bs->UPeriod() : 0.0, U0, U1);
    vs = SpanBreaks(bs->VKnots(), bs->IsVPeriodic(), bs->IsVPeriodic() ? bs->VPeriod() : 0.0, V0, V1);
  }
  for (size_t i = 0; i + 1 < us.size(); ++i)
    for (size_t j = 0; j + 1 < vs.size(); ++j) {
      const double uc = 0.5 * (us[i] + us[i + 1]), vc = 0.5 * (vs[j] + vs[j + 1]);
      Span span;
      span.num = SpanPatch(h.num, h.p, h.q, uc, vc);
      span.rational = h.rational;
      if (h.rational) span.weight = SpanPatch(h.weight, h.p, h.q, uc, vc);
      span.u0 = us[i];
      span.u1 = us[i + 1];
      span.v0 = vs[j];
      span.v1 = vs[j + 1];
      spans.push_back(span);
    }
  return true;
}

// ---- Sides that do not bend
//
// Where the side's largest curvature is 0 (a cylinder's rulings, a flat
// stretch), its bound over a piece never settles under the limit by
// interval arithmetic alone. The second fundamental form times W^4 |n| is
// a polynomial of the homogeneous form H = (N, W):
// S_ij . (S_u x S_v) W^4 = -det[H, H_u, H_v, H_ij], exactly 0 where the
// surface has no bend, and so bounded tightly over a piece.

// A polynomial in (du, dv) about a span's centre, coefficient (i, j) of
// du^i dv^j.
struct Poly2 {
  int p = 0, q = 0;
  std::vector<double> c;
  double& At(int i, int j) { return c[i * (q + 1) + j]; }
  double At(int i, int j) const { return c[i * (q + 1) + j]; }
};

Poly2 Zero2(int p, int q) {
  Poly2 r;
  r.p = p;
  r.q = q;
  r.c.assign((p + 1) * (q + 1), 0.0);
  return r;
}

Poly2 Times(const Poly2& a, const Poly2& b) {
  Poly2 r = Zero2(a.p + b.p, a.q + b.q);
  for (int i = 0; i <= a.p; ++i)
    for (int j = 0; j <= a.q; ++j) {
      const double x = a.At(i, j);
      if (x == 0.0) continue;
      for (int k = 0; k <= b.p; ++k)
        for (int l = 0; l <= b.q; ++l) r.At(i + k, j + l) += x * b.At(k, l);
    }
  return r;
}

Poly2 Plus(const Poly2& a, const Poly2& b, double s = 1.0) {
  Poly2 r = Zero2(std::max(a.p, b.p), std::max(a.q, b.q));
  for (int i = 0; i <= a.p; ++i)
    for (int j = 0; j <= a.q; ++j) r.At(i, j) += a.At(i, j);
  for (int i = 0; i <= b.p; ++i)
    for (int j = 0; j <= b.q; ++j) r.At(i, j) += s * b.At(i, j);
  return r;
}

Poly2 Derived(const Poly2& a, int du, int dv) {
  Poly2 r = a;
  for (int n = 0; n < du; ++n) {
    Poly2 d = Zero2(std::max(0, r.p - 1), r.q);
    for (int i = 1; i <= r.p; ++i)
      for (int j = 0; j <= r.q; ++j) d.At(i - 1, j) = i * r.At(i, j);
    if (r.p == 0) d = Zero2(0, r.q);
    r = d;
  }
  for (int n = 0; n < dv; ++n) {
    Poly2 d = Zero2(r.p, std::max(0, r.q - 1));
    for (int i = 0; i <= r.p; ++i)
      for (int j = 1; j <= r.q; ++j) d.At(i, j - 1) = j * r.At(i, j);
    if (r.q == 0) d = Zero2(r.p, 0);
    r = d;
  }
  return r;
}

// The range of the polynomial over |du - su| <= hu, |dv - sv| <= hv.
Iv RangeOver(const Poly2& a, double su, double sv, double hu, double hv) {
  Poly2 b = a;
  for (int j = 0; j <= b.q; ++j)
    for (int k = 0; k < b.p; ++k)
      for (int i = b.p - 1; i >= k; --i) b.At(i, j) += su * b.At(i + 1, j);
  for (int i = 0; i <= b.p; ++i)
    for (int k = 0; k < b.q; ++k)
      for (int j = b.q - 1; j >= k; --j) b.At(i, j) += sv * b.At(i, j + 1);
  double spread = 0.0;
  for (int i = 0; i <= b.p; ++i)
    for (int j = 0; j <= b.q; ++j)
      if (i + j > 0) spread += std::fabs(b.At(i, j)) * std::pow(hu, i) * std::pow(hv, j);
  return {b.At(0, 0) - spread, b.At(0, 0) + spread};
}

// det[a, b, c, d] of four columns of four polynomials each, by Laplace's
// expansion on the first two.
Poly2 Det4(const Poly2 a[4], const Poly2 b[4], const Poly2 c[4], const Poly2 d[4]) {
  static const int kPairs[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
  static const double kSigns[6] = {1.0, -1.0, 1.0, 1.0, -1.0, 1.0};
  Poly2 r = Zero2(0, 0);
  for (int k = 0; k < 6; ++k) {
    const int i = kPairs[k][0], j = kPairs[k][1];
    const int m = kPairs[5 - k][0], n = kPairs[5 - k][1];
    const Poly2 top = Plus(Times(a[i], b[j]), Times(a[j], b[i]), -1.0);
    const Poly2 bottom = Plus(Times(c[m], d[n]), Times(c[n], d[m]), -1.0);
    r = Plus(r, Times(top, bottom), kSigns[k]);
  }
  return r;
}

// W^4 S_ij . (S_u x S_v) for (ij) = (uu), (uv), (vv), and W, about the
// span's centre.
struct BendPolys {
  Poly2 form[3];
  Poly2 weight;
};

BendPolys BendOf(const Span& span) {
  const int p = span.num.p, q = span.num.q;
  Poly2 h[4];
  for (int k = 0; k < 4; ++k) h[k] = Zero2(p, q);
  for (int i = 0; i <= p; ++i)
    for (int j = 0; j <= q; ++j) {
      const gp_XYZ& n = span.num.At(i, j);
      h[0].At(i, j) = n.X();
      h[1].At(i, j) = n.Y();
      h[2].At(i, j) = n.Z();
      h[3].At(i, j) = span.rational ? span.weight.At(i, j).X() : (i + j == 0 ? 1.0 : 0.0);
    }
  Poly2 hu[4], hv[4], huu[4], huv[4], hvv[4];
  for (int k = 0; k < 4; ++k) {
    hu[k] = Derived(h[k], 1, 0);
    hv[k] = Derived(h[k], 0, 1);
    huu[k] = Derived(h[k], 2, 0);
    huv[k] = Derived(h[k], 1, 1);
    hvv[k] = Derived(h[k], 0, 2);
  }
  BendPolys b;
  const Poly2* second[3] = {huu, huv, hvv};
  for (int e = 0; e < 3; ++e) {
    b.form[e] = Det4(h, hu, hv, second[e]);
    for (double& x : b.form[e].c) x = -x;
  }
  b.weight = h[3];
  return b;
}

// True when no principal curvature of the side exceeds `limit` on the
// piece, by the matrix side II - limit I scaled by |n| (n = S_u x S_v) with
// its form from the polynomials above: negative semi-definite when both
// diagonal entries are at most 0 and the off-diagonal one's square at most
// their product.
bool BendsNoMoreThan(const Span& span, const BendPolys& bend, const PieceDerivatives& pd, const Piece& p,
                     double side, double limit) {
  if (!pd.bounded) return false;
  const double su = p.u0 + pd.hu - span.num.uc, sv = p.v0 + pd.hv - span.num.vc;
  const Iv w = RangeOver(bend.weight, su, sv, pd.hu, pd.hv);
  if (!(w.lo > 0.0)) return false;
  const Iv w4 = Sqr(Sqr(w));
  Vec3<Gv> g[5];
  FirstAndSecond(pd, false, g);
  const Vec3<Iv> a{g[0].x.v, g[0].y.v, g[0].z.v}, b{g[1].x.v, g[1].y.v, g[1].z.v};
  const Iv E = Norm2(a), F = Dot(a, b), G = Norm2(b);
  const Iv n = Sqrt(Norm2(Cross(a, b)));
  const Iv first[3] = {E, F, G};
  Iv m[3];
  for (int e = 0; e < 3; ++e)
    m[e] = side * (RangeOver(bend.form[e], su, sv, pd.hu, pd.hv) / w4) - limit * (n * first[e]);
  return m[0].hi <= 0.0 && m[2].hi <= 0.0 && Sqr(Mag(m[1])) <= m[0].hi * m[2].hi;
}

// ---- The certified search

// Halvings of a span that show it regular before it counts as touching a
// pole.
const int kRegularDepth = 6;

// True when the normal Su x Sv keeps away from zero over the span: each
// piece is quartered until its normal at the centre is longer than its
// change over the piece, or its box keeps away from zero. A span where some piece still cannot tell at
// 1 / 2^kRegularDepth of the span's size holds a pole or a collapsed
// border, around which the derivatives bound the curvature too loosely to
// decide.
bool RegularSpan(const Span& span, const Piece& whole) {
  std::vector<Piece> stack{whole};
  while (!stack.empty()) {
    const Piece p = stack.back();
    stack.pop_back();
    const PieceDerivatives d = DerivativesOver(span, p);
    if (!d.bounded) {
      if (p.depth - whole.depth >= kRegularDepth) return false;
      Piece quarters[4];
      Quarter(p, quarters);
      for (const Piece& q : quarters) stack.push_back(q);
      continue;
    }
    Vec3<Gv> g[5];
    FirstAndSecond(d, false, g);
    const Vec3<Gv> n = Cross(g[0], g[1]);
    const gp_XYZ nc = d.at[0].Crossed(d.at[1]);
    const double change[3] = {Mag(n.x.du) * d.hu + Mag(n.x.dv) * d.hv, Mag(n.y.du) * d.hu + Mag(n.y.dv) * d.hv,
                              Mag(n.z.du) * d.hu + Mag(n.z.dv) * d.hv};
    if (nc.Modulus() > std::sqrt(Sqr(change[0]) + Sqr(change[1]) + Sqr(change[2])) || Positive(Norm2(n))) continue;
    if (p.depth - whole.depth >= kRegularDepth) return false;
    Piece quarters[4];
    Quarter(p, quarters);
    for (const Piece& q : quarters) stack.push_back(q);
  }
  return true;
}


int Split(const Span& span, const Piece& p, double resolution, Piece out[4]) {
  return SplitBox([&](double u, double v) { return SpanValue(span, u, v); }, p, resolution, out);
}

// Pieces a search may bound before it answers with what it holds, and
// the deepest halving of a span.
const int kMostPieces = 200000;
const int kMostSplits = 64;

// Branch and bound over the spans, the piece of the largest bound first.
// A piece is settled once its bound is within the accuracy the resolution
// asks of the centre's distance (resolution x k^2) of the best value found
// (each centre is a value of the surface), or once the matrix test shows
// nothing above that. A piece whose derivatives give no bound (it touches
// a pole or a collapsed border) is split down to the resolution, where it
// counts by its centre: a pole sets no threshold. Should the work run out
// with pieces open, the largest bound left is the answer (conservative):
// `open` is that bound, kNoCurvature when every piece settled.
//
// With a `decide` limit (not kNoCurvature) the search only answers whether
// any side curvature exceeds it: it stops at the first centre above it
// (`best` then holds that value) and settles a piece once the piece's bound
// or its matrix test keeps it at or below the limit.
void CertifiedSearch(const FocalSurface& fs, const std::vector<Span>& spans, bool ownParameters, double U0, double U1,
                     double V0, double V1, double side, double resolution, BestNode& best, int& bestSpan,
                     double& open, double decide = kNoCurvature) {
  const bool deciding = decide != kNoCurvature;
  open = kNoCurvature;
  auto lower = [](const Piece& a, const Piece& b) { return a.bound < b.bound; };
  std::priority_queue<Piece, std::vector<Piece>, decltype(lower)> queue(lower);
  std::vector<BendPolys> bends;
  for (const Span& span : spans) bends.push_back(BendOf(span));
  auto consider = [&](Piece p) {
    double centre = kSingular;
    BoundOverPiece(DerivativesOver(spans[p.span], p), side, centre, p.bound, &p.prefer);
    if (std::isnan(p.bound)) p.bound = kSingular;
    const double k0 = best.k;
    best.Offer(centre, 0.5 * (p.u0 + p.u1), 0.5 * (p.v0 + p.v1), p);
    if (best.k != k0) bestSpan = p.span;
    queue.push(p);
  };
  bool nodesOfAll = false;
  for (size_t i = 0; i < spans.size(); ++i) {
    const Piece whole{spans[i].u0, spans[i].u1, spans[i].v0, spans[i].v1, 0, static_cast<int>(i), 0.0, 0};
    if (RegularSpan(spans[i], whole)) {
      consider(whole);
    } else if (ownParameters) {
      const double k0 = best.k;
      NodeSearch(fs, whole.u0, whole.u1, whole.v0, whole.v1, side, resolution, best);
      if (best.k != k0) bestSpan = -1;
    } else {
      nodesOfAll = true;
    }
  }
  if (nodesOfAll) {
    const double k0 = best.k;
    NodeSearch(fs, U0, U1, V0, V1, side, resolution, best);
    if (best.k != k0) bestSpan = -1;
  }
  int work = 0;
  while (!queue.empty()) {
    if (deciding && best.found && best.k > decide) break;
    const Piece p = queue.top();
    queue.pop();
    const double limit = deciding ? decide : best.k + resolution * best.k * best.k;
    if (p.bound <= limit) break;
    if (++work > kMostPieces) {
      open = p.bound;
      break;
    }
    if (p.bound != kSingular) {
      const PieceDerivatives pd = DerivativesOver(spans[p.span], p);
      if (NoCurvatureAbove(pd, side, limit) || BendsNoMoreThan(spans[p.span], bends[p.span], pd, p, side, limit))
        continue;
    }
    Piece parts[4];
    const int n = p.depth >= kMostSplits ? 0 : Split(spans[p.span], p, resolution, parts);
    if (n == 0) {
      // Too small to split: a bounded piece larger than the resolution
      // (the depth ran out) answers by its bound.
      if (p.depth >= kMostSplits && p.bound != kSingular) open = std::max(open, p.bound);
      continue;
    }
    for (int k = 0; k < n; ++k) consider(parts[k]);
  }
}

// The side curvature of a span at (u, v) (kSingular where it is not
// regular).
double SpanCurvature(const Span& span, double u, double v, double side) {
  const PieceDerivatives d = DerivativesOver(span, {u, u, v, v, 0, 0, 0.0, 0});
  const Vec3<double> g[5] = {Of(d.at[0]), Of(d.at[1]), Of(d.at[2]), Of(d.at[3]), Of(d.at[4])};
  double sH = 0.0, Q = 0.0;
  if (!RegularAt(d) || !ShapeTerms(g, side, sH, Q)) return kSingular;
  return sH + Sqrt(Q);
}

// The largest side curvature over the box: the certified search on the
// surfaces made of rational spans, a search of the nodes on others; then a
// climb from the best node to the largest curvature near it.
double FreeformBound(const FocalSurface& fs, double U0, double U1, double V0, double V1, double side,
                     double resolution) {
  BestNode best{fs.floor};
  std::vector<Span> spans;
  bool ownParameters = false;
  if (SurfaceSpans(fs, U0, U1, V0, V1, spans, ownParameters)) {
    int bestSpan = -1;
    double open = kNoCurvature;
    CertifiedSearch(fs, spans, ownParameters, U0, U1, V0, V1, side, resolution, best, bestSpan, open);
    if (open == kSingular) return 1.0 / resolution;
    if (best.found && bestSpan >= 0) {
      // Compass climb inside the best node's span.
      const Span& span = spans[bestSpan];
      const double stop = kro_tol::kCurvatureClimbShare * best.size;
      for (double h = best.h; h > stop;) {
        bool moved = false;
        for (int dir = 0; dir < 8; ++dir) {
          const double a = dir * KROPI / 4.0;
          const double U = std::min(span.u1, std::max(span.u0, best.u + h * std::cos(a)));
          const double V = std::min(span.v1, std::max(span.v0, best.v + h * std::sin(a)));
          const double k = SpanCurvature(span, U, V, side);
          if (k != kSingular && k > best.k) {
            best.k = k;
            best.u = U;
            best.v = V;
            moved = true;
          }
        }
        if (!moved) h *= 0.5;
      }
    }
    if (open != kNoCurvature && open > best.k) return open;
    if (!best.found) return kNoCurvature;
    if (bestSpan >= 0) return best.k;
  } else {
    NodeSearch(fs, U0, U1, V0, V1, side, resolution, best);
  }
  if (!best.found) return kNoCurvature;
  // Compass climb from the best node, inside the box.
  const double stop = kro_tol::kCurvatureClimbShare * best.size;
  for (double h = best.h; h > stop;) {
    bool moved = false;
    for (int dir = 0; dir < 8; ++dir) {
      const double a = dir * KROPI / 4.0;
      const double U = std::min(U1, std::max(U0, best.u + h * std::cos(a)));
      const double V = std::min(V1, std::max(V0, best.v + h * std::sin(a)));
      const double k = SideCurvature(fs, U, V, side);
      if (k != kSingular && k > best.k) {
        best.k = k;
        best.u = U;
        best.v = V;
        moved = true;
      }
    }
    if (!moved) h *= 0.5;
  }
  return best.k;
}

// Whether no side curvature over the box exceeds `limit`, certified: false
// when some point's curvature does, when a pole or an apex lies in the box,
// or when the search cannot tell (conservative). Surfaces without rational
// spans take the full bound.
bool FreeformNotAbove(const FocalSurface& fs, double U0, double U1, double V0, double V1, double side, double limit,
                      double resolution) {
  std::vector<Span> spans;
  bool ownParameters = false;
  if (!SurfaceSpans(fs, U0, U1, V0, V1, spans, ownParameters)) {
    const double k = FreeformBound(fs, U0, U1, V0, V1, side, resolution);
    return k != kSingular && !(k > limit);
  }
  BestNode best{fs.floor};
  int bestSpan = -1;
  double open = kNoCurvature;
  CertifiedSearch(fs, spans, ownParameters, U0, U1, V0, V1, side, resolution, best, bestSpan, open, limit);
  if (open == kSingular || (open != kNoCurvature && open > limit)) return false;
  return !(best.found && best.k > limit);
}

// The limits' box in the OCCT surface's own parameters, low to high.
void OCCTBox(const FocalSurface& fs, const KROSurLimits& limits, double& U0, double& U1, double& V0, double& V1) {
  double u0, u1, v0, v1;
  limits.GetExtremities(u0, u1, v0, v1);
  fs.map.ToOCCT(u0, v0, U0, V0);
  fs.map.ToOCCT(u1, v1, U1, V1);
  if (U0 > U1) std::swap(U0, U1);
  if (V0 > V1) std::swap(V0, V1);
}

}  // namespace

int KROLocalOffsetLimit(const KROSurface* surface, double u, double v, int side, double& threshold) {
  threshold = 0.0;
  FocalSurface fs;
  if (!surface || !fs.Load(surface)) return kOffsetLimitNone;
  const double s = side == 1 ? 1.0 : -1.0;
  double U, V;
  fs.map.ToOCCT(u, v, U, V);
  const double k = KROOCCTCall("offset limit", [&] { return SideCurvature(fs, U, V, s * fs.sign); });
  if (k == kSingular || k == kNoCurvature) return kOffsetLimitSingular;
  if (k <= fs.floor) return kOffsetLimitNone;
  threshold = s / k;
  return kOffsetLimitFocal;
}

int KROOffsetThreshold(const KROSurface* surface, const KROSurLimits& limits, int side, double resolution,
                       double& threshold) {
  threshold = 0.0;
  // An offset has the focal points of its base, on the same normal: its
  // threshold is the base's less its own value.
  if (surface && surface->IsATypeOf(KROTypeOffsetSurface)) {
    const KROOffsetSurface* o = static_cast<const KROOffsetSurface*>(surface);
    if (const KROSurface* base = o->GetBaseSurface()) {
      double t = 0.0;
      if (!KROOffsetThreshold(base, limits, side, resolution, t)) return 0;
      threshold = t - o->GetOffsetValue();
      // Already at the base's centre (an offset made at its collapse).
      if ((side == 1) != (threshold > 0.0)) threshold = 0.0;
      return 1;
    }
  }
  FocalSurface fs;
  if (!surface || !fs.Load(surface)) return 0;
  const double s = side == 1 ? 1.0 : -1.0;
  double U0, U1, V0, V1;
  OCCTBox(fs, limits, U0, U1, V0, V1);
  const double k = KROOCCTCall("offset threshold", [&] {
    double best = kNoCurvature;
    if (!ElementaryBound(fs, U0, U1, V0, V1, s * fs.sign, best))
      best = FreeformBound(fs, U0, U1, V0, V1, s * fs.sign, resolution);
    return best;
  });
  if (k == kSingular) return 1;
  if (k == kNoCurvature || k <= fs.floor) return 0;
  threshold = s / k;
  return 1;
}

bool KROOffsetPastLimit(const KROSurface* surface, const KROSurLimits& limits, double value, double resolution) {
  if (value == 0.0 || !surface) return false;
  // Offsets of offsets, and the closed forms, by their threshold.
  FocalSurface fs;
  if (surface->IsATypeOf(KROTypeOffsetSurface) || !fs.Load(surface)) {
    double threshold = 0.0;
    const int has = KROOffsetThreshold(surface, limits, value > 0.0 ? 1 : -1, resolution, threshold);
    return KROOffsetPastLimit(value, has, threshold, resolution);
  }
  const double s = value > 0.0 ? 1.0 : -1.0;
  double U0, U1, V0, V1;
  OCCTBox(fs, limits, U0, U1, V0, V1);
  const double side = s * fs.sign;
  double best = kNoCurvature;
  if (KROOCCTCall("offset threshold", [&] { return ElementaryBound(fs, U0, U1, V0, V1, side, best); })) {
    if (best == kSingular) return std::fabs(value) > resolution;
    if (best == kNoCurvature || best <= fs.floor) return false;
    return KROOffsetPastLimit(value, 1, s / best, resolution);
  }
  // Within the resolution of any centre of curvature the offset is
  // admitted; past it, no curvature may exceed 1 / (|value| - resolution)
  // (below the model's floor a centre lies outside the model).
  const double reach = std::fabs(value) - resolution;
  if (!(reach > 0.0)) return false;
  const double limit = std::max(1.0 / reach, fs.floor);
  return !KROOCCTCall("offset threshold", [&] { return FreeformNotAbove(fs, U0, U1, V0, V1, side, limit, resolution); });
}

bool KROOffsetPastLimit(double value, int hasThreshold, double threshold, double resolution) {
  if (!hasThreshold || value == 0.0) return false;
  return value > 0.0 ? value > threshold + resolution : value < threshold - resolution;
}

}  // namespace kro_platform
