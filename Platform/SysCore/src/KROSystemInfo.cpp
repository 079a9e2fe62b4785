/*
 * Collects facts about the host and finds the name of the account the process runs under. Both
 * functions clear the caller's memory before filling it and copy names through one helper that
 * cuts what is too long. They return 0 for success and -1 for failure.
 */
#include "KROSystemInfo.h"

#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace {
// Clearing the whole field first supplies the terminator, since at most size - 1 bytes are copied:
// a field of 8 takes 7 characters.
void CopyText(char* to, size_t size, const char* from) {
  std::memset(to, 0, size);
  if (!from || !size) return;
  size_t n = strnlen(from, size - 1);
  std::memcpy(to, from, n);
}
}  // namespace

// A failed host name sets the result to -1, but the other fields are still filled. A failed uname
// only leaves its fields empty.
int KROGetSystemInfo(KROSystemInfo* info) {
  if (!info) return -1;
  std::memset(info, 0, sizeof *info);
  int rc = 0;
  char host[256 + 1] = {0};
  // The last byte is held back because a cut host name may come without a terminator.
  if (gethostname(host, sizeof host - 1) != 0) rc = -1;
  CopyText(info->HostName, sizeof info->HostName, host);
  struct utsname u;
  if (uname(&u) == 0) {
    CopyText(info->SystemName, sizeof info->SystemName, u.sysname);
    CopyText(info->SystemRelease, sizeof info->SystemRelease, u.release);
    CopyText(info->SystemVersion, sizeof info->SystemVersion, u.version);
    CopyText(info->Machine, sizeof info->Machine, u.machine);
  }
  long n = sysconf(_SC_NPROCESSORS_ONLN);
  info->NumberOfProcessors = n > 0 ? static_cast<int32_t>(n) : 1;
  long page = sysconf(_SC_PAGESIZE);
  info->PageSize = page > 0 ? static_cast<int32_t>(page) : 4096;
  return rc;
}

int KROGetLoginName(char* buffer, int size) {
  if (!buffer || size <= 0) return -1;
  std::memset(buffer, 0, static_cast<size_t>(size));
  // The account of the effective user first: it does not depend on a
  // controlling terminal, which services and test runs often lack.
  long bufSize = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf answers -1 when the system states no limit, hence the fallback size.
  std::vector<char> work(static_cast<size_t>(bufSize > 0 ? bufSize : 16384));
  struct passwd pw;
  struct passwd* found = nullptr;
  // getpwuid_r also returns 0 when there is no entry, so found must be tested. The name lies
  // inside work and has to be copied before that goes out of scope.
  if (getpwuid_r(geteuid(), &pw, work.data(), work.size(), &found) == 0 && found && found->pw_name &&
      found->pw_name[0]) {
    CopyText(buffer, static_cast<size_t>(size), found->pw_name);
    return 0;
  }
  char name[256] = {0};
  if (getlogin_r(name, sizeof name - 1) == 0 && name[0]) {
    CopyText(buffer, static_cast<size_t>(size), name);
    return 0;
  }
  return -1;
}
