#ifndef KROTopOpInError_h
#define KROTopOpInError_h
#include "KROTopOpErrorCommon.h"

// Invalid input given to a topological operator. Raised with the catalog
// "BrepOps", a key "TopOpIn<name>" and a number; errors converted from the
// platform keep the platform's catalog and key.
class KRO_BREPOPS_EXPORT KROTopOpInError : public KROInputError {
  KRO_TOPOP_ERROR_MEMBERS(KROTopOpInError)
  explicit KROTopOpInError(unsigned int number);
  KROTopOpInError(unsigned int number, const char* key, const char* catalog);
  KROTopOpInError(const char* key, const char* catalog);
};

#endif
