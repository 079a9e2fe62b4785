// Boundary and bounded-cells iterators of the older cells.
#include "KROZimIterators.h"

#include <memory>

#include "KROBody.h"
#include "KROCell.h"
#include "KRODomain.h"
#include "KROZimTopErrors.h"
#include "KROZimTopGeometry.h"

namespace {

// Takes a reference and hands the same pointer back, so it can be used directly in an initialiser.
// Null passes through.
template <class T>
T* Held(T* p) {
  if (p) p->AddRef();
  return p;
}

// Gives one reference back and clears the caller's pointer, so a second call on it does nothing.
template <class T>
void Drop(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

// Every pointer in the returned list carries its own reference, which DropAll must give back.
std::vector<KRODomain*> HeldAll(const std::vector<KRODomain*>& domains) {
  std::vector<KRODomain*> held;
  held.reserve(domains.size());
  for (KRODomain* d : domains) held.push_back(Held(d));
  return held;
}

void DropAll(std::vector<KRODomain*>& domains) {
  for (KRODomain*& d : domains) Drop(d);
  domains.clear();
}

// One step of the walk over domains (position: domain, cells returned from
// it). Null at the end, which stays the end: a domain without cells ends
// the walk.
KROCell* Step(const std::vector<KRODomain*>& domains, size_t& domain, int32_t& returned, bool& moved) {
  // The count returned is raised before the cell is fetched, so GetCell is asked for ranks from 1.
  // Domains with 2 and 1 cells give ranks 1 and 2 of the first, then rank 1 of the second with
  // moved set, then null.
  moved = false;
  if (domain >= domains.size()) return nullptr;
  if (returned >= domains[domain]->GetNbCellUses()) {
    ++domain;
    returned = 0;
    moved = true;
    if (domain >= domains.size()) return nullptr;
    if (returned >= domains[domain]->GetNbCellUses()) {
      // Puts the position past the last domain, so later calls stop at the first test until Reset.
      domain = domains.size();
      return nullptr;
    }
  }
  ++returned;
  return domains[domain]->GetCell(returned);
}

}  // namespace

// ------------------------------------------------------------------ boundary

KROZimBoundaryIterator::KROZimBoundaryIterator(const std::vector<KRODomain*>& domains, KROCell* element)
    : _domains(HeldAll(domains)), _element(Held(element)) {}

KROZimBoundaryIterator::~KROZimBoundaryIterator() {
  DropAll(_domains);
  Drop(_element);
}

// The new iterator takes its own references to the same domains and element. The position of this
// one is not passed on.
KROBoundaryIterator* KROZimBoundaryIterator::Duplicate() const {
  return new KROZimBoundaryIterator(_domains, _element);
}

// The cell builds a fresh iterator and its data is taken over, which saves repeating here how the
// domains are found. The temporary one is deleted on return, so ResetData has to take references
// of its own. A null cell, or an iterator of another class, raises before this one is changed.
void KROZimBoundaryIterator::SetElement(KROCell* cell) {
  std::unique_ptr<KROBoundaryIterator> other(cell ? cell->CreateBoundaryIterator() : nullptr);
  auto* older = dynamic_cast<KROZimBoundaryIterator*>(other.get());
  if (!older) KROZimRaiseTopologyError(KROZimErrNotAnswered);
  ResetData(*older);
}

void KROZimBoundaryIterator::Reset() {
  _domain = 0;
  _returned = 0;
}

// Each output pointer may be null, and none is written at the end of the walk. The new domain flag
// is 0 for a cell in the same domain as the one before and 1 for the first cell after a change of
// domain.
KROCell* KROZimBoundaryIterator::Next(int16_t* orientation, KRODomain** domain, int16_t* newDomain) {
  bool moved = false;
  KROCell* cell = Step(_domains, _domain, _returned, moved);
  if (!cell) return nullptr;
  if (orientation) *orientation = _element ? cell->GetMatterSide(_element) : 0;
  if (domain) *domain = _domains[_domain];
  if (newDomain) *newDomain = moved ? 1 : 0;
  return cell;
}

void KROZimBoundaryIterator::ResetData(const KROZimBoundaryIterator& other) {
  if (&other == this) {
    Reset();
    return;
  }
  // The new references are taken before the old ones are dropped. Both iterators may share an
  // object whose last reference would otherwise go in between.
  KROCell* element = Held(other._element);
  std::vector<KRODomain*> domains = HeldAll(other._domains);
  Drop(_element);
  DropAll(_domains);
  _element = element;
  _domains = std::move(domains);
  Reset();
}

// ------------------------------------------------------------------ bounded cells

KROZimBoundedCellsIterator::KROZimBoundedCellsIterator(const std::vector<KRODomain*>& domains, KROCell* element,
                                                       KROBody* body)
    : _domains(HeldAll(domains)), _element(Held(element)), _body(Held(body)) {}

// Gives back the references taken by the constructor or by the latest ResetData.
KROZimBoundedCellsIterator::~KROZimBoundedCellsIterator() {
  DropAll(_domains);
  Drop(_element);
  Drop(_body);
}

KROBoundedCellsIterator* KROZimBoundedCellsIterator::Duplicate() const {
  return new KROZimBoundedCellsIterator(_domains, _element, _body);
}

// Works as the boundary iterator's SetElement does, with the body handed on to the cell to limit
// or guide its choice of domains as that cell decides.
void KROZimBoundedCellsIterator::SetElement(KROCell* cell, KROBody* body) {
  std::unique_ptr<KROBoundedCellsIterator> other(cell ? cell->CreateBoundedCellsIterator(body) : nullptr);
  auto* older = dynamic_cast<KROZimBoundedCellsIterator*>(other.get());
  if (!older) KROZimRaiseTopologyError(KROZimErrNotAnswered);
  ResetData(*older);
}

void KROZimBoundedCellsIterator::Reset() {
  _domain = 0;
  _returned = 0;
}

KROCell* KROZimBoundedCellsIterator::Next(int16_t* orientation, KRODomain** domain) {
  bool moved = false;
  KROCell* cell = Step(_domains, _domain, _returned, moved);
  if (!cell) return nullptr;
  // A cell the element bounds twice (a seam in one loop, both ends of a
  // closed edge) comes with 0.
  if (orientation) {
    // The question is put the other way round from the boundary iterator: here the element is the
    // boundary, so it is asked for its side relative to the returned cell. A side of 2 is turned
    // into 0, while other values pass unchanged.
    const int16_t side = _element ? _element->GetMatterSide(cell) : 0;
    *orientation = side == 2 ? int16_t(0) : side;
  }
  if (domain) *domain = _domains[_domain];
  return cell;
}

void KROZimBoundedCellsIterator::ResetData(const KROZimBoundedCellsIterator& other) {
  if (&other == this) {
    Reset();
    return;
  }
  // Element, body and domains are all taken before any old reference is dropped, since the two
  // iterators may share them.
  KROCell* element = Held(other._element);
  KROBody* body = Held(other._body);
  std::vector<KRODomain*> domains = HeldAll(other._domains);
  Drop(_element);
  Drop(_body);
  DropAll(_domains);
  _element = element;
  _body = body;
  _domains = std::move(domains);
  Reset();
}
