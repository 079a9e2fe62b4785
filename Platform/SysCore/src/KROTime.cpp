// Time, pauses and process services.
#include "KROTime.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

KROTime::KROTime() : KROTime(std::time(nullptr), 0) {}

// The calendar fields are computed once here, and Format only reads them. Clearing them first
// leaves defined values if the conversion fails.
KROTime::KROTime(time_t seconds, int utc) : _seconds(seconds), _utc(utc ? 1 : 0) {
  std::memset(&_fields, 0, sizeof _fields);
  if (_utc) {
    gmtime_r(&_seconds, &_fields);
  } else {
    tzset();  // follow changes of TZ made since the last conversion
    localtime_r(&_seconds, &_fields);
  }
}

KROTime KROTime::NowUTC() { return KROTime(std::time(nullptr), 1); }

// strftime returns 0 when the result and its terminator do not fit into 256 bytes, so such a text
// comes back empty and not cut.
std::string KROTime::Format(const char* format) const {
  if (!format) return std::string();
  char buffer[256];
  const size_t n = std::strftime(buffer, sizeof buffer, format, &_fields);
  return std::string(buffer, n);
}

int64_t KROGetMonotonicMs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void KROSleep(int milliseconds) {
  if (milliseconds <= 0) return;
  struct timespec left;
  left.tv_sec = milliseconds / 1000;
  // The nanosecond part must stay below one second: 1500 ms becomes 1 s and 500000000 ns.
  left.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
  // nanosleep stores the time still to wait in left, so a signal does not shorten the pause or
  // start it afresh.
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

int KROGetProcessId() { return static_cast<int>(getpid()); }

std::string KROGetSystemErrorText(int errorNumber) {
  char buffer[256];
  buffer[0] = '\0';
  // GNU strerror_r answers a pointer that may or may not be buffer.
  const char* text = strerror_r(errorNumber, buffer, sizeof buffer);
  return text ? std::string(text) : std::string(buffer);
}
