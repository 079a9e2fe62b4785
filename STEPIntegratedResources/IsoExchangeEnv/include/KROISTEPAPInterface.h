#ifndef KROISTEPAPInterface_h
#define KROISTEPAPInterface_h
#include "KROBaseUnknown.h"
#include "KROIsoExchangeEnvExport.h"
#include "KROUnicodeString.h"
#include "StepRuntimeTypes.h"

class KROExchangeMapping;
class KROSTEPInterface;

// Answered by the application-protocol library on the exchange environment:
// registers the writers, makes the application context of an output model
// and receives the written top-level instances.
class KRO_ISOEXCHANGEENV_EXPORT KROISTEPAPInterface : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROISTEPAPInterface)
 public:
  virtual void InitializeMapping(KROExchangeMapping* mapping) = 0;
  // Creates the application context of the new model; answers its representation context.
  virtual SdaiAppInstance* InitializeContext(SdaiModel* model) = 0;
  virtual void StoreElement(KROSTEPInterface* exchange, SdaiAppInstance* instance,
                            KROUnicodeString& representationName) = 0;
};
KRO_DECLARE_HANDLER(KROISTEPAPInterface);

KRO_ISOEXCHANGEENV_EXPORT extern const KROGUID& IID_KROISTEPAPInterface;

#endif
