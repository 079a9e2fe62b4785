#ifndef KROTime_h
#define KROTime_h
#include <cstdint>
#include <ctime>
#include <string>

#include "KROSysCoreExport.h"

// A date and time to the second, in local time or in UTC.
class KRO_SYSCORE_EXPORT KROTime {
 public:
  // The current local date and time.
  KROTime();
  // The date and time of a count of seconds since 1970-01-01 00:00:00 UTC,
  // in UTC when utc is non-zero, else in local time.
  explicit KROTime(time_t seconds, int utc = 0);
  static KROTime Now() { return KROTime(); }
  static KROTime NowUTC();

  int GetYear() const { return _fields.tm_year + 1900; }
  int GetMonth() const { return _fields.tm_mon + 1; }  // 1..12
  int GetDay() const { return _fields.tm_mday; }       // 1..31
  int GetHour() const { return _fields.tm_hour; }
  int GetMinute() const { return _fields.tm_min; }
  int GetSecond() const { return _fields.tm_sec; }
  int GetDayOfWeek() const { return _fields.tm_wday; }  // 0 Sunday .. 6 Saturday
  int IsUTC() const { return _utc; }
  time_t GetSeconds() const { return _seconds; }
  // strftime text, e.g. "%Y-%m-%d %H:%M:%S".
  std::string Format(const char* format) const;

 private:
  time_t _seconds;
  int _utc;
  struct tm _fields;
};

// Milliseconds of a monotonic clock (unaffected by changes of the date).
KRO_SYSCORE_EXPORT int64_t KROGetMonotonicMs();
// Pauses the calling thread for a number of milliseconds (nothing for 0 or less).
KRO_SYSCORE_EXPORT void KROSleep(int milliseconds);
// Identifier of the running process.
KRO_SYSCORE_EXPORT int KROGetProcessId();
// Text of a system error number (errno value).
KRO_SYSCORE_EXPORT std::string KROGetSystemErrorText(int errorNumber);

#endif
