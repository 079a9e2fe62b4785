#ifndef KROBoundaryIterator_h
#define KROBoundaryIterator_h
#include <cstdint>

#include "KROKernelExport.h"

class KROCell;
class KRODomain;

// Walks the boundary of a cell: its bounding domains in the cell's order,
// and the cell uses of each domain in domain order (so the edges of each
// loop of a face come one after the other). Owned by its creator.
class KRO_KERNEL_EXPORT KROBoundaryIterator {
 public:
  virtual ~KROBoundaryIterator();
  // A new iterator on the same cell, at the start of its walk.
  virtual KROBoundaryIterator* Duplicate() const = 0;
  virtual KROCell* GetElement() const = 0;
  // Walks another cell from its start.
  virtual void SetElement(KROCell* cell) = 0;
  virtual void Reset() = 0;
  // The next bounding cell, or null at the end. Outputs, when asked: its
  // orientation in its domain, the domain, and 1 when this cell starts a
  // new domain (0 otherwise).
  virtual KROCell* Next(int16_t* orientation = nullptr, KRODomain** domain = nullptr,
                        int16_t* newDomain = nullptr) = 0;

 protected:
  KROBoundaryIterator() = default;
};

#endif
