// Merges of chosen neighbouring faces on one plane.
#include <gtest/gtest.h>

#include <vector>

#include "KROBodyChecker.h"
#include "KROCubeFixture.h"
#include "KROFace.h"
#include "KROPLXJournalItem.h"
#include "KROPLXJournalList.h"
#include "KROSimplifyOperator.h"
#include "KROSolidFixtures.h"
#include "KROTopTestRaise.h"

namespace {

class SimplifyOperatorTest : public ::testing::Test {
 protected:
  void SetUp() override { f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001); }
  void TearDown() override { PLXCloseRootContainer(f); }
  // The box [0,10]^3 whose top is two faces, x <= 5 (face 1) and x >= 5
  // (face 2); face 0 is the bottom, face 3 the front (y = 0).
  kro_test::Solid SplitTopBox() {
    const std::vector<KROMathPoint> points = {
        KROMathPoint(0, 0, 0),   KROMathPoint(10, 0, 0), KROMathPoint(10, 10, 0), KROMathPoint(0, 10, 0),
        KROMathPoint(0, 0, 10),  KROMathPoint(5, 0, 10), KROMathPoint(10, 0, 10), KROMathPoint(10, 10, 10),
        KROMathPoint(5, 10, 10), KROMathPoint(0, 10, 10)};
    const std::vector<std::vector<int>> faces = {{0, 3, 2, 1},    {4, 5, 8, 9},    {5, 6, 7, 8}, {0, 1, 6, 5, 4},
                                                 {2, 3, 9, 8, 7}, {0, 4, 9, 3},    {1, 2, 7, 6}};
    return kro_test::BuildPolyhedron(f, points, faces, 0);
  }
  static int Faces(KROBody* body) {
    KROListPtrKROCell cells;
    body->GetAllCells(cells, 2);
    return cells.Size();
  }
  // Runs a simplification of the chosen faces of the box's body; the
  // faces left go to `left`.
  int SimplifyChosen(kro_test::Solid& box, KROPLXJournalList* journal, const std::vector<int>& chosen,
                     KROListPtrKROCell& left) {
    KROSimplifyOperator simplify(f, journal);
    simplify.SetBody(box.body);
    KROListPtrKROCell cells;
    for (int i : chosen) cells.Append(box.faces[static_cast<size_t>(i)]);
    simplify.SimplifyCells(cells);
    const int merges = simplify.Run();
    simplify.RegisterOutputCellsInTable(left);
    return merges;
  }
  KROGeoFactory* f = nullptr;
};

TEST_F(SimplifyOperatorTest, TwoCoplanarFacesBecomeOne) {
  kro_test::Solid box = SplitTopBox();
  KROPLXJournalList journal;
  KROListPtrKROCell left;
  // The bottom has no coplanar neighbour: it stays.
  EXPECT_EQ(SimplifyChosen(box, &journal, {1, 2, 0}, left), 1);
  ASSERT_EQ(left.Size(), 2);
  EXPECT_EQ(left[1], box.faces[0]);
  auto* top = static_cast<KROFace*>(left[2]);
  EXPECT_NE(top, box.faces[1]);
  EXPECT_EQ(Faces(box.body), 6);
  // The merged face is the square of the top in one loop: the shared edge
  // went, the edges of the front and back tops stay two each.
  ASSERT_EQ(top->GetNbDomains(), 1);
  EXPECT_EQ(top->GetDomain(1)->GetNbCellUses(), 6);
  KROBodyChecker checker(box.body);
  EXPECT_EQ(checker.Run(), 0) << checker.GetKey();
  ASSERT_EQ(journal.GetNbChildren(), 1);
  const KROPLXJournalItem* item = journal.GetChild(1)->CastToReportItem();
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->GetType(), KROPLXJournal::Absorption);
  EXPECT_EQ(item->GetNewObjects()[1], top);
}

TEST_F(SimplifyOperatorTest, OnlyChosenFacesOnOneSurfaceMerge) {
  kro_test::Solid box = SplitTopBox();
  KROPLXJournalList journal;
  KROListPtrKROCell left;
  // A top face and the front share an edge on different planes.
  EXPECT_EQ(SimplifyChosen(box, &journal, {1, 3}, left), 0);
  EXPECT_EQ(left.Size(), 2);
  EXPECT_EQ(Faces(box.body), 7);
  EXPECT_EQ(journal.GetNbChildren(), 0);
  // Without a choice every face may merge: the top's two.
  KROSimplifyOperator all(f, nullptr);
  all.SetBody(box.body);
  EXPECT_EQ(all.Run(), 1);
  EXPECT_EQ(Faces(box.body), 6);
}

TEST_F(SimplifyOperatorTest, NoBodyIsRefused) {
  KROSimplifyOperator simplify(f, nullptr);
  EXPECT_EQ(KROTopRaisedKey([&] { simplify.Run(); }), "TopObInNull");
}

}  // namespace
