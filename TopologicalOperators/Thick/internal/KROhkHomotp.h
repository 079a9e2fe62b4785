#ifndef KROhkHomotp_h
#define KROhkHomotp_h
// The vertex homotopy stage of a domain: one initial vertex rep per vertex
// of the touched faces (final reps for the vertices of untouched faces),
// the initial thick points of each, their homotopies towards the offset
// surfaces, the offset surfaces built over the boxes the points reached,
// the points put on them, the staples on sharp edges, and the final vertex
// reps gathering the final points that share accumulation points.
#include <cstdint>
#include <vector>

#include "KROBrepOpsExport.h"

class KROBody;
class KRODomain;
class KROEdge;
class KROhkInitEdgeRep;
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

  // The initial reps: every edge of the touched faces (of every face when
  // TouchAllCells) goes through CreateInitialReps with the final flag 0,
  // then (unless TouchAllCells) every edge of the untouched faces with the
  // flag 1; then, when the driver names a vertex attribute, the reps of
  // the vertices that carry it take their matter behaviour from it
  // (SetVertexBehaviours). Traces the counts of reps made in both passes
  // ("NbTouchedVtx", "NbUnTouchedVtx"). Answers the number of reps made.
  // A failure takes back every rep made here (vertex reps, skin-border
  // vertex reps, edge reps) and the ends given to the initial edge reps,
  // cleans the stage and is raised again.
  int Init();
  // The reps of one input edge: the vertex rep of each end (the one its
  // vertex records, else a new one, final when `final` is set), stored as
  // that end's vertex rep in the edge's initial edge rep; on a skin border
  // (the edge has one face) each end's skin-border vertex rep (made when
  // missing) takes the edge as a border edge, on side 1 at the start and 0
  // at the end when the face runs along the edge as it lies in the domain
  // (the other way round otherwise), with the other end's skin-border
  // vertex rep as neighbour; with UntouchedEdgeRepsCreation and `final`
  // set, a final edge rep on the edge's curve between the two vertex reps,
  // standing for the edge, iso-topological. An edge without initial edge
  // rep, a border face met other than once along the edge, is an internal
  // error; a third border edge at a vertex is the input error
  // KROTopOpInError 6 "TopOpInNonManifold". Answers the number of vertex
  // reps made.
  int CreateInitialReps(KROEdge* edge, int16_t final);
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
  // accumulation points gathered, final vertex reps, and the untouched
  // edge reps moved onto them.
  void Run();
  void Clean();

  // Steps of Run.
  // Every initial vertex rep without thick points gets its initial thick
  // points. A failure takes back the thick points and districts made here
  // (every rep is as before), cleans the stage and is raised again.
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
  // With UntouchedEdgeRepsCreation: every final edge rep standing for an
  // input edge has each end that is an initial vertex rep replaced by the
  // final rep of that rep's clone (the result of its first thick point
  // that is a clone and has a vertex rep); an initial end without one is an
  // internal error. Answers the number of ends replaced.
  int UpdateUntouchedEdgeReps();
  // The final vertex reps of the final thick points that `next` yields
  // (with its data) one per call, null at the end: a point and every point
  // sharing an accumulation point (or a twin of one) with it go into one
  // rep; a point without accumulation point (an orphan) gets its own, which
  // then joins the rep that the youngest sons of its father and of the
  // points after the father in its rep agree on (when they name one).
  // With the option AddStaples, the reps collected for staples
  // (CollectStapleVRep after each point put in a rep) then get them.
  // Traces the number of orphans ("NbOrphans"). Two mark slots of the
  // vertex reps and two of the thick points are held meanwhile (none free:
  // internal error).
  typedef KROhkPoint* (*NextPointFct)(KROhkContext* context, KROhkPoint** last);
  static void ComputeVertices(KROhkContext* context, NextPointFct next);
  // Nothing when the rep is marked in `slot` (already listed); else, when
  // two of its thick points have initial ancestors in different vertex
  // reps, the rep is marked and joins the head of the list.
  static void CollectStapleVRep(KROhkVertexRep* vertexRep, int slot, std::vector<KROhkVertexRep*>& list);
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
  // The ends given to initial edge reps during Init, with their former
  // reps, to take back on failure.
  struct EndRecord {
    KROhkInitEdgeRep* rep;
    int end;
    KROhkVertexRep* former;
  };
  std::vector<EndRecord> _endLog;
};

#endif
