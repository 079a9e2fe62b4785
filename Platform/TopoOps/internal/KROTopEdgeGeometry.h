#ifndef KROTopEdgeGeometry_h
#define KROTopEdgeGeometry_h
// Geometry of edges on faces used by the cutting services: pcurves on a
// surface, parameters of an edge's ends on a pcurve, replacement of an edge
// by pieces in the faces and wires of a body, pieces of an edge.
#include <limits>
#include <vector>

#include "KROTopFaceSplitter.h"
#include "KROTopoOpsExport.h"

class KROBody;
class KROCrvParam;
class KROEdge;
class KROFace;
class KROGeoFactory;
class KROPCurve;
class KROSurface;
class KROVertex;

namespace kro_topoops {

// A pcurve of the edge on the surface: one held by its edge curve, else its
// pcurve on a support on that surface; null when there is none.
KROPCurve* PCurveOfEdgeOn(const KROEdge* edge, const KROSurface* surface);

// True when a and b are one sphere, cylinder, cone or torus with one
// parametrisation (two objects of one surface, as the faces of one
// primitive may have): a pcurve on one is a pcurve on the other. `span`
// bounds the parameters concerned; the frames may differ by rounding only
// within tol at the points they reach.
bool SameParametrisation(const KROSurface* a, const KROSurface* b, double span, double tol);

// A pcurve of the edge on the surface: one of its own (above), else the
// image of one of its lines or circles on another surface of the same
// geometry, or a copy of its spline (or of its closed-form circle on a
// sphere) on another object of its own surface
// (of `from` only when given: its pcurve on the side of a face
// being read, a seam having one per side), else a line between its
// vertices' parameters when the edge is straight, else the projection of
// its curve onto the surface; null when none can be made, or when the
// image on a surface of the same geometry lies wholly past the surface's
// limits.
KRO_TOPOOPS_EXPORT KROPCurve* PCurveOnSurface(KROGeoFactory* factory, const KROEdge* edge, KROSurface* surface,
                                              const KROPCurve* from = nullptr);

// Parameters on the pcurve of the edge's start and end vertices (exact when
// the edge curve holds the pcurve, else by projection within [lo, hi], the
// pcurve's limits when none are given; a closed edge spans the range).
void EdgeParamsOnPCurve(const KROEdge* edge, const KROPCurve* pcurve, double& start, double& end,
                        double lo = -std::numeric_limits<double>::infinity(),
                        double hi = std::numeric_limits<double>::infinity());

// The same for the pcurve of a use of the edge in a face, read with the
// parameters registered for that use when they are set.
void UseParamsOnPCurve(const KROEdge* edge, const KROPCurve* pcurve, const KROCrvParam& registeredStart,
                       const KROCrvParam& registeredEnd, double& start, double& end);

// Replaces every use of `edge` in the loops of the faces of `body` (but
// `except`) and in its wires by the pieces, keeping each use's pcurve.
void ReplaceEdgeInBody(KROBody* body, KROEdge* edge, const std::vector<KROTopEdgePiece>& pieces,
                       const KROFace* except);

// New edges of `body` on the edge's curve, between consecutive vertices of
// `vertices` (the edge's start vertex first, its end vertex last, the inner
// ones at the given edge-curve parameters, in the edge's direction). An
// inner vertex receives its point on the edge curve. Answers the pieces in
// the edge's direction.
KRO_TOPOOPS_EXPORT std::vector<KROEdge*> MakeEdgePieces(KROGeoFactory* factory, KROBody* body, KROEdge* edge,
                                     const std::vector<KROVertex*>& vertices, const std::vector<double>& params);

}  // namespace kro_topoops
#endif
