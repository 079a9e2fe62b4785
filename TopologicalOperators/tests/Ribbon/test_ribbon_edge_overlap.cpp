// Self-overlap on edge supports: a ribbon of one edge support whose track
// runs along its edge (the edge's line on the first face it bounds,
// reaching 3 beyond each end). Seeded on B's edge from (0,0,0) to
// (10,0,0) from a quarter of it (along the track), followed by a step on the edge from
// (10,0,0) to (10,20,0) and by a step over the whole first edge again: the
// last step runs over the seed and is cut back to the seed's start.
#include <gtest/gtest.h>

#include "KROEdge.h"
#include "KROFace.h"
#include "KROTopRib.h"
#include "KROTopRibSupport.h"
#include "KROVertex.h"
#include "RibbonAlongEdge.h"
#include "RibbonRunningSeed.h"
#include "RibbonTestFamilies.h"
#include "RibbonTestSupport.h"
#include "RibbonWires.h"

namespace {

using ribbon_test::At;

using ribbon_test::AlongEdgeMacroTool;

using RibbonEdgeOverlap = ribbon_test::WithFactory<::testing::Test>;

TEST_F(RibbonEdgeOverlap, LastStepCutBackToTheSeedsStart) {
  kro_test::Solid box = ribbon_test::BoxB(f);
  auto edgeFrom = [&](const KROMathPoint& p, const KROMathPoint& q) { return ribbon_test::EdgeBetween(box, p, q); };
  KROEdge* first = edgeFrom(KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0));
  KROEdge* second = edgeFrom(KROMathPoint(10, 0, 0), KROMathPoint(10, 20, 0));
  ASSERT_TRUE(first && second);
  KROListPtrKROBody bodies;
  bodies.Append(box.body);
  KROListPtrKRODomain domains;
  domains.Append(box.shell);
  AlongEdgeMacroTool macro(f->CreateBody(), bodies, domains, 0);
  // The inside piece of a step on the edge; its list keeps the rest.
  std::vector<KROListPtrKROTopRibNuplet*> solved;
  auto step = [&](KROEdge* edge, int32_t& inside) -> KROListPtrKROTopRibNuplet* {
    KROTopRibSupport support(edge, 1, 1, 1);
    KROTopRibSupport* supports[1] = {&support};
    int32_t count = 0;
    KROListPtrKROTopRibNuplet* lists = nullptr;
    ribbon_test::SolveStep(macro, supports, 1, count, lists);
    solved.push_back(lists);
    inside = count == 1 ? ribbon_test::InsidePiece(lists[0]) : 0;
    return count == 1 ? &lists[0] : nullptr;
  };
  int32_t inner = 0;
  KROListPtrKROTopRibNuplet* seedList = step(first, inner);
  ASSERT_NE(seedList, nullptr);
  ASSERT_EQ(seedList->Size(), 3);
  ASSERT_EQ(inner, 2);
  {
    ribbon_test::RunningRibbon r;
    KROTopRibNuplet* piece = (*seedList)[inner];
    const KROMathPoint from = At(piece->GetEndVertex(-1, 1)), to = At(piece->GetEndVertex(1, 1));
    EXPECT_NEAR(from.DistanceTo(to), 10.0, 1e-9);
    const int32_t seedAt = ribbon_test::SeedFromAQuarter(r, &macro, *seedList);
    ASSERT_NE(seedAt, 0);
    KROTopRibNuplet* seed = r.GetNuplet(seedAt);
    EXPECT_NEAR(At(seed->GetEndVertex(-1, 1)).DistanceTo(from + 0.25 * (to - from)), 0.0, 1e-9);
    for (KROEdge* e : {second, first}) {
      int32_t at = 0;
      KROListPtrKROTopRibNuplet* list = step(e, at);
      ASSERT_NE(list, nullptr);
      ASSERT_NE(at, 0);
      r.InsertAt(r.GetEndOfRib(), 1, nullptr, *list, at, at);
    }
    const int32_t end = r.GetEndOfRib();
    ASSERT_EQ(end, seedAt + 2);
    KROTopRibNuplet* last = r.GetNuplet(end);
    ASSERT_EQ(last->GetSupp(1)->GetSuppCell(), macro.GetSupportImage(first));
    const int directions[1] = {1};
    int32_t range[2] = {seedAt + 1, end};
    EXPECT_TRUE(r.RemoveSelfIntersecting(1, directions, range, false));
    // The last step now ends at the seed's start vertex, a quarter of the
    // edge from its start, by its vertices and by its track edge.
    EXPECT_EQ(r.GetEndOfRib(), end);
    EXPECT_EQ(last->GetEndVertex(1, 1), seed->GetEndVertex(-1, 1));
    EXPECT_NEAR(At(last->GetEndVertex(-1, 1)).DistanceTo(At(last->GetEndVertex(1, 1))), 2.5, 1e-9);
    EXPECT_NEAR(ribbon_test::EdgeLength(static_cast<KROEdge*>(last->GetTrack(1))), 2.5, 1e-9);
    // The step on the second edge neither overlaps the seed nor the last.
    int32_t middle[2] = {seedAt + 1, seedAt + 1};
    EXPECT_FALSE(r.RemoveSelfIntersecting(1, directions, middle, false));
  }
  // The pieces no ribbon took.
  for (KROListPtrKROTopRibNuplet* l : solved)
    for (int32_t k = 1; k <= l[0].Size(); ++k) delete l[0][k];
  for (KROListPtrKROTopRibNuplet* l : solved) delete[] l;
}

}  // namespace
