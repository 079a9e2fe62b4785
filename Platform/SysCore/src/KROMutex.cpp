/*
 * Wraps a heap-allocated std::mutex behind an untyped pointer; Lock blocks until it succeeds,
 * while TryLock answers 1 when it fails.
 */
#include "KROMutex.h"

#include <mutex>

KROMutex::KROMutex() : _impl(new std::mutex) {}

KROMutex::~KROMutex() { delete static_cast<std::mutex*>(_impl); }

int KROMutex::Lock() {
  static_cast<std::mutex*>(_impl)->lock();
  return 0;
}

int KROMutex::Unlock() {
  static_cast<std::mutex*>(_impl)->unlock();
  return 0;
}

int KROMutex::TryLock() { return static_cast<std::mutex*>(_impl)->try_lock() ? 0 : 1; }
