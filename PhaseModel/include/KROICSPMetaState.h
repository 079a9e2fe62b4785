#ifndef KROICSPMetaState_h
#define KROICSPMetaState_h
#include "KROICSPState.h"

extern KRO_PHASEMODEL_EXPORT const IID IID_KROICSPMetaState;

// A state that holds child states (types "MetaState", "AndState", "OrState").
class KRO_PHASEMODEL_EXPORT KROICSPMetaState : public KROICSPState {
  KRO_DECLARE_INTERFACE(KROICSPMetaState)
 public:
  // A new child made from the model state (an empty label takes the model's
  // label); null when the model is no feature.
  virtual KROBaseUnknown_var AddStateChild(const KROICSPState_var& model, const KROUnicodeString& label) = 0;
  // A new child of the named type, labelled; null when the container defines no such type.
  virtual KROBaseUnknown_var AddStateChild(const KROUnicodeString& typeName, const KROUnicodeString& label) = 0;
  // Number of children whose type is the named type or derives from it.
  virtual int GetNumberOfStateChildren(const KROUnicodeString& typeName) const = 0;
  // Those children in order (a new list the caller deletes).
  virtual KROListValKROBaseUnknown_var* GetListOfStateChild(const KROUnicodeString& typeName) const = 0;
  // No effect: a state is deleted through its LifeCycleObject.
  virtual void DeleteAllStateChildren() = 0;
  virtual void DeleteStateChild(const KROICSPState_var& child) = 0;
};

#endif
