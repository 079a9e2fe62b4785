#ifndef KROMessageReceiver_h
#define KROMessageReceiver_h
#include "KROBaseUnknown.h"
#include "KROBusClientExport.h"
#include "KROICommMsg.h"
#include "KROIMessageReceiver.h"

// Default receiver: HandleMessage does nothing. Applications derive from it
// and override HandleMessage; the class answers KROIMessageReceiver.
class KRO_BUSCLIENT_EXPORT KROMessageReceiver : public KROBaseUnknown {
  KRO_DECLARE_CLASS(KROMessageReceiver)
 public:
  KROMessageReceiver();
  virtual HRESULT HandleMessage(const KROICommMsg_var& message);

 protected:
  ~KROMessageReceiver() override;
};

#endif
