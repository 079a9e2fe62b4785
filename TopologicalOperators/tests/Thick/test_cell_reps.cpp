// Reps as cells of the light result model: vertex reps (dimension 0) and
// initial edge reps (dimension 1) tell their dimension and status and walk
// their bounding and incident reps.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "KROBody.h"
#include "KROEdge.h"
#include "KROPoint.h"
#include "KROPrimitiveFixtures.h"
#include "KROVertex.h"
#include "KROhkCellRep.h"
#include "KROhkContext.h"
#include "KROhkEdgeRep.h"
#include "KROhkInitEdgeRep.h"
#include "KROhkTestPoints.h"
#include "KROhkUtilAttrib.h"
#include "KROhkVertexRep.h"

using kro_fixtures::CapturedStreams;
using kro_fixtures::CatchError;
using kro_fixtures::CaughtError;

namespace {

void ExpectInternalError(const CaughtError& e) {
  EXPECT_EQ(e.className, "KROTopOpIntError");
  EXPECT_EQ(e.number, 13);
  EXPECT_EQ(e.key, "TopOpIntShell");
}

// The incident reps of a rep, with their orientations, walked to the end.
std::vector<std::pair<KROhkCellRep*, int16_t>> Incident(const KROhkCellRep& rep) {
  std::vector<std::pair<KROhkCellRep*, int16_t>> cells;
  KROhkCellRepIter* iter = nullptr;
  int16_t orientation = 7, flag = 7;
  while (KROhkCellRep* c = rep.NextIncidentCell(iter, &orientation, &flag)) {
    EXPECT_NE(iter, nullptr);
    EXPECT_EQ(flag, 0);
    cells.emplace_back(c, orientation);
  }
  EXPECT_EQ(iter, nullptr);
  return cells;
}

// Every vertex of the box and of the cylinder (closed edges split in two)
// gets an initial rep: it is of dimension 0, Initial, bounded by nothing,
// and its incident reps are the initial edge reps of the edges at its
// vertex, one per edge. Over all the vertices each edge rep is met twice,
// once as starting there (+1) and once as ending there (-1).
TEST(CellReps, InitialVertexRepsWalkTheInitialEdgeRepsOfTheirEdges) {
  struct Case {
    const char* name;
    KROBody* (*make)(KROGeoFactory*);
    int vertices, edges, edgesPerVertex;
  } cases[] = {{"box", kro_fixtures::Box, 8, 12, 3}, {"cylinder", kro_fixtures::Cylinder, 4, 6, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kro_fixtures::ThickRun run(c.make);
    KROhkUtilAttrib::CreateInitEdgeReps(&run.context, run.body);
    std::vector<KROhkVertexRep*> reps;
    for (KROCell* v : kro_fixtures::CellsOf(run.body, 0))
      reps.push_back(new KROhkVertexRep(&run.context, static_cast<KROVertex*>(v), 0));
    ASSERT_EQ(static_cast<int>(reps.size()), c.vertices);
    std::map<KROhkCellRep*, std::vector<int16_t>> met;
    for (KROhkVertexRep* rep : reps) {
      EXPECT_EQ(rep->GetDimension(), 0);
      EXPECT_EQ(rep->GetStatus(), 1);
      EXPECT_EQ(rep->GetNbBoundingCells(), 0);
      KROhkCellRepIter* iter = nullptr;
      int16_t orientation = 0, flag = 7;
      EXPECT_EQ(rep->NextBoundingCell(iter, &orientation, &flag), nullptr);
      EXPECT_EQ(iter, nullptr);
      EXPECT_EQ(orientation, 2);
      EXPECT_EQ(flag, 0);

      EXPECT_EQ(rep->GetNbIncidentCells(), c.edgesPerVertex);
      const auto cells = Incident(*rep);
      ASSERT_EQ(static_cast<int>(cells.size()), c.edgesPerVertex);
      // The walk gives the reps recorded on the vertex's edges.
      std::set<KROhkCellRep*> expected;
      KROListPtrKROCell edges;
      rep->GetVertex()->GetBnddCells(run.body, edges, 1);
      for (int i = 1; i <= edges.Size(); ++i)
        expected.insert(KROhkInitEdgeRep::Find(&run.context, static_cast<KROEdge*>(edges[i])));
      std::set<KROhkCellRep*> walked;
      for (const auto& cell : cells) {
        walked.insert(cell.first);
        EXPECT_EQ(cell.first->GetDimension(), 1);
        EXPECT_EQ(cell.first->GetStatus(), 1);
        met[cell.first].push_back(cell.second);
      }
      EXPECT_EQ(walked, expected);
    }
    ASSERT_EQ(static_cast<int>(met.size()), c.edges);
    for (const auto& m : met) {
      ASSERT_EQ(m.second.size(), 2u);
      EXPECT_EQ(m.second[0] + m.second[1], 0);
      EXPECT_EQ(m.second[0] * m.second[1], -1);
    }
  }
}

// A walk stopped after its first rep: the caller deletes the state and
// what it holds goes with it (checked under the address sanitizer); a new
// walk starts over from the first rep.
TEST(CellReps, WalkStoppedEarlyAndStartedAgain) {
  kro_fixtures::ThickRun run(kro_fixtures::Box);
  KROhkUtilAttrib::CreateInitEdgeReps(&run.context, run.body);
  KROhkVertexRep rep(&run.context, static_cast<KROVertex*>(kro_fixtures::CellsOf(run.body, 0)[0]), 0);
  KROhkCellRepIter* iter = nullptr;
  KROhkCellRep* first = rep.NextIncidentCell(iter);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(iter, nullptr);
  EXPECT_EQ(iter->GetKind(), KROhkCellRepIter::Incident);
  EXPECT_EQ(iter->GetDimension(), 0);
  EXPECT_NE(iter->GetWalk(), nullptr);
  delete iter;
  iter = nullptr;
  EXPECT_EQ(rep.NextIncidentCell(iter), first);
  delete iter;
}

// A final rep is Final and, until edge reps are laid on its thick
// points, bounds nothing; an initial rep without vertex cannot tell its
// edges, and neither can one whose vertex has an edge without initial
// edge rep: internal errors that leave no walk state behind.
TEST(CellReps, FinalRepsAndRefusedWalks) {
  kro_fixtures::ThickRun run(kro_fixtures::Box);
  KROhkVertexRep final(&run.context, nullptr, 1);
  EXPECT_EQ(final.GetStatus(), 0);
  EXPECT_EQ(final.GetNbIncidentCells(), 0);
  EXPECT_TRUE(Incident(final).empty());

  KROhkVertexRep bare(&run.context, nullptr, 0);
  KROVertex* vertex = static_cast<KROVertex*>(kro_fixtures::CellsOf(run.body, 0)[0]);
  KROhkVertexRep withoutEdgeReps(&run.context, vertex, 0);
  for (const KROhkVertexRep* rep : {&bare, &withoutEdgeReps}) {
    CapturedStreams quiet;
    ExpectInternalError(CatchError([&] { rep->GetNbIncidentCells(); }));
    KROhkCellRepIter* iter = nullptr;
    ExpectInternalError(CatchError([&] { rep->NextIncidentCell(iter); }));
    quiet.End();
    EXPECT_EQ(iter, nullptr);
  }
}

// An initial edge rep is an Initial cell of dimension 1 with no end
// vertex reps (counting them is an internal error, the walk finds none)
// and no incident face reps (orientation 2).
TEST(CellReps, InitialEdgeReps) {
  kro_fixtures::ThickRun run(kro_fixtures::Cylinder);
  KROhkUtilAttrib::CreateInitEdgeReps(&run.context, run.body);
  for (KROCell* e : kro_fixtures::CellsOf(run.body, 1)) {
    KROhkInitEdgeRep* rep = KROhkInitEdgeRep::Find(&run.context, static_cast<KROEdge*>(e));
    ASSERT_NE(rep, nullptr);
    EXPECT_EQ(rep->GetDimension(), 1);
    EXPECT_EQ(rep->GetStatus(), 1);
    EXPECT_EQ(rep->GetNbIncidentCells(), 0);
    KROhkCellRepIter* iter = nullptr;
    int16_t orientation = 0;
    EXPECT_EQ(rep->NextIncidentCell(iter, &orientation), nullptr);
    EXPECT_EQ(orientation, 2);
    EXPECT_EQ(rep->NextBoundingCell(iter, &orientation), nullptr);
    EXPECT_EQ(iter, nullptr);
    CapturedStreams quiet;
    ExpectInternalError(CatchError([&] { rep->GetNbBoundingCells(); }));
  }
}

// The base of edge-like reps between two vertex reps of the box: two
// bounding cells, the start (+1) then the end (-1), walked again from the
// start after an early stop; the same rep at both ends is refused and
// leaves the chain as it was. Its edge carries it under the chain's key
// until another edge or Clean takes it off.
TEST(CellReps, BasicEdgeRepEndsAndEdge) {
  kro_fixtures::ThickRun run(kro_fixtures::Box);
  const std::vector<KROCell*> vertices = kro_fixtures::CellsOf(run.body, 0);
  const std::vector<KROCell*> edges = kro_fixtures::CellsOf(run.body, 1);
  KROhkVertexRep a(&run.context, static_cast<KROVertex*>(vertices[0]), 1);
  KROhkVertexRep b(&run.context, static_cast<KROVertex*>(vertices[1]), 1);
  KROhkChainMaster* chain = run.context.GetChain(KROhkContext::ERep);
  KROhkVertexRep* const ends[2] = {&a, &b};
  KROEdge* first = static_cast<KROEdge*>(edges[0]);
  KROEdge* second = static_cast<KROEdge*>(edges[1]);
  KROhkBasicEdgeRep rep(&run.context, chain, ends, first);
  EXPECT_EQ(rep.GetDimension(), 1);
  EXPECT_EQ(rep.GetStatus(), KROhkBasicEdgeRep::Unknown);
  EXPECT_EQ(rep.GetNbBoundingCells(), 2);
  KROhkCellRepIter* iter = nullptr;
  int16_t orientation = 0, flag = 7;
  EXPECT_EQ(rep.NextBoundingCell(iter, &orientation, &flag), &a);
  EXPECT_EQ(orientation, 1);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(iter->GetKind(), KROhkCellRepIter::Bounding);
  EXPECT_EQ(iter->GetDimension(), 1);
  EXPECT_EQ(rep.NextBoundingCell(iter, &orientation), &b);
  EXPECT_EQ(orientation, -1);
  EXPECT_EQ(rep.NextBoundingCell(iter, &orientation), nullptr);
  EXPECT_EQ(iter, nullptr);
  EXPECT_EQ(rep.NextBoundingCell(iter), &a);
  delete iter;
  iter = nullptr;
  EXPECT_EQ(rep.NextBoundingCell(iter), &a);
  delete iter;
  iter = nullptr;
  EXPECT_EQ(rep.GetNbIncidentCells(), 0);
  EXPECT_EQ(rep.NextIncidentCell(iter, &orientation), nullptr);
  EXPECT_EQ(orientation, 2);
  // The vertex reps bound nothing, so they count it nowhere yet.
  EXPECT_EQ(a.GetNbIncidentCells(), 0);

  EXPECT_EQ(chain->GetElementOfObject(first), &rep);
  EXPECT_EQ(run.context.IsGeometryLocked(first), 1);
  rep.SetCurEdge(second);
  EXPECT_EQ(chain->GetElementOfObject(first), nullptr);
  EXPECT_EQ(chain->GetElementOfObject(second), &rep);
  EXPECT_EQ(rep.GetCurEdge(), second);
  rep.Clean();
  EXPECT_EQ(chain->GetElementOfObject(second), nullptr);
  EXPECT_EQ(rep.GetCurEdge(), nullptr);

  const int before = KROhkAlgoElt::GetNbElements(chain);
  KROhkVertexRep* const same[2] = {&a, &a};
  CapturedStreams quiet;
  ExpectInternalError(CatchError([&] { KROhkBasicEdgeRep closed(&run.context, chain, same, nullptr); }));
  ExpectInternalError(CatchError([&] { rep.GetEndVRep(2); }));
  quiet.End();
  EXPECT_EQ(KROhkAlgoElt::GetNbElements(chain), before);
}

}  // namespace
