#ifndef KROGuardedBuild_h
#define KROGuardedBuild_h
// A build of topology that leaves nothing behind when it fails, shared by the
// operators that build topology (the primitives, the cell boolean and the
// body-level intersection operators).
#include "KROError.h"
#include "KROFactoryTransaction.h"
#include "KROTopOpErrorConverter.h"

class KROGeoFactory;

namespace kro_prims {

// Runs build(). When it raises, failed() runs, everything the build made in
// the factory is removed (KROFactoryTransaction), an error of the platform
// is converted into this library's (KROTopOpErrorConverter) and the error
// goes on to the caller.
template <class Build, class Failed>
void GuardedBuild(KROGeoFactory* factory, Build build, Failed failed) {
  KROFactoryTransaction made(factory);
  KRO_TRY { build(); }
  KRO_CATCH(KROError, e) {
    failed();
    KROTopOpErrorConverter(e);
    KRO_RETHROW;
  }
  KRO_AND_CATCH_OTHERS {
    failed();
    KRO_RETHROW;
  }
  KRO_ENDTRY
  made.Commit();
}

}  // namespace kro_prims

#endif
