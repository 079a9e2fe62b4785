#ifndef KROM2PyxErrorModel_h
#define KROM2PyxErrorModel_h
// The migration's error models: a switch that lets a failing step save the
// geometry it worked on, the saver it calls, and the debug records it hands
// over. The translation of older geometry and the migration read the switch
// and call the saver at their failure points. The records and the switch
// live here, below both the translation and the migration, so neither has
// to link the other; the saver that writes files comes with the duplication
// library (KROM2PyxSetSaveFonction, KROM2PyxErrorModelFile.h).
#include <memory>
#include <string>
#include <vector>

#include "KROLegacyExport.h"

class KROGeometry;

// One debug record: a text of fields, each written as the name, " : ", the
// value and "\n", and one geometry (not owned, null by default).
class KRO_LEGACY_EXPORT KROM2PyxDebugInfo {
 public:
  KROM2PyxDebugInfo() = default;

  void SetGeometry(KROGeometry* geometry) { _geometry = geometry; }
  KROGeometry* GetGeometry() const { return _geometry; }

  const std::string& GetInfo() const { return _text; }
  // Replaces the text (null empties it).
  void SetInfo(const char* text) { _text = text ? text : ""; }
  int InfoEmpty() const { return _text.empty() ? 1 : 0; }
  // Raw text, appended as it is.
  void AppendString(const char* text) { _text += text ? text : ""; }

  // name, " : ", value and "\n".
  void AppendField(const char* name, const char* value);
  void AppendLong(const char* name, long value);       // "%ld"
  void AppendDouble(const char* name, double value);   // "%g"
  void AppendPtr(const char* name, const void* value); // hexadecimal, the whole address

  // The value of the first field of that name (a field starts the text or
  // a line): the text after its " : " up to the line end, *found 1; an
  // empty text and *found 0 when there is none. found may be null.
  std::string GetField(const char* name, int* found) const;
  // The field read as a decimal integer or a real; 0 when absent.
  long GetLong(const char* name, int* found) const;
  double GetDouble(const char* name, int* found) const;

 private:
  std::string _text;
  KROGeometry* _geometry = nullptr;
};

// A growable list of debug records that owns them (not their geometries).
// Positions from 0.
class KRO_LEGACY_EXPORT KROM2PyxDebugInfos {
 public:
  // Room for capacity records (at least one), empty.
  explicit KROM2PyxDebugInfos(long capacity);
  ~KROM2PyxDebugInfos();
  KROM2PyxDebugInfos(const KROM2PyxDebugInfos&) = delete;
  KROM2PyxDebugInfos& operator=(const KROM2PyxDebugInfos&) = delete;

  // Appends record (the list takes it), or a new empty record when null;
  // when the list is full its room doubles first. Answers the record.
  KROM2PyxDebugInfo* Append(KROM2PyxDebugInfo* record);
  // A new record holding geometry; a new one with text and geometry.
  KROM2PyxDebugInfo* Append(KROGeometry* geometry);
  KROM2PyxDebugInfo* Append(const char* text, KROGeometry* geometry);

  long Size() const { return static_cast<long>(_records.size()); }
  long GetCapacity() const { return _capacity; }
  // The number of records whose text is not empty.
  long GetNbInfos() const;
  // Record i (0 <= i < Size()), else null; its geometry, else null.
  KROM2PyxDebugInfo* Get(long i) const;
  KROGeometry* GetGeometry(long i) const;

  // The last record whose long field name holds value, whose geometry is
  // geometry, or whose field name reads value; null when none.
  KROM2PyxDebugInfo* GetWithLong(const char* name, long value) const;
  KROM2PyxDebugInfo* GetWithGeom(const KROGeometry* geometry) const;
  KROM2PyxDebugInfo* GetWithField(const char* name, const std::string& value) const;

 private:
  long _capacity;
  std::vector<std::unique_ptr<KROM2PyxDebugInfo>> _records;
};

// Not 0: a failing step may save an error model. 0 at load.
KRO_LEGACY_EXPORT extern int KROM2PyxErrorModel;

using KROM2PyxSaveErrorModelFunction = void (*)(char* name, KROM2PyxDebugInfos& infos);
// The saver of error models, called with the model's name and its records;
// callers read nothing back. At load it keeps nothing
// (KROM2PyxSaveNoErrorModel); KROM2PyxSetSaveFonction installs the one that
// writes files.
KRO_LEGACY_EXPORT extern KROM2PyxSaveErrorModelFunction KROM2PyxSaveErrorModel;
// The saver at load: does nothing.
KRO_LEGACY_EXPORT void KROM2PyxSaveNoErrorModel(char* name, KROM2PyxDebugInfos& infos);

// A process-wide list of debug records, made at load with room for 20.
KRO_LEGACY_EXPORT extern KROM2PyxDebugInfos* KROM2PyxDIs;

// Saves KROM2PyxDIs through KROM2PyxSaveErrorModel under name ("DebugModel"
// when null), then renews it: its records go, a new empty list with room
// for 20 takes its place.
KRO_LEGACY_EXPORT void KROM2PyxSaveList(char* name);

// The geometry's persistent tag; 0 for null.
KRO_LEGACY_EXPORT long KROM2PyxDebugTag(const KROGeometry* geometry);

#endif
