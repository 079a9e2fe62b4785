// Models, their registry and the current model; the store's element table
// and rings.
#include <cmath>
#include <map>

#include "KROLegacyStore.h"

namespace kro_legacy {
namespace {

// Keeps the registered models by number along with the current one, and implements the element
// store behind each model. A call given no model falls back on the current one, while a given
// pointer must first be found in the registry. Elements are addressed by 1-based number, and the
// rings that join them are held as previous and next numbers inside the elements. NOVRAEntity
// reaches its element through its model and number, so its data methods look the element up afresh
// and can report one that is erased or unknown.
struct Registry {
  std::map<int32_t, NOVRAModel*> models;
  int32_t lastNumber = 0;
  NOVRAModel* current = nullptr;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

ModelStore* Current() {
  NOVRAModel* model = TheRegistry().current;
  return model ? &model->Store() : nullptr;
}

void SetCurrent(NOVRAModel* model) { TheRegistry().current = model; }

ModelStore* StoreOf(NOVRAModel* model) {
  if (!model) return Current();
  // Looked up by address, never read through it: a closed model's stale
  // pointer is refused.
  for (const auto& m : TheRegistry().models)
    if (m.second == model) return &model->Store();
  return nullptr;
}

// storeOut is written as soon as a store is found, even if the element then is not. On a null
// result error says why: no model, a number out of range or an erased element.
Element* FindElement(NOVRAModel* model, int32_t number, int32_t& error, ModelStore** storeOut) {
  ModelStore* store = StoreOf(model);
  if (!store) {
    error = KROLegacyErrNoModel;
    return nullptr;
  }
  if (storeOut) *storeOut = store;
  Element* e = store->Find(number);
  error = e ? KROLegacyOk : store->Check(number);
  return e;
}

Element* ModelStore::Find(int32_t element) {
  if (element < 1 || element > static_cast<int32_t>(elements.size())) return nullptr;
  Element& e = elements[static_cast<size_t>(element) - 1];
  return e.erased ? nullptr : &e;
}

int32_t ModelStore::Check(int32_t element) const {
  if (element < 1 || element > static_cast<int32_t>(elements.size())) return KROLegacyErrNoElement;
  return elements[static_cast<size_t>(element) - 1].erased ? KROLegacyErrErased : KROLegacyOk;
}

Element& ModelStore::Add(int32_t type, int32_t subtype, int32_t userType, int32_t userSubtype) {
  elements.emplace_back();
  Element& e = elements.back();
  // The size after the append is the number, so element n sits at index n - 1, where Find and
  // Check look for it.
  e.number = static_cast<int32_t>(elements.size());
  e.type = type;
  e.subtype = subtype;
  e.userType = userType;
  e.userSubtype = userSubtype;
  e.workspace = currentWorkspace;
  return e;
}

// The store owns the handles and makes each on first request, so repeated calls give the same
// pointer until DropEntity. The slots may lag behind the elements and are brought up to their
// count when a number lies beyond them.
NOVRAEntity* ModelStore::Entity(int32_t element) {
  if (!Find(element)) return nullptr;
  if (entities.size() < static_cast<size_t>(element)) entities.resize(elements.size());
  auto& slot = entities[static_cast<size_t>(element) - 1];
  if (!slot) slot.reset(new NOVRAEntity(owner, element));
  return slot.get();
}

void ModelStore::DropEntity(int32_t element) {
  if (element >= 1 && static_cast<size_t>(element) <= entities.size())
    entities[static_cast<size_t>(element) - 1].reset();
}

// Joins the two neighbours over the gap: in a ring 1, 2, 3, taking out 2 sets 1's next to 3 and
// 3's previous to 1. An element that is not in the ring is left as it is.
void ModelStore::Unlink(Element& element, int32_t chain) {
  auto it = element.chains.find(chain);
  if (it == element.chains.end()) return;
  ChainLink link = it->second;
  element.chains.erase(it);
  if (link.previous == element.number) return;  // alone in its ring
  Element* previous = Find(link.previous);
  Element* next = Find(link.next);
  if (previous) previous->chains[chain].next = link.next;
  if (next) next->chains[chain].previous = link.previous;
  // A ring of one element is no ring.
  if (previous && link.previous == link.next) previous->chains.erase(chain);
}

int32_t ModelStore::Link(int32_t chain, int32_t element, int32_t owner) {
  Element* e = Find(element);
  Element* o = Find(owner);
  if (!e || !o) return e ? Check(owner) : Check(element);
  if (element == owner) return KROLegacyErrArgument;
  Unlink(*e, chain);
  // Looked up only after Unlink, which erases the owner's link when these two alone formed the
  // ring; the ring is then made anew.
  auto it = o->chains.find(chain);
  if (it == o->chains.end()) {
    o->chains[chain] = ChainLink{element, element};
    e->chains[chain] = ChainLink{owner, owner};
    return KROLegacyOk;
  }
  // The owner's previous is the end of the ring, where the element is added. Adding 3 to owner 1
  // with ring 1, 2 sets 2's next to 3, 3's links to 2 and 1, and 1's previous to 3.
  int32_t last = it->second.previous;
  Element* l = Find(last);
  if (!l) return KROLegacyErrLink;
  l->chains[chain].next = element;
  e->chains[chain] = ChainLink{last, owner};
  o->chains[chain].previous = element;
  return KROLegacyOk;
}

}  // namespace kro_legacy

using kro_legacy::ModelStore;

NOVRAModel::NOVRAModel() : store_(new ModelStore) { store_->owner = this; }

NOVRAModel::~NOVRAModel() = default;

NOVRAModel* NOVRAModel::Create(const char* name) {
  auto& registry = kro_legacy::TheRegistry();
  NOVRAModel* model = new NOVRAModel;
  // Close does not lower lastNumber, so the number of a closed model is not given out again.
  model->store_->number = ++registry.lastNumber;
  model->store_->name = name ? name : "";
  kro_legacy::Element& workspace = model->store_->Add(KROLegacyWorkspace, 1, KROLegacyWorkspace, 1);
  model->store_->currentWorkspace = workspace.number;
  // Add stamped the element with the workspace current before this one existed, so it is made its
  // own container here.
  workspace.workspace = workspace.number;
  registry.models[model->store_->number] = model;
  registry.current = model;
  return model;
}

NOVRAModel* NOVRAModel::FromNumber(int32_t number) {
  auto& models = kro_legacy::TheRegistry().models;
  auto it = models.find(number);
  return it == models.end() ? nullptr : it->second;
}

// The model must still be live, as its number is read through the pointer. The current model is
// cleared rather than replaced, so calls that name no model find none until another is made
// current.
void NOVRAModel::Close(NOVRAModel*& model) {
  if (!model) return;
  auto& registry = kro_legacy::TheRegistry();
  auto it = registry.models.find(model->GetNumber());
  if (it != registry.models.end() && it->second == model) registry.models.erase(it);
  if (registry.current == model) registry.current = nullptr;
  delete model;
  model = nullptr;
}

int32_t NOVRAModel::GetNumber() const { return store_->number; }

const char* NOVRAModel::GetName() const { return store_->name.c_str(); }

int32_t NOVRAModel::GetCurrentWorkspace() const { return store_->currentWorkspace; }

NOVRAEntity* NOVRAModel::EntityFromJele(int32_t element) { return store_->Entity(element); }

int32_t NOVRAModel::ChangeWsp(NOVRAEntity* entity) {
  if (!entity || entity->GetModel() != this) return KROLegacyErrArgument;
  kro_legacy::Element* e = store_->Find(entity->GetJele());
  if (!e) return store_->Check(entity->GetJele());
  if (e->userType != KROLegacyWorkspace) return KROLegacyErrWrongType;
  store_->currentWorkspace = e->number;
  return KROLegacyOk;
}

int32_t NOVRAEntity::defineDatb(int32_t datum, double value) {
  kro_legacy::Element* e = model_->Store().Find(element_);
  if (!e) return model_->Store().Check(element_);
  if (!std::isfinite(value)) return KROLegacyErrNotFinite;
  e->EditExtras().data[datum] = value;
  // Without this adressDatb would go on returning the mark instead of the value just set.
  e->EditExtras().marks.erase(datum);
  return KROLegacyOk;
}

NOVRAEntity* NOVRAEntity::GetContainer() const {
  const kro_legacy::Element* e = model_->Store().Find(element_);
  return e ? model_->EntityFromJele(e->workspace) : nullptr;
}

// Leaves the saved value alone: after defineDatb with 1.0 and markDatb with 2.0, adressDatb gives
// 2.0. A datum with no saved value can be marked too.
int32_t NOVRAEntity::markDatb(int32_t datum, double value) {
  kro_legacy::Element* e = model_->Store().Find(element_);
  if (!e) return model_->Store().Check(element_);
  if (!std::isfinite(value)) return KROLegacyErrNotFinite;
  e->EditExtras().marks[datum] = value;
  return KROLegacyOk;
}

int32_t NOVRAEntity::adressDatb(int32_t datum, double& value) const {
  value = 0;
  const kro_legacy::Element* e = model_->Store().Find(element_);
  if (!e) return model_->Store().Check(element_);
  // A mark stands over the saved value until defineDatb sets the datum.
  const kro_legacy::ElementExtras& extras = e->Extras();
  auto it = extras.marks.find(datum);
  if (it == extras.marks.end()) {
    it = extras.data.find(datum);
    if (it == extras.data.end()) return KROLegacyErrNoBlock;
  }
  value = it->second;
  return KROLegacyOk;
}

void NOVRAEntity::MakeCurrent() const { kro_legacy::SetCurrent(model_); }
