#ifndef KROICommMsg_h
#define KROICommMsg_h
#include "KROBaseUnknown.h"
#include "KROBusClientExport.h"
#include "KROBusDescriptor.h"

class KROCommMsg;

// Addressing of a bus message. Every component answers it, through its
// KROCommMsg extension.
class KRO_BUSCLIENT_EXPORT KROICommMsg : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROICommMsg)
 public:
  virtual const char* GetMessageClass() = 0;
  // Keeps the pointer: the text must outlive the message.
  virtual HRESULT SetMessageClass(const char* messageClass) = 0;
  virtual const char* GetDestinatorAppClass() = 0;
  // Copies at most 32 characters.
  virtual HRESULT SetDestinatorAppClass(const char* appClass) = 0;
  virtual HRESULT SetDestinatorAppType(unsigned int appType) = 0;
  virtual unsigned int GetDestinatorAppType() = 0;
  virtual KROBusDescriptor GetDestinatorBus() = 0;
  virtual HRESULT SetDestinatorBus(const KROBusDescriptor& bus) = 0;
  // Stores the domain and sets the specifier bit 0x4000.
  virtual HRESULT SetDestinatorDomain(const KROBusDescriptor& domain) = 0;
  // Copies the domain to *domain only when bit 0x4000 is set; 0 either way.
  virtual HRESULT GetDestinatorDomain(KROBusDescriptor* domain) = 0;
  virtual unsigned int GetMessageSpecifiers() = 0;
  // Clears every bit first when reset is non-zero, then adds the bits given.
  virtual HRESULT SetMessageSpecifiers(unsigned int bits, int reset) = 0;
  // Sends answer as the answer to this received message, once.
  virtual HRESULT Answers(KROICommMsg* answer) = 0;
  virtual const char* GetSenderUsername() = 0;
  virtual const char* GetSenderHostname() = 0;
};
KRO_DECLARE_HANDLER(KROICommMsg);

// Access to the KROCommMsg object behind a component.
class KRO_BUSCLIENT_EXPORT KROIGetCommMsg : public KROBaseUnknown {
  KRO_DECLARE_INTERFACE(KROIGetCommMsg)
 public:
  // The KROCommMsg object (no reference added: it lives as long as this interface).
  virtual KROCommMsg* GetIt() = 0;
};
KRO_DECLARE_HANDLER(KROIGetCommMsg);

#endif
