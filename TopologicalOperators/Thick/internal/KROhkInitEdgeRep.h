#ifndef KROhkInitEdgeRep_h
#define KROhkInitEdgeRep_h
// The initial edge rep of a run: one per edge of the input domain, with the
// sharpness and convexity of the edge, recorded on the edge under the
// context's initial-edge-rep key. Its chain ("IERep") lives across the
// domains of a run.
#include <cstdint>

#include "KROBrepOpsExport.h"
#include "KROhkEdgeRep.h"

class KROEdge;
class KROVertex;
class KROhkContext;
class KROhkVertexRep;

class KRO_BREPOPS_EXPORT KROhkInitEdgeRep : public KROhkBasicEdgeRep {
 public:
  enum Sharpness { Unknown = 0, Sharp = 1, Smooth = 2 };
  enum Convexity { Concave = -1, Convex = 1, RazorBlade = 2 };
  // Records the rep on the edge; sharpness, convexity and the smooth ends
  // start at 0. A null edge, or an edge that already has one, is an
  // internal error.
  KROhkInitEdgeRep(KROhkContext* context, KROEdge* edge);
  ~KROhkInitEdgeRep() override = default;
  KROhkInitEdgeRep(const KROhkInitEdgeRep&) = delete;
  KROhkInitEdgeRep& operator=(const KROhkInitEdgeRep&) = delete;

  // The rep recorded on the edge; null when none.
  static KROhkInitEdgeRep* Find(const KROhkContext* context, const KROEdge* edge);
  // The element when it belongs to the chain of initial edge reps.
  static KROhkInitEdgeRep* Cast(KROhkAlgoElt* element);
  // Edge filter of the radial iterator (data: the run context): the edge's
  // rep must exist (internal error otherwise); 1 when it is smooth.
  static int16_t IsSmoothEdge(KROEdge* edge, void* context);

  KROEdge* GetEdge() const { return GetCurEdge(); }
  int16_t GetSharpness() const { return _sharpness; }
  void SetSharpness(int16_t sharpness) { _sharpness = sharpness; }
  int16_t GetConvexity() const { return _convexity; }
  void SetConvexity(int16_t convexity) { _convexity = convexity; }
  // End 0 the start of the edge, 1 its end; another index is an internal
  // error.
  int16_t GetSmoothEnd(int end) const;
  void SetSmoothEnd(int end, int16_t value);
  bool IsSmooth() const { return _sharpness == Smooth; }
  // The ends of the initial edge reps of the vertex's edges that name the
  // vertex rep are cleared (the vertex rep is going).
  static void ForgetVRep(const KROhkContext* context, const KROhkVertexRep* vertexRep, KROVertex* vertex);

  void Dump(KROPLXOutput& output, int level, int flags) const override;

  // As a cell rep (the base's): status Initial from construction, no
  // incident cells; its end vertex reps once the vertex homotopy stage has
  // given them (before, counting its bounding cells is an internal error
  // and the walk finds none).

 private:
  int16_t _sharpness = 0;
  int16_t _convexity = 0;
  int16_t _smoothEnd[2] = {0, 0};
};

#endif
