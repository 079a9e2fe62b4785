#ifndef KROTopoEngine_h
#define KROTopoEngine_h
// The intersection engine of the booleans, cuts and body intersections: it
// registers itself with the topological operator's engine registry when the
// library is loaded by name ("TopoEngine") and its entry is called.
#define KRO_TOPOENGINE_EXPORT __attribute__((visibility("default")))

// Registers the engine with KROTopEngineRegistry (see KROTopEngineRegistry.h).
extern "C" KRO_TOPOENGINE_EXPORT void KROPltRegisterTopoEngine();

#endif
