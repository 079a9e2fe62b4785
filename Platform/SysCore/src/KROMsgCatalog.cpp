// Message catalogs read from the installation's resource folder.
#include "KROMsgCatalog.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <sys/stat.h>

#include "KROEntryPoint.h"

namespace {

typedef std::map<std::string, std::string> Messages;

// The lock guards both containers. Catalogs are shared and constant, so a caller can go on reading
// one after the lock is released or the cache is cleared.
struct CatalogCache {
  std::mutex lock;
  std::vector<std::string> extraDirectories;  // searched first, last added first
  std::map<std::string, std::shared_ptr<const Messages>> catalogs;  // null: no file
};

// Created on first use and never deleted, so it stays usable while other static objects are being
// destroyed.
CatalogCache& Cache() {
  static CatalogCache* c = new CatalogCache;
  return *c;
}

// The name becomes part of a file path, so a slash or ".." is refused to keep the lookup inside
// the search directories. Even "a..b" fails.
bool SafeCatalogName(const char* name) {
  if (!name || !*name || std::strlen(name) > 200 || std::strstr(name, "..")) return false;
  for (const char* p = name; *p; ++p) {
    const char c = *p;
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
          c == '.'))
      return false;
  }
  return true;
}

// Works on the half-open range a..b; for an all-blank text the two ends meet and the result is
// empty.
std::string Trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
  return s.substr(a, b - a);
}

// One pass from the left, so a double backslash followed by n gives a backslash and an n, not a
// line break. Unknown escapes and a lone backslash at the end are kept as written.
std::string Unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      const char n = s[i + 1];
      if (n == 'n' || n == 't' || n == '\\') {
        out += n == 'n' ? '\n' : n == 't' ? '\t' : '\\';
        ++i;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

const long MaxFileBytes = 1 << 20;
const size_t MaxLineBytes = 4096;

// Reads one catalog file; null when it cannot be read.
std::shared_ptr<const Messages> ReadCatalog(const std::string& path) {
  struct stat st;
  // Requiring a regular file keeps out directories and pipes, where opening or reading could fail
  // or block. The read loop counts bytes again because the file may grow after this check.
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > MaxFileBytes) return nullptr;
  FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return nullptr;
  auto messages = std::make_shared<Messages>();
  std::string line;
  bool tooLong = false;
  long total = 0;
  auto finishLine = [&]() {
    if (!tooLong) {
      const std::string t = Trim(line);
      // Only the first equals sign splits the line, so "a=b=c" gives key "a" and value "b=c".
      const size_t eq = t.find('=');
      if (!t.empty() && t[0] != '#' && eq != std::string::npos) {
        const std::string key = Trim(t.substr(0, eq));
        // emplace keeps the first entry when a key is repeated. Trimming comes before unescaping,
        // so an escaped tab or line break at the end of a value survives.
        if (!key.empty()) messages->emplace(key, Unescape(Trim(t.substr(eq + 1))));
      }
    }
    line.clear();
    tooLong = false;
  };
  int c;
  while ((c = std::fgetc(f)) != EOF && ++total <= MaxFileBytes) {
    if (c == '\n') {
      finishLine();
    } else if (line.size() < MaxLineBytes) {
      line += static_cast<char>(c);
    } else {
      // An overlong line is dropped whole when it ends, rather than stored cut off.
      tooLong = true;
    }
  }
  // Handles a last line that has no line break; after a final line break the line is empty and
  // adds nothing.
  finishLine();
  std::fclose(f);
  return messages;
}

// The lock is held while files are read, so threads asking for the same new catalog cause one read
// and the others wait.
std::shared_ptr<const Messages> FindCatalog(const char* catalog) {
  CatalogCache& c = Cache();
  std::lock_guard<std::mutex> g(c.lock);
  auto it = c.catalogs.find(catalog);
  if (it != c.catalogs.end()) return it->second;
  std::vector<std::string> dirs(c.extraDirectories.rbegin(), c.extraDirectories.rend());
  const std::string installed = KROMsgCatalog::GetResourceDirectory();
  if (!installed.empty()) dirs.push_back(installed);
  std::shared_ptr<const Messages> found;
  // The first directory with a readable file supplies the whole catalog; keys are not merged
  // across directories.
  for (const std::string& d : dirs) {
    found = ReadCatalog(d + "/" + catalog + ".msgcat");
    if (found) break;
  }
  // A failed search is stored too, as null, so the disk is not searched again until the cache is
  // cleared.
  c.catalogs.emplace(catalog, found);
  return found;
}

}  // namespace

std::string KROMsgCatalog::GetResourceDirectory() {
  const std::string lib = KROGetLibraryDirectory();
  return lib.empty() ? std::string() : lib + "/../resources/msgcatalog";
}

void KROMsgCatalog::AddSearchDirectory(const char* directory) {
  if (!directory || !*directory) return;
  CatalogCache& c = Cache();
  std::lock_guard<std::mutex> g(c.lock);
  c.extraDirectories.emplace_back(directory);
  // Any cached result, including a null one, might resolve differently with the new directory in
  // front.
  c.catalogs.clear();
}

// Forgets the loaded catalogs but keeps the added directories, so the next lookup reads from disk
// again.
void KROMsgCatalog::Reset() {
  CatalogCache& c = Cache();
  std::lock_guard<std::mutex> g(c.lock);
  c.catalogs.clear();
}

int KROMsgCatalog::GetMessage(const char* catalog, const char* key, std::string& text) {
  // The name check also rejects null, which must happen before FindCatalog uses the name as a map
  // key.
  if (!key || !SafeCatalogName(catalog)) return 0;
  std::shared_ptr<const Messages> messages = FindCatalog(catalog);
  if (!messages) return 0;
  auto it = messages->find(key);
  if (it == messages->end()) return 0;
  text = it->second;
  return 1;
}

// Replaces /p1, /p2 and so on. The whole number is read first, so /p12 with two parameters stays
// as text instead of becoming parameter 1 followed by "2". Inserted values are not scanned again,
// so a "/p1" inside a parameter is left alone.
std::string KROMsgCatalog::Substitute(const std::string& text, const std::vector<std::string>& params) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '/' && i + 2 < text.size() && text[i + 1] == 'p' && text[i + 2] >= '1' && text[i + 2] <= '9') {
      size_t j = i + 2;
      size_t n = 0;
      while (j < text.size() && text[j] >= '0' && text[j] <= '9') {
        // Stops adding digits once n reaches 100000, so a long run of digits cannot overflow; n
        // stays at most 999999.
        if (n < 100000) n = n * 10 + static_cast<size_t>(text[j] - '0');
        ++j;
      }
      if (n >= 1 && n <= params.size()) {
        out += params[n - 1];
        i = j;
        continue;
      }
      out.append(text, i, j - i);
      i = j;
      continue;
    }
    out += text[i++];
  }
  return out;
}

KROUnicodeString KROMsgCatalog::BuildMessage(const char* key, const char* catalog, const char* defaultText,
                                             int nbParams, const KROUnicodeString* params) {
  std::string text;
  // Falls back from the catalog text to defaultText, then to the key, then to an empty text.
  // Parameters are filled in whichever is used.
  if (!GetMessage(catalog, key, text)) text = defaultText ? defaultText : (key ? key : "");
  std::vector<std::string> p;
  for (int i = 0; params && i < nbParams; ++i) p.push_back(params[i].ConvertToUTF8());
  return KROUnicodeString(Substitute(text, p));
}
