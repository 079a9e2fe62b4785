#ifndef KROMapParting_h
#define KROMapParting_h
// A small hash map from cells to untyped records (never freed by the map),
// for the parting element's faces and cutting edges. Entries keep their
// insertion order: an entry's index (from 0) is its rank of insertion, and
// growing keeps it. Up to 24 buckets and entries live in the object.
#include <cstdint>
#include <vector>

#include "KROBrepOpsExport.h"

class KROCell;

class KRO_BREPOPS_EXPORT KROMapParting {
 public:
  // Below 24: 24 buckets in the object; otherwise UpToNiceModulo(size).
  explicit KROMapParting(long size = 10);
  KROMapParting(const KROMapParting&) = delete;
  KROMapParting& operator=(const KROMapParting&) = delete;
  ~KROMapParting();

  // Adds the pair; a cell already present keeps its first data.
  void Insert(KROCell* cell, void* data);
  void* LocateCell(const KROCell* cell) const;
  // The entry's index, with its data when asked; -1 when absent.
  long Locate(const KROCell* cell, void** data = nullptr) const;
  KROCell* GetCell(long i) const;
  void* GetPtr(long i) const;
  // Entry i is filed under the new cell (index and data kept).
  void SetCell(long i, KROCell* cell);
  long Size() const { return _size; }
  // The number of buckets (and of entries the table holds).
  long GetCount() const { return _count; }

  // The first n' >= n that none of the primes 2 to 19 below it divides.
  static long UpToNiceModulo(long n);

 private:
  struct Entry {
    KROCell* cell;
    void* data;
    long next;  // index of the next entry of its chain, -1 at the end
  };
  static constexpr long kInline = 24;
  long Bucket(const KROCell* cell) const;
  void Allocate(long count);
  void ReAllocate();

  Entry _inlineEntries[kInline];
  long _inlineHeads[kInline];
  std::vector<Entry> _entriesBlock;
  std::vector<long> _headsBlock;
  Entry* _entries = nullptr;
  long* _heads = nullptr;
  long _count = 0;
  long _size = 0;
};

#endif
