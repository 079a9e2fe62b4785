#ifndef KRODynSolidBinding_h
#define KRODynSolidBinding_h
// The binding every solid creator shares: the factory's modeler decides
// between the newer creator (called directly, or looked up by name for the
// sweep), the older one looked up in "DynamicOpsLegacy.dll", and the
// unknown-binding failure. One cache entry per creator and library.
#include "KRODynBinding.h"
#include "KRODynCreate.h"
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROTopOpErrorConverter.h"

namespace kro_dyn_solid {

// Where a creator's failures are raised from: the creator's file under
// "TopologicalOperators/BODYNOPE.m/src/".
struct CreatorSite {
  const char* olderSymbol;
  KROSourcePosition lookup;
  KROSourcePosition unknown;
};

template <class Result, class... Args>
Result* Bind(KROEntryPointFct& olderCache, const CreatorSite& site, Result* (*newer)(Args...), Args... args) {
  switch (BODynFindMode(args...)) {
    case KROImplementationNewer:
      return newer(args...);
    case KROImplementationOlder: {
      typedef Result* (*Fct)(Args...);
      return reinterpret_cast<Fct>(kro_dyn_binding::Lookup(olderCache, kro_dyn_binding::kLegacyLibrary,
                                                           site.olderSymbol, site.lookup))(args...);
    }
    default:
      kro_dyn_binding::UnknownBinding(site.unknown);
  }
}

// The newer creators build their operator in a try block: an error of the
// platform is converted into an operator error, which is raised.
template <class Make>
auto Build(Make make) -> decltype(make()) {
  try {
    return make();
  } catch (KROErrorThrow& raised) {
    // Converted errors are raised anew; the library's own pass unchanged.
    KROTopOpErrorConverter(raised.Get());
    throw;
  }
}

}  // namespace kro_dyn_solid

// The mode of the factory, the first argument of every creator.
template <class... Rest>
KROImplementationMode BODynFindMode(KROGeoFactory* factory, Rest...) {
  return BODynFindMode(factory);
}
#endif
