/*
 * Runs the kernel's argument check and turns its refusal into this library's error.
 */
#include "KROTopOpArguments.h"

#include "KROError.h"
#include "KROObjectArgument.h"
#include "KROTopOpErrorConverter.h"

void KROTopOpCheckArgument(const KROGeometry* object, const char* what, const KROGeoFactory* factory) {
  KRO_TRY { KROCheckObjectArgument(object, what, factory); }
  KRO_CATCH(KROError, e) {
    KROTopOpErrorConverter(e);
    // Reached only when the converter returned, which leaves the caught error as it was.
    KRO_RETHROW;
  }
  KRO_ENDTRY
}
