#ifndef KROEdge_h
#define KROEdge_h
#include <cstdint>

#include "KROCell.h"
#include "KROKernelExport.h"

class KROCrvParam;
class KROEdge;
class KROEdgeCurve;
class KROFace;
class KROPCurve;
class KROPointOnEdgeCurve;
class KROVertex;

KRO_DECLARE_LISTPTR(KROEdge);

// An edge: an edge curve with the edge's orientation on it, bounded by its
// vertices (+1 at its start, -1 at its end; a closed edge by one vertex with
// both sides). An edge runs from its +1 vertex to its -1 vertex; with
// orientation -1 on its curve its start lies at the curve's high end.
class KRO_KERNEL_EXPORT KROEdge : public KROCell {
  KRO_DECLARE_INTERFACE(KROEdge)
 public:
  virtual void SetCurve(KROEdgeCurve* curve, int16_t orientation = 1) = 0;
  virtual KROEdgeCurve* GetCurve(int16_t* orientation = nullptr) const = 0;

  // The +1 vertex and the -1 vertex (null when missing); each output only
  // when asked.
  virtual void GetVertices(KROVertex** start, KROVertex** end) const = 0;
  // The points on the edge curve of the two vertices.
  virtual void GetVerticesPointsOnEdgeCurve(KROPointOnEdgeCurve** start, KROPointOnEdgeCurve** end) const = 0;
  // Their parameters on the edge curve. Answers 1 when both are known.
  virtual int GetVerticesParamsOnEdgeCurve(KROCrvParam* start, KROCrvParam* end) const = 0;

  // Geometry of the edge on a face it bounds, for its side in the face's
  // loop: the pcurve, and (optional) the edge's start and end points on its
  // edge curve for that use. Set before the edge bounds the face with that
  // side, it is kept and attached to the use when the face is bounded by the
  // edge.
  virtual void SetGeometryOnFace(KROFace* face, int16_t side, KROPCurve* pcurve, KROPointOnEdgeCurve* start = nullptr,
                                 KROPointOnEdgeCurve* end = nullptr) = 0;
  // The pcurve on the face for a side (0: the first use). orientation
  // receives the pcurve's direction relative to the edge (+1 when it runs
  // from the edge's start to its end); start and end its parameters at the
  // edge's start and end. Null when the edge has no pcurve there.
  virtual KROPCurve* GetGeometryOnFace(KROFace* face, int16_t side = 0, int16_t* orientation = nullptr,
                                       KROCrvParam* start = nullptr, KROCrvParam* end = nullptr) const = 0;
  // The points on the edge curve registered with the pcurve of that use.
  virtual void GetPointsOnFace(KROFace* face, int16_t side, KROPointOnEdgeCurve** start,
                               KROPointOnEdgeCurve** end) const = 0;
  // Geometry of a free edge on the surface it lies on (a wire on a support).
  virtual void SetGeometryOnSupport(KROPCurve* pcurve, int16_t orientation, KROPointOnEdgeCurve* start = nullptr,
                                    KROPointOnEdgeCurve* end = nullptr) = 0;
  virtual KROPCurve* GetGeometryOnSupport(int16_t* orientation = nullptr, KROPointOnEdgeCurve** start = nullptr,
                                          KROPointOnEdgeCurve** end = nullptr) const = 0;

  // Side of the edge in the face's loops: +1 / -1; 2 when used with both
  // sides (a seam). Raises KROTopObInError "TopObInNotBounding" when the
  // edge does not bound the face.
  virtual int16_t GetSideOnFace(KROFace* face) const = 0;
  // Changes the side of the edge's single use in the face's loops.
  virtual void SetSideOnFace(KROFace* face, int16_t side) = 0;

  // Neighbour in the face's loop of the edge's use at rank r: the edge at r + direction (wrapping round) and
  // its orientation. *orientation = +1 / -1 on entry picks the use of that orientation (a seam is used twice);
  // otherwise, or with no such use, the first. GetPreviousInLoop negates the direction. Raises KROTopObInError
  // "TopObInNotBounding" when the edge is in no loop of the face, "TopObInDirection" for a direction other than
  // +1 / -1.
  virtual void GetNextInLoop(int16_t direction, KROFace* face, KROEdge** next, int16_t* orientation = nullptr) const = 0;
  virtual void GetPreviousInLoop(int16_t direction, KROFace* face, KROEdge** previous,
                                 int16_t* orientation = nullptr) const = 0;

  // Appends the faces of `body` (all faces when null) bounded by this edge,
  // each once, in the order of the bounding relations.
  virtual void GetBnddFaces(KROBody* body, KROListPtrKROCell& faces) const = 0;

  // Completion mark (set by the body's completion).
  virtual void Completed() = 0;
  virtual int IsCompleted() const = 0;

 protected:
  KROEdge() = default;
};

#endif
