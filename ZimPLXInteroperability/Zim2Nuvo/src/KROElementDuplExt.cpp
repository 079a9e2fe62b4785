// Duplication of older elements and older container elements.
#include "KROElementDuplExt.h"

#include <memory>
#include <string>
#include <vector>

#include "KRODictionary.h"
#include "KROElementIntoGeometry.h"
#include "KROGeoFactory.h"
#include "KROGeometry.h"
#include "KROLegacyBridge.h"
#include "KROLegacyGeom.h"
#include "KROLegacyRoutines.h"
#include "KROLegacyTypes.h"
#include "KROZimToPyxCopy.h"
#include "NOVRAModel.h"

KRO_IMPLEMENT_CLASS_KIND(KROElementDuplExt, KROBaseUnknown, KROMetaKindExtension, "KROElement",
                         "ZimPLXInteroperability")
KRO_IMPLEMENT_CLASS_KIND(KROElementNewDuplExt, KROBaseUnknown, KROMetaKindExtension, "KROElement",
                         "ZimPLXInteroperability")
KRO_IMPLEMENT_CLASS_KIND(KROContainerNewDuplExt, KROBaseUnknown, KROMetaKindExtension, "KROContainer",
                         "ZimPLXInteroperability")

namespace {

// The current model, restored when the guard ends.
class CurrentModel {
 public:
  CurrentModel() {
    int32_t error = 0;
    giunum(_former, error);
  }
  ~CurrentModel() {
    int32_t error = 0;
    if (_former) giuchg(_former, error);
  }
  CurrentModel(const CurrentModel&) = delete;
  CurrentModel& operator=(const CurrentModel&) = delete;

 private:
  NOVRAModel* _former = nullptr;
};

KROImplementationNOVRA* PlugOf(KROBaseUnknown* object) {
  return object ? dynamic_cast<KROImplementationNOVRA*>(object->GetImpl(0)) : nullptr;
}

// Forwards what the extension does not answer to the element's object.
HRESULT Forward(KROBaseUnknown* self, KROBaseUnknown* object, const KROGUID& iid, void** out) {
  const HRESULT hr = self->KROBaseUnknown::QueryInterface(iid, out);
  if (hr >= 0 || !object) return hr;
  return object->QueryInterface(iid, out);
}

// An older container element (a workspace or a set) as a container.
class LegacyContainer final : public KROIContainer {
  KRO_DECLARE_CLASS(LegacyContainer)
 public:
  KROBaseUnknown* GetImpl(int = 0) override { return _object ? _object.get() : this; }
  void SetImpl(KROBaseUnknown* object) override { _object = object; }
  HRESULT QueryInterface(const KROGUID& iid, void** out) override { return Forward(this, _object, iid, out); }
  using KROBaseUnknown::QueryInterface;
  std::string GetContainerType() const override { return "KROContainer"; }
  // Older elements are no features.
  KROListValKROISpecObject_var* ListMembers() const override { return new KROListValKROISpecObject_var; }
  static KROBaseUnknown* CreateItself() { return new LegacyContainer; }

 private:
  KROBaseUnknown_var _object;
};

}  // namespace

KRO_IMPLEMENT_CLASS_KIND(LegacyContainer, KROBaseUnknown, KROMetaKindExtension, "KROContainer",
                         "ZimPLXInteroperability")

// ------------------------------------------------------------------ helpers

void KROLegacyElementOf(KROBaseUnknown* object, int32_t& model, int32_t& element) {
  model = element = 0;
  if (!object) return;
  KROImplementationNOVRA_var impl(object);
  if (!impl) return;
  model = impl->GetNOVRAMnum();
  element = impl->GetNOVRAJele();
}

const KROFormat* KROLegacyDefaultFormat() {
  static const KROFormat format("NOVRA_SPEC");
  return &format;
}

bool KROLegacyIsGeometryContainer(KROBaseUnknown* target) {
  KROBaseUnknown* impl = target ? target->GetImpl(0) : nullptr;
  return impl && impl->IsAKindOf("PLXGeom");
}

KROBaseUnknown_var KROLegacyEntityCopy(KROBaseUnknown* object, KROBaseUnknown* target) {
  KROImplementationNOVRA* from = PlugOf(object);
  KROImplementationNOVRA* into = PlugOf(target);
  NOVRAEntity* source = from ? from->GetEntity() : nullptr;
  NOVRAEntity* destination = into ? into->GetEntity() : nullptr;
  NOVRAEntity* workspace = destination ? destination->GetContainer() : nullptr;
  if (!source || !workspace) return KROBaseUnknown_var();
  NOVRAModel* model = workspace->GetModel();
  CurrentModel keep;
  // The copy goes to the target's workspace; the model's own current
  // workspace is made current again.
  NOVRAEntity* former = model->EntityFromJele(model->GetCurrentWorkspace());
  if (model->ChangeWsp(workspace) != KROLegacyOk) return KROBaseUnknown_var();
  int32_t copy = 0, error = 0;
  const int32_t status = KROLegacyCopyElement(source->GetModel(), source->GetJele(), model, copy, error);
  if (former) model->ChangeWsp(former);
  if (status != KROLegacyOk || copy == 0) return KROBaseUnknown_var();
  return KROBaseUnknown_var(KROLegacyBindElement(model, copy), 0);
}

// ------------------------------------------------------ KROElementDuplExt

KROBaseUnknown* KROElementDuplExt::GetImpl(int) { return _object ? _object.get() : this; }
void KROElementDuplExt::SetImpl(KROBaseUnknown* object) { _object = object; }
HRESULT KROElementDuplExt::QueryInterface(const KROGUID& iid, void** out) { return Forward(this, _object, iid, out); }
KROBaseUnknown* KROElementDuplExt::CreateItself() { return new KROElementDuplExt; }

KROBaseUnknown_var KROElementDuplExt::Duplicate(KROIContainer_var target) {
  if (!target) return KROBaseUnknown_var();
  if (!KROLegacyIsGeometryContainer(target)) return KROLegacyEntityCopy(this, target);
  int32_t model = 0, element = 0;
  KROLegacyElementOf(this, model, element);
  NOVRAModel* m = NOVRAModel::FromNumber(model);
  KROHandle<KROGeoFactory> factory(static_cast<KROBaseUnknown*>(target.get()));
  if (!m || !factory) return KROBaseUnknown_var();
  KROGeoFactory* f = factory;
  CurrentModel keep;
  const std::vector<KROGeometry*> made = KROZimToPyxCopy(m, {element}, f);
  return made.empty() ? KROBaseUnknown_var() : KROBaseUnknown_var(static_cast<KROBaseUnknown*>(made.front()));
}

// --------------------------------------------------- KROElementNewDuplExt

KROBaseUnknown* KROElementNewDuplExt::GetImpl(int) { return _object ? _object.get() : this; }
void KROElementNewDuplExt::SetImpl(KROBaseUnknown* object) { _object = object; }
HRESULT KROElementNewDuplExt::QueryInterface(const KROGUID& iid, void** out) {
  return Forward(this, _object, iid, out);
}
KROBaseUnknown* KROElementNewDuplExt::CreateItself() { return new KROElementNewDuplExt; }

KROListValKROBaseUnknown_var* KROElementNewDuplExt::Duplicate(KROIContainer_var target, const KROFormat*) {
  // The list is the caller's once answered; an error leaving the
  // duplication takes it away.
  auto list = std::make_unique<KROListValKROBaseUnknown_var>();
  if (!target) return list.release();
  if (!KROLegacyIsGeometryContainer(target)) {
    KROBaseUnknown_var copy = KROLegacyEntityCopy(this, target);
    if (copy) list->Append(copy);
    return list.release();
  }
  int32_t model = 0, element = 0;
  KROLegacyElementOf(this, model, element);
  NOVRAModel* m = NOVRAModel::FromNumber(model);
  KROHandle<KROGeoFactory> factory(static_cast<KROBaseUnknown*>(target.get()));
  if (!m || !factory) return list.release();
  CurrentModel keep;
  KROLegacyDuplicateIntoGeometry(m, element, factory, *list);
  return list.release();
}

// ------------------------------------------------- KROContainerNewDuplExt

KROBaseUnknown* KROContainerNewDuplExt::GetImpl(int) { return _object ? _object.get() : this; }
void KROContainerNewDuplExt::SetImpl(KROBaseUnknown* object) { _object = object; }
HRESULT KROContainerNewDuplExt::QueryInterface(const KROGUID& iid, void** out) {
  return Forward(this, _object, iid, out);
}
KROBaseUnknown* KROContainerNewDuplExt::CreateItself() { return new KROContainerNewDuplExt; }

KROListValKROBaseUnknown_var* KROContainerNewDuplExt::Duplicate(KROIContainer_var target, const KROFormat*) {
  auto* list = new KROListValKROBaseUnknown_var;
  if (!target || KROLegacyIsGeometryContainer(target)) return list;
  KROBaseUnknown_var copy = KROLegacyEntityCopy(this, target);
  if (copy) list->Append(copy);
  return list;
}

// ---------------------------------------------------------- registration

namespace {
struct Registration {
  Registration() {
    KROFillDictionary("KROContainer", KROINewDuplicate::ClassName(), &Make<KROContainerNewDuplExt, KROINewDuplicate>);
    KROFillDictionary("KROElement", KROIDuplicate::ClassName(), &Make<KROElementDuplExt, KROIDuplicate>);
    KROFillDictionary("KROElement", KROINewDuplicate::ClassName(), &Make<KROElementNewDuplExt, KROINewDuplicate>);
    KROFillDictionary("KROContainer", KROIContainer::ClassName(), &Make<LegacyContainer, KROIContainer>);
  }
  template <class C, class I>
  static KROBaseUnknown* Make(KROBaseUnknown* object) {
    KROBaseUnknown* impl = object ? object->GetImpl(0) : nullptr;
    if (!impl) return nullptr;
    C* ext = new C;
    ext->SetImpl(impl);
    return static_cast<I*>(ext);
  }
};
const Registration kRegistration;
}  // namespace
