#ifndef KROhkRepBreak_h
#define KROhkRepBreak_h
// Edge-rep and vertex-rep breaks: where a collision cuts an edge rep (its
// break points and the pieces of its edge curve lying on another surface),
// and the accumulation points through which a vertex rep cuts edge reps.
//
// Declared only: every operation raises KROTopOpIntError 14
// "TopOpIntNotImplemented" until the collisions are built.
#include <cstdint>

#include "KROBrepOpsExport.h"
#include "KROhkAlgoElt.h"

class KROCrossingInterEdgeCrvSur;
class KROEdgeCurve;
class KROMathPoint;
class KROPointOnEdgeCurve;
class KROSurParam;
class KROSurface;
class KROhkAccuPt;
class KROhkEdgeRep;
class KROhkPCurveRep;
class KROhkPoint;
class KROhkSurfRep;
class KROhkVertexRep;

class KRO_BREPOPS_EXPORT KROhkEdgeRepBreak : public KROhkAlgoElt {
 public:
  KROhkEdgeRepBreak(KROhkContext* context, KROhkEdgeRep* owner);
  KROhkEdgeRepBreak(const KROhkEdgeRepBreak&) = delete;
  KROhkEdgeRepBreak& operator=(const KROhkEdgeRepBreak&) = delete;
  ~KROhkEdgeRepBreak() override = default;

  void Dump(KROPLXOutput& output, int level, int flags) const override;
  void Clean();
  // The index of the new break point.
  int32_t AppendPoec(KROPointOnEdgeCurve* point, KROPointOnEdgeCurve* relatedPoint, KROSurface* knife,
                     const KROSurParam* surParam, KROCrossingInterEdgeCrvSur* crossing, int32_t pointNumber,
                     KROhkSurfRep* surfRep, KROhkVertexRep* vertexRep, int16_t flag);
  // The index of the new confused curve.
  int32_t AppendConfCrv(KROEdgeCurve* confusedCurve, int32_t firstEnd, int32_t secondEnd, KROSurface* knife,
                        KROPointOnEdgeCurve* const* endPoints);
  void RemoveBkPoec(int32_t index);
  void RemoveConfCrv(int32_t index);
  void GetSurParamOnCurve(int32_t record, KROEdgeCurve* curve, KROSurParam& surParam);
  KROhkAccuPt* GetAccuPt(int32_t record, KROSurface* surface);
  void SetAccuPt(int32_t record, KROhkAccuPt* accuPt);
  void AppendTpt(int32_t record, KROhkPoint* thickPoint);
  int16_t HasNothingToCut() const;
  void GatherNonSeparablePoecs(int16_t sticky);
  void SortPoecs();
  // The number of thick points made.
  int32_t CreateCollisionTpts();
  void CreateVRepBreaks(int32_t& nbVRepBreaks);
  static void ReplaceVRep(KROhkContext* context, KROhkVertexRep* oldRep, KROhkVertexRep* newRep);
};

class KRO_BREPOPS_EXPORT KROhkVertexRepBreak : public KROhkAlgoElt {
 public:
  KROhkVertexRepBreak(KROhkContext* context, KROhkVertexRep* owner);
  KROhkVertexRepBreak(const KROhkVertexRepBreak&) = delete;
  KROhkVertexRepBreak& operator=(const KROhkVertexRepBreak&) = delete;
  ~KROhkVertexRepBreak() override = default;

  void Dump(KROPLXOutput& output, int level, int flags) const override;
  void Clean();
  // The index of the recorded accumulation point (all the rep's thick
  // points when thickPoint is null).
  int32_t AddAccuPt(KROhkSurfRep* surfRep, const KROSurParam& surParam, KROhkPoint* thickPoint);
  // The number of break points made.
  int32_t CutERepsThroughVRep(int16_t sort);
  static int32_t CheckIfERepCut(KROhkContext* context, KROhkPCurveRep* pcurveRep, KROhkVertexRep* vertexRep,
                                const KROMathPoint* point, int16_t sort);
  void ReplaceAccuPt(KROhkAccuPt* oldPoint, KROhkAccuPt* newPoint);
};

#endif
