#ifndef KROSTEPEnvironnement_h
#define KROSTEPEnvironnement_h
#include "KROExchangeInterfaces.h"
#include "KROIsoExchangeEnvExport.h"

// The object on which the application-protocol library answers
// KROISTEPAPInterface. Made with new only (its creation function answers null).
class KRO_ISOEXCHANGEENV_EXPORT KROSTEPEnvironnement : public KROBaseUnknown {
  KRO_DECLARE_CLASS(KROSTEPEnvironnement)
 public:
  KROSTEPEnvironnement() = default;
  KROSTEPEnvironnement(const KROSTEPEnvironnement& other) : KROBaseUnknown(other) {}
  KROSTEPEnvironnement& operator=(const KROSTEPEnvironnement& other) {
    KROBaseUnknown::operator=(other);
    return *this;
  }
  // Does nothing: answers a null handle.
  virtual KROBaseUnknown_var Create(KROBaseUnknown_var& element, KROIExchangeInterface_var& exchange);

 protected:
  ~KROSTEPEnvironnement() override = default;
};

#endif
