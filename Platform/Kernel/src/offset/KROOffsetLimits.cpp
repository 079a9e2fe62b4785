#include "KROOffsetLimits.h"

#include <GeomAdaptor_Surface.hxx>
#include <GeomLProp_SLProps.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_BezierSurface.hxx>
#include <Geom_Surface.hxx>
#include <TColStd_Array1OfReal.hxx>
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
  GeomLProp_SLProps props(fs.occt, U, V, 2, kro_tol::kRootLengthResolution * kro_tol::kFineShare);
  if (!props.IsCurvatureDefined()) return kSingular;
  return std::max(side * props.MaxCurvature(), side * props.MinCurvature());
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
      // OCCT's V runs along the profile.
      if (!fs.meridian) return false;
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
};

const int kMaxDepth = 24;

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

// A piece too small to split: its corners within the resolution.
bool AtResolution(const FocalSurface& fs, const Piece& p, double resolution) {
  const gp_Pnt a = fs.occt->Value(p.u0, p.v0), b = fs.occt->Value(p.u1, p.v1);
  const gp_Pnt c = fs.occt->Value(p.u0, p.v1), d = fs.occt->Value(p.u1, p.v0);
  return std::max(a.Distance(b), c.Distance(d)) <= resolution;
}

void Quarter(const Piece& p, Piece out[4]) {
  const double um = 0.5 * (p.u0 + p.u1), vm = 0.5 * (p.v0 + p.v1);
  out[0] = {p.u0, um, p.v0, vm, p.depth + 1, p.span, 0.0};
  out[1] = {um, p.u1, p.v0, vm, p.depth + 1, p.span, 0.0};
  out[2] = {p.u0, um, vm, p.v1, p.depth + 1, p.span, 0.0};
  out[3] = {um, p.u1, vm, p.v1, p.depth + 1, p.span, 0.0};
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

// The patch of the span holding (uc, vc); its constant term is left out
// (only the derivatives are bounded).
PolyPatch SpanPatch(const Handle(Geom_Surface)& s, int p, int q, double uc, double vc) {
  PolyPatch patch;
  patch.p = p;
  patch.q = q;
  patch.uc = uc;
  patch.vc = vc;
  patch.c.assign((p + 1) * (q + 1), gp_XYZ(0.0, 0.0, 0.0));
  for (int i = 0; i <= p; ++i)
    for (int j = 0; j <= q; ++j)
      if (i + j > 0) patch.At(i, j) = s->DN(uc, vc, i, j).XYZ() / (Factorial(i) * Factorial(j));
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

// A piece of a span: its half widths, its derivatives of orders 1 to 3 at
// its centre and their boxes over it, in the order (1,0) (0,1) (2,0) (1,1)
// (0,2) (3,0) (2,1) (1,2) (0,3).
struct PieceDerivatives {
  double hu, hv;
  gp_XYZ at[9];
  Vec3<Iv> range[9];
};

PieceDerivatives DerivativesOver(const PolyPatch& span, const Piece& p) {
  static const int kOrders[9][2] = {{1, 0}, {0, 1}, {2, 0}, {1, 1}, {0, 2}, {3, 0}, {2, 1}, {1, 2}, {0, 3}};
  PieceDerivatives d;
  d.hu = 0.5 * (p.u1 - p.u0);
  d.hv = 0.5 * (p.v1 - p.v0);
  const PolyPatch t = Shifted(span, p.u0 + d.hu - span.uc, p.v0 + d.hv - span.vc);
  for (int k = 0; k < 9; ++k) DerivativeRange(t, kOrders[k][0], kOrders[k][1], d.hu, d.hv, d.at[k], d.range[k]);
  return d;
}

Vec3<Iv> Point(const gp_XYZ& p) { return {{p.X(), p.X()}, {p.Y(), p.Y()}, {p.Z(), p.Z()}}; }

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

// The side's largest principal curvature at the centre of the piece
// (`centre`, kSingular where the surface is not regular) and an upper bound
// of it over the piece (`bound`, kSingular when none is found).
void BoundOverPiece(const PieceDerivatives& pd, double side, double& centre, double& bound) {
  const double hu = pd.hu, hv = pd.hv;
  centre = bound = kSingular;
  const Vec3<double> d[5] = {Of(pd.at[0]), Of(pd.at[1]), Of(pd.at[2]), Of(pd.at[3]), Of(pd.at[4])};
  double sHc = 0.0, Qc = 0.0;
  if (!ShapeTerms(d, side, sHc, Qc)) return;
  centre = sHc + Sqrt(Qc);

  Vec3<Gv> g[5];
  FirstAndSecond(pd, false, g);
  Gv sH, Q;
  if (!ShapeTerms(g, side, sH, Q)) return;
  // The mean and the half difference apart, each by the mean value theorem...
  const double qMax = Qc + Mag(Q.du) * hu + Mag(Q.dv) * hv;
  bound = sHc + Mag(sH.du) * hu + Mag(sH.dv) * hv + Sqrt(std::min(qMax, Q.v.hi));
  // ... or the curvature itself, where the principal curvatures stay apart.
  if (Q.v.lo > 0.0) {
    const Gv k = sH + Sqrt(Q);
    bound = std::min(bound, centre + Mag(k.du) * hu + Mag(k.dv) * hv);
  }
  bound = std::min(bound, sH.v.hi + Sqrt(Q.v.hi));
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

// The polynomial spans of a non-rational Bezier or B-spline surface over
// the box, as their patches: false for other surfaces.
bool PolynomialSpans(const FocalSurface& fs, double U0, double U1, double V0, double V1,
                     std::vector<PolyPatch>& spans, std::vector<Piece>& pieces) {
  std::vector<double> us, vs;
  int p = 0, q = 0;
  Handle(Geom_Surface) poly;
  if (fs.adaptor.GetType() == GeomAbs_BSplineSurface) {
    const Handle(Geom_BSplineSurface) bs = fs.adaptor.BSpline();
    if (bs.IsNull() || bs->IsURational() || bs->IsVRational()) return false;
    p = bs->UDegree();
    q = bs->VDegree();
    us = SpanBreaks(bs->UKnots(), bs->IsUPeriodic(), bs->IsUPeriodic() ? bs->UPeriod() : 0.0, U0, U1);
    vs = SpanBreaks(bs->VKnots(), bs->IsVPeriodic(), bs->IsVPeriodic() ? bs->VPeriod() : 0.0, V0, V1);
    poly = bs;
  } else if (fs.adaptor.GetType() == GeomAbs_BezierSurface) {
    const Handle(Geom_BezierSurface) bz = fs.adaptor.Bezier();
    if (bz.IsNull() || bz->IsURational() || bz->IsVRational()) return false;
    p = bz->UDegree();
    q = bz->VDegree();
    us = {U0, U1};
    vs = {V0, V1};
    poly = bz;
  } else {
    return false;
  }
  for (size_t i = 0; i + 1 < us.size(); ++i)
    for (size_t j = 0; j + 1 < vs.size(); ++j) {
      pieces.push_back({us[i], us[i + 1], vs[j], vs[j + 1], 0, static_cast<int>(spans.size()), 0.0});
      spans.push_back(SpanPatch(poly, p, q, 0.5 * (us[i] + us[i + 1]), 0.5 * (vs[j] + vs[j + 1])));
    }
  return true;
}

void NodeSearch(const FocalSurface& fs, double U0, double U1, double V0, double V1, double side, double resolution,
                BestNode& best);

// Halvings of a span that show it regular before it counts as touching a
// pole.
const int kRegularDepth = 6;

// True when the normal Su x Sv keeps away from zero over the span: each
// piece is quartered until its normal at the centre is longer than its
// change over the piece, or its box keeps away from zero. A span where some piece still cannot tell at
// 1 / 2^kRegularDepth of the span's size holds a pole or a collapsed
// border, around which the derivatives bound the curvature too loosely to
// decide.
bool RegularSpan(const PolyPatch& span, const Piece& whole) {
  std::vector<Piece> stack{whole};
  while (!stack.empty()) {
    const Piece p = stack.back();
    stack.pop_back();
    const PieceDerivatives d = DerivativesOver(span, p);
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

// Polynomial patches: branch and bound, the piece of the largest bound
// first. A piece is settled once its bound is within the accuracy of the
// best value found (each centre is a value of the surface); the others are
// quartered down to the resolution. A span holding a pole is left to the
// nodes' search below.
void CertifiedSearch(const FocalSurface& fs, const std::vector<PolyPatch>& spans, const std::vector<Piece>& start,
                     double side, double resolution, BestNode& best) {
  auto lower = [](const Piece& a, const Piece& b) { return a.bound < b.bound; };
  std::priority_queue<Piece, std::vector<Piece>, decltype(lower)> queue(lower);
  auto consider = [&](Piece p) {
    double centre = kSingular;
    BoundOverPiece(DerivativesOver(spans[p.span], p), side, centre, p.bound);
    if (std::isnan(p.bound)) p.bound = kSingular;
    best.Offer(centre, 0.5 * (p.u0 + p.u1), 0.5 * (p.v0 + p.v1), p);
    queue.push(p);
  };
  for (const Piece& p : start) {
    if (RegularSpan(spans[p.span], p))
      consider(p);
    else
      NodeSearch(fs, p.u0, p.u1, p.v0, p.v1, side, resolution, best);
  }
  while (!queue.empty()) {
    const Piece p = queue.top();
    queue.pop();
    const double limit = best.k + resolution * best.k * best.k;
    if (p.bound <= limit) break;
    if (NoCurvatureAbove(DerivativesOver(spans[p.span], p), side, limit)) continue;
    if (p.depth >= kMaxDepth || AtResolution(fs, p, resolution)) continue;
    Piece quarters[4];
    Quarter(p, quarters);
    for (const Piece& q : quarters) consider(q);
  }
}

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
    for (size_t j = 0; j + 1 < vs.size(); ++j) stack.push_back({us[i], us[i + 1], vs[j], vs[j + 1], 0, 0, 0.0});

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
    if (p.depth >= kMaxDepth || AtResolution(fs, p, resolution)) continue;
    Piece quarters[4];
    Quarter(p, quarters);
    for (const Piece& q : quarters) stack.push_back(q);
  }
}

// The largest side curvature over the box: the searches above, then a
// climb from the best node to the largest curvature near it.
double FreeformBound(const FocalSurface& fs, double U0, double U1, double V0, double V1, double side,
                     double resolution) {
  BestNode best{fs.floor};
  std::vector<PolyPatch> spans;
  std::vector<Piece> pieces;
  if (PolynomialSpans(fs, U0, U1, V0, V1, spans, pieces))
    CertifiedSearch(fs, spans, pieces, side, resolution, best);
  else
    NodeSearch(fs, U0, U1, V0, V1, side, resolution, best);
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
  FocalSurface fs;
  if (!surface || !fs.Load(surface)) return 0;
  const double s = side == 1 ? 1.0 : -1.0;
  double u0, u1, v0, v1, U0, U1, V0, V1;
  limits.GetExtremities(u0, u1, v0, v1);
  fs.map.ToOCCT(u0, v0, U0, V0);
  fs.map.ToOCCT(u1, v1, U1, V1);
  if (U0 > U1) std::swap(U0, U1);
  if (V0 > V1) std::swap(V0, V1);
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

bool KROOffsetPastLimit(double value, int hasThreshold, double threshold, double resolution) {
  if (!hasThreshold || value == 0.0) return false;
  return value > 0.0 ? value > threshold + resolution : value < threshold - resolution;
}

}  // namespace kro_platform
