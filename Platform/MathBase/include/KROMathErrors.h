#ifndef KROMathErrors_h
#define KROMathErrors_h
#include "KROError.h"
#include "KROMathBaseExport.h"

// Errors of the mathematics libraries, catalog "MathBase".
//  KROMathInError: invalid input (null vector where a direction is needed,
//                  singular matrix or transformation, bad count or size).
//  KROMathIntError: numerical failure (no convergence, non-finite values).
// The old-style pair exists for code that converts errors by class name;
// this library raises only the new-style classes.
// Both new-style classes answer the table of their numbered errors.
#define KRO_MATH_DECLARE_TABLED_ERROR(Class, Base)                                              \
  class KRO_MATHBASE_EXPORT Class : public Base {                                               \
    KRO_DECLARE_CLASS(Class)                                                                    \
   public:                                                                                      \
    explicit Class(int number = 0, const char* key = nullptr, const char* catalog = nullptr)    \
        : Base(number, key, catalog) {}                                                         \
    Class(const char* key, const char* catalog) : Base(0, key, catalog) {}                      \
    Class(const Class& other) = default;                                                        \
    KROError* CloneSelf() const override { return new Class(*this); }                           \
    void GetErrorTable(int& count, const KROErrDsc*& table) const override;                     \
                                                                                                \
   protected:                                                                                   \
    ~Class() override = default;                                                                \
  };
KRO_MATH_DECLARE_TABLED_ERROR(KROMathInError, KROInputError)
KRO_MATH_DECLARE_TABLED_ERROR(KROMathIntError, KROInternalError)
#undef KRO_MATH_DECLARE_TABLED_ERROR
KRO_DECLARE_ERROR_CLASS(KROMathInputError, KROInputError, KRO_MATHBASE_EXPORT)
KRO_DECLARE_ERROR_CLASS(KROMathInternalError, KROInternalError, KRO_MATHBASE_EXPORT)

// Numbers and keys of the errors this library raises.
enum KROMathErrorNumber {
  KROMathErrNullVector = 1,        // "MathInNullVector"
  KROMathErrSingular = 2,          // "MathInSingular"
  KROMathErrBadArgument = 3,       // "MathInBadArgument"
  KROMathErrNoConvergence = 101,   // "MathIntNoConvergence"
  KROMathErrNotFinite = 102,       // "MathIntNotFinite"
  KROMathErrComputation = 103      // "MathIntComputation"
};

// Catalog name of the mathematics errors.
#define KRO_MATH_CATALOG "MathBase"

namespace kro_platform {
// Raise the mathematics errors with their number, key and catalog; an
// optional parameter (a detail of the failure) is added to the message.
[[noreturn]] KRO_MATHBASE_EXPORT void ThrowMathInError(int number, const char* detail = nullptr);
[[noreturn]] KRO_MATHBASE_EXPORT void ThrowMathIntError(int number, const char* detail = nullptr);
}  // namespace kro_platform

#endif
