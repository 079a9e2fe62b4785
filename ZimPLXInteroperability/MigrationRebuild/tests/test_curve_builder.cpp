// Curve builders over edge curves of lines and pcurves of the plane z = 0.
#include <gtest/gtest.h>

#include <string>

#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROInteropErrors.h"
#include "KROLine.h"
#include "KROM2PyxCurveBuilder.h"
#include "KROMathPoint.h"
#include "KROMathVector2D.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROPointOnEdgeCurve.h"
#include "KROSurParam.h"

namespace {

constexpr double kResolution = 0.001;
// Computed points agree with their closed forms to this distance.
constexpr double kClose = 1.0e-9;

class M2PyxCurveBuilder : public ::testing::Test {
 protected:
  void SetUp() override {
    factory = PLXCreateRootContainer(nullptr, "KROGeoFactory", kResolution);
    plane = factory->CreatePlane(KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0), KROMathPoint(0, 1, 0));
  }
  void TearDown() override { PLXCloseRootContainer(factory); }
  // The edge curve of the segment a-b and its pcurve on the plane, the
  // pcurve running from b to a when reversed.
  KROEdgeCurve* Segment(double ax, double ay, double bx, double by, bool reversed, KROPLine** pline = nullptr) {
    KROCurve* curves[2] = {factory->CreateLine(KROMathPoint(ax, ay, 0), KROMathPoint(bx, by, 0)), nullptr};
    KROPLine* p = reversed ? factory->CreatePLine(KROSurParam(bx, by), KROSurParam(ax, ay), plane)
                           : factory->CreatePLine(KROSurParam(ax, ay), KROSurParam(bx, by), plane);
    curves[1] = p;
    const int16_t orientations[2] = {1, static_cast<int16_t>(reversed ? -1 : 1)};
    if (pline) *pline = p;
    return factory->CreateMergedCurve(2, curves, orientations, 0);
  }
  static bool At(const KROMathPoint* p, double x, double y) {
    return p && (*p - KROMathPoint(x, y, 0)).Norm() < kClose;
  }
  KROGeoFactory* factory = nullptr;
  KROPlane* plane = nullptr;
};

TEST_F(M2PyxCurveBuilder, EndsInTheEdgesSenseOnEveryCurve) {
  for (bool reversed : {false, true}) {
    KROPLine* pline = nullptr;
    KROEdgeCurve* curve = Segment(0, 0, 10, 0, reversed, &pline);
    KROM2PyxCurveBuilder along(curve, 1), against(curve, -1);
    EXPECT_EQ(along.GetPoec0(), nullptr);
    along.BuildPoecs(factory);
    KROPointOnEdgeCurve* start = along.GetPoec0();
    ASSERT_NE(start, nullptr);
    along.BuildPoecs(factory);
    EXPECT_EQ(along.GetPoec0(), start);
    EXPECT_TRUE(At(along.GetMathPoint0(), 0, 0));
    EXPECT_TRUE(At(along.GetMathPoint1(), 10, 0));
    // Both ends know their parameter on the pcurve, running either way.
    KROCrvParam onPCurve;
    ASSERT_EQ(start->GetParamOnCurve(pline, onPCurve), 1);
    EXPECT_LT((pline->EvalPoint(onPCurve) - KROMathPoint(0, 0, 0)).Norm(), kClose);
    // Against the edge curve: its end first, its high limit as limit 0.
    against.BuildPoecs(factory);
    EXPECT_TRUE(At(against.GetMathPoint0(), 10, 0));
    KROCrvLimits limits;
    curve->GetLimits(limits);
    EXPECT_EQ(against.GetLimit0().GetParam(), limits.GetHighValue());
    EXPECT_EQ(along.GetLimit0().GetParam(), limits.GetLowValue());
    // Parameters on the plane, in the edge's sense.
    KROPCurve* pc = nullptr;
    KROCrvParam w0, w1;
    KROSurParam s0, s1;
    against.GetParamsOn(plane, pc, w0, w1, s0, s1);
    EXPECT_EQ(pc, pline);
    EXPECT_NEAR(s0.GetU(), 10, kClose);
    EXPECT_NEAR(s1.GetU(), 0, kClose);
    EXPECT_NEAR(along.GetLength(), 10, kClose);
    EXPECT_EQ(along.GetMatchingPoec(KROMathPoint(9, 1, 0)), along.GetPoec1());
    EXPECT_EQ(along.GetMatchingPoec(KROMathPoint(5, 0, 0)), along.GetPoec1());
    EXPECT_EQ(along.GetMatchingPoec(KROMathPoint(1, 0, 0)), along.GetPoec0());
  }
}

TEST_F(M2PyxCurveBuilder, SharedEndsLengthsAndRefusals) {
  KROM2PyxCurveBuilder a(Segment(0, 0, 10, 0, false), 1), b(Segment(10, 0, 10, 5, false), -1);
  a.BuildPoecs(factory);
  b.BuildPoecs(factory);
  // The shared end (10, 0), whichever end of the other builder it is.
  EXPECT_TRUE(At(a.GetIntersectionPoint(b), 10, 0));
  EXPECT_TRUE(At(b.GetIntersectionPoint(a), 10, 0));
  // Length between limits: the middle half of a line of length 10.
  KROLine* line = factory->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0));
  KROCrvLimits whole;
  line->GetLimits(whole);
  const KROCrvLimits middle(whole.GetParamAtRatio(0.25), whole.GetParamAtRatio(0.75));
  EXPECT_NEAR(KROM2PyxCurveBuilder::GetCurveLength(line, &middle), 5, kClose);
  EXPECT_NEAR(KROM2PyxCurveBuilder::GetCurveLength(line), 10, kClose);
  // A surface the edge curve has no pcurve on; no first curve.
  KROPlane* other = factory->CreatePlane(KROMathPoint(0, 0, 1), KROMathPoint(1, 0, 1), KROMathPoint(0, 1, 1));
  KROPCurve* pc = nullptr;
  KROCrvParam w0, w1;
  KROSurParam s0, s1;
  unsigned raised = 0;
  KRO_TRY { a.GetParamsOn(other, pc, w0, w1, s0, s1); }
  KRO_CATCH(KROInteropInternalError, e) { raised = static_cast<unsigned>(e->GetNumber()); }
  KRO_ENDTRY
  EXPECT_EQ(raised, 0x20001u);
  raised = 0;
  KRO_TRY { KROM2PyxCurveBuilder::MakeBasicEdgeCurve(nullptr, 1, line, 1); }
  KRO_CATCH(KROInteropInternalError, e) { raised = static_cast<unsigned>(e->GetNumber()); }
  KRO_ENDTRY
  EXPECT_EQ(raised, 0x20001u);
}

TEST_F(M2PyxCurveBuilder, BasicEdgeCurvePairsEndsByOrientation) {
  KROLine* first = factory->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0));
  KROLine* back = factory->CreateLine(KROMathPoint(10, 0, 0), KROMathPoint(0, 0, 0));
  KROEdgeCurve* crossed = KROM2PyxCurveBuilder::MakeBasicEdgeCurve(first, 1, back, -1);
  ASSERT_NE(crossed, nullptr);
  EXPECT_EQ(crossed->GetOrientation(back), -1);
  KROM2PyxCurveBuilder builder(crossed, 1);
  builder.BuildPoecs(factory);
  EXPECT_TRUE(At(builder.GetMathPoint0(), 0, 0));
  EXPECT_TRUE(At(builder.GetMathPoint1(), 10, 0));
  KROLine* same = factory->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0));
  EXPECT_EQ(KROM2PyxCurveBuilder::MakeBasicEdgeCurve(first, -1, same, -1)->GetOrientation(same), 1);
}

}  // namespace

// The points a builder makes are its own until something takes them: a
// builder goes with the points nothing uses, and only those (its edge
// curve, the line, the pcurve and the plane stay); a point a macro point
// holds (a vertex's) stays with it.
TEST_F(M2PyxCurveBuilder, PointsNothingTookGoWithTheBuilder) {
  KROPLine* pline = nullptr;
  KROEdgeCurve* curve = Segment(0, 0, 10, 0, false, &pline);
  const int objects = factory->GetNbObjects();
  KROPointOnEdgeCurve* taken = nullptr;
  KROPointOnEdgeCurve* left = nullptr;
  {
    KROM2PyxCurveBuilder builder(curve, 1);
    builder.BuildPoecs(factory);
    taken = builder.GetPoec0();
    left = builder.GetPoec1();
    ASSERT_TRUE(taken && left);
    factory->CreateMacroPoint(taken);
  }
  EXPECT_TRUE(factory->IsValidObject(taken));
  EXPECT_FALSE(factory->IsValidObject(left));
  EXPECT_TRUE(factory->IsValidObject(curve) && factory->IsValidObject(pline) && factory->IsValidObject(plane));
  EXPECT_EQ(factory->GetNbObjects(), objects + 2);  // the point taken and its macro point
}
