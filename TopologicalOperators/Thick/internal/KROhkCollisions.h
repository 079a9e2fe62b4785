#ifndef KROhkCollisions_h
#define KROhkCollisions_h
// Where collisions are looked for, and the collisions found too late:
// KROhkPilotCollisions decides whether the collision pass runs and which
// surfaces and edge-curve reps take part; KROhkUtilCollisions rejects, by
// topology and boxes, pairs that cannot collide (1: rejected);
// KROhkLateCollisions merges the edge reps the face-rep generation finds
// confused on a surface rep.
//
// The late collisions are built on a run context; made from the face-rep
// generator alone (which registers them) they raise KROTopOpIntError 14
// "TopOpIntNotImplemented" until that generator is built.
#include <cstdint>
#include <vector>

#include "KROBrepOpsExport.h"

class KROCurve;
class KROEdge;
class KROFace;
class KROSurface;
class KROhkContext;
class KROhkEdgCrvRep;
class KROhkEdgeRep;
class KROhkFRepGen;
class KROhkSurfRep;
class KROhkVertexRep;

class KRO_BREPOPS_EXPORT KROhkPilotCollisions {
 public:
  // The search switch is the option SearchCollisions.
  explicit KROhkPilotCollisions(int16_t searchCollisions);
  ~KROhkPilotCollisions() = default;
  KROhkPilotCollisions(const KROhkPilotCollisions&) = delete;
  KROhkPilotCollisions& operator=(const KROhkPilotCollisions&) = delete;

  // The switch when set; else 1 when an anomaly of the run triggers
  // collisions (special case 26), 0 otherwise.
  int16_t CollisionsRequired(KROhkContext* context) const;
  // The switch when set; else 1 when the surface is the image of a
  // neighbour surface rep of a collision-trigger anomaly.
  int16_t CheckSurfaceForCollisions(KROhkContext* context, KROSurface* surface) const;
  // The switch when set; else 1 when the first edge rep of the ring with
  // p-curve reps has all of them on accepted surfaces (0 without one).
  int16_t CheckEdgCrvRepForCollisions(KROhkEdgCrvRep* edgeCurveRep) const;
  int16_t GetSearch() const { return _search; }

 private:
  int16_t _search;
};

namespace KROhkUtilCollisions {
KRO_BREPOPS_EXPORT int16_t RejectVRepBySRep(KROhkSurfRep* surfRep, KROhkVertexRep* vertexRep, int16_t noBox);
KRO_BREPOPS_EXPORT int16_t RejectVRepByFace(KROFace* face, KROhkVertexRep* vertexRep, int16_t noBox);
KRO_BREPOPS_EXPORT int16_t RejectERepBySRep(KROhkSurfRep* surfRep, KROhkEdgeRep* edgeRep, int16_t noBox);
KRO_BREPOPS_EXPORT int16_t RejectERepByFace(KROFace* face, KROhkEdgeRep* edgeRep, int16_t noBox);
KRO_BREPOPS_EXPORT int16_t RejectEdgeCurveBySRep(KROhkSurfRep* surfRep, KROCurve* curve, int16_t noBox);
KRO_BREPOPS_EXPORT int16_t RejectEdgeCurveByFace(KROFace* face, KROCurve* curve, int16_t noBox);
KRO_BREPOPS_EXPORT int16_t RejectEdgeBySRep(KROhkSurfRep* surfRep, KROEdge* edge, int16_t noBox);
}  // namespace KROhkUtilCollisions

class KRO_BREPOPS_EXPORT KROhkLateCollisions {
 public:
  explicit KROhkLateCollisions(KROhkFRepGen* father);
  // On the run context, for the face-rep generator `father` (not owned;
  // it registers the object itself).
  KROhkLateCollisions(KROhkContext* context, KROhkFRepGen* father);
  KROhkLateCollisions(const KROhkLateCollisions&) = delete;
  KROhkLateCollisions& operator=(const KROhkLateCollisions&) = delete;
  ~KROhkLateCollisions() = default;

  void Clean();
  // A couple of edge reps assumed confused on the surface rep.
  void AppendAssumedConfEReps(KROhkEdgeRep* first, KROhkEdgeRep* second, KROhkSurfRep* surfRep);
  // Each edge rep of a couple cut at the end vertex reps of the other that
  // lie on its p-curve reps on the surface rep (the nearest inclusion of
  // the vertex rep's accumulation points there), the cut edge reps broken
  // and the confused ones merged into multi edge reps made final. 1 when
  // every cut check found its cut and at least one multi edge rep was made
  // final, else 0.
  int16_t ProcessMergeableEReps();
  int32_t GetNbEReps() const { return static_cast<int32_t>(_couples.size()); }
  KROhkFRepGen* GetFather() const { return _father; }

 private:
  struct Couple {
    KROhkEdgeRep* first;
    KROhkEdgeRep* second;
    KROhkSurfRep* surfRep;
  };
  KROhkContext* _context = nullptr;
  KROhkFRepGen* _father = nullptr;
  std::vector<Couple> _couples;
};

#endif
