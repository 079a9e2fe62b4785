// The course of a pcurve along its edge's curve (the body checker's defect
// "TopObIntPCurveCourse").
//
// Both curves are read in their progress from the start vertex to the end
// vertex: x in [0, 1] along the edge's curve E (s = s0 + x (s1 - s0)) and y
// in [0, 1] along the pcurve's image C (t = t0 + y (t1 - t0)). The pcurve
// follows the curve when some monotone correspondence between x and y keeps
// |C(y) - E(x)| within the tolerance T.
//
// Proof that it follows: pieces [ya, yb] of the pcurve matched with pieces
// [xa, xb] of the curve, in order, each matched linearly. Along a piece the
// gap g = C - E is within max(|g(a)|, |g(b)|) + K / 8 of zero, K bounding
// |g''| = |dt^2 C'' - ds^2 E''| <= dt^2 sup |C''| + ds^2 sup |E''|. Pieces
// are halved, the curve's point for a new middle projected within its
// piece's match, until every piece is proven or the work bound is reached.
//
// Proof that it leaves: for a point C(y), the parameters of the curve within
// T of it lie in a range found by discarding pieces of the curve whose
// every point is farther than T (the tangent segment at the piece's middle
// less sup |E''| h^2 / 2). A point with no such parameter is off the curve;
// points whose ranges cannot be chosen in order along the pcurve (the
// pcurve runs the other way round) admit no monotone correspondence.
//
// sup |C''| comes from the pcurve's first and second derivatives (per
// coordinate) and the surface's first and second partial derivatives over
// the piece's parameter box; sup |E''| from the edge curve's reference.
// Lines, conics and polynomial splines (curves, pcurves, surfaces) and the
// elementary surfaces have such bounds: closed forms, or the hull of the
// poles of a spline's derivatives. Other geometry has none here.
#include "KROPCurveCourse.h"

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
#include <Geom_ToroidalSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TColgp_Array2OfPnt.hxx>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "KROCurve.h"
#include "KROEdgeCurve.h"
#include "KROEdgeCurveImpl.h"
#include "KROGeomOCCT.h"
#include "KROKernelTolerances.h"
#include "KROKindCast.h"
#include "KROMathVector2D.h"
#include "KROPCurve.h"
#include "KROPLine.h"
#include "KROParamMap.h"
#include "KROSurface.h"

namespace kro_kernel {
namespace {

// ---------------------------------------------------------------- bounds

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

// Sup of the first and second derivatives of a pcurve in (u, v), per
// coordinate, over its whole definition.
struct PlaneBound {
  double u1 = 0.0, v1 = 0.0, u2 = 0.0, v2 = 0.0;
};

bool PCurveBounds(const KROPCurve* pc, PlaneBound& b) {
  if (KROKindCast<const KROPLine>(pc)) {
    KROMathPoint2D uv;
    KROMathVector2D d;
    pc->EvaluateUV(0.0, &uv, &d);
    b.u1 = std::fabs(d.GetX());
    b.v1 = std::fabs(d.GetY());
    return true;
  }
  Handle(Geom2d_Curve) c;
  kro_platform::KROParamMap1D map;
  if (!kro_platform::KROGetOCCTPCurve(pc, c, map) || c.IsNull() || !(map.a != 0.0)) return false;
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

// Sup of the norms of a surface's partial derivatives over a box.
struct PatchBound {
  double su = 0.0, sv = 0.0, suu = 0.0, suv = 0.0, svv = 0.0;
};

class SurfaceBounds {
 public:
  bool Init(const KROSurface* surface) {
    Handle(Geom_Surface) s;
    if (!surface || !kro_platform::KROGetOCCTSurface(surface, s, _map) || s.IsNull()) return false;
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
    } else if (!SplineInit(s)) {
      return false;
    }
    return true;
  }

  // Over the box [u0, u1] x [v0, v1] of our parameters.
  PatchBound Over(double u0, double u1, double v0, double v1) const {
    PatchBound occt = _b;
    if (_cone) {
      double U[2], V[2];
      _map.ToOCCT(u0, v0, U[0], V[0]);
      _map.ToOCCT(u1, v1, U[1], V[1]);
      const double rho = std::max(std::fabs(_radius + V[0] * _sine), std::fabs(_radius + V[1] * _sine));
      occt.su = occt.suu = rho;
    }
    const double ku = 1.0 / std::fabs(_map.mu.a), kv = 1.0 / std::fabs(_map.mv.a);
    PatchBound out;
    if (_map.exchange) {
      out = {occt.sv * ku, occt.su * kv, occt.svv * ku * ku, occt.suv * ku * kv, occt.suu * kv * kv};
    } else {
      out = {occt.su * ku, occt.sv * kv, occt.suu * ku * ku, occt.suv * ku * kv, occt.svv * kv * kv};
    }
    return out;
  }

 private:
  // A polynomial spline surface: the hulls of the poles of its partial
  // derivatives (rows for U, columns for V).
  bool SplineInit(Handle(Geom_Surface) s) {
    std::vector<std::vector<gp_XYZ>> grid;  // grid[i][j], i along U
    std::vector<double> uk, vk;
    int p = 0, q = 0;
    if (Handle(Geom_BSplineSurface) b = Handle(Geom_BSplineSurface)::DownCast(s); !b.IsNull()) {
      if (b->IsURational() || b->IsVRational()) return false;
      if (b->IsUPeriodic() || b->IsVPeriodic()) {
        b = Handle(Geom_BSplineSurface)::DownCast(b->Copy());
        if (b->IsUPeriodic()) b->SetUNotPeriodic();
        if (b->IsVPeriodic()) b->SetVNotPeriodic();
      }
      const TColgp_Array2OfPnt& poles = b->Poles();
      for (int i = poles.LowerRow(); i <= poles.UpperRow(); ++i) {
        grid.emplace_back();
        for (int j = poles.LowerCol(); j <= poles.UpperCol(); ++j) grid.back().push_back(poles(i, j).XYZ());
      }
      TColStd_Array1OfReal us(1, b->NbUPoles() + b->UDegree() + 1), vs(1, b->NbVPoles() + b->VDegree() + 1);
      b->UKnotSequence(us);
      b->VKnotSequence(vs);
      uk = FlatKnots(us);
      vk = FlatKnots(vs);
      p = b->UDegree();
      q = b->VDegree();
    } else if (Handle(Geom_BezierSurface) z = Handle(Geom_BezierSurface)::DownCast(s); !z.IsNull()) {
      if (z->IsURational() || z->IsVRational()) return false;
      const TColgp_Array2OfPnt& poles = z->Poles();
      for (int i = poles.LowerRow(); i <= poles.UpperRow(); ++i) {
        grid.emplace_back();
        for (int j = poles.LowerCol(); j <= poles.UpperCol(); ++j) grid.back().push_back(poles(i, j).XYZ());
      }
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
    std::vector<std::vector<gp_XYZ>> du, duu, dv, dvv, duv;
    std::vector<double> uk1, uk2;
    alongU(grid, p, uk, du, uk1);
    alongU(du, p - 1, uk1, duu, uk2);
    alongV(grid, q, vk, dv);
    std::vector<double> vk1 = vk;
    if (!vk1.empty()) vk1 = std::vector<double>(vk1.begin() + 1, vk1.end() - 1);
    alongV(dv, q - 1, vk1, dvv);
    alongV(du, q, vk, duv);
    _b = {hull(du), hull(dv), hull(duu), hull(duv), hull(dvv)};
    return true;
  }

  kro_platform::KROSurfaceMap _map;
  PatchBound _b;
  bool _cone = false;
  double _radius = 0.0, _sine = 0.0;
};

// sup |c''| of a curve over a range of its parameter: 3D curves, the images
// of pcurves, edge curves through their reference.
class CurveBounds {
 public:
  bool Init(const KROCurve* curve, int depth = 0) {
    if (!curve || depth > 8) return false;
    if (const KROPCurve* pc = KROKindCast<const KROPCurve>(curve)) {
      _pc = pc;
      return PCurveBounds(pc, _plane) && _surface.Init(pc->GetSurface());
    }
    if (const KROEdgeCurve* ec = KROKindCast<const KROEdgeCurve>(curve)) {
      if (ec->IsATypeOf(KROTypeEdgeCurveComposite) || ec->GetNbCurves() < 1) return false;
      _ec = ec;
      _ref = ec->GetCurve(1);
      _inner = std::make_unique<CurveBounds>();
      return _inner->Init(_ref, depth + 1);
    }
    Handle(Geom_Curve) c;
    kro_platform::KROParamMap1D map;
    if (!kro_platform::KROGetOCCTCurve(curve, c, map) || c.IsNull() || !(map.a != 0.0)) return false;
    while (!Handle(Geom_TrimmedCurve)::DownCast(c).IsNull()) c = Handle(Geom_TrimmedCurve)::DownCast(c)->BasisCurve();
    const double k2 = 1.0 / (map.a * map.a);
    if (!Handle(Geom_Line)::DownCast(c).IsNull()) {
      _constant = 0.0;
      return true;
    }
    if (Handle(Geom_Circle) ci = Handle(Geom_Circle)::DownCast(c); !ci.IsNull()) {
      _constant = ci->Radius() * k2;
      return true;
    }
    if (Handle(Geom_Ellipse) el = Handle(Geom_Ellipse)::DownCast(c); !el.IsNull()) {
      _constant = el->MajorRadius() * k2;
      return true;
    }
    std::vector<gp_XYZ> poles;
    std::vector<double> knots;
    int degree = 0;
    if (!PolynomialPoles<Geom_BSplineCurve, Geom_BezierCurve>(c, poles, knots, degree)) return false;
    PoleBound first, second;
    SplineBounds(poles, knots, degree, first, second);
    _constant = second.norm * k2;
    return true;
  }

  // Whether the bound depends on the range (the image of a pcurve).
  bool Varies() const { return _pc != nullptr || (_inner && _inner->Varies()); }

  // Over [lo, hi] (either order).
  double SecondOver(double lo, double hi) const {
    if (_pc) {
      const double h = 0.5 * std::fabs(hi - lo);
      KROMathPoint2D uv;
      _pc->EvaluateUV(0.5 * (lo + hi), &uv);
      const double du = _plane.u1 * h, dv = _plane.v1 * h;
      const PatchBound s = _surface.Over(uv.GetX() - du, uv.GetX() + du, uv.GetY() - dv, uv.GetY() + dv);
      const PlaneBound& p = _plane;
      return s.suu * p.u1 * p.u1 + 2.0 * s.suv * p.u1 * p.v1 + s.svv * p.v1 * p.v1 + s.su * p.u2 + s.sv * p.v2;
    }
    if (_ec && !_inner->Varies()) return _inner->SecondOver(lo, hi);
    if (_ec) {
      const double a = _ec->GetParamOnCurve(KROCrvParam(lo, _ec), _ref, 0).GetParam();
      const double b = _ec->GetParamOnCurve(KROCrvParam(hi, _ec), _ref, 0).GetParam();
      return _inner->SecondOver(a, b);
    }
    return _constant;
  }

 private:
  const KROPCurve* _pc = nullptr;
  PlaneBound _plane;
  SurfaceBounds _surface;
  const KROEdgeCurve* _ec = nullptr;
  const KROCurve* _ref = nullptr;
  std::unique_ptr<CurveBounds> _inner;
  double _constant = 0.0;
};

// ---------------------------------------------------------------- closed forms

// The curve an edge curve evaluates (its reference, through nested edge
// curves) and the sign relating the two parameters (reference = sign s).
const KROCurve* Innermost(const KROCurve* curve, double& sign) {
  sign = 1.0;
  for (int depth = 0; depth < 8; ++depth) {
    const KROEdgeCurve* ec = KROKindCast<const KROEdgeCurve>(curve);
    if (!ec) return curve;
    if (ec->IsATypeOf(KROTypeEdgeCurveComposite) || ec->GetNbCurves() < 1) return nullptr;
    sign *= ec->GetCurveOrientation(1) == -1 ? -1.0 : 1.0;
    curve = ec->GetCurve(1);
  }
  return nullptr;
}

// The largest gap under the correspondence of the ends (t affine in s), in
// closed form for straight runs and circles of one rate; false otherwise.
bool ClosedForm(const KROCurve* curve, double s0, double s1, const KROPCurve* pc, double t0, double t1, double& gap,
                double& where) {
  double sign = 1.0;
  const KROCurve* inner = Innermost(curve, sign);
  if (!inner) return false;
  // In the inner curve's parameter r = sign s: t = a r + b.
  const double r0 = sign * s0, r1 = sign * s1;
  if (r0 == r1) return false;
  const double a = (t1 - t0) / (r1 - r0), b = t0 - a * r0;
  // The reference evaluated by its edge curve gives the same points.
  const CurveEvalOf r(inner), m(pc);
  double at = r0;
  if (!points::ClosedFormGap(r, m, a, b, r0, r1, gap, &at)) return false;
  where = a * at + b;
  return true;
}

// ---------------------------------------------------------------- the search

class CurveOf : public points::CurveEval {
 public:
  explicit CurveOf(const KROCurve* c) : _c(c) {}
  KROMathPoint Point(double t) const override { return _c->EvalPoint(t); }
  void D1(double t, KROMathPoint& p, KROMathVector& d) const override { _c->Evaluate(t, &p, &d); }
  double Low() const override { return -HUGE_VAL; }
  double High() const override { return HUGE_VAL; }

 private:
  const KROCurve* _c;
};

// Distance from p to the segment c + d tau, |tau| <= h.
double SegmentDistance(const KROMathPoint& p, const KROMathPoint& c, const KROMathVector& d, double h) {
  const KROMathVector w = p - c;
  const double dd = d * d;
  double tau = dd > 0.0 ? (w * d) / dd : 0.0;
  tau = std::max(-h, std::min(h, tau));
  return (w - d * tau).Norm();
}

// Work bounds: pieces examined for one proof, and the finest piece.
constexpr int kProofPieces = 4096;
constexpr int kMaxDepth = 40;
constexpr int kRangePieces = 2048;
constexpr int kRangeDepth = 30;
// The depth from which a piece of the curve holding a point within the
// tolerance is kept whole (the ranges are compared at coarser steps).
constexpr int kRangeFine = 12;
// Without bounds, the depth to which the course is walked for a gap.
constexpr int kLookDepth = 4;
// Dyadic levels of the pcurve's points whose ranges are compared.
constexpr int kOrderLevels = 6;

class CourseSearch {
 public:
  CourseSearch(const KROCurve* curve, double s0, double s1, const KROPCurve* pc, double t0, double t1, double tol)
      : _curve(curve), _pc(pc), _s0(s0), _ds(s1 - s0), _t0(t0), _dt(t1 - t0), _tol(tol), _eval(curve) {
    _curveBounded = _curveBounds.Init(curve);
    _imageBounded = _imageBounds.Init(pc);
  }

  KROMathPoint E(double x) const { return _curve->EvalPoint(_s0 + x * _ds); }
  KROMathPoint C(double y) const { return _pc->EvalPoint(_t0 + y * _dt); }

  // The point of the curve nearest to C(y), its progress kept in [xa, xb].
  double Match(const KROMathPoint& p, double xa, double xb) const {
    const double sa = _s0 + xa * _ds, sb = _s0 + xb * _ds;
    const double s = points::ProjectLocal(_eval, p, 0.5 * (sa + sb), std::min(sa, sb), std::max(sa, sb));
    const double x = _ds != 0.0 ? (s - _s0) / _ds : 0.0;
    return std::max(xa, std::min(xb, x));
  }

  // 1 proven to follow, 0 not proven; the largest gap met at a matched
  // middle beyond the tolerance is kept as a witness to look at.
  int Prove(double& worst, double& where, std::vector<double>& witnesses) {
    worst = 0.0;
    where = _t0;
    const bool bounded = _curveBounded && _imageBounded;
    struct Piece {
      double ya, yb, xa, xb, ga, gb;
      int depth;
    };
    const double g0 = C(0.0).DistanceTo(E(0.0)), g1 = C(1.0).DistanceTo(E(1.0));
    std::vector<Piece> stack{{0.0, 1.0, 0.0, 1.0, g0, g1, 0}};
    int pieces = 0;
    while (!stack.empty()) {
      const Piece p = stack.back();
      stack.pop_back();
      if (++pieces > kProofPieces) return 0;
      const double dt = (p.yb - p.ya) * _dt, ds = (p.xb - p.xa) * _ds;
      const double ta = _t0 + p.ya * _dt, tb = _t0 + p.yb * _dt;
      const double sa = _s0 + p.xa * _ds, sb = _s0 + p.xb * _ds;
      if (bounded) {
        const double k = dt * dt * _imageBounds.SecondOver(ta, tb) + ds * ds * _curveBounds.SecondOver(sa, sb);
        const double bound = std::max(p.ga, p.gb) + 0.125 * k;
        if (bound <= _tol) {
          worst = std::max(worst, bound);
          continue;
        }
      } else if (p.depth >= kLookDepth) {
        // Without bounds the walk only looks for a gap to prove.
        continue;
      }
      if (p.depth >= kMaxDepth) return 0;
      const double ym = 0.5 * (p.ya + p.yb);
      const KROMathPoint c = C(ym);
      const double xm = Match(c, p.xa, p.xb);
      const double gm = c.DistanceTo(E(xm));
      if (gm > _tol) {
        // This match fails; whether any other does is for the ranges below.
        witnesses.push_back(ym);
        if (gm > worst) {
          worst = gm;
          where = _t0 + ym * _dt;
        }
        return 0;
      }
      stack.push_back({ym, p.yb, xm, p.xb, gm, p.gb, p.depth + 1});
      stack.push_back({p.ya, ym, p.xa, xm, p.ga, gm, p.depth + 1});
    }
    if (!bounded) return 0;
    return 1;
  }

  // The range [lo, hi] of progress x whose points may lie within the
  // tolerance of p (every other x is proven farther); false when none may.
  bool RangeNear(const KROMathPoint& p, double& lo, double& hi) const {
    struct Piece {
      double xa, xb;
      int depth;
    };
    lo = HUGE_VAL;
    hi = -HUGE_VAL;
    std::vector<Piece> stack{{0.0, 1.0, 0}};
    int pieces = 0;
    while (!stack.empty()) {
      const Piece q = stack.back();
      stack.pop_back();
      // A piece left unexamined may hold such points.
      if (++pieces > kRangePieces || q.depth >= kRangeDepth || (q.xa >= lo && q.xb <= hi)) {
        lo = std::min(lo, q.xa);
        hi = std::max(hi, q.xb);
        continue;
      }
      const double xm = 0.5 * (q.xa + q.xb), h = 0.5 * (q.xb - q.xa);
      KROMathPoint e;
      KROMathVector d;
      _curve->Evaluate(_s0 + xm * _ds, &e, &d);
      d *= _ds;
      const double sa = _s0 + q.xa * _ds, sb = _s0 + q.xb * _ds;
      const double m2 = _ds * _ds * _curveBounds.SecondOver(sa, sb);
      const double below = SegmentDistance(p, e, d, h) - 0.5 * m2 * h * h;
      if (below > _tol) continue;
      // A fine piece holding a point within the tolerance is taken whole.
      if (q.depth >= kRangeFine && e.DistanceTo(p) <= _tol) {
        lo = std::min(lo, q.xa);
        hi = std::max(hi, q.xb);
        continue;
      }
      stack.push_back({xm, q.xb, q.depth + 1});
      stack.push_back({q.xa, xm, q.depth + 1});
    }
    return lo <= hi;
  }

  // 1 proven to leave: a point of the pcurve off the curve, or points whose
  // ranges cannot be taken in order; 0 not proven.
  int Refute(const std::vector<double>& witnesses, double& worst, double& where) {
    if (!_curveBounded) return 0;
    std::vector<double> ys;
    const int n = 1 << kOrderLevels;
    for (int i = 0; i <= n; ++i) ys.push_back(static_cast<double>(i) / n);
    ys.insert(ys.end(), witnesses.begin(), witnesses.end());
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    // Off the curve first: the point farthest from it answers the gap.
    std::vector<std::pair<double, double>> ranges;
    for (double y : ys) {
      const KROMathPoint c = C(y);
      double lo = 0.0, hi = 0.0;
      if (!RangeNear(c, lo, hi)) {
        where = _t0 + y * _dt;
        const double s = points::ProjectGlobal(_eval, c, std::min(_s0, _s0 + _ds), std::max(_s0, _s0 + _ds));
        worst = std::max(_tol, c.DistanceTo(_curve->EvalPoint(s)));
        return 1;
      }
      ranges.emplace_back(lo, hi);
    }
    // In order: the least progress each point allows, never going back.
    double at = 0.0;
    for (size_t i = 0; i < ys.size(); ++i) {
      at = std::max(at, ranges[i].first);
      if (at > ranges[i].second) {
        where = _t0 + ys[i] * _dt;
        // How far the point is from the part of the curve still ahead.
        const KROMathPoint c = C(ys[i]);
        const double sa = _s0 + at * _ds, sb = _s0 + _ds;
        const double s = points::ProjectGlobal(_eval, c, std::min(sa, sb), std::max(sa, sb));
        worst = std::max(_tol, c.DistanceTo(_curve->EvalPoint(s)));
        return 1;
      }
    }
    return 0;
  }

 private:
  const KROCurve* _curve;
  const KROPCurve* _pc;
  double _s0, _ds, _t0, _dt, _tol;
  CurveOf _eval;
  CurveBounds _curveBounds, _imageBounds;
  bool _curveBounded = false, _imageBounded = false;
};

// Whether the edge curve holds the pcurve and carries the edge's range to
// the pcurve's [t0, t1] (in the pcurve's parameter, up to its period).
bool HeldWithItsRange(const KROCurve* curve, double s0, double s1, const KROPCurve* pc, double t0, double t1,
                      double tol) {
  const KROEdgeCurve* ec = KROKindCast<const KROEdgeCurve>(curve);
  if (!ec || !ec->IsHolding(pc)) return false;
  // The middle of the edge's range carried to the pcurve must lie between
  // t0 and t1 and give the curve's point there.
  const double sm = 0.5 * (s0 + s1);
  double tm = ec->GetParamOnCurve(KROCrvParam(sm, ec), pc, 1).GetParam();
  const double period = pc->IsPeriodic() ? pc->GetPeriod() : 0.0;
  const double lo = std::min(t0, t1), hi = std::max(t0, t1);
  if (period > 0.0) tm += period * std::floor((hi - tm) / period);
  if (tm < lo || tm > hi) return false;
  return pc->EvalPoint(tm).DistanceTo(curve->EvalPoint(sm)) <= tol;
}

}  // namespace

PCurveCourse DecidePCurveCourse(const KROCurve* curve, double s0, double s1, const KROPCurve* pc, double t0,
                                double t1, double tolerance) {
  PCurveCourse out;
  out.where = t0;
  if (!curve || !pc || s0 == s1 || t0 == t1) return out;
  // The gaps at the ends belong to the vertices' checks.
  const double tol = std::max({tolerance, pc->EvalPoint(t0).DistanceTo(curve->EvalPoint(s0)),
                               pc->EvalPoint(t1).DistanceTo(curve->EvalPoint(s1))});
  double gap = 0.0, where = t0;
  if (ClosedForm(curve, s0, s1, pc, t0, t1, gap, where) && gap <= tol) {
    out.gap = gap;
    out.where = where;
    return out;
  }
  CourseSearch search(curve, s0, s1, pc, t0, t1, tol);
  std::vector<double> witnesses;
  if (search.Prove(gap, where, witnesses)) {
    out.gap = gap;
    out.where = where;
    return out;
  }
  out.gap = gap;
  out.where = where;
  if (!witnesses.empty() && search.Refute(witnesses, out.gap, out.where)) {
    out.verdict = PCurveCourse::Leaves;
    return out;
  }
  out.verdict = PCurveCourse::Unknown;
  out.heldWithItsRange = HeldWithItsRange(curve, s0, s1, pc, t0, t1, tol);
  return out;
}

}  // namespace kro_kernel
