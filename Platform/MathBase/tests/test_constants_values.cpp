/*
 * Checks the numeric constants, the error classes and the point, vector and direction arithmetic
 * against values worked out by hand or by a second formula. Exact comparison is used where the
 * inputs give exact results, and a tolerance where roots, trigonometry or division round. Failing
 * input goes through RaisedError, which turns the raised error into a "class:key" string. The last
 * test repeats lengths and distances at extreme magnitudes, where plain squaring would overflow or
 * vanish.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "KROMathBox.h"
#include "KROMathConstants.h"
#include "KROMathDirection.h"
#include "KROMathErrors.h"
#include "KROMathLine.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROMathVector2D.h"
#include "MathTestUtil.h"

TEST(MathConstants, PinnedValues) {
  EXPECT_EQ(KROEpsg, 1.0e-10);
  EXPECT_EQ(KROSqrtEpsg, 1.0e-5);
  EXPECT_EQ(KROSquareEpsg, 1.0e-20);
  EXPECT_EQ(KROEpsilon, 1.0e-7);
  EXPECT_EQ(KROSquareEpsilon, 1.0e-14);
  EXPECT_EQ(KROMathInfinite, 1.0e100);
  EXPECT_EQ(KROdoubleMax, DBL_MAX);
  EXPECT_EQ(KROPI, std::acos(-1.0));
  EXPECT_EQ(KRO2PI, 2.0 * std::acos(-1.0));
  EXPECT_EQ(KROPIBY2, 0.5 * std::acos(-1.0));
  // The product of two rounded values may miss by a last digit, so this check allows a few units
  // in the last place.
  EXPECT_DOUBLE_EQ(KRODegreeToRadian * 180.0, KROPI);
  EXPECT_DOUBLE_EQ(KRORadianToDegree * KROPI, 180.0);
}

TEST(MathErrors, ClassesCatalogAndTables) {
  // A null vector has no direction, so the constructor raises instead of leaving a direction that
  // is not unit.
  std::string what = RaisedError([] { KROMathDirection d(0.0, 0.0, 0.0); });
  EXPECT_EQ(what, "KROMathInError:MathInNullVector");
  KROMathInError* in = new KROMathInError();
  EXPECT_TRUE(in->IsAKindOf("KROInputError"));
  int n = 0;
  const KROErrDsc* table = nullptr;
  in->GetErrorTable(n, table);
  ASSERT_GT(n, 0);
  EXPECT_STREQ(table[0].key, "MathInNullVector");
  in->Flush();
  KROMathIntError* it = new KROMathIntError();
  EXPECT_TRUE(it->IsAKindOf("KROInternalError"));
  it->Flush();
  KROMathInputError* oldIn = new KROMathInputError();
  KROMathInternalError* oldInt = new KROMathInternalError();
  EXPECT_TRUE(oldIn->IsAKindOf("KROInputError"));
  EXPECT_TRUE(oldInt->IsAKindOf("KROInternalError"));
  oldIn->Flush();
  oldInt->Flush();
  try {
    // The text given at the throw comes back as message parameter 1.
    kro_platform::ThrowMathIntError(KROMathErrNoConvergence, "detail");
  } catch (KROErrorThrow& t) {
    EXPECT_STREQ(t.Get()->GetCatalogName(), "MathBase");
    EXPECT_STREQ(t.Get()->GetMsgId(), "MathIntNoConvergence");
    EXPECT_STREQ(t.Get()->GetNLSParameter(1), "detail");
  }
}

TEST(MathVector, ArithmeticAgainstComponents) {
  // These components are exact in binary, so sums, differences and scalings can be compared with
  // no tolerance.
  KROMathVector a(1, 2, 3), b(-4, 5, 0.5);
  EXPECT_EQ(a + b, KROMathVector(-3, 7, 3.5));
  EXPECT_EQ(a - b, KROMathVector(5, -3, 2.5));
  EXPECT_EQ(a * 2.0, KROMathVector(2, 4, 6));
  EXPECT_EQ(2.0 * a, KROMathVector(2, 4, 6));
  EXPECT_EQ(a / 2.0, KROMathVector(0.5, 1, 1.5));
  EXPECT_DOUBLE_EQ(a * b, -4 + 10 + 1.5);
  // Between vectors * is the dot product and ^ the cross product. Here c = (-14, -12.5, 13), and c
  // * a = -14 - 25 + 39 = 0.
  KROMathVector c = a ^ b;
  EXPECT_EQ(c, KROMathVector(2 * 0.5 - 3 * 5, 3 * -4 - 1 * 0.5, 1 * 5 - 2 * -4));
  EXPECT_NEAR(c * a, 0.0, 1e-12);
  EXPECT_NEAR(c * b, 0.0, 1e-12);
  EXPECT_DOUBLE_EQ(a.SquareNorm(), 14.0);
  KROMathVector u = a;
  // Normalize changes the vector in place and returns the length it had before, here sqrt(14).
  EXPECT_DOUBLE_EQ(u.Normalize(), std::sqrt(14.0));
  EXPECT_NEAR(u.Norm(), 1.0, 1e-15);
  KROMathVector z;
  // A null vector is not an error for Normalize: it returns 0 and the vector stays null.
  EXPECT_EQ(z.Normalize(), 0.0);
  EXPECT_TRUE(z.IsNull());
  // The null test has a threshold, and a length of 1e-9 lies above it.
  EXPECT_FALSE(KROMathVector(0, 0, 1e-9).IsNull());
}

TEST(MathVector, AnglesSignedAboutAnAxis) {
  const KROMathVector x(1, 0, 0), z(0, 0, 1);
  struct Case {
    double angle;
  } cases[] = {{0.0}, {0.3}, {KROPIBY2}, {2.5}, {KROPI}, {4.0}, {5.9}};
  for (const Case& c : cases) {
    KROMathVector v(std::cos(c.angle), std::sin(c.angle), 0.0);
    // Without an axis the angle stays within 0 to pi, so a turn of 4.0 comes back as 2 pi - 4.0,
    // about 2.283.
    double expectedUnsigned = c.angle <= KROPI ? c.angle : KRO2PI - c.angle;
    EXPECT_NEAR(x.GetAngleTo(v), expectedUnsigned, 1e-12) << c.angle;
    EXPECT_NEAR(x.GetAngleTo(v, z), c.angle, 1e-12) << c.angle;
    // AngleTo answers in degrees; the looser tolerance allows for the factor of about 57.3.
    EXPECT_NEAR(x.AngleTo(v), expectedUnsigned * 180 / KROPI, 1e-10) << c.angle;
    // About the reversed axis the turn goes the other way.
    double reversed = c.angle == 0.0 ? 0.0 : KRO2PI - c.angle;
    // A turn of 0.3 about z reads as 2 pi - 0.3, about 5.983, about -z, while a zero turn stays 0
    // rather than becoming 2 pi.
    EXPECT_NEAR(x.GetAngleTo(v, -z), reversed, 1e-12) << c.angle;
  }
  // An angle to a null vector is answered as 0, with no error raised.
  EXPECT_EQ(x.GetAngleTo(KROMathVector()), 0.0);
  EXPECT_EQ(x.AngleTo(KROMathVector()), 0.0);
}

TEST(MathVector, ParallelAndOrthogonalTests) {
  KROMathVector a(1, 1, 0);
  // Opposite directions count as parallel.
  EXPECT_TRUE(a.IsParallel(KROMathVector(-2, -2, 0)));
  EXPECT_TRUE(a.IsParallel(KROMathVector(1, 1, 1e-9)));
  // The deviation here has a sine of about 7e-4: too much for the default tolerance, but accepted
  // at the end of this test with 1e-2.
  EXPECT_FALSE(a.IsParallel(KROMathVector(1, 1, 1e-3)));
  EXPECT_TRUE(a.IsOrthogonal(KROMathVector(1, -1, 5)));
  // The dot product is 0.01, a cosine of about 0.005, which is already too far from a right angle.
  EXPECT_FALSE(a.IsOrthogonal(KROMathVector(1, -0.99, 0)));
  EXPECT_TRUE(a.IsParallel(KROMathVector(1, 1, 1e-3), 1e-2));
}

TEST(MathVector, DerivativeOfTheUnitVectorMatchesFiniteDifferences) {
  // v(t) = (cos t, 2 sin t, t); derivative of v/|v| at t = 0.7.
  auto v = [](double t) { return KROMathVector(std::cos(t), 2 * std::sin(t), t); };
  double t = 0.7, h = 1e-6;
  KROMathVector dv(-std::sin(t), 2 * std::cos(t), 1.0);
  // A central difference errs by about h squared, 1e-12, plus rounding of about 1e-16 / h = 1e-10,
  // so the 1e-8 tolerance below leaves room for both.
  KROMathVector expected = (v(t + h).Normalized() - v(t - h).Normalized()) / (2 * h);
  KROMathVector got = KRODerivNormedVector(v(t), dv);
  EXPECT_NEAR((got - expected).Norm(), 0.0, 1e-8);
  EXPECT_EQ(RaisedError([] { KRODerivNormedVector(KROMathVector(), KROMathVector(1, 0, 0)); }),
            "KROMathInError:MathInNullVector");
}

TEST(MathPoint, DistancesAndAffineOperations) {
  KROMathPoint p(1, 2, 3), q(4, 6, 3);
  EXPECT_DOUBLE_EQ(p.DistanceTo(q), 5.0);
  EXPECT_DOUBLE_EQ(p.SquareDistanceTo(q), 25.0);
  KROMathVector d = q - p;
  EXPECT_EQ(d, KROMathVector(3, 4, 0));
  EXPECT_EQ(p + d, q);
  EXPECT_EQ(q - d, p);
  // Adding points and dividing by their number gives the midpoint: (5, 8, 6) / 2.
  EXPECT_EQ((p + q) / 2.0, KROMathPoint(2.5, 4, 3));
  double c[3];
  q.GetCoord(c);
  EXPECT_EQ(KROMathPoint(c), q);
  EXPECT_TRUE(p == KROMathPoint(1, 2, 3));
  EXPECT_TRUE(p != q);
  // IsEqual without a tolerance argument still accepts a gap of 1e-8.
  EXPECT_TRUE(p.IsEqual(KROMathPoint(1, 2, 3 + 1e-8)));
}

TEST(MathDirection, UnitDefaultAndNullInput) {
  KROMathDirection d;
  EXPECT_EQ(d, KROMathVector(1, 0, 0));
  KROMathDirection e(KROMathVector(0, 3, 4));
  EXPECT_NEAR(e.GetY(), 0.6, 1e-15);
  EXPECT_NEAR(e.GetZ(), 0.8, 1e-15);
  // SetCoord normalises too, so (0, 0, -2) is stored as (0, 0, -1).
  e.SetCoord(0, 0, -2);
  EXPECT_EQ(e, KROMathVector(0, 0, -1));
  EXPECT_EQ(-e, KROMathVector(0, 0, 1));
  // A failed assignment leaves the direction as it was.
  EXPECT_EQ(RaisedError([&] { e = KROMathVector(0, 0, 1e-12); }), "KROMathInError:MathInNullVector");
  EXPECT_EQ(e, KROMathVector(0, 0, -1));
  // A direction takes part in vector expressions.
  KROMathVector cross = KROMathDirection(1, 0, 0) ^ KROMathDirection(0, 1, 0);
  EXPECT_EQ(cross, KROMathVector(0, 0, 1));
}

TEST(MathVector2D, AnglesAndParallelism) {
  KROMathVector2D ref(1, 0);
  // The oriented angle sorts points around a centre (used to order polygons).
  const double angles[] = {0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0};
  for (double a : angles) {
    // The length of 3 shows that the angle does not depend on the vector being unit.
    KROMathVector2D v(3 * std::cos(a), 3 * std::sin(a));
    EXPECT_NEAR(ref.GetAngleTo(v), a, 1e-12);
    // The angle from v back to ref completes the full turn, except at 0, where both are 0.
    double back = a == 0.0 ? 0.0 : KRO2PI - a;
    EXPECT_NEAR(v.GetAngleTo(ref), back, 1e-12);
  }
  EXPECT_TRUE(KROMathVector2D(1, 2).IsParallel(KROMathVector2D(-2, -4)));
  // The cross product is 1 * 4.01 - 2 * 2 = 0.01, a sine of about 0.001, which is not accepted as
  // parallel.
  EXPECT_FALSE(KROMathVector2D(1, 2).IsParallel(KROMathVector2D(2, 4.01)));
  // In 2D the cross product is a number: 1 * 4 - 2 * 3 = -2.
  EXPECT_DOUBLE_EQ(KROMathVector2D(1, 2) ^ KROMathVector2D(3, 4), -2.0);
  KROMathPoint2D p(1, 1), q(4, 5);
  EXPECT_DOUBLE_EQ(p.DistanceTo(q), 5.0);
  EXPECT_EQ(p + (q - p), q);
}

// Lengths of Pythagorean quadruples and triples at every scale a double
// holds: no overflow above 1e154, no underflow below 1e-154.
TEST(MathVector, NormsAndDistancesHoldAtEveryScale) {
  // Squaring 1e200 overflows and squaring 1e-300 gives zero. At 1e307 the longest length is
  // 1.3e308, still below the largest double of about 1.8e308.
  const double scales[] = {1e-300, 1e-160, 1e-3, 1.0, 1e155, 1e200, 1e300, 1e307};
  for (double s : scales) {
    SCOPED_TRACE(s);
    // The tolerance grows with s, so it stays a relative error of about two machine epsilons on
    // the length 13 s.
    const double tol = 4e-16 * 13.0 * s;
    EXPECT_NEAR(KROMathVector(3 * s, -4 * s, 12 * s).Norm(), 13 * s, tol);
    EXPECT_NEAR(KROMathPoint(0, 0, 0).DistanceTo(KROMathPoint(-3 * s, 4 * s, 12 * s)), 13 * s, tol);
    EXPECT_NEAR(KROMathVector2D(3 * s, 4 * s).Norm(), 5 * s, tol);
    EXPECT_NEAR(KROMathPoint2D(0, 0).DistanceTo(KROMathPoint2D(3 * s, -4 * s)), 5 * s, tol);
    KROMathVector v(3 * s, 4 * s, 12 * s);
    if (s > 1e-150) {  // below, the vector is null for Normalize
      v.Normalize();
      EXPECT_NEAR(v.GetZ(), 12.0 / 13.0, 1e-15);
    }
  }
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  // An infinite component decides the length even beside a NaN, as in std::hypot; without an
  // infinity the NaN carries through.
  EXPECT_EQ(KROMathVector(inf, 1, nan).Norm(), inf);
  EXPECT_TRUE(std::isnan(KROMathVector(1e300, nan, 0).Norm()));
  EXPECT_TRUE(std::isnan(KROMathVector(1, nan, 0).Norm()));
  EXPECT_EQ(KROMathVector(0, 0, 0).Norm(), 0.0);
  EXPECT_EQ(KROMathBox(0, 1e200, 0, 1e200, 0, 0).GetDiagonalLength(), std::sqrt(2.0) * 1e200);
  // The line is the x axis, so the distance comes from (3e200, 4e200) alone. The tolerance of
  // 1e186 is a relative error of 2e-15.
  EXPECT_NEAR(KROMathLine(KROMathPoint(0, 0, 0), KROMathDirection(1, 0, 0)).DistanceTo(KROMathPoint(5, 3e200, 4e200)),
              5e200, 1e186);
}
