#ifndef KRORelimitationUtilities_h
#define KRORelimitationUtilities_h
// Utilities of the relimitation around a vertex where a ribbon meets the
// border of its relimitation support: how a face curves away from a
// direction (whether the support needs its complement), which loop of a
// face holds a cell, the edges of a loop from one vertex to another, a
// vertex made on an edge's curve, and the order of supports by angle.
//
// Errors: TopologicalOperatorsInternalError 0x20002 for an evaluation that
// fails, a loop that does not give exactly one next edge, a cell of an
// unexpected dimension or an edge without curve; KROTopOpIntError 23 for a
// face without geometry factory.
#include <cstdint>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KROCell.h"
#include "KRORawColl.h"

class KROBody;
class KRODomain;
class KROEdge;
class KROFace;
class KROMathVector;
class KROVertex;
class KROTopologicalOperator;

// Classification of a curvature or a turn against the resolution.
enum KRORlmComplementCode { KRORlmPositive = 1, KRORlmNegative = 2, KRORlmFlat = 4 };

// How G curves at V along E (T the edge's tangent leaving V into E),
// signed by X = s (side of E on F) (N x D), N the normal of F at V through
// E and s -1 when V is E's end vertex: positive, negative or flat within
// the resolution of G's factory.
KRO_BREPOPS_EXPORT int CheckIfComplementNeeded(KROVertex* v, KROEdge* e, KROFace* f, KROFace* g,
                                               const KROMathVector& d);

// How the edges E1 and E2 of the face F turn at V against the direction D:
// for each edge tested, f = N . (T x D) (N the face's normal at V through
// the edge, T the edge's tangent there, f negated for a side -1: the
// side given in `sides` (0 and 1 for E1 and E2) when not 0, else the
// edge's side on F), positive, negative or flat within half a degree.
// With E (E1 or E2, else 0x20002) only the other edge is tested, its code
// counting for both, and D receives the unit direction in which E arrives
// at V; nearly tangent edges are then told apart by the curvatures of
// their curves in the face's plane. The codes are or-ed, positive with
// negative giving negative. `flat` receives 1 when the first code is
// flat, plus 2 when the second is.
KRO_BREPOPS_EXPORT int CheckIfComplementNeeded(KROVertex* v, KROFace* f, KROEdge* e1, KROEdge* e2, KROEdge* e,
                                               KROMathVector& d, int16_t** sides = nullptr, int* flat = nullptr);

// A face around a vertex with its orientation in its shell and the edges
// before and after it, ordered from the first edge to the second.
struct KRORlmSurroundingFace {
  KROFace* face;
  int16_t orientation;
  KROEdge* previous;
  KROEdge* next;
};

// The fan of faces of the shell around V between the edges E1 and E2 on
// the side away from the faces F1 and F2 (E1 bounding F1, E2 bounding F2;
// F1 may be F2), ordered from E1 to E2, appended to `faces`: the first
// face's previous edge is E1, the last one's next edge E2. Empty when E1
// and E2 are not neighbours among F1, F2, E1, E2 around V. 0x20002 for
// E1 = E2, when the walk around V does not meet F1, F2, E1 and E2 (three
// cells when F1 = F2), or when either side of E1 and E2 has no face.
KRO_BREPOPS_EXPORT void GetSurroundingFaces(KROBody* body, KRODomain* shell, KROVertex* v, KROFace* f1, KROEdge* e1,
                                            KROFace* f2, KROEdge* e2, std::vector<KRORlmSurroundingFace>& faces);

// The loop of the face holding the cell: for an edge, its loop there; for
// a vertex, the loop common to all the face's edges at the vertex (null
// when they lie on different loops or there is none).
KRO_BREPOPS_EXPORT KRODomain* GetLoop(KROBody* body, KROCell* cell, KROFace* face);

// Walks the loop of the face from W in the direction (+1 / -1) until it
// reaches the target cell C: each whole edge passed is appended with +1
// when W is its start vertex, else -1; for an edge C, the last edge is a
// new edge of the body on C's edge curve from C's start vertex (bound to
// W) to V's point on that curve (bound to V), appended with +1; for a
// vertex C the walk ends where W is C. At most one turn of the loop. True
// when C was reached with at least one edge.
KRO_BREPOPS_EXPORT bool GetIntermediateEdges(KROBody* body, KROFace* face, KROVertex* v, KROCell* c, KRODomain* loop,
                                             int direction, KROVertex* w, KROListPtrKROCell& edges,
                                             KRORawCollint& orientations);
// The walk from V towards W on the second body's face F1.
KRO_BREPOPS_EXPORT bool MergedInNewSupport(KROBody* body, KROBody* second, KROVertex* v, KROVertex* w, KROCell* c,
                                           KRODomain* loop, int direction, KROFace* f1, KROFace* f2,
                                           KROListPtrKROCell& edges, KRORawCollint& orientations);
// A new vertex of the body whose point is a new point on the edge's curve
// where the given vertex lies on it.
KRO_BREPOPS_EXPORT KROVertex* GetIntermidiateVertex(KROBody* body, KROEdge* edge, KROVertex* vertex);

// The cuts the faces of the domain record on their boundary edges at the
// vertex w name v instead (w is about to be merged into v, and the marks
// naming a vertex go with it).
KRO_BREPOPS_EXPORT void RenameBoundaryCuts(KROTopologicalOperator& op, KRODomain* domain, KROVertex* w, KROVertex* v);

// A support and its angle, ordered by decreasing angle.
struct KROSpprtCmpElmnt {
  const void* support;
  double angle;
};
// -1 when a's angle is greater, 1 when smaller, 0 when equal.
KRO_BREPOPS_EXPORT int CompareSupports(const KROSpprtCmpElmnt& a, const KROSpprtCmpElmnt& b);

#endif
