#ifndef KROhkRepBreak_h
#define KROhkRepBreak_h
// Edge-rep and vertex-rep breaks: where a collision cuts an edge rep (its
// break points and the pieces of its edge curve lying on another surface),
// and the accumulation points through which a vertex rep cuts edge reps.
//
// The edge-rep break keeps its break points, sorts them and replaces its
// edge rep by the segments between them, those on pieces of its curve that
// lie on a knife made on those pieces (confused curves).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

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
  // One point where the owner is cut.
  struct BreakPoint {
    KROPointOnEdgeCurve* poec = nullptr;
    KROPointOnEdgeCurve* init = nullptr;  // the owner's end point it relates to
    int32_t eq = 0;                       // confusion group, from 1 once grouped
    double crvparm = 0.0;                 // on the owner's edge curve
    KROSurface* surf = nullptr;           // the knife
    KROCrossingInterEdgeCrvSur* crossing = nullptr;
    int32_t pointNumber = 0;
    bool hasSurParam = false;
    double surParam[2] = {0.0, 0.0};
    KROhkAccuPt* acpt = nullptr;
    KROhkSurfRep* srep = nullptr;
    KROhkVertexRep* vrep = nullptr;
    int16_t sg = 0;
    std::vector<KROhkPoint*> tpts;
  };
  // A piece of the owner's curve lying on a knife: its merged edge curve,
  // the break points at its ends (-1 once removed) and its end points on
  // it, the knife, and 1 when its second end is not before its first
  // along the owner's curve (else -1).
  struct ConfCurve {
    KROEdgeCurve* curve = nullptr;
    int32_t ends[2] = {-1, -1};
    KROPointOnEdgeCurve* endPoints[2] = {nullptr, nullptr};
    KROSurface* surf = nullptr;
    int16_t ori = 1;
  };
  // A break of the run's "ERBk" chain on the edge rep (required), which
  // points back to it.
  KROhkEdgeRepBreak(KROhkContext* context, KROhkEdgeRep* owner);
  KROhkEdgeRepBreak(const KROhkEdgeRepBreak&) = delete;
  KROhkEdgeRepBreak& operator=(const KROhkEdgeRepBreak&) = delete;
  // Leaves its owner and the segments made from it.
  ~KROhkEdgeRepBreak() override;
  static KROhkEdgeRepBreak* Cast(KROhkAlgoElt* element);
  void Dump(KROPLXOutput& output, int level, int flags) const override;
  void Clean();
  // The index of the new break point (its curve parameter computed on the
  // owner's edge curve).
  int32_t AppendPoec(KROPointOnEdgeCurve* point, KROPointOnEdgeCurve* relatedPoint, KROSurface* knife,
                     const KROSurParam* surParam, KROCrossingInterEdgeCrvSur* crossing, int32_t pointNumber,
                     KROhkSurfRep* surfRep, KROhkVertexRep* vertexRep, int16_t flag);
  // The index of the new confused curve between two break points (its end
  // points on it given, or none).
  int32_t AppendConfCrv(KROEdgeCurve* confusedCurve, int32_t firstEnd, int32_t secondEnd, KROSurface* knife,
                        KROPointOnEdgeCurve* const* endPoints);
  void RemoveBkPoec(int32_t index);
  void RemoveConfCrv(int32_t index);
  void GetSurParamOnCurve(int32_t record, KROEdgeCurve* curve, KROSurParam& surParam);
  // The record's accumulation point on the surface (the knife when null):
  // the cached one on the knife, else the first among the record's thick
  // points, then among its vertex rep's; null when none.
  KROhkAccuPt* GetAccuPt(int32_t record, KROSurface* surface);
  void SetAccuPt(int32_t record, KROhkAccuPt* accuPt);
  void AppendTpt(int32_t record, KROhkPoint* thickPoint);
  // 1 when every break point relates to an end of the owner (and there is
  // no confused curve).
  int16_t HasNothingToCut() const;
  void GatherNonSeparablePoecs(int16_t sticky);
  // By increasing curve parameter; the points before the one of the
  // owner's start vertex rep or after the one of its end are removed.
  void SortPoecs();
  // The number of thick points made.
  int32_t CreateCollisionTpts();
  // Each break point without vertex rep takes the one of its thick
  // points; where two of the owner's p-curve reps lie on one surface or on
  // surfaces tangent there, that vertex rep gets a vertex-rep break with
  // the point on the knife (its surface rep appended to `touched`).
  void CreateVRepBreaks(int32_t& nbVRepBreaks, std::vector<KROhkSurfRep*>* touched = nullptr);
  // The owner replaced by its segments between the break points: answers
  // the number of edge reps modified and made; with a new one the owner
  // leaves its surface reps and turns Dead.
  int32_t BreakERep();
  static void ReplaceVRep(KROhkContext* context, KROhkVertexRep* oldRep, KROhkVertexRep* newRep);

  KROhkEdgeRep* GetOwner() const { return _owner; }
  // The edge rep goes: the break forgets it.
  void ForgetERep(const KROhkEdgeRep* edgeRep);
  int32_t GetNbBkPoecs() const { return static_cast<int32_t>(_points.size()); }
  const BreakPoint& GetBkPoec(int32_t index) const { return _points.at(static_cast<size_t>(index)); }
  int32_t GetNbConfCrvs() const { return static_cast<int32_t>(_confs.size()); }
  const ConfCurve& GetConfCrv(int32_t index) const { return _confs.at(static_cast<size_t>(index)); }
  // The segments made by BreakERep.
  const std::vector<KROhkEdgeRep*>& GetSegments() const { return _segments; }
  // Keeps the crossing operator whose points the break records, until the
  // break goes.
  void KeepCrossing(std::unique_ptr<KROCrossingInterEdgeCrvSur> crossing);

 private:
  // The segment between the two bounds on the curve (the owner's when
  // null) in that orientation: the owner itself between its own ends on
  // its own curve, else a new rep with copies of the owner's p-curve reps
  // and, on a confused curve, a p-curve rep per p-curve of it on the knife.
  KROhkEdgeRep* ComputeSegmentERep(KROPointOnEdgeCurve* const points[2], KROhkVertexRep* const vreps[2],
                                   const int32_t records[2], bool& modified, KROEdgeCurve* onCurve = nullptr,
                                   int16_t orientation = 1, KROSurface* knife = nullptr);
  // Splits the confused curves over a record of another group between
  // their ends; answers whether one was split.
  bool SplitConfCrvs();
  KROhkEdgeRep* _owner;
  std::vector<BreakPoint> _points;
  std::vector<ConfCurve> _confs;
  std::vector<KROhkEdgeRep*> _segments;
  std::vector<std::unique_ptr<KROCrossingInterEdgeCrvSur>> _crossings;
};

// The accumulation points through which a vertex rep reaches other
// surfaces (a collision or a confusion with them): each recorded point
// stands on a surface rep, held by new thick points of the rep on that
// surface, and cuts that surface rep's edge reps passing through the rep.
class KRO_BREPOPS_EXPORT KROhkVertexRepBreak : public KROhkAlgoElt {
 public:
  // A break of the run's "VRBk" chain on the vertex rep (required), which
  // points back to it.
  KROhkVertexRepBreak(KROhkContext* context, KROhkVertexRep* owner);
  KROhkVertexRepBreak(const KROhkVertexRepBreak&) = delete;
  KROhkVertexRepBreak& operator=(const KROhkVertexRepBreak&) = delete;
  // Leaves its owner.
  ~KROhkVertexRepBreak() override;
  static KROhkVertexRepBreak* Cast(KROhkAlgoElt* element);

  void Dump(KROPLXOutput& output, int level, int flags) const override;
  void Clean();
  // New thick points of the rep (of the given one, else of each of the
  // rep's) on their surfaces and the surface rep's: a bi-point from a
  // point of one surface, else a tri-point per consecutive pair of its
  // surfaces (the first pair only of two; an existing point on the same
  // three accumulation points reused; a curve/surface one on the pair's
  // joining curve where the pair is smooth). The first records the
  // parameter on the surface rep; the accumulation point made there is
  // recorded and held by all. Answers its index.
  int32_t AddAccuPt(KROhkSurfRep* surfRep, const KROSurParam& surParam, KROhkPoint* thickPoint);
  // The edge reps of each recorded point's surface rep that pass through
  // the owner (it lies on one of their other surfaces) get break points
  // there (CheckIfERepCut). Answers the number of break points made.
  int32_t CutERepsThroughVRep(int16_t sort);
  // When the point (the rep's barycentre by default) lies within the run's
  // resolution of the p-curve rep's curve, within its edge rep's span:
  // at an end of another vertex rep, the vertex rep absorbs that end's and
  // the end's point is taken, else a new point of the edge curve there;
  // the edge rep's break gets a break point per accumulation point of the
  // vertex rep on a surface the edge rep does not lie on (one without
  // surface when none), sorted when asked. Answers their number.
  static int32_t CheckIfERepCut(KROhkContext* context, KROhkPCurveRep* pcurveRep, KROhkVertexRep* vertexRep,
                                const KROMathPoint* point, int16_t sort);
  void ReplaceAccuPt(KROhkAccuPt* oldPoint, KROhkAccuPt* newPoint);

  KROhkVertexRep* GetOwner() const { return _owner; }
  // The owner goes (or merges into another): the break forgets it.
  void SetOwner(KROhkVertexRep* owner) { _owner = owner; }
  int32_t GetNbAccuPts() const { return static_cast<int32_t>(_accuPts.size()); }
  KROhkAccuPt* GetAccuPt(int32_t index) const { return _accuPts.at(static_cast<size_t>(index)); }
  // Appends a recorded accumulation point (a merge of vertex reps).
  void AppendAccuPt(KROhkAccuPt* point) { _accuPts.push_back(point); }

 private:
  KROhkVertexRep* _owner;
  std::vector<KROhkAccuPt*> _accuPts;
};

#endif
