// Naming of the result cells: registration of the naming classes, the walk
// of the report journal, subdivision neighbours and adjacency names.
#include "KROOperatorTestSupport.h"

#include <vector>

#include "KROPLXJournalObj.h"
#include "KROPLXJournalTop.h"
#include "KROCubeFixture.h"

namespace {

// Checks the names given to the cells of an operator's result. Most tests build a body and let
// RunNamed run a probe operator whose report tells which cells were created, subdivided and so on;
// GetJournalObj then reads the names back from the cells. Reported faces are named first, and
// edges are then named by the faces they join, so what is reported about faces decides which edges
// can have a name. The remaining tests use the naming classes directly through CreateInstance.
class NamingTest : public OperatorTest {
 protected:
  // Runs an operator named `id` of the given type inside a log-book item,
  // with the log book keyed; the operator reports what `report` writes.
  void RunNamed(int32_t type, KROBody* result, std::function<void(KROPLXJournalList*)> report,
                const char* id = "Oper_1", KROBody* booleanResult = nullptr) {
    KROPLXLogBook::JournalKey = 1;
    // The operator must be set up completely and run while the item is open; names are read only
    // after RunNamed has closed it.
    OpenItem();
    ProbeOperator op(factory, nullptr);
    // A null id leaves the operator without identifier, which is the case where nothing may be
    // named.
    if (id) op.SetOperatorId(id);
    op.type = type;
    op.result = result;
    op.report = std::move(report);
    op.SetBooleanResult(booleanResult);
    op.Run();
    KROPLXLogBook::CloseItem();
  }
  static std::vector<const KROPLXJournalObj*> From(const KROGeometry* cell) {
    std::vector<const KROPLXJournalObj*> v;
    const KROPLXJournalObj* n = GetJournalObj(cell);
    if (!n) return v;
    // The list counts from 1 and the vector from 0. An unnamed cell and a name without origins
    // both give an empty vector, so callers also check Kind where the difference matters.
    for (int i = 1; i <= n->GetFromList().Size(); ++i) v.push_back(n->GetFromList()[i]);
    return v;
  }
  static int Kind(const KROGeometry* cell) {
    const KROPLXJournalObj* n = GetJournalObj(cell);
    // 0 stands for a cell without a name.
    return n ? n->GetKind() : 0;
  }
  // Faces whose creation the operator reports.
  static std::function<void(KROPLXJournalList*)> Creations(std::vector<KROGeometry*> cells) {
    // The cells are captured by value, because the vector passed in is gone by the time the
    // operator calls the report.
    return [cells](KROPLXJournalList* j) {
      for (KROGeometry* c : cells) j->ReportCreation(c);
    };
  }
  static std::vector<KROGeometry*> Faces(const kro_fixtures::Cube& c) {
    return std::vector<KROGeometry*>(c.faces, c.faces + 6);
  }
};

struct NamingClass {
  int code;
  const char* type;
};
// The gaps at 5, 6 and 16 are real: the test below expects those codes to have no class.
const NamingClass kClasses[] = {{0, "PRISM"},     {1, "REVOL"},  {2, "DRAFT"},     {3, "FILLET"}, {4, "BOOLEAN"},
                                {7, "SWEEP"},     {8, "TRANSFO"}, {9, "SHELL"},    {10, "SPLIT"}, {11, "CHAMFER"},
                                {12, "THICKNESS"}, {13, "ISB"},   {14, "ICB"},     {15, "SHBOD"}, {17, "FACE"},
                                {18, "EDGE"},     {19, "SKIN"}};

TEST_F(NamingTest, EveryClassIsRegisteredUnderItsCode) {
  for (const NamingClass& c : kClasses) {
    KROPLXJournalOperator* n = KROPLXJournalOperator::CreateInstance("Op_3", c.code, 0);
    ASSERT_NE(n, nullptr) << c.code;
    EXPECT_STREQ(n->GetTYPE(), c.type);
    EXPECT_EQ(n->GetType(), c.code);
    EXPECT_STREQ(n->GetName(), "Op_3");
    EXPECT_NE(dynamic_cast<KROPLXJournalTop*>(n), nullptr);
    // Compares two truths, so it fails both when EDGE or SKIN is not of this type and when another
    // class is.
    EXPECT_EQ(dynamic_cast<KROPLXJournalGeoToTop*>(n) != nullptr, c.code == 18 || c.code == 19) << c.code;
    EXPECT_EQ(KROPLXJournalOperator::CreateInstance(nullptr, c.code, 0), nullptr);
    delete n;
  }
  // Covers the gaps, the first code past the table and a negative one.
  for (int code : {5, 6, 16, 20, -1}) EXPECT_EQ(KROPLXJournalOperator::CreateInstance("Op", code, 0), nullptr);
}

TEST_F(NamingTest, ObjectNamesCountEveryInstanceOfTheirClass) {
  // The count is shared by the whole process, so the test works with differences from its present
  // value rather than fixed numbers.
  const int before = KROPLXJournalSkin::CptInstance;
  EXPECT_GE(before, 1);  // the prototype made at load
  KROPLXJournalSkin made(static_cast<KROBaseUnknown*>(nullptr));
  EXPECT_EQ(std::string(made.GetName()), "SKIN" + std::to_string(before));
  KROPLXJournalOperator* byName = KROPLXJournalSkin::CreateInstance("Skin_9", 19);
  // An instance made with a name of its own counts as well. With a count of 1 at the start, made
  // is SKIN1 and Skin_9 brings the count to 3.
  EXPECT_EQ(KROPLXJournalSkin::CptInstance, before + 2);
  // A code of another class is refused and must not raise the count, which the last check would
  // show.
  EXPECT_EQ(KROPLXJournalSkin::CreateInstance("Skin_9", 18), nullptr);
  delete byName;
  KROPLXJournalSkin next(static_cast<KROBaseUnknown*>(nullptr));
  // Deleting an instance does not lower the count, so no number is given twice: in the example
  // this one is SKIN3.
  EXPECT_EQ(std::string(next.GetName()), "SKIN" + std::to_string(before + 2));
}

TEST_F(NamingTest, CreatedFacesAreNamedAndEdgesNamedByAdjacency) {
  kro_fixtures::Cube c = kro_fixtures::BuildCube(factory);
  // Only faces are reported; whatever name an edge has must come from its two faces.
  RunNamed(KROOperEdge, c.body, Creations(Faces(c)), "EdgeOp_4");
  for (KROFace* f : c.faces) {
    ASSERT_EQ(Kind(f), KROPLXJournalObj::CREATION);
    EXPECT_STREQ(GetJournalObj(f)->GetText(), "EdgeOp_4");
    EXPECT_TRUE(From(f).empty());
  }
  const kro_fixtures::CubeTable& t = kro_fixtures::GetCubeTable();
  for (int e = 0; e < 12; ++e) {
    ASSERT_EQ(Kind(c.edges[e]), KROPLXJournalObj::ADJACENCE) << e;
    EXPECT_STREQ(GetJournalObj(c.edges[e])->GetText(), "EdgeOp_4");
    // The two faces' names, in the body's order of faces.
    const int a = std::min(t.edgeFaces[e][0], t.edgeFaces[e][1]), b = std::max(t.edgeFaces[e][0], t.edgeFaces[e][1]);
    const std::vector<const KROPLXJournalObj*> from = From(c.edges[e]);
    ASSERT_EQ(from.size(), 2u) << e;
    // Compared by content, since the edge's name need not point to the very object the face
    // carries.
    EXPECT_EQ(KROPLXJournalObj::Compare(from[0], GetJournalObj(c.faces[a])), 0) << e;
    EXPECT_EQ(KROPLXJournalObj::Compare(from[1], GetJournalObj(c.faces[b])), 0) << e;
  }
  for (KROVertex* v : c.vertices) EXPECT_EQ(GetJournalObj(v), nullptr);
}

TEST_F(NamingTest, NothingIsNamedWithoutIdentifierOrResult) {
  kro_fixtures::Cube c = kro_fixtures::BuildCube(factory);
  RunNamed(KROOperEdge, c.body, Creations(Faces(c)), nullptr);
  RunNamed(KROOperEdge, nullptr, Creations(Faces(c)), "Op_2");
  RunNamed(16, c.body, Creations(Faces(c)), "Op_3");  // a code without naming class
  // The three runs share one cube and none may leave a name, so checking once at the end covers
  // them all.
  for (KROFace* f : c.faces) EXPECT_EQ(GetJournalObj(f), nullptr);
  for (KROEdge* e : c.edges) EXPECT_EQ(GetJournalObj(e), nullptr);
}

// Topology only: faces with loops of edges and no geometry.
struct Sheet {
  KROBody* body;
  std::vector<KROFace*> faces;
  std::vector<KROEdge*> edges;
};
// Each entry of loops gives the edge numbers around one face, and a number used by several faces
// makes them neighbours. All sides are 1 and no vertices are made, as only the sharing of edges
// matters here.
Sheet BuildSheet(KROGeoFactory* factory, int nEdges, const std::vector<std::vector<int>>& loops) {
  Sheet s;
  s.body = factory->CreateBody();
  KRODomain* shell = s.body->CreateDomain(2, 3, 3);
  for (int i = 0; i < nEdges; ++i) s.edges.push_back(s.body->CreateEdge());
  for (const std::vector<int>& l : loops) {
    KROFace* f = s.body->CreateFace();
    KRODomain* loop = s.body->CreateLoop(1);
    f->AddDomain(loop);
    for (int e : l) f->AddBoundingCell(s.edges[static_cast<size_t>(e)], 1, loop, nullptr);
    shell->AddCell(f, 1);
    s.faces.push_back(f);
  }
  s.body->AddDomain(shell);
  return s;
}

TEST_F(NamingTest, AdjacencyNeedsOneSharedEdgeBetweenTwoFacesOrMore) {
  // F0 (e0 e1 e2) and F1 (e0 e1) share two edges; F2 (e2 e3) shares only e2
  // with F0; F3 (e4 e5), F4 (e5 e6) and F5 (e5 e7) share only e5.
  Sheet s = BuildSheet(factory, 8, {{0, 1, 2}, {0, 1}, {2, 3}, {4, 5}, {5, 6}, {5, 7}});
  // F2 and F4 are not reported, so they have no name.
  RunNamed(KROOperSkin, s.body, Creations({s.faces[0], s.faces[1], s.faces[3], s.faces[5]}));
  // A name made from F0 and F1 would fit e0 and e1 alike, so neither gets one.
  EXPECT_EQ(GetJournalObj(s.edges[0]), nullptr);  // two candidates
  EXPECT_EQ(GetJournalObj(s.edges[1]), nullptr);
  EXPECT_EQ(GetJournalObj(s.edges[3]), nullptr);  // one face only
  EXPECT_EQ(GetJournalObj(s.edges[4]), nullptr);
  ASSERT_EQ(Kind(s.edges[2]), KROPLXJournalObj::ADJACENCE);
  // F2 takes part in the adjacency but adds nothing to the name, being unnamed.
  ASSERT_EQ(From(s.edges[2]).size(), 1u);  // only F0 has a name
  EXPECT_EQ(KROPLXJournalObj::Compare(From(s.edges[2])[0], GetJournalObj(s.faces[0])), 0);
  ASSERT_EQ(Kind(s.edges[5]), KROPLXJournalObj::ADJACENCE);  // three faces sharing one edge
  // F4 is left out for the same reason, leaving F3 and F5 in the order of the faces.
  ASSERT_EQ(From(s.edges[5]).size(), 2u);
  EXPECT_EQ(KROPLXJournalObj::Compare(From(s.edges[5])[0], GetJournalObj(s.faces[3])), 0);
  EXPECT_EQ(KROPLXJournalObj::Compare(From(s.edges[5])[1], GetJournalObj(s.faces[5])), 0);
}

TEST_F(NamingTest, ThreeFacesSharingTwoEdgesLeaveBothUnnamed) {
  // Edges 0 and 1 both join the same three faces, so the three names together still could not tell
  // them apart; edge 2 lies on one face only.
  Sheet s = BuildSheet(factory, 3, {{0, 1}, {0, 1, 2}, {0, 1}});
  RunNamed(KROOperFace, s.body, Creations({s.faces[0], s.faces[1], s.faces[2]}));
  EXPECT_EQ(GetJournalObj(s.edges[0]), nullptr);
  EXPECT_EQ(GetJournalObj(s.edges[1]), nullptr);
}

// What the walk of a journal holding one item of each kind answers, per
// class (the value of AssignJournalObj on the operator).
TEST_F(NamingTest, WalkAnswersByClassAndItemKind) {
  // answers[k] in a row belongs to kinds[k]. In the row of code 4, for example, a creation (21)
  // and a kept cell (27) answer 1 and the other four kinds answer 0.
  const int kinds[] = {21, 23, 24, 25, 26, 27};
  struct Row {
    int code;
    int answers[6];
  };
  const Row rows[] = {
      {3, {0, 0, 0, 0, 0, 1}},  {11, {0, 0, 0, 0, 0, 1}}, {9, {0, 0, 0, 0, 0, 1}},  {15, {0, 0, 0, 0, 0, 1}},
      {10, {0, 0, 0, 0, 0, 1}}, {12, {0, 0, 0, 0, 0, 1}}, {4, {1, 0, 0, 0, 0, 1}},  {14, {0, 0, 0, 1, 1, 1}},
      {1, {0, 1, 1, 1, 1, 1}},  {7, {0, 1, 1, 1, 1, 1}},  {13, {0, 1, 1, 1, 1, 1}}, {8, {1, 0, 1, 1, 1, 1}},
      {2, {0, 0, 0, 0, 0, 0}},  {18, {0, 0, 0, 0, 0, 0}}, {17, {0, 0, 0, 0, 0, 0}}, {19, {0, 0, 0, 0, 0, 0}},
      {0, {0, 0, 0, 0, 0, 0}},
  };
  KROBody* body = factory->CreateBody();
  for (const Row& row : rows) {
    for (int k = 0; k < 6; ++k) {
      // New faces for every case, so that no name set by an earlier walk can change the answer.
      KROGeometry* a = body->CreateFace();
      KROGeometry* b = body->CreateFace();
      KROGeometry* c = body->CreateFace();
      KROListPtrKROGeometry la, lb, lc, lab, lbc;
      la.Append(a);
      lb.Append(b);
      lc.Append(c);
      lab.Append(a);
      lab.Append(b);
      lbc.Append(b);
      lbc.Append(c);
      KROPLXJournalList journal;
      switch (kinds[k]) {
        case 21: journal.ReportCreation(a); break;
        case 23: journal.Report(23, la, lb); break;
        // Kind 24 goes from one cell to two, and kind 25 below from two cells to one.
        case 24: journal.Report(24, la, lbc); break;
        case 25: journal.Report(25, lab, lc); break;
        case 26: journal.ReportDeletion(a); break;
        case 27: journal.ReportKeep(a); break;
      }
      // The operator is given the journal's address, so the journal is declared first and is
      // destroyed after it.
      ProbeOperator op(factory, &journal);
      // The walk is called directly here, without Run, so the result has to be set by hand.
      op.SetResult(body);
      KROPLXJournalOperator* naming = KROPLXJournalOperator::CreateInstance("Walk", row.code, 0);
      ASSERT_NE(naming, nullptr);
      EXPECT_EQ(naming->AssignJournalObj(&op), row.answers[k]) << "code " << row.code << " kind " << kinds[k];
      EXPECT_EQ(naming->AssignJournalObj(nullptr), -1);
      delete naming;
    }
  }
}

TEST_F(NamingTest, BooleanStopsAtAnItemItCannotName) {
  kro_fixtures::Cube c = kro_fixtures::BuildCube(factory);
  // The boolean class answers 1 to a creation in the table above; here the faces stay unnamed and
  // the edges get no adjacency names either.
  RunNamed(KROOperBoolean, c.body, Creations(Faces(c)));
  for (KROEdge* e : c.edges) EXPECT_EQ(GetJournalObj(e), nullptr);
  for (KROFace* f : c.faces) EXPECT_EQ(GetJournalObj(f), nullptr);  // creations are not its items

  kro_fixtures::Cube d = kro_fixtures::BuildCube(factory);
  // The same report under the fillet class, which answers 0 to creations, does name the edges. The
  // difference therefore lies in the class and not in the body.
  RunNamed(KROOperFillet, d.body, Creations(Faces(d)));
  for (KROEdge* e : d.edges) EXPECT_EQ(Kind(e), KROPLXJournalObj::ADJACENCE);
}

TEST_F(NamingTest, PiecesOfASubdivisionAreToldApartByTheirNeighbours) {
  for (int32_t code : {KROOperBoolean, KROOperThickness}) {
    kro_fixtures::Cube c = kro_fixtures::BuildCube(factory);
    KROBody* other = factory->CreateBody();
    // The divided face belongs to another body and has no name beforehand; it must have one after
    // the run, as the first origin of each piece.
    KROGeometry* old = other->CreateFace();
    RunNamed(code, c.body, [&](KROPLXJournalList* j) {
      KROListPtrKROGeometry from, pieces;
      from.Append(old);
      pieces.Append(c.faces[0]);
      pieces.Append(c.faces[1]);
      j->Report(24, from, pieces);
    });
    // The first piece's boundary runs along edges E4, E3, E2 and E1 of the
    // box: E1 lies on the sister piece, the others on faces 2, 4 and 3.
    const std::vector<const KROPLXJournalObj*> from = From(c.faces[0]);
    ASSERT_EQ(Kind(c.faces[0]), KROPLXJournalObj::SUBDIVISION) << code;
    // One origin for the divided face and three for the neighbours; the sister piece is not
    // counted.
    ASSERT_EQ(from.size(), 4u) << code;
    EXPECT_EQ(KROPLXJournalObj::Compare(from[0], GetJournalObj(old)), 0);
    // Neighbours follow the order of the piece's boundary (faces 2, 4, 3), not their order in the
    // body, and are the very objects the faces carry.
    EXPECT_EQ(from[1], GetJournalObj(c.faces[2]));
    EXPECT_EQ(from[2], GetJournalObj(c.faces[4]));
    EXPECT_EQ(from[3], GetJournalObj(c.faces[3]));
    // The neighbours were not reported, so they receive primitive names for the pieces to refer
    // to.
    EXPECT_EQ(GetJournalObj(c.faces[2])->GetKind(), KROPLXJournalObj::PRIMITIVE);
    // The two pieces now differ by their neighbours.
    EXPECT_NE(KROPLXJournalObj::Compare(GetJournalObj(c.faces[0]), GetJournalObj(c.faces[1])), 0);
    // Adjacency names follow for the edges.
    EXPECT_EQ(Kind(c.edges[0]), KROPLXJournalObj::ADJACENCE);
  }
}

TEST_F(NamingTest, PrismNamesTheCellsOfItsBooleanResultToo) {
  kro_fixtures::Cube shape = kro_fixtures::BuildCube(factory);
  // This cube lies from x = 5 to x = 6, away from the first one, and shares no cell with it. Its
  // edges can only be named because its body is given as the boolean result.
  kro_fixtures::Cube fused = kro_fixtures::BuildCube(factory, KROMathPoint(5, 0, 0), KROMathPoint(6, 0, 0),
                                                     KROMathPoint(5, 1, 0), KROMathPoint(5, 0, 1));
  std::vector<KROGeometry*> all = Faces(shape);
  for (KROFace* f : fused.faces) all.push_back(f);
  RunNamed(KROOperPrism, shape.body, Creations(all), "Prism_1", fused.body);
  for (int e = 0; e < 12; ++e) {
    EXPECT_EQ(Kind(shape.edges[e]), KROPLXJournalObj::ADJACENCE);
    EXPECT_EQ(Kind(fused.edges[e]), KROPLXJournalObj::ADJACENCE);
  }

  // Without a boolean result only the main result's edges are named.
  kro_fixtures::Cube alone = kro_fixtures::BuildCube(factory);
  kro_fixtures::Cube spare = kro_fixtures::BuildCube(factory);
  std::vector<KROGeometry*> both = Faces(alone);
  for (KROFace* f : spare.faces) both.push_back(f);
  RunNamed(KROOperPrism, alone.body, Creations(both), "Prism_2");
  EXPECT_EQ(Kind(alone.edges[0]), KROPLXJournalObj::ADJACENCE);
  // The faces of spare were reported like those of alone, but its body was not given to the
  // operator, so its edges are not visited.
  EXPECT_EQ(GetJournalObj(spare.edges[0]), nullptr);
}

}  // namespace
