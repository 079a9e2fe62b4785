// The ball's contact reported onto a border pcurve, against the 90 degree
// wedge of planes z = 0 and y = 0 with r = 2: on the border x = 3 of the
// floor the contact is (3, 2, 0), the other (3, 0, 2).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "KROConnectTestSupport.h"
#include "KROConnectTool.h"
#include "KROCrvLimits.h"
#include "KROGeoFactory.h"
#include "KROGeomAlgosErrors.h"
#include "KROMathPoint.h"
#include "KROPLine.h"
#include "KROPCurve.h"
#include "KROReportOnPCurve.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROSurface.h"

using namespace kro_connect_test;

namespace {

struct ReportCase {
  double otherV;  // the start on the wall: (3, 0, otherV)
  int small;
  int sign;
};

using ReportTest = FactoryTest<ReportCase>;

// From (3, 0, 0) on the border and a start on the wall: one point at the
// border's parameter 2; small when the start was the answer, not when it
// was 1.5 off.
TEST_P(ReportTest, BorderOfTheFloor) {
  const ReportCase c = GetParam();
  KROSurface *floor, *wall;
  Wedge(g.f, 90.0, floor, wall);
  KROPCurve* border = g.f->CreatePLine(KROSurParam(3, 0), KROSurParam(3, 10), floor);
  const KROConstantFilletTool tool(2.0);
  std::unique_ptr<KROReportOnPCurve> report(CreateReportOnPCurve(
      g.f, border, 1, KROMathPoint(3, 0, 0), wall, -1, KROSurParam(3, c.otherV), &tool, c.sign, 1));
  report->SetLimits(KROSurLimits(0, 10, 0, 10), KROCrvLimits(0, 10));
  report->Run();
  ASSERT_EQ(report->GetNumberOfPoints(), 1);
  EXPECT_NEAR(report->GetCrvParam(), 2.0, 1e-9);
  const KROSurParam onFloor = report->GetSurParamOnPCurveSurface(), onWall = report->GetSurParam();
  EXPECT_NEAR(floor->EvalPoint(onFloor.GetU(), onFloor.GetV()).DistanceTo(KROMathPoint(3, 2, 0)), 0.0, 1e-9);
  EXPECT_NEAR(wall->EvalPoint(onWall.GetU(), onWall.GetV()).DistanceTo(KROMathPoint(3, 0, 2)), 0.0, 1e-9);
  EXPECT_NEAR(report->GetCentre().DistanceTo(KROMathPoint(3, 2, 2)), 0.0, 1e-9);
  EXPECT_EQ(report->IsDeformationSmall(), c.small);
}

INSTANTIATE_TEST_SUITE_P(Starts, ReportTest,
                         ::testing::Values(ReportCase{2.0, 1, 1}, ReportCase{3.5, 0, 1}, ReportCase{2.0, 1, -1}));

// A border the ball cannot reach inside the wall's limits answers no point;
// bad input is refused before anything runs.
TEST(ReportOnPCurve, NoPointAndBadInput) {
  Factory g;
  KROSurface *floor, *wall;
  Wedge(g.f, 90.0, floor, wall);
  KROPCurve* border = g.f->CreatePLine(KROSurParam(3, 0), KROSurParam(3, 10), floor);
  const KROConstantFilletTool tool(2.0), flat(0.0);
  std::unique_ptr<KROReportOnPCurve> report(
      CreateReportOnPCurve(g.f, border, 1, KROMathPoint(3, 0, 0), wall, -1, KROSurParam(3, 2), &tool, 1, 1));
  // The wall's limits stop short of the contact's height 2.
  report->SetLimits(KROSurLimits(0, 10, 0, 1), KROCrvLimits(0, 10));
  report->Run();
  EXPECT_EQ(report->GetNumberOfPoints(), 0);
  EXPECT_THROW(report->GetSurParam(), KROErrorThrow);
  KROSurLimits none;
  none.SetEmpty();
  KROCrvLimits noRange(0, 10);
  noRange.SetEmpty();
  EXPECT_THROW(report->SetLimits(none, KROCrvLimits(0, 10)), KROErrorThrow);
  EXPECT_THROW(report->SetLimits(KROSurLimits(0, 10, 0, 10), noRange), KROErrorThrow);
  const int count = g.f->GetNbObjects();
  const KROMathPoint at(3, 0, 0);
  const KROSurParam p(3, 2);
  EXPECT_THROW(CreateReportOnPCurve(g.f, nullptr, 1, at, wall, -1, p, &tool, 1), KROErrorThrow);
  EXPECT_THROW(CreateReportOnPCurve(g.f, border, 0, at, wall, -1, p, &tool, 1), KROErrorThrow);
  EXPECT_THROW(CreateReportOnPCurve(g.f, border, 1, at, wall, -1, p, &tool, 2), KROErrorThrow);
  EXPECT_THROW(CreateReportOnPCurve(g.f, border, 1, at, wall, -1, p, &flat, 1), KROErrorThrow);
  EXPECT_THROW(CreateReportOnPCurve(g.f, border, 1, at, wall, -1, KROSurParam(std::nan(""), 0), &tool, 1),
               KROErrorThrow);
  EXPECT_THROW(CreateReportOnPCurve(g.f, border, 1, at, nullptr, -1, p, &tool, 1), KROErrorThrow);
  EXPECT_EQ(g.f->GetNbObjects(), count);
}

}  // namespace
