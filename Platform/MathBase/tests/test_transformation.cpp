/*
 * Checks 3D and 1D affine transformations and the 3x3 matrix beneath them against results worked
 * out by hand. Each test builds maps from the factory functions or from a matrix, applies them to
 * points, vectors and larger objects, and compares within a tolerance, or exactly where no
 * rounding is expected. Points take the translation part and vectors do not, a difference many of
 * the checks rest on. Refused input is checked through RaisedError, whose text pairs an error
 * class with an error identifier. The tests share no state, so their order is free.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "KROMathErrors.h"
#include "KROMathTransformation.h"
#include "MathTestUtil.h"

namespace {
// The tolerance is an absolute distance, so it suits the small coordinates used here; much larger
// ones would need a wider value.
void ExpectNear(const KROMathPoint& a, const KROMathPoint& b, double tol = 1e-12) {
  EXPECT_NEAR(a.DistanceTo(b), 0.0, tol);
}
// Directions are compared through this overload too, as in the scaling test below.
void ExpectNear(const KROMathVector& a, const KROMathVector& b, double tol = 1e-12) {
  EXPECT_NEAR((a - b).Norm(), 0.0, tol);
}
}  // namespace

TEST(MathTransformation, SimilitudeRatios) {
  // The centre lies off the origin, so maps built on it also carry a translation, which must not
  // affect the ratio.
  const KROMathPoint c(1, -2, 3);
  KROMathTransformation shear;
  {
    KROMath3x3Matrix m = KROMath3x3Matrix::Identity();
    // A shear keeps the determinant at 1, so the determinant alone could not tell it from a
    // rotation.
    m(1, 2) = 0.5;
    shear.SetMatrix(m);
  }
  KROMathTransformation stretch;
  {
    KROMath3x3Matrix m = KROMath3x3Matrix::Identity();
    m(3, 3) = 2.0;
    stretch.SetMatrix(m);
  }
  // The ratio is signed: maps that reverse orientation expect a negative one, so scaling by -2
  // gives -2 and a mirror -1. Maps that are no similitude expect 0.
  struct Case {
    const char* name;
    KROMathTransformation t;
    bool similitude;
    double ratio;
  } cases[] = {
      {"identity", KROMathTransformation(), true, 1.0},
      {"translation", KROMathTransformation::Translation(KROMathVector(5, 6, 7)), true, 1.0},
      {"rotation", KROMathTransformation::Rotation(c, KROMathVector(1, 2, 2), 0.7), true, 1.0},
      {"scaling", KROMathTransformation::Scaling(c, 2.5), true, 2.5},
      {"negative scaling", KROMathTransformation::Scaling(c, -2.0), true, -2.0},
      {"mirror", KROMathTransformation::Mirror(KROMathPlane(c, KROMathVector(0, 1, 1))), true, -1.0},
      {"point symmetry", KROMathTransformation::Mirror(c), true, -1.0},
      {"rotation then scaling", KROMathTransformation::Scaling(c, 3.0) *
                                    KROMathTransformation::Rotation(KROMathLine(), 1.1), true, 3.0},
      {"shear", shear, false, 0.0},
      {"non-uniform scaling", stretch, false, 0.0},
  };
  // Coefficients rounded to single precision still make a similitude.
  double coef[12];
  KROMathTransformation::Rotation(c, KROMathVector(1, 2, 2), 0.7).GetCoef(coef);
  // Rounding to float leaves relative errors near 6e-8, hence the looser 1e-6 below.
  for (double& x : coef) x = static_cast<float>(x);
  double floatRatio = 0.0;
  EXPECT_TRUE(KROMathTransformation(coef).IsSimilitude(floatRatio));
  EXPECT_NEAR(floatRatio, 1.0, 1e-6);
  for (const Case& k : cases) {
    // Starting from a value no case expects shows that the call writes the ratio even when it
    // answers false.
    double ratio = 99.0;
    EXPECT_EQ(k.t.IsSimilitude(ratio), k.similitude) << k.name;
    EXPECT_NEAR(ratio, k.ratio, 1e-12) << k.name;
  }
}

TEST(MathTransformation, ElementaryMapsAgainstClosedForms) {
  // Rotation by 90 degrees about the vertical line through (1, 0, 0).
  KROMathLine axis(KROMathPoint(1, 0, 0), KROMathDirection(0, 0, 1));
  KROMathTransformation r = KROMathTransformation::Rotation(axis, KROPIBY2);
  // Seen from the axis the point is at (1, 0); a quarter turn takes it to (0, 1), and z stays 5.
  ExpectNear(r * KROMathPoint(2, 0, 5), KROMathPoint(1, 1, 5));
  ExpectNear(r * KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  // The signed angle about the axis and the rotation agree.
  KROMathVector n1(1, 0, 0), n2(-0.3, -0.8, 0);
  double a = n1.GetAngleTo(n2, axis.GetDirection());
  KROMathVector turned = KROMathTransformation::Rotation(axis, a) * n1;
  // n2 is not of unit length and a rotation keeps lengths, so only the normalized vectors can
  // agree.
  ExpectNear(turned.Normalized(), n2.Normalized());

  KROMathTransformation s = KROMathTransformation::Scaling(KROMathPoint(1, 1, 1), 3.0);
  // Each coordinate is 1 + 3 (x - 1): 2 gives 4, 1 stays, 0 gives -2.
  ExpectNear(s * KROMathPoint(2, 1, 0), KROMathPoint(4, 1, -2));
  ExpectNear(s * KROMathVector(1, 0, 0), KROMathVector(3, 0, 0));
  // A direction stays of unit length, so neither the 2 nor the ratio 3 shows in the result.
  KROMathDirection d = s * KROMathDirection(0, 2, 0);
  ExpectNear(d, KROMathVector(0, 1, 0));

  KROMathTransformation m = KROMathTransformation::Mirror(KROMathPlane(KROMathPoint(0, 0, 2), KROMathVector(0, 0, 1)));
  // The point is 3 above the plane z = 2 and lands 3 below it, at -1.
  ExpectNear(m * KROMathPoint(1, 2, 5), KROMathPoint(1, 2, -1));
  EXPECT_NEAR(m.Determinant(), -1.0, 1e-15);

  KROMathTransformation t = KROMathTransformation::Translation(KROMathVector(1, 2, 3));
  ExpectNear(t * KROMathPoint(), KROMathPoint(1, 2, 3));
  ExpectNear(t * KROMathVector(1, 1, 1), KROMathVector(1, 1, 1));  // vectors do not move

  EXPECT_EQ(RaisedError([] { KROMathTransformation::Scaling(KROMathPoint(), 0.0); }),
            "KROMathInError:MathInBadArgument");
  EXPECT_EQ(RaisedError([] { KROMathTransformation::Rotation(KROMathPoint(), KROMathVector(), 1.0); }),
            "KROMathInError:MathInNullVector");
}

TEST(MathTransformation, CompositionInverseAndCoefficients) {
  KROMathTransformation r = KROMathTransformation::Rotation(KROMathPoint(1, 2, 3), KROMathVector(1, 1, 0), 0.4);
  KROMathTransformation t = KROMathTransformation::Translation(KROMathVector(-1, 0, 2));
  KROMathTransformation s = KROMathTransformation::Scaling(KROMathPoint(0, 1, 0), 2.0);
  KROMathPoint p(0.3, -1.2, 4.0);
  // T1 * T2 applies T2 first.
  ExpectNear((t * r) * p, t * (r * p));
  ExpectNear((s * t * r) * p, s * (t * (r * p)));
  KROMathTransformation all = s * t * r;
  EXPECT_TRUE((all * all.Inverse()).IsIdentity(1e-12));
  ExpectNear(all.Inverse() * (all * p), p);

  double coef[12];
  all.GetCoef(coef);
  KROMathTransformation back(coef, 12);
  // Exact equality holds only if the coefficients come out and go back in without being
  // recomputed.
  EXPECT_TRUE(back == all);
  // Coefficients 0-2 are the first column (the image of x), 9-11 the translation.
  KROMathVector ex = all * KROMathVector(1, 0, 0);
  EXPECT_DOUBLE_EQ(coef[0], ex.GetX());
  EXPECT_DOUBLE_EQ(coef[1], ex.GetY());
  EXPECT_DOUBLE_EQ(coef[2], ex.GetZ());
  KROMathPoint o = all * KROMathPoint();
  EXPECT_DOUBLE_EQ(coef[9], o.GetX());
  EXPECT_DOUBLE_EQ(coef[11], o.GetZ());
  EXPECT_EQ(RaisedError([&] { KROMathTransformation bad(coef, 9); }), "KROMathInError:MathInBadArgument");

  KROMathTransformation singular;
  // A default matrix is all zeros, not the identity, so it has no inverse.
  singular.SetMatrix(KROMath3x3Matrix());
  EXPECT_EQ(RaisedError([&] { singular.Inverse(); }), "KROMathInError:MathInSingular");

  EXPECT_TRUE(KROMathTransformation().IsIdentity());
  EXPECT_FALSE(t.IsIdentity());
  EXPECT_TRUE((r * r.Inverse()).IsIdentity(1e-12));
}

TEST(MathTransformation, ObjectsAreMappedConsistently) {
  KROMathTransformation r = KROMathTransformation::Rotation(KROMathPoint(0, 0, 1), KROMathVector(0, 1, 0), KROPIBY2);
  // Plane z = 0 turns into the plane x = 1 (normal along +x or -x).
  KROMathPlane xy;
  KROMathPlane img = r * xy;
  ExpectNear(img.GetOrigin(), r * KROMathPoint());
  EXPECT_NEAR(std::fabs(img.GetNormal().GetX()), 1.0, 1e-12);
  EXPECT_NEAR(img.GetSignedDistance(r * KROMathPoint(3, 4, 0)), 0.0, 1e-12);

  KROMathLine l(KROMathPoint(1, 0, 0), KROMathDirection(1, 0, 0));
  KROMathLine li = r * l;
  ExpectNear(li.EvalPoint(2.0), r * l.EvalPoint(2.0));

  KROMathTransformation frame = KROMathTransformation::FromAxis(
      KROMathAxis(KROMathPoint(1, 1, 1), KROMathDirection(0, 1, 0), KROMathDirection(-1, 0, 0), KROMathDirection(0, 0, 1)));
  // The frame maps local coordinates to global ones: local x runs along (0, 1, 0) from the origin
  // (1, 1, 1), giving (1, 2, 1).
  ExpectNear(frame * KROMathPoint(1, 0, 0), KROMathPoint(1, 2, 1));
  ExpectNear(frame.Inverse() * KROMathPoint(1, 2, 1), KROMathPoint(1, 0, 0));

  KROMathTransformation s = KROMathTransformation::Scaling(KROMathPoint(), 2.0);
  KROMathCircle c(KROMathAxis(KROMathPoint(1, 0, 0)), 1.5);
  KROMathCircle ci = s * c;
  EXPECT_DOUBLE_EQ(ci.GetRadius(), 3.0);
  ExpectNear(ci.GetCenter(), KROMathPoint(2, 0, 0));
  KROMathTransformation stretch;
  KROMath3x3Matrix m = KROMath3x3Matrix::Identity();
  m(1, 1) = 3.0;
  stretch.SetMatrix(m);
  // A non-uniform scaling would turn the circle into an ellipse, so it is refused.
  EXPECT_EQ(RaisedError([&] { KROMathCircle bad = stretch * c; }), "KROMathInError:MathInBadArgument");

  KROMathBox b(KROMathPoint(0, 0, 0), KROMathPoint(1, 1, 1));
  KROMathBox rb = KROMathTransformation::Rotation(KROMathPoint(), KROMathVector(0, 0, 1), KROPI / 4) * b;
  // The result is again a box along the axes: a unit square turned by 45 degrees spans its
  // diagonal, sqrt(2), while z keeps its size.
  EXPECT_NEAR(rb.GetSize(0), std::sqrt(2.0), 1e-12);
  EXPECT_NEAR(rb.GetSize(2), 1.0, 1e-12);
  EXPECT_TRUE((r * KROMathBox()).IsEmpty());
}

TEST(MathTransformation1D, ScaleOffsetInverse) {
  KROMathTransformation1D t(2.0, -1.0);
  EXPECT_EQ(t.GetMatrix1D(), 2.0);
  EXPECT_EQ(t.GetVector1D(), -1.0);
  // 2 * 3 - 1 = 5, and the inverse takes (5 + 1) / 2 back to 3.
  EXPECT_EQ(t.Apply(3.0), 5.0);
  EXPECT_NEAR(t.Inverse().Apply(5.0), 3.0, 1e-15);
  KROMathTransformation1D u(0.5, 4.0);
  // The right factor applies first: u(1) = 4.5, then t gives 8. The other order would give 4.5.
  EXPECT_DOUBLE_EQ((t * u).Apply(1.0), t.Apply(u.Apply(1.0)));
  EXPECT_TRUE((t * t.Inverse()).IsIdentity());
  EXPECT_TRUE(KROMathTransformation1D().IsIdentity());
  EXPECT_EQ(RaisedError([] { KROMathTransformation1D(0.0, 1.0).Inverse(); }), "KROMathInError:MathInSingular");
}

TEST(Math3x3Matrix, ColumnsInverseDeterminant) {
  // The three vectors are columns, and indices are (row, column) from 1, so m(3, 1) is the last
  // component of the first vector.
  KROMath3x3Matrix m(KROMathVector(2, 0, 1), KROMathVector(1, 3, 0), KROMathVector(0, 1, 4));
  EXPECT_EQ(m(1, 1), 2.0);
  EXPECT_EQ(m(3, 1), 1.0);
  EXPECT_EQ(m(1, 2), 1.0);
  EXPECT_EQ(m.GetColumn(3), KROMathVector(0, 1, 4));
  // det by the rule of Sarrus.
  EXPECT_DOUBLE_EQ(m.Determinant(), 2 * (3 * 4 - 1 * 0) - 1 * (0 * 4 - 1 * 1) + 0);
  EXPECT_TRUE((m * m.Inverse()).IsEqual(KROMath3x3Matrix::Identity(), 1e-14));
  EXPECT_TRUE((m.Transposed().Transposed()) == m);
  KROMathVector v(1, -1, 2);
  KROMathVector mv = m * v;
  EXPECT_EQ(mv, KROMathVector(2 * 1 + 1 * -1 + 0, 0 + 3 * -1 + 1 * 2, 1 * 1 + 0 + 4 * 2));
  EXPECT_EQ(KROMath3x3Matrix().Determinant(), 0.0);
  EXPECT_EQ(RaisedError([] { KROMath3x3Matrix().Inverse(); }), "KROMathInError:MathInSingular");
}
