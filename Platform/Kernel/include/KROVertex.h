#ifndef KROVertex_h
#define KROVertex_h
#include <cstdint>

#include "KROCell.h"
#include "KROKernelExport.h"

class KROEdge;
class KROFace;
class KROPoint;
class KROPointOnEdgeCurve;
class KROPCurve;
class KROCrvParam;
class KROSurParam;
class KROVertex;
class KROVertexRadialIterator;

KRO_DECLARE_LISTPTR(KROVertex);

// A vertex: its point (usually a macro point gathering the points on edge
// curves of the edges meeting there) and, for each edge it bounds, its point
// on that edge's curve.
class KRO_KERNEL_EXPORT KROVertex : public KROCell {
  KRO_DECLARE_INTERFACE(KROVertex)
 public:
  virtual void SetPoint(KROPoint* point) = 0;
  virtual KROPoint* GetPoint() const = 0;

  // The point of this vertex on an edge's curve, for its side on the edge
  // (+1 start, -1 end). Set before the vertex bounds the edge with that
  // side, it is kept and attached to the use when the edge is bounded.
  virtual void SetGeometryOnEdge(KROEdge* edge, int16_t side, KROPointOnEdgeCurve* point) = 0;
  // Side 0: the first use found. Null when none was given.
  virtual KROPointOnEdgeCurve* GetGeometryOnEdge(KROEdge* edge, int16_t side = 0) const = 0;
  // Parameter of the vertex on the edge's curve (from its point on the edge
  // curve, else by projecting the vertex point). Answers 1 when found.
  virtual int GetParamOnEdgeCurve(KROEdge* edge, KROCrvParam& param, int16_t side = 0) const = 0;
  // Surface parameter of the vertex on a face, through the pcurve of `edge`
  // on that face (edge side `edgeSide`, 0 for any). pcurve (optional)
  // receives the pcurve used. Answers 1 when found.
  virtual int GetGeometryOnEdgeAndFace(KROEdge* edge, KROFace* face, KROSurParam& param,
                                       KROPCurve** pcurve = nullptr, int16_t edgeSide = 0) const = 0;

  // Radial iterator: the edges and faces of `body` around this vertex
  // (owned by the caller).
  virtual KROVertexRadialIterator* CreateRadialIterator(KROBody* body) const = 0;

 protected:
  KROVertex() = default;
};

#endif
