// Edge-curve computation: a line and the pline under it on a plane join
// into one edge curve with the right relative orientation; a pline off by
// twice the resolution, or ends paired wrongly, give none; an unread result
// goes with the operator; two closed curves join in the sense their
// tangents at the common start give.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "KROCircle.h"
#include "KROEdgeCurve.h"
#include "KROEllipse.h"
#include "KROEdgeCurveComputation.h"
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROKnotVector.h"
#include "KROLine.h"
#include "KROMathPlane.h"
#include "KROMathTransformation.h"
#include "KRONurbsCurve.h"
#include "KROPCircle.h"
#include "KROPLine.h"
#include "KROPlane.h"

namespace {

class EdgeCurveComputationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    plane = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1));
    line = f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0));
  }
  void TearDown() override { PLXCloseRootContainer(f); }
  double Res() const { return f->GetResolution(0); }
  KROGeoFactory* f = nullptr;
  KROPlane* plane = nullptr;
  KROLine* line = nullptr;
};

TEST_F(EdgeCurveComputationTest, LineAndReversedPLineJoin) {
  KROPLine* pl = f->CreatePLine(KROSurParam(10, 0), KROSurParam(0, 0), plane);
  const int before = f->GetNbObjects();
  std::unique_ptr<KROEdgeCurveComputation> op(CreateEdgeCurveComputation(f, line, pl, 0));
  KROEdgeCurve* ec = op->GetResult();
  ASSERT_NE(ec, nullptr);
  EXPECT_EQ(op->GetRelativeOrientation(), -1);
  EXPECT_EQ(ec->GetNbCurves(), 2);
  KROCrvLimits lim;
  ec->GetLimits(lim);
  for (int k = 0; k <= 4; ++k) {
    const KROMathPoint p = ec->EvalPoint(lim.GetParamAtRatio(k / 4.0));
    EXPECT_NEAR(p.GetY(), 0.0, 1e-12);
    EXPECT_NEAR(p.GetZ(), 0.0, 1e-12);
  }
  op.reset();
  EXPECT_EQ(f->GetNbObjects(), before + 1);  // the read result stays
  EXPECT_TRUE(f->IsValidObject(ec));
}

TEST_F(EdgeCurveComputationTest, StretchesAndRefusals) {
  KROPLine* pl = f->CreatePLine(KROSurParam(0, 0), KROSurParam(10, 0), plane);
  KROCrvLimits pll;
  pl->GetLimits(pll);
  // The stretch [2, 5] of the line with the same stretch of the pline.
  const double a = pll.GetLowValue(), b = pll.GetHighValue();
  std::unique_ptr<KROEdgeCurveComputation> op(CreateEdgeCurveComputation(f, line, pl, 1));
  op->SetLimits(KROCrvParam(2.0, line), KROCrvParam(5.0, line), KROCrvParam(a + 0.2 * (b - a), pl),
                KROCrvParam(a + 0.5 * (b - a), pl));
  op->Run();
  ASSERT_NE(op->GetResult(), nullptr);
  EXPECT_EQ(op->GetRelativeOrientation(), 1);
  // Paired the wrong way round: the ends do not meet.
  op->SetLimits(KROCrvParam(2.0, line), KROCrvParam(5.0, line), KROCrvParam(a + 0.5 * (b - a), pl),
                KROCrvParam(a + 0.2 * (b - a), pl));
  op->Run();
  EXPECT_EQ(op->GetResult(), nullptr);
  // A pline bowed away from the line in its middle by twice the
  // resolution: the ends meet, the middle does not.
  const int before = f->GetNbObjects();
  KROLine* bent = f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(10, 4.0 * Res(), 0));
  std::unique_ptr<KROEdgeCurveComputation> off(CreateEdgeCurveComputation(f, line, bent, 1));
  off->SetTolerance(Res());
  off->Run();
  EXPECT_EQ(off->GetResult(), nullptr);
  off.reset();
  // An unread result goes with the operator; the curves it joined stay,
  // even when nothing else uses them.
  KROLine* lone = f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0));
  KROPLine* lonePl = f->CreatePLine(KROSurParam(0, 0), KROSurParam(10, 0), plane);
  std::unique_ptr<KROEdgeCurveComputation> unread(CreateEdgeCurveComputation(f, lone, lonePl, 0));
  ASSERT_NE(unread->GetRelativeOrientation(), 0);
  unread.reset();
  EXPECT_TRUE(f->IsValidObject(lone));
  EXPECT_TRUE(f->IsValidObject(lonePl));
  EXPECT_EQ(f->GetNbObjects(), before + 3);  // the bent line, lone and its pline
  std::string key;
  try {
    delete CreateEdgeCurveComputation(f, line, nullptr, 0);
  } catch (KROErrorThrow& e) {
    key = e.Get() ? e.Get()->GetMsgId() : "";
  }
  EXPECT_EQ(key, "GeoOpInNullCurve");
}

// A whole circle in space and a whole circle pcurve (or ellipse) on a plane
// over the same points, starting at the same point: their ends all meet, so
// only the tangents at the start tell whether the second runs the way of
// the first. Every point of the second, carried through the edge curve,
// lies on the first's at the same edge-curve parameter.
TEST_F(EdgeCurveComputationTest, ClosedCurvesJoinInTheSenseOfTheirTangents) {
  constexpr double kTwoPi = 6.28318530717958647692;
  for (const bool turned : {false, true}) {
    const KROMathTransformation t =
        turned ? KROMathTransformation::Rotation(KROMathPoint(1, 2, 3), KROMathVector(1, 2, 3), 0.7) *
                     KROMathTransformation::Translation(KROMathVector(7, -4, 2))
               : KROMathTransformation();
    const KROMathPoint o = t * KROMathPoint(0, 0, 0);
    const KROMathVector x = t * KROMathVector(1, 0, 0), y = t * KROMathVector(0, 1, 0);
    KROCircle* circle = f->CreateCircle(3, KROMathPlane(o, x, y), 0, kTwoPi);
    for (const int sense : {1, -1}) {
      // The plane's v axis along sense y: the pcurve turns with sense.
      KROPlane* support = f->CreatePlane(o, x, y * sense);
      KROCurve* seconds[2] = {f->CreatePCircle(3, KROSurParam(0, 0), 0, kTwoPi, support),
                              f->CreateEllipse(3, 3, KROMathPlane(o, x, y * sense), 0, kTwoPi)};
      for (KROCurve* second : seconds) {
        SCOPED_TRACE(std::string(turned ? "turned, " : "in place, ") + (sense > 0 ? "same sense, " : "opposite, ") +
                     (second == seconds[0] ? "pcircle" : "ellipse"));
        std::unique_ptr<KROEdgeCurveComputation> op(CreateEdgeCurveComputation(f, circle, second, 0));
        KROEdgeCurve* ec = op->GetResult();
        ASSERT_NE(ec, nullptr);
        EXPECT_EQ(op->GetRelativeOrientation(), sense);
        EXPECT_EQ(ec->GetOrientation(second), sense);
        KROCrvLimits lim;
        ec->GetLimits(lim);
        for (int k = 0; k <= 16; ++k) {
          const KROCrvParam s = lim.GetParamAtRatio(k / 16.0);
          KROMathPoint a, b;
          ec->EvaluateCurve(circle, s, &a);
          ec->EvaluateCurve(second, s, &b);
          EXPECT_LE(a.DistanceTo(b), Res()) << k;
        }
      }
    }
  }
}

// Exact quarter arcs of radius r + s res about the centre of a quarter
// circle of radius r: every point of an arc keeps s res from the circle.
// Half a resolution out, the control hulls prove the arc on the circle
// after a few splits, and the two join. A hair inside the resolution, the
// arc runs along the border of the circle's tolerance over its whole length:
// no piece settles by its bound, only pieces a twentieth of the resolution
// long settle by their middles, some six hundred thousand of them; the proof
// stops at its budget and, unproven, the curves are kept apart, as they are
// half a resolution beyond it.
TEST_F(EdgeCurveComputationTest, ArcAlongTheBorderOfTheToleranceIsNotProvenOn) {
  constexpr double kHalfPi = 1.57079632679489661923;
  const double r = 20.0;
  KROCircle* circle = f->CreateCircle(r, KROMathPlane(), 0.0, 4.0 * kHalfPi);
  const struct {
    double share;
    bool joined;
  } rows[] = {{0.5, true}, {1.0 - 1.0e-9, false}, {1.5, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.share);
    const double a = r + row.share * Res();
    KROKnotVector knots(2, 0, {0.0, 1.0}, {3, 3});
    std::vector<KROMathPoint> poles = {{a, 0.0, 0.0}, {a, a, 0.0}, {0.0, a, 0.0}};
    std::vector<double> weights = {1.0, std::sqrt(0.5), 1.0};
    KRONurbsCurve* arc = f->CreateNurbsCurve(knots, poles, &weights);
    std::unique_ptr<KROEdgeCurveComputation> op(CreateEdgeCurveComputation(f, arc, circle, 1));
    op->SetLimits(KROCrvParam(0.0, arc), KROCrvParam(1.0, arc), KROCrvParam(0.0, circle),
                  KROCrvParam(r * kHalfPi, circle));
    op->Run();
    EXPECT_EQ(op->GetResult() != nullptr, row.joined);
  }
}

}  // namespace
