#ifndef KROFreeBorderCells_h
#define KROFreeBorderCells_h
// The free border of a set of cells of one dimension: the cells of the next
// lower dimension that bound exactly one cell of the set (the free edges of
// a skin, the free ends of a chain of edges). Counts by marking the
// bounding cells with an integer attribute under a key of its own; no mark
// is left once a computation is over.
#include <cstdint>

#include "KROBrepOpsExport.h"
#include "KROCell.h"

class KRODomain;

class KRO_BREPOPS_EXPORT KROFreeBorderCells {
 public:
  explicit KROFreeBorderCells(KRODomain* domain = nullptr);
  ~KROFreeBorderCells();
  KROFreeBorderCells(const KROFreeBorderCells&) = delete;
  KROFreeBorderCells& operator=(const KROFreeBorderCells&) = delete;

  // Over every cell of the domain of the domain's dimension; answers the
  // number of border cells.
  int ComputeOnDomain();
  // Over the cells of the list that have the first cell's dimension; an
  // empty list answers 0 and makes no list.
  int ComputeOnCells(const KROListPtrKROCell& cells);
  int GetNumberOfBorderCells() const { return _count; }
  // The border cells in the order met (null before a computation); the
  // caller takes the list and deletes it.
  KROListPtrKROCell* ReleaseBorderCells();

 private:
  int Compute(const KROListPtrKROCell& cells, int16_t dim);
  void CountBoundaryOfCell(KROCell* cell, int16_t dim, int& distinct, int& repeated) const;
  void CollectBoundaryOfCell(KROCell* cell, int16_t dim);

  KRODomain* _domain;
  int _count = 0;
  KROListPtrKROCell* _cells = nullptr;
  int32_t _key;
};

#endif
