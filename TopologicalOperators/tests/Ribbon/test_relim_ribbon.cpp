// The relimitation ribbon: the bookkeeping of its ends, clones and splits.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "KRORlmRib.h"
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
