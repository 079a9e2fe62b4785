// A ribbon rolls from a seed step to its ends: the section of B by z = 15
// seeded on x = 0 goes round the box and closes, its tracks exported as one
// closed wire; the repetition guard; continuity between nuplet ends.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KROEdgeCurve.h"
#include "KROMassProperties1D.h"
#include "KROPLXJournalItem.h"
#include "KROPLXJournalList.h"
#include "KROPoint.h"
#include "KROShell.h"
#include "KROTopRib.h"
#include "KROTopRibNupletCand.h"
#include "KROVertex.h"
#include "KROWire.h"
#include "RibbonBoxSide.h"
#include "RibbonParallelStep.h"
#include "RibbonTestFamilies.h"
#include "RibbonTestBodies.h"
#include "RibbonTestSupport.h"

namespace {

KROMathPoint At(KROVertex* v) { return v->GetPoint()->GetMathPoint(); }

using ribbon_test::EdgeLength;

class RibbonPropagation : public ribbon_test::BoxSideTest {
 protected:
  // The section of B by z = 15 on the face x = 0, its inner piece live.
  void Seed() {
    SolveBoxSide();
    if (HasFatalFailure()) return;
    ribbon.reset(new KROTopRib);
    ribbon->SetMacroTool(step->macro.get());
    ribbon->SetList(step->lists[0], 2, 2, 1);
  }
  void TearDown() override {
    ribbon.reset();
    BoxSideTest::TearDown();
  }
  std::unique_ptr<KROTopRib> ribbon;
};

TEST_F(RibbonPropagation, BoxSectionClosesAroundTheBox) {
  Seed();
  if (HasFatalFailure()) return;
  KROTopRib& r = *ribbon;
  EXPECT_TRUE(r.ContinueRibbon(1, 0));
  EXPECT_EQ(r.IsClosed(), KROTopRib::TypeClosed);
  EXPECT_EQ(r.GetEndOfRib() - r.GetStartOfRib() + 1, 4);
  // Closed: nothing more at either end; a direction that is no end is
  // refused.
  EXPECT_FALSE(r.ContinueRibbon(-1, 0));
  EXPECT_FALSE(r.ContinueRibbon(1, 0));
  EXPECT_EQ(ribbon_test::Raised([&] { r.ContinueRibbon(0, 0); }), 0x20013);
  // Consecutive live nuplets share their vertices, the last one the first
  // one's start.
  for (int32_t i = r.GetStartOfRib(); i < r.GetEndOfRib(); ++i)
    EXPECT_EQ(r.GetNuplet(i)->GetEndVertex(1, 1), r.GetNuplet(i + 1)->GetEndVertex(-1, 1)) << i;
  EXPECT_EQ(r.GetNuplet(r.GetEndOfRib())->GetEndVertex(1, 1), r.GetNuplet(r.GetStartOfRib())->GetEndVertex(-1, 1));
  // One closed wire of edges 20, 10, 20, 10 at z = 15, each track reported
  // created from its face.
  KROPLXJournalList journal;
  KROListPtrKRODomain* wires = nullptr;
  r.ExportRibbonTracks(&journal, wires, false, 0, 0);
  ASSERT_NE(wires, nullptr);
  ASSERT_EQ(wires->Size(), 1);
  KRODomain* wire = (*wires)[1];
  EXPECT_TRUE(wire->IsClosed());
  ASSERT_EQ(wire->GetNbCellUses(), 4);
  const double lengths[4] = {20, 10, 20, 10};
  for (int32_t u = 1; u <= 4; ++u) {
    KROEdge* e = static_cast<KROEdge*>(wire->GetCell(u));
    KROVertex *a = nullptr, *b = nullptr;
    e->GetVertices(&a, &b);
    EXPECT_NEAR(At(a).DistanceTo(At(b)), lengths[u - 1], 1e-9) << u;
    EXPECT_NEAR(At(a).GetZ(), 15.0, 1e-9) << u;
  }
  int created = 0;
  for (int32_t i = r.GetStartOfRib(); i <= r.GetEndOfRib(); ++i) {
    const KROPLXJournalItem* item = journal.TrackObjectCreation(r.GetNuplet(i)->GetTrack(1));
    ASSERT_NE(item, nullptr) << i;
    ASSERT_EQ(item->GetOldObjects().Size(), 1) << i;
    if (item->GetOldObjects()[1] == r.GetNuplet(i)->GetSupp(1)->GetSuppCell()) ++created;
  }
  EXPECT_EQ(created, 4);
  delete wires;
  // The same section solved again by the ribbon's macro tool (on its copy
  // of B): its inside piece is held, and its outside piece before it (kept
  // in the list before the live range); the one after it went to the extra
  // nuplets.
  KROTopRibSupport again(box.faces[2], 1, 1, 1);
  KROTopRibSupport* supports[1] = {&again};
  int32_t count = 0;
  KROListPtrKROTopRibNuplet* twin = nullptr;
  ribbon_test::SolveStep(*step->macro, supports, 1, count, twin);
  std::unique_ptr<KROListPtrKROTopRibNuplet[]> twinLists(twin);
  ASSERT_EQ(count, 1);
  ASSERT_EQ(twin[0].Size(), 3);
  KROTopRibNuplet* held = nullptr;
  EXPECT_TRUE(r.Contains(twin[0][2], nullptr, true, &held));
  EXPECT_EQ(held, r.GetNuplet(r.GetStartOfRib()));
  EXPECT_TRUE(r.Contains(twin[0][1], nullptr, false, &held));
  EXPECT_EQ(held, r.GetNuplet(1));
  EXPECT_FALSE(r.Contains(twin[0][3]));
  EXPECT_TRUE(r.Contains(r.GetNuplet(r.GetEndOfRib())));
  // Each live nuplet is found from its track, from its end vertex (searched
  // after the previous nuplet) and restricted to its support face.
  for (int32_t i = r.GetStartOfRib(); i <= r.GetEndOfRib(); ++i) {
    KROTopRibNuplet* n = r.GetNuplet(i);
    int32_t support = 0, index = 0;
    EXPECT_TRUE(r.LocateNuplet(n->GetTrack(1), nullptr, support, index)) << i;
    EXPECT_EQ(index, i);
    EXPECT_EQ(support, 1);
    index = i - 1;
    EXPECT_TRUE(r.LocateNuplet(n->GetEndVertex(1, 1), nullptr, support, index)) << i;
    EXPECT_EQ(index, i);
    index = 0;
    EXPECT_TRUE(r.LocateNuplet(n->GetTrack(1), n->GetSupp(1)->GetSuppCell(), support, index)) << i;
    EXPECT_EQ(index, i);
    // Restricted to another face: not found, nothing changed.
    KROCell* other = r.GetNuplet(i == r.GetStartOfRib() ? i + 1 : i - 1)->GetSupp(1)->GetSuppCell();
    index = 0;
    support = 0;
    EXPECT_FALSE(r.LocateNuplet(n->GetTrack(1), other, support, index)) << i;
    EXPECT_EQ(index, 0);
    EXPECT_EQ(support, 0);
    // By its track edge through either end vertex; not through another
    // nuplet's far vertex, raising when asked.
    KROEdge* track = static_cast<KROEdge*>(n->GetTrack(1));
    int orientation = 0;
    for (int end : {-1, 1}) {
      index = 0;
      EXPECT_TRUE(r.TouchRib(track, n->GetEndVertex(end, 1), support, index, orientation, false)) << i;
      EXPECT_EQ(index, i);
      EXPECT_EQ(support, 1);
      EXPECT_EQ(orientation, n->GetOrientation());
    }
    KROTopRibNuplet* next = r.GetNuplet(i == r.GetEndOfRib() ? r.GetStartOfRib() : i + 1);
    KROVertex* away = next->GetEndVertex(1, 1);
    if (away != n->GetEndVertex(-1, 1)) {
      EXPECT_FALSE(r.TouchRib(track, away, support, index, orientation, false)) << i;
      EXPECT_EQ(ribbon_test::Raised([&] { r.TouchRib(track, away, support, index, orientation, true); }), 23) << i;
    }
  }
}

TEST_F(RibbonPropagation, OneStepAtATimeAndContinuity) {
  Seed();
  if (HasFatalFailure()) return;
  KROTopRib& r = *ribbon;
  // Stepping: one nuplet per step, the second step across the next face.
  EXPECT_TRUE(r.StepOver(1, 1));
  EXPECT_EQ(r.GetEndOfRib() - r.GetStartOfRib() + 1, 2);
  EXPECT_NE(r.IsClosed(), KROTopRib::TypeClosed);
  KROTopRibNuplet* first = r.GetNuplet(r.GetStartOfRib());
  KROTopRibNuplet* second = r.GetNuplet(r.GetEndOfRib());
  KROTopRibNupletConnexion* joint = nullptr;
  // Shared vertex: continuous without a joint; the far ends do not meet.
  EXPECT_TRUE(r.CheckContinuity(first, 1, second, -1, joint));
  EXPECT_EQ(joint, nullptr);
  EXPECT_FALSE(r.CheckContinuity(second, 1, first, -1, joint));
  EXPECT_EQ(joint, nullptr);
  // Not closed yet, and the closure test does not join anything.
  EXPECT_FALSE(r.CheckIfClosed(0, false));
  // The repetition guard sees no repetition on different supports.
  KROTopRib::LoopGuard guard;
  r.CheckInfiniteLoop(1, guard);
  EXPECT_EQ(guard.repeated, 0);
  EXPECT_TRUE(r.CompareNuplets(r.GetStartOfRib(), r.GetEndOfRib()));
  EXPECT_FALSE(r.CompareNuplets(r.GetEndOfRib(), r.GetEndOfRib()));
  EXPECT_TRUE(r.StepOver(1, 2));
  EXPECT_EQ(r.GetEndOfRib() - r.GetStartOfRib() + 1, 4);
}

// B's faces x = 0 and y = 0 as a skin: the section rolls from x = 0 onto
// y = 0 and stops at the free borders at both ends, open.
TEST_F(RibbonPropagation, SkinSectionStopsAtFreeBorders) {
  kro_test::Solid skin = ribbon_test::CornerSkinB(f);
  ribbon_test::SectionStep seed(f, skin, 1, KROMathPoint(0, 0, 15), KROMathVector(0, 0, 1));
  seed.Solve(1);
  ASSERT_EQ(seed.count, 1);
  ASSERT_EQ(seed.lists[0].Size(), 3);
  KROTopRib r;
  r.SetMacroTool(seed.macro.get());
  r.SetList(seed.lists[0], 2, 2, 1);
  const bool forward = r.ContinueRibbon(1, 0) != 0;
  const bool backward = r.ContinueRibbon(-1, 0) != 0;
  EXPECT_NE(forward, backward);
  EXPECT_EQ(r.GetEndOfRib() - r.GetStartOfRib() + 1, 2);
  EXPECT_EQ(r.IsClosed(), KROTopRib::TypeOpen);
  EXPECT_TRUE(r.IsOnFreeBrdr(1, 1));
  EXPECT_TRUE(r.IsOnFreeBrdr(-1, 1));
  KROListPtrKRODomain* wires = nullptr;
  r.ExportRibbonTracks(nullptr, wires, false, 0, 0);
  ASSERT_NE(wires, nullptr);
  ASSERT_EQ(wires->Size(), 1);
  KRODomain* wire = (*wires)[1];
  EXPECT_FALSE(wire->IsClosed());
  ASSERT_EQ(wire->GetNbCellUses(), 2);
  double length = 0.0;
  for (int32_t u = 1; u <= 2; ++u) length += EdgeLength(static_cast<KROEdge*>(wire->GetCell(u)));
  EXPECT_NEAR(length, 30.0, 1e-9);
  delete wires;
  // What the live range does not use goes; the live tracks stay.
  r.RemoveUnusedNuplets(0);
  EXPECT_EQ(r.GetNbNuplets(), 2);
  EXPECT_EQ(r.GetEndOfRib() - r.GetStartOfRib() + 1, 2);
  for (int32_t i = 1; i <= 2; ++i) {
    EXPECT_EQ(r.GetNuplet(i)->NextExtraNuplet(-1), nullptr) << i;
    EXPECT_EQ(r.GetNuplet(i)->NextExtraNuplet(1), nullptr) << i;
    EXPECT_TRUE(f->IsValidObject(r.GetNuplet(i)->GetTrack(1))) << i;
  }
  EXPECT_EQ(r.GetNbLastSolNuplet(), 0);
}

// The support domain a skin of B's face x = 0 alone (made over the face,
// outside B's shell): the section stops at the face's borders, open, with
// one live nuplet. With B's shell as the additional domain the faces
// across are admitted and the section goes round B and closes, 4 live.
TEST_F(RibbonPropagation, AdditionalDomainAdmitsTheFacesAcross) {
  for (const bool additional : {false, true}) {
    SCOPED_TRACE(additional);
    kro_test::Solid s = ribbon_test::BoxB(f, 0);
    KROShell* whole = s.shell;
    s.shell = s.body->CreateShell(3);
    s.shell->AddCell(s.faces[2], 1);
    ribbon_test::SectionStep seed(f, s, 2, KROMathPoint(0, 0, 15), KROMathVector(0, 0, 1));
    if (additional) seed.macro->SetAdditionalDomain(1, whole);
    KROTopRib r;
    ASSERT_NE(seed.SeedInside(r), 0);
    r.ContinueRibbon(1, 0);
    if (r.IsClosed() != KROTopRib::TypeClosed) r.ContinueRibbon(-1, 0);
    EXPECT_EQ(r.IsClosed() == KROTopRib::TypeClosed, additional);
    EXPECT_EQ(r.GetEndOfRib() - r.GetStartOfRib() + 1, additional ? 4 : 1);
  }
}

// The parallel lines at distance 2 from the edge x = y = 0 of the skin of
// B's faces x = 0 and y = 0, each split at z = 15: the ribbon passes the
// split on both supports at once and stops at the free borders; one wire
// per support of two edges of 15 joined at z = 15.
TEST_F(RibbonPropagation, ParallelLinesPassASplitOnBothSupports) {
  kro_test::Solid skin;
  kro_test::StartSolid(f, skin);
  kro_test::AddPolyhedronShell(f, skin, skin.shell,
                               {{0, 0, 0}, {0, 20, 0}, {0, 0, 15}, {0, 20, 15}, {0, 0, 30}, {0, 20, 30}, {10, 0, 0},
                                {10, 0, 15}, {10, 0, 30}},
                               {{0, 6, 7, 2}, {2, 7, 8, 4}, {0, 2, 3, 1}, {2, 4, 5, 3}});
  skin.body->Completed(1, "RibbonSplitSkin");
  ribbon_test::ParallelStep step(f, skin, 2, 0);
  ASSERT_EQ(step.count, 1);
  const int32_t inner = ribbon_test::InsidePiece(step.lists[0]);
  ASSERT_NE(inner, 0);
  {
    KROTopRib r;
    r.SetMacroTool(step.macro.get());
    r.SetList(step.lists[0], inner, inner, 1);
    r.ContinueRibbon(1, 0);
    r.ContinueRibbon(-1, 0);
    EXPECT_EQ(r.GetEndOfRib() - r.GetStartOfRib() + 1, 2);
    EXPECT_EQ(r.IsClosed(), KROTopRib::TypeOpen);
    KROListPtrKRODomain* wires = nullptr;
    r.ExportRibbonTracks(nullptr, wires, false, 0, 0);
    ASSERT_NE(wires, nullptr);
    ASSERT_EQ(wires->Size(), 2);
    for (int32_t w = 1; w <= 2; ++w) {
      KRODomain* wire = (*wires)[w];
      ASSERT_EQ(wire->GetNbCellUses(), 2) << w;
      KROEdge* a = static_cast<KROEdge*>(wire->GetCell(1));
      KROEdge* b = static_cast<KROEdge*>(wire->GetCell(2));
      EXPECT_NEAR(EdgeLength(a), 15.0, 1e-9) << w;
      EXPECT_NEAR(EdgeLength(b), 15.0, 1e-9) << w;
      // Joined at z = 15.
      KROVertex *a0 = nullptr, *a1 = nullptr, *b0 = nullptr, *b1 = nullptr;
      a->GetVertices(&a0, &a1);
      b->GetVertices(&b0, &b1);
      KROVertex* joint = a0 == b0 || a0 == b1 ? a0 : (a1 == b0 || a1 == b1 ? a1 : nullptr);
      ASSERT_NE(joint, nullptr) << w;
      EXPECT_NEAR(At(joint).GetZ(), 15.0, 1e-9) << w;
    }
    delete wires;
  }
}

// The ramp round [0,10] x [0,20] x [0,100] from z = 50 repeats its supports
// every four steps without closing: the guard stops it on the 17th step
// repeating them, not earlier.
TEST(RibbonRepetition, RampStoppedOnTheSeventeenthRepeatedStep) {
  KROGeoFactory* f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  {
    kro_test::Solid tower = kro_test::BuildCuboid(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0),
                                                  KROMathPoint(0, 20, 0), KROMathPoint(0, 0, 100));
    KROListPtrKROBody bodies;
    bodies.Append(tower.body);
    KROListPtrKRODomain domains;
    domains.Append(tower.shell);
    ribbon_test::RampMacroTool macro(f->CreateBody(), bodies, domains, KROMathPoint(0, 0, 50));
    KROTopRibSupport support(tower.faces[2], 1, 1, 1);
    KROTopRibSupport* supports[1] = {&support};
    int32_t count = 0;
    KROListPtrKROTopRibNuplet* lists = nullptr;
    ribbon_test::SolveStep(macro, supports, 1, count, lists);
    ASSERT_EQ(count, 1);
    ASSERT_EQ(lists[0].Size(), 3);
    {
      KROTopRib r;
      r.SetMacroTool(&macro);
      r.SetList(lists[0], 2, 2, 1);
      KROTopRib::LoopGuard guard;
      int steps = 0;
      int raised = -1;
      while (raised < 0 && steps < 30) {
        ASSERT_NE(r.GetNewNuplets(1, 0), 0) << steps;
        ++steps;
        raised = ribbon_test::Raised([&] { r.CheckInfiniteLoop(1, guard); });
      }
      EXPECT_EQ(raised, 0x20006);
      // Found after the fourth step, then 17 steps repeating it.
      EXPECT_EQ(steps, 4 + 17);
      EXPECT_EQ(guard.count, 17);
      EXPECT_NE(r.IsClosed(), KROTopRib::TypeClosed);
      // Each step climbed by 1.
      KROVertex* top = r.GetNuplet(r.GetEndOfRib())->GetEndVertex(1, 1);
      EXPECT_NEAR(At(top).GetZ(), 50.0 + steps + 1, 1e-9);
    }
    delete[] lists;
  }
  PLXCloseRootContainer(f);
}

// A section that goes round a closed chain of faces: the live nuplets and
// the length of the one closed wire.
using ribbon_test::ClosingCase;

class RibbonClosing : public ribbon_test::WithFactory<::testing::TestWithParam<ClosingCase>> {};

TEST_P(RibbonClosing, SectionGoesRoundAndCloses) {
  const ClosingCase& c = GetParam();
  kro_test::Solid s = c.solid(f);
  ribbon_test::SectionStep step(f, s, c.face, c.origin, c.normal);
  KROTopRib r;
  ASSERT_NE(step.SeedInside(r), 0);
  EXPECT_TRUE(r.ContinueRibbon(c.direction, 0));
  EXPECT_EQ(r.IsClosed(), KROTopRib::TypeClosed);
  EXPECT_EQ(r.GetEndOfRib() - r.GetStartOfRib() + 1, c.live);
  // Each live track's length between its end parameters is its edge's, and
  // they add up to the section's.
  double tracks = 0.0;
  for (int32_t i = r.GetStartOfRib(); i <= r.GetEndOfRib(); ++i) {
    KROTopRibNuplet* n = r.GetNuplet(i);
    const double length = r.GetLengthOfATrack(n, 1);
    EXPECT_NEAR(length, EdgeLength(static_cast<KROEdge*>(n->GetTrack(1))), 1e-9 * c.length) << i;
    tracks += length;
  }
  EXPECT_NEAR(tracks, c.length, 1e-9 * c.length);
  KROListPtrKRODomain* wires = nullptr;
  r.ExportRibbonTracks(nullptr, wires, false, 0, 0);
  ASSERT_NE(wires, nullptr);
  ASSERT_EQ(wires->Size(), 1);
  KRODomain* wire = (*wires)[1];
  EXPECT_TRUE(wire->IsClosed());
  double length = 0.0;
  for (int32_t u = 1; u <= wire->GetNbCellUses(); ++u) length += EdgeLength(static_cast<KROEdge*>(wire->GetCell(u)));
  EXPECT_NEAR(length, c.length, 1e-9 * c.length);
  delete wires;
}

INSTANTIATE_TEST_SUITE_P(Solids, RibbonClosing, ::testing::ValuesIn(ribbon_test::ClosingCases()),
                         [](const ::testing::TestParamInfo<ClosingCase>& i) { return std::string(i.param.name); });

}  // namespace
