#ifndef KROSettingRepository_h
#define KROSettingRepository_h
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "KROSysCoreExport.h"

// Named setting repositories of the user.
//
// Each repository is one file "<name>.krosettings" in the per-user settings
// directory: the one named by KROPLT_SETTINGS_DIR, else
// "$XDG_CONFIG_HOME/kro-settings", else "$HOME/.config/kro-settings". A
// repository is read from its file when first asked for; a missing file gives
// an empty repository. A file that cannot be read whole (no access, not a
// plain file, a read error, over 4 MiB) also gives an empty repository, but
// one that is never saved: SaveRepository fails and the file stays as it is. A value is typed (int, float, double or text); reading
// a missing key, or a key stored with another type, leaves the caller's
// value (its default) unchanged. A line of the file the reader cannot take
// (a damaged byte, an unknown type, a key met again: the first one counts)
// is kept as it was and written back by every save, after the settings.
//
// Written values are seen at once by reads; Commit fixes them as the values
// that SaveRepository writes. Saving replaces the file durably
// (KROReplaceFile), so the file is always complete, old or new.
class KRO_SYSCORE_EXPORT KROSettingRepository {
 public:
  // The repository of a name (letters, digits, '-', '_' and '.', not first),
  // owned by the process and kept until it ends; null for a bad name.
  static KROSettingRepository* GetRepository(const char* name);
  // The directory of the repositories' files.
  static std::string GetSettingsDirectory();
  // Forgets every repository read so far (they are read again when asked
  // for); pointers handed out before become invalid.
  static void ResetAll();

  // Reading: 1 when the key holds a value of that type (copied into value),
  // else 0 with value untouched.
  int ReadSetting(const char* key, int* value) const;
  int ReadSetting(const char* key, float* value) const;
  int ReadSetting(const char* key, double* value) const;
  int ReadSetting(const char* key, std::string* value) const;
  // Writing: 0, or -1 for a null key or one holding a tab, line end or zero.
  int WriteSetting(const char* key, int value);
  int WriteSetting(const char* key, float value);
  int WriteSetting(const char* key, double value);
  int WriteSetting(const char* key, const char* value);

  // Fixes the written values as those to save; 0.
  int Commit();
  // Writes the committed values to the file; 0, or -1 when the write fails or
  // the file could not be read when the repository was loaded.
  int SaveRepository();

  const std::string& GetName() const { return _name; }
  ~KROSettingRepository();

 private:
  explicit KROSettingRepository(const std::string& name);
  struct Value {
    char type;  // 'i', 'f', 'd' or 's'
    std::string text;
  };
  int Put(const char* key, char type, const std::string& text);
  const Value* Find(const char* key, char type) const;
  void Load();

  std::string _name;
  std::map<std::string, Value> _values;
  std::map<std::string, Value> _committed;
  bool _unreadable = false;  // the file exists but could not be read whole
  std::vector<std::string> _kept;  // lines of the file the reader could not take, as they were
  friend struct KROSettingRepositoryAccess;
};

#endif
