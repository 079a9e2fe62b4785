#ifndef TopologicalOperatorsInputError_h
#define TopologicalOperatorsInputError_h
#include "KROTopOpErrorCommon.h"

// Older input error of the topological operators, identified by a number of
// its own table (0x20001 to 0x20009). KROTopOpErrorConverter turns it into a
// KROTopOpInError; new code raises KROTopOpInError directly.
class KRO_BREPOPS_EXPORT TopologicalOperatorsInputError : public KROInputError {
  KRO_TOPOP_ERROR_MEMBERS(TopologicalOperatorsInputError)
  explicit TopologicalOperatorsInputError(unsigned int number);
  TopologicalOperatorsInputError(unsigned int number, const char* key, const char* catalog);
};

#endif
