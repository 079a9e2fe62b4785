#ifndef KROCommunicator_h
#define KROCommunicator_h
#include <cstdint>

#include "KROBackboneHeader.h"
#include "KROBaseUnknown.h"
#include "KROBusClientExport.h"
#include "KROICommMsg.h"
#include "KROIMessageReceiver.h"

class KROSockets;
class KROSocketConnector;
class KROMutex;
class BusContact;
class KROBusReceiverTable;

// Call-back the main thread runs when a registered socket has data:
// (socket handle, data value of the queue, connection).
typedef void (*KROBackBoneCB)(int handle, void* data, void* connection);

// One connection of the application to one bus: declares the application to
// the bus daemon, sends messages behind the bus header, receives messages and
// hands them to the receivers registered for their application class and
// message class, and waits for answers on a separate answer connection.
//
// Received messages are dispatched on the main thread (through the
// call-backs of the library "MainThreadQueue", when present) or on the
// thread that runs WaitingLoop. A connection whose waiting loop runs is taken
// out of the main thread's call-backs, so that one thread only reads it.
//
// Connections are made by the bus contacts and live for the process.
// Applications reach them through KROICommunicator and KROICommunicatorLoop.
class KRO_BUSCLIENT_EXPORT KROCommunicator : public KROBaseUnknown {
  KRO_DECLARE_CLASS(KROCommunicator)
 public:
  // The bus socket belongs to the contact (or the caller when there is none).
  KROCommunicator(KROSockets* busSocket, BusContact* contact);
  // A connection owns its answer socket and receivers: it is not copied.
  KROCommunicator(const KROCommunicator&) = delete;
  KROCommunicator& operator=(const KROCommunicator&) = delete;

  virtual HRESULT Declare(const char* appClass, int appType);
  virtual HRESULT DeclareEventManaged(const char* messageClass);
  virtual HRESULT AssociateHandler(const char* appClass, const char* messageClass,
                                   const KROIMessageReceiver_var& receiver);
  virtual HRESULT SendRequest(const char* destination, KROBaseUnknown* message);
  virtual HRESULT GetRequestAnswer(KROBaseUnknown* request, KROICommMsg** answer);
  virtual HRESULT Disconnect();
  virtual HRESULT WaitingLoop(int common, int timeoutMs, int* keepGoing);
  virtual HRESULT AddFDForCommonWait();
  virtual HRESULT RmvFDFromCommonWait();

  // Receives one message from the bus socket and dispatches it. 0 when a
  // message was received and handed to the receivers, else E_FAIL.
  HRESULT EventFromBus();
  // Reads the daemon's 2-byte port reply from the bus socket; 0 when it cannot.
  unsigned short WaitForPort();

  const unsigned char* GetSenderId() const { return _sid; }
  uint32_t GetRequestCounter() const { return _counter; }
  KROSockets* GetBusSocket() const { return _busSocket; }
  // The contact that owns the connection (none for a connection made alone).
  BusContact* GetContact() const { return _contact; }

  // The first connection of the process.
  static KROCommunicator* GetDefaultCommunicator();
  // The main thread's call-back: receives and dispatches on the connection.
  static void CallbackSocket(int handle, void* data, void* connection);
  // Hands dispatching to the main thread's call-backs; E_FAIL when done before.
  static HRESULT BackboneLoop(int timeoutMs, int* keepGoing);
  // The process's listening connector for answer connections.
  static KROSocketConnector* GetConnector();
  static void CommonLayerInit(KROCommunicator* connection);
  // The handles of the common wait, in order (at most 64).
  static int GetCommonWaitHandles(int* handles, int capacity);

 protected:
  ~KROCommunicator() override;

 private:
  // One received message: the object and, in the buffer, its header.
  struct Received;
  // Receives one message from the bus socket (fromAnswer 0) or the answer
  // socket; buffer: 4096 bytes of the caller. When wanted is given, a
  // message whose rid and answer-to identifier differ from it is dropped
  // unread (*stray set).
  HRESULT GetRequest(int fromAnswer, unsigned char* buffer, Received* out, const KROBackboneHeader* wanted,
                     int* stray);
  static uint32_t GetTimeInSecs();
  void FillHeader(KROBackboneHeader* h, const char* msgClass, const char* appClass, uint32_t dataLength,
                  uint32_t specifiers);

  // Shared by every connection of the process. S_Lock guards the table of
  // handles in the common wait, S_InLoop, the first-connection set-up and the
  // creation of the listening connector.
  struct FdTable {
    uint32_t count;
    int fd[64];
  };
  static KROMutex* S_Lock;
  static FdTable S_FdTb;
  static int S_InLoop;
  static KROCommunicator* S_DefaultCommunicator;
  static KROSocketConnector* S_Connect;
  friend struct KROCommunicatorStatics;

  KROSockets* _busSocket;
  KROSockets* _answerSocket;
  BusContact* _contact;
  uint32_t _counter;
  unsigned char _sid[16];
  int _cookie;
  int _queuedHandle;  // the handle registered with the main thread's queue under _cookie
  int _waitHandle;    // the handle this connection put in the common wait table, -1 if none
  int _inMainQueue;
  int _loopMark;
  KROBusReceiverTable* _receivers;
  KROMutex* _receiveLock;  // one reader of the bus socket at a time
  KROMutex* _sendLock;     // one message on the bus socket at a time
};

#endif
