// The report of a ball's contact onto a border pcurve: Newton on the ball's
// equations in (pcurve parameter, u, v on the other surface, and the
// spine's parameter for a variable radius), the unknowns held inside their
// limits.
#include "KROReportOnPCurve.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "KROConnectFunctions.h"
#include "KROConnectTool.h"
#include "KROCrvParam.h"
#include "KROCurve.h"
#include "KROGeomAlgosErrors.h"
#include "KROLaw.h"
#include "KROMathPoint2D.h"
#include "KROMathVector2D.h"
#include "KROPCurve.h"
#include "KROSurface.h"
#include "core/KROInputChecks.h"
#include "core/KROLinearSolve.h"
#include "core/KROOperatorHelpers.h"
#include "core/KROTolerances.h"

namespace {

// Raises on a bad value instead of returning a status, so the constructor can call it line by
// line; `what` becomes the error's text.
void CheckSign(int o, const char* what) {
  if (o != 1 && o != -1) KRORaiseGeoOpIn("GeoOpInOrientation", what);
}

}  // namespace

// The presence of spineStart chooses the mode: null asks for a ball of constant radius, non-null
// for one of variable radius on a spine. Its value is copied, so the pointer need only be valid
// during the call.
KROReportOnPCurve::KROReportOnPCurve(KROGeoFactory* factory, KROPCurve* pcurve, int o1, const KROMathPoint& start,
                                     KROSurface* s2, int o2, const KROSurParam& otherStart,
                                     const KROConnectTool* tool, int sign, const double* spineStart)
    : KROGeoOperator(factory), _pcurve(pcurve), _s{nullptr, s2}, _start(start),
      _otherStart(otherStart), _spineStart(spineStart ? *spineStart : 0.0) {
  // The pcurve is checked before its surface is asked for, which is why _s[0] starts null and is
  // filled in only afterwards.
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
  if (spineStart) {
    const KROVariableFilletTool* variable = dynamic_cast<const KROVariableFilletTool*>(tool);
    // Both the type code and the dynamic cast must agree, since the spine and the laws are read
    // through the derived class just below.
    if (tool->GetType() != 3 || !variable)
      KRORaiseGeoOpIn("GeoOpInTool", "a start on a spine needs a ball of variable radius");
    if (!std::isfinite(*spineStart)) KRORaiseGeoOpIn("GeoOpInValue", "the spine's start parameter is not finite");
    kro_platform::ga::CheckOperatorGeometry(factory, variable->GetSpine(), "the spine");
    kro_platform::ga::CheckOperatorGeometry(factory, variable->GetRadiusLaw(), "the radius law");
    kro_platform::ga::CheckOperatorGeometry(factory, variable->GetMappingLaw(), "the mapping law");
  } else {
    const KROConstantFilletTool* ball = dynamic_cast<const KROConstantFilletTool*>(tool);
    if (tool->GetType() != 1 || !ball) KRORaiseGeoOpIn("GeoOpInTool", "this tool's sections are not reported yet");
    // The negated comparison refuses a NaN radius as well as zero and negative ones.
    if (!(ball->GetRadius() > 0.0))
      KRORaiseGeoOpIn("GeoOpInRadius", "a ball between two supports needs a positive radius");
  }
  // The equations do not depend on the support order: the pcurve's surface
  // is taken first.
  _fn.reset(kro_platform::KROCreateConnectFunction(*tool, _s[0], o1, s2, o2));
  // Until SetLimits narrows them, the search covers the full limits of the second surface and of
  // the pcurve.
  s2->GetLimits(_surfaceLimits);
  pcurve->GetLimits(_pcurveLimits);
}

KROReportOnPCurve::~KROReportOnPCurve() = default;

// Everything is checked before anything is stored, so a refused call leaves the earlier limits in
// place. Accepted limits cancel the previous run, and Run must be called again before results are
// read.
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
  // Reset here because a search that breaks off below simply leaves it false.
  _found = false;
  const double res = GetTolerance();
  // The report's unknowns: the pcurve's parameter in place of the first
  // contact's (u1, v1), then the tool's others ((u2, v2), and w on a
  // spine), as many as the tool has equations.
  const int n = _fn->GetNbEquations();
  // The box follows the tool's own order: u1, v1, u2, v2, then w. Slot 1 is overwritten with the
  // pcurve's limits so that slot k + 1 bounds x[k] for each unknown; slot 0 is not used
  // afterwards.
  double low[5], high[5], period[5];
  KROSurLimits limits[2];
  _s[0]->GetLimits(limits[0]);
  limits[1] = _surfaceLimits;
  _fn->GetBox(limits, low, high, period);
  low[1] = _pcurveLimits.GetLowValue();
  high[1] = _pcurveLimits.GetHighValue();
  // A period of 0 marks the pcurve's parameter as not periodic, so it is clamped to its limits
  // even on a closed pcurve.
  period[1] = 0.0;
  KROCrvParam t0;
  if (!_pcurve->GetParamOfPoint(_start, t0, &_pcurveLimits))
    KRORaiseGeoOpInt("GeoOpIntNotSolved", "no point of the pcurve near the start point");
  // x[0] the pcurve's parameter, x[k] the tool's unknown k + 1.
  double x[4] = {t0.GetParam(), _otherStart.GetU(), _otherStart.GetV(), _spineStart};
  double y[5];
  // Newton, each unknown held inside its limits (periodic ones free); it
  // stops when the centres agree to the convergence share of the
  // resolution, or when a step no longer lowers the gap.
  const double converged = kro_tol::kConvergedShare * res;
  // Starting from infinity lets the first pass through. The loop needs no iteration count, because
  // each further pass requires a strictly smaller gap.
  double gap = HUGE_VAL;
  for (;;) {
    KROMathPoint2D uv;
    KROMathVector2D d1;
    // The first contact is always read off the pcurve, so it stays on the border whatever step
    // Newton takes.
    _pcurve->EvaluateUV(x[0], &uv, &d1);
    y[0] = uv.GetX();
    y[1] = uv.GetY();
    for (int k = 1; k < n; ++k) y[k + 1] = x[k];
    // Sized for the largest system, four equations in five tool unknowns; the Jacobian is stored
    // by rows of n + 1 entries.
    double f[4], jac[20];
    if (!_fn->ValueAndJacobian(y, f, jac)) break;
    double g2 = 0.0;
    for (int r = 0; r < n; ++r) g2 += f[r] * f[r];
    const double g = std::sqrt(g2);
    // Tested before any step is taken, so y still holds exactly the unknowns that gave this gap.
    if (g <= converged) {
      _found = true;
      break;
    }
    // Also ends the loop when the gap is NaN, since that comparison is false.
    if (!(g < gap)) break;
    gap = g;
    double a[4][4], b[4];
    for (int r = 0; r < n; ++r) {
      const double* row = jac + r * (n + 1);
      // Chain rule: the columns of u1 and v1 fold into one for the pcurve's parameter. Entries 2
      // and 3 with a pcurve derivative of (0.5, 1) give 2 * 0.5 + 3 * 1 = 4.
      a[r][0] = row[0] * d1.GetX() + row[1] * d1.GetY();
      for (int k = 1; k < n; ++k) a[r][k] = row[k + 1];
      b[r] = -f[r];
    }
    // The solution replaces the right-hand side, so b holds the Newton step from here on. A system
    // that cannot be solved ends the search without a point.
    if (!kro_platform::ga::SolveLinear(a, b, n, kro_platform::ga::kDivisionGuard)) break;
    for (int k = 0; k < n; ++k) {
      x[k] += b[k];
      // A value of 0.9 with a step of 0.3 and an upper limit of 1 is held at 1. A periodic unknown
      // may cross its seam, so its result can lie whole turns outside the limits.
      if (!(period[k + 1] > 0.0)) x[k] = std::min(high[k + 1], std::max(low[k + 1], x[k]));
    }
  }
  if (_found) {
    _t = x[0];
    // Copies the n + 1 tool unknowns; _y[4] is written only when there is a spine.
    for (int k = 0; k <= n; ++k) _y[k] = y[k];
  }
  // The run counts as done even when no point was found, so that GetNumberOfPoints can answer 0
  // instead of failing its own check.
  SetRun(true);
}

int KROReportOnPCurve::GetNumberOfPoints() const {
  CheckRun();
  return _found ? 1 : 0;
}

namespace {

// Separates a run that found nothing from one not made yet, which CheckRun handles before it in
// each getter.
void CheckFound(bool found) {
  if (!found) KRORaiseGeoOpIn("GeoOpInIndex", "the report found no point");
}

}  // namespace

double KROReportOnPCurve::GetCrvParam() const {
  CheckRun();
  CheckFound(_found);
  return _t;
}

KROSurParam KROReportOnPCurve::GetSurParamOnPCurveSurface() const {
  CheckRun();
  CheckFound(_found);
  return KROSurParam(_y[0], _y[1]);
}

KROSurParam KROReportOnPCurve::GetSurParam() const {
  CheckRun();
  CheckFound(_found);
  return KROSurParam(_y[2], _y[3]);
}

// The centre is not kept by Run but computed again from the stored unknowns, hence the separate
// failure here.
KROMathPoint KROReportOnPCurve::GetCentre() const {
  CheckRun();
  CheckFound(_found);
  double c[3];
  if (!_fn->SectionCentre(_y, c)) KRORaiseGeoOpInt("GeoOpIntNormal", "no normal at the contact");
  return KROMathPoint(c[0], c[1], c[2]);
}

double KROReportOnPCurve::GetCrvParamOnSpine() const {
  CheckRun();
  CheckFound(_found);
  // Four equations occur only with a spine; with three, _y[4] was never set.
  if (_fn->GetNbEquations() != 4) KRORaiseGeoOpIn("GeoOpInTool", "a ball of constant radius has no spine");
  return _y[4];
}

// Measures in space how far the second contact moved from its start parameters, not the change in
// u and v. GetSurParam comes first, so a missing run or point raises before anything is compared.
int KROReportOnPCurve::IsDeformationSmall() const {
  const KROSurParam p = GetSurParam();
  const double moved = _s[1]->EvalPoint(p.GetU(), p.GetV())
                           .DistanceTo(_s[1]->EvalPoint(_otherStart.GetU(), _otherStart.GetV()));
  return moved < kro_platform::ga::kSmallDeformation * GetTolerance() ? 1 : 0;
}

// The null last argument selects the constant-radius checks in the constructor.
KROReportOnPCurve* CreateReportOnPCurve(KROGeoFactory* factory, KROPCurve* pcurve, int o1, const KROMathPoint& start,
                                        KROSurface* s2, int o2, const KROSurParam& otherStart,
                                        const KROConnectTool* tool, int sign, KROSkillValue skill) {
  return kro_platform::ga::RunUnlessDeferred(
      new KROReportOnPCurve(factory, pcurve, o1, start, s2, o2, otherStart, tool, sign, nullptr), skill);
}

// Takes no support order from the caller and passes 1, which meets the constructor's sign check.
// The address of the by-value spineStart is enough, as the constructor copies the number.
KROReportOnPCurve* CreateReportOnPCurve(KROGeoFactory* factory, KROPCurve* pcurve, int o1, const KROMathPoint& start,
                                        KROSurface* s2, int o2, const KROSurParam& otherStart, double spineStart,
                                        const KROConnectTool* tool, KROSkillValue skill) {
  return kro_platform::ga::RunUnlessDeferred(
      new KROReportOnPCurve(factory, pcurve, o1, start, s2, o2, otherStart, tool, 1, &spineStart), skill);
}
