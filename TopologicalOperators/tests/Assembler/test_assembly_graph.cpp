// The assembly graph: nodes mirrored from input faces, vertex matching and
// merging, degenerate edges, edge merges that cut face boundaries, shell
// propagation, nodes kept readable until purged; and the sewing passes of
// the shell assembly on the graph, with the result they write.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "KROBody.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROHybCell.h"
#include "KROHybOperator.h"
#include "KROHybPartition.h"
#include "KROHybShellGraph.h"
#include "KROHybridFixtures.h"
#include "KROMathPoint.h"
#include "KROPLXJournalItem.h"
#include "KROPLXJournalList.h"
#include "KROPrimitiveFixtures.h"
#include "KROShell.h"
#include "KROTopCheckJournal.h"

using namespace kro_fixtures;
using P = KROMathPoint;

namespace {

// The owner of a graph: tolerance, factory, journal and working body.
class GraphOwner : public KROHybOperator {
 public:
  GraphOwner(KROGeoFactory* f, double tolerance) : _f(f), _tolerance(tolerance), _working(f->CreateBody()) {}
  ~GraphOwner() override {
    for (KROHybFace* face : faces) face->Delete();
    KROHybCell::Purge(this);
  }
  void Run() override {}
  KROBody* GetResult() override { return nullptr; }
  short GetFreezeMode() const override { return 0; }
  void SetFreezeMode(short) override {}
  void SetTolerance(double t) override { _tolerance = t; }
  double GetTolerance() const override { return _tolerance; }
  KROGeoFactory* GetFactory() const override { return _f; }
  KROPLXJournalList* GetReport() const override { return _journal.get(); }
  void SetSoftwareConfiguration(KROSoftwareConfiguration*) override {}
  KROSoftwareConfiguration* GetSoftwareConfiguration() const override { return nullptr; }
  KROBody* GetWorkingBody() const override { return _working; }

  // A face node for the (single) face of a planar polygon body.
  KROHybFace* Face(const std::vector<P>& polygon) {
    KROFace* face = nullptr;
    hyb_test::PlanarPolygonBody(_f, polygon, &face);
    faces.push_back(new KROHybFace(*this, *face, 1));
    return faces.back();
  }
  // Every vertex node of the faces, merged pairwise when they match.
  void MergeVertices() {
    std::vector<KROHybVertex*> all;
    for (KROHybFace* f : faces)
      for (KROHybEdge* e = f->NextBoundingEdge(nullptr); e; e = f->NextBoundingEdge(e))
        for (KROHybVertex* v : {e->Vertex1(), e->Vertex2()})
          if (v && std::find(all.begin(), all.end(), v) == all.end()) all.push_back(v);
    for (KROHybVertex* v : all)
      for (KROHybVertex* w : all)
        if (v != w && !v->IsRemoved() && !w->IsRemoved()) v->Merge(w, 0);
  }

  std::unique_ptr<KROPLXJournalList> _journal = std::make_unique<KROPLXJournalList>();
  std::vector<KROHybFace*> faces;

 private:
  KROGeoFactory* _f;
  double _tolerance;
  KROBody* _working;
};

int MergedEdges(KROHybFace* f) {
  int n = 0;
  for (KROHybEdge* e = f->NextBoundingEdge(nullptr); e; e = f->NextBoundingEdge(e))
    n += e->IsUnmerged() ? 0 : 1;
  return n;
}

}  // namespace

TEST(HybGraph, VertexMatchingByDistance) {
  FactoryScope f(0.001);
  GraphOwner owner(f, 0.001);
  struct Case {
    double gap;  // in tolerances
    short quick, match;
  } cases[] = {{0.5, 1, 1}, {1.5, 2, 0}, {9.0, 2, 0}, {10.5, 0, 0}};
  for (const Case& c : cases) {
    const double d = c.gap * 0.001;
    KROHybFace* a = owner.Face({P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 1, 0)});
    KROHybFace* b = owner.Face({P(1 + d, 0, 0), P(2, 0, 0), P(2, 1, 0), P(1 + d, 1, 0)});
    KROHybVertex* va = a->GetBoundingEdge(2)->Vertex1();  // (1,0,0)
    KROHybVertex* vb = b->GetBoundingEdge(1)->Vertex1();  // (1+d,0,0)
    EXPECT_EQ(va->QuickMatch(vb), c.quick) << c.gap;
    EXPECT_EQ(va->Match(vb), c.match) << c.gap;
  }
}

TEST(HybGraph, SharedEdgeDegenerateEdgeAndAttributes) {
  FactoryScope f(0.001);
  GraphOwner owner(f, 0.001);
  // A pentagon with one side shorter than the tolerance: counted, reported
  // absorbed and dropped; the face keeps four edges.
  KROHybFace* face = owner.Face({P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(1.0004, 1, 0), P(0, 1, 0)});
  EXPECT_EQ(face->GetNbDegenerateEdges(), 1);
  EXPECT_EQ(face->GetNbBoundingEdges(), 4);
  EXPECT_TRUE(face->IsTouched());
  ASSERT_EQ(owner.GetReport()->GetNbChildren(), 1);
  EXPECT_EQ(owner.GetReport()->GetChild(1)->CastToReportItem()->GetType(), 26);
  // Each node is found from its topological cell.
  KROHybEdge* e = face->GetBoundingEdge(1);
  EXPECT_EQ(KROHybEdge::GetHybEdge(e->GetCell()), e);
  // A touched face no longer mirrors its input face.
  EXPECT_EQ(KROHybFace::GetHybFace(face->GetOriginalCell()), nullptr);
  EXPECT_EQ(KROHybVertex::GetExistingVertex(static_cast<KROVertex*>(e->Vertex1()->GetCell())), e->Vertex1());
  // A square's edges bound one face each and share their vertices.
  KROHybFace* square = owner.Face({P(5, 0, 0), P(6, 0, 0), P(6, 1, 0), P(5, 1, 0)});
  EXPECT_EQ(square->GetNbBoundingEdges(), 4);
  EXPECT_EQ(square->IsUnlinked(), 1);
  EXPECT_EQ(square->GetBoundingEdge(1)->Vertex2(), square->GetBoundingEdge(2)->Vertex1());
  EXPECT_EQ(square->GetBoundingEdge(4)->Vertex2(), square->GetBoundingEdge(1)->Vertex1());
  EXPECT_EQ(KROHybFace::GetHybFace(square->GetOriginalCell()), square);
  EXPECT_NE(face->GetNumShell(), square->GetNumShell());
}

TEST(HybGraph, FacesSharingASideAreSewnThroughOneEdge) {
  FactoryScope f(0.001);
  struct Case {
    const char* what;
    std::vector<P> second;
    int secondEdges;   // bounding edges of the second face after the merge
    int firstEdges;    // of the first face
    short orientation; // of the second face in the common shell
  } cases[] = {
      // Right side of the unit square, run the other way: one edge.
      {"whole side", {P(1, 0, 0), P(2, 0, 0), P(2, 1, 0), P(1, 1, 0)}, 4, 4, 1},
      // Half of it: the merged half and a filler for the rest.
      {"half side", {P(1, 0, 0), P(2, 0, 0), P(2, 0.5, 0), P(1, 0.5, 0)}, 4, 5, 1},
      // Same side run the same way: the second face turns over.
      {"turned", {P(1, 0, 0), P(1, 1, 0), P(2, 1, 0), P(2, 0, 0)}, 4, 4, -1},
  };
  for (const Case& c : cases) {
    GraphOwner owner(f, 0.001);
    KROHybFace* a = owner.Face({P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 1, 0)});
    KROHybFace* b = owner.Face(c.second);
    owner.MergeVertices();
    ASSERT_EQ(a->Merge(*b), 1) << c.what;
    EXPECT_EQ(a->GetNbBoundingEdges(), c.firstEdges) << c.what;
    EXPECT_EQ(b->GetNbBoundingEdges(), c.secondEdges) << c.what;
    EXPECT_EQ(MergedEdges(a), 1) << c.what;
    EXPECT_EQ(MergedEdges(b), 1) << c.what;
    EXPECT_EQ(a->IsUnlinked(), 0) << c.what;
    EXPECT_EQ(a->GetNumShell(), b->GetNumShell()) << c.what;
    EXPECT_EQ(b->GetOrientation() * a->GetOrientation(), c.orientation) << c.what;
    // Each boundary still closes head to tail.
    for (KROHybFace* face : {a, b}) {
      for (int i = 1; i <= face->GetNbBoundingEdges(); ++i) {
        KROHybEdge* e = face->GetBoundingEdge(i);
        KROHybEdge* n = face->GetBoundingEdge(i % face->GetNbBoundingEdges() + 1);
        short s = 1, le = 1, ln = 1;
        face->GetEdgeSideAndOrientation(e, s, le);
        face->GetEdgeSideAndOrientation(n, s, ln);
        EXPECT_EQ(le == 1 ? e->Vertex2() : e->Vertex1(), ln == 1 ? n->Vertex1() : n->Vertex2())
            << c.what << " entry " << i;
      }
    }
    // The pair is never tried again.
    EXPECT_EQ(a->Merge(*b), 0) << c.what;
  }
}

TEST(HybGraph, FacesApartDoNotMerge) {
  FactoryScope f(0.001);
  GraphOwner owner(f, 0.001);
  KROHybFace* a = owner.Face({P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 1, 0)});
  KROHybFace* b = owner.Face({P(1.01, 0, 0), P(2, 0, 0), P(2, 1, 0), P(1.01, 1, 0)});
  owner.MergeVertices();
  EXPECT_EQ(a->QuickMerge(*b), 0);
  EXPECT_EQ(a->Merge(*b), 0);
  EXPECT_EQ(a->IsUnlinked(), 1);
  EXPECT_NE(a->GetNumShell(), b->GetNumShell());
}

TEST(HybGraph, RemovedNodesStayReadableUntilPurged) {
  FactoryScope f(0.001);
  GraphOwner owner(f, 0.001);
  KROHybFace* a = owner.Face({P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 1, 0)});
  KROHybVertex* v = a->GetBoundingEdge(1)->Vertex1();
  KROHybEdge* e = a->GetBoundingEdge(1);
  owner.faces.clear();
  a->Delete();
  // The face took its edges and their vertices out of the graph with it.
  EXPECT_EQ(a->IsRemoved(), 1);
  EXPECT_EQ(e->IsRemoved(), 1);
  EXPECT_EQ(v->IsRemoved(), 1);
  EXPECT_EQ(KROHybCell::GetNbRemoved(&owner), 1 + 4 + 4);
  KROHybCell::Purge(&owner);
  EXPECT_EQ(KROHybCell::GetNbRemoved(&owner), 0);
}

TEST(HybGraph, CellLists) {
  FactoryScope f(0.001);
  GraphOwner owner(f, 0.001);
  KROHybFace* a = owner.Face({P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 1, 0)});
  KROHybCells list;
  list.Append(a->GetBoundingEdge(1));
  list.Append(a->GetBoundingEdge(2));
  EXPECT_EQ(list.Next(nullptr), a->GetBoundingEdge(1));
  EXPECT_EQ(list.Next(a->GetBoundingEdge(1)), a->GetBoundingEdge(2));
  EXPECT_EQ(list.Next(a->GetBoundingEdge(2)), nullptr);
  EXPECT_EQ(list.Next(a->GetBoundingEdge(3)), nullptr);
  EXPECT_EQ(list.GetValue(3), nullptr);
  KROHybCells second;
  KROHybCellss lists;
  lists.Append(&list);
  lists.Append(&second);
  EXPECT_EQ(lists.Previous(nullptr), &second);
  EXPECT_EQ(lists.Previous(&second), &list);
  EXPECT_EQ(lists.Previous(&list), nullptr);
  EXPECT_EQ(lists.Next(nullptr), &list);
  EXPECT_EQ(lists.Next(&second), nullptr);
  // Iterators: in order up to the size seen; moved onto a node; brought
  // back before the first when their node leaves the list.
  KROHybEdgesIter it(list);
  EXPECT_EQ(it.Next(), a->GetBoundingEdge(1));
  EXPECT_EQ(it.Next(), a->GetBoundingEdge(2));
  EXPECT_EQ(it.Next(), nullptr);
  list.Append(a->GetBoundingEdge(3));
  it.Reset();
  EXPECT_EQ(it.Last(), a->GetBoundingEdge(3));
  it.SetTo(a->GetBoundingEdge(2));
  EXPECT_EQ(it.Next(), a->GetBoundingEdge(3));
  it.SetTo(a->GetBoundingEdge(2));
  list.RemoveValue(a->GetBoundingEdge(2));
  it.Update();
  EXPECT_EQ(it.Next(), a->GetBoundingEdge(1));
  EXPECT_EQ(KROHybCell::GetHybCell(a->Tag()), nullptr);
}

namespace {

KROFace* FaceOf(KROBody* body) { return static_cast<KROFace*>(body->GetDomain(1)->GetCell(1)); }

void Sew(KROHybShellGraph& graph) {
  graph.MergeVertices(true);
  graph.MakeObviousMerges();
  graph.LinkRemainingFaces();
  graph.MergeEdges();
  graph.MakeLoops();
}

// Distinct edges of the face nodes, and how many of them bound two faces.
void CountEdges(KROHybCells& faces, int& edges, int& shared) {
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
    int shells, edges, shared;
  } cases[] = {{0.0, 1, 12, 12}, {0.5, 1, 12, 12}, {20.0, 2, 16, 8}};
  for (const Case& c : cases) {
    FactoryScope f(t);
    GraphOwner owner(f, t);
    KROHybShellGraph graph(owner);
    for (KROBody* b : hyb_test::BoxFaceBodies(f, c.lift * t)) graph.AddFace(FaceOf(b), 1);
    Sew(graph);
    EXPECT_EQ(graph.GetNbShells(), c.shells) << "lift " << c.lift;
    int edges = 0, shared = 0;
    CountEdges(graph.GetFaces(), edges, shared);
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
  GraphOwner owner(f, t);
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
  EXPECT_EQ(edges, 10);
}

TEST(HybShellGraph, DegeneratedEdgesCollapseAndAreReported) {
  const double t = 0.001;
  FactoryScope f(t);
  GraphOwner owner(f, t);
  KROHybShellGraph graph(owner);
  KROFace* face = nullptr;
  hyb_test::PlanarPolygonBody(f, {P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 1, 0)}, &face);
  KROHybFace* node = graph.AddFace(face, 1);
  KROHybEdge* side = node->GetBoundingEdge(1);
  KROHybVertex* kept = side->Vertex1();
  graph.AddDegeneratedEdge(side);
  graph.DeleteDegeneratedEdges();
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
    int shells, faces, edges, vertices;
  } cases[] = {{0.0, 1, 6, 12, 8}, {0.5, 1, 6, 12, 8}, {20.0, 2, 6, 16, 12}};
  for (const Case& c : cases) {
    FactoryScope f(t);
    GraphOwner owner(f, t);
    std::vector<KROBody*> inputs = hyb_test::BoxFaceBodies(f, c.lift * t);
    KROBody* result = f.Get()->CreateBody();
    KROPLXJournalList journal;
    {
      KROHybShellGraph graph(owner);
      for (KROBody* b : inputs) graph.AddFace(FaceOf(b), 1);
      Sew(graph);
      std::vector<KROShell*> shells;
      graph.Write(result, &journal, shells, true);
      for (KROShell* s : shells) result->AddDomain(s);
    }
    EXPECT_EQ(result->GetNbDomains(), c.shells) << "lift " << c.lift;
    const TopologyCounts n = CountTopology(result);
    EXPECT_EQ(n.faces, c.faces) << "lift " << c.lift;
    EXPECT_EQ(n.edges, c.edges) << "lift " << c.lift;
    EXPECT_EQ(n.vertices, c.vertices) << "lift " << c.lift;
    ExpectValid(result);
    KROTopCheckJournal check(&journal, result);
    for (KROBody* b : inputs) check.AddInputBody(b, 1);
    EXPECT_NO_THROW(check.Check());
  }
}

TEST(HybPartition, PacksAndRings) {
  const double t = 0.01;
  const KROMathPoint low(-100, -100, -100), high(100, 100, 100);
  // A cloud smaller than the tolerance: the root stays a leaf, one pack.
  {
    KROHybPartition p({P(0, 0, 0), P(0.002, 0, 0), P(0, 0.003, 0.001)}, t, low, high);
    EXPECT_EQ(p.GetNbLeaves(), 1);
    ASSERT_EQ(p.Packs().size(), 1u);
    EXPECT_EQ(p.Packs()[0].size(), 3u);
  }
  // Two points 0.9 t apart on either side of the root's split plane: in
  // different leaves, both near the border, one pack; the far points and a
  // lone point make none.
  {
    KROHybPartition p({P(-0.45 * t, 0, 0), P(0.45 * t, 0, 0), P(-10, 5, 5), P(10, -5, -5)}, t, low, high);
    EXPECT_GT(p.GetNbLeaves(), 1);
    EXPECT_TRUE(p.IsNearBorder(0));
    EXPECT_TRUE(p.IsNearBorder(1));
    const std::vector<std::vector<int>> packs = p.Packs();
    ASSERT_EQ(packs.size(), 1u);
    std::vector<int> pack = packs[0];
    std::sort(pack.begin(), pack.end());
    EXPECT_EQ(pack, (std::vector<int>{0, 1}));
    KROHybPartition lone({P(1, 2, 3)}, t, low, high);
    EXPECT_TRUE(lone.Packs().empty());
  }
  // Points spread along x only: the z split (the last flat axis) moves a
  // third of the way to the box's low end, the y split stays at the centre.
  {
    KROHybPartition p({P(0, 1, 2), P(4, 1, 2), P(10, 1, 2)}, t, low, high);
    const double* q = p.GetRootSplit();
    EXPECT_DOUBLE_EQ(q[0], 5.0);
    EXPECT_DOUBLE_EQ(q[1], 1.0);
    EXPECT_DOUBLE_EQ(q[2], (-100.0 + 2.0 * 2.0) / 3.0);
  }
  // The corners of a cube fall in the eight children of the root: ring 1
  // of a corner is every corner, itself included.
  {
    std::vector<KROMathPoint> corners;
    for (int n = 0; n < 8; ++n) corners.push_back(P(n & 1, (n >> 1) & 1, (n >> 2) & 1));
    KROHybPartition p(corners, t, P(0, 0, 0), P(1, 1, 1));
    EXPECT_EQ(p.GetNbLeaves(), 8);
    EXPECT_EQ(p.Ring(3, 1).size(), 8u);
    EXPECT_TRUE(p.Ring(3, 2).empty());
    EXPECT_TRUE(p.Packs().empty());
  }
}
