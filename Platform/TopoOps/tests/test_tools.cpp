// Shells from connected faces and tangency between edges.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "KROCubeFixture.h"
#include "KROCircle.h"
#include "KROLine.h"
#include "KROError.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROSolidFixtures.h"
#include "KROTopTestRaise.h"
#include "KROTopTools.h"

namespace {

struct Factory {
  Factory() : f(PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001)) {}
  ~Factory() { PLXCloseRootContainer(f); }
  KROGeoFactory* f;
};

// An edge of `body` on the curve between two parameters, with new vertices
// unless given.
KROEdge* CurveEdge(KROGeoFactory* f, KROBody* body, KROCurve* c, double t0, double t1, KROVertex*& a, KROVertex*& b) {
  KROEdgeCurve* ec = f->CreateEdgeCurve(c);
  KROEdge* e = body->CreateEdge();
  e->SetCurve(ec, 1);
  for (KROVertex** v : {&a, &b})
    if (!*v) {
      *v = body->CreateVertex();
      (*v)->SetPoint(f->CreateMacroPoint());
    }
  KROPointOnEdgeCurve* s = f->CreatePointOnEdgeCurve(ec, KROCrvParam(t0, ec), ec);
  KROPointOnEdgeCurve* t = f->CreatePointOnEdgeCurve(ec, KROCrvParam(t1, ec), ec);
  static_cast<KROMacroPoint*>(a->GetPoint())->AddPoint(s);
  static_cast<KROMacroPoint*>(b->GetPoint())->AddPoint(t);
  e->AddBoundingCell(a, 1, nullptr, s);
  e->AddBoundingCell(b, -1, nullptr, t);
  return e;
}

}  // namespace

TEST(TopTools, ShellFromConnectedFaces) {
  Factory g;
  kro_fixtures::Cube cube = kro_fixtures::BuildCube(g.f, KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0),
                                                    KROMathPoint(0, 1, 0), KROMathPoint(0, 0, 1), false);
  KROBody* body = g.f->CreateBody();
  // Five faces, and the sixth as the first one of the list: all connected.
  KROListPtrKROCell faces;
  for (int i = 5; i >= 0; --i) faces.Append(cube.faces[i]);
  KROShell* shell = KROTopTools::MakeShellFromFaces(body, faces, nullptr, -1);
  EXPECT_EQ(faces.Size(), 0);
  ASSERT_EQ(shell->GetNbCellUses(), 6);
  // Every face gets the orientation of the first: each edge is used with
  // opposite sides by its two faces.
  for (int i = 1; i <= 6; ++i) {
    int16_t o = 0;
    shell->GetCell(i, &o);
    EXPECT_EQ(o, -1);
  }
  EXPECT_EQ(shell->GetLocation(), 3);
  // Two opposite faces share nothing: two shells.
  KROListPtrKROCell apart;
  apart.Append(cube.faces[0]);
  apart.Append(cube.faces[5]);
  KROShell* one = KROTopTools::MakeShellFromFaces(body, apart);
  EXPECT_EQ(one->GetNbCellUses(), 1);
  EXPECT_EQ(apart.Size(), 1);
  KROListPtrKROCell none;
  try {
    KROTopTools::MakeShellFromFaces(body, none);
    ADD_FAILURE() << "no face";
  } catch (KROErrorThrow& t) {
    EXPECT_STREQ(t.Get()->GetMsgId(), "TopObInNull");
  }
}

TEST(TopTools, TangencyContinuity) {
  Factory g;
  KROBody* body = g.f->CreateBody();
  KROLine* x = g.f->CreateLine(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0));
  KROLine* y = g.f->CreateLine(KROMathPoint(0, 0, 0), KROMathVector(0, 1, 0));
  // The circle of radius 1 about (1, 1) starting at (1, 0) tangent to x.
  KROCircle* arc = g.f->CreateCircle(KROMathAxis(KROMathPoint(1, 1, 0), KROMathDirection(0, -1, 0),
                                                 KROMathDirection(1, 0, 0), KROMathDirection(0, 0, 1)),
                                     1.0, 0.0, M_PI);
  KROVertex *a = nullptr, *o = nullptr, *b = nullptr, *c = nullptr, *d = nullptr;
  KROEdge* left = CurveEdge(g.f, body, x, -1.0, 0.0, a, o);    // along x to the origin
  KROEdge* up = CurveEdge(g.f, body, y, 0.0, 1.0, o, b);       // leaves it along y
  KROVertex* o2 = o;
  KROEdge* right = CurveEdge(g.f, body, x, 0.0, 1.0, o2, c);  // goes on along x
  KROVertex* c2 = c;
  KROEdge* bend = CurveEdge(g.f, body, arc, 0.0, M_PI / 2, c2, d);
  struct Case {
    KROEdge* e1;
    KROEdge* e2;
    KROVertex* v;
    int answer;
    double angle;
  };
  for (const Case& k : {Case{left, right, o, 2, 0.0}, Case{left, up, o, 1, M_PI / 2}, Case{right, bend, c, 2, 0.0},
                        Case{right, left, o, 2, 0.0}, Case{up, right, o, 1, M_PI / 2}}) {
    double angle = -1.0;
    EXPECT_EQ(KROTopTools::CheckTangencyContinuity(k.e1, k.e2, k.v, &angle), k.answer);
    EXPECT_NEAR(angle, k.angle, 1e-9);
  }
  try {
    KROTopTools::CheckTangencyContinuity(left, bend, o);
    ADD_FAILURE() << "the vertex does not bound the arc";
  } catch (KROErrorThrow& t) {
    EXPECT_STREQ(t.Get()->GetMsgId(), "TopObInNotBounding");
  }
}

namespace {

// Groups of connected cells: two opposite faces of a cube share nothing;
// with a side face between them they form one group, in the order of the
// walk from the first face (through the side face to the opposite one).
TEST(TopTools, GroupsOfConnectedCells) {
  Factory g;
  kro_fixtures::Cube cube = kro_fixtures::BuildCube(g.f, KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0),
                                                    KROMathPoint(0, 1, 0), KROMathPoint(0, 0, 1), false);
  KROListPtrKROCell apart, grouped;
  apart.Append(cube.faces[0]);
  apart.Append(cube.faces[5]);
  KRORawColllong counts;
  EXPECT_EQ(KROTopTools::GroupCells(apart, grouped, counts), 2);
  ASSERT_EQ(counts.Size(), 2);
  EXPECT_EQ(counts[1], 1);
  EXPECT_EQ(counts[2], 1);
  EXPECT_EQ(grouped[1], cube.faces[0]);
  EXPECT_EQ(grouped[2], cube.faces[5]);
  KROListPtrKROCell joined = apart;
  joined.Append(cube.faces[1]);
  grouped.RemoveAll();
  EXPECT_EQ(KROTopTools::GroupCells(joined, grouped, counts), 1);
  ASSERT_EQ(counts.Size(), 1);
  EXPECT_EQ(counts[1], 3);
  ASSERT_EQ(grouped.Size(), 3);
  EXPECT_EQ(grouped[1], cube.faces[0]);
  EXPECT_EQ(grouped[2], cube.faces[1]);
  EXPECT_EQ(grouped[3], cube.faces[5]);
  // An empty list leaves the outputs alone.
  KROListPtrKROCell none;
  EXPECT_EQ(KROTopTools::GroupCells(none, grouped, counts), 0);
  EXPECT_EQ(counts.Size(), 1);
}

// End and middle points of a quarter of a circle of radius 2.
TEST(TopTools, EndAndMiddlePointsOfAnEdge) {
  Factory g;
  KROBody* body = g.f->CreateBody();
  KROCircle* c = g.f->CreateCircle(KROMathAxis(), 2.0, 0.0, 2.0 * KROPI);
  KROVertex *a = nullptr, *b = nullptr;
  KROEdge* e = CurveEdge(g.f, body, c, 0.0, KROPI, a, b);
  KROMathPoint s, t;
  KROTopTools::EvalExtremities(e, s, t);
  EXPECT_LT(s.DistanceTo(KROMathPoint(2, 0, 0)), 1e-12);
  EXPECT_LT(t.DistanceTo(KROMathPoint(0, 2, 0)), 1e-12);
  EXPECT_LT(KROTopTools::EvalMiddle(e).DistanceTo(KROMathPoint(std::sqrt(2.0), std::sqrt(2.0), 0)), 1e-9);
  std::string key;
  try {
    KROTopTools::EvalMiddle(nullptr);
  } catch (KROErrorThrow& err) {
    key = err.Get()->GetMsgId();
  }
  EXPECT_EQ(key, "TopObInNull");
}

}  // namespace

// The side on which a skin leaves the body's face its edge lies on: a flat
// strip from B's face x = 10 at y = 18 towards (8, 20): seen along +z with
// +x up, it leaves to the right.
TEST(TopTools, SideOfASkinLeavingTheBodysFace) {
  KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  kro_test::Solid b = kro_test::BuildCuboid(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), KROMathPoint(0, 20, 0),
                                            KROMathPoint(0, 0, 30), 0);
  struct Row {
    std::vector<KROMathPoint> corners;
    int alongPlusZ;
  };
  const Row rows[] = {
      // The strip towards (8, 20): right of +z.
      {{KROMathPoint(10, 18, 0), KROMathPoint(8, 20, 0), KROMathPoint(8, 20, 30), KROMathPoint(10, 18, 30)}, -1},
      // The same strip given the other way round: the same side.
      {{KROMathPoint(10, 18, 30), KROMathPoint(8, 20, 30), KROMathPoint(8, 20, 0), KROMathPoint(10, 18, 0)}, -1},
      // Towards (8, 16): left of +z.
      {{KROMathPoint(10, 18, 0), KROMathPoint(10, 18, 30), KROMathPoint(8, 16, 30), KROMathPoint(8, 16, 0)}, 1},
      // Straight out along the face's normal: undecided.
      {{KROMathPoint(10, 18, 0), KROMathPoint(12, 18, 0), KROMathPoint(12, 18, 30), KROMathPoint(10, 18, 30)}, 2},
  };
  for (const Row& row : rows) {
    // A skin of one planar face, its loop running through the corners.
    kro_test::Solid skin;
    skin.body = f->CreateBody();
    skin.shell = skin.body->CreateShell(3);
    skin.body->AddDomain(skin.shell);
    KROPlane* plane = f->CreatePlane(row.corners[0], row.corners[1], row.corners[3]);
    KROFace* face = skin.body->CreateFace();
    face->SetSurface(plane, 1);
    KROLoop* loop = skin.body->CreateLoop(1);
    face->AddDomain(loop);
    KROSurParam uv[4];
    for (int k = 0; k < 4; ++k) {
      ASSERT_TRUE(plane->GetParamOfPoint(row.corners[k], uv[k]));
      skin.vertices.push_back(kro_test::NewVertex(f, skin.body));
    }
    for (int k = 0; k < 4; ++k) {
      KROPLine* pl = f->CreatePLine(uv[k], uv[(k + 1) % 4], plane);
      KROEdge* e = skin.body->CreateEdge();
      kro_test::BindEdge(e, kro_test::MakeEdgeGeometry(f, {pl}), skin.vertices[k], skin.vertices[(k + 1) % 4]);
      skin.edges.push_back(e);
      face->AddBoundingCell(e, 1, loop, pl);
    }
    loop->Done();
    skin.shell->AddCell(face, 1);
    KROEdge* track = nullptr;
    for (KROEdge* e : skin.edges) {
      KROMathPoint a, c;
      KROTopTools::EvalExtremities(e, a, c);
      if (std::fabs(a.GetX() - 10) < 1e-9 && std::fabs(c.GetX() - 10) < 1e-9) track = e;
    }
    ASSERT_NE(track, nullptr);
    KROMathPoint a, c;
    KROTopTools::EvalExtremities(track, a, c);
    const int along = c.GetZ() > a.GetZ() ? 1 : -1;
    const int expected = row.alongPlusZ == 2 ? 2 : row.alongPlusZ * along;
    EXPECT_EQ(KROTopTools::GetSideEdgeVsShell(b.body, skin.shell, track), expected);
    // Only the skin's face: no body face carries the edge.
    EXPECT_EQ(KROTopTools::GetSideEdgeVsShell(skin.body, skin.shell, track), 2);
  }
  EXPECT_EQ(KROTopRaisedKey([&] { KROTopTools::GetSideEdgeVsShell(b.body, nullptr, b.edges[0]); }), "TopObInNull");
  PLXCloseRootContainer(f);
}
