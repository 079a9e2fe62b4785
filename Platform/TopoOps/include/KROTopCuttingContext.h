#ifndef KROTopCuttingContext_h
#define KROTopCuttingContext_h
// Activation of cutting marks. Marks are recorded in the context of a pair
// of bodies (the body cut, the body whose cells made them); the
// disconnection services cut along the marks of active contexts only. A
// context is active until it is deactivated, and a context (B1, B2) also
// covers the duplicates of B1 and of B2 (the setting made nearest to a pair
// wins).
#include <utility>
#include <vector>

#include "KROTopoOpsExport.h"
#include "KROTopologicalOperator.h"

class KROBody;
class KROCell;
class KRODomain;

class KRO_TOPOOPS_EXPORT KROTopCutting {
 public:
  // Makes the context of the two bodies (in either order) active (off 0)
  // or inactive (off 1). Raises KROTopObInError "TopObInNull",
  // "TopObInForeign" or "TopObInRemoved" for a bad body, "TopObInMode" for
  // another value of off.
  static void ActivateCutting(KROBody* b1, KROBody* b2, int off = 0);
  // Deactivates every context of the body, or of the body holding the
  // shell's faces.
  static void DesactivateCutting(KROBody* body);
  static void DesactivateCutting(KRODomain* shell);
  // Deletes the context of the two bodies: its marks and its settings.
  static void DestroyCutting(KROBody* b1, KROBody* b2);
  // Activates the body for cutting and every context of it.
  static void ForceActivate(KROBody* body);
  // Whether `body` asks for cutting activation against `other`: a cell of
  // it, or the cell it was duplicated from, made a mark on a face of
  // `other` or of a body `other` was duplicated from (1), or not (0).
  static int AsksForCuttingActivation(KROBody* body, KROBody* other);
  // Every mark of the factory names the image in place of each cell that
  // has one (a vertex or an edge copied so that a cut goes on with the copy
  // and leaves the cell as it was); the marks stay on their faces and
  // shells. Answers how many marks changed.
  static int ReplaceMarkedCells(KROGeoFactory* factory, const std::vector<std::pair<KROCell*, KROCell*>>& images);
};

// The boolean operator: the topological operator with the activation of
// the bodies it cuts and the face confusion of a cut.
class KRO_TOPOOPS_EXPORT KROTopBooleanOperator : public KROTopologicalOperator {
 public:
  using KROTopologicalOperator::KROTopologicalOperator;
  // Activates the two bodies for cutting against each other. A frozen or
  // inactive first body is replaced (with its domain, when given) by an
  // active duplicate in a new body, whose cells carry the marks of the
  // original; answers 1 then (the caller destroys the context of the
  // duplicate and removes it when done), else 0. Raises KROTopObInError
  // "TopObInNull", "TopObInForeign" or "TopObInRemoved" for a bad body and
  // "TopObInNotBounding" when the first domain is not one of the first
  // body's.
  int ActivateBodies(KROBody*& first, KROBody* second, KRODomain*& firstDomain, KRODomain* secondDomain);
  // The face confusion of `result`, made by intersecting the cells of
  // `cells` with a support: each face of `cells` whose surface coincides
  // with the surface of a face the cells of `result` lie on joins, whole
  // with all its loops, a new body that also holds the cells of `result`
  // not lying on such a face (those are replaced by the face and its own
  // boundary). Answers that new body, or `result` itself when no face of
  // `cells` lies on the support. Raises KROTopObInError "TopObInNull",
  // "TopObInForeign" or "TopObInRemoved" for a bad body.
  KROBody* BuildFaceConfusion(KROBody* result, KROBody* cells);
};

#endif
