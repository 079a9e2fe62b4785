#ifndef KROhkHomotp_h
#define KROhkHomotp_h
// The vertex homotopy stage of a domain: one initial vertex rep per vertex
// of the touched faces (final reps for the vertices of untouched faces),
// the initial thick points of each, their homotopies towards the offset
// surfaces, the offset surfaces built over the boxes the points reached,
// the points put on them, the staples on sharp edges, and the final vertex
// reps gathering the final points that share accumulation points.
#include <cstdint>

#include "KROBrepOpsExport.h"

class KROBody;
class KRODomain;
class KROManThick;
class KROhkContext;
class KROVertex;
class KROhkPoint;
class KROhkVertexRep;

class KRO_BREPOPS_EXPORT KROhkHomotp {
 public:
  KROhkHomotp(KROManThick* driver, KRODomain* domain, KROBody* result);
  ~KROhkHomotp() { Clean(); }
  KROhkHomotp(const KROhkHomotp&) = delete;
  KROhkHomotp& operator=(const KROhkHomotp&) = delete;

  // The initial vertex reps: the vertices of the touched faces' edges get
  // initial reps, the others (unless TouchAllCells) final ones; then, when
  // the driver names a vertex attribute, the reps of the vertices that
  // carry it take their matter behaviour from it (SetVertexBehaviours).
  // Answers the number of reps made.
  int Init();
  // Every vertex rep whose vertex carries the attribute `key` takes its
  // short value, passed through `convert` when given, as its matter
  // behaviour. Answers the number of reps set.
  typedef int16_t (*VertexBehaviourFct)(int16_t value, KROhkContext* context);
  int SetVertexBehaviours(int32_t key, VertexBehaviourFct convert);
  // The stage on one vertex of the domain alone: its rep (made when
  // missing: initial when the vertex lies on a touched face, or when every
  // cell is touched, else final), the initial thick points of an initial
  // rep that has none and the homotopies of those not run yet; the offset
  // surfaces when the stage has not built them yet (the first call), the
  // waiting points put on them and the degenerate points run. Answers the
  // vertex's rep. An initial rep without thick point is an internal error.
  KROhkVertexRep* RunOnOneVertex(KROVertex* vertex);
  // Initial thick points, homotopies, offset surfaces, points put on them
  // and recorded on the surface reps, staples on sharp edges, coincident
  // accumulation points gathered, final vertex reps.
  void Run();
  void Clean();

  // Steps of Run.
  void SetInitialThkPoints();
  void RunHomotopy();
  // Staples on sharp edges: every sharp input edge offset on one of its two
  // faces at least, with a smooth end or a pcurve on a border of an open
  // direction of its surface's maximal box, gets a sharp bi-point at its
  // middle between the two faces' surfaces and their signed offsets, an
  // extrapolation trigger run at once. Answers the number made. A sharp
  // edge without exactly two faces is an internal error.
  int RunExtrapolationTriggers();
  void CheckConfusions();
  // The final vertex reps of the final thick points that `next` yields
  // (with its data) one per call, null at the end: a point and every point
  // sharing an accumulation point (or a twin of one) with it go into one
  // rep; a point without accumulation point (an orphan) gets its own, which
  // then joins the rep that the youngest sons of its father and of the
  // points after the father in its rep agree on (when they name one).
  // With the option AddStaples, the reps then get their staples.
  typedef KROhkPoint* (*NextPointFct)(KROhkContext* context, KROhkPoint** last);
  static void ComputeVertices(KROhkContext* context, NextPointFct next);
  // Staples of a final vertex rep whose points come from several initial
  // vertex reps: every two surfaces of its points met from different
  // initial reps (a surface met from two counts as met from none) that no
  // point of the rep joins get a final bi-point in the rep, at the
  // parameters of the points met on them, recorded on their surface reps,
  // whose coincident accumulation points are then gathered within the
  // run's tolerance. A surface without surface rep would have the points
  // of its untouched faces imported, which is not built yet
  // (KROTopOpIntError 14). Answers the number of staples.
  static int AddStaples(KROhkContext* context, KROhkVertexRep* vertexRep);
  // Absorbs `other` (its thick points, its vertex) into `into` and deletes
  // it.
  static void MergeVReps(KROhkVertexRep* into, KROhkVertexRep* other);

 private:
  KROManThick* _driver;
  KROhkContext* _context;
  KRODomain* _domain;
  KROBody* _result;
};

#endif
