// The nuplets of a relimitation ribbon: the entry nuplet, the exit nuplet's
// states, strategy, edge ribbon and extrapolation data, and the sharpness of
// the two faces at an end of the track.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "KROEdge.h"
#include "KROFace.h"
#include "KROPoint.h"
#include "KRORawColl.h"
#include "KRORlmNuplet.h"
#include "KRORlmRib.h"
#include "KROSupContact.h"
#include "KROTopRibSupport.h"
#include "KROVertex.h"
#include "RibbonBoxSide.h"
#include "RibbonTestSupport.h"

namespace {

using ribbon_test::Raised;

constexpr int kBadTopology = 0x20002;
constexpr int kNoEdge = 0x20007;
constexpr int kBadDirection = 0x20013;

KROMathPoint At(KROVertex* v) { return v->GetPoint()->GetMathPoint(); }

// An exit nuplet whose track and end vertices the test gives.
class ProbeOut : public KRORlmOutNuplet {
 public:
  using KROTopRibNuplet::AddTrack;
};

}  // namespace

TEST(RelimitationNuplets, EntryNupletIsAlwaysComplete) {
  KRORlmInNuplet in;
  EXPECT_EQ(in.GetRlmType(), 1);
  EXPECT_EQ(in.GetStandardDisplay(), 1);
  EXPECT_TRUE(in.IsComplete(-1));
  EXPECT_TRUE(in.IsComplete(1));
  KRORlmRib* ribbon = nullptr;
  int direction = 0;
  int16_t orientation = 0;
  bool reached = false;
  EXPECT_EQ(Raised([&] { in.Complete(1, true, ribbon, direction, orientation, reached); }), kBadTopology);
  EXPECT_EQ(in.GetInitialNuplet(), nullptr);
  in.SetInitialNuplet(&in);
  EXPECT_EQ(in.GetInitialNuplet(), &in);
  // The skin is the tool's: without tool, the framework's error 23.
  EXPECT_EQ(Raised([&] { in.GetSkinIndex(); }), 23);
  EXPECT_EQ(Raised([&] { in.GetSkinFace(); }), 23);
}

// The state decides without any geometry: 0 complete, anything but 2 not;
// ends are -1 and +1 only.
TEST(RelimitationNuplets, ExitStateAndStrategy) {
  KRORlmOutNuplet out;
  EXPECT_EQ(out.GetRlmType(), 2);
  for (int end : {-1, 1}) {
    SCOPED_TRACE(end);
    EXPECT_EQ(out.GetRelimState(end), 2);
    out.SetRelimState(end, 0);
    EXPECT_TRUE(out.IsComplete(end));
    out.SetRelimState(end, 1);
    EXPECT_FALSE(out.IsComplete(end));
    out.SetRelimState(end, 7);
    EXPECT_FALSE(out.IsComplete(end));
  }
  for (int end : {0, 2, -2}) {
    SCOPED_TRACE(end);
    EXPECT_EQ(Raised([&] { out.GetRelimState(end); }), kBadDirection);
    EXPECT_EQ(Raised([&] { out.SetRelimState(end, 0); }), kBadDirection);
    EXPECT_EQ(Raised([&] { out.IncreaseExtrapolationStrategy(end); }), kBadDirection);
    EXPECT_EQ(Raised([&] { out.IsComplete(end); }), kBadDirection);
  }
  // The strategy runs 0, 1, 2, 3 per end, and refuses to go past 3.
  for (int s = 1; s <= 3; ++s) {
    out.IncreaseExtrapolationStrategy(1);
    EXPECT_EQ(out.GetExtrapolationStrategy(1), s);
  }
  EXPECT_EQ(out.GetExtrapolationStrategy(-1), 0);
  EXPECT_EQ(Raised([&] { out.IncreaseExtrapolationStrategy(1); }), kBadDirection);
  EXPECT_EQ(out.GetExtrapolationStrategy(1), 3);
  out.ResetExtrapolationStrategy(1);
  EXPECT_EQ(out.GetExtrapolationStrategy(1), 0);
  EXPECT_EQ(Raised([&] { out.GetExtrapolationEdge(1); }), kNoEdge);
}

// An edge ribbon needs a direction and an orientation of +1 or -1; complete
// data are the answer of Complete, partial data are refused; removal
// detaches and frees the ribbon (direction 0, orientation 2).
TEST(RelimitationNuplets, ExitEdgeRibbon) {
  KRORlmOutNuplet out;
  KRORlmRib* ribbon = new KRORlmRib(nullptr, 1);
  for (auto bad : {std::pair<int, int>{0, 1}, {1, 0}, {2, -1}, {-1, 2}}) {
    SCOPED_TRACE(std::to_string(bad.first) + " " + std::to_string(bad.second));
    EXPECT_EQ(Raised([&] {
                out.SetExtrapolationEdgeRibbon(1, ribbon, bad.first, static_cast<int16_t>(bad.second));
              }),
              kBadTopology);
  }
  int direction = 5;
  int16_t orientation = 5;
  EXPECT_EQ(out.GetExtrapolationEdgeRibbon(1, direction, orientation), nullptr);
  EXPECT_EQ(direction, 0);
  EXPECT_EQ(orientation, 2);
  out.SetExtrapolationEdgeRibbon(1, ribbon, -1, 1);
  EXPECT_EQ(out.GetExtrapolationEdgeRibbon(1, direction, orientation), ribbon);
  EXPECT_EQ(direction, -1);
  EXPECT_EQ(orientation, 1);
  KRORlmRib* got = nullptr;
  bool reached = true;
  out.Complete(1, true, got, direction, orientation, reached);
  EXPECT_EQ(got, ribbon);
  EXPECT_EQ(direction, -1);
  EXPECT_EQ(orientation, 1);
  EXPECT_FALSE(reached);
  // An empty ribbon has no last nuplet, so its extrapolation is not done:
  // it goes even when only a ribbon not done may go.
  EXPECT_EQ(out.GetLastExtrapolationEdgeNuplet(1), nullptr);
  EXPECT_FALSE(out.QueryEdgeExtrapolationDone(1));
  int index = 5;
  EXPECT_EQ(out.GetNextRelimSupport(1, 0, index), nullptr);
  EXPECT_EQ(index, 0);
  EXPECT_TRUE(out.RemoveExtrapolationEdgeRibbon(1, true));
  EXPECT_EQ(out.GetExtrapolationEdgeRibbon(1, direction, orientation), nullptr);
  EXPECT_EQ(direction, 0);
  EXPECT_EQ(orientation, 2);
  // A direction and an orientation without ribbon are partial data.
  out.SetExtrapolationEdgeRibbon(-1, nullptr, 1, 1);
  EXPECT_EQ(Raised([&] { out.Complete(-1, true, got, direction, orientation, reached); }), kBadTopology);
  EXPECT_EQ(got, nullptr);
  // The nuplet frees a ribbon it still holds.
  out.SetExtrapolationEdgeRibbon(-1, new KRORlmRib(nullptr, 1), 1, -1);
}

// The extrapolation data belong to the nuplet: a replaced pair or tangent
// array goes, copies are the caller's, candidates made on demand, and what
// is left goes with the nuplet (the sanitizer sees any leak).
TEST(RelimitationNuplets, ExtrapolationDataOwnership) {
  KRORlmOutNuplet out;
  EXPECT_EQ(out.GetContactForExtrapolation(1, true), nullptr);
  auto* pair = new KROSupContact[2];
  pair[0] = KROSupContact(nullptr, nullptr, nullptr, nullptr, 16);
  out.SetContactForExtrapolation(1, pair);
  out.SetContactForExtrapolation(1, pair);  // the same pair stays
  KROSupContact* copy = out.GetContactForExtrapolation(1, true);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, pair);
  EXPECT_EQ(copy[0].GetContactType(), 16);
  delete[] copy;
  out.SetContactForExtrapolation(1, new KROSupContact[2]);
  EXPECT_NE(out.GetContactForExtrapolation(1, false), nullptr);

  KRORawCollint* directions = nullptr;
  KRORawCollPV* contacts = nullptr;
  EXPECT_EQ(out.GetExtrapolationCandidates(-1, &directions, &contacts, false), nullptr);
  KROTopRibSupCand* made = out.GetExtrapolationCandidates(-1, &directions, &contacts, true);
  ASSERT_NE(made, nullptr);
  ASSERT_NE(directions, nullptr);
  ASSERT_NE(contacts, nullptr);
  directions->Append(1);
  contacts->Append(new KROSupContact[2]);
  EXPECT_EQ(out.GetExtrapolationCandidates(-1, nullptr, nullptr, true), made);
  out.DestroyExtrapolData(-1);
  EXPECT_EQ(out.GetExtrapolationCandidates(-1), nullptr);
  out.SetExtrapolationCandidates(1, new KROTopRibSupCand(), new KRORawCollint(), new KRORawCollPV());
  out.GetExtrapolationCandidates(1, nullptr, &contacts);
  contacts->Append(new KROSupContact[2]);

  out.SetExtrapolationTangents(1, new KROMathDirection[2]);
  out.SetExtrapolationTangents(1, new KROMathDirection[1]);
  out.SetSupportForSwitch(1, new KROTopRibSupCand());
  KROTopRibSupCand* taken = out.GetSupportForSwitch(1, true);
  EXPECT_NE(taken, nullptr);
  EXPECT_EQ(out.GetSupportForSwitch(1, false), nullptr);
  delete taken;
  out.SetSupportForSwitch(-1, new KROTopRibSupCand());

  // A vertex is stored as the contact cell as it is; the previous vertex
  // and the initial support cell are read back as set.
  KROCell* cell = nullptr;
  bool flag = true;
  EXPECT_EQ(out.GetExtrapolationContactCell(1, &flag), cell);
  EXPECT_FALSE(flag);
  out.SetInitialSuppCellForRlm(nullptr);
  EXPECT_EQ(out.GetInitialSuppCellForRlm(), nullptr);

  // State 0 is complete, so the completion can be unset: back to 2, the
  // data gone.
  out.SetRelimState(1, 0);
  EXPECT_TRUE(out.UnsetCompletion(1));
  EXPECT_EQ(out.GetRelimState(1), 2);
  EXPECT_EQ(out.GetExtrapolationTangents(1), nullptr);
  EXPECT_EQ(out.GetContactForExtrapolation(1, false), nullptr);
  EXPECT_EQ(out.GetExtrapolationCandidates(1), nullptr);
  // Not complete: nothing to unset.
  out.SetRelimState(-1, 1);
  EXPECT_FALSE(out.UnsetCompletion(-1));
  EXPECT_NE(out.GetSupportForSwitch(-1, false), nullptr);
}

// A copy takes the other exit nuplet's states; an entry nuplet is refused.
TEST(RelimitationNuplets, DuplicateTakesTheStates) {
  KRORlmOutNuplet a, b;
  KROTopRibSupport s;
  for (KRORlmOutNuplet* n : {&a, &b}) {
    n->SetSupport(1, &s);
    n->SetSupport(2, &s);
  }
  a.SetRelimState(-1, 0);
  a.SetRelimState(1, 4);
  b.DuplicateContents(&a);
  EXPECT_EQ(b.GetRelimState(-1), 0);
  EXPECT_EQ(b.GetRelimState(1), 4);
  KRORlmInNuplet in;
  in.SetSupport(1, &s);
  in.SetSupport(2, &s);
  EXPECT_EQ(Raised([&] { b.DuplicateContents(&in); }), kBadDirection);
  EXPECT_EQ(b.GetRelimState(1), 4);
}

// Sharpness at the end of a track on B's edge x = 10, y = 20: the faces
// x = 10 and y = 20 (outward normals +x and +y) turn by a right angle, the
// sign given by the sense of the edge (the turn of +x into +y is about +z);
// a support reversed turns the other way; one face on both supports is
// smooth (2, 0), and one face against itself is a fold, undecided (0, 0).
using RelimitationSharpness = ribbon_test::BoxSideTest;

TEST_F(RelimitationSharpness, RightAngleAndSmooth) {
  MakeBoxSide();
  KROFace* x10 = copy.faces[3];
  KROFace* y20 = copy.faces[4];
  KROEdge* edge = nullptr;
  for (KROEdge* e : copy.edges) {
    KROVertex *a = nullptr, *b = nullptr;
    e->GetVertices(&a, &b);
    if (At(a).DistanceTo(KROMathPoint(10, 20, 0)) + At(b).DistanceTo(KROMathPoint(10, 20, 30)) < 1e-9 ||
        At(b).DistanceTo(KROMathPoint(10, 20, 0)) + At(a).DistanceTo(KROMathPoint(10, 20, 30)) < 1e-9)
      edge = e;
  }
  ASSERT_NE(edge, nullptr);
  KROVertex *start = nullptr, *end = nullptr;
  edge->GetVertices(&start, &end);
  const int up = At(end).GetZ() > At(start).GetZ() ? 1 : -1;
  struct Case {
    KROFace* a;
    int oa;
    KROFace* b;
    int ob;
    int16_t kind, sign;
  };
  const Case cases[] = {
      {x10, 1, y20, 1, 1, static_cast<int16_t>(-up)}, {x10, 1, y20, -1, 1, static_cast<int16_t>(up)},
      {y20, 1, x10, 1, 1, static_cast<int16_t>(up)},  {x10, 1, x10, 1, 2, 0},
      {x10, -1, x10, -1, 2, 0},                       {x10, 1, x10, -1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.oa) + " " + std::to_string(c.ob) + (c.a == c.b ? " same" : ""));
    ProbeOut out;
    out.SetTool(step->tool);
    KROTopRibSupport sa(c.a, c.oa, 2, 1), sb(c.b, c.ob, 2, 1);
    out.SetSupport(1, &sa);
    out.SetSupport(2, &sb);
    out.AddTrack(edge, 1);
    // The section's macro tool relimits no skin: no skin face.
    EXPECT_EQ(out.GetSkinIndex(), 0);
    EXPECT_EQ(Raised([&] { out.GetRlmFace(); }), kBadTopology);
    for (int side : {-1, 1}) {
      out.SwapEndVertex(side == 1 ? end : start, 1, side);
      int16_t sharp[2] = {9, 9};
      out.EvalSharpness(side, sharp);
      EXPECT_EQ(sharp[0], c.kind) << side;
      EXPECT_EQ(sharp[1], c.sign) << side;
    }
    out.SetTool(nullptr);
  }
  // Without a track nothing is evaluated.
  KRORlmOutNuplet bare;
  int16_t sharp[2] = {9, 9};
  bare.EvalSharpness(1, sharp);
  EXPECT_EQ(sharp[0], 0);
  EXPECT_EQ(sharp[1], 0);
}
