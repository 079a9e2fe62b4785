// The dense solver of the operators' Newton steps: known solutions, the row
// swaps of partial pivoting, and singular systems refused.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "../../src/core/KROLinearSolve.h"
#include "KROKernelTolerances.h"

using kro_platform::ga::SolveLinear;

namespace {

// b = a x for the leading n x n block of a row-major matrix.
std::vector<double> Times(const std::vector<double>& a, int stride, int n, const std::vector<double>& x) {
  std::vector<double> b(n, 0.0);
  for (int r = 0; r < n; ++r)
    for (int k = 0; k < n; ++k) b[r] += a[r * stride + k] * x[k];
  return b;
}

struct KnownCase {
  const char* name;
  int n, stride;
  std::vector<double> a;  // row-major, stride doubles a row
  std::vector<double> x;  // the solution
};

}  // namespace

// Systems with a known solution, the right-hand side made from it; several
// need row swaps (zero or tiny leading entries), one is the leading block of
// a wider array.
TEST(KROLinearSolve, KnownSolutions) {
  const std::vector<KnownCase> cases = {
      {"1x1", 1, 1, {4.0}, {-2.5}},
      {"diagonal", 3, 3, {2, 0, 0, 0, -5, 0, 0, 0, 0.5}, {1, 2, 3}},
      {"dominant 4x4", 4, 4, {10, 1, 2, 0, 1, 12, -1, 3, 2, -1, 9, 1, 0, 3, 1, 11}, {1, -2, 0.5, 3}},
      {"zero leading pivot", 2, 2, {0, 1, 1, 0}, {3, 2}},
      {"reversed rows", 4, 4, {0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0}, {4, 3, 2, 1}},
      {"swap later column", 3, 3, {1, 2, 3, 2, 4, 1, 0, 1, 5}, {-1, 1, 2}},
      {"block of 6 wide", 3, 6, {3, 1, 0, 9, 9, 9, 1, 4, 1, 9, 9, 9, 0, 1, 5, 9, 9, 9}, {1, 1, 1}},
      {"6x6 Newton shape", 6, 6,
       {1, 0, -1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 1, 1, 0, 0, 0, 0,
        1, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, -1, 0, 1, 0, 0, 1, 1},
       {0.25, -0.5, 1, 2, -3, 0.75}},
  };
  for (const KnownCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> a = c.a;
    std::vector<double> b = Times(a, c.stride, c.n, c.x);
    ASSERT_TRUE(SolveLinear(a.data(), c.stride, b.data(), c.n, kro_tol::kRelativeRounding));
    for (int i = 0; i < c.n; ++i) EXPECT_NEAR(b[i], c.x[i], 1e-13 * (1.0 + std::fabs(c.x[i]))) << i;
  }
}

// A tiny pivot on the diagonal: without the row swap the elimination divides
// by it and loses x0 entirely (it comes out 0); with it the answer is
// accurate. Exact solution of [eps 1; 1 1] x = [1 2].
TEST(KROLinearSolve, SwapsAwayFromATinyPivot) {
  const double eps = 1e-20;
  double a[2][2] = {{eps, 1.0}, {1.0, 1.0}};
  double b[2] = {1.0, 2.0};
  ASSERT_TRUE(SolveLinear(a, b, 2, kro_tol::kDivisionGuard));
  const double x0 = 1.0 / (1.0 - eps), x1 = (1.0 - 2.0 * eps) / (1.0 - eps);
  EXPECT_NEAR(b[0], x0, 1e-15);
  EXPECT_NEAR(b[1], x1, 1e-15);
}

// Singular systems are refused: exactly rank-deficient, all zero, a zero
// column, a pivot not above the tolerance (the comparison is "not larger
// than", so a pivot equal to it is refused), and a matrix holding a NaN.
TEST(KROLinearSolve, RefusesSingularSystems) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    int n;
    std::vector<double> a;
    double singular;
  };
  const std::vector<Case> cases = {
      {"row sum of others", 3, {1, 2, 3, 4, 5, 6, 5, 7, 9}, kro_tol::kRelativeRounding * 9.0},
      {"all zero", 2, {0, 0, 0, 0}, kro_tol::kDivisionGuard},
      {"zero column", 3, {1, 0, 2, 3, 0, 1, 4, 0, 5}, kro_tol::kDivisionGuard},
      {"pivot at the tolerance", 2, {1, 0, 0, 0.5}, 0.5},
      {"near-parallel rows", 2, {1, 1, 1, 1 + 1e-14}, kro_tol::kRelativeRounding},
      {"NaN entry", 2, {nan, 1, 1, 1}, kro_tol::kDivisionGuard},
      {"NaN after elimination", 2, {1, 1, 1, nan}, kro_tol::kDivisionGuard},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> a = c.a, b(c.n, 1.0);
    EXPECT_FALSE(SolveLinear(a.data(), c.n, b.data(), c.n, c.singular));
  }
  // The near-parallel pair is solvable once the tolerance allows it, with the
  // exact answer x = (1, 0) for b = (1, 1).
  double a[2][2] = {{1, 1}, {1, 1 + 1e-10}};
  double b[2] = {1, 1};
  ASSERT_TRUE(SolveLinear(a, b, 2, kro_tol::kRelativeRounding));
  EXPECT_NEAR(b[0], 1.0, 1e-6);
  EXPECT_NEAR(b[1], 0.0, 1e-6);
}
