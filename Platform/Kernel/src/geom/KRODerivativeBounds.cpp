// Bounds of the derivatives of curves, images of pcurves and surfaces (see
// KRODerivativeBounds.h). A polynomial spline's derivative is a spline whose
// poles are the scaled differences of its poles: the hull of those poles
// bounds it everywhere. Conics and elementary surfaces bound themselves in
// closed form; an extrusion of a curve C along D has S_u = C', S_v = D; a
// revolution of C about (O, D) has |S_u|, |S_uu| <= sup |C - O|, |S_v|,
// |S_uv| <= sup |C'| and |S_vv| <= sup |C''|.
#include "KRODerivativeBounds.h"

#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_BezierCurve.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom2d_Ellipse.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_BezierSurface.hxx>
#include <Geom_Circle.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Line.hxx>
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
                  PoleBound& second) {
  std::vector<gp_XYZ> d1 = DerivativePoles(poles, knots, degree);
  first = HullOf(d1);
  second = HullOf(DerivativePoles(d1, knots, degree - 1));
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

// A 3D curve of the toolkit, in its own parameter: sup |C'|, sup |C''| and,
// when `about` is given, sup |C - about| over its whole definition; false
// for curves without such bounds (lines for the last, rational splines,
// other kinds).
bool OCCTCurveBounds(Handle(Geom_Curve) c, double& first, double& second, const gp_XYZ* about = nullptr,
                     double* reach = nullptr) {
  while (!Handle(Geom_TrimmedCurve)::DownCast(c).IsNull()) c = Handle(Geom_TrimmedCurve)::DownCast(c)->BasisCurve();
  if (Handle(Geom_Line) l = Handle(Geom_Line)::DownCast(c); !l.IsNull()) {
    first = 1.0;
    second = 0.0;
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
    first = second = radius;
    if (about) *reach = (centre - *about).Modulus() + radius;
    return true;
  }
  std::vector<gp_XYZ> poles;
  std::vector<double> knots;
  int degree = 0;
  if (!PolynomialPoles<Geom_BSplineCurve, Geom_BezierCurve>(c, poles, knots, degree)) return false;
  PoleBound d1, d2;
  SplineBounds(poles, knots, degree, d1, d2);
  first = d1.norm;
  second = d2.norm;
  if (about) {
    *reach = 0.0;
    for (const gp_XYZ& q : poles) *reach = std::max(*reach, (q - *about).Modulus());
  }
  return true;
}

}  // namespace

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
  Handle(Geom_Surface) s;
  if (!surface || !KROGetOCCTSurface(surface, s, _map) || s.IsNull()) return false;
  if (!(_map.mu.a != 0.0) || !(_map.mv.a != 0.0)) return false;
  while (!Handle(Geom_RectangularTrimmedSurface)::DownCast(s).IsNull())
    s = Handle(Geom_RectangularTrimmedSurface)::DownCast(s)->BasisSurface();
  if (!Handle(Geom_Plane)::DownCast(s).IsNull()) {
    _b = {1.0, 1.0, 0.0, 0.0, 0.0};
  } else if (Handle(Geom_CylindricalSurface) c = Handle(Geom_CylindricalSurface)::DownCast(s); !c.IsNull()) {
    _b = {c->Radius(), 1.0, c->Radius(), 0.0, 0.0};
  } else if (Handle(Geom_ConicalSurface) k = Handle(Geom_ConicalSurface)::DownCast(s); !k.IsNull()) {
    // The radius R + V sin(a) depends on V: bounded over the box.
    _cone = true;
    _radius = k->RefRadius();
    _sine = std::sin(k->SemiAngle());
    _b = {0.0, 1.0, 0.0, std::fabs(_sine), 0.0};
  } else if (Handle(Geom_SphericalSurface) p = Handle(Geom_SphericalSurface)::DownCast(s); !p.IsNull()) {
    const double r = p->Radius();
    _b = {r, r, r, r, r};
  } else if (Handle(Geom_ToroidalSurface) t = Handle(Geom_ToroidalSurface)::DownCast(s); !t.IsNull()) {
    const double big = std::fabs(t->MajorRadius()) + std::fabs(t->MinorRadius()), r = std::fabs(t->MinorRadius());
    _b = {big, r, big, r, r};
  } else if (!SplineInit(s) && !SweptInit(s)) {
    return false;
  }
  return true;
}

KROPatchBound KROSurfaceBounds::Over(double u0, double u1, double v0, double v1) const {
  KROPatchBound occt = _b;
  if (_cone) {
    double U[2], V[2];
    _map.ToOCCT(u0, v0, U[0], V[0]);
    _map.ToOCCT(u1, v1, U[1], V[1]);
    const double rho = std::max(std::fabs(_radius + V[0] * _sine), std::fabs(_radius + V[1] * _sine));
    occt.su = occt.suu = rho;
  }
  const double ku = 1.0 / std::fabs(_map.mu.a), kv = 1.0 / std::fabs(_map.mv.a);
  KROPatchBound out;
  if (_map.exchange) {
    out = {occt.sv * ku, occt.su * kv, occt.svv * ku * ku, occt.suv * ku * kv, occt.suu * kv * kv};
  } else {
    out = {occt.su * ku, occt.sv * kv, occt.suu * ku * ku, occt.suv * ku * kv, occt.svv * kv * kv};
  }
  return out;
}

bool KROSurfaceBounds::SweptInit(const Handle(Geom_Surface)& s) {
  double first = 0.0, second = 0.0;
  if (Handle(Geom_SurfaceOfLinearExtrusion) e = Handle(Geom_SurfaceOfLinearExtrusion)::DownCast(s); !e.IsNull()) {
    // S(U, V) = C(U) + V D, D of unit length.
    if (!OCCTCurveBounds(e->BasisCurve(), first, second)) return false;
    _b = {first, 1.0, second, 0.0, 0.0};
    return true;
  }
  if (Handle(Geom_SurfaceOfRevolution) r = Handle(Geom_SurfaceOfRevolution)::DownCast(s); !r.IsNull()) {
    // S(U, V) = C(V) turned by U about the axis.
    const gp_XYZ o = r->Location().XYZ();
    double reach = 0.0;
    if (!OCCTCurveBounds(r->BasisCurve(), first, second, &o, &reach)) return false;
    _b = {reach, first, reach, first, second};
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
// w_uu (S - O)) / w, S_uv = (H_uv - w_u S_v - w_v S_u - w_uv (S - O)) / w.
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
  // The five derivative bounds of a polynomial grid.
  auto derivatives = [&](const std::vector<std::vector<gp_XYZ>>& g) {
    std::vector<std::vector<gp_XYZ>> du, duu, dv, dvv, duv;
    std::vector<double> uk1, uk2;
    alongU(g, p, uk, du, uk1);
    alongU(du, p - 1, uk1, duu, uk2);
    alongV(g, q, vk, dv);
    std::vector<double> vk1 = vk;
    if (!vk1.empty()) vk1 = std::vector<double>(vk1.begin() + 1, vk1.end() - 1);
    alongV(dv, q - 1, vk1, dvv);
    alongV(du, q, vk, duv);
    return KROPatchBound{hull(du), hull(dv), hull(duu), hull(duv), hull(dvv)};
  };
  const KROPatchBound h = derivatives(grid);
  if (weights.empty()) {
    _b = h;
    return true;
  }
  const KROPatchBound w = derivatives(weights);
  const double su = (h.su + reach * w.su) / least, sv = (h.sv + reach * w.sv) / least;
  _b = {su, sv, (h.suu + 2.0 * su * w.su + reach * w.suu) / least,
        (h.suv + su * w.sv + sv * w.su + reach * w.suv) / least, (h.svv + 2.0 * sv * w.sv + reach * w.svv) / least};
  return std::isfinite(_b.su) && std::isfinite(_b.sv) && std::isfinite(_b.suu) && std::isfinite(_b.suv) &&
         std::isfinite(_b.svv);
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
  if (_pc) {
    const KROPatchBound s = PatchOver(lo, hi);
    return s.su * _plane.u1 + s.sv * _plane.v1;
  }
  if (_ec && !_inner->Varies()) return _inner->FirstOver(lo, hi);
  if (_ec) {
    const double a = _ec->GetParamOnCurve(KROCrvParam(lo, _ec), _ref, 0).GetParam();
    const double b = _ec->GetParamOnCurve(KROCrvParam(hi, _ec), _ref, 0).GetParam();
    return _inner->FirstOver(a, b);
  }
  return _first;
}

double KROCurveBounds::SecondOver(double lo, double hi) const {
  if (_pc) {
    const KROPatchBound s = PatchOver(lo, hi);
    const KROPlaneBound& p = _plane;
    return s.suu * p.u1 * p.u1 + 2.0 * s.suv * p.u1 * p.v1 + s.svv * p.v1 * p.v1 + s.su * p.u2 + s.sv * p.v2;
  }
  if (_ec && !_inner->Varies()) return _inner->SecondOver(lo, hi);
  if (_ec) {
    const double a = _ec->GetParamOnCurve(KROCrvParam(lo, _ec), _ref, 0).GetParam();
    const double b = _ec->GetParamOnCurve(KROCrvParam(hi, _ec), _ref, 0).GetParam();
    return _inner->SecondOver(a, b);
  }
  return _second;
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
