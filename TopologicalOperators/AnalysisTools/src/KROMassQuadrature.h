#ifndef KROMassQuadrature_h
#define KROMassQuadrature_h
// Adaptive integration of several functions of one variable together, for
// the mass-property calculators: one subdivision serves all of them, each
// with its own absolute target, and the error estimates come from the
// subdivision. Never raises on slow convergence: the caller reads what was
// reached.
#include <functional>

namespace kro_mass {

// The most functions integrated together: volume, area, three first and
// six second moments.
constexpr int kMaxValues = 11;

struct VectorIntegral {
  double value[kMaxValues] = {};
  // Estimated absolute error of each value.
  double error[kMaxValues] = {};
  // Estimate of the integral of the absolute value of each function (the
  // scale of the rounding in the value).
  double absValue[kMaxValues] = {};
  // False when the targets were not all reached within the subdivision
  // allowed (or when pieces reached the resolution of the doubles).
  bool converged = true;

  void Add(const VectorIntegral& o, double factor, int n);
};

// Integrates the n values that f writes at each t over [a, b] (b < a
// gives the opposite of [b, a]) by 7-15 point Gauss-Kronrod rules on
// pieces halved where the error is largest. Value k is done when its
// summed error is at most absTol[k] or at the rounding of its terms (a
// small multiple of the machine epsilon times its integral of |f|); an
// absTol that is not finite never drives the subdivision. At most
// maxPieces pieces are used. A value of f that is not finite raises
// KROMathIntError "MathIntNotFinite".
VectorIntegral IntegrateVector(const std::function<void(double, double*)>& f, int n, double a, double b,
                               const double* absTol, int maxPieces);

}  // namespace kro_mass

#endif
