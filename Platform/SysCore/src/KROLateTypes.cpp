#include "KROLateTypes.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

KRO_IMPLEMENT_INTERFACE(KROICreateInstance, KROBaseUnknown, "System")

namespace {

struct ExtensionStore {
  std::mutex lock;
  std::unordered_map<KROBaseUnknown*, std::vector<std::pair<const KROMetaClass*, KROBaseUnknown*>>> byObject;
};

ExtensionStore& Store() {
  static ExtensionStore* s = new ExtensionStore;  // never destroyed: objects may die during exit
  return *s;
}

// Number of objects holding extensions: lets dying objects skip the lookup.
std::atomic<long> g_extendedObjects{0};

// A stand-in object whose only class is a given late type, through which the
// dictionary is asked for what that late type implements.
class LateTypeProbe : public KROBaseUnknown {
 public:
  explicit LateTypeProbe(const KROMetaClass* meta) : _meta(meta) {}
  const KROMetaClass* GetMetaObject() const override { return _meta; }

 private:
  const KROMetaClass* _meta;
};

const KROMetaClass* ProbeMeta(const char* lateType) {
  static std::mutex lock;
  static std::map<std::string, const KROMetaClass*>* metas = new std::map<std::string, const KROMetaClass*>;
  std::lock_guard<std::mutex> g(lock);
  auto it = metas->find(lateType);
  if (it != metas->end()) return it->second;
  std::string name = std::string("KROLateTypeProbe:") + lateType;
  const KROMetaClass* m = fct_RetrieveMetaObject(name.c_str(), KROMetaKindClass, nullptr, lateType, "System");
  metas->emplace(lateType, m);
  return m;
}

}  // namespace

// ---------------------------------------------------------------- KROExtension

KROExtension::KROExtension() : _object(nullptr) {}
KROExtension::KROExtension(const KROExtension& other) : KROBaseUnknown(other), _object(nullptr) {}
KROExtension& KROExtension::operator=(const KROExtension& other) {
  KROBaseUnknown::operator=(other);
  return *this;
}
KROExtension::~KROExtension() = default;

KROBaseUnknown* KROExtension::GetImpl(int) { return _object ? _object : this; }
void KROExtension::SetImpl(KROBaseUnknown* object) { _object = object; }

HRESULT KROExtension::QueryInterface(const KROGUID& iid, void** out) {
  HRESULT hr = KROBaseUnknown::QueryInterface(iid, out);
  if (hr >= 0 || !_object) return hr;
  return _object->QueryInterface(iid, out);
}

// ------------------------------------------------------------- data extensions

KROBaseUnknown* KROGetDataExtension(KROBaseUnknown* object, const KROMetaClass* extensionClass,
                                    KROCreateItselfFct create) {
  if (!object || !extensionClass) return nullptr;
  if (object->IsAKindOf(extensionClass)) {
    object->AddRef();
    return object;
  }
  // An extension object asked for another extension: the extended object's.
  if (KROBaseUnknown* impl = object->GetImpl(0)) {
    if (impl != object) return KROGetDataExtension(impl, extensionClass, create);
  }
  ExtensionStore& s = Store();
  {
    std::lock_guard<std::mutex> g(s.lock);
    auto it = s.byObject.find(object);
    if (it != s.byObject.end())
      for (auto& e : it->second)
        if (e.first == extensionClass) {
          e.second->AddRef();
          return e.second;
        }
  }
  if (!create) return nullptr;
  KROBaseUnknown* ext = create();
  if (!ext) return nullptr;
  ext->SetImpl(object);
  std::lock_guard<std::mutex> g(s.lock);
  auto& list = s.byObject[object];
  for (auto& e : list)
    if (e.first == extensionClass) {  // made meanwhile by another thread
      ext->SetImpl(nullptr);
      ext->Release();
      e.second->AddRef();
      return e.second;
    }
  if (list.empty()) ++g_extendedObjects;
  list.emplace_back(extensionClass, ext);
  ext->AddRef();  // the store's reference
  return ext;
}

void kro_platform::DropDataExtensions(KROBaseUnknown* object) {
  if (!object || g_extendedObjects.load() == 0) return;
  std::vector<std::pair<const KROMetaClass*, KROBaseUnknown*>> dropped;
  {
    ExtensionStore& s = Store();
    std::lock_guard<std::mutex> g(s.lock);
    auto it = s.byObject.find(object);
    if (it == s.byObject.end()) return;
    dropped.swap(it->second);
    s.byObject.erase(it);
    --g_extendedObjects;
  }
  for (auto& e : dropped) {
    e.second->SetImpl(nullptr);
    e.second->Release();
  }
}

// ------------------------------------------------------- creation by late type

HRESULT KROCreateClassInstance(const char* lateType, KROBaseUnknown* outer, int flags, const KROGUID& iid,
                               void** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  if (!lateType || !*lateType || outer || flags != 0) return E_INVALIDARG;
  LateTypeProbe* probe = new LateTypeProbe(ProbeMeta(lateType));
  void* creator = nullptr;
  HRESULT hr = probe->QueryInterface(KROICreateInstance::ClassId(), &creator);
  probe->Release();
  if (hr < 0 || !creator) return E_FAIL;
  KROICreateInstance* factory = static_cast<KROICreateInstance*>(static_cast<KROBaseUnknown*>(creator));
  void* made = nullptr;
  hr = factory->CreateInstance(&made);
  factory->Release();
  if (hr < 0 || !made) return hr < 0 ? hr : E_FAIL;
  KROBaseUnknown* object = static_cast<KROBaseUnknown*>(made);
  hr = object->QueryInterface(iid, out);
  object->Release();
  return hr < 0 ? hr : S_OK;
}
