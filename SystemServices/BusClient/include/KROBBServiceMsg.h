#ifndef KROBBServiceMsg_h
#define KROBBServiceMsg_h
#include <cstdint>

#include "KROBBMessage.h"
#include "KROBusClientExport.h"
#include "KROBusDescriptor.h"

// The service message sent to the bus daemon: a service kind (1 asks for
// the port of the bus named by the descriptor), a bus descriptor and a text.
// Its data is 276 bytes: the kind (16 bits), two zero bytes, word 0 of the
// descriptor (32 bits), words 1 to 3 as they lie in the descriptor, and the
// text zero-padded to 256 bytes.
class KRO_BUSCLIENT_EXPORT KROBBServiceMsg : public KROBBMessage {
  KRO_DECLARE_CLASS(KROBBServiceMsg)
 public:
  KROBBServiceMsg();

  // Data of a received message: other lengths than 276 change nothing. 0.
  virtual HRESULT UnstreamData(const char* data, int length);
  // A new 276-byte buffer holding the data (released by FreeStreamData).
  virtual HRESULT StreamData(char** data, int* length);
  virtual HRESULT FreeStreamData(char* data, int length);
  // Addresses the message to the daemon as a service message.
  virtual HRESULT PrepareToSend();
  // At most 255 characters, zero-filled.
  virtual HRESULT SetServiceText(const char* text);

  HRESULT SetServiceKind(int kind);
  HRESULT SetServiceDescriptor(const KROBusDescriptor& descriptor);
  int GetServiceKind() const { return _kind; }
  KROBusDescriptor GetServiceDescriptor() const { return _descriptor; }
  const char* GetServiceText() const { return _text; }

 protected:
  ~KROBBServiceMsg() override;

 private:
  int32_t _kind;
  KROBusDescriptor _descriptor;
  char _text[257];
};

#endif
