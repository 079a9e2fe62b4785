#include "KROBorderForPocketOffset.h"

#include <GeomAPI_Interpolate.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <Geom_Surface.hxx>
#include <gp_Cone.hxx>
#include <gp_Torus.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColStd_HArray1OfReal.hxx>
#include <TColgp_HArray1OfPnt.hxx>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "KROGeoFactory.h"
#include "KROGeomAlgosErrors.h"
#include "KROGeomOCCT.h"
#include "KROKernelErrors.h"
#include "KROKnotVector.h"
#include "KROMathConstants.h"
#include "KROMathPoint2D.h"
#include "KROOffsetLimits.h"
#include "KROMathDirection.h"
#include "KRONurbsSurface.h"
#include "KROPCurve.h"
#include "KROPlane.h"
#include "KROPocketBorderSurface.h"
#include "KROSurface.h"
#include "KROTypeCodes.h"
#include "core/KROInputChecks.h"
#include "core/KROTolerances.h"

namespace {

// Interpolation spans: first count, and the count past which the
// refinement gives up.
const int kFirstSpans = 8;
const int kMostSpans = 4096;

// The border's point and its surface's unit normal at t.
void Line(const KROPCurve* border, double t, KROMathPoint& p, KROMathVector& n) {
  p = border->EvalPoint(t);
  n = KROMathVector(border->GetSurface()->EvalNormal(border->EvalSurParam(t)));
}

// The cubic through B(t_i) + s n(t_i) at the parameters t_i.
Handle(Geom_BSplineCurve) Row(const KROPCurve* border, const std::vector<double>& ts, double s) {
  Handle(TColgp_HArray1OfPnt) pts = new TColgp_HArray1OfPnt(1, static_cast<int>(ts.size()));
  Handle(TColStd_HArray1OfReal) prm = new TColStd_HArray1OfReal(1, static_cast<int>(ts.size()));
  for (size_t i = 0; i < ts.size(); ++i) {
    KROMathPoint p;
    KROMathVector n;
    Line(border, ts[i], p, n);
    pts->SetValue(static_cast<int>(i) + 1, kro_platform::ToOCCT(p + n * s));
    prm->SetValue(static_cast<int>(i) + 1, ts[i]);
  }
  GeomAPI_Interpolate interp(pts, prm, Standard_False, kro_platform::ga::kRelativeRounding);
  interp.Perform();
  if (!interp.IsDone()) KRORaiseGeoOpInt("GeoOpIntInterpolation", "the border could not be interpolated");
  return interp.Curve();
}

// Most pieces of the border range examined when bounding the sweep's
// curvature; a search that runs out of them answers its largest bound left.
const int kMostCurvaturePieces = 1024;
// The box of a piece's parameters is widened by the surface's extent over
// 2 to this power.
const int kBoxWidening = 20;

// The curvature, along the side `side` of the surface's normal (+1 along n),
// of the surface's normal section along the border at t:
// side * B''(t).n(t) / |B'(t)|^2 (the normal part of B'' is the second
// fundamental form on the border's tangent). The sweep's lines B + s n close
// into that section's centre at s = side / k. False where B' vanishes.
bool SectionCurvature(const KROPCurve* border, double t, double side, double& k) {
  KROMathPoint p;
  KROMathVector d1, d2;
  border->Evaluate(t, &p, &d1, &d2);
  const double n2 = d1 * d1;
  if (!(n2 > 0.0) || !std::isfinite(n2)) return false;
  const KROMathVector n(border->GetSurface()->EvalNormal(border->EvalSurParam(t)));
  k = side * (d2 * n) / n2;
  return std::isfinite(k);
}

// A closed interval.
struct Iv {
  double lo, hi;
};
Iv Add(Iv a, Iv b) { return {a.lo + b.lo, a.hi + b.hi}; }
Iv Mul(Iv a, Iv b) {
  const double c[4] = {a.lo * b.lo, a.lo * b.hi, a.hi * b.lo, a.hi * b.hi};
  return {*std::min_element(c, c + 4), *std::max_element(c, c + 4)};
}
Iv Scale(double s, Iv a) { return s >= 0.0 ? Iv{s * a.lo, s * a.hi} : Iv{s * a.hi, s * a.lo}; }

// The range of cos over [a, b].
Iv CosRange(double a, double b) {
  Iv r{std::min(std::cos(a), std::cos(b)), std::max(std::cos(a), std::cos(b))};
  if (std::floor(b / KRO2PI) > std::floor(a / KRO2PI) || std::fmod(a, KRO2PI) == 0.0) r.hi = 1.0;
  if (std::floor((b - KROPI) / KRO2PI) > std::floor((a - KROPI) / KRO2PI) || std::fmod(a - KROPI, KRO2PI) == 0.0)
    r.lo = -1.0;
  return r;
}

// How the section curvature of a border is bounded over a piece of its
// range.
enum class SectionBound {
  Constant,  // the same at every point (the middle's value is exact)
  Cone,      // a line in the parameters of a cone: closed form over the piece
  Torus,     // a line in the parameters of a torus: closed form over the piece
  Principal  // the surface's largest principal curvature over the piece's box
};

// What the bound reads. On a cone or a torus the border is a line of OCCT's
// parameters (U, V) of direction (a, b); the normal curvature along it,
// towards the surface's outward normal, is -(rho q a^2 + r b^2) /
// (rho^2 a^2 + g b^2), rho the distance to the axis: rho = R + V sin(alpha),
// q = cos(alpha), r = 0, g = 1 on the cone; rho = R + r cos V, q = cos V,
// g = r^2 on the torus. `outward` is +1 when our normal is the outward one.
struct SectionForm {
  SectionBound kind = SectionBound::Principal;
  double a = 0.0, b = 0.0;
  double R = 0.0, r = 0.0, sinAlpha = 0.0, cosAlpha = 0.0;
  double outward = 1.0;
  // OCCT's V at the border's parameter t: V0 + dV t.
  double V0 = 0.0, dV = 0.0;
};

// The form of the border's section curvature: constant on a plane and a
// sphere, and along a line of parameters on a cylinder; closed forms along a
// line of parameters on a cone or a torus; the surface's principal bound
// otherwise.
SectionForm FormOf(const KROPCurve* border, double t0, double t1) {
  SectionForm form;
  const KROSurface* s = border->GetSurface();
  Handle(Geom_Surface) occt;
  kro_platform::KROSurfaceMap map;
  if (!kro_platform::KROGetOCCTSurface(s, occt, map)) return form;
  GeomAdaptor_Surface adaptor(occt);
  const GeomAbs_SurfaceType type = adaptor.GetType();
  if (type == GeomAbs_Plane || type == GeomAbs_Sphere) {
    form.kind = SectionBound::Constant;
    return form;
  }
  if (type != GeomAbs_Cylinder && type != GeomAbs_Cone && type != GeomAbs_Torus) return form;
  if (!border->IsATypeOf(KROTypePLine)) return form;
  if (type == GeomAbs_Cylinder) {
    form.kind = SectionBound::Constant;
    return form;
  }
  // The line's direction and V in OCCT's parameters.
  KROMathPoint2D uv0, uv1;
  border->EvaluateUV(t0, &uv0);
  border->EvaluateUV(t1, &uv1);
  double U0, V0, U1, V1;
  map.ToOCCT(uv0.GetX(), uv0.GetY(), U0, V0);
  map.ToOCCT(uv1.GetX(), uv1.GetY(), U1, V1);
  form.a = (U1 - U0) / (t1 - t0);
  form.b = (V1 - V0) / (t1 - t0);
  form.dV = form.b;
  form.V0 = V0 - form.b * t0;
  gp_Pnt axisPoint;
  gp_Dir axisDir;
  if (type == GeomAbs_Cone) {
    const gp_Cone c = adaptor.Cone();
    form.kind = SectionBound::Cone;
    form.R = c.RefRadius();
    form.sinAlpha = std::sin(c.SemiAngle());
    form.cosAlpha = std::cos(c.SemiAngle());
    axisPoint = c.Location();
    axisDir = c.Axis().Direction();
  } else {
    const gp_Torus t = adaptor.Torus();
    form.kind = SectionBound::Torus;
    form.R = t.MajorRadius();
    form.r = t.MinorRadius();
    if (form.R <= form.r) {
      form.kind = SectionBound::Principal;
      return form;
    }
    axisPoint = t.Location();
    axisDir = t.Axis().Direction();
  }
  // Outward: away from the axis on a cone, away from the core circle on a
  // torus, measured at the border's middle.
  const double tm = 0.5 * (t0 + t1);
  const KROMathPoint p = border->EvalPoint(tm);
  const KROMathVector n(s->EvalNormal(border->EvalSurParam(tm)));
  const gp_Vec rel(axisPoint, kro_platform::ToOCCT(p));
  gp_Vec radial = rel - gp_Vec(axisDir) * rel.Dot(gp_Vec(axisDir));
  if (form.kind == SectionBound::Cone) {
    // The cone's outward normal leans along the axis by -tan(alpha) of its
    // radial part (towards the apex side for a positive semi-angle).
    const gp_Vec along = gp_Vec(axisDir) * (-form.sinAlpha);
    const double m = radial.Magnitude();
    if (m > 0.0) radial = radial / m * form.cosAlpha + along;
  } else {
    const double m = radial.Magnitude();
    if (m > 0.0) radial = rel - radial / m * form.R;
  }
  form.outward = kro_platform::FromOCCT(radial) * n >= 0.0 ? 1.0 : -1.0;
  return form;
}

// An upper bound of the section curvature on the side `side` over the
// border's piece [t0, t1] by the form; `mid` is its value at the middle.
double PieceBound(const KROPCurve* border, const SectionForm& form, double t0, double t1, double side, double mid,
                  double resolution) {
  switch (form.kind) {
    case SectionBound::Constant:
      return mid;
    case SectionBound::Cone:
    case SectionBound::Torus: {
      const double va = form.V0 + form.dV * t0, vb = form.V0 + form.dV * t1;
      const Iv V{std::min(va, vb), std::max(va, vb)};
      Iv rho, q;
      double g;
      if (form.kind == SectionBound::Cone) {
        rho = Add(Iv{form.R, form.R}, Scale(form.sinAlpha, V));
        q = Iv{form.cosAlpha, form.cosAlpha};
        g = 1.0;
      } else {
        q = CosRange(V.lo, V.hi);
        rho = Add(Iv{form.R, form.R}, Scale(form.r, q));
        g = form.r * form.r;
      }
      // The apex of a cone inside the piece: no bound.
      if (rho.lo <= 0.0 && rho.hi >= 0.0) return HUGE_VAL;
      // Beyond a cone's apex the distance to the axis is -rho.
      if (rho.hi < 0.0) rho = Iv{-rho.hi, -rho.lo};
      const double a2 = form.a * form.a, b2 = form.b * form.b;
      // The curvature towards our normal on the side: sign * -(num / den).
      const Iv num = Add(Scale(a2, Mul(rho, q)), Iv{form.r * b2, form.r * b2});
      const Iv den = Add(Scale(a2, Mul(rho, rho)), Iv{g * b2, g * b2});
      if (!(den.lo > 0.0)) return HUGE_VAL;
      const double sign = -side * form.outward;
      const Iv k = sign > 0.0 ? num : Scale(-1.0, num);
      return std::max(k.hi / den.lo, k.hi / den.hi);
    }
    case SectionBound::Principal: {
      KROSurLimits box;
      const KROCrvLimits piece(t0, t1);
      border->GetParamBox(box, &piece);
      // Widened by a little, within the surface's limits, so that the box of
      // a piece along an iso line is not empty.
      KROSurLimits whole;
      border->GetSurface()->GetLimits(whole);
      double u0, u1, v0, v1;
      box.GetExtremities(u0, u1, v0, v1);
      const double du = std::ldexp(whole.GetUMax() - whole.GetUMin(), -kBoxWidening);
      const double dv = std::ldexp(whole.GetVMax() - whole.GetVMin(), -kBoxWidening);
      // A pcurve past a periodic surface's limits keeps its own box.
      auto clamp = [](double lo, double hi, double min, double max, double& a, double& b) {
        a = std::max(min, lo);
        b = std::min(max, hi);
        if (a > b) {
          a = lo;
          b = hi;
        }
      };
      double a0, a1, b0, b1;
      clamp(u0 - du, u1 + du, whole.GetUMin(), whole.GetUMax(), a0, a1);
      clamp(v0 - dv, v1 + dv, whole.GetVMin(), whole.GetVMax(), b0, b1);
      box = KROSurLimits(a0, a1, b0, b1, border->GetSurface());
      double threshold = 0.0;
      if (!kro_platform::KROOffsetThreshold(border->GetSurface(), box, side > 0.0 ? 1 : -1, resolution, threshold))
        return 0.0;
      return threshold != 0.0 ? 1.0 / std::fabs(threshold) : HUGE_VAL;
    }
  }
  return HUGE_VAL;
}

// The largest section curvature on the side `side` over [t0, t1], 0 when
// none bends towards that side: a certified upper bound, found by branch
// and bound over halves of the range. Each piece is bounded by the form of
// its section curvature (closed forms on elementary surfaces, the surface's
// largest principal curvature over the piece's parameters elsewhere, which
// every normal section stays under); the search stops when no piece's
// bound beats the largest value met by more than the accuracy the
// resolution asks of the centre's distance (resolution x k^2), or than the
// curvature of the model's size. A piece shorter than the resolution in
// space is not halved; a search that runs out of pieces answers its largest
// bound left (conservative).
double LargestSectionCurvature(const KROPCurve* border, double t0, double t1, double side, double resolution,
                               double floor) {
  const SectionForm form = FormOf(border, t0, t1);
  struct Piece {
    double a, b, bound;
    bool operator<(const Piece& o) const { return bound < o.bound; }
  };
  double best = 0.0;
  auto value = [&](double t) {
    double k = 0.0;
    if (SectionCurvature(border, t, side, k)) best = std::max(best, k);
    return k;
  };
  value(t0);
  value(t1);
  auto make = [&](double a, double b) {
    const double mid = value(0.5 * (a + b));
    return Piece{a, b, PieceBound(border, form, a, b, side, mid, resolution)};
  };
  std::vector<Piece> heap{make(t0, t1)};
  int pieces = 1;
  while (true) {
    const Piece top = heap.front();
    if (top.bound <= std::max(best + resolution * best * best, floor)) return std::max(best, std::max(0.0, top.bound));
    const bool tiny = border->EvalPoint(top.a).DistanceTo(border->EvalPoint(top.b)) <= resolution &&
                      border->EvalPoint(0.5 * (top.a + top.b)).DistanceTo(border->EvalPoint(top.a)) <= resolution;
    if (tiny || pieces >= kMostCurvaturePieces) return top.bound;
    std::pop_heap(heap.begin(), heap.end());
    heap.pop_back();
    const double m = 0.5 * (top.a + top.b);
    for (const Piece& p : {make(top.a, m), make(m, top.b)}) {
      heap.push_back(p);
      std::push_heap(heap.begin(), heap.end());
    }
    pieces += 2;
  }
}

// The range the border sweeps: 0 and the value, and beyond each a margin of
// the value's size (1 for a null value), shortened on a side where the face
// bends towards it to half the room left before the centre of its most
// curved normal section along the border, so that the lines never meet
// inside the surface. Raises KROGeometricObjectsInputError
// "GeoObInOffsetValue" when the value itself reaches that centre within the
// resolution: the sweep would close into a point or turn over there, and the
// offset face along the border degenerates. Curvatures whose centre lies
// outside the model are ignored.
void SweepRange(const KROGeoFactory* f, const KROPCurve* border, double t0, double t1, double value,
                double resolution, double& s0, double& s1) {
  const double size = f->GetModelSize();
  const double floor = size > 0.0 ? 1.0 / size : 0.0;
  const double margin = value != 0.0 ? std::fabs(value) : 1.0;
  double* ends[2] = {&s0, &s1};
  s0 = std::min(0.0, value);
  s1 = std::max(0.0, value);
  for (int i = 0; i < 2; ++i) {
    const double side = i == 0 ? -1.0 : 1.0;
    const double k = LargestSectionCurvature(border, t0, t1, side, resolution, floor);
    const double end = std::fabs(*ends[i]);
    if (k <= floor) {
      *ends[i] += side * margin;
      continue;
    }
    const double radius = 1.0 / k;
    if (end > 0.0 && end >= radius - resolution) {
      KROGeometricObjectsInputError* e =
          new KROGeometricObjectsInputError(0, "GeoObInOffsetValue", KRO_GEOMKERNEL_CATALOG);
      e->AddNLSParameter("the offset along the border reaches a centre of curvature of the face");
      KRO_THROW(e);
    }
    *ends[i] += side * std::min(margin, 0.5 * (radius - end));
  }
}

}  // namespace

KROBorderForPocketOffset::KROBorderForPocketOffset(KROGeoFactory* factory, KROPCurve* border,
                                                   const KROCrvLimits* limits, int extrapolate, double value)
    : KROGeoOperator(factory), _border(border), _value(value) {
  kro_platform::ga::CheckOperatorGeometry(factory, border, "the border pcurve");
  if (!std::isfinite(value)) KRORaiseGeoOpIn("GeoOpInValue", "the offset value is not finite");
  if (limits && limits->IsEmpty()) KRORaiseGeoOpIn("GeoOpInEmptyLimits", "the border limits are empty");
  if (limits)
    _limits = *limits;
  else
    border->GetLimits(_limits);
  (void)extrapolate;  // recorded by the callers' contract, no effect on the surface
}

void KROBorderForPocketOffset::ImposePlane(KROPlane* plane) {
  kro_platform::ga::CheckOperatorGeometry(GetFactory(), plane, "the imposed plane");
  _imposed = plane;
  SetRun(false);
}

void KROBorderForPocketOffset::Run() {
  KROGeoFactory* f = GetFactory();
  const double t0 = _limits.GetLowValue(), t1 = _limits.GetHighValue();
  const double m = _value != 0.0 ? std::fabs(_value) : 1.0;
  double s0 = std::min(0.0, _value) - m, s1 = std::max(0.0, _value) + m;
  KROMathPoint p0;
  KROMathVector n0, d1;
  Line(_border, t0, p0, n0);
  _border->Evaluate(t0, &p0, &d1);
  const KROMathVector side = d1 ^ n0;
  const bool straight = _border->IsATypeOf(KROTypePLine) && _border->GetSurface()->IsATypeOf(KROTypePlane);
  if (_imposed || straight) {
    KROSurface* plane = _imposed;
    if (!plane) plane = f->CreatePlane(p0, d1, n0);
    // The parameters of three points give the linear map.
    KROSurParam a, b, c;
    KROMathPoint p1;
    KROMathVector n1;
    Line(_border, t1, p1, n1);
    plane->GetParamOfPoint(p0, a);
    plane->GetParamOfPoint(p1, b);
    plane->GetParamOfPoint(p0 + n0, c);
    _a = (b.GetU() - a.GetU()) / (t1 - t0);
    _b = (b.GetV() - a.GetV()) / (t1 - t0);
    _c = c.GetU() - a.GetU();
    _d = c.GetV() - a.GetV();
    _u0 = a.GetU() - _a * t0;
    _v0 = a.GetV() - _b * t0;
    _orientation = KROMathVector(plane->EvalNormal(a)) * side >= 0.0 ? 1 : -1;
    _surface = plane;
    _s0 = s0;
    _s1 = s1;
    SetRun(true);
    return;
  }
  SweepRange(f, _border, t0, t1, _value, GetTolerance(), s0, s1);
  const double tol = kro_platform::ga::kApproximationShare * GetTolerance();
  Handle(Geom_BSplineCurve) rows[2];
  for (int spans = kFirstSpans;; spans *= 2) {
    if (spans > kMostSpans) KRORaiseGeoOpInt("GeoOpIntInterpolation", "the border surface does not converge");
    std::vector<double> ts(spans + 1);
    for (int i = 0; i <= spans; ++i) ts[i] = t0 + (t1 - t0) * i / spans;
    rows[0] = kro_platform::KROOCCTCall("border interpolation", [&] { return Row(_border, ts, s0); });
    rows[1] = kro_platform::KROOCCTCall("border interpolation", [&] { return Row(_border, ts, s1); });
    double err = 0.0;
    for (int i = 0; i < spans; ++i) {
      const double tm = 0.5 * (ts[i] + ts[i + 1]);
      KROMathPoint p;
      KROMathVector n;
      Line(_border, tm, p, n);
      err = std::max(err, kro_platform::FromOCCT(rows[0]->Value(tm)).DistanceTo(p + n * s0));
      err = std::max(err, kro_platform::FromOCCT(rows[1]->Value(tm)).DistanceTo(p + n * s1));
    }
    if (err <= tol && rows[0]->NbPoles() == rows[1]->NbPoles()) break;
  }
  std::vector<double> knots;
  std::vector<int> mults;
  for (int i = 1; i <= rows[0]->NbKnots(); ++i) {
    knots.push_back(rows[0]->Knot(i));
    mults.push_back(rows[0]->Multiplicity(i));
  }
  std::vector<KROMathPoint> poles;
  for (int i = 1; i <= rows[0]->NbPoles(); ++i)
    for (int j = 0; j < 2; ++j) poles.push_back(kro_platform::FromOCCT(rows[j]->Pole(i)));
  _surface = KROCreatePocketBorderSurface(f, KROKnotVector(rows[0]->Degree(), 0, knots, mults),
                                          KROKnotVector(1, 0, {s0, s1}, {2, 2}), poles);
  _u0 = _v0 = _b = _c = 0.0;
  _a = _d = 1.0;
  _orientation = KROMathVector(_surface->EvalNormal(KROSurParam(t0, 0.0))) * side >= 0.0 ? 1 : -1;
  _s0 = s0;
  _s1 = s1;
  SetRun(true);
}

KROSurface* KROBorderForPocketOffset::GetSurface() const {
  CheckRun();
  return _surface;
}

int KROBorderForPocketOffset::GetOrientation() const {
  CheckRun();
  return _orientation;
}

void KROBorderForPocketOffset::GetSweptRange(double& low, double& high) const {
  CheckRun();
  low = _s0;
  high = _s1;
}

KROSurParam KROBorderForPocketOffset::GetSurParam(double t, double s) const {
  CheckRun();
  return KROSurParam(_u0 + _a * t + _c * s, _v0 + _b * t + _d * s);
}

KROBorderForPocketOffset* CreateBorderForPocketOffset(KROGeoFactory* factory, KROPCurve* border,
                                                      const KROCrvLimits* limits, int extrapolate, double value,
                                                      KROSkillValue skill) {
  std::unique_ptr<KROBorderForPocketOffset> op(new KROBorderForPocketOffset(factory, border, limits, extrapolate,
                                                                            value));
  if (skill == 0) op->Run();
  return op.release();
}
