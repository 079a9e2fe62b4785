#ifndef KROHybErrors_h
#define KROHybErrors_h
// Errors of the hybrid wire and skin operators, each with its numbered
// table (number, key, request text, diagnostic text). The key of an entry
// built from its number comes from the table.
#include "KROTopOpErrorCommon.h"

class KRO_BREPOPS_EXPORT KROHybInputError : public KROInputError {
  KRO_TOPOP_ERROR_MEMBERS(KROHybInputError)
  explicit KROHybInputError(unsigned int number);
  KROHybInputError(unsigned int number, const char* key, const char* catalog);
};

class KRO_BREPOPS_EXPORT KROHybInternalError : public KROInternalError {
  KRO_TOPOP_ERROR_MEMBERS(KROHybInternalError)
  explicit KROHybInternalError(unsigned int number);
  KROHybInternalError(unsigned int number, const char* key, const char* catalog);
};

// Raising helpers: build the error of that number and raise it with the
// caller's position.
[[noreturn]] KRO_BREPOPS_EXPORT void KROHybRaiseInput(unsigned int number, const char* file, int line);
[[noreturn]] KRO_BREPOPS_EXPORT void KROHybRaiseInternal(unsigned int number, const char* file, int line);
#define KRO_HYB_RAISE_INPUT(n) KROHybRaiseInput((n), __FILE__, __LINE__)
#define KRO_HYB_RAISE_INTERNAL(n) KROHybRaiseInternal((n), __FILE__, __LINE__)

#endif
