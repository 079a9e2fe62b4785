#ifndef KROHybAssemblyUtils_h
#define KROHybAssemblyUtils_h
// Chains of edges: the edges linked to one edge through vertices where at
// most two edges of the body meet, and their order along the chain.
#include <cstdint>
#include <memory>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KROCell.h"
#include "KROCrvLimits.h"

class KROBody;
class KROEdge;
class KROEdgeCurve;
class KROGeoFactory;
class KROGeometry;
class KROMathPoint;
class KROPCurve;
class KROPointOnCurve;
class KROPointOnEdgeCurve;

// A new point of the target edge curve made from the (curve, parameter)
// pairs of `a` then those of `b` on the curves of the target's tree (each
// curve once); null when neither point lies on a curve of the target.
KRO_BREPOPS_EXPORT KROPointOnEdgeCurve* BuildPOEC(KROGeoFactory* factory, KROEdgeCurve* target, KROPointOnEdgeCurve* a,
                               KROPointOnEdgeCurve* b);
// Whether the two points are within the tolerance of each other.
KRO_BREPOPS_EXPORT bool AreConfused(KROGeoFactory* factory, double tolerance, KROPointOnCurve* a, KROPointOnCurve* b);
// The limits, on the given curve (on the edge's own curve when none is
// given), from the parameter of the edge's start vertex to that of its end
// vertex.
KRO_BREPOPS_EXPORT KROCrvLimits GetCurveLimits(KROEdge* edge, KROPCurve* curve = nullptr);

// A topological cell kept on a geometric object under the fixed key 481863.
KRO_BREPOPS_EXPORT int PutCellAttribute(KROGeometry* object, KROCell* cell);
KRO_BREPOPS_EXPORT KROCell* GetCellAttribute(KROGeometry* object);
KRO_BREPOPS_EXPORT int DeleteCellAttribute(KROGeometry* object);

// Whether two distinct edges overlap: on one edge curve, by their
// parameter intervals (touching at one end overlaps only when the edges
// run on from there over each other); on different curves, by a common
// piece of the two curves found by the curve confusion.
KRO_BREPOPS_EXPORT bool EdgesOverlap(KROGeoFactory* factory, KROCell* a, KROCell* b);

// Dumps of a body and of a cell with what it bounds and its boundary, on
// the modeler's output stream (objects named by their tags).
KRO_BREPOPS_EXPORT void DumpBody(KROBody* body, const char* name);
KRO_BREPOPS_EXPORT void DumpCell(KROBody* body, KROCell* cell, const char* prefix, int level);

// The two end points of an edge curve over the curves that make it up.
class KRO_BREPOPS_EXPORT KROHybCurveBuilder {
 public:
  explicit KROHybCurveBuilder(KROEdgeCurve* curve);
  ~KROHybCurveBuilder();
  KROHybCurveBuilder(const KROHybCurveBuilder&) = delete;
  KROHybCurveBuilder& operator=(const KROHybCurveBuilder&) = delete;

  // Builds the start and end points once: each curve of the edge curve, in
  // order, gives its start and end parameter (exchanged when it runs
  // against the edge curve).
  void BuildPoecs(KROGeoFactory* factory);
  KROPointOnEdgeCurve* GetStartPoec() const { return _start; }
  KROPointOnEdgeCurve* GetEndPoec() const { return _end; }
  // Of this builder's two positions, the one nearest to either end of the
  // other builder.
  const KROMathPoint* GetIntersectionPoint(const KROHybCurveBuilder& other) const;
  // The end point when its position is not farther from p than the start's,
  // else the start point.
  KROPointOnEdgeCurve* GetMatchingPoec(const KROMathPoint* p) const;

 private:
  KROEdgeCurve* _curve;
  KROPointOnEdgeCurve* _start = nullptr;
  KROPointOnEdgeCurve* _end = nullptr;
  std::unique_ptr<KROMathPoint> _startPosition, _endPosition;
};

// The other cell of the body bounded by `boundary` besides `cell`, when the
// boundary cell bounds exactly two cells of the body; else null.
KRO_BREPOPS_EXPORT KROCell* GetSafeNeighborCell(KROCell* cell, KROCell* boundary, KROBody* body);

// The edges of the body reachable from `start` through vertices bounding at
// most two cells of the body, the start first. When two edges that overlap
// are found, the one that is not the start is left out.
KRO_BREPOPS_EXPORT void CreateLinkedIsoCellsTable(KROBody* body, KROCell* start, KROListPtrKROCell& linked);

// The edges of the table in chain order, with the orientation the first
// edge takes in the chain. Raises KROHybInputError 0x20001 for an empty
// table and KROHybInternalError 0x20009 "InvalidWireError" when the edges
// do not make one chain.
KRO_BREPOPS_EXPORT void SortLinkedEdgesTable(KROBody* body, const KROListPtrKROCell& table, std::vector<KROEdge*>& chain,
                          int16_t& orientation);

#endif
