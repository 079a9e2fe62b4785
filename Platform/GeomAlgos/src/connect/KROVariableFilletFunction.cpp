// The ball of variable radius along a spine.
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "KROConnectFunctions.h"
#include "KROConnectTool.h"
#include "KROCrvLimits.h"
#include "KROCurve.h"
#include "KROGeomAlgosErrors.h"
#include "KROLaw.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "connect/KROConnectGeometry.h"
#include "connect/KROLawSign.h"
#include "core/KROInputChecks.h"
#include "core/KROTolerances.h"

KROVariableFilletTool::KROVariableFilletTool(KROCurve* spine, KROLaw* radius, KROLaw* mapping)
    : _spine(spine), _radius(radius), _mapping(mapping) {
  if (!spine || !radius || !mapping) KRORaiseGeoOpIn("GeoOpInNull", "a variable ball needs a spine and two laws");
}

KROVariableFilletTool::~KROVariableFilletTool() = default;

namespace kro_platform {

KROVariableFilletFunction::KROVariableFilletFunction(const KROSurface* s1, int o1, const KROSurface* s2, int o2,
                                                     const KROCurve* spine, const KROLaw* radius,
                                                     const KROLaw* mapping)
    : KROSupportPairSection(s1, o1, s2, o2), _spine(spine), _radius(radius), _mapping(mapping) {
  if (!spine || !radius || !mapping) KRORaiseGeoOpIn("GeoOpInNull", "a variable ball needs a spine and two laws");
  ga::CheckCurveInput(spine);
  KROCrvLimits l;
  spine->GetLimits(l);
  _range[0] = l.GetLowValue();
  _range[1] = l.GetHighValue();
  CheckRadiusSign();
}

void KROVariableFilletFunction::CheckRadiusSign() const {
  // The radius over the spine's range, decided on the laws' polynomial
  // pieces: positive inside, zero allowed at the two ends only (the ball is
  // a point there). A law not proven positive is refused.
  switch (DecideLawSign(_radius, _mapping, _range[0], _range[1], true, true)) {
    case KROLawSign::Positive:
      break;
    case KROLawSign::NotPositive:
      KRORaiseGeoOpIn("GeoOpInRadius", "the radius law is negative or zero inside the spine's limits");
    case KROLawSign::Undecided:
      KRORaiseGeoOpIn("GeoOpInRadius", "the radius law cannot be proven positive inside the spine's limits");
  }
}

KROConnectSection* KROVariableFilletFunction::WithCurveLimits(int k, double t0, double t1) const {
  if (k != 2) return nullptr;
  KROCrvLimits most;
  _spine->GetMaxLimits(most);
  const double slack = ga::kSlackShare * std::max(1.0, most.GetHighValue() - most.GetLowValue());
  if (!(t0 < t1) || t0 < most.GetLowValue() - slack || t1 > most.GetHighValue() + slack)
    KRORaiseGeoOpIn("GeoOpInValue", "the spine's range lies beyond its maximal limits");
  std::unique_ptr<KROVariableFilletFunction> copy(new KROVariableFilletFunction(*this));
  copy->_range[0] = std::max(t0, most.GetLowValue());
  copy->_range[1] = std::min(t1, most.GetHighValue());
  copy->CheckRadiusSign();
  return copy.release();
}

KROVariableFilletFunction::~KROVariableFilletFunction() = default;

bool KROVariableFilletFunction::Radius(double w, double& r, double* dr) const {
  // The laws are read a little beyond their domains too (the solver's
  // difference quotients step past the spine's ends).
  if (!std::isfinite(w)) return false;
  double dm = 0.0, drr = 0.0;
  const double t = _mapping->Evaluate(w, &dm);
  if (!std::isfinite(t)) return false;
  r = _radius->Evaluate(t, &drr);
  if (dr) *dr = drr * dm;
  // No ball of radius zero or less within the spine's limits but a point at
  // one of its ends. Beyond them (where the solver's steps reach before the
  // bounds stop the march) the law is read as it is.
  if (!std::isfinite(r)) return false;
  const bool within = w > _range[0] && w < _range[1];
  return r > 0.0 || !within;
}

bool KROVariableFilletFunction::Guide(double w, double g[3], double t[3]) const {
  return CurvePointAndTangent(_spine, w, g, t);
}

bool KROVariableFilletFunction::CentreOf(int i, const double* x, double r, double c[3]) const {
  double p[3], n[3];
  if (!Point(i, x[2 * i], x[2 * i + 1], p, n)) return false;
  for (int k = 0; k < 3; ++k) c[k] = p[k] + _o[i] * r * n[k];
  return true;
}

bool KROVariableFilletFunction::Value(const double* x, double* f) const {
  double r, c1[3], c2[3], g[3], t[3];
  if (!Radius(x[4], r) || !CentreOf(0, x, r, c1) || !CentreOf(1, x, r, c2) || !Guide(x[4], g, t)) return false;
  for (int k = 0; k < 3; ++k) f[k] = c1[k] - c2[k];
  const double d[3] = {c1[0] - g[0], c1[1] - g[1], c1[2] - g[2]};
  f[3] = Dot(d, t);
  return true;
}

bool KROVariableFilletFunction::SectionCentre(const double* x, double c[3]) const {
  double r;
  return Radius(x[4], r) && CentreOf(0, x, r, c);
}

double KROVariableFilletFunction::GetSupportValue(int i) const {
  double r = 0.0;
  Radius(_range[0], r);
  return _o[i] * r;
}

double KROVariableFilletFunction::GetReach() const {
  double ra = 0.0, rb = 0.0;
  Radius(_range[0], ra);
  Radius(_range[1], rb);
  return 2.0 * std::max(ra, rb);
}

void KROVariableFilletFunction::GetBox(const KROSurLimits limits[2], double* low, double* high,
                                       double* period) const {
  KROConnectSection::GetBox(limits, low, high, period);
  low[4] = _range[0];
  high[4] = _range[1];
  period[4] = 0.0;
}

std::vector<std::vector<double>> KROVariableFilletFunction::Seeds(KROGeoFactory*, const KROSurLimits limits[2]) const {
  std::vector<std::vector<double>> seeds;
  // Spans no longer than the larger radius at their ends.
  auto reach = [this](double a, double b) {
    double ra = 0.0, rb = 0.0;
    Radius(a, ra);
    Radius(b, rb);
    return std::max(ra, rb);
  };
  for (double m : CurveSpanMiddles(_spine, _range[0], _range[1], reach)) {
    double g[3], t[3], r;
    if (!Guide(m, g, t) || !Radius(m, r) || !(r > 0.0)) continue;
    double foot[2][2], q[2][3], n[2][3];
    if (!Feet(g, foot, q, n)) continue;
    bool found = true;
    // Tangent planes through the spine's point: C - G = r (o1 n1 + o2 n2) /
    // (1 + o1 o2 n1.n2), each contact at r below the centre.
    const double c = _o[0] * _o[1] * Dot(n[0], n[1]);
    if (!(1.0 + c > ga::kGuardShare)) continue;
    std::vector<double> x(5);
    for (int k = 0; k < 2 && found; ++k) {
      double d[3];
      for (int j = 0; j < 3; ++j) {
        const double centre = g[j] + r * (_o[0] * n[0][j] + _o[1] * n[1][j]) / (1.0 + c);
        d[j] = centre - _o[k] * r * n[k][j] - q[k][j];
      }
      found = StepAlong(k, foot[k][0], foot[k][1], d, &x[2 * k]) &&
              limits[k].IsContaining(x[2 * k], x[2 * k + 1]) != 0;
    }
    x[4] = m;
    if (found) seeds.push_back(x);
  }
  return seeds;
}

}  // namespace kro_platform
