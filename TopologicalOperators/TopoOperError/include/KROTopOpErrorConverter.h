#ifndef KROTopOpErrorConverter_h
#define KROTopOpErrorConverter_h
#include "KROBrepOpsExport.h"

class KROError;

// Converts an error caught inside an operator into an error of this library
// and raises that instead:
//  - the older TopologicalOperatorsInputError / TopologicalOperatorsInternalError
//    become KROTopOpInError / KROTopOpIntError of the catalog "BrepOps";
//  - the new-style errors of the platform libraries (B-rep kernel, geometric
//    operators, geometry kernel, mathematics) become KROTopOpInError or
//    KROTopOpIntError keeping their key and catalog;
//  - the older platform errors and the hybrid operators' errors become the
//    summary internal errors "TopOpIntAllTopo" (18), "TopOpIntAllGeo" (19)
//    or "TopOpIntMath" (17).
// A converted error is discarded (Flush) before the new one is raised, so the
// function then never returns. Any other error (this library's own among
// them) is left untouched and the function returns. When the platform's
// error log is installed it records every error passed in, first.
//
// The calling pattern:
//   KRO_TRY { ... }
//   KRO_CATCH(KROError, e) { KROTopOpErrorConverter(e); e->Throw(nullptr, 0, nullptr); }
//   KRO_ENDTRY
// Objects that are not errors of the platform pass the handler unchanged.
KRO_BREPOPS_EXPORT void KROTopOpErrorConverter(KROError* error);

#endif
