// The neutral-line draft's macro tool and tool on B = [0,10]x[0,20]x[0,30]
// (both supports its shell), in place and turned 30 degrees about
// (1, 2, 3) / sqrt(14), moved by (7, -4, 2): the draft extent 1.2 times the
// extent of B's box along the pull, the faces' validity, the tool of each
// kind of step and what it answers.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "KROBody.h"
#include "KROComplFace.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROLoop.h"
#include "KROMathConstants.h"
#include "KRONtrlDrftRib.h"
#include "KRONtrlDrftRibNuplet.h"
#include "KROSolidFixtures.h"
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

KROLoop* OuterLoop(KROFace* face) {
  for (int i = 1; i <= face->GetNbDomains(); ++i) {
    KRODomain* d = face->GetDomain(i);
    if (d && d->GetLowDimension() == 1 && d->GetLocation() == 1) return static_cast<KROLoop*>(d);
  }
  return nullptr;
}

class NtrlDrftMacroTool : public ::testing::TestWithParam<bool> {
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
    box = kro_test::BuildCuboid(f, o, o + x * 10.0, o + y * 20.0, o + z * 30.0);
    bodies.Append(box.body);
    bodies.Append(box.body);
    domains.Append(box.shell);
    domains.Append(box.shell);
    macro.reset(new KRONtrlDrftRibMacroTool(f->CreateBody(), bodies, &domains, nullptr));
  }
  void TearDown() override {
    macro.reset();
    PLXCloseRootContainer(f);
  }
  // The extent along d of the axis-aligned box of B.
  double BoxExtent(const KROMathVector& d) const {
    const double w[3] = {10 * std::fabs(x.GetX()) + 20 * std::fabs(y.GetX()) + 30 * std::fabs(z.GetX()),
                         10 * std::fabs(x.GetY()) + 20 * std::fabs(y.GetY()) + 30 * std::fabs(z.GetY()),
                         10 * std::fabs(x.GetZ()) + 20 * std::fabs(y.GetZ()) + 30 * std::fabs(z.GetZ())};
    return w[0] * std::fabs(d.GetX()) + w[1] * std::fabs(d.GetY()) + w[2] * std::fabs(d.GetZ());
  }
  KROGeoFactory* f = nullptr;
  KROMathPoint o{0, 0, 0};
  KROMathVector x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
  kro_test::Solid box;
  KROListPtrKROBody bodies;
  KROListPtrKRODomain domains;
  std::unique_ptr<KRONtrlDrftRibMacroTool> macro;
};

TEST_P(NtrlDrftMacroTool, DraftDataAndExtent) {
  EXPECT_LT((macro->GetDirection() - KROMathVector(0, 0, 1)).Norm(), 1e-15);
  EXPECT_EQ(macro->GetAngle(), 0.0);
  EXPECT_EQ(macro->GetNeutralIndex(), 2);
  EXPECT_EQ(macro->GetInitialIndex(), 1);
  EXPECT_EQ(macro->GetSkinToRlm(), 2);
  EXPECT_FALSE(macro->CanSharpEdgesBeExtrapolated());
  EXPECT_EQ(macro->GetSideToKeep(1), 2);
  EXPECT_EQ(macro->GetSideToKeep(2), 2);
  EXPECT_TRUE(macro->IsStoppedByFreeEdge(1));
  EXPECT_FALSE(macro->IsStoppedByFreeEdge(2));
  // The box's resolution margin is allowed for.
  const double tolerance = 0.01;
  double low = 0, high = 0;
  macro->GetDraftExtent(low, high);
  EXPECT_NEAR(high, 1.2 * BoxExtent(KROMathVector(0, 0, 1)), tolerance);
  EXPECT_EQ(low, -high);
  // Pulled along B's own z (an oblique direction when turned), given
  // unnormalised.
  macro->SetDirection(z * 3.0);
  EXPECT_LT((macro->GetDirection() - z).Norm(), 1e-12);
  macro->GetDraftExtent(low, high);
  EXPECT_NEAR(high, 1.2 * BoxExtent(z), tolerance);
  EXPECT_EQ(low, -high);
  KROMathBox small;
  small.AddInside(o);
  small.AddInside(o + z * 10.0);
  macro->SetBox(small);
  macro->GetDraftExtent(low, high);
  EXPECT_NEAR(high, 12.0, 1e-9);
  macro->SetDraftExtent(-1.0, 2.0);
  macro->GetDraftExtent(low, high);
  EXPECT_EQ(low, -1.0);
  EXPECT_EQ(high, 2.0);
  macro->SetAngle(5.0);
  EXPECT_EQ(macro->GetAngle(), 5.0);
  EXPECT_FALSE(macro->GetExtrapolSearchSwitch());
  macro->SwitchExtrapolSearchDirection();
  EXPECT_TRUE(macro->GetExtrapolSearchSwitch());
}

TEST_P(NtrlDrftMacroTool, FacesAndTheirValidity) {
  EXPECT_FALSE(macro->CheckValidity());  // no faces yet
  for (int i = 0; i < 4; ++i) macro->AddFaceToDraft(box.faces[i]);
  EXPECT_FALSE(macro->CheckValidity());  // no neutral face
  macro->AddNeutralFace(box.faces[5]);
  EXPECT_TRUE(macro->CheckValidity());
  EXPECT_TRUE(macro->IsFaceToDraft(box.faces[2]));
  EXPECT_FALSE(macro->IsFaceToDraft(box.faces[5]));
  EXPECT_TRUE(macro->IsNeutralFace(box.faces[5]));
  EXPECT_FALSE(macro->IsNeutralFace(nullptr));
  // A face of another body.
  kro_test::Solid other = kro_test::BuildCuboid(f, o, o + x, o + y, o + z);
  macro->AddNeutralFace(other.faces[0]);
  EXPECT_FALSE(macro->CheckValidity());
  macro->AddEquivNeutralFace(box.faces[4]);
  ASSERT_EQ(macro->GetEquivNeutralFaces().size(), 1u);
  EXPECT_EQ(macro->GetFacesToDraft().size(), 4u);
  EXPECT_EQ(macro->GetNeutralFaces().size(), 2u);
}

// Steps on the real faces get entry nuplets, steps whose face to draft was
// moved onto its extrapolation exit nuplets; each kind's tool is reused.
TEST_P(NtrlDrftMacroTool, ToolOfEachKindOfStep) {
  KROFace* toDraft = macro->GetSupportImage(box.faces[0]);
  KROFace* neutral = macro->GetSupportImage(box.faces[5]);
  KROTopRibSupport first(toDraft, 1, 1, 1), second(neutral, 1, 1, 1);
  KROTopRibSupport* supports[2] = {&first, &second};
  auto* entry = dynamic_cast<KRONtrlDrftRibTool*>(macro->GetTool(supports, 2));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->GetKind(), 1);
  EXPECT_EQ(macro->GetTool(supports, 2), entry);
  EXPECT_TRUE(entry->QueryExtrapolSupportSurface(1));
  EXPECT_TRUE(entry->QueryExtrapolSupportSurface(2));
  EXPECT_EQ(entry->GetNbExitContact(), -1);
  EXPECT_EQ(entry->GetNeutralIndex(), 2);
  EXPECT_EQ(entry->GetInitialIndex(), 1);
  macro->SetAngle(5.0);
  EXPECT_EQ(entry->GetAngle(), 5.0);
  double low = 0, high = 0, mlow = 1, mhigh = 1;
  entry->GetDraftExtent(low, high);
  macro->GetDraftExtent(mlow, mhigh);
  EXPECT_EQ(low, mlow);
  EXPECT_EQ(high, mhigh);
  entry->AddEquivNeutralFace(neutral);
  EXPECT_EQ(macro->GetEquivNeutralFaces().size(), 1u);
  KROTopRibNuplet* in = entry->CreateNuplet();
  auto* drafted = dynamic_cast<KRONtrlDrftRibNuplet*>(in);
  ASSERT_NE(drafted, nullptr);
  EXPECT_EQ(drafted->GetNeutralIndex(), 0);  // no tool yet
  EXPECT_EQ(drafted->GetInitialIndex(), 0);
  drafted->SetTool(entry);
  EXPECT_EQ(drafted->GetNeutralIndex(), 2);
  EXPECT_EQ(drafted->GetInitialIndex(), 1);
  // The supports replaced by supports confused with the cells given.
  drafted->SetInitialSupportCell(toDraft);
  drafted->SetNeutralSupportCell(neutral);
  for (int k : {1, 2}) {
    KROTopRibSupport* s = drafted->GetSupp(k);
    EXPECT_EQ(s->GetSuppCell(), k == 1 ? toDraft : neutral);
    EXPECT_EQ(s->GetOrientation(), 1);
    EXPECT_EQ(s->GetSupportType(), 1);
    EXPECT_EQ(s->GetSolType(), 8);
  }
  delete in;
  // The face to draft moved onto its extrapolation (the complement of its
  // outer loop).
  KROComplFace complement(macro->GetCreationBody(), toDraft, OuterLoop(toDraft));
  first.SwitchToComplement(&complement);
  auto* exit = dynamic_cast<KRONtrlDrftRibTool*>(macro->GetTool(supports, 2));
  ASSERT_NE(exit, nullptr);
  EXPECT_NE(exit, entry);
  EXPECT_EQ(exit->GetKind(), 2);
  KROTopRibNuplet* out = exit->CreateNuplet();
  EXPECT_NE(dynamic_cast<KRONtrlDrftOutNuplet*>(out), nullptr);
  delete out;
  first.SwitchBackToInitial();
  EXPECT_EQ(macro->GetTool(supports, 2), entry);
  EXPECT_EQ(Raised([&] { macro->GetTool(supports, 1); }), 0x2000e);
  EXPECT_EQ(Raised([&] { macro->GetTool(nullptr, 2); }), 0x2000e);
  // Without a macro tool the tool answers the defaults.
  KRONtrlDrftRibTool bare(nullptr, macro->GetCreationBody(), bodies, domains);
  EXPECT_LT((bare.GetDirection() - KROMathVector(0, 0, 1)).Norm(), 1e-15);
  EXPECT_EQ(bare.GetAngle(), 0.0);
  EXPECT_TRUE(bare.GetBox().IsEmpty());
  bare.GetDraftExtent(low, high);
  EXPECT_EQ(low, 0.0);
  EXPECT_EQ(high, 0.0);
  EXPECT_EQ(bare.GetNeutralIndex(), 0);
  EXPECT_EQ(bare.GetInitialIndex(), 0);
  bare.AddEquivNeutralFace(neutral);
}

// The step of B's side x = 0 on its bottom z = 0 runs along their common
// edge. The inclination is positive where the face's outer normal leans
// along the pull (the sides of a frustum narrowing along it): pulled at 20
// degrees from B's z towards +x (into the matter from that side) the side
// overhangs, -20 along the whole track; pulled the other way 20; along z
// 0.
TEST_P(NtrlDrftMacroTool, FaceInclinationsAlongTheStep) {
  KROTopRibSupport side, bottom;
  side.Set(macro->GetSupportImage(box.faces[2]), 1, 2, 1);
  bottom.Set(macro->GetSupportImage(box.faces[0]), 1, 2, 1);
  KROTopRibSupport* supports[2] = {&side, &bottom};
  KROTopRibTool* tool = macro->GetTool(supports, 2);
  int32_t count = 0;
  KROListPtrKROTopRibNuplet* lists = nullptr;
  {
    std::unique_ptr<KROTopRibNuplet> step(tool->CreateNuplet(supports, 2));
    step->SetTool(tool);
    step->ComputeNuplets(1, count, lists);
  }
  std::unique_ptr<KROListPtrKROTopRibNuplet[]> owned(lists);
  KRONtrlDrftRibNuplet* along = nullptr;
  for (int32_t j = 0; j < count; ++j)
    for (int32_t k = 1; k <= lists[j].Size(); ++k)
      if (auto* n = dynamic_cast<KRONtrlDrftRibNuplet*>(lists[j][k]); n && (n->GetSolType() & 4) && !along)
        along = n;
  ASSERT_NE(along, nullptr);
  const double a = 20.0 * KRODegreeToRadian;
  struct Case {
    KROMathVector pull;
    double expected;
  };
  for (const Case& c : {Case{x * std::sin(a) + z * std::cos(a), -20.0}, Case{z * std::cos(a) - x * std::sin(a), 20.0},
                        Case{z, 0.0}}) {
    macro->SetDirection(c.pull);
    for (int samples : {2, 5}) {
      double low = 0, high = 0;
      along->GetFaceInclinations(samples, low, high);
      EXPECT_NEAR(low, c.expected, 1e-9) << samples;
      EXPECT_NEAR(high, c.expected, 1e-9) << samples;
    }
  }
  double low = 0, high = 0;
  EXPECT_EQ(Raised([&] { along->GetFaceInclinations(1, low, high); }), 15);
  // Without tool: the framework's error.
  KRONtrlDrftRibNuplet loose;
  EXPECT_EQ(Raised([&] { loose.GetFaceInclinations(2, low, high); }), 23);
  for (int32_t j = 0; j < count; ++j)
    for (int32_t k = 1; k <= lists[j].Size(); ++k) delete lists[j][k];
}

// The edge type of the step along B's bottom edge of x = 0, the neutral
// face its bottom: the bottom's oriented normal against the pull decides
// (B's edge is convex), the opposite pull gives the other type, and a pull
// in the bottom's plane is refused (the neighbour is the neutral face, not
// searched). The bottom becomes an equivalent neutral face.
TEST_P(NtrlDrftMacroTool, EdgeTypeByThePullAgainstTheNeutralFace) {
  KROTopRibSupport side, bottom;
  side.Set(macro->GetSupportImage(box.faces[2]), 1, 2, 1);
  bottom.Set(macro->GetSupportImage(box.faces[0]), 1, 2, 1);
  KROTopRibSupport* supports[2] = {&side, &bottom};
  KROTopRibTool* tool = macro->GetTool(supports, 2);
  auto solve = [&](int& type) {
    int32_t count = 0;
    KROListPtrKROTopRibNuplet* lists = nullptr;
    {
      std::unique_ptr<KROTopRibNuplet> step(tool->CreateNuplet(supports, 2));
      step->SetTool(tool);
      step->ComputeNuplets(1, count, lists);
    }
    int raised = -2;
    type = -1;
    for (int32_t j = 0; j < count; ++j)
      for (int32_t k = 1; k <= lists[j].Size(); ++k) {
        auto* n = dynamic_cast<KRONtrlDrftRibNuplet*>(lists[j][k]);
        if (n && (n->GetSolType() & 4) && raised == -2) raised = Raised([&] { type = n->GetEdgeType(); });
        if (n && (n->GetSolType() & 4) && raised == -1) EXPECT_EQ(n->GetStoredEdgeType(), type);
      }
    for (int32_t j = 0; j < count; ++j)
      for (int32_t k = 1; k <= lists[j].Size(); ++k) delete lists[j][k];
    delete[] lists;
    return raised;
  };
  int up = -1, down = -1, flat = -1;
  macro->SetDirection(z);
  EXPECT_EQ(solve(up), -1);
  macro->SetDirection(z * -1.0);
  EXPECT_EQ(solve(down), -1);
  EXPECT_TRUE((up == 0 && down == 1) || (up == 1 && down == 0)) << up << " " << down;
  // Pinned: the kernel's plane of the bottom and its orientation in B's
  // shell make the oriented normal point along +z there (s > 0 along +z
  // at a convex edge: type 1).
  EXPECT_EQ(up, 1);
  ASSERT_EQ(macro->GetEquivNeutralFaces().size(), 1u);
  EXPECT_EQ(macro->GetEquivNeutralFaces()[0], bottom.GetSuppCell());
  macro->SetDirection(y);
  EXPECT_EQ(solve(flat), 15);
}

INSTANTIATE_TEST_SUITE_P(Placements, NtrlDrftMacroTool, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Turned" : "InPlace"; });

}  // namespace
