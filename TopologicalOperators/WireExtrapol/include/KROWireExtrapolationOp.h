#ifndef KROWireExtrapolationOp_h
#define KROWireExtrapolationOp_h
// Lengthening of a wire body at chosen free ends: each end vertex marked
// with a length is moved along the continuation of its edge's curve to
// where the curve meets the plane through P + L T normal to T (P the end,
// T its unit tangent out of the edge, L the length); the curve is carried
// on when it does not reach that plane. Unmarked edges are kept as they
// are; the result body chains the edges again into wires (a vertex of
// other than two edges ends a wire). The input is not changed; the result
// (a new body) belongs to the caller, and its extended edges are reported
// modified (23) from the input edges, its new vertices from the old ends,
// the input body copied (40) into it.
//
// Errors: KROTopOpIntError 13 "TopOpIntShell" at a failure point: a
// marked vertex that is not the free end of exactly one edge (1121), an
// edge in no wire of the body (1107), an end tangent shorter than KROEpsg
// (1105), a curve that cannot be carried on to its new end (1102), a copy
// of the operator (1101). A failed Run leaves the marks on the vertices.
#include "KROBrepOpsExport.h"

class KROBody;
class KROPLXJournalList;
class KROVertex;

class KRO_BREPOPS_EXPORT KROWireExtrapolationOp {
 public:
  virtual ~KROWireExtrapolationOp();
  // Marks the vertex with the length (tested by Run).
  virtual void SetExtrapolation(KROVertex* vertex, double length) = 0;
  // Builds the extension; the marks are then taken off the free ends.
  virtual void Run() = 0;
  // The result body (made at the first call).
  virtual KROBody* GetResult() = 0;
  virtual short GetFreezeMode() = 0;
  // 1 (the default): the result is frozen; 0: completed only.
  virtual void SetFreezeMode(short mode) = 0;

 protected:
  KROWireExtrapolationOp() = default;
};

// The operator on the wire body; the caller deletes it.
KRO_BREPOPS_EXPORT KROWireExtrapolationOp* CreateWireExtrapolationOp(KROBody* body, KROPLXJournalList* journal);

#endif
