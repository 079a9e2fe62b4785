// The radius law of a variable fillet: on B's edge E (x = 10, y = 20,
// length 30) radii 1 and 3 at its ends give the radius 1 + 2 s at the
// normalised arc length s (2 and 0.5 at mid-edge); a point given on an edge
// run against the chain; one point, duplicates; null radii; the seamed
// cylinder's closed top rim (two half circles, radius 5).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "KROBody.h"
#include "KROCurve.h"
#include "KROEdge.h"
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROLaw.h"
#include "KROMassProperties1D.h"
#include "KROMathConstants.h"
#include "KROPoint.h"
#include "KROSolidFixtures.h"
#include "KROTopologicalUtilities.h"
#include "KROVariableFilletLaw.h"
#include "KROVertex.h"

namespace {

constexpr double kClose = 1.0e-6;
// The spine of a curved chain is a cubic interpolation of its edges' ends
// and middles with their tangents: through quarter circles it stays within
// this ratio of the chain (it runs 1.7% inside a circle of radius 5).
constexpr double kSpineLength = 3.0e-2;

int Raised(const std::function<void()>& call) {
  try {
    call();
  } catch (const KROErrorThrow& x) {
    return x.Get()->GetNumber();
  }
  return -1;
}

class VariableFilletLaw : public ::testing::Test {
 protected:
  void SetUp() override {
    f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    b = kro_test::BuildCuboid(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), KROMathPoint(0, 20, 0),
                              KROMathPoint(0, 0, 30));
    for (KROEdge* edge : b.edges) {
      KROVertex *v0 = nullptr, *v1 = nullptr;
      edge->GetVertices(&v0, &v1);
      const KROMathPoint p = v0->GetPoint()->GetMathPoint(), q = v1->GetPoint()->GetMathPoint();
      if (p.GetX() == 10 && q.GetX() == 10 && p.GetY() == 20 && q.GetY() == 20) {
        e = edge;
        // The height of the edge's start.
        startZ = p.GetZ();
      }
    }
    chain.Append(e);
  }
  void TearDown() override { PLXCloseRootContainer(f); }

  // A law on E (orientation +1 unless given) through the points (ratio,
  // radius), no direction.
  std::unique_ptr<KROVariableFilletLaw> OnE(std::vector<std::pair<double, double>> points, long orientation = 1) {
    std::vector<long> edges(points.size(), 0), flags(points.size(), 0);
    std::vector<double> ratios, radii, directions(points.size(), 0.0);
    for (const auto& p : points) {
      ratios.push_back(p.first);
      radii.push_back(p.second);
    }
    return std::unique_ptr<KROVariableFilletLaw>(new KROVariableFilletLaw(
        f, 1, chain, &orientation, 0, static_cast<long>(points.size()), edges.data(), ratios.data(), radii.data(),
        flags.data(), directions.data()));
  }

  KROGeoFactory* f = nullptr;
  kro_test::Solid b;
  KROEdge* e = nullptr;
  double startZ = 0.0;
  KROListPtrKROEdge chain;
};

TEST_F(VariableFilletLaw, StraightEdgeLinearRadius) {
  ASSERT_NE(e, nullptr);
  const int before = f->GetNbObjects();
  {
    std::unique_ptr<KROVariableFilletLaw> law = OnE({{0.0, 1.0}, {1.0, 3.0}});
    ASSERT_TRUE(law->IsValid());
    EXPECT_EQ(law->GetNumberOfCleanedCurves(), 1);
    EXPECT_EQ(law->GetOneCleanedCurveIndex(0), 0);
    long orientation = 0;
    KROCurve* spine = law->GetOneCleanedCurve(3, orientation);
    ASSERT_NE(spine, nullptr);
    EXPECT_EQ(orientation, 1);
    EXPECT_NEAR(law->GetEdgeLength(0), 30.0, kClose);
    EXPECT_NEAR(law->GetCumulatedLength(1), 30.0, kClose);
    EXPECT_NEAR(law->GetParamAtEdgeStart(0).GetParam(), 0.0, kClose);
    EXPECT_NEAR(law->GetParamAtEdgeStart(1).GetParam(), 30.0, kClose);
    KROLaw* mapping = law->GetOneMappingLaw(0);
    KROLaw* radius = law->GetRadiusLaw();
    for (double u : {0.0, 7.5, 15.0, 30.0}) {
      // The spine runs along E from its start at the arc length u.
      KROMathPoint p;
      spine->Evaluate(u, &p);
      EXPECT_NEAR(p.GetX(), 10.0, kClose);
      EXPECT_NEAR(p.GetY(), 20.0, kClose);
      EXPECT_NEAR(std::fabs(p.GetZ() - startZ), u, kClose);
      const double s = mapping->Evaluate(u);
      EXPECT_NEAR(s, u / 30.0, kClose);
      EXPECT_NEAR(radius->Evaluate(s), 1.0 + 2.0 * s, kClose);
    }
  }
  // The law removed what it made.
  EXPECT_EQ(f->GetNbObjects(), before);
}

TEST_F(VariableFilletLaw, PointsAlongTheChain) {
  // A ratio on an edge run against the chain: 0.25 lies at three quarters.
  std::unique_ptr<KROVariableFilletLaw> against = OnE({{0.25, 3.0}, {1.0, 1.0}}, 0);
  EXPECT_NEAR(against->GetRadiusLaw()->Evaluate(0.75), 3.0, kClose);
  EXPECT_NEAR(against->GetRadiusLaw()->Evaluate(0.0), 1.0, kClose);
  // One point anywhere: the same radius all along.
  std::unique_ptr<KROVariableFilletLaw> one = OnE({{0.4, 2.5}});
  for (double s : {0.0, 0.3, 1.0}) EXPECT_NEAR(one->GetRadiusLaw()->Evaluate(s), 2.5, kClose);
  // Two points at one position count once: the first in position order.
  std::unique_ptr<KROVariableFilletLaw> twice = OnE({{0.0, 1.0}, {0.5, 2.0}, {0.5, 9.0}, {1.0, 3.0}});
  EXPECT_NEAR(twice->GetRadiusLaw()->Evaluate(0.5), 2.0, kClose);
  // A point on no edge of the chain is left out.
  long orientation = 1, edges[2] = {0, -1}, flags[2] = {0, 0};
  double ratios[2] = {0.5, 0.5}, radii[2] = {2.0, 7.0}, directions[2] = {0.0, 0.0};
  KROVariableFilletLaw outside(f, 1, chain, &orientation, 0, 2, edges, ratios, radii, flags, directions);
  EXPECT_NEAR(outside.GetRadiusLaw()->Evaluate(0.9), 2.0, kClose);
}

TEST_F(VariableFilletLaw, DirectionsOfThePoints) {
  // Points (0, 1), (0.5, 2), (1, 3) on E; slope 0 given at the middle and
  // at the start.
  long orientation = 1, edges[3] = {0, 0, 0};
  double ratios[3] = {0.0, 0.5, 1.0}, radii[3] = {1.0, 2.0, 3.0}, directions[3] = {0.0, 0.0, 0.0};
  struct Row {
    long flags[3];
    double slopeStart, slopeMiddle;
  };
  // Without a flag the three points lie on a line of slope 2.
  const Row rows[] = {{{0, 0, 0}, 2.0, 2.0}, {{0, 1, 0}, -1.0, 0.0}, {{1, 0, 0}, 0.0, -1.0}};
  for (const Row& row : rows) {
    KROVariableFilletLaw law(f, 1, chain, &orientation, 0, 3, edges, ratios, radii, row.flags, directions);
    double d0 = 0.0, dm = 0.0;
    law.GetRadiusLaw()->Evaluate(0.0, &d0);
    law.GetRadiusLaw()->Evaluate(0.5, &dm);
    if (row.slopeStart >= 0.0) EXPECT_NEAR(d0, row.slopeStart, kClose);
    if (row.slopeMiddle >= 0.0) EXPECT_NEAR(dm, row.slopeMiddle, kClose);
    EXPECT_NEAR(law.GetRadiusLaw()->Evaluate(0.5), 2.0, kClose);
  }
}

TEST_F(VariableFilletLaw, NullRadii) {
  // An end radius 0 is valid; the law then runs from 0 at that end.
  std::unique_ptr<KROVariableFilletLaw> pointed = OnE({{0.0, 0.0}, {1.0, 2.0}});
  ASSERT_TRUE(pointed->IsValid());
  EXPECT_NEAR(pointed->GetRadiusLaw()->Evaluate(0.0), 0.0, kClose);
  EXPECT_NEAR(pointed->GetRadiusLaw()->Evaluate(1.0), 2.0, kClose);
  // All null, or null inside: every query refuses.
  const int before = f->GetNbObjects();
  for (auto points : {std::vector<std::pair<double, double>>{{0.0, 0.0}, {1.0, 0.0}},
                      std::vector<std::pair<double, double>>{{0.0, 2.0}, {0.5, 0.0}, {1.0, 2.0}}}) {
    std::unique_ptr<KROVariableFilletLaw> law = OnE(points);
    EXPECT_FALSE(law->IsValid());
    EXPECT_EQ(Raised([&] { law->GetNumberOfCleanedCurves(); }), 26);
    EXPECT_EQ(Raised([&] { law->GetOneMappingLaw(0); }), 26);
    EXPECT_EQ(Raised([&] { law->GetRadiusLaw(); }), 26);
  }
  EXPECT_EQ(f->GetNbObjects(), before);
  // The empty law is invalid.
  KROVariableFilletLaw empty;
  EXPECT_EQ(Raised([&] { empty.GetRadiusLaw(); }), 26);
}

TEST_F(VariableFilletLaw, ClosedRimOfTwoHalfCircles) {
  kro_test::Solid c = kro_test::BuildSeamedCylinder(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), 5.0);
  KROListPtrKROCell cells;
  cells.Append(c.edges[2]);
  cells.Append(c.edges[3]);
  KRORawCollint ori;
  ComputeEdgeOrientationsInChain(cells, ori);
  ASSERT_EQ(ori.Size(), 2);
  KROListPtrKROEdge rim;
  rim.Append(c.edges[2]);
  rim.Append(c.edges[3]);
  long orientations[2] = {ori[1], ori[2]};
  // One point at the start of the first arc: copied one turn on; null
  // radii do not make a closed chain invalid.
  long edges[1] = {0}, flags[1] = {0};
  double ratios[1] = {orientations[0] < 1 ? 1.0 : 0.0}, radii[1] = {2.0}, directions[1] = {0.0};
  KROVariableFilletLaw law(f, 2, rim, orientations, 1, 1, edges, ratios, radii, flags, directions);
  ASSERT_TRUE(law.IsValid());
  const double turn = 2.0 * KROPI * 5.0;
  EXPECT_NEAR(law.GetCumulatedLength(2), turn, kSpineLength * turn);
  // Each half circle turns by 180 degrees: split, two knots each.
  EXPECT_NEAR(law.GetEdgeLength(0), 0.5 * turn, kSpineLength * turn);
  long orientation = 0;
  KROCurve* spine = law.GetOneCleanedCurve(0, orientation);
  KROLaw* mapping = law.GetOneMappingLaw(0);
  const double end = law.GetParamAtEdgeStart(2).GetParam();
  EXPECT_NEAR(mapping->Evaluate(0.0), 0.0, kClose);
  EXPECT_NEAR(mapping->Evaluate(end), 1.0, kClose);
  EXPECT_NEAR(mapping->Evaluate(law.GetParamAtEdgeStart(1).GetParam()), law.GetCumulatedLength(1) / law.GetCumulatedLength(2),
              kClose);
  // The spine stays on the rim (radius 5 at z = 10) and closes.
  for (double t : {0.0, 0.3 * end, 0.7 * end, end}) {
    KROMathPoint p;
    spine->Evaluate(t, &p);
    EXPECT_NEAR(std::hypot(p.GetX(), p.GetY()), 5.0, kSpineLength * 5.0);
    EXPECT_NEAR(p.GetZ(), 10.0, kClose);
  }
  for (double s : {0.0, 0.5, 1.0}) EXPECT_NEAR(law.GetRadiusLaw()->Evaluate(s), 2.0, kClose);
}

}  // namespace
