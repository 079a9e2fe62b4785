#include "KROLateTypes.h"

#include <atomic>
#include <cstdint>
#include <limits>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

KRO_IMPLEMENT_INTERFACE(KROICreateInstance, KROBaseUnknown, "System")

namespace {

// The data extensions of every extended object: one entry per (object,
// extension class), in an open-addressed table (linear probing, at most
// half full) keyed by the object, so that a lookup reads one entry or two
// where a node-based map chased a bucket, a node and a list; an object's
// entries lie in one run of the table. Objects not extended, asked at
// their destruction, end at the first empty entry.
struct ExtensionEntry {
  KROBaseUnknown* object = nullptr;  // null: an empty entry
  const KROMetaClass* extensionClass = nullptr;
  KROBaseUnknown* extension = nullptr;
};

// Room the table starts with (a power of two).
constexpr size_t kFirstEntries = 64;

class ExtensionTable {
 public:
  // The extension of that class of object, or null.
  KROBaseUnknown* Find(const KROBaseUnknown* object, const KROMetaClass* extensionClass) const {
    if (_entries.empty()) return nullptr;
    for (size_t i = Home(object);; i = Next(i)) {
      const ExtensionEntry& e = _entries[i];
      if (!e.object) return nullptr;
      if (e.object == object && e.extensionClass == extensionClass) return e.extension;
    }
  }
  // Files a new entry (none of that class is there); answers whether the
  // object had no extension before.
  bool Add(KROBaseUnknown* object, const KROMetaClass* extensionClass, KROBaseUnknown* extension) {
    if (2 * (_used + 1) > _entries.size()) Grow();
    bool first = true;
    size_t i = Home(object);
    for (; _entries[i].object; i = Next(i))
      if (_entries[i].object == object) first = false;
    _entries[i] = {object, extensionClass, extension};
    ++_used;
    return first;
  }
  // Takes out every entry of object, appending its extensions in the order
  // they were met.
  void Remove(const KROBaseUnknown* object, std::vector<KROBaseUnknown*>& out) {
    if (_entries.empty()) return;
    for (;;) {
      size_t i = Home(object);
      while (_entries[i].object && _entries[i].object != object) i = Next(i);
      if (!_entries[i].object) return;
      out.push_back(_entries[i].extension);
      Erase(i);
    }
  }

 private:
  size_t Mask() const { return _entries.size() - 1; }
  size_t Next(size_t i) const { return (i + 1) & Mask(); }
  size_t Home(const KROBaseUnknown* object) const {
    // Fibonacci hashing of the address (objects are aligned: its low bits
    // carry nothing).
    constexpr uint64_t kGolden = 0x9E3779B97F4A7C15ull;
    const uint64_t h = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(object)) * kGolden;
    return static_cast<size_t>(h >> (std::numeric_limits<uint64_t>::digits / 2)) & Mask();
  }
  void Grow() {
    std::vector<ExtensionEntry> former;
    former.swap(_entries);
    _entries.assign(former.empty() ? kFirstEntries : 2 * former.size(), ExtensionEntry());
    for (const ExtensionEntry& e : former) {
      if (!e.object) continue;
      size_t i = Home(e.object);
      while (_entries[i].object) i = Next(i);
      _entries[i] = e;
    }
  }
  // Empties entry i, moving back the entries after it in its run that
  // would no longer be found past the hole.
  void Erase(size_t i) {
    for (size_t j = Next(i);; j = Next(j)) {
      if (!_entries[j].object) break;
      const size_t home = Home(_entries[j].object);
      // Entry j stays when its home lies cyclically in (i, j].
      const bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
      if (stays) continue;
      _entries[i] = _entries[j];
      i = j;
    }
    _entries[i] = ExtensionEntry();
    --_used;
  }

  std::vector<ExtensionEntry> _entries;
  size_t _used = 0;
};

struct ExtensionStore {
  std::mutex lock;
  ExtensionTable table;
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
    if (KROBaseUnknown* found = s.table.Find(object, extensionClass)) {
      found->AddRef();
      return found;
    }
  }
  if (!create) return nullptr;
  KROBaseUnknown* ext = create();
  if (!ext) return nullptr;
  ext->SetImpl(object);
  std::lock_guard<std::mutex> g(s.lock);
  if (KROBaseUnknown* found = s.table.Find(object, extensionClass)) {  // made meanwhile by another thread
    ext->SetImpl(nullptr);
    ext->Release();
    found->AddRef();
    return found;
  }
  if (s.table.Add(object, extensionClass, ext)) ++g_extendedObjects;
  ext->AddRef();  // the store's reference
  return ext;
}

void kro_platform::DropDataExtensions(KROBaseUnknown* object) {
  if (!object || g_extendedObjects.load() == 0) return;
  std::vector<KROBaseUnknown*> dropped;
  {
    ExtensionStore& s = Store();
    std::lock_guard<std::mutex> g(s.lock);
    s.table.Remove(object, dropped);
    if (dropped.empty()) return;
    --g_extendedObjects;
  }
  for (KROBaseUnknown* e : dropped) {
    e->SetImpl(nullptr);
    e->Release();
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
