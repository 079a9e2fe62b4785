// The sewing passes of the shell assembly on the graph of face nodes.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "KROBody.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROHybOperator.h"
#include "KROHybShellGraph.h"
#include "KROHybridFixtures.h"
#include "KROPLXJournalList.h"
#include "KROPrimitiveFixtures.h"
#include "KROShell.h"
#include "KROTopCheckJournal.h"

using namespace kro_fixtures;
using P = KROMathPoint;

namespace {

// A minimal operator that supplies the graph with a factory, a tolerance, a working body and a
// report. Nothing is ever run through it: Run is empty and GetResult gives null, so the tests
// drive the graph directly. The factory is only pointed to and must outlive the Owner.
class Owner : public KROHybOperator {
 public:
  Owner(KROGeoFactory* f, double t) : _f(f), _t(t), _working(f->CreateBody()) {}
  void Run() override {}
  KROBody* GetResult() override { return nullptr; }
  short GetFreezeMode() const override { return 0; }
  void SetFreezeMode(short) override {}
  void SetTolerance(double t) override { _t = t; }
  double GetTolerance() const override { return _t; }
  KROGeoFactory* GetFactory() const override { return _f; }
  // The journal is held by value, so the pointer handed out is good only as long as the Owner
  // lives. The cast is needed because the method is const while callers get a journal they can
  // write to.
  KROPLXJournalList* GetReport() const override { return const_cast<KROPLXJournalList*>(&_journal); }
  void SetSoftwareConfiguration(KROSoftwareConfiguration*) override {}
  KROSoftwareConfiguration* GetSoftwareConfiguration() const override { return nullptr; }
  KROBody* GetWorkingBody() const override { return _working; }

 private:
  KROGeoFactory* _f;
  double _t;
  KROBody* _working;
  KROPLXJournalList _journal;
};

// Takes the first cell of the first domain, both counted from 1, without checking that they exist;
// it suits bodies that hold a single face in a single shell.
KROFace* FaceOf(KROBody* body) { return static_cast<KROFace*>(body->GetDomain(1)->GetCell(1)); }

// Runs the sewing passes in one fixed order for all tests. Every face must have been added to the
// graph before this call.
void Sew(KROHybShellGraph& graph) {
  graph.MergeVertices(true);
  graph.MakeObviousMerges();
  graph.LinkRemainingFaces();
  graph.MergeEdges();
  graph.MakeLoops();
}

// Distinct edges of the face nodes, and how many of them bound two faces.
void CountEdges(KROHybCells& faces, int& edges, int& shared) {
  // An edge between two faces is reached once from each of them; the set keeps it from being
  // counted twice.
  std::set<KROHybEdge*> all;
  for (int i = 1; i <= faces.Size(); ++i) {
    KROHybFace* f = static_cast<KROHybFace*>(faces[i]);
    for (KROHybEdge* e = f->NextBoundingEdge(nullptr); e; e = f->NextBoundingEdge(e)) all.insert(e);
  }
  edges = static_cast<int>(all.size());
  shared = 0;
  for (KROHybEdge* e : all) shared += e->GetNbBoundedFaces() == 2 ? 1 : 0;
}

}  // namespace

TEST(HybShellGraph, BoxFacesSewnIntoOneShell) {
  const double t = 0.001;
  struct Case {
    double lift;  // of the top face, in tolerances
    // Six faces with four sides make 24 uses. Fully sewn, they pair up into 12 edges, all shared.
    // With the top 20 tolerances away, the other five faces have 20 uses, of which 8 edges are
    // shared and 4 are free, and the top adds 4 of its own: 16 edges, 8 shared.
    int shells, edges, shared;
  } cases[] = {{0.0, 1, 12, 12}, {0.5, 1, 12, 12}, {20.0, 2, 16, 8}};
  for (const Case& c : cases) {
    FactoryScope f(t);
    Owner owner(f, t);
    KROHybShellGraph graph(owner);
    for (KROBody* b : hyb_test::BoxFaceBodies(f, c.lift * t)) graph.AddFace(FaceOf(b), 1);
    Sew(graph);
    EXPECT_EQ(graph.GetNbShells(), c.shells) << "lift " << c.lift;
    int edges = 0, shared = 0;
    CountEdges(graph.GetFaces(), edges, shared);
    // The list can be null when every face was linked. In the lifted case it holds just the top
    // face, which is why its size equals the number of shells less one; its edges must be added to
    // reach 16.
    if (graph.GetUnlinkedFaces()) {
      EXPECT_EQ(graph.GetUnlinkedFaces()->Size(), c.shells - 1) << "lift " << c.lift;
      int more = 0, none = 0;
      CountEdges(*graph.GetUnlinkedFaces(), more, none);
      edges += more;
    }
    EXPECT_EQ(edges, c.edges) << "lift " << c.lift;
    EXPECT_EQ(shared, c.shared) << "lift " << c.lift;
  }
}

TEST(HybShellGraph, BorderSplitDifferentlyIsSewn) {
  // One square against two half squares: the common side is one edge on
  // the left and two on the right.
  const double t = 0.001;
  FactoryScope f(t);
  Owner owner(f, t);
  KROHybShellGraph graph(owner);
  for (const std::vector<P>& q : {std::vector<P>{P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 1, 0)},
                                  std::vector<P>{P(1, 0, 0), P(2, 0, 0), P(2, 0.5, 0), P(1, 0.5, 0)},
                                  std::vector<P>{P(1, 0.5, 0), P(2, 0.5, 0), P(2, 1, 0), P(1, 1, 0)}}) {
    KROFace* face = nullptr;
    hyb_test::PlanarPolygonBody(f, q, &face);
    graph.AddFace(face, 1);
  }
  Sew(graph);
  EXPECT_EQ(graph.GetNbShells(), 1);
  int edges = 0, shared = 0;
  CountEdges(graph.GetFaces(), edges, shared);
  EXPECT_EQ(shared, 3);  // two halves of the common side, and the middle
  // Once cut at (1, 0.5), the left square has 5 sides and each half has 4. That is 13 uses, less
  // the 3 shared edges counted twice, which gives 10.
  EXPECT_EQ(edges, 10);
}

TEST(HybShellGraph, DegeneratedEdgesCollapseAndAreReported) {
  const double t = 0.001;
  FactoryScope f(t);
  Owner owner(f, t);
  KROHybShellGraph graph(owner);
  KROFace* face = nullptr;
  hyb_test::PlanarPolygonBody(f, {P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 1, 0)}, &face);
  KROHybFace* node = graph.AddFace(face, 1);
  // This side is 1 long, a thousand tolerances, so it collapses because it is put on the list and
  // not because of its length.
  KROHybEdge* side = node->GetBoundingEdge(1);
  KROHybVertex* kept = side->Vertex1();
  graph.AddDegeneratedEdge(side);
  graph.DeleteDegeneratedEdges();
  // The node can still be queried after its removal, so the pointers taken before the collapse
  // remain usable here.
  EXPECT_EQ(side->IsRemoved(), 1);
  EXPECT_EQ(node->GetNbBoundingEdges(), 3);
  EXPECT_EQ(kept->IsRemoved(), 0);
  EXPECT_EQ(owner.GetReport()->GetNbChildren(), 2);  // the edge, twice: asked and collapsed
  graph.DeleteDegeneratedEdges();                     // the list is gone: nothing more
  EXPECT_EQ(owner.GetReport()->GetNbChildren(), 2);
}

TEST(HybShellGraph, WrittenBoxIsOneValidShellWithACheckedJournal) {
  const double t = 0.001;
  struct Case {
    double lift;
    // In the lifted case the top keeps its own 4 edges and 4 vertices, hence 12 + 4 edges and 8 +
    // 4 vertices, while the faces stay 6.
    int shells, faces, edges, vertices;
  } cases[] = {{0.0, 1, 6, 12, 8}, {0.5, 1, 6, 12, 8}, {20.0, 2, 6, 16, 12}};
  for (const Case& c : cases) {
    FactoryScope f(t);
    Owner owner(f, t);
    std::vector<KROBody*> inputs = hyb_test::BoxFaceBodies(f, c.lift * t);
    KROBody* result = f.Get()->CreateBody();
    KROPLXJournalList journal;
    {
      // The graph lives only in this block, so the checks below see a result that has to stand
      // without it.
      KROHybShellGraph graph(owner);
      for (KROBody* b : inputs) graph.AddFace(FaceOf(b), 1);
      Sew(graph);
      std::vector<KROShell*> shells;
      graph.Write(result, &journal, shells);
      // Write hands the shells back through the vector, and they are attached to the body here,
      // before its domains and cells are counted.
      for (KROShell* s : shells) result->AddDomain(s);
    }
    EXPECT_EQ(result->GetNbDomains(), c.shells) << "lift " << c.lift;
    const TopologyCounts n = CountTopology(result);
    EXPECT_EQ(n.faces, c.faces) << "lift " << c.lift;
    EXPECT_EQ(n.edges, c.edges) << "lift " << c.lift;
    EXPECT_EQ(n.vertices, c.vertices) << "lift " << c.lift;
    ExpectValid(result);
    KROTopCheckJournal check(&journal, result);
    // Each input body is registered before Check, which compares the journal with the inputs as
    // well as with the result.
    for (KROBody* b : inputs) check.AddInputBody(b, 1);
    EXPECT_NO_THROW(check.Check());
  }
}
