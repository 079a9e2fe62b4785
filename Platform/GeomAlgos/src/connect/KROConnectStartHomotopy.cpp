// The start section of a ball at a sharp edge, grown in its radius.
#include "KROConnectStartHomotopy.h"

#include <cmath>
#include <vector>

#include "KROConnectTool.h"
#include "KROContinuation.h"
#include "KROCrvLimits.h"
#include "KROGeoFactory.h"
#include "KROGeomAlgosErrors.h"
#include "KROCircle.h"
#include "KROMathAxis.h"
#include "KROMathDirection.h"
#include "KROMathPoint2D.h"
#include "KROMathVector.h"
#include "KROMathVector2D.h"
#include "KROPCurve.h"
#include "KROSurLimits.h"
#include "KROSurface.h"
#include "core/KROInputChecks.h"
#include "core/KROOperatorHelpers.h"
#include "core/KROTolerances.h"

namespace {

// Unknowns (u1, v1, u2, v2, rho): the ball of radius rho touching both
// faces, C_i = S_i + o_i rho n_i, C1 = C2, its centre in the plane through
// the edge point E normal to the edge's tangent T. Image: the centre.
class GrowingBall : public kro_platform::KROContinuationFunction {
 public:
  // References and pointers are kept as given, so both surfaces must outlive the function object.
  // Run meets this by keeping it on the stack for the length of one trace.
  GrowingBall(const KROSurface* s1, int o1, const KROSurface* s2, int o2, const KROMathPoint& e,
              const KROMathVector& t)
      : _s{s1, s2}, _o{o1, o2}, _e(e), _t(t) {}
  // Four equations in five unknowns leave one degree of freedom, so the solutions near a regular
  // point form a curve that can be followed as rho grows.
  int GetNbEquations() const override { return 4; }
  bool Value(const double* x, double* f) const override {
    KROMathPoint c[2];
    for (int i = 0; i < 2; ++i)
      if (!Centre(i, x, c[i])) return false;
    const KROMathVector d = c[0] - c[1];
    f[0] = d.GetX();
    f[1] = d.GetY();
    f[2] = d.GetZ();
    // Only the first centre is tested against the plane, since the three equations above make the
    // second one equal to it. The tangent handed in has unit length, so this residual is a
    // distance like the others.
    f[3] = (c[0] - _e) * _t;
    return true;
  }
  bool Image(const double* x, double p[3]) const override {
    KROMathPoint c;
    if (!Centre(0, x, c)) return false;
    c.GetCoord(p[0], p[1], p[2]);
    return true;
  }
  // A negative rho is accepted and puts the centre on the other side of the face. Parameters that
  // are not finite, or a point without a normal, answer false instead of a centre, and Value and
  // Image pass that on.
  bool Centre(int i, const double* x, KROMathPoint& c) const {
    KROMathDirection n;
    if (!std::isfinite(x[2 * i]) || !std::isfinite(x[2 * i + 1]) ||
        !_s[i]->EvaluateNormal(x[2 * i], x[2 * i + 1], n))
      return false;
    c = _s[i]->EvalPoint(x[2 * i], x[2 * i + 1]) + KROMathVector(n) * (_o[i] * x[4]);
    return true;
  }

 private:
  const KROSurface* _s[2];
  int _o[2];
  KROMathPoint _e;
  KROMathVector _t;
};

}  // namespace

KROConnectStartHomotopy::KROConnectStartHomotopy(KROGeoFactory* factory, KROPCurve* p1, double t1, int side1,
                                                 KROPCurve* p2, double t2, int side2, const KROConnectTool* tool)
    : KROGeoOperator(factory), _p{p1, p2}, _t{t1, t2}, _side{side1, side2}, _radius(0.0) {
  // The pcurve is checked before its surface is asked for, and both before their limits are read.
  for (int i = 0; i < 2; ++i) {
    kro_platform::ga::CheckCurveInput(_p[i]);
    kro_platform::ga::CheckSurfaceInput(_p[i]->GetSurface());
    if (_side[i] != 1 && _side[i] != -1) KRORaiseGeoOpIn("GeoOpInOrientation", "a face's side is neither +1 nor -1");
    KROCrvLimits l;
    _p[i]->GetLimits(l);
    // The slack lets a parameter that misses an end of the pcurve by rounding pass as that end.
    const double slack = kro_platform::ga::kFineShare * GetTolerance();
    if (!std::isfinite(_t[i]) || _t[i] < l.GetLowValue() - slack || _t[i] > l.GetHighValue() + slack)
      KRORaiseGeoOpIn("GeoOpInValue", "an edge parameter lies outside its pcurve");
  }
  // Both pcurves must give the same space point, because the growth starts with both contacts
  // there and a ball of radius zero.
  if (_p[0]->EvalPoint(_t[0]).DistanceTo(_p[1]->EvalPoint(_t[1])) > GetTolerance())
    KRORaiseGeoOpIn("GeoOpInValue", "the pcurves' points are not one edge point");
  if (!tool) KRORaiseGeoOpIn("GeoOpInTool", "the connect tool is null");
  const KROConstantFilletTool* ball = dynamic_cast<const KROConstantFilletTool*>(tool);
  // The type and the actual class must agree. The negated comparison refuses a radius that is not
  // a number as well as zero.
  if (tool->GetType() != 1 || !ball || !(ball->GetRadius() > 0.0))
    KRORaiseGeoOpIn("GeoOpInTool", "the start section grows a ball of positive radius");
  _radius = ball->GetRadius();
}

KROConnectStartHomotopy::~KROConnectStartHomotopy() = default;

void KROConnectStartHomotopy::Run() {
  using namespace kro_platform;
  // The run mark is cleared first and set only at the end, so an error raised in between leaves
  // the operator not run. The circle kept by GetCurve is dropped too, since it belongs to the
  // former section.
  SetRun(false);
  _curve = nullptr;
  const double res = GetTolerance();
  const KROSurface* s[2] = {_p[0]->GetSurface(), _p[1]->GetSurface()};
  KROMathPoint2D uv[2];
  KROMathVector2D d[2];
  for (int i = 0; i < 2; ++i) _p[i]->EvaluateUV(_t[i], &uv[i], &d[i]);
  // The edge's tangent from the first face.
  KROMathPoint e;
  KROMathVector su, sv;
  s[0]->Evaluate(uv[0].GetX(), uv[0].GetY(), &e, &su, &sv);
  // Chain rule: the space tangent is Su u' + Sv v' along the first pcurve. It vanishes where the
  // pcurve stops or the surface is degenerate, and then there is no normal plane to hold the
  // centre in.
  const KROMathVector tangent = su * d[0].GetX() + sv * d[0].GetY();
  if (!(tangent.Norm() > 0.0)) KRORaiseGeoOpIn("GeoOpInValue", "the edge has no tangent at the point");
  const GrowingBall fn(s[0], _side[0], s[1], _side[1], e, tangent / tangent.Norm());
  KROContinuationEngine engine(fn);
  KROContinuationSettings& st = engine.Settings();
  st.chordTolerance = kro_tol::kApproximationShare * res;
  st.singularTolerance = kro_tol::kFineShare * res;
  st.monitoredUnknown = 4;
  double low[5], high[5];
  for (int i = 0; i < 2; ++i) {
    KROSurLimits l;
    s[i]->GetLimits(l);
    l.GetExtremities(low[2 * i], high[2 * i], low[2 * i + 1], high[2 * i + 1]);
  }
  // The radius from (below) nothing to the tool's.
  low[4] = -_radius;
  high[4] = _radius;
  engine.SetBounds(low, high);
  for (int i = 0; i < 2; ++i) {
    if (s[i]->IsUPeriodic()) engine.SetPeriod(2 * i, s[i]->GetUPeriod());
    if (s[i]->IsVPeriodic()) engine.SetPeriod(2 * i + 1, s[i]->GetVPeriod());
  }
  // At radius 0 each centre is its own contact, so both centres are the edge point and all four
  // equations hold within the tolerance.
  const std::vector<double> x0{uv[0].GetX(), uv[0].GetY(), uv[1].GetX(), uv[1].GetY(), 0.0};
  // The hint points along rho alone, which picks the growing sense of the curve.
  const std::vector<double> grow{0.0, 0.0, 0.0, 0.0, 1.0};
  const KROContinuationBranch b = engine.Trace(x0, 1, &grow);
  // The last point is kept even when the trace stopped early, so that GetReachedRadius and
  // GetSurParam can tell how far the ball got.
  if (!b.points.empty())
    for (int k = 0; k < 5; ++k) _x[k] = b.points.back().x[k];
  // Bounds are numbered two to an unknown. Id 2 * 4 + 1 = 9 is the upper bound of the radius, so
  // the tool's radius was reached: 0. Ids 0 to 7 belong to the four surface parameters, so a
  // contact left its face: 1. Any other end, including the lower radius bound, gives 2.
  if (b.end == KROContinuationBoxExit && b.endId == 2 * 4 + 1)
    _diagnostic = 0;
  else if (b.end == KROContinuationBoxExit && b.endId < 2 * 4)
    _diagnostic = 1;
  else
    _diagnostic = 2;
  SetRun(true);
}

long KROConnectStartHomotopy::GetDiagnostic() const {
  CheckRun();
  return _diagnostic;
}

// Equals the tool's radius only when the diagnostic is 0. Otherwise it is the radius at which the
// growth stopped.
double KROConnectStartHomotopy::GetReachedRadius() const {
  CheckRun();
  return _x[4];
}

// Contact 1 reads entries 0 and 1 of the solution, contact 2 entries 2 and 3.
KROSurParam KROConnectStartHomotopy::GetSurParam(int i) const {
  CheckRun();
  if (i != 1 && i != 2) KRORaiseGeoOpIn("GeoOpInIndex", "a contact is 1 or 2");
  return KROSurParam(_x[2 * i - 2], _x[2 * i - 1]);
}

// Null unless the full radius was reached. The arc is made on the first call and kept, so later
// calls do not add another circle to the factory.
KROCurve* KROConnectStartHomotopy::GetCurve() {
  CheckRun();
  if (_diagnostic != 0) return nullptr;
  if (_curve) return _curve;
  const KROSurface* s[2] = {_p[0]->GetSurface(), _p[1]->GetSurface()};
  KROMathPoint p[2];
  for (int i = 0; i < 2; ++i) p[i] = s[i]->EvalPoint(_x[2 * i], _x[2 * i + 1]);
  KROMathDirection n;
  if (!s[0]->EvaluateNormal(_x[0], _x[1], n)) KRORaiseGeoOpInt("GeoOpIntNormal", "no normal at the contact");
  const KROMathPoint c = p[0] + KROMathVector(n) * (_side[0] * _x[4]);
  const KROMathVector a = p[0] - c, b = p[1] - c;
  const KROMathVector axis = a ^ b;
  // The cross product also vanishes when the contacts coincide. In either case no plane is fixed
  // for the arc.
  if (!(axis.Norm() > 0.0)) KRORaiseGeoOpInt("GeoOpIntNotSolved", "the contacts are opposite on the ball");
  const KROMathDirection first(a), third(axis), second(third ^ first);
  // The arc runs from the first contact at 0 to the second by the shorter way, an angle between 0
  // and pi. For a = (2, 0, 0) and b = (0, 2, 0) the axis has length 4 and the dot product is 0,
  // giving pi / 2.
  const double angle = std::atan2(axis.Norm(), a * b);
  _curve = GetFactory()->CreateCircle(KROMathAxis(c, first, second, third), _x[4], 0.0, angle);
  return _curve;
}

KROConnectStartHomotopy* CreateConnectStartHomotopy(KROGeoFactory* factory, KROPCurve* p1, double t1, int side1,
                                                    KROPCurve* p2, double t2, int side2, const KROConnectTool* tool,
                                                    KROSkillValue skill) {
  return kro_platform::ga::RunUnlessDeferred(
      new KROConnectStartHomotopy(factory, p1, t1, side1, p2, t2, side2, tool), skill);
}
