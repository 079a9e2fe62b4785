// The constant ball between two planes meeting along the x axis: closed
// forms of the wedge (axis on the bisector at r / sin(a/2), contact lines at
// r / tan(a/2) from the edge).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "KROConnectFunctions.h"
#include "KROConnectTool.h"
#include "KROGeoFactory.h"
#include "KROGeomAlgosErrors.h"
#include "KROMathConstants.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROPlane.h"

using namespace kro_platform;

namespace {

struct Factory {
  Factory() : f(PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001)) {}
  ~Factory() { PLXCloseRootContainer(f); }
  KROGeoFactory* f;
};

struct WedgeCase {
  double angleDegrees;
  double axisDistance;  // closed forms for r = 2
  double contactDistance;
  bool swapped;
};

class WedgeTest : public ::testing::TestWithParam<WedgeCase> {
 protected:
  Factory g;
};

// Plane A is z = 0 (u along x, v along y, normal +z); plane B holds the x
// axis and (0, cos a, sin a) (normal (0, -sin a, cos a)). The wedge between
// them is reached along +z from A and along -normal from B.
TEST_P(WedgeTest, BallRollsOnTheBisector) {
  const WedgeCase c = GetParam();
  const double r = 2.0, len = 10.0, a = c.angleDegrees * KROPI / 180.0;
  const double tol = 1e-4;  // a tenth of the resolution
  KROSurface* planeA = g.f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  KROSurface* planeB =
      g.f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, std::cos(a), std::sin(a)));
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

INSTANTIATE_TEST_SUITE_P(Angles, WedgeTest,
                         ::testing::Values(WedgeCase{90.0, 2.828427, 2.0, false}, WedgeCase{90.0, 2.828427, 2.0, true},
                                           WedgeCase{45.0, 5.226252, 4.828427, false},
                                           WedgeCase{45.0, 5.226252, 4.828427, true}));

TEST(ConnectTool, BadInputRaisesAndMakesNothing) {
  Factory g;
  KROSurface* p = g.f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1));
  KROSurface* q = g.f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 1, 0));
  const int count = g.f->GetNbObjects();
  const KROConstantFilletTool ball(2.0), none(0.0);
  const std::vector<std::function<void()>> cases = {
      [] { KROConstantFilletTool t(-1.0); },
      [] { KROConstantFilletTool t(std::nan("")); },
      [&] { delete KROCreateConnectFunction(ball, nullptr, 1, q, 1); },
      [&] { delete KROCreateConnectFunction(ball, p, 0, q, 1); },
      [&] { delete KROCreateConnectFunction(ball, p, 1, q, 2); },
      [&] { delete KROCreateConnectFunction(none, p, 1, q, 1); },
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_THROW(cases[i](), KROErrorThrow) << "case " << i;
    EXPECT_EQ(g.f->GetNbObjects(), count) << "case " << i;
  }
}

}  // namespace
