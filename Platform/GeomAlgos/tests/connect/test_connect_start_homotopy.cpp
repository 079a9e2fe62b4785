// The start section grown at a sharp edge: the 90 degree edge of two
// planes (a quarter circle of radius r about (x, r, r)), the same faces too
// narrow for the ball, and the edge at the foot of a pocket's wall of
// radius 1 (a ball of radius 0.5 fits, one of radius 2 cannot pass the
// axis).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "KROConnectStartHomotopy.h"
#include "KROConnectTestSupport.h"
#include "KROConnectTool.h"
#include "KROCrvLimits.h"
#include "KROCurve.h"
#include "KROCylinder.h"
#include "KROGeoFactory.h"
#include "KROGeomAlgosErrors.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROMathPoint.h"
#include "KROPCircle.h"
#include "KROPLine.h"
#include "KROPCurve.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROSurface.h"

using namespace kro_connect_test;

namespace {

// The length of a curve over its limits.
double Length(const KROCurve* c) {
  KROCrvLimits l;
  c->GetLimits(l);
  double len = 0.0;
  const int n = 2048;
  KROMathPoint prev = c->EvalPoint(l.GetLowValue());
  for (int i = 1; i <= n; ++i) {
    const KROMathPoint p = c->EvalPoint(l.GetLowValue() + (l.GetHighValue() - l.GetLowValue()) * i / n);
    len += p.DistanceTo(prev);
    prev = p;
  }
  return len;
}

struct WedgeEdgeCase {
  double width;  // of both faces from the edge
  long diagnostic;
};

using WedgeEdgeTest = FactoryTest<WedgeEdgeCase>;

// Floor z = 0 and wall y = 0 along the x axis, r = 2, from (5, 0, 0): faces
// 10 wide give the quarter circle of length pi about (5, 2, 2); faces 1.5
// wide stop the contacts on their border.
TEST_P(WedgeEdgeTest, QuarterCircle) {
  const WedgeEdgeCase c = GetParam();
  KROSurface *floor, *wall;
  Wedge(g.f, 90.0, floor, wall);
  floor->SetLimits(KROSurLimits(0, 10, 0, c.width));
  wall->SetLimits(KROSurLimits(0, 10, 0, c.width));
  KROPCurve* p1 = g.f->CreatePLine(KROSurParam(0, 0), KROSurParam(10, 0), floor);
  KROPCurve* p2 = g.f->CreatePLine(KROSurParam(0, 0), KROSurParam(10, 0), wall);
  const KROConstantFilletTool tool(2.0);
  for (bool swapped : {false, true}) {
    std::unique_ptr<KROConnectStartHomotopy> h(swapped ? CreateConnectStartHomotopy(g.f, p2, 5.0, -1, p1, 5.0, 1, &tool)
                                                       : CreateConnectStartHomotopy(g.f, p1, 5.0, 1, p2, 5.0, -1, &tool));
    ASSERT_EQ(h->GetDiagnostic(), c.diagnostic);
    if (c.diagnostic != 0) {
      EXPECT_EQ(h->GetCurve(), nullptr);
      EXPECT_NEAR(h->GetSurParam(1).GetV(), c.width, 1e-6);
      continue;
    }
    EXPECT_NEAR(h->GetReachedRadius(), 2.0, 1e-9);
    KROCurve* arc = h->GetCurve();
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(h->GetCurve(), arc);
    EXPECT_NEAR(Length(arc), KROPI, 1e-4);
    KROCrvLimits l;
    arc->GetLimits(l);
    const KROMathPoint a = arc->EvalPoint(l.GetLowValue()), b = arc->EvalPoint(l.GetHighValue());
    const KROMathPoint onFloor(5, 2, 0), onWall(5, 0, 2);
    EXPECT_NEAR(a.DistanceTo(swapped ? onWall : onFloor), 0.0, 1e-6);
    EXPECT_NEAR(b.DistanceTo(swapped ? onFloor : onWall), 0.0, 1e-6);
    EXPECT_NEAR(arc->EvalPoint(0.5 * (l.GetLowValue() + l.GetHighValue())).DistanceTo(KROMathPoint(5, 2, 2)), 2.0,
                1e-6);
  }
}

INSTANTIATE_TEST_SUITE_P(Widths, WedgeEdgeTest,
                         ::testing::Values(WedgeEdgeCase{10.0, 0}, WedgeEdgeCase{1.5, 1}));

struct PocketCase {
  double radius;
  long diagnostic;
};

using PocketTest = FactoryTest<PocketCase>;

// The pocket: floor z = 0 inside the wall, a cylinder of radius 1 about z,
// the ball inside; the edge is the wall's foot, from (1, 0, 0).
TEST_P(PocketTest, FloorAndWall) {
  const PocketCase c = GetParam();
  KROSurface* floor = g.f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  floor->SetLimits(KROSurLimits(-1, 1, -1, 1));
  KROSurface* wall = g.f->CreateCylinder(KROMathAxis(), 1.0, 0.0, 5.0, 0.0, KRO2PI);
  const int ow = SideOf(wall, KROMathPoint(1, 0, 1), KROMathPoint(0, 0, 1), false);
  KROPCurve* p1 = g.f->CreatePCircle(1.0, KROSurParam(0, 0), 0.0, KRO2PI, floor);
  KROPCurve* p2 = g.f->CreatePLine(KROSurParam(0, 0), KROSurParam(KRO2PI, 0), wall);
  KROCrvParam t1, t2;
  ASSERT_EQ(p1->GetParamOfPoint(KROMathPoint(1, 0, 0), t1), 1);
  ASSERT_EQ(p2->GetParamOfPoint(KROMathPoint(1, 0, 0), t2), 1);
  const KROConstantFilletTool tool(c.radius);
  std::unique_ptr<KROConnectStartHomotopy> h(
      CreateConnectStartHomotopy(g.f, p1, t1.GetParam(), 1, p2, t2.GetParam(), ow, &tool));
  EXPECT_EQ(h->GetDiagnostic(), c.diagnostic);
  if (c.diagnostic == 0) {
    EXPECT_NEAR(Length(h->GetCurve()), 0.5 * KROPI * c.radius, 1e-4);
  }
}

INSTANTIATE_TEST_SUITE_P(Radii, PocketTest, ::testing::Values(PocketCase{2.0, 2}, PocketCase{0.5, 0}));

TEST(ConnectStartHomotopy, BadInput) {
  Factory g;
  KROSurface *floor, *wall;
  Wedge(g.f, 90.0, floor, wall);
  KROPCurve* p1 = g.f->CreatePLine(KROSurParam(0, 0), KROSurParam(10, 0), floor);
  KROPCurve* p2 = g.f->CreatePLine(KROSurParam(0, 0), KROSurParam(10, 0), wall);
  const KROConstantFilletTool tool(2.0), none(0.0);
  const int count = g.f->GetNbObjects();
  EXPECT_THROW(CreateConnectStartHomotopy(g.f, nullptr, 5.0, 1, p2, 5.0, -1, &tool), KROErrorThrow);
  EXPECT_THROW(CreateConnectStartHomotopy(g.f, p1, 5.0, 0, p2, 5.0, -1, &tool), KROErrorThrow);
  EXPECT_THROW(CreateConnectStartHomotopy(g.f, p1, std::nan(""), 1, p2, 5.0, -1, &tool), KROErrorThrow);
  EXPECT_THROW(CreateConnectStartHomotopy(g.f, p1, 5.0, 1, p2, 6.0, -1, &tool), KROErrorThrow);
  EXPECT_THROW(CreateConnectStartHomotopy(g.f, p1, 50.0, 1, p2, 50.0, -1, &tool), KROErrorThrow);
  EXPECT_THROW(CreateConnectStartHomotopy(g.f, p1, 5.0, 1, p2, 5.0, -1, &none), KROErrorThrow);
  EXPECT_THROW(CreateConnectStartHomotopy(g.f, p1, 5.0, 1, p2, 5.0, -1, nullptr), KROErrorThrow);
  EXPECT_EQ(g.f->GetNbObjects(), count);
}

}  // namespace
