#ifndef KROEdgeCurveSimplify_h
#define KROEdgeCurveSimplify_h
// Simplification of edge curves, in place on a body: each selected edge
// takes, from the tree of its own edge curve, the first curve of an order
// (simpler kind, fewer pcurves, smaller gap) that carries a pcurve on the
// surface of every face around it, preferring in multiple mode a curve that
// a neighbouring edge can share. On a seam each side keeps a pcurve on its
// own border of the closure. At a vertex an edge takes the point the vertex
// already has on the new curve (on the same sides of the closures), else a
// new one, added to the vertex's macro point. Every edge is planned and
// checked before any is changed; an edge bounding no face keeps its curve
// and points. Traces on the unit's debug row.
#include <cstdint>
#include <memory>

#include "KROBrepOpsExport.h"

class KROBody;
class KROEdge;
class KROEdgeCurve;
class KROFace;
class KROPCurve;
class KROEdgeCurveSimplifyImp;

typedef KROEdge* (*KROEdgeCurveSimplifyNext)(void* context);
typedef void (*KROEdgeCurveSimplifyReset)(void* context);
// More than 0 when a goes before b.
typedef int (*KROEdgeCurveSimplifyCompare)(KROEdgeCurve* a, KROEdgeCurve* b, void* context);

class KRO_BREPOPS_EXPORT KROEdgeCurveSimplify {
 public:
  // Single mode on one edge.
  KROEdgeCurveSimplify(KROBody* body, KROEdge* edge);
  // Multiple mode: the edges the function gives (after the restart function,
  // when given, at the start of each pass); every edge of the body when the
  // function is null.
  KROEdgeCurveSimplify(KROBody* body, KROEdgeCurveSimplifyNext next, void* context, KROEdgeCurveSimplifyReset reset);
  virtual ~KROEdgeCurveSimplify();
  KROEdgeCurveSimplify(const KROEdgeCurveSimplify&) = delete;
  KROEdgeCurveSimplify& operator=(const KROEdgeCurveSimplify&) = delete;

  // Both drop the imposed pcurves and what the last run remembered.
  void SetSingle(KROEdge* edge);
  void SetMultiple(KROEdgeCurveSimplifyNext next, void* context, KROEdgeCurveSimplifyReset reset);
  void SetComparator(KROEdgeCurveSimplifyCompare compare, void* context);
  void SetPreferedSharedEdges(int16_t prefer);
  // 1 when added, 0 when the same triple is there already.
  int16_t AppendMandatoryPCurve(KROEdge* edge, KROPCurve* pcurve, KROFace* face);
  // Removes every triple carrying the pcurve; 1 when one was removed.
  int16_t RemoveMandatoryPCurve(KROPCurve* pcurve);
  void FreeMandatoryPCurves();

  long GetNumberOfChangedEdges() const;
  long GetNumberOfChangedCoEdges() const;
  // Adds up over runs.
  long GetNumberOfChangedMacroPoints() const;
  // The edge curve the edge had before the last run (its current one when
  // it did not change); changed receives whether they differ.
  KROEdgeCurve* GetOldEdgeCurve(KROEdge* edge, int16_t* changed = nullptr) const;

  void Run();

 private:
  std::unique_ptr<KROEdgeCurveSimplifyImp> _imp;
};

#endif
