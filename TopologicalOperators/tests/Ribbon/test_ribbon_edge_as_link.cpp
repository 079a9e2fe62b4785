// The edge through which a track running along an edge passes on at a link
// vertex, and the freezing of the support's candidates when that edge
// carries the same curve. B's face x = 0 is split at y = 10 into two faces;
// its bottom edge is two edges of one line meeting at V = (0, 10, 0). The
// section of the lower half by z = 0 runs along the first of them and ends
// at V, where the second carries it on.
#include <gtest/gtest.h>

#include <vector>

#include "KROEdge.h"
#include "KROSupContact.h"
#include "KROTopRib.h"
#include "KROTopRibNupletCand.h"
#include "KROTopRibSupport.h"
#include "KROVertex.h"
#include "RibbonAlongEdge.h"
#include "RibbonTestFamilies.h"
#include "RibbonTestSupport.h"
#include "RibbonWires.h"

namespace {

using ribbon_test::At;
using ribbon_test::EdgeBetween;

const KROMathPoint kV(0, 10, 0);

// B with its face x = 0 split along y = 10: faces z = 0, the halves of
// x = 0 on y < 10 and y > 10, y = 0, x = 10, y = 20, z = 30.
constexpr int kLowerHalf = 1;
kro_test::Solid SplitSideB(KROGeoFactory* f) {
  std::vector<KROMathPoint> points = kro_test::BoxCorners(KROMathPoint(0, 0, 0), KROMathVector(10, 0, 0),
                                                           KROMathVector(0, 20, 0), KROMathVector(0, 0, 30));
  points.push_back(kV);                      // 8
  points.push_back(KROMathPoint(0, 10, 30));  // 9
  return kro_test::BuildPolyhedron(
      f, points, {{0, 8, 2, 4, 1}, {0, 3, 9, 8}, {8, 9, 6, 2}, {0, 1, 5, 3}, {7, 5, 1, 4}, {7, 4, 2, 6}, {7, 6, 9, 3, 5}});
}

// The section of the lower half by z = 0 (its plane's normal +z or -z, so
// the track runs either way along y), solved forward: the piece along the
// bottom edge, which ends at the origin and at V.
struct AlongStep {
  AlongStep(KROGeoFactory* f, const kro_test::Solid& box, double nz)
      : step(f, box, kLowerHalf, KROMathPoint(0, 0, 0), KROMathVector(0, 0, nz)) {
    step.Solve(1);
    for (int32_t i = 1; step.count == 1 && i <= step.lists[0].Size(); ++i)
      if (step.lists[0][i]->GetSolType() & 4) at = i;  // along its boundary
  }
  KROTopRibNuplet* Piece() const { return at ? step.lists[0][at] : nullptr; }
  ribbon_test::SectionStep step;
  int32_t at = 0;
};

struct LinkCase {
  double nz;             // the sense of the track along y
  bool atV;              // the end at V, else the end at the origin
  int16_t sense;         // the side kept
  bool acrossTheEdge;    // the link's face: the bottom across the bottom edge, else the lower half
  KROMathPoint farEnd;   // the far end of the link edge
};

class RibbonEdgeAsLink : public ribbon_test::WithFactory<::testing::TestWithParam<LinkCase>> {};

// At either end of the track along the bottom edge, the side kept picks
// the face: the lower half itself when the side agrees with the track's
// sense along y, else the bottom across the edge; the link becomes the
// other edge of that face through the end vertex, the edge along which the
// track runs is the bottom edge's lower piece, and the faces agree (+1).
TEST_P(RibbonEdgeAsLink, RewritesTheContactOntoTheOnwardEdge) {
  const LinkCase& c = GetParam();
  const kro_test::Solid given = SplitSideB(f);
  AlongStep along(f, given, c.nz);
  KROTopRibNuplet* n = along.Piece();
  ASSERT_NE(n, nullptr);
  const kro_test::Solid box = ribbon_test::InCreationBody(given, *along.step.macro);
  const KROMathPoint at = c.atV ? kV : KROMathPoint(0, 0, 0);
  const int end = ribbon_test::EndAt(n, at);
  ASSERT_NE(end, 0);
  KROSupContact contact;
  n->GetSupContact(end, 0, 1, contact);
  ASSERT_TRUE(contact.GetLinkCell() && contact.GetLinkCell()->GetDimension() == 0);
  KROVertex* vertex = static_cast<KROVertex*>(contact.GetLinkCell());
  KROEdge* edge = nullptr;
  int orientation = 0;
  ASSERT_TRUE(KROTopRib::FindEdgeAsLink(end, n, 1, c.sense, contact, &orientation, &edge));
  EXPECT_EQ(edge, EdgeBetween(box, KROMathPoint(0, 0, 0), kV));
  EXPECT_EQ(orientation, 1);
  EXPECT_EQ(contact.GetBaseCell(), box.faces[c.acrossTheEdge ? 0 : kLowerHalf]);
  EXPECT_EQ(contact.GetLinkCell(), EdgeBetween(box, at, c.farEnd));
  EXPECT_EQ(contact.GetEndVertex(), vertex);
  EXPECT_EQ(contact.GetTrackCell(), n->GetTrack(1));
}

INSTANTIATE_TEST_SUITE_P(
    SidesAndSenses, RibbonEdgeAsLink,
    ::testing::Values(LinkCase{1.0, true, 1, false, KROMathPoint(0, 10, 30)},
                      LinkCase{1.0, true, -1, true, KROMathPoint(0, 20, 0)},
                      LinkCase{1.0, false, 1, false, KROMathPoint(0, 0, 30)},
                      LinkCase{1.0, false, -1, true, KROMathPoint(10, 0, 0)},
                      LinkCase{-1.0, true, 1, true, KROMathPoint(0, 20, 0)},
                      LinkCase{-1.0, true, -1, false, KROMathPoint(0, 10, 30)},
                      LinkCase{-1.0, false, 1, true, KROMathPoint(10, 0, 0)},
                      LinkCase{-1.0, false, -1, false, KROMathPoint(0, 0, 30)}));

// Contacts that are not cutting contacts on a link vertex with an edge
// track stay as they are.
TEST_F(RibbonEdgeAsLink, OtherContactsUnchanged) {
  const kro_test::Solid given = SplitSideB(f);
  AlongStep along(f, given, 1.0);
  KROTopRibNuplet* n = along.Piece();
  ASSERT_NE(n, nullptr);
  const kro_test::Solid box = ribbon_test::InCreationBody(given, *along.step.macro);
  KROSupContact contact;
  n->GetSupContact(1, 0, 1, contact);
  const KROSupContact noCut(contact.GetEndVertex(), contact.GetLinkCell(), contact.GetTrackCell(),
                            contact.GetBaseCell(), 0);
  const KROSupContact onAnEdge(contact.GetEndVertex(), EdgeBetween(box, KROMathPoint(0, 0, 0), kV),
                               contact.GetTrackCell(), contact.GetBaseCell(), contact.GetContactType());
  for (const KROSupContact& given : {noCut, onAnEdge}) {
    KROSupContact c = given;
    KROEdge* edge = nullptr;
    EXPECT_FALSE(KROTopRib::FindEdgeAsLink(1, n, 1, 1, c, nullptr, &edge));
    EXPECT_EQ(c.GetLinkCell(), given.GetLinkCell());
    EXPECT_EQ(c.GetBaseCell(), given.GetBaseCell());
  }
}

// The ribbon holding the piece along the bottom edge: its set at V is
// frozen when the edge it passes on to there (the side kept, 1 for the
// base macro tool) is the bottom edge's upper piece, of the same line;
// passing on to the vertical edge at V, or at the origin, it stays free.
TEST_F(RibbonEdgeAsLink, FrozenWhereTheOnwardEdgeCarriesTheSameLine) {
  kro_test::Solid box = SplitSideB(f);
  for (double nz : {1.0, -1.0}) {
    SCOPED_TRACE(nz);
    AlongStep along(f, box, nz);
    ASSERT_NE(along.Piece(), nullptr);
    KROTopRib rib;
    rib.SetMacroTool(along.step.macro.get());
    rib.SetList(along.step.lists[0], along.at, along.at, 1);
    KROTopRibNuplet* n = rib.GetNuplet(along.at);
    for (const bool atV : {true, false}) {
      const int end = ribbon_test::EndAt(n, atV ? kV : KROMathPoint(0, 0, 0));
      ASSERT_NE(end, 0);
      ASSERT_NE(rib.GetSupportCandidates(end, 0, n), nullptr);
      KROTopRibSupCand* set = n->GetSupCand(end, 1);
      ASSERT_NE(set, nullptr);
      EXPECT_EQ(set->IsFrozen() != 0, atV && nz < 0) << atV;
    }
  }
}

}  // namespace
