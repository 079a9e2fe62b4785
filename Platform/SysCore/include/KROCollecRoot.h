#ifndef KROCollecRoot_h
#define KROCollecRoot_h
#include "KROSysCoreExport.h"

// Memory handling of RemoveAll: keep the storage for later growth, or give a
// heap array back (lists with inline room return to it).
enum KROCollecMemoryMode { KROCollecKeepMemory = 0, KROCollecReleaseMemory = 1 };

// Root of the collection classes: a virtual destructor and nothing else, so
// that collections can be deleted through it.
class KRO_SYSCORE_EXPORT KROCollecRoot {
 public:
  virtual ~KROCollecRoot();

 protected:
  KROCollecRoot() = default;
  KROCollecRoot(const KROCollecRoot&) = default;
  KROCollecRoot& operator=(const KROCollecRoot&) = default;
};

namespace kro_platform {
// Raises KROInternalError for a position outside its range. condition is the
// check that failed, as text (for example "iPos > 0 && iPos <= _Size").
[[noreturn]] KRO_SYSCORE_EXPORT void RaisePositionError(const char* condition, long position, long size);
}  // namespace kro_platform

#endif
