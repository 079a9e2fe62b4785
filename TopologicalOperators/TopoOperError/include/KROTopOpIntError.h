#ifndef KROTopOpIntError_h
#define KROTopOpIntError_h
#include "KROTopOpErrorCommon.h"

// Failure inside a topological operator. Raised with the catalog "BrepOps",
// a key "TopOpInt<name>" and a number; errors converted from the platform
// keep the platform's catalog and key.
class KRO_BREPOPS_EXPORT KROTopOpIntError : public KROInternalError {
  KRO_TOPOP_ERROR_MEMBERS(KROTopOpIntError)
  explicit KROTopOpIntError(unsigned int number);
  KROTopOpIntError(unsigned int number, const char* key, const char* catalog);
  KROTopOpIntError(const char* key, const char* catalog);
};

#endif
