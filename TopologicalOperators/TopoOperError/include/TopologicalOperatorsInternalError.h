#ifndef TopologicalOperatorsInternalError_h
#define TopologicalOperatorsInternalError_h
#include "KROTopOpErrorCommon.h"

// Older internal error of the topological operators, identified by a number
// of its own table (0x20001 to 0x20033). Still raised where the dynamic
// operators fail to bind; KROTopOpErrorConverter turns it into a
// KROTopOpIntError.
class KRO_BREPOPS_EXPORT TopologicalOperatorsInternalError : public KROInternalError {
  KRO_TOPOP_ERROR_MEMBERS(TopologicalOperatorsInternalError)
  explicit TopologicalOperatorsInternalError(unsigned int number);
  TopologicalOperatorsInternalError(unsigned int number, const char* key, const char* catalog);
};

#endif
