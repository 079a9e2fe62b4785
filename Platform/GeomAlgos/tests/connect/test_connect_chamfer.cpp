// Chamfers between two planes at 90 degrees: contacts at their distances
// (or at a distance and an angle) from the common line, the blend a plane
// strip, with the supports in both orders and from a start point; the
// chamfer function's Jacobian between a cylinder and a sphere.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "KROConnect.h"
#include "KROConnectFunctions.h"
#include "KROConnectPiece.h"
#include "KROConnectTestSupport.h"
#include "KROConnectTool.h"
#include "KROCurve.h"
#include "KROCylinder.h"
#include "KROFilletSurface.h"
#include "KROGeoFactory.h"
#include "KROLine.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROMathPoint.h"
#include "KROSurLimits.h"
#include "KROSphere.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROTestRaised.h"

using namespace kro_connect_test;

namespace {

struct ChamferCase {
  double d1, d2;
  int kind;
  bool swapped;  // the wall first
  bool started;
  bool guided;  // along the common line given as a curve
  double onFloor, onWall;  // the contacts' distances from the common line
};

using ChamferTest = FactoryTest<ChamferCase>;

// The floor z = 0 and the wall y = 0 along the x axis, 10 long: contact 1
// on the first support given, the strip's width the hypotenuse.
TEST_P(ChamferTest, PlaneStrip) {
  const ChamferCase c = GetParam();
  const double len = 10.0;
  KROSurface *floor, *wall;
  Wedge(g.f, 90.0, floor, wall);
  KROCurve* line = g.f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(len, 0, 0));
  const KROChamferTool tool = c.guided ? KROChamferTool(c.d1, c.d2, line) : KROChamferTool(c.d1, c.d2, c.kind);
  KROSurface* s[2] = {floor, wall};
  int o[2] = {1, -1};
  if (c.swapped) {
    std::swap(s[0], s[1]);
    std::swap(o[0], o[1]);
  }
  std::unique_ptr<KROConnect> connect(CreateConnect(g.f, s[0], o[0], s[1], o[1], &tool, 1));
  for (int k = 0; k < 2; ++k) connect->SetLimits(k, KROSurLimits(0.0, len, 0.0, 20.0));
  if (c.started) {
    // Near the section at x = 4: contacts and the guide point on each support.
    const double floorV = c.onFloor + 0.2, wallV = c.onWall - 0.1;
    std::vector<double> x = {4.1, floorV, 3.9, wallV, 4.0, 0.1, 4.0, 0.0};
    if (c.swapped) x = {3.9, wallV, 4.1, floorV, 4.0, 0.0, 4.0, 0.1};
    if (c.guided) x.resize(5);
    connect->SetStartPoints({x});
  }
  connect->Run();
  ASSERT_EQ(connect->GetNumberOfSolutions(), 1);
  EXPECT_EQ(connect->IsClosed(0), 0);
  const int f = c.swapped ? 1 : 0;
  for (const std::vector<double>& x : connect->GetSolutionPoints(0)) {
    ASSERT_EQ(x.size(), c.guided ? 5u : 8u);
    EXPECT_NEAR(x[2 * f + 1], c.onFloor, 1e-6);
    EXPECT_NEAR(x[2 * (1 - f) + 1], c.onWall, 1e-6);
    EXPECT_NEAR(x[0], x[2], 1e-6);
    // The guide point on the common line.
    EXPECT_NEAR(connect->GetCentre(x).DistanceTo(KROMathPoint(x[0], 0, 0)), 0.0, 1e-6);
  }
  std::unique_ptr<KROConnectPiece> piece(connect->GetPiece(0));
  const SurfaceRun run = WholeSurface(*piece);
  const double width = std::hypot(c.onFloor, c.onWall);
  EXPECT_NEAR(run.w1 - run.w0, len, 1e-6);
  EXPECT_NEAR(Area(run.surface, run.w0, run.w1, 0.0, 1.0), width * len, 1e-4 * width * len);
  EXPECT_EQ(run.surface->GetCircularIsos(), 0);
  // Straight sections: the middle of a section halfway between its contacts.
  const double wm = 0.5 * (run.w0 + run.w1);
  const KROMathPoint a = run.surface->EvalPoint(wm, 0.0), b = run.surface->EvalPoint(wm, 1.0);
  const KROMathPoint m = run.surface->EvalPoint(wm, 0.5);
  EXPECT_NEAR(m.DistanceTo(KROMathPoint(0.5 * (a.GetX() + b.GetX()), 0.5 * (a.GetY() + b.GetY()),
                                        0.5 * (a.GetZ() + b.GetZ()))),
              0.0, 1e-4);
  EXPECT_NEAR(a.DistanceTo(b), width, 1e-4);
}

const double kRoot3 = std::sqrt(3.0);

INSTANTIATE_TEST_SUITE_P(
    Kinds, ChamferTest,
    ::testing::Values(ChamferCase{3.0, 4.0, 3, false, false, false, 3.0, 4.0},
                      ChamferCase{3.0, 4.0, 3, true, false, false, 4.0, 3.0},
                      ChamferCase{3.0, 4.0, 3, false, true, false, 3.0, 4.0},
                      ChamferCase{3.0, 30.0, 4, false, false, false, 3.0, kRoot3},
                      ChamferCase{3.0, 30.0, 4, true, true, false, kRoot3, 3.0},
                      ChamferCase{3.0, 4.0, 3, false, false, true, 3.0, 4.0},
                      ChamferCase{3.0, 4.0, 3, true, true, true, 4.0, 3.0}));

// Distances not positive, angles outside (0, 180), other kinds, a null
// curve: refused; and nothing is left in the factory.
TEST(ChamferTool, BadInput) {
  Factory g, other;
  KROCurve* foreign = other.f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0));
  KROSurface *floor, *wall;
  Wedge(g.f, 90.0, floor, wall);
  const int before = g.f->GetNbObjects();
  const struct {
    std::function<void()> call;
    const char* error;
  } cases[] = {
      {[] { KROChamferTool t(0.0, 1.0, 3); }, "KROGeoOpInError:GeoOpInValue"},
      {[] { KROChamferTool t(1.0, -1.0, 3); }, "KROGeoOpInError:GeoOpInValue"},
      {[] { KROChamferTool t(std::nan(""), 1.0, 3); }, "KROGeoOpInError:GeoOpInValue"},
      {[] { KROChamferTool t(1.0, 0.0, 4); }, "KROGeoOpInError:GeoOpInValue"},
      {[] { KROChamferTool t(1.0, 180.0, 4); }, "KROGeoOpInError:GeoOpInValue"},
      {[] { KROChamferTool t(1.0, 1.0, 2); }, "KROGeoOpInError:GeoOpInChamferType"},
      {[] { KROChamferTool t(1.0, 1.0, nullptr); }, "KROGeoOpInError:GeoOpInNull"},
      {[&] {
         const KROChamferTool t(1.0, 1.0, 3);
         delete CreateConnect(g.f, floor, 1, wall, 0, &t, 1);
       },
       "KROGeoOpInError:GeoOpInOrientation"},
      {[&] {
         const KROChamferTool t(1.0, 1.0, foreign);
         delete CreateConnect(g.f, floor, 1, wall, -1, &t, 1);
       },
       "KROGeoOpInError:GeoObInForeign"},
      {[&] {
         const KROChamferTool t(1.0, 1.0, 3);
         std::unique_ptr<KROConnect> c(CreateConnect(g.f, floor, 1, wall, -1, &t, 1));
         c->SetStartPoints({{1.0, 1.0, 1.0, 1.0}});
       },
       "KROGeoOpInError:GeoOpInStartPoint"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kro_test_support::RaisedError(c.call), c.error);
    EXPECT_EQ(g.f->GetNbObjects(), before) << c.error;
  }
}

// Parallel supports meet nowhere: no chamfer. Distances too large for the
// limits leave no section inside them.
TEST(ChamferTool, NoSection) {
  Factory g;
  KROSurface* floor = g.f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  KROSurface* roof = g.f->CreatePlane(KROMathPoint(0, 0, 4), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  const KROChamferTool tool(1.0, 1.0, 3);
  std::unique_ptr<KROConnect> parallel(CreateConnect(g.f, floor, 1, roof, -1, &tool));
  EXPECT_EQ(parallel->GetNumberOfSolutions(), 0);
  KROSurface *a, *b;
  Wedge(g.f, 90.0, a, b);
  const KROChamferTool wide(30.0, 4.0, 3);
  std::unique_ptr<KROConnect> far(CreateConnect(g.f, a, 1, b, -1, &wide, 1));
  for (int k = 0; k < 2; ++k) far->SetLimits(k, KROSurLimits(0.0, 10.0, 0.0, 20.0));
  far->Run();
  EXPECT_EQ(far->GetNumberOfSolutions(), 0);
}

// A cylinder of radius 5 about z and a sphere of radius 6 about the origin
// (both normals turning): the chamfer's Jacobian, each unknown moving only
// its own point, is the central differences of its values, for both kinds
// and both orders of the supports; with the guide point off the sphere's
// limits both refuse.
TEST(ChamferFunction, JacobianIsTheDifferencesOfItsValues) {
  Factory g;
  KROSurface* cylinder = g.f->CreateCylinder(KROMathAxis(), 5.0, -10.0, 10.0, 0.0, KRO2PI);
  KROSurface* sphere = g.f->CreateSphere(KROMathAxis(), 6.0);
  const double z = std::sqrt(11.0), a = 0.4;
  const KROMathPoint guide(5.0 * std::cos(a), 5.0 * std::sin(a), z);
  for (bool swapped : {false, true}) {
    KROSurface* s[2] = {swapped ? sphere : cylinder, swapped ? cylinder : sphere};
    double x[8];
    for (int k = 0; k < 2; ++k) {
      KROSurParam at;
      ASSERT_EQ(s[k]->GetParamOfPoint(guide, at), 1);
      // The contacts a little off the guide point, the guide points a
      // little off the common circle.
      x[2 * k] = at.GetU() + 0.05 * (k + 1);
      x[2 * k + 1] = at.GetV() - 0.03 * (k + 1);
      x[4 + 2 * k] = at.GetU() + 0.001 * (k + 1);
      x[4 + 2 * k + 1] = at.GetV() + 0.002;
    }
    for (int kind : {3, 4}) {
      const kro_platform::KROChamferFunction fn(s[0], 1, s[1], -1, 2.0, kind == 3 ? 3.0 : 30.0, kind);
      double own[56], differences[56];
      ASSERT_TRUE(fn.Jacobian(x, own)) << swapped << kind;
      ASSERT_TRUE(fn.KROContinuationFunction::Jacobian(x, differences)) << swapped << kind;
      for (int k = 0; k < 56; ++k) EXPECT_DOUBLE_EQ(own[k], differences[k]) << swapped << kind << " entry " << k;
      double off[8];
      std::copy(x, x + 8, off);
      off[swapped ? 5 : 7] = 100.0;  // the guide point beyond the sphere's pole
      EXPECT_FALSE(fn.Jacobian(off, own));
      EXPECT_FALSE(fn.KROContinuationFunction::Jacobian(off, differences));
    }
  }
}

}  // namespace
