#ifndef KROGuardedBuild_h
#define KROGuardedBuild_h
// A build of topology that leaves nothing behind when it fails, shared by the
// operators that build topology (the primitives, the cell boolean and the
// body-level intersection operators).
#include "KROError.h"
#include "KROFactoryTransaction.h"
#include "KROScopeExit.h"
#include "KROTopOpErrorConverter.h"

class KROGeoFactory;

namespace kro_prims {

// Runs build(). When it raises, an error of the platform is converted into
// this library's (KROTopOpErrorConverter), failed() runs, everything the
// build made in the factory is removed (KROFactoryTransaction) and the error
// goes on to the caller.
template <class Build, class Failed>
void GuardedBuild(KROGeoFactory* factory, Build build, Failed failed) {
  KROFactoryTransaction made(factory);
  {
    KROScopeExit onFailure(KROOnError, [&] { failed(); });
    KRO_TRY { build(); }
    KRO_CATCH(KROError, e) {
      KROTopOpErrorConverter(e);
      KRO_RETHROW;
    }
    KRO_ENDTRY
  }
  made.Commit();
}

}  // namespace kro_prims

#endif
