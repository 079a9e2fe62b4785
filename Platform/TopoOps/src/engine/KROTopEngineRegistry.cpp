// Registry of the intersection engine.
#include "KROTopEngineRegistry.h"

#include "KROEntryPoint.h"
#include "KROKernelErrors.h"

namespace {

// Keeps one engine pointer for the whole program, set through Register and loaded on demand. The
// first Find without an engine calls the entry point of TopoEngine and then reads the pointer
// again; Get turns a missing engine into an error, where Find answers null.
struct RegistryState {
  KROTopEngine* engine = nullptr;
  bool loadTried = false;
};

RegistryState& State() {
  static RegistryState state;
  return state;
}

}  // namespace

KROTopEngine::~KROTopEngine() = default;

void KROTopEngine::GetAttributeKeys(std::vector<int32_t>& keys) const { keys.clear(); }

void KROTopEngineRegistry::Register(KROTopEngine* engine) { State().engine = engine; }

KROTopEngine* KROTopEngineRegistry::Find() {
  RegistryState& s = State();
  if (!s.engine && !s.loadTried) {
    // Set before the entry point is called, so a failed load is not tried again; a later Register
    // still takes effect.
    s.loadTried = true;
    KROEntryPointFct entry = KROGetEntryPoint("TopoEngine", "KROPltRegisterTopoEngine", nullptr, 1, 1);
    if (entry) reinterpret_cast<KROPltRegisterTopoEngineFct>(entry)();
  }
  return s.engine;
}

KROTopEngine* KROTopEngineRegistry::Get() {
  KROTopEngine* engine = Find();
  if (!engine)
    KRORaiseTopObInt("TopObIntNoEngine", "no intersection engine is available for the booleans of bodies");
  return engine;
}
