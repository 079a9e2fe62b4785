#ifndef KROCellHashTable_h
#define KROCellHashTable_h
#include <vector>

#include "KROCell.h"
#include "KROKernelExport.h"

typedef unsigned int (*KROCellHashKeyFunction)(const KROCell* cell);
// 0 when the two cells are the same.
typedef int (*KROCellCompareFunction)(const KROCell* a, const KROCell* b);

// A set of cells that keeps the order of insertion: iteration, Get(i) and
// the lists it fills follow it, whatever the hash function. Holds pointers
// only.
class KRO_KERNEL_EXPORT KROCellHashTable {
 public:
  // The kernel's functions: the key is the cell's tag; two cells compare
  // equal when they are the same cell.
  static unsigned int HashKeyFunction(const KROCell* cell);
  static int CompareFunction(const KROCell* a, const KROCell* b);

  KROCellHashTable(KROCellHashKeyFunction hash = HashKeyFunction, KROCellCompareFunction compare = CompareFunction,
                   int size = 10);
  explicit KROCellHashTable(int size);
  // From a list, sized 2n + 1, each cell once.
  explicit KROCellHashTable(const KROListPtrKROCell& cells);
  KROCellHashTable(const KROCellHashTable& other);
  KROCellHashTable& operator=(const KROCellHashTable& other);
  ~KROCellHashTable();

  // 1 when inserted, 0 when an equal cell is already there (or null).
  int Insert(KROCell* cell);
  // The stored cell equal to cell, or null.
  KROCell* Locate(const KROCell* cell) const;
  // 1 when removed.
  int Remove(const KROCell* cell);
  void RemoveAll();
  int Size() const { return _count; }
  // Cell i in insertion order (1..Size()); null outside.
  KROCell* Get(int i) const;
  // Cursor over the cells in insertion order.
  void Reset() { _cursor = 0; }
  KROCell* Next();
  void GetList(KROListPtrKROCell& cells) const;

 private:
  void Rehash(int buckets);
  void Compact();
  int Find(const KROCell* cell) const;  // slot index or -1

  KROCellHashKeyFunction _hash;
  KROCellCompareFunction _compare;
  std::vector<KROCell*> _slots;             // insertion order; null once removed
  std::vector<std::vector<int>> _buckets;   // slot indices
  int _count = 0;
  int _cursor = 0;  // next slot to read
};

#endif
