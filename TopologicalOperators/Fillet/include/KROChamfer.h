#ifndef KROChamfer_h
#define KROChamfer_h
// The initialisation of a chamfer: the edge fillet's search between the
// initial edge's two faces, on the chamfer's macro tool (its two values in
// side order, swapped when the request is inverted, and its type) in place
// of the constant fillet's.
//
// Errors (TopologicalOperatorsInternalError): 0x20002 a request without
// initial edge, with an initial edge outside its chain, or with fewer than
// two values; the search's otherwise.
#include "KROBrepOpsExport.h"
#include "KROFilletEdge.h"
#include "KROTopRibPool.h"

class KROChamferRibbon;

class KRO_BREPOPS_EXPORT KROChamfer : public KROFilletEdge {
  KRO_DECLARE_CLASS_POOL(KROChamfer)
 public:
  KROChamfer(KROChamferRibbon* request, KROBody* body, KROPLXJournalList* journal);
  ~KROChamfer() override = default;

  void Init() override;

 protected:
  void CreateMacroTool(double radius, int o1, int o2) override;

 private:
  KROChamferRibbon* _chamfer;
};

#endif
