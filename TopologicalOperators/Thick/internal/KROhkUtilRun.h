#ifndef KROhkUtilRun_h
#define KROhkUtilRun_h
// Helpers of the thickness stages that read the run context: look-ups of
// offset-surface attributes and offset planes, the choice of an
// accumulation point at a pcurve's end, the walks over thick points, the
// parameter box of a curve on a surface and the copy of the initial faces.
// (The helpers that need no context are KROhkUtil's.)
#include <cstdint>

#include "KROBrepOpsExport.h"

class KROBody;
class KROCurve;
class KROEdge;
class KROEdgeCurve;
class KROFace;
class KROMathPlane;
class KROPCurve;
class KROPlane;
class KROPointOnEdgeCurve;
class KROSurLimits;
class KROSurParam;
class KROSurface;
class KROOffSurAtt;
class KROhkAccuPt;
class KROhkAlgoElt;
class KROCell;
class KROhkBasicEdgeRep;
class KROhkContext;
class KROhkPoint;
class KROhkVertexRep;

class KRO_BREPOPS_EXPORT KROhkUtilRun {
 public:
  // The cell itself when it lies in a two-dimensional domain of the run's
  // body, else an edge of such a domain equivalent to it
  // (KROhkUtil::AreEquivalentEdges). A missing domain, or no such cell,
  // is an internal error.
  static KROCell* FindBoundingCell(const KROhkContext* context, KROCell* cell);
  // The attribute of the surface, else that of the surface rep whose
  // image it is; when none, an internal error with `required`, else null.
  static KROOffSurAtt* GetOffSurAtt(const KROhkContext* context, const KROSurface* surface, int required);
  // The initial surface of the newest attribute made with the creation
  // mode `kind` that is a plane lying in the given plane (origin in it,
  // normals parallel); null when none.
  static KROPlane* FindOffsetPlane(const KROhkContext* context, const KROMathPlane& plane, int16_t kind);
  // The accumulation point to use at an end of a pcurve rep: the given
  // one when alone in its ring (or null); else the twin nearest in UV to
  // the point's parameter on the pcurve (a later twin wins only when
  // nearer by more than KROEpsg); when even that one lies farther than the
  // resolution, a new point there on the given one's surface rep, joined
  // to its ring.
  // An intersection's edge curve rebuilt on its two p-curves when one of
  // them lies whole periods off its closed surface's limits, the moved one
  // in its place (pcurves updated): the 2D rebuild walks each surface
  // within its limits. Null when nothing is moved or the rebuilt curve
  // does not keep the curve's ends and direction.
  static KROEdgeCurve* MovePCurvesIntoLimits(KROhkContext* context, KROEdgeCurve* curve, KROPCurve* pcurves[2]);
  // The twin of the accumulation point where the p-curve ends at the
  // point's end `poec`, made when none stands there. A point without
  // twins is kept unless the p-curve ends whole periods away from it on a
  // periodic surface (faces of one closed surface meeting on its closing
  // line): it gets its twin there.
  static KROhkAccuPt* OptimizeEndAccuptIfNeeded(KROhkAccuPt* point, const KROPointOnEdgeCurve* poec,
                                                const KROPCurve* pcurve);
  // Whether two parameters of a surface lie whole periods apart (at least
  // one), within `tolerance` once the periods are taken off.
  static bool ArePeriodsApart(const KROSurface* surface, const KROSurParam& a, const KROSurParam& b,
                              double tolerance);
  // 1 with the index of the thick point's surface that is `surfaceObject`
  // and whose parameter lies within the resolution of the point's
  // parameter on `surface` (through the pocket-offset border recorded on
  // the first pcurve of the point's edge curve on that surface); else 0.
  static int MatchTptSurParam(const KROhkPoint* thickPoint, const KROPointOnEdgeCurve* poec,
                              const KROSurface* surface, const KROSurface* surfaceObject, int* index);
  // Grows the limits by the parameter box the curve covers on the surface:
  // through the pocket-offset border recorded on the curve when it maps
  // onto the surface (linear in the curve's parameter), else by projecting
  // the curve between the edge's end parameters (internal errors when the
  // range is empty or the projection finds nothing).
  static void GetCurveUVLimitsOnSurface(const KROhkContext* context, KROCurve* curve, KROEdge* edge,
                                        KROSurface* surface, KROSurLimits& limits);
  // Copies every face of the body into the run (stopping at the first face
  // the callback stops at): its surface's attribute must exist and give
  // its zero-offset surface rep. Only the faces on their attribute's
  // untouched list are copied (with their edges); the others are passed.
  typedef bool (*StopFct)(KROFace* face, void* data);
  static void CopyInitialFaces(KROBody* body, KROhkContext* context, StopFct stop = nullptr, void* data = nullptr);

  // How a rep between two vertex reps runs along an input edge: 1 along it,
  // -1 against it, 0 undecided. Decided only when every initial ancestor of
  // the start is one rep A, every one of the end one rep B, and A and B hold
  // different vertices: 1 when A's vertex starts the edge and B's ends it,
  // -1 for the reverse, else 0.
  static int16_t AreInverted(const KROhkVertexRep* start, const KROhkVertexRep* end, const KROEdge* edge);
  // The same for an edge rep's two ends.
  static int16_t AreInverted(const KROhkBasicEdgeRep* edgeRep, const KROEdge* edge);

  // Filters of the chains and subsets (element, data). Each fails at a
  // failure point for a null element, an element of another kind, or null
  // data where data is needed.
  // A face rep whose trust level reaches the threshold (data: an int32_t).
  static bool TrustLevelFilter(KROhkAlgoElt* faceRep, void* threshold);
  // An edge rep whose two ends descend from one initial vertex rep, or
  // whose face-side guess is known (not 2) on the surface of one of its
  // p-curve reps.
  static bool ERepSideKnownFilter(KROhkAlgoElt* edgeRep, void* data);
  // An element of the subset given as data (a subset of the run).
  static bool SubsetMemberFilter(KROhkAlgoElt* element, void* subset);
};

// The thick points of the run, newest first: the one after `last` (the
// newest for null), stored back in `last`; null at the end.
KRO_BREPOPS_EXPORT KROhkPoint* KROhkUtilScanAllTpts(KROhkContext* context, KROhkPoint** last);

// The cursor of the walk over the thick points of the edge-rep breaks: the
// current break, the index of its broken point and of the thick point in
// that point's list.
struct KROhkCollisionTptsCursor {
  KROhkAlgoElt* edgeRepBreak = nullptr;
  int32_t point = 0;
  int32_t thickPoint = 0;
};
// The next thick point of the breaks (the next of the break's point, then
// of its next point, then of the next break of the chain); null at the
// end (the cursor reset).
KRO_BREPOPS_EXPORT KROhkPoint* KROhkUtilScanCollisionTpts(KROhkContext* context, KROhkCollisionTptsCursor& cursor);

#endif
