#ifndef KROEdgeOperator_h
#define KROEdgeOperator_h
#include "KROGeoToTopOperator.h"

class KROCurve;
class KROEdge;

// One edge on one curve (between the curve's current limits), with its two
// end vertices, in a wire of the working body. Kept for existing callers:
// every construction writes a banner saying that the wire operator replaces
// it. A line used over its maximal limits gives an infinite edge.
class KRO_BREPOPS_EXPORT KROEdgeOperator : public KROGeoToTopOperator {
 public:
  // Raises KROTopOpInError "TopOpInNull" (0) for a null factory or curve
  // (after the banner).
  KROEdgeOperator(KROGeoFactory* factory, KROCurve* curve, KROBody* target = nullptr,
                  KROBodyFreezeMode freeze = KROBodyFreezeOff, KROPLXJournalList* journal = nullptr);
  ~KROEdgeOperator() override;

  // Builds the edge once, hands the wire over and, while the log book keeps
  // journals, names the result cells (operator type 18); answers 0.
  int Run() override;
  // The edge (null before Run); completes the result body in freeze mode.
  KROEdge* GetEdge() const;

 private:
  void MakeEdge();

  KROEdge* _edge = nullptr;
  KROCurve* _curve = nullptr;
  int _done = 0;
  int _infinite = 0;
};

#endif
