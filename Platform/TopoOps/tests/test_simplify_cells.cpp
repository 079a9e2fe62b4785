// Simplification of chosen cells of a domain: the faces given edges bound,
// then the straight edges meeting at given vertices.
#include <gtest/gtest.h>

#include <vector>

#include "KROBodyChecker.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROPLXJournalItem.h"
#include "KROPLXJournalList.h"
#include "KROSolidFixtures.h"
#include "KROTopTestRaise.h"
#include "KROTopologicalOperator.h"
#include "KROVertex.h"

namespace {

class SimplifyCellsTest : public ::testing::Test {
 protected:
  void SetUp() override { f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001); }
  void TearDown() override { PLXCloseRootContainer(f); }
  // The box [0,10]^3 whose top is two faces, x <= 5 (face 1) and x >= 5
  // (face 2), meeting along the edge from (5,0,10) (vertex 5) to (5,10,10)
  // (vertex 8); face 3 is the front (y = 0), face 4 the back.
  kro_test::Solid SplitTopBox() {
    const std::vector<KROMathPoint> points = {
        KROMathPoint(0, 0, 0),   KROMathPoint(10, 0, 0), KROMathPoint(10, 10, 0), KROMathPoint(0, 10, 0),
        KROMathPoint(0, 0, 10),  KROMathPoint(5, 0, 10), KROMathPoint(10, 0, 10), KROMathPoint(10, 10, 10),
        KROMathPoint(5, 10, 10), KROMathPoint(0, 10, 10)};
    const std::vector<std::vector<int>> faces = {{0, 3, 2, 1},    {4, 5, 8, 9},    {5, 6, 7, 8}, {0, 1, 6, 5, 4},
                                                 {2, 3, 9, 8, 7}, {0, 4, 9, 3},    {1, 2, 7, 6}};
    return kro_test::BuildPolyhedron(f, points, faces, 0);
  }
  static int Count(KROBody* body, int16_t dim) {
    KROListPtrKROCell cells;
    body->GetAllCells(cells, dim);
    return cells.Size();
  }
  // The absorptions (25) of a journal.
  static std::vector<const KROPLXJournalItem*> Absorptions(KROPLXJournalList& journal) {
    std::vector<const KROPLXJournalItem*> items;
    for (int i = 1; i <= journal.GetNbChildren(); ++i)
      if (const KROPLXJournalItem* item = journal.GetChild(i)->CastToReportItem())
        if (item->GetType() == 25) items.push_back(item);
    return items;
  }
  KROGeoFactory* f = nullptr;
};

TEST_F(SimplifyCellsTest, SharedEdgeThenItsVerticesMerge) {
  kro_test::Solid box = SplitTopBox();
  KROListPtrKROCell shared;
  box.faces[1]->GetCommonBorderCells(box.faces[2], shared, 1);
  ASSERT_EQ(shared.Size(), 1);
  KROVertex *v0 = nullptr, *v1 = nullptr;
  static_cast<KROEdge*>(shared[1])->GetVertices(&v0, &v1);
  KRODomain* lump = box.body->GetDomain(1);
  // The edge: the two tops become one face, the only one left of those
  // the edge bounded.
  KROPLXJournalList faceJournal;
  KROListPtrKROCell left;
  KROTopologicalOperator faceOp(f, &faceJournal);
  EXPECT_EQ(faceOp.Simplify(lump, shared, &left), 1);
  ASSERT_EQ(left.Size(), 1);
  auto* top = static_cast<KROFace*>(left[1]);
  EXPECT_NE(top, box.faces[1]);
  EXPECT_NE(top, box.faces[2]);
  EXPECT_EQ(Count(box.body, 2), 6);
  std::vector<const KROPLXJournalItem*> items = Absorptions(faceJournal);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0]->GetNewObjects()[1], top);
  // Its vertices: the front and back tops, each two edges on one line
  // through a vertex of no other edge, become one edge: a plain box.
  KROListPtrKROCell ends;
  ends.Append(v0);
  ends.Append(v1);
  KROPLXJournalList edgeJournal;
  KROTopologicalOperator edgeOp(f, &edgeJournal);
  KROListPtrKROCell none;
  EXPECT_EQ(edgeOp.Simplify(lump, ends, &none), 2);
  EXPECT_EQ(none.Size(), 0);
  EXPECT_EQ(Count(box.body, 2), 6);
  EXPECT_EQ(Count(box.body, 1), 12);
  EXPECT_EQ(Count(box.body, 0), 8);
  EXPECT_EQ(top->GetDomain(1)->GetNbCellUses(), 4);
  items = Absorptions(edgeJournal);
  ASSERT_EQ(items.size(), 2u);
  for (const KROPLXJournalItem* item : items) {
    EXPECT_EQ(item->GetOldObjects().Size(), 2);
    ASSERT_EQ(item->GetNewObjects().Size(), 1);
    auto* edge = dynamic_cast<KROEdge*>(item->GetNewObjects()[1]);
    ASSERT_NE(edge, nullptr);
    // The merged edge spans the box's top front (or back) side: 10 long.
    KROVertex *a = nullptr, *b = nullptr;
    edge->GetVertices(&a, &b);
    ASSERT_TRUE(a && b);
    EXPECT_NEAR(a->GetPoint()->GetMathPoint().DistanceTo(b->GetPoint()->GetMathPoint()), 10.0,
                f->GetResolution());
  }
  KROBodyChecker checker(box.body);
  EXPECT_EQ(checker.Run(), 0) << checker.GetKey();
}

TEST_F(SimplifyCellsTest, CellsThatCannotMergeStay) {
  kro_test::Solid box = SplitTopBox();
  KRODomain* lump = box.body->GetDomain(1);
  KROPLXJournalList journal;
  KROTopologicalOperator op(f, &journal);
  // An edge between a top and the front: two planes, nothing merges; the
  // faces it bounds are left as they were.
  KROListPtrKROCell across, left;
  box.faces[1]->GetCommonBorderCells(box.faces[3], across, 1);
  ASSERT_EQ(across.Size(), 1);
  EXPECT_EQ(op.Simplify(lump, across, &left), 0);
  EXPECT_EQ(left.Size(), 2);
  EXPECT_GT(left.Locate(box.faces[1]), 0);
  EXPECT_GT(left.Locate(box.faces[3]), 0);
  // A corner of three edges, and a vertex whose edges still bound
  // different faces (the shared top edge is there): nothing either.
  KROListPtrKROCell corners;
  KROListPtrKROCell shared;
  box.faces[1]->GetCommonBorderCells(box.faces[2], shared, 1);
  KROVertex *v0 = nullptr, *v1 = nullptr;
  static_cast<KROEdge*>(shared[1])->GetVertices(&v0, &v1);
  corners.Append(v0);
  box.faces[0]->GetCommonBorderCells(box.faces[0], corners, 0);
  EXPECT_EQ(op.Simplify(lump, corners), 0);
  EXPECT_EQ(journal.GetNbChildren(), 0);
  EXPECT_EQ(Count(box.body, 2), 7);
  EXPECT_EQ(Count(box.body, 1), 15);
  // Nothing to do for no cells; mixed dimensions and a null domain are
  // refused.
  KROListPtrKROCell empty, mixed;
  EXPECT_EQ(op.Simplify(lump, empty), 0);
  mixed.Append(shared[1]);
  mixed.Append(v0);
  EXPECT_EQ(KROTopRaisedKey([&] { op.Simplify(lump, mixed); }), "TopObInDimension");
  EXPECT_EQ(KROTopRaisedKey([&] { op.Simplify(nullptr, shared); }), "TopObInNull");
  KROListPtrKROCell faces;
  faces.Append(box.faces[1]);
  EXPECT_EQ(KROTopRaisedKey([&] { op.Simplify(lump, faces); }), "TopObInDimension");
  EXPECT_EQ(Count(box.body, 2), 7);
}

TEST_F(SimplifyCellsTest, FrozenBodyIsRefused) {
  kro_test::Solid box = SplitTopBox();
  box.body->Freeze();
  KROListPtrKROCell shared;
  box.faces[1]->GetCommonBorderCells(box.faces[2], shared, 1);
  KROTopologicalOperator op(f, nullptr);
  EXPECT_EQ(KROTopRaisedKey([&] { op.Simplify(box.body->GetDomain(1), shared); }), "TopObInFrozen");
  EXPECT_EQ(Count(box.body, 2), 7);
}

}  // namespace
