// Chaining loose edges into wires.
#include <gtest/gtest.h>

#include <memory>

#include "KROHybridFixtures.h"
#include "KROPrimitiveFixtures.h"
#include "KROHybAssembly.h"
#include "KROPLXJournalList.h"
#include "KROTopCheckJournal.h"

using namespace hyb_test;
using namespace kro_fixtures;

namespace {

KROEdge* FirstEdge(KROBody* body) {
  return static_cast<KROEdge*>(body->GetDomain(1)->GetCell(1));
}

// The sides of the 10 x 10 square, shuffled, the second and fourth given
// backwards, their ends moved off by 0.3 tolerance.
std::vector<KROBody*> ShuffledSquare(KROGeoFactory* f) {
  const double d = 0.3 * f->GetResolution(0);
  using P = KROMathPoint;
  return {MakePolyline(f, {P(10, 10, 0), P(0, 10, 0)}),          // third side
          MakePolyline(f, {P(10, 0, d), P(0, d, 0)}),            // first side, backwards
          MakePolyline(f, {P(0, 10, 0), P(d, 0, 0)}),            // fourth side
          MakePolyline(f, {P(10, 10 - d, 0), P(10, 0, 0)})};     // second side, backwards
}

}  // namespace

TEST(WireAssembly, SquareFromShuffledSides) {
  FactoryScope f;
  // The journal is verified at the hand-over too.
  const int saved = KROTopCheckJournal::CheckOn;
  KROTopCheckJournal::CheckOn = 1;
  std::vector<KROBody*> inputs = ShuffledSquare(f);
  KROListPtrKROBody bodies;
  for (KROBody* b : inputs) bodies.Append(b);
  KROPLXJournalList journal;
  std::unique_ptr<KROHybOperator> op(CreateHybWireAssembly(f, &bodies, &journal));
  op->Run();
  KROBody* result = op->GetResult();
  ASSERT_NE(result, nullptr);
  ASSERT_EQ(result->GetNbDomains(), 1);
  KRODomain* wire = result->GetDomain(1);
  EXPECT_EQ(wire->GetNbCellUses(), 4);
  EXPECT_TRUE(wire->IsClosed());
  // Each side is shorter than 10 by at most the ends moved off.
  EXPECT_NEAR(DomainLength(wire), 40.0, 2 * f.Get()->GetResolution(0));
  // It starts where the first input edge starts, running as that edge ran.
  int16_t o = 0;
  KROEdge* first = static_cast<KROEdge*>(wire->GetCell(1, &o));
  EXPECT_EQ(o, 1);
  KROVertex *a = nullptr, *b = nullptr;
  first->GetVertices(&a, &b);
  EXPECT_LT(PointOf(a).DistanceTo(KROMathPoint(10, 10, 0)), 1e-9);
  EXPECT_LT(PointOf(b).DistanceTo(KROMathPoint(0, 10, 0)), 1e-9);
  EXPECT_EQ(CountCells(result, 0), 4);
  // The inputs are untouched and the journal passes the checker.
  for (KROBody* in : inputs) EXPECT_EQ(CountCells(in, 0), 2);
  KROTopCheckJournal checker(&journal, result);
  for (KROBody* in : inputs) checker.AddInputBody(in, 1);
  EXPECT_NO_THROW(checker.Check());
  KROListPtrKROGeometry firsts = journal.FindFirsts(first);
  ASSERT_EQ(firsts.Size(), 1);
  EXPECT_EQ(firsts[1], FirstEdge(inputs[0]));
  KROTopCheckJournal::CheckOn = saved;
}

TEST(WireAssembly, DisjointSegmentMakesSecondWire) {
  FactoryScope f;
  std::vector<KROBody*> inputs = ShuffledSquare(f);
  inputs.push_back(MakePolyline(f, {KROMathPoint(20, 0, 0), KROMathPoint(30, 0, 0)}));
  std::vector<KROEdge*> edges;
  for (KROBody* b : inputs) edges.push_back(FirstEdge(b));
  std::unique_ptr<KROHybOperator> op(CreateHybWireAssembly(f, edges.data(), 5, 0, nullptr));
  KROBody* result = op->GetResult();
  ASSERT_NE(result, nullptr);
  ASSERT_EQ(result->GetNbDomains(), 2);
  EXPECT_EQ(result->GetDomain(1)->GetNbCellUses(), 4);
  EXPECT_TRUE(result->GetDomain(1)->IsClosed());
  EXPECT_EQ(result->GetDomain(2)->GetNbCellUses(), 1);
  EXPECT_NEAR(DomainLength(result->GetDomain(2)), 10.0, 1e-9);
}

// One edge: the result wire holds that very edge.
TEST(WireAssembly, SingleEdgeKeptAsItIs) {
  FactoryScope f;
  KROBody* in = MakePolyline(f, {KROMathPoint(0, 0, 0), KROMathPoint(3, 4, 0)});
  KROEdge* edge = FirstEdge(in);
  std::unique_ptr<KROHybOperator> op(CreateHybWireAssembly(f, &edge, 1, 0, nullptr));
  KROBody* result = op->GetResult();
  ASSERT_NE(result, nullptr);
  ASSERT_EQ(result->GetNbDomains(), 1);
  int16_t o = 0;
  EXPECT_EQ(result->GetDomain(1)->GetCell(1, &o), edge);
  EXPECT_EQ(o, 1);
}

TEST(WireAssembly, RunTwiceAndEmptyInput) {
  FactoryScope f;
  KROListPtrKROBody none;
  std::unique_ptr<KROHybOperator> op(CreateHybWireAssembly(f, &none, nullptr));
  op->Run();
  EXPECT_EQ(op->GetResult(), nullptr);  // nothing to chain: no body
  try {
    op->Run();
    ADD_FAILURE() << "a second run";
  } catch (KROErrorThrow& t) {
    EXPECT_STREQ(t.Get()->GetMsgId(), "InvalidRunManagement");
    EXPECT_EQ(t.Get()->GetNumber(), 0x20008);
  }
}

// A chain of two sides with a short edge between them whose ends come within
// the operator tolerance of each other: once its ends are merged the short
// edge is dropped, and the two sides make one wire of two edges, whichever
// place the short edge has in the inputs.
TEST(WireAssembly, EdgeWithMergedEndsLeavesTheChain) {
  const double d = 0.3, tolerance = 0.5;
  using P = KROMathPoint;
  for (int place = 0; place < 3; ++place) {
    SCOPED_TRACE(place);
    FactoryScope f;
    std::vector<KROBody*> inputs = {MakePolyline(f, {P(0, 0, 0), P(10, 0, 0)}),
                                    MakePolyline(f, {P(10, d, 0), P(10, 10, 0)})};
    inputs.insert(inputs.begin() + place, MakePolyline(f, {P(10, 0, 0), P(10, d, 0)}));
    KROListPtrKROBody bodies;
    for (KROBody* b : inputs) bodies.Append(b);
    std::unique_ptr<KROHybOperator> op(CreateHybWireAssembly(f, &bodies, nullptr));
    op->SetTolerance(tolerance);
    op->Run();
    KROBody* result = op->GetResult();
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->GetNbDomains(), 1);
    KRODomain* wire = result->GetDomain(1);
    EXPECT_EQ(wire->GetNbCellUses(), 2);
    EXPECT_FALSE(wire->IsClosed());
    EXPECT_NEAR(DomainLength(wire), 20.0 - d, tolerance);
    EXPECT_EQ(CountCells(result, 0), 3);
    EXPECT_EQ(CountCells(result, 1), 2);
  }
}

// A run with a tolerance that is not positive fails; once the operator is
// deleted the factory holds what it held before the operator was made,
// whichever family (listed inputs, or a dock of its own), whichever
// assembly, and the caller's target body is left as it was.
TEST(WireAssembly, FailedRunLeavesNothingOnceDeleted) {
  enum Form { WireList, WireEdges, WireEdgesIntoTarget, WireBody, SkinList, SkinBody };
  for (Form form : {WireList, WireEdges, WireEdgesIntoTarget, WireBody, SkinList, SkinBody}) {
    SCOPED_TRACE(static_cast<int>(form));
    FactoryScope f;
    CapturedStreams quiet;
    using P = KROMathPoint;
    KROBody* path = MakePolyline(f, {P(0, 0, 0), P(10, 0, 0), P(10, 10, 0)});
    KROBody* square = hyb_test::PlanarPolygonBody(f, {P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 1, 0)});
    KROListPtrKROBody paths, squares;
    paths.Append(path);
    squares.Append(square);
    std::vector<KROEdge*> edges;
    for (int32_t i = 1; i <= path->GetDomain(1)->GetNbCellUses(); ++i)
      edges.push_back(static_cast<KROEdge*>(path->GetDomain(1)->GetCell(i)));
    KROBody* target = form == WireEdgesIntoTarget ? f.Get()->CreateBody() : nullptr;
    KROGeometryVector before;
    f.Get()->GetObjects(before);
    bool raised = false;
    try {
      std::unique_ptr<KROHybOperator> op(
          form == WireList              ? CreateHybWireAssembly(f, &paths, nullptr)
          : form == WireEdges           ? CreateHybWireAssembly(f, edges.data(), 2, 1, nullptr)
          : form == WireEdgesIntoTarget ? CreateHybWireAssembly(f, edges.data(), 2, target, 1, nullptr)
          : form == WireBody            ? CreateHybWireAssembly(f, path, 1, nullptr)
          : form == SkinList            ? CreateHybSkinAssembly(f, &squares, nullptr)
                                        : CreateHybSkinAssembly(f, square, 1, nullptr));
      op->SetTolerance(0.0);
      op->Run();
    } catch (KROErrorThrow& t) {
      raised = true;
      EXPECT_EQ(t.Get()->GetNumber(), 0x20002);
    }
    EXPECT_TRUE(raised);
    KROGeometryVector after;
    f.Get()->GetObjects(after);
    EXPECT_EQ(after.size(), before.size());
    if (target) {
      EXPECT_EQ(target->GetNbDomains(), 0);
    }
  }
}
