#ifndef KRORibErrors_h
#define KRORibErrors_h
// The errors the ribbon sources raise: the numbered internal errors of the
// operators' table, and the ribbon internal error 23.
#include "KROTopOpIntError.h"
#include "TopologicalOperatorsInternalError.h"

[[noreturn]] inline void KRORibRaise(unsigned int number, const char* file, int line) {
  (new TopologicalOperatorsInternalError(number))->Throw(file, line, nullptr);
}

[[noreturn]] inline void KRORibRaiseInternal(const char* file, int line) {
  (new KROTopOpIntError(23, "TopOpIntRibbonInternalError", KRO_BREPOPS_CATALOG))->Throw(file, line, nullptr);
}

#define KRO_RIB_RAISE(number) KRORibRaise((number), __FILE__, __LINE__)
#define KRO_RIB_RAISE_INTERNAL() KRORibRaiseInternal(__FILE__, __LINE__)

#endif
