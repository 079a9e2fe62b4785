// Cell tables in insertion order.
#include "KROCellHashTable.h"

#include "KROGeometry.h"

// The hash is the persistent tag, with 0 for null. Cells with equal tags share a bucket, and
// CompareFunction tells them apart.
unsigned int KROCellHashTable::HashKeyFunction(const KROCell* cell) {
  return cell ? static_cast<unsigned int>(cell->GetPersistentTag()) : 0u;
}

// A total order: null comes first, then the tags, then the addresses. Only the same pointer gives
// 0.
int KROCellHashTable::CompareFunction(const KROCell* a, const KROCell* b) {
  if (a == b) return 0;
  if (!a || !b) return a ? 1 : -1;
  const int32_t ta = a->GetPersistentTag(), tb = b->GetPersistentTag();
  if (ta != tb) return ta < tb ? -1 : 1;
  return a < b ? -1 : 1;  // same tag in two factories: still two cells
}

KROCellHashTable::KROCellHashTable(KROCellHashKeyFunction hash, KROCellCompareFunction compare, int size)
    : _hash(hash ? hash : HashKeyFunction), _compare(compare ? compare : CompareFunction) {
  // At least one bucket, since the hash is taken modulo their number.
  Rehash(size > 0 ? size : 1);
}

KROCellHashTable::KROCellHashTable(int size) : KROCellHashTable(HashKeyFunction, CompareFunction, size) {}

// Room for the whole list without growing: 10 cells give 21 buckets, and Insert grows only above
// 42 cells. A cell listed twice is entered once.
KROCellHashTable::KROCellHashTable(const KROListPtrKROCell& cells)
    : KROCellHashTable(HashKeyFunction, CompareFunction, 2 * cells.Size() + 1) {
  for (int i = 1; i <= cells.Size(); ++i) Insert(cells[i]);
}

KROCellHashTable::KROCellHashTable(const KROCellHashTable& other) = default;
KROCellHashTable& KROCellHashTable::operator=(const KROCellHashTable& other) = default;
KROCellHashTable::~KROCellHashTable() = default;

// Rebuilds the buckets from the slots. They hold slot indices, so the slots and their order stay
// as they are, and emptied slots are left out.
void KROCellHashTable::Rehash(int buckets) {
  _buckets.assign(static_cast<size_t>(buckets), std::vector<int>());
  for (size_t i = 0; i < _slots.size(); ++i)
    if (_slots[i]) _buckets[_hash(_slots[i]) % _buckets.size()].push_back(static_cast<int>(i));
}

int KROCellHashTable::Find(const KROCell* cell) const {
  if (!cell || _buckets.empty()) return -1;
  for (int slot : _buckets[_hash(cell) % _buckets.size()])
    if (_slots[static_cast<size_t>(slot)] && _compare(_slots[static_cast<size_t>(slot)], cell) == 0) return slot;
  return -1;
}

// Returns 1 when the cell was added, 0 when it is null or already there.
int KROCellHashTable::Insert(KROCell* cell) {
  if (!cell || Find(cell) >= 0) return 0;
  _slots.push_back(cell);
  ++_count;
  // Grows beyond two cells per bucket on average: with 1 bucket, the third cell brings 5. Rehash
  // files the new slot too, as it is already in _slots, so only the other branch adds it by hand.
  if (static_cast<size_t>(_count) > 2 * _buckets.size())
    Rehash(static_cast<int>(4 * _buckets.size() + 1));
  else
    _buckets[_hash(cell) % _buckets.size()].push_back(static_cast<int>(_slots.size() - 1));
  return 1;
}

KROCell* KROCellHashTable::Locate(const KROCell* cell) const {
  int slot = Find(cell);
  return slot < 0 ? nullptr : _slots[static_cast<size_t>(slot)];
}

int KROCellHashTable::Remove(const KROCell* cell) {
  int slot = Find(cell);
  if (slot < 0) return 0;
  // The slot is emptied, not erased, so the later indices and the cursor stay right.
  _slots[static_cast<size_t>(slot)] = nullptr;
  --_count;
  // Packs the slots once there are more than 16 and over half are empty: 17 slots with 8 cells
  // left are packed. Otherwise the rehash only takes the dead index out of its bucket.
  if (_slots.size() > 16 && static_cast<size_t>(_count) * 2 < _slots.size()) Compact();
  else
    Rehash(static_cast<int>(_buckets.size()));
  return 1;
}

void KROCellHashTable::Compact() {
  // Keeps the cursor on the same next cell.
  int before = 0;
  // The new cursor is the number of cells before the old one: for A, empty, B, C and cursor 3 it
  // is 2, and C is still next.
  for (int i = 0; i < _cursor && i < static_cast<int>(_slots.size()); ++i) before += _slots[static_cast<size_t>(i)] ? 1 : 0;
  std::vector<KROCell*> kept;
  kept.reserve(static_cast<size_t>(_count));
  for (KROCell* c : _slots)
    if (c) kept.push_back(c);
  _slots.swap(kept);
  _cursor = before;
  Rehash(static_cast<int>(_buckets.size()));
}

void KROCellHashTable::RemoveAll() {
  _slots.clear();
  _count = 0;
  _cursor = 0;
  Rehash(static_cast<int>(_buckets.size()));
}

// Ranks count from 1 over the cells present, and others give null. Without empty slots the rank
// leads straight to the slot, else the cells are counted.
KROCell* KROCellHashTable::Get(int i) const {
  if (i < 1 || i > _count) return nullptr;
  if (_slots.size() == static_cast<size_t>(_count)) return _slots[static_cast<size_t>(i - 1)];
  int seen = 0;
  for (KROCell* c : _slots)
    if (c && ++seen == i) return c;
  return nullptr;
}

// The cursor belongs to the table, so two walks at once would share it. A cell inserted during a
// walk is still reached, as it goes to the end.
KROCell* KROCellHashTable::Next() {
  while (_cursor < static_cast<int>(_slots.size())) {
    KROCell* c = _slots[static_cast<size_t>(_cursor++)];
    if (c) return c;
  }
  return nullptr;
}

// Appends to the list, and leaves what it already holds.
void KROCellHashTable::GetList(KROListPtrKROCell& cells) const {
  for (KROCell* c : _slots)
    if (c) cells.Append(c);
}
