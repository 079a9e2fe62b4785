#ifndef KROPyxToZimRaise_h
#define KROPyxToZimRaise_h
// The converters' two ways out: an internal error of the translation, and
// an older routine's failure (a creation error carrying the routine's code
// as its second error number).
#include <cstdint>

#include "KRODowngradeErrors.h"

[[noreturn]] inline void PyxToZimRaiseInternal(unsigned id, const char* file, int line, int32_t second = 0) {
  auto* error = new PyxToZimGeometryInternalError(id);
  if (second) error->SetErrorNumbers(0, second);
  error->Throw(file, line);
}

[[noreturn]] inline void PyxToZimRaiseCreation(int32_t code, const char* file, int line) {
  auto* error = new PyxToZimGeometryCreationError(PyxToZimMiscError);
  error->SetErrorNumbers(0, code);
  error->Throw(file, line);
}

#endif
