// Lying of wires and points on a skin: the relation of a domain or body to
// a support, and duplicates of the edges of a wire that lie on a shell.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "KROCartesianPoint.h"
#include "KROCircle.h"
#include "KROLine.h"
#include "KROMacroPoint.h"
#include "KROMathAxis.h"
#include "KROPCircle.h"
#include "KROSolidFixtures.h"
#include "KROSurface.h"
#include "KROTopTestRaise.h"
#include "KROTopTestWires.h"
#include "KROTopologicalOperator.h"
#include "KROVertexInVolume.h"

namespace {

class LyingOnTest : public ::testing::Test {
 protected:
  void SetUp() override { f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001); }
  void TearDown() override { PLXCloseRootContainer(f); }

  KROWire* Polyline(const std::vector<KROMathPoint>& points) {
    KROBody* body = nullptr;
    return KROTopTestPolyline(f, body, points);
  }
  // A wire of one edge on the curve over its limits.
  KROWire* CurveWire(KROCurve* curve) {
    KROBody* body = f->CreateBody();
    KROWire* w = body->CreateWire();
    body->AddDomain(w);
    KROEdge* e = body->CreateEdge();
    kro_test::BindEdge(e, kro_test::MakeEdgeGeometry(f, {curve}), kro_test::NewVertex(f, body),
                       kro_test::NewVertex(f, body));
    w->AddCell(e, 1);
    return w;
  }
  // The wire's relation to the skin, asked of its shell and of its body;
  // asking makes nothing.
  void ExpectRelation(KROTopologicalOperator& op, KROWire* w, const kro_test::Solid& skin, int relation) {
    const int before = f->GetNbObjects();
    EXPECT_EQ(op.IsLyingOn(w, skin.shell), relation);
    EXPECT_EQ(op.IsLyingOn(w, skin.body), relation);
    EXPECT_EQ(f->GetNbObjects(), before);
  }
  KROBody* Point(const KROMathPoint& p) {
    KROBody* body = f->CreateBody();
    KROVertexInVolume* points = body->CreateVertexInVolume();
    body->AddDomain(points);
    KROVertex* v = body->CreateVertex();
    v->SetPoint(f->CreateMacroPoint(f->CreateCartesianPoint(p)));
    points->AddCell(v, 1);
    return body;
  }

  KROGeoFactory* f = nullptr;
};

// Wires against the square [0, 10]^2 of the plane z = 0: the relation and
// which edges are duplicated as lying.
TEST_F(LyingOnTest, WiresOnASquareSkin) {
  const double lift = 100 * 0.001;
  struct Case {
    const char* name;
    std::vector<KROMathPoint> points;
    int relation;
    std::vector<bool> lying;  // per edge
  } cases[] = {
      {"on the face", {{2, 2, 0}, {5, 2, 0}, {5, 6, 0}}, 2, {true, true}},
      {"along its boundary", {{0, 0, 0}, {10, 0, 0}}, 2, {true}},
      {"rising off the face", {{2, 2, 0}, {5, 2, 0}, {5, 2, 5}}, 1, {true, false}},
      {"leaving the face in its plane", {{2, 2, 0}, {5, 2, 0}, {15, 2, 0}}, 1, {true, false}},
      {"lifted by 100 resolutions", {{2, 2, lift}, {5, 2, lift}, {5, 6, lift}}, 0, {false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kro_test::Solid square = kro_test::BuildRectangleSkin(f, 0, 0, 10, 10);
    KROWire* w = Polyline(c.points);
    KROTopologicalOperator op(f);
    ExpectRelation(op, w, square, c.relation);
    const int before = f->GetNbObjects();
    KROListPtrKROCell toProject, references, results, supports;
    KRORawColldouble distances;
    const KROTopLyingOnDiagnostic answer =
        op.DuplicateLyingEdges(w, square.shell, toProject, references, results, supports, distances);
    int nLying = 0;
    for (size_t i = 0; i < c.lying.size(); ++i) {
      KROCell* edge = w->GetCell(static_cast<int32_t>(i) + 1);
      if (!c.lying[i]) {
        bool listed = false;
        for (int k = 1; k <= toProject.Size(); ++k) listed = listed || toProject[k] == edge;
        EXPECT_TRUE(listed) << "edge " << i + 1;
        continue;
      }
      ++nLying;
      ASSERT_GE(references.Size(), nLying);
      EXPECT_EQ(references[nLying], edge);
      KROCell* copy = results[nLying];
      ASSERT_TRUE(copy);
      EXPECT_NE(copy, edge);
      EXPECT_EQ(static_cast<KROEdge*>(copy)->GetCurve(), static_cast<KROEdge*>(edge)->GetCurve());
      EXPECT_TRUE(supports[nLying] == square.faces[0] || supports[nLying] == edge ||
                  square.body->HoldsCell(supports[nLying]));
      EXPECT_EQ(distances[nLying], 0.0);
      EXPECT_EQ(op.GetCellSupport(copy), supports[nLying]);
    }
    EXPECT_EQ(answer, nLying ? KROTopLyingOnSome : KROTopLyingOnNone);
    EXPECT_EQ(references.Size(), nLying);
    EXPECT_EQ(results.Size(), nLying);
    EXPECT_EQ(supports.Size(), nLying);
    EXPECT_EQ(distances.Size(), nLying);
    EXPECT_EQ(toProject.Size(), static_cast<int>(c.lying.size()) - nLying);
    if (!nLying) {
      EXPECT_EQ(f->GetNbObjects(), before);
    }
    // Duplicates of consecutive lying edges share their vertex.
    if (nLying == 2) {
      KROVertex* end = nullptr;
      KROVertex* start = nullptr;
      static_cast<KROEdge*>(results[1])->GetVertices(nullptr, &end);
      static_cast<KROEdge*>(results[2])->GetVertices(&start, nullptr);
      EXPECT_EQ(end, start);
    }
  }
}

// Wires running over several faces of the cube [0, 10]^3, asked of its
// shell: each edge lies on its own face (each face's boundary decides for the edges on it, whichever
// face an edge before it was checked on).
TEST_F(LyingOnTest, WiresOverFacesOfACube) {
  struct Case {
    const char* name;
    std::vector<KROMathPoint> points;
    int relation;
  } cases[] = {
      {"floor then wall", {{2, 5, 0}, {10, 5, 0}, {10, 5, 6}, {10, 8, 6}}, 2},
      {"floor, wall and top", {{2, 5, 0}, {10, 5, 0}, {10, 5, 10}, {4, 5, 10}}, 2},
      {"floor, wall, then off the wall", {{2, 5, 0}, {10, 5, 0}, {10, 5, 6}, {13, 5, 6}}, 1},
      {"wall first, then floor", {{10, 8, 6}, {10, 5, 6}, {10, 5, 0}, {2, 5, 0}}, 2},
      {"across the cube's inside", {{2, 5, 0}, {10, 5, 0}, {4, 5, 6}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kro_test::Solid cube = kro_test::BuildCuboid(f, {0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 10});
    KROTopologicalOperator op(f);
    KROWire* w = Polyline(c.points);
    const int before = f->GetNbObjects();
    EXPECT_EQ(op.IsLyingOn(w, cube.shell), c.relation);
    EXPECT_EQ(f->GetNbObjects(), before);
  }
}

// Single curved or straight edges against the square [0, 10]^2 of the plane
// z = 0: an edge lies on it only when all of it does, not just its ends.
TEST_F(LyingOnTest, CurvedEdgesOnASquareSkin) {
  const double s = std::sqrt(0.5);
  // Half circles of radius 3 about (5, 5, 0) from (2, 5, 0) to (8, 5, 0),
  // their second axis giving the plane they turn in.
  auto halfCircle = [&](const KROMathDirection& y, double radius = 3.0, const KROMathPoint& centre = {5, 5, 0}) {
    const KROMathDirection x(-1, 0, 0);
    return static_cast<KROCurve*>(f->CreateCircle(KROMathAxis(centre, x, y, x ^ y), radius, 0.0, KROPI));
  };
  // A shallow arc over the chord (2, 5, 0)-(8, 5, 0) rising 100 resolutions
  // at its middle: radius (9 + h^2) / 2h about a centre h - r below it.
  const double h = 100 * 0.001, r = (9.0 + h * h) / (2.0 * h);
  const double half = std::asin(3.0 / r);
  KROCurve* shallow = f->CreateCircle(
      KROMathAxis(KROMathPoint(5, 5, h - r), KROMathDirection(0, 0, 1), KROMathDirection(1, 0, 0), KROMathDirection(0, 1, 0)),
      r, -half, half);
  struct Case {
    const char* name;
    KROCurve* curve;
    int relation;
  } cases[] = {
      {"half circle standing upright on the face", halfCircle(KROMathDirection(0, 0, 1)), 0},
      {"half circle standing at 45 degrees", halfCircle(KROMathDirection(0, s, s)), 0},
      {"half circle hanging below the face", halfCircle(KROMathDirection(0, 0, -1)), 0},
      {"shallow arc rising 100 resolutions", shallow, 0},
      {"whole circle standing on the face at its ends",
       f->CreateCircle(KROMathAxis(KROMathPoint(5, 5, 3), KROMathDirection(0, 0, -1), KROMathDirection(1, 0, 0),
                                   KROMathDirection(0, 0, -1) ^ KROMathDirection(1, 0, 0)),
                       3.0, 0.0, 2.0 * KROPI),
       0},
      {"half circle lying in the face", halfCircle(KROMathDirection(0, 1, 0)), 2},
      {"half circle in the plane leaving the face", halfCircle(KROMathDirection(0, 1, 0), 3.0, {5, 9, 0}), 0},
      {"segment on the face", f->CreateLine(KROMathPoint(2, 2, 0), KROMathPoint(8, 2, 0)), 2},
      {"segment crossing the face", f->CreateLine(KROMathPoint(5, 5, -3), KROMathPoint(5, 5, 3)), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kro_test::Solid square = kro_test::BuildRectangleSkin(f, 0, 0, 10, 10);
    KROTopologicalOperator op(f);
    ExpectRelation(op, CurveWire(c.curve), square, c.relation);
  }
}

// Arcs of circles of the plane about the centre of the round hole (radius
// 2 about (5, 5)) of the square [0, 10]^2: on the hole's rim (one circle
// with the boundary, a continuum of meetings), inside the hole, around it
// in the face, leaving the square; given as curves of the face's plane,
// and a circle of the plane about another centre across the hole. An arc
// lies on the face when every piece of it is inside or on the boundary.
TEST_F(LyingOnTest, ArcsAboutTheHoleOfASquareSkin) {
  struct Case {
    const char* name;
    double cx, cy, radius, a0, a1;
    int relation;
  } cases[] = {
      {"rim, an arc across both half circles", 5, 5, 2.0, 2.5, 4.0, 2},
      {"rim, the whole circle", 5, 5, 2.0, 0.0, 2.0 * KROPI, 2},
      {"rim, an arc within one half circle", 5, 5, 2.0, 0.3, 2.5, 2},
      {"inside the hole", 5, 5, 1.5, 0.0, 2.0 * KROPI, 0},
      {"around the hole in the face", 5, 5, 3.0, 1.0, 5.0, 2},
      {"around the hole, leaving the square", 5, 5, 6.0, 0.0, 2.0 * KROPI, 0},
      {"about another centre, across the hole", 6, 5, 2.0, 0.0, 2.0 * KROPI, 0},
      {"about another centre, touching the rim from outside", 8, 5, 1.0, 0.5, 5.5, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kro_test::Solid square = kro_test::BuildHoledSquare(f, 10, 5, 5, 2);
    KROSurface* plane = square.faces[0]->GetSurface();
    KROTopologicalOperator op(f);
    KROCurve* arc = f->CreatePCircle(c.radius, KROSurParam(c.cx, c.cy), c.a0, c.a1, plane);
    ExpectRelation(op, CurveWire(arc), square, c.relation);
  }
}

TEST_F(LyingOnTest, PointsAndBadInput) {
  kro_test::Solid square = kro_test::BuildRectangleSkin(f, 0, 0, 10, 10);
  KROTopologicalOperator op(f);
  EXPECT_EQ(op.IsLyingOn(Point(KROMathPoint(3, 3, 0)), square.body), 2);
  EXPECT_EQ(op.IsLyingOn(Point(KROMathPoint(10, 3, 0)), square.body), 2);  // on the boundary
  EXPECT_EQ(op.IsLyingOn(Point(KROMathPoint(3, 3, 1)), square.body), 0);
  EXPECT_EQ(op.IsLyingOn(Point(KROMathPoint(13, 3, 0)), square.body), 0);
  // The square's own boundary vertex lies on it.
  KROBody* corner = f->CreateBody();
  KROVertexInVolume* points = corner->CreateVertexInVolume();
  corner->AddDomain(points);
  points->AddCell(square.vertices[0], 1);
  EXPECT_EQ(op.IsLyingOn(corner, square.shell), 2);

  KROWire* w = Polyline({{2, 2, 0}, {5, 2, 0}});
  KROListPtrKROCell toProject, references, results, supports;
  KRORawColldouble distances;
  EXPECT_EQ(KROTopRaisedKey([&] { op.IsLyingOn(nullptr, square.body); }), "TopObInNull");
  EXPECT_EQ(KROTopRaisedKey([&] { op.IsLyingOn(w, nullptr); }), "TopObInNull");
  EXPECT_EQ(KROTopRaisedKey([&] { op.IsLyingOn(square.faces[0], square.body); }), "TopObInDimension");
  EXPECT_EQ(KROTopRaisedKey([&] {
              op.DuplicateLyingEdges(nullptr, square.shell, toProject, references, results, supports, distances);
            }),
            "TopObInNull");
  EXPECT_EQ(KROTopRaisedKey([&] {
              op.DuplicateLyingEdges(points, square.shell, toProject, references, results, supports, distances);
            }),
            "TopObInDimension");
  EXPECT_EQ(toProject.Size() + references.Size() + results.Size() + supports.Size() + distances.Size(), 0);
}

}  // namespace
