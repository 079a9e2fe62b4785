/*
 * Evaluates, differentiates and integrates polynomials held as coefficients of powers of (x -
 * origin), lowest power first. The constructors here leave at least one coefficient, so the zero
 * polynomial is a single 0. The Hermite quintic builds on this: its constructor solves once for
 * the upper three coefficients, and evaluation then runs through the ordinary polynomial code.
 */
#include "KROMathPolynomX.h"

#include <cmath>

#include "KROMath3x3Matrix.h"
#include "KROMathErrors.h"

KROMathPolynomX::KROMathPolynomX() : _c(1, 0.0), _origin(0.0) {}

KROMathPolynomX::KROMathPolynomX(int degree, const double* coefficients, double origin) : _origin(origin) {
  if (degree < 0) kro_platform::ThrowMathInError(KROMathErrBadArgument, "negative polynomial degree");
  _c.assign(static_cast<size_t>(degree) + 1, 0.0);
  // A null array is allowed and leaves the coefficients zero; the Hermite constructor relies on
  // this and fills them in later.
  if (coefficients)
    for (int i = 0; i <= degree; ++i) _c[i] = coefficients[i];
}

KROMathPolynomX::KROMathPolynomX(const std::vector<double>& coefficients, double origin)
    : _c(coefficients), _origin(origin) {
  if (_c.empty()) _c.push_back(0.0);
}

KROMathPolynomX::KROMathPolynomX(const KROMathPolynomX& other) = default;
KROMathPolynomX& KROMathPolynomX::operator=(const KROMathPolynomX& other) = default;
KROMathPolynomX::~KROMathPolynomX() = default;

const char* KROMathPolynomX::IsA() const { return "KROMathPolynomX"; }

double KROMathPolynomX::Eval(double x) const {
  double t = x - _origin, r = 0.0;
  for (size_t i = _c.size(); i-- > 0;) r = r * t + _c[i];
  return r;
}

void KROMathPolynomX::EvalDerivatives(double x, int nbDeriv, double* values) const {
  if (nbDeriv < 0 || !values) kro_platform::ThrowMathInError(KROMathErrBadArgument, "KROMathPolynomX::EvalDerivatives");
  double t = x - _origin;
  // k-th derivative: sum over i >= k of c_i i!/(i-k)! t^(i-k), by Horner.
  for (int k = 0; k <= nbDeriv; ++k) {
    double r = 0.0;
    for (int i = static_cast<int>(_c.size()) - 1; i >= k; --i) {
      // f is the product i (i-1) ... (i-k+1), which is 1 for k = 0. For k above the degree the
      // loop over i does not run and the derivative is 0.
      double f = 1.0;
      for (int j = 0; j < k; ++j) f *= static_cast<double>(i - j);
      r = r * t + _c[i] * f;
    }
    values[k] = r;
  }
}

KROMathFunctionX* KROMathPolynomX::Duplicate() const { return new KROMathPolynomX(*this); }

void KROMathPolynomX::SetCoefficient(int i, double value) {
  if (i < 0) kro_platform::ThrowMathInError(KROMathErrBadArgument, "negative polynomial index");
  // Writing past the end raises the degree, with zeros in the gap. The vector does not shrink when
  // the top coefficient is set to 0.
  if (i >= static_cast<int>(_c.size())) _c.resize(static_cast<size_t>(i) + 1, 0.0);
  _c[i] = value;
}

KROMathPolynomX KROMathPolynomX::Derivative() const {
  std::vector<double> d;
  for (size_t i = 1; i < _c.size(); ++i) d.push_back(_c[i] * static_cast<double>(i));
  // A constant leaves d empty, which the constructor turns into the zero polynomial.
  return KROMathPolynomX(d, _origin);
}

double KROMathPolynomX::IntegrateExactly(double low, double high) const {
  double a = low - _origin, b = high - _origin, r = 0.0;
  for (size_t i = _c.size(); i-- > 0;) {
    double n = static_cast<double>(i + 1);
    // Term by term antiderivative: 1 - 2x + 3x^3 from 0 to 2 with origin 0 gives 12 - 4 + 2 = 10.
    r += _c[i] * (std::pow(b, n) - std::pow(a, n)) / n;
  }
  return r;
}

KROMathHermiteQuintic::KROMathHermiteQuintic(double x0, double f0, double d0, double s0, double x1, double f1,
                                             double d1, double s1)
    : KROMathPolynomX(5, nullptr, x0) {
  double h = x1 - x0;
  if (std::fabs(h) <= KROEpsg) kro_platform::ThrowMathInError(KROMathErrBadArgument, "Hermite quintic on an empty interval");
  // p(t) = f0 + d0 t + s0/2 t^2 + A tau^3 + B tau^4 + C tau^5 with t = x - x0
  // and tau = t / h; the end conditions at tau = 1 give a fixed, well
  // conditioned 3 x 3 system in (A, B, C).
  double h2 = h * h;
  // The residuals are what the cubic and higher terms must still supply at x1 in value, slope and
  // second derivative. The factors h and h^2 convert derivatives by x into derivatives by tau.
  double r0 = f1 - (f0 + d0 * h + 0.5 * s0 * h2);
  double r1 = (d1 - (d0 + s0 * h)) * h;
  double r2 = (s1 - s0) * h2;
  // The rows are the value, first and second derivative of tau^3, tau^4 and tau^5 at tau = 1.
  const double m[9] = {1, 1, 1, 3, 4, 5, 6, 12, 20};
  KROMathVector abc = KROMath3x3Matrix(m).Inverse() * KROMathVector(r0, r1, r2);
  double h3 = h2 * h;
  // This goes back from powers of tau to powers of t: A tau^3 equals (A / h^3) t^3, and likewise
  // with h^4 and h^5.
  abc = KROMathVector(abc.GetX() / h3, abc.GetY() / (h3 * h), abc.GetZ() / (h3 * h2));
  SetCoefficient(0, f0);
  SetCoefficient(1, d0);
  SetCoefficient(2, 0.5 * s0);
  SetCoefficient(3, abc.GetX());
  SetCoefficient(4, abc.GetY());
  SetCoefficient(5, abc.GetZ());
}

KROMathHermiteQuintic::~KROMathHermiteQuintic() = default;

const char* KROMathHermiteQuintic::IsA() const { return "KROMathHermiteQuintic"; }

KROMathFunctionX* KROMathHermiteQuintic::Duplicate() const { return new KROMathHermiteQuintic(*this); }
