// Position of points in faces and the cut of edges by faces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KROSolidFixtures.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROIntersectionCrvSur.h"
#include "KROLine.h"
#include "KROLoop.h"
#include "KROMassProperties1D.h"
#include "KROPLXJournalItem.h"
#include "KROPLXJournalList.h"
#include "KROShell.h"
#include "KROTopologicalOperator.h"
#include "KROWire.h"
#include "KROTestRaised.h"

namespace {

class ClassifyTest : public ::testing::Test {
 protected:
  void SetUp() override { f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001); }
  void TearDown() override { PLXCloseRootContainer(f); }
  static std::string Raised(const std::function<void()>& fn) { return kro_test_support::RaisedError(fn); }
  KROGeoFactory* f = nullptr;
};

TEST_F(ClassifyTest, PositionInAFaceWithAHole) {
  kro_test::Solid s = kro_test::BuildHoledSquare(f, 10.0, 5.0, 5.0, 2.0);
  KROFace* face = s.faces[0];
  KROTopologicalOperator op(f);
  struct Case {
    double u, v;
    int position;   // two-argument form
    int withEdge;   // form with the edge
    int edgeIndex;  // in s.edges, for the boundary
    double param;   // on the edge's curve
  } cases[] = {
      {5, 5, 1, 1, -1, 0},              // in the hole
      {1, 1, -1, -1, -1, 0},            // in the material
      {5, 7, 2, 0, 4, KROPI},           // top of the hole: first half circle at angle pi/2
      {5, 3.0005, 2, 0, 5, 3 * KROPI},  // bottom of the hole, within the resolution
      {10, 4, 2, 0, 1, 4.0},            // on the outer right side
      {11, 4, 1, 1, -1, 0},             // beside the face
  };
  for (const Case& k : cases) {
    EXPECT_EQ(op.CalculatePosition(face, KROSurParam(k.u, k.v)), k.position) << k.u << " " << k.v;
    KROEdge* e = nullptr;
    KROCrvParam t;
    EXPECT_EQ(op.CalculatePosition(face, KROSurParam(k.u, k.v), e, t), k.withEdge);
    if (k.edgeIndex >= 0) {
      EXPECT_EQ(e, s.edges[k.edgeIndex]);
      EXPECT_NEAR(t.GetParam(), k.param, 2e-3);
    }
  }
  // The operator form, reused with a new parameter.
  std::unique_ptr<KROPositionPtFaceOperator> pf(KROCreatePositionPtFaceOperator(KROSurParam(5, 5), face));
  EXPECT_EQ(pf->GetPosition(), 10);
  pf->Run();
  EXPECT_EQ(pf->GetPosition(), 1);
  pf->SetParam(KROSurParam(5, 7));
  pf->Run();
  EXPECT_EQ(pf->GetPosition(), 2);
  KROEdge* e = nullptr;
  KROCrvParam t;
  ASSERT_EQ(pf->GetPositionOnFrontier(e, t), 1);
  EXPECT_EQ(e, s.edges[4]);
  EXPECT_EQ(KROCreatePositionPtFaceOperator(KROSurParam(0, 0), nullptr), nullptr);
  EXPECT_EQ(Raised([&] { op.CalculatePosition(nullptr, KROSurParam(0, 0)); }), "KROTopObInError:TopObInNull");
}

TEST_F(ClassifyTest, CylinderSeamFromBothParameterWindows) {
  const double r = 2.0, h = 5.0, tr = 2.0 * KROPI * r;
  kro_test::Solid s = kro_test::BuildCylinderSkin(f, r, h);
  KROFace* face = s.faces[0];
  KROTopologicalOperator op(f);
  for (double du : {0.1, 0.5, 3.0}) {
    // A point just after the seam and the same point a period away; a point
    // just before the seam from below the window and from above it.
    EXPECT_EQ(op.CalculatePosition(face, KROSurParam(du, 2.0)), -1);
    EXPECT_EQ(op.CalculatePosition(face, KROSurParam(du + tr, 2.0)), -1);
    EXPECT_EQ(op.CalculatePosition(face, KROSurParam(-du, 2.0)), -1);
    EXPECT_EQ(op.CalculatePosition(face, KROSurParam(tr - du, 2.0)), -1);
  }
  // On the seam, from either window: the seam edge, at the height.
  for (double u : {0.0, tr, -tr}) {
    KROEdge* e = nullptr;
    KROCrvParam t;
    EXPECT_EQ(op.CalculatePosition(face, KROSurParam(u, 2.0), e, t), 0) << u;
    EXPECT_EQ(e, s.edges[4]);
    EXPECT_NEAR(t.GetParam(), 2.0, 1e-6);
  }
  EXPECT_EQ(op.CalculatePosition(face, KROSurParam(1.0, h + 0.1)), 1);
  // The cylinder primitive's lateral face F4 (angles pi to 2 pi): a point
  // just across the seam (angle -0.05) lies in it from both windows.
  kro_test::Solid cyl = kro_test::BuildCylinder(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), 2.0);
  EXPECT_EQ(op.CalculatePosition(cyl.faces[3], KROSurParam(-0.1, 5)), -1);
  EXPECT_EQ(op.CalculatePosition(cyl.faces[3], KROSurParam(tr - 0.1, 5)), -1);
  EXPECT_EQ(op.CalculatePosition(cyl.faces[2], KROSurParam(-0.1, 5)), 1);
  EXPECT_EQ(op.CalculatePosition(cyl.faces[2], KROSurParam(tr - 0.1, 5)), 1);
}

// Points of a sphere's meridians lie on the boundary of a face they bound,
// whatever way the sphere is turned: a meridian's pcurve is a straight line
// of the parameter plane, while in space its arc bulges out of the box of
// the points that outline it. The sphere R = 10 of the fixture (four
// quarters, the first one's loop the equator and the meridians u = 0 and
// u = pi R), about its own axes and turned by 30 degrees about (1, 2, 3);
// points all along both meridians, from either parameter window.
TEST_F(ClassifyTest, SphereMeridiansOfATurnedSphereAreOnTheBoundary) {
  const double R = 10.0, top = KROPI * R / 2.0, period = 2.0 * KROPI * R;
  const KROMathVector w = KROMathVector(1, 2, 3) * (1.0 / std::sqrt(14.0));
  const double c = std::cos(KROPI / 6.0), sn = std::sin(KROPI / 6.0);
  // Rodrigues' rotation about w.
  auto turn = [&](const KROMathVector& v) { return v * c + (w ^ v) * sn + w * ((w * v) * (1.0 - c)); };
  for (bool turned : {false, true}) {
    SCOPED_TRACE(turned ? "turned" : "in place");
    const KROMathVector x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    const KROMathAxis axis(KROMathPoint(7, -4, 2), KROMathDirection(turned ? turn(x) : x),
                           KROMathDirection(turned ? turn(y) : y), KROMathDirection(turned ? turn(z) : z));
    kro_test::Solid s = kro_test::BuildSphere(f, axis, R);
    KROFace* face = s.faces[0];
    KROTopologicalOperator op(f);
    const int steps = 64;
    for (int k = 1; k < steps; ++k) {
      const double v = top * k / steps;
      struct Meridian {
        double u;
        KROEdge* edge;
      } meridians[] = {{0.0, s.edges[0]}, {period, s.edges[0]}, {KROPI * R, s.edges[1]}};
      for (const Meridian& m : meridians) {
        KROEdge* e = nullptr;
        KROCrvParam t;
        EXPECT_EQ(op.CalculatePosition(face, KROSurParam(m.u, v), e, t), 0) << m.u << " " << v;
        EXPECT_EQ(e, m.edge) << m.u << " " << v;
      }
      // Just inside and just outside the quarter, by a tenth of a unit.
      EXPECT_EQ(op.CalculatePosition(face, KROSurParam(0.1, v)), -1) << v;
      EXPECT_EQ(op.CalculatePosition(face, KROSurParam(-0.1, v)), 1) << v;
    }
  }
}

// A wire body of one edge along a PLine of the plane z = 0.
struct WireEdge {
  KROBody* body;
  KROWire* wire;
  KROEdge* edge;
};

WireEdge MakeWireEdge(KROGeoFactory* f, KROSurface* plane, const KROSurParam& a, const KROSurParam& b) {
  WireEdge w;
  w.body = f->CreateBody();
  w.wire = w.body->CreateWire();
  w.body->AddDomain(w.wire);
  KROVertex* v0 = kro_test::NewVertex(f, w.body);
  KROVertex* v1 = kro_test::NewVertex(f, w.body);
  w.edge = w.body->CreateEdge();
  kro_test::BindEdge(w.edge, kro_test::MakeEdgeGeometry(f, {f->CreatePLine(a, b, plane)}), v0, v1);
  w.wire->AddCell(w.edge, 1);
  return w;
}

TEST_F(ClassifyTest, SplitEdgeAcrossAFaceWithAHole) {
  kro_test::Solid s = kro_test::BuildHoledSquare(f, 10.0, 5.0, 5.0, 2.0);
  KROFace* face = s.faces[0];
  KROSurface* plane = face->GetSurface();
  WireEdge w = MakeWireEdge(f, plane, KROSurParam(-2, 5), KROSurParam(12, 5));
  KROPLXJournalList journal;
  KROTopologicalOperator op(f, &journal, w.body);
  int count = 0;
  int16_t* pos = nullptr;
  KROEdge** pieces = op.SplitEdge(w.edge, face, count, pos, 0, 0, 0, nullptr);
  ASSERT_EQ(count, 5);
  const int16_t expected[5] = {1, -1, 1, -1, 1};
  const double lengths[5] = {2, 3, 4, 3, 2};
  for (int k = 0; k < count; ++k) {
    EXPECT_EQ(pos[k], expected[k]) << k;
    KROCrvParam a, b;
    ASSERT_TRUE(pieces[k]->GetVerticesParamsOnEdgeCurve(&a, &b));
    KROMassProperties1D mp(pieces[k]->GetCurve());
    EXPECT_NEAR(mp.GetLengthFromParams(a, b), lengths[k], 1e-6) << k;
    EXPECT_EQ(w.wire->GetCell(k + 1), pieces[k]);
  }
  // The wire runs head to tail through the new vertices; the old edge is gone.
  for (int k = 0; k + 1 < count; ++k) {
    KROVertex *e0 = nullptr, *e1 = nullptr, *n0 = nullptr, *n1 = nullptr;
    pieces[k]->GetVertices(&e0, &e1);
    pieces[k + 1]->GetVertices(&n0, &n1);
    EXPECT_EQ(e1, n0);
  }
  EXPECT_FALSE(f->IsValidObject(w.edge));
  EXPECT_EQ(journal.SearchReportsAbout(pieces[2]), 1);
  delete[] pieces;
  delete[] pos;

  // Only the outer loop: the hole no longer counts.
  WireEdge w2 = MakeWireEdge(f, plane, KROSurParam(-2, 5), KROSurParam(12, 5));
  op.SetBody(w2.body);
  op.SetJournal(nullptr);
  KRODomain* outer = face->GetDomain(1);
  pieces = op.SplitEdge(w2.edge, face, count, pos, 1, 1, 1, outer);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(pos[0], 1);
  EXPECT_EQ(pos[1], -1);
  EXPECT_EQ(pos[2], 1);
  delete[] pieces;
  delete[] pos;

  // An edge lying along the boundary is one piece on it, left whole; one
  // inside the material is one inside piece.
  struct Whole {
    KROSurParam a, b;
    int16_t position;
  } wholes[] = {{KROSurParam(2, 0), KROSurParam(8, 0), 0}, {KROSurParam(1, 1), KROSurParam(2, 8), -1}};
  for (const Whole& k : wholes) {
    WireEdge we = MakeWireEdge(f, plane, k.a, k.b);
    op.SetBody(we.body);
    pieces = op.SplitEdge(we.edge, face, count, pos);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(pieces[0], we.edge);
    EXPECT_EQ(pos[0], k.position);
    delete[] pieces;
    delete[] pos;
  }
}

// With the first option, the pieces inside the face become its cutting
// edges (nothing else is marked); without it the face carries no mark. An
// edge merged into another passes its marks to the kept edge.
TEST_F(ClassifyTest, SplitEdgeMarksItsInsidePiecesAndAMergeKeepsThem) {
  kro_test::Solid s = kro_test::BuildHoledSquare(f, 10.0, 5.0, 5.0, 2.0);
  KROFace* face = s.faces[0];
  KROSurface* plane = face->GetSurface();
  for (int option : {0, 1}) {
    WireEdge w = MakeWireEdge(f, plane, KROSurParam(-2, 5), KROSurParam(12, 5));
    KROTopologicalOperator op(f, nullptr, w.body);
    int count = 0;
    int16_t* pos = nullptr;
    std::unique_ptr<KROEdge*[]> pieces(op.SplitEdge(w.edge, face, count, pos, option, 0, 0, nullptr));
    std::unique_ptr<int16_t[]> positions(pos);
    ASSERT_EQ(count, 5);
    EXPECT_EQ(op.RetrieveCuttingStatus(face), option ? 1 : 0) << option;
    for (int k = 0; k < count; ++k)
      EXPECT_EQ(op.UnsetCutting(face, pieces[k]), option && pos[k] == -1 ? 1 : 0) << option << " " << k;
    EXPECT_EQ(op.RetrieveCuttingStatus(face), 0);
  }
  WireEdge kept = MakeWireEdge(f, plane, KROSurParam(1, 1), KROSurParam(2, 8));
  WireEdge merged = MakeWireEdge(f, plane, KROSurParam(1, 1), KROSurParam(2, 8));
  KROTopologicalOperator op(f, nullptr, kept.body);
  int count = 0;
  int16_t* pos = nullptr;
  std::unique_ptr<KROEdge*[]> pieces(op.SplitEdge(merged.edge, face, count, pos, 1, 1, 1, nullptr));
  std::unique_ptr<int16_t[]> positions(pos);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(op.RetrieveCuttingStatus(face), 1);
  EXPECT_EQ(op.MergeEdges(kept.edge, merged.edge, 0), kept.edge);
  EXPECT_EQ(op.RetrieveCuttingStatus(face), 1);
  EXPECT_EQ(op.UnsetCutting(face, kept.edge), 1);
  EXPECT_EQ(op.RetrieveCuttingStatus(face), 0);
}

// A track on the seamed cylinder skin (r = 2, the seam at angle 0) is cut
// where it crosses the face's own seam, though it lies in the face on both
// sides: it leaves the face by one side of the seam and comes back by the
// other. Both directions, from either parameter window, along an iso and
// slanting; a track wholly on one side of the seam stays whole.
TEST_F(ClassifyTest, SplitEdgeCutsATrackAtTheFacesSeam) {
  const double r = 2.0, tr = 2.0 * KROPI * r;
  kro_test::Solid s = kro_test::BuildCylinderSkin(f, r, 5.0);
  KROFace* face = s.faces[0];
  KROSurface* cylinder = face->GetSurface();
  const double slant = 0.5 * std::hypot(0.5 * tr, 2.0);
  const struct {
    const char* what;
    double u0, v0, u1, v1;
    std::vector<double> lengths;
    double seamHeight;
  } cases[] = {
      {"across the seam", 0.75 * tr, 2.0, 1.25 * tr, 2.0, {0.25 * tr, 0.25 * tr}, 2.0},
      {"across the seam backwards", 1.25 * tr, 2.0, 0.75 * tr, 2.0, {0.25 * tr, 0.25 * tr}, 2.0},
      {"from below the window", -0.25 * tr, 2.0, 0.5 * tr, 2.0, {0.25 * tr, 0.5 * tr}, 2.0},
      {"slanting across", 0.75 * tr, 1.0, 1.25 * tr, 3.0, {slant, slant}, 2.0},
      {"beside the seam", 0.25 * tr, 2.0, 0.75 * tr, 2.0, {0.5 * tr}, 2.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WireEdge w = MakeWireEdge(f, cylinder, KROSurParam(c.u0, c.v0), KROSurParam(c.u1, c.v1));
    KROTopologicalOperator op(f, nullptr, w.body);
    int count = 0;
    int16_t* pos = nullptr;
    KROEdge** pieces = op.SplitEdge(w.edge, face, count, pos);
    ASSERT_EQ(count, static_cast<int>(c.lengths.size()));
    for (int k = 0; k < count; ++k) {
      EXPECT_EQ(pos[k], -1) << k;
      KROCrvParam a, b;
      ASSERT_TRUE(pieces[k]->GetVerticesParamsOnEdgeCurve(&a, &b));
      EXPECT_NEAR(std::fabs(KROMassProperties1D(pieces[k]->GetCurve()).GetLengthFromParams(a, b)), c.lengths[k], 1e-9);
      // Every cut lies on the seam, at (r, 0, 2).
      if (k + 1 < count) {
        KROVertex *v0 = nullptr, *v1 = nullptr;
        pieces[k]->GetVertices(&v0, &v1);
        EXPECT_LT(v1->GetPoint()->GetMathPoint().DistanceTo(KROMathPoint(r, 0, c.seamHeight)), 1e-9);
      }
    }
    delete[] pieces;
    delete[] pos;
  }
}

TEST_F(ClassifyTest, SplitEdgePiercingAFace) {
  // A 3D segment without pcurve crossing the square face: cut where it
  // pierces the face, both pieces off the face.
  kro_test::Solid s = kro_test::BuildHoledSquare(f, 10.0, 5.0, 5.0, 2.0);
  KROBody* b = f->CreateBody();
  KROWire* wire = b->CreateWire();
  b->AddDomain(wire);
  KROVertex* v0 = kro_test::NewVertex(f, b);
  KROVertex* v1 = kro_test::NewVertex(f, b);
  KROEdge* e = b->CreateEdge();
  kro_test::BindEdge(e, kro_test::MakeEdgeGeometry(f, {f->CreateLine(KROMathPoint(8, 8, -3), KROMathPoint(8, 8, 1))}),
                     v0, v1);
  wire->AddCell(e, 1);
  KROTopologicalOperator op(f, nullptr, b);
  int count = 0;
  int16_t* pos = nullptr;
  KROEdge** pieces = op.SplitEdge(e, s.faces[0], count, pos);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(pos[0], 1);
  EXPECT_EQ(pos[1], 1);
  KROVertex *a = nullptr, *z = nullptr;
  pieces[0]->GetVertices(&a, &z);
  EXPECT_LT(z->GetPoint()->GetMathPoint().DistanceTo(KROMathPoint(8, 8, 0)), 1e-9);
  delete[] pieces;
  delete[] pos;
  // Through the hole: not cut.
  KROEdge* e2 = b->CreateEdge();
  kro_test::BindEdge(e2, kro_test::MakeEdgeGeometry(f, {f->CreateLine(KROMathPoint(5, 5, -3), KROMathPoint(5, 5, 1))}),
                     kro_test::NewVertex(f, b), kro_test::NewVertex(f, b));
  pieces = op.SplitEdge(e2, s.faces[0], count, pos);
  EXPECT_EQ(count, 1);
  delete[] pieces;
  delete[] pos;
  // Without a working body a cut cannot be made.
  KROTopologicalOperator noBody(f);
  KROEdge* e3 = b->CreateEdge();
  kro_test::BindEdge(e3, kro_test::MakeEdgeGeometry(f, {f->CreateLine(KROMathPoint(8, 8, -3), KROMathPoint(8, 8, 1))}),
                     kro_test::NewVertex(f, b), kro_test::NewVertex(f, b));
  EXPECT_EQ(Raised([&] { noBody.SplitEdge(e3, s.faces[0], count, pos); }), "KROTopObInError:TopObInNoBody");
  EXPECT_EQ(Raised([&] { noBody.SplitEdge(nullptr, s.faces[0], count, pos); }), "KROTopObInError:TopObInNull");
}

TEST_F(ClassifyTest, LineAgainstTheFacesOfACuboid) {
  // The line through (-20, 5, 5) and (20, 5, 5) meets the cuboid's faces
  // at exactly two points, x = 0 and x = 10, each in its face.
  kro_test::Solid cube = kro_test::BuildCuboid(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), KROMathPoint(0, 20, 0),
                                               KROMathPoint(0, 0, 30));
  KROLine* line = f->CreateLine(KROMathPoint(-20, 5, 5), KROMathPoint(20, 5, 5));
  KROTopologicalOperator op(f);
  std::vector<std::pair<double, KROFace*>> hits;
  for (KROFace* face : cube.faces) {
    std::unique_ptr<KROIntersectionCrvSur> inter(CreateIntersection(f, line, face->GetSurface(), 1));
    KROSurLimits box;
    face->Get2DBoundingBox(box);
    inter->HoldDomain(box);
    inter->Run();
    EXPECT_EQ(inter->IsConfused(), 0);
    inter->BeginningPoint();
    while (inter->NextPoint()) {
      KROSurParam uv;
      inter->GetSurParam(uv);
      const int pos = op.CalculatePosition(face, uv);
      if (pos == -1 || pos == 2) hits.push_back({inter->GetPointPosition().GetX(), face});
    }
  }
  ASSERT_EQ(hits.size(), 2u);
  std::sort(hits.begin(), hits.end(), [](const std::pair<double, KROFace*>& a, const std::pair<double, KROFace*>& b) {
    return a.first < b.first;
  });
  EXPECT_NEAR(hits[0].first, 0.0, 1e-9);
  EXPECT_NEAR(hits[1].first, 10.0, 1e-9);
  EXPECT_EQ(hits[0].second, cube.faces[2]);  // the face x = 0
  EXPECT_EQ(hits[1].second, cube.faces[3]);  // the face x = 10
}

TEST_F(ClassifyTest, SplitEdgeOfAFaceKeepsItsLoop) {
  // The bottom edge of the square face, cut by a second face on the same
  // plane covering x in [3, 6]: three pieces replace it in the outer loop.
  kro_test::Solid s = kro_test::BuildHoledSquare(f, 10.0, 5.0, 5.0, 2.0, 0);
  KROFace* face = s.faces[0];
  KROSurface* plane = face->GetSurface();
  KROBody* other = f->CreateBody();
  KROShell* shell = other->CreateShell(3);
  other->AddDomain(shell);
  KROFace* cutter = other->CreateFace();
  cutter->SetSurface(plane, 1);
  KROLoop* loop = other->CreateLoop(1);
  cutter->AddDomain(loop);
  const double c[4][2] = {{3, -1}, {6, -1}, {6, 1}, {3, 1}};
  std::vector<KROVertex*> vs;
  for (int k = 0; k < 4; ++k) vs.push_back(kro_test::NewVertex(f, other));
  for (int k = 0; k < 4; ++k) {
    KROPLine* pl =
        f->CreatePLine(KROSurParam(c[k][0], c[k][1]), KROSurParam(c[(k + 1) % 4][0], c[(k + 1) % 4][1]), plane);
    KROEdge* e = other->CreateEdge();
    kro_test::BindEdge(e, kro_test::MakeEdgeGeometry(f, {pl}), vs[k], vs[(k + 1) % 4]);
    cutter->AddBoundingCell(e, 1, loop, pl);
  }
  loop->Done();
  shell->AddCell(cutter, 1);
  KROLoop* outer = static_cast<KROLoop*>(face->GetDomain(1));
  const double area = outer->CalcArea();
  KROTopologicalOperator op(f, nullptr, s.body);
  int count = 0;
  int16_t* pos = nullptr;
  KROEdge** pieces = op.SplitEdge(s.edges[0], cutter, count, pos);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(pos[0], 1);
  EXPECT_EQ(pos[1], -1);
  EXPECT_EQ(pos[2], 1);
  EXPECT_EQ(outer->GetNbCellUses(), 6);
  for (int k = 0; k < 3; ++k) {
    int16_t o = 0;
    EXPECT_EQ(outer->GetCell(k + 1, &o), pieces[k]);
    EXPECT_EQ(o, 1);
    EXPECT_NE(pieces[k]->GetGeometryOnFace(face, 1), nullptr);
  }
  EXPECT_NEAR(outer->CalcArea(), area, 1e-9);
  EXPECT_EQ(face->Check(), 0);
  EXPECT_NO_THROW(s.body->Check());
  // The face still classifies as before.
  EXPECT_EQ(op.CalculatePosition(face, KROSurParam(4, 0)), 2);
  EXPECT_EQ(op.CalculatePosition(face, KROSurParam(4, 1)), -1);
  delete[] pieces;
  delete[] pos;
}

}  // namespace
