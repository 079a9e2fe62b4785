/*
 * Supplies the default behaviour of functions of one and two variables, built entirely on the
 * virtual Eval of the subclass. Derivatives come from central differences, so Eval is also called
 * slightly outside the point asked for and must be defined there. Integrals are passed to
 * IntegrateChecked and IntegrateNested, which receive Eval wrapped in a lambda and raise the
 * errors. The overloads taking KROMathInterval unpack their bounds and forward to those taking
 * doubles.
 */
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "KROMathErrors.h"
#include "KROMathFunctionX.h"
#include "KROMathFunctionXY.h"
#include "KROMathIntegration.h"

using kro_platform::IntegrateChecked;
using kro_platform::IntegrateNested;

// ------------------------------------------------------------- KROMathFunctionX

KROMathFunctionX::KROMathFunctionX() = default;
KROMathFunctionX::KROMathFunctionX(const KROMathFunctionX&) = default;
KROMathFunctionX& KROMathFunctionX::operator=(const KROMathFunctionX&) = default;
KROMathFunctionX::~KROMathFunctionX() = default;

const char* KROMathFunctionX::IsA() const { return "KROMathFunctionX"; }

KROMathFunctionX* KROMathFunctionX::Duplicate() const { return nullptr; }

// The order is checked before Eval runs, so a refused request leaves values untouched. The caller
// provides nbDeriv + 1 doubles; order 2 costs five calls of Eval.
void KROMathFunctionX::EvalDerivatives(double x, int nbDeriv, double* values) const {
  if (nbDeriv < 0 || nbDeriv > 2 || !values)
    kro_platform::ThrowMathInError(KROMathErrBadArgument, "KROMathFunctionX::EvalDerivatives order");
  double f = Eval(x);
  values[0] = f;
  if (nbDeriv >= 1) {
    // The cube root of epsilon balances the truncation error, which grows as h squared, against
    // rounding, which grows as 1/h. The step is about 6e-6 for |x| up to 1 and scales beyond, so
    // at x = 1000 it is about 6e-3 and x + h still differs clearly from x.
    double h = std::cbrt(DBL_EPSILON) * std::max(1.0, std::fabs(x));
    values[1] = (Eval(x + h) - Eval(x - h)) / (2.0 * h);
  }
  if (nbDeriv >= 2) {
    // Dividing by h squared amplifies rounding, hence a larger step of about 1.2e-4: rounding then
    // weighs about 1.5e-8 relative to f, against 6e-6 with the step used for the slope.
    double h = std::pow(DBL_EPSILON, 0.25) * std::max(1.0, std::fabs(x));
    values[2] = (Eval(x + h) - 2.0 * f + Eval(x - h)) / (h * h);
  }
}

double KROMathFunctionX::Integrate(double low, double high, double precision) const {
  return IntegrateChecked([this](double x) { return Eval(x); }, low, high, precision, "KROMathFunctionX::Integrate");
}

double KROMathFunctionX::Integrate(const KROMathInterval& interval, double precision) const {
  return Integrate(interval.GetLow(), interval.GetHigh(), precision);
}

// ------------------------------------------------------------ KROMathFunctionXY

KROMathFunctionXY::KROMathFunctionXY() = default;
KROMathFunctionXY::KROMathFunctionXY(const KROMathFunctionXY&) = default;
KROMathFunctionXY& KROMathFunctionXY::operator=(const KROMathFunctionXY&) = default;
KROMathFunctionXY::~KROMathFunctionXY() = default;

const char* KROMathFunctionXY::IsA() const { return "KROMathFunctionXY"; }

KROMathFunctionXY* KROMathFunctionXY::Duplicate() const { return nullptr; }

void KROMathFunctionXY::EvalDerivatives(double u, double v, int order, double* values) const {
  if (order < 0 || order > 2 || !values)
    kro_platform::ThrowMathInError(KROMathErrBadArgument, "KROMathFunctionXY::EvalDerivatives order");
  double f = Eval(u, v);
  values[0] = f;
  if (order >= 1) {
    // Each variable has a step scaled to its own size, since u and v may differ widely in
    // magnitude.
    double hu = std::cbrt(DBL_EPSILON) * std::max(1.0, std::fabs(u));
    double hv = std::cbrt(DBL_EPSILON) * std::max(1.0, std::fabs(v));
    values[1] = (Eval(u + hu, v) - Eval(u - hu, v)) / (2.0 * hu);
    values[2] = (Eval(u, v + hv) - Eval(u, v - hv)) / (2.0 * hv);
  }
  if (order >= 2) {
    double hu = std::pow(DBL_EPSILON, 0.25) * std::max(1.0, std::fabs(u));
    double hv = std::pow(DBL_EPSILON, 0.25) * std::max(1.0, std::fabs(v));
    values[3] = (Eval(u + hu, v) - 2.0 * f + Eval(u - hu, v)) / (hu * hu);
    // Differences the four corners around (u, v). For f = u v the numerator is 4 hu hv, which
    // gives exactly the expected 1.
    values[4] = (Eval(u + hu, v + hv) - Eval(u + hu, v - hv) - Eval(u - hu, v + hv) + Eval(u - hu, v - hv)) /
                (4.0 * hu * hv);
    values[5] = (Eval(u, v + hv) - 2.0 * f + Eval(u, v - hv)) / (hv * hv);
  }
}

// The outer variable is t and the inner one s, with a constant lower bound. With Eval = 1, t from
// 0 to 1, u0 = 0 and uOfT(t) = t the result is 0.5; where uOfT(t) is below u0 the inner part
// counts negatively.
double KROMathFunctionXY::IntegrateRelative(double t0, double t1, double u0, const KROMathFunctionX& uOfT,
                                            double precision) const {
  return IntegrateNested([this](double t, double s) { return Eval(t, s); }, t0, t1,
                         [u0](double) { return u0; }, [&uOfT](double t) { return uOfT.Eval(t); }, precision,
                         "KROMathFunctionXY::IntegrateRelative");
}

double KROMathFunctionXY::IntegrateRelative(const KROMathInterval& t, double u0, const KROMathFunctionX& uOfT,
                                            double precision) const {
  return IntegrateRelative(t.GetLow(), t.GetHigh(), u0, uOfT, precision);
}

// Here u is the outer variable and v the inner one, between constant bounds; reversing both ranges
// leaves the sign unchanged.
double KROMathFunctionXY::IntegrateRelative(double u0, double u1, double v0, double v1, double precision) const {
  return IntegrateNested([this](double u, double v) { return Eval(u, v); }, u0, u1, [v0](double) { return v0; },
                         [v1](double) { return v1; }, precision, "KROMathFunctionXY::IntegrateRelative");
}

double KROMathFunctionXY::IntegrateRelative(const KROMathInterval& u, const KROMathInterval& v,
                                            double precision) const {
  return IntegrateRelative(u.GetLow(), u.GetHigh(), v.GetLow(), v.GetHigh(), precision);
}
