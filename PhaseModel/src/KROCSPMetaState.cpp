// Composite states (late type "MetaState"): children kept in the list "Sons".
#include <memory>

#include "KROCSPState.h"
#include "KROTie.h"
#include "PhaseTrace.h"

// Keeps no children itself: each operation goes back to the "Sons" attribute of the extended
// feature. Without a feature, adding gives a null handle, listing an empty list and counting zero.
class KROCSPMetaState : public KROCSPState {
  KRO_DECLARE_CLASS(KROCSPMetaState)
 public:
  KROCSPMetaState() : _trace(phase_model::OpenTrace("KROCSPMetaState")) {}
  static KROBaseUnknown* CreateItself() { return new KROCSPMetaState; }

  virtual KROBaseUnknown_var AddStateChild(const KROICSPState_var& model, const KROUnicodeString& label);
  virtual KROBaseUnknown_var AddStateChild(const KROUnicodeString& typeName, const KROUnicodeString& label);
  virtual int GetNumberOfStateChildren(const KROUnicodeString& typeName);
  virtual KROListValKROBaseUnknown_var* GetListOfStateChild(const KROUnicodeString& typeName);
  // Neither call touches "Sons"; a state leaves its parent through KROCSPState::remove, which has
  // the father drop it.
  virtual void DeleteAllStateChildren() {}
  virtual void DeleteStateChild(const KROICSPState_var&) {}

 protected:
  ~KROCSPMetaState() override = default;

 private:
  // Inserts the new feature at the end of "Sons" and writes its label.
  KROBaseUnknown_var Adopt(KROISpecObject* made, KROISpecAttribute* sons, const KROUnicodeString& label);
  std::unique_ptr<KROTrace> _trace;
};

KRO_IMPLEMENT_CLASS_KIND(KROCSPMetaState, KROCSPState, KROMetaKindExtension, "MetaState", "PhaseModel")

namespace {

const KROUnicodeString kSons("Sons");

// Passes the composite calls on to the extension; the calls shared with plain states come from the
// KROCSPStateTie base. The const queries forward to non-const extension methods, so a signature
// change has to be made on both sides.
class TIEKROICSPMetaStateKROCSPMetaState : public KROCSPStateTie<KROICSPMetaState, KROCSPMetaState> {
 public:
  explicit TIEKROICSPMetaStateKROCSPMetaState(KROBaseUnknown* o) : KROCSPStateTie<KROICSPMetaState, KROCSPMetaState>(o) {}
  KROBaseUnknown_var AddStateChild(const KROICSPState_var& m, const KROUnicodeString& l) override {
    return _ext->AddStateChild(m, l);
  }
  KROBaseUnknown_var AddStateChild(const KROUnicodeString& t, const KROUnicodeString& l) override {
    return _ext->AddStateChild(t, l);
  }
  int GetNumberOfStateChildren(const KROUnicodeString& t) const override { return _ext->GetNumberOfStateChildren(t); }
  KROListValKROBaseUnknown_var* GetListOfStateChild(const KROUnicodeString& t) const override {
    return _ext->GetListOfStateChild(t);
  }
  void DeleteAllStateChildren() override { _ext->DeleteAllStateChildren(); }
  void DeleteStateChild(const KROICSPState_var& c) override { _ext->DeleteStateChild(c); }
};

}  // namespace

KRO_PHASEMODEL_EXPORT KROBaseUnknown* CreateTIEKROISpecObjectKROCSPMetaState(KROBaseUnknown* o) {
  return KROMakeTie<KROTieSpecObject<KROCSPMetaState>>(o);
}
KRO_PHASEMODEL_EXPORT KROBaseUnknown* CreateTIEKROICSPMetaStateKROCSPMetaState(KROBaseUnknown* o) {
  return KROMakeTie<TIEKROICSPMetaStateKROCSPMetaState>(o);
}

// These statics run at load and pair the late type with an interface and the function that makes
// its adapter. The type name must match the one in KRO_IMPLEMENT_CLASS_KIND above.
static KROFillLateTypeDictionary kro_meta_spec("MetaState", KROISpecObject::MetaObject(),
                                               &CreateTIEKROISpecObjectKROCSPMetaState);
static KROFillLateTypeDictionary kro_meta_state("MetaState", KROICSPMetaState::MetaObject(),
                                                &CreateTIEKROICSPMetaStateKROCSPMetaState);

// Takes over the reference that Instanciate returned: the local handle owns it, and the returned
// handle takes its own before the local one goes. The label written here replaces the one
// KROCSPState::Instanciate derived from the feature name.
KROBaseUnknown_var KROCSPMetaState::Adopt(KROISpecObject* made, KROISpecAttribute* sons,
                                          const KROUnicodeString& label) {
  KROISpecObject_var child = KROAdopt(made);
  sons->InsertSpecObject(child, 0, 0, 0);
  KROICSPState_var state(static_cast<KROBaseUnknown*>(made));
  // A feature without the state interface is still inserted and returned, just not labelled.
  if (!state.IsNull()) state->SetLabel(label);
  return KROBaseUnknown_var(static_cast<KROBaseUnknown*>(made));
}

// Makes the child from the container's start-up of that type. The label serves as the name given
// to Instanciate and as the child's label; an empty one is passed on as it is, with no default put
// in.
KROBaseUnknown_var KROCSPMetaState::AddStateChild(const KROUnicodeString& typeName, const KROUnicodeString& label) {
  PHASE_TRACE("KROCSPMetaState::AddStateChild");
  KROISpecObject_var self = Feature();
  if (self.IsNull()) return KROBaseUnknown_var();
  KROISpecAttribute_var sons = KROAdopt(self->GetAttribute(kSons));
  KROIContainer_var container = KROAdopt(self->GetFeatContainer());
  // Tested before anything is instantiated, so a refusal leaves no stray feature in the container.
  if (sons.IsNull() || container.IsNull()) return KROBaseUnknown_var();
  // The start-up's name is the type name plus "SU": for "State" the search is for "StateSU" of
  // type "State".
  KROISpecObject_var su = KROAdopt(FindStartUp("KROISpecObject", typeName + "SU", typeName, container));
  if (su.IsNull()) return KROBaseUnknown_var();
  KROISpecObject* made = su->Instanciate(label, container, 0);
  if (!made) return KROBaseUnknown_var();
  return Adopt(made, sons, label);
}

// Instantiates the model feature itself instead of looking up a start-up, then shares the
// insertion and labelling step with the other overload.
KROBaseUnknown_var KROCSPMetaState::AddStateChild(const KROICSPState_var& model, const KROUnicodeString& label) {
  PHASE_TRACE("KROCSPMetaState::AddStateChild");
  if (model.IsNull()) return KROBaseUnknown_var();
  // A model that holds no label answers "NoValue", and that text then becomes the child's name and
  // label.
  const KROUnicodeString use = label.IsNull() ? model->GetLabel() : label;
  KROISpecObject_var self = Feature();
  if (self.IsNull()) return KROBaseUnknown_var();
  KROISpecAttribute_var sons = KROAdopt(self->GetAttribute(kSons));
  KROIContainer_var container = KROAdopt(self->GetFeatContainer());
  KROISpecObject_var spec(model);
  if (sons.IsNull() || container.IsNull() || spec.IsNull()) return KROBaseUnknown_var();
  KROISpecObject* made = spec->Instanciate(use, container, 0);
  if (!made) return KROBaseUnknown_var();
  return Adopt(made, sons, use);
}

KROListValKROBaseUnknown_var* KROCSPMetaState::GetListOfStateChild(const KROUnicodeString& typeName) {
  PHASE_TRACE("KROCSPMetaState::GetListOfStateChild");
  // Made before the checks so that each early return still hands the caller a list to delete.
  auto* out = new KROListValKROBaseUnknown_var;
  KROISpecObject_var self = Feature();
  if (self.IsNull()) return out;
  KROISpecAttribute_var sons = KROAdopt(self->GetAttribute(kSons));
  if (sons.IsNull() || !sons->HasValue() || sons->ListSize() < 1) return out;
  KROListValKROISpecObject_var* elements = sons->ListValues(0);
  // These lists count from 1 to Size() inclusive.
  for (int i = 1; i <= elements->Size(); ++i) {
    KROISpecObject_var e = (*elements)[i];
    if (!e.IsNull() && e->IsSubTypeOf(typeName)) out->Append(KROBaseUnknown_var(e.get()));
  }
  elements->RemoveAll();
  delete elements;
  return out;
}

// Builds the filtered list and frees it again, so the count follows the same type test as
// GetListOfStateChild and costs as much.
int KROCSPMetaState::GetNumberOfStateChildren(const KROUnicodeString& typeName) {
  PHASE_TRACE("KROCSPMetaState::GetNumberOfStateChildren");
  KROListValKROBaseUnknown_var* l = GetListOfStateChild(typeName);
  const int n = l->Size();
  delete l;
  return n;
}
