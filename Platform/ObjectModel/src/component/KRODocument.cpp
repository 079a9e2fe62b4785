// Documents: the part document with its factory and bodies, the product
// document, and the making of a document by its kind.
#include "KRODocument.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "../documents/KRODocumentKinds.h"
#include "KROIPersistent.h"
#include "KROPartDocument.h"

KRO_IMPLEMENT_CLASS(KRODocument, KROBaseUnknown, "ObjectModel")
KRO_IMPLEMENT_CLASS(KROPart, KRODocument, "ObjectModel")
KRO_IMPLEMENT_CLASS(KROProduct, KRODocument, "ObjectModel")

KRODocument::~KRODocument() {
  // Gives back the references taken by SetDocumentToSave.
  for (KRODocument* d : _toSave) d->Release();
}

namespace {
// Whether `document` is saved with `owner`, directly or through others.
bool SavedWith(const KRODocument* owner, const KRODocument* document) {
  // The recursion ends because SetDocumentToSave refuses any link that would close a loop.
  for (const KRODocument* d : owner->GetDocumentsToSave())
    if (d == document || SavedWith(d, document)) return true;
  return false;
}
}  // namespace

// If A already saves B, directly or through others, then making B save A is refused with
// E_INVALIDARG. A loop would make SavedWith recurse without end and the documents keep each other
// alive.
HRESULT SetDocumentToSave(KRODocument* owner, KRODocument* document) {
  if (!owner || !document || owner == document || SavedWith(document, owner)) return E_INVALIDARG;
  std::vector<KRODocument*>& list = owner->_toSave;
  // A repeated request succeeds without a second entry or reference, so one ForgetDocumentToSave
  // undoes it.
  if (std::find(list.begin(), list.end(), document) != list.end()) return S_OK;
  document->AddRef();
  list.push_back(document);
  return S_OK;
}

HRESULT ForgetDocumentToSave(KRODocument* owner, KRODocument* document) {
  if (!owner || !document) return S_FALSE;
  std::vector<KRODocument*>& list = owner->_toSave;
  const auto it = std::find(list.begin(), list.end(), document);
  if (it == list.end()) return S_FALSE;
  // The entry goes before the reference, since the release may destroy the document and the list
  // must not point to it then.
  list.erase(it);
  document->Release();
  return S_OK;
}

HRESULT KRODocument::SaveDocumentsToSave() {
  // Stops at the first failed save, leaving the earlier documents saved and the later ones
  // untouched. Documents that are clean or lack KROIPersistent are skipped.
  for (KRODocument* d : _toSave) {
    KROIPersistent_var persistent(d);
    if (!persistent.IsNull() && persistent->IsDirty() && persistent->Save() < 0) return E_FAIL;
  }
  return S_OK;
}

// Only names the new document; nothing is read from the storage name. The result is null for a
// kind nobody makes.
KRODocument* KRODocument::Create(const char* kind, const KROUnicodeString& storageName) {
  KRODocument* d = nullptr;
  if (kind && std::strcmp(kind, "KROPart") == 0) {
    d = new KROPart;
  } else {
    d = KROCreateRegisteredDocument(kind);  // "vzm", the product library's product, the registered kinds
    if (!d && kind && std::strcmp(kind, "KROProduct") == 0) d = new KROProduct;  // no product library loaded
  }
  if (d) d->SetStorageName(storageName);
  return d;
}

namespace {

// The container makers by type.
std::mutex& MakersLock() {
  static std::mutex lock;
  return lock;
}
std::map<std::string, KROPartContainerMaker>& Makers() {
  static std::map<std::string, KROPartContainerMaker> makers;
  return makers;
}

// Takes over a reference the caller already has, without adding one, and releases it at the end.
// It can be moved but not copied, so each reference is released once.
struct Held {
  explicit Held(KROBaseUnknown* o = nullptr) : object(o) {}
  Held(Held&& other) noexcept : object(other.object) { other.object = nullptr; }
  // The swap hands the former object to `other`, which releases it when it is destroyed; for a
  // temporary that is the end of the statement.
  Held& operator=(Held&& other) noexcept {
    std::swap(object, other.object);
    return *this;
  }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  ~Held() {
    if (object) object->Release();
  }
  KROBaseUnknown* object;
};

}  // namespace

// A null maker withdraws the type, and a second maker replaces the first.
void KRORegisterPartContainerMaker(const char* type, KROPartContainerMaker maker) {
  if (!type) return;
  std::lock_guard<std::mutex> guard(MakersLock());
  if (maker)
    Makers()[type] = maker;
  else
    Makers().erase(type);
}

struct KROPart::Contents {
  Held root;
  std::vector<std::pair<std::string, Held>> containers;
  std::unique_ptr<KROBrpGraph> graph;
  bool visu = false;
  // One list for each display mode, 0 to 3.
  std::vector<Held> shown[4];
  // The part feature's attributes: a result feature each, once set.
  struct Attribute {
    // Tells an attribute merely created from one whose result was set, even to an empty list:
    // GetAttributeResult fails for the first and succeeds for the second.
    bool holds = false;
    std::vector<Held> objects;
    // Borrowed, not owned: a scope belongs to its graph, so the pointer is good only while that
    // graph lives.
    KROBrpScope* scope = nullptr;
  };
  std::map<std::string, Attribute> attributes;
};

KROPart::KROPart() = default;

KROPart::~KROPart() {
  _contents.reset();  // the containers and the graph first: they may hold the bodies' images
  for (KROBaseUnknown* b : _bodies) b->Release();
  if (_factory) _factory->Release();
}

// Writers call this to make the contents on first need; the const readers test `_contents` instead
// and answer as for an empty part.
KROPart::Contents& KROPart::Own() {
  if (!_contents) _contents = std::make_unique<Contents>();
  return *_contents;
}

// The new reference is taken before the old one is dropped, so setting the same container again
// cannot destroy it.
void KROPart::SetRootContainer(KROBaseUnknown* container) {
  if (container) container->AddRef();
  Own().root = Held(container);
}

KROBaseUnknown* KROPart::GetRootContainer() const { return _contents ? _contents->root.object : nullptr; }

int KROPart::GetContainerCount() const {
  return _contents ? static_cast<int>(_contents->containers.size()) : 0;
}

// Indices start at 0 and must be below GetContainerCount(). Contents must exist, as they are used
// without a test; after that, a bad index throws std::out_of_range.
const std::string& KROPart::GetContainerType(int i) const { return _contents->containers.at(size_t(i)).first; }

KROBaseUnknown* KROPart::GetContainer(int i) const { return _contents->containers.at(size_t(i)).second.object; }

KROBaseUnknown* KROPart::CreateContainer(const char* type) {
  if (!type) return nullptr;
  // The maker is copied out under the lock and called after it is released, so a maker may itself
  // register makers or create containers without a deadlock.
  KROPartContainerMaker maker = nullptr;
  {
    std::lock_guard<std::mutex> guard(MakersLock());
    const auto it = Makers().find(type);
    if (it != Makers().end()) maker = it->second;
  }
  if (!maker) return nullptr;
  // The maker's reference passes to the part, and the caller of CreateContainer only borrows the
  // pointer. Asking for the same type twice appends a second container.
  Held made(maker(this, type));
  if (!made.object) return nullptr;
  Own().containers.emplace_back(type, std::move(made));
  return _contents->containers.back().second.object;
}

KROBrpGraph* KROPart::CreateBrepContainer() {
  // Own() runs first and guarantees that `_contents` exists for the rest of the method. Later
  // calls return the same graph.
  if (!Own().graph) _contents->graph = std::make_unique<KROBrpGraph>();
  return _contents->graph.get();
}

KROBrpGraph* KROPart::GetBrepGraph() const { return _contents ? _contents->graph.get() : nullptr; }

void KROPart::CreateVisuBodyContainer() { Own().visu = true; }

bool KROPart::HasVisuBodyContainer() const { return _contents && _contents->visu; }

// Does nothing unless CreateVisuBodyContainer was called before. An object added twice is listed
// twice.
void KROPart::AddVisuBody(int mode, KROBaseUnknown* object) {
  if (!object || mode < 0 || mode > 3 || !HasVisuBodyContainer()) return;
  object->AddRef();
  _contents->shown[mode].emplace_back(object);
}

std::vector<KROBaseUnknown*> KROPart::GetVisuBodies(int mode) const {
  std::vector<KROBaseUnknown*> out;
  if (mode < 0 || mode > 3 || !HasVisuBodyContainer()) return out;
  for (const Held& h : _contents->shown[mode]) out.push_back(h.object);
  return out;
}

void KROPart::CreateAttribute(const char* key) {
  // The lookup inserts an attribute only if the key is new; an existing one keeps its result.
  if (key) Own().attributes[key];
}

bool KROPart::HasAttribute(const char* key) const {
  return key && _contents && _contents->attributes.count(key) > 0;
}

// The result is built aside and then moved in, so objects present in both the old and the new one
// are referenced again before the old references go. Null objects are dropped, and a missing
// attribute is created.
void KROPart::SetAttributeResult(const char* key, const std::vector<KROBaseUnknown*>& objects, KROBrpScope* scope) {
  if (!key) return;
  Contents::Attribute result;
  result.holds = true;
  for (KROBaseUnknown* object : objects)
    if (object) {
      object->AddRef();
      result.objects.emplace_back(object);
    }
  result.scope = scope;
  Own().attributes[key] = std::move(result);
}

bool KROPart::GetAttributeResult(const char* key, std::vector<KROBaseUnknown*>& objects, KROBrpScope*& scope) const {
  // Cleared first, so a failed call leaves an empty list and a null scope. On success the objects
  // are lent without a reference.
  objects.clear();
  scope = nullptr;
  if (!HasAttribute(key)) return false;
  const Contents::Attribute& a = _contents->attributes.at(key);
  if (!a.holds) return false;
  for (const Held& h : a.objects) objects.push_back(h.object);
  scope = a.scope;
  return true;
}

// ---- the B-rep graph ----

KROBrpAssociation::~KROBrpAssociation() {
  for (int i = 1; i <= _objects.Size(); ++i) _objects[i]->Release();
}

// The new objects are referenced before the old ones are released: replacing A by A takes its
// count from 1 to 2 and back to 1, where the opposite order could destroy it.
void KROBrpAssociation::SetAssociatedObjects(const KROListPtrKROBaseUnknown& objects) {
  KROListPtrKROBaseUnknown kept;
  for (int i = 1; i <= objects.Size(); ++i)
    if (objects[i]) {
      objects[i]->AddRef();
      kept.Append(objects[i]);
    }
  for (int i = 1; i <= _objects.Size(); ++i) _objects[i]->Release();
  _objects = kept;
}

bool KROBrpAssociation::IsAssociatedTo(const KROBaseUnknown* object) const {
  return object && _objects.Locate(const_cast<KROBaseUnknown*>(object)) > 0;
}

KROBrpGraph::KROBrpGraph() = default;
KROBrpGraph::~KROBrpGraph() = default;

KROBrpScope* KROBrpGraph::CreateScope() {
  // Scopes are numbered from 1 in order of creation. The graph owns them, and callers only borrow
  // the pointer.
  _scopes.emplace_back(new KROBrpScope(this, GetNbScopes() + 1));
  return _scopes.back().get();
}

KROBrpObject* KROBrpGraph::CreateNode(KROBrpScope* scope) {
  // A scope of another graph is refused, since the node is owned by this graph while the scope
  // merely lists its address.
  if (!scope || scope->GetGraph() != this) return nullptr;
  _nodes.emplace_back(new KROBrpObject(this, GetNbNodes() + 1, scope));
  scope->_nodes.push_back(_nodes.back().get());
  return _nodes.back().get();
}

// When several scopes are associated with the object, the one created first is returned.
KROBrpScope* KROBrpGraph::FindScopeAssociatedTo(const KROBaseUnknown* object) const {
  for (const auto& s : _scopes)
    if (s->IsAssociatedTo(object)) return s.get();
  return nullptr;
}

// Referencing before releasing makes it harmless to set the current factory again; null just
// removes it.
void KROPart::SetFactory(KROBaseUnknown* factory) {
  if (factory) factory->AddRef();
  if (_factory) _factory->Release();
  _factory = factory;
}

// Each call takes a reference, even for a body already listed, and the destructor releases one per
// entry.
void KROPart::AddBody(KROBaseUnknown* body) {
  if (!body) return;
  body->AddRef();
  _bodies.push_back(body);
}
