/*
 * Lets the fillet sources raise an internal error by number: the macro adds the file and line of
 * the raising statement, and the inline function throws the error.
 */
#ifndef KROFilletErrors_h
#define KROFilletErrors_h
// The errors the fillet sources raise: numbered internal errors of the
// operators' table.
#include "TopologicalOperatorsInternalError.h"

// Throw must not return here, or the [[noreturn]] promise breaks and behaviour is undefined.
[[noreturn]] inline void KROFilletRaise(unsigned int number, const char* file, int line) {
  (new TopologicalOperatorsInternalError(number))->Throw(file, line, nullptr);
}

enum KROFilletErrorNumber : unsigned int {
  KROFilletBadTopology = 0x20002,
  KROFilletInternal = 0x20006,
  KROFilletBadLocation = 0x20008,
  KROFilletBadNumberOfEdges = 0x2000c,
  KROFilletBadNuplet = 0x20011,
  KROFilletBadDimension = 0x20014,
  KROFilletBadInput = 0x2000f,
  KROFilletBadSupportNumber = 0x2001a,
  KROFilletNoPCurve = 0x20001,
  KROFilletBadRollingSide = 0x20016,
  KROFilletZipFailure = 0x2001f,
  KROFilletNullCell = 0x20020
};

#define KRO_FILLET_RAISE(number) KROFilletRaise((number), __FILE__, __LINE__)

#endif
