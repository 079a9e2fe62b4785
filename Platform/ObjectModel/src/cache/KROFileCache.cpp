// The per-user file cache: names of cached files derived from their sources.
#include "KROFileCache.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "KROEnvironment.h"

namespace {

// The extension ends up inside a file name, so only 1 to 16 alphanumeric characters pass; a slash
// or a dot could change the path.
bool GoodExtension(const char* ext) {
  const size_t n = ext ? std::strlen(ext) : 0;
  if (n == 0 || n > 16) return false;
  for (size_t i = 0; i < n; ++i)
    if (!std::isalnum(static_cast<unsigned char>(ext[i]))) return false;
  return true;
}

// The absolute, lexically normalised path of the source (the source need
// not exist; links are not followed, so a link and its target are two
// sources).
std::string Absolute(const char* source) {
  std::string path = source;
  // A relative source is taken from the current directory, so the same text names another cached
  // file after a change of directory.
  if (path.empty() || path[0] != '/') {
    char cwd[PATH_MAX];
    // The empty string means failure here; the root folder comes out as "/" instead.
    if (!getcwd(cwd, sizeof cwd)) return std::string();
    path = std::string(cwd) + "/" + path;
  }
  std::string out;
  size_t i = 0;
  while (i < path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    const std::string part = path.substr(i, j - i);
    // ".." drops the last part already kept, and does nothing at the root. For "/a/./b/../c" the
    // result grows to "/a", then "/a/b", shrinks to "/a" and ends as "/a/c".
    if (part == "..") {
      const size_t cut = out.rfind('/');
      out.erase(cut == std::string::npos ? 0 : cut);
    } else if (!part.empty() && part != ".") {
      out += "/" + part;
    }
    i = j + 1;
  }
  return out.empty() ? std::string("/") : out;
}

// The value becomes part of file names that outlive the process, so it must stay the same from run
// to run: changing the computation orphans all files already cached. Unsigned overflow in the
// product simply wraps.
uint64_t Hash(const std::string& text) {
  uint64_t h = 0xCBF29CE484222325ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 0x100000001B3ull;
  }
  return h;
}

// The folder when it is a real folder of the user that others cannot write.
bool Safe(const std::string& dir) {
  // lstat does not follow links, so a symbolic link fails the folder test even when it leads to a
  // suitable folder.
  struct stat st;
  if (lstat(dir.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The name is the folder, a readable base, 16 hex digits and the extension: "/p/My Part.prt" with
// "vzm" gives "My_Part.prt-", the digits, then ".vzm". The base is only for people; the digits,
// taken from the full path and extension, tell sources of the same base apart.
int CacheName(const char* source, const char* extension, std::string& name) {
  name.clear();
  if (!source || !*source || !GoodExtension(extension)) return KROFileCacheBadArgument;
  const std::string dir = KROFileCacheDirectory();
  if (dir.empty()) return KROFileCacheNoFolder;
  const std::string path = Absolute(source);
  if (path.empty()) return KROFileCacheBadArgument;
  std::string base = path.substr(path.rfind('/') + 1);
  for (char& c : base)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_') c = '_';
  if (base.size() > 64) base.resize(64);
  // The root folder as source leaves an empty base, and a leading dot would hide the file.
  if (base.empty() || base[0] == '.') base.insert(0, "_");
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(Hash(path + '\n' + extension)));
  name = dir + "/" + base + "-" + hex + "." + extension;
  return KROFileCacheOk;
}

}  // namespace

std::string KROFileCacheDirectory() {
  std::string dir;
  const char* own = KROGetEnv("KROPLT_CACHE_DIR");
  const char* xdg = KROGetEnv("XDG_CACHE_HOME");
  const char* home = KROGetEnv("HOME");
  // The first variable that is set and not empty decides alone; a failure with it does not fall
  // back to the next. KROPLT_CACHE_DIR is used as it stands, the others get a subfolder.
  if (own && *own) {
    dir = own;
  } else if (xdg && *xdg) {
    dir = std::string(xdg) + "/kro-cache";
  } else if (home && *home) {
    const std::string parent = std::string(home) + "/.cache";
    if (mkdir(parent.c_str(), 0700) != 0 && errno != EEXIST) return std::string();
    dir = parent + "/kro-cache";
  } else {
    return std::string();
  }
  // An existing entry is accepted here because Safe examines what it is afterwards.
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return std::string();
  return Safe(dir) ? dir : std::string();
}

// KROFileCacheOk does not mean a hit: `found` tells that. On a miss `cacheName` is still filled
// in, ready for writing.
int OpenToReadInCache(const char* source, const char* extension, std::string& cacheName, bool& found) {
  found = false;
  const int status = CacheName(source, extension, cacheName);
  if (status != KROFileCacheOk) return status;
  struct stat cached;
  if (lstat(cacheName.c_str(), &cached) != 0 || !S_ISREG(cached.st_mode)) return KROFileCacheOk;
  struct stat from;
  // When the source cannot be examined, for instance because it is gone, there is no time to
  // compare and the cached file counts as found.
  if (stat(source, &from) == 0) {
    // Up to date when modified no earlier than the source (to the nanosecond).
    const bool older = cached.st_mtim.tv_sec < from.st_mtim.tv_sec ||
                       (cached.st_mtim.tv_sec == from.st_mtim.tv_sec && cached.st_mtim.tv_nsec < from.st_mtim.tv_nsec);
    if (older) return KROFileCacheOk;
  }
  found = true;
  return KROFileCacheOk;
}

// Only the name is worked out; the caller creates the file itself.
int OpenToWriteInCache(const char* source, const char* extension, std::string& cacheName) {
  return CacheName(source, extension, cacheName);
}
