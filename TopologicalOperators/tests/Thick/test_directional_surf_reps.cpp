// Directional surface reps: the records of the input edges that bound a
// directional surface, kept once each, and the sides they give.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KROEdge.h"
#include "KROFace.h"
#include "KROMathConstants.h"
#include "KROOffSurAtt.h"
#include "KROPLXOutput.h"
#include "KROSurface.h"
#include "KROhkContext.h"
#include "KROhkSurfRep.h"
#include "KROhkTestPoints.h"

using kro_fixtures::CapturedStreams;
using kro_fixtures::CatchError;

namespace {

// Records on a rep of the box's face x = 10: identical records (the offset
// within KROEpsg) are kept once; the table grows two records at a time; a
// record number outside 1..n is refused. The dump lists the records.
TEST(DirectionalSurfRep, BoundingEdgesAreRecordedOnce) {
  kro_fixtures::ThickRun run(kro_fixtures::Box);
  KROFace* face = run.FaceAt(0, 10.0);
  ASSERT_NE(face, nullptr);
  KROOffSurAtt* att = new KROOffSurAtt(&run.context, face->GetSurface());
  // Reps are listed by their attribute, as the attribute makes them.
  KROhkDirectionalSurfRep* rep = new KROhkDirectionalSurfRep(&run.context, att);
  att->AppendSurfRep(rep, 2.0);
  EXPECT_EQ(rep->GetStatus(), KROhkSurfRep::Waiting);
  EXPECT_EQ(KROhkDirectionalSurfRep::Cast(rep), rep);
  KROhkSurfRep* plain = new KROhkSurfRep(&run.context, att);
  att->AppendSurfRep(plain, 1.0);
  EXPECT_EQ(KROhkDirectionalSurfRep::Cast(plain), nullptr);
  std::vector<KROEdge*> edges;
  for (KROCell* c : kro_fixtures::CellsOf(run.body, 1)) edges.push_back(static_cast<KROEdge*>(c));
  ASSERT_GE(edges.size(), 2u);
  struct Row {
    KROEdge* edge;
    double offset;
    int16_t sides[2];
    int number;
    int count;
    int capacity;
  };
  const Row rows[] = {
      {edges[0], 2.0, {1, -1}, 1, 1, 2},
      {edges[0], 2.0 + 0.1 * KROEpsg, {1, -1}, 1, 1, 2},  // the same record
      {edges[0], 2.0, {-1, 1}, 2, 2, 2},                   // other sides
      {edges[0], 3.0, {1, -1}, 3, 3, 4},                   // another offset
      {edges[1], 2.0, {1, -1}, 4, 4, 4},                   // another edge
  };
  for (const Row& r : rows) {
    EXPECT_EQ(rep->AddBoundingEdge(r.edge, face, r.offset, r.sides[0], r.sides[1]), r.number);
    EXPECT_EQ(rep->GetNbEdgeInforms(), r.count);
    EXPECT_EQ(rep->GetEdgeInformCapacity(), r.capacity);
  }
  EXPECT_EQ(rep->FindBoundingEdge(edges[0], face, 3.0, 1, -1), 3);
  EXPECT_EQ(rep->FindBoundingEdge(edges[0], nullptr, 3.0, 1, -1), 0);
  KROEdge* e = nullptr;
  KROFace* f = nullptr;
  double offset = 0.0;
  int16_t a = 0, b = 0;
  rep->GetEdgeInform(2, e, f, offset, a, b);
  EXPECT_EQ(e, edges[0]);
  EXPECT_EQ(f, face);
  EXPECT_EQ(offset, 2.0);
  EXPECT_EQ(a, -1);
  EXPECT_EQ(b, 1);
  CapturedStreams quiet;
  for (int number : {0, 5})
    EXPECT_EQ(CatchError([&] { rep->GetEdgeInform(number, e, f, offset, a, b); }).key, "TopOpIntShell") << number;
  quiet.End();
  const std::string dump = kro_fixtures::DumpOf(*rep);
  EXPECT_NE(dump.find("   SurfRep de Type KROhkDirectionalSurfRep\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("     _TabEdgeInform[3]:\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find(" ; OffsetValue   = 3\n"), std::string::npos) << dump;
}

// The sides an edge rep takes: a plain rep gives none; a directional rep
// leaves sides that are all known alone, and needs an edge rep to look
// for the record otherwise.
TEST(DirectionalSurfRep, EdgeRepSidesOnlyWhereUnknown) {
  kro_fixtures::ThickRun run(kro_fixtures::Box);
  KROFace* face = run.FaceAt(0, 10.0);
  KROOffSurAtt* att = new KROOffSurAtt(&run.context, face->GetSurface());
  KROhkSurfRep* plain = new KROhkSurfRep(&run.context, att);
  att->AppendSurfRep(plain, 1.0);
  KROhkDirectionalSurfRep* rep = new KROhkDirectionalSurfRep(&run.context, att);
  att->AppendSurfRep(rep, 2.0);
  KROEdge* edge = static_cast<KROEdge*>(kro_fixtures::CellsOf(run.body, 1).front());
  rep->AddBoundingEdge(edge, face, 2.0, 1, -1);
  int16_t side = 2, neighbourSide = 2;
  KROEdge* input = nullptr;
  plain->UpdateEdgeRepSides(nullptr, rep, side, input, neighbourSide);
  EXPECT_EQ(side, 2);
  EXPECT_EQ(input, nullptr);
  EXPECT_EQ(neighbourSide, 2);
  side = -1;
  neighbourSide = 1;
  input = edge;
  rep->UpdateEdgeRepSides(nullptr, plain, side, input, neighbourSide);
  EXPECT_EQ(side, -1);
  EXPECT_EQ(input, edge);
  EXPECT_EQ(neighbourSide, 1);
  side = 2;
  CapturedStreams quiet;
  EXPECT_EQ(CatchError([&] { rep->UpdateEdgeRepSides(nullptr, plain, side, input, neighbourSide); }).key,
            "TopOpIntShell");
  EXPECT_EQ(side, 2);
}

}  // namespace
