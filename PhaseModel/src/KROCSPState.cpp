/*
 * Stores a state's label, informations and position as attributes of the extended feature, so they
 * belong to the feature and not to the extension object. The operations reach it through Feature()
 * and fall back to a neutral result when there is none. An information is spread over two
 * attributes, its name plus "TYP" for the declared type and its name plus "VAL" for the value. The
 * position is twelve such values under generated names. Adapters registered at load connect the
 * late type "State" to these methods.
 */
#include "KROCSPState.h"

#include "KROInit.h"
#include "KROTie.h"
#include "PhaseTrace.h"

KRO_IMPLEMENT_CLASS_KIND(KROCSPState, KROSpecObjectExt, KROMetaKindExtension, "State", "PhaseModel")

namespace {

const KROUnicodeString kLabel("Label");
const KROUnicodeString kTyp("TYP");
const KROUnicodeString kVal("VAL");

// Looks for the exact name in the feature's attribute list, stopping at the first match; the list
// is freed here.
bool HasAttributeNamed(KROISpecObject* f, const KROUnicodeString& name) {
  KROListValKROISpecAttribute_var* attrs = f->ListAttributes();
  bool found = false;
  for (int i = 1; i <= attrs->Size() && !found; ++i) found = (*attrs)[i]->GetName() == name;
  delete attrs;
  return found;
}

// GetAttribute returns a counted reference. The handle takes its own first, then the returned one
// is released, which leaves the count balanced; an absent attribute gives a null handle.
KROISpecAttribute_var Attribute(KROISpecObject* f, const KROUnicodeString& name) {
  KROISpecAttribute* a = f->GetAttribute(name);
  KROISpecAttribute_var h(a);
  if (a) a->Release();
  return h;
}

// The state interface adapter: GetType from the feature, the rest from the extension.
typedef KROCSPStateTie<KROICSPState, KROCSPState> TIEKROICSPStateKROCSPState;

class TIELifeCycleObjectKROCSPState : public KROExtTie<LifeCycleObject, KROCSPState> {
 public:
  explicit TIELifeCycleObjectKROCSPState(KROBaseUnknown* o) : KROExtTie<LifeCycleObject, KROCSPState>(o) {}
  // The mode is passed on, but KROCSPState::remove ignores it.
  void remove(int mode) override { _ext->remove(mode); }
};

}  // namespace

KRO_PHASEMODEL_EXPORT KROBaseUnknown* CreateTIEKROISpecObjectKROCSPState(KROBaseUnknown* o) {
  return KROMakeTie<KROTieSpecObject<KROCSPState>>(o);
}
KRO_PHASEMODEL_EXPORT KROBaseUnknown* CreateTIEKROICSPStateKROCSPState(KROBaseUnknown* o) {
  return KROMakeTie<TIEKROICSPStateKROCSPState>(o);
}
KRO_PHASEMODEL_EXPORT KROBaseUnknown* CreateTIELifeCycleObjectKROCSPState(KROBaseUnknown* o) {
  return KROMakeTie<TIELifeCycleObjectKROCSPState>(o);
}

static KROFillLateTypeDictionary kro_state_spec("State", KROISpecObject::MetaObject(),
                                                &CreateTIEKROISpecObjectKROCSPState);
static KROFillLateTypeDictionary kro_state_state("State", KROICSPState::MetaObject(),
                                                 &CreateTIEKROICSPStateKROCSPState);
static KROFillLateTypeDictionary kro_state_life("State", LifeCycleObject::MetaObject(),
                                                &CreateTIELifeCycleObjectKROCSPState);

// Appends the code units 0 to k to "Position": k = 0 adds the single unit 0, k = 2 adds 0, 1, 2.
// The twelve names thus differ in length, from 9 to 20 units. Since a zero unit comes first, the
// length is passed explicitly; a zero-terminated reading would make all the names equal. Reader
// and writer both depend on this form.
KROUnicodeString PhasePositionInfoName(int k) {
  std::u16string codes;
  for (int i = 0; i <= k; ++i) codes.push_back(static_cast<char16_t>(i));
  return KROUnicodeString("Position") + KROUnicodeString::FromCodeUnits(codes.data(), static_cast<int>(codes.size()));
}

KROCSPState::KROCSPState() : _trace(phase_model::OpenTrace("KROCSPState")) {}
KROCSPState::~KROCSPState() = default;
KROBaseUnknown* KROCSPState::CreateItself() { return new KROCSPState; }

// The extended object is borrowed, so it is not released here.
KROISpecObject_var KROCSPState::Feature() {
  KROBaseUnknown* o = GetExtendedObject();
  return o ? KROISpecObject_var(o) : KROISpecObject_var();
}

// Adds a default label to what the base class makes. The label is the feature's name with "SU."
// turned into ".", so "StateSU.1" gives "State.1"; the name itself is unchanged.
KROISpecObject* KROCSPState::Instanciate(const KROUnicodeString& name, const KROIContainer_var& container, int flag) {
  PHASE_TRACE("KROCSPState::Instanciate");
  KROISpecObject* made = KROSpecObjectExt::Instanciate(name, container, flag);
  if (!made) return nullptr;
  KROUnicodeString label = made->GetName();
  label.ReplaceSubString(KROUnicodeString("SU."), KROUnicodeString("."));
  KROICSPState_var state(static_cast<KROBaseUnknown*>(made));
  if (!state.IsNull()) state->SetLabel(label);
  return made;
}

// A child is taken out by its father, while a root state goes through the base class. The self
// handle keeps the feature alive until the method ends, even once the father has dropped it.
void KROCSPState::remove(int) {
  PHASE_TRACE("KROCSPState::remove");
  KROISpecObject_var self = Feature();
  if (self.IsNull()) return;
  KROISpecObject* father = self->GetFather();
  if (father) {
    father->Remove(self);
    father->Release();
  } else {
    KROSpecObjectExt::remove(0);
  }
}

KROICSPMetaState_var KROCSPState::GetMotherState() {
  PHASE_TRACE("KROCSPState::GetMotherState");
  KROISpecObject_var self = Feature();
  if (self.IsNull()) return KROICSPMetaState_var();
  KROISpecObject* father = self->GetFather();
  if (!father) return KROICSPMetaState_var();
  // A father that is not a composite state gives a null handle here. The handle takes its
  // reference before the father's is released.
  KROICSPMetaState_var mother(static_cast<KROBaseUnknown*>(father));
  father->Release();
  return mother;
}

void KROCSPState::SetLabel(const KROUnicodeString& label) {
  PHASE_TRACE("KROCSPState::SetLabel");
  KROISpecObject_var self = Feature();
  if (self.IsNull()) return;
  KROISpecAttribute_var a = Attribute(self, kLabel);
  if (!a.IsNull()) a->SetString(label, 0);
}

KROUnicodeString KROCSPState::GetLabel() {
  PHASE_TRACE("KROCSPState::GetLabel");
  KROUnicodeString label("NoValue");
  KROISpecObject_var self = Feature();
  if (self.IsNull()) return label;
  KROISpecAttribute_var a = Attribute(self, kLabel);
  if (!a.IsNull() && a->HasValue()) label = a->GetString(0);
  return label;
}

// Creates the type attribute alone: declaring "Mass" adds "MassTYP", and "MassVAL" appears on the
// first GetInfoValue("Mass").
void KROCSPState::AddInfo(const KROUnicodeString& name, const KROUnicodeString& type) {
  PHASE_TRACE("KROCSPState::AddInfo");
  KROISpecObject_var self = Feature();
  if (self.IsNull()) return;
  const KROUnicodeString typName = name + kTyp;
  if (HasAttributeNamed(self, typName)) return;
  KROISpecAttribute* a = self->AddAttribute(typName, tk_string, sp_IN);
  if (a) {
    a->SetString(type, 0);
    a->Release();
  }
}

void KROCSPState::RemoveInfo(const KROUnicodeString& name) {
  PHASE_TRACE("KROCSPState::RemoveInfo");
  KROISpecObject_var self = Feature();
  if (self.IsNull()) return;
  // Either attribute may be absent, as a value can exist undeclared and a declaration without a
  // value. With "TYP" gone, the name can be declared again with another type.
  for (const KROUnicodeString* suffix : {&kTyp, &kVal}) {
    KROISpecAttribute_var a = Attribute(self, name + *suffix);
    if (!a.IsNull()) self->RemoveAttribute(a);
  }
}

KROIAny_var KROCSPState::GetInfoValue(const KROUnicodeString& name) {
  PHASE_TRACE("KROCSPState::GetInfoValue");
  KROISpecObject_var self = Feature();
  if (self.IsNull()) return KROIAny_var();
  const KROUnicodeString valName = name + kVal;
  KROISpecAttribute_var a = Attribute(self, valName);
  // Asking for a missing value adds its attribute, so this getter can modify the feature.
  if (a.IsNull()) {
    KROISpecAttribute* made = self->AddAttribute(valName, tk_any, sp_IN);
    a = KROISpecAttribute_var(made);
    if (made) made->Release();
  }
  return KROIAny_var(a.get());
}

KROUnicodeString KROCSPState::GetTypeOfInfo(const KROUnicodeString& name) {
  PHASE_TRACE("KROCSPState::GetTypeOfInfo");
  KROISpecObject_var self = Feature();
  if (self.IsNull()) return KROUnicodeString();
  KROISpecAttribute_var a = Attribute(self, name + kTyp);
  return (!a.IsNull() && a->HasValue()) ? a->GetString(0) : KROUnicodeString();
}

// Finds informations by the "TYP" ending, so a value that was read or set without AddInfo is not
// listed; the position coefficients are among these.
KROListValKROUnicodeString* KROCSPState::GetListOfInfos() {
  PHASE_TRACE("KROCSPState::GetListOfInfos");
  auto* names = new KROListValKROUnicodeString;
  KROISpecObject_var self = Feature();
  if (self.IsNull()) return names;
  KROListValKROISpecAttribute_var* attrs = self->ListAttributes();
  for (int i = 1; i <= attrs->Size(); ++i) {
    KROUnicodeString n = (*attrs)[i]->GetName();
    const int len = n.GetLengthInChar();
    // Shorter names would give SubString a negative start. For "MassTYP", of length 7, the ending
    // starts at 4 and "Mass" is listed.
    if (len < 3) continue;
    if (n.SubString(len - 3, 3) == kTyp) names->Append(n.SubString(0, len - 3));
  }
  delete attrs;
  return names;
}

// Goes through GetInfoValue, so reading a position never set adds its twelve value attributes to
// the feature.
KROMathTransformation KROCSPState::GetPositionInfo() {
  PHASE_TRACE("KROCSPState::GetPositionInfo");
  // The zeros stand for each coefficient whose value holder cannot be had.
  double coefficients[12] = {0.0};
  for (int k = 0; k < 12; ++k) {
    KROIAny_var value = GetInfoValue(PhasePositionInfoName(k));
    if (!value.IsNull()) value->GetDouble(&coefficients[k]);
  }
  return KROMathTransformation(coefficients, 12);
}

void KROCSPState::SetPositionInfo(KROMathTransformation& position) {
  PHASE_TRACE("KROCSPState::SetPositionInfo");
  double coefficients[12];
  position.GetCoef(coefficients);
  // Coefficient k goes under the name GetPositionInfo reads for the same k, which keeps the order
  // of GetCoef.
  for (int k = 0; k < 12; ++k) {
    KROIAny_var value = GetInfoValue(PhasePositionInfoName(k));
    if (!value.IsNull()) value->SetDouble(coefficients[k]);
  }
}
