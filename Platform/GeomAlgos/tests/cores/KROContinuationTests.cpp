// The continuation engine alone, on plane curves and a closed curve on a
// cylinder, against closed forms.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "KROContinuation.h"

using namespace kro_platform;

namespace {

const double kPi = 3.14159265358979323846;

// x^2 + y^2 = 1.
class UnitCircle : public KROContinuationFunction {
 public:
  int GetNbEquations() const override { return 1; }
  bool Value(const double* x, double* f) const override {
    f[0] = x[0] * x[0] + x[1] * x[1] - 1.0;
    return true;
  }
  bool Jacobian(const double* x, double* j) const override {
    j[0] = 2.0 * x[0];
    j[1] = 2.0 * x[1];
    return true;
  }
};

// x^2 - y^2 = 0: two lines crossing at the origin, where J loses its rank.
class CrossingLines : public KROContinuationFunction {
 public:
  int GetNbEquations() const override { return 1; }
  bool Value(const double* x, double* f) const override {
    f[0] = x[0] * x[0] - x[1] * x[1];
    return true;
  }
  // The default finite-difference Jacobian is used on purpose.
};

// z = sin(theta) on the cylinder of radius 1, theta periodic: a closed curve
// whose unknowns cross the period window once per turn.
class SineOnCylinder : public KROContinuationFunction {
 public:
  int GetNbEquations() const override { return 1; }
  bool Value(const double* x, double* f) const override {
    f[0] = x[1] - std::sin(x[0]);
    return true;
  }
  bool Image(const double* x, double p[3]) const override {
    p[0] = std::cos(x[0]);
    p[1] = std::sin(x[0]);
    p[2] = x[1];
    return true;
  }
};

double CircleResidual(const KROContinuationBranch& b) {
  double worst = 0.0;
  for (const auto& p : b.points) worst = std::max(worst, std::fabs(std::hypot(p.x[0], p.x[1]) - 1.0));
  return worst;
}

}  // namespace

TEST(KROContinuationEngine, CircleClosesAtItsStart) {
  UnitCircle f;
  KROContinuationEngine engine(f);
  engine.Settings().chordTolerance = 1.0e-5;
  KROContinuationBranch b = engine.Trace({1.0, 0.0}, +1);
  ASSERT_EQ(b.end, KROContinuationClosed);
  ASSERT_GT(b.points.size(), 10u);
  EXPECT_LT(CircleResidual(b), 1.0e-11);
  // Counter-clockwise from (1, 0): the oriented tangent there is (0, 1).
  EXPECT_NEAR(b.points[0].t[1], 1.0, 1.0e-12);
  EXPECT_GT(b.points[1].x[1], 0.0);
  // Ends exactly at its start; the chord length approaches 2 pi from below.
  EXPECT_EQ(b.points.back().x[0], 1.0);
  EXPECT_EQ(b.points.back().x[1], 0.0);
  EXPECT_NEAR(b.GetLength(), 2.0 * kPi, 1.0e-4);
  EXPECT_LE(b.GetLength(), 2.0 * kPi);
  // Every chord keeps within the deflection tolerance: 1 - cos(dtheta / 2).
  for (size_t i = 1; i < b.points.size(); ++i) {
    double a0 = std::atan2(b.points[i - 1].x[1], b.points[i - 1].x[0]);
    double a1 = std::atan2(b.points[i].x[1], b.points[i].x[0]);
    double d = std::remainder(a1 - a0, 2.0 * kPi);
    EXPECT_GT(d, 0.0);
    EXPECT_LE(1.0 - std::cos(0.5 * d), 1.0e-5 * (1.0 + 1.0e-6));
  }
  // The tangent orientation: det[J; t^T] > 0 along the march (sense +1).
  for (const auto& p : b.points) EXPECT_GT(engine.Determinant(p.x, p.t), 0.0);
}

TEST(KROContinuationEngine, StopPointsOnTheWay) {
  struct Case {
    int sense;
    int mode;            // 1 stop, 0 go on
    int expectedEnd;
    double expectedLength;
  } cases[] = {
      {+1, 1, KROContinuationStopPoint, 0.5 * kPi},  // counter-clockwise, a quarter turn
      {-1, 1, KROContinuationStopPoint, 1.5 * kPi},  // clockwise, three quarters
      {+1, 0, KROContinuationClosed, 2.0 * kPi},     // recorded, then closes
  };
  UnitCircle f;
  for (const Case& c : cases) {
    KROContinuationEngine engine(f);
    double stop[2] = {0.0, 1.0};
    engine.AddStopPoint(stop, 1.0e-3, 42, c.mode);
    KROContinuationBranch b = engine.Trace({1.0, 0.0}, c.sense);
    ASSERT_EQ(b.end, c.expectedEnd) << "sense " << c.sense << " mode " << c.mode;
    EXPECT_NEAR(b.GetLength(), c.expectedLength, 1.0e-3);
    if (c.mode == 1) {
      EXPECT_EQ(b.endId, 42);
      EXPECT_EQ(b.points.back().x[0], 0.0);
      EXPECT_EQ(b.points.back().x[1], 1.0);
    } else {
      ASSERT_EQ(b.events.size(), 1u);
      EXPECT_EQ(b.events[0].kind, KROContinuationEventStopPoint);
      EXPECT_EQ(b.events[0].id, 42);
      const auto& p = b.points[b.events[0].pointIndex];
      EXPECT_EQ(p.x[0], 0.0);
      EXPECT_EQ(p.x[1], 1.0);
    }
  }
}

TEST(KROContinuationEngine, StopPointAtTheStartCatchesOnlyTheReturn) {
  // A stop point at the start is armed once the march has left it: the
  // circle ends there after a whole turn.
  UnitCircle f;
  KROContinuationEngine engine(f);
  double stop[2] = {1.0, 0.0};
  engine.AddStopPoint(stop, 1.0e-3, 7, 1);
  KROContinuationBranch b = engine.Trace({1.0, 0.0}, +1);
  ASSERT_EQ(b.end, KROContinuationStopPoint);
  EXPECT_EQ(b.endId, 7);
  EXPECT_NEAR(b.GetLength(), 2.0 * kPi, 1.0e-3);
}

// The unit circle with no value where y leaves [-0.3, 0.5]: its domain
// ends where the box below does.
class CircleBand : public UnitCircle {
 public:
  bool Value(const double* x, double* f) const override { return InBand(x) && UnitCircle::Value(x, f); }
  bool Jacobian(const double* x, double* j) const override { return InBand(x) && UnitCircle::Jacobian(x, j); }

 private:
  static bool InBand(const double* x) { return x[1] >= -0.3 && x[1] <= 0.5; }
};

// The march ends on the bound it crosses, solved there; also where the
// function has no value past the box, so that a step across the bound
// cannot be corrected.
TEST(KROContinuationEngine, BoxExitSolvedOnTheBorder) {
  UnitCircle circle;
  CircleBand band;
  for (const KROContinuationFunction* f : {static_cast<const KROContinuationFunction*>(&circle),
                                           static_cast<const KROContinuationFunction*>(&band)}) {
    KROContinuationEngine engine(*f);
    const double low[2] = {-2.0, -0.3}, high[2] = {2.0, 0.5};
    engine.SetBounds(low, high);
    struct Case {
      int sense;
      int bound;
      double y;
    } cases[] = {{+1, 3, 0.5}, {-1, 2, -0.3}};
    for (const Case& c : cases) {
      KROContinuationBranch b = engine.Trace({1.0, 0.0}, c.sense);
      ASSERT_EQ(b.end, KROContinuationBoxExit);
      EXPECT_EQ(b.endId, c.bound);
      const auto& e = b.points.back();
      EXPECT_EQ(e.x[1], c.y);
      EXPECT_NEAR(e.x[0], std::sqrt(1.0 - c.y * c.y), 1.0e-12);
      for (const auto& p : b.points) {
        EXPECT_LE(p.x[1], high[1]);
        EXPECT_GE(p.x[1], low[1]);
        EXPECT_NEAR(std::hypot(p.x[0], p.x[1]), 1.0, 1.0e-9);
      }
    }
  }
}

TEST(KROContinuationEngine, SingularPointByDeterminantSignChange) {
  CrossingLines f;
  double low[2] = {-2.0, -2.0}, high[2] = {2.0, 2.0};
  // Stop at the crossing.
  {
    KROContinuationEngine engine(f);
    engine.SetBounds(low, high);
    std::vector<double> towardOrigin = {-1.0, -1.0};
    KROContinuationBranch b = engine.Trace({1.0, 1.0}, +1, &towardOrigin);
    ASSERT_EQ(b.end, KROContinuationSingular);
    EXPECT_LT(std::hypot(b.points.back().x[0], b.points.back().x[1]), 1.0e-8);
    // The march came along the line y = x.
    for (const auto& p : b.points) EXPECT_NEAR(p.x[0], p.x[1], 1.0e-10);
  }
  // Go through it: recorded, and the march keeps its line to the box.
  {
    KROContinuationEngine engine(f);
    engine.SetBounds(low, high);
    engine.Settings().stopAtSingular = false;
    std::vector<double> towardOrigin = {-1.0, -1.0};
    KROContinuationBranch b = engine.Trace({1.0, 1.0}, +1, &towardOrigin);
    ASSERT_EQ(b.end, KROContinuationBoxExit);
    ASSERT_EQ(b.events.size(), 1u);
    EXPECT_EQ(b.events[0].kind, KROContinuationEventSingular);
    const auto& s = b.points[b.events[0].pointIndex];
    EXPECT_LT(std::hypot(s.x[0], s.x[1]), 1.0e-8);
    EXPECT_NEAR(b.points.back().x[0], -2.0, 1.0e-12);
    EXPECT_NEAR(b.points.back().x[1], -2.0, 1.0e-10);
  }
}

TEST(KROContinuationEngine, ReversalOfAMonitoredUnknown) {
  // From (0, -1) counter-clockwise x grows until (1, 0), then turns back.
  UnitCircle f;
  KROContinuationEngine engine(f);
  engine.Settings().monitoredUnknown = 0;
  KROContinuationBranch b = engine.Trace({0.0, -1.0}, +1);
  ASSERT_EQ(b.end, KROContinuationReversal);
  EXPECT_NEAR(b.points.back().x[0], 1.0, 1.0e-12);
  EXPECT_NEAR(b.points.back().x[1], 0.0, 1.0e-6);
}

TEST(KROContinuationEngine, SeamCrossingOnAPeriodicUnknown) {
  SineOnCylinder f;
  KROContinuationEngine engine(f);
  double low[2] = {0.0, -2.0}, high[2] = {2.0 * kPi, 2.0};
  engine.SetBounds(low, high);
  engine.SetPeriod(0, 2.0 * kPi);
  // Leave along increasing theta.
  std::vector<double> along = {1.0, std::cos(1.0)};
  KROContinuationBranch b = engine.Trace({1.0, std::sin(1.0)}, +1, &along);
  ASSERT_EQ(b.end, KROContinuationClosed);
  // One crossing of the window, and the unknowns stay continuous: the end
  // is the start shifted by one period.
  int seams = 0;
  for (const auto& e : b.events) seams += (e.kind == KROContinuationEventSeam) ? 1 : 0;
  EXPECT_EQ(seams, 1);
  EXPECT_NEAR(b.points.back().x[0], 1.0 + 2.0 * kPi, 1.0e-12);
  for (const auto& p : b.points) EXPECT_NEAR(p.x[1], std::sin(p.x[0]), 1.0e-11);
}

TEST(KROContinuationEngine, CorrectAndTangent) {
  UnitCircle f;
  KROContinuationEngine engine(f);
  std::vector<double> x = {3.0, 4.0};
  ASSERT_TRUE(engine.Correct(x));
  EXPECT_NEAR(std::hypot(x[0], x[1]), 1.0, 1.0e-12);
  // Minimum-norm steps keep the direction of the point.
  EXPECT_NEAR(x[0] / x[1], 0.75, 1.0e-12);
  std::vector<double> t;
  ASSERT_TRUE(engine.Tangent(x, t));
  EXPECT_NEAR(t[0], -0.8, 1.0e-12);
  EXPECT_NEAR(t[1], 0.6, 1.0e-12);
  // At the crossing of the two lines the rank is lost.
  CrossingLines g;
  KROContinuationEngine e2(g);
  std::vector<double> o = {0.0, 0.0};
  EXPECT_FALSE(e2.Tangent(o, t));
}

// A stop point is met by its image: given a period away from where the
// march reaches it (the seam point at theta = 0 given as 2 pi, or the other
// way), it is recorded in the march's period, so that the unknowns run on
// continuously; from theta = pi either way, to a stop ending the march or
// recorded on the way (the march then goes on and closes).
TEST(KROContinuationEngine, StopPointGivenAPeriodAwayJoinsTheMarch) {
  struct Case {
    double sense;       // along theta
    double given;       // the stop's theta
    double reached;     // where the march meets it
    int mode;
  } cases[] = {
      {-1.0, 2.0 * kPi, 0.0, 1},
      {+1.0, 0.0, 2.0 * kPi, 1},
      {-1.0, 2.0 * kPi, 0.0, 0},
      {+1.0, 0.0, 2.0 * kPi, 0},
  };
  SineOnCylinder f;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.sense) + " " + std::to_string(c.given) + " mode " + std::to_string(c.mode));
    KROContinuationEngine engine(f);
    double low[2] = {0.0, -2.0}, high[2] = {2.0 * kPi, 2.0};
    engine.SetBounds(low, high);
    engine.SetPeriod(0, 2.0 * kPi);
    double stop[2] = {c.given, 0.0};
    engine.AddStopPoint(stop, 1.0e-3, 5, c.mode);
    std::vector<double> along = {c.sense, -c.sense};  // d(sin)/d(theta) = -1 at pi
    KROContinuationBranch b = engine.Trace({kPi, 0.0}, +1, &along);
    int at = static_cast<int>(b.points.size()) - 1;
    if (c.mode == 1) {
      ASSERT_EQ(b.end, KROContinuationStopPoint);
      EXPECT_EQ(b.endId, 5);
    } else {
      ASSERT_EQ(b.end, KROContinuationClosed);
      at = -1;
      for (const auto& e : b.events)
        if (e.kind == KROContinuationEventStopPoint) at = e.pointIndex;
      ASSERT_GE(at, 0);
    }
    EXPECT_NEAR(b.points[static_cast<size_t>(at)].x[0], c.reached, 1.0e-12);
    // No jump between consecutive points.
    for (size_t i = 1; i < b.points.size(); ++i) EXPECT_LT(std::fabs(b.points[i].x[0] - b.points[i - 1].x[0]), 1.0);
  }
}
