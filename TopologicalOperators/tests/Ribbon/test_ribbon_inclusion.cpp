// The tool's contacts of a new nuplet (from the previous nuplet, its own
// arrays or the macro tool's exits), their points, and their inclusion on a
// freshly solved nuplet: a section of B continued across a vertical edge
// starts at the vertex where the previous step ended. The end of one
// nuplet placed on another's tracks.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "KROCartesianPoint.h"
#include "KROCurve.h"
#include "KROPoint.h"
#include "KROSupContact.h"
#include "KROVertex.h"
#include "KROXParam.h"
#include "RibbonBoxSide.h"
#include "RibbonTestFamilies.h"
#include "RibbonTestSupport.h"

namespace {

KROMathPoint At(KROVertex* v) { return v->GetPoint()->GetMathPoint(); }

KROEdge* TrackEdge(KROTopRibNuplet* n) { return static_cast<KROEdge*>(n->GetTrack(1)); }

double TrackLength(KROTopRibNuplet* n) {
  KROVertex *a = nullptr, *b = nullptr;
  TrackEdge(n)->GetVertices(&a, &b);
  return At(a).DistanceTo(At(b));
}

class RibbonInclusion : public ribbon_test::BoxSideTest {
 protected:
  // The face of B across the link edge of the inner piece's end.
  KROFace* Across(int side) {
    KROSupContact c;
    inner->GetSupContact(side, 1, 1, c);
    return At(c.GetEndVertex()).GetY() < 10 ? box.faces[1] : box.faces[4];
  }
  void TearDown() override {
    delete[] lists;
    BoxSideTest::TearDown();
  }
  int32_t count = 0;
  KROListPtrKROTopRibNuplet* lists = nullptr;
};

TEST_F(RibbonInclusion, NextStepStartsWhereThePreviousEnded) {
  SolveBoxSide();
  if (HasFatalFailure()) return;
  for (int d : {1, -1}) {
    KROTopRibTool* tool = step->tool;
    KROTopRibSupport support(Across(d), 1, 1, 1);
    KROTopRibSupport* supports[1] = {&support};
    KROTopRibNuplet* next = tool->CreateNuplet(supports, 1);
    next->SetTool(tool);
    tool->Clear();
    tool->SetPrevNuplet(inner);
    count = 0;
    delete[] lists;
    lists = nullptr;
    next->ComputeNuplets(d, count, lists);
    // The previous end reaches the new face through its link edge: usable,
    // and its point lies on the new track.
    bool topological = false, mathematical = false, singular = false, valid = false;
    tool->GetQuality(0, topological, mathematical, singular, valid);
    EXPECT_TRUE(topological && mathematical && valid) << d;
    ASSERT_EQ(count, 1) << d;
    // The track starts at the shared vertex: the piece across the face (10
    // long, the face's width) and the part beyond it (the widening, 2).
    ASSERT_EQ(lists[0].Size(), 2) << d;
    KROTopRibNuplet* across = lists[0][1];
    EXPECT_EQ(across->GetSolType(), 1) << d;
    EXPECT_EQ(lists[0][2]->GetSolType(), 2) << d;
    EXPECT_NEAR(TrackLength(across), 10.0, 1e-9) << d;
    EXPECT_NEAR(TrackLength(lists[0][2]), 2.0, 1e-9) << d;
    EXPECT_EQ(across->GetEndVertex(-d, 1), inner->GetEndVertex(d, 1)) << d;
    EXPECT_NEAR(At(across->GetEndVertex(d, 1)).GetZ(), 15.0, 1e-9) << d;
    EXPECT_NEAR(At(across->GetEndVertex(d, 1)).GetX(), 10.0, 1e-9) << d;
    delete next;
    for (int k = 1; k <= lists[0].Size(); ++k) delete lists[0][k];
  }
}

TEST_F(RibbonInclusion, ContactOffTheTrackIsNotIncluded) {
  SolveBoxSide();
  if (HasFatalFailure()) return;
  // A section at z = 10 of the face across: the previous end (z = 15) is
  // not on it, so the new track keeps its own ends.
  KROTopRibSupport support(Across(1), 1, 1, 1);
  KROTopRibSupport* supports[1] = {&support};
  ribbon_test::SectionTool lower(step->macro.get(), {KROMathPoint(0, 0, 10), KROMathVector(0, 0, 1)});
  KROTopRibNuplet* next = lower.CreateNuplet(supports, 1);
  next->SetTool(&lower);
  lower.SetPrevNuplet(inner);
  next->ComputeNuplets(1, count, lists);
  ASSERT_EQ(count, 1);
  ASSERT_EQ(lists[0].Size(), 3);
  EXPECT_NEAR(TrackLength(lists[0][2]), 10.0, 1e-9);
  EXPECT_NE(lists[0][2]->GetEndVertex(-1, 1), inner->GetEndVertex(1, 1));
  // Bad arguments of an inclusion.
  std::vector<KROSupContact> contacts(1);
  KROTopRibNuplet* piece = lists[0][2];
  EXPECT_EQ(ribbon_test::Raised([&] { piece->IncludeContact(0, 0, contacts.data(), 0.001); }), 0x20008);
  EXPECT_EQ(ribbon_test::Raised([&] { piece->IncludeContact(1, -1, contacts.data(), 0.001); }), 0x20008);
  EXPECT_EQ(ribbon_test::Raised([&] { piece->IncludeContact(1, 0, nullptr, 0.001); }), 0x20008);
  KROXParam p;
  KROCrvParam t;
  KROCurve* c = nullptr;
  EXPECT_EQ(ribbon_test::Raised([&] { piece->IsPointIncludedOnTrack(f, p, 2, 0.001, t, c); }), 0x2001a);
  delete next;
  for (int k = 1; k <= lists[0].Size(); ++k) delete lists[0][k];
  lower.Clear();
}

TEST_F(RibbonInclusion, EndOfAnotherNupletOnTheTracks) {
  SolveBoxSide();
  if (HasFatalFailure()) return;
  // The same section solved again: its inner piece holds the first one's
  // ends at its own end parameters.
  ribbon_test::SectionStep again(f, box, 2, KROMathPoint(0, 0, 15), KROMathVector(0, 0, 1));
  again.Solve(1);
  ASSERT_EQ(again.count, 1);
  ASSERT_EQ(again.lists[0].Size(), 3);
  KROTopRibNuplet* twin = again.lists[0][2];
  for (int side : {-1, 1}) {
    std::vector<KROCrvParam> params;
    std::vector<KROCurve*> curves;
    std::vector<KROVertex*> vertices;
    ASSERT_TRUE(twin->IncludeEndNuplet(side, inner, 0, &params, &curves, &vertices)) << side;
    KROCrvParam end;
    KROCurve* curve = nullptr;
    ASSERT_TRUE(twin->GetEndParam(side, 1, end, curve));
    EXPECT_NEAR(params[0].GetParam(), end.GetParam(), 1e-9) << side;
    EXPECT_EQ(vertices[0], inner->GetEndVertex(side, 1)) << side;
    KROCrvParam single;
    ASSERT_TRUE(twin->IncludeEndNuplet(side, inner, 1, single));
    EXPECT_NEAR(single.GetParam(), end.GetParam(), 1e-9);
  }
  // The outer piece's far end lies on the solution's curve but beyond the
  // twin's track: no end of the twin moves there.
  KROTopRibNuplet* outer = step->lists[0][3];
  const int far = outer->GetEndVertex(-1, 1) == inner->GetEndVertex(1, 1) ? 1 : -1;
  EXPECT_TRUE(twin->IncludeEndNuplet(far, outer, 0));
  EXPECT_FALSE(twin->IncludeEndNuplet(far, outer, 1));
  // At the twin's own end: it takes the first one's vertex there.
  bool unchanged = true;
  ASSERT_TRUE(twin->IncludeEndNuplet(1, inner, 1, nullptr, nullptr, nullptr, &unchanged));
  EXPECT_FALSE(unchanged);
  EXPECT_EQ(twin->GetEndVertex(1, 1), inner->GetEndVertex(1, 1));
  // Only the end opposite to the one to update: nothing moves.
  KROVertex* before = twin->GetEndVertex(-1, 1);
  ASSERT_TRUE(twin->IncludeEndNuplet(1, inner, -1, nullptr, nullptr, nullptr, &unchanged));
  EXPECT_TRUE(unchanged);
  EXPECT_EQ(twin->GetEndVertex(-1, 1), before);
}

TEST_F(RibbonInclusion, ContactsFromExitsAndTheirPoints) {
  SolveBoxSide();
  if (HasFatalFailure()) return;
  KROTopRibTool* tool = step->tool;
  KROTopRibMacroTool* macro = step->macro.get();
  KROTopRibNuplet* first = step->lists[0][1];
  KROTopRibNuplet* last = step->lists[0][3];
  // Two exit nuplets and one exit contact array on the macro tool.
  macro->SetExitNuplet(first, 1, nullptr);
  macro->SetExitNuplet(inner, 1, nullptr);
  KROSupContact* exit = new KROSupContact[1];
  exit[0] = KROSupContact(last->GetEndVertex(1, 1), nullptr, last->GetTrack(1), box.faces[2], KROContactNone);
  macro->SetExitContact(exit);
  tool->Clear();
  EXPECT_EQ(tool->GetNbExitContact(), 3);
  KROTopRibSupport own(box.faces[2], 1, 1, 1);
  KROTopRibSupport* supports[1] = {&own};
  KROTopRibNuplet* target = tool->CreateNuplet(supports, 1);
  target->SetTool(tool);
  std::vector<KROSupContact> contacts(1);
  int fromNuplet = -1;
  // Exits 1 and 2 are the exit nuplets read at the other end.
  ASSERT_TRUE(tool->GetContacts(2, 1, target, contacts.data(), &fromNuplet));
  EXPECT_EQ(fromNuplet, 1);
  EXPECT_EQ(contacts[0].GetEndVertex(), inner->GetEndVertex(-1, 1));
  ASSERT_TRUE(tool->GetContacts(1, -1, target, contacts.data(), &fromNuplet));
  EXPECT_EQ(contacts[0].GetEndVertex(), first->GetEndVertex(1, 1));
  // Exit 3 is the macro tool's exit contact array.
  ASSERT_TRUE(tool->GetContacts(3, 1, target, contacts.data(), &fromNuplet));
  EXPECT_EQ(fromNuplet, 0);
  EXPECT_EQ(contacts[0].GetEndVertex(), last->GetEndVertex(1, 1));
  EXPECT_FALSE(tool->GetContacts(4, 1, target, contacts.data()));
  // Index 0 without initial contacts or previous nuplet: none.
  EXPECT_FALSE(tool->GetContacts(0, 1, target, contacts.data()));
  // A contact on another face with no link cell cannot be carried over.
  KROTopRibSupport elsewhere(box.faces[0], 1, 1, 1);
  KROTopRibSupport* other[1] = {&elsewhere};
  KROTopRibNuplet* below = tool->CreateNuplet(other, 1);
  below->SetTool(tool);
  EXPECT_FALSE(tool->GetContacts(3, 1, below, contacts.data()));
  // Contact points: the table grows with the exits, emptied.
  tool->GetContactXParam(3, 1).GetCrvParam() = KROCrvParam(2.5);
  EXPECT_EQ(tool->GetContactXParam(3, 1).GetDimension(), 1);
  EXPECT_TRUE(tool->GetContactXParam(2, 1).IsEmpty());
  EXPECT_EQ(ribbon_test::Raised([&] { tool->GetContactXParam(4, 1); }), 0x2001a);
  EXPECT_EQ(ribbon_test::Raised([&] { tool->GetContactXParam(0, 2); }), 0x2001a);
  tool->SetExitContact(new KROSupContact[1], true);
  EXPECT_EQ(tool->GetNbExitContact(), 1);
  KROSupContact* more = new KROSupContact[1];
  tool->SetExitContact(more, true);
  KROSupContact* third = new KROSupContact[1];
  tool->SetExitContact(third, true);
  tool->SetExitContact(new KROSupContact[1], true);
  EXPECT_EQ(tool->GetNbExitContact(), 4);
  EXPECT_TRUE(tool->GetContactXParam(3, 1).IsEmpty());
  // Renaming a vertex reaches the exit nuplets and the held contacts.
  KROVertex* old = inner->GetEndVertex(-1, 1);
  KROVertex* renamed = step->macro->GetCreationBody()->CreateVertex();
  renamed->SetPoint(f->CreateMacroPoint(f->CreateCartesianPoint(At(old))));
  *more = KROSupContact(old, old, nullptr, box.faces[2], KROContactOnLink);
  tool->UpdateExit(old, renamed, 1);
  EXPECT_EQ(inner->GetEndVertex(-1, 1), renamed);
  EXPECT_EQ(more->GetEndVertex(), renamed);
  EXPECT_EQ(more->GetLinkCell(), renamed);
  EXPECT_EQ(third->GetEndVertex(), nullptr);
  macro->ClearExitNuplet();
  delete target;
  delete below;
}

}  // namespace
