#ifndef KROVariableFillet_h
#define KROVariableFillet_h
// The initialisation of a variable-radius fillet: the edge fillet's search
// for the first steps, on three supports: the initial edge's two faces
// (positions 1 and 3) and, guiding the ball between them, the clean edge
// of the request's spine that carries the initial edge (position 2).
//
// Errors (TopologicalOperatorsInternalError): 0x20002 a request without
// initial edge or without clean edge; the request's law raises 26
// "TopOpInRibbonNullRadius" for null radii.
#include <vector>

#include "KROBrepOpsExport.h"
#include "KROFilletEdge.h"

class KROEdgeFilletRibbon;

class KRO_BREPOPS_EXPORT KROVariableFillet : public KROFilletEdge {
 public:
  KROVariableFillet(KROEdgeFilletRibbon* request, KROBody* body, KROPLXJournalList* journal);
  ~KROVariableFillet() override;

  void Init() override;
  // The left cells, the clean edges, the right cells; the orientations of
  // the current macro tool.
  void GetSupports(KROListPtrKROCell* left, KROListPtrKROCell* right, KRORawCollPV& supports,
                   KRORawCollint& orientations);
  const KROListPtrKROCell& GetCleanEdges() const { return _clean; }

 protected:
  std::vector<void*> InitialCells() override;

 private:
  // The clean edge lying along the edge (the nearest to its middle).
  KROEdge* CleanEdgeAlong(KROEdge* edge) const;

  KROEdgeFilletRibbon* _variable;
  KROListPtrKROCell _clean;
  KROEdge* _guide = nullptr;
};

#endif
