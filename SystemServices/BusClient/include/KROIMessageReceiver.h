/*
 * Declares the call-back that takes a bus message; it needs KROICommMsg only as a pointer, hence
 * the forward declaration.
 */
#ifndef KROIMessageReceiver_h
#define KROIMessageReceiver_h
#include "KROBaseUnknown.h"
#include "KROBusClientExport.h"

class KROICommMsg;

// A receiver of bus messages (see KROMessageReceiver).
class KRO_BUSCLIENT_EXPORT KROIMessageReceiver : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROIMessageReceiver)
 public:
  virtual HRESULT HandleMessage(KROICommMsg* message) = 0;
};
KRO_DECLARE_HANDLER(KROIMessageReceiver);

#endif
