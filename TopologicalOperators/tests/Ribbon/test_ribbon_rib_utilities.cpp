// The utilities ribbons share: tracks handed along runs of nuplets, the
// join of two ribbon ends, a cell's orientation in a domain, the clean-up
// of several sets of initial solutions, and the relimitation's conversions.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <tuple>
#include <vector>

#include "KROBody.h"
#include "KRODomain.h"
#include "KROBoundaryIterator.h"
#include "KROCrvParam.h"
#include "KROCurve.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROIntRibNuplet.h"
#include "KROPoint.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KRORibInit.h"
#include "KRORlmClasses.h"
#include "KRORlmMacroTool.h"
#include "KRORlmNuplet.h"
#include "KRORlmRib.h"
#include "KROSupContact.h"
#include "KROTopRib.h"
#include "KROTopRibNuplet.h"
#include "KROTopRibSupport.h"
#include "KROTopRibUtilities.h"
#include "KROTopTools.h"
#include "KROTopologicalOperator.h"
#include "KROVertex.h"
#include "RibbonBoxSide.h"
#include "RibbonParallelStep.h"
#include "RibbonTestFamilies.h"
#include "RibbonTestSupport.h"
#include "RibbonWires.h"

namespace {

using ribbon_test::Raised;

// Five bare nuplets of the box side's tool, numbered in a list, with free
// edges of the creation body as tracks.
class RibbonTrackRuns : public ribbon_test::WithFactory<::testing::Test> {
 protected:
  void SetUp() override {
    WithFactory::SetUp();
    box = ribbon_test::BoxB(f);
    step.reset(new ribbon_test::SectionStep(f, box, 2, KROMathPoint(0, 0, 15), KROMathVector(0, 0, 1)));
    KROTopRibSupport* supports[1] = {&step->support};
    for (int i = 0; i < 5; ++i) {
      KROTopRibNuplet* n = step->tool->CreateNuplet(supports, 1);
      n->SetTool(step->tool);
      list.Append(n);
    }
  }
  void TearDown() override {
    for (int32_t i = 1; i <= list.Size(); ++i) delete list[i];
    list.RemoveAll();
    step.reset();
    WithFactory::TearDown();
  }
  KROEdge* NewEdge() { return step->macro->GetCreationBody()->CreateEdge(); }
  KROVertex* NewVertex() { return step->macro->GetCreationBody()->CreateVertex(); }
  // The tracks of support 1 of the list, in order.
  std::vector<KROCell*> Tracks() const {
    std::vector<KROCell*> t;
    for (int32_t i = 1; i <= list.Size(); ++i) t.push_back(list[i]->GetTrack(1));
    return t;
  }
  kro_test::Solid box;
  std::unique_ptr<ribbon_test::SectionStep> step;
  KROListPtrKROTopRibNuplet list;
};

// Tracks T, T, T, U, T: the new track replaces T on the run from the first
// nuplet and stops at U; T is answered while the fifth still uses it.
// Backwards from the fifth, its T is the last use: T goes and null is
// answered; U, ahead of it, is not touched.
TEST_F(RibbonTrackRuns, UpdateTrackFollowsTheSharedRunOnly) {
  KROEdge* t = NewEdge();
  KROEdge* u = NewEdge();
  for (int32_t i = 1; i <= 5; ++i) list[i]->SwapTrack(1, i == 4 ? u : t);
  ASSERT_EQ(KROTopRibNuplet::GetNbReferences(t), 4);
  KROEdge* c = NewEdge();
  EXPECT_EQ(UpdateTrack(list, 1, 1, c, 1), t);
  EXPECT_EQ(Tracks(), (std::vector<KROCell*>{c, c, c, u, t}));
  EXPECT_EQ(KROTopRibNuplet::GetNbReferences(c), 3);
  EXPECT_EQ(KROTopRibNuplet::GetNbReferences(t), 1);
  EXPECT_TRUE(f->IsValidObject(t));

  KROEdge* d = NewEdge();
  EXPECT_EQ(UpdateTrack(list, 5, 1, d, -1), nullptr);
  EXPECT_FALSE(f->IsValidObject(t));
  EXPECT_EQ(Tracks(), (std::vector<KROCell*>{c, c, c, u, d}));

  // Backwards from the third: the run of c covers the first three.
  KROEdge* e = NewEdge();
  EXPECT_EQ(UpdateTrack(list, 3, 1, e, -1), nullptr);
  EXPECT_EQ(Tracks(), (std::vector<KROCell*>{e, e, e, u, d}));
  EXPECT_FALSE(f->IsValidObject(c));
  // The same track again: nothing changes, the track is answered.
  EXPECT_EQ(UpdateTrack(list, 4, 1, u, 1), u);
  EXPECT_EQ(KROTopRibNuplet::GetNbReferences(u), 1);
}

TEST_F(RibbonTrackRuns, UpdateTrackRefusesBadPositionsStepsAndSupports) {
  KROEdge* t = NewEdge();
  for (int32_t i = 1; i <= 5; ++i) list[i]->SwapTrack(1, t);
  KROEdge* c = NewEdge();
  EXPECT_EQ(Raised([&] { UpdateTrack(list, 0, 1, c, 1); }), 0x20011);
  EXPECT_EQ(Raised([&] { UpdateTrack(list, 6, 1, c, 1); }), 0x20011);
  EXPECT_EQ(Raised([&] { UpdateTrack(list, 1, 1, c, 0); }), 0x20013);
  EXPECT_EQ(Raised([&] { UpdateTrack(list, 1, 2, c, 1); }), 0x2001a);
  EXPECT_EQ(Tracks(), std::vector<KROCell*>(5, t));
  EXPECT_EQ(KROTopRibNuplet::GetNbReferences(c), 0);
}

// Tracks T, T, T, U with stored end vertices at both ends: the nuplets
// after the first that share its T lose it and their end vertex at the end
// opposite to the one given, keep the other; the answer is the first
// position past the run.
TEST_F(RibbonTrackRuns, IsolateSupportFreesTheRunAfterTheNuplet) {
  KROEdge* t = NewEdge();
  KROEdge* u = NewEdge();
  std::vector<KROVertex*> starts, ends;
  for (int32_t i = 1; i <= 5; ++i) {
    list[i]->SwapTrack(1, i == 4 ? u : t);
    starts.push_back(NewVertex());
    ends.push_back(NewVertex());
    list[i]->SwapEndVertex(starts.back(), 1, -1);
    list[i]->SwapEndVertex(ends.back(), 1, 1);
  }
  EXPECT_EQ(IsolateSupport(list, 1, 1, 1, 1), 4);
  EXPECT_EQ(Tracks(), (std::vector<KROCell*>{t, nullptr, nullptr, u, t}));
  // The first keeps both its end vertices; the run keeps those at end +1.
  EXPECT_EQ(list[1]->GetEndVertex(-1, 1), starts[0]);
  EXPECT_EQ(list[1]->GetEndVertex(1, 1), ends[0]);
  for (int32_t i : {2, 3}) {
    EXPECT_EQ(list[i]->GetEndVertex(-1, 1), nullptr) << i;
    EXPECT_EQ(list[i]->GetEndVertex(1, 1), ends[static_cast<size_t>(i - 1)]) << i;
  }
  EXPECT_EQ(KROTopRibNuplet::GetNbReferences(t), 2);
  // Backwards from the fifth, end -1: its neighbour holds U, nothing goes.
  EXPECT_EQ(IsolateSupport(list, 5, 1, -1, -1), 4);
  EXPECT_EQ(list[4]->GetTrack(1), u);
  EXPECT_EQ(list[4]->GetEndVertex(1, 1), ends[3]);
  // Outside the list there is no nuplet: the position moves by the step.
  EXPECT_EQ(IsolateSupport(list, 0, 1, 1, 1), 1);
  EXPECT_EQ(IsolateSupport(list, 9, 1, 1, -1), 8);
  // A nuplet without track isolates nothing.
  EXPECT_EQ(IsolateSupport(list, 2, 1, 1, 1), 3);
  EXPECT_EQ(Raised([&] { IsolateSupport(list, 1, 1, 0, 1); }), 0x20013);
  EXPECT_EQ(Raised([&] { IsolateSupport(list, 1, 1, 1, 2); }), 0x20013);
  EXPECT_EQ(Tracks(), (std::vector<KROCell*>{t, nullptr, nullptr, u, t}));
}

// The box side solved through the utility, either way: one list of three
// pieces whose inside run is the middle one, as the nuplet solved directly
// gives; the nuplet made to solve goes. Along the bottom edge (the plane
// z = 0) no piece is inside: the run along the edge is taken and made
// inside.
TEST_F(RibbonTrackRuns, ResultingNupletsAndTheirInsideRuns) {
  KROTopRibSupport* supports[1] = {&step->support};
  // What a direct solve leaves in the factory once its nuplets are gone
  // (the tool's own geometry): the utility leaves no more.
  int left = f->GetNbObjects();
  {
    int32_t n = 0;
    KROListPtrKROTopRibNuplet* direct = nullptr;
    step->solved->ComputeNuplets(1, n, direct);
    for (int32_t j = 0; j < n; ++j)
      for (int32_t k = 1; k <= direct[j].Size(); ++k) delete direct[j][k];
    delete[] direct;
    left = f->GetNbObjects() - left;
  }
  for (int end : {1, -1}) {
    const int objects = f->GetNbObjects();
    int32_t count = 0;
    KROListPtrKROTopRibNuplet* lists = nullptr;
    KRORawCollint firsts, lasts;
    CreateResultingNuplets(end, step->tool, supports, 1, count, lists, firsts, lasts, nullptr);
    ASSERT_EQ(count, 1) << end;
    ASSERT_EQ(lists[0].Size(), 3) << end;
    ASSERT_EQ(firsts.Size(), 1);
    ASSERT_EQ(lasts.Size(), 1);
    EXPECT_EQ(firsts[1], 2) << end;
    EXPECT_EQ(lasts[1], 2) << end;
    EXPECT_EQ(lists[0][2]->GetSolType(), 1);
    for (int32_t k = 1; k <= 3; ++k) delete lists[0][k];
    delete[] lists;
    EXPECT_LE(f->GetNbObjects(), objects + left) << end;
  }
  int32_t count = 7;
  KROListPtrKROTopRibNuplet* lists = nullptr;
  KRORawCollint firsts, lasts;
  EXPECT_EQ(Raised([&] { CreateResultingNuplets(0, step->tool, supports, 1, count, lists, firsts, lasts, nullptr); }),
            0x20013);
  EXPECT_EQ(Raised([&] { CreateResultingNuplets(1, nullptr, supports, 1, count, lists, firsts, lasts, nullptr); }),
            0x20002);
  EXPECT_EQ(count, 7);
  EXPECT_EQ(lists, nullptr);
  EXPECT_EQ(firsts.Size(), 0);

  ribbon_test::SectionStep bottom(f, box, 2, KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1));
  KROTopRibSupport* on[1] = {&bottom.support};
  CreateResultingNuplets(1, bottom.tool, on, 1, count, lists, firsts, lasts, nullptr);
  ASSERT_EQ(count, 1);
  ASSERT_EQ(firsts.Size(), 1);
  ASSERT_NE(firsts[1], 0);
  for (int32_t k = 1; k <= lists[0].Size(); ++k) {
    const bool run = k >= firsts[1] && k <= lasts[1];
    EXPECT_EQ((lists[0][k]->GetSolType() & 1) != 0, run) << k;
    delete lists[0][k];
  }
  delete[] lists;
}

// The section of B by z = 15 rolled from x = 0 over three more faces: four
// live nuplets, open. Joining its end to its start closes it: one closed
// wire of 20, 10, 20, 10 at z = 15.
class RibbonConnect : public ribbon_test::BoxSideTest {
 protected:
  void Roll() {
    SolveBoxSide();
    if (HasFatalFailure()) return;
    ribbon.reset(new KROTopRib);
    ribbon->SetMacroTool(step->macro.get());
    ribbon->SetList(step->lists[0], 2, 2, 1);
    ASSERT_TRUE(ribbon->StepOver(1, 3));
    ASSERT_EQ(ribbon->GetEndOfRib() - ribbon->GetStartOfRib() + 1, 4);
  }
  void TearDown() override {
    ribbon.reset();
    BoxSideTest::TearDown();
  }
  std::unique_ptr<KROTopRib> ribbon;
};

TEST_F(RibbonConnect, RibbonJoinedToItselfIsClosed) {
  Roll();
  if (HasFatalFailure()) return;
  KROTopRib& r = *ribbon;
  ASSERT_NE(r.IsClosed(), KROTopRib::TypeClosed);
  KROTopRibNuplet* last = r.GetNuplet(r.GetEndOfRib());
  KROTopRibNuplet* first = r.GetNuplet(r.GetStartOfRib());
  int32_t at1 = r.GetEndOfRib(), at2 = r.GetStartOfRib();
  bool permission = false;
  ConnectRib(&r, at1, 1, &r, at2, -1, nullptr, &permission);
  EXPECT_TRUE(permission);
  EXPECT_EQ(r.IsClosed(), KROTopRib::TypeClosed);
  // Nothing lies beyond the ends any more: the positions are the live
  // range's, the list holds the four nuplets only.
  EXPECT_EQ(r.GetNbNuplets(), 4);
  EXPECT_EQ(at2, 1);
  EXPECT_EQ(at1, 4);
  EXPECT_EQ(r.GetStartOfRib(), at2);
  EXPECT_EQ(r.GetEndOfRib(), at1);
  EXPECT_EQ(r.GetNuplet(at1), last);
  EXPECT_EQ(r.GetNuplet(at2), first);
  EXPECT_EQ(last->GetEndVertex(1, 1), first->GetEndVertex(-1, 1));
  ribbon_test::ExpectOneWire(r, true, 4, 60.0);
}

// Cuttings at the end of the seed on x = 0, whose track ends on the edge
// it shares with the next face: alone, the seed's face cuts the other face
// of that edge at the track's end vertex; rolled one step, the two
// unswitched faces meeting there cut nothing more, in either order.
TEST_F(RibbonConnect, CuttingsOfContactsOnALinkEdge) {
  SolveBoxSide();
  if (HasFatalFailure()) return;
  KROTopRib r;
  r.SetMacroTool(step->macro.get());
  r.SetList(step->lists[0], 2, 2, 1);
  KROTopRibNuplet* seed = r.GetNuplet(2);
  KROSupContact contact;
  seed->GetSupContact(1, 0, 1, contact);
  ASSERT_TRUE(contact.GetContactType() & KROContactOnLink);
  ASSERT_NE(contact.GetLinkCell(), nullptr);
  ASSERT_EQ(contact.GetLinkCell()->GetDimension(), 1);
  KROEdge* link = static_cast<KROEdge*>(contact.GetLinkCell());
  KROVertex* v = contact.GetEndVertex();
  ASSERT_NE(v, nullptr);
  KROListPtrKROCell faces;
  KROTopTools::GetBnddFacesOnShell(link, seed->GetSupportDomain(1), faces);
  ASSERT_EQ(faces.Size(), 2);
  KROFace* own = static_cast<KROFace*>(seed->GetSupp(1)->GetSuppCell());
  KROFace* other = static_cast<KROFace*>(faces[1] == own ? faces[2] : faces[1]);
  KROTopologicalOperator op(f, nullptr, seed->GetCreationBody());
  ASSERT_EQ(op.RetrieveCuttingStatus(own, link, 2, v), 0);
  ASSERT_EQ(op.RetrieveCuttingStatus(other, link, 2, v), 0);
  // Alone (either argument place, every support or support 1): the other
  // face is cut there, not the seed's own.
  for (int place = 0; place < 4; ++place) {
    if (place % 2 == 0)
      UpdateCutting(seed, 1, nullptr, 0, place < 2 ? 0 : 1);
    else
      UpdateCutting(nullptr, 0, seed, 1, place < 2 ? 0 : 1);
    EXPECT_NE(op.RetrieveCuttingStatus(other, link, 2, v), 0) << place;
    EXPECT_EQ(op.RetrieveCuttingStatus(own, link, 2, v), 0) << place;
    op.UnsetCutting(other, link, 2, v);
    ASSERT_EQ(op.RetrieveCuttingStatus(other, link, 2, v), 0);
  }
  // The start of the seed lies on another edge: its cutting is another one.
  KROSupContact back;
  seed->GetSupContact(-1, 0, 1, back);
  ASSERT_NE(back.GetLinkCell(), link);

  // Rolled one step: the seed and the nuplet on the next face meet at v.
  ASSERT_TRUE(r.StepOver(1, 1));
  KROTopRibNuplet* next = r.GetNuplet(r.GetEndOfRib());
  ASSERT_NE(next, seed);
  KROSupContact across;
  next->GetSupContact(-1, 0, 1, across);
  ASSERT_EQ(across.GetLinkCell(), link);
  ASSERT_EQ(across.GetEndVertex(), v);
  const int ownRolled = op.RetrieveCuttingStatus(own, link, 2, v);
  ASSERT_EQ(ownRolled, 0);
  const int otherRolled = op.RetrieveCuttingStatus(other, link, 2, v);
  const int objects = f->GetNbObjects();
  UpdateCutting(seed, 1, next, -1, 0);
  EXPECT_EQ(op.RetrieveCuttingStatus(own, link, 2, v), ownRolled);
  EXPECT_EQ(op.RetrieveCuttingStatus(other, link, 2, v), otherRolled);
  EXPECT_EQ(f->GetNbObjects(), objects);
  UpdateCutting(next, -1, seed, 1, 0);
  EXPECT_EQ(op.RetrieveCuttingStatus(own, link, 2, v), ownRolled);
  EXPECT_EQ(op.RetrieveCuttingStatus(other, link, 2, v), otherRolled);
  EXPECT_EQ(f->GetNbObjects(), objects);
  // Taken back from the nuplet after the seed: the mark the next nuplet
  // made in its face at v goes, with the contact's type and link.
  ASSERT_NE(otherRolled, 0);
  KROListPtrKROTopRibNuplet& nuplets = r.GetNupletList();
  const int32_t at = r.GetNupletIndex(seed);
  RemoveCutting(nuplets, at, 1, 0, 1);
  EXPECT_EQ(op.RetrieveCuttingStatus(other, link, 2, v), 0);
  EXPECT_EQ(next->ReadContactType(-1, 1), 0);
  EXPECT_EQ(next->ReadLinkCell(-1, 1), nullptr);
  EXPECT_EQ(Raised([&] { RemoveCutting(nuplets, at, 1, 0, 0); }), 0x20013);
  // Nuplets of different numbers of supports are refused.
  kro_test::Solid skin = ribbon_test::CornerSkinB(f);
  ribbon_test::ParallelStep lines(f, skin, 1, 0);
  ASSERT_EQ(lines.count, 1);
  EXPECT_EQ(Raised([&] { UpdateCutting(seed, 1, lines.lists[0][1], -1, 0); }), 0x20002);
  EXPECT_EQ(Raised([&] { UpdateCutting(seed, 0, next, -1, 0); }), 0x20013);
  EXPECT_EQ(op.RetrieveCuttingStatus(own, link, 2, v), 0);
  EXPECT_EQ(op.RetrieveCuttingStatus(other, link, 2, v), 0);
  for (int32_t k = 1; k <= lines.lists[0].Size(); ++k) delete lines.lists[0][k];
  lines.lists[0].RemoveAll();
}

// Refused before any change: a null ribbon, positions outside the list or
// beyond the other end, the same nuplet at both ends, an end not +-1.
TEST_F(RibbonConnect, BadEndsChangeNothing) {
  Roll();
  if (HasFatalFailure()) return;
  KROTopRib& r = *ribbon;
  const int32_t count = r.GetNbNuplets(), start = r.GetStartOfRib(), end = r.GetEndOfRib();
  struct Case {
    KROTopRib* first;
    int32_t at1;
    int end1;
    int32_t at2;
    int end2;
    int error;
  };
  const std::vector<Case> cases = {
      {nullptr, end, 1, start, -1, 0x20006}, {&r, 0, 1, start, -1, 0x20006},   {&r, end, 1, count + 1, -1, 0x20006},
      {&r, end, 1, end, -1, 0x20006},        {&r, start, 1, end, -1, 0x20006}, {&r, end, 0, start, -1, 0x20013},
      {&r, end, 1, start, 2, 0x20013},
  };
  for (const Case& c : cases) {
    int32_t at1 = c.at1, at2 = c.at2;
    EXPECT_EQ(Raised([&] { ConnectRib(c.first, at1, c.end1, &r, at2, c.end2, nullptr, nullptr); }), c.error)
        << c.at1 << " " << c.at2;
    EXPECT_EQ(at1, c.at1);
    EXPECT_EQ(at2, c.at2);
  }
  EXPECT_EQ(r.GetNbNuplets(), count);
  EXPECT_EQ(r.GetStartOfRib(), start);
  EXPECT_EQ(r.GetEndOfRib(), end);
  EXPECT_NE(r.IsClosed(), KROTopRib::TypeClosed);
}

// A face's orientation in B's shell, and the shell inverted: the sense is
// read from the domain (or the body's domains), the answer compares it
// with the reference; a face of another body answers the reference.
TEST_F(RibbonConnect, OrientationOfACellInADomain) {
  MakeBoxSide();
  kro_test::Solid other = ribbon_test::BoxB(f);
  for (size_t k = 0; k < box.faces.size(); ++k) {
    KROCell* face = box.faces[k];
    int16_t truth = 0;
    ASSERT_TRUE(box.shell->Owns(face, &truth));
    for (int16_t reference : {1, -1}) {
      int16_t sense = 0;
      EXPECT_EQ(GetGoodOrientation(face, box.body, box.shell, reference, sense), truth == reference ? 1 : -1);
      EXPECT_EQ(sense, truth);
      // Read in the body's domains: the first holding the face answers.
      sense = 0;
      const int inBody = GetGoodOrientation(face, box.body, nullptr, reference, sense);
      EXPECT_TRUE(sense == 1 || sense == -1);
      EXPECT_EQ(inBody, sense == reference ? 1 : -1);
      // Not in that domain, nor in that body.
      sense = 0;
      EXPECT_EQ(GetGoodOrientation(face, other.body, other.shell, reference, sense), 1);
      EXPECT_EQ(sense, reference);
      sense = 0;
      EXPECT_EQ(GetGoodOrientation(face, other.body, nullptr, reference, sense), 1);
      EXPECT_EQ(sense, reference);
    }
  }
  // The shell of a box not yet frozen, inverted: every face turns, the
  // answers flip.
  kro_test::Solid loose = ribbon_test::BoxB(f, 0);
  std::vector<int16_t> before;
  for (KROCell* face : loose.faces) {
    int16_t sense = 0;
    GetGoodOrientation(face, loose.body, loose.shell, 1, sense);
    before.push_back(sense);
  }
  loose.shell->Invert();
  for (size_t k = 0; k < loose.faces.size(); ++k) {
    int16_t sense = 0;
    EXPECT_EQ(GetGoodOrientation(loose.faces[k], loose.body, loose.shell, 1, sense), before[k] == 1 ? -1 : 1);
    EXPECT_EQ(sense, -before[k]);
  }
  int16_t sense = 5;
  for (int16_t bad : {0, 2, -2}) {
    EXPECT_EQ(Raised([&] { GetGoodOrientation(box.faces[0], box.body, box.shell, bad, sense); }), 0x20002);
    EXPECT_EQ(sense, 5);
  }
}

// Managers that accept (nothing to check) or refuse (an inside solution
// that an empty ribbon does not cover). Accept, refuse, accept: without
// force only the first is deleted; with force all three are.
class RibbonMultipleInits : public ribbon_test::BoxSideTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RibbonMultipleInits, AcceptRefuseAccept) {
  const bool force = GetParam();
  SolveBoxSide();
  if (HasFatalFailure()) return;
  KROTopRib idle;
  idle.SetMacroTool(step->macro.get());
  KROListPtrKROTopRibNuplet* lists = new KROListPtrKROTopRibNuplet[2];
  lists[1].Append(step->lists[0]);
  step->lists[0].RemoveAll();
  ASSERT_NE(ribbon_test::InsidePiece(lists[1]), 0);
  std::vector<KRORibMultiInitManager*> managers = {
      new KRORibMultiInitManager(nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr),
      new KRORibMultiInitManager(&idle, nullptr, 2, 0, new KRORawCollint, new KRORawCollint, lists),
      new KRORibMultiInitManager(nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr)};
  KRORibMultiInitManager* refusing = managers[1];
  KRORibMultiInitManager* third = managers[2];
  EXPECT_FALSE(CheckAndCleanMultipleInits(managers, force));
  EXPECT_EQ(managers[0], nullptr);
  if (force) {
    EXPECT_EQ(managers[1], nullptr);
    EXPECT_EQ(managers[2], nullptr);
  } else {
    ASSERT_EQ(managers[1], refusing);
    ASSERT_EQ(managers[2], third);
    // The refusing manager keeps the uncovered solution.
    EXPECT_EQ(refusing->GetNbSolutions(), 2);
    EXPECT_EQ(refusing->GetSolution(1)->Size(), 3);
    // Asked again without the refusing one: all accept, all go.
    std::vector<KRORibMultiInitManager*> rest = {nullptr, third};
    EXPECT_TRUE(CheckAndCleanMultipleInits(rest, false));
    EXPECT_EQ(rest[1], nullptr);
    delete refusing;
  }
}

INSTANTIATE_TEST_SUITE_P(Force, RibbonMultipleInits, ::testing::Bool());

// The relimitation's conversions: bad ribbons, and positions outside a
// relimitation ribbon's live range, are refused (0x20006); the conversion
// of a ribbon of two supports is error 23; a ribbon of one support is not
// converted and stays whole.
TEST_F(RibbonConnect, RelimitationConversions) {
  Roll();
  if (HasFatalFailure()) return;
  KROTopRib& r = *ribbon;
  const int32_t count = r.GetNbNuplets();
  KRORlmRib rlm(nullptr, 1);
  EXPECT_EQ(Raised([&] { CleanExtrapolationRib(nullptr, 1, 1, &rlm, 1, -1); }), 0x20006);
  EXPECT_EQ(Raised([&] { CleanExtrapolationRib(&rlm, 1, 1, nullptr, 1, -1); }), 0x20006);
  EXPECT_EQ(Raised([&] { CleanExtrapolationRib(&rlm, 1, 1, &rlm, 1, -1); }), 0x20006);
  EXPECT_EQ(Raised([&] { ConvertToOutNuplet(1, nullptr, 1, &rlm); }), 0x20006);
  EXPECT_EQ(Raised([&] { ConvertToOutNuplet(0, &r, 1, &rlm); }), 0x20013);
  bool converted = true;
  EXPECT_EQ(Raised([&] { converted = ConvertToOutNuplet(1, &r, r.GetEndOfRib(), &rlm); }), -1);
  EXPECT_FALSE(converted);
  EXPECT_EQ(r.GetNbNuplets(), count);
  KROTopRib empty;
  EXPECT_FALSE(ConvertToOutNuplet(1, &empty, 0, &rlm));

  // Two supports: the parallel lines on B's corner skin.
  kro_test::Solid skin = ribbon_test::CornerSkinB(f);
  ribbon_test::ParallelStep lines(f, skin, 1, 0);
  ASSERT_EQ(lines.count, 1);
  const int32_t inner = ribbon_test::InsidePiece(lines.lists[0]);
  ASSERT_NE(inner, 0);
  KROTopRib two;
  two.SetMacroTool(lines.macro.get());
  two.SetList(lines.lists[0], inner, inner, 1);
  const int32_t held = two.GetNbNuplets();
  EXPECT_EQ(Raised([&] { ConvertToOutNuplet(1, &two, inner, &rlm); }), 0x20006);
  EXPECT_EQ(two.GetNbNuplets(), held);
}

// The nuplets of a ribbon of two supports past its live range, outside
// both faces, become exit nuplets of a relimitation ribbon whose skin is
// support 1: each support goes over to the complement of its face across
// the border the ribbon left, turns inside, and keeps the old tracks; the
// ribbon keeps the nuplets up to the position. In either direction.
class RibbonConvertToOut : public RibbonConnect, public ::testing::WithParamInterface<int> {};

TEST_P(RibbonConvertToOut, OutsidePiecesBecomeExitNuplets) {
  const int end = GetParam();
  kro_test::Solid skin = ribbon_test::CornerSkinB(f);
  ribbon_test::ParallelStep lines(f, skin, 1, 0);
  ASSERT_EQ(lines.count, 1);
  const int32_t inner = ribbon_test::InsidePiece(lines.lists[0]);
  ASSERT_NE(inner, 0);
  KROTopRib two;
  two.SetMacroTool(lines.macro.get());
  two.SetList(lines.lists[0], inner, inner, 1);
  const int32_t held = two.GetNbNuplets();
  const int32_t beyond = end == 1 ? held - inner : inner - 1;
  ASSERT_GT(beyond, 0);
  std::vector<KROCell*> tracks, faces;
  for (int32_t k = inner + end; k >= 1 && k <= held; k += end)
    for (int32_t i = 1; i <= 2; ++i) {
      tracks.push_back(two.GetNuplet(k)->GetTrack(i));
      faces.push_back(two.GetNuplet(k)->GetSupp(i)->GetSuppCell());
    }

  std::unique_ptr<KRORlmMacroTool> macro(
      new KRORlmMacroTool(f->CreateBody(), 1, 1, lines.bodies, &lines.domains, nullptr));
  KRORlmRib rlm(&two, 1);
  rlm.SetMacroTool(macro.get());
  // A relimitation ribbon holding nuplets is refused before anything moves.
  {
    KRORlmRib busy(&two, 1);
    busy.SetMacroTool(macro.get());
    ribbon_test::ParallelStep other(f, skin, 1, 0);
    busy.SetList(other.lists[0], 1, 1, 1);
    EXPECT_EQ(Raised([&] { ConvertToOutNuplet(end, &two, inner, &busy); }), 0x20002);
    EXPECT_EQ(two.GetNbNuplets(), held);
    busy.RemoveAllNuplets();
  }

  bool converted = false;
  ASSERT_EQ(Raised([&] { converted = ConvertToOutNuplet(end, &two, inner, &rlm); }), -1);
  EXPECT_TRUE(converted);
  EXPECT_EQ(two.GetNbNuplets(), held - beyond);
  ASSERT_EQ(rlm.GetNbNuplets(), beyond);
  // The live range is the nuplet next to the position.
  const int32_t next = end == 1 ? 1 : beyond;
  EXPECT_EQ(rlm.GetStartOfRib(), next);
  EXPECT_EQ(rlm.GetEndOfRib(), next);
  size_t at = 0;
  for (int32_t j = 0; j < beyond; ++j) {
    KROTopRibNuplet* n = rlm.GetNuplet(end == 1 ? j + 1 : beyond - j);
    auto* out = dynamic_cast<KRORlmOutNuplet*>(n);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->GetRlmType(), 2);
    for (int32_t i = 1; i <= 2; ++i, ++at) {
      KROTopRibSupport* s = n->GetSupp(i);
      EXPECT_EQ(s->GetSolType(), 1) << i;
      EXPECT_EQ(n->GetTrack(i), tracks[at]) << i;
      if (j == 0) {
        // The first converted nuplet leaves both faces: both switched.
        EXPECT_EQ(s->GetOldSuppCell(), faces[at]) << i;
        EXPECT_NE(s->GetComplementaryFace(), nullptr) << i;
      }
    }
  }
  rlm.RemoveAllNuplets();
}

INSTANTIATE_TEST_SUITE_P(Ends, RibbonConvertToOut, ::testing::Values(1, -1));

// An intersection nuplet, as the pair family's tool makes it.
class PairNuplet : public KROIntRibNuplet {
 public:
  explicit PairNuplet(int) {}
};
using PairMacroTool = ribbon_test::FamilyMacroTool<PairNuplet, int, 2>;

// The distance from a point to a curve (its nearest point).
double DistanceToCurve(KROCurve* curve, const KROMathPoint& p) {
  KROCrvParam t;
  if (!curve || !curve->GetParamOfPoint(p, t)) return 1e30;
  return curve->EvalPoint(t).DistanceTo(p);
}

// The distance from a point to the boundary of a face (its edges' curves).
double DistanceToBoundary(KROFace* face, const KROMathPoint& p) {
  double best = 1e30;
  std::unique_ptr<KROBoundaryIterator> it(face->CreateBoundaryIterator());
  while (KROCell* c = it->Next())
    if (c->GetDimension() == 1) best = std::min(best, DistanceToCurve(static_cast<KROEdge*>(c)->GetCurve(), p));
  return best;
}

// The steps of an intersection ribbon (or of a relimitation ribbon) past
// its live range, outside both faces, become exit
// nuplets of a relimitation ribbon; each keeps, support
// by support, how its source's contacts were made (computed, or none: the
// end vertex itself), and its border contacts are read that way on the
// complementary faces it now rolls on. Truth independent of the reading:
// every end vertex lies on its new support's surface; a computed contact
// links to a cell of that face's boundary exactly when the vertex lies on
// the boundary (its point on the link's curve, or the link is the vertex),
// and is of kind "on link" then, "none" otherwise; a contact made as none
// links the vertex itself. Both sources, both ends, every pair of types.
class RibbonConvertIntersection : public RibbonConnect,
                                  public ::testing::WithParamInterface<std::tuple<bool, int, int, int>> {};

TEST_P(RibbonConvertIntersection, ExitNupletsReadTheirContactsAsTheSourceDid) {
  const bool relimitationSource = std::get<0>(GetParam());
  const int end = std::get<1>(GetParam());
  const int types[2] = {std::get<2>(GetParam()), std::get<3>(GetParam())};
  kro_test::Solid skin = ribbon_test::CornerSkinB(f);
  ribbon_test::ParallelStep lines(f, skin, 1, 0);
  ASSERT_EQ(lines.count, 1);
  const int32_t inner = ribbon_test::InsidePiece(lines.lists[0]);
  ASSERT_NE(inner, 0);
  // The solved steps stay with a ribbon of their own; the intersection
  // ribbon's steps take their supports and outputs.
  KROTopRib solved;
  solved.SetMacroTool(lines.macro.get());
  solved.SetList(lines.lists[0], inner, inner, 1);
  // Steps of the pair family, or relimitation nuplets.
  std::unique_ptr<KROTopRibMacroTool> family(
      relimitationSource
          ? static_cast<KROTopRibMacroTool*>(
                new KRORlmMacroTool(f->CreateBody(), 1, 1, lines.bodies, &lines.domains, nullptr))
          : new PairMacroTool(f->CreateBody(), lines.bodies, lines.domains, 0));
  KROListPtrKROTopRibNuplet steps;
  for (int32_t k = 1; k <= solved.GetNbNuplets(); ++k) {
    KROTopRibNuplet* from = solved.GetNuplet(k);
    KROTopRibSupport* raw[2] = {from->GetSupp(1), from->GetSupp(2)};
    KROTopRibTool* tool = family->GetTool(raw, 2);
    auto* step = dynamic_cast<KROIntRibNuplet*>(tool->CreateNuplet(raw, 2));
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(dynamic_cast<KRORlmNuplet*>(step) != nullptr, relimitationSource);
    step->SetTool(tool);
    step->DuplicateOutputs(from);
    step->SetType(types[0], 1);
    step->SetType(types[1], 2);
    steps.Append(step);
  }
  KROTopRib two;
  two.SetMacroTool(family.get());
  two.SetList(steps, inner, inner, 1);
  const int32_t held = two.GetNbNuplets();
  const int32_t beyond = end == 1 ? held - inner : inner - 1;
  ASSERT_GT(beyond, 0);

  std::unique_ptr<KRORlmMacroTool> macro(
      new KRORlmMacroTool(f->CreateBody(), 1, 1, lines.bodies, &lines.domains, nullptr));
  KRORlmRib rlm(&two, 1);
  rlm.SetMacroTool(macro.get());
  bool converted = false;
  ASSERT_EQ(Raised([&] { converted = ConvertToOutNuplet(end, &two, inner, &rlm); }), -1);
  ASSERT_TRUE(converted);
  ASSERT_EQ(rlm.GetNbNuplets(), beyond);
  const double tol = 10 * f->GetResolution();
  int onBoundary = 0, inside = 0, read = 0;
  for (int32_t j = 1; j <= beyond; ++j) {
    auto* n = dynamic_cast<KROIntRibNuplet*>(rlm.GetNuplet(j));
    ASSERT_NE(n, nullptr);
    ASSERT_NE(dynamic_cast<KRORlmOutNuplet*>(n), nullptr);
    for (int32_t i = 1; i <= 2; ++i) {
      SCOPED_TRACE(::testing::Message() << "nuplet " << j << " support " << i);
      EXPECT_EQ(n->GetType(i), types[i - 1]);
      auto* face = dynamic_cast<KROFace*>(n->GetSupp(i)->GetSuppCell());
      ASSERT_NE(face, nullptr);
      for (int side : {-1, 1}) {
        KROSupContact c;
        ASSERT_EQ(Raised([&] { n->GetSupContact(side, 1, i, c); }), -1);
        KROVertex* v = c.GetEndVertex();
        if (!v) continue;
        ++read;
        const KROMathPoint p = v->GetPoint()->GetMathPoint();
        KROSurParam uv;
        ASSERT_TRUE(face->GetSurface()->GetParamOfPoint(p, uv));
        EXPECT_LT(face->GetSurface()->EvalPoint(uv).DistanceTo(p), tol);
        if (types[i - 1] == KROIntRibNuplet::TypeNone) {
          EXPECT_EQ(c.GetLinkCell(), v);
          continue;
        }
        const bool onEdge = DistanceToBoundary(face, p) < tol;
        (onEdge ? onBoundary : inside)++;
        KROCell* link = c.GetLinkCell();
        EXPECT_EQ(link != nullptr, onEdge);
        EXPECT_EQ(c.GetContactType(), onEdge ? KROContactOnLink : KROContactNone);
        if (!link) continue;
        if (link->GetDimension() == 1)
          EXPECT_LT(DistanceToCurve(static_cast<KROEdge*>(link)->GetCurve(), p), tol);
        else
          EXPECT_EQ(link, v);
      }
    }
  }
  EXPECT_GE(read, 2 * beyond);
  if (types[0] == KROIntRibNuplet::TypeComputed || types[1] == KROIntRibNuplet::TypeComputed)
    EXPECT_GT(onBoundary, 0);  // the first converted step leaves the faces across their border
  rlm.RemoveAllNuplets();
}

INSTANTIATE_TEST_SUITE_P(
    SourcesEndsAndTypes, RibbonConvertIntersection,
    ::testing::Combine(::testing::Bool(), ::testing::Values(1, -1),
                       ::testing::Values(KROIntRibNuplet::TypeComputed, KROIntRibNuplet::TypeNone),
                       ::testing::Values(KROIntRibNuplet::TypeComputed, KROIntRibNuplet::TypeNone)));

}  // namespace
