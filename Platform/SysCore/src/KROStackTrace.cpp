// Stack traces through the C library's backtrace.
#include "KROStackTrace.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <execinfo.h>

namespace {
// Load address of the library holding an address (null when unknown).
void* LibraryBase(void* address) {
  Dl_info info;
  std::memset(&info, 0, sizeof info);
  return dladdr(address, &info) ? info.dli_fbase : nullptr;
}
}  // namespace

KROStackTrace::KROStackTrace() {
  void* addresses[MaxFrames + 8];
  const int n = backtrace(addresses, MaxFrames + 8);
  // The first frames belong to the capture itself: possibly a wrapper of
  // backtrace (sanitizer builds), then this constructor (one or two frames,
  // as the compiler splits constructors). Skip up to the end of the first run
  // of frames inside the platform core.
  void* core = LibraryBase(reinterpret_cast<void*>(&LibraryBase));
  int first = 0;
  while (first < n && LibraryBase(addresses[first]) != core) ++first;
  if (first == n) first = 0;  // the core was not recognised: keep everything
  while (first < n && core && LibraryBase(addresses[first]) == core) ++first;
  if (first >= n) return;
  const int count = (n - first) < MaxFrames ? (n - first) : MaxFrames;
  char** symbols = backtrace_symbols(addresses + first, count);
  for (int i = 0; i < count; ++i) {
    if (symbols && symbols[i]) {
      _frames.emplace_back(symbols[i]);
    } else {
      char b[32];
      std::snprintf(b, sizeof b, "[%p]", addresses[first + i]);
      _frames.emplace_back(b);
    }
  }
  std::free(symbols);
}

std::string KROStackTrace::GetFrameText(int i) const {
  return (i >= 1 && i <= GetNumberOfFrames()) ? _frames[static_cast<size_t>(i - 1)] : std::string();
}

int KROStackTrace::GetFrame(int i, char* buffer, int capacity) const {
  if (!buffer || capacity <= 0) return 0;
  buffer[0] = '\0';
  if (i < 1 || i > GetNumberOfFrames()) return 0;
  const std::string& f = _frames[static_cast<size_t>(i - 1)];
  const size_t n = f.size() < static_cast<size_t>(capacity - 1) ? f.size() : static_cast<size_t>(capacity - 1);
  std::memcpy(buffer, f.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

std::string KROStackTrace::ToString(int first) const {
  std::string out;
  for (int i = (first < 1 ? 1 : first); i <= GetNumberOfFrames(); ++i) out += _frames[static_cast<size_t>(i - 1)] + "\n";
  return out;
}
