#include "KROFactoryImpl.h"

#include <cstring>
#include <string>
#include <unordered_set>

#include "KROMetaClass.h"

namespace kro_kernel {

namespace {
BodyCreator g_bodyCreator = nullptr;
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
    : _parent(parent), _resolution(resolution > 0.0 ? resolution : 0.001) {}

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

ObjectNode* FactoryImpl::Check(const KROGeometry* object, const char* what) const {
  std::string text = what ? what : "object";
  if (!object) KRORaiseGeoObIn("GeoObInNull", (text + " is null").c_str());
  if (!_held.count(object))
    KRORaiseGeoObIn("GeoObInForeign", (text + " belongs to another factory or was freed").c_str());
  ObjectNode* node = ObjectNode::Of(object);
  if (node->Removed()) KRORaiseGeoObIn("GeoObInRemoved", (text + " was removed from its factory").c_str());
  return node;
}

void FactoryImpl::Register(ObjectNode* node) {
  if (_closing) KRORaiseGeoObInt("GeoObIntClosed", "the factory is closing");
  _byTag.push_back(node);
  node->_factory = this;
  node->_tag = static_cast<int32_t>(_byTag.size());
  _held.insert(node->AsGeometry());
  ++_live;
}

int FactoryImpl::IsValidObject(const KROGeometry* object) const {
  if (!object || !_held.count(object)) return 0;
  ObjectNode* node = ObjectNode::Of(object);
  return (node && node->Factory() == this && !node->Removed()) ? 1 : 0;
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
  if (!_held.count(object))
    KRORaiseGeoObIn("GeoObInForeign", "object to remove belongs to another factory or was freed");
  ObjectNode* node = ObjectNode::Of(object);
  if (node->Removed()) return 0;
  if (mode == 1 && node->UseCount() > 0) return 0;
  RemoveNode(node);
  return 1;
}

void FactoryImpl::RemoveNode(ObjectNode* node) {
  std::vector<KROGeometry*> links;
  node->CollectLinks(links);
  // Keep the links alive while this object lets them go: a tombstoned link
  // is freed by its last use, and a link may go with an earlier one.
  for (KROGeometry* g : links) g->AddRef();
  node->OnRemove();
  node->_removed = true;
  --_live;
  node->DropLinks();
  node->Attributes()->DeleteAll(node->AsGeometry());
  // What only this object used goes with it.
  for (KROGeometry* g : links) {
    ObjectNode* l = ObjectNode::Of(g);
    if (l && l->Factory() == this && !l->Removed() && l->UseCount() == 0 && l->Mode() != 1) RemoveNode(l);
  }
  for (KROGeometry* g : links) g->Release();
  TryFree(node);
}

void FactoryImpl::TryFree(ObjectNode* node) {
  if (_closing || !node->Removed() || node->UseCount() > 0) return;
  KROGeometry* g = node->AsGeometry();
  if (g->GetRefCount() > 1) return;  // still referenced from outside; freed on its last Release
  int32_t tag = node->Tag();
  if (tag >= 1 && tag <= static_cast<int32_t>(_byTag.size()) && _byTag[tag - 1] == node) {
    _byTag[tag - 1] = nullptr;
    _held.erase(g);
    g->Release();
  }
}

void FactoryImpl::Close() {
  if (_closing) return;
  _closing = true;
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
      delete n->AsGeometry();
    }
  }
  _byTag.clear();
  _held.clear();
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
  if (n->_uses == 0 && n->_removed && n->_factory) n->_factory->TryFree(n);
}

void RegisterObject(FactoryImpl* factory, ObjectNode* node) {
  if (!factory) KRORaiseGeoObIn("GeoObInNull", "no factory");
  factory->Register(node);
}

void ReleaseHook(ObjectNode* node) {
  if (node->Factory()) node->Factory()->TryFree(node);
}

KROGeoFactory* FactoryInterface(FactoryImpl* f) { return f; }

void CollectAllLinks(const ObjectNode* start, std::vector<KROGeometry*>& out) {
  std::vector<const ObjectNode*> todo{start};
  std::unordered_set<const void*> seen{start};
  for (size_t i = 0; i < todo.size(); ++i) {
    std::vector<KROGeometry*> direct;
    todo[i]->CollectLinks(direct);
    for (KROGeometry* g : direct) {
      const ObjectNode* n = ObjectNode::Of(g);
      if (!seen.insert(n ? static_cast<const void*>(n) : static_cast<const void*>(g)).second) continue;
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

void PLXCloseRootContainer(KROGeoFactory* factory) {
  if (!factory) return;
  FactoryImpl* f = static_cast<FactoryImpl*>(factory->GetImpl(0));
  if (!f || !f->IsAKindOf(FactoryImpl::MetaObject())) KRORaiseGeoObIn("GeoObInForeign", "foreign factory");
  f->Close();
  f->Release();
}
