#include "KROFactoryImpl.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "KROCheckArguments.h"
#include "KROFactoryCloseFollower.h"
#include "KROKernelErrors.h"
#include "KROMetaClass.h"
#include "KROObjectArgument.h"
#include "KROPLXFormol.h"
#include "KROPointerTable.h"

namespace kro_kernel {

namespace {
BodyCreator g_bodyCreator = nullptr;

// Every address an open factory holds (live objects and tombstones), with
// its factory: the lookup behind every validity and foreign-object check,
// so that a stale pointer is recognised without being read. Shared by all
// factories of the process, hence the lock.
// The addresses in an open-addressed table (linear probing, at most half
// full, deletion by backward shift): a creation costs a probe in one array
// instead of a node allocation and a rehash of a node table.
class AddressTable {
 public:
  struct Slot {
    const KROGeometry* key = nullptr;
    FactoryImpl* value = nullptr;
    ObjectNode* node = nullptr;  // the object's node, kept with it
  };
  FactoryImpl* Find(const KROGeometry* key) const {
    const Slot* s = FindSlot(key);
    return s ? s->value : nullptr;
  }
  const Slot* FindSlot(const KROGeometry* key) const {
    if (_slots.empty()) return nullptr;
    for (size_t i = Home(key);; i = (i + 1) & _mask) {
      const Slot& s = _slots[i];
      if (s.key == key) return &s;
      if (!s.key) return nullptr;
    }
  }
  void Set(const KROGeometry* key, FactoryImpl* value, ObjectNode* node) {
    if (2 * (_count + 1) > _slots.size()) Grow();
    size_t i = Home(key);
    while (_slots[i].key && _slots[i].key != key) i = (i + 1) & _mask;
    if (!_slots[i].key) ++_count;
    _slots[i] = {key, value, node};
  }
  void Erase(const KROGeometry* key) {
    if (_slots.empty()) return;
    size_t i = Home(key);
    while (_slots[i].key != key) {
      if (!_slots[i].key) return;
      i = (i + 1) & _mask;
    }
    // Entries after the hole that may move into it do (their home lies
    // cyclically outside (i, j]).
    for (size_t j = (i + 1) & _mask; _slots[j].key; j = (j + 1) & _mask) {
      const size_t h = Home(_slots[j].key);
      const bool stays = i <= j ? (h > i && h <= j) : (h > i || h <= j);
      if (stays) continue;
      _slots[i] = _slots[j];
      i = j;
    }
    _slots[i] = Slot();
    --_count;
  }

 private:
  // Objects made one after the other lie next to each other in memory:
  // their slots do too (the address's low bits are kept in order, its high
  // bits folded in), so that registering and checking them touches few
  // cache lines however many addresses the table holds.
  size_t Home(const KROGeometry* key) const {
    const uint64_t x = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key));
    return static_cast<size_t>((x >> 4) ^ (x >> 24)) & _mask;
  }
  [[gnu::noinline]] void Grow() {
    std::vector<Slot> old;
    old.swap(_slots);
    _slots.assign(old.empty() ? 1024 : 2 * old.size(), Slot());
    _mask = _slots.size() - 1;
    _count = 0;
    for (const Slot& s : old)
      if (s.key) Set(s.key, s.value, s.node);
  }
  std::vector<Slot> _slots;
  size_t _mask = 0;
  size_t _count = 0;
};

// The registry's lock: held for one probe of the table, by every creation
// and every check of an object, almost never contended (factories are used
// by one thread at a time). A spin on an atomic flag costs a fraction of a
// mutex's lock and unlock there; a waiting thread yields.
class RegistryLock {
 public:
  void lock() {
    while (_busy.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
  }
  void unlock() { _busy.clear(std::memory_order_release); }

 private:
  std::atomic_flag _busy = ATOMIC_FLAG_INIT;
};

struct Registry {
  RegistryLock lock;
  AddressTable held;
};
inline Registry& Held() {
  static Registry* r = new Registry;  // never destroyed: factories may close at exit
  return *r;
}

// Functions told of each close (or each reclaim) of a factory, in the order
// added; each is told outside the lock, so it may add or remove followers.
struct Followers {
  std::mutex lock;
  std::vector<void (*)(const KROGeoFactory*)> list;

  void Add(void (*follower)(const KROGeoFactory*)) {
    if (!follower) return;
    std::lock_guard<std::mutex> guard(lock);
    if (std::find(list.begin(), list.end(), follower) == list.end()) list.push_back(follower);
  }
  void Remove(void (*follower)(const KROGeoFactory*)) {
    std::lock_guard<std::mutex> guard(lock);
    list.erase(std::remove(list.begin(), list.end(), follower), list.end());
  }
  void Notify(const KROGeoFactory* factory) {
    std::vector<void (*)(const KROGeoFactory*)> copy;
    {
      std::lock_guard<std::mutex> guard(lock);
      copy = list;
    }
    for (auto follower : copy) follower(factory);
  }
};
// Never destroyed: factories may close and reclaim at exit.
Followers& TheCloseFollowers() {
  static Followers* f = new Followers;
  return *f;
}
Followers& TheReclaimFollowers() {
  static Followers* f = new Followers;
  return *f;
}

void NotifyClose(const KROGeoFactory* factory) { TheCloseFollowers().Notify(factory); }
void NotifyReclaim(const KROGeoFactory* factory) { TheReclaimFollowers().Notify(factory); }
}  // namespace

FactoryImpl* FactoryImpl::Holder(const KROGeometry* object) {
  if (!object) return nullptr;
  Registry& r = Held();
  std::lock_guard<RegistryLock> guard(r.lock);
  return r.held.Find(object);
}

void SetBodyCreator(BodyCreator creator) { g_bodyCreator = creator; }

const KROMetaClass* PLXObjectMeta() {
  static const KROMetaClass* m =
      fct_RetrieveMetaObject("KROPLXObject", KROMetaKindClass, KROBaseUnknown::MetaObject(), "KRONull", "GeomKernel");
  return m;
}

// The factory's implementing class answers IsA() "KRORootContainerPLX".
const KROMetaClass* FactoryImpl::MetaObject() {
  static const KROMetaClass* m = fct_RetrieveMetaObject("KRORootContainerPLX", KROMetaKindClass,
                                                        KROGeoFactory::MetaObject(), "KRONull", "GeomKernel");
  return m;
}
const KROMetaClass* FactoryImpl::GetMetaObject() const { return MetaObject(); }

FactoryImpl::FactoryImpl(FactoryImpl* parent, double resolution)
    : _parent(parent), _resolution(resolution > 0.0 ? resolution : 0.001) {
  // Room for a few operations' objects before the first growth.
  _byTag.reserve(1024);
}

FactoryImpl::~FactoryImpl() { Close(); }

double FactoryImpl::GetResolution(int kind) const { return kind == 1 ? _angular : _resolution; }

void FactoryImpl::SetModelSize(double size) {
  if (!(size > 0.0)) KRORaiseGeoObIn("GeoObInModelSize", "the model size must be positive");
  _modelSize = size;
}

KROGeoFactory* FactoryImpl::GetImplicitFactory() {
  if (!_implicit) {
    _implicit = new FactoryImpl(this, _resolution);
    _implicit->_modelSize = _modelSize;
  }
  return _implicit;
}

KROBody* FactoryImpl::CreateBody() {
  if (!g_bodyCreator) KRORaiseGeoObInt("GeoObIntNoBody", "no body implementation is loaded");
  return g_bodyCreator(this);
}

namespace {
// The message is only made when the check fails.
[[noreturn]] void RaiseArgument(const char* what, const char* key, const char* tail) {
  KRORaiseGeoObIn(key, (std::string(what ? what : "the object") + tail).c_str());
}
}  // namespace

ObjectNode* FactoryImpl::CheckArgument(const KROGeometry* object, const char* what, const KROBaseUnknown* factory) {
  if (!object) RaiseArgument(what, "GeoObInNull", " is null");
  FactoryImpl* holder = nullptr;
  ObjectNode* node = nullptr;
  {
    Registry& r = Held();
    std::lock_guard<RegistryLock> guard(r.lock);
    if (const AddressTable::Slot* s = r.held.FindSlot(object)) {
      holder = s->value;
      node = s->node;
    }
  }
  if (!holder) RaiseArgument(what, "GeoObInForeign", " is not an object of an open factory");
  if (factory && static_cast<const KROBaseUnknown*>(holder) != factory)
    RaiseArgument(what, "GeoObInForeign", " belongs to another factory");
  if (node->Removed()) RaiseArgument(what, "GeoObInRemoved", " was removed from its factory");
  return node;
}

void CheckObjectArguments(const KROGeometry* const* objects, size_t n, const char* what) {
  size_t bad = n;
  {
    Registry& r = Held();
    std::lock_guard<RegistryLock> guard(r.lock);
    for (size_t i = 0; i < n && bad == n; ++i) {
      const AddressTable::Slot* s = objects[i] ? r.held.FindSlot(objects[i]) : nullptr;
      if (!s || !s->value || s->node->Removed()) bad = i;
    }
  }
  // The first that fails raises the error of the check of that one alone.
  if (bad < n) FactoryImpl::CheckArgument(objects[bad], what, nullptr);
}

void FactoryImpl::Register(ObjectNode* node, KROGeometry* object) {
  if (_closing) KRORaiseGeoObInt("GeoObIntClosed", "the factory is closing");
  if (_raiseAt > 0 && --_raiseAt == 0) KRORaiseGeoObInt("GeoObIntForcedFailure", "creation failure forced by a test");
  _byTag.push_back(node);
  node->_factory = this;
  node->_tag = static_cast<int32_t>(_byTag.size());
  {
    Registry& r = Held();
    std::lock_guard<RegistryLock> guard(r.lock);
    r.held.Set(object, this, node);
  }
  ++_live;
}

int FactoryImpl::IsValidObject(const KROGeometry* object) const {
  if (Holder(object) != this) return 0;
  return ObjectNode::Of(object)->Removed() ? 0 : 1;
}

KROGeometry* FactoryImpl::GetObjectByTag(int32_t tag) const {
  if (tag < 1 || tag > static_cast<int32_t>(_byTag.size())) return nullptr;
  ObjectNode* n = _byTag[tag - 1];
  return (n && !n->Removed()) ? n->AsGeometry() : nullptr;
}

void FactoryImpl::GetObjects(KROGeometryVector& objects, int32_t typeCode) const {
  objects.clear();
  for (ObjectNode* n : _byTag)
    if (n && !n->Removed() && (typeCode == 0 || KROIsATypeOf(n->TypeCode(), typeCode)))
      objects.push_back(n->AsGeometry());
}

int FactoryImpl::GetKeyCode(int32_t key) const {
  auto it = _keys.find(key);
  return it == _keys.end() ? 0 : it->second;
}

int FactoryImpl::Remove(KROGeometry* object, int mode) {
  if (!object) KRORaiseGeoObIn("GeoObInNull", "object to remove is null");
  if (FactoryImpl* holder = Holder(object); holder != this)
    KRORaiseGeoObIn("GeoObInForeign", holder ? "object to remove belongs to another factory"
                                             : "object to remove is not an object of an open factory");
  ObjectNode* node = ObjectNode::Of(object);
  if (node->Removed()) return 0;
  if (mode == 1 && node->UseCount() > 0) return 0;
  RemoveNode(node);
  return 1;
}

void FactoryImpl::RemoveNode(ObjectNode* node) {
  if (_removalDepth == _removalLinks.size()) _removalLinks.emplace_back();
  std::vector<KROGeometry*>& links = _removalLinks[_removalDepth];
  links.clear();
  struct Level {
    size_t& depth;
    explicit Level(size_t& d) : depth(d) { ++depth; }
    ~Level() { --depth; }
  } level(_removalDepth);
  node->CollectLinks(links);
  node->OnRemove();
  node->_removed = true;
  --_live;
  if (_tombstones.empty()) _tombstones.reserve(64);  // removals come by the body
  _tombstones.push_back(node->_tag);
  node->DropLinks();
  node->Attributes()->DeleteAll(node->AsGeometry());
  // What only this object used goes with it.
  for (KROGeometry* g : links) {
    ObjectNode* l = ObjectNode::Of(g);
    if (l && l->Factory() == this && !l->Removed() && l->UseCount() == 0 && l->Mode() != 1) RemoveNode(l);
  }
}

int FactoryImpl::ReclaimRemoved() {
  int freed = _implicit ? _implicit->ReclaimRemoved() : 0;
  // A tombstone goes when no object uses it and nothing outside the factory
  // (a journal, a caller's reference) holds it; freeing one may let another
  // go, hence the passes.
  // Only the tombstones are visited (latest first), not every tag ever
  // given.
  std::sort(_tombstones.begin(), _tombstones.end(), std::greater<int32_t>());
  for (bool again = true; again;) {
    again = false;
    for (int32_t& tag : _tombstones) {
      if (tag == 0) continue;
      ObjectNode*& slot = _byTag[tag - 1];
      ObjectNode* n = slot;
      if (!n || !n->Removed() || n->UseCount() > 0 || n->AsGeometry()->GetRefCount() > 1) continue;
      KROGeometry* g = n->AsGeometry();
      slot = nullptr;
      tag = 0;
      {
        Registry& r = Held();
        std::lock_guard<RegistryLock> guard(r.lock);
        r.held.Erase(g);
      }
      g->Release();
      ++freed;
      again = true;
    }
  }
  _tombstones.erase(std::remove(_tombstones.begin(), _tombstones.end(), 0), _tombstones.end());
  // What services outside the kernel keep about removed objects goes too.
  NotifyReclaim(this);
  return freed;
}

void FactoryImpl::Close() {
  if (_closing) return;
  _closing = true;
  NotifyClose(this);
  if (_implicit) {
    _implicit->Close();
    _implicit->Release();
    _implicit = nullptr;
  }
  // Everything goes, in reverse creation order; destructors do not touch
  // other objects while the factory closes.
  for (auto it = _byTag.rbegin(); it != _byTag.rend(); ++it) {
    if (ObjectNode* n = *it) {
      n->_removed = true;
      *it = nullptr;
      KROGeometry* g = n->AsGeometry();
      {
        Registry& r = Held();
        std::lock_guard<RegistryLock> guard(r.lock);
        r.held.Erase(g);
      }
      delete g;
    }
  }
  _byTag.clear();
  _tombstones.clear();
  _live = 0;
}

// ------------------------------------------------------------------ uses

void ObjectNode::Use(KROGeometry* target) {
  ObjectNode* n = Of(target);
  if (!n || (n->_factory && n->_factory->Closing())) return;
  ++n->_uses;
}

void ObjectNode::Unuse(KROGeometry* target) {
  ObjectNode* n = Of(target);
  if (!n || (n->_factory && n->_factory->Closing())) return;
  if (n->_uses > 0) --n->_uses;
}

}  // namespace kro_kernel

// ------------------------------------------------------------ references and locks

void KROTakeReference(KROGeometry* object) {
  using kro_kernel::ObjectNode;
  ObjectNode* n = ObjectNode::Of(object);
  if (!n) return;
  if (n->Removed()) KRORaiseGeoObIn("GeoObInRemoved", "reference taken on a removed object");
  ObjectNode::Use(object);
}

void KROReleaseReference(KROGeometry* object) { kro_kernel::ObjectNode::Unuse(object); }

KROPLXFormol::~KROPLXFormol() { UnlockAll(); }

int KROPLXFormol::lock(KROGeometry* object) {
  if (!object || _locked.count(object)) return 0;
  KROTakeReference(object);
  _locked.insert(object);
  _order.push_back(object);
  return 1;
}

int KROPLXFormol::IsLocked(const KROGeometry* object) const { return object && _locked.count(object) ? 1 : 0; }

void KROPLXFormol::UnlockAll() {
  for (auto it = _order.rbegin(); it != _order.rend(); ++it)
    if (kro_kernel::FactoryImpl::Holder(*it)) KROReleaseReference(*it);
  _order.clear();
  _locked.clear();
}

namespace kro_kernel {

void* ObjectNode::operator new(std::size_t size, FactoryImpl* factory) {
  if (!factory) KRORaiseGeoObIn("GeoObInNull", "no factory");
  return factory->Pool().Allocate(size);
}

void ObjectNode::operator delete(void* block, FactoryImpl*) noexcept { ObjectPool::Free(block); }

void ObjectNode::operator delete(void* block) noexcept { ObjectPool::Free(block); }

void RegisterObject(FactoryImpl* factory, ObjectNode* node) {
  if (!factory) KRORaiseGeoObIn("GeoObInNull", "no factory");
  factory->Register(node);
}

void RegisterObject(FactoryImpl* factory, ObjectNode* node, KROGeometry* object) {
  if (!factory) KRORaiseGeoObIn("GeoObInNull", "no factory");
  factory->Register(node, object);
}

KROGeoFactory* FactoryInterface(FactoryImpl* f) { return f; }

namespace {

// Addresses seen, in one flat table (KROPointerTable); null kept apart.
class SeenAddresses {
 public:
  SeenAddresses() { _seen.Reserve(128); }
  // True when the address was not seen yet.
  bool Insert(const void* p) {
    if (!p) {
      const bool first = !_null;
      _null = true;
      return first;
    }
    return _seen.Insert(p);
  }

 private:
  KROPointerTable<char> _seen;
  bool _null = false;
};

}  // namespace

void CollectAllLinks(const ObjectNode* start, std::vector<KROGeometry*>& out) {
  std::vector<const ObjectNode*> todo{start};
  SeenAddresses seen;
  seen.Insert(start);
  std::vector<KROGeometry*> direct;
  for (size_t i = 0; i < todo.size(); ++i) {
    direct.clear();
    todo[i]->CollectLinks(direct);
    for (KROGeometry* g : direct) {
      const ObjectNode* n = ObjectNode::Of(g);
      if (!seen.Insert(n ? static_cast<const void*>(n) : static_cast<const void*>(g))) continue;
      out.push_back(g);
      if (n) todo.push_back(n);
    }
  }
}

}  // namespace kro_kernel

using kro_kernel::FactoryImpl;

KROGeoFactory* PLXCreateRootContainer(KROGeoFactory* parent, const char* type, double resolution) {
  if (type && std::strcmp(type, "KROGeoFactory") != 0)
    KRORaiseGeoObIn("GeoObInFactoryType", "a root container can only be a \"KROGeoFactory\"");
  FactoryImpl* p = nullptr;
  if (parent) {
    p = static_cast<FactoryImpl*>(parent->GetImpl(0));
    if (!p || !p->IsAKindOf(FactoryImpl::MetaObject())) KRORaiseGeoObIn("GeoObInForeign", "foreign parent factory");
  }
  return new FactoryImpl(p, resolution);
}

// Declared by the tests' fixtures only (KROFactoryFailure.h): no host calls it.
KRO_KERNEL_EXPORT void KROFactoryRaiseAtCreation(KROGeoFactory* factory, int nth);
void KROFactoryRaiseAtCreation(KROGeoFactory* factory, int nth) {
  FactoryImpl* f = factory ? static_cast<FactoryImpl*>(factory->GetImpl(0)) : nullptr;
  if (!f || !f->IsAKindOf(FactoryImpl::MetaObject())) KRORaiseGeoObIn("GeoObInForeign", "foreign factory");
  f->RaiseAtCreation(nth);
}

void KROAddFactoryCloseFollower(KROFactoryCloseFollower follower) { kro_kernel::TheCloseFollowers().Add(follower); }

void KRORemoveFactoryCloseFollower(KROFactoryCloseFollower follower) {
  kro_kernel::TheCloseFollowers().Remove(follower);
}

void KROAddFactoryReclaimFollower(KROFactoryReclaimFollower follower) {
  kro_kernel::TheReclaimFollowers().Add(follower);
}

void KRORemoveFactoryReclaimFollower(KROFactoryReclaimFollower follower) {
  kro_kernel::TheReclaimFollowers().Remove(follower);
}

void PLXCloseRootContainer(KROGeoFactory* factory) {
  if (!factory) return;
  FactoryImpl* f = static_cast<FactoryImpl*>(factory->GetImpl(0));
  if (!f || !f->IsAKindOf(FactoryImpl::MetaObject())) KRORaiseGeoObIn("GeoObInForeign", "foreign factory");
  f->Close();
  f->Release();
}
