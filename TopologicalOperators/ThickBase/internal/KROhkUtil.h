#ifndef KROhkUtil_h
#define KROhkUtil_h
// Shared helpers of the thickness units.
#include <cstdint>

#include "KROBrepOpsExport.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROMathBox.h"
#include "KROMathDirection.h"
#include "KROMathPoint.h"
#include "KROMathVector2D.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROSurClosure.h"

class KROBody;
class KROCurve;
class KROEdge;
class KROEdgeCurve;
class KROFace;
class KROGeometry;
class KROPCurve;
class KROPlane;
class KROPointOnEdgeCurve;
class KROBoundedCellsIterator;
class KROVertex;
class KROPLXOutput;
class KROSurface;
class KROhkAlgoElt;

class KRO_BREPOPS_EXPORT KROhkUtil {
 public:
  // -1 for 1, 1 for -1, the side unchanged otherwise.
  static int16_t InvertSide(int16_t side);
  // Sides: 1 left, -1 right, 0 both (in conflict), 2 undetermined.
  // a when a = b, the other when one is undetermined, else 0.
  static int16_t MergeSides(int16_t a, int16_t b);
  // 5 the same definite side on both, 1 opposite definite sides, 4 both in
  // conflict, 2 both undetermined, 3 any other mixture. A value that is no
  // side is an internal error.
  static int16_t GetSideCombination(int16_t a, int16_t b);
  // Orientation of the face in the body: in a skin, its orientation in the
  // shell; in a solid, the opposite of its side in its volume's boundary
  // (negated once more with the invert flag); 0 when the face bounds no
  // domain of the body.
  static int16_t GetFaceOrientationInBody(KROFace* face, KROBody* body, int16_t invert);
  // Which of two pcurves is simpler: -1 when a is, 1 when b is, 0 when they
  // rank alike. Ranks: a pline 1, a circle or an ellipse 2, a NURBS pcurve
  // 3 plus its degree, any other kind (or a null pcurve) 999.
  static int ComparePCurveSimplicity(const KROPCurve* a, const KROPCurve* b);

  // ---- parameters and evaluation
  // The surface parameter of a pcurve at a curve parameter; a curve that
  // is no pcurve is an internal error.
  static KROSurParam GetSurParamFromPCrvParm(const KROCurve* curve, const KROCrvParam& param);
  // The parameter with u (sides 0, 1: low, high u) or v (2, 3: low, high
  // v) put on that side of the limits (the surface's current limits when
  // null); any other side copies it.
  static void SetSurParamOnLimitSide(const KROSurface* surface, const KROSurParam& param, int side,
                                     KROSurParam& out, const KROSurLimits* limits = nullptr);
  // Unit direction of the first of the first, second and third derivatives
  // of the curve that does not vanish; internal error when all do.
  static KROMathDirection GetTangentDirection(const KROCurve* curve, const KROCrvParam& param);
  // The point of an edge curve at a parameter (which must refer to it) as
  // the barycentre of its curves' points there. Answers 1 when those points
  // lie within maxDiam x resolution of each other; otherwise writes the two
  // farthest apart to the error output (KROPLXOutput::std_err when null)
  // and answers 0. The resolution and factor are the caller's run values.
  static int GetXYZFromCrvParm(const KROCrvParam& param, const KROEdgeCurve* curve, KROMathPoint& point,
                               double resolution, double maxDiam, KROPLXOutput* errors = nullptr);
  // Relative orientation of two pcurve pieces by their nearest ends: two
  // starts or two ends with agreeing tangents 1, a start and an end with
  // opposite tangents -1, otherwise 0.
  static int GetRelativeOrientation(const KROPCurve* first, const KROCrvLimits& firstLimits,
                                    const KROPCurve* second, const KROCrvLimits& secondLimits);
  // selector x (the edge's orientation on its edge curve) x (the edge
  // curve's first derivative at the edge's start vertex for selector 1, at
  // its end vertex otherwise . v).
  static double EdgeTangentDotAtVertex(const KROEdge* edge, int selector, const KROMathVector& v);
  // Grows the limits on a plane by the eight corners of the box projected
  // on it (in parameters: coordinates over the plane's scales). Answers 1
  // when the limits grew; 0 for other surfaces or when they held the box.
  static int ExtendPlaneLimitsToBox(const KROSurface* plane, const KROMathBox& box, KROSurLimits& limits);
  // For a face on a surface reporting closures: the edges of the face
  // whose pcurves run along its first and last closure (for a surface
  // closed in one direction, the two borders of its seam), by limit side
  // (0, 1 low, high u; 2, 3 low, high v): their edge curves, the closures
  // and the signs of the pcurves along the closures, and the surface's
  // limits restricted between them. Answers 1 when written; nothing is
  // written when the closures are of different kinds or the face has no
  // pcurve on one of them (a face that does not span the closure).
  static int FindClosureEdgeCurves(const KROFace* face, KROSurLimits& limits, KROEdgeCurve* curves[4],
                                   KROSurClosure closures[4], int16_t signs[4]);
  // The pcurve point at the parameter moved by whole periods into the
  // limits (the surface's current limits when null) of the surface (the
  // pcurve's own when null). Answers 1; a parameter that cannot be brought
  // into the limits, or a surface without factory, is an internal error.
  static int AdjustPCrvParamInSurface(const KROPCurve* pcurve, const KROCrvParam& param, KROSurParam& out,
                                      const KROSurface* surface = nullptr, const KROSurLimits* limits = nullptr);
  // The surface parameter of a point of an edge curve on one of its
  // pcurves (adjusted into the surface) and the pcurve's 2D tangent there.
  static void GetPCrvTangentAtECrvParm(const KROPointOnEdgeCurve* point, const KROPCurve* pcurve,
                                       KROSurParam& param, KROMathVector2D& tangent);
  // Both parameters, each on its own edge curve, give points (barycentres
  // of their curves, see GetXYZFromCrvParm) whose distance is the offset
  // within 30 resolutions; otherwise 0, with a report on the error output
  // when the distance is wrong.
  static int CheckECrvOffsetParm(const KROCrvParam& param, const KROEdgeCurve* curve, const KROCrvParam& offsetParam,
                                 const KROEdgeCurve* offsetCurve, double offset, double resolution, double maxDiam,
                                 KROPLXOutput* errors = nullptr);
  // The smallest limits of the curve holding the parameters of both points
  // on it, set on the curve.
  static void SetECrvLimitsFromPoecs(KROCurve* curve, const KROPointOnEdgeCurve* first,
                                     const KROPointOnEdgeCurve* second);
  // The next edge of the body after `previous` (the first when null) that
  // joins v1 to v2 in either direction, walking the edges of v1 with the
  // caller's iterator (created for the call when null; a previous edge
  // needs the caller's iterator). orientation is 1 when v1 is the edge's
  // start, -1 its end; p1 and p2 the vertices' points on the edge. Null
  // when no further edge joins them.
  static KROEdge* NextBetweenVertices(KROVertex* v1, KROVertex* v2, KROBody* body, KROEdge* previous,
                                      int16_t* orientation, KROPointOnEdgeCurve** p1, KROPointOnEdgeCurve** p2,
                                      KROBoundedCellsIterator* iterator = nullptr);
  // The pcurve of the edge on the face for the edge's side there, and the
  // parameter of the vertex on it: vertex side 1 the edge's start, -1 its
  // end, any other value the end at which the vertex lies. No pcurve is an
  // internal error.
  static void GetVtxGeomOnEdgAndFace(const KROVertex* vertex, int16_t vertexSide, const KROEdge* edge,
                                     int16_t edgeSide, KROFace* face, KROPCurve** pcurve, KROCrvParam& param);
  // Two edges stand for one: the same edge, or two edges on one edge curve
  // whose end vertices are the same vertices or on one point, in the same
  // or the opposite order. Null edges are never equivalent.
  static bool AreEquivalentEdges(const KROEdge* e, const KROEdge* f);
  // The element's number exceeds n; a null element is an internal error.
  static bool IsNewerThan(const KROhkAlgoElt* element, int32_t n);
};

// Cell filter: data is {dimension or -1, attribute key, expected value}.
// 0 when a dimension is given and differs; else the expected value when the
// cell carries the key, 1 minus it when it does not.
KRO_BREPOPS_EXPORT int KROhkUtilCellAttributeFilter(const KROGeometry* cell, void* data);
KRO_BREPOPS_EXPORT int KROhkUtilRejectAll(const KROGeometry* object, void* data);
KRO_BREPOPS_EXPORT int KROhkUtilAcceptAll(const KROGeometry* object, void* data);

#endif
