#ifndef KROTopTools_h
#define KROTopTools_h
// Topology tools: shells made from connected faces, tangency between two
// edges at a vertex, groups of connected cells, end and middle points of
// edges.
#include <cstdint>

#include "KROCell.h"
#include "KROMathPoint.h"
#include "KRORawColl.h"
#include "KROTopoOpsExport.h"

class KROBody;
class KROCrvParam;
class KRODomain;
class KROEdge;
class KROMathVector;
class KROFace;
class KROShell;
class KROVertex;

class KRO_TOPOOPS_EXPORT KROTopTools {
 public:
  // A new skin shell of `body` (not added to the body's domains) holding
  // the faces of `faces` connected to `first` through shared edges, each
  // once; those faces are taken out of the list. `first` (taken as the
  // list's first face when null) gets `orientation`; every other face the
  // orientation with which each edge it shares with a face already placed
  // is used with opposite sides by the two faces. Raises KROTopObInError
  // "TopObInNull" for a null body or an empty list.
  static KROShell* MakeShellFromFaces(KROBody* body, KROListPtrKROCell& faces, KROFace* first = nullptr,
                                      int16_t orientation = 1);

  // Whether the chain of `e1` then `e2` through their common vertex
  // `vertex` is tangent-continuous there: 2 when the direction in which the
  // chain arrives along e1 and the one in which it leaves along e2 make an
  // angle within the factory's angular resolution, 1 otherwise. The angle
  // (radians, in [0, pi]) is answered when asked. Raises KROTopObInError
  // "TopObInNull" for a null cell and "TopObInNotBounding" when the vertex
  // does not bound both edges.
  static int CheckTangencyContinuity(KROEdge* e1, KROEdge* e2, KROVertex* vertex, double* angle = nullptr);

  // The cells in groups connected through shared boundary cells: `grouped`
  // receives them group by group and `counts` the size of each group. A
  // group starts at the first cell of the list not yet placed; placing a
  // cell places next, in list order, each cell not yet placed that shares a
  // boundary cell with it, recursively. An empty list leaves both outputs
  // alone; otherwise they are emptied first. Answers the number of groups.
  // Raises KROTopObInError "TopObInNull" for a null cell.
  static int GroupCells(const KROListPtrKROCell& cells, KROListPtrKROCell& grouped, KRORawColllong& counts);

  // The points of the edge's start and end vertices on its edge curve, in
  // the edge's direction. Raises KROTopObInError "TopObInNull" for a null
  // edge, "TopObInNoCurve" for an edge without curve or vertices.
  static void EvalExtremities(const KROEdge* edge, KROMathPoint& start, KROMathPoint& end);
  // The point of the edge halfway along it by arc length (same errors).
  static KROMathPoint EvalMiddle(const KROEdge* edge);
  // ---- navigation (the ribbon toolkit's queries)
  // The shell holding `face`: the body's own shells first, then the shells
  // of its volumes, in order; null when none holds it (or for null input).
  static KRODomain* GetShell(KROBody* body, KROFace* face);
  // The faces of `shell` that `edge` bounds, in the shell's order, appended.
  static void GetBnddFacesOnShell(KROEdge* edge, KRODomain* shell, KROListPtrKROCell& faces);
  // The edges of the face's boundary that `vertex` bounds, in boundary
  // order, each once, appended.
  static void GetBnddEdgesOnFace(KROVertex* vertex, KROFace* face, KROListPtrKROCell& edges);
  // Every edge of the face's boundary, in boundary order, each once, appended.
  static void GetAllEdges(KROFace* face, KROListPtrKROCell& edges);

  // +1 when the two faces use the edge with opposite sides (their
  // orientations agree across it), -1 otherwise (0 when a face does not
  // hold the edge).
  static int GetGoodOrientation(KROFace* first, KROFace* second, KROEdge* edge);
  // 2 when the two faces' normals at the vertex (each through an edge of
  // the face at the vertex) agree within the angular resolution, 1 when
  // they do not, 0 when a normal cannot be evaluated.
  static int CheckNormalContinuity(KROFace* first, KROFace* second, KROVertex* vertex);

  // ---- local geometry along an edge
  // Tangent of the edge at a parameter of its edge curve, in the edge's
  // direction (its orientation on the curve applied); normalised when
  // asked. Answers 1 when the tangent is not null.
  static int TangentToCurve(KROEdge* edge, const KROCrvParam& param, KROMathVector& tangent, int normalise = 1);
  // Curvature of the face across the edge at a parameter of the edge
  // curve: the normal curvature of the face's surface along the direction
  // N x T of the tangent plane (N the face's normal, its orientation on the
  // surface applied; T the edge's tangent), counted positive where the face
  // bends away from N (convex seen from N's side). `valid` receives 0 when
  // the edge has no pcurve on the face or the surface is singular there.
  static double EvalTransversalCurvature(KROEdge* edge, KROFace* face, const KROCrvParam& param, int& valid);
  // The side on which a skin leaves the body's face an edge of the skin
  // lies on. At the edge's middle, seen along the edge with the oriented
  // normal N of the body's face (a face of the body outside the skin
  // carrying the edge's point within ten resolutions) up: +1 when the
  // skin's face bounded by the edge leaves to the left (N x T), -1 to the
  // right, 2 when undecided (that face's tangent along N within the angular
  // resolution, or no such faces).
  static int GetSideEdgeVsShell(KROBody* body, KRODomain* skin, KROEdge* edge);
};

#endif
