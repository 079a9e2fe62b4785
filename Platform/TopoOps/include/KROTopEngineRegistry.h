#ifndef KROTopEngineRegistry_h
#define KROTopEngineRegistry_h
#include <cstdint>

#include "KROTopoOpsExport.h"

class KROBody;
class KROTopologicalOperator;

// The intersection engine behind the booleans of the topological operator.
// It lives in a library of its own that is loaded on demand and registers
// its engine (see KROTopEngineRegistry).
class KRO_TOPOOPS_EXPORT KROTopEngine {
 public:
  virtual ~KROTopEngine();
  // Boolean of two bodies for the operator `op` (its factory, journal and
  // switches): operation 1 union, 2 intersection, 3 the first minus the
  // second. Answers a new body of the operator's factory.
  virtual KROBody* Boolean(KROTopologicalOperator& op, int32_t operation, KROBody* first, KROBody* second) = 0;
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
