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

// Numbers of the operators' internal errors that the ribbon raises.
enum KRORibErrorNumber : unsigned int {
  KRORibBadTopology = 0x20002,
  KRORibFilletBadTopology = 0x20008,
  KRORibBadGeometry = 0x20009,
  KRORibBadNumber = 0x2000a,
  KRORibBadNumberOfEdges = 0x2000c,
  KRORibBadIndex = 0x20010,
  KRORibBadNuplet = 0x20011,
  KRORibBadSize = 0x20012,
  KRORibBadDirection = 0x20013,
  KRORibBadDimension = 0x20014,
  KRORibBadOrientation = 0x20015,
  KRORibBadSide = 0x20016,
  KRORibBadLocation = 0x20017,
  KRORibBadTypeSol = 0x20019,
  KRORibBadSupportNumber = 0x2001a,
  KRORibNullCell = 0x20020,
  KRORibNullNuplet = 0x20021
};

// Solution-type bits of a support (and codes of track pieces): inside,
// outside, along a cutting edge, on the boundary or not known.
enum KRORibSolType { KRORibSolInside = 1, KRORibSolOutside = 2, KRORibSolAlong = 4, KRORibSolUnknown = 8 };

#define KRO_RIB_RAISE(number) KRORibRaise((number), __FILE__, __LINE__)
#define KRO_RIB_RAISE_INTERNAL() KRORibRaiseInternal(__FILE__, __LINE__)

#endif
