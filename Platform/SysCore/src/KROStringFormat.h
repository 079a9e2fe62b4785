#ifndef KROStringFormat_h
#define KROStringFormat_h
#include <string>

namespace kro_platform {
// Kinds of values a number format may print.
enum NumberKind { NumberInt, NumberLong, NumberUnsigned, NumberReal };

// Writes one number with a caller's printf format after checking that the
// format holds exactly one conversion fit for the kind; "%%" is allowed
// anywhere. A format that does not fit raises KROInputError.
std::string FormatNumber(const char* format, NumberKind kind, long integerValue, double realValue);
}  // namespace kro_platform

#endif
