#ifndef KROVertexOperator_h
#define KROVertexOperator_h
#include "KROGeoToTopOperator.h"

class KROPoint;
class KROVertex;

// One vertex from one point, in a domain of isolated vertices of the
// working body. Writes no replay text.
class KRO_BREPOPS_EXPORT KROVertexOperator : public KROGeoToTopOperator {
 public:
  // Raises KROTopOpInError "TopOpInNull" (0) for a null factory or point.
  KROVertexOperator(KROGeoFactory* factory, KROPoint* point, KROBody* target = nullptr,
                    KROBodyFreezeMode freeze = KROBodyFreezeOff, KROPLXJournalList* journal = nullptr);
  ~KROVertexOperator() override;

  // Builds the vertex once, then hands the domain over; answers 0.
  int Run() override;
  // The vertex (null before Run); completes the result body in freeze mode.
  KROVertex* GetVertex() const;

 private:
  void MakeVertex();

  KROVertex* _vertex = nullptr;
  KROPoint* _point = nullptr;
  int _done = 0;
};

#endif
