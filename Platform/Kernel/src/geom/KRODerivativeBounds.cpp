// Bounds of the derivatives of curves, images of pcurves and surfaces (see
// KRODerivativeBounds.h). A polynomial spline's derivative is a spline whose
// poles are the scaled differences of its poles: the hull of those poles
// bounds it everywhere. Conics and elementary surfaces bound themselves in
// closed form; an extrusion of a curve C along D has S_u = C', S_v = D; a
// revolution of C about (O, D) has |S_u|, |S_uu| <= sup |C - O|, |S_v|,
// |S_uv| <= sup |C'| and |S_vv| <= sup |C''|. A rational spline is bounded
// over a box through its homogeneous form on each Bezier piece cut to the
// box (de Casteljau), whose reach and least weight close in on the box's
// own, so the bounds close in on the derivatives as the boxes shrink.
//
// Offsets. Over a plane, cylinder, sphere or torus the offset by d is the
// same kind of surface with the radius r grown to r + s d, s the side of
// the base's normal (outward or inward); over a cone the radius R + V
// sin(a) grows by s d cos(a), s changing at the apex. Over another surface
// S with n = S_u x S_v, N = n / |n|, the offset is S + d N with N_u =
// P(n_u) / |n|, N_uv = (P(n_uv) + Q(n_u, n_v)) / |n|, P the projection off
// N (|P(x)| <= |x|) and |Q(a, b)| <= sqrt(2) |a| |b| / |n| (the second
// derivative of x / |x|); n_u = S_uu x S_v + S_u x S_uv, n_uv = S_uuv x
// S_v + S_uu x S_vv + S_u x S_uvv and so on, so third derivatives of S
// enter. |n| over a box is at least its value at the middle less the move
// of S_u x S_v over the half-sides h_u, h_v (S_u moves by at most h_u
// |S_uu| + h_v |S_uv|); a box where that leaves nothing positive is
// refused.
#include "KRODerivativeBounds.h"

#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_BezierCurve.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom2d_Ellipse.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <GeomConvert_BSplineSurfaceToBezierSurface.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_BezierSurface.hxx>
#include <Geom_Circle.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Line.hxx>
#include <Geom_OffsetCurve.hxx>
#include <Geom_OffsetSurface.hxx>
#include <Standard_Failure.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TColgp_Array2OfPnt.hxx>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "KROCurve.h"
#include "KROEdgeCurve.h"
#include "KROKindCast.h"
#include "KROMathPoint2D.h"
#include "KROMathVector2D.h"
#include "KROPCurve.h"
#include "KROPLine.h"
#include "KROSurface.h"
#include "KROTypeCodes.h"

namespace kro_platform {
namespace {

// The poles of the derivative of a B-spline of degree p with the flat knots
// `knots` (non-periodic); the knots of the derivative replace `knots`.
std::vector<gp_XYZ> DerivativePoles(const std::vector<gp_XYZ>& poles, std::vector<double>& knots, int p) {
  std::vector<gp_XYZ> out;
  if (p <= 0 || poles.size() < 2) {
    knots.clear();
    return out;
  }
  for (size_t i = 0; i + 1 < poles.size(); ++i) {
    const double span = knots[i + p + 1] - knots[i + 1];
    out.push_back(span > 0.0 ? (poles[i + 1] - poles[i]) * (p / span) : gp_XYZ(0.0, 0.0, 0.0));
  }
  knots = std::vector<double>(knots.begin() + 1, knots.end() - 1);
  return out;
}

// A bound of the derivative of a spline by the hull of its poles, per
// coordinate and as a length.
struct PoleBound {
  double x = 0.0, y = 0.0, z = 0.0, norm = 0.0;
};
PoleBound HullOf(const std::vector<gp_XYZ>& poles) {
  PoleBound b;
  for (const gp_XYZ& q : poles) {
    b.x = std::max(b.x, std::fabs(q.X()));
    b.y = std::max(b.y, std::fabs(q.Y()));
    b.z = std::max(b.z, std::fabs(q.Z()));
    b.norm = std::max(b.norm, q.Modulus());
  }
  return b;
}

// First and second derivatives of a polynomial curve given by its poles and
// flat knots, bounded over the whole curve.
void SplineBounds(std::vector<gp_XYZ> poles, std::vector<double> knots, int degree, PoleBound& first,
                  PoleBound& second, PoleBound* third = nullptr, PoleBound* fourth = nullptr) {
  std::vector<gp_XYZ> d1 = DerivativePoles(poles, knots, degree);
  first = HullOf(d1);
  std::vector<gp_XYZ> d2 = DerivativePoles(d1, knots, degree - 1);
  second = HullOf(d2);
  std::vector<gp_XYZ> d3 = DerivativePoles(d2, knots, degree - 2);
  if (third) *third = HullOf(d3);
  if (fourth) *fourth = HullOf(DerivativePoles(d3, knots, degree - 3));
}

std::vector<double> FlatKnots(const TColStd_Array1OfReal& seq) {
  std::vector<double> k;
  for (int i = seq.Lower(); i <= seq.Upper(); ++i) k.push_back(seq(i));
  return k;
}

// Flat knots of a Bezier piece of the given degree over [0, 1].
std::vector<double> BezierKnots(int degree) {
  std::vector<double> k(static_cast<size_t>(degree + 1), 0.0);
  k.resize(static_cast<size_t>(2 * degree + 2), 1.0);
  return k;
}

gp_XYZ PoleXYZ(const gp_Pnt2d& p) { return gp_XYZ(p.X(), p.Y(), 0.0); }
gp_XYZ PoleXYZ(const gp_Pnt& p) { return p.XYZ(); }

// The poles (a plane curve's at z = 0), flat knots and degree of a
// polynomial B-spline or Bezier curve, in 2D or 3D; false for any other
// curve, rational ones included.
template <class BSpline, class Bezier, class Curve>
bool PolynomialPoles(const Handle(Curve)& c, std::vector<gp_XYZ>& poles, std::vector<double>& knots, int& degree) {
  if (Handle(BSpline) s = Handle(BSpline)::DownCast(c); !s.IsNull()) {
    if (s->IsRational()) return false;
    if (s->IsPeriodic()) {
      s = Handle(BSpline)::DownCast(s->Copy());
      s->SetNotPeriodic();
    }
    for (int i = 1; i <= s->NbPoles(); ++i) poles.push_back(PoleXYZ(s->Pole(i)));
    TColStd_Array1OfReal seq(1, s->NbPoles() + s->Degree() + 1);
    s->KnotSequence(seq);
    knots = FlatKnots(seq);
    degree = s->Degree();
    return true;
  }
  if (Handle(Bezier) z = Handle(Bezier)::DownCast(c); !z.IsNull()) {
    if (z->IsRational()) return false;
    for (int i = 1; i <= z->NbPoles(); ++i) poles.push_back(PoleXYZ(z->Pole(i)));
    degree = z->Degree();
    knots = BezierKnots(degree);
    return true;
  }
  return false;
}

// A 3D curve of the toolkit, in its own parameter: sup |C'|, sup |C''|,
// sup |C'''| and sup |C''''| when `third` and `fourth` are given and, when
// `about` is given, sup |C - about| over its whole definition; false for
// curves without such bounds (lines for the last, rational splines, other
// kinds).
bool OCCTCurveBounds(Handle(Geom_Curve) c, double& first, double& second, const gp_XYZ* about = nullptr,
                     double* reach = nullptr, double* third = nullptr, double* fourth = nullptr) {
  while (!Handle(Geom_TrimmedCurve)::DownCast(c).IsNull()) c = Handle(Geom_TrimmedCurve)::DownCast(c)->BasisCurve();
  if (Handle(Geom_Line) l = Handle(Geom_Line)::DownCast(c); !l.IsNull()) {
    first = 1.0;
    second = 0.0;
    if (third) *third = 0.0;
    if (fourth) *fourth = 0.0;
    return about == nullptr;
  }
  double radius = -1.0;
  gp_XYZ centre;
  if (Handle(Geom_Circle) ci = Handle(Geom_Circle)::DownCast(c); !ci.IsNull()) {
    radius = ci->Radius();
    centre = ci->Location().XYZ();
  }
  if (Handle(Geom_Ellipse) el = Handle(Geom_Ellipse)::DownCast(c); !el.IsNull()) {
    radius = el->MajorRadius();
    centre = el->Location().XYZ();
  }
  if (radius >= 0.0) {
    // C''' = -C', C'''' = -C'' and C'' = -(C - centre).
    first = second = radius;
    if (third) *third = radius;
    if (fourth) *fourth = radius;
    if (about) *reach = (centre - *about).Modulus() + radius;
    return true;
  }
  std::vector<gp_XYZ> poles;
  std::vector<double> knots;
  int degree = 0;
  if (!PolynomialPoles<Geom_BSplineCurve, Geom_BezierCurve>(c, poles, knots, degree)) return false;
  PoleBound d1, d2, d3, d4;
  SplineBounds(poles, knots, degree, d1, d2, &d3, &d4);
  first = d1.norm;
  second = d2.norm;
  if (third) *third = d3.norm;
  if (fourth) *fourth = d4.norm;
  if (about) {
    *reach = 0.0;
    for (const gp_XYZ& q : poles) *reach = std::max(*reach, (q - *about).Modulus());
  }
  return true;
}

// The side of the base's normal D1U ^ D1V against `outward` at (U, V): +1,
// -1, or 0 where the normal vanishes or cannot be read.
double NormalSide(const Handle(Geom_Surface)& s, double U, double V, const gp_Vec& outward) {
  gp_Pnt p;
  gp_Vec du, dv;
  try {
    s->D1(U, V, p, du, dv);
  } catch (const Standard_Failure&) {
    return 0.0;
  }
  const double dot = (du ^ dv).Dot(outward);
  const double size = (du ^ dv).Magnitude() * outward.Magnitude();
  if (!(size > 0.0) || !(std::fabs(dot) > 0.5 * size)) return 0.0;
  return dot > 0.0 ? 1.0 : -1.0;
}

constexpr double kInfinite = std::numeric_limits<double>::infinity();

KROPatchBound RefusedBound() { return {kInfinite, kInfinite, kInfinite, kInfinite, kInfinite}; }

// The norm of the second derivative of x / |x| in directions a and b is at
// most sqrt(2) |a| |b| / |x|^2; taken a little larger against rounding.
constexpr double kUnitSecond = 1.5;
// Its third derivative in one direction a is at most 3 |a|^3 / |x|^3,
// reached for a across x (t / sqrt(1 + t^2) has the third derivative -3 at
// 0); likewise taken a little larger.
constexpr double kUnitThird = 3.5;

// The bounds of S = O + H / w from those of H = w (S - O) and w, with w at
// least `least` and |S - O| at most `reach` (see SplineInit); false when
// they are not finite.
bool Quotient(const KROPatchBound& h, const KROPatchThird& ht, const KROPatchBound& w, const KROPatchThird& wt,
              double reach, double least, KROPatchBound& b, KROPatchThird& t) {
  const double su = (h.su + reach * w.su) / least, sv = (h.sv + reach * w.sv) / least;
  const double suu = (h.suu + 2.0 * su * w.su + reach * w.suu) / least;
  const double suv = (h.suv + su * w.sv + sv * w.su + reach * w.suv) / least;
  const double svv = (h.svv + 2.0 * sv * w.sv + reach * w.svv) / least;
  b = {su, sv, suu, suv, svv};
  t = {(ht.uuu + 3.0 * w.su * suu + 3.0 * w.suu * su + wt.uuu * reach) / least,
       (ht.uuv + w.sv * suu + 2.0 * w.su * suv + 2.0 * w.suv * su + w.suu * sv + wt.uuv * reach) / least,
       (ht.uvv + w.su * svv + 2.0 * w.sv * suv + 2.0 * w.suv * sv + w.svv * su + wt.uvv * reach) / least,
       (ht.vvv + 3.0 * w.sv * svv + 3.0 * w.svv * sv + wt.vvv * reach) / least};
  return !b.Refused() && std::isfinite(t.uuu) && std::isfinite(t.uuv) && std::isfinite(t.uvv) &&
         std::isfinite(t.vvv);
}

KROPatchBound Least(const KROPatchBound& a, const KROPatchBound& b) {
  return {std::min(a.su, b.su), std::min(a.sv, b.sv), std::min(a.suu, b.suu), std::min(a.suv, b.suv),
          std::min(a.svv, b.svv)};
}

using Net = std::vector<std::array<double, 4>>;

// The net of the derivative of a Bezier net (rows x cols points, row i at
// i cols) along its rows (U) or its columns (V), in a parameter whose
// range has the length `length`.
Net NetDerivative(const Net& net, int rows, int cols, bool alongU, double length, int& outRows, int& outCols) {
  outRows = alongU ? rows - 1 : rows;
  outCols = alongU ? cols : cols - 1;
  Net out;
  if (outRows < 1 || outCols < 1) {
    outRows = outCols = 0;
    return out;
  }
  const double n = (alongU ? rows : cols) - 1.0;
  for (int i = 0; i < outRows; ++i)
    for (int j = 0; j < outCols; ++j) {
      const auto& a = net[static_cast<size_t>(i) * cols + j];
      const auto& b = alongU ? net[static_cast<size_t>(i + 1) * cols + j] : net[static_cast<size_t>(i) * cols + j + 1];
      out.push_back({(b[0] - a[0]) * n / length, (b[1] - a[1]) * n / length, (b[2] - a[2]) * n / length,
                     (b[3] - a[3]) * n / length});
    }
  return out;
}

// The Bezier points of a polynomial (points p[0], p[stride], ...) over
// [s0, s1] of its [0, 1], by de Casteljau's cuts at s1 and then at s0 / s1.
void ClipPoints(std::array<double, 4>* p, int count, size_t stride, double s0, double s1) {
  auto at = [&](int i) -> std::array<double, 4>& { return p[static_cast<size_t>(i) * stride]; };
  // The left part at s1: the first point of each level.
  for (int level = 1; level < count; ++level)
    for (int i = count - 1; i >= level; --i)
      for (int c = 0; c < 4; ++c) at(i)[c] = (1.0 - s1) * at(i - 1)[c] + s1 * at(i)[c];
  const double r = s1 > 0.0 ? s0 / s1 : 0.0;
  // The right part at r: the last point of each level.
  for (int level = 1; level < count; ++level)
    for (int i = 0; i + level < count; ++i)
      for (int c = 0; c < 4; ++c) at(i)[c] = (1.0 - r) * at(i)[c] + r * at(i + 1)[c];
}

// The net over [s0, s1] x [r0, r1] of its [0, 1]^2.
Net ClippedNet(const Net& net, int rows, int cols, double s0, double s1, double r0, double r1) {
  Net out = net;
  if (out.empty()) return out;
  for (int j = 0; j < cols; ++j) ClipPoints(&out[static_cast<size_t>(j)], rows, static_cast<size_t>(cols), s0, s1);
  for (int i = 0; i < rows; ++i) ClipPoints(&out[static_cast<size_t>(i) * cols], cols, 1, r0, r1);
  return out;
}

}  // namespace

// A Bezier patch of the toolkit over [u0, u1] x [v0, v1] with the nets of
// its homogeneous derivatives.
KROSurfaceBounds::HomogeneousPatch KROSurfaceBounds::PatchOf(const Handle(Geom_BezierSurface)& z, double u0,
                                                             double u1, double v0, double v1) {
  HomogeneousPatch patch;
  patch.u0 = u0;
  patch.u1 = u1;
  patch.v0 = v0;
  patch.v1 = v1;
  const int rows = z->NbUPoles(), cols = z->NbVPoles();
  Net& net = patch.nets[0];
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= cols; ++j) {
      const double w = z->Weight(i, j);
      const gp_Pnt& q = z->Pole(i, j);
      net.push_back({q.X() * w, q.Y() * w, q.Z() * w, w});
    }
  patch.rows[0] = rows;
  patch.cols[0] = cols;
  // Each net from an earlier one: along U or V.
  const int from[10] = {0, 0, 0, 1, 1, 2, 3, 3, 4, 5};
  const bool alongU[10] = {false, true, false, true, false, false, true, false, false, false};
  for (int k = 1; k < 10; ++k) {
    const int f = from[k];
    patch.nets[k] = NetDerivative(patch.nets[f], patch.rows[f], patch.cols[f], alongU[k], alongU[k] ? u1 - u0 : v1 - v0,
                                  patch.rows[k], patch.cols[k]);
  }
  return patch;
}

bool KROPCurveBounds(const KROPCurve* pc, KROPlaneBound& b) {
  if (KROKindCast<const KROPLine>(pc)) {
    KROMathPoint2D uv;
    KROMathVector2D d;
    pc->EvaluateUV(0.0, &uv, &d);
    b.u1 = std::fabs(d.GetX());
    b.v1 = std::fabs(d.GetY());
    return true;
  }
  Handle(Geom2d_Curve) c;
  KROParamMap1D map;
  if (!KROGetOCCTPCurve(pc, c, map) || c.IsNull() || !(map.a != 0.0)) return false;
  while (!Handle(Geom2d_TrimmedCurve)::DownCast(c).IsNull()) c = Handle(Geom2d_TrimmedCurve)::DownCast(c)->BasisCurve();
  const double k1 = 1.0 / std::fabs(map.a), k2 = k1 * k1;
  if (Handle(Geom2d_Line) l = Handle(Geom2d_Line)::DownCast(c); !l.IsNull()) {
    b.u1 = std::fabs(l->Direction().X()) * k1;
    b.v1 = std::fabs(l->Direction().Y()) * k1;
    return true;
  }
  double radius = -1.0;
  if (Handle(Geom2d_Circle) ci = Handle(Geom2d_Circle)::DownCast(c); !ci.IsNull()) radius = ci->Radius();
  if (Handle(Geom2d_Ellipse) el = Handle(Geom2d_Ellipse)::DownCast(c); !el.IsNull()) radius = el->MajorRadius();
  if (radius >= 0.0) {
    b.u1 = b.v1 = radius * k1;
    b.u2 = b.v2 = radius * k2;
    return true;
  }
  std::vector<gp_XYZ> poles;
  std::vector<double> knots;
  int degree = 0;
  if (!PolynomialPoles<Geom2d_BSplineCurve, Geom2d_BezierCurve>(c, poles, knots, degree)) return false;
  PoleBound first, second;
  SplineBounds(poles, knots, degree, first, second);
  b.u1 = first.x * k1;
  b.v1 = first.y * k1;
  b.u2 = second.x * k2;
  b.v2 = second.y * k2;
  return true;
}

bool KROSurfaceBounds::Init(const KROSurface* surface) {
  *this = KROSurfaceBounds();
  Handle(Geom_Surface) s;
  if (!surface || !KROGetOCCTSurface(surface, s, _map) || s.IsNull()) return false;
  if (!(_map.mu.a != 0.0) || !(_map.mv.a != 0.0)) return false;
  while (!Handle(Geom_RectangularTrimmedSurface)::DownCast(s).IsNull())
    s = Handle(Geom_RectangularTrimmedSurface)::DownCast(s)->BasisSurface();
  if (Handle(Geom_OffsetSurface) o = Handle(Geom_OffsetSurface)::DownCast(s); !o.IsNull()) {
    // Offsets of offsets fold into one offset of the first base.
    Handle(Geom_Surface) base = o->BasisSurface();
    double d = o->Offset();
    for (int depth = 0; !base.IsNull() && depth < 16; ++depth) {
      if (Handle(Geom_RectangularTrimmedSurface) t = Handle(Geom_RectangularTrimmedSurface)::DownCast(base);
          !t.IsNull()) {
        base = t->BasisSurface();
      } else if (Handle(Geom_OffsetSurface) inner = Handle(Geom_OffsetSurface)::DownCast(base); !inner.IsNull()) {
        d += inner->Offset();
        base = inner->BasisSurface();
      } else {
        break;
      }
    }
    if (base.IsNull() || !std::isfinite(d) || !Handle(Geom_OffsetSurface)::DownCast(base).IsNull() ||
        !Handle(Geom_RectangularTrimmedSurface)::DownCast(base).IsNull())
      return false;
    bool elementary = false;
    const bool bound = ElementaryOffsetInit(base, d, elementary);
    if (elementary) return bound;
    if (!BaseInit(base, true) || (_kind != Kind::Fixed && _kind != Kind::Profile)) return false;
    _profiled = _kind == Kind::Profile;
    _kind = Kind::Offset;
    _base = base;
    _offset = d;
    return true;
  }
  return BaseInit(s, false);
}

bool KROSurfaceBounds::BaseInit(const Handle(Geom_Surface)& s, bool third) {
  if (!Handle(Geom_Plane)::DownCast(s).IsNull()) {
    _b = {1.0, 1.0, 0.0, 0.0, 0.0};
  } else if (Handle(Geom_CylindricalSurface) c = Handle(Geom_CylindricalSurface)::DownCast(s); !c.IsNull()) {
    _b = {c->Radius(), 1.0, c->Radius(), 0.0, 0.0};
  } else if (Handle(Geom_ConicalSurface) k = Handle(Geom_ConicalSurface)::DownCast(s); !k.IsNull()) {
    // The radius R + V sin(a) depends on V: bounded over the box.
    _kind = Kind::Cone;
    _radius = k->RefRadius();
    _sine = std::sin(k->SemiAngle());
    _b = {0.0, 1.0, 0.0, std::fabs(_sine), 0.0};
  } else if (Handle(Geom_SphericalSurface) p = Handle(Geom_SphericalSurface)::DownCast(s); !p.IsNull()) {
    const double r = p->Radius();
    _b = {r, r, r, r, r};
  } else if (Handle(Geom_ToroidalSurface) t = Handle(Geom_ToroidalSurface)::DownCast(s); !t.IsNull()) {
    const double big = std::fabs(t->MajorRadius()) + std::fabs(t->MinorRadius()), r = std::fabs(t->MinorRadius());
    _b = {big, r, big, r, r};
  } else {
    return SplineInit(s) || SweptInit(s) || ProfileInit(s);
  }
  // The elementary surfaces are not asked for third derivatives (their
  // offsets are bounded in closed form).
  return !third;
}

// An offset of an elementary surface of the toolkit by d along its normal
// D1U ^ D1V; `elementary` tells whether the base is one (false when it is
// not: the general bound applies). The side of the normal is read at one
// point against the outward direction there.
bool KROSurfaceBounds::ElementaryOffsetInit(const Handle(Geom_Surface)& base, double d, bool& elementary) {
  elementary = true;
  if (!Handle(Geom_Plane)::DownCast(base).IsNull()) {
    _b = {1.0, 1.0, 0.0, 0.0, 0.0};
    return true;
  }
  if (Handle(Geom_CylindricalSurface) c = Handle(Geom_CylindricalSurface)::DownCast(base); !c.IsNull()) {
    // O + r (cos U X + sin U Y) + V Z, outward X at (0, 0).
    const double side = NormalSide(base, 0.0, 0.0, gp_Vec(c->Position().XDirection()));
    if (side == 0.0) return false;
    const double r = std::fabs(c->Radius() + side * d);
    _b = {r, 1.0, r, 0.0, 0.0};
    return true;
  }
  if (Handle(Geom_SphericalSurface) p = Handle(Geom_SphericalSurface)::DownCast(base); !p.IsNull()) {
    // O + r (cos V (cos U X + sin U Y) + sin V Z), outward X at (0, 0).
    const double side = NormalSide(base, 0.0, 0.0, gp_Vec(p->Position().XDirection()));
    if (side == 0.0) return false;
    const double r = std::fabs(p->Radius() + side * d);
    _b = {r, r, r, r, r};
    return true;
  }
  if (Handle(Geom_ToroidalSurface) t = Handle(Geom_ToroidalSurface)::DownCast(base); !t.IsNull()) {
    // O + (R + r cos V) e(U) + r sin V Z: the normal keeps its side only
    // when R + r cos V never vanishes (R > r); otherwise the offset is cut
    // where the base meets its axis.
    const double big = t->MajorRadius(), small = t->MinorRadius();
    if (!(big > small) || !(small >= 0.0)) return false;
    const double side = NormalSide(base, 0.0, 0.0, gp_Vec(t->Position().XDirection()));
    if (side == 0.0) return false;
    const double r = std::fabs(small + side * d);
    _b = {big + r, r, big + r, r, r};
    return true;
  }
  if (Handle(Geom_ConicalSurface) k = Handle(Geom_ConicalSurface)::DownCast(base); !k.IsNull()) {
    // O + rho(V) e(U) + V cos(a) Z, rho(V) = R + V sin(a); where rho > 0 the
    // outward normal is cos(a) e - sin(a) Z, read at rho = R + 1.
    const double a = k->SemiAngle(), sine = std::sin(a);
    if (!(std::fabs(sine) > 0.0)) return false;
    const gp_Ax3 frame = k->Position();
    const gp_Vec outward = gp_Vec(frame.XDirection()) * std::cos(a) - gp_Vec(frame.Direction()) * sine;
    const double side = NormalSide(base, 0.0, 1.0 / sine, outward);
    if (side == 0.0) return false;
    _kind = Kind::Cone;
    _radius = k->RefRadius();
    _sine = sine;
    _shift = side * d * std::cos(a);
    _b = {0.0, 1.0, 0.0, std::fabs(sine), 0.0};
    return true;
  }
  elementary = false;
  return false;
}

KROPatchBound KROSurfaceBounds::Over(double u0, double u1, double v0, double v1) const {
  double U[2], V[2];
  _map.ToOCCT(u0, v0, U[0], V[0]);
  _map.ToOCCT(u1, v1, U[1], V[1]);
  KROPatchBound occt = _b;
  if (_kind == Kind::Cone) {
    const double r0 = _radius + V[0] * _sine, r1 = _radius + V[1] * _sine;
    // An offset's radius grows on the side of the normal, which turns over
    // at the apex: a box holding the apex is refused.
    double sense = 0.0;
    if (_shift != 0.0) {
      if (r0 > 0.0 && r1 > 0.0) {
        sense = 1.0;
      } else if (r0 < 0.0 && r1 < 0.0) {
        sense = -1.0;
      } else {
        return RefusedBound();
      }
    }
    const double rho = std::max(std::fabs(r0 + sense * _shift), std::fabs(r1 + sense * _shift));
    occt.su = occt.suu = rho;
  } else if (_kind == Kind::Offset) {
    occt = OffsetOver(std::min(U[0], U[1]), std::max(U[0], U[1]), std::min(V[0], V[1]), std::max(V[0], V[1]));
  } else if (_kind == Kind::Profile) {
    occt = ProfileOver(std::min(U[0], U[1]), std::max(U[0], U[1]), std::min(V[0], V[1]), std::max(V[0], V[1]));
  } else if (!_patches.empty()) {
    KROPatchBound local;
    KROPatchThird third;
    if (RationalOver(std::min(U[0], U[1]), std::max(U[0], U[1]), std::min(V[0], V[1]), std::max(V[0], V[1]), local,
                     third))
      occt = Least(occt, local);
  }
  if (occt.Refused()) return RefusedBound();
  const double ku = 1.0 / std::fabs(_map.mu.a), kv = 1.0 / std::fabs(_map.mv.a);
  KROPatchBound out;
  if (_map.exchange) {
    out = {occt.sv * ku, occt.su * kv, occt.svv * ku * ku, occt.suv * ku * kv, occt.suu * kv * kv};
  } else {
    out = {occt.su * ku, occt.sv * kv, occt.suu * ku * ku, occt.suv * ku * kv, occt.svv * kv * kv};
  }
  return out;
}

// The general offset over a box of the toolkit's parameters (see the file
// comment); refused where the base's normal may vanish.
KROPatchBound KROSurfaceBounds::OffsetOver(double U0, double U1, double V0, double V1) const {
  KROPatchBound g = _b;
  KROPatchThird t = _t;
  if (_profiled) {
    g = ProfileOver(U0, U1, V0, V1, &t);
    if (g.Refused()) return RefusedBound();
  } else if (KROPatchBound local; !_patches.empty()) {
    KROPatchThird third;
    if (RationalOver(U0, U1, V0, V1, local, third)) {
      g = Least(g, local);
      t = {std::min(t.uuu, third.uuu), std::min(t.uuv, third.uuv), std::min(t.uvv, third.uvv),
           std::min(t.vvv, third.vvv)};
    }
  }
  gp_Pnt p;
  gp_Vec du, dv;
  try {
    _base->D1(0.5 * (U0 + U1), 0.5 * (V0 + V1), p, du, dv);
  } catch (const Standard_Failure&) {
    return RefusedBound();
  }
  // The first derivatives over the box: their values at the middle and
  // their moves over the half-sides (tighter than the global bounds on
  // small boxes); |n| at least its middle value less the move of Su x Sv.
  const double hu = 0.5 * (U1 - U0), hv = 0.5 * (V1 - V0);
  const double moveU = g.suu * hu + g.suv * hv, moveV = g.suv * hu + g.svv * hv;
  const double su = std::min(g.su, du.Magnitude() + moveU), sv = std::min(g.sv, dv.Magnitude() + moveV);
  const double m = (du ^ dv).Magnitude() - (moveU * sv + du.Magnitude() * moveV);
  if (!(m > 0.0) || !std::isfinite(m)) return RefusedBound();
  const double nu = g.suu * sv + su * g.suv, nv = g.suv * sv + su * g.svv;
  const double nuu = t.uuu * sv + 2.0 * g.suu * g.suv + su * t.uuv;
  const double nuv = t.uuv * sv + g.suu * g.svv + su * t.uvv;
  const double nvv = t.uvv * sv + 2.0 * g.suv * g.svv + su * t.vvv;
  const double d = std::fabs(_offset), mm = m * m;
  const KROPatchBound out{su + d * nu / m, sv + d * nv / m, g.suu + d * (nuu / m + kUnitSecond * nu * nu / mm),
                          g.suv + d * (nuv / m + kUnitSecond * nu * nv / mm),
                          g.svv + d * (nvv / m + kUnitSecond * nv * nv / mm)};
  return out.Refused() ? RefusedBound() : out;
}

// A revolution or an extrusion of an offset curve of a curve with bounds.
bool KROSurfaceBounds::ProfileInit(const Handle(Geom_Surface)& s) {
  Handle(Geom_Curve) c;
  Handle(Geom_SurfaceOfRevolution) r = Handle(Geom_SurfaceOfRevolution)::DownCast(s);
  if (Handle(Geom_SurfaceOfLinearExtrusion) e = Handle(Geom_SurfaceOfLinearExtrusion)::DownCast(s); !e.IsNull()) {
    c = e->BasisCurve();
  } else if (!r.IsNull()) {
    c = r->BasisCurve();
  } else {
    return false;
  }
  auto untrimmed = [](Handle(Geom_Curve) x) {
    while (!Handle(Geom_TrimmedCurve)::DownCast(x).IsNull()) x = Handle(Geom_TrimmedCurve)::DownCast(x)->BasisCurve();
    return x;
  };
  c = untrimmed(c);
  const Handle(Geom_OffsetCurve) o = Handle(Geom_OffsetCurve)::DownCast(c);
  if (o.IsNull() || !std::isfinite(o->Offset())) return false;
  // The toolkit folds an offset of an offset curve into one offset of the
  // first base; any other nesting is refused.
  const Handle(Geom_Curve) base = untrimmed(o->BasisCurve());
  if (base.IsNull() || !Handle(Geom_OffsetCurve)::DownCast(base).IsNull()) return false;
  double* k = _curve;
  _reach = kInfinite;
  if (!r.IsNull()) {
    _revolved = true;
    _origin = r->Location();
    _axis = gp_Vec(r->Direction());
    const gp_XYZ about = _origin.XYZ();
    // A line has no reach of its own; its ranges bound it.
    if (!OCCTCurveBounds(base, k[1], k[2], &about, &_reach, &k[3], &k[4]) &&
        !OCCTCurveBounds(base, k[1], k[2], nullptr, nullptr, &k[3], &k[4]))
      return false;
  } else if (!OCCTCurveBounds(base, k[1], k[2], nullptr, nullptr, &k[3], &k[4])) {
    return false;
  }
  _kind = Kind::Profile;
  _profile = base;
  _swept = c;
  _direction = gp_Vec(o->Direction());
  _profileOffset = std::fabs(o->Offset());
  return true;
}

// Over [t0, t1], the offset curve P = C + d N, N = n / |n| and n = C' x D
// (D of unit length): n^(k) = C^(k+1) x D, so |n^(k)| <= |C^(k+1)|, and N'
// = Df[n'], N'' = Df[n''] + D2f[n', n'], N''' = Df[n'''] + 3 D2f[n', n'']
// + D3f[n', n', n'] with f(x) = x / |x| (|Df[a]| <= |a| / |x|, the others
// as kUnitSecond and kUnitThird say). Each |C^(k)| is bounded over the
// range by its value at the middle and the next one's bound over the
// half-length h (never above its bound over the whole curve), and |n| by
// its middle value less h sup |C''|. Refused where that leaves nothing
// positive.
KROPatchBound KROSurfaceBounds::ProfileOver(double U0, double U1, double V0, double V1, KROPatchThird* third) const {
  const double t0 = _revolved ? V0 : U0, t1 = _revolved ? V1 : U1;
  const double h = 0.5 * (t1 - t0);
  gp_Pnt p;
  gp_Vec d1, d2, d3;
  try {
    _profile->D3(0.5 * (t0 + t1), p, d1, d2, d3);
  } catch (const Standard_Failure&) {
    return RefusedBound();
  }
  const double* k = _curve;
  const double c3 = std::min(k[3], d3.Magnitude() + h * k[4]);
  const double c2 = std::min(k[2], d2.Magnitude() + h * c3);
  const double c1 = std::min(k[1], d1.Magnitude() + h * c2);
  const gp_Vec n = d1 ^ _direction;
  const double m = n.Magnitude() - h * c2;
  if (!(m > 0.0) || !std::isfinite(m)) return RefusedBound();
  const double mm = m * m;
  // The unit normal's first two derivatives.
  const double n1 = c2 / m, n2 = c3 / m + kUnitSecond * c2 * c2 / mm;
  const double d = _profileOffset;
  const double first = c1 + d * n1, second = c2 + d * n2;
  const double n3 = k[4] / m + 3.0 * kUnitSecond * c3 * c2 / mm + kUnitThird * c2 * c2 * c2 / (mm * m);
  const double thirdP = c3 + d * n3;
  if (!_revolved) {
    if (third) *third = {thirdP, 0.0, 0.0, 0.0};
    const KROPatchBound out{first, 1.0, second, 0.0, 0.0};
    return out.Refused() || !std::isfinite(thirdP) ? RefusedBound() : out;
  }
  // The turn about the axis: |S_u| = |S_uu| is the distance to the axis,
  // at most its value at the middle plus h |P'|.
  gp_Pnt at;
  try {
    at = _swept->Value(0.5 * (t0 + t1));
  } catch (const Standard_Failure&) {
    return RefusedBound();
  }
  const gp_Vec w(_origin, at);
  const double radial = std::min(_reach + d, (w - _axis * w.Dot(_axis)).Magnitude() + h * first);
  if (third) *third = {radial, first, second, thirdP};
  const KROPatchBound out{radial, first, radial, first, second};
  return out.Refused() || !std::isfinite(thirdP) ? RefusedBound() : out;
}

bool KROSurfaceBounds::SweptInit(const Handle(Geom_Surface)& s) {
  double first = 0.0, second = 0.0, thirdC = 0.0;
  if (Handle(Geom_SurfaceOfLinearExtrusion) e = Handle(Geom_SurfaceOfLinearExtrusion)::DownCast(s); !e.IsNull()) {
    // S(U, V) = C(U) + V D, D of unit length.
    if (!OCCTCurveBounds(e->BasisCurve(), first, second, nullptr, nullptr, &thirdC)) return false;
    _b = {first, 1.0, second, 0.0, 0.0};
    _t = {thirdC, 0.0, 0.0, 0.0};
    return true;
  }
  if (Handle(Geom_SurfaceOfRevolution) r = Handle(Geom_SurfaceOfRevolution)::DownCast(s); !r.IsNull()) {
    // S(U, V) = C(V) turned by U about the axis: each derivative in U turns
    // the part of a derivative of C - O off the axis.
    const gp_XYZ o = r->Location().XYZ();
    double reach = 0.0;
    if (!OCCTCurveBounds(r->BasisCurve(), first, second, &o, &reach, &thirdC)) return false;
    _b = {reach, first, reach, first, second};
    _t = {reach, first, second, thirdC};
    return true;
  }
  return false;
}

// A spline surface: the hulls of the poles of its partial derivatives (rows
// for U, columns for V). A rational one is bounded through its homogeneous
// form: with O its first pole, H = w (S - O) and w are polynomial splines
// whose derivatives' poles bound |H_u|, |w_u| and the rest, w is at least
// the least weight and |S - O| at most the poles' reach from O (S lies in
// their hull), and S_u = (H_u - w_u (S - O)) / w, S_uu = (H_uu - 2 w_u S_u -
// w_uu (S - O)) / w, S_uv = (H_uv - w_u S_v - w_v S_u - w_uv (S - O)) / w,
// and the third derivatives alike (Leibniz's rule on H = w (S - O)).
bool KROSurfaceBounds::SplineInit(const Handle(Geom_Surface)& s) {
  std::vector<std::vector<gp_XYZ>> grid;  // grid[i][j], i along U
  std::vector<std::vector<gp_XYZ>> weights;  // (w, 0, 0), rational surfaces only
  std::vector<double> uk, vk;
  int p = 0, q = 0;
  double reach = 0.0, least = 0.0;
  // The grid of a net: its poles, or for a rational net (weights given) its
  // homogeneous points, its weights and their bounds.
  auto readNet = [&](const TColgp_Array2OfPnt& poles, const TColStd_Array2OfReal* weighted) {
    if (!weighted) {
      for (int i = poles.LowerRow(); i <= poles.UpperRow(); ++i) {
        grid.emplace_back();
        for (int j = poles.LowerCol(); j <= poles.UpperCol(); ++j) grid.back().push_back(poles(i, j).XYZ());
      }
      return true;
    }
    const TColStd_Array2OfReal& w = *weighted;
    const gp_XYZ o = poles(poles.LowerRow(), poles.LowerCol()).XYZ();
    least = w(w.LowerRow(), w.LowerCol());
    for (int i = poles.LowerRow(); i <= poles.UpperRow(); ++i) {
      grid.emplace_back();
      weights.emplace_back();
      for (int j = poles.LowerCol(); j <= poles.UpperCol(); ++j) {
        const double wij = w(i - poles.LowerRow() + w.LowerRow(), j - poles.LowerCol() + w.LowerCol());
        const gp_XYZ d = poles(i, j).XYZ() - o;
        grid.back().push_back(d * wij);
        weights.back().push_back(gp_XYZ(wij, 0.0, 0.0));
        reach = std::max(reach, d.Modulus());
        least = std::min(least, wij);
      }
    }
    return least > 0.0 && std::isfinite(reach);
  };
  if (Handle(Geom_BSplineSurface) b = Handle(Geom_BSplineSurface)::DownCast(s); !b.IsNull()) {
    if (b->IsUPeriodic() || b->IsVPeriodic()) {
      b = Handle(Geom_BSplineSurface)::DownCast(b->Copy());
      if (b->IsUPeriodic()) b->SetUNotPeriodic();
      if (b->IsVPeriodic()) b->SetVNotPeriodic();
    }
    const bool rational = b->IsURational() || b->IsVRational();
    TColStd_Array2OfReal w(1, b->NbUPoles(), 1, b->NbVPoles());
    if (rational) b->Weights(w);
    if (!readNet(b->Poles(), rational ? &w : nullptr)) return false;
    TColStd_Array1OfReal us(1, b->NbUPoles() + b->UDegree() + 1), vs(1, b->NbVPoles() + b->VDegree() + 1);
    b->UKnotSequence(us);
    b->VKnotSequence(vs);
    uk = FlatKnots(us);
    vk = FlatKnots(vs);
    p = b->UDegree();
    q = b->VDegree();
  } else if (Handle(Geom_BezierSurface) z = Handle(Geom_BezierSurface)::DownCast(s); !z.IsNull()) {
    const bool rational = z->IsURational() || z->IsVRational();
    TColStd_Array2OfReal w(1, z->NbUPoles(), 1, z->NbVPoles());
    if (rational) z->Weights(w);
    if (!readNet(z->Poles(), rational ? &w : nullptr)) return false;
    p = z->UDegree();
    q = z->VDegree();
    uk = BezierKnots(p);
    vk = BezierKnots(q);
  } else {
    return false;
  }
  // Along U: the columns of the grid.
  auto alongU = [&](const std::vector<std::vector<gp_XYZ>>& g, int degree, std::vector<double> knots,
                    std::vector<std::vector<gp_XYZ>>& out, std::vector<double>& outKnots) {
    out.clear();
    const size_t cols = g.empty() ? 0 : g[0].size();
    std::vector<std::vector<gp_XYZ>> columns(cols);
    for (size_t j = 0; j < cols; ++j) {
      std::vector<gp_XYZ> column;
      for (const auto& row : g) column.push_back(row[j]);
      std::vector<double> k = knots;
      columns[j] = DerivativePoles(column, k, degree);
      outKnots = k;
    }
    const size_t rows = cols ? columns[0].size() : 0;
    out.assign(rows, std::vector<gp_XYZ>(cols));
    for (size_t i = 0; i < rows; ++i)
      for (size_t j = 0; j < cols; ++j) out[i][j] = columns[j][i];
  };
  auto alongV = [&](const std::vector<std::vector<gp_XYZ>>& g, int degree, const std::vector<double>& knots,
                    std::vector<std::vector<gp_XYZ>>& out) {
    out.clear();
    for (const auto& row : g) {
      std::vector<double> k = knots;
      out.push_back(DerivativePoles(row, k, degree));
    }
  };
  auto hull = [](const std::vector<std::vector<gp_XYZ>>& g) {
    double m = 0.0;
    for (const auto& row : g)
      for (const gp_XYZ& x : row) m = std::max(m, x.Modulus());
    return m;
  };
  // The derivative bounds of a polynomial grid, up to the third.
  auto derivatives = [&](const std::vector<std::vector<gp_XYZ>>& g, KROPatchThird& third) {
    std::vector<std::vector<gp_XYZ>> du, duu, duuu, dv, dvv, dvvv, duv, duuv, duvv;
    std::vector<double> uk1, uk2, uk3;
    alongU(g, p, uk, du, uk1);
    alongU(du, p - 1, uk1, duu, uk2);
    alongU(duu, p - 2, uk2, duuu, uk3);
    alongV(g, q, vk, dv);
    std::vector<double> vk1 = vk, vk2;
    if (!vk1.empty()) vk1 = std::vector<double>(vk1.begin() + 1, vk1.end() - 1);
    if (vk1.size() >= 2) vk2 = std::vector<double>(vk1.begin() + 1, vk1.end() - 1);
    alongV(dv, q - 1, vk1, dvv);
    alongV(dvv, q - 2, vk2, dvvv);
    alongV(du, q, vk, duv);
    alongV(duu, q, vk, duuv);
    alongV(duv, q - 1, vk1, duvv);
    third = {hull(duuu), hull(duuv), hull(duvv), hull(dvvv)};
    return KROPatchBound{hull(du), hull(dv), hull(duu), hull(duv), hull(dvv)};
  };
  KROPatchThird ht;
  const KROPatchBound h = derivatives(grid, ht);
  if (weights.empty()) {
    _b = h;
    _t = ht;
    return true;
  }
  KROPatchThird wt;
  const KROPatchBound w = derivatives(weights, wt);
  if (!Quotient(h, ht, w, wt, reach, least, _b, _t)) return false;
  // The Bezier patches, for bounds over boxes.
  if (Handle(Geom_BSplineSurface) b = Handle(Geom_BSplineSurface)::DownCast(s); !b.IsNull()) {
    if (b->IsUPeriodic() || b->IsVPeriodic()) {
      b = Handle(Geom_BSplineSurface)::DownCast(b->Copy());
      if (b->IsUPeriodic()) b->SetUNotPeriodic();
      if (b->IsVPeriodic()) b->SetVNotPeriodic();
    }
    try {
      GeomConvert_BSplineSurfaceToBezierSurface split(b);
      TColStd_Array1OfReal ku(1, split.NbUPatches() + 1), kv(1, split.NbVPatches() + 1);
      split.UKnots(ku);
      split.VKnots(kv);
      for (int i = 1; i <= split.NbUPatches(); ++i)
        for (int j = 1; j <= split.NbVPatches(); ++j)
          _patches.push_back(PatchOf(split.Patch(i, j), ku(i), ku(i + 1), kv(j), kv(j + 1)));
    } catch (const Standard_Failure&) {
      _patches.clear();
    }
  } else if (Handle(Geom_BezierSurface) z = Handle(Geom_BezierSurface)::DownCast(s); !z.IsNull()) {
    _patches.push_back(PatchOf(z, 0.0, 1.0, 0.0, 1.0));
  }
  return true;
}

bool KROSurfaceBounds::RationalOver(double U0, double U1, double V0, double V1, KROPatchBound& b,
                                    KROPatchThird& t) const {
  b = KROPatchBound();
  t = KROPatchThird();
  bool any = false;
  for (const HomogeneousPatch& patch : _patches) {
    const double a0 = std::max(U0, patch.u0), a1 = std::min(U1, patch.u1);
    const double c0 = std::max(V0, patch.v0), c1 = std::min(V1, patch.v1);
    if (!(a0 <= a1) || !(c0 <= c1)) continue;
    const double lu = patch.u1 - patch.u0, lv = patch.v1 - patch.v0;
    const double s0 = (a0 - patch.u0) / lu, s1 = (a1 - patch.u0) / lu;
    const double r0 = (c0 - patch.v0) / lv, r1 = (c1 - patch.v0) / lv;
    // The poles of the piece over the box: its reach from the middle of
    // their box and its least weight.
    const std::vector<std::array<double, 4>> value =
        ClippedNet(patch.nets[0], patch.rows[0], patch.cols[0], s0, s1, r0, r1);
    gp_XYZ lo(kInfinite, kInfinite, kInfinite), hi(-kInfinite, -kInfinite, -kInfinite);
    double least = kInfinite;
    for (const auto& x : value) {
      least = std::min(least, x[3]);
      if (!(x[3] > 0.0)) return false;
      const gp_XYZ q(x[0] / x[3], x[1] / x[3], x[2] / x[3]);
      lo.SetCoord(std::min(lo.X(), q.X()), std::min(lo.Y(), q.Y()), std::min(lo.Z(), q.Z()));
      hi.SetCoord(std::max(hi.X(), q.X()), std::max(hi.Y(), q.Y()), std::max(hi.Z(), q.Z()));
    }
    const gp_XYZ o = 0.5 * (lo + hi);
    double reach = 0.0;
    for (const auto& x : value) reach = std::max(reach, (gp_XYZ(x[0], x[1], x[2]) / x[3] - o).Modulus());
    // Each derivative of H = w (S - O) has the poles of the homogeneous
    // form's less O times the weights'.
    double hb[10], wb[10];
    for (int k = 1; k < 10; ++k) {
      hb[k] = wb[k] = 0.0;
      for (const auto& x : ClippedNet(patch.nets[k], patch.rows[k], patch.cols[k], s0, s1, r0, r1)) {
        hb[k] = std::max(hb[k], (gp_XYZ(x[0], x[1], x[2]) - o * x[3]).Modulus());
        wb[k] = std::max(wb[k], std::fabs(x[3]));
      }
    }
    KROPatchBound pb, ph{hb[1], hb[2], hb[3], hb[4], hb[5]}, pw{wb[1], wb[2], wb[3], wb[4], wb[5]};
    KROPatchThird pt, th{hb[6], hb[7], hb[8], hb[9]}, tw{wb[6], wb[7], wb[8], wb[9]};
    if (!Quotient(ph, th, pw, tw, reach, least, pb, pt)) return false;
    b = {std::max(b.su, pb.su), std::max(b.sv, pb.sv), std::max(b.suu, pb.suu), std::max(b.suv, pb.suv),
         std::max(b.svv, pb.svv)};
    t = {std::max(t.uuu, pt.uuu), std::max(t.uuv, pt.uuv), std::max(t.uvv, pt.uvv), std::max(t.vvv, pt.vvv)};
    any = true;
  }
  return any;
}

KROCurveBounds::KROCurveBounds() = default;
KROCurveBounds::~KROCurveBounds() = default;

bool KROCurveBounds::Init(const KROCurve* curve, int depth) {
  if (!curve || depth > 8) return false;
  if (const KROPCurve* pc = KROKindCast<const KROPCurve>(curve)) {
    _pc = pc;
    return KROPCurveBounds(pc, _plane) && _surface.Init(pc->GetSurface());
  }
  if (const KROEdgeCurve* ec = KROKindCast<const KROEdgeCurve>(curve)) {
    if (ec->IsATypeOf(KROTypeEdgeCurveComposite) || ec->GetNbCurves() < 1) return false;
    _ec = ec;
    _ref = ec->GetCurve(1);
    _inner = std::make_unique<KROCurveBounds>();
    return _inner->Init(_ref, depth + 1);
  }
  Handle(Geom_Curve) c;
  KROParamMap1D map;
  if (!KROGetOCCTCurve(curve, c, map) || c.IsNull() || !(map.a != 0.0)) return false;
  double first = 0.0, second = 0.0;
  if (!OCCTCurveBounds(c, first, second)) return false;
  const double k1 = 1.0 / std::fabs(map.a);
  _first = first * k1;
  _second = second * k1 * k1;
  return true;
}

bool KROCurveBounds::Varies() const { return _pc != nullptr || (_inner && _inner->Varies()); }

KROPatchBound KROCurveBounds::PatchOver(double lo, double hi) const {
  const double h = 0.5 * std::fabs(hi - lo);
  KROMathPoint2D uv;
  _pc->EvaluateUV(0.5 * (lo + hi), &uv);
  const double du = _plane.u1 * h, dv = _plane.v1 * h;
  return _surface.Over(uv.GetX() - du, uv.GetX() + du, uv.GetY() - dv, uv.GetY() + dv);
}

double KROCurveBounds::FirstOver(double lo, double hi) const {
  double first = 0.0, second = 0.0;
  BothOver(lo, hi, first, second);
  return first;
}

double KROCurveBounds::SecondOver(double lo, double hi) const {
  double first = 0.0, second = 0.0;
  BothOver(lo, hi, first, second);
  return second;
}

void KROCurveBounds::BothOver(double lo, double hi, double& first, double& second) const {
  if (_pc) {
    const KROPatchBound s = PatchOver(lo, hi);
    if (s.Refused()) {
      first = second = kInfinite;
      return;
    }
    const KROPlaneBound& p = _plane;
    first = s.su * p.u1 + s.sv * p.v1;
    second = s.suu * p.u1 * p.u1 + 2.0 * s.suv * p.u1 * p.v1 + s.svv * p.v1 * p.v1 + s.su * p.u2 + s.sv * p.v2;
    return;
  }
  if (_ec && !_inner->Varies()) {
    _inner->BothOver(lo, hi, first, second);
    return;
  }
  if (_ec) {
    const double a = _ec->GetParamOnCurve(KROCrvParam(lo, _ec), _ref, 0).GetParam();
    const double b = _ec->GetParamOnCurve(KROCrvParam(hi, _ec), _ref, 0).GetParam();
    _inner->BothOver(a, b, first, second);
    return;
  }
  first = _first;
  second = _second;
}

}  // namespace kro_platform

#include "KROCurveSecondBound.h"

namespace kro_platform {

KROCurveSecondBound::KROCurveSecondBound() = default;
KROCurveSecondBound::~KROCurveSecondBound() = default;

bool KROCurveSecondBound::Init(const KROCurve* curve) {
  _bounds = std::make_unique<KROCurveBounds>();
  if (_bounds->Init(curve)) return true;
  _bounds.reset();
  return false;
}

double KROCurveSecondBound::Over(double lo, double hi) const { return _bounds->SecondOver(lo, hi); }

}  // namespace kro_platform
