#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "KRO4x4Matrix.h"

namespace {
// A quarter turn about z, then a move by (1, 2, 3).
const double kX[3] = {0, 1, 0}, kY[3] = {-1, 0, 0}, kZ[3] = {0, 0, 1}, kO[3] = {1, 2, 3};
}  // namespace

TEST(Matrix4x4, AxesOriginAndEntriesAgreeWithTheTransformation) {
  const KRO4x4Matrix identity;
  EXPECT_TRUE(identity.IsIdentity());
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(identity(r, c), r == c ? 1.0 : 0.0) << r << c;
  const KRO4x4Matrix m(kX, kY, kZ, kO);
  EXPECT_FALSE(m.IsIdentity());
  double axis[3];
  m.GetSecondAxis(axis);
  EXPECT_EQ(axis[0], -1.0);
  m.GetOrigin(axis);
  EXPECT_EQ(axis[2], 3.0);
  // Columns are the axes and the origin; the last row is (0, 0, 0, 1).
  const double expected[4][4] = {{0, -1, 0, 1}, {1, 0, 0, 2}, {0, 0, 1, 3}, {0, 0, 0, 1}};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(m(r, c), expected[r][c]) << r << c;
  EXPECT_EQ(m(4, 0), 0.0);
  EXPECT_EQ(m(0, -1), 0.0);
  // The same placement as the math transformation of the same coefficients,
  // both ways.
  double c[12];
  m.GetCoef(c);
  const KROMathTransformation t(c);
  EXPECT_TRUE(KRO4x4Matrix(t) == m);
  double back[12];
  m.GetTransformation().GetCoef(back);
  for (int k = 0; k < 12; ++k) EXPECT_EQ(back[k], c[k]) << k;
  const double p[3] = {2, 0, 5};
  double q[3];
  m.TransformPoint(p, q);
  const KROMathPoint tp = t * KROMathPoint(2, 0, 5);
  EXPECT_EQ(q[0], tp.GetX());
  EXPECT_EQ(q[1], tp.GetY());
  EXPECT_EQ(q[2], tp.GetZ());
  EXPECT_EQ(q[0], 1.0);  // (0, 2, 5) + (1, 2, 3)
  EXPECT_EQ(q[1], 4.0);
  m.TransformVector(p, q);  // no origin
  EXPECT_EQ(q[1], 2.0);
  EXPECT_EQ(q[2], 5.0);
}

TEST(Matrix4x4, ProductsComposeInBothOrdersLikeTheTransformations) {
  const KRO4x4Matrix a(kX, kY, kZ, kO);
  const double x2[3] = {1, 0, 0}, y2[3] = {0, 0, 1}, z2[3] = {0, -1, 0}, o2[3] = {-4, 0.5, 7};
  const KRO4x4Matrix b(x2, y2, z2, o2);  // a quarter turn about x, then a move
  for (const auto& [first, second] : {std::make_pair(a, b), std::make_pair(b, a)}) {
    double c[12], e[12];
    (first * second).GetCoef(c);
    (first.GetTransformation() * second.GetTransformation()).GetCoef(e);
    for (int k = 0; k < 12; ++k) EXPECT_NEAR(c[k], e[k], 1e-15) << k;
  }
  EXPECT_FALSE(a * b == b * a);
  EXPECT_TRUE(a * KRO4x4Matrix() == a);
  EXPECT_TRUE(KRO4x4Matrix() * a == a);
  // A placement after its inverse is the identity.
  const KRO4x4Matrix inverse(a.GetTransformation().Inverse());
  EXPECT_TRUE((a * inverse).IsIdentity());
}
