#ifndef KROCheckArguments_h
#define KROCheckArguments_h
#include <cstddef>

class KROGeometry;

namespace kro_kernel {

// KROCheckObjectArgument on each of n objects (of any open factory), the
// registry's lock taken once for all of them: raises for the first that
// fails the error that its check alone would raise.
void CheckObjectArguments(const KROGeometry* const* objects, size_t n, const char* what);

}  // namespace kro_kernel

#endif
