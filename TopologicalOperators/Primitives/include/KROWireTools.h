#ifndef KROWireTools_h
#define KROWireTools_h
#include "KRODynOperator.h"

class KROCurve;
class KRODomain;
class KROEdge;
class KROVertex;

// Adds one edge on a curve at an end vertex of a one-wire body, in a new
// body that duplicates the input (the input is unchanged); optionally the
// end edge bounded by the vertex is replaced. The curve must start or end
// on the vertex (within the factory's resolution).
//
// Errors: KROTopOpInError "TopOpInNull" (0) for a null body, vertex or curve
// (constructor); KROTopOpInError "GeoObInRemoved" or "GeoObInForeign" for
// an object removed from its factory or made by none (constructor and Run);
// KROTopOpIntError "TopOpIntBadTopology" (15) from Run when
// the body is not one wire, the vertex is not an end of it (or of the edge
// to replace), or the curve does not touch the vertex with an end.
class KRO_BREPOPS_EXPORT KROWireTools : public KRODynOperator {
 public:
  KROWireTools(KROGeoFactory* factory, KROBody* body, KROVertex* vertex, KROCurve* curve, KROEdge* edge = nullptr,
               KROPLXJournalList* journal = nullptr);
  ~KROWireTools() override;
  KROWireTools(const KROWireTools&) = delete;
  KROWireTools& operator=(const KROWireTools&) = delete;

  int Run() override;
  // The vertex of the result that stands for the input vertex, joined to the new edge.
  KROVertex* GetNewVertex() const { return _newVertex; }
  // The new edge's other vertex: the new free end of the wire.
  KROVertex* GetOtherVertex() const { return _otherVertex; }

 private:
  void CheckArguments() const;

  KROBody* _body;
  KROBody* _resultBody = nullptr;
  KRODomain* _resultWire = nullptr;
  KROVertex* _vertex;
  KROVertex* _newVertex;
  KROVertex* _otherVertex = nullptr;
  KROEdge* _edge;
  KROCurve* _curve;
};

#endif
