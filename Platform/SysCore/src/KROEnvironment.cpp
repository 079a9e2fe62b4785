// Environment access and debug files.
#include "KROEnvironment.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

const char* KROGetEnv(const char* name) {
  if (!name || !*name) return nullptr;
  return std::getenv(name);
}

// Only an unset or empty variable gives the default; atoi reads 12ab as 12 and abc as 0.
int KROGetEnvInt(const char* name, int defaultValue) {
  const char* v = KROGetEnv(name);
  if (!v || !*v) return defaultValue;
  return std::atoi(v);
}

namespace {

// An existing directory, or one made now (one level, mode 0700).
bool EnsureDirectory(const std::string& dir) {
  struct stat st;
  if (stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  if (errno != ENOENT) return false;
  if (mkdir(dir.c_str(), 0700) == 0) return true;
  // Another process may have made it between stat and mkdir, so a directory found now still counts
  // as success.
  return errno == EEXIST && stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string PrivateDirectory() {
  static std::mutex lock;
  static std::string dir;
  static bool tried = false;
  std::lock_guard<std::mutex> g(lock);
  if (tried) return dir;
  // Set before the attempt, so a failure is remembered too and later calls answer the empty
  // string.
  tried = true;
  const char* tmp = KROGetEnv("TMPDIR");
  std::string base = (tmp && tmp[0] == '/') ? tmp : "/tmp";
  std::string pattern = base + "/kro-debug-XXXXXX";
  // mkdtemp overwrites the six X in place, hence the writable buffer, and creates the directory
  // with mode 0700.
  if (mkdtemp(&pattern[0])) {
    dir = pattern;
    std::fprintf(stderr, "** debug files of this run are written to %s\n", dir.c_str());
  }
  return dir;
}

}  // namespace

std::string KROGetDebugDirectory() {
  const char* configured = KROGetEnv("KROPLT_DEBUG_DIR");
  // A configured directory that cannot be used gives the empty string; there is no fallback to the
  // private one.
  if (configured && *configured) return EnsureDirectory(configured) ? std::string(configured) : std::string();
  return PrivateDirectory();
}

// Works byte by byte and stops at 128: "a/b c.txt" becomes "a_b_c.txt", and "..", whose first dot
// is replaced, becomes "_.".
std::string KROSafeFileName(const char* name) {
  std::string out;
  for (const char* p = name ? name : ""; *p && out.size() < 128; ++p) {
    const char c = *p;
    const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                      c == '-' || c == '_';
    out += safe ? c : '_';
  }
  if (out.empty()) return "unnamed";
  if (out[0] == '.') out[0] = '_';
  return out;
}

// Answers a descriptor open for writing that the caller must close, or -1; path is set only on
// success.
int KROCreateSafeFile(const char* directory, const char* name, std::string* path) {
  if (!directory || !*directory) return -1;
  const int dirFd = open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return -1;
  const std::string safe = KROSafeFileName(name);
  // "name.ext", then "name_1.ext", "name_2.ext", ...
  const size_t dot = safe.rfind('.');
  const std::string stem = (dot == std::string::npos || dot == 0) ? safe : safe.substr(0, dot);
  const std::string ext = (dot == std::string::npos || dot == 0) ? std::string() : safe.substr(dot);
  int fd = -1;
  std::string chosen;
  for (int n = 0; n < 1000 && fd < 0; ++n) {
    chosen = n ? stem + "_" + std::to_string(n) + ext : safe;
    // O_EXCL joins the existence test and the creation in one step, so an existing file or link is
    // not opened. EEXIST leads to the next number, while another error ends the search.
    fd = openat(dirFd, chosen.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) break;
  }
  close(dirFd);
  if (fd >= 0 && path) {
    std::string dir(directory);
    if (dir.back() != '/') dir += '/';
    *path = dir + chosen;
  }
  return fd;
}

int KROCreateDebugFile(const char* name, std::string* path) {
  const std::string dir = KROGetDebugDirectory();
  return dir.empty() ? -1 : KROCreateSafeFile(dir.c_str(), name, path);
}
