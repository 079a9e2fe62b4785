#ifndef KROhkHomEdgGen_h
#define KROhkHomEdgGen_h
// The homotopic edge generator of two surface reps: the edge reps of the
// result that join, on the couple's offset surfaces, the final vertex reps
// the homotopy made from the ends of each input edge between the couple's
// faces.
//
// A sharp edge to recompute (kind 4) gets the intersection of its faces'
// offset surfaces (the edge-curve offset operator with both surfaces); a
// smooth edge to offset (kind 2) gets the offset of its edge curve on its
// faces' offset surface, recorded as the final curve of its initial
// edge-curve object's offset (made once, then shared). Each edge rep runs
// from the vertex rep of the edge's start to that of its end, its points
// on edge curve at the vertex reps' barycentres' projections, with one
// p-curve rep on each offset surface of the couple (one when both faces
// share it), with the face-side and matter-side guesses of the couple's
// generation data for the input edge. Other kinds of edges are not this
// generator's.
#include <cstdint>
#include <memory>

#include "KROBrepOpsExport.h"
#include "KROhkEdgGen.h"

class KROEdge;
class KROEdgeCurve;
class KROPCurve;
class KROhkEdgeRep;
class KROhkHomEdgGenData;
class KROhkSurfRep;
class KROhkVertexRep;

class KRO_BREPOPS_EXPORT KROhkHomEdgGen2Sur : public KROhkEdgGen {
 public:
  // The couple may be one surface rep twice (the smooth edges inside one
  // offset surface).
  KROhkHomEdgGen2Sur(int32_t number, KROhkContext* context, KROhkSurfRep* first, KROhkSurfRep* second);
  ~KROhkHomEdgGen2Sur() override;

  // Makes the edge reps of the couple not made yet (an edge rep of the
  // same input edge between the same vertex reps is kept); the number made
  // is GetNbMade. An input edge whose end has no final vertex rep on both
  // surface reps, or several, raises KROTopOpIntError 14
  // "TopOpIntNotImplemented" (collisions and rescues are not built).
  void Generate() override;
  void Dump(KROPLXOutput& output, int level) const override;
  int32_t GetNbMade() const { return _made; }

  // The couples of surface reps meeting in the thick points of their
  // accumulation points, each once in either order, and each surface rep
  // with itself: one generator each, numbered from 1. Answers the number of
  // edge reps made.
  static int32_t GenerateAllCouples(KROhkContext* context);

  // The final vertex rep descending from the input vertex's initial rep
  // that has accumulation points on both surface reps; null when none, -1
  // in `count` terms: `count` gets the number found.
  static KROhkVertexRep* FindFinalVRep(KROhkContext* context, const KROhkSurfRep* first, const KROhkSurfRep* second,
                                       KROhkVertexRep* initial, int& count);

 private:
  KROhkEdgeRep* MakeEdgeRep(KROEdge* edge, int16_t kind);
  // On a seam (the curve has two pcurves on the one offset surface), the
  // offset pcurve of each side of the input edge's item; left null
  // otherwise.
  void SeamPCurves(KROEdge* edge, int32_t initEdge, const KROEdgeCurve* curve, KROPCurve* pcurves[2]) const;

  KROhkSurfRep* _sRep[2];
  int32_t _made = 0;
  std::unique_ptr<KROhkHomEdgGenData> _data;
};

#endif
