// Products, their references and named shapes, and their representations in
// the frame of the root.
#include "KROPrdProduct.h"

#include "KROPrdDocument.h"

#include <algorithm>
#include <atomic>
#include <cmath>

KRO_IMPLEMENT_CLASS(KROPrdReference, KROBaseUnknown, "ProductModel")
KRO_IMPLEMENT_CLASS(KROPrdProduct, KROBaseUnknown, "ProductModel")

namespace {
// One clock for the changes of products and references: a reference may be
// shared by the assemblies of several documents, so its changes are stamped
// rather than counted on a root.
unsigned long NextChangeStamp() {
  // The increment comes before the return, so the first stamp handed out is 1, and the atomic
  // gives concurrent callers distinct values.
  static std::atomic<unsigned long> clock{0};
  return ++clock;
}
}  // namespace

// ------------------------------------------------------------ references

KROPrdReference::KROPrdReference(const std::string& partNumber) : _partNumber(partNumber) {}
KROPrdReference::~KROPrdReference() = default;

// Stamps a change even when the number stays the same, unlike SetPartDocument.
void KROPrdReference::SetPartNumber(const std::string& partNumber) {
  _partNumber = partNumber;
  _stamp = NextChangeStamp();
}

void KROPrdReference::SetPartDocument(const std::string& path) {
  // An unchanged path must not move the stamp, or GetRevision would report a change in each
  // assembly sharing this reference.
  if (path == _partDocument) return;
  _partDocument = path;
  _stamp = NextChangeStamp();
}

// Takes ownership of the shape and replaces one already stored under the name, which invalidates
// pointers GetShape returned for it. The linkable is optional.
HRESULT KROPrdReference::SetShape(const std::string& name, std::unique_ptr<KRO3DBagRep> shape,
                                  KROBaseUnknown* linkable) {
  if (name.empty() || !shape) return E_INVALIDARG;
  // Must be read before the insertion, after which the map is not empty. It is true again once all
  // shapes have been removed, so the next one added becomes active and default.
  const bool first = _shapes.empty();
  _shapes[name] = std::move(shape);
  // Replacing a shape without giving a linkable drops the old link, which belonged to the shape
  // just replaced.
  if (linkable)
    _links[name] = KROBaseUnknown_var(linkable);
  else
    _links.erase(name);
  if (first) _active = _default = name;
  _stamp = NextChangeStamp();
  return S_OK;
}

// Clears the active and default names when they designate the removed shape, so neither is left
// naming a shape that is gone.
HRESULT KROPrdReference::RemoveShape(const std::string& name) {
  if (_shapes.erase(name) == 0) return E_FAIL;
  _links.erase(name);
  if (_active == name) _active.clear();
  if (_default == name) _default.clear();
  _stamp = NextChangeStamp();
  return S_OK;
}

KROBaseUnknown* KROPrdReference::GetShapeLinkable(const std::string& name) const {
  const auto it = _links.find(name);
  return it == _links.end() ? nullptr : it->second.get();
}

const KRO3DBagRep* KROPrdReference::GetShape(const std::string& name) const {
  auto it = _shapes.find(name);
  return it == _shapes.end() ? nullptr : it->second.get();
}

std::vector<std::string> KROPrdReference::ListShapes() const {
  std::vector<std::string> names;
  for (const auto& s : _shapes) names.push_back(s.first);
  return names;
}

HRESULT KROPrdReference::SetActiveShape(const std::string& name) {
  if (!GetShape(name)) return E_FAIL;
  _active = name;
  _stamp = NextChangeStamp();
  return S_OK;
}

HRESULT KROPrdReference::SetDefaultShape(const std::string& name) {
  if (!GetShape(name)) return E_FAIL;
  _default = name;
  _stamp = NextChangeStamp();
  return S_OK;
}

// Falls back on the default shape when no active one is found. With A as default and B active,
// removing B clears the active name and A is returned; removing A too gives null. The pointer
// stays owned by this reference.
const KRO3DBagRep* KROPrdReference::GetRepresentation() const {
  if (const KRO3DBagRep* active = GetShape(_active)) return active;
  return GetShape(_default);
}

// ------------------------------------------------------------ products

KROPrdProduct::KROPrdProduct(KROPrdReference* reference, const std::string& name, KROPrdProduct* father)
    : _reference(reference), _name(name), _father(father) {
  // The reference must not be null: it is used here without a test and held until the destructor
  // releases it.
  _reference->AddRef();
}

// A child may outlive its father if someone else holds it, so its father pointer is cut before the
// release; it then becomes the root of its own tree.
KROPrdProduct::~KROPrdProduct() {
  for (KROPrdProduct* c : _children) {
    c->_father = nullptr;
    c->Release();
  }
  _reference->Release();
}

// The answer is read from the root alone, so a removed subtree no longer answers the document it
// came from.
KRODocument* KROPrdProduct::GetDocument() const {
  const KROPrdProduct* root = this;
  while (root->_father) root = root->_father;
  return root->_document;
}

// The caller owns the returned root and must release it.
KROPrdProduct* KROPrdProduct::CreateRoot(const std::string& partNumber) {
  KROPrdReference* reference = new KROPrdReference(partNumber);
  KROPrdProduct* root = new KROPrdProduct(reference, partNumber, nullptr);
  reference->Release();  // the root holds it
  return root;
}

// The new child belongs to this product, so the returned pointer is borrowed. Names are unique
// among siblings: an empty or taken name gives null. A given reference is shared and partNumber is
// then ignored; without one a new reference is made, numbered after the name if partNumber is
// empty.
KROPrdProduct* KROPrdProduct::AddProduct(KROPrdReference* reference, const std::string& name,
                                         const std::string& partNumber) {
  if (name.empty() || FindChild(name)) return nullptr;
  KROPrdProduct* child;
  if (reference) {
    child = new KROPrdProduct(reference, name, this);
  } else {
    KROPrdReference* fresh = new KROPrdReference(partNumber.empty() ? name : partNumber);
    child = new KROPrdProduct(fresh, name, this);
    fresh->Release();
  }
  _children.push_back(child);
  Changed();
  return child;
}

HRESULT KROPrdProduct::RemoveProduct(KROPrdProduct* child) {
  auto it = std::find(_children.begin(), _children.end(), child);
  if (!child || it == _children.end()) return E_FAIL;
  _children.erase(it);
  Changed();
  // Detached before the release because the child survives if the caller holds it. The pointer
  // passed in may be dangling afterwards if the caller does not.
  child->_father = nullptr;
  child->Release();
  return S_OK;
}

KROPrdProduct* KROPrdProduct::GetRoot() {
  KROPrdProduct* p = this;
  while (p->_father) p = p->_father;
  return p;
}

KROPrdProduct* KROPrdProduct::GetChild(int index) const {
  if (index < 0 || index >= GetChildCount()) return nullptr;
  return _children[static_cast<size_t>(index)];
}

// Looks at direct children only, not at the levels below.
KROPrdProduct* KROPrdProduct::FindChild(const std::string& name) const {
  for (KROPrdProduct* c : _children)
    if (c->_name == name) return c;
  return nullptr;
}

// Depth first, each product before its children and siblings in their order. The pointers are
// borrowed.
std::vector<KROPrdProduct*> KROPrdProduct::ListDescendants(bool withSelf) const {
  std::vector<KROPrdProduct*> out;
  if (withSelf) out.push_back(const_cast<KROPrdProduct*>(this));
  for (KROPrdProduct* c : _children) {
    const std::vector<KROPrdProduct*> below = c->ListDescendants(true);
    out.insert(out.end(), below.begin(), below.end());
  }
  return out;
}

// The twelve numbers are three axis columns followed by the translation. Nothing is stored unless
// all are finite and the matrix can be inverted.
HRESULT KROPrdProduct::SetPosition(const double position[12]) {
  if (!position) return E_INVALIDARG;
  for (int i = 0; i < 12; ++i)
    if (!std::isfinite(position[i])) return E_INVALIDARG;
  const KROMathTransformation p(position);
  // Written as a negated comparison so that a determinant that is not a number is refused along
  // with zero.
  if (!(std::fabs(p.Determinant()) > 0.0)) return E_INVALIDARG;
  _position = p;
  Changed();
  return S_OK;
}

HRESULT KROPrdProduct::SetName(const std::string& name) {
  if (name.empty()) return E_INVALIDARG;
  // Tested before the siblings, since FindChild on the father would find this very product and
  // refuse its own name.
  if (name == _name) return S_OK;
  if (_father && _father->FindChild(name)) return E_FAIL;
  _name = name;
  Changed();
  return S_OK;
}

// The stamp goes on the root as it is at the time of the call, so the father links must be in
// place first.
void KROPrdProduct::Changed() { GetRoot()->_revision = NextChangeStamp(); }

// Gives the latest stamp found on the root or on a reference used in the tree. Since one clock
// serves both, they compare directly: a root stamped 7 using a reference stamped 9 gives 9.
// Removing a product does not lower the result, because RemoveProduct puts a newer stamp on the
// root.
unsigned long KROPrdProduct::GetRevision() const {
  const KROPrdProduct* root = this;
  while (root->_father) root = root->_father;
  unsigned long last = root->_revision;
  std::vector<const KROPrdProduct*> todo{root};
  while (!todo.empty()) {
    const KROPrdProduct* p = todo.back();
    todo.pop_back();
    if (p->_reference) last = std::max(last, p->_reference->GetChangeStamp());
    todo.insert(todo.end(), p->_children.begin(), p->_children.end());
  }
  return last;
}

void KROPrdProduct::GetPosition(double position[12]) const { _position.GetCoef(position); }

KROMathTransformation KROPrdProduct::GetAbsolutePosition() const {
  KROMathTransformation total = _position;
  // Each father is multiplied on the left, so the root's own position is applied last. A product
  // at x = 5 under a father at x = 10, without rotations, ends at x = 15.
  for (const KROPrdProduct* f = _father; f; f = f->_father) total = f->_position * total;
  return total;
}

std::unique_ptr<KRO3DBagRep> KROPrdProduct::GiveRep() const {
  const KRO3DBagRep* shape = _reference->GetRepresentation();
  if (!shape) return nullptr;
  auto bag = std::make_unique<KRO3DBagRep>();
  // The shape is cloned because the reference keeps the original and may share it with other
  // products, each placed differently.
  bag->AddChild(shape->Clone());
  double coef[12];
  GetAbsolutePosition().GetCoef(coef);
  bag->SetMatrix(coef);
  return bag;
}

// True when the product's reference names a part document; an object that does not give a product
// answers false.
bool KROPrdIsAProductFromKROPart(KROBaseUnknown* product) {
  KROIProduct_var asProduct(product);
  KROPrdProduct* p = asProduct.IsNull() ? nullptr : asProduct->GetProduct();
  return p && p->GetReference() && !p->GetReference()->GetPartDocument().empty();
}
