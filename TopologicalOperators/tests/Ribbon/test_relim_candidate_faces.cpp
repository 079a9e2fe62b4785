// The border of a set of initial faces as relimitation candidates: B's top
// face z = 30 against its four sides.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "KROFace.h"
#include "KROMathBox.h"
#include "KROPoint.h"
#include "KRORelimCandidateFaces.h"
#include "KROSupContact.h"
#include "KROTopTools.h"
#include "KROVertex.h"
#include "RibbonTestSupport.h"

namespace {

constexpr double kResolution = 0.001;

// The vertex two edges share.
KROVertex* GetSharedVertexOf(KROEdge* a, KROEdge* b) {
  KROListPtrKROCell shared;
  a->GetCommonBorderCells(b, shared, 0);
  return shared.Size() == 1 ? static_cast<KROVertex*>(shared[1]) : nullptr;
}

class RelimCandidateFaces : public ::testing::Test {
 protected:
  void SetUp() override {
    f = PLXCreateRootContainer(nullptr, "KROGeoFactory", kResolution);
    b = ribbon_test::BoxB(f, 0);
    for (KROFace* face : b.faces) {
      KROMathBox box;
      face->GetBoundingBox(box);
      if (std::fabs(box.GetMin(2) - 30) < kResolution) top = face;
    }
  }
  void TearDown() override { PLXCloseRootContainer(f); }
  // The top face's border, its edges given in the order asked, each with
  // the side face across it.
  void Fill(KRORelimCandidateFaces& c, const std::vector<int>& order) {
    c.SetBody(b.body);
    c.SetShell(b.shell);
    KROListPtrKROCell edges;
    KROTopTools::GetAllEdges(top, edges);
    ASSERT_EQ(edges.Size(), 4);
    for (int k : order) {
      KROEdge* e = static_cast<KROEdge*>(edges[k]);
      KROFace* across = nullptr;
      for (KROFace* face : b.faces)
        if (face != top && e->IsOnBorder(face)) across = face;
      c.AddBorderElement(e, top, across, nullptr);
    }
  }
  KROGeoFactory* f = nullptr;
  kro_test::Solid b;
  KROFace* top = nullptr;
};

TEST_F(RelimCandidateFaces, TheTopBorderIsClosedSharpAndConvex) {
  KRORelimCandidateFaces c;
  Fill(c, {3, 1, 4, 2});
  EXPECT_FALSE(c.IsClosed());  // not sorted yet
  ASSERT_TRUE(c.SortBorderElements(1));
  EXPECT_TRUE(c.SortBorderElements(1));  // already sorted
  EXPECT_EQ(c.GetNumberOfBorderEdges(), 4);
  EXPECT_TRUE(c.IsClosed());
  // Chained: each edge meets the next.
  KROListPtrKROEdge edges;
  c.GetListOfBorderEdges(edges);
  for (int k = 1; k <= 4; ++k) {
    KROListPtrKROCell shared;
    edges[k]->GetCommonBorderCells(edges[k % 4 + 1], shared, 0);
    EXPECT_EQ(shared.Size(), 1) << k;
  }
  KROTopSharpness g;
  c.GetGlobalSharpness(g);
  EXPECT_EQ(g.sharpness, 1);
  EXPECT_EQ(g.convexity, 1);
  EXPECT_EQ(c.GetNumberOfDifferentRelimFaces(nullptr), 4);
  // Walks wrap round the closed border.
  int32_t next = -1;
  c.GetNextRelimCandidateIndex(1, 4, next);
  EXPECT_EQ(next, 1);
  c.GetNextRelimCandidateIndex(-1, 1, next);
  EXPECT_EQ(next, 4);
  KROFace* face = nullptr;
  EXPECT_EQ(c.GetNextIndexAndFace(1, 4, &face), 1);
  KROListPtrKROFace relim;
  c.GetListOfRelimFaces(relim);
  EXPECT_EQ(face, relim[1]);
  c.GetNextRelimCandidateIndex(1, 9, next);
  EXPECT_EQ(next, 0);
  EXPECT_EQ(ribbon_test::Raised([&] { c.GetNextRelimCandidateIndex(0, 1, next); }), 15);
  EXPECT_EQ(ribbon_test::Raised([&] { c.GetNextIndexAndFace(2, 1, &face); }), 15);
  // Location: an edge, its forward vertex, a contact by its base face.
  EXPECT_EQ(c.LocateBorderCell(1, edges[3]), 3);
  EXPECT_EQ(c.LocateBorderCell(0, edges[3]), 0);
  EXPECT_EQ(c.LocateBorderCell(1, top), 0);
  const int32_t at = c.LocateBorderCell(1, GetSharedVertexOf(edges[2], edges[3]));
  EXPECT_TRUE(at == 2 || at == 3);
  KROSupContact onFace(nullptr, nullptr, nullptr, relim[2], 0);
  EXPECT_EQ(c.LocateContact(1, &onFace, nullptr), 2);
  // A copy owns copies of the records.
  KRORelimCandidateFaces copy;
  copy.DuplicateContents(c);
  EXPECT_TRUE(copy.IsClosed());
  KROTopSharpness local;
  copy.GetLocalSharpness(2, local);
  EXPECT_EQ(local.sharpness, 1);
  EXPECT_EQ(local.convexity, 1);
}

// The border leaves each side face at the two ends of its one edge there,
// both convex corners of that face.
TEST_F(RelimCandidateFaces, ExtrapolationVerticesOfASideFace) {
  KRORelimCandidateFaces c;
  Fill(c, {1, 2, 3, 4});
  ASSERT_TRUE(c.SortBorderElements(-1));
  KROListPtrKROFace relim;
  c.GetListOfRelimFaces(relim);
  KROVertex *start = nullptr, *end = nullptr;
  KROFace *before = nullptr, *after = nullptr;
  ASSERT_EQ(c.GetFirstExtrapolationVertices(1, relim[1], start, end, nullptr, nullptr, &before, &after), 1);
  ASSERT_NE(start, nullptr);
  ASSERT_NE(end, nullptr);
  EXPECT_NE(start, end);
  for (KROVertex* v : {start, end}) EXPECT_NEAR(v->GetPoint()->GetMathPoint().GetZ(), 30.0, kResolution);
  // The neighbouring side faces across the border's next edges.
  EXPECT_NE(before, nullptr);
  EXPECT_NE(after, nullptr);
  EXPECT_NE(before, after);
  EXPECT_EQ(c.GetFirstExtrapolationVertices(-1, relim[1], start, end), 0);
  EXPECT_EQ(start, nullptr);
  EXPECT_EQ(c.GetFirstExtrapolationVertices(1, top, start, end), 0);
  // An empty set.
  KRORelimCandidateFaces empty;
  KROTopSharpness g;
  empty.GetGlobalSharpness(g);
  EXPECT_EQ(g.sharpness, 0);
  EXPECT_FALSE(empty.IsClosed());
  int32_t next = -1;
  empty.GetNextRelimCandidateIndex(1, 1, next);
  EXPECT_EQ(next, 0);
}

}  // namespace
