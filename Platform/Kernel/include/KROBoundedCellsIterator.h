#ifndef KROBoundedCellsIterator_h
#define KROBoundedCellsIterator_h
#include <cstdint>

#include "KROKernelExport.h"

class KROBody;
class KROCell;
class KRODomain;

// Walks the cells that a cell bounds in a body (in every body when none is
// given), in the order the bounding relations were made. Each bounded cell
// comes once; one bounded twice by the cell (an edge whose two ends are the
// vertex, a seam edge used twice in one loop) comes with orientation 0.
// Owned by its creator.
class KRO_KERNEL_EXPORT KROBoundedCellsIterator {
 public:
  virtual ~KROBoundedCellsIterator();
  virtual void SetElement(KROCell* cell, KROBody* body) = 0;
  virtual void Reset() = 0;
  // The next bounded cell or null. Outputs, when asked: the side of the
  // element in it (0 for a double use) and the bounding domain holding the
  // element (the loop, for a face).
  virtual KROCell* Next(int16_t* orientation = nullptr, KRODomain** domain = nullptr) = 0;
  virtual KROBoundedCellsIterator* Duplicate() const = 0;
  virtual KROBody* GetBody() const = 0;
  virtual KROCell* GetElement() const = 0;

 protected:
  KROBoundedCellsIterator() = default;
};

#endif
