// The walk round a vertex with the tool, and a ribbon that passes a corner
// through a face it only touches there. B's top is split along its
// diagonal from (0, 0, 30) to (10, 20, 30): at that corner four faces
// meet, x = 0 and the top's half on y = 0 sharing no edge. The section of B
// by -x + y + z = 30 runs on x = 0 up to the corner and goes on along
// y = x on that half: only the walk offers it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "KROEdge.h"
#include "KROSupContact.h"
#include "KROTopRib.h"
#include "KROTopRibNupletCand.h"
#include "KROTopRibSupport.h"
#include "KROTopRibTool.h"
#include "KROVertex.h"
#include "RibbonTestFamilies.h"
#include "RibbonTestSupport.h"
#include "RibbonWires.h"

namespace {

using ribbon_test::At;

// B's faces z = 0, y = 0, x = 0, x = 10, y = 20, then the top's halves
// touching y = 0 and x = 0.
constexpr int kFaceY0 = 1, kFaceX0 = 2, kFaceX10 = 3, kFaceY20 = 4, kTopOnY0 = 5, kTopOnX0 = 6;
// The corner (0, 0, 30) among B's vertices.
constexpr int kCorner = 3;

kro_test::Solid SplitTopB(KROGeoFactory* f) {
  kro_test::Solid s;
  kro_test::StartSolid(f, s);
  std::vector<std::vector<int>> faces = kro_test::BoxFaces();
  faces.pop_back();
  faces.push_back({3, 5, 7});
  faces.push_back({3, 7, 6});
  kro_test::AddPolyhedronShell(f, s, s.shell,
                               kro_test::BoxCorners(KROMathPoint(0, 0, 0), KROMathVector(10, 0, 0),
                                                    KROMathVector(0, 20, 0), KROMathVector(0, 0, 30)),
                               faces);
  s.body->Completed(1, "RibbonSplitTop");
  return s;
}

// Whether the two faces share one of the solid's edges.
bool Neighbours(const kro_test::Solid& s, KROCell* a, KROCell* b) {
  for (KROEdge* e : s.edges)
    if (e->IsOnBorder(a) && e->IsOnBorder(b)) return true;
  return false;
}

using RibbonVertexWalk = ribbon_test::WithFactory<::testing::Test>;

// From x = 0 the walk gives the faces round the corner in turn, the face
// touching x = 0 only at the corner between its two neighbours, x = 0 last,
// and the four edges through the corner. Kept: a second walk with another
// start face and no refresh gives the same lists and iterator; refreshed,
// it starts from the new face.
TEST_F(RibbonVertexWalk, WalksRoundACornerOfFourFaces) {
  kro_test::Solid box = SplitTopB(f);
  ribbon_test::SectionStep step(f, box, kFaceX0, KROMathPoint(0, 0, 30), KROMathVector(-1, 1, 1));
  KROVertex* corner = box.vertices[kCorner];
  KROListPtrKROCell edges, faces;
  KROVertexRadialIterator* it =
      step.tool->GetAdjacentCells(box.body, corner, false, nullptr, box.faces[kFaceX0], false, 1, edges, faces);
  ASSERT_NE(it, nullptr);
  ASSERT_EQ(faces.Size(), 4);
  ASSERT_EQ(edges.Size(), 4);
  EXPECT_EQ(faces[4], box.faces[kFaceX0]);
  EXPECT_EQ(faces[2], box.faces[kTopOnY0]);
  EXPECT_FALSE(Neighbours(box, faces[2], box.faces[kFaceX0]));
  for (int i = 1; i <= 4; ++i) {
    EXPECT_TRUE(Neighbours(box, faces[i], faces[i % 4 + 1])) << i;
    EXPECT_TRUE(corner->IsOnBorder(edges[i])) << i;
  }
  EXPECT_TRUE((faces[1] == box.faces[kFaceY0] && faces[3] == box.faces[kTopOnX0]) ||
              (faces[1] == box.faces[kTopOnX0] && faces[3] == box.faces[kFaceY0]));

  KROListPtrKROCell keptEdges, kept;
  EXPECT_EQ(step.tool->GetAdjacentCells(box.body, corner, false, nullptr, box.faces[kFaceY0], false, 1, keptEdges,
                                        kept),
            it);
  ASSERT_EQ(kept.Size(), 4);
  EXPECT_EQ(kept[4], box.faces[kFaceX0]);
  KROListPtrKROCell againEdges, again;
  step.tool->GetAdjacentCells(box.body, corner, true, nullptr, box.faces[kFaceY0], false, 1, againEdges, again);
  ASSERT_EQ(again.Size(), 4);
  EXPECT_EQ(again[4], box.faces[kFaceY0]);
  EXPECT_EQ(again[2], box.faces[kTopOnX0]);
  EXPECT_EQ(againEdges.Size(), 4);
}

// On the skin of B's faces y = 0 and x = 0, the corner's fan runs from a
// free edge to the other: from either face the other face comes first and
// the start face last. The two free edges (on no face) are listed unless
// the walk stops at the first border or the support is stopped by free
// edges; the edge x = y = 0 always is.
TEST_F(RibbonVertexWalk, OpenFanFromEitherFace) {
  kro_test::Solid skin = ribbon_test::CornerSkinB(f);
  for (int start : {0, 1}) {
    ribbon_test::SectionStep step(f, skin, start, KROMathPoint(0, 0, 30), KROMathVector(-1, 1, 1));
    KROFace* from = skin.faces[static_cast<size_t>(start)];
    for (const bool stoppedByFree : {false, true})
      for (const bool stop : {false, true}) {
        SCOPED_TRACE(testing::Message() << start << stoppedByFree << stop);
        step.macro->SetStoppedByFreeEdge(stoppedByFree);
        step.tool->Clear();
        KROListPtrKROCell edges, faces;
        step.tool->GetAdjacentCells(skin.body, skin.vertices[kCorner], true, nullptr, from, stop, 1, edges, faces);
        ASSERT_EQ(faces.Size(), 2);
        EXPECT_EQ(faces[1], skin.faces[static_cast<size_t>(1 - start)]);
        EXPECT_EQ(faces[2], from);
        ASSERT_EQ(edges.Size(), stoppedByFree || stop ? 1 : 3);
        int shared = 0;
        for (int i = 1; i <= edges.Size(); ++i)
          if (edges[i]->IsOnBorder(skin.faces[0]) && edges[i]->IsOnBorder(skin.faces[1])) ++shared;
        EXPECT_EQ(shared, 1);
      }
  }
}

// Two triangles of one skin meeting only at the origin: the origin has two
// fans, each open between two free edges.
kro_test::Solid BowTie(KROGeoFactory* f) {
  kro_test::Solid s;
  kro_test::StartSolid(f, s);
  kro_test::AddPolyhedronShell(f, s, s.shell,
                               {KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), KROMathPoint(0, 10, 0),
                                KROMathPoint(-10, 0, 0), KROMathPoint(0, -10, 0)},
                               {{0, 1, 2}, {0, 3, 4}});
  s.body->Completed(1, "RibbonBowTie");
  return s;
}

// From either triangle the walk round the origin gives that triangle's own
// fan only (its two edges unless free edges are left out, then the
// triangle), never the other triangle or its edges: it does not pass the
// free edges that part the fans.
TEST_F(RibbonVertexWalk, DoesNotPassTheGapBetweenTwoFans) {
  kro_test::Solid bow = BowTie(f);
  for (int start : {0, 1}) {
    ribbon_test::SectionStep step(f, bow, start, KROMathPoint(0, 0, 0), KROMathVector(1, -1, 0));
    step.macro->SetStoppedByFreeEdge(false);
    KROFace* from = bow.faces[static_cast<size_t>(start)];
    for (const bool stop : {false, true}) {
      SCOPED_TRACE(testing::Message() << start << stop);
      step.tool->Clear();
      KROListPtrKROCell edges, faces;
      step.tool->GetAdjacentCells(bow.body, bow.vertices[0], true, nullptr, from, stop, 1, edges, faces);
      ASSERT_EQ(faces.Size(), 1);
      EXPECT_EQ(faces[1], from);
      ASSERT_EQ(edges.Size(), stop ? 0 : 2);
      for (int i = 1; i <= edges.Size(); ++i) EXPECT_TRUE(edges[i]->IsOnBorder(from)) << i;
    }
  }
}

// The bow tie's section by x = y, seeded on either triangle, reaches the
// origin and stops there: the other triangle, across the gap, is no
// candidate, and nothing is added beyond the origin.
TEST_F(RibbonVertexWalk, RibbonStopsWhereTwoFansMeet) {
  kro_test::Solid bow = BowTie(f);
  for (int start : {0, 1}) {
    SCOPED_TRACE(start);
    ribbon_test::SectionStep seed(f, bow, start, KROMathPoint(0, 0, 0), KROMathVector(1, -1, 0));
    KROTopRib rib;
    KROTopRibNuplet* first = seed.SeedInsideAlone(rib);
    ASSERT_NE(first, nullptr);
    const int towards = ribbon_test::EndAt(first, KROMathPoint(0, 0, 0));
    ASSERT_NE(towards, 0);
    ASSERT_NE(rib.GetSupportCandidates(towards, 0, first), nullptr);
    KROTopRibSupCand* set = first->GetSupCand(towards, 1);
    ASSERT_NE(set, nullptr);
    for (int32_t i = 1; i <= set->GetNbSupportCandidates(); ++i)
      EXPECT_NE((*set->GetSupportCandidatesList())[i]->GetSuppCell(), bow.faces[static_cast<size_t>(1 - start)]);
    EXPECT_FALSE(rib.ContinueRibbon(towards, 0));
    EXPECT_EQ(rib.GetStartOfRib(), rib.GetEndOfRib());
  }
}

// A track lying on its own support cell freezes the support's candidate
// set (the enumeration keeps that support first); the section's track on
// B's face x = 0, a new edge lying on no cell, leaves it free. Both ends of
// B's section by z = 15 seeded on x = 0 offer the face across their edge.
TEST_F(RibbonVertexWalk, TrackOnItsSupportFreezesTheSet) {
  kro_test::Solid box = ribbon_test::BoxB(f);
  ribbon_test::SectionStep seed(f, box, kFaceX0, KROMathPoint(0, 0, 15), KROMathVector(0, 0, 1));
  KROTopRib rib;
  const int32_t inner = seed.SeedInside(rib);
  ASSERT_NE(inner, 0);
  KROTopRibNuplet* n = rib.GetNuplet(inner);
  ASSERT_NE(rib.GetSupportCandidates(1, 0, n), nullptr);
  KROTopRibSupCand* free = n->GetSupCand(1, 1);
  ASSERT_EQ(free->GetNbSupportCandidates(), 1);
  EXPECT_FALSE(free->IsFrozen());
  KROSupContact contact;
  n->GetSupContact(-1, 0, 1, contact);
  KROCell* own = n->GetSupp(1)->GetSuppCell();
  ASSERT_NE(contact.GetLinkCell(), nullptr);
  const KROSupContact onItself(contact.GetEndVertex(), contact.GetLinkCell(), own, own, contact.GetContactType());
  KROTopRibSupCand* frozen = n->GetSupCand(-1, 1);
  rib.GetSupportCandidates(-1, 0, n, onItself, 1, frozen);
  ASSERT_EQ(frozen->GetNbSupportCandidates(), 1);
  EXPECT_TRUE(frozen->IsFrozen());
}

// The section seeded on x = 0 (its inside piece alone) reaches the corner.
// Propagated towards it, the ribbon passes the corner onto the top's half
// on y = 0 (only the walk offers that half); propagated away from it, it
// rolls round onto that half and closes on the seed there. Either way it
// closes over x = 0, the half, x = 10 and y = 20: 20 sqrt 2 + 3 x 10 sqrt 2.
// The ribbon starts from the inside piece alone or from the whole first
// step, whose pieces beyond the corner and beyond y = 20 stay outside the
// live range.
class RibbonPassesACorner : public ribbon_test::WithFactory<::testing::TestWithParam<std::tuple<bool, bool>>> {};

TEST_P(RibbonPassesACorner, ThroughAFaceTouchedOnlyThere) {
  const kro_test::Solid given = SplitTopB(f);
  ribbon_test::SectionStep seed(f, given, kFaceX0, KROMathPoint(0, 0, 30), KROMathVector(-1, 1, 1));
  // The ribbon rolls on the macro tool's copy.
  const kro_test::Solid box = ribbon_test::InCreationBody(given, *seed.macro);
  KROTopRib rib;
  KROTopRibNuplet* first = nullptr;
  if (std::get<1>(GetParam())) {
    const int32_t inner = seed.SeedInside(rib);
    ASSERT_NE(inner, 0);
    first = rib.GetNuplet(inner);
  } else {
    first = seed.SeedInsideAlone(rib);
  }
  ASSERT_NE(first, nullptr);
  const int towards = ribbon_test::EndAt(first, KROMathPoint(0, 0, 30));
  ASSERT_NE(towards, 0);
  KROSupContact contact;
  first->GetSupContact(towards, 0, 1, contact);
  ASSERT_EQ(contact.GetLinkCell(), box.vertices[kCorner]);
  const int d = std::get<0>(GetParam()) ? towards : -towards;
  ASSERT_TRUE(rib.ContinueRibbon(d, 0));
  if (rib.IsClosed() != KROTopRib::TypeClosed) rib.ContinueRibbon(-d, 0);
  ASSERT_EQ(rib.IsClosed(), KROTopRib::TypeClosed);
  const int32_t s = rib.GetStartOfRib(), e = rib.GetEndOfRib();
  ASSERT_EQ(e - s + 1, 4);
  std::vector<KROCell*> supports;
  for (int32_t i = s; i <= e; ++i) supports.push_back(rib.GetNuplet(i)->GetSupp(1)->GetSuppCell());
  for (int face : {kFaceX0, kTopOnY0, kFaceX10, kFaceY20})
    EXPECT_EQ(std::count(supports.begin(), supports.end(), box.faces[static_cast<size_t>(face)]), 1) << face;
  // The step beyond the corner touches it on the half of the top.
  int32_t at = s;
  while (at < e && rib.GetNuplet(at) != first) ++at;
  KROTopRibNuplet* beyond = rib.GetNuplet(at + towards < s ? e : at + towards > e ? s : at + towards);
  ASSERT_NE(beyond, nullptr);
  EXPECT_EQ(beyond->GetSupp(1)->GetSuppCell(), box.faces[kTopOnY0]);
  EXPECT_EQ(beyond->GetEndVertex(-towards, 1), first->GetEndVertex(towards, 1));
  ribbon_test::ExpectOneWire(rib, true, 4, 50.0 * std::sqrt(2.0));
}

INSTANTIATE_TEST_SUITE_P(FirstStep, RibbonPassesACorner, ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<bool, bool>>& i) {
                           return std::string(std::get<0>(i.param) ? "TowardsTheCorner" : "AwayFromIt") +
                                  (std::get<1>(i.param) ? "FromTheWholeStep" : "FromTheInsidePiece");
                         });

}  // namespace
