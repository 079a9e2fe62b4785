// Attribute objects, their identities and definitions, and their attachment
// to factory objects.
#include "KROPLXAttribute.h"

#include <cstring>
#include <map>
#include <string>

#include "KROGeometry.h"
#include "KROIPLXDomainBinder.h"
#include "KROHistoryRefs.h"
#include "KROKernelErrors.h"

KRO_IMPLEMENT_INTERFACE(KROIPLXDomainBinder, KROBaseUnknown, "GeometricModeler")

// ------------------------------------------------------------------ identity

KROPLXAttrId::KROPLXAttrId(const char* className, const char* domainName, const KROPLXAttrId* parent, int flag)
    : _className(className ? className : ""), _domainName(domainName ? domainName : ""), _parent(parent), _flag(flag) {}

KROPLXAttrId::~KROPLXAttrId() = default;

// Walks up from the new parent before storing it. This keeps the chain free of cycles, without
// which the loop in IsAKindOf might not end. A null parent makes this identity a root.
void KROPLXAttrId::SetParent(const KROPLXAttrId* parent) {
  for (const KROPLXAttrId* p = parent; p; p = p->_parent)
    if (p == this) KRORaiseGeoObIn("GeoObInAttrIdCycle", "an attribute identity cannot descend from itself");
  _parent = parent;
}

// Identities are compared by address, not by name, and an identity is a kind of itself.
int KROPLXAttrId::IsAKindOf(const KROPLXAttrId* id) const {
  if (!id) return 0;
  for (const KROPLXAttrId* p = this; p; p = p->_parent)
    if (p == id) return 1;
  return 0;
}

// ------------------------------------------------------------------ definitions

namespace {
struct Definitions {
  // Keyed by the address of the identity, so a lookup by class name has to scan. If two identities
  // share a name, the one first in address order answers.
  std::map<const KROPLXAttrId*, KROPLXAttributeDef*> byId;
  static Definitions& Get() {
    static Definitions* d = new Definitions;  // definitions live for the process
    return *d;
  }
};
}  // namespace

KROPLXAttribute* KROPLXAttributeDef::CreateAttribute() const { return _create ? _create() : nullptr; }

const KROPLXAttributeDef* KROPLXAttributeDef::Find(const KROPLXAttrId* id) {
  auto& m = Definitions::Get().byId;
  auto it = m.find(id);
  return it == m.end() ? nullptr : it->second;
}

const KROPLXAttributeDef* KROPLXAttributeDef::Find(const char* className) {
  if (!className) return nullptr;
  for (auto& kv : Definitions::Get().byId)
    if (std::strcmp(kv.first->GetClassName(), className) == 0) return kv.second;
  return nullptr;
}

KROPLXAttributeDef* LoadAttributeDef(const KROPLXAttrId* id, KROPLXAttrCreateFct create) {
  if (!id) KRORaiseGeoObIn("GeoObInNull", "an attribute definition needs an identity");
  auto& m = Definitions::Get().byId;
  auto it = m.find(id);
  if (it != m.end()) {
    // Loading the same identity again replaces just the create function. The definition object
    // stays, so pointers already handed out remain valid.
    it->second->_create = create;
    return it->second;
  }
  KROPLXAttributeDef* d = new KROPLXAttributeDef(id, create);
  m[id] = d;
  return d;
}

// ------------------------------------------------------------------ attribute

KROPLXAttrId KROPLXAttribute::_UAID("KROPLXAttribute", "KROPLXAttribute", nullptr, 1);

namespace {
// The base class's definition: abstract, it creates nothing.
const KROPLXAttributeDef* BaseDefinition() {
  static const KROPLXAttributeDef* d = LoadAttributeDef(&KROPLXAttribute::_UAID, nullptr);
  return d;
}
// Runs the registration at load time, so Find can answer for the base class before an attribute
// exists.
const KROPLXAttributeDef* g_baseDefinitionAtLoad __attribute__((unused)) = BaseDefinition();
}  // namespace

// Maintains the back pointers from an attribute to the objects carrying it. They hold no reference
// on the objects, so whoever takes an attribute off an object must also remove the carrier.
struct KROPLXAttributeAccess {
  static void AddCarrier(KROPLXAttribute* a, KROGeometry* g) { a->_carriers.push_back(g); }
  static void RemoveCarrier(KROPLXAttribute* a, const KROGeometry* g) {
    for (size_t i = 0; i < a->_carriers.size(); ++i)
      if (a->_carriers[i] == g) {
        a->_carriers.erase(a->_carriers.begin() + static_cast<long>(i));
        return;
      }
  }
};

KROPLXAttribute::KROPLXAttribute() = default;
// Carriers and reference count belong to one instance, so a copy does not take them over.
// Assignment likewise leaves those of the target alone.
KROPLXAttribute::KROPLXAttribute(const KROPLXAttribute&) {}
KROPLXAttribute& KROPLXAttribute::operator=(const KROPLXAttribute&) { return *this; }
KROPLXAttribute::~KROPLXAttribute() = default;

int KROPLXAttribute::IsPersistent() const { return 0; }
int KROPLXAttribute::IsActive() const { return 1; }
int KROPLXAttribute::IsLocal() const { return 0; }

KROPLXAttrCreateFct KROPLXAttribute::GetAttrFunc() const {
  const KROPLXAttributeDef* d = GetAttributeDef();
  return d ? d->GetCreateFunction() : nullptr;
}

const KROPLXAttributeDef* KROPLXAttribute::GetAttributeDef() const { return BaseDefinition(); }

void KROPLXAttribute::GetListOfAttr(KROListPtrKROGeometry& objects) const {
  // Purging first removes carriers whose factory has closed; their objects are freed and must not
  // be handed out. The objects are then appended to whatever the list already holds.
  kro_history::PurgeClosedFactories();
  for (KROGeometry* g : _carriers) objects.Append(g);
}

const KROPLXAttrId* KROPLXAttribute::GetPLXAttrId() const {
  const KROPLXAttributeDef* d = GetAttributeDef();
  // Falls back to the base identity, so callers such as Compare can use the result without a null
  // test.
  return d && d->GetAttrId() ? d->GetAttrId() : &_UAID;
}

int KROPLXAttribute::AddAttrRef() { return ++_refs; }

int KROPLXAttribute::ReleaseAttrRef() {
  int left = --_refs;
  // The attribute deletes itself when its last reference goes. After an answer of 0 the pointer
  // must not be used.
  if (left <= 0) {
    delete this;
    return 0;
  }
  return left;
}

int KROPLXAttribute::GetNbAttrRef() const { return _refs; }

int KROPLXAttribute::PutObject(KROGeometry* object) { return KROPutAttributeObject(object, this); }

int KROPLXAttribute::Compare(const KROPLXAttribute* other) const {
  if (!other) return 1;
  const KROPLXAttrId* a = GetPLXAttrId();
  const KROPLXAttrId* b = other->GetPLXAttrId();
  if (a == b) return 0;
  // The class name decides first, and addresses separate different identities with equal names.
  // That second order may change from one run to the next, so it must not be stored.
  int c = std::strcmp(a->GetClassName(), b->GetClassName());
  if (c) return c < 0 ? -1 : 1;
  return a < b ? -1 : 1;
}

// ------------------------------------------------------------------ attachment

namespace {
// The attributes an object carries; each holds one reference.
class AttributeData : public kro_history::SideData {
 public:
  ~AttributeData() override {
    std::vector<KROPLXAttribute*> list;
    // The record is emptied before attributes are released, since a release can delete an
    // attribute and run its destructor.
    list.swap(attributes);
    for (KROPLXAttribute* a : list) {
      // The owner may already be freed here, when its factory was closed. RemoveCarrier just
      // compares the address and does not follow it.
      KROPLXAttributeAccess::RemoveCarrier(a, Owner());
      a->ReleaseAttrRef();
    }
  }
  std::vector<KROPLXAttribute*> attributes;
};

int32_t AttributeKey() {
  static const int32_t key = kro_history::NewSideDataKey();
  return key;
}
// Reserves the key at load time rather than at the first attachment.
const int32_t g_attributeKeyAtLoad __attribute__((unused)) = AttributeKey();

AttributeData* DataOf(const KROGeometry* object) {
  return static_cast<AttributeData*>(kro_history::FindSideData(object, AttributeKey()));
}
}  // namespace

int KROPutAttributeObject(KROGeometry* object, KROPLXAttribute* attribute) {
  if (!object) KRORaiseGeoObIn("GeoObInNull", "the object to put an attribute on is null");
  if (!attribute) KRORaiseGeoObIn("GeoObInNull", "the attribute to put is null");
  if (!object->IsValid()) KRORaiseGeoObIn("GeoObInRemoved", "the object to put an attribute on was removed");
  // An object gets its record with its first attribute. Later attributes join the same record in
  // order of attachment.
  AttributeData* d = DataOf(object);
  if (!d) {
    d = new AttributeData;
    kro_history::AttachSideData(object, AttributeKey(), d);
  }
  // Putting the same attribute twice changes nothing and answers 0, so an object holds one
  // reference on it at most.
  for (KROPLXAttribute* a : d->attributes)
    if (a == attribute) return 0;
  d->attributes.push_back(attribute);
  attribute->AddAttrRef();
  KROPLXAttributeAccess::AddCarrier(attribute, object);
  return 1;
}

KROPLXAttribute* KROGetAttributeObject(const KROGeometry* object, const KROPLXAttrId* id) {
  AttributeData* d = DataOf(object);
  if (!d || !id) return nullptr;
  // The first match in order of attachment wins, and an attribute of a derived identity matches
  // too.
  for (KROPLXAttribute* a : d->attributes)
    if (a->GetPLXAttrId()->IsAKindOf(id)) return a;
  return nullptr;
}

void KROGetListAttributeObjects(const KROGeometry* object, KROListPtrKROPLXAttribute& out, const KROPLXAttrId* id) {
  AttributeData* d = DataOf(object);
  if (!d) return;
  for (KROPLXAttribute* a : d->attributes)
    if (!id || a->GetPLXAttrId()->IsAKindOf(id)) out.Append(a);
}

int KROReleaseAttributeObject(KROGeometry* object, KROPLXAttribute* attribute) {
  AttributeData* d = DataOf(object);
  if (!d || !attribute) return 0;
  for (size_t i = 0; i < d->attributes.size(); ++i) {
    if (d->attributes[i] != attribute) continue;
    d->attributes.erase(d->attributes.begin() + static_cast<long>(i));
    KROPLXAttributeAccess::RemoveCarrier(attribute, object);
    // With the last attribute gone the record itself is freed, so d must not be used after this.
    if (d->attributes.empty()) kro_history::DetachSideData(object, AttributeKey());
    // Released last because this may delete the attribute, whose carrier list was still needed
    // above.
    attribute->ReleaseAttrRef();
    return 1;
  }
  return 0;
}

int KROFollowAttributeObjects(const KROGeometry* from, KROGeometry* to) {
  AttributeData* d = DataOf(from);
  if (!d || from == to) return 0;
  // Works on a copy of the list, because putting attributes can attach and purge records while the
  // loop runs.
  std::vector<KROPLXAttribute*> list = d->attributes;
  int n = 0;
  for (KROPLXAttribute* a : list)
    if (!a->IsLocal()) n += KROPutAttributeObject(to, a);
  return n;
}

// ------------------------------------------------------------------ members of factory objects

int KROGeometry::PutAttribute(KROPLXAttribute* attribute) { return KROPutAttributeObject(this, attribute); }

KROPLXAttribute* KROGeometry::GetAttribute(const KROPLXAttrId* id) const { return KROGetAttributeObject(this, id); }

void KROGeometry::GetListAttribute(KROListPtrKROPLXAttribute& attributes, const KROPLXAttrId* id) const {
  KROGetListAttributeObjects(this, attributes, id);
}

// A null attribute starts the walk at the first one. The last attribute, or one the object does
// not carry, gives null and ends it.
void KROGeometry::GetNextAttribute(const KROPLXAttribute* attribute, KROPLXAttribute*& next) const {
  next = nullptr;
  AttributeData* d = DataOf(this);
  if (!d || d->attributes.empty()) return;
  if (!attribute) {
    next = d->attributes.front();
    return;
  }
  // Stopping one short of the end keeps the access to i + 1 in range.
  for (size_t i = 0; i + 1 < d->attributes.size(); ++i)
    if (d->attributes[i] == attribute) {
      next = d->attributes[i + 1];
      return;
    }
}

int KROGeometry::ReleaseAttribute(KROPLXAttribute* attribute) { return KROReleaseAttributeObject(this, attribute); }
