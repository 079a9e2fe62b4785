// The wider search for candidates at a ribbon's end. B's section by the
// plane -x + y + z = 30 - k r (r the resolution) crosses the face x = 0
// from (0, 20, 10 - k r) to (0, 0, 30 - k r), k r below B's corner
// (0, 0, 30) on the edge x = y = 0. Near the corner (k = 3, within ten
// resolutions) the faces round the corner are candidates as well: the top
// z = 30, on which the section goes on from (3r, 0, 30); far from it
// (k = 20) there is nothing more to find.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "KROSupContact.h"
#include "KROTopRib.h"
#include "KROTopRibNupletCand.h"
#include "KROTopRibSupport.h"
#include "KROVertex.h"
#include "RibbonTestFamilies.h"
#include "RibbonTestSupport.h"
#include "RibbonWires.h"

namespace {

using ribbon_test::At;

// B's faces (RibbonTestSupport.h).
constexpr int kFaceY0 = 1, kFaceX0 = 2, kFaceX10 = 3, kFaceY20 = 4, kFaceTop = 5;

// The section family, except that one face gives no solution: a face
// whose steps always fail, so the ordinary candidates there run out.
struct BlockedSection {
  ribbon_test::SectionPlane plane;
  KROCell* blocked;
};

class BlockedSectionNuplet : public ribbon_test::SectionNuplet {
 public:
  explicit BlockedSectionNuplet(const BlockedSection& s) : SectionNuplet(s.plane), _blocked(s.blocked) {}
  void ComputeSolOnNuplet(int direction, KROListPtrKROTopRibNuplet*& further, int32_t& usedInit,
                          int32_t& usedExit) override {
    further = nullptr;
    usedInit = usedExit = -1;
    // The face given of B stands for its copy, on which the ribbon rolls.
    if (GetSupp(1)->GetSuppCell() == GetTool()->GetMacroTool()->GetSupportImage(_blocked)) return;
    SectionNuplet::ComputeSolOnNuplet(direction, further, usedInit, usedExit);
  }

 private:
  KROCell* _blocked;
};

using BlockedMacroTool = ribbon_test::FamilyMacroTool<BlockedSectionNuplet, BlockedSection, 1>;

class RibbonOtherCandidates : public ribbon_test::WithFactory<::testing::TestWithParam<double>> {
 protected:
  // B, and the inside piece of the section on x = 0 as the live range of
  // the ribbon; B's face `blocked` (-1: none) gives no solution.
  void Seed(int blocked) {
    const double r = f->GetResolution(0);
    box = ribbon_test::BoxB(f);
    bodies.Append(box.body);
    domains.Append(box.shell);
    const BlockedSection datum{{KROMathPoint(0, 0, 30 - GetParam() * r), KROMathVector(-1, 1, 1)},
                               blocked >= 0 ? box.faces[static_cast<size_t>(blocked)] : nullptr};
    macro.reset(new BlockedMacroTool(f->CreateBody(), bodies, domains, datum));
    copy = ribbon_test::InCreationBody(box, *macro);
    support.reset(new KROTopRibSupport(box.faces[kFaceX0], 1, 1, 1));
    KROTopRibSupport* supports[1] = {support.get()};
    int32_t count = 0;
    ribbon_test::SolveStep(*macro, supports, 1, count, lists);
    ASSERT_EQ(count, 1);
    const int32_t inner = ribbon_test::InsidePiece(lists[0]);
    ASSERT_NE(inner, 0);
    ribbon.SetMacroTool(macro.get());
    ribbon.SetList(lists[0], inner, inner, 1);
    seed = ribbon.GetNuplet(inner);
    // The seed's start lies on the edge x = y = 0, k r below the corner.
    ASSERT_NEAR(At(seed->GetEndVertex(-1, 1)).DistanceTo(KROMathPoint(0, 0, 30)), GetParam() * r, 1e-9);
  }
  void TearDown() override {
    ribbon.RemoveAllNuplets();
    delete[] lists;
    macro.reset();
    WithFactory::TearDown();
  }
  KROCell* SupportOf(int32_t index) { return ribbon.GetNuplet(index)->GetSupp(1)->GetSuppCell(); }
  bool NearTheCorner() const { return GetParam() < 10.0; }

  kro_test::Solid box;
  kro_test::Solid copy;
  KROListPtrKROBody bodies;
  KROListPtrKRODomain domains;
  std::unique_ptr<BlockedMacroTool> macro;
  std::unique_ptr<KROTopRibSupport> support;
  KROListPtrKROTopRibNuplet* lists = nullptr;
  KROTopRib ribbon;
  KROTopRibNuplet* seed = nullptr;
};

// Asked directly at the seed's start: the face y = 0 across the edge is
// the one ordinary candidate; near the corner the search adds the top
// (once: a second search adds nothing); far from it, nothing. At the
// seed's other end, in the middle of the edge on y = 20, nothing either.
TEST_P(RibbonOtherCandidates, CandidatesRoundTheNearVertex) {
  Seed(-1);
  if (HasFatalFailure()) return;
  const int32_t at = ribbon.GetStartOfRib();
  ASSERT_NE(ribbon.GetSupportCandidates(-1, 0, seed), nullptr);
  KROTopRibSupCand* set = seed->GetSupCand(-1, 1);
  ASSERT_EQ(set->GetNbSupportCandidates(), 1);
  EXPECT_EQ(set->ReadSupportCandidate(1)->GetSuppCell(), copy.faces[kFaceY0]);
  EXPECT_EQ(ribbon.FindOtherCandidates(-1, 0, at) != 0, NearTheCorner());
  ASSERT_EQ(set->GetNbSupportCandidates(), NearTheCorner() ? 2 : 1);
  if (NearTheCorner()) {
    EXPECT_EQ(set->ReadSupportCandidate(2)->GetSuppCell(), copy.faces[kFaceTop]);
    EXPECT_FALSE(ribbon.FindOtherCandidates(-1, 0, at));
    EXPECT_EQ(set->GetNbSupportCandidates(), 2);
  }
  ASSERT_NE(ribbon.GetSupportCandidates(1, 0, seed), nullptr);
  KROTopRibSupCand* other = seed->GetSupCand(1, 1);
  ASSERT_EQ(other->GetNbSupportCandidates(), 1);
  EXPECT_FALSE(ribbon.FindOtherCandidates(1, 0, at));
  EXPECT_EQ(other->GetNbSupportCandidates(), 1);
}

// With no solution on y = 0, the ribbon propagated backwards from the seed
// steps from x = 0 straight onto the top when the corner is near, its end
// joined to the seed's start across the gap, and rolls on round B until it closes over
// the faces x = 0, z = 30, x = 10 and y = 20. Far from the corner it does
// not move.
TEST_P(RibbonOtherCandidates, RollsPastAFaceWithoutSolution) {
  Seed(kFaceY0);
  if (HasFatalFailure()) return;
  const bool rolled = ribbon.ContinueRibbon(-1, 0) != 0;
  ASSERT_EQ(rolled, NearTheCorner());
  if (!rolled) {
    EXPECT_EQ(ribbon.GetStartOfRib(), ribbon.GetEndOfRib());
    return;
  }
  EXPECT_EQ(ribbon.IsClosed(), KROTopRib::TypeClosed);
  const int32_t s = ribbon.GetStartOfRib(), e = ribbon.GetEndOfRib();
  ASSERT_EQ(e - s + 1, 4);
  ASSERT_EQ(ribbon.GetNuplet(e), seed);
  EXPECT_EQ(SupportOf(e - 1), copy.faces[kFaceTop]);
  EXPECT_EQ(SupportOf(e - 2), copy.faces[kFaceX10]);
  EXPECT_EQ(SupportOf(e - 3), copy.faces[kFaceY20]);
  // The step on the top ends where the section meets the top's edge on
  // y = 0, (3r, 0, 30), 3 r sqrt(2) from the seed's start: the joint
  // bridges the gap.
  const double r = f->GetResolution(0);
  const KROMathPoint top = At(ribbon.GetNuplet(e - 1)->GetEndVertex(1, 1));
  EXPECT_NEAR(top.DistanceTo(KROMathPoint(GetParam() * r, 0, 30)), 0.0, 1e-9);
  EXPECT_NEAR(top.DistanceTo(At(seed->GetEndVertex(-1, 1))), std::sqrt(2.0) * GetParam() * r, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(CornerGap, RibbonOtherCandidates, ::testing::Values(3.0, 20.0),
                         [](const ::testing::TestParamInfo<double>& i) {
                           return i.param < 10.0 ? std::string("Near") : std::string("Far");
                         });

}  // namespace
