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
class KROEdge;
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
};

#endif
