// The cell map of the parting element.
#include "KROMapParting.h"

#include <cstddef>
#include <cstdint>

// Maps cells to a data pointer through a chained hash table whose entries also keep an index,
// counted from 0 in order of insertion. _entries holds the records, _heads the first entry index
// of each bucket, and next links the entries of one bucket, with -1 ending a chain. Both arrays
// have _count slots, so Insert grows the table through ReAllocate once _size reaches _count. The
// bucket of a cell depends on _count, so a change of size means rebuilding the chains.
KROMapParting::KROMapParting(long size) { Allocate(size < kInline ? kInline : UpToNiceModulo(size)); }

KROMapParting::~KROMapParting() = default;

// Raises n until none of the listed primes below it divides it, starting over after each step: 20
// goes through 21 and 22 to 23.
long KROMapParting::UpToNiceModulo(long n) {
  static const long primes[] = {2, 3, 5, 7, 11, 13, 17, 19};
  for (bool again = true; again;) {
    again = false;
    for (long p : primes)
      if (p < n && n % p == 0) {
        ++n;
        again = true;
        break;
      }
  }
  return n;
}

void KROMapParting::Allocate(long count) {
  _count = count;
  if (count == kInline) {
    _entries = _inlineEntries;
    _heads = _inlineHeads;
  } else {
    _entriesBlock.assign(static_cast<size_t>(count), Entry{nullptr, nullptr, -1});
    _headsBlock.assign(static_cast<size_t>(count), -1);
    _entries = _entriesBlock.data();
    _heads = _headsBlock.data();
  }
  for (long i = 0; i < count; ++i) _heads[i] = -1;
  _size = 0;
}

long KROMapParting::Bucket(const KROCell* cell) const {
  return static_cast<long>((reinterpret_cast<std::uintptr_t>(cell) / 4) % static_cast<std::uintptr_t>(_count));
}

void KROMapParting::ReAllocate() {
  std::vector<Entry> old(_entries, _entries + _size);
  std::vector<Entry> keepBlock;
  keepBlock.swap(_entriesBlock);  // the old block stays alive while copying
  std::vector<long> keepHeads;
  keepHeads.swap(_headsBlock);
  Allocate(UpToNiceModulo(2 * _count));
  // Inserting in index order gives each entry its former index back while chaining it for the new
  // _count.
  for (const Entry& e : old) Insert(e.cell, e.data);
}

void KROMapParting::Insert(KROCell* cell, void* data) {
  if (Locate(cell) >= 0) return;
  if (_size >= _count) ReAllocate();
  const long i = _size++;
  _entries[i] = Entry{cell, data, -1};
  const long b = Bucket(cell);
  if (_heads[b] < 0) {
    _heads[b] = i;
    return;
  }
  long k = _heads[b];
  while (_entries[k].next >= 0) k = _entries[k].next;
  _entries[k].next = i;
}

long KROMapParting::Locate(const KROCell* cell, void** data) const {
  for (long k = _heads[Bucket(cell)]; k >= 0; k = _entries[k].next)
    if (_entries[k].cell == cell) {
      if (data) *data = _entries[k].data;
      return k;
    }
  return -1;
}

void* KROMapParting::LocateCell(const KROCell* cell) const {
  void* data = nullptr;
  // Null means either a miss or an entry stored with null data.
  return Locate(cell, &data) >= 0 ? data : nullptr;
}

KROCell* KROMapParting::GetCell(long i) const { return i >= 0 && i < _size ? _entries[i].cell : nullptr; }

void* KROMapParting::GetPtr(long i) const { return i >= 0 && i < _size ? _entries[i].data : nullptr; }

void KROMapParting::SetCell(long i, KROCell* cell) {
  if (i < 0 || i >= _size) return;
  // Out of the old cell's chain, into the new one's, at the chain's end.
  const long old = Bucket(_entries[i].cell);
  if (_heads[old] == i) {
    _heads[old] = _entries[i].next;
  } else {
    for (long k = _heads[old]; k >= 0; k = _entries[k].next)
      if (_entries[k].next == i) {
        _entries[k].next = _entries[i].next;
        break;
      }
  }
  _entries[i].cell = cell;
  // A stale next would drag the rest of the old chain into the new one.
  _entries[i].next = -1;
  const long b = Bucket(cell);
  if (_heads[b] < 0) {
    _heads[b] = i;
    return;
  }
  long k = _heads[b];
  while (_entries[k].next >= 0) k = _entries[k].next;
  _entries[k].next = i;
}
