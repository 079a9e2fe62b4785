#ifndef KROICommunicator_h
#define KROICommunicator_h
#include "KROBaseUnknown.h"
#include "KROBusClientExport.h"
#include "KROICommMsg.h"
#include "KROIMessageReceiver.h"

// One connection of the application to a bus.
class KRO_BUSCLIENT_EXPORT KROICommunicator : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROICommunicator)
 public:
  // Declares the application to the bus daemon. 0, or E_FAIL when the
  // declaration could not be sent.
  virtual HRESULT Declare(const char* appClass, int appType) = 0;
  // Enters a message class that the application handles; received messages
  // of that class can then be created. 0.
  virtual HRESULT DeclareEventManaged(const char* messageClass) = 0;
  // Registers a receiver for messages of messageClass addressed to appClass.
  // E_FAIL when the message class is unknown or no more application classes fit.
  virtual HRESULT AssociateHandler(const char* appClass, const char* messageClass,
                                   const KROIMessageReceiver_var& receiver) = 0;
  // Sends the message (a component answering KROIStreamMsg) to the
  // application class given (none: the message's own destination). 0, or
  // E_FAIL when the message cannot be streamed out or the send fails.
  virtual HRESULT SendRequest(const char* destination, KROBaseUnknown* message) = 0;
  // Waits for the answer to a request sent with specifier bit 0x08 and
  // answers it in *answer (one reference for the caller). 0 or E_FAIL.
  virtual HRESULT GetRequestAnswer(KROBaseUnknown* request, KROICommMsg** answer) = 0;
  // 0; does nothing.
  virtual HRESULT Disconnect() = 0;
};
KRO_DECLARE_HANDLER(KROICommunicator);

// The waiting loop of a connection.
class KRO_BUSCLIENT_EXPORT KROICommunicatorLoop : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROICommunicatorLoop)
 public:
  // common != 0: hands dispatching to the main thread's call-backs (once per
  // process). common == 0: receives and dispatches messages of this
  // connection on the calling thread, waiting at most timeoutMs milliseconds
  // at a time, until *keepGoing reads 0 after a wait (when given) or the
  // connection ends. A connection runs at most one such loop in its life.
  virtual HRESULT WaitingLoop(int common, int timeoutMs, int* keepGoing) = 0;
};
KRO_DECLARE_HANDLER(KROICommunicatorLoop);

#endif
