#ifndef KROICSPState_h
#define KROICSPState_h
#include "KROBaseUnknown.h"
#include "KROFeatureSpecs.h"
#include "KROGUID.h"
#include "KROListVal.h"
#include "KROMathTransformation.h"
#include "KROUnicodeString.h"
#include "PhaseModelExport.h"

class KROICSPMetaState;
KRO_DECLARE_HANDLER(KROICSPMetaState);

extern KRO_PHASEMODEL_EXPORT const IID IID_KROICSPState;

// Any state of a states container. No operation raises: absent data shows as
// "NoValue" (label), an empty string, a null handle or an empty list.
class KRO_PHASEMODEL_EXPORT KROICSPState : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROICSPState)
 public:
  // The feature type: "State", "BasicState", "MetaState", "AndState" or "OrState".
  virtual KROUnicodeString GetType() const = 0;
  virtual void SetLabel(const KROUnicodeString& label) = 0;
  // The label, or "NoValue" when the state holds none.
  virtual KROUnicodeString GetLabel() const = 0;
  // The composite state holding this one among its children; null for a root state.
  virtual KROICSPMetaState_var GetMotherState() const = 0;
  // The names of the informations declared with AddInfo (a new list the caller deletes).
  virtual KROListValKROUnicodeString* GetListOfInfos() const = 0;
  // Declares an information; an information keeps the type it was first declared with.
  virtual void AddInfo(const KROUnicodeString& name, const KROUnicodeString& type) = 0;
  // Removes an information and its value; nothing for an absent one.
  virtual void RemoveInfo(const KROUnicodeString& name) = 0;
  // The holder of an information's value, made on first use (declared or not).
  virtual KROIAny_var GetInfoValue(const KROUnicodeString& name) const = 0;
  // The declared type, or an empty string.
  virtual KROUnicodeString GetTypeOfInfo(const KROUnicodeString& name) const = 0;
  // The position kept with the state (its twelve coefficients); a position
  // never set reads as the null transformation (twelve zeros).
  virtual KROMathTransformation GetPositionInfo() = 0;
  // Keeps the position with the state; the transformation given is not changed.
  virtual void SetPositionInfo(KROMathTransformation& position) = 0;
};
KRO_DECLARE_HANDLER(KROICSPState);

#endif
