#ifndef KRODynBinding_h
#define KRODynBinding_h
// The binding steps shared by the dynamic creators: the older modeler's
// creator looked up by name (cached once found), and the binding failures.
#include "KROEntryPoint.h"
#include "KROSourcePosition.h"

namespace kro_dyn_binding {

extern const char* const kLegacyLibrary;  // "DynamicOpsLegacy.dll"

// The entry point `symbol` of `library`, looked up on every call until found
// once. Not found: writes the two lookup-failure lines to the modeler's
// error stream and raises TopologicalOperatorsInternalError 0x20003 at `at`.
KROEntryPointFct Lookup(KROEntryPointFct& cache, const char* library, const char* symbol,
                        const KROSourcePosition& at);
// Writes the unknown-binding line and raises the same error.
[[noreturn]] void UnknownBinding(const KROSourcePosition& at);

}  // namespace kro_dyn_binding
#endif
