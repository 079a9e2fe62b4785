/*
 * Holds the faces to assemble as a graph of face, edge and vertex nodes, joins what coincides, and
 * writes the result as shells of a body. AddFace fills the graph; the merging methods then work on
 * vertices, on edge pairs and on chains of unmerged edges. FindMergingEdge walks such chains
 * through _startEdge and _stack, which its callers set before and clear after each search. Chains
 * that close without merging are kept as loops, which MakeLoops tries to join with each other.
 * Write comes last, since it reads the merged nodes and follows input vertices to their survivors.
 */
#include "KROHybShellGraph.h"

#include <algorithm>
#include <set>

#include "KROBody.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROLoop.h"
#include "KROMacroPoint.h"
#include "KROPCurve.h"
#include "KROShell.h"
#include "KROTopTools.h"
#include "KROVertex.h"
#include "KROHybGraphLog.h"
#include "KROHybNeighbVertex.h"
#include "KROHybOperator.h"
#include "KROMathPoint.h"
#include "KROPLXJournalList.h"
#include "KROPLXOutput.h"
#include "KROPointOnEdgeCurve.h"

KROHybShellGraph::KROHybShellGraph(KROHybOperator& assembly) : _assembly(assembly) {}

// LinkRemainingFaces leaves a face in one of the two lists, not both, so no face is handed to
// ApplyDelete twice.
KROHybShellGraph::~KROHybShellGraph() {
  _faces.ApplyDelete();
  if (_unlinkedFaces) _unlinkedFaces->ApplyDelete();
  KROHybCell::Purge(&_assembly);
}

KROHybFace* KROHybShellGraph::AddFace(KROFace* face, short orientation) {
  if (!face) return nullptr;
  KROHybFace* node = new KROHybFace(_assembly, *face, orientation);
  _faces.Append(node);
  _inputOrientations[node] = orientation == -1 ? -1 : 1;
  for (KROHybEdge* e = node->NextBoundingEdge(nullptr); e; e = node->NextBoundingEdge(e))
    for (KROHybVertex* v : {e->Vertex1(), e->Vertex2()}) {
      KROVertex* input = v ? static_cast<KROVertex*>(v->GetOriginalCell()) : nullptr;
      // Several vertex nodes may stem from one input vertex; the first one met stands for it, and
      // Write asks that node for its survivor when it reports origins.
      bool known = false;
      for (const auto& iv : _inputVertices) known = known || iv.first == input;
      if (input && !known) _inputVertices.push_back({input, v});
    }
  return node;
}

void KROHybShellGraph::RunSteps(const char* owner, bool banner, const std::vector<Step>& steps) {
  for (const Step& step : steps) {
    if (banner) KROPLXOutput::std_out << "\n" << owner << "::" << step.first << "\n";
    step.second();
  }
}

void KROHybShellGraph::AddDegeneratedEdge(KROHybEdge* edge) {
  if (!_degeneratedEdges) _degeneratedEdges = std::make_unique<KROHybCells>();
  _degeneratedEdges->Append(edge);
}

void KROHybShellGraph::DeleteDegeneratedEdges() {
  if (!_degeneratedEdges) return;
  for (int i = 1; i <= _degeneratedEdges->Size(); ++i) {
    KROHybEdge* e = static_cast<KROHybEdge*>((*_degeneratedEdges)[i]);
    // An edge listed earlier may have gone with the merge of another one's ends.
    if (!e || e->IsRemoved()) continue;
    // The report comes before the merge, while the edge still gives its cell, and names an input
    // with an empty list of results.
    if (KROPLXJournalList* journal = _assembly.GetReport()) {
      KROGeometry* cell = e->GetCell() ? static_cast<KROGeometry*>(e->GetCell())
                                       : static_cast<KROGeometry*>(e->GetOriginalCell());
      if (cell) {
        KROListPtrKROGeometry from, none;
        from.Append(cell);
        journal->Report(26, from, none);
      }
    }
    if (e->Vertex1() && e->Vertex2()) e->Vertex1()->Merge(e->Vertex2(), 1);
  }
  _degeneratedEdges.reset();
}

// Drops faces that have no area left to bound: no edges, a single edge that CutAMonoEdgeLoop could
// not divide, or two different edges that have a merged curve. A face whose two entries are the
// same edge is kept. The faces are gathered first and removed afterwards, as removal during the
// scan would shift the positions still to be visited.
void KROHybShellGraph::CheckHybTopo() {
  std::vector<KROHybFace*> dropped;
  for (int i = 1; i <= _faces.Size(); ++i) {
    KROHybFace* f = static_cast<KROHybFace*>(_faces[i]);
    if (f->GetNbDegenerateEdges()) f->ForceLoopClosure();
    const int n = f->GetNbBoundingEdges();
    bool drop = n == 0;
    if (n == 1) {
      f->CutAMonoEdgeLoop();
      drop = f->GetNbBoundingEdges() <= 1;
    } else if (n == 2) {
      KROHybEdge* a = f->GetBoundingEdge(1);
      KROHybEdge* b = f->GetBoundingEdge(2);
      drop = a != b && a->CreateMergedCurve(*b) != nullptr;
    }
    if (drop) dropped.push_back(f);
  }
  KROPLXJournalList* journal = _assembly.GetReport();
  for (KROHybFace* f : dropped) {
    _faces.RemoveValue(f);
    if (journal) {
      // Each input edge is reported once, even if several boundary entries come from it, and the
      // face after them. The node is read here, so it is deleted only after the report.
      std::vector<KROGeometry*> cells;
      for (int i = 1; i <= f->GetNbBoundingEdges(); ++i) {
        KROGeometry* input = f->GetInputEdge(i);
        if (input && std::find(cells.begin(), cells.end(), input) == cells.end()) cells.push_back(input);
      }
      cells.push_back(f->GetOriginalCell());
      for (KROGeometry* c : cells) {
        KROListPtrKROGeometry from, none;
        from.Append(c);
        journal->Report(26, from, none);
      }
    }
    f->Delete();
  }
}

// The set only filters repeats; the vector keeps the order of the face boundaries, so the merges
// do not depend on pointer values.
std::vector<KROHybVertex*> KROHybShellGraph::CollectVertices() const {
  std::vector<KROHybVertex*> all;
  std::set<KROHybVertex*> seen;
  for (int i = 1; i <= _faces.Size(); ++i) {
    KROHybFace* f = static_cast<KROHybFace*>(_faces[i]);
    for (KROHybEdge* e = f->NextBoundingEdge(nullptr); e; e = f->NextBoundingEdge(e))
      for (KROHybVertex* v : {e->Vertex1(), e->Vertex2()})
        if (v && seen.insert(v).second) all.push_back(v);
  }
  return all;
}

// With packs, the vertices of each group of close points are merged into the first of the group.
// Without, each vertex is tried against every other one in both orders, which grows with the
// square of their number. The two ways pass a different last argument to Merge.
void KROHybShellGraph::MergeVertices(bool packs) {
  if (packs) {
    // The points of each vertex on its edges; a pack holds the vertices of
    // points within the tolerance of each other.
    std::vector<KROMathPoint> points;
    std::vector<KROHybVertex*> owners;
    for (int i = 1; i <= _faces.Size(); ++i) {
      KROHybFace* f = static_cast<KROHybFace*>(_faces[i]);
      for (KROHybEdge* e = f->NextBoundingEdge(nullptr); e; e = f->NextBoundingEdge(e))
        for (KROHybVertex* v : {e->Vertex1(), e->Vertex2()}) {
          if (!v) continue;
          // A vertex contributes one point for each edge end it is met at, taken on that edge if
          // there is one, else its own point.
          KROPointOnEdgeCurve* p = e->GetPointOnEdgeCurve(v);
          KROMathPoint m;
          if (p)
            m = p->GetMathPoint();
          else
            v->GetPoint(m);
          points.push_back(m);
          owners.push_back(v);
        }
    }
    for (auto& pack : KROHybPacks(owners, KROHybPartitionGroups(_assembly.GetFactory(), points, _assembly.GetTolerance()))) {
      KROHybVertex* first = pack.front();
      // Through its several points a vertex can belong to more than one pack, so an earlier pack
      // may already have removed either of the two.
      for (size_t k = 1; k < pack.size(); ++k)
        if (!first->IsRemoved() && !pack[k]->IsRemoved()) first->Merge(pack[k], 1);
    }
    return;
  }
  std::vector<KROHybVertex*> all = CollectVertices();
  for (size_t i = 0; i < all.size(); ++i) {
    KROHybVertex* v = all[i];
    if (v->IsRemoved()) continue;
    for (size_t j = 0; j < all.size(); ++j) {
      KROHybVertex* w = all[j];
      if (w == v || w->IsRemoved()) continue;
      v->Merge(w, 0);
    }
  }
}

// Tries the edges around each vertex against each other, leaving out pairs on a common face.
void KROHybShellGraph::MakeMergesAroundVx() {
  // Vertices collected before the merges may be taken out of the graph by
  // them: they stay readable and are skipped.
  for (KROHybVertex* v : CollectVertices()) {
    if (v->IsRemoved()) continue;
    KROHybEdge* a = v->GetNextBoundedEdge(nullptr);
    while (a && !v->IsRemoved()) {
      bool merged = false;
      for (KROHybEdge* b = v->GetNextBoundedEdge(nullptr); b && !merged; b = v->GetNextBoundedEdge(b)) {
        if (b == a || b->BelongsToSameFace(*a)) continue;
        merged = b->Merge(*a) != nullptr;
      }
      if (v->IsRemoved()) break;
      // After a merge edge a may be gone, so the walk restarts at the vertex's first edge;
      // otherwise it moves on to the next.
      a = merged ? v->GetNextBoundedEdge(nullptr) : v->GetNextBoundedEdge(a);
    }
  }
}

void KROHybShellGraph::MakeObviousMerges() {
  KROHybNeighbEdge neighbours(_assembly.GetFactory(), _faces, _assembly.GetTolerance());
  std::vector<KROHybEdge*> pack;
  while (neighbours.NextEdgePack(pack)) {
    // In a pack of three or more edges nothing here tells which two belong together, so only exact
    // pairs are merged.
    if (pack.size() == 2 && !pack[0]->IsRemoved() && !pack[1]->IsRemoved()) pack[0]->Merge(*pack[1]);
    // NextEdgePack appends: without clearing, two packs of two would be read as one of two and one
    // of four, and the second pair would be left.
    pack.clear();
  }
}

// Goes on from the position of the previous face, which must therefore still be in _faces; null
// starts at the first face.
KROHybFace* KROHybShellGraph::NextUnlinkedFace(KROHybFace* previous) const {
  int from = previous ? _faces.Locate(previous) : 0;
  for (int i = from + 1; i <= _faces.Size(); ++i) {
    KROHybFace* f = static_cast<KROHybFace*>(_faces[i]);
    if (f->IsUnlinked()) return f;
  }
  return nullptr;
}

// Stops at the first near face that merges. A face that stays alone is noted in _unlinkedFaces,
// which the caller must have created, but is not yet taken out of _faces.
void KROHybShellGraph::TryToLinkFace(KROHybFace* face, KROHybNeighbFace& neighbours) {
  for (KROHybFace* g = neighbours.NextFace(face, nullptr); g; g = neighbours.NextFace(face, g))
    if (g != face && face->Merge(*g)) break;
  if (face->IsUnlinked()) {
    _unlinkedFaces->Append(face);
    GraphErr() << "\nla Face " << face->Tag() << " est isolee";
  }
}

// Works in two passes: first against near faces only, then each face still alone against all the
// faces. What is alone after both moves from _faces to _unlinkedFaces.
void KROHybShellGraph::LinkRemainingFaces() {
  KROHybFace* face = NextUnlinkedFace(nullptr);
  if (!face) return;
  _unlinkedFaces = std::make_unique<KROHybCells>();
  {
    KROHybNeighbFace neighbours(_assembly.GetFactory(), _faces);
    for (; face; face = NextUnlinkedFace(face)) TryToLinkFace(face, neighbours);
  }
  // The scan runs over a copy because the list itself shrinks below. If two isolated faces merge
  // with each other, the later one is already linked when its turn comes and is only taken off the
  // list.
  const KROHybCells unlinked = *_unlinkedFaces;
  for (int i = 1; i <= unlinked.Size(); ++i) {
    KROHybFace* u = static_cast<KROHybFace*>(unlinked[i]);
    for (int j = 1; j <= _faces.Size() && u->IsUnlinked(); ++j) {
      KROHybFace* g = static_cast<KROHybFace*>(_faces[j]);
      if (g != u) u->Merge(*g);
    }
    if (u->IsUnlinked())
      _faces.RemoveValue(u);
    else
      _unlinkedFaces->RemoveValue(u);
  }
}

void KROHybShellGraph::MergeEdges() {
  for (int i = 1; i <= _faces.Size(); ++i) {
    KROHybFace* f = static_cast<KROHybFace*>(_faces[i]);
    // Each search settles its edge (merged, or in a loop) or ends in dead
    // ends; a face whose searches stop settling edges is left.
    int budget = 4 * f->GetNbBoundingEdges() + 8;
    // A face with four boundary edges gets at most 4 * 4 + 8 = 24 searches, so an edge that keeps
    // coming back unsettled cannot hold the loop.
    for (KROHybEdge* e = f->NextUnmergedEdge(); e && !f->IsRemoved() && budget-- > 0; e = f->NextUnmergedEdge()) {
      _startEdge = e;
      KROHybCell::ResetMark();
      short r = FindMergingEdge(e, e->Vertex1());
      // A dead end returns with its last edge still on the stack, which would otherwise leak into
      // the next search.
      _stack.RemoveAll();
      // The other end is tried only after a dead end, and only if the first search left this edge
      // as the next one to settle.
      if (r == 2 && !e->IsRemoved() && f->NextUnmergedEdge() == e) {
        _startEdge = e;
        KROHybCell::ResetMark();
        r = FindMergingEdge(e, e->Vertex2());
        _stack.RemoveAll();
        if (r == 2) break;  // dead ends both ways: the next face
      }
    }
  }
  _startEdge = nullptr;
}

// Walks from edge to edge around the pivot, going on from the far end of each edge it cannot merge
// with. Returns 0 when the edge is settled and the caller can look around its own pivot again, 1
// when a loop was closed or a merge with the stack was made, which ends the whole search, and 2
// for a dead end or an edge or pivot that cannot be used.
short KROHybShellGraph::FindMergingEdge(KROHybEdge* edge, KROHybVertex* pivot) {
  if (!edge || !pivot || edge->IsRemoved()) return 2;
  if (MergeWithStack(edge)) return 1;
  _stack.Append(edge);
  for (;;) {
    KROHybVertex* reached = nullptr;
    KROHybEdge* f = pivot->SeekNextUnmergedEdge(edge, reached);
    if (!f) return 2;
    // The turn around the pivot came back to the edge itself, so it has no partner here and counts
    // as a loop of its own.
    if (f == edge) {
      edge->Status(KROHybEdgeInLoop);
      _stack.RemoveValue(edge);
      return 0;
    }
    if (f == _startEdge) {
      // The loop is stored before the edge leaves the stack, so that it includes this edge.
      AddLoop(_stack);
      _stack.RemoveValue(edge);
      return 1;
    }
    KROHybEdge* merged = nullptr;
    if (!edge->BelongsToSameFace(*f)) merged = edge->Merge(*f);
    if (!merged) {
      KROHybVertex* next = (f->Vertex1() == reached) ? f->Vertex2() : f->Vertex1();
      const short r = FindMergingEdge(f, next);
      // The edge ahead was settled deeper down, so the next candidate around the same pivot is
      // sought.
      if (r == 0) continue;
      _stack.RemoveValue(edge);
      return r;
    }
    _mergedEdges.Append(edge);
    _mergedEdges.Append(f);
    // If the partner is an edge of the chain that led here, the merged edge takes over, so the
    // stack does not keep the replaced one.
    if (_stack.Locate(f)) {
      _stack.RemoveValue(f);
      _stack.Append(merged);
    }
    _stack.RemoveValue(edge);
    return 0;
  }
}

KROHybEdge* KROHybShellGraph::MergeWithStack(KROHybEdge* edge) {
  for (int i = 1; i <= _stack.Size(); ++i) {
    KROHybEdge* s = static_cast<KROHybEdge*>(_stack[i]);
    if (s == edge) {
      while (_stack.Size() > i) _stack.RemovePosition(_stack.Size());
      AddLoop(_stack);
      return edge;
    }
  }
  // No merge is tried until the whole stack has been searched for the edge itself. The first
  // stacked edge of another face that merges ends the search.
  for (int i = 1; i <= _stack.Size(); ++i) {
    KROHybEdge* s = static_cast<KROHybEdge*>(_stack[i]);
    if (s->IsRemoved() || s->BelongsToSameFace(*edge)) continue;
    if (KROHybEdge* merged = edge->Merge(*s)) {
      _mergedEdges.Append(edge);
      _mergedEdges.Append(s);
      return merged;
    }
  }
  return nullptr;
}

// Stores a copy, as the caller goes on changing its stack. _loops holds plain pointers into
// _loopStore, whose entries stay at their address when the vector grows.
void KROHybShellGraph::AddLoop(const KROHybCells& edges) {
  _loopStore.push_back(std::make_unique<KROHybCells>(edges));
  _loops.Append(_loopStore.back().get());
  GraphErr() << "AddLoop:";
  for (int i = 1; i <= edges.Size(); ++i) {
    static_cast<KROHybEdge*>(edges[i])->Status(KROHybEdgeInLoop);
    GraphErr() << " - " << edges[i]->Tag();
  }
  GraphErr() << " ---" << "\n";
}

// Takes the loop off the list but keeps it in _loopStore, so MakeLoops can still read the loops
// removed. Edges marked as in a loop become free again, to be searched anew.
KROHybCells* KROHybShellGraph::RemoveLoop(KROHybCells* loop) {
  KROHybCells* before = _loops.Previous(loop);
  _loops.RemoveValue(loop);
  GraphErr() << "RemoveLoop:";
  for (int i = 1; i <= loop->Size(); ++i) {
    KROHybEdge* e = static_cast<KROHybEdge*>((*loop)[i]);
    if (!e->IsRemoved() && e->Status() == KROHybEdgeInLoop) e->Status(KROHybEdgeFree);
    GraphErr() << " - " << e->Tag();
  }
  GraphErr() << "\n";
  return before;
}

// Looks for one edge of a loop that merges with one of another loop. On success both loops go,
// without the two merged edges, and are handed back through removed. On failure both edges get
// their former status back.
void KROHybShellGraph::TryToMergeLoops(std::vector<KROHybCells*>& removed) {
  for (int a = 1; a <= _loops.Size(); ++a) {
    KROHybCells* A = _loops[a];
    bool joined = false;
    for (int b = 1; b <= _loops.Size() && !joined; ++b) {
      KROHybCells* B = _loops[b];
      if (B == A) continue;
      for (int i = 1; i <= A->Size() && !joined; ++i) {
        KROHybEdge* e = static_cast<KROHybEdge*>((*A)[i]);
        for (int j = 1; j <= B->Size() && !joined; ++j) {
          KROHybEdge* f = static_cast<KROHybEdge*>((*B)[j]);
          if (e->IsRemoved() || f->IsRemoved() || e == f) continue;
          // Edges of loops are searched again once their loops go.
          const KROHybEdgeStatus se = e->Status(), sf = f->Status();
          e->Status(KROHybEdgeFree);
          f->Status(KROHybEdgeFree);
          KROHybEdge* merged = e->Merge(*f);
          if (!merged) {
            if (!e->IsRemoved()) e->Status(se);
            if (!f->IsRemoved()) f->Status(sf);
            continue;
          }
          _mergedEdges.Append(e);
          _mergedEdges.Append(f);
          A->RemoveValue(e);
          B->RemoveValue(f);
          removed.push_back(B);
          removed.push_back(A);
          RemoveLoop(B);
          RemoveLoop(A);
          joined = true;
        }
      }
    }
    // The loop increment turns 0 into 1. The scan ends because each success takes two loops away
    // and adds none.
    if (joined) a = 0;  // the list changed: start the outer scan again
  }
}

// Joins loops, then searches again from the edges this set free, which may close new loops for the
// next round. From three loops, joining two leaves one; if the searches add another, there are two
// and a new round starts. It ends at one loop or when no pair merges.
void KROHybShellGraph::MakeLoops() {
  while (_loops.Size() > 1) {
    std::vector<KROHybCells*> removed;
    TryToMergeLoops(removed);
    if (removed.empty()) break;
    for (KROHybCells* loop : removed) {
      for (int i = 1; i <= loop->Size(); ++i) {
        KROHybEdge* e = static_cast<KROHybEdge*>((*loop)[i]);
        if (_mergedEdges.Locate(e)) break;
        // An earlier search in this pass may have removed the edge, merged it or put it in a new
        // loop.
        if (e->IsRemoved() || !e->IsUnmerged() || e->Status() == KROHybEdgeInLoop) continue;
        _startEdge = e;
        KROHybCell::ResetMark();
        FindMergingEdge(e, e->Vertex1());
        _stack.RemoveAll();
      }
    }
    _startEdge = nullptr;
  }
}

// Counts the distinct shell numbers over linked and isolated faces, without changing the graph.
int KROHybShellGraph::GetNbShells() const {
  std::set<int32_t> shells;
  for (int i = 1; i <= _faces.Size(); ++i) shells.insert(static_cast<KROHybFace*>(_faces[i])->GetNumShell());
  if (_unlinkedFaces)
    for (int i = 1; i <= _unlinkedFaces->Size(); ++i)
      shells.insert(static_cast<KROHybFace*>((*_unlinkedFaces)[i])->GetNumShell());
  return static_cast<int>(shells.size());
}

namespace {

void ReportFrom(KROPLXJournalList* journal, int several, const std::vector<KROGeometry*>& from,
                const std::vector<KROGeometry*>& to) {
  if (!journal || to.empty()) return;
  KROListPtrKROGeometry a, b;
  for (KROGeometry* g : from) a.Append(g);
  for (KROGeometry* g : to) b.Append(g);
  // One input giving one result is 23, a result without input 21, anything else the caller's
  // number. An edge cut in two is reported as 24, two vertices merged into one as 25. No results
  // means no report.
  const int type = from.empty() ? 21 : ((from.size() > 1 || to.size() > 1) ? several : 23);
  journal->Report(type, a, b);
}

}  // namespace

void KROHybShellGraph::Write(KROBody* body, KROPLXJournalList* journal, std::vector<KROShell*>& shells,
                             bool inputOrientation) {
  shells.clear();
  std::vector<KROHybFace*> faces;
  for (int i = 1; i <= _faces.Size(); ++i) faces.push_back(static_cast<KROHybFace*>(_faces[i]));
  for (int i = 1; _unlinkedFaces && i <= _unlinkedFaces->Size(); ++i)
    faces.push_back(static_cast<KROHybFace*>((*_unlinkedFaces)[i]));
  // Vertices and edges, each once, in the order of the faces' boundaries.
  std::map<KROHybVertex*, KROVertex*> vertexOut;
  std::map<KROHybEdge*, KROEdge*> edgeOut;
  std::vector<KROHybVertex*> vertexOrder;
  // Creates the output vertex at the first request and returns the same one afterwards, so edges
  // that share a node share the vertex. Its points go into a new macro point; vertexOrder keeps
  // the order of creation for the journal, as the map is sorted by pointer.
  auto vertexOf = [&](KROHybVertex* v) {
    auto it = vertexOut.find(v);
    if (it != vertexOut.end()) return it->second;
    KROVertex* out = body->CreateVertex();
    KROMacroPoint* macro = _assembly.GetFactory()->CreateMacroPoint();
    KROListPtr<KROPoint> points;
    v->GetMacroPoint()->GetPoints(points);
    for (int i = 1; i <= points.Size(); ++i) macro->AddPoint(points[i]);
    out->SetPoint(macro);
    vertexOut[v] = out;
    vertexOrder.push_back(v);
    return out;
  };
  std::map<KROEdge*, std::vector<KROGeometry*>> edgePieces;  // input edge -> output edges
  std::vector<KROEdge*> inputEdgeOrder;
  for (KROHybFace* f : faces)
    for (int i = 1; i <= f->GetNbBoundingEdges(); ++i) {
      KROHybEdge* e = f->GetBoundingEdge(i);
      if (!edgeOut.count(e)) {
        short o = 1;
        KROEdgeCurve* curve = e->GetEdgeCurve(o);
        KROEdge* out = body->CreateEdge();
        out->SetCurve(curve, o);
        KROVertex* a = vertexOf(e->Vertex1());
        KROVertex* b = vertexOf(e->Vertex2());
        KROPointOnEdgeCurve* pa = e->Vertex1()->GetGeometryOnEdge(e);
        KROPointOnEdgeCurve* pb = e->Vertex2()->GetGeometryOnEdge(e);
        // The cast holds because vertexOf gives each vertex a macro point.
        static_cast<KROMacroPoint*>(a->GetPoint())->AddPoint(pa);
        static_cast<KROMacroPoint*>(b->GetPoint())->AddPoint(pb);
        out->AddBoundingCell(a, 1, nullptr, pa);
        out->AddBoundingCell(b, -1, nullptr, pb);
        edgeOut[e] = out;
      }
      KROEdge* input = f->GetInputEdge(i);
      if (!input) continue;
      // Gathers the output edges that come from one input edge, each once even if two faces use
      // it.
      std::vector<KROGeometry*>& pieces = edgePieces[input];
      if (pieces.empty()) inputEdgeOrder.push_back(input);
      if (std::find(pieces.begin(), pieces.end(), edgeOut[e]) == pieces.end()) pieces.push_back(edgeOut[e]);
    }
  // Faces: the entries of each input loop, in order, make one loop.
  KROListPtrKROCell outFaces;
  std::vector<int16_t> orientations;
  for (KROHybFace* f : faces) {
    KROFace* input = static_cast<KROFace*>(f->GetOriginalCell());
    int16_t so = 1;
    KROFace* face = body->CreateFace();
    face->SetSurface(input->GetSurface(&so), so);
    std::vector<KRODomain*> loops;
    KRODomain* inputLoop = nullptr;
    KRODomain* loop = nullptr;
    for (int i = 1; i <= f->GetNbBoundingEdges(); ++i) {
      KROHybEdge* e = f->GetBoundingEdge(i);
      KRODomain* from = f->GetInputEdge(i) ? input->GetDomainOfBorderCell(f->GetInputEdge(i)) : nullptr;
      // A new loop starts whenever the input loop differs from that of the entry before: entries
      // from L1, L1, L2 give two loops.
      if (!loop || from != inputLoop) {
        inputLoop = from;
        loop = body->CreateLoop(from && from->GetLocation() == -1 ? int16_t(-1) : int16_t(1));
        face->AddDomain(loop);
        loops.push_back(loop);
      }
      short side = 1, lo = 1;
      f->GetEdgeSideAndOrientation(e, side, lo);
      KROPCurve* pcurve = f->GetPCurve(i);
      short o = 1;
      KROEdgeCurve* curve = e->GetEdgeCurve(o);
      // A curve that has no orientation on the edge's curve is not passed on.
      if (pcurve && curve && curve->GetOrientation(pcurve) == 0) pcurve = nullptr;
      face->AddBoundingCell(edgeOut[e], side, loop, pcurve);
    }
    for (KRODomain* l : loops) l->Done();
    ReportFrom(journal, 24, {input}, {face});
    outFaces.Append(face);
    // Kept at the same position as the face in outFaces, on which the shell loop below relies.
    orientations.push_back(inputOrientation ? _inputOrientations[f] : int16_t(1));
  }
  for (KROEdge* input : inputEdgeOrder) ReportFrom(journal, 24, {input}, edgePieces[input]);
  // Vertices from the input vertices merged into them.
  std::map<KROHybVertex*, std::vector<KROGeometry*>> origins;
  // Input vertices merged together share a survivor and so become joint origins of one output
  // vertex.
  for (const auto& iv : _inputVertices) origins[iv.second->Survivor()].push_back(iv.first);
  for (KROHybVertex* v : vertexOrder) ReportFrom(journal, 25, origins[v], {vertexOut[v]});
  // Shells of connected faces.
  while (outFaces.Size() > 0) {
    // MakeShellFromFaces takes the faces it uses out of outFaces, so the orientations are thinned
    // out to match: if only the second of three faces is left, only orientations[1] is kept. The
    // loop ends only if each call takes at least one face.
    KROListPtrKROCell before = outFaces;
    KROShell* shell = KROTopTools::MakeShellFromFaces(body, outFaces, static_cast<KROFace*>(outFaces[1]),
                                                      orientations.front());
    std::vector<int16_t> kept;
    for (int i = 1; i <= before.Size(); ++i)
      if (outFaces.Locate(before[i])) kept.push_back(orientations[static_cast<size_t>(i - 1)]);
    orientations.swap(kept);
    shells.push_back(shell);
  }
}
