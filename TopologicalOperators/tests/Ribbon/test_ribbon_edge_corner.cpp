// An edge ribbon passing a corner of B: the ribbon of one edge support
// whose track runs along its edge gets, at its link vertex, the other edges
// through the vertex (the tool's walk round it) as candidates when its
// support is of kind 2 or its domain holds edges and the passage is
// allowed (a tangent one only when the macro tool asks for smooth
// passages, as on the stadium prism's rim); kept on B's bottom, it rides
// the bottom's four edges round and closes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "KROEdge.h"
#include "KROSupContact.h"
#include "KROTopRib.h"
#include "KROTopRibNupletCand.h"
#include "KROTopRibSupport.h"
#include "KROTopRibTool.h"
#include "KROVertex.h"
#include "KROWire.h"
#include "RibbonAlongEdge.h"
#include "RibbonTestBodies.h"
#include "RibbonTestFamilies.h"
#include "RibbonTestSupport.h"
#include "RibbonWires.h"

namespace {

using ribbon_test::At;
using ribbon_test::EdgeBetween;

const KROMathPoint kOrigin(0, 0, 0), kCorner(10, 0, 0);

// The supports' domain: B's shell, a wire of all B's edges, or a wire of
// the bottom's four edges (z = 0).
enum class Domain { Shell, AllEdges, BottomEdges };

// A ribbon seeded with the inside piece alone of a step on a solid's edge
// (B's from the origin to (10, 0, 0) unless told), its support of the kind
// given.
struct EdgeRibbonOnB {
  EdgeRibbonOnB(KROGeoFactory* f, int kind, Domain domain) : EdgeRibbonOnB(f, ribbon_test::BoxB(f), kind, domain) {}
  EdgeRibbonOnB(KROGeoFactory* f, const kro_test::Solid& solid, int kind, Domain domain,
                const KROMathPoint& from = kOrigin, const KROMathPoint& to = kCorner)
      : box(solid) {
    bodies.Append(box.body);
    if (domain == Domain::Shell) {
      domains.Append(box.shell);
    } else {
      KROWire* wire = f->CreateBody()->CreateWire();
      for (KROEdge* e : box.edges) {
        KROVertex *a = nullptr, *b = nullptr;
        e->GetVertices(&a, &b);
        if (domain == Domain::AllEdges || (std::fabs(At(a).GetZ()) < 1e-9 && std::fabs(At(b).GetZ()) < 1e-9))
          wire->AddCell(e);
      }
      domains.Append(wire);
    }
    macro.reset(new ribbon_test::AlongEdgeMacroTool(f->CreateBody(), bodies, domains, 0));
    // The ribbon rolls on the copy of the solid, the wire too.
    box = ribbon_test::InCreationBody(box, *macro);
    seedEdge = EdgeBetween(box, from, to);
    support = KROTopRibSupport(seedEdge, 1, kind, 1);
  }
  // The ribbon's one nuplet, null when the step gives no inside piece.
  KROTopRibNuplet* Seed() {
    KROTopRibSupport* supports[1] = {&support};
    int32_t count = 0;
    KROListPtrKROTopRibNuplet* lists = nullptr;
    ribbon_test::SolveStep(*macro, supports, 1, count, lists);
    const int32_t inner = count == 1 ? ribbon_test::InsidePiece(lists[0]) : 0;
    KROListPtrKROTopRibNuplet alone;
    for (int32_t j = 0; j < count; ++j)
      for (int32_t i = 1; i <= lists[j].Size(); ++i) {
        if (j == 0 && i == inner)
          alone.Append(lists[j][i]);
        else
          delete lists[j][i];
      }
    delete[] lists;
    if (inner == 0) return nullptr;
    rib.SetMacroTool(macro.get());
    rib.SetList(alone, 1, 1, 1);
    return rib.GetNuplet(1);
  }

  kro_test::Solid box;
  KROListPtrKROBody bodies;
  KROListPtrKRODomain domains;
  std::unique_ptr<ribbon_test::AlongEdgeMacroTool> macro;
  KROEdge* seedEdge = nullptr;
  KROTopRibSupport support;
  KROTopRib rib;
};

// The unit direction of an edge from its start to its end.
KROMathVector Direction(KROCell* cell) {
  KROVertex *a = nullptr, *b = nullptr;
  static_cast<KROEdge*>(cell)->GetVertices(&a, &b);
  return (At(b) - At(a)) / At(a).DistanceTo(At(b));
}

// The other end of an edge than the point.
KROMathPoint OtherEnd(KROCell* cell, const KROMathPoint& p) {
  KROVertex *a = nullptr, *b = nullptr;
  static_cast<KROEdge*>(cell)->GetVertices(&a, &b);
  return At(a).DistanceTo(p) < 1e-9 ? At(b) : At(a);
}

struct CornerCase {
  const char* name;
  int kind;           // support kind of the seed
  Domain domain;      // the supports' domain
  int propagation;    // the macro tool's propagation type (2: smooth passages only)
  bool towardsCorner;  // the end at (10, 0, 0), else the end at the origin
  int candidates;     // edges offered beyond the end
};

class RibbonEdgeCorner : public ribbon_test::WithFactory<::testing::TestWithParam<CornerCase>> {};

// Beyond a corner of B the edges offered are the two other edges through
// it, each in the seed's sense of travel (the seed runs into the corner
// along its sense when the candidate runs out of it along its own, or
// both run the other way); of kind 1, or with smooth passages only, none.
TEST_P(RibbonEdgeCorner, CandidatesAreTheOtherEdgesThroughTheCorner) {
  const CornerCase& c = GetParam();
  EdgeRibbonOnB on(f, c.kind, c.domain);
  on.macro->SetSuppPropagType(1, c.propagation);
  KROTopRibNuplet* seed = on.Seed();
  ASSERT_NE(seed, nullptr);
  const KROMathPoint corner = c.towardsCorner ? kCorner : kOrigin;
  const int d = ribbon_test::EndAt(seed, corner);
  ASSERT_NE(d, 0);
  ASSERT_NE(on.rib.GetSupportCandidates(d, 0, seed), nullptr);
  KROTopRibSupCand* set = seed->GetSupCand(d, 1);
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->GetNbSupportCandidates(), c.candidates);
  // Into the corner along the seed's sense.
  const bool seedInto = Direction(on.seedEdge).DotProduct(corner - OtherEnd(on.seedEdge, corner)) > 0.0;
  std::vector<KROCell*> offered;
  for (int32_t i = 1; i <= set->GetNbSupportCandidates(); ++i) {
    KROTopRibSupport* s = (*set->GetSupportCandidatesList())[i];
    KROCell* cell = s->GetSuppCell();
    ASSERT_EQ(cell->GetDimension(), 1);
    offered.push_back(cell);
    const bool outOf = s->GetOrientation() * Direction(cell).DotProduct(OtherEnd(cell, corner) - corner) > 0.0;
    EXPECT_EQ(outOf, seedInto) << i;
    EXPECT_EQ(s->GetSupportType(), c.kind);
  }
  if (c.candidates == 2) {
    const KROMathPoint beyond[2] = {corner + KROMathVector(0, 20, 0), corner + KROMathVector(0, 0, 30)};
    for (const KROMathPoint& p : beyond)
      EXPECT_EQ(std::count(offered.begin(), offered.end(), EdgeBetween(on.box, corner, p)), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Passages, RibbonEdgeCorner,
    ::testing::Values(CornerCase{"WireTowardsTheCorner", 1, Domain::AllEdges, 1, true, 2},
                      CornerCase{"WireTowardsTheOrigin", 1, Domain::AllEdges, 1, false, 2},
                      CornerCase{"KindTwoOnAWire", 2, Domain::AllEdges, 1, true, 2},
                      CornerCase{"KindTwoInAShell", 2, Domain::Shell, 1, true, 0},
                      CornerCase{"KindOneInAShell", 1, Domain::Shell, 1, true, 0},
                      CornerCase{"SmoothPassagesOnly", 1, Domain::AllEdges, 2, true, 0}),
    [](const ::testing::TestParamInfo<CornerCase>& i) { return std::string(i.param.name); });

// On the stadium prism, the bottom rim's line y = -2 meets at (5, -2, 0)
// the right arc, tangentially, and a vertical edge, sharply: with smooth
// passages only the arc alone is offered, else both; each in the seed's
// sense of travel (the line ends there, both edges start there: +1).
TEST_F(RibbonEdgeCorner, TangentEdgeAloneWhenOnlySmoothPassagesRoll) {
  const KROMathPoint start(-5, -2, 0), corner(5, -2, 0);
  for (const int propagation : {2, 1}) {
    SCOPED_TRACE(propagation);
    EdgeRibbonOnB on(f, ribbon_test::StadiumPrism(f), 1, Domain::AllEdges, start, corner);
    ASSERT_NE(on.seedEdge, nullptr);
    on.macro->SetSuppPropagType(1, propagation);
    KROTopRibNuplet* seed = on.Seed();
    ASSERT_NE(seed, nullptr);
    const int d = ribbon_test::EndAt(seed, corner);
    ASSERT_NE(d, 0);
    ASSERT_NE(on.rib.GetSupportCandidates(d, 0, seed), nullptr);
    KROTopRibSupCand* set = seed->GetSupCand(d, 1);
    ASSERT_EQ(set->GetNbSupportCandidates(), propagation == 2 ? 1 : 2);
    KROEdge* arc = on.box.edges[5];
    KROEdge* vertical = on.box.edges[9];
    for (int32_t i = 1; i <= set->GetNbSupportCandidates(); ++i) {
      KROTopRibSupport* candidate = (*set->GetSupportCandidatesList())[i];
      EXPECT_TRUE(candidate->GetSuppCell() == arc || (propagation == 1 && candidate->GetSuppCell() == vertical)) << i;
      EXPECT_EQ(candidate->GetOrientation(), 1) << i;
    }
  }
}

// Kept on B's bottom, the edge ribbon rides from the seed round the
// bottom's corners and closes on the seed: four live nuplets, one on each
// bottom edge, one closed wire of 10 + 20 + 10 + 20.
class RibbonEdgeRound : public ribbon_test::WithFactory<::testing::TestWithParam<int>> {};

TEST_P(RibbonEdgeRound, RidesTheBottomRoundAndCloses) {
  EdgeRibbonOnB on(f, 1, Domain::BottomEdges);
  ASSERT_NE(on.Seed(), nullptr);
  const int d = GetParam();
  ASSERT_TRUE(on.rib.ContinueRibbon(d, 0));
  if (on.rib.IsClosed() != KROTopRib::TypeClosed) on.rib.ContinueRibbon(-d, 0);
  ASSERT_EQ(on.rib.IsClosed(), KROTopRib::TypeClosed);
  const int32_t s = on.rib.GetStartOfRib(), e = on.rib.GetEndOfRib();
  ASSERT_EQ(e - s + 1, 4);
  std::vector<KROCell*> supports;
  for (int32_t i = s; i <= e; ++i) supports.push_back(on.rib.GetNuplet(i)->GetSupp(1)->GetSuppCell());
  const KROMathPoint bottom[4] = {kOrigin, kCorner, KROMathPoint(10, 20, 0), KROMathPoint(0, 20, 0)};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(std::count(supports.begin(), supports.end(), EdgeBetween(on.box, bottom[i], bottom[(i + 1) % 4])), 1)
        << i;
  ribbon_test::ExpectOneWire(on.rib, true, 4, 60.0);
}

INSTANTIATE_TEST_SUITE_P(BothWays, RibbonEdgeRound, ::testing::Values(1, -1),
                         [](const ::testing::TestParamInfo<int>& i) {
                           return i.param > 0 ? std::string("Forward") : std::string("Backward");
                         });

}  // namespace
