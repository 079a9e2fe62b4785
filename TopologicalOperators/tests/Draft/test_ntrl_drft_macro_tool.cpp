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
#include "KROCrvLimits.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROIntersectionSurSur.h"
#include "KROLoop.h"
#include "KROMathConstants.h"
#include "KRONtrlDrftRib.h"
#include "KRONtrlDrftRibNuplet.h"
#include "KROPoint.h"
#include "KRORlmRib.h"
#include "KROSolidFixtures.h"
#include "KROTopRibSupport.h"
#include "KROTopTools.h"
#include "KROVertex.h"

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

// Nuplets whose tracks the test gives.
class ProbeIn : public KRONtrlDrftRibNuplet {
 public:
  using KROTopRibNuplet::AddTrack;
};
class ProbeOut : public KRORlmOutNuplet {
 public:
  using KROTopRibNuplet::AddTrack;
};

class NtrlDrftMacroTool : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
    if (GetParam()) {
      kro_test::TurnedTestFrame(x, y, z, o);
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
  // The edge two faces share.
  static KROEdge* CommonEdge(KROFace* a, KROFace* b) {
    KROListPtrKROCell edges;
    KROTopTools::GetAllEdges(a, edges);
    for (int k = 1; k <= edges.Size(); ++k)
      if (edges[k]->IsOnBorder(b)) return static_cast<KROEdge*>(edges[k]);
    return nullptr;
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
  // The side stands on the bottom and rises along +z: the draft face lies
  // on the side the pull points to from the bottom edge, the concave
  // side (type 0); pulled along -z the convex side (type 1).
  EXPECT_EQ(up, 0);
  ASSERT_EQ(macro->GetEquivNeutralFaces().size(), 1u);
  EXPECT_EQ(macro->GetEquivNeutralFaces()[0], bottom.GetSuppCell());
  macro->SetDirection(y);
  EXPECT_EQ(solve(flat), 15);
}

// The intersection of the step's surfaces is held to the parameter boxes
// of its two faces widened by a fifth of their size: B's side x = 0 against
// its bottom meets it along the bottom edge carried 4 beyond both its ends
// (a fifth of 20). Supports that are no faces, or a missing operator, are
// refused.
TEST_P(NtrlDrftMacroTool, IntersectionHeldToTheWidenedFaces) {
  KROFace* side = macro->GetSupportImage(box.faces[2]);
  KROFace* bottom = macro->GetSupportImage(box.faces[0]);
  KROTopRibSupport first(side, 1, 1, 1), second(bottom, 1, 1, 1);
  KROTopRibSupport* supports[2] = {&first, &second};
  KROTopRibTool* tool = macro->GetTool(supports, 2);
  std::unique_ptr<KROTopRibNuplet> step(tool->CreateNuplet(supports, 2));
  auto* drafted = dynamic_cast<KRONtrlDrftRibNuplet*>(step.get());
  ASSERT_NE(drafted, nullptr);
  KROSurface* s1 = side->GetSurface();
  KROSurface* s2 = bottom->GetSurface();
  KROIntersectionSurSurWithInits op(f, s1, s2);
  drafted->SetIntersectionLimits(&op, s1, s2);
  op.Run();
  ASSERT_EQ(op.GetNumberOfCurves(), 1);
  op.BeginningCurve();
  ASSERT_TRUE(op.NextCurve());
  KROEdgeCurve* curve = op.GetEdgeCurve();
  KROCrvLimits l;
  curve->GetLimits(l);
  KROMathPoint a = curve->EvalPoint(l.GetLowValue()), b = curve->EvalPoint(l.GetHighValue());
  if ((a - o) * y > (b - o) * y) std::swap(a, b);
  EXPECT_LT(a.DistanceTo(o + y * -4.0), 1e-9);
  EXPECT_LT(b.DistanceTo(o + y * 24.0), 1e-9);
  EXPECT_EQ(Raised([&] { drafted->SetIntersectionLimits(nullptr, s1, s2); }), 15);
  EXPECT_EQ(Raised([&] { drafted->SetIntersectionLimits(&op, s1, nullptr); }), 15);
  KROEdge* edge = CommonEdge(side, bottom);
  ASSERT_NE(edge, nullptr);
  KROTopRibSupport along(edge, 1, 1, 1);
  drafted->SetSupport(2, &along);
  EXPECT_EQ(Raised([&] { drafted->SetIntersectionLimits(&op, s1, s2); }), 15);
}

// An exit nuplet moves on to the relimiting support its edge ribbon
// reached only when that ribbon's last step ends on this nuplet's end
// vertex and its two faces meet smoothly there: the ribbon's step with B's
// side x = 0 on both supports is smooth, the step of that side against the
// bottom across their edge is sharp and answers none even where the
// framework would answer regardless (flag 2).
TEST_P(NtrlDrftMacroTool, NextRelimitingSupportOnlyWhereSmooth) {
  KROFace* side = macro->GetSupportImage(box.faces[2]);
  KROFace* bottom = macro->GetSupportImage(box.faces[0]);
  KROEdge* edge = CommonEdge(side, bottom);
  ASSERT_NE(edge, nullptr);
  KROVertex *start = nullptr, *end = nullptr;
  edge->GetVertices(&start, &end);
  KROTopRibSupport onSide(side, 1, 2, 1), onBottom(bottom, 1, 2, 1);
  KROTopRibSupport* supports[2] = {&onSide, &onBottom};
  KROTopRibTool* tool = macro->GetTool(supports, 2);
  for (bool smooth : {true, false}) {
    SCOPED_TRACE(smooth ? "smooth" : "sharp");
    std::unique_ptr<KRONtrlDrftOutNuplet> out(new KRONtrlDrftOutNuplet);
    out->SetTool(tool);
    // The draft relimits skin 2: support 1 is the relimiting one.
    out->SetSupport(1, &onBottom);
    out->SetSupport(2, &onSide);
    out->SwapEndVertex(end, 1, 1);
    int index = 5;
    EXPECT_EQ(out->GetNextRelimSupport(1, 2, index), nullptr);  // no edge ribbon
    EXPECT_EQ(index, 0);
    auto* last = new ProbeOut;
    last->SetTool(tool);
    last->SetSupport(1, &onSide);
    last->SetSupport(2, smooth ? &onSide : &onBottom);
    last->AddTrack(edge, 1);
    last->SwapEndVertex(start, 1, -1);
    last->SwapEndVertex(end, 1, 1);
    KROListPtrKROTopRibNuplet list;
    list.Append(last);
    auto* ribbon = new KRORlmRib(nullptr, 1);
    ribbon->SetList(list, 1, 1, 1);
    out->SetExtrapolationEdgeRibbon(1, ribbon, 1, 1);
    ASSERT_TRUE(out->QueryEdgeExtrapolationDone(1));
    for (int flags : {0, 1, 2}) {
      index = 5;
      KROTopRibSupport* next = out->GetNextRelimSupport(1, flags, index);
      if (!smooth) {
        EXPECT_EQ(next, nullptr) << flags;
        EXPECT_EQ(index, 0) << flags;
        continue;
      }
      ASSERT_NE(next, nullptr) << flags;
      EXPECT_EQ(index, 1);
      EXPECT_EQ(next->GetSuppCell(), side);
      if (flags & 1) {
        EXPECT_NE(next, last->GetSupp(1));
        delete next;
      } else {
        EXPECT_EQ(next, last->GetSupp(1));
      }
    }
    // Not done: the ribbon's step ends elsewhere.
    out->SwapEndVertex(start, 1, 1);
    EXPECT_FALSE(out->QueryEdgeExtrapolationDone(1));
    EXPECT_EQ(out->GetNextRelimSupport(1, 2, index), nullptr);
    EXPECT_EQ(index, 0);
  }
}

// A step never computed (type 0) lets go of its track when it goes: a
// vertex track's scratch edge goes with it, an edge of the body stays.
TEST_P(NtrlDrftMacroTool, AStepNeverComputedLetsGoOfItsTrack) {
  KROFace* side = macro->GetSupportImage(box.faces[2]);
  KROFace* bottom = macro->GetSupportImage(box.faces[0]);
  KROEdge* edge = CommonEdge(side, bottom);
  ASSERT_NE(edge, nullptr);
  KROVertex *start = nullptr, *end = nullptr;
  edge->GetVertices(&start, &end);
  KROTopRibSupport onSide(side, 1, 2, 1), onBottom(bottom, 1, 2, 1);
  KROTopRibSupport* supports[2] = {&onSide, &onBottom};
  KROTopRibTool* tool = macro->GetTool(supports, 2);
  const int before = f->GetNbObjects();
  for (int type : {0, 1}) {
    SCOPED_TRACE(type);
    std::unique_ptr<ProbeIn> step(new ProbeIn);
    step->SetTool(tool);
    step->SetSupport(1, &onSide);
    step->SetSupport(2, &onBottom);
    step->SetType(type);
    step->AddTrack(start, 1);
    step->AddTrack(edge, 2);
    EXPECT_GT(f->GetNbObjects(), before);
    step.reset();
    EXPECT_EQ(f->GetNbObjects(), before);
    EXPECT_TRUE(f->IsValidObject(edge));
    EXPECT_TRUE(f->IsValidObject(start));
  }
}

INSTANTIATE_TEST_SUITE_P(Placements, NtrlDrftMacroTool, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Turned" : "InPlace"; });

}  // namespace
