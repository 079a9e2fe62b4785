// The feature modeler's public operations: interfaces, extension bases,
// start-ups and containers.
#include <set>
#include <string>

#include "KRODictionary.h"
#include "KROSpecObjectExt.h"
#include "SpecCore.h"

using namespace kro_platform;

KRO_IMPLEMENT_INTERFACE(KROIContainer, KROBaseUnknown, "FeatureSpecs")
KRO_IMPLEMENT_INTERFACE(KROISpecObject, KROBaseUnknown, "FeatureSpecs")
KRO_IMPLEMENT_INTERFACE(KROISpecAttribute, KROBaseUnknown, "FeatureSpecs")
KRO_IMPLEMENT_INTERFACE(KROIAny, KROBaseUnknown, "FeatureSpecs")
KRO_IMPLEMENT_INTERFACE(KROISpecCB, KROBaseUnknown, "FeatureSpecs")
KRO_IMPLEMENT_INTERFACE(KROISpecEvents, KROBaseUnknown, "FeatureSpecs")
KRO_IMPLEMENT_ERROR_CLASS(KROSpecFileError, KROInputError, "ObjectModel")

namespace {

// The result carries a reference added by the interface query, which the receiver must release. A
// null feature gives null.
KROISpecObject* AsObject(SpecFeature* f) { return f ? f->AsSpecObject() : nullptr; }

// KROIAny on an attribute.
class AnyTie : public KROTieBase<KROIAny> {
 public:
  explicit AnyTie(KROBaseUnknown* o) : KROTieBase<KROIAny>(o) {}
  void SetDouble(double v) override { Attr()->SetDouble(v); }
  // Fails on a null pointer, and also when the attribute has no value or holds a string.
  HRESULT GetDouble(double* v) override { return v && Attr()->GetDouble(v) ? S_OK : E_FAIL; }
  int HasValue() override { return Attr()->HasValue(); }

 private:
  // The cast relies on the dictionary entry below, which binds this tie to SpecAttribute.
  SpecAttribute* Attr() { return static_cast<SpecAttribute*>(_impl); }
};
KROBaseUnknown* CreateAnyTie(KROBaseUnknown* o) { return KROMakeTie<AnyTie>(o); }

// KROISpecEvents on a feature or container.
class EventsTie : public KROTieBase<KROISpecEvents> {
 public:
  explicit EventsTie(KROBaseUnknown* o) : KROTieBase<KROISpecEvents>(o) {}
  // The token says whether the named interface can be subscribed to: 1 for KROISpecCB, 0 for
  // another name or null. Subscribe does nothing when given 0.
  int GetToken(KROBaseUnknown*, const char* name, int) override {
    return name && std::string(name) == "KROISpecCB" ? 1 : 0;
  }
  void Subscribe(KROISpecEvents* publisher, int token) override {
    // The publisher may be a tie itself, so EventsOf goes through its implementation to reach the
    // event lists. An object that is neither a feature nor a container gives null and is ignored.
    SpecEvents* p = publisher ? EventsOf(publisher) : nullptr;
    if (token && p) EventsOf(_impl)->SubscribeTo(p);
  }
  void AddCallback(KROISpecCB* cb) override { EventsOf(_impl)->AddCallback(cb); }
  void RemoveCallback(KROISpecCB* cb) override { EventsOf(_impl)->RemoveCallback(cb); }
  void Publish(const char* event, KROBaseUnknown* about) override { EventsOf(_impl)->Publish(event, about); }
};
KROBaseUnknown* CreateEventsTie(KROBaseUnknown* o) { return KROMakeTie<EventsTie>(o); }

KROBaseUnknown* CreateSpecObjectTie(KROBaseUnknown* o) { return KROMakeTie<KROTieSpecObject<KROSpecObjectExt>>(o); }

KROFillDictionary kro_any("SpecAttribute", "KROIAny", &CreateAnyTie);
// Entered under the base class KROSpecFeature, since the feature types themselves are made at run
// time by SpecFeature::TypeMeta.
KROFillDictionary kro_events_f("KROSpecFeature", "KROISpecEvents", &CreateEventsTie);
KROFillDictionary kro_events_c("KROIContainer", "KROISpecEvents", &CreateEventsTie);
KROFillDictionary kro_spec("KROSpecFeature", "KROISpecObject", &CreateSpecObjectTie);

std::set<std::string>& BoundFormats() {
  static std::set<std::string>* s = new std::set<std::string>;
  return *s;
}

}  // namespace

// ---------------------------------------------------------- KROSpecObjectExt

KRO_IMPLEMENT_CLASS_KIND(KROSpecObjectExt, KROExtension, KROMetaKindExtension, "KROSpecFeature", "FeatureSpecs")

KROSpecObjectExt::KROSpecObjectExt() = default;
KROSpecObjectExt::~KROSpecObjectExt() = default;
KROBaseUnknown* KROSpecObjectExt::CreateItself() { return new KROSpecObjectExt; }

// Finds the feature behind the extension. f is null when the extended object is missing or is no
// feature, so each method tests it before use.
#define KRO_FEATURE SpecFeature* f = FeatureOf(GetExtendedObject())

KROUnicodeString KROSpecObjectExt::GetName() {
  KRO_FEATURE;
  return f ? f->Name() : KROUnicodeString();
}
KROUnicodeString KROSpecObjectExt::GetType() {
  KRO_FEATURE;
  return f ? KROUnicodeString(f->Type()) : KROUnicodeString();
}
// A feature's own type counts as well as its super types. The base class KROSpecFeature does not.
int KROSpecObjectExt::IsSubTypeOf(const KROUnicodeString& t) {
  KRO_FEATURE;
  return f && f->IsSubTypeOf(t.ConvertToUTF8()) ? 1 : 0;
}
int KROSpecObjectExt::IsStartUp() {
  KRO_FEATURE;
  return f && f->IsStartUp() ? 1 : 0;
}
// If the name is taken, the existing attribute comes back unchanged, whatever kind and quality are
// asked for.
KROISpecAttribute* KROSpecObjectExt::AddAttribute(const KROUnicodeString& n, int kind, int quality) {
  KRO_FEATURE;
  if (!f || !f->Alive()) return nullptr;
  SpecAttribute* a = f->AddAttribute(n, kind, 0, quality);
  // The creation's reference belongs to the feature, so the caller needs one of its own.
  a->AddRef();
  return a;
}
// The overload for lists, which also records the kind of the elements. The overload above passes 0
// for it.
KROISpecAttribute* KROSpecObjectExt::AddAttribute(const KROUnicodeString& n, int listKind, int elementKind,
                                                  int quality) {
  KRO_FEATURE;
  if (!f || !f->Alive()) return nullptr;
  SpecAttribute* a = f->AddAttribute(n, listKind, elementKind, quality);
  a->AddRef();
  return a;
}
void KROSpecObjectExt::MakeDefinitionReady() {
  KRO_FEATURE;
  if (f) f->SetReady();
}
// The new feature goes into container c, which may differ from the source's own. The last argument
// is ignored.
KROISpecObject* KROSpecObjectExt::Instanciate(const KROUnicodeString& n, const KROIContainer_var& c, int) {
  KRO_FEATURE;
  SpecContainer* sc = ContainerOf(c.get());
  if (!f || !sc) return nullptr;
  // InstanciateFeature returns a pointer whose reference the container holds, and AsObject adds
  // the caller's.
  return AsObject(f->InstanciateFeature(n, sc));
}
KROISpecObject* KROSpecObjectExt::GetFather() {
  KRO_FEATURE;
  return f ? AsObject(f->Father()) : nullptr;
}
// Returns null once the feature has been deleted or its container cleared, otherwise the container
// with a reference for the caller.
KROIContainer* KROSpecObjectExt::GetFeatContainer() {
  KRO_FEATURE;
  if (!f || !f->Container()) return nullptr;
  f->Container()->AddRef();
  return f->Container();
}
KROISpecAttribute* KROSpecObjectExt::GetAttribute(const KROUnicodeString& n) {
  KRO_FEATURE;
  SpecAttribute* a = f ? f->FindAttribute(n) : nullptr;
  // FindAttribute gives a borrowed pointer, so a reference is added for the caller.
  if (a) a->AddRef();
  return a;
}
KROListValKROISpecAttribute_var* KROSpecObjectExt::ListAttributes() {
  KRO_FEATURE;
  // Made even without a feature, so the caller gets an empty list and not null. The list belongs
  // to the caller.
  auto* l = new KROListValKROISpecAttribute_var;
  if (f)
    for (SpecAttribute* a : f->AllAttributes()) l->Append(KROISpecAttribute_var(a));
  return l;
}
void KROSpecObjectExt::RemoveAttribute(const KROISpecAttribute_var& a) {
  KRO_FEATURE;
  if (!f || a.IsNull()) return;
  KROBaseUnknown* impl = a->GetImpl(0);
  // The exact class is checked because the cast would be wrong for another implementation of the
  // interface. An attribute of a different feature isn't in f's list and is ignored.
  if (impl->GetMetaObject() == SpecAttribute::MetaObject()) f->RemoveAttribute(static_cast<SpecAttribute*>(impl));
}
// Deletes the child along with everything in its lists, and doesn't merely take it out of the
// list. Null and features whose father isn't this one are ignored.
void KROSpecObjectExt::Remove(const KROISpecObject_var& o) {
  KRO_FEATURE;
  if (f) f->RemoveChild(FeatureOf(o.get()));
}
// Deletes the extended feature itself, unlike Remove above, which deletes a child. The argument is
// ignored.
void KROSpecObjectExt::remove(int) {
  KRO_FEATURE;
  if (f) f->Delete();
}

// ------------------------------------------------------------ KROSpecContExt

KRO_IMPLEMENT_CLASS_KIND(KROSpecContExt, KROExtension, KROMetaKindExtension, "KRONull", "FeatureSpecs")

KROSpecContExt::KROSpecContExt() = default;
KROSpecContExt::~KROSpecContExt() = default;

// Null when the extended object isn't a container made by SpecContainer, otherwise the container
// with a reference for the caller.
KROIContainer* KROSpecContExt::GetContainer() {
  SpecContainer* c = ContainerOf(GetExtendedObject());
  if (c) c->AddRef();
  return c;
}

// ------------------------------------------------------------------ start-ups

KROISpecObject* FindStartUp(const char* className, const KROUnicodeString& suName, const KROUnicodeString& typeName,
                            const KROIContainer_var& container) {
  SpecContainer* c = ContainerOf(container.get());
  if (!c) return nullptr;
  // Both the name and the exact type must match. A start-up of a derived type isn't found under
  // its super type.
  SpecFeature* su = c->FindStartUp(suName, typeName.ConvertToUTF8());
  if (!su) return nullptr;
  // Without a className the caller gets the KROISpecObject interface.
  if (!className || std::string(className) == "KROISpecObject") return AsObject(su);
  void* out = nullptr;
  return su->QueryInterface(className, &out) >= 0 ? static_cast<KROISpecObject*>(static_cast<KROBaseUnknown*>(out))
                                                  : nullptr;
}

// Checks all arguments before it creates the feature, so a refusal leaves the container's members
// unchanged. The third argument is ignored.
KROISpecObject* CreateStartUp(const KROUnicodeString& suName, const KROUnicodeString& typeName, const char*,
                              const KROIContainer_var& container, const KROUnicodeString& superTypeName,
                              const KROISpecObject_var& superStartUp) {
  SpecContainer* c = ContainerOf(container.get());
  if (!c || suName.IsNull() || typeName.IsNull()) return nullptr;
  // Start-up names are unique within a container even across types. Instances may share a name
  // with a start-up.
  for (SpecFeature* m : c->Members())
    if (m->IsStartUp() && m->Name() == suName) return nullptr;
  SpecFeature* super = FeatureOf(superStartUp.get());
  // The super start-up must live in the same container and must itself be a start-up, not an
  // instance.
  if (super && (!super->IsStartUp() || super->Container() != c)) return nullptr;
  // The super type's name and the super start-up must agree. Giving "Pad" as superTypeName needs a
  // superStartUp of type "Pad", and giving a superStartUp needs its type's name.
  if (!super && !superTypeName.IsNull()) return nullptr;
  if (super && super->Type() != superTypeName.ConvertToUTF8()) return nullptr;
  // Deriving the new class from the super's class is what lets IsSubTypeOf climb from the new type
  // to the super's. Null means that a class which is no feature type already has the name.
  const KROMetaClass* meta = SpecFeature::TypeMeta(typeName.ConvertToUTF8(), super ? super->GetMetaObject() : nullptr);
  if (!meta) return nullptr;
  SpecFeature* su = new SpecFeature(c, suName, typeName.ConvertToUTF8(), meta, true);
  if (super) {
    // The new start-up releases its super in its destructor, so it needs a reference of its own.
    super->AddRef();
    su->SetSuper(super);
  }
  // Adopt takes over the creation's reference. The one added by AsObject goes to the caller.
  c->Adopt(su);
  return AsObject(su);
}

// Records the container type alone; the second argument is ignored. A null or empty type is not
// recorded.
void SpecBindNativeFormat(const char* containerType, const char*) {
  if (containerType && *containerType) BoundFormats().insert(containerType);
}

int SpecIsBoundToNativeFormat(const char* containerType) {
  return containerType && BoundFormats().count(containerType) ? 1 : 0;
}

KROIContainer* KROCreateSpecContainer(const char* containerType) {
  if (!containerType || !*containerType) return nullptr;
  // The creation's reference passes to the caller.
  return new SpecContainer(containerType);
}

void KRORemoveSpecContainer(KROIContainer* container) {
  // Empties the container but doesn't release it: the caller's reference stays valid. An object
  // that isn't such a container is ignored.
  if (SpecContainer* c = ContainerOf(container)) c->Clear();
}
