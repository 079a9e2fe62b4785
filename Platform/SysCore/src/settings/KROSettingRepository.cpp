/*
 * Keeps named sets of typed settings in memory, each backed by a text file. GetRepository loads a
 * set on first use and afterwards hands out the same object from a process-wide registry. Writes
 * go to _values, Commit copies them to _committed, and SaveRepository writes only _committed, so
 * writes not yet committed are left out of a save. Lines the loader could not take travel along in
 * _kept. Values are held as text with a type letter, and a read succeeds only for the type that
 * was written.
 */
#include "KROSettingRepository.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "KRODurableFile.h"
#include "KROEnvironment.h"
#include "KROFileServices.h"

struct KROSettingRepositoryAccess {
  static KROSettingRepository* Make(const std::string& name) { return new KROSettingRepository(name); }
};

namespace {

// 4 MiB, checked before the text buffer is sized.
const size_t kMaxFileBytes = 4u << 20;

// A local static is built at first use, so it does not depend on the start-up order of other
// globals. It owns the repositories.
std::map<std::string, std::unique_ptr<KROSettingRepository>>& Registry() {
  static std::map<std::string, std::unique_ptr<KROSettingRepository>> registry;
  return registry;
}

// The name becomes part of a file name: without slashes or a leading dot it stays inside the
// settings folder.
bool GoodName(const char* name) {
  if (!name || !*name || *name == '.' || std::strlen(name) > 128) return false;
  for (const char* p = name; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '_' || c == '.';
    if (!ok) return false;
  }
  return true;
}

// Keys are saved unescaped, so they may not hold the tab and line breaks that divide the file, nor
// the escape character.
bool GoodKey(const char* key) {
  if (!key || !*key) return false;
  for (const char* p = key; *p; ++p)
    if (*p == '\t' || *p == '\n' || *p == '\r' || *p == '\\') return false;
  return true;
}

// Keeps a value on one line and free of raw tabs. The backslash is doubled so that Unescape can
// tell a real line break from a backslash followed by 'n'.
std::string Escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else if (c == '\r') out += "\\r";
    else out += c;
  }
  return out;
}

// The text of an escaped value; false for one no save writes (a raw tab,
// carriage return or zero byte, an unknown escape).
bool Unescape(const std::string& s, std::string* out) {
  out->clear();
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\t' || s[i] == '\r' || s[i] == '\0') return false;
    if (s[i] != '\\') {
      *out += s[i];
      continue;
    }
    // A lone backslash at the end has no letter to complete it.
    if (++i == s.size()) return false;
    switch (s[i]) {
      case '\\': *out += '\\'; break;
      case 'n': *out += '\n'; break;
      case 't': *out += '\t'; break;
      case 'r': *out += '\r'; break;
      default: return false;
    }
  }
  return true;
}

std::string FilePath(const std::string& name) {
  return KROSettingRepository::GetSettingsDirectory() + "/" + name + ".krosettings";
}

}  // namespace

// The first variable that is set and not empty wins. Only KROPLT_SETTINGS_DIR names the folder
// itself; the others get a subfolder added, and without HOME the path starts at the current
// folder.
std::string KROSettingRepository::GetSettingsDirectory() {
  const char* dir = KROGetEnv("KROPLT_SETTINGS_DIR");
  if (dir && *dir) return KRONativePath(dir);
  const char* xdg = KROGetEnv("XDG_CONFIG_HOME");
  if (xdg && *xdg) return KRONativePath(xdg) + "/kro-settings";
  const char* home = KROGetEnv("HOME");
  return std::string(home && *home ? home : ".") + "/.config/kro-settings";
}

// The registry keeps ownership, so callers must not delete the result. A null answer means a
// refused name; a file that fails to load still gives a repository.
KROSettingRepository* KROSettingRepository::GetRepository(const char* name) {
  if (!GoodName(name)) return nullptr;
  auto& registry = Registry();
  auto it = registry.find(name);
  if (it != registry.end()) return it->second.get();
  std::unique_ptr<KROSettingRepository> repo(KROSettingRepositoryAccess::Make(name));
  repo->Load();
  KROSettingRepository* raw = repo.get();
  registry.emplace(name, std::move(repo));
  return raw;
}

// Destroys the repositories, so pointers handed out earlier become invalid and unsaved writes are
// lost. The next GetRepository reads the file again.
void KROSettingRepository::ResetAll() { Registry().clear(); }

KROSettingRepository::KROSettingRepository(const std::string& name) : _name(name) {}
KROSettingRepository::~KROSettingRepository() = default;

void KROSettingRepository::Load() {
  // Only a missing file is an empty repository. A file that cannot be read
  // whole (no access, not a file, a read error, over the size cap) leaves the
  // repository empty and marks it unreadable: a save would replace settings
  // that were never seen, so SaveRepository refuses.
  const int fd = KROFileOpen(FilePath(_name).c_str(), KROFileOpenRead, 0);
  if (fd < 0) {
    _unreadable = errno != ENOENT;
    return;
  }
  const int64_t size = KROFileSize(fd);
  std::string text;
  _unreadable = size < 0 || static_cast<uint64_t>(size) > kMaxFileBytes;
  if (!_unreadable && size > 0) {
    text.resize(static_cast<size_t>(size));
    // A file that shrank after its size was taken gives fewer bytes and counts as unreadable.
    _unreadable = KROFileRead(fd, &text[0], text.size()) != size;
  }
  KROFileClose(fd);
  if (_unreadable) return;
  // Lines "key<TAB>type<TAB>value". A line the reader cannot take (a
  // damaged byte, a type of a later version, a key already read) is kept
  // as it was and written back by every save, so that no setting is lost by
  // being misread.
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    if (line.empty()) continue;
    // For key "width", type 'i' and value "640", t1 is 5, the type is at 6, the second tab at 7
    // and the value starts at 8.
    const size_t t1 = line.find('\t');
    const char type = t1 != std::string::npos && t1 + 1 < line.size() ? line[t1 + 1] : 0;
    std::string value;
    // The length test comes before line[t1 + 2] is read. An empty value passes, as the line then
    // ends right after the second tab. GoodKey stops at a zero byte, so one inside the key is
    // looked for separately.
    if (t1 == std::string::npos || t1 == 0 || t1 + 2 >= line.size() || line[t1 + 2] != '\t' ||
        (type != 'i' && type != 'f' && type != 'd' && type != 's') || !Unescape(line.substr(t1 + 3), &value) ||
        line.find('\0') < t1 || !GoodKey(line.substr(0, t1).c_str())) {
      _kept.push_back(line);
      continue;
    }
    // A key met again (one damaged into another's name) keeps the first
    // value; its line is kept too.
    if (!_values.emplace(line.substr(0, t1), Value{type, value}).second) _kept.push_back(line);
  }
  // Loaded settings count as committed; otherwise a save without a Commit would write them out of
  // the file.
  _committed = _values;
}

// A key has one value whatever its type, so writing it as another type replaces the old one.
int KROSettingRepository::Put(const char* key, char type, const std::string& text) {
  if (!GoodKey(key)) return -1;
  _values[key] = Value{type, text};
  return 0;
}

const KROSettingRepository::Value* KROSettingRepository::Find(const char* key, char type) const {
  if (!key) return nullptr;
  auto it = _values.find(key);
  return (it != _values.end() && it->second.type == type) ? &it->second : nullptr;
}

int KROSettingRepository::ReadSetting(const char* key, int* value) const {
  const Value* v = Find(key, 'i');
  if (!v || !value) return 0;
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so an older error would look
  // like a failure.
  errno = 0;
  const long n = std::strtol(v->text.c_str(), &end, 10);
  if (errno || *end || n < INT32_MIN || n > INT32_MAX) return 0;
  *value = static_cast<int>(n);
  return 1;
}

int KROSettingRepository::ReadSetting(const char* key, float* value) const {
  const Value* v = Find(key, 'f');
  if (!v || !value) return 0;
  char* end = nullptr;
  const float f = std::strtof(v->text.c_str(), &end);
  if (*end) return 0;
  *value = f;
  return 1;
}

int KROSettingRepository::ReadSetting(const char* key, double* value) const {
  const Value* v = Find(key, 'd');
  if (!v || !value) return 0;
  char* end = nullptr;
  const double d = std::strtod(v->text.c_str(), &end);
  if (*end) return 0;
  *value = d;
  return 1;
}

int KROSettingRepository::ReadSetting(const char* key, std::string* value) const {
  const Value* v = Find(key, 's');
  if (!v || !value) return 0;
  *value = v->text;
  return 1;
}

int KROSettingRepository::WriteSetting(const char* key, int value) { return Put(key, 'i', std::to_string(value)); }

int KROSettingRepository::WriteSetting(const char* key, float value) {
  char text[64];
  // Nine significant digits bring back the same float: 0.1f is stored as 0.100000001.
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
  return Put(key, 'f', text);
}

int KROSettingRepository::WriteSetting(const char* key, double value) {
  char text[64];
  // A double needs 17 digits for the same reason.
  std::snprintf(text, sizeof text, "%.17g", value);
  return Put(key, 'd', text);
}

// Null is stored as an empty string.
int KROSettingRepository::WriteSetting(const char* key, const char* value) { return Put(key, 's', value ? value : ""); }

int KROSettingRepository::Commit() {
  _committed = _values;
  return 0;
}

int KROSettingRepository::SaveRepository() {
  if (_unreadable) {
    errno = EIO;
    return -1;
  }
  const std::string dir = GetSettingsDirectory();
  // A folder that already exists is no failure; a new one is open to its owner only.
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return -1;
  std::string text;
  for (const auto& kv : _committed) text += kv.first + "\t" + kv.second.type + "\t" + Escape(kv.second.text) + "\n";
  // Kept lines go last, so that a repeated key among them is again met second and the current
  // value wins at the next load.
  for (const std::string& line : _kept) text += line + "\n";
  // The file is replaced by a rename, so a failure while writing leaves the old settings in place.
  return KROReplaceFile(FilePath(_name).c_str(), text.data(), text.size(), 0600);
}
