/*
 * Keeps counted references on factory objects and manages records hung on them under reserved
 * attribute keys. A registry files the records by factory, and the clean-up callback of the key
 * tells it when an attribute goes. The registry also holds a reference on the factories it lists,
 * so it can still ask them whether they are closing. Records of closed factories are freed by a
 * purge, which runs at each attachment or on request.
 */
#include "KROHistoryRefs.h"

#include <map>
#include <unordered_map>
#include <unordered_set>

#include "KROAttributeStore.h"
#include "KROObjectNode.h"

namespace kro_history {

using kro_kernel::FactoryImpl;
using kro_kernel::ObjectNode;

FactoryImpl* FactoryOf(const KROGeometry* object) {
  ObjectNode* node = ObjectNode::Of(object);
  return node ? node->Factory() : nullptr;
}

// A null object gives an empty HeldObject, which Drop ignores. Each non-empty result must be
// dropped once.
HeldObject Hold(const KROGeometry* object) {
  HeldObject h;
  if (!object) return h;
  h.object = const_cast<KROGeometry*>(object);
  h.factory = FactoryOf(object);
  h.tag = object->GetPersistentTag();
  h.object->AddRef();
  if (h.factory) h.factory->AddRef();
  return h;
}

HeldObject Hold(const HeldObject& other) {
  HeldObject h = other;
  if (!h.object) return h;
  // After the factory has closed, the object memory is gone, so only the factory gains a
  // reference. Drop applies the same test, which keeps the counts balanced.
  if (!h.factory || !h.factory->Closing()) h.object->AddRef();
  if (h.factory) h.factory->AddRef();
  return h;
}

void Drop(HeldObject& held) {
  if (!held.object) return;
  // Objects of a closed factory are already freed.
  if (!held.factory || !held.factory->Closing()) held.object->Release();
  // The factory reference goes last because Closing() has just been asked on it.
  if (held.factory) held.factory->Release();
  // Clearing the pointers makes a second Drop of the same holder do nothing.
  held.object = nullptr;
  held.factory = nullptr;
}

// ------------------------------------------------------------------ side data

struct SideDataRegistry {
  // A record sits either in attached or in detached, and its _detached flag tells which.
  struct PerFactory {
    std::unordered_set<SideData*> attached;
    // Records kept through the tombstones of removed objects.
    std::unordered_map<const KROGeometry*, std::vector<SideData*>> detached;
  };
  // Each factory listed here carries one reference taken by the registry, so
  // that Closing() can still be asked after the factory was closed.
  std::map<FactoryImpl*, PerFactory> byFactory;
  std::unordered_set<int32_t> keys;

  static SideDataRegistry& Get() {
    // Never destroyed: records of factories never closed stay reachable.
    static SideDataRegistry* r = new SideDataRegistry;
    return *r;
  }

  PerFactory& Entry(FactoryImpl* f) {
    auto it = byFactory.find(f);
    if (it == byFactory.end()) {
      // One reference per entry, given back in Purge. Objects without a factory share the null
      // entry, which takes no reference and is not purged.
      if (f) f->AddRef();
      it = byFactory.emplace(f, PerFactory()).first;
    }
    return it->second;
  }

  static void Free(SideData* d) { delete d; }

  // Takes the record out of the books without freeing it; the caller does that next.
  void Forget(SideData* d) {
    auto it = byFactory.find(d->_factory);
    if (it == byFactory.end()) return;
    PerFactory& e = it->second;
    if (!d->_detached) {
      e.attached.erase(d);
      return;
    }
    auto dit = e.detached.find(d->_owner);
    if (dit == e.detached.end()) return;
    std::vector<SideData*>& v = dit->second;
    for (size_t i = 0; i < v.size(); ++i)
      if (v[i] == d) {
        v.erase(v.begin() + static_cast<long>(i));
        break;
      }
    if (v.empty()) e.detached.erase(dit);
  }

  // Clean-up of the reserved keys: a record whose attribute goes is freed,
  // or kept through the tombstone when its object is being removed.
  static void OnDelete(void* owner, const KROAttributeStore::Value& value, void*) {
    SideData* d = reinterpret_cast<SideData*>(value.ptr);
    if (!d) return;
    SideDataRegistry& r = Get();
    const KROGeometry* g = static_cast<const KROGeometry*>(owner);
    // An invalid owner means the object is being removed rather than just losing its attribute. A
    // record without a factory is freed even if it asks to be kept, as no purge would ever reach
    // it.
    if (g && !g->IsValid() && d->KeepOnRemoval() && d->_factory) {
      PerFactory& e = r.Entry(d->_factory);
      e.attached.erase(d);
      std::vector<SideData*>& v = e.detached[g];
      // A record of the same key left by an earlier object at this address goes.
      for (size_t i = 0; i < v.size();) {
        if (v[i]->_key == d->_key) {
          SideData* old = v[i];
          v.erase(v.begin() + static_cast<long>(i));
          Free(old);
        } else {
          ++i;
        }
      }
      d->_detached = true;
      v.push_back(d);
      return;
    }
    r.Forget(d);
    Free(d);
  }

  void Purge() {
    for (auto it = byFactory.begin(); it != byFactory.end();) {
      FactoryImpl* f = it->first;
      if (!f || !f->Closing()) {
        ++it;
        continue;
      }
      // The entry leaves the map before its records are freed, so their destructors run while the
      // map no longer lists them. The factory is released last, after the records that point to
      // it.
      PerFactory e = std::move(it->second);
      it = byFactory.erase(it);
      for (SideData* d : e.attached) Free(d);
      for (auto& kv : e.detached)
        for (SideData* d : kv.second) Free(d);
      f->Release();
    }
  }
};

int32_t NewSideDataKey() {
  int32_t key = KROGiveUniqueAttributeKey();
  SideDataRegistry::Get().keys.insert(key);
  // With this callback, deleting an attribute under the key also frees or keeps its record.
  KROSetAttributeCleanUp(key, &SideDataRegistry::OnDelete, nullptr);
  return key;
}

void PurgeClosedFactories() { SideDataRegistry::Get().Purge(); }

void AttachSideData(KROGeometry* object, int32_t key, SideData* data) {
  SideDataRegistry& r = SideDataRegistry::Get();
  r.Purge();
  // Deleting first sends the previous record through OnDelete, so it is freed before the new one
  // takes the key. From here on the registry owns data.
  object->DeleteAttribute(key);
  data->_owner = object;
  data->_factory = FactoryOf(object);
  data->_tag = object->GetPersistentTag();
  data->_key = key;
  data->_detached = false;
  r.Entry(data->_factory).attached.insert(data);
  object->PutAttribute(key, static_cast<void*>(data), 0);
}

SideData* FindSideData(const KROGeometry* object, int32_t key) {
  if (!object) return nullptr;
  if (void* p = object->GetAttribute(key)) return static_cast<SideData*>(p);
  // Kept records belong to removed objects, so a valid object without the attribute has none.
  if (object->IsValid()) return nullptr;
  SideDataRegistry& r = SideDataRegistry::Get();
  auto it = r.byFactory.find(FactoryOf(object));
  if (it == r.byFactory.end()) return nullptr;
  auto dit = it->second.detached.find(object);
  if (dit == it->second.detached.end()) return nullptr;
  // The tag is compared because an address alone could match a record left by an earlier object
  // there.
  const int32_t tag = object->GetPersistentTag();
  for (SideData* d : dit->second)
    if (d->Key() == key && d->OwnerTag() == tag) return d;
  return nullptr;
}

int DetachSideData(KROGeometry* object, int32_t key) {
  if (!object) return 0;
  // Deleting the attribute reaches OnDelete, which does the freeing. A kept record has no
  // attribute any more and is taken out by hand below.
  if (object->GetAttribute(key)) return object->DeleteAttribute(key);
  SideData* d = FindSideData(object, key);
  if (!d) return 0;
  SideDataRegistry& r = SideDataRegistry::Get();
  r.Forget(d);
  SideDataRegistry::Free(d);
  return 1;
}

}  // namespace kro_history
