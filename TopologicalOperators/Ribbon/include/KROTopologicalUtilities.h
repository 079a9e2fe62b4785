#ifndef KROTopologicalUtilities_h
#define KROTopologicalUtilities_h
// Topological utilities of the ribbon-based operators: sides, convexity,
// sharpness and curvature around edges and vertices; navigation in faces'
// loops and shells; evaluation of a vertex seen from a cell, gaps between
// vertex configurations, the border of a rectangular face and the cut of a
// face sorted by sided edges.
//
// Failures raise TopologicalOperatorsInternalError with the numbers of the
// library's table: 0x20006 a needed evaluation failed, 0x20013 a direction
// other than +1 / -1, 0x20014 a cell of the wrong dimension, 0x20020 a null
// cell; a missing geometry factory raises KROTopOpIntError 23.
#include <cstdint>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KROCell.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROMathPoint.h"
#include "KRORawColl.h"
#include "KROTopSharpness.h"

class KROBody;
class KROCrvLimits;
class KROCrvParam;
class KROCurve;
class KRODomain;
class KROEdge;
class KROEdgeCurve;
class KROFace;
class KROGeoFactory;
class KROGeometry;
class KROMathPoint;
class KROMathVector;
class KROPCurve;
class KROShell;
class KROPLXJournalList;
class KROPointOnEdgeCurve;
class KROSurLimits;
class KROSurParam;
class KROSurface;
class KROVertex;

// Evaluation modes: bit 1 the point, bit 2 the vector (an edge's tangent,
// a face's normal).
enum KROEvalMode { KROEvalPoint = 1, KROEvalVector = 2 };

// The point of the edge's curve halfway (in its parameter) between its two
// vertices; false for an edge without curve, without two distinct vertices
// with points, or whose vertices are not on its curve.
KRO_BREPOPS_EXPORT bool GetEdgeMiddle(KROEdge* edge, KROMathPoint& middle);

// ---- sides, convexity, sharpness and curvature

// The face's orientation in the shell; 2 (and a line on the standard output
// stream) when the shell does not hold it or holds it twice.
KRO_BREPOPS_EXPORT int16_t GetSideFaceVsShell(KRODomain* shell, KROFace* face);
KRO_BREPOPS_EXPORT int16_t GetSideCellVsDom(KROBody* body, KRODomain* domain, KROCell* cell);

// Sharpness of the edge between the face and its neighbour across it in the
// shell of the body holding the face (unset when there is none).
KRO_BREPOPS_EXPORT KROTopSharpness GetGlobalSharpness(KROEdge* edge, KROFace* face, KROBody* body);
KRO_BREPOPS_EXPORT bool IsSmoothEdge(KROEdge* edge, KROFace* face, KROBody* body);

// Convexity (+1, -1, 0) of the face across the edge at a parameter of the
// edge curve, from the sign of its transversal curvature (turned by the
// face's orientation in the shell when one is given).
KRO_BREPOPS_EXPORT void EvalConvexityOnFace(const KROCrvParam& param, KROEdge* edge, KROFace* face,
                                            int16_t& convexity, KRODomain* shell = nullptr);
// The same at 0, 1/4, 1/2, 3/4 and 1 of the edge: the common value, or 0.
KRO_BREPOPS_EXPORT void EvalGlobalConvexityOnFace(KROEdge* edge, KROFace* face, int16_t& convexity,
                                                  KRODomain* shell = nullptr);

// How the face turns at V from E1 (arriving at V along the loop) to E2
// (leaving it): +1 convex, -1 re-entrant, 0 straight on; a loop that folds
// back on itself at V counts as convex. The loop's location -1 reverses the
// turn. `fold` is set on every return.
KRO_BREPOPS_EXPORT int ComputeVertexConvexityInFace(KROVertex* v, KROEdge* e1, KROEdge* e2, KRODomain* loop,
                                                    KROFace* face, bool& fold);

// Normal curvature of the face's surface at V (its parameter on the face
// through cell C) along D; with X, multiplied by N . X (N the surface's
// unit normal), which signs it by the side X points to.
KRO_BREPOPS_EXPORT double GetCurvatureOfFace(KROFace* face, KROCell* cell, KROVertex* v, const KROMathVector& d,
                                             const KROMathVector* x = nullptr);
// 0 when the curvatures are equal (both within tk of 0, or of one sign with
// radii within tr), else 1 when k1 > k2, else 2.
KRO_BREPOPS_EXPORT int CompareCurvatures(double k1, double k2, double tk, double tr);

// True when the shell has faces and they leave no border edge in the body
// (KROBody::SelectEdgesFromFaces); false for a null body or shell.
KRO_BREPOPS_EXPORT bool IsVolume(KROBody* body, KRODomain* shell);
// The edges shared by a cell of A and a cell of B, with the sharpness of
// each between its two cells in the shell (records appended, the caller
// owns them); answers the merged sharpness (0 / 0 when none is shared).
KRO_BREPOPS_EXPORT KROTopSharpness GetCommonEdgesAndSharpnesses(KROBody* body, KRODomain* shell,
                                                                const KROListPtrKROCell& a,
                                                                const KROListPtrKROCell& b,
                                                                KROListPtrKROCell* edges,
                                                                std::vector<KROTopSharpness>* records);
// True when exactly one face of the body holds the edge; `faces` receives
// the number of faces holding it; `supports` (when given) grows by the
// number of faces among the cells the edge was recorded as lying on.
KRO_BREPOPS_EXPORT bool IsFreeBorderEdge(KROBody* body, KROEdge* edge, int& faces, int* supports = nullptr);
// False when two faces of the shell hold the edge.
KRO_BREPOPS_EXPORT bool IsOnBorderOfDomain(KROEdge* edge, KROBody* body, KRODomain* shell);
// D = N1 x N2 of the faces' normals at V (through C where C bounds a face);
// false when they are parallel.
KRO_BREPOPS_EXPORT bool EvalIntersectionDirection(KROVertex* v, KROCell* c, KROFace* f1, KROFace* f2,
                                                  KROMathVector& d, bool normalise);

// ---- navigation

// The loop of the face holding the edge (or the first edge of `loop` that
// bounds the face), null when none.
KRO_BREPOPS_EXPORT KRODomain* GetDomainOfBorderCell(KROBody* body, KRODomain* loop, KROEdge* edge, KROFace* face);
// The cells bounding `cell` within `domain`, with their orientations.
KRO_BREPOPS_EXPORT void GetBorderCells(KROCell* cell, KRODomain* domain, KROListPtrKROCell& cells,
                                       int16_t*& orientations);
// The edges of the face's loop at V: type 1 those leaving V along the loop,
// -1 those arriving at it, 2 both; with their orientations in the loop.
KRO_BREPOPS_EXPORT void GetBnddEdgesOnFaceAndLoop(KROVertex* v, KROFace* face, KRODomain* loop, int type,
                                                  KROListPtrKROCell& edges, int16_t** orientations = nullptr);
// The vertex at the end (direction +1) or start (-1) of the edge as the
// face's loop runs it; null when the face does not hold the edge.
KRO_BREPOPS_EXPORT KROVertex* GetBrdrVertexOnFace(KROBody* body, KRODomain* shell, KROEdge* edge, KROFace* face,
                                                  int direction, KRODomain** loop = nullptr);
// The vertex E1 shares with E2: mode -1 tests E1's start, +1 its end, 0
// both (the second shared vertex then goes to `second`).
KRO_BREPOPS_EXPORT KROVertex* GetSharedVertex(KROEdge* e1, KROEdge* e2, int mode, KROVertex** second = nullptr);
// The edge's other vertex; raises KROTopOpIntError 15 when V does not
// bound the edge.
KRO_BREPOPS_EXPORT KROVertex* GetOtherVertex(KROEdge* edge, KROVertex* v);
// The other face across the edge in the shell of the body holding `face`.
KRO_BREPOPS_EXPORT KROFace* GetAdjFace(KROEdge* edge, KROFace* face, KROBody* body);
// The two free ends of a chain of edges ordered along the face: the start
// where the chain begins as the face runs it, the end where it ends; false
// (and null outputs) for a closed chain or not a simple chain.
KRO_BREPOPS_EXPORT bool GetBorderVertices(const KROListPtrKROCell& edges, KROFace* face, KROVertex*& start,
                                          KROVertex*& end, KROEdge** startEdge = nullptr,
                                          KROEdge** endEdge = nullptr);
// Per edge of a chain, +1 when the chain follows it forward, -1 backward (0
// where the chain breaks). Raises 0x20014 when the first cell is no edge.
KRO_BREPOPS_EXPORT void ComputeEdgeOrientationsInChain(const KROListPtrKROCell& edges, KRORawCollint& orientations);
// All edges of the face in boundary order with their loop numbers (from 1)
// and the number of loops.
KRO_BREPOPS_EXPORT KROListPtrKROCell GetPseudoLoop(KROFace* face, KRORawCollint* numbers = nullptr,
                                                  int* count = nullptr);
// The next (direction 1) or previous edge of the edge's loop in a pseudo
// loop, wrapping round within that loop. Raises 0x20002 for an edge not in
// the list or a loop number out of range.
KRO_BREPOPS_EXPORT KROEdge* GetNextInPseudoLoop(KROEdge* edge, const KROListPtrKROCell& edges,
                                                const KRORawCollint& numbers, int count, int direction);
// Whether the direction D at V enters the face: +1, -1, or 2 undecided.
KRO_BREPOPS_EXPORT int IsCovered(KROVertex* v, KROFace* face, const KROMathVector& d);

// The faces next to the face across each edge of its boundary that exactly
// two faces of the body hold (three or more raise 0x20002), kept when in
// the domain (any without one). In mode 2 a neighbour across a sharp edge
// not excluded goes to `sharp` instead. `edges` receives the edge of each
// face found, or a null entry for an edge not excluded when `noEdge` is set.
KRO_BREPOPS_EXPORT void GetAllAdjacentFaces(KROBody* body, KROFace* face, KROListPtrKROCell& faces,
                                            KRODomain* domain = nullptr, int mode = 0,
                                            KROListPtrKROCell* sharp = nullptr, KROListPtrKROCell* edges = nullptr,
                                            const KROListPtrKROCell* excluded = nullptr, bool noEdge = false);

// The cells the cell lies on, followed down to cells that lie on nothing
// (the cell itself when it lies on nothing), appended to `cells` and, by
// dimension, to the lists given.
KRO_BREPOPS_EXPORT void GetAllLastSupportCells(KROBody* body, KROCell* cell, KROListPtrKROCell& cells,
                                               KROListPtrKROCell* vertices = nullptr,
                                               KROListPtrKROCell* edges = nullptr,
                                               KROListPtrKROCell* faces = nullptr);
// The last cell reached following the one cell each cell lies on.
KRO_BREPOPS_EXPORT KROCell* GetLastSupportCell(KROCell* cell, KROBody* body);
// The face of the shell that carries the cell: for a vertex, the surface
// its point lies on (a point on a surface or on a pcurve) or the edge curve
// it lies on; for an edge, its edge curve; for a face, its surface. An edge
// curve names the surface of the first face of the shell it has a pcurve
// on. The first face of the shell on that surface is returned (null when
// none); `geometryOrientation` receives the cell's geometry orientation and
// `faceOrientation` the face's orientation in the shell times its
// orientation on its surface. The pcurve is not used.
KRO_BREPOPS_EXPORT KROFace* FindFaceSupportInShell(KROCell* cell, KROShell* shell, KROPCurve* pcurve = nullptr,
                                                   int16_t* geometryOrientation = nullptr,
                                                   int16_t* faceOrientation = nullptr);

// ---- evaluation

// Point and (bit 2) unit normal of the face at a surface parameter (the
// face's orientation on its surface applied); du, dv the first derivatives.
KRO_BREPOPS_EXPORT bool EvalOnFace(const KROSurParam& param, KROFace* face, int mode, KROMathPoint* point,
                                   KROMathVector* normal, KROMathVector* du = nullptr, KROMathVector* dv = nullptr);
// Point and (bit 2) tangent of the edge at a parameter of its edge curve.
KRO_BREPOPS_EXPORT bool EvalOnEdge(const KROCrvParam& param, KROEdge* edge, int mode, KROMathPoint* point,
                                   KROMathVector* tangent, bool normalise);
// The vertex V on cell A seen from cell B (A = B, A a vertex, or A an edge
// of the face B, through its pcurve there, or through the nearest point of
// B's surface when V has no point on A's curve).
KRO_BREPOPS_EXPORT bool EvalOnCell(KROVertex* v, KROCell* a, KROCell* b, int mode, KROMathPoint* point,
                                   KROMathVector* vector, bool normalise);
// The parameter of V on the face through cell C (an edge of the face, the
// face itself or a vertex).
KRO_BREPOPS_EXPORT bool GetGeometryOn(KROFace* face, KROCell* c, KROVertex* v, KROSurParam& param);
// Whether (V1 on A1 seen from B1) and (V2 on A2 seen from B2) coincide: gap
// is their distance, gapMax the larger gap measured from both sides when
// they are seen from different cells; within 10 resolutions they coincide.
KRO_BREPOPS_EXPORT bool ComputeGap(KROVertex* v1, KROCell* a1, KROCell* b1, KROVertex* v2, KROCell* a2, KROCell* b2,
                                   double& gap, double& gapMax, KROGeometry* geometry = nullptr);

// ---- construction

// The border of a face: a new loop of four edges along the rectangle of
// surface parameters from `start` to `end` (by default the surface's
// limits), in reverse order with orientation -1 when the face is reversed
// on its surface. Answers the loop. A cell other than a face raises 0x20014.
KRO_BREPOPS_EXPORT KRODomain* CreateBorder(KROBody* body, KROCell* cell, const KROSurParam* start = nullptr,
                                           const KROSurParam* end = nullptr);
// Bounds an edge whose curve is set by vertices at two parameters of its
// edge curve: a given vertex is reused when its point lies on the curve
// there (within the resolution), the missing ones are made in the body.
// With a face and a pcurve the edge lies on the face's surface along the
// pcurve. The vertices used are written back. A null body or edge raises
// 0x20020, an edge without curve 0x20014.
KRO_BREPOPS_EXPORT void CreateBorder(KROBody* body, KROEdge* edge, const KROCrvParam& start, const KROCrvParam& end,
                                     KROFace* face, KROVertex*& startVertex, KROVertex*& endVertex,
                                     KROPCurve* pcurve);
// The complement of a cell across its link, made in the creation body (the
// body when null), added to the domain when given (of the result's
// dimension) and appended to the result:
// - an edge beyond one of its end vertices: a new edge on the same edge
//   curve with the same orientation, from the curve's maximal limit on that
//   side (brought back to where every pcurve of the curve stays within its
//   surface's maximal limits) up to the link at the start vertex, or from
//   the link to that limit at the end vertex; the link bounds it;
// - a face beyond the loop holding the link (an edge, or a vertex of its
//   edges): a new face on the face's surface with its sense, bounded by the
//   loop's edges last first, reversed, with their pcurves on the face, in a
//   loop of the other location, and, across the outer loop, by the border
//   of the surface's maximal limits.
// Errors: a null input 0x20020; other dimensions 0x20014; a link that does
// not bound the cell, a closed edge, nothing beyond the link, or edges at
// the link on no loop or two loops 0x20008; a loop location other than
// +1 / -1 0x20017, an edge orientation in it other than +1 / -1 0x20016.
// The trace line is written only with the ribbon trace on.
KRO_BREPOPS_EXPORT void GetComplementaryCell(KROBody* body, KROCell* cell, KROCell* link, KROListPtrKROCell& result,
                                             KROBody* creationBody = nullptr, KRODomain* domain = nullptr);

// Cuts the face along the cutting marks it holds (the kernel's
// disconnection of the face in the domain; a null domain is every domain
// holding it) and sorts the pieces by the sided edges. Each edge with a code
// of +1 or -1 (2: left out) that bounds a piece puts it on the same side
// when side x the edge's side on the piece is the code, on the opposite
// side when it is minus the code. Pieces on the opposite side are appended
// to `opposite`, those on the same side (every piece when no edge is given)
// to `same`, the others to `untouched` when it is given. With a journal,
// the boundary edges the cut splits are reported into it, the face is not.
// Refused before anything changes: a null body, face or edge 0x20020; a
// foreign or removed argument, a face that the body or the domain does not
// hold, a face of a frozen body 0x20008; a domain that is no shell or skin,
// or an entry of `edges` that is not an edge 0x20014; a number of codes other
// than the number of edges 0x20012; a side other than +1 / -1, a code other
// than +1, -1 and 2 0x20016. After the cut (which then stays, the output
// lists unchanged): an edge bounding a piece on both its sides, or a piece
// found on both sides, raises 0x20016 (the first with a line under the
// ribbon trace).
KRO_BREPOPS_EXPORT void SplitFaceAndSort(KROBody* body, KRODomain* domain, int side, KROFace* face,
                                         const KROListPtrKROEdge& edges, const KRORawCollint& codes,
                                         KROListPtrKROCell& same, KROListPtrKROCell& opposite,
                                         KROPLXJournalList* journal, KROListPtrKROCell* untouched);

// ---- edges on edge curves, extension and copies

// The box of surface parameters the edge covers on the face's surface: the
// pieces, between the edge's vertices, of each curve of its edge curve
// that lies on that surface, united. `box` is left unchanged when no curve
// of the edge curve lies there. A null edge or face raises 0x20020.
KRO_BREPOPS_EXPORT void Get2DBoundingBox(KROEdge* edge, KROFace* face, KROSurLimits& box);
// The parameters of the edge's start and end vertices on its edge curve,
// or on `curve` when given (a curve of the edge curve's tree): limits from
// the first to the second. A null edge raises 0x20020, an edge without
// curve or vertex points 0x2001e, a curve the edge curve does not hold
// 0x20009.
KRO_BREPOPS_EXPORT void GetLimits(KROEdge* edge, KROCrvLimits& limits, KROCurve* curve = nullptr);
// A new edge of the body on the edge curve with that orientation, from V1
// (bounding side +1) at the point p1 to V2 (side -1) at p2, each vertex
// given its point on the edge. With a face, the edge curve's curve on the
// face's surface becomes the edge's geometry there (0x2001e when there is
// none). Null arguments raise 0x20020, an orientation other than +1 / -1
// 0x20015, a point of another edge curve 0x20009.
KRO_BREPOPS_EXPORT KROEdge* CreateEdge(KROBody* body, KROEdgeCurve* curve, int16_t orientation,
                                       KROPointOnEdgeCurve* p1, KROVertex* v1, KROPointOnEdgeCurve* p2,
                                       KROVertex* v2, KROFace* face = nullptr);
// V's point on the edge curve: the existing one, or one made at the
// parameter (a parameter of `curve`, one of the edge curve's curves, or of
// the edge curve itself when `curve` is null or the edge curve) and
// attached to V's point (a vertex without point gets a new macro point
// first). Null arguments raise 0x20020, a curve the edge curve does not
// hold 0x20009.
KRO_BREPOPS_EXPORT void UpdateVertexOnEdgeCurve(KROGeoFactory* factory, KROVertex* v, KROEdgeCurve* edgeCurve,
                                                const KROCrvParam& param, KROCurve* curve,
                                                KROPointOnEdgeCurve*& point);
// Moves the edge onto a new edge curve that holds its current one (or that
// the current one holds): its vertices get their points on the new curve,
// the old points and the old edge curve go from the factory when nothing
// else uses them, and the orientation follows the two curves' relative
// orientation. Checked before anything changes: null arguments 0x20020, an
// edge without curve or vertex points 0x2001e, curves that hold neither
// one the other 0x20009.
KRO_BREPOPS_EXPORT void UpdateEdgeOnEdgeCurve(KROGeoFactory* factory, KROEdge* edge, KROEdgeCurve* newCurve);
// Gives the edge's merged edge curve (or `edgeCurve`) a further pcurve with
// orientation o, unless it already has a curve on the pcurve's surface
// (then nothing changes). Raises 0x20015 for o other than +1 / -1 or, with
// the edge's own curve, o other than its orientation on the edge; 0x20009
// for a pcurve given as the edge curve, an edge curve of another kind, or a
// pcurve too far from the edge curve (nothing changes).
KRO_BREPOPS_EXPORT void AddPCurveToEdge(KROGeoFactory* factory, KROEdge* edge, KROEdgeCurve* edgeCurve,
                                        KROPCurve* pcurve, int16_t orientation);
// The edge moved onto a new edge curve holding its curve over the edge's
// stretch and the pcurve over its limits (their low ends paired when they
// meet within the resolution, else crossed): its vertices get their points
// there (the former ones go when nothing else uses them). Null arguments
// raise 0x20020, a pcurve without factory KROTopOpIntError 23, an edge
// without curve or vertex points 0x2001e, curves that do not run along each
// other 0x20006 (nothing changes).
KRO_BREPOPS_EXPORT void AddPCurveToEdge(KROPCurve* pcurve, KROEdge* edge);
// The same for an edge lying along a stretch of the pcurve within
// `within` (a piece of a blend face's border): the pcurve is taken over the
// stretch between the edge's ends (at the place where a closed pcurve
// closes, the end that puts the edge's middle inside). An end off the
// pcurve raises 0x20006 (nothing changes).
KRO_BREPOPS_EXPORT void AddPCurveToEdge(KROPCurve* pcurve, KROEdge* edge, const KROCrvLimits& within);
// The same through the confusion of the pcurve with the edge curve's only
// curve on the surface (when the surface is given and it has exactly one
// there), else with the edge curve itself, within the resolution; anything
// but one common piece raises 0x20006 (nothing changes).
KRO_BREPOPS_EXPORT void AddPCurveToEdge_2(KROPCurve* pcurve, KROEdge* edge, KROSurface* surface = nullptr);
// The cell standing for the edge or face extended to a position on its
// limits (KROLimitPosition): position 0 is the cell itself. A position with
// bits beyond the four low ones raises 0x20018; so does, for an edge, a
// limit that is not strictly inside the curve's maximal limits (or a
// position naming no limit), and for a face a limit outside the surface's
// maximal limits. No extended geometry is made: the cell itself is
// answered. A null body or cell raises 0x20020.
KRO_BREPOPS_EXPORT KROCell* Extrapol(KROBody* body, int& position, KROEdge* edge);
KRO_BREPOPS_EXPORT KROCell* Extrapol(KROBody* body, int& position, KROFace* face);
// True when the edges lie on the same edge curve, each vertex bounds its
// edge with a point there, and the two points coincide on that curve
// within the factory resolution.
KRO_BREPOPS_EXPORT bool AreSameVerticesOnEdge(KROGeoFactory* factory, KROVertex* v1, KROEdge* e1, KROVertex* v2,
                                              KROEdge* e2);
// The domain copied into the target body (the domain itself when the bodies
// are the same): its cells with their bounding relations and geometry
// shared, nothing else of the body but, for a domain bounding a cell (a
// volume's shell, a face's loop), the body's domain reaching that cell
// (the lump), without which it cannot stand. Null arguments raise 0x20020, a domain the
// body does not hold 0x20008.
KRO_BREPOPS_EXPORT KRODomain* DuplicateDomain(KROBody* body, KROBody* target, KRODomain* domain);
// Cuts faces along the wires of domain lists and keeps the pieces on one
// side: each edge of list k's domains lying on a face (with its pcurve
// there) cuts that face; of the pieces, those that the first such edge
// bounds with a side on the piece opposite to sides[k] are added to
// `output`. d1, d2 and `last` are not used. Refused before anything
// changes: a null body or output 0x20020, a side other than +1 / -1
// 0x20016.
KRO_BREPOPS_EXPORT void Sewing(KROBody* body, KRODomain* d1, KRODomain* d2, const KROListPtrKRODomain* lists,
                               const int* sides, int count, KRODomain* output, KRODomain* last = nullptr);

#endif
