/*
 * Integrates several functions of one variable together by adaptive Gauss-Kronrod quadrature. Rule
 * estimates the values, errors and integrals of |f| on one piece; IntegrateVector sums the pieces
 * and halves the one furthest above its targets until all are met or no split is left. The
 * functions share pieces and sample points, so one call of f serves them all. The sum is returned
 * even when targets are missed, so callers need to look at converged.
 */
#include "KROMassQuadrature.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "KROMathErrors.h"
#include "KROMathGaussKronrod.h"

namespace kro_mass {
namespace {

// The 15-point Kronrod rule and its embedded 7-point Gauss rule.
constexpr const double (&xk)[8] = kro_math::kKronrodNodes;
constexpr const double (&wk)[8] = kro_math::kKronrodWeights;
constexpr const double (&wg)[4] = kro_math::kGaussWeights;

// The rounding of a sum of rule terms: this many machine epsilons times
// the integral of |f|.
const double kRoundingUlps = 50.0;
// A piece narrower than this many epsilons of its abscissae is not split.
const double kNarrowestUlps = 1000.0;

// A piece that is no longer splittable still counts in the sum with its last estimate.
struct Piece {
  double a = 0.0, b = 0.0;
  bool splittable = true;
  VectorIntegral r;
};

// Values that are not finite come from geometry that cannot be measured.
void Check(const double* v, int n) {
  for (int k = 0; k < n; ++k)
    if (!std::isfinite(v[k])) kro_platform::ThrowMathIntError(KROMathErrNotFinite, "mass-property integrand");
}

void Rule(const std::function<void(double, double*)>& f, int n, double a, double b, VectorIntegral& r) {
  const double center = 0.5 * (a + b), half = 0.5 * (b - a), absHalf = std::fabs(half);
  double resK[kMaxValues], resG[kMaxValues], resAbs[kMaxValues], v1[kMaxValues], v2[kMaxValues];
  f(center, v1);
  Check(v1, n);
  for (int k = 0; k < n; ++k) {
    resK[k] = wk[7] * v1[k];
    resG[k] = wg[3] * v1[k];
    resAbs[k] = wk[7] * std::fabs(v1[k]);
  }
  for (int j = 0; j < 7; ++j) {
    const double dx = half * xk[j];
    f(center - dx, v1);
    f(center + dx, v2);
    Check(v1, n);
    Check(v2, n);
    for (int k = 0; k < n; ++k) {
      resK[k] += wk[j] * (v1[k] + v2[k]);
      resAbs[k] += wk[j] * (std::fabs(v1[k]) + std::fabs(v2[k]));
      // The Gauss nodes are among the Kronrod nodes: j = 1, 3, 5 take wg[0], wg[1], wg[2] and the
      // centre took wg[3]. The error estimate thus needs no further calls of f.
      if (j % 2 == 1) resG[k] += wg[j / 2] * (v1[k] + v2[k]);
    }
  }
  for (int k = 0; k < n; ++k) {
    r.value[k] = resK[k] * half;
    r.absValue[k] = resAbs[k] * absHalf;
    r.error[k] = std::fabs((resK[k] - resG[k]) * half);
  }
}

// For an integral of |f| of 100, an error up to about 1.1e-12 counts as rounding, which further
// splitting would not reduce.
bool AtRounding(double error, double absValue) { return error <= kRoundingUlps * DBL_EPSILON * absValue; }

}  // namespace

void VectorIntegral::Add(const VectorIntegral& o, double factor, int n) {
  for (int k = 0; k < n; ++k) {
    value[k] += factor * o.value[k];
    // Errors add up even when a negative factor subtracts the value.
    error[k] += std::fabs(factor) * o.error[k];
    absValue[k] += std::fabs(factor) * o.absValue[k];
  }
  converged = converged && o.converged;
}

VectorIntegral IntegrateVector(const std::function<void(double, double*)>& f, int n, double a, double b,
                               const double* absTol, int maxPieces) {
  VectorIntegral total;
  if (a == b || n <= 0) return total;
  n = std::min(n, kMaxValues);
  double sign = 1.0;
  if (b < a) {
    std::swap(a, b);
    sign = -1.0;
  }
  std::vector<Piece> pieces(1);
  pieces[0].a = a;
  pieces[0].b = b;
  Rule(f, n, a, b, pieces[0].r);
  auto sum = [&] {
    for (int k = 0; k < n; ++k) total.value[k] = total.error[k] = total.absValue[k] = 0.0;
    for (const Piece& p : pieces) total.Add(p.r, 1.0, n);
  };
  for (;;) {
    sum();
    // The values still above their target.
    bool open[kMaxValues];
    bool any = false;
    for (int k = 0; k < n; ++k) {
      open[k] = !(total.error[k] <= absTol[k]) && !AtRounding(total.error[k], total.absValue[k]);
      any = any || open[k];
    }
    if (!any) break;
    if (static_cast<int>(pieces.size()) >= maxPieces) {
      total.converged = false;
      break;
    }
    // The piece whose error weighs most against the open targets.
    int worst = -1;
    double worstScore = 0.0;
    for (size_t i = 0; i < pieces.size(); ++i) {
      const Piece& p = pieces[i];
      if (!p.splittable) continue;
      for (int k = 0; k < n; ++k) {
        if (!open[k] || AtRounding(p.r.error[k], p.r.absValue[k])) continue;
        // Dividing by the target makes values of different size comparable: 1e-6 against 1e-9
        // scores 1000, ahead of 1e-3 against 1e-2. DBL_MIN stands in for a zero target.
        const double score = p.r.error[k] / (absTol[k] > 0.0 ? absTol[k] : DBL_MIN);
        if (score > worstScore || worst < 0) {
          worstScore = score;
          worst = static_cast<int>(i);
        }
      }
    }
    if (worst < 0) {
      total.converged = false;
      break;
    }
    Piece& p = pieces[worst];
    const double mid = 0.5 * (p.a + p.b);
    // The midpoint can round onto an end of a very narrow piece. Each pass either retires a piece
    // or adds one, so the loop ends.
    if (!(mid > p.a && mid < p.b) ||
        (p.b - p.a) < kNarrowestUlps * DBL_EPSILON * std::max(std::fabs(p.a), std::fabs(p.b))) {
      p.splittable = false;
      continue;
    }
    // The right half must read p.b before it is overwritten, and the push comes last because it
    // can move the vector's storage and invalidate p.
    Piece right;
    right.a = mid;
    right.b = p.b;
    Rule(f, n, mid, p.b, right.r);
    p.b = mid;
    Rule(f, n, p.a, mid, p.r);
    pieces.push_back(right);
  }
  // Swapped limits change only the sign of the values; errors and absolute integrals stay
  // magnitudes.
  for (int k = 0; k < n; ++k) total.value[k] *= sign;
  return total;
}

}  // namespace kro_mass
