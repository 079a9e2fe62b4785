// Propagation of an edge into its tangent-continuous chain.
#include "KROPropagationEdge.h"

#include <algorithm>
#include <deque>

#include "KROEdge.h"
#include "KROKernelErrors.h"
#include "KROTopTools.h"
#include "KROVertex.h"

namespace {

// The vertex where `edge` ends when the chain runs it with `orientation`
// (+1 from its start vertex to its end vertex).
KROVertex* FarEnd(KROEdge* edge, int16_t orientation) {
  KROVertex *v0 = nullptr, *v1 = nullptr;
  edge->GetVertices(&v0, &v1);
  return orientation > 0 ? v1 : v0;
}

}  // namespace

// Picks the edge that carries the chain on at the vertex: the only tangent neighbour or, when none
// is tangent, the only rolling edge there. Null ends the chain.
KROEdge* KROPropagationEdge::Next(KROEdge* edge, KROVertex* vertex) const {
  if (!vertex) return nullptr;
  KROListPtrKROCell around;
  vertex->GetBnddCells(_body, around, 1);
  KROEdge* found = nullptr;
  KROEdge* rolling = nullptr;
  int nbRolling = 0;
  for (int i = 1; i <= around.Size(); ++i) {
    KROEdge* other = static_cast<KROEdge*>(around[i]);
    if (other == edge) continue;
    // Counted before the tangency test, so a rolling edge that meets this one at an angle can
    // still serve as the fallback.
    if (std::find(_rolling.begin(), _rolling.end(), other) != _rolling.end()) rolling = other, ++nbRolling;
    if (KROTopTools::CheckTangencyContinuity(edge, other, vertex) != 2) continue;
    if (found) return nullptr;  // several continue it: the chain stops
    found = other;
  }
  if (!found && nbRolling == 1) return rolling;
  return found;
}

void KROPropagationEdge::Run(KROEdge* edge) {
  if (!edge) KRORaiseTopObIn("TopObInNull", "the edge to propagate is null");
  _edges.clear();
  _closed = false;
  // The given edge runs from its start to its end vertex; the chain then grows at the back first
  // and at the front afterwards, hence a deque.
  std::deque<Link> chain = {{edge, 1}};
  auto contains = [&chain](const KROEdge* e) {
    return std::any_of(chain.begin(), chain.end(), [e](const Link& l) { return l.edge == e; });
  };
  // Forwards from the end vertex.
  for (;;) {
    const Link& last = chain.back();
    KROVertex* v = FarEnd(last.edge, last.orientation);
    KROEdge* next = Next(last.edge, v);
    if (!next) break;
    // Coming back to the given edge closes the chain, and the backward walk is then skipped.
    if (next == edge) {
      _closed = true;
      break;
    }
    // Reaching a later edge of the chain again, as in A, B, C, B, would go round for ever, so the
    // chain ends there and stays open.
    if (contains(next)) break;
    KROVertex *n0 = nullptr, *n1 = nullptr;
    next->GetVertices(&n0, &n1);
    // An edge entered at its start vertex runs forwards (1); one entered at its end vertex runs
    // backwards (-1).
    chain.push_back({next, static_cast<int16_t>(n0 == v ? 1 : -1)});
  }
  // Backwards from the start vertex (an open chain only).
  while (!_closed) {
    const Link& first = chain.front();
    // Negating the orientation turns the far end into the near one: for 1 this gives the start
    // vertex.
    KROVertex* v = FarEnd(first.edge, static_cast<int16_t>(-first.orientation));
    KROEdge* previous = Next(first.edge, v);
    if (!previous || contains(previous)) break;
    KROVertex *p0 = nullptr, *p1 = nullptr;
    previous->GetVertices(&p0, &p1);
    // The mirror of the forward case: this edge has to arrive at v, so 1 means that v is its end
    // vertex.
    chain.push_front({previous, static_cast<int16_t>(p1 == v ? 1 : -1)});
  }
  _edges.assign(chain.begin(), chain.end());
  _start = FarEnd(_edges.front().edge, static_cast<int16_t>(-_edges.front().orientation));
  _end = FarEnd(_edges.back().edge, _edges.back().orientation);
}

// The index counts from 1; outside the range the answer is null and the orientation is left
// unwritten.
KROEdge* KROPropagationEdge::GetEdge(int i, int16_t* orientation) const {
  if (i < 1 || i > GetNbEdges()) return nullptr;
  if (orientation) *orientation = _edges[static_cast<size_t>(i - 1)].orientation;
  return _edges[static_cast<size_t>(i - 1)].edge;
}

void KROPropagationEdge::SetRollingEdges(const KROListPtrKROCell& edges) {
  _rolling.clear();
  for (int i = 1; i <= edges.Size(); ++i) {
    KROEdge* e = dynamic_cast<KROEdge*>(edges[i]);
    // Cells that are not edges fail the cast and are skipped, as are repeats.
    if (e && std::find(_rolling.begin(), _rolling.end(), e) == _rolling.end()) _rolling.push_back(e);
  }
}

void KROPropagationEdge::GetRollingEdges(KROListPtrKROCell& edges) const {
  for (KROEdge* e : _rolling) edges.Append(e);
}

void KROPropagationEdge::GetEdges(KROListPtrKROCell& edges) const {
  for (const Link& l : _edges) edges.Append(l.edge);
}
