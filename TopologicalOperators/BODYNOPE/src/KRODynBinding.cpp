/*
 * Decides which modeler serves a factory and finds the older modeler's creators by name. A creator
 * asks BODynFindMode first, then builds the newer operator itself, calls Lookup for the older one,
 * or ends in UnknownBinding. Both failures write to the error stream before they raise.
 */
#include "KRODynBinding.h"

#include "KRODynCreate.h"
#include "KROGeoFactory.h"
#include "KROPLXOutput.h"
#include "TopologicalOperatorsInternalError.h"

#include <cstring>

namespace kro_dyn_binding {

const char* const kLegacyLibrary = "DynamicOpsLegacy.dll";

namespace {
[[noreturn]] void RaiseBinding(const KROSourcePosition& at) {
  TopologicalOperatorsInternalError* e = new TopologicalOperatorsInternalError(0x20003);
  e->Throw(at.file, at.line, nullptr);
}
}  // namespace

KROEntryPointFct Lookup(KROEntryPointFct& cache, const char* library, const char* symbol,
                        const KROSourcePosition& at) {
  if (!cache) cache = KROGetEntryPoint(library, symbol, nullptr, 1, 1);
  if (!cache) {
    KROPLXOutput::_std_err << "** GeoOperator Dynamic Binding ERROR : " << "\n";
    KROPLXOutput::_std_err << "** cannot find symbol " << symbol << " of library " << library << "\n";
    // Does not return, so callers may call the function Lookup answers without testing it for
    // null.
    RaiseBinding(at);
  }
  return cache;
}

void UnknownBinding(const KROSourcePosition& at) {
  KROPLXOutput::_std_err << "** GeoOperator Dynamic Binding ERROR : unknown binding " << "\n";
  RaiseBinding(at);
}

}  // namespace kro_dyn_binding

KROImplementationMode BODynFindMode(KROGeoFactory* factory) {
  if (!factory) return KROImplementationUnknown;
  // The class name of the factory's implementation decides the mode; a missing implementation or
  // name counts as unknown, so strcmp never gets a null.
  KROBaseUnknown* impl = factory->GetImpl(0);
  const char* name = impl ? impl->IsA() : nullptr;
  if (!name) return KROImplementationUnknown;
  if (std::strcmp(name, "KRORootContainerPLX") == 0) return KROImplementationNewer;
  for (const char* older : {"KROSOLCR", "KROGEO3D", "KRO_1001_1"})
    if (std::strcmp(name, older) == 0) return KROImplementationOlder;
  return KROImplementationUnknown;
}
