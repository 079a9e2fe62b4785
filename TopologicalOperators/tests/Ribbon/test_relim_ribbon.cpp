// The relimitation ribbon: the bookkeeping of its ends, clones and splits.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "KROBody.h"
#include "KROCartesianPoint.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROMathBox.h"
#include "KROPoint.h"
#include "KRORlmRib.h"
#include "KROTopologicalOperator.h"
#include "KROVertex.h"
#include "RibbonTestFamilies.h"
#include "RibbonTestSupport.h"

namespace {

TEST(RelimRibbon, FreeValidAndInactiveEnds) {
  KRORlmRib r(nullptr, 1);
  for (int d : {-1, 1}) {
    EXPECT_TRUE(r.HasFreeEnd(d));
    EXPECT_TRUE(r.HasValidEnd(d, 0));
  }
  EXPECT_EQ(r.IsInactiveBecauseOfSpecs(0), 0);
  // One reason at one end.
  r.SetInvalidEnd(1, 2);
  EXPECT_TRUE(r.HasValidEnd(1, 1));
  EXPECT_FALSE(r.HasValidEnd(1, 2));
  EXPECT_FALSE(r.HasValidEnd(1, 0));
  EXPECT_TRUE(r.HasValidEnd(-1, 0));
  EXPECT_TRUE(r.HasValidEndExceptFor(1, 2));
  EXPECT_FALSE(r.HasValidEndExceptFor(1, 1));
  r.SetInvalidEnd(-1, 4);
  r.UnsetInvalidEnd(1, 0);
  EXPECT_TRUE(r.HasValidEnd(1, 0));
  EXPECT_FALSE(r.HasValidEnd(-1, 4));
  r.UnsetInvalidEnd(-1, 4);
  EXPECT_TRUE(r.HasValidEnd(-1, 0));
  r.SetInvalidEnd(1, 3);  // no such reason
  EXPECT_TRUE(r.HasValidEnd(1, 0));
  // Inactive ends: the ribbon's flag stays until cleared as a whole.
  r.SetInactiveBecauseOfSpecs(1);
  r.UnsetInactiveBecauseOfSpecs(1);
  EXPECT_EQ(r.IsInactiveBecauseOfSpecs(0), 1);
  EXPECT_EQ(r.IsInactiveBecauseOfSpecs(1), 0);
  r.SetInactiveBecauseOfSpecs(0);
  EXPECT_EQ(r.IsInactiveBecauseOfSpecs(-1), 1);
  r.UnsetInactiveBecauseOfSpecs(0);
  EXPECT_EQ(r.IsInactiveBecauseOfSpecs(0), 0);
  EXPECT_EQ(r.IsInactiveBecauseOfSpecs(-1), 0);
  // A free end given up is no longer propagated.
  r.SetDirection(1);
  r.UnsetFreeDir(1);
  EXPECT_FALSE(r.HasFreeEnd(1));
  EXPECT_FALSE(r.HasToPropag(1));
  r.ToggleNupletsToCompleteFlag();
  EXPECT_EQ(r.QueryAnyNupletsToComplete(), 1);
  int direction = 5;
  EXPECT_EQ(r.FindOriginalNuplet(1, direction), 0);  // nothing exported
  EXPECT_EQ(direction, 0);
}

class RelimRibbonRolled : public ::testing::Test {
 protected:
  void SetUp() override { f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001); }
  void TearDown() override { PLXCloseRootContainer(f); }
  KROGeoFactory* f = nullptr;
};

// A section of B at z = 15 rolled round B as a relimitation ribbon (four
// nuplets), cloned and split.
TEST_F(RelimRibbonRolled, ClonesAndSplitsKeepTheEndsState) {
  const kro_test::Solid b = ribbon_test::BoxB(f, 0);
  ribbon_test::SectionStep seed(f, b, 2, KROMathPoint(0, 0, 15), KROMathVector(0, 0, 1));
  KRORlmRib ribbon(nullptr, -1);
  ASSERT_GT(seed.SeedInside(ribbon), 0);
  ribbon.ContinueRibbon(1, 0);
  const int32_t live = ribbon.GetEndOfRib() - ribbon.GetStartOfRib() + 1;
  ASSERT_GE(live, 4);
  ribbon.SetTypeOfRlmRib(4);
  ribbon.SetNumScar(7);
  ribbon.SetDirection(1);
  ribbon.UnsetFreeDir(1);
  ribbon.SetDirection(1);  // to propagate, not free
  ribbon.SetInactiveBecauseOfSpecs(-1);
  ribbon.SetTouched();
  std::unique_ptr<KRORlmRib> clone(ribbon.CloneRlmRib());
  EXPECT_EQ(clone->GetNbNuplets(), ribbon.GetNbNuplets());
  EXPECT_EQ(clone->GetStartOfRib(), ribbon.GetStartOfRib());
  EXPECT_EQ(clone->GetEndOfRib(), ribbon.GetEndOfRib());
  EXPECT_FALSE(clone->HasToPropag(1));  // not free: unset on the clone
  EXPECT_FALSE(clone->HasFreeEnd(1));
  EXPECT_TRUE(clone->HasFreeEnd(-1));
  EXPECT_EQ(clone->IsInactiveBecauseOfSpecs(-1), 1);
  EXPECT_EQ(clone->GetTypeOfRlmRib(), 4);
  EXPECT_EQ(clone->GetNumScar(), 7);
  EXPECT_EQ(clone->GetRelativeOrientation(), -1);
  EXPECT_EQ(clone->IsTouched(), 1);
  for (int32_t k = 1; k <= clone->GetNbNuplets(); ++k)
    EXPECT_EQ(clone->GetNuplet(k)->GetTrack(1), ribbon.GetNuplet(k)->GetTrack(1));
  // A clone of a range.
  std::unique_ptr<KRORlmRib> part(ribbon.CloneRlmRib(ribbon.GetStartOfRib() + 1, ribbon.GetStartOfRib() + 2));
  EXPECT_EQ(part->GetNbNuplets(), 2);
  // One pair of indices: two pieces, the cut ends no longer free.
  const int32_t s = ribbon.GetStartOfRib();
  std::vector<KRORlmRib*> pieces;
  clone->MultiSplitRibbonAtIndex({s + 1, s + 2}, pieces);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0], clone.get());
  std::unique_ptr<KRORlmRib> second(pieces[1]);
  EXPECT_EQ(clone->GetEndOfRib() - clone->GetStartOfRib() + 1, 2);
  EXPECT_EQ(second->GetEndOfRib() - second->GetStartOfRib() + 1, live - 2);
  EXPECT_FALSE(clone->HasFreeEnd(1));
  EXPECT_FALSE(second->HasFreeEnd(-1));
  // Cutting outside the live range is refused.
  KRORlmRib* none = nullptr;
  EXPECT_EQ(ribbon_test::Raised([&] { second->SplitRibbonAtIndex(second->GetEndOfRib(), none); }), 0x20002);
  EXPECT_EQ(none, nullptr);
}

}  // namespace

namespace {

// The section x = 5 of B's face z = 0 (from y = 0 to y = 20) as a
// relimitation ribbon of one nuplet, cut where other ribbons cross it.
TEST_F(RelimRibbonRolled, CutAtCrossingVertices) {
  const kro_test::Solid b = ribbon_test::BoxB(f, 0);
  KROFace* bottom = nullptr;
  for (KROFace* face : b.faces) {
    KROMathBox box;
    face->GetBoundingBox(box);
    if (std::fabs(box.GetMax(2)) < 0.001) bottom = face;
  }
  ASSERT_NE(bottom, nullptr);
  int index = 0;
  for (size_t k = 0; k < b.faces.size(); ++k)
    if (b.faces[k] == bottom) index = static_cast<int>(k);
  ribbon_test::SectionStep seed(f, b, index, KROMathPoint(5, 0, 0), KROMathVector(1, 0, 0));
  KRORlmRib ribbon(nullptr, 1);
  ASSERT_GT(seed.SeedInside(ribbon), 0);
  const int32_t n = ribbon.GetStartOfRib();
  KROTopRibNuplet* nuplet = ribbon.GetNuplet(n);
  KROEdge* track = static_cast<KROEdge*>(nuplet->GetTrack(1));
  KROTopologicalOperator op(f, nullptr, seed.macro->GetCreationBody());
  auto vertexAt = [&](double y) {
    KROEdgeCurve* ec = track->GetCurve();
    KROCrvParam t;
    EXPECT_TRUE(ec->GetParamOfPoint(KROMathPoint(5, y, 0), t));
    return op.CreateVertexOnEdge(track, t);
  };
  auto y = [](KROVertex* v) { return v->GetPoint()->GetMathPoint().GetY(); };
  KROVertex* p = vertexAt(12);
  KROVertex* q = vertexAt(5);
  int count = 0;
  std::unique_ptr<KRORlmRib*[]> pieces(ribbon.CutRib({{n, p}, {n, q}}, count));
  ASSERT_EQ(count, 3);
  std::vector<std::unique_ptr<KRORlmRib>> owned;
  for (int k = 0; k < count; ++k) owned.emplace_back(pieces[k]);
  // Ordered along the track, whichever way it runs.
  KROVertex* s = nuplet->GetEndVertex(-1, 1);
  KROVertex* e = nuplet->GetEndVertex(1, 1);
  const bool up = y(s) < y(e);
  KROVertex* first = up ? q : p;
  KROVertex* second = up ? p : q;
  auto ends = [](KRORlmRib* r, int side) { return r->GetLastNupletInList(side)->GetEndVertex(side, 1); };
  EXPECT_EQ(ends(owned[0].get(), -1), s);
  EXPECT_EQ(ends(owned[0].get(), 1), first);
  EXPECT_EQ(ends(owned[1].get(), -1), first);
  EXPECT_EQ(ends(owned[1].get(), 1), second);
  EXPECT_EQ(ends(owned[2].get(), -1), second);
  EXPECT_EQ(ends(owned[2].get(), 1), e);
  // A vertex the track's edge does not carry (a self-relimitation ribbon's
  // far end on the track) is ordered by its point, here between q and p.
  KROVertex* loose = seed.macro->GetCreationBody()->CreateVertex();
  loose->SetPoint(f->CreateMacroPoint(f->CreateCartesianPoint(KROMathPoint(5, 8, 0))));
  int four = 0;
  std::unique_ptr<KRORlmRib*[]> more(ribbon.CutRib({{n, p}, {n, loose}, {n, q}}, four));
  ASSERT_EQ(four, 4);
  std::vector<std::unique_ptr<KRORlmRib>> quarters;
  for (int k = 0; k < four; ++k) quarters.emplace_back(more[k]);
  EXPECT_EQ(ends(quarters[1].get(), -1), first);
  EXPECT_EQ(ends(quarters[1].get(), 1), loose);
  EXPECT_EQ(ends(quarters[2].get(), -1), loose);
  EXPECT_EQ(ends(quarters[2].get(), 1), second);
  // A vertex at the ribbon's start: one piece, the rest of the ribbon.
  int one = 0;
  std::unique_ptr<KRORlmRib*[]> rest(ribbon.CutRib({{n, s}}, one));
  ASSERT_EQ(one, 1);
  std::unique_ptr<KRORlmRib> only(rest[0]);
  EXPECT_EQ(ends(only.get(), -1), s);
  EXPECT_EQ(ends(only.get(), 1), e);
  // A pair on a nuplet outside the list is refused.
  int none = 0;
  EXPECT_EQ(ribbon_test::Raised([&] { delete[] ribbon.CutRib({{99, p}}, none); }), 0x20002);
}

}  // namespace
