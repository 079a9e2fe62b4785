// A blend rolling over a sharp edge: a ball of radius 2 between a step's
// wall (1 high) and the floor has its wall contact at height 2, past the
// wall's top edge. Carried across that edge onto the upper level, the
// contact finds no section (the upper level and the floor are parallel), so
// the ball rolls on the edge itself: its centre at (x, sqrt 3, 2), 2 from
// the edge and from the floor.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "KROConnect.h"
#include "KROConnectTestSupport.h"
#include "KROConnectTool.h"
#include "KROCrvLimits.h"
#include "KROGeoFactory.h"
#include "KROMathDirection.h"
#include "KROMathPoint.h"
#include "KROPCurve.h"
#include "KROReportOnPCurve.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROSurface.h"

using namespace kro_connect_test;

namespace {

TEST(RollingOnASharpEdge, StepWallTooLow) {
  Factory g;
  const double r = 2.0;
  const EdgeSetup e = Step(g.f);
  KROSurface* upper = e.p[0]->GetSurface();
  KROSurface* wall = e.p[1]->GetSurface();
  const KROConstantFilletTool ball(r);
  const int oWall = SideOf(wall, KROMathPoint(5, 0, 0.5), KROMathPoint(5, 1, 0.5), false);
  const int oFloor = SideOf(e.floor, KROMathPoint(5, 1, 0), KROMathPoint(5, 1, 1), false);
  // Between the wall (1 high) and the floor: the wall's contact would be
  // at height 2, so no section inside the wall.
  std::unique_ptr<KROConnect> low(CreateConnect(g.f, wall, oWall, e.floor, oFloor, &ball, 1));
  low->SetLimits(0, KROSurLimits(0.0, 10.0, -1.0, 0.0));
  low->SetLimits(1, KROSurLimits(0.0, 10.0, -20.0, 20.0));
  low->Run();
  EXPECT_EQ(low->GetNumberOfSolutions(), 0);
  // The contact carried across the top edge onto the upper level: no small
  // deformation (no section there at all).
  const int oUpper = SideOf(upper, KROMathPoint(5, -1, 1), KROMathPoint(5, -1, 2), false);
  std::unique_ptr<KROReportOnPCurve> across(CreateReportOnPCurve(g.f, e.p[0], oUpper, KROMathPoint(5, 0, 1), e.floor,
                                                                 oFloor, KROSurParam(5, 2), &ball, 1, 1));
  across->SetLimits(KROSurLimits(0.0, 10.0, -20.0, 20.0), KROCrvLimits(0.0, 10.0));
  across->Run();
  EXPECT_TRUE(across->GetNumberOfPoints() == 0 || across->IsDeformationSmall() == 0);
  // The edge is sharp (the chord between the faces' normals is sqrt 2) and
  // the ball fills it (r times that chord is above the resolution).
  KROMathDirection nUpper, nWall;
  ASSERT_EQ(upper->EvaluateNormal(5.0, 0.0, nUpper), 1);
  ASSERT_EQ(wall->EvaluateNormal(5.0, 0.0, nWall), 1);
  const double dot = std::fabs(KROMathVector(nUpper) * KROMathVector(nWall));
  EXPECT_NEAR(2.0 * std::sqrt((1.0 - dot) * 0.5), std::sqrt(2.0), 1e-12);
  // So the ball rolls on the edge and the floor, from the edge's whole range.
  std::unique_ptr<KROConnect> rolling(
      CreateConnect(g.f, e.edge, e.p[0], e.side[0], 1, e.p[1], e.side[1], 1, e.floor, oFloor, &ball, 1));
  rolling->SetLimits(1, KROSurLimits(0.0, 10.0, -20.0, 20.0));
  rolling->Run();
  ASSERT_EQ(rolling->GetNumberOfSolutions(), 1);
  const std::vector<std::vector<double>>& points = rolling->GetSolutionPoints(0);
  for (const std::vector<double>& x : points) {
    const KROMathPoint c = rolling->GetCentre(x);
    EXPECT_NEAR(c.GetY(), std::sqrt(3.0), 1e-6);
    EXPECT_NEAR(c.GetZ(), r, 1e-6);
    EXPECT_NEAR(x[1], c.GetX(), 1e-6);
    EXPECT_NEAR(x[2], std::sqrt(3.0), 1e-6);
  }
  EXPECT_NEAR(std::fabs(points.back()[0] - points.front()[0]), 10.0, 1e-6);
}

}  // namespace
