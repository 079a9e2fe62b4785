// The states container (late type "StatesContainer"): its state types and the
// creation of states by type name.
#include <memory>

#include "KROICSPStateFactory.h"
#include "KROInit.h"
#include "KROSpecObjectExt.h"
#include "KROTie.h"
#include "PhaseTrace.h"

// Gives a states container its types and makes states from them by name. Init builds the start-ups
// as a tree, State above BasicState and MetaState, and MetaState above AndState and OrState,
// linking the events of each to the one above. CreateState then looks for the start-up called
// after the type plus "SU" and instantiates it, so it gives a null handle while the types are
// absent. Callers arrive through the two adapters, which forward to the extension and are
// registered for the late type "StatesContainer".
class KROCSPStateContExt : public KROSpecContExt {
  KRO_DECLARE_CLASS(KROCSPStateContExt)
 public:
  KROCSPStateContExt() : _trace(phase_model::OpenTrace("KROCSPStateContExt")) {
    SpecBindNativeFormat("StatesContainer", nullptr);
  }
  static KROBaseUnknown* CreateItself() { return new KROCSPStateContExt; }
  virtual KROBaseUnknown* GetRootContainer(const char* interfaceName);
  virtual KROICSPState_var CreateState(const KROUnicodeString& typeName);
  void Init(bool flag);

 protected:
  ~KROCSPStateContExt() override = default;

 private:
  std::unique_ptr<KROTrace> _trace;
};

KRO_IMPLEMENT_CLASS_KIND(KROCSPStateContExt, KROSpecContExt, KROMetaKindExtension, "StatesContainer", "PhaseModel")

namespace {

class TIEKROICSPStateFactoryKROCSPStateContExt : public KROExtTie<KROICSPStateFactory, KROCSPStateContExt> {
 public:
  explicit TIEKROICSPStateFactoryKROCSPStateContExt(KROBaseUnknown* o)
      : KROExtTie<KROICSPStateFactory, KROCSPStateContExt>(o) {}
  KROICSPState_var CreateState(const KROUnicodeString& t) const override { return _ext->CreateState(t); }
};

class TIEKROInitKROCSPStateContExt : public KROExtTie<KROInit, KROCSPStateContExt> {
 public:
  explicit TIEKROInitKROCSPStateContExt(KROBaseUnknown* o) : KROExtTie<KROInit, KROCSPStateContExt>(o) {}
  void Init(bool flag) override { _ext->Init(flag); }
  KROBaseUnknown* GetRootContainer(const char* name) override { return _ext->GetRootContainer(name); }
};

// Events of a start-up reach those of its super type (or of the container).
void Connect(KROBaseUnknown* subscriber, KROBaseUnknown* publisher) {
  // Both ends must offer KROISpecEvents; if either does not, no link is made and nothing is
  // reported to the caller.
  KROISpecEvents_var from(publisher), to(subscriber);
  if (from.IsNull() || to.IsNull()) return;
  const int token = from->GetToken(nullptr, "KROISpecCB", 0);
  to->Subscribe(from, token);
}

}  // namespace

KRO_PHASEMODEL_EXPORT KROBaseUnknown* CreateTIEKROICSPStateFactoryKROCSPStateContExt(KROBaseUnknown* o) {
  return KROMakeTie<TIEKROICSPStateFactoryKROCSPStateContExt>(o);
}
KRO_PHASEMODEL_EXPORT KROBaseUnknown* CreateTIEKROInitKROCSPStateContExt(KROBaseUnknown* o) {
  return KROMakeTie<TIEKROInitKROCSPStateContExt>(o);
}

static KROFillLateTypeDictionary kro_cont_factory("StatesContainer", KROICSPStateFactory::MetaObject(),
                                                  &CreateTIEKROICSPStateFactoryKROCSPStateContExt);
static KROFillLateTypeDictionary kro_cont_init("StatesContainer", KROInit::MetaObject(),
                                               &CreateTIEKROInitKROCSPStateContExt);

KROBaseUnknown* KROCSPStateContExt::GetRootContainer(const char* interfaceName) {
  PHASE_TRACE("KROCSPStateContExt::GetRootContainer");
  KROBaseUnknown* c = GetExtendedObject();
  void* out = nullptr;
  // A name the container does not answer gives null, as does a null name. On success the caller
  // owns a reference and has to release it.
  if (!c || !interfaceName || c->QueryInterface(interfaceName, &out) < 0) return nullptr;
  return static_cast<KROBaseUnknown*>(out);
}

void KROCSPStateContExt::Init(bool flag) {
  PHASE_TRACE("KROCSPStateContExt::Init");
  KROIContainer_var container = KROAdopt(GetContainer());
  if (container.IsNull()) return;
  // The State start-up stands for the whole set: once it is there, nothing below runs, so a second
  // Init or an Init on a reloaded container adds no duplicates.
  KROISpecObject_var state = KROAdopt(FindStartUp("KROISpecObject", "StateSU", "State", container));
  if (!flag || !state.IsNull()) return;

  const KROISpecObject_var none;
  state = KROAdopt(CreateStartUp("StateSU", "State", "KROISpecObject", container, "", none));
  if (state.IsNull()) return;
  // Attributes go on before MakeDefinitionReady and before the sub types are derived from this
  // start-up.
  KROAdopt(state->AddAttribute("Label", tk_string, sp_IN));
  KROISpecAttribute_var possCur = KROAdopt(state->AddAttribute("PossCur", tk_string, sp_IN));
  if (!possCur.IsNull()) possCur->SetString("Current", 0);
  KROAdopt(state->AddAttribute("Owner", tk_component, sp_IN));
  state->MakeDefinitionReady();
  Connect(container, state);

  // A failure here costs only BasicState, because the MetaState branch hangs from State and not
  // from it.
  KROISpecObject_var basic = KROAdopt(CreateStartUp("BasicStateSU", "BasicState", "KROISpecObject", container, "State", state));
  if (!basic.IsNull()) {
    basic->MakeDefinitionReady();
    Connect(state, basic);
  }
  KROISpecObject_var meta = KROAdopt(CreateStartUp("MetaStateSU", "MetaState", "KROISpecObject", container, "State", state));
  // AndState and OrState take this start-up as their super type, so without it neither can be
  // made.
  if (meta.IsNull()) return;
  KROAdopt(meta->AddAttribute("Sons", tk_list, tk_specobject, sp_IN));
  meta->MakeDefinitionReady();
  Connect(state, meta);
  for (const char* t : {"AndState", "OrState"}) {
    KROISpecObject_var su =
        KROAdopt(CreateStartUp(KROUnicodeString(t) + "SU", t, "KROISpecObject", container, "MetaState", meta));
    if (su.IsNull()) continue;
    su->MakeDefinitionReady();
    Connect(meta, su);
  }
}

KROICSPState_var KROCSPStateContExt::CreateState(const KROUnicodeString& typeName) {
  PHASE_TRACE("KROCSPStateContExt::CreateState");
  KROIContainer_var container = KROAdopt(GetContainer());
  if (container.IsNull()) return KROICSPState_var();
  // The suffix has to match the names used in Init: "AndState" is sought as "AndStateSU". Passing
  // "StateSU" would seek "StateSUSU" and find nothing.
  KROISpecObject_var su = KROAdopt(FindStartUp("KROISpecObject", typeName + "SU", typeName, container));
  if (su.IsNull()) return KROICSPState_var();
  // The instance is named after its type, which is also where its first label comes from.
  KROISpecObject_var made = KROAdopt(su->Instanciate(typeName, container, 0));
  return KROICSPState_var(made.get());
}
