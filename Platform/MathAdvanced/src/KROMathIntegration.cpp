/*
 * Integrates numerically by applying a 15-point rule to an interval and halving the piece with the
 * largest error estimate until the total error meets the target. GaussKronrod15 gives the value,
 * error and integral of |f| for one piece, and AdaptiveIntegrate keeps the pieces in a heap and
 * reports failure through the converged flag. IntegrateChecked turns a serious failure into an
 * error. IntegrateNested runs one adaptive integration inside another, after a cheap pilot pass
 * that sets the absolute tolerances.
 */
#include "KROMathIntegration.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "KROMathAdvancedTolerances.h"
#include "KROMathErrors.h"
#include "KROMathGaussKronrod.h"

namespace kro_platform {
namespace {

// The 15-point Kronrod rule and its embedded 7-point Gauss rule.
constexpr const double (&xk)[8] = kro_math::kKronrodNodes;
constexpr const double (&wk)[8] = kro_math::kKronrodWeights;
constexpr const double (&wg)[4] = kro_math::kGaussWeights;

// Stops at the first NaN or infinity. A NaN error would make the loop test in AdaptiveIntegrate
// false and so pass for convergence.
double Checked(double v) {
  if (!std::isfinite(v)) ThrowMathIntError(KROMathErrNotFinite, "integrand value");
  return v;
}

// Keeps the rule's result with its bounds, so that totals can be summed again without calling f.
// Ordering by error puts the worst piece at the top of the heap.
struct Piece {
  double a, b;
  QuadratureResult r;
  bool operator<(const Piece& o) const { return r.error < o.r.error; }
};

}  // namespace

// Takes 15 samples, none reused from a parent piece. With b below a, half is negative and so is
// the sign of value, while absValue and error stay positive.
QuadratureResult GaussKronrod15(const std::function<double(double)>& f, double a, double b) {
  const double center = 0.5 * (a + b);
  const double half = 0.5 * (b - a);
  const double absHalf = std::fabs(half);
  double fc = Checked(f(center));
  double resK = fc * wk[7];
  double resG = fc * wg[3];
  double resAbs = std::fabs(resK);
  double fv1[7], fv2[7];
  for (int j = 0; j < 7; ++j) {
    double dx = half * xk[j];
    double f1 = Checked(f(center - dx));
    double f2 = Checked(f(center + dx));
    fv1[j] = f1;
    fv2[j] = f2;
    resK += wk[j] * (f1 + f2);
    resAbs += wk[j] * (std::fabs(f1) + std::fabs(f2));
    // Odd j are the nodes shared with the Gauss rule: j = 1, 3, 5 use wg[0] to wg[2], and the
    // centre uses wg[3].
    if (j % 2 == 1) resG += wg[j / 2] * (f1 + f2);
  }
  // The weights refer to [-1, 1], of length 2, so half of resK is the mean of f. resAsc then
  // measures how far f strays from that mean.
  double mean = resK * 0.5;
  double resAsc = wk[7] * std::fabs(fc - mean);
  for (int j = 0; j < 7; ++j) resAsc += wk[j] * (std::fabs(fv1[j] - mean) + std::fabs(fv2[j] - mean));

  QuadratureResult r;
  r.value = resK * half;
  r.absValue = resAbs * absHalf;
  resAsc *= absHalf;
  double err = std::fabs((resK - resG) * half);
  // Error scaling of the classical 7-15 rule: realistic for smooth
  // integrands, bounded by the rule's round-off floor.
  if (resAsc != 0.0 && err != 0.0) err = resAsc * std::min(1.0, std::pow(200.0 * err / resAsc, 1.5));
  // The floor is skipped where it would itself fall below the smallest normal double.
  if (r.absValue > DBL_MIN / (50.0 * DBL_EPSILON)) err = std::max(50.0 * DBL_EPSILON * r.absValue, err);
  r.error = err;
  return r;
}

QuadratureResult AdaptiveIntegrate(const std::function<double(double)>& f, double a, double b, double relTol,
                                   double absTol, int maxIntervals) {
  QuadratureResult total;
  // Equal bounds return the default result without calling f.
  if (a == b) return total;
  double sign = 1.0;
  if (b < a) {
    std::swap(a, b);
    sign = -1.0;
  }
  relTol = std::max(relTol, 50.0 * DBL_EPSILON);
  // A heap of pieces ordered by error: the worst piece is split first.
  std::vector<Piece> pieces;
  pieces.push_back(Piece{a, b, GaussKronrod15(f, a, b)});
  auto resum = [&] {
    total.value = total.error = total.absValue = 0.0;
    for (const Piece& p : pieces) {
      total.value += p.r.value;
      total.error += p.r.error;
      total.absValue += p.r.absValue;
    }
  };
  // The share of absValue matters when the value cancels: for a sine over a full period absValue
  // is 4, so a relTol of 1e-6 gives a target near 4e-9 instead of almost zero.
  auto target = [&] {
    return std::max({relTol * std::fabs(total.value), kCancellationShare * relTol * total.absValue, absTol});
  };
  resum();
  while (total.error > target()) {
    if (static_cast<int>(pieces.size()) >= maxIntervals) {
      total.converged = false;
      break;
    }
    // pop_heap moves the worst piece to the back without removing it. The left half overwrites it
    // and is pushed before the right half is appended, because push_heap needs everything but the
    // last element to be a heap already.
    std::pop_heap(pieces.begin(), pieces.end());
    Piece worst = pieces.back();
    double mid = 0.5 * (worst.a + worst.b);
    // Pieces at the resolution of the doubles cannot be split further.
    if (!(mid > worst.a && mid < worst.b) ||
        (worst.b - worst.a) < 1e3 * DBL_EPSILON * std::max(std::fabs(worst.a), std::fabs(worst.b))) {
      // The unsplit piece is still in the vector, so its share stays in the totals.
      std::push_heap(pieces.begin(), pieces.end());
      total.converged = false;
      break;
    }
    pieces.back() = Piece{worst.a, mid, GaussKronrod15(f, worst.a, mid)};
    std::push_heap(pieces.begin(), pieces.end());
    pieces.push_back(Piece{mid, worst.b, GaussKronrod15(f, mid, worst.b)});
    std::push_heap(pieces.begin(), pieces.end());
    // Exact sums (no drift of running totals); the piece count stays small.
    resum();
  }
  resum();
  total.value *= sign;
  if (!total.converged && total.error <= target()) total.converged = true;
  return total;
}

double IntegrateChecked(const std::function<double(double)>& f, double a, double b, double relTol,
                        const char* what) {
  // Written as a negation so that a NaN precision is refused too.
  if (!(relTol > 0.0)) ThrowMathInError(KROMathErrBadArgument, "integration precision must be positive");
  QuadratureResult r = AdaptiveIntegrate(f, a, b, relTol, 0.0);
  if (!r.converged) {
    // A result that missed its target is still accepted up to 100 times that target: for an
    // integral of 2 at 1e-6, up to an error of 2e-4.
    double target = std::max(relTol * std::fabs(r.value), kCancellationShare * relTol * r.absValue);
    if (r.error > 100.0 * target) ThrowMathIntError(KROMathErrNoConvergence, what);
  }
  return r.value;
}

double IntegrateNested(const std::function<double(double, double)>& f, double t0, double t1,
                       const std::function<double(double)>& lower, const std::function<double(double)>& upper,
                       double relTol, const char* what) {
  if (!(relTol > 0.0)) ThrowMathInError(KROMathErrBadArgument, "integration precision must be positive");
  if (t0 == t1) return 0.0;
  // Pilot: one rule in each direction gives the scale of the integral and
  // of the integral of |f|, from which the inner tolerance is set.
  auto innerPilot = [&](double t) {
    double lo = Checked(lower(t)), hi = Checked(upper(t));
    if (lo == hi) return 0.0;
    return GaussKronrod15([&](double s) { return f(t, s); }, lo, hi).value;
  };
  double absPilot = 0.0;
  auto innerPilotAbs = [&](double t) {
    double lo = Checked(lower(t)), hi = Checked(upper(t));
    if (lo == hi) return 0.0;
    return GaussKronrod15([&](double s) { return f(t, s); }, lo, hi).absValue;
  };
  QuadratureResult pilot = GaussKronrod15(innerPilot, t0, t1);
  absPilot = GaussKronrod15(innerPilotAbs, t0, t1).value;
  // The absolute values are needed because reversed t bounds make both pilot results change sign.
  double scale = std::max(std::fabs(pilot.value), kCancellationShare * std::fabs(absPilot));
  double innerRel = 0.1 * relTol;
  // Dividing by the length of t keeps the accumulated inner error small: with relTol 1e-6, scale 2
  // and length 4 it is 5e-8 per inner integral, or 2e-7 over the whole range, a tenth of the 2e-6
  // target.
  double innerAbs = 0.1 * relTol * scale / std::fabs(t1 - t0);

  bool innerFailed = false;
  auto inner = [&](double t) {
    double lo = Checked(lower(t)), hi = Checked(upper(t));
    if (lo == hi) return 0.0;
    QuadratureResult r = AdaptiveIntegrate([&](double s) { return f(t, s); }, lo, hi, innerRel, innerAbs, 500);
    // Only noted here; the best value found still goes to the outer rule.
    if (!r.converged) innerFailed = true;
    return r.value;
  };
  QuadratureResult outer = AdaptiveIntegrate(inner, t0, t1, relTol, 0.1 * relTol * scale);
  double target =
      std::max({relTol * std::fabs(outer.value), kCancellationShare * relTol * outer.absValue, 0.1 * relTol * scale});
  // An inner failure removes the allowance of 100 targets for an outer integral that did not
  // converge; a converged outer integral is returned in either case.
  if ((!outer.converged && outer.error > 100.0 * target) || (innerFailed && !outer.converged))
    ThrowMathIntError(KROMathErrNoConvergence, what);
  return outer.value;
}

}  // namespace kro_platform
