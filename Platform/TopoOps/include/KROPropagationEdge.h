#ifndef KROPropagationEdge_h
#define KROPropagationEdge_h
// Propagation of an edge into the chain of edges that continue it
// tangentially.
#include <cstdint>
#include <vector>

#include "KROCell.h"
#include "KROTopoOpsExport.h"

class KROBody;
class KROEdge;
class KROVertex;

// The chain grows from its first edge at both ends: at a vertex, the chain
// goes on along the one other edge of the body bounded by the vertex that
// continues it tangentially (KROTopTools::CheckTangencyContinuity); it
// stops where none or several do, or where it comes back to its first edge
// (a closed chain). Where no edge continues it tangentially, the chain goes
// on along the one rolling edge bounded by the vertex, when there is
// exactly one (the edges a blend must follow and keep). Each edge of the
// chain has its orientation along the chain (+1 when the chain runs from
// its start vertex to its end vertex).
class KRO_TOPOOPS_EXPORT KROPropagationEdge {
 public:
  // The body whose edges the chain may take (every edge bounded by the
  // vertices when null).
  explicit KROPropagationEdge(KROBody* body = nullptr) : _body(body) {}

  // Builds the chain from `edge`, replacing the former one. Raises
  // KROTopObInError "TopObInNull" for a null edge.
  void Run(KROEdge* edge);

  int GetNbEdges() const { return static_cast<int>(_edges.size()); }
  // Edge i (from 1) in chain order, with its orientation along the chain;
  // null outside 1..count.
  KROEdge* GetEdge(int i, int16_t* orientation = nullptr) const;
  // The chain's edges in order, appended.
  void GetEdges(KROListPtrKROCell& edges) const;
  // The vertices where the chain starts and ends (the same vertex for a
  // closed chain; null for an edge without vertex there).
  KROVertex* GetStartVertex() const { return _start; }
  KROVertex* GetEndVertex() const { return _end; }
  int IsClosed() const { return _closed ? 1 : 0; }
  KROBody* GetBody() const { return _body; }
  // The rolling edges (replacing the former ones; null edges are skipped,
  // each edge kept once), read by the next Run.
  void SetRollingEdges(const KROListPtrKROCell& edges);
  void GetRollingEdges(KROListPtrKROCell& edges) const;

 private:
  struct Link {
    KROEdge* edge;
    int16_t orientation;
  };
  // The edge continuing `edge` tangentially at `vertex`, or null.
  KROEdge* Next(KROEdge* edge, KROVertex* vertex) const;

  KROBody* _body;
  std::vector<Link> _edges;
  std::vector<KROEdge*> _rolling;
  KROVertex* _start = nullptr;
  KROVertex* _end = nullptr;
  bool _closed = false;
};

#endif
