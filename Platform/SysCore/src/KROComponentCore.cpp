// Metaobjects, the component root and name-derived identifiers.
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "KROBaseUnknown.h"
#include "KROComponentRegistry.h"
#include "KROLateTypes.h"

namespace {

// The two maps share their metaobjects: byName holds each registered one, byIid the interfaces
// among them. Retrieve fills both under lock, and the Find functions take the same lock to read.
struct MetaRegistry {
  std::mutex lock;  // load-time registration may run from several library initialisers
  std::map<std::string, KROMetaClass*> byName;
  std::map<std::string, KROMetaClass*> byIid;  // interfaces only, keyed by the raw bytes
};

// Created at the first call, so registration from another library's initialiser works before this
// file's own statics are set up.
MetaRegistry& Registry() {
  static MetaRegistry* r = new MetaRegistry;  // never destroyed: metaobjects live for the process
  return *r;
}

std::string IidKey(const KROGUID& g) { return std::string(reinterpret_cast<const char*>(&g), sizeof g); }

// Equal strings share one copy that is never freed, so a metaobject can keep the pointer after the
// caller's buffer is gone.
const char* Intern(const char* s) {
  if (!s) return nullptr;
  static std::map<std::string, const char*>* pool = new std::map<std::string, const char*>;
  auto it = pool->find(s);
  if (it != pool->end()) return it->second;
  char* copy = new char[std::strlen(s) + 1];
  std::strcpy(copy, s);
  pool->emplace(s, copy);
  return copy;
}

}  // namespace

// A given name yields the same identifier in each run, with no table to keep. A null name hashes
// like the empty one.
KROGUID KROGuidFromName(const char* name) {
  // Two 64-bit FNV-1a hashes with different offsets give the 16 bytes.
  uint64_t h1 = 1469598103934665603ull, h2 = 0x9ae16a3b2f90404full;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name ? name : ""); *p; ++p) {
    h1 = (h1 ^ *p) * 1099511628211ull;
    h2 = (h2 ^ *p) * 1099511628211ull;
  }
  KROGUID g;
  // Data1 and Data2 take bits 63 to 16 of h1, and Data3 its low 12 bits below the fixed hex digit
  // 5; bits 12 to 15 are dropped.
  g.Data1 = static_cast<uint32_t>(h1 >> 32);
  g.Data2 = static_cast<uint16_t>(h1 >> 16);
  g.Data3 = static_cast<uint16_t>((h1 & 0x0FFF) | 0x5000);  // name-based variant marker
  for (int i = 0; i < 8; ++i) g.Data4[i] = static_cast<uint8_t>(h2 >> (8 * i));
  // Forces the top two bits to 10, so the byte lies in 0x80 to 0xBF: 0xC5 becomes 0x85.
  g.Data4[0] = static_cast<uint8_t>((g.Data4[0] & 0x3F) | 0x80);
  return g;
}

// ---------------------------------------------------------------- KROMetaClass

KROMetaClass::KROMetaClass(const char* name, int kind, const KROMetaClass* base, const char* lateType,
                           const char* framework, const KROGUID* iid)
    : _name(Intern(name)),
      _kind(kind),
      _base(base),
      _framework(Intern(framework ? framework : "")),
      _nbLateTypes(1),
      _iid(iid ? *iid : KROGuidFromName(name)),
      _create(nullptr) {
  _nbKinds = 0;
  for (auto& k : _kinds) k = nullptr;
  for (auto& l : _lateTypes) l = nullptr;
  // Slot 0 is filled for any class, in step with _nbLateTypes starting at 1, so HasLateType can
  // compare without a null check.
  _lateTypes[0] = Intern(lateType ? lateType : "KRONull");
}

const char* KROMetaClass::GetLateType(int i) const {
  return (i >= 1 && i <= _nbLateTypes) ? _lateTypes[i - 1] : nullptr;
}

void KROMetaClass::AddLateType(const char* lateType) {
  if (!lateType || HasLateType(lateType) || _nbLateTypes >= MaxLateTypes) return;
  _lateTypes[_nbLateTypes++] = Intern(lateType);
}

bool KROMetaClass::HasLateType(const char* lateType) const {
  if (!lateType) return false;
  for (int i = 0; i < _nbLateTypes; ++i)
    if (std::strcmp(_lateTypes[i], lateType) == 0) return true;
  return false;
}

// A class listed among its own kinds would make IsAKindOf recurse without end.
void KROMetaClass::AddKind(const KROMetaClass* kind) {
  if (!kind || kind == this || _nbKinds >= MaxKinds) return;
  for (int i = 0; i < _nbKinds; ++i)
    if (_kinds[i] == kind) return;
  _kinds[_nbKinds++] = kind;
}

// Searches depth first: at each class on the base chain, the kinds added to it are followed with
// their own bases and kinds before the next base is tried.
bool KROMetaClass::IsAKindOf(const char* className) const {
  if (!className) return false;
  for (const KROMetaClass* m = this; m; m = m->_base) {
    if (std::strcmp(m->_name, className) == 0) return true;
    for (int i = 0; i < m->_nbKinds; ++i)
      if (m->_kinds[i]->IsAKindOf(className)) return true;
  }
  return false;
}

// Compares addresses, not names; this works because Retrieve keeps a single metaobject per name.
bool KROMetaClass::IsAKindOf(const KROMetaClass* other) const {
  if (!other) return false;
  for (const KROMetaClass* m = this; m; m = m->_base) {
    if (m == other) return true;
    for (int i = 0; i < m->_nbKinds; ++i)
      if (m->_kinds[i]->IsAKindOf(other)) return true;
  }
  return false;
}

KROBaseUnknown* KROMetaClass::CreateItself() const { return _create ? _create() : nullptr; }

const KROMetaClass* KROMetaClass::Find(const char* className) {
  if (!className) return nullptr;
  MetaRegistry& r = Registry();
  std::lock_guard<std::mutex> g(r.lock);
  auto it = r.byName.find(className);
  return it == r.byName.end() ? nullptr : it->second;
}

const KROMetaClass* KROMetaClass::FindInterface(const KROGUID& iid) {
  MetaRegistry& r = Registry();
  std::lock_guard<std::mutex> g(r.lock);
  auto it = r.byIid.find(IidKey(iid));
  return it == r.byIid.end() ? nullptr : it->second;
}

// The first registration of a name wins: a later call gets the existing metaobject and its other
// arguments are ignored. Lookup and insertion share one hold of the lock, so two initialisers
// cannot create the same class twice.
static KROMetaClass* Retrieve(const char* className, int kind, const KROMetaClass* base, const char* lateType,
                              const char* framework, const KROGUID* iid) {
  MetaRegistry& r = Registry();
  std::lock_guard<std::mutex> g(r.lock);
  auto it = r.byName.find(className);
  if (it != r.byName.end()) return it->second;
  KROMetaClass* m = new KROMetaClass(className, kind, base, lateType, framework, iid);
  r.byName.emplace(className, m);
  // Uses ClassId and not iid, since iid may be null and the constructor then derives the
  // identifier from the name.
  if (kind == KROMetaKindInterface) r.byIid.emplace(IidKey(m->ClassId()), m);
  return m;
}

KROMetaClass* fct_RetrieveMetaObject(const char* className, int kind, const KROMetaClass* base,
                                     const char* lateType, const char* framework) {
  return Retrieve(className, kind, base, lateType, framework, nullptr);
}

KROMetaClass* fct_RetrieveInterfaceMetaObject(const char* interfaceName, const KROMetaClass* base,
                                              const KROGUID* iid, const char* framework) {
  return Retrieve(interfaceName, KROMetaKindInterface, base, "KRONull", framework, iid);
}

// -------------------------------------------------------------- KROBaseUnknown

const KROMetaClass* KROBaseUnknown::MetaObject() {
  static const KROMetaClass* m = fct_RetrieveInterfaceMetaObject("KROBaseUnknown", nullptr, nullptr, "System");
  return m;
}
// Registers the root at load time, so that Find knows it even if no code has asked for its
// metaobject.
static const KROMetaClass* kro_meta_registration_KROBaseUnknown __attribute__((unused)) = KROBaseUnknown::MetaObject();

const KROMetaClass* KROBaseUnknown::GetMetaObject() const { return MetaObject(); }

KROBaseUnknown::KROBaseUnknown() : _refCount(1) {}
// A copy is a new object with its own creation reference. Assignment likewise leaves the target's
// count alone, since references belong to the object and not to its value.
KROBaseUnknown::KROBaseUnknown(const KROBaseUnknown&) : _refCount(1) {}
KROBaseUnknown& KROBaseUnknown::operator=(const KROBaseUnknown&) { return *this; }
// An object's data extensions die with it.
KROBaseUnknown::~KROBaseUnknown() { kro_platform::DropDataExtensions(this); }

unsigned long KROBaseUnknown::AddRef() { return ++_refCount; }

unsigned long KROBaseUnknown::Release() {
  if (_refCount == 0) return 0;
  unsigned long n = --_refCount;
  if (n == 0) delete this;
  return n;
}

// Tries the root identifier, the interfaces on the class chain, then the dictionary's adapters. On
// success the caller owns a reference, and out holds a KROBaseUnknown pointer, so cast back to
// that type first, as KROCreateClassInstance does.
HRESULT KROBaseUnknown::QueryInterface(const KROGUID& iid, void** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  if (iid == KROBaseUnknown::ClassId()) {
    AddRef();
    *out = static_cast<KROBaseUnknown*>(this);
    return S_OK;
  }
  // An interface on the class's own chain: the object itself.
  for (const KROMetaClass* m = GetMetaObject(); m; m = m->GetBase()) {
    if (m->GetKind() == KROMetaKindInterface && m->ClassId() == iid) {
      AddRef();
      *out = static_cast<KROBaseUnknown*>(this);
      return S_OK;
    }
  }
  // Adapters and extensions registered in the dictionary.
  KROBaseUnknown* adapter = kro_platform::ComponentRegistry::QueryAdapter(this, iid);
  // No AddRef here: the caller takes over the reference that came with the adapter.
  if (adapter) {
    *out = adapter;
    return S_OK;
  }
  return E_NOINTERFACE;
}

HRESULT KROBaseUnknown::QueryInterface(const char* interfaceName, void** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  const KROMetaClass* m = KROMetaClass::Find(interfaceName);
  if (!m || m->GetKind() != KROMetaKindInterface) return E_NOINTERFACE;
  return QueryInterface(m->ClassId(), out);
}

// The base object is its own implementation; KROExtension overrides both methods to point at the
// object it extends.
KROBaseUnknown* KROBaseUnknown::GetImpl(int) { return this; }
void KROBaseUnknown::SetImpl(KROBaseUnknown*) {}

const char* KROBaseUnknown::IsA() const { return GetMetaObject()->ClassName(); }

int KROBaseUnknown::IsAKindOf(const char* className) const { return GetMetaObject()->IsAKindOf(className) ? 1 : 0; }

int KROBaseUnknown::IsAKindOf(const KROMetaClass* meta) const { return GetMetaObject()->IsAKindOf(meta) ? 1 : 0; }

// Compares implementations, so an extension equals the object it extends: both GetImpl(0) calls
// lead to that object.
int KROBaseUnknown::IsEqual(KROBaseUnknown* other) {
  if (!other) return 0;
  if (other == this) return 1;
  return GetImpl(0) == other->GetImpl(0) ? 1 : 0;
}
