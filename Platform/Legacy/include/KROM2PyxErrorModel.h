#ifndef KROM2PyxErrorModel_h
#define KROM2PyxErrorModel_h
// The rebuild library's error models: a switch that lets a failing step
// save the geometry it worked on, the saver it calls, and the list of debug
// records it hands over. The translation of older geometry reads the switch
// and calls the saver when a projection comes out poor.
#include <memory>
#include <string>
#include <vector>

#include "KROLegacyExport.h"

class KROGeometry;

// One debug record: optional texts and one geometry (not owned).
struct KROM2PyxDebugInfo {
  std::vector<std::string> texts;
  KROGeometry* geometry = nullptr;
};

// A growable list of debug records, owned by its creator. The records go
// with the list; their geometries do not.
class KRO_LEGACY_EXPORT KROM2PyxDebugInfos {
 public:
  // Room for capacity records (at least one), empty.
  explicit KROM2PyxDebugInfos(long capacity);
  ~KROM2PyxDebugInfos();
  KROM2PyxDebugInfos(const KROM2PyxDebugInfos&) = delete;
  KROM2PyxDebugInfos& operator=(const KROM2PyxDebugInfos&) = delete;
  // A new record holding geometry, appended; the room doubles when full.
  KROM2PyxDebugInfo* Append(KROGeometry* geometry);
  long GetCount() const { return static_cast<long>(_records.size()); }
  long GetCapacity() const { return _capacity; }
  // Record i, from 1; null outside.
  KROM2PyxDebugInfo* Get(long i) const;

 private:
  long _capacity;
  std::vector<std::unique_ptr<KROM2PyxDebugInfo>> _records;
};

// Not 0: a failing step may save an error model. 0 at load.
KRO_LEGACY_EXPORT extern int KROM2PyxErrorModel;

using KROM2PyxSaveErrorModelFunction = void (*)(char* name, KROM2PyxDebugInfos& infos);
// The saver of error models, called with the model's name and its records;
// callers read nothing back. The default keeps nothing: the file it writes
// comes with the rebuild library, which installs its own saver here.
KRO_LEGACY_EXPORT extern KROM2PyxSaveErrorModelFunction KROM2PyxSaveErrorModel;
// The default saver (what KROM2PyxSaveErrorModel holds at load).
KRO_LEGACY_EXPORT void KROM2PyxSaveNoErrorModel(char* name, KROM2PyxDebugInfos& infos);

#endif
