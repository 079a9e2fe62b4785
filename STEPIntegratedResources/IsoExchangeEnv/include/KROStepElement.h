#ifndef KROStepElement_h
#define KROStepElement_h
#include "KROExchangeInterfaces.h"
#include "KROIsoExchangeEnvExport.h"
#include "StepRuntimeTypes.h"

class KROSTEPInterface;

// Base of the STEP writers: receives one element through the exchange
// engine, skips hidden ones at platform level 4 and above, has the derived
// writer create the SDAI instances and hands the top-level one to the exchange.
class KRO_ISOEXCHANGEENV_EXPORT KROStepElement : public KROBaseUnknown {
  KRO_DECLARE_CLASS(KROStepElement)
 public:
  // The engine's entry; always answers a null handle.
  virtual KROBaseUnknown_var Create(KROBaseUnknown_var& element, KROIExchangeInterface_var& exchange);
  // Writes the element into the exchange's model and answers its top-level
  // instance; the base writes nothing.
  virtual SdaiAppInstance* CreateInStep(KROBaseUnknown_var& element, KROSTEPInterface* exchange);
  // The shape-representation type that holds this writer's instances.
  virtual KROUnicodeString GetRepName() = 0;
  // The instance written last.
  virtual SdaiAppInstance* GetSdaiInstance() = 0;

 protected:
  KROStepElement() = default;
  KROStepElement(const KROStepElement& other) : KROBaseUnknown(other) {}
  KROStepElement& operator=(const KROStepElement& other) {
    KROBaseUnknown::operator=(other);
    return *this;
  }
  ~KROStepElement() override = default;
};

#endif
