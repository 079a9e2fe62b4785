// Relimitation utilities: the complement test reads how the next face
// curves (a cylinder 1 or 2 by the side the direction turns to, a plane
// flat), the loop holding a cell, the walk along a loop to a vertex or to
// a point of an edge (the partial edge half of a box edge), the vertex made
// on an edge's curve, the order of supports by angle.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "KROEdgeCurve.h"
#include "KROMassProperties1D.h"
#include "KROPoint.h"
#include "KROPointOnEdgeCurve.h"
#include "KRORelimitationUtilities.h"
#include "KROSolidFixtures.h"
#include "KROTopTools.h"
#include "KROTopologicalOperator.h"
#include "KROTopologicalUtilities.h"
#include "RibbonTestBodies.h"
#include "RibbonTestSupport.h"

namespace {

using ribbon_test::Raised;

using ribbon_test::EdgeLength;

KROMathPoint At(KROVertex* v) { return v->GetPoint()->GetMathPoint(); }

class RibbonRelimUtilities : public ribbon_test::WithFactory<::testing::Test> {};

// On the cylinder's top rim: the side face curves one way or the other as
// the direction turns, the top disc is flat both ways.
TEST_F(RibbonRelimUtilities, ComplementTestOnTheCylinderRim) {
  kro_test::Solid cyl = kro_test::BuildSeamedCylinder(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), 5.0);
  KROEdge* rim = cyl.edges[2];
  KROFace* top = cyl.faces[0];
  KROFace* side = cyl.faces[2];
  KROVertex *v0 = nullptr, *v1 = nullptr;
  rim->GetVertices(&v0, &v1);
  for (KROVertex* v : {v0, v1}) {
    // The rim's tangent at the vertex, horizontal.
    KROMathVector t;
    ASSERT_TRUE(EvalOnCell(v, rim, rim, KROEvalVector, nullptr, &t, true));
    const int forward = CheckIfComplementNeeded(v, rim, top, side, t);
    const int backward = CheckIfComplementNeeded(v, rim, top, side, -t);
    EXPECT_TRUE((forward == 1 && backward == 2) || (forward == 2 && backward == 1)) << forward << " " << backward;
    // The flat disc itself.
    EXPECT_EQ(CheckIfComplementNeeded(v, rim, top, top, t), 4);
    EXPECT_EQ(CheckIfComplementNeeded(v, rim, top, top, -t), 4);
  }
}

// The edge pair at a vertex of a face: at a box corner the edges turn
// (1 or 2, the same code for both halves, the direction the arriving edge
// gives); at the middle of a split box edge they run straight on (flat for
// both, flat flags 3); at the stadium's line-to-arc joint they are tangent
// and the curvatures tell them apart (not flat), whichever is given.
TEST_F(RibbonRelimUtilities, ComplementTestOfAnEdgePair) {
  kro_test::Solid box = ribbon_test::BoxB(f, 0);
  KROFace* face = box.faces[0];
  KRODomain* loop = face->GetDomain(1);
  KROVertex* corner = box.vertices[0];
  KROListPtrKROCell in, out;
  GetBnddEdgesOnFaceAndLoop(corner, face, loop, -1, in);
  GetBnddEdgesOnFaceAndLoop(corner, face, loop, 1, out);
  ASSERT_EQ(in.Size(), 1);
  ASSERT_EQ(out.Size(), 1);
  KROEdge* e1 = static_cast<KROEdge*>(in[1]);
  KROEdge* e2 = static_cast<KROEdge*>(out[1]);
  KROMathVector d;
  int flat = -1;
  const int turn = CheckIfComplementNeeded(corner, face, e1, e2, e1, d, nullptr, &flat);
  EXPECT_TRUE(turn == 1 || turn == 2) << turn;
  EXPECT_EQ(flat, 0);
  // D: along e1 into the corner, a unit vector.
  KROMathPoint p0, p1;
  KROTopTools::EvalExtremities(e1, p0, p1);
  const KROMathVector arriving = At(corner).DistanceTo(p1) < 1e-9 ? p1 - p0 : p0 - p1;
  EXPECT_NEAR((d - arriving / arriving.Norm()).Norm(), 0.0, 1e-12);
  // Given the other edge, the turn is read from the other side.
  KROMathVector d2;
  const int other = CheckIfComplementNeeded(corner, face, e1, e2, e2, d2);
  EXPECT_TRUE(other == 1 || other == 2) << other;
  // Forced sides reverse the reading.
  int16_t reversed[2] = {static_cast<int16_t>(-1), static_cast<int16_t>(-1)};
  int16_t* forced = reversed;
  int16_t own = 0;
  if (KRODomain* l = GetDomainOfBorderCell(nullptr, nullptr, e2, face)) l->Owns(e2, &own);
  const int flipped = CheckIfComplementNeeded(corner, face, e1, e2, e1, d, &forced);
  EXPECT_EQ(flipped == turn, own == -1);
  EXPECT_EQ(Raised([&] { CheckIfComplementNeeded(corner, face, e1, e2, box.edges[11], d); }), 0x20002);

  // The middle of a split edge: straight on.
  KROCrvParam a, b;
  e2->GetVerticesParamsOnEdgeCurve(&a, &b);
  KROTopologicalOperator op(f, nullptr, box.body);
  KROEdge *first = nullptr, *second = nullptr;
  KROVertex* middle =
      op.SplitEdge(e2, KROCrvParam(0.5 * (a.GetParam() + b.GetParam()), e2->GetCurve()), &first, &second);
  EXPECT_EQ(CheckIfComplementNeeded(middle, face, first, second, first, d, nullptr, &flat), 4);
  EXPECT_EQ(flat, 3);

  // The stadium's joint of the line y = -2 and the right half circle at
  // (5, -2): tangent, the curvatures differ (0 against 1/2).
  kro_test::Solid st = ribbon_test::Stadium(f);
  KROFace* plate = st.faces[0];
  KROVertex* joint = st.vertices[1];
  KROEdge* line = st.edges[0];
  KROEdge* arc = st.edges[1];
  const int lineGiven = CheckIfComplementNeeded(joint, plate, line, arc, line, d, nullptr, &flat);
  EXPECT_TRUE(lineGiven == 1 || lineGiven == 2) << lineGiven;
  EXPECT_EQ(flat, 0);
  const int arcGiven = CheckIfComplementNeeded(joint, plate, line, arc, arc, d, nullptr, &flat);
  EXPECT_TRUE(arcGiven == 1 || arcGiven == 2) << arcGiven;
  EXPECT_EQ(flat, 0);
}

// The fan of faces around a corner of B away from its face z = 0, between
// that face's two edges there: the faces y = 0 and x = 0, from the face
// across the first edge to the face across the second, joined by the
// vertical edge; with the edges given the other way round, the same fan
// reversed. Two faces given: the fan between them and their edges.
TEST_F(RibbonRelimUtilities, FacesAroundAVertex) {
  kro_test::Solid box = ribbon_test::BoxB(f);
  KROFace* bottom = box.faces[0];
  KROVertex* corner = box.vertices[0];
  KROListPtrKROCell at;
  KROTopTools::GetBnddEdgesOnFace(corner, bottom, at);
  ASSERT_EQ(at.Size(), 2);
  KROEdge* a = static_cast<KROEdge*>(at[1]);
  KROEdge* b = static_cast<KROEdge*>(at[2]);
  for (int order = 0; order < 2; ++order) {
    SCOPED_TRACE(order);
    KROEdge* e1 = order == 0 ? a : b;
    KROEdge* e2 = order == 0 ? b : a;
    std::vector<KRORlmSurroundingFace> fan;
    GetSurroundingFaces(box.body, box.shell, corner, bottom, e1, bottom, e2, fan);
    ASSERT_EQ(fan.size(), 2u);
    EXPECT_EQ(fan[0].face, GetAdjFace(e1, bottom, box.body));
    EXPECT_EQ(fan[1].face, GetAdjFace(e2, bottom, box.body));
    EXPECT_EQ(fan[0].previous, e1);
    EXPECT_EQ(fan[1].next, e2);
    EXPECT_EQ(fan[0].next, fan[1].previous);
    // The edge between them is the vertical one, out of the bottom.
    ASSERT_NE(fan[0].next, nullptr);
    EXPECT_FALSE(fan[0].next->IsOnBorder(bottom));
    for (const KRORlmSurroundingFace& r : fan) EXPECT_EQ(r.orientation, GetSideFaceVsShell(box.shell, r.face));
  }
  // The faces y = 0 and x = 0 given, with their edges on the bottom: the
  // fan is the bottom alone.
  KROFace* fa = GetAdjFace(a, bottom, box.body);
  KROFace* fb = GetAdjFace(b, bottom, box.body);
  std::vector<KRORlmSurroundingFace> fan;
  GetSurroundingFaces(box.body, box.shell, corner, fa, a, fb, b, fan);
  ASSERT_EQ(fan.size(), 1u);
  EXPECT_EQ(fan[0].face, bottom);
  EXPECT_EQ(fan[0].previous, a);
  EXPECT_EQ(fan[0].next, b);
  // Bad input.
  EXPECT_EQ(Raised([&] { GetSurroundingFaces(box.body, box.shell, corner, bottom, a, bottom, a, fan); }), 0x20002);
  EXPECT_EQ(Raised([&] { GetSurroundingFaces(box.body, box.shell, corner, box.faces[5], a, box.faces[5], b, fan); }),
            0x20002);
}

TEST_F(RibbonRelimUtilities, LoopHoldingACell) {
  kro_test::Solid s = kro_test::BuildHoledSquare(f, 10.0, 5.0, 5.0, 2.0);
  KROFace* face = s.faces[0];
  KRODomain* outer = face->GetDomain(1);
  KRODomain* inner = face->GetDomain(2);
  EXPECT_EQ(GetLoop(s.body, s.vertices[0], face), outer);
  EXPECT_EQ(GetLoop(s.body, s.edges[1], face), outer);
  EXPECT_EQ(GetLoop(s.body, s.vertices[4], face), inner);
  EXPECT_EQ(GetLoop(s.body, s.edges[4], face), inner);
  EXPECT_EQ(Raised([&] { GetLoop(s.body, face, face); }), 0x20002);
  // A cell of another face.
  kro_test::Solid box = ribbon_test::BoxB(f);
  EXPECT_EQ(GetLoop(s.body, box.vertices[0], face), nullptr);
}

// Along the loop of B's face z = 0 from a corner, both ways: to the
// opposite corner two whole edges; to the middle of the third edge two
// whole edges and half of it.
TEST_F(RibbonRelimUtilities, WalkAlongALoop) {
  kro_test::Solid box = ribbon_test::BoxB(f, 0);
  KROFace* face = box.faces[0];
  KRODomain* loop = face->GetDomain(1);
  KROVertex* w = box.vertices[0];
  for (int direction : {1, -1}) {
    SCOPED_TRACE(direction);
    // The loop's edges from W in the direction, and the corners they reach.
    std::vector<KROEdge*> path;
    std::vector<KROVertex*> corners;
    KROVertex* at = w;
    for (int k = 0; k < 4; ++k) {
      KROListPtrKROCell next;
      GetBnddEdgesOnFaceAndLoop(at, face, loop, direction, next);
      ASSERT_EQ(next.Size(), 1);
      path.push_back(static_cast<KROEdge*>(next[1]));
      at = GetOtherVertex(path.back(), at);
      corners.push_back(at);
    }
    {
      KROListPtrKROCell edges;
      KRORawCollint orientations;
      EXPECT_TRUE(GetIntermediateEdges(box.body, face, nullptr, corners[1], loop, direction, w, edges, orientations));
      ASSERT_EQ(edges.Size(), 2);
      EXPECT_EQ(edges[1], path[0]);
      EXPECT_EQ(edges[2], path[1]);
      for (int32_t i = 1; i <= 2; ++i) {
        KROVertex *s = nullptr, *t = nullptr;
        static_cast<KROEdge*>(edges[i])->GetVertices(&s, &t);
        EXPECT_EQ(orientations[i], s == (i == 1 ? w : corners[0]) ? 1 : -1) << i;
      }
    }
    // The middle of the third edge.
    KROEdge* third = path[2];
    KROCrvParam a, b;
    third->GetVerticesParamsOnEdgeCurve(&a, &b);
    KROTopologicalOperator op(f, nullptr, box.body);
    KROVertex* middle =
        op.CreateVertexOnEdge(third, KROCrvParam(0.5 * (a.GetParam() + b.GetParam()), third->GetCurve()));
    KROListPtrKROCell edges;
    KRORawCollint orientations;
    EXPECT_TRUE(GetIntermediateEdges(box.body, face, middle, third, loop, direction, w, edges, orientations));
    ASSERT_EQ(edges.Size(), 3);
    ASSERT_EQ(orientations.Size(), 3);
    KROEdge* part = static_cast<KROEdge*>(edges[3]);
    EXPECT_EQ(orientations[3], 1);
    EXPECT_EQ(part->GetCurve(), third->GetCurve());
    EXPECT_NEAR(EdgeLength(part), 0.5 * EdgeLength(third), 1e-9);
    KROVertex *s = nullptr, *t = nullptr;
    part->GetVertices(&s, &t);
    EXPECT_EQ(t, middle);
    KROVertex *ts = nullptr, *tt = nullptr;
    third->GetVertices(&ts, &tt);
    EXPECT_LT(At(s).DistanceTo(At(ts)), 1e-9);
  }
  // A vertex off the loop: one turn, not reached; a face as target.
  KROListPtrKROCell edges;
  KRORawCollint orientations;
  EXPECT_FALSE(GetIntermediateEdges(box.body, face, nullptr, box.vertices[7], loop, 1, w, edges, orientations));
  EXPECT_EQ(Raised([&] { GetIntermediateEdges(box.body, face, nullptr, face, loop, 1, w, edges, orientations); }),
            0x20002);
  // Merged into a new support: the walk from V towards W.
  KROListPtrKROCell merged;
  KRORawCollint mergedOrientations;
  KROListPtrKROCell leaving;
  GetBnddEdgesOnFaceAndLoop(w, face, loop, 1, leaving);
  KROVertex* next = GetOtherVertex(static_cast<KROEdge*>(leaving[1]), w);
  EXPECT_TRUE(MergedInNewSupport(nullptr, box.body, w, next, next, loop, 1, face, nullptr, merged, mergedOrientations));
  ASSERT_EQ(merged.Size(), 1);
  EXPECT_EQ(merged[1], leaving[1]);
}

TEST_F(RibbonRelimUtilities, VertexOnAnEdgeCurve) {
  kro_test::Solid box = ribbon_test::BoxB(f, 0);
  KROEdge* e = box.edges[0];
  KROVertex *s = nullptr, *t = nullptr;
  e->GetVertices(&s, &t);
  const int before = f->GetNbObjects();
  KROVertex* v = GetIntermidiateVertex(box.body, e, t);
  ASSERT_NE(v, nullptr);
  EXPECT_NE(v, t);
  EXPECT_GT(f->GetNbObjects(), before);
  EXPECT_LT(At(v).DistanceTo(At(t)), 1e-12);
  // An edge without curve.
  KROEdge* bare = box.body->CreateEdge();
  EXPECT_EQ(Raised([&] { GetIntermidiateVertex(box.body, bare, t); }), 0x20002);
}

TEST(RibbonRelimSupports, SortedByDecreasingAngle) {
  int a = 0, b = 0, c = 0;
  std::vector<KROSpprtCmpElmnt> supports = {{&a, 0.5}, {&b, 2.0}, {&c, 1.0}};
  std::sort(supports.begin(), supports.end(),
            [](const KROSpprtCmpElmnt& x, const KROSpprtCmpElmnt& y) { return CompareSupports(x, y) < 0; });
  EXPECT_EQ(supports[0].support, &b);
  EXPECT_EQ(supports[1].support, &c);
  EXPECT_EQ(supports[2].support, &a);
  EXPECT_EQ(CompareSupports({&a, 1.0}, {&b, 1.0}), 0);
  EXPECT_EQ(CompareSupports({&a, 1.0}, {&b, 3.0}), 1);
}

}  // namespace
