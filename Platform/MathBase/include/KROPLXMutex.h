#ifndef KROPLXMutex_h
#define KROPLXMutex_h
#include <mutex>
#include "KROMathBaseExport.h"

// Plain mutual exclusion, usable as a static object (constant-initialised,
// so it is ready before any static initialiser runs).
class KRO_MATHBASE_EXPORT KROPLXMutex {
 public:
  constexpr KROPLXMutex() noexcept = default;
  KROPLXMutex(const KROPLXMutex&) = delete;
  KROPLXMutex& operator=(const KROPLXMutex&) = delete;

  void Lock() { _mutex.lock(); }
  void Unlock() { _mutex.unlock(); }
  // Non-zero when the lock was taken.
  int TryLock() { return _mutex.try_lock() ? 1 : 0; }

 private:
  std::mutex _mutex;
};

// Multi-thread mode of the platform: _mode is non-zero when the environment
// variable KROPLT_MT_MODE is set to a non-empty value other than "0" when the
// library loads. Class pools lock their mutex only in that mode.
class KRO_MATHBASE_EXPORT KROPLXThreadManager {
 public:
  static int _mode;
  static int GetMode() { return _mode; }
  static void SetMode(int mode) { _mode = mode; }
};

#endif
