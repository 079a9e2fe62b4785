#include "KROAttributeStore.h"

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
  _values.push_back(v);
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
