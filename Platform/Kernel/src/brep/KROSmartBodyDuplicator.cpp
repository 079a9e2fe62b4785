// Duplication of bodies with images, and the copy-on-write replacement of a
// face in a shell.
#include "KROSmartBodyDuplicator.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>

#include "KROBrepInternal.h"
#include "KROCheckArguments.h"
#include "KROCloneManager.h"
#include "KROGeoFactory.h"
#include "KROKernelErrors.h"
#include "KROMathTransformation.h"
#include "KROPLXAttribute.h"
#include "KROPLXJournalList.h"
#include "KROPointerTable.h"

using kro_kernel::BodyImpl;
using kro_kernel::CellCore;
using kro_kernel::CellUse;
using kro_kernel::DomainCore;
using kro_kernel::FactoryImpl;
using kro_kernel::ObjectNode;

namespace {

struct Followers {
  std::mutex mutex;
  std::vector<KRODuplicationFollower> list;
};

Followers& TheFollowers() {
  static Followers followers;
  return followers;
}

void Notify(const KRODuplicationEvent& event) {
  std::vector<KRODuplicationFollower> list;
  {
    Followers& f = TheFollowers();
    std::lock_guard<std::mutex> lock(f.mutex);
    list = f.list;
  }
  for (KRODuplicationFollower follower : list) follower(event);
}

}  // namespace

void KROAddDuplicationFollower(KRODuplicationFollower follower) {
  if (!follower) return;
  Followers& f = TheFollowers();
  std::lock_guard<std::mutex> lock(f.mutex);
  if (std::find(f.list.begin(), f.list.end(), follower) == f.list.end()) f.list.push_back(follower);
}

void KRORemoveDuplicationFollower(KRODuplicationFollower follower) {
  Followers& f = TheFollowers();
  std::lock_guard<std::mutex> lock(f.mutex);
  f.list.erase(std::remove(f.list.begin(), f.list.end(), follower), f.list.end());
}

struct KROSmartBodyDuplicator::Data {
  std::vector<BodyImpl*> sources;
  BodyImpl* target = nullptr;
  KROPLXJournalList* journal = nullptr;
  int full = 0;
  bool moved = false;  // copies of geometry moved by t
  KROMathTransformation t;
  KROCloneManager* clones = nullptr;
  // Looked up once per use of a cell or domain, never walked in order: flat
  // tables, with no allocation per entry nor anything to free entry by entry
  // when the duplicator goes.
  // Typed images, one table per kind: a cell met again (an edge at each of
  // its uses, a vertex at each of its edges) is answered without a cast.
  KROPointerTable<CellCore*> cells;      // source cell's node -> image
  KROPointerTable<DomainCore*> domains;  // source domain's node -> image
  KROPointerTable<CellCore*> byTag;      // source cell tag (TagKey) -> image
  std::vector<std::pair<CellCore*, CellCore*>> copied;

  // A cell's tag (1 and up) as a key of a table of addresses.
  static const void* TagKey(int32_t tag) {
    return reinterpret_cast<const void*>(static_cast<uintptr_t>(static_cast<uint32_t>(tag)));
  }
  // The image of a cell or domain as geometry, null when it has none.
  KROGeometry* ImageOf(const ObjectNode* source) const {
    if (CellCore* const* cell = cells.Find(source)) return (*cell)->Cell();
    if (DomainCore* const* domain = domains.Find(source)) return (*domain)->Domain();
    return nullptr;
  }

  ~Data() { delete clones; }

  // The geometry of a copied cell: the source's own, or with full
  // duplication its deep copy (points, edge curves, curves, pcurves and
  // surfaces copied with everything they depend on); in mode 2 the points
  // and macro points copied (a macro point with its members), what they lie
  // on shared.
  static KROGeometry* MapGeometry(void* context, KROGeometry* g) {
    Data* d = static_cast<Data*>(context);
    if (!d->full || !g) return g;
    if (d->full == 2 && !g->IsATypeOf(KROTypePointFamily)) return g;
    // Geometry met again (an edge's curve at each of its uses, a vertex's
    // point at each of its edges) answers its image from the manager's
    // table: it passed the manager's check when it was copied, and nothing
    // is removed during the copy.
    if (KROGeometry* image = d->clones->ReadImage(g)) return image;
    return d->clones->Clone(g);
  }

  static const CellCore* OwnerImage(void* context, int32_t tag) {
    Data* d = static_cast<Data*>(context);
    if (tag <= 0) return nullptr;
    CellCore* const* image = d->byTag.Find(TagKey(tag));
    return image ? *image : nullptr;
  }

  FactoryImpl* Factory() const { return target->Factory(); }

  CellCore* CopyCell(CellCore* source) {
    CellCore* const* known = cells.Find(source->Node());
    if (known) return *known;
    CellCore* image = kro_kernel::NewCell(Factory(), source->Dim());
    cells.Get(source->Node()) = image;
    if (source->Tag() > 0) byTag.Get(TagKey(source->Tag())) = image;
    copied.emplace_back(source, image);
    image->CopyFrom(*source, &MapGeometry, this);
    for (DomainCore* d : source->Domains()) image->AttachBoundingDomain(CopyDomain(d));
    return image;
  }

  DomainCore* CopyDomain(DomainCore* source) {
    DomainCore* const* known = domains.Find(source->Node());
    if (known) return *known;
    DomainCore* image = kro_kernel::NewDomain(Factory(), source->Low(), source->High(), source->Location());
    domains.Get(source->Node()) = image;
    image->Uses().reserve(source->Uses().size());
    for (const CellUse& u : source->Uses()) {
      CellCore* c = CopyCell(u.cell);
      image->InsertUse(image->Uses().size(), c, u.orient, MapGeometry(this, u.geom), MapGeometry(this, u.p1),
                       MapGeometry(this, u.p2));
    }
    image->SetDone(source->IsDone() != 0);
    return image;
  }
};

KROSmartBodyDuplicator::KROSmartBodyDuplicator(KROBody* source, KROBody* target, KROPLXJournalList* journal)
    : _d(new Data) {
  // A body refused here raises out of the constructor, so no destructor
  // runs: the data is freed on the way out.
  std::unique_ptr<Data> data(_d);
  if (target) _d->target = kro_kernel::CheckBody(nullptr, target, "the target body");
  if (source) AddInitialBody(source);
  _d->journal = journal;
  data.release();
}

KROSmartBodyDuplicator::~KROSmartBodyDuplicator() { delete _d; }

void KROSmartBodyDuplicator::AddInitialBody(KROBody* body) {
  BodyImpl* b = kro_kernel::CheckBody(_d->target ? _d->target->Factory() : nullptr, body, "the initial body");
  if (!_d->sources.empty() && _d->sources.front()->Factory() != b->Factory())
    KRORaiseTopObIn("TopObInForeign", "the initial bodies belong to different factories");
  if (std::find(_d->sources.begin(), _d->sources.end(), b) == _d->sources.end()) _d->sources.push_back(b);
}

void KROSmartBodyDuplicator::SetFullDuplication(int full) { _d->full = full == 2 ? 2 : (full != 0 ? 1 : 0); }

void KROSmartBodyDuplicator::SetTransformation(const KROMathTransformation& transformation) {
  kro_kernel::CheckMovingTransformation(transformation);
  // Cells keep their orientations: a mirror would turn the copy inside out.
  double ratio = 0.0;
  if (!transformation.IsSimilitude(ratio) || !(ratio > 0.0))
    KRORaiseGeoObIn("GeoObInTransformation", "a moved copy takes a similitude of positive ratio only");
  _d->t = transformation;
  _d->moved = true;
}

void KROSmartBodyDuplicator::Run() {
  if (_d->sources.empty()) KRORaiseTopObIn("TopObInNoSource", "the duplicator has no initial body");
  if (!_d->target) {
    KROBody* body = _d->sources.front()->Factory()->CreateBody();
    _d->target = kro_kernel::CoreOf(body);
  }
  if (_d->target->Removed()) KRORaiseTopObIn("TopObInRemoved", "the target body was removed from its factory");
  if (_d->target->GetFreezeMode() == KROBodyFreezeOn) KRORaiseTopObIn("TopObInFrozen", "the target body is frozen");
  // A moved copy copies all the geometry: shared geometry cannot move.
  if (_d->moved) _d->full = 1;
  if (_d->full && !_d->clones) {
    _d->clones = new KROCloneManager(_d->target->Factory());
    _d->clones->SetDeepCopy(_d->full == 1 ? 1 : 0);
  }
  if (_d->clones) _d->clones->SetTransformation(_d->moved ? &_d->t : nullptr);
  const size_t firstNew = _d->copied.size();
  for (BodyImpl* source : _d->sources) {
    if (source->Removed()) KRORaiseTopObIn("TopObInRemoved", "an initial body was removed from its factory");
    const std::vector<DomainCore*> domains = source->Domains();
    for (DomainCore* d : domains) {
      DomainCore* image = _d->CopyDomain(d);
      const std::vector<DomainCore*>& held = _d->target->Domains();
      if (std::find(held.begin(), held.end(), image) == held.end()) _d->target->AttachDomain(image);
    }
  }
  for (size_t i = firstNew; i < _d->copied.size(); ++i) {
    CellCore* source = _d->copied[i].first;
    CellCore* image = _d->copied[i].second;
    image->CopyPendingFrom(*source, &Data::MapGeometry, &Data::OwnerImage, _d);
    // Attribute objects follow their cells to the images (keyed values do not).
    KROFollowAttributeObjects(source->Cell(), image->Cell());
  }
  if (firstNew < _d->copied.size()) {
    KRODuplicationEvent event;
    for (BodyImpl* source : _d->sources) event.sources.push_back(source);
    event.target = GetResult();
    for (size_t i = firstNew; i < _d->copied.size(); ++i)
      event.cells.emplace_back(_d->copied[i].first->Cell(), _d->copied[i].second->Cell());
    event.image = [this](const KROGeometry* g) { return GetDuplicate(g); };
    Notify(event);
  }
  if (_d->journal)
    for (size_t i = firstNew; i < _d->copied.size(); ++i) {
      KROListPtrKROGeometry before, after;
      before.Append(_d->copied[i].first->Cell());
      after.Append(_d->copied[i].second->Cell());
      _d->journal->Report(23, before, after, nullptr);
    }
}

KROBody* KROSmartBodyDuplicator::GetResult() const { return _d->target; }

KROGeometry* KROSmartBodyDuplicator::GetDuplicate(const KROGeometry* source) const {
  const ObjectNode* n = ObjectNode::Of(source);
  if (!n) return nullptr;
  if (KROGeometry* image = _d->ImageOf(n)) return image;
  return _d->clones ? _d->clones->ReadImage(source) : nullptr;
}

KROCell* KROSmartBodyDuplicator::GetDuplicateCell(const KROCell* source) const {
  return dynamic_cast<KROCell*>(GetDuplicate(source));
}

KRODomain* KROSmartBodyDuplicator::GetDuplicateDomain(const KRODomain* source) const {
  return dynamic_cast<KRODomain*>(GetDuplicate(source));
}

// ------------------------------------------------------------------ faces

namespace kro_kernel {

KROFace* CellCore::SmartDuplicationReplace(KROBody* body, KRODomain* shell, KROPLXJournalList* journal) {
  if (Removed()) KRORaiseTopObIn("TopObInRemoved", "the face was removed from its factory");
  BodyImpl* b = CheckBody(Factory(), body, "the body");
  DomainCore* s = shell ? CheckDomain(Factory(), shell, "the shell") : nullptr;
  KROFace* self = static_cast<KROFace*>(Cell());
  if (IsModifiable()) return self;
  // A frozen body holds the face: a new face in `body` with new loops over
  // the same edges takes its place.
  if (s) CheckModifiable(s);
  KROFace* image = b->CreateFace();
  CellCore* g = CoreOf(image);
  g->CopyFrom(*this, [](void*, KROGeometry* x) { return x; }, nullptr);
  for (DomainCore* d : _domains) {
    DomainCore* copy = NewDomain(Factory(), d->Low(), d->High(), d->Location());
    for (const CellUse& u : d->Uses()) copy->InsertUse(copy->Uses().size(), u.cell, u.orient, u.geom, u.p1, u.p2);
    copy->SetDone(d->IsDone() != 0);
    g->AttachBoundingDomain(copy);
  }
  KROFollowAttributeObjects(self, image);
  {
    KRODuplicationEvent event;
    event.target = b;
    event.cells.emplace_back(self, image);
    event.image = [self, image](const KROGeometry* x) -> KROGeometry* { return x == self ? image : nullptr; };
    Notify(event);
  }
  if (s)
    for (size_t i = 0; i < s->Uses().size(); ++i)
      if (s->Uses()[i].cell == this) s->ReplaceUseCell(i, g);
  if (journal) {
    KROListPtrKROGeometry before, after;
    before.Append(self);
    after.Append(image);
    journal->Report(23, before, after, nullptr);
  }
  return image;
}

}  // namespace kro_kernel
