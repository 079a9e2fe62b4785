#ifndef KROMutex_h
#define KROMutex_h
#include "KROSysCoreExport.h"

// Mutual exclusion between the threads of one process. Not recursive: a
// thread that holds the mutex must not lock it again.
class KRO_SYSCORE_EXPORT KROMutex {
 public:
  KROMutex();
  ~KROMutex();
  KROMutex(const KROMutex&) = delete;
  KROMutex& operator=(const KROMutex&) = delete;

  // 0 once the mutex is held by the calling thread.
  int Lock();
  // 0 when the mutex was released.
  int Unlock();
  // 0 and the mutex held when it was free; non-zero at once otherwise.
  int TryLock();

 private:
  void* _impl;
};

// Holds a mutex for the life of a scope.
class KROMutexLocker {
 public:
  explicit KROMutexLocker(KROMutex* m) : _m(m) {
    if (_m) _m->Lock();
  }
  ~KROMutexLocker() {
    if (_m) _m->Unlock();
  }
  KROMutexLocker(const KROMutexLocker&) = delete;
  KROMutexLocker& operator=(const KROMutexLocker&) = delete;

 private:
  KROMutex* _m;
};

#endif
