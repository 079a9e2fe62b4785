// Bodies: ordered body-level domains, creation of cells and domains,
// completion, freeze and removal.
#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "KROBodyChecker.h"
#include "KROBrepInternal.h"
#include "KROCellHashTable.h"
#include "KROMathBox.h"
#include "KROSmartBodyDuplicator.h"

namespace kro_kernel {

KRO_IMPLEMENT_KERNEL_CLASS(BodyImpl, KROBody)

namespace {
KROBody* CreateBodyImpl(FactoryImpl* factory) { return new (factory) BodyImpl(factory); }
// Lets KROGeoFactory::CreateBody make our bodies.
const bool g_bodyCreatorSet = [] {
  SetBodyCreator(&CreateBodyImpl);
  return true;
}();
}  // namespace

BodyImpl::BodyImpl(FactoryImpl* factory) : ObjectImpl<KROBody>(factory, KROTypeBody) { (void)g_bodyCreatorSet; }

void BodyImpl::CheckOpen() const {
  if (Removed()) KRORaiseTopObIn("TopObInRemoved", "the body was removed from its factory");
  if (_frozen) KRORaiseTopObIn("TopObInFrozen", "the body is frozen");
}

// ------------------------------------------------------------------ creation

KRODomain* BodyImpl::CreateDomain(int16_t lowDim, int16_t highDim, int16_t location) {
  CheckOpen();
  DomainCore* d = NewDomain(Factory(), lowDim, highDim, location);
  Created(d->Node());
  return d->Domain();
}

KROCell* BodyImpl::CreateCell(int16_t dim) {
  CheckOpen();
  if (dim < 0 || dim > 3) KRORaiseTopObIn("TopObInDimension", "a cell has a dimension from 0 to 3");
  CellCore* c = NewCell(Factory(), dim);
  Created(c->Node());
  return c->Cell();
}

KROVertex* BodyImpl::CreateVertex() { return static_cast<KROVertex*>(CreateCell(0)); }
KROEdge* BodyImpl::CreateEdge() { return static_cast<KROEdge*>(CreateCell(1)); }
KROFace* BodyImpl::CreateFace() { return static_cast<KROFace*>(CreateCell(2)); }
KROVolume* BodyImpl::CreateVolume() { return static_cast<KROVolume*>(CreateCell(3)); }
KROLump* BodyImpl::CreateLump() { return static_cast<KROLump*>(CreateDomain(3, 3, 3)); }

KROShell* BodyImpl::CreateShell(int16_t location) {
  return static_cast<KROShell*>(CreateDomain(2, 3, location));
}

KROLoop* BodyImpl::CreateLoop(int16_t location) {
  if (location != 1 && location != -1) KRORaiseTopObIn("TopObInDomainKind", "a loop is outer (1) or inner (-1)");
  return static_cast<KROLoop*>(CreateDomain(1, 2, location));
}

KROWire* BodyImpl::CreateWire() { return static_cast<KROWire*>(CreateDomain(1, 3, 3)); }
KROVertexInVolume* BodyImpl::CreateVertexInVolume() {
  return static_cast<KROVertexInVolume*>(CreateDomain(0, 3, 3));
}
KROVertexInFace* BodyImpl::CreateVertexInFace() { return static_cast<KROVertexInFace*>(CreateDomain(0, 2, 1)); }

// ------------------------------------------------------------------ domains

void BodyImpl::AttachDomain(DomainCore* domain) {
  _domains.push_back(domain);
  domain->AddBody(this);
  ObjectNode::Use(domain->Domain());
}

void BodyImpl::DetachDomain(DomainCore* domain) {
  auto it = std::find(_domains.begin(), _domains.end(), domain);
  if (it == _domains.end()) return;
  _domains.erase(it);
  domain->RemoveBody(this);
  ObjectNode::Unuse(domain->Domain());
}

void BodyImpl::AddDomain(KRODomain* domain) {
  CheckOpen();
  DomainCore* d = CheckDomain(Factory(), domain, "the domain");
  if (d->Owner()) KRORaiseTopObIn("TopObInDomainOwner", "the domain bounds a cell");
  if (d->Kind() == KindEdgeVertices || d->Kind() == KindVertexInFace || d->Kind() == KindLoop)
    KRORaiseTopObIn("TopObInDomainKind", "this domain can only bound a cell");
  if (std::find(_domains.begin(), _domains.end(), d) != _domains.end()) return;
  AttachDomain(d);
}

void BodyImpl::RemoveDomain(KRODomain* domain) {
  CheckOpen();
  DomainCore* d = CheckDomain(Factory(), domain, "the domain");
  if (std::find(_domains.begin(), _domains.end(), d) == _domains.end())
    KRORaiseTopObIn("TopObInNotInBody", "the domain is not a domain of the body");
  DetachDomain(d);
}

KRODomain* BodyImpl::GetDomain(int32_t i) const {
  if (i < 1 || i > GetNbDomains()) return nullptr;
  return _domains[static_cast<size_t>(i - 1)]->Domain();
}

// ------------------------------------------------------------------ cells

namespace {

// The cells met while walking a body, by address: open addressing with
// linear probing in a table kept under half full (a walk meets each cell
// once per use, so the table is asked far more than it grows). A slot
// belongs to the walk whose number it carries: a new walk finds the table
// empty without clearing it (the table is cleared only when the numbers
// wrap around).
struct SeenSlot {
  const CellCore* cell = nullptr;
  uint32_t walk = 0;
};

class SeenCells {
 public:
  // The table lives in `slots` and the number of the last walk in `walk`,
  // both kept by the caller from walk to walk.
  SeenCells(std::vector<SeenSlot>& slots, uint32_t& walk) : _slots(slots) {
    if (_slots.size() < 64) _slots.assign(64, SeenSlot());
    if (++walk == 0) {
      _slots.assign(_slots.size(), SeenSlot());
      walk = 1;
    }
    _walk = walk;
  }
  // True when the cell was not met before.
  bool Insert(const CellCore* cell) {
    if (2 * (_count + 1) > _slots.size()) Grow();
    if (!Place(cell)) return false;
    ++_count;
    return true;
  }

 private:
  bool Place(const CellCore* cell) {
    const size_t mask = _slots.size() - 1;
    size_t i = Slot(cell) & mask;
    while (_slots[i].walk == _walk) {
      if (_slots[i].cell == cell) return false;
      i = (i + 1) & mask;
    }
    _slots[i].cell = cell;
    _slots[i].walk = _walk;
    return true;
  }
  static size_t Slot(const CellCore* cell) {
    // The address's high bits mixed down (cells are aligned, their low bits
    // are alike).
    const uint64_t x = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(cell)) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(x >> 32);
  }
  void Grow() {
    std::vector<SeenSlot> old(2 * _slots.size());
    old.swap(_slots);
    for (const SeenSlot& s : old)
      if (s.walk == _walk) Place(s.cell);
  }

  std::vector<SeenSlot>& _slots;
  uint32_t _walk = 0;
  size_t _count = 0;
};

// The lists of one walk, kept by the thread from call to call (their room
// stays): a walk calls nothing that could walk again before it returns.
struct WalkScratch {
  std::vector<const DomainCore*> todo;
  std::vector<std::pair<int32_t, CellCore*>> kept;  // (tag, cell)
  std::vector<SeenSlot> slots;
  uint32_t walk = 0;
};

// The thread's scratch, reached through a call: the caller keeps the
// address, where the compiler would otherwise work out the thread-local
// address anew at every use in the walk's loop.
[[gnu::noinline]] WalkScratch& TheWalkScratch() {
  static thread_local WalkScratch scratch;
  return scratch;
}

}  // namespace

void BodyImpl::CollectCells(std::vector<CellCore*>& cells, int16_t dim, bool sorted) const {
  WalkScratch& scratch = TheWalkScratch();
  std::vector<const DomainCore*>& todo = scratch.todo;
  std::vector<std::pair<int32_t, CellCore*>>& kept = scratch.kept;
  todo.assign(_domains.begin(), _domains.end());
  kept.clear();
  SeenCells seen(scratch.slots, scratch.walk);
  for (size_t k = 0; k < todo.size(); ++k) {
    const DomainCore* d = todo[k];
    for (const CellUse& u : d->Uses()) {
      if (!seen.Insert(u.cell)) continue;
      if (dim < 0 || u.cell->Dim() == dim) kept.emplace_back(u.cell->Tag(), u.cell);
      for (const DomainCore* b : u.cell->Domains()) todo.push_back(b);
    }
  }
  // Only the cells of the asked dimension are put in tag order (the tags
  // of a factory's objects are distinct).
  if (sorted)
    std::sort(kept.begin(), kept.end(),
              [](const std::pair<int32_t, CellCore*>& a, const std::pair<int32_t, CellCore*>& b) {
                return a.first < b.first;
              });
  cells.reserve(cells.size() + kept.size());
  for (const auto& c : kept) cells.push_back(c.second);
}

void BodyImpl::GetAllCells(KROListPtrKROCell& cells, int16_t dim) const {
  std::vector<CellCore*> found;
  CollectCells(found, dim);
  for (CellCore* c : found) cells.Append(c->Cell());
}

KROCellHashTable* BodyImpl::GetAllCells(int16_t dim) const {
  std::vector<CellCore*> found;
  CollectCells(found, dim);
  KROCellHashTable* table = new KROCellHashTable(KROCellHashTable::HashKeyFunction, KROCellHashTable::CompareFunction,
                                                 2 * static_cast<int>(found.size()) + 1);
  for (CellCore* c : found) table->Insert(c->Cell());
  return table;
}

int BodyImpl::HoldsCell(const KROCell* cell) const {
  const CellCore* c = CoreOf(cell);
  return c && BodyHoldsCell(this, c) ? 1 : 0;
}

int BodyImpl::HoldsDomain(const KRODomain* domain) const {
  const DomainCore* d = CoreOf(domain);
  return d && BodyHoldsDomain(this, d) ? 1 : 0;
}

namespace {

// The shells of the body: skins held directly, then the shells of the
// volumes of its lumps, in domain order.
void CollectShells(const std::vector<DomainCore*>& domains, std::vector<const DomainCore*>& shells) {
  for (const DomainCore* d : domains) {
    if (d->Kind() == KindShell) shells.push_back(d);
    if (d->Kind() != KindLump) continue;
    for (const CellUse& u : d->Uses())
      for (const DomainCore* s : u.cell->Domains())
        if (s->Kind() == KindShell) shells.push_back(s);
  }
}

}  // namespace

void BodyImpl::SelectEdgesFromFaces(const KROListPtrKROCell& faces, KROListPtrKROCell& edges) const {
  if (Removed()) KRORaiseTopObIn("TopObInRemoved", "the body was removed from its factory");
  std::vector<const CellCore*> set;
  for (int i = 1; i <= faces.Size(); ++i) {
    const CellCore* c = CoreOf(faces[i]);
    if (!c || c->Removed() || c->Dim() != 2 || c->Factory() != Factory()) return;
    if (std::find(set.begin(), set.end(), c) == set.end()) set.push_back(c);
  }
  if (set.empty()) return;
  std::vector<const DomainCore*> shells;
  CollectShells(_domains, shells);
  const auto holdsAll = [&set](const DomainCore* shell) {
    std::unordered_set<const CellCore*> held;
    for (const CellUse& u : shell->Uses()) held.insert(u.cell);
    return std::all_of(set.begin(), set.end(), [&held](const CellCore* c) { return held.count(c) != 0; });
  };
  if (std::none_of(shells.begin(), shells.end(), holdsAll)) return;
  // Uses of each edge by the loops of the faces, in first-met order.
  std::vector<CellCore*> order;
  std::unordered_map<const CellCore*, int> uses;
  for (const CellCore* face : set)
    for (const DomainCore* loop : face->Domains()) {
      if (loop->Kind() != KindLoop) continue;
      for (const CellUse& u : loop->Uses())
        if (u.cell->Dim() == 1 && uses[u.cell]++ == 0) order.push_back(u.cell);
    }
  for (CellCore* e : order)
    if (uses[e] == 1) edges.Append(e->Cell());
}

// ------------------------------------------------------------------ states


void BodyImpl::Completed(int freeze, const char* name) {
  if (Removed()) KRORaiseTopObIn("TopObInRemoved", "the body was removed from its factory");
  if (name) _name = name;
  const auto open = [](const DomainCore* d) {
    return (d->Kind() == KindLoop || d->Kind() == KindWire) && !d->IsDone();
  };
  std::vector<CellCore*> cells;
  CollectCells(cells, -1, false);
  for (DomainCore* d : _domains)
    if (open(d)) d->Done();
  // The loops and wires are closed in the cells' tag order (the first that
  // fails names its edges): the cells are sorted only when one is open.
  const bool anyOpen = std::any_of(cells.begin(), cells.end(), [&open](const CellCore* c) {
    return std::any_of(c->Domains().begin(), c->Domains().end(), open);
  });
  if (anyOpen)
    std::sort(cells.begin(), cells.end(), [](const CellCore* a, const CellCore* b) { return a->Tag() < b->Tag(); });
  for (CellCore* c : cells) {
    for (DomainCore* d : c->Domains())
      if ((d->Kind() == KindLoop || d->Kind() == KindWire) && !d->IsDone()) d->Done();
    if (c->Dim() == 1) c->SetCompleted();
  }
  _completed = true;
  if (freeze) SetFrozen(true);
}

void BodyImpl::Freeze(KROBodyFreezeMode mode) {
  if (Removed()) KRORaiseTopObIn("TopObInRemoved", "the body was removed from its factory");
  SetFrozen(mode == KROBodyFreezeOn);
}

void BodyImpl::SetFrozen(bool frozen) {
  if (frozen == _frozen) return;
  _frozen = frozen;
  for (DomainCore* d : _domains) d->AddFrozenPaths(frozen ? 1 : -1);
}

void BodyImpl::Check() const {
  if (Removed()) KRORaiseTopObIn("TopObInRemoved", "the body was removed from its factory");
  KROBodyChecker checker(this);
  if (checker.Run() != 0) checker.Raise();
}

void BodyImpl::GetBoundingBox(KROMathBox& box) const {
  box.SetToEmpty();
  for (const DomainCore* d : _domains) {
    KROMathBox b;
    d->GetBoundingBox(b);
    box.AddInside(b);
  }
}

KROSmartBodyDuplicator* BodyImpl::CreateSmartDuplicator(KROBody* source, KROPLXJournalList* journal) {
  if (Removed()) KRORaiseTopObIn("TopObInRemoved", "the body was removed from its factory");
  if (source) CheckBody(nullptr, source, "the source body");
  return new KROSmartBodyDuplicator(source, this, journal);
}

// ------------------------------------------------------------------ removal

void BodyImpl::CollectLinks(std::vector<KROGeometry*>& out) const {
  for (DomainCore* d : _domains) out.push_back(d->Domain());
}

void BodyImpl::DropLinks() {
  while (!_domains.empty()) DetachDomain(_domains.back());
  // What was made through this body and never joined anything goes too.
  FactoryImpl* f = Factory();
  std::vector<int32_t> created;
  created.swap(_created);
  for (auto it = created.rbegin(); it != created.rend(); ++it) {
    KROGeometry* g = f->GetObjectByTag(*it);
    ObjectNode* n = ObjectNode::Of(g);
    if (n && !n->Removed() && n->UseCount() == 0 && n->Mode() != 1) f->Remove(g, 1);
  }
}

}  // namespace kro_kernel

KROBody* KROFirstBodyHoldingCell(const KROCell* cell) {
  const kro_kernel::CellCore* c = cell ? kro_kernel::CoreOf(cell) : nullptr;
  if (!c || c->Removed()) return nullptr;
  std::vector<kro_kernel::BodyImpl*> bodies;
  kro_kernel::CollectBodies(c, bodies);
  kro_kernel::BodyImpl* first = nullptr;
  for (kro_kernel::BodyImpl* b : bodies)
    if (!b->Removed() && (!first || b->Tag() < first->Tag())) first = b;
  return first;
}

void KROBodyPutName(KROBody* body, const char* name) {
  if (!body) KRORaiseTopObIn("TopObInNull", "no body to name");
  kro_kernel::BodyImpl* b = kro_kernel::CoreOf(body);
  if (!b || b->Removed()) KRORaiseTopObIn("TopObInRemoved", "the body was removed from its factory");
  b->PutName(name);
}
