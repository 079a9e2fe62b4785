#ifndef KROPointerTable_h
#define KROPointerTable_h
// A value per address, by open addressing in one flat table: no allocation
// per entry, the table doubling when half full. Entries are never taken out
// one by one (Clear empties the whole table). The null address is no key:
// it marks an empty slot, so a caller that meets null keeps it apart.
//
//   KROPointerTable<int> index(-1);          // -1: the value of a new entry
//   int& slot = index.Get(object);           // made on first use
//   if (slot < 0) slot = next++;
//   if (const int* found = index.Find(other)) ...
//
// Walks of the object graph (copies, moves, link collections) use it as the
// set of objects seen or as the map from an object to its image or index.
#include <cstddef>
#include <cstdint>
#include <vector>

template <class V>
class KROPointerTable {
 public:
  explicit KROPointerTable(V empty = V()) : _empty(empty) {}

  size_t Size() const { return _used; }
  bool Empty() const { return _used == 0; }
  // Room for `expected` entries without a rehash.
  void Reserve(size_t expected) {
    if (2 * expected <= _keys.size()) return;
    size_t size = _keys.empty() ? 64 : _keys.size();
    while (2 * expected > size) size *= 2;
    if (size > _keys.size()) Rehash(size);
  }
  // The value of `key`, made with the empty value on first use.
  V& Get(const void* key) {
    if (2 * (_used + 1) > _keys.size()) Grow();
    const size_t i = Slot(key);
    if (!_keys[i]) {
      _keys[i] = key;
      _values[i] = _empty;
      ++_used;
    }
    return _values[i];
  }
  // True when `key` was not in the table yet (its value is then the empty one).
  bool Insert(const void* key) {
    const size_t before = _used;
    Get(key);
    return _used != before;
  }
  // The value of `key`, null when it has none.
  const V* Find(const void* key) const {
    if (_used == 0) return nullptr;
    const size_t i = Slot(key);
    return _keys[i] ? &_values[i] : nullptr;
  }
  template <class F>
  void ForEach(F&& f) const {
    for (size_t i = 0; i < _keys.size(); ++i)
      if (_keys[i]) f(_keys[i], _values[i]);
  }
  void Clear() {
    _keys.clear();
    _values.clear();
    _used = 0;
  }

 private:
  size_t Slot(const void* key) const {
    const size_t mask = _keys.size() - 1;
    size_t h = reinterpret_cast<uintptr_t>(key);
    h ^= h >> 17;
    h *= static_cast<size_t>(0x9E3779B97F4A7C15ull);
    h ^= h >> 29;
    for (size_t i = h & mask;; i = (i + 1) & mask)
      if (_keys[i] == key || !_keys[i]) return i;
  }
  void Grow() { Rehash(_keys.empty() ? 64 : 2 * _keys.size()); }
  // The entries moved into a table of `size` slots (a power of two), in one
  // allocation however far it grows.
  void Rehash(size_t size) {
    std::vector<const void*> keys(size, nullptr);
    std::vector<V> values(size, _empty);
    keys.swap(_keys);
    values.swap(_values);
    for (size_t k = 0; k < keys.size(); ++k)
      if (keys[k]) {
        const size_t i = Slot(keys[k]);
        _keys[i] = keys[k];
        _values[i] = values[k];
      }
  }

  std::vector<const void*> _keys;
  std::vector<V> _values;
  size_t _used = 0;
  V _empty;
};

#endif
