// The adjacency graph of a relimitation's pieces: growth, iteration, path
// tags stopped at blocked items, and the bodies it names but never owns.
#include <gtest/gtest.h>

#include <vector>

#include "KROBody.h"
#include "KROOperatorTestSupport.h"
#include "KROSolidFixtures.h"
#include "KROSweepGraph.h"

namespace {

using namespace kro_brepops;
using SweepGraphTest = OperatorTest;

// A graph of n elements over the given bodies, joined by the listed pairs
// (1-based) in order.
std::unique_ptr<SGraph> Chain(const std::vector<KROBody*>& pieces, const std::vector<std::pair<int, int>>& pairs,
                              KROBody* origin) {
  // Announced capacities below what is added: the arrays grow.
  std::unique_ptr<SGraph> graph(new SGraph(1, 1));
  for (KROBody* piece : pieces) graph->AddElem(new SGraphElem(piece, origin));
  for (const auto& p : pairs) {
    SGraphElem* a = graph->GetElem(p.first);
    SGraphElem* b = graph->GetElem(p.second);
    auto* t = new SGraphTrans(nullptr, origin, a, b);
    graph->AddTrans(t);
    a->AddAdjacent(t);
    b->AddAdjacent(t);
  }
  return graph;
}

TEST_F(SweepGraphTest, IteratesNeighboursInOrderAndKeepsEntriesAsItGrows) {
  std::vector<KROBody*> pieces;
  for (int i = 0; i < 5; ++i) pieces.push_back(factory->CreateBody());
  std::unique_ptr<SGraph> graph = Chain(pieces, {{1, 2}, {3, 1}, {1, 4}}, pieces[0]);
  ASSERT_EQ(graph->GetNbElem(), 5);
  ASSERT_EQ(graph->GetNbTrans(), 3);
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(graph->GetElem(i)->GetCurrent(), pieces[static_cast<size_t>(i - 1)]);
    EXPECT_EQ(graph->GetElem(pieces[static_cast<size_t>(i - 1)]), graph->GetElem(i));
    EXPECT_EQ(graph->GetElem(i)->GetType(), SGraphItem::Element);
  }
  EXPECT_EQ(graph->GetTrans(2)->GetType(), SGraphItem::Transition);
  EXPECT_EQ(graph->GetTrans(2)->GetCurrent(), nullptr);
  EXPECT_EQ(graph->GetElem(static_cast<const KROBody*>(nullptr)), nullptr);
  EXPECT_EQ(graph->GetElem(factory->CreateBody()), nullptr);
  // The other end of each transition, whichever end the element is.
  SGraphIter it(graph->GetElem(1));
  SGraphTrans* through = nullptr;
  std::vector<SGraphElem*> seen;
  while (SGraphElem* next = it.Next(through)) {
    ASSERT_NE(through, nullptr);
    seen.push_back(next);
  }
  EXPECT_EQ(through, nullptr);
  EXPECT_EQ(seen, (std::vector<SGraphElem*>{graph->GetElem(2), graph->GetElem(3), graph->GetElem(4)}));
  // An element with no transition ends at once.
  SGraphIter alone(graph->GetElem(5));
  through = graph->GetTrans(1);
  EXPECT_EQ(alone.Next(through), nullptr);
  EXPECT_EQ(through, nullptr);
}

TEST_F(SweepGraphTest, PathTagsStopAtABlockedItem) {
  // 1 - 2 - 3 - 4 and 1 - 5; 6 alone. Blocking 2 leaves 3 and 4 out of
  // reach from 1.
  std::vector<KROBody*> pieces;
  for (int i = 0; i < 6; ++i) pieces.push_back(factory->CreateBody());
  std::unique_ptr<SGraph> graph = Chain(pieces, {{1, 2}, {2, 3}, {3, 4}, {1, 5}}, nullptr);
  graph->ResetPathTags();
  graph->GetElem(2)->SetPathTag(0);
  graph->GetElem(1)->SetPathTag(1);
  EXPECT_EQ(graph->GetElem(1)->GetPathTag(), 1);
  EXPECT_EQ(graph->GetElem(2)->GetPathTag(), 0);
  EXPECT_EQ(graph->GetElem(3)->GetPathTag(), -1);
  EXPECT_EQ(graph->GetElem(4)->GetPathTag(), -1);
  EXPECT_EQ(graph->GetElem(5)->GetPathTag(), 3);  // through one transition
  EXPECT_EQ(graph->GetElem(6)->GetPathTag(), -1);
  EXPECT_EQ(graph->GetTrans(1)->GetPathTag(), 2);
  EXPECT_EQ(graph->GetTrans(2)->GetPathTag(), -1);
  // Unblocked, everything joined to 1 is reached, depth first.
  graph->ResetPathTags();
  for (int i = 1; i <= graph->GetNbTrans(); ++i) EXPECT_EQ(graph->GetTrans(i)->GetPathTag(), -1);
  graph->GetElem(1)->SetPathTag(1);
  EXPECT_EQ(graph->GetElem(4)->GetPathTag(), 7);
  EXPECT_EQ(graph->GetElem(5)->GetPathTag(), 3);
  EXPECT_EQ(graph->GetElem(6)->GetPathTag(), -1);
  // A positive tag does not enter an item already reached.
  graph->GetElem(4)->SetPathTag(2);
  EXPECT_EQ(graph->GetElem(4)->GetPathTag(), 7);
}

TEST_F(SweepGraphTest, NamesBodiesWithoutOwningThem) {
  kro_test::Solid box = kro_test::BuildCuboid(factory, KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0),
                                              KROMathPoint(0, 1, 0), KROMathPoint(0, 0, 1));
  kro_test::Solid other = kro_test::BuildCuboid(factory, KROMathPoint(2, 0, 0), KROMathPoint(3, 0, 0),
                                                KROMathPoint(2, 1, 0), KROMathPoint(2, 0, 1));
  {
    std::unique_ptr<SGraph> graph = Chain({box.body, other.body}, {{1, 2}}, box.body);
    // Distinct bodies share no cell; a body shares all its cells with itself.
    KROListPtrKROCell cells;
    graph->GetTrans(1)->GetTransCell(cells);
    EXPECT_EQ(cells.Size(), 0);
    GetCommonCell(box.body, box.body, cells);
    EXPECT_EQ(cells.Size(), 8 + 12 + 6 + 1);
  }
  // Both bodies outlive the graph.
  EXPECT_EQ(box.body->GetNbDomains(), 1);
  EXPECT_TRUE(box.body->HoldsCell(box.faces[0]));
  EXPECT_TRUE(other.body->HoldsCell(other.faces[0]));
}

}  // namespace
