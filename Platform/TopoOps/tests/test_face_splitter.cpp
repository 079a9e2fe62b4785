// The face splitter: pieces of planar and cylindrical faces cut along
// tracks, junctions, closed curves and edges along the boundary.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "KROSolidFixtures.h"
#include "KROBoundaryIterator.h"
#include "KROLoop.h"
#include "KROPLXJournalItem.h"
#include "KROPLXJournalList.h"
#include "KROShell.h"
#include "KROVertex.h"
#include "KROEdge.h"
#include "KROMathConstants.h"
#include "KROTypeCodes.h"
#include "KROKnotVector.h"
#include "KROPCircle.h"
#include "KROPCurve.h"
#include "KROPNurbs.h"
#include "KROCylinder.h"
#include "KROTopEdgeGeometry.h"
#include "KROTopFaceSplitter.h"

using kro_topoops::KROTopFaceCut;

namespace {

class FaceSplitterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    target = f->CreateBody();
  }
  void TearDown() override { PLXCloseRootContainer(f); }

  // The square [0, a]^2 of the plane z = 0 as a skin: corners V0..V3
  // counter-clockwise from the origin, edges E0..E3 from Vk to Vk+1.
  kro_test::Solid Square(double a, int freeze = 1) {
    kro_test::Solid s;
    s.body = f->CreateBody();
    s.shell = s.body->CreateShell(3);
    s.body->AddDomain(s.shell);
    plane = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
    KROFace* face = s.body->CreateFace();
    face->SetSurface(plane, 1);
    s.faces.push_back(face);
    KROLoop* loop = s.body->CreateLoop(1);
    face->AddDomain(loop);
    const double c[4][2] = {{0, 0}, {a, 0}, {a, a}, {0, a}};
    for (int k = 0; k < 4; ++k) s.vertices.push_back(Vertex(s.body, c[k][0], c[k][1]));
    for (int k = 0; k < 4; ++k) {
      KROEdge* e = Line(s.body, s.vertices[k], s.vertices[(k + 1) % 4], c[k], c[(k + 1) % 4]);
      s.edges.push_back(e);
      face->AddBoundingCell(e, 1, loop, e->GetCurve()->GetPCurveOn(plane));
    }
    loop->Done();
    s.shell->AddCell(face, 1);
    s.body->Completed(freeze, "Square");
    return s;
  }
  KROVertex* Vertex(KROBody* b, double x, double y) {
    KROVertex* v = kro_test::NewVertex(f, b);
    (void)x;
    (void)y;
    return v;
  }
  // A straight edge of the plane between two vertices.
  KROEdge* Line(KROBody* b, KROVertex* v0, KROVertex* v1, const double* p, const double* q) {
    KROPLine* pl = f->CreatePLine(KROSurParam(p[0], p[1]), KROSurParam(q[0], q[1]), plane);
    KROEdge* e = b->CreateEdge();
    kro_test::BindEdge(e, kro_test::MakeEdgeGeometry(f, {pl}), v0, v1);
    return e;
  }
  // The pieces of `edge` at the inner vertices, at curve parameters.
  std::vector<kro_topoops::KROTopEdgePiece> Split(KROEdge* edge, std::vector<KROVertex*> inner,
                                                  const std::vector<double>& params) {
    KROVertex *v0 = nullptr, *v1 = nullptr;
    edge->GetVertices(&v0, &v1);
    inner.insert(inner.begin(), v0);
    inner.push_back(v1);
    std::vector<kro_topoops::KROTopEdgePiece> out;
    for (KROEdge* e : kro_topoops::MakeEdgePieces(f, target, edge, inner, params)) out.push_back({e, 1});
    return out;
  }
  static double Area(KROFace* face) {
    double a = 0.0;
    for (int32_t i = 1; i <= face->GetNbDomains(); ++i) a += static_cast<KROLoop*>(face->GetDomain(i))->CalcArea();
    return a;
  }
  static std::vector<double> Areas(const std::vector<KROFace*>& faces) {
    std::vector<double> out;
    for (KROFace* p : faces) out.push_back(Area(p));
    std::sort(out.begin(), out.end());
    return out;
  }
  static double Shoelace(const std::vector<std::pair<double, double>>& p) {
    double a = 0.0;
    for (size_t i = 0; i < p.size(); ++i) {
      const auto& q = p[i];
      const auto& r = p[(i + 1) % p.size()];
      a += q.first * r.second - r.first * q.second;
    }
    return 0.5 * a;
  }
  static bool Bounds(KROFace* face, const KROEdge* edge) {
    std::unique_ptr<KROBoundaryIterator> it(face->CreateBoundaryIterator());
    while (KROCell* c = it->Next())
      if (c == edge) return true;
    return false;
  }

  KROGeoFactory* f = nullptr;
  KROBody* target = nullptr;
  KROPlane* plane = nullptr;
};

TEST_F(FaceSplitterTest, TwoTracksMeetingAtOneBoundaryVertex) {
  kro_test::Solid s = Square(10.0, 0);
  const double m[2] = {5, 0}, c2[2] = {10, 10}, c3[2] = {0, 10};
  KROVertex* mid = Vertex(target, 5, 0);
  KROTopFaceCut cut;
  cut.face = s.faces[0];
  cut.pieces[s.edges[0]] = Split(s.edges[0], {mid}, {5.0});
  cut.cuts.push_back({Line(target, mid, s.vertices[3], m, c3)});
  cut.cuts.push_back({Line(target, mid, s.vertices[2], m, c2)});
  KROPLXJournalList journal;
  std::vector<KROFace*> pieces = kro_topoops::KROTopDisconnectFace(f, s.body, cut, &journal);
  ASSERT_EQ(pieces.size(), 3u);
  const std::vector<double> areas = Areas(pieces);
  EXPECT_NEAR(areas[0], 25.0, 1e-9);
  EXPECT_NEAR(areas[1], 25.0, 1e-9);
  EXPECT_NEAR(areas[2], 50.0, 1e-9);
  for (KROFace* p : pieces) {
    EXPECT_EQ(p->GetNbDomains(), 1);
    EXPECT_EQ(p->Check(), 0);
    EXPECT_EQ(s.shell->Owns(p), 1);
    EXPECT_FALSE(Bounds(p, s.edges[0]));  // the bottom edge is replaced by its pieces
  }
  EXPECT_EQ(s.shell->GetNbCellUses(), 3);
  EXPECT_EQ(s.shell->Owns(s.faces[0]), 0);
  // The bottom edge's subdivision at the tracks' vertex, then the face's.
  ASSERT_EQ(journal.GetNbChildren(), 2);
  const KROPLXJournalItem* edgeItem = journal.GetChild(1)->CastToReportItem();
  EXPECT_EQ(edgeItem->GetType(), 24);
  EXPECT_EQ(edgeItem->GetOldObjects()[1], s.edges[0]);
  EXPECT_EQ(edgeItem->GetNewObjects().Size(), 2);
  const KROPLXJournalItem* item = journal.GetChild(2)->CastToReportItem();
  EXPECT_EQ(item->GetType(), 24);
  EXPECT_EQ(item->GetOldObjects()[1], s.faces[0]);
  EXPECT_EQ(item->GetNewObjects().Size(), 3);
}

TEST_F(FaceSplitterTest, YJunctionOfThreeChainsDropsAHair) {
  kro_test::Solid s = Square(10.0);
  const double c[2] = {4, 6}, m[2] = {4, 0}, k[2] = {2, 8}, c2[2] = {10, 10}, c3[2] = {0, 10}, hair[2] = {6, 5};
  KROVertex* centre = Vertex(target, 4, 6);
  KROVertex* mid = Vertex(target, 4, 0);
  KROVertex* knee = Vertex(target, 2, 8);
  KROVertex* loose = Vertex(target, 6, 5);
  KROTopFaceCut cut;
  cut.face = s.faces[0];
  cut.pieces[s.edges[0]] = Split(s.edges[0], {mid}, {4.0});
  // Chains: centre-mid (one edge), centre-knee-V3 (two), centre-V2 (one),
  // and a hair centre-loose with a free end.
  cut.cuts.push_back({Line(target, centre, mid, c, m)});
  cut.cuts.push_back({Line(target, knee, centre, k, c)});
  cut.cuts.push_back({Line(target, knee, s.vertices[3], k, c3)});
  cut.cuts.push_back({Line(target, centre, s.vertices[2], c, c2)});
  cut.cuts.push_back({Line(target, centre, loose, c, hair)});
  std::vector<KROFace*> pieces = kro_topoops::KROTopSplitFace(f, target, cut);
  ASSERT_EQ(pieces.size(), 3u);
  std::vector<double> expected = {Shoelace({{0, 0}, {4, 0}, {4, 6}, {2, 8}, {0, 10}}),
                                  Shoelace({{4, 0}, {10, 0}, {10, 10}, {4, 6}}),
                                  Shoelace({{4, 6}, {10, 10}, {0, 10}, {2, 8}})};
  std::sort(expected.begin(), expected.end());
  const std::vector<double> areas = Areas(pieces);
  for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(areas[i], expected[i], 1e-9);
  // The input face is unchanged: still one face bounded by E0.
  EXPECT_EQ(s.shell->GetNbCellUses(), 1);
  EXPECT_TRUE(Bounds(s.faces[0], s.edges[0]));
}

TEST_F(FaceSplitterTest, CylinderCutAcrossItsSeam) {
  const double r = 2.0, h = 5.0, tr = 2.0 * KROPI * r;
  kro_test::Solid s = kro_test::BuildCylinderSkin(f, r, h);
  KROSurface* cyl = s.faces[0]->GetSurface();
  // The seam E5 runs from V0 (v = 0) to V2 (v = h); cut it at v = 2 and cut
  // the face along the circle v = 2, a closed edge through that vertex.
  KROVertex* c = kro_test::NewVertex(f, target);
  KROTopFaceCut cut;
  cut.face = s.faces[0];
  cut.pieces[s.edges[4]] = Split(s.edges[4], {c}, {2.0});
  KROPLine* ring = f->CreatePLine(KROSurParam(0, 2), KROSurParam(tr, 2), cyl);
  KROEdge* circle = target->CreateEdge();
  kro_test::BindEdge(circle, kro_test::MakeEdgeGeometry(f, {ring}), c, c);
  cut.cuts.push_back({circle});
  std::vector<KROFace*> pieces = kro_topoops::KROTopSplitFace(f, target, cut);
  ASSERT_EQ(pieces.size(), 2u);
  const std::vector<double> areas = Areas(pieces);
  EXPECT_NEAR(areas[0], 2.0 * tr, 1e-9);
  EXPECT_NEAR(areas[1], 3.0 * tr, 1e-9);
  for (KROFace* p : pieces) {
    EXPECT_EQ(p->GetNbDomains(), 1);
    EXPECT_TRUE(Bounds(p, circle));
    // Each piece keeps a piece of the seam with both of its sides.
    int seamUses = 0;
    std::unique_ptr<KROBoundaryIterator> it(p->CreateBoundaryIterator());
    while (KROCell* e = it->Next())
      if (e == cut.pieces[s.edges[4]][0].edge || e == cut.pieces[s.edges[4]][1].edge) ++seamUses;
    EXPECT_EQ(seamUses, 2);
  }
}

TEST_F(FaceSplitterTest, ClosedCurveInsideMakesADiscAndAHole) {
  kro_test::Solid s = Square(10.0);
  KROPCircle* pc = f->CreatePCircle(2.0, KROSurParam(6, 5), 0.0, 2.0 * KROPI, plane);
  KROVertex* v = Vertex(target, 8, 5);
  KROEdge* circle = target->CreateEdge();
  kro_test::BindEdge(circle, kro_test::MakeEdgeGeometry(f, {pc}), v, v);
  KROTopFaceCut cut;
  cut.face = s.faces[0];
  cut.cuts.push_back({circle});
  std::vector<KROFace*> pieces = kro_topoops::KROTopSplitFace(f, target, cut);
  ASSERT_EQ(pieces.size(), 2u);
  const double disc = 4.0 * KROPI;
  const std::vector<double> areas = Areas(pieces);
  EXPECT_NEAR(areas[0], disc, 1e-6);
  EXPECT_NEAR(areas[1], 100.0 - disc, 1e-6);
  for (KROFace* p : pieces) EXPECT_EQ(p->GetNbDomains(), std::fabs(Area(p) - disc) < 1e-3 ? 1 : 2);
}

TEST_F(FaceSplitterTest, EdgeAlongTheBoundaryMakesNoZeroAreaFace) {
  // A cutting edge along the left side (an edge of its own between the same
  // vertices) and a track from the middle of the bottom to the middle of
  // the top: two halves, the left one bounded by the cutting edge.
  kro_test::Solid s = Square(10.0);
  const double c0[2] = {0, 0}, c3[2] = {0, 10}, b[2] = {5, 0}, t[2] = {5, 10};
  KROVertex* bottom = Vertex(target, 5, 0);
  KROVertex* top = Vertex(target, 5, 10);
  KROTopFaceCut cut;
  cut.face = s.faces[0];
  cut.pieces[s.edges[0]] = Split(s.edges[0], {bottom}, {5.0});
  cut.pieces[s.edges[2]] = Split(s.edges[2], {top}, {5.0});
  KROEdge* along = Line(target, s.vertices[0], s.vertices[3], c0, c3);
  cut.cuts.push_back({along});
  cut.cuts.push_back({Line(target, bottom, top, b, t)});
  std::vector<KROFace*> pieces = kro_topoops::KROTopSplitFace(f, target, cut);
  ASSERT_EQ(pieces.size(), 2u);
  for (KROFace* p : pieces) EXPECT_NEAR(Area(p), 50.0, 1e-9);
  EXPECT_TRUE(Bounds(pieces[0], along) || Bounds(pieces[1], along));
}

// Loops of area within the resolution times their extent: a piece when a
// point of one side of the loop lies beyond the resolution from the other
// side, a slit (dropped) otherwise. A cut across the corner (10, 0) of the
// square from (10 - a, 0) to (10, b): a triangle whose corner lies
// ab / hypot(a, b) from the cut. A cut arc from (6, 0) to (4, 0) bulging
// into the face by s: a lens whose middle lies s from the bottom side.
TEST_F(FaceSplitterTest, ThinPiecesAreKeptAndSlitsDropped) {
  struct Row {
    const char* name;
    bool arc;
    double a, b;  // the triangle's legs, or the lens's bulge in a
    size_t pieces;
  };
  const Row rows[] = {
      {"triangle 1.27 resolutions high", false, 0.006, 0.0013, 2},
      {"triangle 0.79 resolution high", false, 0.006, 0.0008, 1},
      {"triangle of area above the threshold", false, 0.0025, 0.0025, 2},
      {"lens 1.2 resolutions thick", true, 0.0012, 0.0, 2},
      {"lens 0.6 resolution thick", true, 0.0006, 0.0, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    kro_test::Solid s = Square(10.0);
    KROTopFaceCut cut;
    cut.face = s.faces[0];
    double small = 0.0;  // the piece's area
    if (!row.arc) {
      const double p[2] = {10 - row.a, 0}, q[2] = {10, row.b};
      KROVertex* v0 = Vertex(target, p[0], p[1]);
      KROVertex* v1 = Vertex(target, q[0], q[1]);
      cut.pieces[s.edges[0]] = Split(s.edges[0], {v0}, {10 - row.a});
      cut.pieces[s.edges[1]] = Split(s.edges[1], {v1}, {row.b});
      cut.cuts.push_back({Line(target, v0, v1, p, q)});
      small = 0.5 * row.a * row.b;
    } else {
      const double bulge = row.a, radius = (1.0 + bulge * bulge) / (2.0 * bulge);
      const double start = std::atan2(radius - bulge, 1.0);  // at (6, 0)
      KROPCircle* pc = f->CreatePCircle(radius, KROSurParam(5, bulge - radius), start, KROPI - start, plane);
      KROVertex* v0 = Vertex(target, 4, 0);
      KROVertex* v1 = Vertex(target, 6, 0);
      cut.pieces[s.edges[0]] = Split(s.edges[0], {v0, v1}, {4.0, 6.0});
      KROEdge* lens = target->CreateEdge();
      kro_test::BindEdge(lens, kro_test::MakeEdgeGeometry(f, {pc}), v1, v0);
      cut.cuts.push_back({lens});
      small = radius * radius * (KROPI - 2.0 * start) / 2.0 - (radius - bulge);  // the circular segment
    }
    std::vector<KROFace*> pieces = kro_topoops::KROTopSplitFace(f, target, cut);
    ASSERT_EQ(pieces.size(), row.pieces);
    const std::vector<double> areas = Areas(pieces);
    if (row.pieces == 2) {
      EXPECT_NEAR(areas[0], small, 1e-9);
      EXPECT_NEAR(areas[1], 100.0 - small, 1e-9);
      for (KROFace* p : pieces) EXPECT_EQ(p->Check(), 0);
    } else {
      EXPECT_NEAR(areas[0], 100.0 - small, 1e-9);
    }
  }
}

TEST_F(FaceSplitterTest, TangentArcsLeavingOneVertex) {
  // Two quarter circles leave the middle of the bottom side with the same
  // tangent (straight up), one turning left to the middle of the left side,
  // the other right to the middle of the right side: curvature orders them.
  kro_test::Solid s = Square(10.0);
  KROVertex* mid = Vertex(target, 5, 0);
  KROVertex* left = Vertex(target, 0, 5);
  KROVertex* right = Vertex(target, 10, 5);
  KROTopFaceCut cut;
  cut.face = s.faces[0];
  cut.pieces[s.edges[0]] = Split(s.edges[0], {mid}, {5.0});
  cut.pieces[s.edges[1]] = Split(s.edges[1], {right}, {5.0});
  cut.pieces[s.edges[3]] = Split(s.edges[3], {left}, {5.0});
  KROPCircle* a1 = f->CreatePCircle(5.0, KROSurParam(0, 0), 0.0, KROPI / 2, plane);    // M to (0, 5)
  KROPCircle* a2 = f->CreatePCircle(5.0, KROSurParam(10, 0), KROPI / 2, KROPI, plane);  // (10, 5) to M
  KROEdge* e1 = target->CreateEdge();
  KROEdge* e2 = target->CreateEdge();
  kro_test::BindEdge(e1, kro_test::MakeEdgeGeometry(f, {a1}), mid, left);
  kro_test::BindEdge(e2, kro_test::MakeEdgeGeometry(f, {a2}), right, mid);
  cut.cuts.push_back({e1});
  cut.cuts.push_back({e2});
  std::vector<KROFace*> pieces = kro_topoops::KROTopSplitFace(f, target, cut);
  ASSERT_EQ(pieces.size(), 3u);
  const double quarter = 25.0 * KROPI / 4.0;
  const std::vector<double> areas = Areas(pieces);
  EXPECT_NEAR(areas[0], quarter, 1e-6);
  EXPECT_NEAR(areas[1], quarter, 1e-6);
  EXPECT_NEAR(areas[2], 100.0 - 2.0 * quarter, 1e-6);
}

// A fitted pcurve whose very last span turns its end tangent the wrong way
// (as a curve fitted through points marched up to a place where its two
// surfaces touch): the cut leaves the middle M of the top side inward,
// towards (0, 9.25) on the left side, but the last span, 1/2000 of its
// range, comes in from just above the top side, so the end tangent at M
// points out of the face. The tangent a short share inward stands for it:
// the corner triangle (0, 9.25), M, (0, 10) of area 1.875 and the rest.
TEST_F(FaceSplitterTest, NoisyEndTangentOfAFittedCut) {
  kro_test::Solid s = Square(10.0);
  KROVertex* mid = Vertex(target, 5, 10);
  KROVertex* left = Vertex(target, 0, 9.25);
  KROTopFaceCut cut;
  cut.face = s.faces[0];
  cut.pieces[s.edges[2]] = Split(s.edges[2], {mid}, {5.0});
  cut.pieces[s.edges[3]] = Split(s.edges[3], {left}, {0.75});
  const double delta = 0.004;
  const std::vector<KROMathPoint2D> poles = {KROMathPoint2D(0, 9.25), KROMathPoint2D(2.5, 9.625),
                                             KROMathPoint2D(5 - delta, 10 + 0.02 * delta), KROMathPoint2D(5, 10)};
  KROPCurve* fitted = f->CreatePNurbs(plane, KROKnotVector(2, 0, {0.0, 0.9995, 1.0}, {3, 1, 3}), poles);
  KROMathPoint2D at;
  KROMathVector2D end, inward;
  fitted->EvaluateUV(1.0, &at, &end);
  fitted->EvaluateUV(0.999, &at, &inward);
  ASSERT_LT(end.GetY(), 0.0);     // coming down onto M from above the side
  ASSERT_GT(inward.GetY(), 0.0);  // but rising from below it a short way in
  KROEdge* e = target->CreateEdge();
  kro_test::BindEdge(e, kro_test::MakeEdgeGeometry(f, {fitted}), left, mid);
  cut.cuts.push_back({e});
  std::vector<KROFace*> pieces = kro_topoops::KROTopSplitFace(f, target, cut);
  ASSERT_EQ(pieces.size(), 2u);
  const std::vector<double> areas = Areas(pieces);
  // The fitted curve runs up to 7e-4 above the chord from (0, 9.25) to M.
  EXPECT_NEAR(areas[0], 1.875, 2e-3);
  EXPECT_NEAR(areas[1], 100 - 1.875, 2e-3);
}

TEST_F(FaceSplitterTest, BadInput) {
  kro_test::Solid s = Square(10.0);
  KROTopFaceCut cut;
  EXPECT_ANY_THROW(kro_topoops::KROTopSplitFace(f, target, cut));
  cut.face = s.faces[0];
  EXPECT_ANY_THROW(kro_topoops::KROTopSplitFace(f, nullptr, cut));
  // Without cuts the face is rebuilt as one piece.
  std::vector<KROFace*> pieces = kro_topoops::KROTopSplitFace(f, target, cut);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_NEAR(Area(pieces[0]), 100.0, 1e-9);
}

// The straight edges along a cylinder of height 10 standing on z = -5, on
// other objects of its cylinder: on one reaching from z = 0 to 10 (the
// edge half past its limits), a line of its parameters mapped exactly,
// every point on the edge; on one from z = 20 to 30 (wholly past), none.
TEST_F(FaceSplitterTest, EdgePartlyPastTheLimitsOfAnotherObjectOfItsCylinder) {
  kro_test::Solid c = kro_test::BuildCylinder(f, KROMathPoint(0, 0, -5), KROMathPoint(0, 0, 5), 2.0);
  int straight = 0;
  for (KROEdge* e : c.edges) {
    // Fresh surfaces for each edge: an image dropped takes its surface with
    // it when nothing else holds that surface.
    KROCylinder* upper = f->CreateCylinder(KROMathAxis(KROMathPoint(0, 0, 0)), 2.0, 0.0, 10.0, 0.0, 2.0 * KROPI);
    KROCylinder* beyond = f->CreateCylinder(KROMathAxis(KROMathPoint(0, 0, 0)), 2.0, 20.0, 30.0, 0.0, 2.0 * KROPI);
    KROVertex *a = nullptr, *b = nullptr;
    e->GetVertices(&a, &b);
    const KROMathPoint pa = a->GetPoint()->GetMathPoint(), pb = b->GetPoint()->GetMathPoint();
    if (std::fabs(std::fabs(pb.GetZ() - pa.GetZ()) - 10.0) > 1e-9) continue;
    ++straight;
    KROPCurve* pc = kro_topoops::PCurveOnSurface(f, e, upper);
    ASSERT_NE(pc, nullptr);
    EXPECT_TRUE(pc->IsATypeOf(KROTypePLine));
    const double t0 = pc->GetStartParam().GetParam(), t1 = pc->GetEndParam().GetParam();
    for (double s : {0.0, 0.25, 0.5, 1.0}) {
      KROMathPoint2D uv;
      pc->EvaluateUV(t0 + s * (t1 - t0), &uv);
      KROMathPoint on;
      upper->Evaluate(uv.GetX(), uv.GetY(), &on);
      // On the edge's line, between its ends.
      EXPECT_NEAR(std::hypot(on.GetX() - pa.GetX(), on.GetY() - pa.GetY()), 0.0, 1e-9);
      EXPECT_GT(on.GetZ(), -5.0 - 1e-9);
      EXPECT_LT(on.GetZ(), 5.0 + 1e-9);
    }
    EXPECT_EQ(kro_topoops::PCurveOnSurface(f, e, beyond), nullptr);
  }
  EXPECT_EQ(straight, 2);
}

}  // namespace
