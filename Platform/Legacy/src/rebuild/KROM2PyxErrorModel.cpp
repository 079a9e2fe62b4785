// The error-model switch, its saver and the debug records a saver takes.
#include "KROM2PyxErrorModel.h"

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "KROGeometry.h"

namespace {

// Room for the printed form of a number.
constexpr size_t kNumberText = 64;
// Room a list made at load, and renewed by KROM2PyxSaveList, starts with.
constexpr long kListRoom = 20;
// What separates a field's name from its value.
constexpr const char* kSeparator = " : ";

}  // namespace

int KROM2PyxErrorModel = 0;

// The saver KROM2PyxSaveList calls. It starts as one that does nothing, so a list can be saved
// before a real saver is set.
KROM2PyxSaveErrorModelFunction KROM2PyxSaveErrorModel = &KROM2PyxSaveNoErrorModel;

void KROM2PyxSaveNoErrorModel(char*, KROM2PyxDebugInfos&) {}

// The shared list that records are added to until KROM2PyxSaveList hands it to the saver and
// replaces it.
KROM2PyxDebugInfos* KROM2PyxDIs = new KROM2PyxDebugInfos(kListRoom);

// Passes the list to the saver, then starts a new one. The list is renewed even when the saver
// pointer is null, and pointers to the old list or its records are dangling after the call. A
// saver must copy what it wants to keep.
void KROM2PyxSaveList(char* name) {
  char fallback[] = "DebugModel";
  if (KROM2PyxSaveErrorModel) KROM2PyxSaveErrorModel(name ? name : fallback, *KROM2PyxDIs);
  delete KROM2PyxDIs;
  KROM2PyxDIs = new KROM2PyxDebugInfos(kListRoom);
}

// Accepts a null geometry and gives 0 for it.
long KROM2PyxDebugTag(const KROGeometry* geometry) { return geometry ? geometry->GetPersistentTag() : 0; }

// Adds one line to the text, such as "n : 5" for name n and value 5. GetField reads up to the line
// end, so a value holding a line break comes back cut there.
void KROM2PyxDebugInfo::AppendField(const char* name, const char* value) {
  _text += name ? name : "";
  _text += kSeparator;
  _text += value ? value : "";
  _text += '\n';
}

void KROM2PyxDebugInfo::AppendLong(const char* name, long value) {
  char text[kNumberText];
  std::snprintf(text, sizeof text, "%ld", value);
  AppendField(name, text);
}

void KROM2PyxDebugInfo::AppendDouble(const char* name, double value) {
  char text[kNumberText];
  // %g keeps six significant digits: 1234567 is written 1.23457e+06 and GetDouble then gives
  // 1234570.
  std::snprintf(text, sizeof text, "%g", value);
  AppendField(name, text);
}

void KROM2PyxDebugInfo::AppendPtr(const char* name, const void* value) {
  char text[kNumberText];
  // Written in hexadecimal without a 0x prefix.
  std::snprintf(text, sizeof text, "%" PRIxPTR, reinterpret_cast<uintptr_t>(value));
  AppendField(name, text);
}

// Gives the value of the first field of that name. found tells a missing field from an empty
// value, since both return an empty string.
std::string KROM2PyxDebugInfo::GetField(const char* name, int* found) const {
  const std::string key = std::string(name ? name : "") + kSeparator;
  // Only a whole field name counts: the key starts the text or a line.
  for (size_t at = _text.find(key); at != std::string::npos; at = _text.find(key, at + 1)) {
    // A hit inside a longer name is passed over: looking for "dth" in "width : 3" matches after
    // "wi", where no line starts.
    if (at != 0 && _text[at - 1] != '\n') continue;
    const size_t from = at + key.size();
    const size_t end = _text.find('\n', from);
    if (found) *found = 1;
    return _text.substr(from, end == std::string::npos ? std::string::npos : end - from);
  }
  if (found) *found = 0;
  return std::string();
}

long KROM2PyxDebugInfo::GetLong(const char* name, int* found) const {
  int here = 0;
  const std::string v = GetField(name, &here);
  if (found) *found = here;
  long value = 0;
  // A value that is no number reads as 0 while found stays 1; "12abc" reads as 12.
  if (here && std::sscanf(v.c_str(), "%ld", &value) != 1) value = 0;
  return value;
}

double KROM2PyxDebugInfo::GetDouble(const char* name, int* found) const {
  int here = 0;
  const std::string v = GetField(name, &here);
  if (found) *found = here;
  double value = 0;
  if (here && std::sscanf(v.c_str(), "%lg", &value) != 1) value = 0;
  return value;
}

// At least 1, because Append doubles the room and twice 0 would stay 0.
KROM2PyxDebugInfos::KROM2PyxDebugInfos(long capacity) : _capacity(std::max(capacity, 1L)) {
  _records.reserve(static_cast<size_t>(_capacity));
}

KROM2PyxDebugInfos::~KROM2PyxDebugInfos() = default;

// Takes ownership of the record, so the same one must not be appended twice; null makes an empty
// record. The vector holds pointers, so the returned address stays good when the list grows.
KROM2PyxDebugInfo* KROM2PyxDebugInfos::Append(KROM2PyxDebugInfo* record) {
  if (Size() == _capacity) {
    _capacity *= 2;
    _records.reserve(static_cast<size_t>(_capacity));
  }
  _records.emplace_back(record ? record : new KROM2PyxDebugInfo);
  return _records.back().get();
}

KROM2PyxDebugInfo* KROM2PyxDebugInfos::Append(KROGeometry* geometry) {
  // The cast picks the record overload; a bare nullptr would be ambiguous with the geometry one.
  KROM2PyxDebugInfo* r = Append(static_cast<KROM2PyxDebugInfo*>(nullptr));
  r->SetGeometry(geometry);
  return r;
}

KROM2PyxDebugInfo* KROM2PyxDebugInfos::Append(const char* text, KROGeometry* geometry) {
  KROM2PyxDebugInfo* r = Append(geometry);
  r->SetInfo(text);
  return r;
}

// Counts only the records whose info is not empty, so it can be less than the number of positions
// Get accepts.
long KROM2PyxDebugInfos::GetNbInfos() const {
  return static_cast<long>(std::count_if(_records.begin(), _records.end(),
                                         [](const std::unique_ptr<KROM2PyxDebugInfo>& r) { return !r->InfoEmpty(); }));
}

KROM2PyxDebugInfo* KROM2PyxDebugInfos::Get(long i) const {
  return i >= 0 && i < Size() ? _records[static_cast<size_t>(i)].get() : nullptr;
}

KROGeometry* KROM2PyxDebugInfos::GetGeometry(long i) const {
  const KROM2PyxDebugInfo* r = Get(i);
  return r ? r->GetGeometry() : nullptr;
}

// Searches from the newest record back, so the latest of several matches wins.
KROM2PyxDebugInfo* KROM2PyxDebugInfos::GetWithLong(const char* name, long value) const {
  for (long i = Size() - 1; i >= 0; --i) {
    int found = 0;
    // found must be tested too: a missing field reads as 0, and a search for 0 would otherwise
    // match records without the field.
    if (_records[static_cast<size_t>(i)]->GetLong(name, &found) == value && found) return Get(i);
  }
  return nullptr;
}

// Newest first. A null geometry finds the latest record that has none.
KROM2PyxDebugInfo* KROM2PyxDebugInfos::GetWithGeom(const KROGeometry* geometry) const {
  for (long i = Size() - 1; i >= 0; --i)
    if (_records[static_cast<size_t>(i)]->GetGeometry() == geometry) return Get(i);
  return nullptr;
}

KROM2PyxDebugInfo* KROM2PyxDebugInfos::GetWithField(const char* name, const std::string& value) const {
  for (long i = Size() - 1; i >= 0; --i) {
    int found = 0;
    if (_records[static_cast<size_t>(i)]->GetField(name, &found) == value && found) return Get(i);
  }
  return nullptr;
}
