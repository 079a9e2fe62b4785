// Interface metaobjects of the geometry kernel and the helpers that the
// interfaces build on their own virtual operations.
#include <algorithm>
#include <cmath>

#include "KROAxialSurface.h"
#include "KROCircle.h"
#include "KROCone.h"
#include "KROConic.h"
#include "KROCurve.h"
#include "KROCylinder.h"
#include "KROEllipse.h"
#include "KROGeoFactory.h"
#include "KROKernelErrors.h"
#include "KROLaw.h"
#include "KROLine.h"
#include "KROMathTransformation.h"
#include "KRONurbsCurve.h"
#include "KRONurbsSurface.h"
#include "KROFilletSurface.h"
#include "KROOffsetSurface.h"
#include "KROPCircle.h"
#include "KROPCurve.h"
#include "KROPEllipse.h"
#include "KROPLine.h"
#include "KROPNurbs.h"
#include "KROPSpline.h"
#include "KROPlane.h"
#include "KRORevolutionSurface.h"
#include "KROSphere.h"
#include "KROSplineLaw.h"
#include "KROSurClosure.h"
#include "KROSurface.h"
#include "KROTabulatedCylinder.h"
#include "KROTorus.h"

// Ties each curve, surface and law interface to its parent, then gives the base interfaces their
// shared helpers. The helpers hold no state: they read limits, a period or an evaluation from the
// virtual operations of the concrete object and combine the results, so an implementation gets
// them by supplying those operations. Distances are compared with the resolution of the object's
// factory, parameters with a tolerance that grows with the width of the range. The closure class
// at the end builds on the surface helpers: it fixes one seam of a closed surface when
// constructed, and then describes it, tests pcurves against it or draws it.
KRO_IMPLEMENT_INTERFACE(KROCurve, KROGeometry, "GeomKernel")
KRO_IMPLEMENT_INTERFACE(KROLine, KROCurve, "GeomKernel")
KRO_IMPLEMENT_INTERFACE(KROConic, KROCurve, "GeomKernel")
KRO_IMPLEMENT_INTERFACE(KROCircle, KROConic, "GeomKernel")
KRO_IMPLEMENT_INTERFACE(KROEllipse, KROConic, "GeomKernel")
KRO_IMPLEMENT_INTERFACE(KRONurbsCurve, KROCurve, "GeomKernel")
KRO_IMPLEMENT_INTERFACE(KROPCurve, KROCurve, "GeomKernel")
KRO_IMPLEMENT_INTERFACE(KROPLine, KROPCurve, "GeomKernel")
KRO_IMPLEMENT_INTERFACE(KROPCircle, KROPCurve, "GeomKernel")
KRO_IMPLEMENT_INTERFACE(KROPEllipse, KROPCurve, "GeomKernel")
KRO_IMPLEMENT_INTERFACE(KROPNurbs, KROPCurve, "GeomKernel")
KRO_IMPLEMENT_INTERFACE(KROPSpline, KROPCurve, "GeomKernel")
KRO_IMPLEMENT_INTERFACE(KROSurface, KROGeometry, "GeomKernel")
KRO_IMPLEMENT_INTERFACE(KROPlane, KROSurface, "GeomKernel")
KRO_IMPLEMENT_INTERFACE(KROAxialSurface, KROSurface, "GeomKernel")
KRO_IMPLEMENT_INTERFACE(KROCylinder, KROAxialSurface, "GeomKernel")
KRO_IMPLEMENT_INTERFACE(KROCone, KROAxialSurface, "GeomKernel")
KRO_IMPLEMENT_INTERFACE(KROSphere, KROAxialSurface, "GeomKernel")
KRO_IMPLEMENT_INTERFACE(KROTorus, KROAxialSurface, "GeomKernel")
KRO_IMPLEMENT_INTERFACE(KRORevolutionSurface, KROAxialSurface, "GeomKernel")
KRO_IMPLEMENT_INTERFACE(KROTabulatedCylinder, KROSurface, "GeomKernel")
KRO_IMPLEMENT_INTERFACE(KRONurbsSurface, KROSurface, "GeomKernel")
KRO_IMPLEMENT_INTERFACE(KROBezierSurface, KRONurbsSurface, "GeomKernel")
KRO_IMPLEMENT_INTERFACE(KROOffsetSurface, KROSurface, "GeomKernel")
KRO_IMPLEMENT_INTERFACE(KROFilletSurface, KROSurface, "GeomKernel")
KRO_IMPLEMENT_INTERFACE(KROLaw, KROGeometry, "GeomKernel")
KRO_IMPLEMENT_INTERFACE(KROConstantLaw, KROLaw, "GeomKernel")
KRO_IMPLEMENT_INTERFACE(KROSplineLaw, KROLaw, "GeomKernel")

namespace {
// An object without a factory falls back to KROEpsilon, so callers get a tolerance in either case.
double ResolutionOf(const KROGeometry* g) {
  KROGeoFactory* f = g->GetFactory();
  return f ? f->GetResolution(0) : KROEpsilon;
}

// Moves x by whole periods into [low, low + period) and then, when it fits,
// into [low, high].
double IntoPeriod(double x, double low, double high, double period, double tol) {
  // Written as a negation so that a NaN period is turned away along with zero and negative ones;
  // fmod would otherwise yield NaN.
  if (!(period > 0.0)) return x;
  // A value already in the window, or within tol of it, stays as it is. Without this a parameter
  // at the end of a full period would jump to the start: with the window 0 to 10 and period 10, x
  // = 10 stays 10.
  if (x >= low - tol && x <= high + tol) return x;
  // fmod keeps the sign of x - low, hence the correction after it. With low 0 and period 10, x =
  // 23 gives 3 directly, while x = -3 gives -3 and then 7.
  double y = low + std::fmod(x - low, period);
  if (y < low) y += period;
  // Within tol of the window's end: the start may be the better image.
  if (y > high + tol && std::fabs(y - period - low) <= tol) y -= period;
  // The result can still lie outside a window narrower than the period: low 0, high 4, period 10
  // and x = 17 give 7. Callers therefore test the range themselves afterwards.
  return y;
}
}  // namespace

// ------------------------------------------------------------ KROCurve helpers

void KROCurve::SetLimitsToMax() {
  // Reads and writes through the virtual operations, so whatever SetLimits of the concrete curve
  // checks or updates applies here too.
  KROCrvLimits m;
  GetMaxLimits(m);
  SetLimits(m);
}
// Taken from the current limits, not the maximal ones, so the answer changes after SetLimits. The
// parameter carries this curve as its reference.
KROCrvParam KROCurve::GetStartParam() const {
  KROCrvLimits l;
  GetLimits(l);
  return KROCrvParam(l.GetLowValue(), this);
}
KROCrvParam KROCurve::GetEndParam() const {
  KROCrvLimits l;
  GetLimits(l);
  return KROCrvParam(l.GetHighValue(), this);
}
// Null pointers are passed on as they come. The single-derivative helpers below rely on the same
// contract: an Evaluate implementation must accept null for each result that is not wanted, the
// point included.
void KROCurve::Eval(const KROCrvParam& p, KROMathPoint* point, KROMathVector* d1, KROMathVector* d2,
                    KROMathVector* d3) const {
  Evaluate(p.GetParam(), point, d1, d2, d3);
}
KROMathPoint KROCurve::EvalPoint(double t) const {
  KROMathPoint p;
  Evaluate(t, &p);
  return p;
}
KROMathPoint KROCurve::EvalPoint(const KROCrvParam& p) const { return EvalPoint(p.GetParam()); }
KROMathVector KROCurve::EvalFirstDeriv(const KROCrvParam& p) const {
  KROMathVector d1;
  Evaluate(p.GetParam(), nullptr, &d1);
  return d1;
}
KROMathVector KROCurve::EvalSecondDeriv(const KROCrvParam& p) const {
  KROMathVector d2;
  Evaluate(p.GetParam(), nullptr, nullptr, &d2);
  return d2;
}
KROMathVector KROCurve::EvalThirdDeriv(const KROCrvParam& p) const {
  KROMathVector d3;
  Evaluate(p.GetParam(), nullptr, nullptr, nullptr, &d3);
  return d3;
}
// Unit tangent. Where the first derivative is shorter than KROSquareEpsg there is no direction to
// normalize, and a default vector is returned instead of dividing by almost zero; callers have to
// expect it.
KROMathVector KROCurve::EvalTangent(const KROCrvParam& p) const {
  KROMathVector d1 = EvalFirstDeriv(p);
  double n = d1.Norm();
  return n > KROSquareEpsg ? d1 / n : KROMathVector();
}
// Compares the points in space, not the numbers: 1 when they lie within the resolution, 2
// otherwise. The two end parameters of a closed curve therefore count as the same, although they
// differ by the whole range.
int KROCurve::CompareParams(const KROCrvParam& a, const KROCrvParam& b) const {
  double tol = ResolutionOf(this);
  return EvalPoint(a).DistanceTo(EvalPoint(b)) <= tol ? 1 : 2;
}
// Brings p into the given limits, or into the maximal ones when none are given. Only a periodic
// curve has its parameter shifted; otherwise the value is left alone and merely tested, never
// clamped. The result tells whether the final value is in the limits.
int KROCurve::AdjustParam(KROCrvParam& p, const KROCrvLimits* limits) const {
  KROCrvLimits l;
  if (limits)
    l = *limits;
  else
    GetMaxLimits(l);
  // Empty limits leave p untouched.
  if (l.IsEmpty()) return 0;
  // Sorted because the period shift needs low below high, even if the limits come in reverse.
  double lo = std::min(l.GetLowValue(), l.GetHighValue());
  double hi = std::max(l.GetLowValue(), l.GetHighValue());
  double t = p.GetParam();
  if (IsPeriodic()) t = IntoPeriod(t, lo, hi, GetPeriod(), KROEpsg * std::max(1.0, std::fabs(hi - lo)));
  // Stored before the range test, so a shifted value stays in p even when the result is 0.
  p.SetParam(p.GetIndex(), t);
  return l.IsContaining(t, KROEpsg * std::max(1.0, std::fabs(hi - lo)));
}
// Measures the gap between the ends of the current limits. A full circle answers 1, and the same
// circle trimmed to a half answers 0.
int KROCurve::AreEndsConfused() const {
  KROCrvLimits l;
  GetLimits(l);
  return EvalPoint(l.GetLowValue()).DistanceTo(EvalPoint(l.GetHighValue())) <= ResolutionOf(this) ? 1 : 0;
}

// Only the limit is read here; the link between parameter and angle is left to ParamToAngle of the
// concrete conic.
double KROConic::GetStartAngle() const {
  KROCrvLimits l;
  GetLimits(l);
  return ParamToAngle(l.GetLowValue());
}
double KROConic::GetEndAngle() const {
  KROCrvLimits l;
  GetLimits(l);
  return ParamToAngle(l.GetHighValue());
}

// The circle is the whole one, from axis and radius; trimming shows only in the two angles, which
// follow the current limits.
void KROCircle::GetCircleData(KROMathCircle& circle, double& startAngle, double& endAngle) const {
  circle = KROMathCircle(GetAxis(), GetRadius());
  startAngle = GetStartAngle();
  endAngle = GetEndAngle();
}

// The parameter of this curve is an arc length, so dividing by the radius gives radians: radius 5
// and a low limit of 10 give 2. The conics above go through ParamToAngle instead.
double KROPCircle::GetStartAngle() const {
  KROCrvLimits l;
  GetLimits(l);
  return l.GetLowValue() / GetRadius();
}
double KROPCircle::GetEndAngle() const {
  KROCrvLimits l;
  GetLimits(l);
  return l.GetHighValue() / GetRadius();
}

// ------------------------------------------------------------ KROPCurve helpers

KROSurParam KROPCurve::EvalSurParam(double t) const {
  KROMathPoint2D uv;
  EvaluateUV(t, &uv);
  return KROSurParam(uv.GetX(), uv.GetY(), GetSurface());
}
KROSurParam KROPCurve::EvalSurParam(const KROCrvParam& p) const { return EvalSurParam(p.GetParam()); }
// The derivatives are those of (u, v) along the curve, not vectors in space; either pointer may be
// null.
void KROPCurve::EvalUV(const KROCrvParam& p, KROSurParam& uv, KROMathVector2D* d1, KROMathVector2D* d2) const {
  KROMathPoint2D q;
  EvaluateUV(p.GetParam(), &q, d1, d2);
  uv = KROSurParam(q.GetX(), q.GetY(), GetSurface());
}

// ------------------------------------------------------------ KROSurface helpers

void KROSurface::SetLimitsToMax() {
  KROSurLimits m;
  GetMaxLimits(m);
  SetLimits(m);
}
void KROSurface::Eval(const KROSurParam& p, KROMathPoint* point, KROMathVector* su, KROMathVector* sv,
                      KROMathVector* suu, KROMathVector* suv, KROMathVector* svv) const {
  double u, v;
  p.GetParams(u, v);
  Evaluate(u, v, point, su, sv, suu, suv, svv);
}
KROMathPoint KROSurface::EvalPoint(double u, double v) const {
  KROMathPoint p;
  Evaluate(u, v, &p);
  return p;
}
KROMathPoint KROSurface::EvalPoint(const KROSurParam& p) const { return EvalPoint(p.GetU(), p.GetV()); }
// Raises an error where no normal exists, such as at a point where the derivatives vanish. Code
// that has to go on there should call EvaluateNormal and test its result, as IsNormalUnstableNear
// does.
KROMathDirection KROSurface::EvalNormal(const KROSurParam& p) const {
  KROMathDirection n;
  if (!EvaluateNormal(p.GetU(), p.GetV(), n)) KRORaiseGeoObInt("GeoObIntNoNormal", "the surface normal is not defined there");
  return n;
}
// Surface counterpart of AdjustParam: u and v are handled independently, each shifted only if the
// surface is periodic that way. The result is 1 only when both end up in range; p receives the
// shifted values in either case, except for empty limits, which leave it unchanged.
int KROSurface::AdjustParamInSurface(KROSurParam& p, const KROSurLimits* limits) const {
  KROSurLimits l;
  if (limits)
    l = *limits;
  else
    GetMaxLimits(l);
  if (l.IsEmpty()) return 0;
  double u = p.GetU(), v = p.GetV();
  double u0, u1, v0, v1;
  l.GetExtremities(u0, u1, v0, v1);
  // One tolerance per direction, relative to its width but never below KROEpsg: a u range 200 wide
  // allows 200 times KROEpsg, a v range of 0.5 just KROEpsg.
  double tu = KROEpsg * std::max(1.0, u1 - u0), tv = KROEpsg * std::max(1.0, v1 - v0);
  if (IsUPeriodic()) u = IntoPeriod(u, u0, u1, GetUPeriod(), tu);
  if (IsVPeriodic()) v = IntoPeriod(v, v0, v1, GetVPeriod(), tv);
  // Read before SetParams and put back after it, so p keeps its reference surface whatever
  // SetParams does with it.
  const KROSurface* ref = p.GetReference();
  p.SetParams(u, v);
  p.SetReference(ref);
  return (u >= u0 - tu && u <= u1 + tu && v >= v0 - tv && v <= v1 + tv) ? 1 : 0;
}
// Degenerate means that a unit step in u or v moves the point by less than the resolution, as at
// the pole of a sphere, where the derivative along the parallels vanishes.
int KROSurface::IsDegenerateNear(const KROSurParam& p) const {
  KROMathVector su, sv;
  Eval(p, nullptr, &su, &sv);
  double r = ResolutionOf(this);
  return (su.Norm() < r || sv.Norm() < r) ? 1 : 0;
}
int KROSurface::IsNormalUnstableNear(const KROSurParam& p) const {
  double u = p.GetU(), v = p.GetV();
  KROMathDirection n0;
  if (!EvaluateNormal(u, v, n0)) return 1;
  KROMathVector su, sv;
  Evaluate(u, v, nullptr, &su, &sv);
  double r = ResolutionOf(this);
  // Converts the resolution into a parameter step that moves the point by about that length:
  // resolution 0.001 and a derivative of length 50 give 0.00002. With a vanishing derivative the
  // resolution itself serves as the step.
  double du = su.Norm() > KROEpsg ? r / su.Norm() : r;
  double dv = sv.Norm() > KROEpsg ? r / sv.Norm() : r;
  // Half a degree. The normal counts as unstable when one of the four neighbours turns it by more
  // than this, or has no normal at all.
  const double limit = 0.5 * KRODegreeToRadian;
  const double offsets[4][2] = {{du, 0.0}, {-du, 0.0}, {0.0, dv}, {0.0, -dv}};
  for (const auto& o : offsets) {
    KROMathDirection n;
    if (!EvaluateNormal(u + o[0], v + o[1], n)) return 1;
    if (n0.GetAngleTo(n) > limit) return 1;
  }
  return 0;
}

// ------------------------------------------------------------ surface closures

int KROSurClosure::GetNbClosures(const KROSurface* surface) {
  if (!surface) return 0;
  return (surface->IsUClosed() ? 1 : 0) + (surface->IsVClosed() ? 1 : 0);
}

KROSurClosure KROSurClosure::Get(const KROSurface* surface, int index) {
  if (!surface) KRORaiseGeoObIn("GeoObInNull", "closure of a null surface");
  if (index < 0 || index >= GetNbClosures(surface)) KRORaiseGeoObIn("GeoObInValue", "no closure of that index");
  // The u closure comes first when there is one. A surface closed both ways gives kind 1 for index
  // 0 and kind 2 for index 1; one closed only in v gives kind 2 for index 0.
  return KROSurClosure(surface, (index == 0 && surface->IsUClosed()) ? 1 : 2);
}

KROSurClosure::KROSurClosure(const KROSurface* surface, int isoKind) : _surface(surface), _iso(isoKind) {
  if (!surface) KRORaiseGeoObIn("GeoObInNull", "closure of a null surface");
  if (isoKind != 1 && isoKind != 2) KRORaiseGeoObIn("GeoObInValue", "closure kind other than 1 (u) or 2 (v)");
  KROSurLimits m;
  surface->GetMaxLimits(m);
  double u0, u1, v0, v1;
  m.GetExtremities(u0, u1, v0, v1);
  // The seam sits at the low end of the maximal range and the period is that range's full width,
  // so trimming the surface moves neither. For u from 0 to 10 and kind 1, the value is 0 and the
  // period 10.
  _value = isoKind == 1 ? u0 : v0;
  _period = isoKind == 1 ? u1 - u0 : v1 - v0;
  // The seam runs over the current limits of the free parameter (the
  // maximal ones may reach the model size).
  KROSurLimits c;
  surface->GetLimits(c);
  c.GetExtremities(u0, u1, v0, v1);
  _start = isoKind == 1 ? v0 : u0;
  _end = isoKind == 1 ? v1 : u1;
}

KROSurParam KROSurClosure::GetStart() const {
  return _iso == 1 ? KROSurParam(_value, _start, _surface) : KROSurParam(_start, _value, _surface);
}

// Direction in the parameter plane: a seam at constant u runs along v, and the reverse.
KROMathVector2D KROSurClosure::GetDirection() const {
  return _iso == 1 ? KROMathVector2D(0.0, 1.0) : KROMathVector2D(1.0, 0.0);
}

// The derivative along the seam at param, with its own length; it is not normalized.
KROMathVector KROSurClosure::GetDirection3D(const KROSurParam& param) const {
  if (!_surface) KRORaiseGeoObIn("GeoObInNull", "empty closure");
  KROMathVector su, sv;
  _surface->Eval(param, nullptr, &su, &sv);
  return _iso == 1 ? sv : su;
}

// Tests whether the pcurve lies on this seam by checking its start, middle and end. The sense is 1
// when the free parameter grows from start to end or stays equal, -1 when it falls, and 0 whenever
// the answer is no.
int KROSurClosure::IsCarriedBy(const KROPCurve* pcurve, int* sense) const {
  if (sense) *sense = 0;
  if (!pcurve || !_surface || pcurve->GetSurface() != _surface) return 0;
  KROCrvLimits l;
  pcurve->GetLimits(l);
  const double ts[3] = {l.GetLowValue(), 0.5 * (l.GetLowValue() + l.GetHighValue()), l.GetHighValue()};
  const double res = ResolutionOf(_surface);
  double free[3] = {0.0, 0.0, 0.0};
  for (int i = 0; i < 3; ++i) {
    KROMathPoint2D uv;
    pcurve->EvaluateUV(ts[i], &uv);
    const double fixed = _iso == 1 ? uv.GetX() : uv.GetY();
    free[i] = _iso == 1 ? uv.GetY() : uv.GetX();
    // Parameter tolerance: the resolution through the derivative across the seam.
    KROMathVector su, sv;
    _surface->Evaluate(uv.GetX(), uv.GetY(), nullptr, &su, &sv);
    const double speed = (_iso == 1 ? su : sv).Norm();
    const double tol = speed > KROEpsg ? res / speed : res;
    double d = fixed - _value;
    // Removes whole periods, so both images of the seam are accepted: with value 0 and period 10,
    // a curve at 10 gives d = 10, one period is taken off, and 0 remains.
    if (_period > 0.0) d -= _period * std::round(d / _period);
    if (std::fabs(d) > tol) return 0;
  }
  if (sense) *sense = free[2] >= free[0] ? 1 : -1;
  return 1;
}

// Runs from the low to the high end of the free parameter, so its sense agrees with GetDirection.
// The const_cast is there because the factory takes a non-const surface.
KROPLine* KROSurClosure::CreateSeamPLine() const {
  if (!_surface) KRORaiseGeoObIn("GeoObInNull", "empty closure");
  KROSurParam a = GetStart();
  KROSurParam b = _iso == 1 ? KROSurParam(_value, _end, _surface) : KROSurParam(_end, _value, _surface);
  return _surface->GetFactory()->CreatePLine(a, b, const_cast<KROSurface*>(_surface));
}
