/*
 * Finds the cells that bound a set of cells exactly once, such as the open edges of a group of
 * faces. Both entry points lead to Compute, which goes over the cells twice. The first pass counts
 * the meetings on each boundary cell, in an attribute under this object's own key; the second
 * gathers those met once and removes the attribute.
 */
#include "KROFreeBorderCells.h"

#include <memory>

#include "KROAttributeStore.h"
#include "KROBoundaryIterator.h"
#include "KROCellHashTable.h"
#include "KRODomain.h"

KROFreeBorderCells::KROFreeBorderCells(KRODomain* domain) : _domain(domain), _key(KROGiveUniqueAttributeKey()) {}

KROFreeBorderCells::~KROFreeBorderCells() {
  delete _cells;
  _domain = nullptr;
}

// The list passes to the caller, who must delete it; the destructor then finds null.
KROListPtrKROCell* KROFreeBorderCells::ReleaseBorderCells() {
  KROListPtrKROCell* cells = _cells;
  _cells = nullptr;
  return cells;
}

void KROFreeBorderCells::CountBoundaryOfCell(KROCell* cell, int16_t dim, int& distinct, int& repeated) const {
  if (!cell || cell->GetDimension() != dim) return;
  std::unique_ptr<KROBoundaryIterator> it(cell->CreateBoundaryIterator());
  while (KROCell* b = it->Next()) {
    if (b->GetDimension() != dim - 1) continue;
    int32_t n = 0;
    if (!b->GetAttribute(_key, n)) {
      n = 0;
      ++distinct;
    }
    b->PutAttribute(_key, ++n);
    // Tested for exactly 2, so a cell met three times is subtracted once. Two triangles sharing an
    // edge give 5 distinct, 1 repeated and a count of 4.
    if (n == 2) ++repeated;
  }
}

void KROFreeBorderCells::CollectBoundaryOfCell(KROCell* cell, int16_t dim) {
  if (!cell || cell->GetDimension() != dim) return;
  std::unique_ptr<KROBoundaryIterator> it(cell->CreateBoundaryIterator());
  while (KROCell* b = it->Next()) {
    if (b->GetDimension() != dim - 1) continue;
    int32_t n = 0;
    if (!b->GetAttribute(_key, n)) continue;
    if (n == 1) _cells->Append(b);
    // Removing the count makes later meetings skip the cell and leaves nothing behind for the next
    // computation.
    b->DeleteAttribute(_key);
  }
}

int KROFreeBorderCells::ComputeOnDomain() {
  if (!_domain) return 0;
  const int16_t dim = _domain->GetLowDimension();
  KROListPtrKROCell cells;
  _domain->GetAllCells(cells, dim);
  return Compute(cells, dim);
}

int KROFreeBorderCells::ComputeOnCells(const KROListPtrKROCell& cells) {
  if (cells.Size() == 0 || !cells[1]) return 0;
  return Compute(cells, cells[1]->GetDimension());
}

int KROFreeBorderCells::Compute(const KROListPtrKROCell& cells, int16_t dim) {
  int distinct = 0, repeated = 0;
  for (int i = 1; i <= cells.Size(); ++i) CountBoundaryOfCell(cells[i], dim, distinct, repeated);
  _count = distinct - repeated;
  delete _cells;
  _cells = new KROListPtrKROCell;
  for (int i = 1; i <= cells.Size(); ++i) CollectBoundaryOfCell(cells[i], dim);
  return _count;
}
