// Loading libraries and finding symbols by name.
#include "KROEntryPoint.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <map>
#include <mutex>

namespace {

struct LoadedLibraries {
  std::mutex lock;
  std::map<std::string, void*> byPath;  // kept for the process, never closed
};

LoadedLibraries& Loaded() {
  static LoadedLibraries* l = new LoadedLibraries;
  return *l;
}

// Why a library name is refused; null when it is acceptable.
const char* RefusalReason(const char* name) {
  if (!name || !*name) return "empty name";
  // With separators and ".." refused, the name can only select a file directly inside the library
  // directory.
  if (std::strchr(name, '/') || std::strchr(name, '\\')) return "path separator in the name";
  if (std::strstr(name, "..")) return "\"..\" in the name";
  if (std::strlen(name) > 200) return "name too long";
  for (const char* p = name; *p; ++p) {
    const char c = *p;
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                    c == '-' || c == '+' || c == '.';
    if (!ok) return "character outside the allowed set";
  }
  return nullptr;
}

// The size test comes first, as the subtraction would wrap for a string shorter than the suffix.
bool EndsWith(const std::string& s, const char* suffix) {
  const size_t n = std::strlen(suffix);
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

}  // namespace

// The directory of the binary holding this very function, found through dladdr and worked out
// once; empty when it cannot be determined.
std::string KROGetLibraryDirectory() {
  static const std::string dir = []() {
    Dl_info info;
    std::memset(&info, 0, sizeof info);
    if (!dladdr(reinterpret_cast<void*>(&KROGetLibraryDirectory), &info) || !info.dli_fname) return std::string();
    char resolved[PATH_MAX];
    // Follows symbolic links to the real file; when that fails, the name reported by the loader is
    // used.
    std::string file = realpath(info.dli_fname, resolved) ? resolved : info.dli_fname;
    const size_t slash = file.rfind('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash);
  }();
  return dir;
}

std::string KROGetLibraryPath(const char* library) {
  if (RefusalReason(library)) return std::string();
  std::string base(library);
  if (EndsWith(base, ".dll") || EndsWith(base, ".DLL")) base.resize(base.size() - 4);
  std::string file;
  // Foo and Foo.dll both become libFoo.so, while libFoo.so is kept; prefix and suffix must both be
  // present for that.
  if (base.compare(0, 3, "lib") == 0 && EndsWith(base, ".so"))
    file = base;
  else
    file = "lib" + base + ".so";
  const std::string dir = KROGetLibraryDirectory();
  if (dir.empty()) return std::string();
  return dir + "/" + file;
}

// The two result fields are set together or both stay null, and only a refused name prints a
// message. The unnamed parameters have no effect.
KROFunctionAddress KROGetFunctionAddress(const char* library, const char* symbol, const char*, int, int) {
  KROFunctionAddress result{nullptr, nullptr};
  if (const char* why = RefusalReason(library)) {
    std::string shown;  // printable and short
    for (const char* c = library ? library : "(null)"; *c && shown.size() < 100; ++c)
      shown += (*c >= 0x20 && *c < 0x7F) ? *c : '?';
    std::fprintf(stderr, "** entry point lookup: library name \"%s\" refused (%s)\n", shown.c_str(), why);
    return result;
  }
  if (!symbol || !*symbol) return result;
  const std::string path = KROGetLibraryPath(library);
  if (path.empty()) return result;
  LoadedLibraries& l = Loaded();
  // Held until the handle is recorded, so two threads cannot both load and file the same path.
  std::lock_guard<std::mutex> g(l.lock);
  void* handle = nullptr;
  auto it = l.byPath.find(path);
  if (it != l.byPath.end()) {
    handle = it->second;
  } else {
    // RTLD_NOW makes a library with unresolved symbols fail here instead of at a later call;
    // RTLD_LOCAL keeps its symbols from resolving references of libraries loaded afterwards. A
    // failure is not recorded, so the next request tries again.
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return result;  // missing or unloadable: null without a message
    l.byPath.emplace(path, handle);
  }
  void* address = dlsym(handle, symbol);
  if (!address) return result;
  result.library = handle;
  result.address = reinterpret_cast<KROEntryPointFct>(address);
  return result;
}

KROEntryPointFct KROGetEntryPoint(const char* library, const char* symbol, const char* reserved, int load, int keep) {
  return KROGetFunctionAddress(library, symbol, reserved, load, keep).address;
}
