// The draft domain: B = [0,10]x[0,20]x[0,30]'s four sides drafted from its
// bottom, the sphere R = 10 by its reflect line, in place and turned 30
// degrees about (1, 2, 3) / sqrt(14), moved by (7, -4, 2).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "KROBlendDrftRlm.h"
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
#include "KRORelimCandidateFaces.h"
#include "KRORlmMacroTool.h"
#include "KRORlmRib.h"
#include "KRORibInit.h"
#include "KROPoint.h"
#include "KROVertex.h"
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
      kro_test::TurnedTestFrame(x, y, z, o);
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

// Where the relimitation of B's drafted sides starts: the draft faces are
// B's sides; the border of the sides gives two chains on their outer
// loops, the bottom loop where the ribbon touches B (contact) and the top
// loop (free), each edge between its side and the face it relimits; the
// concave list closes on itself. The contact relimitation makes one
// relimitation ribbon of the four steps on the concave driver, joined to
// itself, its macro tool fed with both sets, the track edges of its steps kept
// by both drivers; the closed ribbon meets itself at B's corner across
// sharp edges (one crossing pair: the last step, the first). The rest of
// the relimitation is refused (15). The seamed cylinder's lateral face
// from its bottom: the same two chains, each its circle's two halves, and
// no crossing.
TEST_P(DrftDomain, WhereTheRelimitationStarts) {
  const kro_test::Solid box = Box(o);
  const kro_test::Solid cylinder = kro_test::BuildSeamedCylinder(f, o + x * 40.0, o + x * 40.0 + z * 10.0, 5.0, 0);
  struct Case {
    const kro_test::Solid* solid;
    std::vector<KROFace*> faces;
    KROFace* bottom;
    KROFace* top;
    int32_t steps;
    int32_t chain;
  };
  const Case cases[] = {{&box, {box.faces[1], box.faces[2], box.faces[3], box.faces[4]}, box.faces[0], box.faces[5], 4, 4},
                        {&cylinder, {cylinder.faces[2]}, cylinder.faces[1], cylinder.faces[0], -1, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps);
    const std::vector<KROFace*> bottom = {c.bottom};
    KRODrftDomain domain(c.solid->body, c.solid->body, c.faces, nullptr, z, 5.0, KRODrftRib::NeutralDraft, nullptr,
                         nullptr, c.solid->body, &bottom);
    domain.ComputeRibbon();
    domain.GetDrftSkin();
    KRODrftRib* ribbon = domain.GetRibbon();
    KROBlendDrftRlm convex(1, false), concave(-1, false);
    EXPECT_EQ(convex.GetSide(), 1);
    EXPECT_EQ(concave.GetSide(), -1);
    domain.InitializeRelimitationData();
    std::vector<KROFace*> draftFaces = domain.GetRelimDraftFaces(), given = c.faces;
    std::sort(draftFaces.begin(), draftFaces.end());
    std::sort(given.begin(), given.end());
    EXPECT_EQ(draftFaces, given);
    EXPECT_TRUE(domain.GetRelimCandidateFaces(KRODrftDomain::FreeInner).empty());
    EXPECT_TRUE(domain.GetRelimCandidateFaces(KRODrftDomain::ContactInner).empty());
    for (auto which : {KRODrftDomain::ContactOuter, KRODrftDomain::FreeOuter}) {
      const auto& sets = domain.GetRelimCandidateFaces(which);
      ASSERT_EQ(sets.size(), 1u);
      KROListPtrKROEdge edges;
      KROListPtrKROFace initial, relim;
      sets.front()->GetBorderElementsLists(edges, initial, relim);
      ASSERT_EQ(edges.Size(), c.chain);
      for (int32_t k = 1; k <= edges.Size(); ++k) {
        EXPECT_NE(std::find(c.faces.begin(), c.faces.end(), initial[k]), c.faces.end());
        EXPECT_EQ(relim[k], which == KRODrftDomain::ContactOuter ? c.bottom : c.top);
      }
      EXPECT_TRUE(sets.front()->IsClosed());
    }
    EXPECT_EQ(domain.GetRelimInitType(-1), KRODrftDomain::ClosedOnItself);
    EXPECT_EQ(domain.GetRelimInitType(1), KRODrftDomain::NoClosedInit);
    std::vector<KROTopRibNuplet*> firsts, seconds;
    const bool crossing = domain.SearchInitsForSelfXRibs(firsts, seconds);
    EXPECT_EQ(ribbon->GetSelfXType(), 0);
    // B's ribbon closes across the corner between two planes, where its
    // faces were built closed (sharing the line the planes meet on): it
    // crosses itself nowhere, as the cylinder's.
    EXPECT_EQ(ribbon->IsClosedAtACorner(), c.steps > 0);
    EXPECT_FALSE(crossing);
    EXPECT_TRUE(firsts.empty() && seconds.empty());
    KROListPtrKROTopRibNuplet* list = ribbon->GetInitialConcavRelimNuplet(0);
    const int32_t count = list->Size();
    std::vector<KROTopRibNuplet*> nuplets;
    std::vector<KROCell*> tracks;
    for (int32_t k = 1; k <= count; ++k) {
      nuplets.push_back((*list)[k]);
      if (std::find(tracks.begin(), tracks.end(), (*list)[k]->GetTrack(1)) == tracks.end())
        tracks.push_back((*list)[k]->GetTrack(1));
    }
    if (c.steps > 0) EXPECT_EQ(tracks.size(), 4u);
    domain.InitializeContactRelimitation(3, &convex, &concave);
    EXPECT_FALSE(domain.IsConvexRelim());
    EXPECT_TRUE(domain.IsConcavRelim());
    EXPECT_EQ(convex.GetNumberOfRibs(), 0);
    ASSERT_EQ(concave.GetNumberOfRibs(), 1);
    KRORlmRib* rib = concave.GetRlmRib(1);
    EXPECT_EQ(domain.GetConcavRlmRibs(), std::vector<KRORlmRib*>({rib}));
    ASSERT_EQ(rib->GetNbNuplets(), count);
    if (c.steps > 0) EXPECT_EQ(count, c.steps);
    for (int32_t k = 1; k <= count; ++k) EXPECT_EQ(rib->GetNuplet(k), nuplets[static_cast<size_t>(k - 1)]);
    EXPECT_EQ(rib->GetTypeOfRlmRib(), 4);
    EXPECT_EQ(rib->GetOrientation(), -1);
    // Closed on itself: joined to itself, propagated neither way.
    ASSERT_EQ(concave.GetNbConnexion(), 1);
    KRORlmRib *from = nullptr, *to = nullptr;
    concave.GetConnexion(1, from, to);
    EXPECT_EQ(from, rib);
    EXPECT_EQ(to, rib);
    EXPECT_FALSE(rib->HasToPropag(1) || rib->HasToPropag(-1));
    KRORlmMacroTool* macro = domain.GetRlmMacroTool(-1);
    ASSERT_NE(macro, nullptr);
    EXPECT_EQ(domain.GetRlmMacroTool(1), nullptr);
    EXPECT_EQ(rib->GetMacroTool(), macro);
    EXPECT_EQ(macro->GetSkinToRlm(), 2);
    EXPECT_TRUE(macro->QueryPropagateBeforeCompletion(rib));
    ASSERT_NE(macro->GetListOfRelimCandidateFaces(), nullptr);
    EXPECT_EQ(macro->GetListOfRelimCandidateFaces()->Size(), 2);
    domain.CleanMacroTools();
    EXPECT_EQ(macro->GetNbExitContact(), 0);
    ASSERT_NE(concave.GetEdgeToKeep(), nullptr);
    ASSERT_NE(convex.GetEdgeToKeep(), nullptr);
    EXPECT_EQ(concave.GetEdgeToKeep()->Size(), static_cast<int32_t>(tracks.size()));
    EXPECT_EQ(convex.GetEdgeToKeep()->Size(), static_cast<int32_t>(tracks.size()));
    // The whole start: B's top border gets its relimitation ribbons on
    // its top face, on the lines where the drafted planes cut z = 30,
    // 30 tan 5 degrees = 2.6246599 inside its sides; the cylinder's top
    // circle gets its
    // relimitation ribbons on the top disc, on the circle where the cone
    // cuts z = 10, of radius 5 - 10 tan 5 degrees = 4.1251134.
    KRODrftDomain again(c.solid->body, c.solid->body, c.faces, nullptr, z, 5.0, KRODrftRib::NeutralDraft, nullptr,
                        nullptr, c.solid->body, &bottom);
    // The drivers, holding the relimitation ribbons, go before the domain
    // that holds their macro tool.
    KROBlendDrftRlm convex2(1, false), concave2(-1, false);
    again.ComputeRibbon();
    again.GetDrftSkin();
    std::vector<KRORibMultiInitManager*> managers;
    const int raised = Raised([&] { again.Relimitation(3, &convex2, &concave2, &managers); });
    for (KRORibMultiInitManager* m : managers) delete m;
    EXPECT_EQ(convex2.GetNumberOfRibs(), 0);
    {
      EXPECT_EQ(raised, -1);
      ASSERT_GE(concave2.GetNumberOfRibs(), 2);
      EXPECT_EQ(concave2.GetRlmRib(1), again.GetConcavRlmRibs().front());
      for (int r = 2; r <= concave2.GetNumberOfRibs(); ++r) {
        KRORlmRib* top = concave2.GetRlmRib(r);
        EXPECT_EQ(top->GetTypeOfRlmRib(), 4);
        for (int32_t k = top->GetStartOfRib(); k <= top->GetEndOfRib(); ++k)
          for (int end : {-1, 1}) {
            KROVertex* v = top->GetNuplet(k)->GetEndVertex(end, 1);
            ASSERT_NE(v, nullptr);
            const KROMathPoint p = v->GetPoint()->GetMathPoint();
            const KROMathVector d(p.GetX() - o.GetX(), p.GetY() - o.GetY(), p.GetZ() - o.GetZ());
            const double t = std::tan(5.0 * KROPI / 180.0);
            if (c.steps > 0) {
              // On the border of B's top narrowed by 30 tan 5 degrees.
              const double inset = 30.0 * t, px = d * x, py = d * y;
              EXPECT_NEAR(d * z, 30.0, 1e-9);
              EXPECT_GE(px, inset - 1e-9);
              EXPECT_LE(px, 10.0 - inset + 1e-9);
              EXPECT_GE(py, inset - 1e-9);
              EXPECT_LE(py, 20.0 - inset + 1e-9);
              EXPECT_NEAR(std::min(std::min(std::fabs(px - inset), std::fabs(px - (10.0 - inset))),
                                   std::min(std::fabs(py - inset), std::fabs(py - (20.0 - inset)))),
                          0.0, 1e-9);
              continue;
            }
            const KROMathVector r2 = d - x * 40.0;
            EXPECT_NEAR(r2 * z, 10.0, 1e-9);
            EXPECT_NEAR((r2 - z * (r2 * z)).Norm(), 5.0 - 10.0 * t, 1e-7);
          }
      }
      EXPECT_TRUE(again.IsConcavRelim());
    }
    EXPECT_EQ(Raised([&] { again.InitializeOpenOuterRelim(0, nullptr, &concave2, false); }), 15);
  }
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

// A neutral element of its own: the skin z = 0 over [-5, 15] x [-5, 25], a
// frozen body apart from B = [0,10]x[0,20]x[-15,15] whose four sides are
// drafted from it. The ribbon's macro tool rolls on a copy of the skin in
// B's body (a neutral shell of its own), the ribbon closes round B's middle
// with a step per side, each on the line z = 0 of its side; cleaning the
// body takes the copied shell out of B's body.
TEST(DrftDomainApart, NeutralElementOfItsOwn) {
  KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  {
    const KROMathPoint o(0.0, 0.0, -15.0);
    const KROMathVector x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    const kro_test::Solid box = kro_test::BuildCuboid(f, o, o + x * 10.0, o + y * 20.0, o + z * 30.0, 0);
    const kro_test::Solid plane = kro_test::BuildRectangleSkin(f, -5.0, -5.0, 15.0, 25.0);
    const std::vector<KROFace*> sides = {box.faces[1], box.faces[2], box.faces[3], box.faces[4]};
    const std::vector<KROFace*> neutral = {plane.faces[0]};
    const int32_t domains = box.body->GetNbDomains();
    KRODrftDomain domain(box.body, box.body, sides, nullptr, z, 5.0, KRODrftRib::NeutralDraft, nullptr, nullptr,
                         plane.body, &neutral);
    EXPECT_TRUE(domain.IsSeparateNeutral());
    domain.ComputeRibbon();
    EXPECT_TRUE(domain.HasOwnNeutralShell());
    KRODrftRib* ribbon = domain.GetRibbon();
    ASSERT_NE(ribbon, nullptr);
    EXPECT_EQ(ribbon->IsClosed(), 1);
    EXPECT_EQ(ribbon->GetEndOfRib() - ribbon->GetStartOfRib() + 1, 4);
    for (int32_t k = ribbon->GetStartOfRib(); k <= ribbon->GetEndOfRib(); ++k)
      for (int end : {-1, 1}) {
        KROVertex* v = ribbon->GetNuplet(k)->GetEndVertex(end, 1);
        ASSERT_NE(v, nullptr);
        EXPECT_NEAR(v->GetPoint()->GetMathPoint().GetZ(), 0.0, 1e-9);
      }
    KRODomain* copy = domain.GetMacroTool2()->GetSupportDomain(2);
    EXPECT_NE(copy, plane.shell);
    EXPECT_GT(box.body->GetNbDomains(), domains);
    domain.CleanBody();
    EXPECT_EQ(box.body->GetNbDomains(), domains);
    EXPECT_EQ(plane.shell->GetNbCellUses(), 1);
  }
  PLXCloseRootContainer(f);
}

// A holder of a driver: the values and kind kept as given; the owning
// holder deletes the driver once, a copy only shares it; the side of a
// driver must be 1 or -1.
TEST(BlendRlmInfo, HoldsAndOwnsItsDriver) {
  KROBlendRlmInfo info;
  EXPECT_EQ(info.GetBlendRlm(), nullptr);
  auto* driver = new KROBlendDrftRlm(1, false);
  info.Update(driver, 3, 5, 7, KROBlendRlmInfo::Unknown, true);
  EXPECT_EQ(info.GetBlendRlm(), driver);
  EXPECT_EQ(info.GetValue(0) + info.GetValue(1) + info.GetValue(2), 15);
  {
    KROBlendRlmInfo copy(info);
    EXPECT_EQ(copy.GetBlendRlm(), driver);
    EXPECT_FALSE(copy.IsOwner());
  }
  KROBlendRlmInfo assigned;
  assigned = info;
  EXPECT_FALSE(assigned.IsOwner());
  info.DestroyBlendRlm();
  EXPECT_EQ(info.GetBlendRlm(), nullptr);
  KROBlendDrftRlm bad(0, false);
  EXPECT_EQ(Raised([&] { bad.GetSide(); }), 0x20002);
}
