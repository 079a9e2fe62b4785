/*
 * Tests the general matrix class on small cases with known results: products, determinant,
 * inverse, solve and the size and singularity errors. A second test builds a rotation with the
 * transformation class and compares its matrix form with the transformation applied directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "KROMathMxNMatrix.h"
#include "KROMathTransformation.h"
#include "KROTestRaised.h"

namespace {
using kro_test_support::RaisedError;
}  // namespace

TEST(MathMxNMatrix, ProductsInverseDeterminantSolve) {
  KROMathMxNMatrix a(2, 3);
  double v = 1.0;
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 3; ++j) a(i, j) = v++;
  KROMathMxNMatrix at = a.Transposed();
  KROMathMxNMatrix p = a * at;  // [[14, 32], [32, 77]]
  EXPECT_EQ(p.GetNbRows(), 2);
  EXPECT_DOUBLE_EQ(p(1, 1), 14.0);
  EXPECT_DOUBLE_EQ(p(1, 2), 32.0);
  EXPECT_DOUBLE_EQ(p(2, 2), 77.0);
  // 14 x 77 - 32 x 32 = 1078 - 1024 = 54.
  EXPECT_NEAR(p.Determinant(), 14.0 * 77.0 - 32.0 * 32.0, 1e-10);

  // A 4 x 4 system with a known solution, pivoting required (zero leading entry).
  KROMathMxNMatrix m(4, 4);
  const double rows[4][4] = {{0, 2, 1, 0}, {1, 1, 0, 3}, {2, 0, 1, 1}, {0, 1, 4, 2}};
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) m(i, j) = rows[i - 1][j - 1];
  std::vector<double> x = {1.0, -2.0, 0.5, 3.0};
  // The right-hand side is made from the chosen x, giving b = (-3.5, 8, 5.5, 6), so Solve must
  // return x.
  std::vector<double> b = m * x;
  std::vector<double> solved = m.Solve(b);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(solved[i], x[i], 1e-13);
  EXPECT_TRUE((m * m.Inverse()).IsEqual(KROMathMxNMatrix::Identity(4), 1e-13));
  // Cofactor expansion of the 4 x 4 determinant: -43.
  EXPECT_NEAR(m.Determinant(), -43.0, 1e-12);

  // A 2 x 3 matrix can neither be multiplied by itself nor inverted; both are argument errors, not
  // singularities.
  EXPECT_EQ(RaisedError([&] { a * a; }), "KROMathInError:MathInBadArgument");
  EXPECT_EQ(RaisedError([&] { a.Inverse(); }), "KROMathInError:MathInBadArgument");
  // With all entries 1 the first elimination step leaves exact zeros in the other rows, so the
  // determinant is exactly 0.
  KROMathMxNMatrix singular(3, 3, 1.0);
  EXPECT_EQ(singular.Determinant(), 0.0);
  EXPECT_EQ(RaisedError([&] { singular.Inverse(); }), "KROMathInError:MathInSingular");
}

TEST(MathMxNMatrix, ThreeByThreeRotationAndItsInverse) {
  // World to working coordinates and back, as a rotation matrix.
  KROMathTransformation r = KROMathTransformation::Rotation(KROMathPoint(), KROMathVector(1, 2, 3), 0.9);
  KROMathMxNMatrix forward(r.GetMatrix());
  KROMathMxNMatrix backward = forward.Inverse();
  // The inverse of a rotation is its transpose, which checks Inverse without a second solver.
  EXPECT_TRUE(backward.IsEqual(forward.Transposed(), 1e-14));
  KROMathPoint p(0.5, -1.0, 2.0);
  KROMathPoint q = backward * (forward * p);
  EXPECT_NEAR(q.DistanceTo(p), 0.0, 1e-14);
  KROMathPoint rp = r * p;
  EXPECT_NEAR((forward * p).DistanceTo(rp), 0.0, 1e-14);
  // Tolerance 0 is right here, since the conversions there and back only copy entries.
  EXPECT_TRUE(forward.To3x3().IsEqual(r.GetMatrix(), 0.0));
  KROMathMxNMatrix notSquare(3, 2);
  EXPECT_EQ(RaisedError([&] { notSquare * p; }), "KROMathInError:MathInBadArgument");
}
