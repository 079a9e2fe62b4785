#ifndef KROTopEngineRegistry_h
#define KROTopEngineRegistry_h
#include <cstdint>
#include <vector>

#include "KROTopoOpsExport.h"

class KROBody;
class KROCell;
class KROGeoFactory;
class KROPLXJournalList;

// An input cell on which an intersection cell lies, with the side.
struct KROTopEngineSupport {
  // A cell of the first or of the second input body.
  KROCell* cell = nullptr;
  // -1 or 1 when the intersection cell splits the input cell (its dimension
  // is one less than the input cell's), as the intersection gives it; 2 when
  // it lies on the input cell.
  int16_t side = 2;
};

// One cell of an intersection with the input cells it lies on.
struct KROTopEngineCell {
  // A cell of the result body, or an input vertex (below).
  KROCell* cell = nullptr;
  // The input cells it lies on, each once, cells of the first body first.
  std::vector<KROTopEngineSupport> supports;
};

// What an intersection of two bodies hands over.
struct KROTopEngineIntersection {
  // A new body of the factory holding the intersection cells in domains of
  // their dimension (a vertex domain per isolated vertex, connected wires of
  // edges, connected skins of faces); null when nothing was intersected. The
  // caller owns it (removes it through the factory).
  KROBody* result = nullptr;
  // Every intersection cell once, in the order the intersection found them.
  // A result vertex within the factory's resolution of a vertex of an input
  // body is that input vertex: the result edges it bounds are bounded by the
  // input vertex instead (same parameters on their curves), the record names
  // the input vertex, and its supports are the cells of the other body it
  // lies on (with the input vertex itself, side 2).
  std::vector<KROTopEngineCell> cells;
};

// The intersection engine behind the booleans, cuts and body intersections
// of the topological operator. It lives in a library of its own that is
// loaded on demand and registers its engine (see KROTopEngineRegistry).
class KRO_TOPOOPS_EXPORT KROTopEngine {
 public:
  virtual ~KROTopEngine();
  // Intersects two bodies cell by cell (domains to intersect alone go in
  // temporary bodies of their own): every cell where a cell of `first` meets
  // a cell of `second` (vertices, edges, faces where they overlap), with the
  // input cells it lies on and the sides. New geometry and the result body
  // go into `factory`; `journal` (may be null) receives the intersection's
  // own reports as a child list. The input bodies are not changed (besides
  // the bounded-cell relations of input vertices named as result vertices)
  // and keep no attribute of the engine's. On an error the engine removes
  // what it made and lets the error go on (KROTopOpIntError /
  // KROTopOpInError, catalog "BrepOps").
  virtual void Intersect(KROGeoFactory* factory, KROBody* first, KROBody* second, KROPLXJournalList* journal,
                         KROTopEngineIntersection& out) = 0;
  // The attribute keys under which the engine puts values on cells during a
  // call (for clean-up after an interrupted call); none by default.
  virtual void GetAttributeKeys(std::vector<int32_t>& keys) const;
};

// Entry the engine library exports (extern "C"): registers its engine.
extern "C" typedef void (*KROPltRegisterTopoEngineFct)();

// Where the topological operator finds its engine. The first request with
// no engine registered loads the library "TopoEngine" from the platform's
// library folder and calls its entry KROPltRegisterTopoEngine; when the
// library or the entry is missing, the answer stays "no engine" (the load
// is not tried again).
class KRO_TOPOOPS_EXPORT KROTopEngineRegistry {
 public:
  // Registers the engine (not owned; it must live while registered); a null
  // engine takes the registration away.
  static void Register(KROTopEngine* engine);
  // The engine, or null when there is none.
  static KROTopEngine* Find();
  // The engine; raises KROTopObIntError "TopObIntNoEngine" when there is none.
  static KROTopEngine* Get();
};

#endif
