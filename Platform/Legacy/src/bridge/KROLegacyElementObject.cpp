// Older elements as objects of the component model.
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>

#include "KROLegacyBridge.h"
#include "KROLegacyRoutines.h"
#include "KROLegacyStore.h"
#include "KROLegacyTypes.h"
#include "KROMetaClass.h"
#include "NOVRAModel.h"

KRO_IMPLEMENT_INTERFACE(KROImplementationNOVRA, KROBaseUnknown, "LegacyBridge")

namespace {

class ElementObject;

// The live object of each (model number, element number). An object leaves
// the table when it dies; model numbers are never reused, so an entry never
// answers for a later model.
struct PairHash {
  size_t operator()(const std::pair<int32_t, int32_t>& p) const {
    return std::hash<uint64_t>()((static_cast<uint64_t>(static_cast<uint32_t>(p.first)) << 32) |
                                 static_cast<uint32_t>(p.second));
  }
};

std::unordered_map<std::pair<int32_t, int32_t>, ElementObject*, PairHash>& Objects() {
  static std::unordered_map<std::pair<int32_t, int32_t>, ElementObject*, PairHash> objects;
  return objects;
}

// The bases of the element classes: every older element is of late type
// "KROElement", and a workspace or a set also of late type "KROContainer",
// so what is registered for those late types answers every element (or
// container element) that its own late type does not.
const KROMetaClass* ElementBase() {
  static const KROMetaClass* meta = fct_RetrieveMetaObject("KROLegacyElement", KROMetaKindClass,
                                                           KROImplementationNOVRA::MetaObject(), "KROElement",
                                                           "LegacyBridge");
  return meta;
}

const KROMetaClass* ContainerBase() {
  static const KROMetaClass* meta =
      fct_RetrieveMetaObject("KROLegacyContainerElement", KROMetaKindClass, ElementBase(), "KROContainer",
                             "LegacyBridge");
  return meta;
}

// The class of the objects of one late type: its metaobject carries the
// late type, its base is one of the above.
const KROMetaClass* ClassOfLateType(const std::string& lateType, bool container) {
  static std::unordered_map<std::string, const KROMetaClass*> classes;
  auto found = classes.find(lateType);
  if (found != classes.end()) return found->second;
  const std::string name = "KROLegacyElement" + lateType;
  const KROMetaClass* meta = fct_RetrieveMetaObject(name.c_str(), KROMetaKindClass,
                                                    container ? ContainerBase() : ElementBase(), lateType.c_str(),
                                                    "LegacyBridge");
  classes.emplace(lateType, meta);
  return meta;
}

class ElementObject final : public KROImplementationNOVRA {
 public:
  ElementObject(int32_t model, int32_t element, const KROMetaClass* meta)
      : _model(model), _element(element), _meta(meta) {
    Objects()[{model, element}] = this;
  }
  ~ElementObject() override { Objects().erase({_model, _element}); }
  ElementObject(const ElementObject&) = delete;
  ElementObject& operator=(const ElementObject&) = delete;

  const KROMetaClass* GetMetaObject() const override { return _meta; }
  int32_t GetNOVRAJele() const override { return _element; }
  int32_t GetNOVRAMnum() const override { return _model; }
  NOVRAModel* GetNOVRAModel() const override { return NOVRAModel::FromNumber(_model); }
  NOVRAEntity* GetNOVRAEntity() const override {
    NOVRAModel* model = GetNOVRAModel();
    return model ? model->EntityFromJele(_element) : nullptr;
  }
  int32_t PrepareModel() const override {
    NOVRAEntity* entity = GetNOVRAEntity();
    if (!entity) return KROLegacyErrNoElement;
    entity->MakeCurrent();
    return KROLegacyOk;
  }

 private:
  int32_t _model;
  int32_t _element;
  const KROMetaClass* _meta;
};

}  // namespace

KROImplementationNOVRA* KROLegacyBindElement(NOVRAModel* model, int32_t element) {
  if (!model || element == 0 || !model->EntityFromJele(element)) return nullptr;
  const int32_t number = model->GetNumber();
  auto found = Objects().find({number, element});
  if (found != Objects().end()) {
    found->second->AddRef();
    return found->second;
  }
  std::string lateType;
  int32_t error = 0;
  if (KROLegacyLateType(model, element, lateType, error) != 0 || lateType.empty()) return nullptr;
  const kro_legacy::Element* e = kro_legacy::FindElement(model, element, error);
  const bool container = e && (e->type == KROLegacyWorkspace || e->type == KROLegacySet);
  return new ElementObject(number, element, ClassOfLateType(lateType, container));
}

KROImplementationNOVRA* NOVRAEntity::GetPlug() const { return KROLegacyBindElement(model_, element_); }

KROBaseUnknown* NOVRABindInterface(int32_t element, const char* interfaceName, int32_t model) {
  if (element == 0 || !interfaceName) return nullptr;
  NOVRAModel* m = nullptr;
  if (model != 0) {
    m = NOVRAModel::FromNumber(model);
  } else {
    int32_t error = 0;
    giunum(m, error);
  }
  KROImplementationNOVRA* object = KROLegacyBindElement(m, element);
  if (!object) return nullptr;
  void* out = nullptr;
  const HRESULT hr = object->QueryInterface(interfaceName, &out);
  object->Release();
  return hr >= 0 ? static_cast<KROBaseUnknown*>(out) : nullptr;
}

int32_t GetNOVRAJele(KROBaseUnknown* object) {
  KROImplementationNOVRA_var impl(object);
  return impl ? impl->GetNOVRAJele() : 0;
}

int32_t GetNOVRAMnum(KROBaseUnknown* object) {
  KROImplementationNOVRA_var impl(object);
  return impl ? impl->GetNOVRAMnum() : 0;
}
