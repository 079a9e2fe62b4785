// The connect solver.
#include "KROConnect.h"

#include <algorithm>
#include <cmath>

#include "KROConnectTool.h"
#include "KROGeomAlgosErrors.h"
#include "KROMathConstants.h"
#include "KROMathVector.h"
#include "KROSurface.h"
#include "KROTypeCodes.h"
#include "core/KROInputChecks.h"

namespace {

void CheckOrientation(int o) {
  if (o != 1 && o != -1) KRORaiseGeoOpIn("GeoOpInOrientation", "a support's orientation is neither +1 nor -1");
}

}  // namespace

KROConnect::KROConnect(KROGeoFactory* factory, KROSurface* s1, int o1, KROSurface* s2, int o2,
                       const KROConnectTool* tool)
    : KROGeoOperator(factory), _s{s1, s2}, _o{o1, o2}, _radius(0.0) {
  if (!tool) KRORaiseGeoOpIn("GeoOpInTool", "the connect tool is null");
  kro_platform::ga::CheckSurfaceInput(s1);
  kro_platform::ga::CheckSurfaceInput(s2);
  CheckOrientation(o1);
  CheckOrientation(o2);
  const KROConstantFilletTool* ball = dynamic_cast<const KROConstantFilletTool*>(tool);
  if (tool->GetType() != 1 || !ball) KRORaiseGeoOpIn("GeoOpInTool", "this tool's sections are not solved yet");
  if (!(ball->GetRadius() > 0.0))
    KRORaiseGeoOpIn("GeoOpInRadius", "a ball between two supports needs a positive radius");
  _radius = ball->GetRadius();
  for (int k = 0; k < 2; ++k) _s[k]->GetLimits(_limits[k]);
}

KROConnect::~KROConnect() = default;

void KROConnect::SetLimits(int support, const KROSurLimits& limits) {
  if (support != 0 && support != 1) KRORaiseGeoOpIn("GeoOpInIndex", "a support index is 0 or 1");
  kro_platform::ga::CheckLimitsInput(limits);
  if (limits.IsEmpty()) KRORaiseGeoOpIn("GeoOpInEmptyLimits", "the support limits are empty");
  _limits[support] = limits;
  SetRun(false);
}

void KROConnect::Run() {
  _solutions.clear();
  SetRun(false);
  if (_s[0]->IsATypeOf(KROTypePlane) && _s[1]->IsATypeOf(KROTypePlane))
    SolvePlanes();
  else
    KRORaiseGeoOpInt("GeoOpIntNotSolved", "the connect solver answers two planes only so far");
  SetRun(true);
}

// The ball's centre runs on the line where the planes offset by o_i r meet.
// On a plane the parameters are affine in space, so every constraint of the
// limits is linear along that line: the solution is the line clipped to the
// parameter interval they all allow.
void KROConnect::SolvePlanes() {
  KROMathPoint p[2];
  KROMathVector su[2], sv[2];
  double n[2][3], q[2][3], du[2][3], dv[2][3];
  for (int k = 0; k < 2; ++k) {
    _s[k]->Evaluate(0.0, 0.0, &p[k], &su[k], &sv[k]);
    const KROMathVector nn = su[k] ^ sv[k];
    const double len = nn.Norm();
    for (int c = 0; c < 3; ++c) n[k][c] = nn.GetCoord(c) / len;
    p[k].GetCoord(q[k][0], q[k][1], q[k][2]);
    su[k].GetCoord(du[k]);
    sv[k].GetCoord(dv[k]);
  }
  const KROMathVector n0(n[0][0], n[0][1], n[0][2]), n1(n[1][0], n[1][1], n[1][2]);
  const KROMathVector d = n0 ^ n1;
  // Parallel planes: no ball touches both along a section.
  if (d.Norm() <= KROSqrtEpsg) return;
  // The point of the line nearest the origin: n_k . X = h_k, d . X = 0.
  double h[2];
  for (int k = 0; k < 2; ++k)
    h[k] = n[k][0] * q[k][0] + n[k][1] * q[k][1] + n[k][2] * q[k][2] + _o[k] * _radius;
  const double dd = d * d;
  const KROMathVector x0 = ((n1 ^ d) * h[0] + (d ^ n0) * h[1]) / dd;
  // Contact k at line parameter t: X(t) - o_k r n_k; its parameters (u, v)
  // are affine in t: solve [Su Sv] (u, v) = contact - P_k by least squares.
  double a[4][2];  // per unknown: value at t = 0 and slope
  for (int k = 0; k < 2; ++k) {
    const KROMathVector Su = su[k], Sv = sv[k];
    const double g11 = Su * Su, g12 = Su * Sv, g22 = Sv * Sv, det = g11 * g22 - g12 * g12;
    const KROMathVector off(n[k][0] * _o[k] * _radius, n[k][1] * _o[k] * _radius, n[k][2] * _o[k] * _radius);
    const KROMathVector w0 = x0 - off - KROMathVector(q[k][0], q[k][1], q[k][2]);
    const KROMathVector* rhs[2] = {&w0, &d};
    for (int j = 0; j < 2; ++j) {
      const double bu = Su * *rhs[j], bv = Sv * *rhs[j];
      a[2 * k][j] = (g22 * bu - g12 * bv) / det;
      a[2 * k + 1][j] = (g11 * bv - g12 * bu) / det;
    }
  }
  double lo = -KROMathInfinite, hi = KROMathInfinite;
  for (int i = 0; i < 4; ++i) {
    const KROSurLimits& l = _limits[i / 2];
    const double mn = i % 2 == 0 ? l.GetUMin() : l.GetVMin(), mx = i % 2 == 0 ? l.GetUMax() : l.GetVMax();
    const double c = a[i][0], s = a[i][1];
    if (std::fabs(s) <= KROEpsg) {
      if (c < mn || c > mx) return;
      continue;
    }
    const double t1 = (mn - c) / s, t2 = (mx - c) / s;
    lo = std::max(lo, std::min(t1, t2));
    hi = std::min(hi, std::max(t1, t2));
  }
  if (!(hi - lo > KROEpsg) || !std::isfinite(lo) || !std::isfinite(hi)) return;
  std::vector<std::vector<double>> points;
  for (double t : {lo, hi}) {
    std::vector<double> x(4);
    for (int i = 0; i < 4; ++i) x[i] = a[i][0] + a[i][1] * t;
    points.push_back(x);
  }
  _solutions.push_back(points);
}

int KROConnect::GetNumberOfSolutions() const {
  CheckRun();
  return static_cast<int>(_solutions.size());
}

const std::vector<std::vector<double>>& KROConnect::GetSolutionPoints(int i) const {
  CheckRun();
  if (i < 0 || i >= static_cast<int>(_solutions.size())) KRORaiseGeoOpIn("GeoOpInIndex", "no solution of that index");
  return _solutions[i];
}

KROMathPoint KROConnect::GetCentre(const std::vector<double>& x) const {
  if (x.size() != 4) KRORaiseGeoOpIn("GeoOpInValue", "a solution point has four parameters");
  KROMathDirection nn;
  if (!_s[0]->EvaluateNormal(x[0], x[1], nn)) KRORaiseGeoOpInt("GeoOpIntNormal", "no normal at the contact");
  KROMathPoint p;
  _s[0]->Evaluate(x[0], x[1], &p);
  return p + KROMathVector(nn.GetX(), nn.GetY(), nn.GetZ()) * (_o[0] * _radius);
}

KROConnect* CreateConnect(KROGeoFactory* factory, KROSurface* s1, int o1, KROSurface* s2, int o2,
                          const KROConnectTool* tool, KROSkillValue skill) {
  KROConnect* c = new KROConnect(factory, s1, o1, s2, o2, tool);
  if (skill == 0) {
    try {
      c->Run();
    } catch (...) {
      delete c;
      throw;
    }
  }
  return c;
}
