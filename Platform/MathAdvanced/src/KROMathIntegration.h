#ifndef KROMathIntegration_h
#define KROMathIntegration_h
// Adaptive Gauss-Kronrod integration shared by the function classes (private).
#include <functional>

namespace kro_platform {

struct QuadratureResult {
  double value = 0.0;     // integral estimate
  double error = 0.0;     // estimated absolute error
  double absValue = 0.0;  // estimate of the integral of |f|
  bool converged = true;
};

// One 7-15 point Gauss-Kronrod rule on [a, b].
QuadratureResult GaussKronrod15(const std::function<double(double)>& f, double a, double b);

// Adaptive integration of f from a to b (b < a allowed). Stops when the
// total error estimate is at most max(relTol |I|, 1e-3 relTol A, absTol),
// with A the integral of |f|. relTol is raised to 50 machine epsilons.
// Values that are not finite raise KROMathIntError "MathIntNotFinite".
// When maxIntervals subintervals do not reach the target, the result is
// marked not converged (the caller decides).
QuadratureResult AdaptiveIntegrate(const std::function<double(double)>& f, double a, double b, double relTol,
                                   double absTol, int maxIntervals = 2000);

// The checked form: raises KROMathIntError "MathIntNoConvergence" when the
// result did not converge and its error exceeds 100 times the target;
// KROMathInError "MathInBadArgument" when relTol is not positive.
double IntegrateChecked(const std::function<double(double)>& f, double a, double b, double relTol,
                        const char* what);

// Nested integral: integral over t in [t0, t1] of the integral over s from
// lower(t) to upper(t) of f(t, s), at the relative precision.
double IntegrateNested(const std::function<double(double, double)>& f, double t0, double t1,
                       const std::function<double(double)>& lower, const std::function<double(double)>& upper,
                       double relTol, const char* what);

}  // namespace kro_platform

#endif
