// The maker of the relimitation ribbon of an open draft ribbon: B =
// [0,10]x[0,20]x[0,30]'s four sides drafted from its bottom, narrowing
// (concave faces) and widened (convex faces), in place and turned 30
// degrees about (1, 2, 3) / sqrt(14), moved by (7, -4, 2).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "KROComplFace.h"
#include "KROCreatDrftRlmRib.h"
#include "KRODomain.h"
#include "KRODrftDomain.h"
#include "KROPoint.h"
#include "KRORelimCandidateFaces.h"
#include "KROVertex.h"
#include "KRODrftRib.h"
#include "KROEdge.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROMathConstants.h"
#include "KROMathVector.h"
#include "KRORibInit.h"
#include "KRORlmMacroTool.h"
#include "KRORlmNuplet.h"
#include "KRORlmRib.h"
#include "KROSolidFixtures.h"
#include "KROTopRibMacroTool.h"
#include "KROTopRibNuplet.h"
#include "KROTopRibSupport.h"

namespace {

int Raised(const std::function<void()>& call) {
  try {
    call();
  } catch (const KROErrorThrow& e) {
    return e.Get()->GetNumber();
  }
  return -1;
}

class CreatDrftRlmRib : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    if (GetParam()) {
      kro_test::TurnedTestFrame(x, y, z, o);
    }
  }
  void TearDown() override {
    for (KRORibMultiInitManager* m : managers) delete m;
    managers.clear();
    PLXCloseRootContainer(f);
  }
  // B's sides drafted in place by the angle from its bottom, with their
  // skin made (the pull turned over for a negative angle).
  std::unique_ptr<KRODrftRib> Drafted(const kro_test::Solid& box, double angle) {
    creation = box.body;
    KROListPtrKROBody bodies;
    KROListPtrKRODomain domains;
    for (int i = 0; i < 2; ++i) {
      bodies.Append(box.body);
      domains.Append(box.shell);
    }
    std::unique_ptr<KRODrftRib> ribbon(new KRODrftRib(creation, {box.faces[1], box.faces[2], box.faces[3], box.faces[4]},
                                                      bodies, domains, nullptr, z, angle, KRODrftRib::NeutralDraft,
                                                      nullptr, {box.faces[0]}));
    ribbon->FindInitialNuplet(managers);
    ribbon->Propagate(managers);
    ribbon->CreateSkin(nullptr);
    return ribbon;
  }
  KROGeoFactory* f = nullptr;
  KROBody* creation = nullptr;
  KROMathPoint o{0, 0, 0};
  KROMathVector x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
  std::vector<KRORibMultiInitManager*> managers;
};

}  // namespace

// The one initial relimitation nuplet list of the side becomes one
// relimitation ribbon holding all its nuplets: type 4, both directions,
// orientation 1 on the convex side and -1 on the concave one; the maker's
// macro tool relimits the draft skin at the side's support index, keeps
// the neutral bottom out of the relimiting faces and makes exit nuplets on
// the first and last tracks on B's faces. A macro tool of the caller's
// with another skin index is refused with nothing made.
TEST_P(CreatDrftRlmRib, OpenRibbonWrapsItsNuplets) {
  const kro_test::Solid box = kro_test::BuildCuboid(f, o, o + x * 10.0, o + y * 20.0, o + z * 30.0, 0);
  struct Case {
    double angle;
    int16_t side;
    int orientation;
  };
  for (const Case& c : {Case{5.0, -1, -1}, Case{-5.0, 1, 1}}) {
    SCOPED_TRACE(c.angle);
    std::unique_ptr<KRODrftRib> ribbon = Drafted(box, c.angle);
    const bool convex = c.side == 1;
    ASSERT_EQ(convex ? ribbon->GetNbOfInitialConvexRelimNupletLists() : ribbon->GetNbOfInitialConcavRelimNupletLists(),
              1);
    KROListPtrKROTopRibNuplet* list =
        convex ? ribbon->GetInitialConvexRelimNuplet(0) : ribbon->GetInitialConcavRelimNuplet(0);
    ASSERT_EQ(list->Size(), 4);
    std::vector<KROTopRibNuplet*> nuplets;
    for (int32_t k = 1; k <= 4; ++k) nuplets.push_back((*list)[k]);
    const int skinIndex = convex ? ribbon->GetConvexRlmDrftSpprtIndex() : ribbon->GetConcavRlmDrftSpprtIndex();
    std::unique_ptr<KRORlmMacroTool> macro;
    std::unique_ptr<KRORlmRib> made;
    {
      KROCreatDrftRlmRibOnOpenRibbon creator(ribbon.get(), c.side, list, false, 0);
      creator.Run();
      EXPECT_EQ(creator.GetSkinIndex(), skinIndex);
      EXPECT_EQ(creator.GetFirstUsedList(), 0);
      ASSERT_EQ(creator.GetInitialRibsContainer().size(), 1u);
      macro.reset(creator.ReleaseRlmMacroTool());
      std::vector<KRORlmRib*> ribs = creator.ReleaseCreatedRibs();
      made.reset(ribs.front());
    }
    ASSERT_NE(macro, nullptr);
    EXPECT_EQ(made->GetMacroTool(), macro.get());
    EXPECT_EQ(macro->GetSkinToRlm(), skinIndex);
    EXPECT_EQ(macro->GetBestType(), 1);
    EXPECT_EQ(macro->GetSupportDomain(skinIndex), ribbon->GetSkin());
    EXPECT_EQ(macro->GetSupportDomain(3 - skinIndex), box.shell);
    EXPECT_TRUE(macro->FaceIsNonRelimiting(box.faces[0]));
    EXPECT_EQ(made->GetTypeOfRlmRib(), 4);
    EXPECT_EQ(made->GetOrientation(), c.orientation);
    EXPECT_TRUE(made->HasToPropag(1));
    EXPECT_TRUE(made->HasToPropag(-1));
    ASSERT_EQ(made->GetNbNuplets(), 4);
    EXPECT_EQ(made->GetStartOfRib(), 1);
    EXPECT_EQ(made->GetEndOfRib(), 4);
    for (int32_t k = 1; k <= 4; ++k) {
      EXPECT_EQ(made->GetNuplet(k), nuplets[static_cast<size_t>(k - 1)]);
      EXPECT_EQ(made->GetNuplet(k)->GetTool()->GetMacroTool(), macro.get());
    }
    // The ribbon holds the nuplets now; the list keeps empty slots.
    EXPECT_EQ((*list)[1], nullptr);
    KROListPtrKROEdge out;
    macro->GetListOfEdgesForOutNuplet(out);
    ASSERT_EQ(out.Size(), 2);
    EXPECT_EQ(out[1], nuplets.front()->GetTrack(3 - skinIndex));
    EXPECT_EQ(out[2], nuplets.back()->GetTrack(3 - skinIndex));
    made.reset();
    macro.reset();
  }
  // A macro tool of another skin index is refused, nothing made.
  std::unique_ptr<KRODrftRib> ribbon = Drafted(box, 5.0);
  KROListPtrKROTopRibNuplet* list = ribbon->GetInitialConcavRelimNuplet(0);
  KROListPtrKROBody bodies;
  bodies.Append(creation);
  bodies.Append(box.body);
  KROListPtrKRODomain domains;
  domains.Append(box.shell);
  domains.Append(ribbon->GetSkin());
  std::unique_ptr<KRORlmMacroTool> other(new KRORlmMacroTool(creation, 1, 1, bodies, &domains, nullptr));
  {
    KROCreatDrftRlmRibOnOpenRibbon creator(ribbon.get(), -1, list, false, 0);
    creator.SetRlmMacroTool(other.get());
    EXPECT_EQ(Raised([&] { creator.Run(); }), 15);
    EXPECT_TRUE(creator.GetInitialRibsContainer().empty());
    EXPECT_EQ(creator.GetRlmMacroTool(), nullptr);
  }
  EXPECT_EQ(list->Size(), 4);
  ASSERT_NE((*list)[1], nullptr);
  // Given the caller's macro tool of the right index, it is used and the
  // maker has none of its own to hand over; closed, no direction is set.
  std::unique_ptr<KRORlmMacroTool> right(new KRORlmMacroTool(creation, 2, 1, bodies, &domains, nullptr));
  std::unique_ptr<KRORlmRib> made;
  {
    KROCreatDrftRlmRibOnOpenRibbon creator(ribbon.get(), -1, list, true, 2);
    creator.SetRlmMacroTool(right.get());
    creator.Run();
    EXPECT_EQ(creator.ReleaseRlmMacroTool(), nullptr);
    ASSERT_NE(creator.GetFirstAndSoleRlmRib(), nullptr);
    made.reset(creator.ReleaseCreatedRibs().front());
  }
  EXPECT_EQ(made->GetMacroTool(), right.get());
  EXPECT_FALSE(made->HasToPropag(1));
  EXPECT_FALSE(made->HasToPropag(-1));
  EXPECT_EQ(made->GetOrientation(), -1);
  made.reset();
}

// The maker on a closed ribbon, from the candidate faces of the top border
// of B's drafted sides (the top face beyond each top edge): narrowing by
// 5 degrees the concave draft faces meet the top face itself (type -1,
// used as it is), one ribbon per draft face, each along the line where
// its plane cuts z = 30, 30 tan 5 degrees = 2.6246599 inside the edge;
// widening, the convex faces meet the plane of the top face beyond it
// (type 1, its complementary face across its loop), one ribbon, 2.6246599
// outside an edge. Each ribbon runs both ways with type 4. Without
// candidates nor rule line nothing can start (15).
TEST_P(CreatDrftRlmRib, ClosedRibbonFromTheTopBorder) {
  const double inset = 30.0 * std::tan(5.0 * KROPI / 180.0);
  for (double angle : {5.0, -5.0}) {
    SCOPED_TRACE(angle);
    const kro_test::Solid box = kro_test::BuildCuboid(f, o, o + x * 10.0, o + y * 20.0, o + z * 30.0, 0);
    const std::vector<KROFace*> sides = {box.faces[1], box.faces[2], box.faces[3], box.faces[4]};
    const std::vector<KROFace*> bottom = {box.faces[0]};
    KRODrftDomain domain(box.body, box.body, sides, nullptr, z, angle, KRODrftRib::NeutralDraft, nullptr, nullptr,
                         box.body, &bottom);
    domain.ComputeRibbon();
    domain.GetDrftSkin();
    domain.InitializeRelimitationData();
    KRODrftRib* ribbon = domain.GetRibbon();
    const int16_t side = angle > 0 ? -1 : 1;
    const auto& sets = domain.GetRelimCandidateFaces(KRODrftDomain::FreeOuter);
    ASSERT_EQ(sets.size(), 1u);
    std::unique_ptr<KRORlmMacroTool> macro;
    std::vector<std::unique_ptr<KRORlmRib>> made;
    {
      KROCreatDrftRlmRibOnClosedRibbon creator(ribbon, side, false, nullptr);
      EXPECT_EQ(Raised([&] { creator.Run(); }), 15);
    }
    {
      KROCreatDrftRlmRibOnClosedRibbon creator(ribbon, side, false, nullptr);
      creator.AddRelimCandidates(sets.front().get());
      creator.Run();
      EXPECT_EQ(creator.GetSkinIndex(), side == 1 ? 1 : 2);
      EXPECT_EQ(creator.GetInitialFaces(), std::vector<KROFace*>(4, box.faces[5]));
      EXPECT_EQ(creator.GetInitialFaceTypes(), std::vector<int>(4, side == 1 ? 1 : -1));
      EXPECT_EQ(creator.GetDraftFaces().size(), 4u);
      if (side == -1) {
        ASSERT_EQ(creator.GetMainCells().Size(), 1);
        EXPECT_EQ(creator.GetMainCells()[1], box.faces[5]);
        EXPECT_EQ(creator.GetComplementaryCells().Size(), 0);
        EXPECT_TRUE(creator.UseInitsContainer());
      } else {
        EXPECT_EQ(creator.GetMainCells().Size(), 0);
        ASSERT_EQ(creator.GetComplementaryCells().Size(), 1);
        EXPECT_NE(creator.GetComplementaryCells()[1], box.faces[5]);
        EXPECT_FALSE(creator.UseInitsContainer());
      }
      macro.reset(creator.ReleaseRlmMacroTool());
      for (KRORlmRib* rib : creator.ReleaseCreatedRibs()) made.emplace_back(rib);
    }
    ASSERT_EQ(made.size(), side == -1 ? 4u : 1u);
    std::vector<double> offsets;
    for (const std::unique_ptr<KRORlmRib>& rib : made) {
      EXPECT_EQ(rib->GetTypeOfRlmRib(), 4);
      EXPECT_EQ(rib->GetOrientation(), side == 1 ? 1 : -1);
      EXPECT_TRUE(rib->HasToPropag(1) && rib->HasToPropag(-1));
      ASSERT_GE(rib->GetNbNuplets(), 1);
      KROTopRibNuplet* n = rib->GetNuplet(rib->GetStartOfRib());
      KROVertex* ends[2] = {n->GetEndVertex(-1, 1), n->GetEndVertex(1, 1)};
      ASSERT_TRUE(ends[0] && ends[1]);
      KROMathPoint p[2];
      for (int k : {0, 1}) p[k] = ends[k]->GetPoint()->GetMathPoint();
      auto along = [&](const KROMathPoint& q, const KROMathVector& d) {
        return KROMathVector(q.GetX() - o.GetX(), q.GetY() - o.GetY(), q.GetZ() - o.GetZ()) * d;
      };
      for (int k : {0, 1}) EXPECT_NEAR(along(p[k], z), 30.0, 1e-9);
      // The track runs along x or along y, at the inset from an edge.
      const bool alongX = std::fabs(along(p[0], y) - along(p[1], y)) < 1e-9;
      const double at = alongX ? along(p[0], y) : along(p[0], x);
      const double width = alongX ? 20.0 : 10.0;
      offsets.push_back(std::min(std::fabs(at), std::fabs(at - width)));
      EXPECT_NEAR(offsets.back(), inset, 1e-7);
      EXPECT_EQ(at > 0.0 && at < width, side == -1);
    }
    made.clear();
    macro.reset();
    KROListPtrKROTopRibNuplet* list =
        side == -1 ? ribbon->GetInitialConcavRelimNuplet(0) : ribbon->GetInitialConvexRelimNuplet(0);
    for (int32_t k = 1; k <= list->Size(); ++k) delete (*list)[k];
    list->RemoveAll();
  }
}

INSTANTIATE_TEST_SUITE_P(Placements, CreatDrftRlmRib, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Turned" : "InPlace"; });
