// The ball rolling on a sharp edge and a floor: a rim circle (a quarter
// turn of a torus's section) and a straight step (a cylinder strip), with
// and without start points, and the bad input an edge support refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "KROConnect.h"
#include "KROConnectPiece.h"
#include "KROConnectTestSupport.h"
#include "KROConnectTool.h"
#include "KROCircle.h"
#include "KROCrvLimits.h"
#include "KROCurve.h"
#include "KROCylinder.h"
#include "KROLine.h"
#include "KROPCircle.h"
#include "KROPLine.h"
#include "KROGeoFactory.h"
#include "KROGeomAlgosErrors.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROMathPlane.h"
#include "KROMathPoint.h"
#include "KROMathPoint2D.h"
#include "KROMathVector.h"
#include "KROPCurve.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROTestRaised.h"

using namespace kro_connect_test;

namespace {

// The rim circle R = 5 at z = 1 of a drum standing on the floor: bumpers
// its top disc and its wall.
EdgeSetup Rim(KROGeoFactory* f) {
  EdgeSetup s;
  s.floor = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  KROSurface* top = f->CreatePlane(KROMathPoint(0, 0, 1), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  KROSurface* wall = f->CreateCylinder(KROMathAxis(), 5.0, 0.0, 1.0, 0.0, KRO2PI);
  s.edge = f->CreateCircle(KROMathAxis(KROMathPoint(0, 0, 1)), 5.0, 0.0, KRO2PI);
  // Both pcurves run with the circle's arc length.
  s.p[0] = f->CreatePCircle(5.0, KROSurParam(0, 0), 0.0, KRO2PI, top);
  s.p[1] = f->CreatePLine(KROSurParam(0, 1), KROSurParam(10.0 * KROPI, 1), wall);
  s.side[0] = FaceSide(s.p[0], 0.0, KROMathPoint(4, 0, 1));
  s.side[1] = FaceSide(s.p[1], 0.0, KROMathPoint(5, 0, 0.5));
  return s;
}

struct EdgeCase {
  bool rim;       // else the step
  bool started;   // from a start point
  double centre;  // the centre's distance from the axis (rim) or its y (step)
  double area;    // of the blend: the rim's whole turn, the step's 10 long
};

using EdgeBallTest = FactoryTest<EdgeCase>;

// r = 2: the centre at height 2 and at 2 from the edge; the blend is the
// arc of a sixth of a turn from the floor up to the edge, swept.
TEST_P(EdgeBallTest, ClosedForms) {
  const EdgeCase c = GetParam();
  const double r = 2.0;
  const EdgeSetup e = c.rim ? Rim(g.f) : Step(g.f);
  const KROConstantFilletTool tool(r);
  std::unique_ptr<KROConnect> connect(
      CreateConnect(g.f, e.edge, e.p[0], e.side[0], 1, e.p[1], e.side[1], 1, e.floor, 1, &tool, 1));
  connect->SetLimits(1, KROSurLimits(-20.0, 20.0, -20.0, 20.0));
  if (c.started) {
    // Near the section at the edge's parameter 1, slightly off.
    const double t = 1.0;
    const KROMathPoint on = c.rim ? KROMathPoint(c.centre * std::cos(t / 5.0), c.centre * std::sin(t / 5.0), 0.0)
                                  : KROMathPoint(t, c.centre, 0.0);
    connect->SetStartPoints({{t + 0.05, on.GetX() + 0.1, on.GetY() - 0.1}});
  }
  connect->Run();
  ASSERT_EQ(connect->GetNumberOfSolutions(), 1);
  EXPECT_EQ(connect->IsClosed(0), c.rim ? 1 : 0);
  for (const std::vector<double>& x : connect->GetSolutionPoints(0)) {
    const KROMathPoint centre = connect->GetCentre(x);
    EXPECT_NEAR(centre.GetZ(), r, 1e-4);
    const double across = c.rim ? std::hypot(centre.GetX(), centre.GetY()) : centre.GetY();
    EXPECT_NEAR(across, c.centre, 1e-4);
  }
  std::unique_ptr<KROConnectPiece> piece(connect->GetPiece(0));
  const SurfaceRun run = WholeSurface(*piece);
  EXPECT_NEAR(Area(run.surface, run.w0, run.w1, 0.0, 1.0), c.area, 1e-4 * c.area);
  EXPECT_EQ(run.surface->GetSupport(0), e.p[0]->GetSurface());
  EXPECT_EQ(run.surface->GetSupport(1), e.floor);
  // Track 0 lies on the edge, read on its first bumper; track 1 on the floor
  // at the centre's foot.
  const double wm = 0.5 * (run.w0 + run.w1);
  const KROSurParam on0 = piece->GetPointOnTrack(0, wm), on1 = piece->GetPointOnTrack(1, wm);
  const KROMathPoint p0 = e.p[0]->GetSurface()->EvalPoint(on0.GetU(), on0.GetV());
  EXPECT_NEAR(p0.GetZ(), 1.0, 1e-4);
  EXPECT_NEAR(c.rim ? std::hypot(p0.GetX(), p0.GetY()) : p0.GetY(), c.rim ? 5.0 : 0.0, 1e-4);
  const KROMathPoint centre = piece->GetCentre(wm), p1 = e.floor->EvalPoint(on1.GetU(), on1.GetV());
  EXPECT_NEAR(p1.DistanceTo(KROMathPoint(centre.GetX(), centre.GetY(), 0.0)), 0.0, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(RimAndStep, EdgeBallTest,
                         ::testing::Values(EdgeCase{true, false, 5.0 + std::sqrt(3.0), 76.023867},
                                           EdgeCase{true, true, 5.0 + std::sqrt(3.0), 76.023867},
                                           EdgeCase{false, false, std::sqrt(3.0), 20.0 * KROPI / 3.0},
                                           EdgeCase{false, true, std::sqrt(3.0), 20.0 * KROPI / 3.0}));

// Under the step's upper level the ball would touch the edge from inside
// its material (y = -sqrt 3): outside the sector, no solution even from a
// start point there. Floor limits beyond the ball's reach give none.
TEST(EdgeBall, OutsideTheSectorNoSolution) {
  Factory g;
  const EdgeSetup e = Step(g.f);
  const KROConstantFilletTool tool(2.0);
  std::unique_ptr<KROConnect> connect(
      CreateConnect(g.f, e.edge, e.p[0], e.side[0], 1, e.p[1], e.side[1], 1, e.floor, 1, &tool, 1));
  connect->SetLimits(1, KROSurLimits(-20.0, 20.0, -20.0, 20.0));
  connect->SetStartPoints({{1.0, 1.0, -std::sqrt(3.0) - 0.1}});
  connect->Run();
  EXPECT_EQ(connect->GetNumberOfSolutions(), 0);
  connect->SetStartPoints({});
  connect->Run();
  EXPECT_EQ(connect->GetNumberOfSolutions(), 1);
  connect->SetLimits(1, KROSurLimits(-20.0, 20.0, 5.0, 20.0));
  connect->Run();
  EXPECT_EQ(connect->GetNumberOfSolutions(), 0);
}

// A bumper's orientation counts with its side: both flipped keep the face
// where it is; one flipped puts it across the sector (no solution). The
// edge's range limits the solution, its blend 2 pi / 3 per unit length.
TEST(EdgeBall, SidesAndEdgeRange) {
  Factory g;
  const EdgeSetup e = Step(g.f);
  const KROConstantFilletTool tool(2.0);
  for (int flip : {1, -1}) {
    std::unique_ptr<KROConnect> connect(
        CreateConnect(g.f, e.edge, e.p[0], flip * e.side[0], flip, e.p[1], e.side[1], 1, e.floor, 1, &tool, 1));
    connect->SetLimits(1, KROSurLimits(-20.0, 20.0, -20.0, 20.0));
    connect->Run();
    EXPECT_EQ(connect->GetNumberOfSolutions(), 1) << flip;
    std::unique_ptr<KROConnect> across(
        CreateConnect(g.f, e.edge, e.p[0], e.side[0], flip, e.p[1], flip * e.side[1], 1, e.floor, 1, &tool, 1));
    across->SetLimits(1, KROSurLimits(-20.0, 20.0, -20.0, 20.0));
    across->Run();
    EXPECT_EQ(across->GetNumberOfSolutions(), flip == 1 ? 1 : 0) << flip;
  }
  std::unique_ptr<KROConnect> connect(
      CreateConnect(g.f, e.edge, e.p[0], e.side[0], 1, e.p[1], e.side[1], 1, e.floor, 1, &tool, 1));
  connect->SetLimits(1, KROSurLimits(-20.0, 20.0, -20.0, 20.0));
  connect->SetLimits(0, KROCrvLimits(2.0, 6.0));
  connect->Run();
  ASSERT_EQ(connect->GetNumberOfSolutions(), 1);
  std::unique_ptr<KROConnectPiece> piece(connect->GetPiece(0));
  const SurfaceRun run = WholeSurface(*piece);
  EXPECT_NEAR(run.w1 - run.w0, 4.0, 1e-6);
  EXPECT_NEAR(Area(run.surface, run.w0, run.w1, 0.0, 1.0), 8.0 * KROPI / 3.0, 1e-4 * 8.0 * KROPI / 3.0);
  EXPECT_EQ(kro_test_support::RaisedError([&] { connect->SetLimits(1, KROCrvLimits(0.0, 1.0)); }),
            "KROGeoOpInError:GeoOpInIndex");
  KROCrvLimits empty;
  empty.SetEmpty();
  EXPECT_EQ(kro_test_support::RaisedError([&] { connect->SetLimits(0, empty); }), "KROGeoOpInError:GeoOpInEmptyLimits");
}

// Null, foreign and malformed input is refused before anything is made.
TEST(EdgeBall, BadInput) {
  Factory g, other;
  const EdgeSetup e = Step(g.f);
  const EdgeSetup o = Step(other.f);
  const KROConstantFilletTool ball(2.0), none(0.0);
  const int before = g.f->GetNbObjects();
  auto make = [&](KROCurve* edge, KROPCurve* p1, int o1, int s1, KROPCurve* p2, int o2, int s2, KROSurface* s,
                  int os, const KROConnectTool* tool) {
    return [=, &g] { delete CreateConnect(g.f, edge, p1, o1, s1, p2, o2, s2, s, os, tool, 1); };
  };
  const struct {
    std::function<void()> call;
    const char* error;
  } cases[] = {
      {make(nullptr, e.p[0], e.side[0], 1, e.p[1], e.side[1], 1, e.floor, 1, &ball), "KROGeoOpInError:GeoObInNull"},
      {make(e.edge, nullptr, e.side[0], 1, e.p[1], e.side[1], 1, e.floor, 1, &ball), "KROGeoOpInError:GeoObInNull"},
      {make(o.edge, e.p[0], e.side[0], 1, e.p[1], e.side[1], 1, e.floor, 1, &ball), "KROGeoOpInError:GeoObInForeign"},
      {make(e.edge, e.p[0], e.side[0], 1, e.p[1], e.side[1], 1, o.floor, 1, &ball), "KROGeoOpInError:GeoObInForeign"},
      {make(e.edge, e.p[0], 0, 1, e.p[1], e.side[1], 1, e.floor, 1, &ball), "KROGeoOpInError:GeoOpInOrientation"},
      {make(e.edge, e.p[0], e.side[0], 1, e.p[1], e.side[1], 2, e.floor, 1, &ball), "KROGeoOpInError:GeoOpInSide"},
      {make(e.edge, e.p[0], e.side[0], 1, e.p[1], e.side[1], 1, e.floor, 0, &ball), "KROGeoOpInError:GeoOpInOrientation"},
      {make(e.edge, e.p[0], e.side[0], 1, e.p[1], e.side[1], 1, e.floor, 1, &none), "KROGeoOpInError:GeoOpInRadius"},
      {make(e.edge, e.p[0], e.side[0], 1, e.p[1], e.side[1], 1, e.floor, 1, nullptr), "KROGeoOpInError:GeoOpInTool"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kro_test_support::RaisedError(c.call), c.error);
    EXPECT_EQ(g.f->GetNbObjects(), before) << c.error;
  }
  // Start points are the sections' three unknowns.
  std::unique_ptr<KROConnect> connect(
      CreateConnect(g.f, e.edge, e.p[0], e.side[0], 1, e.p[1], e.side[1], 1, e.floor, 1, &ball, 1));
  EXPECT_EQ(kro_test_support::RaisedError([&] { connect->SetStartPoints({{1.0, 2.0, 3.0, 4.0}}); }),
            "KROGeoOpInError:GeoOpInStartPoint");
  // The pieces keep their ends.
  connect->Run();
  ASSERT_EQ(connect->GetNumberOfSolutions(), 1);
  std::unique_ptr<KROConnectPiece> piece(connect->GetPiece(0));
  const KROSurParam moved(1.0, 1.0);
  const KROSurParam* start[2] = {&moved, nullptr};
  const KROSurParam* end[2] = {nullptr, nullptr};
  EXPECT_EQ(kro_test_support::RaisedError([&] { piece->Deform(start, end); }), "KROGeoOpInError:GeoOpInTool");
  piece.reset();
  connect.reset();
  EXPECT_EQ(g.f->GetNbObjects(), before);
}

}  // namespace
