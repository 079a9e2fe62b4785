/*
 * Defines the error classes of the mathematics library, their two message tables and the functions
 * that raise them. Input errors blame the arguments, internal errors a computation. A throw
 * function looks up the message key by error number, builds the error with that key and the
 * catalog name, adds the detail text and raises it.
 */
#include "KROMathErrors.h"

#include <iterator>

KRO_IMPLEMENT_ERROR_CLASS(KROMathInError, KROInputError, "MathBase")
KRO_IMPLEMENT_ERROR_CLASS(KROMathIntError, KROInternalError, "MathBase")
KRO_IMPLEMENT_ERROR_CLASS(KROMathInputError, KROInputError, "MathBase")
KRO_IMPLEMENT_ERROR_CLASS(KROMathInternalError, KROInternalError, "MathBase")

namespace {
// Rows are found by their number field, not by position, so they may be reordered, but each number
// should appear once because the first match wins.
const KROErrDsc kInErrors[] = {
    {KROMathErrNullVector, "MathInNullVector", "A null vector was given where a direction is needed.",
     "Check that the points or vectors given are distinct and not degenerate."},
    {KROMathErrSingular, "MathInSingular", "The matrix or transformation cannot be inverted.",
     "Check that the columns of the matrix are independent."},
    {KROMathErrBadArgument, "MathInBadArgument", "An argument is out of its valid range.",
     "Check counts, sizes, indices and factors given to the mathematics library."},
};
const KROErrDsc kIntErrors[] = {
    {KROMathErrNoConvergence, "MathIntNoConvergence", "A numerical method did not reach the requested precision.",
     "Relax the precision or split the domain."},
    {KROMathErrNotFinite, "MathIntNotFinite", "A computation produced a value that is not finite.",
     "Check the function evaluated for singular points in the domain."},
    {KROMathErrComputation, "MathIntComputation", "A numerical computation failed.",
     "The message parameter names the failing step."},
};

// Returns null for a number that is not in the table; both throw functions then fall back to a
// general key.
const char* KeyOf(const KROErrDsc* table, int count, int number) {
  for (int i = 0; i < count; ++i)
    if (table[i].number == number) return table[i].key;
  return nullptr;
}
}  // namespace

// Hands out a pointer to the static table, so the caller must not free it. The count is computed
// from the array and follows added rows.
void KROMathInError::GetErrorTable(int& count, const KROErrDsc*& table) const {
  count = static_cast<int>(sizeof(kInErrors) / sizeof(kInErrors[0]));
  table = kInErrors;
}

void KROMathIntError::GetErrorTable(int& count, const KROErrDsc*& table) const {
  count = static_cast<int>(sizeof(kIntErrors) / sizeof(kIntErrors[0]));
  table = kIntErrors;
}

namespace kro_platform {
// Callers continue as if this never returns: KROMath3x3Matrix::Inverse divides by the determinant
// right after it. An unknown number is kept in the error and only its key is replaced.
void ThrowMathInError(int number, const char* detail) {
  const char* key = KeyOf(kInErrors, static_cast<int>(std::size(kInErrors)), number);
  KROMathInError* e = new KROMathInError(number, key ? key : "MathInBadArgument", KRO_MATH_CATALOG);
  // The detail is optional; with null the message simply gets no parameter.
  if (detail) e->AddNLSParameter(detail);
  KRO_THROW(e);
}

void ThrowMathIntError(int number, const char* detail) {
  const char* key = KeyOf(kIntErrors, static_cast<int>(std::size(kIntErrors)), number);
  KROMathIntError* e = new KROMathIntError(number, key ? key : "MathIntComputation", KRO_MATH_CATALOG);
  if (detail) e->AddNLSParameter(detail);
  KRO_THROW(e);
}
}  // namespace kro_platform
