// The neutral-line draft ribbon on B = [0,10]x[0,20]x[0,30] (its sides to
// draft, its bottom neutral) and on a frustum whose sides lean 10 and 30
// degrees, in place and turned 30 degrees about (1, 2, 3) / sqrt(14),
// moved by (7, -4, 2): seeding with the cone analysis, the angle analysis
// against the faces' inclinations, the support-edge types, the cone
// location set around a split, the rolling between faces and the queries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KROBody.h"
#include "KROCrvLimits.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROMathConstants.h"
#include "KRONtrlDrftRib.h"
#include "KRONtrlDrftRibGeoNuplet.h"
#include "KRONtrlDrftRibNuplet.h"
#include "KROPoint.h"
#include "KRORibInit.h"
#include "KROSolidFixtures.h"
#include "KROSupContact.h"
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

std::string KeyRaised(const std::function<void()>& call) {
  try {
    call();
  } catch (const KROErrorThrow& e) {
    return e.Get()->GetMsgId();
  }
  return "";
}

// The slopes of the frustum's sides: the two x faces lean 10 degrees, the
// two y faces 30, towards the inside as they rise.
constexpr double kLowSlope = 10.0;
constexpr double kHighSlope = 30.0;

class NtrlDrftRibbon : public ::testing::TestWithParam<bool> {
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
    ribbon.reset();
    macro.reset();
    PLXCloseRootContainer(f);
  }
  KROMathPoint At(double a, double b, double c) const { return o + x * a + y * b + z * c; }
  // The solid's shell on both supports; its four sides to draft, its
  // bottom neutral.
  void MakeMacroTool(const kro_test::Solid& solid) {
    body = solid;
    KROListPtrKROBody bodies;
    KROListPtrKRODomain domains;
    bodies.Append(body.body);
    bodies.Append(body.body);
    domains.Append(body.shell);
    domains.Append(body.shell);
    macro.reset(new KRONtrlDrftRibMacroTool(f->CreateBody(), bodies, &domains, nullptr));
    macro->SetDirection(z);
    for (int i : {1, 2, 3, 4}) macro->AddFaceToDraft(macro->GetSupportImage(body.faces[i]));
    macro->AddNeutralFace(macro->GetSupportImage(body.faces[0]));
  }
  void MakeBox() { MakeMacroTool(kro_test::BuildCuboid(f, o, At(10, 0, 0), At(0, 20, 0), At(0, 0, 30))); }
  // Bottom 20 x 20, height 10.
  void MakeFrustum() {
    const double a = 10.0 * std::tan(kLowSlope * KRODegreeToRadian);
    const double b = 10.0 * std::tan(kHighSlope * KRODegreeToRadian);
    const std::vector<KROMathPoint> corners = {At(0, 0, 0),      At(20, 0, 0),      At(0, 20, 0),
                                               At(a, b, 10),     At(20, 20, 0),     At(20 - a, b, 10),
                                               At(a, 20 - b, 10), At(20 - a, 20 - b, 10)};
    MakeMacroTool(kro_test::BuildPolyhedron(f, corners, kro_test::BoxFaces()));
  }
  // The steps along the bottom edge of each side, in a new ribbon.
  void MakeRibbonOfSides() {
    ribbon.reset(new KRONtrlDrftRib);
    ribbon->SetMacroTool(macro.get());
    KROListPtrKROTopRibNuplet steps;
    for (int i : {1, 2, 3, 4}) {
      KROTopRibSupport side, bottom;
      side.Set(macro->GetSupportImage(body.faces[i]), 1, 1, 1);
      bottom.Set(macro->GetSupportImage(body.faces[0]), 1, 1, 1);
      KROTopRibSupport* supports[2] = {&side, &bottom};
      KROTopRibTool* tool = macro->GetTool(supports, 2);
      int32_t count = 0;
      KROListPtrKROTopRibNuplet* lists = nullptr;
      {
        std::unique_ptr<KROTopRibNuplet> step(tool->CreateNuplet(supports, 2));
        step->SetTool(tool);
        step->ComputeNuplets(1, count, lists);
      }
      for (int32_t j = 0; j < count; ++j)
        for (int32_t k = 1; k <= lists[j].Size(); ++k) {
          KROTopRibNuplet* n = lists[j][k];
          if (n && (n->GetSolType() & 4) && dynamic_cast<KRONtrlDrftRibNuplet*>(n) && steps.Size() < i)
            steps.Append(n);
          else
            delete n;
        }
      delete[] lists;
    }
    ASSERT_EQ(steps.Size(), 4);
    ribbon->SetList(steps, 1, 4, 1);
  }
  KRONtrlDrftRibNuplet* Step(int32_t k) const { return dynamic_cast<KRONtrlDrftRibNuplet*>(ribbon->GetNuplet(k)); }

  KROGeoFactory* f = nullptr;
  KROMathPoint o{0, 0, 0};
  KROMathVector x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
  kro_test::Solid body;
  std::unique_ptr<KRONtrlDrftRibMacroTool> macro;
  std::unique_ptr<KRONtrlDrftRib> ribbon;
  std::vector<KRORibMultiInitManager*> managers;
};

}  // namespace

// B's sides seeded against its bottom: the installed run lies along a
// bottom edge, is cone-analysed (a straight track drafts to a plane: one
// regular piece, every step inside it) and its support-edge type is that
// of the edge. Seeding wants faces of both kinds.
TEST_P(NtrlDrftRibbon, SeedingAnalysesTheCones) {
  MakeBox();
  macro->SetAngle(5.0);
  ribbon.reset(new KRONtrlDrftRib);
  ribbon->SetMacroTool(macro.get());
  EXPECT_EQ(ribbon->GetDraftMacroTool(), macro.get());
  EXPECT_FALSE(ribbon->IsCompletionRib());
  EXPECT_EQ(ribbon->GetSupportEdgesType(), 3);
  ribbon->FindInitialNuplets(managers);
  ASSERT_EQ(managers.size(), 1u);
  ASSERT_GE(ribbon->GetNbNuplets(), 1);
  ASSERT_GE(ribbon->GetStartOfRib(), 1);
  ASSERT_GE(ribbon->GetEndOfRib(), ribbon->GetStartOfRib());
  for (int32_t k = 1; k <= ribbon->GetNbNuplets(); ++k) {
    KRONtrlDrftRibNuplet* n = Step(k);
    ASSERT_NE(n, nullptr);
    EXPECT_TRUE(n->GetConeDateIsUpToDate()) << k;
    EXPECT_EQ(n->GetTrackVsConeLocation(), 1) << k;
    EXPECT_FALSE(n->GetTwistAboveTrack() || n->GetTwistBelowTrack()) << k;
    EXPECT_TRUE(macro->IsFaceToDraft(static_cast<KROFace*>(n->GetSupp(1)->GetSuppCell())));
    EXPECT_TRUE(macro->IsNeutralFace(static_cast<KROFace*>(n->GetSupp(2)->GetSuppCell())));
  }
  const int32_t start = ribbon->GetStartOfRib(), end = ribbon->GetEndOfRib();
  EXPECT_EQ(ribbon->ComputeSupportEdgesType(start, end, 1), 0);
  EXPECT_EQ(ribbon->ComputeSupportEdgesType(start, end, 2), 3);  // nothing on the extrapolation
  // Analysed again: nothing changes.
  const int32_t count = ribbon->GetNbNuplets();
  ribbon->UpdateCones();
  EXPECT_EQ(ribbon->GetNbNuplets(), count);

  KRONtrlDrftRib bare;
  bare.SetMacroTool(macro.get());
  EXPECT_EQ(Raised([&] { bare.UpdateCones(); }), 15);  // empty
  KRONtrlDrftRibMacroTool none(macro->GetCreationBody(), KROListPtrKROBody(), nullptr, nullptr);
  bare.SetMacroTool(&none);
  EXPECT_EQ(Raised([&] { bare.FindInitialNuplets(managers); }), 15);
  EXPECT_EQ(managers.size(), 1u);
  EXPECT_EQ(bare.GetNbNuplets(), 0);
}

// The frustum's sides lean 10 and 30 degrees: an angle within half a degree
// of the range passes (1), one inside it would add and remove matter,
// below it the pull and the angle are turned over (-1) with the edge
// types; above it 1.
TEST_P(NtrlDrftRibbon, AngleAgainstTheInclinations) {
  MakeFrustum();
  struct Row {
    double angle;
    int expected;  // 0: refused
  };
  const Row rows[] = {{10.5, 1}, {29.5, 1}, {31.0, 1}, {10.6, 0}, {20.0, 0}, {29.4, 0}, {9.0, -1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.angle);
    macro->SetDirection(z);
    macro->SetAngle(r.angle);
    MakeRibbonOfSides();
    if (r.expected == 0) {
      EXPECT_EQ(KeyRaised([&] { ribbon->GetAngleAnalysis(); }), "TopOpInDraftAddRemove_ERR_6150");
      continue;
    }
    EXPECT_EQ(ribbon->GetAngleAnalysis(), r.expected);
    const int type = ribbon->ComputeSupportEdgesType(1, 4, 1);
    ribbon->SetSupportEdgesType(type);
    ribbon->InvertAngleAndDirectionIfNecessary();
    EXPECT_EQ(ribbon->GetAngleAnalysis(), r.expected);  // computed once
    if (r.expected == 1) {
      EXPECT_LT((macro->GetDirection() - z).Norm(), 1e-12);
      EXPECT_EQ(macro->GetAngle(), r.angle);
      EXPECT_EQ(ribbon->GetSupportEdgesType(), type);
    } else {
      EXPECT_LT((macro->GetDirection() + z).Norm(), 1e-12);
      EXPECT_EQ(macro->GetAngle(), -r.angle);
      ASSERT_TRUE(type == 0 || type == 1);
      EXPECT_EQ(ribbon->GetSupportEdgesType(), 1 - type);
      for (int32_t k = 1; k <= 4; ++k) EXPECT_EQ(Step(k)->GetStoredEdgeType(), 1 - type);
    }
  }
}

// The support-edge type over B's four bottom edges: one type (the bottom
// faces the pull the same way along each), 2 wins over it, 0 and 1 met
// together are refused; steps on the extrapolation are counted by mode 2
// only.
TEST_P(NtrlDrftRibbon, SupportEdgesTypes) {
  MakeBox();
  MakeRibbonOfSides();
  const int type = ribbon->ComputeSupportEdgesType(1, 4, 0);
  EXPECT_EQ(type, 0);
  Step(2)->InvertEdgeType();
  EXPECT_EQ(Raised([&] { ribbon->ComputeSupportEdgesType(1, 4, 0); }), 15);
  EXPECT_EQ(ribbon->ComputeSupportEdgesType(3, 4, 0), type);
  // Step 2 on the extrapolation of its face: only mode 2 sees it.
  Step(2)->SetSolType(2, 0);
  EXPECT_EQ(ribbon->ComputeSupportEdgesType(1, 4, 1), type);
  EXPECT_EQ(ribbon->ComputeSupportEdgesType(1, 4, 2), 1 - type);
  int32_t from = 0, to = 0;
  ribbon->GetRangeOffComplement(2, 4, from, to, 1);
  EXPECT_EQ(from, 3);
  EXPECT_EQ(to, 4);
  ribbon->GetRangeOffComplement(1, 2, from, to, 0);
  EXPECT_EQ(from, 1);
  EXPECT_EQ(to, 1);
  ribbon->GetRangeOffComplement(2, 2, from, to, 1);  // all on it
  EXPECT_EQ(from, 2);
  EXPECT_EQ(to, 2);
  ribbon->GetRangeOffComplement(1, 4, from, to, 2);  // the neutral support is real
  EXPECT_EQ(from, 1);
  EXPECT_EQ(to, 4);
  // The edges of the steps taken over from exit nuplets.
  KROListPtrKROCell edges;
  ribbon->GetEdgesFromOut(edges);
  EXPECT_EQ(edges.Size(), 0);
  Step(3)->SetFromOut(true);
  ribbon->GetEdgesFromOut(edges);
  ASSERT_EQ(edges.Size(), 1);
  EXPECT_EQ(edges[1], Step(3)->GetTrack(1));
}

// A piece starting inside a step splits it: the part before is outside
// (located -1 with both twists, or 1 where the piece's flag says it ends
// with the limits), the part after inside with the piece's twists; the
// run's parameters take the new joint. A piece ending there the other way
// round; a piece ending on a joint splits nothing.
TEST_P(NtrlDrftRibbon, ConeLocationAroundASplit) {
  MakeBox();
  struct Row {
    int end;  // -1 the piece starts, 1 it ends
    int flag;
  };
  for (const Row& r : {Row{-1, 0}, Row{-1, 1}, Row{1, 0}, Row{1, 1}}) {
    SCOPED_TRACE(std::to_string(r.end) + " " + std::to_string(r.flag));
    MakeRibbonOfSides();
    auto* geo = dynamic_cast<KRONtrlDrftRibGeoNuplet*>(Step(1)->GetGeoNuplet());
    ASSERT_NE(geo, nullptr);
    ASSERT_NE(geo->GetPCurve(), nullptr);
    // The step's ends on the selected curve, and how the step runs along
    // it.
    KROCrvParam s, e;
    int v = 0;
    ribbon->GetParameters(1, 1, s, e, v, nullptr);
    const int c = v * geo->GetEdgeCurveOrient();
    const double middle = 0.5 * (geo->GetParameterOnPCurve(s).GetParam() + geo->GetParameterOnPCurve(e).GetParam());
    std::vector<double> params;
    int32_t last = 1, count = 1;
    ribbon->SplitAndSetConeLocation(r.end, 1, middle, r.flag, true, false, 1, last, count, c, params);
    ASSERT_EQ(ribbon->GetNbNuplets(), 5);
    EXPECT_EQ(last, 2);
    EXPECT_EQ(count, 2);
    ASSERT_EQ(params.size(), 1u);
    EXPECT_EQ(params[0], middle);
    // In the steps' order the piece lies after the joint where it starts
    // along the steps.
    const bool after = r.end == -c;
    KRONtrlDrftRibNuplet* inside = after ? Step(2) : Step(1);
    KRONtrlDrftRibNuplet* outside = after ? Step(1) : Step(2);
    EXPECT_EQ(inside->GetTrackVsConeLocation(), 1);
    EXPECT_TRUE(inside->GetTwistAboveTrack());
    EXPECT_FALSE(inside->GetTwistBelowTrack());
    EXPECT_EQ(outside->GetTrackVsConeLocation(), r.flag ? 1 : -1);
    if (r.flag == 0) EXPECT_TRUE(outside->GetTwistAboveTrack() && outside->GetTwistBelowTrack());
    // The step halves join at the middle of the bottom edge.
    KROVertex* joint = Step(1)->GetEndVertex(1, 1);
    ASSERT_NE(joint, nullptr);
    EXPECT_EQ(joint, Step(2)->GetEndVertex(-1, 1));
    // On a joint nothing is split: the step after it is marked.
    ribbon->SplitAndSetConeLocation(-1, 1, middle, 0, false, false, 1, last, count, c, params);
    EXPECT_EQ(ribbon->GetNbNuplets(), 5);
    EXPECT_EQ(count, 2);
  }
  EXPECT_EQ(KRONtrlDrftRib::GetNupletIndexOfParam(0.5, 1, 2, 1, {0.25}), 2);
}

// The parameters bounding a part of a run, along the steps and against
// them.
TEST(NtrlDrftRibbonRanges, RangeParameters) {
  const std::vector<double> params = {1.0, 2.0, 3.0};  // run 5..8 over [0, 4]
  struct Row {
    int32_t from, to;
    int orientation;
    double low, high;
  };
  for (const Row& r : {Row{5, 8, 1, 0, 4}, Row{6, 7, 1, 1, 3}, Row{5, 6, 1, 0, 2}, Row{8, 8, 1, 3, 4},
                       Row{5, 8, -1, 0, 4}, Row{6, 7, -1, 1, 3}, Row{5, 6, -1, 2, 4}, Row{8, 8, -1, 0, 1}}) {
    double low = -1, high = -1;
    KRONtrlDrftRib::GetRangeParameters(5, 8, r.from, r.to, r.orientation, 0.0, 4.0, params, low, high);
    EXPECT_EQ(low, r.low) << r.from << " " << r.to << " " << r.orientation;
    EXPECT_EQ(high, r.high) << r.from << " " << r.to << " " << r.orientation;
  }
  double low = 0, high = 0;
  EXPECT_EQ(Raised([&] { KRONtrlDrftRib::GetRangeParameters(5, 9, 5, 9, 1, 0.0, 4.0, params, low, high); }), 15);
}

// The live range widened for export over the neighbouring steps inside the
// cone (a step behind it, -1, or not analysed, 0, stops it), and put back
// with `restore`; the other kinds of draft take every step; another kind
// is refused. The steps run along B's bottom edges y = 0, x = 0, x = 10,
// y = 20: the walk stops as soon as the ribbon closes (steps 2..4: the last
// step's end meets the first's start at B's corner (0, 20, 0)), the end
// moving first; a ribbon that closed keeps its range even with `restore`.
TEST_P(NtrlDrftRibbon, LiveRangeForExport) {
  MakeBox();
  struct Row {
    int16_t locations[4];
    int type;
    bool restore;
    int32_t start, end;
    bool closed;
  };
  const Row rows[] = {
      {{1, 1, 1, -1}, 0, false, 1, 3, false}, {{0, 1, 1, 1}, 0, false, 2, 4, true},
      {{1, 1, 1, -1}, 0, true, 2, 3, false},  {{-1, 1, 1, -1}, 0, true, 2, 3, false},
      {{-1, 1, 1, -1}, 1, false, 2, 4, true}, {{-1, -1, 1, 1}, 0, true, 2, 4, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.locations[0]) + " " + std::to_string(r.locations[3]) + " type " +
                 std::to_string(r.type) + (r.restore ? " restore" : ""));
    MakeRibbonOfSides();
    for (int32_t k = 1; k <= 4; ++k) Step(k)->SetTrackVsConeLocation(r.locations[k - 1]);
    ribbon->SetStartOfRib(2);
    ribbon->SetEndOfRib(3, 1);
    ExtendLiveRangeForExport(ribbon.get(), r.type, r.restore);
    EXPECT_EQ(ribbon->GetNbNuplets(), 4);
    EXPECT_EQ(ribbon->GetStartOfRib(), r.start);
    EXPECT_EQ(ribbon->GetEndOfRib(), r.end);
    EXPECT_EQ(ribbon->IsClosed() == 1, r.closed);
  }
  EXPECT_EQ(Raised([&] { ExtendLiveRangeForExport(ribbon.get(), 3, false); }), 15);
  EXPECT_EQ(Raised([&] { ExtendLiveRangeForExport(nullptr, 0, false); }), 15);
}

// A list cone-analysed on a scratch ribbon, in list order and reversed:
// its steps come back where they were, analysed, with the live range
// mapped back.
TEST_P(NtrlDrftRibbon, ConesOnAList) {
  MakeBox();
  for (int direction : {1, -1}) {
    SCOPED_TRACE(direction);
    MakeRibbonOfSides();
    KROListPtrKROTopRibNuplet list;
    ribbon->ExtractNuplets(list);
    KROTopRibNuplet* head = list[1];
    int32_t first = 1, last = 4, from = 2, to = 3;
    ribbon->UpdateConesOnList(direction, list, first, last, from, to);
    ASSERT_EQ(list.Size(), 4);
    EXPECT_EQ(list[1], head);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 4);
    EXPECT_EQ(from, 2);
    EXPECT_EQ(to, 3);
    for (int32_t k = 1; k <= 4; ++k) {
      auto* n = dynamic_cast<KRONtrlDrftRibNuplet*>(list[k]);
      ASSERT_NE(n, nullptr);
      EXPECT_TRUE(n->GetConeDateIsUpToDate());
      EXPECT_EQ(n->GetTrackVsConeLocation(), 1);
    }
    int32_t a = 4, b = 4;
    ribbon->UpdateConesOnInitialList(list, a, b, -1);
    EXPECT_EQ(a, 4);
    EXPECT_EQ(b, 4);
    ribbon->SetList(list, 1, 4, 1);
  }
}

// The rolling: on the neutral support onto neutral faces only; on the
// faces to draft never onto a neutral face, and across B's vertical edges
// (sharp) not at all; a candidate of another dimension never; two edges
// are refused.
TEST_P(NtrlDrftRibbon, RollingBetweenFaces) {
  MakeBox();
  MakeRibbonOfSides();
  KROFace* bottom = macro->GetSupportImage(body.faces[0]);
  KROFace* xLow = macro->GetSupportImage(body.faces[2]);
  KROFace* yLow = macro->GetSupportImage(body.faces[1]);
  KROEdge* vertical = nullptr;
  KROListPtrKROCell edges;
  KROTopTools::GetAllEdges(xLow, edges);
  for (int k = 1; k <= edges.Size(); ++k)
    if (edges[k]->IsOnBorder(yLow)) vertical = static_cast<KROEdge*>(edges[k]);
  ASSERT_NE(vertical, nullptr);
  KROVertex *a = nullptr, *b = nullptr;
  vertical->GetVertices(&a, &b);
  KROTopRibNuplet* step = ribbon->GetNuplet(1);
  int orientation = 5;
  const KROSupContact onSide(a, vertical, nullptr, xLow, 16);
  EXPECT_EQ(ribbon->IsNextRolling(1, step, 1, onSide, yLow, 0, orientation), 0);  // sharp
  EXPECT_EQ(orientation, 0);
  EXPECT_EQ(ribbon->IsNextRolling(1, step, 1, onSide, bottom, 0, orientation), 0);  // neutral
  EXPECT_EQ(ribbon->IsNextRolling(1, step, 1, onSide, vertical, 0, orientation), 0);
  const KROSupContact onBottom(a, a, nullptr, bottom, 16);
  EXPECT_EQ(ribbon->IsNextRolling(1, step, 2, onBottom, xLow, 0, orientation), 0);
  EXPECT_EQ(ribbon->IsNextRolling(1, step, 2, onBottom, bottom, 0, orientation), 1);
  EXPECT_EQ(orientation, 1);
  const KROSupContact onEdge(a, a, nullptr, vertical, 16);
  EXPECT_EQ(Raised([&] { ribbon->IsNextRolling(1, step, 1, onEdge, vertical, 0, orientation); }), 15);
}

// Inclusion: a ribbon drafting B's side x = 0 alone is included in the
// ribbon of the four sides, which has its step; with two faces to draft
// it never is; without faces it is refused.
TEST_P(NtrlDrftRibbon, Inclusion) {
  MakeBox();
  MakeRibbonOfSides();
  KROListPtrKROBody bodies;
  KROListPtrKRODomain domains;
  bodies.Append(body.body);
  bodies.Append(body.body);
  domains.Append(body.shell);
  domains.Append(body.shell);
  KRONtrlDrftRibMacroTool single(macro->GetCreationBody(), bodies, &domains, nullptr);
  KRONtrlDrftRib one;
  one.SetMacroTool(&single);
  EXPECT_EQ(Raised([&] { one.IsIncludedIn(*ribbon); }), 15);
  single.AddFaceToDraft(macro->GetSupportImage(body.faces[2]));
  single.AddNeutralFace(macro->GetSupportImage(body.faces[0]));
  EXPECT_TRUE(one.IsIncludedIn(*ribbon));
  KRONtrlDrftRib empty;
  empty.SetMacroTool(macro.get());
  EXPECT_FALSE(one.IsIncludedIn(empty));
  single.AddFaceToDraft(macro->GetSupportImage(body.faces[1]));
  EXPECT_FALSE(one.IsIncludedIn(*ribbon));
  // The completion ribbons, made on demand, go with the ribbon.
  EXPECT_EQ(one.GetCompletionRib(1, false), nullptr);
  KRONtrlDrftRib* completion = one.GetCompletionRib(-1, true);
  ASSERT_NE(completion, nullptr);
  EXPECT_TRUE(completion->IsCompletionRib());
  EXPECT_EQ(completion->GetMacroTool(), one.GetMacroTool());
  EXPECT_EQ(one.GetCompletionRib(-1, true), completion);
  EXPECT_EQ(Raised([&] { one.GetCompletionRib(0, true); }), 15);
}

// The seamed cylinder r = 5, h = 10 (its lateral face to draft, its bottom
// disc neutral) pulled along its axis at 5 degrees: the ribbon runs round
// the bottom circle across the seam and closes; the circle drafts to a
// cone whose apex lies far beyond the draft extent (57.150262 > 12), one
// regular piece: every step inside it. The bottom faces the pull the same
// way all round: one support-edge type.
TEST_P(NtrlDrftRibbon, PropagationRoundTheCylinderCloses) {
  const kro_test::Solid cylinder = kro_test::BuildSeamedCylinder(f, o, At(0, 0, 10), 5.0);
  body = cylinder;
  KROListPtrKROBody bodies;
  KROListPtrKRODomain domains;
  bodies.Append(body.body);
  bodies.Append(body.body);
  domains.Append(body.shell);
  domains.Append(body.shell);
  macro.reset(new KRONtrlDrftRibMacroTool(f->CreateBody(), bodies, &domains, nullptr));
  macro->SetDirection(z);
  macro->SetAngle(5.0);
  macro->AddFaceToDraft(macro->GetSupportImage(body.faces[2]));
  macro->AddNeutralFace(macro->GetSupportImage(body.faces[1]));
  double low = 0, high = 0;
  macro->GetDraftExtent(low, high);
  if (!GetParam()) EXPECT_NEAR(high, 12.0, 0.01);  // 1.2 times the box along the axis
  ribbon.reset(new KRONtrlDrftRib);
  ribbon->SetMacroTool(macro.get());
  ribbon->FindInitialNuplets(managers);
  ribbon->Propagate(managers);
  EXPECT_TRUE(ribbon->IsClosed());
  ASSERT_GE(ribbon->GetNbNuplets(), 1);
  for (int32_t k = ribbon->GetStartOfRib(); k >= 1 && k <= ribbon->GetEndOfRib(); ++k) {
    KRONtrlDrftRibNuplet* n = Step(k);
    ASSERT_NE(n, nullptr) << k;
    EXPECT_TRUE(n->GetConeDateIsUpToDate()) << k;
    EXPECT_EQ(n->GetTrackVsConeLocation(), 1) << k;
  }
  const int type = ribbon->GetSupportEdgesType();
  EXPECT_TRUE(type == 0 || type == 1) << type;
  EXPECT_EQ(ribbon->GetAngleAnalysis(), 1);  // the lateral face is vertical
  EXPECT_EQ(ribbon->GetCompletionRib(1, false), nullptr);
  EXPECT_EQ(ribbon->GetCompletionRib(-1, false), nullptr);
}

// B's four sides against its bottom: the ribbon runs round the bottom's
// four edges, one step on each side, and closes; every step inside the
// cone (straight tracks draft to planes), the bottom faces the pull the
// same way all round, and 5 degrees lies beyond the sides' inclination (0).
TEST_P(NtrlDrftRibbon, PropagationRoundTheBoxCloses) {
  MakeBox();
  macro->SetAngle(5.0);
  ribbon.reset(new KRONtrlDrftRib);
  ribbon->SetMacroTool(macro.get());
  ribbon->FindInitialNuplets(managers);
  ribbon->Propagate(managers);
  EXPECT_TRUE(ribbon->IsClosed());
  const int32_t start = ribbon->GetStartOfRib(), end = ribbon->GetEndOfRib();
  ASSERT_EQ(end - start + 1, 4);
  std::vector<KROCell*> sides;
  for (int32_t k = start; k <= end; ++k) {
    KRONtrlDrftRibNuplet* n = Step(k);
    ASSERT_NE(n, nullptr) << k;
    EXPECT_EQ(n->GetTrackVsConeLocation(), 1) << k;
    KROCell* side = n->GetSupp(1)->GetSuppCell();
    EXPECT_TRUE(macro->IsFaceToDraft(static_cast<KROFace*>(side)));
    EXPECT_EQ(std::count(sides.begin(), sides.end(), side), 0);
    sides.push_back(side);
    EXPECT_EQ(n->GetSupp(2)->GetSuppCell(), macro->GetSupportImage(body.faces[0]));
  }
  EXPECT_EQ(ribbon->GetSupportEdgesType(), 0);
  EXPECT_EQ(ribbon->GetAngleAnalysis(), 1);
  // Drafting two of the sides: each is included in the four sides' ribbon.
  KROListPtrKROBody bodies;
  KROListPtrKRODomain domains;
  bodies.Append(body.body);
  bodies.Append(body.body);
  domains.Append(body.shell);
  domains.Append(body.shell);
  KRONtrlDrftRibMacroTool single(macro->GetCreationBody(), bodies, &domains, nullptr);
  single.AddFaceToDraft(macro->GetSupportImage(body.faces[3]));
  single.AddNeutralFace(macro->GetSupportImage(body.faces[0]));
  KRONtrlDrftRib one;
  one.SetMacroTool(&single);
  EXPECT_TRUE(one.IsIncludedIn(*ribbon));
}

INSTANTIATE_TEST_SUITE_P(Placements, NtrlDrftRibbon, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Turned" : "InPlace"; });
