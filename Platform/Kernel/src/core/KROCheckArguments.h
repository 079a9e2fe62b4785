#ifndef KROCheckArguments_h
#define KROCheckArguments_h
#include <cstddef>

class KROGeometry;
class KROMathTransformation;

namespace kro_kernel {

// KROCheckObjectArgument on each of n objects (of any open factory), the
// registry's lock taken once for all of them: raises for the first that
// fails the error that its check alone would raise.
void CheckObjectArguments(const KROGeometry* const* objects, size_t n, const char* what);

// Raises KROGeoObInError "GeoObInTransformation" for a transformation that
// copies cannot be moved by: a value that is not finite, or one that cannot
// be applied to geometry (not a similitude).
void CheckMovingTransformation(const KROMathTransformation& t);

}  // namespace kro_kernel

#endif
