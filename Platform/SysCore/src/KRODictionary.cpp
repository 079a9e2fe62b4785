/*
 * Finds, for an object and an interface, the function that makes an adapter between them. The
 * KROFillDictionary constructors file such functions in one process-wide table under a class or
 * late type name and the interface's identifier. KROBaseUnknown::QueryInterface turns to
 * QueryAdapter when the object's own chain lacks the interface, so an entry must be filed before
 * the first query that needs it.
 */
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "KROComponentRegistry.h"

namespace kro_platform {
namespace {
struct AdapterTable {
  std::mutex lock;
  std::map<std::pair<std::string, std::string>, KROAdapterCreateFct> creators;
};
AdapterTable& Table() {
  static AdapterTable* t = new AdapterTable;
  return *t;
}
std::string Key(const KROGUID& g) { return std::string(reinterpret_cast<const char*>(&g), sizeof g); }
}  // namespace

void ComponentRegistry::RegisterAdapter(const char* classOrLateType, const KROGUID& iid, KROAdapterCreateFct create) {
  if (!classOrLateType || !create) return;
  AdapterTable& t = Table();
  std::lock_guard<std::mutex> g(t.lock);
  // A second registration for the same pair replaces the first.
  t.creators[{classOrLateType, Key(iid)}] = create;
}

KROBaseUnknown* ComponentRegistry::QueryAdapter(KROBaseUnknown* object, const KROGUID& iid) {
  if (!object) return nullptr;
  KROAdapterCreateFct create = nullptr;
  {
    AdapterTable& t = Table();
    std::lock_guard<std::mutex> g(t.lock);
    const std::string k = Key(iid);
    // The most derived match wins: at each level the class name is tried, then its late types in
    // order, then the base class.
    for (const KROMetaClass* m = object->GetMetaObject(); m && !create; m = m->GetBase()) {
      auto it = t.creators.find({m->ClassName(), k});
      if (it != t.creators.end()) {
        create = it->second;
        break;
      }
      for (int i = 1; i <= m->GetNbLateTypes() && !create; ++i) {
        auto jt = t.creators.find({m->GetLateType(i), k});
        if (jt != t.creators.end()) create = jt->second;
      }
    }
  }
  // Called after the lock is released, so that a creator may query or register adapters itself
  // without blocking on the mutex.
  return create ? create(object) : nullptr;
}
}  // namespace kro_platform

KROFillDictionary::KROFillDictionary(const char* classOrLateType, const char* interfaceName, KROAdapterCreateFct create) {
  const KROMetaClass* i = KROMetaClass::Find(interfaceName);
  // An interface not registered yet gets the name-derived identifier, the same one Retrieve gives
  // it when no explicit one is passed.
  kro_platform::ComponentRegistry::RegisterAdapter(classOrLateType, i ? i->ClassId() : KROGuidFromName(interfaceName),
                                                   create);
}

KROFillDictionary::KROFillDictionary(const KROMetaClass* classMeta, const KROMetaClass* interfaceMeta,
                                     KROAdapterCreateFct create) {
  if (classMeta && interfaceMeta)
    kro_platform::ComponentRegistry::RegisterAdapter(classMeta->ClassName(), interfaceMeta->ClassId(), create);
}
