// The constant ball between two planes meeting along the x axis: closed
// forms of the wedge (axis on the bisector at r / sin(a/2), contact lines at
// r / tan(a/2) from the edge).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "KROConnect.h"
#include "KROConnectTestSupport.h"
#include "KROConnectFunctions.h"
#include "KROConnectTool.h"
#include "KROGeoFactory.h"
#include "KROGeomAlgosErrors.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROMathDirection.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROPlane.h"
#include "KROSphere.h"
#include "KROSurParam.h"
#include "KROSurLimits.h"

using namespace kro_platform;

using namespace kro_connect_test;

namespace {

struct WedgeCase {
  double angleDegrees;
  double axisDistance;  // closed forms for r = 2
  double contactDistance;
  bool swapped;
};

using WedgeTest = FactoryTest<WedgeCase>;

// The wedge of planes A (z = 0) and B at the case's angle about the x axis.
TEST_P(WedgeTest, BallRollsOnTheBisector) {
  const WedgeCase c = GetParam();
  const double r = 2.0, len = 10.0, a = c.angleDegrees * KROPI / 180.0;
  const double tol = 1e-4;  // a tenth of the resolution
  KROSurface *planeA, *planeB;
  Wedge(g.f, c.angleDegrees, planeA, planeB);
  const KROSurface* s1 = c.swapped ? planeB : planeA;
  const KROSurface* s2 = c.swapped ? planeA : planeB;
  const int o1 = c.swapped ? -1 : 1, o2 = -o1;
  KROConstantFilletTool tool(r);
  EXPECT_EQ(tool.GetType(), 1);
  EXPECT_EQ(tool.GetRadius(), r);
  std::unique_ptr<KROContinuationFunction> fn(KROCreateConnectFunction(tool, s1, o1, s2, o2));
  ASSERT_NE(fn, nullptr);
  const auto* ball = static_cast<const KROConstantFilletFunction*>(fn.get());

  KROContinuationEngine engine(*fn);
  const double low[4] = {0.0, -100.0, -100.0, -100.0}, high[4] = {len, 100.0, 100.0, 100.0};
  engine.SetBounds(low, high);
  // A rough start: the right contacts, off by a fifth.
  std::vector<double> x = {0.0, 1.2 * c.contactDistance, 0.0, 0.8 * c.contactDistance};
  ASSERT_TRUE(engine.Correct(x));
  const std::vector<double> along = {1.0, 0.0, 1.0, 0.0};
  const KROContinuationBranch b = engine.Trace(x, 1, &along);
  EXPECT_EQ(b.end, KROContinuationBoxExit);
  ASSERT_GE(b.points.size(), 2u);
  EXPECT_NEAR(b.points.back().x[0], len, tol);
  EXPECT_NEAR(b.GetLength(), len, tol);
  for (const KROContinuationPoint& p : b.points) {
    double centre[3], contact[2][3], other[3];
    ASSERT_TRUE(ball->Centre(0, p.x.data(), centre, contact[0]));
    ASSERT_TRUE(ball->Centre(1, p.x.data(), other, contact[1]));
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(centre[k], other[k], tol);
    // On the bisector, at the closed-form distance from the edge.
    EXPECT_NEAR(centre[1], c.axisDistance * std::cos(a / 2.0), tol);
    EXPECT_NEAR(centre[2], c.axisDistance * std::sin(a / 2.0), tol);
    // Both contact lines at the closed-form distance from the edge, facing
    // the centre across the section plane.
    for (int i = 0; i < 2; ++i) {
      EXPECT_NEAR(std::hypot(contact[i][1], contact[i][2]), c.contactDistance, tol);
      EXPECT_NEAR(contact[i][0], centre[0], tol);
    }
    EXPECT_NEAR(p.x[1], c.contactDistance, tol);
    EXPECT_NEAR(p.x[3], c.contactDistance, tol);
  }
}

// The solver answers the same wedge exactly: one solution, the contact
// segments over the whole length, the centre on the bisector.
TEST_P(WedgeTest, ConnectAnswersTheWedgeExactly) {
  const WedgeCase c = GetParam();
  const double r = 2.0, len = 10.0, a = c.angleDegrees * KROPI / 180.0;
  const double tol = 1e-9;
  KROSurface *planeA, *planeB;
  Wedge(g.f, c.angleDegrees, planeA, planeB);
  KROSurface* s1 = c.swapped ? planeB : planeA;
  KROSurface* s2 = c.swapped ? planeA : planeB;
  const int o1 = c.swapped ? -1 : 1, o2 = -o1;
  const int count = g.f->GetNbObjects();
  const KROConstantFilletTool tool(r);
  std::unique_ptr<KROConnect> connect(CreateConnect(g.f, s1, o1, s2, o2, &tool, 1));
  const KROSurLimits strip(0.0, len, 0.0, 20.0);
  connect->SetLimits(0, strip);
  connect->SetLimits(1, strip);
  connect->Run();
  ASSERT_EQ(connect->GetNumberOfSolutions(), 1);
  const std::vector<std::vector<double>>& pts = connect->GetSolutionPoints(0);
  ASSERT_EQ(pts.size(), 2u);
  EXPECT_NEAR(std::fabs(pts.back()[0] - pts.front()[0]), len, tol);
  for (const std::vector<double>& x : pts) {
    EXPECT_NEAR(x[0], x[2], tol);
    EXPECT_NEAR(x[1], c.contactDistance, 1e-6);
    EXPECT_NEAR(x[3], c.contactDistance, 1e-6);
    const KROMathPoint centre = connect->GetCentre(x);
    EXPECT_NEAR(centre.GetY(), c.axisDistance * std::cos(a / 2.0), 1e-6);
    EXPECT_NEAR(centre.GetZ(), c.axisDistance * std::sin(a / 2.0), 1e-6);
  }
  // Limits that stop short of the contact lines: no ball fits.
  connect->SetLimits(1, KROSurLimits(0.0, len, 0.0, 0.5 * c.contactDistance));
  connect->Run();
  EXPECT_EQ(connect->GetNumberOfSolutions(), 0);
  // The run is repeatable.
  connect->SetLimits(1, strip);
  connect->Run();
  EXPECT_EQ(connect->GetNumberOfSolutions(), 1);
  connect.reset();
  EXPECT_EQ(g.f->GetNbObjects(), count);
}

INSTANTIATE_TEST_SUITE_P(Angles, WedgeTest,
                         ::testing::Values(WedgeCase{90.0, 2.828427, 2.0, false}, WedgeCase{90.0, 2.828427, 2.0, true},
                                           WedgeCase{45.0, 5.226252, 4.828427, false},
                                           WedgeCase{45.0, 5.226252, 4.828427, true}));

TEST(ConnectTool, BadInputRaisesAndMakesNothing) {
  Factory g;
  KROSurface* p = g.f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1));
  KROSurface* q = g.f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 1, 0));
  Factory other;
  KROSurface* foreign = other.f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 1, 0));
  const int count = g.f->GetNbObjects();
  const KROConstantFilletTool ball(2.0), none(0.0);
  std::vector<std::function<void()>> cases = {
      [] { KROConstantFilletTool t(-1.0); },
      [] { KROConstantFilletTool t(std::nan("")); },
      [&] { delete KROCreateConnectFunction(ball, nullptr, 1, q, 1); },
      [&] { delete KROCreateConnectFunction(ball, p, 0, q, 1); },
      [&] { delete KROCreateConnectFunction(ball, p, 1, q, 2); },
      [&] { delete KROCreateConnectFunction(none, p, 1, q, 1); },
  };
  const std::vector<std::function<void()>> connects = {
      [&] { delete CreateConnect(g.f, p, 1, q, 1, nullptr); },
      [&] { delete CreateConnect(g.f, p, 1, nullptr, 1, &ball); },
      [&] { delete CreateConnect(g.f, p, 1, q, 0, &ball); },
      [&] { delete CreateConnect(g.f, p, 1, q, 1, &none); },
      [&] { delete CreateConnect(nullptr, p, 1, q, 1, &ball); },
      [&] {
        std::unique_ptr<KROConnect> c(CreateConnect(g.f, p, 1, q, 1, &ball, 1));
        c->SetLimits(2, KROSurLimits(0, 1, 0, 1));
      },
      [&] {
        std::unique_ptr<KROConnect> c(CreateConnect(g.f, p, 1, q, 1, &ball, 1));
        c->GetNumberOfSolutions();
      },
      // A support of another factory, either one.
      [&] { delete CreateConnect(g.f, p, 1, foreign, 1, &ball); },
      [&] { delete CreateConnect(g.f, foreign, 1, q, 1, &ball); },
      // Empty limits, start points that are not four numbers, a support
      // order other than (0, 1), a singular point with a NaN.
      [&] {
        std::unique_ptr<KROConnect> c(CreateConnect(g.f, p, 1, q, 1, &ball, 1));
        c->SetLimits(0, KROSurLimits());
      },
      [&] {
        std::unique_ptr<KROConnect> c(CreateConnect(g.f, p, 1, q, 1, &ball, 1));
        c->SetStartPoints({{0.0, 2.0, 0.0, std::nan("")}});
      },
      [&] {
        std::unique_ptr<KROConnect> c(CreateConnect(g.f, p, 1, q, 1, &ball, 1));
        c->SetStartPoints({{0.0, 2.0, 0.0}});
      },
      [&] {
        std::unique_ptr<KROConnect> c(CreateConnect(g.f, p, 1, q, 1, &ball, 1));
        c->SetSupportOrder({1, 1});
      },
      [&] {
        std::unique_ptr<KROConnect> c(CreateConnect(g.f, p, 1, q, 1, &ball, 1));
        c->SetSingularPoints({{std::nan(""), 0.0, 0.0, 0.0}});
      },
  };
  cases.insert(cases.end(), connects.begin(), connects.end());
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_THROW(cases[i](), KROErrorThrow) << "case " << i;
    EXPECT_EQ(g.f->GetNbObjects(), count) << "case " << i;
  }
}

// Parallel planes, the ball between them or not: no section.
TEST(ConnectTool, ParallelPlanesHaveNoSection) {
  Factory g;
  KROSurface* floor = g.f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  KROSurface* roof = g.f->CreatePlane(KROMathPoint(0, 0, 4), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  const KROConstantFilletTool tool(2.0);
  for (int o : {1, -1}) {
    std::unique_ptr<KROConnect> c(CreateConnect(g.f, floor, 1, roof, o, &tool));
    EXPECT_EQ(c->GetNumberOfSolutions(), 0) << o;
  }
}

struct SphereCase {
  bool outside;
  double centreRho, contactZ, contactRho;  // closed forms for R = 5, r = 1
};

using SphereOnPlaneTest = FactoryTest<SphereCase>;

// Plane z = 0 and a sphere of radius 5 about the origin, r = 1: the centre
// runs on the circle z = 1 at distance 5 +- 1 from the sphere's centre, the
// sphere contact on z = 5 / (5 +- 1). Checks the equations' curved terms:
// the analytic Jacobian against differences of the values, the trace
// closing on its start.
TEST_P(SphereOnPlaneTest, BallRollsAroundTheSphere) {
  const SphereCase c = GetParam();
  const double r = 1.0, tol = 1e-4;
  KROSurface* plane = g.f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  KROSurface* sphere = g.f->CreateSphere(KROMathAxis(), 5.0);
  const double phi = 0.3;
  KROSurParam onSphere;
  const KROMathPoint guess(c.contactRho * std::cos(phi), c.contactRho * std::sin(phi), 1.1 * c.contactZ);
  ASSERT_EQ(sphere->GetParamOfPoint(guess, onSphere), 1);
  KROMathDirection n;
  ASSERT_EQ(sphere->EvaluateNormal(onSphere.GetU(), onSphere.GetV(), n), 1);
  const double outward = n * (guess - KROMathPoint(0, 0, 0)) > 0.0 ? 1.0 : -1.0;
  const int o2 = static_cast<int>(c.outside ? outward : -outward);
  const KROConstantFilletTool tool(r);
  std::unique_ptr<KROContinuationFunction> fn(KROCreateConnectFunction(tool, plane, 1, sphere, o2));
  const auto* ball = static_cast<const KROConstantFilletFunction*>(fn.get());
  KROContinuationEngine engine(*fn);
  std::vector<double> x = {0.9 * c.centreRho * std::cos(phi), 0.9 * c.centreRho * std::sin(phi), onSphere.GetU(),
                           onSphere.GetV()};
  ASSERT_TRUE(engine.Correct(x));

  double exact[12], differences[12];
  ASSERT_TRUE(fn->Jacobian(x.data(), exact));
  ASSERT_TRUE(fn->KROContinuationFunction::Jacobian(x.data(), differences));
  for (int k = 0; k < 12; ++k) EXPECT_NEAR(exact[k], differences[k], 1e-5) << "entry " << k;

  const KROContinuationBranch b = engine.Trace(x, 1);
  EXPECT_EQ(b.end, KROContinuationClosed);
  EXPECT_NEAR(b.GetLength(), KRO2PI * c.centreRho, 1e-3);
  for (const KROContinuationPoint& p : b.points) {
    double centre[3], contact[3], plain[3];
    ASSERT_TRUE(ball->Centre(1, p.x.data(), centre, contact));
    ASSERT_TRUE(ball->Centre(0, p.x.data(), plain));
    EXPECT_NEAR(std::hypot(centre[0], centre[1]), c.centreRho, tol);
    EXPECT_NEAR(centre[2], r, tol);
    EXPECT_NEAR(std::hypot(contact[0], contact[1]), c.contactRho, tol);
    EXPECT_NEAR(contact[2], c.contactZ, tol);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(centre[k], plain[k], tol);
  }
}

INSTANTIATE_TEST_SUITE_P(Sides, SphereOnPlaneTest,
                         ::testing::Values(SphereCase{true, 5.916080, 5.0 / 6.0, 4.930066},
                                           SphereCase{false, 3.872983, 1.25, 4.841229}));

}  // namespace
