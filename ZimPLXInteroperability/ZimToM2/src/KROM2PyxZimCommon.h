#ifndef KROM2PyxZimCommon_h
#define KROM2PyxZimCommon_h
// What the engine and the objects of the migration input share.
#include "KROInteropErrors.h"
#include "KROM2PyxEngine.h"
#include "KROM2PyxTrace.h"

namespace kro_m2pyx_zim {

// Raises KROInteropKrogeoError MiscError for a failed older routine.
[[noreturn]] inline void RaiseRoutine(int code, const char* routine, const char* file, int line) {
  auto* error = new KROInteropKrogeoError(KROInteropKrogeoMiscError);
  KROInteropSetRoutine(error, code, routine);
  error->Throw(file, line);
}

inline KROM2PyxTrace& Out() { return *KROM2PyxObject::GetTrace(); }
inline KROM2PyxTrace& Err() { return *KROM2PyxObject::GetErrorTrace(); }

}  // namespace kro_m2pyx_zim

// A routine's non-zero error word raised with its name.
#define KRO_ZIM_CHECK(call, error, name)                                                    \
  do {                                                                                      \
    const int32_t kro_zim_status_ = (call);                                                 \
    const int32_t kro_zim_code_ = (error) ? (error) : kro_zim_status_;                      \
    if (kro_zim_code_) kro_m2pyx_zim::RaiseRoutine(kro_zim_code_, name, __FILE__, __LINE__); \
  } while (0)

#endif
