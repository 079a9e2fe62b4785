#include "KROAttributeStore.h"

#include <algorithm>
#include <map>
#include <utility>

namespace {
struct CleanUp {
  KROAttributeCleanUp fct;
  void* data;
};
std::map<int32_t, CleanUp>& CleanUps() {
  static std::map<int32_t, CleanUp>* m = new std::map<int32_t, CleanUp>;
  return *m;
}
int32_t g_nextKey = 1000000;
}  // namespace

int32_t KROGiveUniqueAttributeKey() { return g_nextKey++; }

void KROSetAttributeCleanUp(int32_t key, KROAttributeCleanUp fct, void* callerData) {
  if (fct)
    CleanUps()[key] = {fct, callerData};
  else
    CleanUps().erase(key);
}

KROAttributeStore::~KROAttributeStore() = default;

void KROAttributeStore::Put(const Value& v) {
  for (Value& old : _values)
    if (old.key == v.key) {
      old = v;
      return;
    }
  // Most objects get one or two values: room for two at the first, and a
  // byte block copied only when there is one.
  if (_values.empty()) _values.reserve(2);
  Value& added = _values.emplace_back();
  added.key = v.key;
  added.kind = v.kind;
  added.mode = v.mode;
  added.i32 = v.i32;
  added.i16 = v.i16;
  added.d = v.d;
  added.ptr = v.ptr;
  std::copy(v.box, v.box + 6, added.box);
  if (!v.bytes.empty()) added.bytes = v.bytes;
}

const KROAttributeStore::Value* KROAttributeStore::Find(int32_t key) const {
  for (const Value& v : _values)
    if (v.key == key) return &v;
  return nullptr;
}

int KROAttributeStore::Delete(int32_t key, void* owner) {
  for (size_t i = 0; i < _values.size(); ++i) {
    if (_values[i].key != key) continue;
    // The clean-up call-back gets the value after it left the store; a key
    // without one needs no copy of it.
    const std::map<int32_t, CleanUp>& all = CleanUps();
    auto it = all.empty() ? all.end() : all.find(key);
    if (it == all.end()) {
      _values.erase(_values.begin() + static_cast<long>(i));
      return 1;
    }
    const CleanUp cleanUp = it->second;
    Value v = std::move(_values[i]);
    _values.erase(_values.begin() + static_cast<long>(i));
    cleanUp.fct(owner, v, cleanUp.data);
    return 1;
  }
  return 0;
}

void KROAttributeStore::DeleteAll(void* owner) {
  while (!_values.empty()) Delete(_values.back().key, owner);
}
