#ifndef KRORibbonsReorder_h
#define KRORibbonsReorder_h
// The order in which the edge fillets of one request are made where they
// meet at vertices: each ribbon becomes a super edge; at every vertex
// where super edges end, the larger fillet comes first and the smaller
// stops on it, fillets of one radius continuing each other are merged, a
// fillet across a convexity change waits for its neighbours; the super
// edges are then ordered after their predecessors.
//
// Errors (KROTopOpInError): "TopOpInRibbonMultipleSelection" (51) an edge
// in the chains of two requests; "TopOpInRibbonVariableSelection" (52) a
// variable fillet meeting other fillets at a vertex; the key
// "TopOpIntRibbonVariableSelection" (54) a cycle in the order.
#include <cstdint>
#include <memory>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KROEdgeRibbon.h"
#include "KROExtendedSuperEdge.h"
#include "KRORawColl.h"

class KROBody;
class KROVertex;

class KRO_BREPOPS_EXPORT KRORibbonsReorder {
 public:
  // The body and the value are accepted and not kept. Ordering by wire id
  // when the environment variable "TORVALE" is set.
  KRORibbonsReorder(KROBody* body, int value);
  KRORibbonsReorder(const KRORibbonsReorder&) = delete;
  KRORibbonsReorder& operator=(const KRORibbonsReorder&) = delete;
  ~KRORibbonsReorder();

  // One super edge per request, ordered: `ordered` receives them, and
  // `positions` for each request the 1-based position of the super edge
  // holding its initial edge (0 when none).
  void Run(const KROListPtrKROEdgeRibbon& ribbons, std::vector<KROExtendedSuperEdge*>& ordered,
           KRORawCollint& positions);
  // The first super edge holding the edge: its 0-based index in `index`
  // and the edge's 1-based position in its chain; 0 when none holds it.
  int GetEdgeInfo(KROEdge* edge, int& index) const;

 private:
  struct Record {
    KROVertex* vertex;
    std::vector<KROExtendedSuperEdge*> entries;
  };
  void RunWithOrder();
  void SetOrderedRibbonsArroundAVertex(Record& record);
  bool ConcatenableSA(const Record& record, KROExtendedSuperEdge* x, KROExtendedSuperEdge* y) const;
  void ConcatenTwoSA(KROExtendedSuperEdge* x, KROExtendedSuperEdge* y, KROVertex* vertex);
  void UpdateID(int32_t from, int32_t to);
  void SetOrderedRibbons();
  void Order(KROExtendedSuperEdge* x, std::vector<KROExtendedSuperEdge*>& pending);
  bool GetRidOfCycles();

  std::vector<std::unique_ptr<KROExtendedSuperEdge>> _superEdges;
  std::vector<KROExtendedSuperEdge*> _ordered;
  std::vector<Record> _records;
  bool _byWireId;
};

#endif
