#ifndef KROZimIterators_h
#define KROZimIterators_h
// The iterators older cells hand out for their boundary and for the cells
// they bound in a body: both walk a fixed list of domains cell by cell, the
// cells of each domain in its order (GetCell 1, 2, ...).
//
// Each iterator holds one reference of each of its domains, of its element
// and of its body for its life; the cells and domains it answers are the
// domains' own, uncounted, as the platform iterators answer theirs. The
// walk ends at the first domain without cells (the domains after it are
// not walked) and then keeps answering null until Reset.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "KROBoundaryIterator.h"
#include "KROBoundedCellsIterator.h"
#include "KROLegacyTopoViewExport.h"

class KROBody;
class KROCell;
class KRODomain;

class KRO_LEGACYTOPOVIEW_EXPORT KROZimBoundaryIterator : public KROBoundaryIterator {
 public:
  KROZimBoundaryIterator() = default;
  // Walks domains, the boundary of element (each given a reference).
  KROZimBoundaryIterator(const std::vector<KRODomain*>& domains, KROCell* element);
  ~KROZimBoundaryIterator() override;
  KROZimBoundaryIterator(const KROZimBoundaryIterator&) = delete;
  KROZimBoundaryIterator& operator=(const KROZimBoundaryIterator&) = delete;

  // A new iterator over the same domains, at the start of its walk.
  KROBoundaryIterator* Duplicate() const override;
  KROCell* GetElement() const override { return _element; }
  // Walks the boundary the cell's own iterator walks; a cell whose
  // boundary iterator is not an older one raises 9004, changing nothing.
  void SetElement(KROCell* cell) override;
  void Reset() override;
  // The next cell; orientation: its matter side in the element; domain:
  // the domain walked; newDomain: 1 when this call moved to a new domain.
  KROCell* Next(int16_t* orientation = nullptr, KRODomain** domain = nullptr, int16_t* newDomain = nullptr) override;

  int32_t GetNbrOfDomain() const { return static_cast<int32_t>(_domains.size()); }
  // Domain i, from 0, below the domain count.
  KRODomain* GetDomain(int32_t i) const { return _domains[static_cast<std::size_t>(i)]; }
  // Walks what other walks, from its start.
  void ResetData(const KROZimBoundaryIterator& other);

 private:
  std::vector<KRODomain*> _domains;
  KROCell* _element = nullptr;
  std::size_t _domain = 0;
  int32_t _returned = 0;
};

class KRO_LEGACYTOPOVIEW_EXPORT KROZimBoundedCellsIterator : public KROBoundedCellsIterator {
 public:
  KROZimBoundedCellsIterator() = default;
  // Walks domains, whose cells element bounds in body (each given a
  // reference; the body may be null).
  KROZimBoundedCellsIterator(const std::vector<KRODomain*>& domains, KROCell* element, KROBody* body);
  ~KROZimBoundedCellsIterator() override;
  KROZimBoundedCellsIterator(const KROZimBoundedCellsIterator&) = delete;
  KROZimBoundedCellsIterator& operator=(const KROZimBoundedCellsIterator&) = delete;

  // Walks what the cell's own iterator for the body walks; a cell whose
  // iterator is not an older one raises 9004, changing nothing.
  void SetElement(KROCell* cell, KROBody* body) override;
  void Reset() override;
  // The next cell; orientation: the element's matter side in it (0 when
  // the element bounds it twice); domain:
  // the domain walked.
  KROCell* Next(int16_t* orientation = nullptr, KRODomain** domain = nullptr) override;
  // A new iterator over the same domains, at the start of its walk.
  KROBoundedCellsIterator* Duplicate() const override;
  KROBody* GetBody() const override { return _body; }
  KROCell* GetElement() const override { return _element; }

  int32_t GetNbrOfDomain() const { return static_cast<int32_t>(_domains.size()); }
  KRODomain* GetDomain(int32_t i) const { return _domains[static_cast<std::size_t>(i)]; }
  void ResetData(const KROZimBoundedCellsIterator& other);

 private:
  std::vector<KRODomain*> _domains;
  KROCell* _element = nullptr;
  KROBody* _body = nullptr;
  std::size_t _domain = 0;
  int32_t _returned = 0;
};

#endif
