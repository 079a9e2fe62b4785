// Copy and paste of states: a pasted state without a mother becomes the last
// child of the composite state it was pasted on.
#include <memory>

#include "KROCutAndPaste.h"
#include "KROICSPMetaState.h"
#include "KROPathElement.h"
#include "PhaseTrace.h"

class KROCSPStateCCPExt : public ObjectCCP_SPEC {
  KRO_DECLARE_CLASS(KROCSPStateCCPExt)
 public:
  KROCSPStateCCPExt() : _trace(phase_model::OpenTrace("KROCSPStateCCPExt")) {}
  static KROBaseUnknown* CreateItself() { return new KROCSPStateCCPExt; }
  int Update(KROBaseUnknown_Associations& associations, const KROFormat* format,
             KROListValKROBaseUnknown_var* targets) override;

 protected:
  ~KROCSPStateCCPExt() override = default;

 private:
  std::unique_ptr<KROTrace> _trace;
};

KRO_IMPLEMENT_CLASS_KIND(KROCSPStateCCPExt, ObjectCCP_SPEC, KROMetaKindExtension, "State", "PhaseModel")

KRO_PHASEMODEL_EXPORT KROBaseUnknown* CreateTIEKROICutAndPastableKROCSPStateCCPExt(KROBaseUnknown* o) {
  return KROMakeTie<KROTieCutAndPastable<KROCSPStateCCPExt>>(o);
}
static KROFillLateTypeDictionary kro_state_ccp("State", KROICutAndPastable::MetaObject(),
                                               &CreateTIEKROICutAndPastableKROCSPStateCCPExt);

int KROCSPStateCCPExt::Update(KROBaseUnknown_Associations& associations, const KROFormat* format,
                              KROListValKROBaseUnknown_var* targets) {
  PHASE_TRACE("KROCSPStateCCPExt::Update");
  const int result = ObjectCCP_SPEC::Update(associations, format, targets);
  if (!targets || targets->Size() < 1 || (*targets)[1].IsNull()) return result;
  KROBaseUnknown* first = (*targets)[1].get();
  if (!first->IsAKindOf(KROPathElement::MetaObject())) return result;
  // The object the paste was aimed at: the end of the path as it was passed
  // (walked on a copy, so the caller's path keeps its order).
  KROPathElement* walk = new KROPathElement(*static_cast<KROPathElement*>(first));
  walk->Reverse();
  walk->InitToTopObject();
  KROBaseUnknown_var target(walk->NextChildObject());
  walk->Release();
  if (target.IsNull() || !target->GetImpl(0)->IsAKindOf("MetaState")) return result;
  KROBaseUnknown* pasted = GetExtendedObject();
  KROICSPState_var state(pasted);
  if (state.IsNull() || !state->GetMotherState().IsNull()) return result;
  KROISpecObject_var father(target.get());
  KROISpecObject_var child(pasted);
  if (father.IsNull() || child.IsNull()) return result;
  KROISpecAttribute* sons = father->GetAttribute("Sons");
  if (sons) {
    sons->InsertSpecObject(child, 0, 0, 0);
    sons->Release();
  }
  return result;
}
