// Duplication of older elements and older container elements.
#include "KROElementDuplExt.h"

#include <memory>
#include <string>
#include <vector>

#include "KROCutAndPaste.h"
#include "KRODictionary.h"
#include "KRODocument.h"
#include "KRODocumentInterfaces.h"
#include "KROElementIntoGeometry.h"
#include "KROGeoFactory.h"
#include "KROGeometry.h"
#include "KROInit.h"
#include "KROLegacyBridge.h"
#include "KROLegacyGeom.h"
#include "KROLegacyRoutines.h"
#include "KROLegacyTypes.h"
#include "KROPathElement.h"
#include "KROZimToPyxCopy.h"
#include "NOVRAModel.h"

// The component named in each of these declarations is also the one Registration files the class's
// creator under at the end of the file; keep the two alike when either changes.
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
  // giunum only reads which model is current. A scope that needs another model makes this guard
  // first and then switches, so that early returns and thrown errors restore the caller's model
  // too.
  CurrentModel() {
    int32_t error = 0;
    giunum(_former, error);
  }
  ~CurrentModel() {
    int32_t error = 0;
    // When no model was current at construction, _former is null and nothing is restored: the
    // model chosen within the scope stays current.
    if (_former) giuchg(_former, error);
  }
  // A copy would restore the former model a second time, perhaps after other code had chosen
  // another one.
  CurrentModel(const CurrentModel&) = delete;
  CurrentModel& operator=(const CurrentModel&) = delete;

 private:
  NOVRAModel* _former = nullptr;
};

KROImplementationNOVRA* PlugOf(KROBaseUnknown* object) {
  // The extensions answer their wrapped object from GetImpl, so passing an extension's own this
  // reaches the older element behind it. Null comes back for a null object or an implementation of
  // another class.
  return object ? dynamic_cast<KROImplementationNOVRA*>(object->GetImpl(0)) : nullptr;
}

// Forwards what the extension does not answer to the element's object.
HRESULT Forward(KROBaseUnknown* self, KROBaseUnknown* object, const KROGUID& iid, void** out) {
  // The call names the base class because the override itself calls Forward; a virtual call here
  // would recurse without end. The extension's own answer wins, and the wrapped object is asked
  // only after a failure.
  const HRESULT hr = self->KROBaseUnknown::QueryInterface(iid, out);
  if (hr >= 0 || !object) return hr;
  return object->QueryInterface(iid, out);
}

// An older container element (a workspace or a set) as a container.
class LegacyContainer final : public KROIContainer {
  KRO_DECLARE_CLASS(LegacyContainer)
 public:
  // Until SetImpl gives it an object, the wrapper is its own implementation, so GetImpl does not
  // answer null.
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
  // Both numbers are cleared first, so a null object or one that is no older element gives 0 and 0
  // rather than the caller's former values.
  model = element = 0;
  if (!object) return;
  KROImplementationNOVRA_var impl(object);
  if (!impl) return;
  model = impl->GetNOVRAMnum();
  element = impl->GetNOVRAJele();
}

const KROFormat* KROLegacyDefaultFormat() {
  // One instance, built at the first call and shared by later ones; callers receive its address
  // and must not delete it.
  static const KROFormat format("NOVRA_SPEC");
  return &format;
}

bool KROLegacyIsGeometryContainer(KROBaseUnknown* target) {
  // The test is made on the implementation, since the target may be held through an extension. The
  // Duplicate methods use the answer to choose between translating into newer geometry and copying
  // within the older models.
  KROBaseUnknown* impl = target ? target->GetImpl(0) : nullptr;
  return impl && impl->IsAKindOf("PLXGeom");
}

KROBaseUnknown_var KROLegacyEntityCopy(KROBaseUnknown* object, KROBaseUnknown* target) {
  // Works from entities: the source is the object's own, the destination workspace is the
  // container of the target's entity. If either cannot be found, the answer is empty and no model
  // or workspace has been touched.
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
  // KROLegacyCopyElement is given a model but no workspace, so the workspace must be switched
  // beforehand. If the switch is refused, nothing is copied.
  if (model->ChangeWsp(workspace) != KROLegacyOk) return KROBaseUnknown_var();
  int32_t copy = 0, error = 0;
  const int32_t status = KROLegacyCopyElement(source->GetModel(), source->GetJele(), model, copy, error);
  // Restored before the status is tested, so that a failed copy also leaves the model in its
  // former workspace.
  if (former) model->ChangeWsp(former);
  // A good status with element number 0 counts as a failure too, as there is no element to bind.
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
  // A target that is no geometry container gets an older copy of the element; the rest of the
  // method serves newer geometry only.
  if (!KROLegacyIsGeometryContainer(target)) return KROLegacyEntityCopy(this, target);
  int32_t model = 0, element = 0;
  KROLegacyElementOf(this, model, element);
  NOVRAModel* m = NOVRAModel::FromNumber(model);
  KROHandle<KROGeoFactory> factory(static_cast<KROBaseUnknown*>(target.get()));
  if (!m || !factory) return KROBaseUnknown_var();
  KROGeoFactory* f = factory;
  CurrentModel keep;
  const std::vector<KROGeometry*> made = KROZimToPyxCopy(m, {element}, f);
  // Answers the translated geometry itself, and only the first object when several were made.
  // KROElementNewDuplExt instead goes through KROLegacyDuplicateIntoGeometry, which wraps most
  // kinds in bodies and can answer several objects.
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
  // Each return hands over a list, empty when nothing was duplicated, so callers test its size and
  // not the pointer.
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
  // Needed because KROLegacyDuplicateIntoGeometry makes m the current model and does not put the
  // former one back.
  CurrentModel keep;
  // Results are appended to the list; an element type that the function does not handle appends
  // nothing and raises no error.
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

namespace {

// Whether elements of the user type are pasted from a container.
bool Pasted(int32_t type) {
  // Duplicate drops the types not listed without a message: an element of type 5 is pasted, one of
  // type 8 is passed over.
  switch (type) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 7:
    case 11: case 12: case 13: case 17: case 20: case 21: case 22: case 23: case 24:
    case 28: case 35: case 46: case 47: case 253: case 254:
      return true;
    default:
      return false;
  }
}

// The elements of a set, in its order.
std::vector<int32_t> SetElements(NOVRAModel* model, int32_t set) {
  std::vector<int32_t> elements;
  // Starting from 0 asks for the first member; each answer is then the starting point of the next
  // call. For members 7 and 9, the calls from 0 and 7 give 7 and 9, and the call from 9 ends the
  // walk. A failing call ends it too, keeping the members already read.
  int32_t current = 0, next = 0, end = 0, word = 0;
  // Bounded by the set's own length: each step answers a further member.
  while (gisels(model, set, current, next, end, word) == 0 && !end && next) {
    elements.push_back(next);
    current = next;
  }
  return elements;
}

}  // namespace

void KROLegacyPasteIntoDocument(KROIContainer* target, NOVRAModel* model, int32_t place,
                                const std::vector<int32_t>& elements, const KROFormat* format) {
  if (!target || !model || elements.empty()) return;
  if (!format) format = KROLegacyDefaultFormat();
  // The target's document, its root container and the root's paste.
  KROHandle<KROILinkableObject> linkable(static_cast<KROBaseUnknown*>(target));
  // Each link from target to paste interface may be absent; the nulls fall through to the single
  // test on paste, which then leaves without pasting.
  KRODocument* document = linkable ? linkable->GetDocument() : nullptr;
  KROHandle<KROInit> init(static_cast<KROBaseUnknown*>(document));
  KROBaseUnknown_var root = init ? KROBaseUnknown_var(init->GetRootContainer(KROIContainer::ClassName()), 0)
                                 : KROBaseUnknown_var();
  KROHandle<KROICutAndPastable> paste(root.get());
  if (!paste) return;
  // The path of the elements' place in the older model: the place (a
  // workspace or a set) first; each element pasted is added below.
  KROHandle<KROPathElement> path(new KROPathElement, 0);
  KROBaseUnknown_var top(NOVRABindInterface(place, KROBaseUnknown::ClassName(), model->GetNumber()), 0);
  if (top) path->AddChildElement(top);
  for (int32_t element : elements) {
    KROBaseUnknown_var component(NOVRABindInterface(element, KROBaseUnknown::ClassName(), model->GetNumber()), 0);
    // An element that cannot be bound is passed over and the following ones are still pasted.
    if (!component) continue;
    path->AddChildElement(component);
    // The lists are new for each element, so each Paste call receives one element and one target
    // path.
    KROListValKROBaseUnknown_var extracted, targets;
    extracted.Append(component);
    targets.Append(KROBaseUnknown_var(static_cast<KROBaseUnknown*>(path.get())));
    // The list that Paste answers is not used further; the pointer deletes it at the end of each
    // turn.
    std::unique_ptr<KROListValKROBaseUnknown_var> pasted(paste->Paste(extracted, &targets, format));
  }
}

KROListValKROBaseUnknown_var* KROContainerNewDuplExt::Duplicate(KROIContainer_var target, const KROFormat* format) {
  auto list = std::make_unique<KROListValKROBaseUnknown_var>();
  if (!target) return list.release();
  // As for single elements, an older target receives a copy of the container element itself, not a
  // paste of its members.
  if (!KROLegacyIsGeometryContainer(target)) {
    KROBaseUnknown_var copy = KROLegacyEntityCopy(this, target);
    if (copy) list->Append(copy);
    return list.release();
  }
  // Into a document of newer geometry: the container's elements of the
  // pasted types are pasted into the target's document; the list stays
  // empty. A set gives its own elements; a workspace the elements of the
  // sets it holds, set after set.
  int32_t model = 0, element = 0;
  KROLegacyElementOf(this, model, element);
  NOVRAModel* m = NOVRAModel::FromNumber(model);
  KROHandle<KROGeoFactory> factory(static_cast<KROBaseUnknown*>(target.get()));
  if (!m || !factory) return list.release();
  CurrentModel keep;
  int32_t error = 0, type = 0, subtype = 0;
  // giuuty and recwsp take an element number without a model, so m has to be current before they
  // are called; keep restores the caller's model afterwards.
  giuchg(m, error);
  if (giuuty(element, type, subtype) != 0) return list.release();
  std::vector<int32_t> sets;
  if (type == KROLegacySet) {
    sets.push_back(element);
  } else if (type == KROLegacyWorkspace) {
    int32_t current = 0, next = 0, end = 0, word = 0;
    // gisset walks the sets of the whole model, and recwsp tells which workspace holds each. With
    // sets 10, 20 and 30 in workspaces 5, 6 and 5, duplicating workspace 5 keeps 10 and 30.
    while (gisset(m, current, next, end, word) == 0 && !end && next) {
      int32_t workspace = 0;
      if (recwsp(next, workspace) == 0 && workspace == element) sets.push_back(next);
      // Advances past sets of other workspaces as well; otherwise the same set would be answered
      // again and the loop would not end.
      current = next;
    }
  }
  std::vector<int32_t> kept;
  for (int32_t set : sets)
    for (int32_t e : SetElements(m, set)) {
      int32_t t = 0, st = 0;
      // An element whose type cannot be read is left out like one of a type that is not pasted.
      if (giuuty(e, t, st) == 0 && Pasted(t)) kept.push_back(e);
    }
  // With no set found, kept is empty and the paste returns at once, so the fallback to element as
  // the place pastes nothing.
  KROLegacyPasteIntoDocument(target, m, sets.empty() ? element : sets.front(), kept, format);
  return list.release();
}

// ---------------------------------------------------------- registration

namespace {
struct Registration {
  // Runs while the library's static objects are built, filing one creator per pair of component
  // and interface. A new extension of this file needs its own line here to be found through the
  // dictionary.
  Registration() {
    KROFillDictionary("KROContainer", KROINewDuplicate::ClassName(), &Make<KROContainerNewDuplExt, KROINewDuplicate>);
    KROFillDictionary("KROElement", KROIDuplicate::ClassName(), &Make<KROElementDuplExt, KROIDuplicate>);
    KROFillDictionary("KROElement", KROINewDuplicate::ClassName(), &Make<KROElementNewDuplExt, KROINewDuplicate>);
    KROFillDictionary("KROContainer", KROIContainer::ClassName(), &Make<LegacyContainer, KROIContainer>);
  }
  template <class C, class I>
  static KROBaseUnknown* Make(KROBaseUnknown* object) {
    // The extension is attached to the implementation rather than to the pointer received, which
    // may itself be an extension. Without an implementation nothing is created.
    KROBaseUnknown* impl = object ? object->GetImpl(0) : nullptr;
    if (!impl) return nullptr;
    C* ext = new C;
    ext->SetImpl(impl);
    return static_cast<I*>(ext);
  }
};
// Not referred to elsewhere: its construction is what fills the dictionary, so it must stay.
const Registration kRegistration;
}  // namespace
