// Pieces of connect solutions and their blend surfaces, against the closed
// forms of a wedge of planes (a cylinder strip) and of a plane against a
// cylinder (a quarter of a torus).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "KROConnect.h"
#include "KROConnectTestSupport.h"
#include "KROConnectPiece.h"
#include "KROConnectTool.h"
#include "KROCrvLimits.h"
#include "KROCylinder.h"
#include "KROFilletSurface.h"
#include "KROGeoFactory.h"
#include "KROGeomAlgosErrors.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROMathDirection.h"
#include "KROMathPoint2D.h"
#include "KROTestRaised.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROPCurve.h"
#include "KROPlane.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROTypeCodes.h"

using namespace kro_connect_test;

namespace {

struct WedgeCase {
  double angleDegrees;
  double area;  // r (pi - angle) L for r = 2, L = 10
};

using WedgeSurfaceTest = FactoryTest<WedgeCase>;

// Planes along the x axis, the ball r = 2 in their wedge: the blend is a
// cylinder strip of radius 2, each iso a circle of radius 2 about the
// axis, its area r (pi - angle) L; the parameter is the length along x.
TEST_P(WedgeSurfaceTest, CylinderStrip) {
  const WedgeCase c = GetParam();
  const double r = 2.0, len = 10.0;
  KROSurface *planeA, *planeB;
  Wedge(g.f, c.angleDegrees, planeA, planeB);
  const KROConstantFilletTool tool(r);
  std::unique_ptr<KROConnect> connect(CreateConnect(g.f, planeA, 1, planeB, -1, &tool, 1));
  connect->SetLimits(0, KROSurLimits(0.0, len, 0.0, 20.0));
  connect->SetLimits(1, KROSurLimits(0.0, len, 0.0, 20.0));
  connect->Run();
  ASSERT_EQ(connect->GetNumberOfSolutions(), 1);
  std::unique_ptr<KROConnectPiece> piece(connect->GetPiece(0));
  double w0, w1;
  piece->GetRange(w0, w1);
  EXPECT_NEAR(w1 - w0, len, 1e-9);
  EXPECT_EQ(piece->IsClosed(), 0);
  EXPECT_EQ(piece->GetSense(0), 1);
  // The tracks share the parameter: the contact lines at the same x.
  for (double w : {w0, 0.5 * (w0 + w1), w1}) {
    const KROSurParam p0 = piece->GetPointOnTrack(0, w), p1 = piece->GetPointOnTrack(1, w);
    EXPECT_NEAR(std::fabs(p0.GetU() - p1.GetU()), 0.0, 1e-9);
    EXPECT_NEAR(std::fabs(p0.GetU() - connect->GetSolutionPoints(0).front()[0]), w - w0, 1e-9);
  }
  const int count = g.f->GetNbObjects();
  const SurfaceRun run = WholeSurface(*piece);
  EXPECT_EQ(g.f->GetNbObjects(), count + 5);
  EXPECT_TRUE(run.surface->IsATypeOf(KROTypeFilletSurface));
  EXPECT_EQ(run.surface->GetSupport(0), planeA);
  EXPECT_EQ(run.surface->GetSupportValue(1), -r);
  ASSERT_EQ(run.surface->GetCircularIsos(), 1);
  const KROMathCircle iso = run.surface->GetIsoCircle(0.5 * (w0 + w1));
  EXPECT_NEAR(iso.GetRadius(), r, 1e-4);
  EXPECT_NEAR(Area(run.surface, w0, w1, 0.0, 1.0), c.area, 1e-4 * c.area);
  // Both borders on their supports, the sections on the ball.
  for (double u : {w0, 0.3 * w0 + 0.7 * w1, w1}) {
    const KROMathPoint centre = piece->GetCentre(u);
    for (double v : {0.0, 0.25, 0.5, 1.0}) EXPECT_NEAR(run.surface->EvalPoint(u, v).DistanceTo(centre), r, 1e-4);
    const KROSurParam p0 = piece->GetPointOnTrack(0, u), p1 = piece->GetPointOnTrack(1, u);
    EXPECT_NEAR(run.surface->EvalPoint(u, 0.0).DistanceTo(planeA->EvalPoint(p0.GetU(), p0.GetV())), 0.0, 1e-4);
    EXPECT_NEAR(run.surface->EvalPoint(u, 1.0).DistanceTo(planeB->EvalPoint(p1.GetU(), p1.GetV())), 0.0, 1e-4);
  }
  EXPECT_THROW(piece->GetPointOnTrack(2, w0), KROErrorThrow);
  EXPECT_THROW(piece->GetPointOnTrack(0, w1 + 1.0), KROErrorThrow);
  KROPCurve* pcs[4];
  KROCrvLimits lims[4];
  int orientation = 0;
  const int before = g.f->GetNbObjects();
  EXPECT_THROW(piece->ComputeSurface(w1, w0, pcs, orientation, lims), KROErrorThrow);
  EXPECT_EQ(g.f->GetNbObjects(), before);
}

INSTANTIATE_TEST_SUITE_P(Angles, WedgeSurfaceTest,
                         ::testing::Values(WedgeCase{90.0, 31.415927}, WedgeCase{45.0, 47.123890}));

struct TorusCase {
  bool outside;
  double area;  // pi^2 r (R +- r) -+ 2 pi r^2 for R = 5, r = 1
};

using TorusSurfaceTest = FactoryTest<TorusCase>;

// Plane z = 0 and the cylinder R = 5, r = 1: the loop's surface is a
// quarter of a torus of minor radius 1.
TEST_P(TorusSurfaceTest, QuarterTorus) {
  const TorusCase c = GetParam();
  const double r = 1.0;
  KROSurface* plane = g.f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  KROSurface* cylinder = g.f->CreateCylinder(KROMathAxis(), 5.0, -10.0, 10.0, 0.0, KRO2PI);
  const int oc = SideOf(cylinder, KROMathPoint(5, 0, 1), KROMathPoint(0, 0, 1), c.outside);
  const KROConstantFilletTool tool(r);
  std::unique_ptr<KROConnect> connect(CreateConnect(g.f, plane, 1, cylinder, oc, &tool, 1));
  connect->SetLimits(0, KROSurLimits(-10.0, 10.0, -10.0, 10.0));
  connect->Run();
  ASSERT_EQ(connect->GetNumberOfSolutions(), 1);
  std::unique_ptr<KROConnectPiece> piece(connect->GetPiece(0));
  EXPECT_EQ(piece->IsClosed(), 1);
  EXPECT_EQ(piece->GetSense(1), 2);
  const SurfaceRun run = WholeSurface(*piece);
  EXPECT_NEAR(Area(run.surface, run.w0, run.w1, 0.0, 1.0), c.area, 1e-4 * c.area);
  EXPECT_NEAR(run.surface->GetIsoCircle(0.3 * run.w1).GetRadius(), r, 1e-4);
  // The normal's side against the centre, as answered.
  const double wm = 0.5 * (run.w0 + run.w1);
  KROMathDirection m;
  ASSERT_EQ(run.surface->EvaluateNormal(wm, 0.5, m), 1);
  EXPECT_GT(run.orientation * (KROMathVector(m) * (piece->GetCentre(wm) - run.surface->EvalPoint(wm, 0.5))), 0.0);
}

INSTANTIATE_TEST_SUITE_P(Sides, TorusSurfaceTest,
                         ::testing::Values(TorusCase{true, 52.934441}, TorusCase{false, 45.761603}));

}  // namespace

namespace {

// The surface asked with borders and a degeneracy code: the ball r = 2 in
// the 90 degree wedge; border 1 named track 1 puts the pcurve along the
// second plane's contact (v = 1) first; a code without the start's bit
// (4) or border 2's (2) leaves those pcurves out (removed, not left in the
// factory); 255 keeps all four. Bad indices and codes raise.
TEST(ConnectPieceSurface, BordersAndDegeneracyCode) {
  Factory g;
  KROSurface *planeA, *planeB;
  Wedge(g.f, 90.0, planeA, planeB);
  const KROConstantFilletTool tool(2.0);
  std::unique_ptr<KROConnect> connect(CreateConnect(g.f, planeA, 1, planeB, -1, &tool, 1));
  for (int k = 0; k < 2; ++k) connect->SetLimits(k, KROSurLimits(0.0, 10.0, 0.0, 20.0));
  connect->Run();
  ASSERT_EQ(connect->GetNumberOfSolutions(), 1);
  std::unique_ptr<KROConnectPiece> piece(connect->GetPiece(0));
  double w0, w1;
  piece->GetRange(w0, w1);
  const struct {
    long code;
    int border1, border2;
    bool present[4];
    double v[2];  // the v of pcurves 0 and 2 when present
  } cases[] = {{KROConnectPiece::kUnknownDegeneracy, 1, 0, {true, true, true, true}, {1.0, 0.0}},
               {1 | 2 | 4 | 8, 0, 1, {true, true, true, true}, {0.0, 1.0}},
               {1 | 8, 1, 0, {true, false, false, true}, {1.0, 0.0}},
               {2 | 4, 0, 1, {false, true, true, false}, {0.0, 1.0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code * 10 + c.border1);
    KROPCurve* pcurves[4];
    KROCrvLimits limits[4];
    int orientation = 0;
    const int before = g.f->GetNbObjects();
    KROFilletSurface* surface =
        piece->ComputeSurface(w0, w1, 0, c.code, c.border1, c.border2, pcurves, orientation, limits);
    ASSERT_NE(surface, nullptr);
    int made = 1;
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(pcurves[k] != nullptr, c.present[k]) << k;
      made += pcurves[k] ? 1 : 0;
    }
    for (int k : {0, 2})
      if (pcurves[k]) {
        KROMathPoint2D uv;
        pcurves[k]->EvaluateUV(0.5 * (limits[k].GetLowValue() + limits[k].GetHighValue()), &uv);
        EXPECT_NEAR(uv.GetY(), c.v[k / 2], 1e-9) << k;
      }
    EXPECT_EQ(g.f->GetNbObjects(), before + made);
  }
  KROPCurve* pcurves[4];
  KROCrvLimits limits[4];
  int orientation = 0;
  EXPECT_EQ(kro_test_support::RaisedError([&] { piece->ComputeSurface(w0, w1, 0, 16, 0, 1, pcurves, orientation, limits); }),
            "KROGeoOpInError:GeoOpInValue");
  EXPECT_EQ(kro_test_support::RaisedError([&] { piece->ComputeSurface(w0, w1, 0, 15, 1, 1, pcurves, orientation, limits); }),
            "KROGeoOpInError:GeoOpInIndex");
  EXPECT_EQ(kro_test_support::RaisedError([&] { piece->ComputeSurface(w0, w1, 2, 15, 0, 1, pcurves, orientation, limits); }),
            "KROGeoOpInError:GeoOpInIndex");
}

}  // namespace
