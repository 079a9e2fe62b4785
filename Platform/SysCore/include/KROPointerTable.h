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
    if (2 * expected <= _slots.size()) return;
    size_t size = _slots.empty() ? kFirstSize : _slots.size();
    while (2 * expected > size) size *= 2;
    if (size > _slots.size()) Rehash(size);
  }
  // The value of `key`, made with the empty value on first use.
  V& Get(const void* key) {
    if (2 * (_used + 1) > _slots.size()) Grow();
    Entry& e = _slots[Slot(key)];
    if (!e.key) {
      e.key = key;
      e.value = _empty;
      ++_used;
    }
    return e.value;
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
    const Entry& e = _slots[Slot(key)];
    return e.key ? &e.value : nullptr;
  }
  template <class F>
  void ForEach(F&& f) const {
    for (const Entry& e : _slots)
      if (e.key) f(e.key, e.value);
  }
  void Clear() {
    _slots.clear();
    _used = 0;
  }

 private:
  // A key beside its value: a look-up reads one place. A slot whose key is
  // null is empty (its value is never read).
  struct Entry {
    const void* key;
    V value;
  };
  static constexpr size_t kFirstSize = 64;

  size_t Slot(const void* key) const {
    const size_t mask = _slots.size() - 1;
    size_t h = reinterpret_cast<uintptr_t>(key);
    h ^= h >> 17;
    h *= static_cast<size_t>(0x9E3779B97F4A7C15ull);
    h ^= h >> 29;
    for (size_t i = h & mask;; i = (i + 1) & mask)
      if (_slots[i].key == key || !_slots[i].key) return i;
  }
  void Grow() { Rehash(_slots.empty() ? kFirstSize : 2 * _slots.size()); }
  // The entries moved into a table of `size` slots (a power of two), in one
  // allocation however far it grows.
  void Rehash(size_t size) {
    std::vector<Entry> slots(size, Entry{nullptr, _empty});
    slots.swap(_slots);
    for (const Entry& e : slots)
      if (e.key) _slots[Slot(e.key)] = e;
  }

  std::vector<Entry> _slots;
  size_t _used = 0;
  V _empty;
};

#endif
