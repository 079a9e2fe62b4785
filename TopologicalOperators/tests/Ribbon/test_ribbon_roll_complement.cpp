// A ribbon whose supports are not stopped by free edges rolls past the free
// borders of its skin onto the complementary faces: the section of the skin
// of B's faces x = 0 and y = 0 by z = 15 goes on, at both ends, over the
// plane of the face it leaves, outside that face.
#include <gtest/gtest.h>

#include "KROComplFace.h"
#include "KROPoint.h"
#include "KROTopRib.h"
#include "KROTopRibSupport.h"
#include "KROVertex.h"
#include "RibbonTestFamilies.h"
#include "RibbonTestSupport.h"
#include "RibbonWires.h"

namespace {

using ribbon_test::At;

using RibbonRollComplement = ribbon_test::WithFactory<::testing::Test>;

TEST_F(RibbonRollComplement, SectionGoesOnOverTheComplementsPastTheFreeBorders) {
  kro_test::Solid skin = ribbon_test::CornerSkinB(f);
  ribbon_test::SectionStep seed(f, skin, 1, KROMathPoint(0, 0, 15), KROMathVector(0, 0, 1));
  seed.macro->SetStoppedByFreeEdge(false);
  seed.Solve(1);
  ASSERT_EQ(seed.count, 1);
  ASSERT_EQ(seed.lists[0].Size(), 3);
  KROTopRib r;
  r.SetMacroTool(seed.macro.get());
  r.SetList(seed.lists[0], 2, 2, 1);
  EXPECT_TRUE(r.ContinueRibbon(1, 0));
  EXPECT_TRUE(r.ContinueRibbon(-1, 0));
  // Each end went one step further, onto the complement of the face it
  // left, and no further: a switched support does not leave its
  // complement.
  ASSERT_EQ(r.GetEndOfRib() - r.GetStartOfRib() + 1, 4);
  EXPECT_FALSE(r.ContinueRibbon(1, 0));
  EXPECT_FALSE(r.ContinueRibbon(-1, 0));
  EXPECT_NE(r.IsClosed(), KROTopRib::TypeClosed);
  EXPECT_EQ(seed.macro->GetNumberOfComplFaces(), 2);
  const int32_t s = r.GetStartOfRib(), e = r.GetEndOfRib();
  for (int32_t i = s; i <= e; ++i) {
    KROTopRibSupport* support = r.GetNuplet(i)->GetSupp(1);
    const bool end = i == s || i == e;
    KROComplFace* complement = support->GetComplFace();
    EXPECT_EQ(complement != nullptr, end) << i;
    // Inside the complement, the orientation reversed; the support
    // still knows the face it left, the neighbouring nuplet's.
    EXPECT_EQ(support->GetSolType(), 1) << i;
    EXPECT_EQ(support->GetOrientation(), end ? -1 : 1) << i;
    if (complement) {
      EXPECT_EQ(support->GetSuppCell(), complement->GetComplementaryFace()) << i;
      const int32_t neighbour = i == s ? s + 1 : e - 1;
      EXPECT_EQ(support->GetInitialFace(), r.GetNuplet(neighbour)->GetSupp(1)->GetSuppCell()) << i;
    }
    if (i < e) {
      EXPECT_EQ(r.GetNuplet(i)->GetEndVertex(1, 1), r.GetNuplet(i + 1)->GetEndVertex(-1, 1)) << i;
    }
  }
  // The complements reach the model's border, the model size centred on
  // each face: along x on y = 0 (centred on x = 5), along y on x = 0
  // (centred on y = 10).
  const double half = 0.5 * f->GetModelSize();
  const KROMathPoint first = At(r.GetNuplet(s)->GetEndVertex(-1, 1));
  const KROMathPoint last = At(r.GetNuplet(e)->GetEndVertex(1, 1));
  const bool startOnY0 = first.GetY() == 0.0;
  const KROMathPoint onY0 = startOnY0 ? first : last, onX0 = startOnY0 ? last : first;
  EXPECT_NEAR(onY0.DistanceTo(KROMathPoint(5 + half, 0, 15)), 0.0, 1e-9 * half);
  EXPECT_NEAR(onX0.DistanceTo(KROMathPoint(0, 10 + half, 15)), 0.0, 1e-9 * half);
  // One open wire of the four tracks: (half - 5) + 10 + 20 + (half - 10).
  ribbon_test::ExpectOneWire(r, false, 4, 2.0 * half + 15.0, [](KROVertex* a, KROVertex* b) {
    EXPECT_NEAR(At(a).GetZ(), 15.0, 1e-9);
    EXPECT_NEAR(At(b).GetZ(), 15.0, 1e-9);
  });
}

}  // namespace
