// Spline, extended, polynomial and piecewise polynomial laws.
#include <cmath>
#include <functional>
#include <vector>

#include "GeomTestUtil.h"
#include "KROLaw.h"
#include "KROMathConstants.h"
#include "KROMathPolynomX.h"
#include "KROSplineLaw.h"

namespace {

// One sample of the extended law: the mode it is made with, the abscissa, and the value and slope
// expected there.
struct ExtendedCase {
  int mode;
  double x, value, slope;
};

// Combines the factory fixture with a parameter, so that each case gets its own spline and law.
class ExtendedLawTest : public GeomTest, public ::testing::WithParamInterface<ExtendedCase> {};

// The straight spline through (0, 1), (1, 3), prolonged and clamped to [0, 6].
TEST_P(ExtendedLawTest, StraightSplineProlongedAndClamped) {
  const ExtendedCase c = GetParam();
  const double x[2] = {0.0, 1.0}, y[2] = {1.0, 3.0};
  KROSplineLaw* s = f->CreateSplineLaw(2, x, y);
  KROLaw* law = f->CreateExtendedLaw(s, 0.0, 6.0, c.mode);
  // Starts at a slope that no case expects, so a law that failed to write the derivative would not
  // pass.
  double d = -1.0;
  EXPECT_NEAR(law->Evaluate(c.x, &d), c.value, 1e-12) << "mode " << c.mode << " at " << c.x;
  EXPECT_NEAR(d, c.slope, 1e-12);
  double lo, hi;
  law->GetDomain(lo, hi);
  // The domain is unbounded although the spline covers [0, 1]: the 0 and 6 given at creation bound
  // the value, not the abscissa.
  EXPECT_EQ(lo, -KROMathInfinite);
  EXPECT_EQ(hi, KROMathInfinite);
}

INSTANTIATE_TEST_SUITE_P(Modes, ExtendedLawTest,
                         ::testing::Values(ExtendedCase{0, -1.0, 0.0, 0.0}, ExtendedCase{0, -0.25, 0.5, 2.0},
                                           ExtendedCase{0, 0.5, 2.0, 2.0}, ExtendedCase{0, 2.0, 5.0, 2.0},
                                           ExtendedCase{0, 3.0, 6.0, 0.0}, ExtendedCase{1, 2.0, 3.0, 0.0},
                                           ExtendedCase{1, -0.25, 0.5, 2.0}, ExtendedCase{2, -1.0, 1.0, 0.0},
                                           ExtendedCase{2, 2.0, 5.0, 2.0}, ExtendedCase{7, -1.0, 1.0, 0.0},
                                           ExtendedCase{7, 2.0, 3.0, 0.0}));

// A cubic is reproduced exactly when its end slopes are given.
TEST_F(GeomTest, SplineLawReproducesACubicWithItsEndSlopes) {
  // The second derivative is 6t - 4, which is -4 at 0 and 14 at 3. Neither is zero, so a spline
  // with free ends cannot be this cubic.
  auto p = [](double t) { return t * t * t - 2.0 * t * t + t + 1.0; };
  auto dp = [](double t) { return 3.0 * t * t - 4.0 * t + 1.0; };
  const std::vector<double> x = {0.0, 0.5, 1.5, 2.0, 3.0};
  std::vector<double> y;
  for (double t : x) y.push_back(p(t));
  KROSplineLaw* s = f->CreateSplineLaw(5, x.data(), y.data());
  // Directions are set by point index from 0, so 4 is the last of the five points. The slopes held
  // are 1 at t = 0 and 16 at t = 3.
  s->SetDirection(0, dp(0.0));
  s->SetDirection(4, dp(3.0));
  for (double t : {0.0, 0.2, 0.75, 1.3, 1.9, 2.4, 3.0}) {
    double d;
    EXPECT_NEAR(s->Evaluate(t, &d), p(t), 1e-12) << t;
    EXPECT_NEAR(d, dp(t), 1e-11) << t;
  }
  // Without the end slopes the ends are free (no curvature there): a
  // different spline through the same points.
  s->RemoveDirection(0);
  s->RemoveDirection(4);
  EXPECT_NE(s->GetSlope(0), dp(0.0));
  // Whatever the end conditions, the spline must still pass through its points.
  for (size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(s->Evaluate(x[i]), y[i], 1e-12);
  double lo, hi;
  s->GetDomain(lo, hi);
  EXPECT_EQ(lo, 0.0);
  EXPECT_EQ(hi, 3.0);
  // Outside its domain the spline law holds the nearest end value, here 1 before 0 and 13 after 3;
  // it does not extrapolate.
  EXPECT_EQ(s->Evaluate(-1.0), y.front());
  EXPECT_EQ(s->Evaluate(4.0), y.back());
}

TEST_F(GeomTest, SplineLawSettings) {
  const double x[4] = {0.0, 1.0, 2.0, 4.0}, y[4] = {0.0, 2.0, 1.0, 3.0};
  KROSplineLaw* s = f->CreateSplineLaw(4, x, y);
  // The law from the spline keeps the spline as it stood.
  KROLaw* before = f->CreateLawFromSpline(s);
  // Taken before any setting changes, as the reference for both the copy and the edited spline.
  const double at = s->Evaluate(3.0);
  // Following 0 holds a free end level.
  s->SetFollowing(1, 0);
  // The first argument of SetFollowing picks an end, and 1 is the last one, so the slope to look
  // at is that of point 3.
  EXPECT_NEAR(s->GetSlope(3), 0.0, 1e-14);
  double d;
  s->Evaluate(4.0, &d);
  EXPECT_NEAR(d, 0.0, 1e-12);
  EXPECT_NEAR(before->Evaluate(3.0), at, 1e-14);
  EXPECT_NE(s->Evaluate(3.0), at);
  // An interior direction is held.
  s->SetDirection(1, -0.5);
  s->Evaluate(1.0, &d);
  EXPECT_NEAR(d, -0.5, 1e-12);
  EXPECT_NEAR(s->Evaluate(1.0), 2.0, 1e-14);
}

// Samples of sin over one turn, closed: the slope and the curvature agree
// across the closure, and the spline keeps the odd symmetry of sin.
TEST_F(GeomTest, ClosedSplineLawIsPeriodic) {
  std::vector<double> x, y;
  // Seven points at steps of a sixth of a turn; the last repeats the first, one period later.
  for (int i = 0; i <= 6; ++i) {
    x.push_back(KRO2PI * i / 6.0);
    y.push_back(std::sin(x.back()));
  }
  // In floating point, the sine of a full turn is a tiny nonzero number. Copying the first value
  // makes both ends exactly equal.
  y.back() = y.front();
  KROSplineLaw* s = f->CreateSplineLaw(7, x.data(), y.data());
  s->SetClosure(0, 1);
  s->SetClosure(1, 1);
  EXPECT_NEAR(s->GetSlope(0), s->GetSlope(6), 1e-14);
  // Point 3 lies half a turn on, where sin runs with the opposite slope.
  EXPECT_NEAR(s->GetSlope(3), -s->GetSlope(0), 1e-12);
  // The slopes at h after the start and h before the end are 2h apart across the closure. Their
  // difference over 2h approximates the second derivative there, which is zero for an odd periodic
  // function.
  const double h = 1e-4;
  double d0, d1;
  s->Evaluate(h, &d0);
  s->Evaluate(KRO2PI - h, &d1);
  EXPECT_NEAR((d0 - d1) / (2.0 * h), 0.0, 1e-6) << "second derivative jumps across the closure";
  for (double t : {0.3, 1.1, 2.0}) EXPECT_NEAR(s->Evaluate(t), -s->Evaluate(KRO2PI - t), 1e-12) << t;
}

TEST_F(GeomTest, PolynomialLaws) {
  // Coefficients go from the constant term up, so this is x squared, with value 2.25 and slope 3
  // at 1.5.
  const double sq[3] = {0.0, 0.0, 1.0};
  KROLaw* p = f->CreatePolynomialLaw(0.0, 2.0, KROMathPolynomX(2, sq));
  double d, lo, hi;
  EXPECT_DOUBLE_EQ(p->Evaluate(1.5, &d), 2.25);
  EXPECT_DOUBLE_EQ(d, 3.0);
  // Unlike the spline law, a polynomial law is not held at its end: 3 is beyond the domain [0, 2]
  // and still gives 9.
  EXPECT_DOUBLE_EQ(p->Evaluate(3.0), 9.0);
  p->GetDomain(lo, hi);
  EXPECT_EQ(lo, 0.0);
  EXPECT_EQ(hi, 2.0);
  EXPECT_FALSE(p->IsConstant());

  // Two quintics meeting at 1 with value, slope and curvature matched: the
  // law is their union.
  KROMathHermiteQuintic a(0.0, 0.0, 1.0, 0.0, 1.0, 0.4, 0.2, -1.0);
  KROMathHermiteQuintic b(1.0, 0.4, 0.2, -1.0, 3.0, 1.0, 0.5, 0.0);
  // Two pieces need three knots, one more than the number of polynomials.
  const double knots[3] = {0.0, 1.0, 3.0};
  const KROMathPolynomX* polys[2] = {&a, &b};
  KROLaw* w = f->CreatePiecewisePolynomialLaw(2, knots, polys);
  for (double t : {0.0, 0.5, 1.0, 2.0, 3.0}) EXPECT_NEAR(w->Evaluate(t), t <= 1.0 ? a.Eval(t) : b.Eval(t), 1e-14) << t;
  w->Evaluate(1.0, &d);
  EXPECT_NEAR(d, 0.2, 1e-12);
  // Degree 0 takes a single coefficient. Using the same constant for both pieces lets the whole
  // law report itself constant and hand back 4.
  const double one[1] = {4.0};
  KROMathPolynomX c4(0, one);
  const KROMathPolynomX* same[2] = {&c4, &c4};
  double v = 0.0;
  EXPECT_EQ(f->CreatePiecewisePolynomialLaw(2, knots, same)->IsConstant(&v), 1);
  EXPECT_EQ(v, 4.0);
}

TEST_F(GeomTest, LawsRefuseBadInputAndMakeNothing) {
  const double x[3] = {0.0, 1.0, 2.0}, y[3] = {1.0, 2.0, 0.0};
  KROSplineLaw* s = f->CreateSplineLaw(3, x, y);
  const double nan = std::nan("");
  const double bad[3] = {0.0, 1.0, 1.0}, withNan[3] = {0.0, nan, 1.0};
  const KROMathPolynomX line(std::vector<double>{0.0, 1.0});
  // The second piece is null, so the piecewise cases fail even with the good knots 0, 1, 2.
  const KROMathPolynomX* polys[2] = {&line, nullptr};
  const std::vector<std::function<void()>> cases = {
      [&] { f->CreateSplineLaw(1, x, y); },
      [&] { f->CreateSplineLaw(3, bad, y); },
      [&] { f->CreateSplineLaw(3, x, withNan); },
      [&] { f->CreateLawFromSpline(nullptr); },
      [&] { f->CreateExtendedLaw(s, 6.0, 0.0, 0); },
      [&] { f->CreateExtendedLaw(s, nan, 1.0, 0); },
      [&] { f->CreatePiecewisePolynomialLaw(2, x, polys); },
      [&] { f->CreatePiecewisePolynomialLaw(2, bad, polys); },
      [&] { f->CreatePolynomialLaw(1.0, 1.0, line); },
      [&] { s->SetDirection(3, 1.0); },
      [&] { s->SetDirection(0, nan); },
      [&] { s->SetClosure(2, 1); },
  };
  // Counted after the valid spline is made, so each refused call must leave exactly this number.
  const int count = f->GetNbObjects();
  const double slope = s->GetSlope(0);
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_THROW(cases[i](), KROErrorThrow) << "case " << i;
    EXPECT_EQ(f->GetNbObjects(), count) << "case " << i;
  }
  // The refused settings on the spline, a NaN slope at point 0 among them, must leave its slope
  // untouched.
  EXPECT_EQ(s->GetSlope(0), slope);
}

}  // namespace
