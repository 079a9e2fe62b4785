/*
 * Implements the feature model: containers own features, features own attributes, and list
 * attributes hold child features. A feature is referenced by its container and by the list it sits
 * in, while father, owner and container links are plain pointers that must be cleared when the
 * other side goes. Start-ups are features that serve as types: instances copy their attributes and
 * keep them alive. Events run from a publisher to its callbacks and then on to its subscribers.
 * FeatureOf, ContainerOf and EventsOf lead from an interface pointer back to these classes.
 */
#include "SpecCore.h"

#include <algorithm>
#include <mutex>

namespace kro_platform {

// -------------------------------------------------------------------- events

SpecEvents::~SpecEvents() {
  // The two sides of a subscription hold plain pointers to each other, so the one destroyed first
  // must take itself out of the other's list.
  for (SpecEvents* p : _publishers) {
    auto& s = p->_subscribers;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
  }
  for (SpecEvents* s : _subscribers) {
    auto& p = s->_publishers;
    p.erase(std::remove(p.begin(), p.end(), this), p.end());
  }
  for (KROISpecCB* cb : _callbacks) cb->Release();
}

void SpecEvents::SubscribeTo(SpecEvents* publisher) {
  // Subscribing to oneself or twice to the same publisher is ignored, so a subscriber gets an
  // event once from each publisher.
  if (!publisher || publisher == this) return;
  if (std::find(_publishers.begin(), _publishers.end(), publisher) != _publishers.end()) return;
  _publishers.push_back(publisher);
  publisher->_subscribers.push_back(this);
}

void SpecEvents::AddCallback(KROISpecCB* cb) {
  if (!cb || std::find(_callbacks.begin(), _callbacks.end(), cb) != _callbacks.end()) return;
  // The list keeps a reference until RemoveCallback or the destructor gives it back.
  cb->AddRef();
  _callbacks.push_back(cb);
}

void SpecEvents::RemoveCallback(KROISpecCB* cb) {
  auto it = std::find(_callbacks.begin(), _callbacks.end(), cb);
  if (it == _callbacks.end()) return;
  _callbacks.erase(it);
  cb->Release();
}

void SpecEvents::Publish(const char* event, KROBaseUnknown* about, int depth) {
  if (depth > 64) return;  // subscriptions never loop in practice; stay bounded if they do
  // Loops over a copy, so a callback may add or remove callbacks without disturbing the iteration.
  // One added now first hears the next event.
  std::vector<KROISpecCB*> cbs = _callbacks;
  for (KROISpecCB* cb : cbs) cb->OnSpecEvent(event, about);
  std::vector<SpecEvents*> subs = _subscribers;
  for (SpecEvents* s : subs) s->Publish(event, about, depth + 1);
}

// ----------------------------------------------------------------- attribute

KRO_IMPLEMENT_CLASS(SpecAttribute, KROISpecAttribute, "FeatureSpecs")

SpecAttribute::SpecAttribute(const KROUnicodeString& name, int kind, int elementKind, int quality)
    : _name(name), _kind(kind), _elementKind(elementKind), _quality(quality) {}

SpecAttribute::~SpecAttribute() { TakeAll(); }

void SpecAttribute::SetString(const KROUnicodeString& value, int) {
  _string = value;
  // A value is either a string or a double, so setting one clears the other's flag. After
  // SetString, GetDouble returns false and leaves its argument alone.
  _hasValue = _isString = true;
  _isDouble = false;
}

void SpecAttribute::SetDouble(double v) {
  _double = v;
  _hasValue = _isDouble = true;
  _isString = false;
}

bool SpecAttribute::GetDouble(double* v) const {
  if (!_hasValue || !_isDouble) return false;
  *v = _double;
  return true;
}

void SpecAttribute::CopyValueFrom(const SpecAttribute& o) {
  // The members of a list aren't copied, since a feature has one father. The copied list attribute
  // starts empty and without a value.
  _hasValue = o._hasValue && o._kind != tk_list;
  _isString = o._isString;
  _isDouble = o._isDouble;
  _string = o._string;
  _double = o._double;
}

// The list takes its own reference, and the attribute's owner becomes the feature's father.
void SpecAttribute::AppendFeature(SpecFeature* f) {
  f->AddRef();
  _list.push_back(f);
  _hasValue = true;
  f->SetFather(_owner);
}

// Appends at the end; the integer arguments are ignored. Attributes that aren't lists or have no
// owner refuse the feature.
void SpecAttribute::InsertSpecObject(const KROISpecObject_var& feature, int, int, int) {
  if (_kind != tk_list || feature.IsNull()) return;
  SpecFeature* f = FeatureOf(feature.get());
  if (!f || !f->Alive() || !_owner) return;
  // The climb starts at the owner itself. If A holds B and B holds C, inserting A into a list of C
  // passes C and B, meets A and stops. A cycle would make this loop and Delete run without end.
  for (SpecFeature* up = _owner; up; up = up->Father())
    if (up == f) return;  // a feature never holds one of its fathers
  if (std::find(_list.begin(), _list.end(), f) != _list.end()) return;
  // A feature has one father: it leaves the list that held it.
  if (SpecFeature* old = f->Father()) {
    // Keeps the feature alive while TakeOut drops the old list's reference. TakeOut also clears
    // the father, so it must run before AppendFeature sets the new one.
    f->AddRef();
    for (SpecAttribute* a : old->AllAttributes()) a->TakeOut(f);
    AppendFeature(f);
    f->Release();
    return;
  }
  AppendFeature(f);
}

KROListValKROISpecObject_var* SpecAttribute::ListValues(int) {
  auto* l = new KROListValKROISpecObject_var;
  for (SpecFeature* f : _list) {
    KROISpecObject* o = f->AsSpecObject();
    if (o) l->Append(KROISpecObject_var(o, 0));
  }
  return l;
}

bool SpecAttribute::TakeOut(SpecFeature* f) {
  auto it = std::find(_list.begin(), _list.end(), f);
  if (it == _list.end()) return false;
  _list.erase(it);
  // The father is cleared only if it is still this attribute's owner.
  if (f->Father() == _owner) f->SetFather(nullptr);
  f->Release();
  return true;
}

// Empties the list and hands its references over: the caller must release each feature returned.
// It compares fathers with _owner, so it has to be called before SetOwner(nullptr).
std::vector<SpecFeature*> SpecAttribute::TakeAll() {
  std::vector<SpecFeature*> out;
  out.swap(_list);
  for (SpecFeature* f : out) {
    if (f->Father() == _owner) f->SetFather(nullptr);
  }
  return out;  // references pass to the caller
}

// ------------------------------------------------------------------- feature

const KROMetaClass* SpecFeature::BaseMeta() {
  static const KROMetaClass* m =
      fct_RetrieveMetaObject("KROSpecFeature", KROMetaKindClass, KROBaseUnknown::MetaObject(), "KRONull", "FeatureSpecs");
  return m;
}

// Finds or makes the class of a feature type. superMeta counts only when the class is first made:
// a second call for the same type returns the existing class, whatever super is passed.
const KROMetaClass* SpecFeature::TypeMeta(const std::string& type, const KROMetaClass* superMeta) {
  const KROMetaClass* existing = KROMetaClass::Find(type.c_str());
  if (existing && existing->IsAKindOf(BaseMeta())) return existing;
  if (existing) return nullptr;  // the name belongs to some class: not a feature type
  return fct_RetrieveMetaObject(type.c_str(), KROMetaKindClass, superMeta ? superMeta : BaseMeta(), type.c_str(),
                                "FeatureSpecs");
}

SpecFeature::SpecFeature(SpecContainer* c, const KROUnicodeString& name, const std::string& type,
                         const KROMetaClass* meta, bool startUp)
    : _container(c), _name(name), _type(type), _meta(meta), _startUp(startUp) {}

SpecFeature::~SpecFeature() {
  for (SpecAttribute* a : _attributes) {
    // Children are released, not deleted, so one that its container still holds lives on without a
    // father.
    for (SpecFeature* child : a->TakeAll()) child->Release();
    // A client may still hold the attribute, which must not point to a destroyed feature.
    a->SetOwner(nullptr);
    a->Release();
  }
  if (_startUpOf) _startUpOf->Release();
  if (_super) _super->Release();
}

bool SpecFeature::IsSubTypeOf(const std::string& type) const {
  // Climbs from the feature's own class and stops before KROSpecFeature, so that base name gives
  // false.
  for (const KROMetaClass* m = _meta; m && m != BaseMeta(); m = m->GetBase())
    if (type == m->ClassName()) return true;
  return false;
}

SpecAttribute* SpecFeature::FindAttribute(const KROUnicodeString& name) const {
  for (SpecAttribute* a : _attributes)
    if (a->Name() == name) return a;
  return nullptr;
}

SpecAttribute* SpecFeature::AddAttribute(const KROUnicodeString& name, int kind, int elementKind, int quality) {
  // Names are unique within a feature. InstanciateFeature relies on getting the existing attribute
  // back.
  if (SpecAttribute* a = FindAttribute(name)) return a;
  SpecAttribute* a = new SpecAttribute(name, kind, elementKind, quality);
  a->SetOwner(this);
  _attributes.push_back(a);
  return a;
}

// Children in a removed list lose their father but aren't deleted. An attribute of another feature
// is ignored.
void SpecFeature::RemoveAttribute(SpecAttribute* a) {
  auto it = std::find(_attributes.begin(), _attributes.end(), a);
  if (it == _attributes.end()) return;
  _attributes.erase(it);
  for (SpecFeature* child : a->TakeAll()) child->Release();
  a->SetOwner(nullptr);
  a->Release();
}

// Creates a feature of the same type in container c. The pointer returned is borrowed, because the
// container holds the creation's reference.
SpecFeature* SpecFeature::InstanciateFeature(const KROUnicodeString& name, SpecContainer* c) {
  if (!c || !Alive()) return nullptr;
  // An instance made from another instance refers to the same start-up, not to the instance it was
  // copied from.
  SpecFeature* su = _startUp ? this : _startUpOf;
  KROUnicodeString n = name;
  // An unnamed instance gets the start-up's name and a number from the target container: for "Pad"
  // and a counter of 3 the name is "Pad.3".
  if (n.IsNull()) {
    const KROUnicodeString base = su ? su->Name() : _name;
    KROUnicodeString counter;
    counter.BuildFromNum(c->NextCounter(base), "%d");
    n = base + "." + counter;
  }
  SpecFeature* f = new SpecFeature(c, n, _type, _meta, false);
  if (su) {
    su->AddRef();
    f->_startUpOf = su;
  }
  if (_startUp) {
    // The type's attributes, super types first, with their values.
    std::vector<SpecFeature*> chain;
    // Inserting at the front turns the climb around: for C derived from B derived from A the chain
    // is A, B, C. If B and C both have "Length", AddAttribute returns B's copy and CopyValueFrom
    // puts C's value in it, so the most derived value wins.
    for (SpecFeature* s = this; s; s = s->_super) chain.insert(chain.begin(), s);
    for (SpecFeature* s : chain)
      for (SpecAttribute* a : s->_attributes)
        f->AddAttribute(a->Name(), a->Kind(), a->ElementKind(), a->Quality())->CopyValueFrom(*a);
  } else {
    // An instance already has its super types' attributes, so its own list is enough, and the
    // current values are copied.
    for (SpecAttribute* a : _attributes)
      f->AddAttribute(a->Name(), a->Kind(), a->ElementKind(), a->Quality())->CopyValueFrom(*a);
  }
  c->Adopt(f);
  KROISpecObject* made = f->AsSpecObject();
  // Published on the source feature's events, after the new feature has joined its container. The
  // reference held in made lasts just for this call.
  _events.Publish("Instanciate", made);
  if (made) made->Release();
  return f;
}

void SpecFeature::Delete() {
  if (!Alive()) return;
  // The lists and the container give up their references below; this one keeps the feature alive
  // until the end.
  AddRef();
  if (_father) _father->RemoveChildFromLists(this);
  // Kept in a local because Drop still needs the container after the member is cleared.
  SpecContainer* c = _container;
  _container = nullptr;
  // Children held in this feature's lists go with it.
  for (SpecAttribute* a : _attributes) {
    for (SpecFeature* child : a->TakeAll()) {
      // TakeAll has already cleared the child's father, so the child doesn't search this feature's
      // lists again. The Release after it gives back the list's reference.
      child->Delete();
      child->Release();
    }
  }
  c->Drop(this);
  Release();
}

void SpecFeature::RemoveChildFromLists(SpecFeature* child) {
  for (SpecAttribute* a : _attributes)
    if (a->TakeOut(child)) return;
}

void SpecFeature::RemoveChild(SpecFeature* child) {
  if (!child || child->_father != this) return;
  child->Delete();
}

// The query adds a reference, which the caller must release. Null means the interface isn't
// answered.
KROISpecObject* SpecFeature::AsSpecObject() {
  void* out = nullptr;
  if (QueryInterface(KROISpecObject::ClassId(), &out) < 0) return nullptr;
  return static_cast<KROISpecObject*>(static_cast<KROBaseUnknown*>(out));
}

// ----------------------------------------------------------------- container

SpecContainer::SpecContainer(const std::string& type) : _type(type) {
  // The type "Part" gives the class name "KROSpecContainer:Part". ContainerOf recognizes
  // containers by this prefix, so the two must change together.
  const std::string name = "KROSpecContainer:" + type;
  _meta = fct_RetrieveMetaObject(name.c_str(), KROMetaKindClass, KROIContainer::MetaObject(), type.c_str(),
                                 "FeatureSpecs");
}

SpecContainer::~SpecContainer() { Clear(); }

void SpecContainer::Clear() {
  std::vector<SpecFeature*> members;
  // The member list is emptied first, so a Drop that arrives while features are being released
  // finds nothing and can't release one twice.
  members.swap(_members);
  // All features are detached before the first is released, since a release can destroy a feature
  // that others refer to.
  for (SpecFeature* f : members) f->Detach();
  for (SpecFeature* f : members) f->Release();
}

// Takes over the caller's reference without adding one; Drop and Clear give it back.
void SpecContainer::Adopt(SpecFeature* f) { _members.push_back(f); }

void SpecContainer::Drop(SpecFeature* f) {
  auto it = std::find(_members.begin(), _members.end(), f);
  if (it == _members.end()) return;
  _members.erase(it);
  f->Release();
}

KROListValKROISpecObject_var* SpecContainer::ListMembers() const {
  auto* l = new KROListValKROISpecObject_var;
  for (SpecFeature* f : _members)
    if (KROISpecObject* o = f->AsSpecObject()) l->Append(KROISpecObject_var(o, 0));
  return l;
}

// Returns a borrowed pointer. The type is compared exactly, without looking at super types.
SpecFeature* SpecContainer::FindStartUp(const KROUnicodeString& name, const std::string& type) const {
  for (SpecFeature* f : _members)
    if (f->IsStartUp() && f->Name() == name && f->Type() == type) return f;
  return nullptr;
}

// -------------------------------------------------------------------- lookup

SpecFeature* FeatureOf(KROBaseUnknown* object) {
  if (!object) return nullptr;
  KROBaseUnknown* impl = object->GetImpl(0);
  // The class test makes the cast below valid. The implementation is asked first because the
  // object may be a tie.
  if (!impl || !impl->GetMetaObject()->IsAKindOf(SpecFeature::BaseMeta())) return nullptr;
  return static_cast<SpecFeature*>(impl);
}

SpecContainer* ContainerOf(KROBaseUnknown* object) {
  if (!object) return nullptr;
  KROBaseUnknown* impl = object->GetImpl(0);
  if (!impl || !impl->GetMetaObject()->IsAKindOf("KROIContainer")) return nullptr;
  // Another class may also derive from KROIContainer, so the prefix is tested before the cast.
  // rfind from position 0 matches at the start of the name only.
  if (std::string(impl->GetMetaObject()->ClassName()).rfind("KROSpecContainer:", 0) != 0) return nullptr;
  return static_cast<SpecContainer*>(impl);
}

// The lists returned are part of the feature or container, so the pointer is valid only as long as
// that object lives.
SpecEvents* EventsOf(KROBaseUnknown* object) {
  if (SpecFeature* f = FeatureOf(object)) return &f->Events();
  if (SpecContainer* c = ContainerOf(object)) return &c->Events();
  return nullptr;
}

}  // namespace kro_platform
