// Projections and distances decided by subdivision: every foot, minimum or
// stationary point is found on shapes that a fixed sampling would step over
// (hundreds of teeth, a hundred bumps, a spike narrower than a sample step),
// and bad input is refused before any search.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "AnalysisTestUtil.h"
#include "KRODistanceOperators.h"
#include "KROGeomAlgosSolver.h"
#include "KROKnotVector.h"
#include "KROLine.h"
#include "KROPoint.h"
#include "KRONurbsCurve.h"
#include "KRONurbsSurface.h"
#include "KROProjectionOperators.h"
#include "KROSphere.h"

namespace {

class SubdividedMinima : public AnalysisTest {
 protected:
  // Clamped knots of the given degree over the breakpoints.
  static KROKnotVector Clamped(int degree, const std::vector<double>& breaks) {
    std::vector<int> mult(breaks.size(), 1);
    mult.front() = mult.back() = degree + 1;
    return KROKnotVector(degree, 0, breaks, mult);
  }
  // A degree-1 zigzag through (0.1 k, +-1, 0), k = 0..n.
  KRONurbsCurve* Zigzag(int n) {
    std::vector<double> breaks;
    std::vector<KROMathPoint> poles;
    for (int k = 0; k <= n; ++k) {
      breaks.push_back(k);
      poles.emplace_back(0.1 * k, k % 2 ? 1.0 : -1.0, 0.0);
    }
    return f->CreateNurbsCurve(Clamped(1, breaks), poles);
  }
};

// The distance from (c, 0, 1) to the zigzag, along a tooth from its middle
// xm, is (x - c)^2 + 400 (x - xm)^2 + 1: one foot inside each of the teeth,
// at x = (c + 400 xm) / 401.
TEST_F(SubdividedMinima, PointOnAZigzagFindsTheFootOnEveryTooth) {
  for (int n : {40, 300}) {
    KRONurbsCurve* zig = Zigzag(n);
    const double c = 0.05 * n;
    std::unique_ptr<KROProjectionPtCrv> op(CreateProjection(f, KROMathPoint(c, 0, 1), zig, nullptr, 0));
    ASSERT_EQ(op->GetNumberOfSolutions(), n) << n << " teeth";
    for (int k = 1; k <= n; ++k) {
      const double xm = 0.1 * (k - 1) + 0.05;
      KROCrvParam t;
      op->GetParam(k, t);
      EXPECT_NEAR(zig->EvalPoint(t.GetParam()).GetX(), (c + 400.0 * xm) / 401.0, 1e-9) << "tooth " << k;
    }
  }
}

// A bicubic patch with a bump under every third pole (ten by ten bumps):
// seen from far above, the nearest place of each bump is at its top.
TEST_F(SubdividedMinima, PointAboveAHundredBumpsFindsEveryTop) {
  std::vector<double> breaks;
  for (int k = 0; k <= 28; ++k) breaks.push_back(k);
  const KROKnotVector knots = Clamped(3, breaks);  // 31 poles per direction
  std::vector<KROMathPoint> poles;
  for (int i = 0; i < 31; ++i)
    for (int j = 0; j < 31; ++j) {
      const bool bump = i % 3 == 1 && j % 3 == 1 && i < 30 && j < 30;
      poles.emplace_back(i, j, bump ? 1.0 : 0.0);
    }
  KRONurbsSurface* s = f->CreateNurbsSurface(knots, knots, poles);
  const KROMathPoint eye(15, 15, 1000);
  std::unique_ptr<KROProjectionPtSur> op(CreateProjection(f, eye, s, nullptr, 0));
  std::vector<KROMathPoint> feet;
  for (int k = 1; k <= op->GetNumberOfSolutions(); ++k) {
    KROSurParam uv;
    op->GetParam(k, uv);
    feet.push_back(s->EvalPoint(uv));
  }
  int tops = 0;
  for (int i = 1; i < 30; i += 3)
    for (int j = 1; j < 30; j += 3) {
      // The top of the bump lies near the middle of the pole's support.
      bool found = false;
      for (const KROMathPoint& p : feet)
        found = found || (std::hypot(p.GetX() - i, p.GetY() - j) < 0.3 && p.GetZ() > 0.2);
      tops += found ? 1 : 0;
    }
  EXPECT_EQ(tops, 100);
}

// A spike 0.04 wide on a 10 x 10 patch under a line: the line's nearest
// place on the surface is the spike's top.
TEST_F(SubdividedMinima, CurveAboveANarrowSpikeFindsItsTop) {
  const KROKnotVector knots = Clamped(3, {0.0, 4.98, 4.99, 5.0, 5.01, 5.02, 10.0});
  const std::vector<double> at = {0.0, 1.66, 3.32, 4.98, 5.0, 5.02, 6.68, 8.34, 10.0};
  std::vector<KROMathPoint> poles;
  for (int i = 0; i < 9; ++i)
    for (int j = 0; j < 9; ++j) poles.emplace_back(at[i], at[j], i == 4 && j == 4 ? 0.5 : 0.0);
  KRONurbsSurface* s = f->CreateNurbsSurface(knots, knots, poles);
  const double top = s->EvalPoint(5.0, 5.0).GetZ();  // symmetric knots: the top is at (5, 5)
  ASSERT_GT(top, 0.2);
  KROLine* line = f->CreateLine(KROMathPoint(0, 5, 1), KROMathPoint(10, 5, 1));
  for (int order = 0; order < 2; ++order) {
    double best = 1e100;
    if (order == 0) {
      std::unique_ptr<KRODistanceCrvSur> op(CreateDistance(f, line, s, 2, 0));
      for (int k = 1; k <= op->GetNumberOfSolutions(); ++k) best = std::min(best, op->GetDistance(k));
    } else {
      std::unique_ptr<KRODistanceMinPtSur> op(CreateDistanceMin(f, KROMathPoint(5, 5, 1), s, 0));
      best = op->GetDistance(1);
    }
    EXPECT_NEAR(best, 1.0 - top, 1e-7) << (order ? "point" : "curve");
  }
}

// The nearest places of a line and a 300-tooth zigzag whose tooth 151 is
// taller than the others: its tip, whichever curve comes first.
TEST_F(SubdividedMinima, CurveToCurveMinimumIsTheSameInBothOrders) {
  std::vector<double> breaks;
  std::vector<KROMathPoint> poles;
  for (int k = 0; k <= 300; ++k) {
    breaks.push_back(k);
    poles.emplace_back(0.1 * k, k == 151 ? 1.2 : (k % 2 ? 1.0 : -1.0), 0.0);
  }
  KRONurbsCurve* zig = f->CreateNurbsCurve(Clamped(1, breaks), poles);
  KROLine* line = f->CreateLine(KROMathPoint(0, 1.5, 0), KROMathPoint(30, 1.5, 0));
  for (int order = 0; order < 2; ++order) {
    KROCurve* a = order ? static_cast<KROCurve*>(line) : zig;
    KROCurve* b = order ? static_cast<KROCurve*>(zig) : line;
    std::unique_ptr<KRODistanceMinCrvCrv> op(CreateDistanceMin(f, a, b, 0));
    EXPECT_NEAR(op->GetDistance(1), 0.3, 1e-9) << order;
    KROPoint *pa = nullptr, *pb = nullptr;
    op->GetSolutionPoints(&pa, &pb);
    const KROMathPoint tip(15.1, 1.2, 0), above(15.1, 1.5, 0);
    EXPECT_LT((order ? pb : pa)->GetMathPoint().DistanceTo(tip), 1e-9) << order;
    EXPECT_LT((order ? pa : pb)->GetMathPoint().DistanceTo(above), 1e-9) << order;
  }
}

// Bad input is refused with the operators' input error, nothing searched.
TEST_F(SubdividedMinima, NotFiniteOrDegenerateInputIsRefused) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  KROSphere* s = f->CreateSphere(KROMathPoint(0, 0, 0), 2.0);
  KRONurbsCurve* zig = Zigzag(4);
  EXPECT_EQ(Raised([&] { delete CreateProjection(f, KROMathPoint(nan, 0, 0), s, nullptr, 0); }).substr(0, 15),
            "KROGeoOpInError");
  EXPECT_EQ(Raised([&] { delete CreateProjection(f, KROMathPoint(0, nan, 0), zig, nullptr, 0); }).substr(0, 15),
            "KROGeoOpInError");
  EXPECT_EQ(Raised([&] { delete CreateDistanceMin(f, KROMathPoint(0, 0, nan), s, 0); }).substr(0, 15),
            "KROGeoOpInError");
  // A spline whose two middle poles coincide.
  KRONurbsCurve* repeated = f->CreateNurbsCurve(
      Clamped(1, {0, 1, 2, 3}), {KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0), KROMathPoint(1, 0, 0), KROMathPoint(2, 0, 0)});
  ASSERT_NE(repeated, nullptr);
  EXPECT_EQ(Raised([&] { delete CreateProjection(f, KROMathPoint(0, 1, 0), repeated, nullptr, 0); }).substr(0, 15),
              "KROGeoOpInError");
}

}  // namespace

// Two parallel segments: their distance is the same all along the overlap;
// the minima answered are the overlap's two ends, at once.
TEST_F(SubdividedMinima, ParallelSegmentsAnswerTheEndsOfTheirOverlap) {
  using kro_platform::ga::ParamObject;
  KROLine* a = f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0));
  KROLine* b = f->CreateLine(KROMathPoint(4, 1, 0), KROMathPoint(14, 1, 0));
  KROCrvLimits la, lb;
  a->GetLimits(la);
  b->GetLimits(lb);
  const auto minima = kro_platform::ga::FindLocalMinima(ParamObject::Curve(a, la.GetLowValue(), la.GetHighValue()),
                                                        ParamObject::Curve(b, lb.GetLowValue(), lb.GetHighValue()),
                                                        Res());
  ASSERT_EQ(minima.size(), 2u);
  EXPECT_LT(minima[0].pa.DistanceTo(KROMathPoint(4, 0, 0)), 1.0e-9);
  EXPECT_LT(minima[0].pb.DistanceTo(KROMathPoint(4, 1, 0)), 1.0e-9);
  EXPECT_LT(minima[1].pa.DistanceTo(KROMathPoint(10, 0, 0)), 1.0e-9);
  EXPECT_LT(minima[1].pb.DistanceTo(KROMathPoint(10, 1, 0)), 1.0e-9);
  for (const auto& m : minima) EXPECT_NEAR(m.distance, 1.0, 1.0e-12);
}

// A point or a segment against a segment not parallel to it: the one
// minimum, inside or held by an end, in both argument orders.
TEST_F(SubdividedMinima, SegmentsHaveTheirOneMinimumInClosedForm) {
  using kro_platform::ga::ParamObject;
  auto curve = [](KROCurve* c) {
    KROCrvLimits l;
    c->GetLimits(l);
    return ParamObject::Curve(c, l.GetLowValue(), l.GetHighValue());
  };
  const ParamObject x = curve(f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0)));
  struct Case {
    ParamObject other;
    KROMathPoint onX, onOther;
  } cases[] = {
      {curve(f->CreateLine(KROMathPoint(5, -5, 3), KROMathPoint(5, 5, 3))), {5, 0, 0}, {5, 0, 3}},
      {curve(f->CreateLine(KROMathPoint(12, -5, 1), KROMathPoint(12, 5, 1))), {10, 0, 0}, {12, 0, 1}},
      {ParamObject::Point(KROMathPoint(3, 4, 0)), {3, 0, 0}, {3, 4, 0}},
  };
  for (const Case& c : cases) {
    for (int order = 0; order < 2; ++order) {
      const auto m = order ? kro_platform::ga::FindLocalMinima(c.other, x, Res())
                           : kro_platform::ga::FindLocalMinima(x, c.other, Res());
      ASSERT_EQ(m.size(), 1u);
      EXPECT_LT((order ? m[0].pb : m[0].pa).DistanceTo(c.onX), 1.0e-12);
      EXPECT_LT((order ? m[0].pa : m[0].pb).DistanceTo(c.onOther), 1.0e-12);
      EXPECT_NEAR(m[0].distance, c.onX.DistanceTo(c.onOther), 1.0e-12);
    }
  }
}
