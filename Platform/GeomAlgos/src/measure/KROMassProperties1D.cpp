/*
 * Measures arc length along a curve by integrating its speed, and inverts that measure to find the
 * parameter lying a signed length away from a start. The length queries share one integration
 * helper. The inverse search uses the same helper for its residual and the pointwise speed as the
 * residual's slope. No result is kept between calls, so repeated queries integrate again.
 */
#include "KROMassProperties1D.h"

#include <cmath>

#include "KROCurve.h"
#include "KROError.h"
#include "KROGeomAlgosErrors.h"
#include "KROMathFunctionX.h"
#include "core/KROTolerances.h"

namespace {

const double kPrecision = kro_platform::ga::kLengthIntegrationPrecision;

// The speed |C'(t)| of a curve.
class SpeedFunction : public KROMathFunctionX {
 public:
  explicit SpeedFunction(const KROCurve* c) : _c(c) {}
  const char* IsA() const override { return "KROSpeedFunction"; }
  double Eval(double t) const override {
    KROMathPoint p;
    KROMathVector d1;
    _c->Evaluate(t, &p, &d1);
    return d1.Norm();
  }

 private:
  const KROCurve* _c;
};

double Length(const KROCurve* c, double a, double b) {
  if (a == b) return 0.0;
  SpeedFunction f(c);
  return f.Integrate(a, b, kPrecision);
}

double Speed(const KROCurve* c, double t) {
  KROMathPoint p;
  KROMathVector d1;
  c->Evaluate(t, &p, &d1);
  return d1.Norm();
}

}  // namespace

KROMassProperties1D::KROMassProperties1D(const KROCurve* curve) : _curve(curve) {
  // Rejected here because the other methods use _curve without a check.
  if (!curve) KRORaiseGeoOpIn("GeoOpInNullCurve", "the curve is null");
}

KROMassProperties1D::~KROMassProperties1D() = default;

double KROMassProperties1D::GetLength() const {
  KROCrvLimits lim;
  _curve->GetLimits(lim);
  return GetLength(lim);
}

double KROMassProperties1D::GetLength(const KROCrvLimits& limits) const {
  if (limits.IsEmpty()) KRORaiseGeoOpIn("GeoOpInEmptyLimits", "the limits are empty");
  // The absolute value makes the result independent of the limits' order; GetLengthFromParams
  // returns the integral as it comes.
  return std::fabs(Length(_curve, limits.GetLowValue(), limits.GetHighValue()));
}

double KROMassProperties1D::GetLengthFromParams(const KROCrvParam& t1, const KROCrvParam& t2) const {
  return Length(_curve, t1.GetParam(), t2.GetParam());
}

double KROMassProperties1D::GetLengthFromParams(double t1, double t2) const { return Length(_curve, t1, t2); }

KROCrvParam KROMassProperties1D::GetParamFromLength(const KROCrvParam& from, double length) const {
  const double t0 = from.GetParam();
  KROCrvParam result(t0, from.GetReference());
  if (length == 0.0) return result;
  const double target = std::fabs(length), dir = length > 0.0 ? 1.0 : -1.0;
  // Bracket [a, b] along dir with g(a) < 0 <= g(b), g(t) = |length(t0, t)| - target.
  double a = t0;
  double sp = Speed(_curve, t0);
  // First guess assumes constant speed: length 10 at speed 2 gives h = 5, exact if the speed never
  // changes. A near-zero speed would make the step explode, so 1 replaces it.
  double h = target / (sp > kro_platform::ga::kRelativeRounding ? sp : 1.0);
  double b = t0 + dir * h, gb = std::fabs(Length(_curve, t0, b)) - target;
  for (int k = 0; gb < 0.0; ++k) {
    if (k > 60) KRORaiseGeoOpInt("GeoOpIntNoConvergence", "the length cannot be reached along the curve");
    // The old end is still short of the target, so it becomes the new lower end.
    a = b;
    h *= 2.0;
    b = t0 + dir * h;
    gb = std::fabs(Length(_curve, t0, b)) - target;
  }
  // Safeguarded Newton from the bracket end nearest the root.
  double t = b, g = gb;
  const double eps = kro_platform::ga::kRelativeRounding * (1.0 + target);
  for (int it = 0; it < 100 && std::fabs(g) > eps; ++it) {
    const double s = Speed(_curve, t);
    double tn = (s > kro_platform::ga::kDivisionGuard) ? t - dir * g / s : 0.5 * (a + b);
    // A step on or outside the bracket is replaced by bisection; the product test works even when
    // a > b, as for a negative length.
    if ((tn - a) * (tn - b) >= 0.0) tn = 0.5 * (a + b);
    // |L(t0, tn)| = |L(t0, t)| + dir L(t, tn) on this side of t0.
    const double gExact = g + dir * Length(_curve, t, tn);
    if (gExact < 0.0)
      a = tn;
    else
      b = tn;
    t = tn;
    g = gExact;
    if (std::fabs(b - a) <= kro_platform::ga::kDoubleRounding * (1.0 + std::fabs(t))) break;
  }
  result.SetParam(t);
  return result;
}

KROMassProperties1D* KRODynCreateMassProperties1D(const KROCurve* curve) { return new KROMassProperties1D(curve); }
