// The report of a ball's contact onto a border pcurve: Newton on the ball's
// equations in (pcurve parameter, u, v on the other surface), the unknowns
// held inside their limits.
#include "KROReportOnPCurve.h"

#include <algorithm>
#include <cmath>

#include "KROConnectFunctions.h"
#include "KROConnectTool.h"
#include "KROCrvParam.h"
#include "KROGeomAlgosErrors.h"
#include "KROMathPoint2D.h"
#include "KROMathVector2D.h"
#include "KROPCurve.h"
#include "KROSurface.h"
#include "core/KROInputChecks.h"
#include "core/KROOperatorHelpers.h"
#include "core/KROTolerances.h"

namespace {

void CheckSign(int o, const char* what) {
  if (o != 1 && o != -1) KRORaiseGeoOpIn("GeoOpInOrientation", what);
}

// Gaussian elimination with partial pivoting on a 3 x 3 system; false when
// it is singular.
bool Solve3(double a[3][3], double b[3]) {
  for (int c = 0; c < 3; ++c) {
    int p = c;
    for (int r = c + 1; r < 3; ++r)
      if (std::fabs(a[r][c]) > std::fabs(a[p][c])) p = r;
    if (!(std::fabs(a[p][c]) > 0.0)) return false;
    if (p != c) {
      std::swap(a[p], a[c]);
      std::swap(b[p], b[c]);
    }
    for (int r = c + 1; r < 3; ++r) {
      const double m = a[r][c] / a[c][c];
      for (int k = c; k < 3; ++k) a[r][k] -= m * a[c][k];
      b[r] -= m * b[c];
    }
  }
  for (int c = 2; c >= 0; --c) {
    for (int k = c + 1; k < 3; ++k) b[c] -= a[c][k] * b[k];
    b[c] /= a[c][c];
  }
  return true;
}

}  // namespace

KROReportOnPCurve::KROReportOnPCurve(KROGeoFactory* factory, KROPCurve* pcurve, int o1, const KROMathPoint& start,
                                     KROSurface* s2, int o2, const KROSurParam& otherStart,
                                     const KROConnectTool* tool, int sign)
    : KROGeoOperator(factory), _pcurve(pcurve), _s{nullptr, s2}, _o{o1, o2}, _start(start),
      _otherStart(otherStart), _radius(0.0) {
  kro_platform::ga::CheckCurveInput(pcurve);
  _s[0] = pcurve->GetSurface();
  kro_platform::ga::CheckSurfaceInput(_s[0]);
  kro_platform::ga::CheckSurfaceInput(s2);
  CheckSign(o1, "the pcurve's orientation is neither +1 nor -1");
  CheckSign(o2, "the surface's orientation is neither +1 nor -1");
  CheckSign(sign, "the support order's sign is neither +1 nor -1");
  kro_platform::ga::CheckPointInput(start);
  if (!std::isfinite(otherStart.GetU()) || !std::isfinite(otherStart.GetV()))
    KRORaiseGeoOpIn("GeoOpInValue", "the start parameter is not finite");
  if (!tool) KRORaiseGeoOpIn("GeoOpInTool", "the connect tool is null");
  const KROConstantFilletTool* ball = dynamic_cast<const KROConstantFilletTool*>(tool);
  if (tool->GetType() != 1 || !ball) KRORaiseGeoOpIn("GeoOpInTool", "this tool's sections are not reported yet");
  if (!(ball->GetRadius() > 0.0)) KRORaiseGeoOpIn("GeoOpInRadius", "a ball between two supports needs a positive radius");
  _radius = ball->GetRadius();
  s2->GetLimits(_surfaceLimits);
  pcurve->GetLimits(_pcurveLimits);
}

KROReportOnPCurve::~KROReportOnPCurve() = default;

void KROReportOnPCurve::SetLimits(const KROSurLimits& surfaceLimits, const KROCrvLimits& pcurveLimits) {
  kro_platform::ga::CheckLimitsInput(surfaceLimits);
  kro_platform::ga::CheckLimitsInput(pcurveLimits);
  if (surfaceLimits.IsEmpty() || pcurveLimits.IsEmpty())
    KRORaiseGeoOpIn("GeoOpInEmptyLimits", "the report's limits are empty");
  _surfaceLimits = surfaceLimits;
  _pcurveLimits = pcurveLimits;
  SetRun(false);
}

void KROReportOnPCurve::Run() {
  using namespace kro_platform;
  SetRun(false);
  _found = false;
  const KROConstantFilletFunction fn(_s[0], _o[0], _s[1], _o[1], _radius);
  const double res = GetTolerance();
  const double lo[3] = {_pcurveLimits.GetLowValue(), _surfaceLimits.GetUMin(), _surfaceLimits.GetVMin()};
  const double hi[3] = {_pcurveLimits.GetHighValue(), _surfaceLimits.GetUMax(), _surfaceLimits.GetVMax()};
  const bool periodic[3] = {false, _s[1]->IsUPeriodic() != 0, _s[1]->IsVPeriodic() != 0};
  KROCrvParam t0;
  if (!_pcurve->GetParamOfPoint(_start, t0, &_pcurveLimits))
    KRORaiseGeoOpInt("GeoOpIntNotSolved", "no point of the pcurve near the start point");
  double x[3] = {t0.GetParam(), _otherStart.GetU(), _otherStart.GetV()};
  // Newton, each unknown held inside its limits (periodic ones free); it
  // stops when the centres agree to the convergence share of the
  // resolution, or when a step no longer lowers the gap.
  const double converged = kro_tol::kConvergedShare * res;
  double gap = HUGE_VAL;
  for (;;) {
    KROMathPoint2D uv;
    KROMathVector2D d1;
    _pcurve->EvaluateUV(x[0], &uv, &d1);
    const double y[4] = {uv.GetX(), uv.GetY(), x[1], x[2]};
    double f[3], jac[12];
    if (!fn.Value(y, f) || !fn.Jacobian(y, jac)) break;
    const double g = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    if (g <= converged) {
      _found = true;
      break;
    }
    if (!(g < gap)) break;
    gap = g;
    double a[3][3], b[3];
    for (int r = 0; r < 3; ++r) {
      a[r][0] = jac[r * 4] * d1.GetX() + jac[r * 4 + 1] * d1.GetY();
      a[r][1] = jac[r * 4 + 2];
      a[r][2] = jac[r * 4 + 3];
      b[r] = -f[r];
    }
    if (!Solve3(a, b)) break;
    for (int k = 0; k < 3; ++k) {
      x[k] += b[k];
      if (!periodic[k]) x[k] = std::min(hi[k], std::max(lo[k], x[k]));
    }
  }
  if (_found)
    for (int k = 0; k < 3; ++k) _x[k] = x[k];
  SetRun(true);
}

int KROReportOnPCurve::GetNumberOfPoints() const {
  CheckRun();
  return _found ? 1 : 0;
}

namespace {

void CheckFound(bool found) {
  if (!found) KRORaiseGeoOpIn("GeoOpInIndex", "the report found no point");
}

}  // namespace

double KROReportOnPCurve::GetCrvParam() const {
  CheckRun();
  CheckFound(_found);
  return _x[0];
}

KROSurParam KROReportOnPCurve::GetSurParamOnPCurveSurface() const {
  CheckRun();
  CheckFound(_found);
  KROMathPoint2D uv;
  _pcurve->EvaluateUV(_x[0], &uv);
  return KROSurParam(uv.GetX(), uv.GetY());
}

KROSurParam KROReportOnPCurve::GetSurParam() const {
  CheckRun();
  CheckFound(_found);
  return KROSurParam(_x[1], _x[2]);
}

KROMathPoint KROReportOnPCurve::GetCentre() const {
  const KROSurParam p = GetSurParam();
  const kro_platform::KROConstantFilletFunction fn(_s[0], _o[0], _s[1], _o[1], _radius);
  const double y[4] = {0.0, 0.0, p.GetU(), p.GetV()};
  double c[3];
  if (!fn.Centre(1, y, c)) KRORaiseGeoOpInt("GeoOpIntNormal", "no normal at the contact");
  return KROMathPoint(c[0], c[1], c[2]);
}

int KROReportOnPCurve::IsDeformationSmall() const {
  const KROSurParam p = GetSurParam();
  const double moved = _s[1]->EvalPoint(p.GetU(), p.GetV())
                           .DistanceTo(_s[1]->EvalPoint(_otherStart.GetU(), _otherStart.GetV()));
  return moved < kro_platform::ga::kSmallDeformation * GetTolerance() ? 1 : 0;
}

KROReportOnPCurve* CreateReportOnPCurve(KROGeoFactory* factory, KROPCurve* pcurve, int o1, const KROMathPoint& start,
                                        KROSurface* s2, int o2, const KROSurParam& otherStart,
                                        const KROConnectTool* tool, int sign, KROSkillValue skill) {
  return kro_platform::ga::RunUnlessDeferred(
      new KROReportOnPCurve(factory, pcurve, o1, start, s2, o2, otherStart, tool, sign), skill);
}
