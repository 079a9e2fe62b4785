#ifndef KROICSPStateFactory_h
#define KROICSPStateFactory_h
#include "KROICSPState.h"

extern KRO_PHASEMODEL_EXPORT const IID IID_KROICSPStateFactory;

// The states container's creator of states.
class KRO_PHASEMODEL_EXPORT KROICSPStateFactory : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROICSPStateFactory)
 public:
  // A new root state of the named type; null when the container defines no such type.
  virtual KROICSPState_var CreateState(const KROUnicodeString& typeName) const = 0;
};
KRO_DECLARE_HANDLER(KROICSPStateFactory);

extern KRO_PHASEMODEL_EXPORT const IID IID_KROICSPStateMgt;

// Management of states: declared for the components that will manage states;
// nothing implements it yet.
class KRO_PHASEMODEL_EXPORT KROICSPStateMgt : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROICSPStateMgt)
};
KRO_DECLARE_HANDLER(KROICSPStateMgt);

#endif
