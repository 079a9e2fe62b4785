#include "KROHybShellGraph.h"

#include <algorithm>
#include <set>

#include "KROFace.h"
#include "KROHybGraphLog.h"
#include "KROHybNeighbVertex.h"
#include "KROHybOperator.h"
#include "KROMathPoint.h"
#include "KROPLXJournalList.h"
#include "KROPointOnEdgeCurve.h"

KROHybShellGraph::KROHybShellGraph(KROHybOperator& assembly) : _assembly(assembly) {}

KROHybShellGraph::~KROHybShellGraph() {
  _faces.ApplyDelete();
  if (_unlinkedFaces) _unlinkedFaces->ApplyDelete();
  KROHybCell::Purge(&_assembly);
}

KROHybFace* KROHybShellGraph::AddFace(KROFace* face, short orientation) {
  if (!face) return nullptr;
  KROHybFace* node = new KROHybFace(_assembly, *face, orientation);
  _faces.Append(node);
  return node;
}

void KROHybShellGraph::AddDegeneratedEdge(KROHybEdge* edge) {
  if (!_degeneratedEdges) _degeneratedEdges = std::make_unique<KROHybCells>();
  _degeneratedEdges->Append(edge);
}

void KROHybShellGraph::DeleteDegeneratedEdges() {
  if (!_degeneratedEdges) return;
  for (int i = 1; i <= _degeneratedEdges->Size(); ++i) {
    KROHybEdge* e = static_cast<KROHybEdge*>((*_degeneratedEdges)[i]);
    if (!e || e->IsRemoved()) continue;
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
    const std::vector<int> group = KROHybPointGroups(points, _assembly.GetTolerance());
    std::vector<std::vector<KROHybVertex*>> all;
    for (size_t i = 0; i < owners.size(); ++i) {
      const size_t g = static_cast<size_t>(group[i]);
      if (all.size() <= g) all.resize(g + 1);
      if (std::find(all[g].begin(), all[g].end(), owners[i]) == all[g].end()) all[g].push_back(owners[i]);
    }
    for (auto& pack : all) {
      if (pack.size() < 2) continue;
      KROHybVertex* first = pack.front();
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
      a = merged ? v->GetNextBoundedEdge(nullptr) : v->GetNextBoundedEdge(a);
    }
  }
}

void KROHybShellGraph::MakeObviousMerges() {
  KROHybNeighbEdge neighbours(_assembly.GetFactory(), _faces, _assembly.GetTolerance());
  std::vector<KROHybEdge*> pack;
  while (neighbours.NextEdgePack(pack)) {
    if (pack.size() == 2 && !pack[0]->IsRemoved() && !pack[1]->IsRemoved()) pack[0]->Merge(*pack[1]);
    pack.clear();
  }
}

KROHybFace* KROHybShellGraph::NextUnlinkedFace(KROHybFace* previous) const {
  int from = previous ? _faces.Locate(previous) : 0;
  for (int i = from + 1; i <= _faces.Size(); ++i) {
    KROHybFace* f = static_cast<KROHybFace*>(_faces[i]);
    if (f->IsUnlinked()) return f;
  }
  return nullptr;
}

void KROHybShellGraph::TryToLinkFace(KROHybFace* face, KROHybNeighbFace& neighbours) {
  for (KROHybFace* g = neighbours.NextFace(face, nullptr); g; g = neighbours.NextFace(face, g))
    if (g != face && face->Merge(*g)) break;
  if (face->IsUnlinked()) {
    _unlinkedFaces->Append(face);
    GraphErr() << "\nla Face " << face->Tag() << " est isolee";
  }
}

void KROHybShellGraph::LinkRemainingFaces() {
  KROHybFace* face = NextUnlinkedFace(nullptr);
  if (!face) return;
  _unlinkedFaces = std::make_unique<KROHybCells>();
  {
    KROHybNeighbFace neighbours(_assembly.GetFactory(), _faces);
    for (; face; face = NextUnlinkedFace(face)) TryToLinkFace(face, neighbours);
  }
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
    for (KROHybEdge* e = f->NextUnmergedEdge(); e && !f->IsRemoved() && budget-- > 0; e = f->NextUnmergedEdge()) {
      _startEdge = e;
      KROHybCell::ResetMark();
      short r = FindMergingEdge(e, e->Vertex1());
      _stack.RemoveAll();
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

short KROHybShellGraph::FindMergingEdge(KROHybEdge* edge, KROHybVertex* pivot) {
  if (!edge || !pivot || edge->IsRemoved()) return 2;
  if (MergeWithStack(edge)) return 1;
  _stack.Append(edge);
  for (;;) {
    KROHybVertex* reached = nullptr;
    KROHybEdge* f = pivot->SeekNextUnmergedEdge(edge, reached);
    if (!f) return 2;
    if (f == edge) {
      edge->Status(KROHybEdgeInLoop);
      _stack.RemoveValue(edge);
      return 0;
    }
    if (f == _startEdge) {
      AddLoop(_stack);
      _stack.RemoveValue(edge);
      return 1;
    }
    KROHybEdge* merged = nullptr;
    if (!edge->BelongsToSameFace(*f)) merged = edge->Merge(*f);
    if (!merged) {
      KROHybVertex* next = (f->Vertex1() == reached) ? f->Vertex2() : f->Vertex1();
      const short r = FindMergingEdge(f, next);
      if (r == 0) continue;
      _stack.RemoveValue(edge);
      return r;
    }
    _mergedEdges.Append(edge);
    _mergedEdges.Append(f);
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
    if (joined) a = 0;  // the list changed: start the outer scan again
  }
}

void KROHybShellGraph::MakeLoops() {
  while (_loops.Size() > 1) {
    std::vector<KROHybCells*> removed;
    TryToMergeLoops(removed);
    if (removed.empty()) break;
    for (KROHybCells* loop : removed) {
      for (int i = 1; i <= loop->Size(); ++i) {
        KROHybEdge* e = static_cast<KROHybEdge*>((*loop)[i]);
        if (_mergedEdges.Locate(e)) break;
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

int KROHybShellGraph::GetNbShells() const {
  std::set<int32_t> shells;
  for (int i = 1; i <= _faces.Size(); ++i) shells.insert(static_cast<KROHybFace*>(_faces[i])->GetNumShell());
  if (_unlinkedFaces)
    for (int i = 1; i <= _unlinkedFaces->Size(); ++i)
      shells.insert(static_cast<KROHybFace*>((*_unlinkedFaces)[i])->GetNumShell());
  return static_cast<int>(shells.size());
}
