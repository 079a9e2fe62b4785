#ifndef KROZimViewBase_h
#define KROZimViewBase_h
// The common parts of the older topology views: the geometric-object part
// every view answers, the extension behaviour of the views that extend an
// older element's object, the defaults of cells, and domains over fixed
// lists of cell uses.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "KROAttributeStore.h"
#include "KROBaseUnknown.h"
#include "KROCell.h"
#include "KRODomain.h"
#include "KROLateTypes.h"
#include "KROLegacyBridge.h"
#include "KROLegacyExtension.h"
#include "KROMathBox.h"
#include "KROZimTopErrors.h"
#include "KROZimTopGeometry.h"

class KROBody;

namespace kro_zim {

// The older element a view stands for.
class ZimIdentity {
 public:
  virtual ~ZimIdentity() = default;
  int32_t Mnum() const { return _model; }
  int32_t Jele() const { return _element; }

 protected:
  int32_t _model = 0;
  int32_t _element = 0;
};

// The element object kept for the model's views (borrowed), or null when
// the element cannot be bound.
KROImplementationNOVRA* KeptElement(int32_t model, int32_t element);

// The element's view under the interface (borrowed: it lives as long as
// the views of the model are kept), found again without a query once
// asked; null when the element does not answer it.
KROBaseUnknown* KeptView(int32_t model, int32_t element, const KROMetaClass* interface);

// The element's view under I.
template <class I>
I* View(int32_t model, int32_t element) {
  return static_cast<I*>(KeptView(model, element, I::MetaObject()));
}

// The same, raising code when the element does not answer I.
template <class I>
I* ViewOrRaise(int32_t model, int32_t element, int32_t code) {
  I* view = View<I>(model, element);
  if (!view) KROZimRaiseTopologyError(code);
  return view;
}

// The older element behind an object: (model, element), (0, 0) when none.
std::pair<int32_t, int32_t> ElementOf(const KROBaseUnknown* object);

// Makes the element's model current; a missing model or element raises
// 9514.
void Prepare(int32_t model, int32_t element);

// The geometric-object part of every view.
template <class Itf>
class TopGeometry : public Itf, public ZimIdentity {
 public:
  // The factory of the older container holding the element.
  KROGeoFactory* GetFactory() const override { return KROLegacyContainerFactoryOf(_model, _element); }
  int32_t GetPersistentTag() const override { return _element; }
  int IsValid() const override;
  int GetUseCount() const override { return 0; }
  void GetLinks(std::vector<KROGeometry*>&, int = 0) const override {}
  void SetMode(int) override {}
  int GetMode() const override { return 0; }
  void SetDebugColor(int) override {}
  int GetDebugColor() const override { return 0; }
  KROAttributeStore* GetAttributeStore() const override {
    if (!_attributes) _attributes.reset(new KROAttributeStore);
    return _attributes.get();
  }

 protected:
  TopGeometry() = default;

 private:
  mutable std::unique_ptr<KROAttributeStore> _attributes;
};

bool ElementExists(int32_t model, int32_t element);

template <class Itf>
int TopGeometry<Itf>::IsValid() const {
  return ElementExists(_model, _element) ? 1 : 0;
}

// A view that extends an older element's object (a data extension): it
// answers the object as its implementation, so handles on it compare equal
// to handles on the object, and forwards the queries it cannot answer.
template <class Itf>
class Extension : public KROLegacyExtension<TopGeometry<Itf>> {
 protected:
  void Bound(int32_t model, int32_t element) override {
    this->_model = model;
    this->_element = element;
  }
};

// What every older cell answers the same way: no change of any kind (9004),
// the uses found through the boundary and bounded-cells iterators.
template <class Itf>
class Cell : public Extension<Itf> {
 public:
  void SetGeometry(KROGeometry*, int16_t = 1) override { KROZimRaiseTopologyError(KROZimErrNotAnswered); }
  void SetGeometryOrientation(int16_t) override { KROZimRaiseTopologyError(KROZimErrNotAnswered); }
  void AddDomain(KRODomain*) override { KROZimRaiseTopologyError(KROZimErrNotAnswered); }
  void RemoveDomain(KRODomain*) override { KROZimRaiseTopologyError(KROZimErrNotAnswered); }
  KRODomain* GetDomainOfBorderCell(const KROCell* boundingCell) const override {
    for (int32_t i = 1; i <= this->GetNbDomains(); ++i) {
      KRODomain* d = this->GetDomain(i);
      if (d && d->Owns(boundingCell)) return d;
    }
    return nullptr;
  }
  void AddBoundingCell(KROCell*, int16_t, KRODomain*, KROGeometry* = nullptr) override {
    KROZimRaiseTopologyError(KROZimErrNotAnswered);
  }
  int RemoveBoundingCell(KROCell*, KRODomain* = nullptr) override { KROZimRaiseTopologyError(KROZimErrNotAnswered); }
  int32_t GetNbBoundedCells(KROBody* body) const override;
  void GetBnddCells(KROBody* body, KROListPtrKROCell& cells, int16_t dim = -1) const override;
  void GetCommonBorderCells(const KROCell*, KROListPtrKROCell&, int16_t = -1) const override {
    KROZimRaiseTopologyError(KROZimErrNotAnswered);
  }
  // Older cells are neither touched nor modifiable through the views.
  void Touch(KROBody*) override {}
  int IsTouched(KROBody* = nullptr) const override { return 1; }
  void ClearTouch(KROBody* = nullptr) override {}
  int IsModifiable() const override { return 0; }
  void SetInfinite(int) override { KROZimRaiseTopologyError(KROZimErrNotAnswered); }
  int GetInfinite() const override { return 0; }
  void GetBoundingBox(KROMathBox& box) const override;
};

// A domain over a fixed list of cell uses (the cells borrowed from the
// views of their model), made by a view that owns it. Its implementation
// is the object given (the older element it stands for), or itself.
template <class Itf>
class Domain : public TopGeometry<Itf> {
 public:
  Domain(int16_t low, int16_t high, int16_t location, KROCell* owner, std::vector<KROCell*> cells,
         std::vector<int16_t> orientations, KROBaseUnknown* impl = nullptr, int32_t model = 0, int32_t element = 0)
      : _low(low),
        _high(high),
        _location(location),
        _owner(owner),
        _cells(std::move(cells)),
        _orientations(std::move(orientations)),
        _impl(impl) {
    this->_model = model;
    this->_element = element;
    // The cells are held while the domain lives (a cell that stands for
    // the domain's own element, as a lump's volume, is not: it owns the
    // domain).
    for (KROCell* cell : _cells)
      if (cell && !(_impl && cell->GetImpl(0) == _impl)) {
        cell->AddRef();
        _held.push_back(cell);
      }
  }
  ~Domain() override {
    for (KROCell* cell : _held) cell->Release();
  }
  Domain(const Domain&) = delete;
  Domain& operator=(const Domain&) = delete;
  KROBaseUnknown* GetImpl(int = 0) override { return _impl ? _impl : this; }
  HRESULT QueryInterface(const KROGUID& iid, void** out) override {
    const HRESULT hr = KROBaseUnknown::QueryInterface(iid, out);
    if (hr >= 0 || !_impl) return hr;
    return _impl->QueryInterface(iid, out);
  }
  using KROBaseUnknown::QueryInterface;
  // The maker owns one reference; every further one (a caller's) keeps
  // the element object the domain stands for alive with it.
  unsigned long AddRef() override {
    const unsigned long n = KROBaseUnknown::AddRef();
    if (n == 2 && _impl) _impl->AddRef();
    return n;
  }
  unsigned long Release() override {
    KROBaseUnknown* impl = _impl;
    const unsigned long n = KROBaseUnknown::Release();
    if (n == 1 && impl) impl->Release();
    return n;
  }

  int16_t GetLowDimension() const override { return _low; }
  int16_t GetHighDimension() const override { return _high; }
  int16_t GetLocation() const override { return _location; }
  void SetLocation(int16_t) override { KROZimRaiseTopologyError(KROZimErrNotAnswered); }
  KROCell* GetOwningCell() const override { return _owner; }
  int IsClosed() const override { return 1; }
  int32_t GetNbCellUses() const override { return static_cast<int32_t>(_cells.size()); }
  KROCell* GetCell(int32_t i, int16_t* orientation = nullptr) const override {
    if (i < 1 || i > GetNbCellUses()) KROZimRaiseTopologyError(KROZimErrCellIndex);
    if (orientation) *orientation = _orientations[static_cast<size_t>(i - 1)];
    return _cells[static_cast<size_t>(i - 1)];
  }
  int Owns(const KROCell* cell, int16_t* orientation = nullptr) const override;
  int32_t GetCellRank(const KROCell* cell, int16_t* orientation = nullptr) const override;
  void AddCell(KROCell*, int16_t = 1) override { KROZimRaiseTopologyError(KROZimErrNotAnswered); }
  void InsertAt(int32_t, KROCell*, int16_t = 1) override { KROZimRaiseTopologyError(KROZimErrNotAnswered); }
  int RemoveCell(KROCell*) override { KROZimRaiseTopologyError(KROZimErrNotAnswered); }
  void Invert() override { KROZimRaiseTopologyError(KROZimErrNotAnswered); }
  void Done() override {}
  int IsDone() const override { return 1; }
  void GetAllCells(KROListPtrKROCell& cells, int16_t dim = -1) const override;
  int32_t GetNbBodies() const override { return 0; }
  KROBody* GetBody(int32_t) const override { return nullptr; }
  int IsModifiable() const override { return 0; }
  void GetBoundingBox(KROMathBox&) const override {}

 protected:
  int16_t _low, _high, _location;
  KROCell* _owner;
  std::vector<KROCell*> _cells;
  std::vector<int16_t> _orientations;
  KROBaseUnknown* _impl;  // not counted: the impl owns the domain

 private:
  std::vector<KROCell*> _held;  // counted
};

// The same older element (or the same object).
bool SameCell(const KROCell* a, const KROCell* b);

// The uses of the cell: found by address first (one view per element and
// interface), else by the older element.
template <class Itf>
int Domain<Itf>::Owns(const KROCell* cell, int16_t* orientation) const {
  const bool byAddress = std::find(_cells.begin(), _cells.end(), cell) != _cells.end();
  int found = 0;
  int16_t side = 0;
  for (size_t i = 0; i < _cells.size(); ++i)
    if (byAddress ? _cells[i] == cell : SameCell(_cells[i], cell)) {
      side = found ? (side == _orientations[i] ? side : int16_t(2)) : _orientations[i];
      found = 1;
    }
  if (orientation) *orientation = found ? side : int16_t(2);
  return found;
}

template <class Itf>
int32_t Domain<Itf>::GetCellRank(const KROCell* cell, int16_t* orientation) const {
  const bool byAddress = std::find(_cells.begin(), _cells.end(), cell) != _cells.end();
  for (size_t i = 0; i < _cells.size(); ++i)
    if (byAddress ? _cells[i] == cell : SameCell(_cells[i], cell)) {
      if (orientation) *orientation = _orientations[i];
      return static_cast<int32_t>(i + 1);
    }
  return 0;
}

void AppendReached(const std::vector<KROCell*>& cells, KROListPtrKROCell& out, int16_t dim);

template <class Itf>
void Domain<Itf>::GetAllCells(KROListPtrKROCell& cells, int16_t dim) const {
  AppendReached(_cells, cells, dim);
}

void BoundedCells(const KROCell* cell, KROBody* body, KROListPtrKROCell& cells, int16_t dim);

template <class Itf>
int32_t Cell<Itf>::GetNbBoundedCells(KROBody* body) const {
  KROListPtrKROCell cells;
  BoundedCells(this, body, cells, -1);
  return cells.Size();
}

template <class Itf>
void Cell<Itf>::GetBnddCells(KROBody* body, KROListPtrKROCell& cells, int16_t dim) const {
  BoundedCells(this, body, cells, dim);
}

void ElementBox(int32_t model, int32_t element, KROMathBox& box);

template <class Itf>
void Cell<Itf>::GetBoundingBox(KROMathBox& box) const {
  ElementBox(this->_model, this->_element, box);
}

}  // namespace kro_zim

#endif
