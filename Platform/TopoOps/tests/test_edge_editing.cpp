// Editing of edges by the topological operator: vertices made on an edge,
// splits at a parameter or a point, cells bounded on one side.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "KROBodyChecker.h"
#include "KROSolidFixtures.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROTestRaised.h"
#include "KROFace.h"
#include "KRODomain.h"
#include "KROGeoFactory.h"
#include "KROKernelErrors.h"
#include "KROMacroPoint.h"
#include "KROPointOnEdgeCurve.h"
#include "KROMassProperties1D.h"
#include "KROPLXJournalList.h"
#include "KROMathConstants.h"
#include "KROPoint.h"
#include "KROPropagationEdge.h"
#include "KROTopBodyTools.h"
#include "KROTopologicalOperator.h"
#include "KROVertex.h"

namespace {

template <class F>
std::string Raised(F f) {
  return kro_test_support::RaisedError(f);
}

double EdgeLength(KROEdge* e) {
  KROCrvParam a, b;
  if (!e->GetVerticesParamsOnEdgeCurve(&a, &b)) return -1.0;
  KROMassProperties1D mp(e->GetCurve());
  return mp.GetLengthFromParams(a, b);
}

KROMathPoint VertexPoint(KROVertex* v) { return v->GetPoint()->GetMathPoint(); }

class EdgeEditingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    box = kro_test::BuildCuboid(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), KROMathPoint(0, 20, 0),
                                KROMathPoint(0, 0, 30), 0);
  }
  void TearDown() override { PLXCloseRootContainer(f); }
  // The box edge whose ends are a and b (either way round).
  KROEdge* EdgeBetween(const KROMathPoint& a, const KROMathPoint& b) {
    for (KROEdge* e : box.edges) {
      KROVertex *v0 = nullptr, *v1 = nullptr;
      e->GetVertices(&v0, &v1);
      const KROMathPoint p = VertexPoint(v0), q = VertexPoint(v1);
      if ((p.DistanceTo(a) < 1e-9 && q.DistanceTo(b) < 1e-9) || (p.DistanceTo(b) < 1e-9 && q.DistanceTo(a) < 1e-9))
        return e;
    }
    return nullptr;
  }
  KROGeoFactory* f = nullptr;
  kro_test::Solid box;
};

// Splitting a box edge of length 30 by a parameter and by a point: two
// pieces whose lengths add up, joined by a vertex at the cut, used in both
// faces' loops in place of the edge, and a body that still checks (one
// more vertex and one more edge keep the Euler characteristic).
TEST_F(EdgeEditingTest, SplitBoxEdgeByParameterAndPoint) {
  struct Case {
    double fraction;  // of the edge's length from its start
    bool byPoint;
  } cases[] = {{0.5, false}, {0.1, true}};
  for (const Case& c : cases) {
    box = kro_test::BuildCuboid(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), KROMathPoint(0, 20, 0),
                                KROMathPoint(0, 0, 30), 0);
    KROEdge* edge = EdgeBetween(KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 30));
    ASSERT_NE(edge, nullptr);
    KROVertex *v0 = nullptr, *v1 = nullptr;
    edge->GetVertices(&v0, &v1);
    const KROMathPoint start = VertexPoint(v0), end = VertexPoint(v1);
    const KROMathPoint cut = start + (end - start) * c.fraction;
    KROCrvParam a, b;
    ASSERT_TRUE(edge->GetVerticesParamsOnEdgeCurve(&a, &b));
    KROListPtrKROCell faces;
    edge->GetBnddFaces(nullptr, faces);
    ASSERT_EQ(faces.Size(), 2);
    const int32_t tag = edge->GetPersistentTag();
    KROPLXJournalList journal;
    KROTopologicalOperator op(f, &journal, box.body);
    KROEdge *first = nullptr, *second = nullptr;
    KROVertex* v = c.byPoint ? op.SplitEdge(edge, cut, &first, &second)
                             : op.SplitEdge(edge, KROCrvParam(a.GetParam() + c.fraction * (b.GetParam() - a.GetParam())),
                                            &first, &second);
    ASSERT_NE(v, nullptr);
    EXPECT_LT(VertexPoint(v).DistanceTo(cut), 1e-9);
    EXPECT_NEAR(EdgeLength(first), 30.0 * c.fraction, 1e-9);
    EXPECT_NEAR(EdgeLength(second), 30.0 * (1.0 - c.fraction), 1e-9);
    KROVertex *f0 = nullptr, *f1 = nullptr, *s0 = nullptr, *s1 = nullptr;
    first->GetVertices(&f0, &f1);
    second->GetVertices(&s0, &s1);
    EXPECT_EQ(f0, v0);
    EXPECT_EQ(f1, v);
    EXPECT_EQ(s0, v);
    EXPECT_EQ(s1, v1);
    EXPECT_EQ(f->GetObjectByTag(tag), nullptr);
    for (int i = 1; i <= faces.Size(); ++i) {
      KROFace* face = static_cast<KROFace*>(faces[i]);
      EXPECT_EQ(face->GetDomain(1)->GetNbCellUses(), 5);
      EXPECT_TRUE(first->IsOnBorder(face));
      EXPECT_TRUE(second->IsOnBorder(face));
      EXPECT_NE(first->GetGeometryOnFace(face), nullptr);
    }
    EXPECT_EQ(journal.SearchReportsAbout(second), 1);
    KROBodyChecker checker(box.body);
    EXPECT_EQ(checker.Run(), 0) << checker.GetKey() << " " << checker.GetMessage();
    EXPECT_NEAR(KROBodyChecker::ComputeVolume(box.body), 6000.0, 1e-6);
  }
}

// The body tools split a box edge of 30 in place at parameters given in
// any order (an end and a repeat count for nothing): the pieces follow the
// edge's direction, their lengths the cuts, each used by both faces, and
// the box still checks; the split is reported.
TEST_F(EdgeEditingTest, BodyToolsSplitAnEdgeInPlace) {
  KROEdge* edge = EdgeBetween(KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 30));
  ASSERT_NE(edge, nullptr);
  KROCrvParam a, b;
  ASSERT_TRUE(edge->GetVerticesParamsOnEdgeCurve(&a, &b));
  const double t0 = a.GetParam(), t1 = b.GetParam(), span = t1 - t0;
  KROVertex *v0 = nullptr, *v1 = nullptr;
  edge->GetVertices(&v0, &v1);
  const KROMathPoint start = VertexPoint(v0);
  KROPLXJournalList journal;
  const KROListPtrKROCell pieces = KROTopBodyTools::SplitEdge(
      f, box.body, edge, {t0 + 0.7 * span, t0 + 0.2 * span, t0 + 0.7 * span, t1}, &journal);
  ASSERT_EQ(pieces.Size(), 3);
  const double lengths[3] = {6, 15, 9};
  KROMathPoint from = start;
  for (int i = 1; i <= 3; ++i) {
    auto* piece = static_cast<KROEdge*>(pieces[i]);
    EXPECT_NEAR(EdgeLength(piece), lengths[i - 1], 1e-9) << i;
    KROVertex *p0 = nullptr, *p1 = nullptr;
    piece->GetVertices(&p0, &p1);
    EXPECT_LT(VertexPoint(p0).DistanceTo(from), 1e-9) << i;
    from = VertexPoint(p1);
    KROListPtrKROCell faces;
    piece->GetBnddCells(box.body, faces, 2);
    EXPECT_EQ(faces.Size(), 2) << i;
  }
  EXPECT_FALSE(box.body->HoldsCell(edge));
  EXPECT_NO_THROW(box.body->Check());
  EXPECT_GT(journal.GetNbChildren(), 0);
  // Without a cut inside, the edge itself.
  KROEdge* other = EdgeBetween(KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0));
  ASSERT_NE(other, nullptr);
  const KROListPtrKROCell alone = KROTopBodyTools::SplitEdge(f, box.body, other, {}, nullptr);
  ASSERT_EQ(alone.Size(), 1);
  EXPECT_EQ(alone[1], other);
  EXPECT_EQ(Raised([&] { KROTopBodyTools::SplitEdge(f, box.body, nullptr, {}, nullptr); }),
            "KROTopObInError:TopObInNull");
}

// Taking a face out of the box leaves an open shell of five faces whose
// free edges are the face's four; taking one of those edges out of the
// body leaves it in no loop. A cell of another body is refused.
TEST_F(EdgeEditingTest, BodyToolsRemoveAFaceAndAnEdge) {
  KROFace* face = box.faces[0];
  std::vector<KROCell*> rim;
  KROListPtrKROCell cells;
  box.body->GetAllCells(cells, 1);
  for (int i = 1; i <= cells.Size(); ++i)
    if (cells[i]->IsOnBorder(face)) rim.push_back(cells[i]);
  ASSERT_EQ(rim.size(), 4u);
  KROTopBodyTools::RemoveFace(box.body, face);
  EXPECT_FALSE(box.body->HoldsCell(face));
  KROListPtrKROCell faces;
  box.body->GetAllCells(faces, 2);
  EXPECT_EQ(faces.Size(), 5);
  for (int i = 1; i <= cells.Size(); ++i) {
    KROListPtrKROCell around;
    cells[i]->GetBnddCells(box.body, around, 2);
    const bool onRim = std::find(rim.begin(), rim.end(), cells[i]) != rim.end();
    EXPECT_EQ(around.Size(), onRim ? 1 : 2) << i;
  }
  auto* edge = static_cast<KROEdge*>(rim[0]);
  KROTopBodyTools::RemoveEdge(box.body, edge);
  EXPECT_FALSE(box.body->HoldsCell(edge));
  kro_test::Solid other = kro_test::BuildCuboid(f, KROMathPoint(20, 0, 0), KROMathPoint(21, 0, 0),
                                                KROMathPoint(20, 1, 0), KROMathPoint(20, 0, 1), 0);
  EXPECT_EQ(Raised([&] { KROTopBodyTools::RemoveFace(box.body, other.faces[0]); }),
            "KROTopObInError:TopObInNotBounding");
  KROTopBodyTools::Inactivate(other.body);
  EXPECT_EQ(other.body->IsActive(), 0);
}

TEST_F(EdgeEditingTest, RefusedSplitsLeaveTheEdge) {
  KROEdge* edge = EdgeBetween(KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0));
  ASSERT_NE(edge, nullptr);
  KROCrvParam a, b;
  ASSERT_TRUE(edge->GetVerticesParamsOnEdgeCurve(&a, &b));
  KROTopologicalOperator op(f, nullptr, box.body);
  const double beyond = b.GetParam() + (b.GetParam() - a.GetParam());
  EXPECT_EQ(Raised([&] { op.SplitEdge(edge, KROCrvParam(beyond)); }), "KROTopObInError:TopObInOutOfEdge");
  EXPECT_EQ(Raised([&] { op.SplitEdge(edge, a); }), "KROTopObInError:TopObInOutOfEdge");
  EXPECT_EQ(Raised([&] { op.SplitEdge(edge, KROMathPoint(5, 1, 0)); }), "KROTopObInError:TopObInOutOfEdge");
  EXPECT_EQ(Raised([&] { op.SplitEdge(nullptr, a); }), "KROTopObInError:TopObInNull");
  EXPECT_EQ(Raised([&] { op.CreateVertexOnEdge(edge, KROCrvParam(beyond)); }), "KROTopObInError:TopObInOutOfEdge");
  KROTopologicalOperator noBody(f);
  EXPECT_EQ(Raised([&] { noBody.SplitEdge(edge, KROMathPoint(5, 0, 0)); }), "KROTopObInError:TopObInNoBody");
  EXPECT_TRUE(f->IsValidObject(edge));
  EXPECT_NEAR(EdgeLength(edge), 10.0, 1e-9);
  KROBodyChecker checker(box.body);
  EXPECT_EQ(checker.Run(), 0);
}

TEST_F(EdgeEditingTest, VertexOnEdgeLeavesTheEdge) {
  KROEdge* edge = EdgeBetween(KROMathPoint(0, 0, 0), KROMathPoint(0, 20, 0));
  ASSERT_NE(edge, nullptr);
  KROCrvParam a, b;
  ASSERT_TRUE(edge->GetVerticesParamsOnEdgeCurve(&a, &b));
  KROTopologicalOperator op(f, nullptr, box.body);
  KROVertex* v = op.CreateVertexOnEdge(edge, KROCrvParam(0.25 * a.GetParam() + 0.75 * b.GetParam()));
  KROVertex *v0 = nullptr, *v1 = nullptr;
  edge->GetVertices(&v0, &v1);
  const KROMathPoint expected = VertexPoint(v0) + (VertexPoint(v1) - VertexPoint(v0)) * 0.75;
  EXPECT_LT(VertexPoint(v).DistanceTo(expected), 1e-9);
  EXPECT_FALSE(v->IsOnBorder(edge));
  EXPECT_NEAR(EdgeLength(edge), 20.0, 1e-9);
}

// A box corner bounds three edges: each is found on the side the vertex
// takes in it (+1 at an edge's start, -1 at its end), never on both.
TEST_F(EdgeEditingTest, BoundedCellsOnEachSideOfABoxCorner) {
  KROTopologicalOperator op(f);
  for (KROVertex* v : box.vertices) {
    KROListPtrKROCell plus, minus, all;
    const int np = op.GetBoundedCellsOnSide(v, 1, plus);
    const int nm = op.GetBoundedCellsOnSide(v, -1, minus);
    EXPECT_EQ(op.GetBoundedCellsOnSide(v, 0, all), 3);
    EXPECT_EQ(np + nm, 3);
    for (int i = 1; i <= plus.Size(); ++i) {
      KROVertex* s = nullptr;
      static_cast<KROEdge*>(plus[i])->GetVertices(&s, nullptr);
      EXPECT_EQ(s, v);
      EXPECT_EQ(minus.Locate(plus[i]), 0);
    }
    for (int i = 1; i <= minus.Size(); ++i) {
      KROVertex* e = nullptr;
      static_cast<KROEdge*>(minus[i])->GetVertices(nullptr, &e);
      EXPECT_EQ(e, v);
    }
  }
  // An edge bounds two faces of the box, with opposite sides.
  KROListPtrKROCell plus, minus;
  EXPECT_EQ(op.GetBoundedCellsOnSide(box.edges[0], 1, plus) + op.GetBoundedCellsOnSide(box.edges[0], -1, minus), 2);
  EXPECT_EQ(Raised([&] { op.GetBoundedCellsOnSide(nullptr, 1, plus); }), "KROTopObInError:TopObInNull");
}

}  // namespace

namespace {

// Cuts the box apart along one of its edges: in the second face holding it,
// the edge is replaced by a new edge on the same curve (running against it
// when `reversed`), bounded by vertices of its own.
KROEdge* Unshare(KROGeoFactory* f, const kro_test::Solid& box, KROEdge* edge, KROFace* face, bool reversed) {
  int16_t oe = 1;
  KROEdgeCurve* ec = edge->GetCurve(&oe);
  KROPointOnEdgeCurve *p0 = nullptr, *p1 = nullptr;
  edge->GetVerticesPointsOnEdgeCurve(&p0, &p1);
  KRODomain* loop = face->GetDomainOfBorderCell(edge);
  int32_t rank = 0;
  int16_t side = 1;
  for (int32_t r = 1; r <= loop->GetNbCellUses(); ++r)
    if (loop->GetCell(r, &side) == edge) {
      rank = r;
      break;
    }
  KROPCurve* pc = edge->GetGeometryOnFace(face, side);
  KROVertex* a = kro_test::NewVertex(f, box.body);
  KROVertex* b = kro_test::NewVertex(f, box.body);
  KROCrvParam t0, t1;
  p0->GetParam(t0);
  p1->GetParam(t1);
  KROPointOnEdgeCurve* q0 = f->CreatePointOnEdgeCurve(ec, t0, ec);
  KROPointOnEdgeCurve* q1 = f->CreatePointOnEdgeCurve(ec, t1, ec);
  static_cast<KROMacroPoint*>(a->GetPoint())->AddPoint(reversed ? q1 : q0);
  static_cast<KROMacroPoint*>(b->GetPoint())->AddPoint(reversed ? q0 : q1);
  KROEdge* copy = box.body->CreateEdge();
  copy->SetCurve(ec, static_cast<int16_t>(reversed ? -oe : oe));
  copy->AddBoundingCell(a, 1, nullptr, reversed ? q1 : q0);
  copy->AddBoundingCell(b, -1, nullptr, reversed ? q0 : q1);
  loop->RemoveCell(edge);
  const int16_t copySide = static_cast<int16_t>(reversed ? -side : side);
  loop->InsertAt(rank, copy, copySide);
  copy->SetGeometryOnFace(face, copySide, pc, reversed ? q1 : q0, reversed ? q0 : q1);
  return copy;
}

}  // namespace

// A box cut apart along an edge is sewn again by merging the two edges,
// running alike or against each other: one edge bounds both faces again,
// the extra vertices and the extra edge are gone, and the body checks.
TEST_F(EdgeEditingTest, MergedEdgesSewTheBoxAgain) {
  for (bool reversed : {false, true}) {
    box = kro_test::BuildCuboid(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), KROMathPoint(0, 20, 0),
                                KROMathPoint(0, 0, 30), 0);
    KROEdge* edge = EdgeBetween(KROMathPoint(10, 0, 0), KROMathPoint(10, 20, 0));
    ASSERT_NE(edge, nullptr);
    KROListPtrKROCell faces;
    edge->GetBnddFaces(nullptr, faces);
    ASSERT_EQ(faces.Size(), 2);
    KROFace* second = static_cast<KROFace*>(faces[2]);
    const int16_t sideBefore = edge->GetSideOnFace(second);
    KROEdge* copy = Unshare(f, box, edge, second, reversed);
    KROVertex *c0 = nullptr, *c1 = nullptr;
    copy->GetVertices(&c0, &c1);
    const int32_t tags[3] = {copy->GetPersistentTag(), c0->GetPersistentTag(), c1->GetPersistentTag()};
    EXPECT_FALSE(edge->IsOnBorder(second));
    EXPECT_NE(KROBodyChecker(box.body).Run(), 0);
    KROPLXJournalList journal;
    KROTopologicalOperator op(f, &journal, box.body);
    EXPECT_EQ(op.MergeEdges(edge, copy, reversed ? 1 : 0), edge);
    for (int32_t tag : tags) EXPECT_EQ(f->GetObjectByTag(tag), nullptr) << reversed;
    EXPECT_TRUE(edge->IsOnBorder(second));
    EXPECT_EQ(edge->GetSideOnFace(second), sideBefore);
    EXPECT_NE(edge->GetGeometryOnFace(second), nullptr);
    EXPECT_EQ(journal.SearchReportsAbout(edge), 1);
    KROBodyChecker checker(box.body);
    EXPECT_EQ(checker.Run(), 0) << checker.GetKey() << " " << checker.GetMessage();
    EXPECT_NEAR(KROBodyChecker::ComputeVolume(box.body), 6000.0, 1e-6);
  }
  KROTopologicalOperator op(f, nullptr, box.body);
  EXPECT_EQ(op.MergeEdges(box.edges[0], box.edges[0], 0), box.edges[0]);
  EXPECT_EQ(Raised([&] { op.MergeEdges(nullptr, box.edges[0], 0); }), "KROTopObInError:TopObInNull");
}

namespace {

// The two half circles of a cylinder's rim continue each other at the seam
// vertices, where the seam lines meet them at right angles: a closed chain
// of length 2 pi r. A box edge meets its neighbours at right angles: a
// chain of itself, open at its two vertices.
TEST_F(EdgeEditingTest, TangentChainsOfACylinderRimAndABoxEdge) {
  kro_test::Solid cyl = kro_test::BuildCylinder(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 4), 2.0);
  KROListPtrKROCell rims;
  cyl.faces[0]->GetCommonBorderCells(cyl.faces[2], rims, 1);
  ASSERT_EQ(rims.Size(), 1);
  KROPropagationEdge chain(cyl.body);
  chain.Run(static_cast<KROEdge*>(rims[1]));
  ASSERT_EQ(chain.GetNbEdges(), 2);
  EXPECT_TRUE(chain.IsClosed());
  EXPECT_EQ(chain.GetStartVertex(), chain.GetEndVertex());
  double length = 0.0;
  for (int i = 1; i <= chain.GetNbEdges(); ++i) {
    int16_t o = 0;
    KROEdge* e = chain.GetEdge(i, &o);
    length += EdgeLength(e);
    // Head to tail along the chain.
    int16_t on = 0;
    KROEdge* next = chain.GetEdge(i % chain.GetNbEdges() + 1, &on);
    KROVertex *a0 = nullptr, *a1 = nullptr, *b0 = nullptr, *b1 = nullptr;
    e->GetVertices(&a0, &a1);
    next->GetVertices(&b0, &b1);
    EXPECT_EQ(o > 0 ? a1 : a0, on > 0 ? b0 : b1);
  }
  EXPECT_NEAR(length, 4.0 * KROPI, 1e-9);

  KROPropagationEdge single(box.body);
  single.Run(box.edges[0]);
  ASSERT_EQ(single.GetNbEdges(), 1);
  EXPECT_FALSE(single.IsClosed());
  KROVertex *v0 = nullptr, *v1 = nullptr;
  box.edges[0]->GetVertices(&v0, &v1);
  EXPECT_EQ(single.GetStartVertex(), v0);
  EXPECT_EQ(single.GetEndVertex(), v1);
  EXPECT_EQ(single.GetEdge(2), nullptr);
  EXPECT_EQ(Raised([&] { single.Run(nullptr); }), "KROTopObInError:TopObInNull");
}

}  // namespace

namespace {

// Rolling edges: where no edge continues the chain tangentially, the one
// rolling edge at the vertex does; two rolling edges there stop it.
TEST_F(EdgeEditingTest, RollingEdgesCarryThePropagation) {
  const KROMathPoint o(0, 0, 0), x(10, 0, 0), xy(10, 20, 0), xz(10, 0, 30), xyz(10, 20, 30);
  KROEdge* base = EdgeBetween(o, x);
  KROEdge* up = EdgeBetween(x, xz);
  KROEdge* across = EdgeBetween(x, xy);
  KROEdge* top = EdgeBetween(xz, xyz);
  ASSERT_TRUE(base && up && across && top);
  KROPropagationEdge chain(box.body);
  KROListPtrKROCell rolling;
  rolling.Append(up);
  rolling.Append(top);
  rolling.Append(up);
  chain.SetRollingEdges(rolling);
  KROListPtrKROCell kept;
  chain.GetRollingEdges(kept);
  EXPECT_EQ(kept.Size(), 2);
  chain.Run(base);
  // base, up, top in one sense or the other, from o to xyz.
  ASSERT_EQ(chain.GetNbEdges(), 3);
  const bool forwards = chain.GetEdge(1) == base;
  EXPECT_EQ(chain.GetEdge(forwards ? 1 : 3), base);
  EXPECT_EQ(chain.GetEdge(2), up);
  EXPECT_EQ(chain.GetEdge(forwards ? 3 : 1), top);
  EXPECT_FALSE(chain.IsClosed());
  EXPECT_NEAR(VertexPoint(forwards ? chain.GetEndVertex() : chain.GetStartVertex()).DistanceTo(xyz), 0.0, 1e-12);
  EXPECT_NEAR(VertexPoint(forwards ? chain.GetStartVertex() : chain.GetEndVertex()).DistanceTo(o), 0.0, 1e-12);
  // Two rolling edges at the vertex: none is taken.
  rolling.Append(across);
  chain.SetRollingEdges(rolling);
  chain.Run(base);
  EXPECT_EQ(chain.GetNbEdges(), 1);
}

}  // namespace
