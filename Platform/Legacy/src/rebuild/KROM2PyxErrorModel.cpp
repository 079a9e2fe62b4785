// The error-model switch, its saver and the debug records a saver takes.
#include "KROM2PyxErrorModel.h"

#include <algorithm>

int KROM2PyxErrorModel = 0;

KROM2PyxSaveErrorModelFunction KROM2PyxSaveErrorModel = &KROM2PyxSaveNoErrorModel;

void KROM2PyxSaveNoErrorModel(char*, KROM2PyxDebugInfos&) {}

KROM2PyxDebugInfos::KROM2PyxDebugInfos(long capacity) : _capacity(std::max(capacity, 1L)) {
  _records.reserve(static_cast<size_t>(_capacity));
}

KROM2PyxDebugInfos::~KROM2PyxDebugInfos() = default;

KROM2PyxDebugInfo* KROM2PyxDebugInfos::Append(KROGeometry* geometry) {
  if (GetCount() == _capacity) {
    _capacity *= 2;
    _records.reserve(static_cast<size_t>(_capacity));
  }
  _records.emplace_back(new KROM2PyxDebugInfo);
  _records.back()->geometry = geometry;
  return _records.back().get();
}

KROM2PyxDebugInfo* KROM2PyxDebugInfos::Get(long i) const {
  return i >= 1 && i <= GetCount() ? _records[static_cast<size_t>(i - 1)].get() : nullptr;
}
