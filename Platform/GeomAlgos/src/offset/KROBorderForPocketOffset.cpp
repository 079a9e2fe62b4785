#include "KROBorderForPocketOffset.h"

#include <GeomAPI_Interpolate.hxx>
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

// Deepest halving of the border range when bounding the sweep's curvature.
const int kCurvatureDepth = 24;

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

// The largest section curvature on the side `side` over [t0, t1], 0 when
// none bends towards that side. The range is halved while a piece's bound
// (its three nodes' largest value plus their spread) may beat the best value
// by more than the accuracy the resolution asks of the centre's distance
// (resolution x k^2), or while a node has no curvature; a piece shorter than
// the resolution in space is not halved further. A constant curvature (an
// iso of a plane, cylinder, cone, sphere or torus, any curve on a plane or a
// sphere) is decided by the first piece, exactly.
double LargestSectionCurvature(const KROPCurve* border, double t0, double t1, double side, double resolution) {
  struct Piece {
    double a, b;
    int depth;
  };
  std::vector<Piece> stack{{t0, t1, 0}};
  double best = 0.0;
  while (!stack.empty()) {
    const Piece p = stack.back();
    stack.pop_back();
    double hi = -1.0, lo = 0.0;
    bool first = true, undefined = false;
    for (int i = 0; i <= 2; ++i) {
      double k = 0.0;
      if (!SectionCurvature(border, p.a + (p.b - p.a) * 0.5 * i, side, k)) {
        undefined = true;
        continue;
      }
      hi = first ? k : std::max(hi, k);
      lo = first ? k : std::min(lo, k);
      first = false;
      best = std::max(best, k);
    }
    if (!undefined && hi + (hi - lo) <= best + resolution * best * best) continue;
    if (p.depth >= kCurvatureDepth) continue;
    if (border->EvalPoint(p.a).DistanceTo(border->EvalPoint(p.b)) <= resolution &&
        border->EvalPoint(0.5 * (p.a + p.b)).DistanceTo(border->EvalPoint(p.a)) <= resolution)
      continue;
    const double m = 0.5 * (p.a + p.b);
    stack.push_back({p.a, m, p.depth + 1});
    stack.push_back({m, p.b, p.depth + 1});
  }
  return best;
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
    const double k = LargestSectionCurvature(border, t0, t1, side, resolution);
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
