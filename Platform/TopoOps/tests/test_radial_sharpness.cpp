// Radial sort of curves about a point and sharpness of edges.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "KROCubeFixture.h"
#include "KROEdge.h"
#include "KROSolidFixtures.h"
#include "KROError.h"
#include "KROMathConstants.h"
#include "KROPCircle.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KRORadialSortOperator.h"
#include "KROTopSharpness.h"

namespace {

class RadialSharpnessTest : public ::testing::Test {
 protected:
  void SetUp() override { f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001); }
  void TearDown() override { PLXCloseRootContainer(f); }
  // The prism of the L profile (x, z): (0,0) (2,0) (2,1) (1,1) (1,2) (0,2),
  // y from 0 to 1; faces 0 and 1 its ends, face 2 + i its side from
  // profile point i.
  kro_test::Solid LPrism() {
    const double profile[6][2] = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
    std::vector<KROMathPoint> points;
    for (double y : {0.0, 1.0})
      for (const auto& p : profile) points.push_back(KROMathPoint(p[0], y, p[1]));
    std::vector<std::vector<int>> faces = {{0, 1, 2, 3, 4, 5}, {11, 10, 9, 8, 7, 6}};
    for (int i = 0; i < 6; ++i) faces.push_back({i, i + 6, (i + 1) % 6 + 6, (i + 1) % 6});
    return kro_test::BuildPolyhedron(f, points, faces);
  }
  KROGeoFactory* f = nullptr;
};

TEST_F(RadialSharpnessTest, CurvesAboutAPointInAngularOrder) {
  KROPlane* plane = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  auto line = [&](double x, double y) { return f->CreatePLine(KROSurParam(0, 0), KROSurParam(x, y), plane); };
  KRORadialSortOperator sort(plane);
  // Keys 1..5: directions at 90, 0, 200 degrees, a line arriving from 300
  // degrees run backwards, and a circle leaving along 0 degrees curving left
  // (after the straight line at 0 degrees).
  sort.AppendEdge(line(0, 1), 1, 0.0, 1);
  sort.AppendEdge(line(1, 0), 1, 0.0, 2);
  sort.AppendEdge(line(std::cos(200 * KROPI / 180), std::sin(200 * KROPI / 180)), 1, 0.0, 3);
  KROPLine* arriving = f->CreatePLine(KROSurParam(std::cos(300 * KROPI / 180), std::sin(300 * KROPI / 180)),
                                      KROSurParam(0, 0), plane);
  sort.AppendEdge(arriving, -1, arriving->GetEndParam().GetParam(), 4);
  KROPCircle* circle = f->CreatePCircle(1.0, KROSurParam(0, 1), -KROPI / 2, KROPI, plane);
  sort.AppendEdge(circle, 1, circle->GetStartParam().GetParam(), 5);
  ASSERT_EQ(sort.Run(), 1);
  EXPECT_EQ(sort.GetSortedKeys(), (std::vector<int32_t>{2, 5, 1, 3, 4}));
  EXPECT_EQ(sort.Next(2), 5);
  EXPECT_EQ(sort.Next(4), 2);
  sort.SetCCW(-1);
  EXPECT_EQ(sort.Next(2), 4);
  EXPECT_ANY_THROW(sort.Next(9));
  KRORadialSortOperator empty(plane);
  EXPECT_EQ(empty.Run(), 0);
}

TEST_F(RadialSharpnessTest, EdgesOfABox) {
  kro_fixtures::Cube c = kro_fixtures::BuildCube(f);
  const kro_fixtures::CubeTable& t = kro_fixtures::GetCubeTable();
  for (int e = 0; e < 12; ++e) {
    KROTopSharpness s;
    int16_t o = 0;
    ASSERT_EQ(KROEvalGlobalSharpness(c.edges[e], c.faces[t.edgeFaces[e][0]], c.faces[t.edgeFaces[e][1]], s, &o), 1);
    EXPECT_EQ(s.sharpness, 1) << e;
    EXPECT_EQ(s.convexity, 1) << e;  // every edge of a box is convex
    EXPECT_EQ(o, 1);
    // From the other face: the same.
    KROEvalGlobalSharpness(c.edges[e], c.faces[t.edgeFaces[e][1]], c.faces[t.edgeFaces[e][0]], s);
    EXPECT_EQ(s.convexity, 1) << e;
  }
  KROTopSharpness s;
  EXPECT_EQ(KROEvalGlobalSharpness(c.edges[0], c.faces[0], c.faces[5], s), 0);  // not both bounded by E1
}

TEST_F(RadialSharpnessTest, ConcaveEdgeOfAnLShapedPrismAndSmoothEdge) {
  kro_test::Solid l = LPrism();
  struct Case {
    int a, b, convexity;
  } cases[] = {{4, 5, -1}, {3, 4, 1}, {2, 0, 1}};
  for (const Case& k : cases) {
    KROListPtrKROCell common;
    l.faces[k.a]->GetCommonBorderCells(l.faces[k.b], common, 1);
    ASSERT_EQ(common.Size(), 1);
    KROTopSharpness s;
    ASSERT_EQ(KROEvalGlobalSharpness(static_cast<KROEdge*>(common[1]), l.faces[k.a], l.faces[k.b], s), 1);
    EXPECT_EQ(s.sharpness, 1) << k.a << k.b;
    EXPECT_EQ(s.convexity, k.convexity) << k.a << k.b;
  }
  // The two lateral halves of a cylinder meet smoothly; a half and a disc
  // at a convex sharp circle.
  kro_test::Solid cyl = kro_test::BuildCylinder(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 4), 2.0);
  KROListPtrKROCell seams, rims;
  cyl.faces[2]->GetCommonBorderCells(cyl.faces[3], seams, 1);
  cyl.faces[0]->GetCommonBorderCells(cyl.faces[2], rims, 1);
  ASSERT_EQ(seams.Size(), 2);
  ASSERT_EQ(rims.Size(), 1);
  for (int i = 1; i <= 2; ++i) {
    KROTopSharpness s;
    KROEvalGlobalSharpness(static_cast<KROEdge*>(seams[i]), cyl.faces[2], cyl.faces[3], s);
    EXPECT_EQ(s.sharpness, 2);
    EXPECT_EQ(s.convexity, 0);
  }
  KROTopSharpness s;
  KROEvalGlobalSharpness(static_cast<KROEdge*>(rims[1]), cyl.faces[0], cyl.faces[2], s);
  EXPECT_EQ(s.sharpness, 1);
  EXPECT_EQ(s.convexity, 1);
}

// The cylinder's bottom disc lies in its shell turned over (its normal,
// the plane's +z, points into the matter): its loop runs the rim the other
// way about its outward normal. Every rim edge, between either disc and
// either lateral half, is convex whichever face comes first, along the
// edge and at its middle.
TEST_F(RadialSharpnessTest, RimsOfAFaceTurnedOverInItsShell) {
  kro_test::Solid cyl = kro_test::BuildCylinder(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 4), 2.0);
  int rims = 0;
  for (int disc : {0, 1})
    for (int half : {2, 3}) {
      KROListPtrKROCell common;
      cyl.faces[disc]->GetCommonBorderCells(cyl.faces[half], common, 1);
      ASSERT_EQ(common.Size(), 1);
      auto* rim = static_cast<KROEdge*>(common[1]);
      for (bool discFirst : {true, false}) {
        SCOPED_TRACE(::testing::Message() << "disc " << disc << " half " << half << (discFirst ? " disc first" : ""));
        KROFace* a = discFirst ? cyl.faces[disc] : cyl.faces[half];
        KROFace* b = discFirst ? cyl.faces[half] : cyl.faces[disc];
        KROTopSharpness s;
        ASSERT_EQ(KROEvalGlobalSharpness(rim, a, b, s), 1);
        EXPECT_EQ(s.sharpness, 1);
        EXPECT_EQ(s.convexity, 1);
        ASSERT_EQ(KROEvalGlobalSharpness(rim, a, b, s, nullptr, cyl.shell), 1);
        EXPECT_EQ(s.convexity, 1);
        KROCrvParam start, end;
        ASSERT_TRUE(rim->GetVerticesParamsOnEdgeCurve(&start, &end));
        KROTopSharpness at;
        ASSERT_EQ(KROEvalSharpness(rim, a, b, KROCrvParam(0.5 * (start.GetParam() + end.GetParam())), at), 1);
        EXPECT_EQ(at.convexity, 1);
      }
      ++rims;
    }
  EXPECT_EQ(rims, 4);
}

// At single parameters of the edge's curve (ends and inside): a box edge
// is convex, the L-prism's re-entrant edge concave, the seam between the
// cylinder's halves smooth; everywhere along them the same as the edge's
// global sharpness.
TEST_F(RadialSharpnessTest, SharpnessAtParametersAlongEdges) {
  kro_test::Solid l = LPrism();
  kro_test::Solid cyl = kro_test::BuildCylinder(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 4), 2.0);
  kro_fixtures::Cube c = kro_fixtures::BuildCube(f);
  const kro_fixtures::CubeTable& t = kro_fixtures::GetCubeTable();
  struct Case {
    KROFace *a, *b;
    int16_t sharpness, convexity;
  } cases[] = {{c.faces[t.edgeFaces[3][0]], c.faces[t.edgeFaces[3][1]], 1, 1},
               {l.faces[4], l.faces[5], 1, -1},
               {l.faces[3], l.faces[4], 1, 1},
               {cyl.faces[2], cyl.faces[3], 2, 0},
               {cyl.faces[0], cyl.faces[2], 1, 1}};
  for (const Case& k : cases) {
    KROListPtrKROCell common;
    k.a->GetCommonBorderCells(k.b, common, 1);
    ASSERT_GE(common.Size(), 1);
    KROEdge* edge = static_cast<KROEdge*>(common[1]);
    KROCrvParam p0, p1;
    ASSERT_TRUE(edge->GetVerticesParamsOnEdgeCurve(&p0, &p1));
    for (double w : {0.0, 0.3, 0.5, 1.0}) {
      KROTopSharpness s;
      const KROCrvParam at(p0.GetParam() + w * (p1.GetParam() - p0.GetParam()));
      ASSERT_EQ(KROEvalSharpness(edge, k.a, k.b, at, s), 1) << w;
      EXPECT_EQ(s.sharpness, k.sharpness) << w;
      EXPECT_EQ(s.convexity, k.convexity) << w;
    }
    KROTopSharpness global;
    ASSERT_EQ(KROEvalGlobalSharpness(edge, k.a, k.b, global), 1);
    EXPECT_EQ(global.sharpness, k.sharpness);
    EXPECT_EQ(global.convexity, k.convexity);
  }
  KROTopSharpness s;
  EXPECT_EQ(KROEvalSharpness(c.edges[0], c.faces[0], c.faces[5], KROCrvParam(0.5), s), 0);
  EXPECT_EQ(s.sharpness, 0);
  EXPECT_EQ(KROEvalSharpness(nullptr, c.faces[0], c.faces[5], KROCrvParam(0.5), s), 0);
}

// A ball of four faces whose upper and lower halves lie on two equal
// spheres: the equator edges join faces of different surfaces, the point
// at the first face's parameters lying on the second; the ends of each
// arc sit on the seam meridian, where the second surface's parameters
// could be taken at either end of its turn. Each edge is smooth, whichever
// face comes first, at its ends and inside, in place and on a turned axis.
TEST_F(RadialSharpnessTest, EdgesBetweenEqualSurfacesAreSmooth) {
  KROMathVector x, y, z;
  KROMathPoint o;
  kro_test::TurnedTestFrame(x, y, z, o);
  const KROMathAxis turned(o, KROMathDirection(x), KROMathDirection(y), KROMathDirection(z));
  const KROMathAxis plain(KROMathPoint(0, 0, 0), KROMathDirection(1, 0, 0), KROMathDirection(0, 1, 0),
                          KROMathDirection(0, 0, 1));
  for (const KROMathAxis* axis : {&plain, &turned}) {
    kro_test::Solid ball = kro_test::BuildSphere(f, *axis, 3.0);
    int equator = 0;
    for (const auto& [upper, lower] : {std::pair<int, int>{0, 2}, std::pair<int, int>{1, 3}}) {
      KROListPtrKROCell common;
      ball.faces[upper]->GetCommonBorderCells(ball.faces[lower], common, 1);
      ASSERT_EQ(common.Size(), 1);
      auto* edge = static_cast<KROEdge*>(common[1]);
      ASSERT_NE(ball.faces[upper]->GetSurface(), ball.faces[lower]->GetSurface());
      KROCrvParam p0, p1;
      ASSERT_TRUE(edge->GetVerticesParamsOnEdgeCurve(&p0, &p1));
      for (bool upperFirst : {true, false}) {
        SCOPED_TRACE(::testing::Message() << "faces " << upper << ", " << lower << (upperFirst ? " upper first" : "")
                                          << (axis == &turned ? " turned" : ""));
        KROFace* a = upperFirst ? ball.faces[upper] : ball.faces[lower];
        KROFace* b = upperFirst ? ball.faces[lower] : ball.faces[upper];
        KROTopSharpness global;
        ASSERT_EQ(KROEvalGlobalSharpness(edge, a, b, global, nullptr, ball.shell), 1);
        EXPECT_EQ(global.sharpness, 2);
        EXPECT_EQ(global.convexity, 0);
        for (double w : {0.0, 0.25, 0.5, 1.0}) {
          KROTopSharpness at;
          ASSERT_EQ(KROEvalSharpness(edge, a, b, KROCrvParam(p0.GetParam() + w * (p1.GetParam() - p0.GetParam())), at),
                    1)
              << w;
          EXPECT_EQ(at.sharpness, 2) << w;
        }
      }
      ++equator;
    }
    EXPECT_EQ(equator, 2);
  }
}

}  // namespace
