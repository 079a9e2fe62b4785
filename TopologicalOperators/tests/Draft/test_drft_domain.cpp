// The draft domain: B = [0,10]x[0,20]x[0,30]'s four sides drafted from its
// bottom, the sphere R = 10 by its reflect line, in place and turned 30
// degrees about (1, 2, 3) / sqrt(14), moved by (7, -4, 2).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "KRODomain.h"
#include "KRODrftDomain.h"
#include "KRODrftRib.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROMathVector.h"
#include "KROPLXJournalList.h"
#include "KROSolidFixtures.h"
#include "KROTopRibMacroTool.h"
#include "KROTopRibNuplet.h"

namespace {

int Raised(const std::function<void()>& call) {
  try {
    call();
  } catch (const KROErrorThrow& e) {
    return e.Get()->GetNumber();
  }
  return -1;
}

class DrftDomain : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    if (GetParam()) {
      const KROMathVector k = KROMathVector(1.0, 2.0, 3.0).Normalized();
      const double c = std::cos(KROPI / 6.0), s = std::sin(KROPI / 6.0);
      auto turn = [&](const KROMathVector& v) { return v * c + (k ^ v) * s + k * ((k * v) * (1.0 - c)); };
      x = turn(KROMathVector(1, 0, 0)), y = turn(KROMathVector(0, 1, 0)), z = turn(KROMathVector(0, 0, 1));
      o = KROMathPoint(7.0, -4.0, 2.0);
    }
  }
  void TearDown() override { PLXCloseRootContainer(f); }
  kro_test::Solid Box(const KROMathPoint& at) {
    return kro_test::BuildCuboid(f, at, at + x * 10.0, at + y * 20.0, at + z * 30.0, 0);
  }
  KROGeoFactory* f = nullptr;
  KROMathPoint o{0, 0, 0};
  KROMathVector x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
};

}  // namespace

// B's sides from its bottom, drafted in place: one ribbon on B's shell and
// the bottom's, closing round the bottom with a step per side; the skin of
// four concave faces, one concave initial relimitation nuplet list and its
// draft support index; the tracks' cuttings undone only in the modes that
// ask; a second domain sharing the ribbon builds no ribbon and leaves it to
// the first.
TEST_P(DrftDomain, NeutralDraftOfTheBox) {
  const kro_test::Solid box = Box(o);
  const std::vector<KROFace*> sides = {box.faces[1], box.faces[2], box.faces[3], box.faces[4]};
  const std::vector<KROFace*> bottom = {box.faces[0]};
  KROPLXJournalList journal;
  KRODrftDomain domain(box.body, box.body, sides, nullptr, z, 5.0, KRODrftRib::NeutralDraft, &journal, nullptr,
                       box.body, &bottom);
  EXPECT_FALSE(domain.IsSeparateNeutral());
  domain.ComputeRibbon();
  KRODrftRib* ribbon = domain.GetRibbon();
  ASSERT_NE(ribbon, nullptr);
  EXPECT_FALSE(domain.HasOwnNeutralShell());
  KROTopRibMacroTool* macro = domain.GetMacroTool2();
  ASSERT_EQ(macro->GetNbSupports(), 2);
  EXPECT_EQ(macro->GetSupportDomain(1), box.shell);
  EXPECT_EQ(macro->GetSupportDomain(2), box.shell);
  // B's edges are convex: the bottom is its own support, orientation 1.
  EXPECT_EQ(macro->GetSupportOrientation()[2], 1);
  EXPECT_EQ(ribbon->IsClosed(), 1);
  EXPECT_EQ(ribbon->GetEndOfRib() - ribbon->GetStartOfRib() + 1, 4);
  EXPECT_EQ(ribbon->GetListOfInitialSupports().size(), 4u);
  KRODomain* skin = domain.GetDrftSkin();
  ASSERT_NE(skin, nullptr);
  EXPECT_EQ(skin, domain.GetSkin());
  EXPECT_EQ(skin->GetNbCellUses(), 4);
  EXPECT_EQ(journal.GetNbChildren(), 4);
  EXPECT_EQ(domain.GetNbOfInitialConcavRelimNupletLists(), 1);
  EXPECT_EQ(domain.GetNbOfInitialConvexRelimNupletLists(), 0);
  EXPECT_EQ(domain.GetConcavRlmDrftSpprtIndex(), 2);
  EXPECT_EQ(domain.GetSuppOrientOfConcavRlm(), -1);
  EXPECT_EQ(Raised([&] { domain.GetSuppOrientOfConvexRlm(); }), 15);
  for (int mode : {0, 1, 2, 3}) EXPECT_EQ(Raised([&] { domain.CleanTracks(mode); }), -1) << mode;
  domain.CleanBody();
  EXPECT_EQ(box.body->GetNbDomains() >= 2, true);
  {
    KRODrftDomain second(box.body, box.body, sides, nullptr, z * -1.0, 9.0, KRODrftRib::NeutralDraft, &journal,
                         nullptr, box.body, &bottom);
    second.SetRibbon(ribbon);
    second.UpdateMacroTool();
    KROMathVector pull;
    ribbon->GetDraftDirection(pull);
    EXPECT_LT((pull + z).Norm(), 1e-12);
    EXPECT_EQ(ribbon->GetDraftAngle(), 9.0);
  }
  EXPECT_EQ(domain.GetRibbon(), ribbon);
  EXPECT_EQ(ribbon->GetDraftAngle(), 9.0);
  // The initial relimitation nuplets are their users'; here nobody's.
  KROListPtrKROTopRibNuplet* list = ribbon->GetInitialConcavRelimNuplet(0);
  for (int32_t k = 1; k <= list->Size(); ++k) delete (*list)[k];
  list->RemoveAll();
  domain.CleanUpAllRibbonsAndMacroTools();
  EXPECT_EQ(domain.GetRibbon(), nullptr);
}

// A reflect draft rolls on the faces alone: one support.
TEST_P(DrftDomain, ReflectDraftOnOneSupport) {
  const kro_test::Solid sphere = kro_test::BuildSphere(f, KROMathAxis(o, x, y, z), 10.0, 0);
  KRODrftDomain domain(sphere.body, sphere.body, sphere.faces, nullptr, z, 5.0, KRODrftRib::ReflectDraft, nullptr,
                       nullptr, nullptr, nullptr);
  domain.ComputeRibbon();
  ASSERT_NE(domain.GetRibbon(), nullptr);
  EXPECT_EQ(domain.GetMacroTool2()->GetNbSupports(), 1);
  EXPECT_EQ(domain.GetRibbon()->IsClosed(), 1);
}

// Faces to draft, or neutral faces, that are not all in one shell of their
// body, or no face at all, are refused (15) before a ribbon is made.
TEST_P(DrftDomain, FacesOutsideOneShellRefused) {
  const kro_test::Solid box = Box(o);
  const kro_test::Solid other = Box(o + x * 20.0);
  const std::vector<KROFace*> bottom = {box.faces[0]};
  struct Case {
    std::vector<KROFace*> faces;
    std::vector<KROFace*> neutral;
  };
  const Case cases[] = {{{box.faces[1], other.faces[2]}, bottom},
                        {{other.faces[1]}, bottom},
                        {{}, bottom},
                        {{box.faces[1]}, {box.faces[0], other.faces[0]}}};
  for (const Case& c : cases) {
    KRODrftDomain domain(box.body, box.body, c.faces, nullptr, z, 5.0, KRODrftRib::NeutralDraft, nullptr, nullptr,
                         box.body, &c.neutral);
    EXPECT_EQ(Raised([&] { domain.ComputeRibbon(); }), 15);
    EXPECT_EQ(domain.GetRibbon(), nullptr);
    EXPECT_EQ(Raised([&] { domain.GetDrftSkin(); }), 15);
  }
}

INSTANTIATE_TEST_SUITE_P(Placements, DrftDomain, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Turned" : "InPlace"; });
