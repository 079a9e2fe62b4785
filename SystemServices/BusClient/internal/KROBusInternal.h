#ifndef KROBusInternal_h
#define KROBusInternal_h
// Private declarations of the message-bus client. A few are exported for
// the library's own tests.
#include <cstdint>
#include <mutex>

#include "KROBackboneHeader.h"
#include "KROBusClientExport.h"
#include "KROBusDescriptor.h"
#include "KROICommMsg.h"
#include "KROICommunicator.h"
#include "KROIMessageReceiver.h"

class KROSockets;
class KROCommunicator;

// Interface metaobject with a fixed identifier.
#define KRO_BUS_IMPLEMENT_INTERFACE(Interface, d1, d2, d3, b0, b1, b2, b3, b4, b5, b6, b7)              \
  const KROMetaClass* Interface::MetaObject() {                                                        \
    static const KROGUID kro_iid = {d1, d2, d3, {b0, b1, b2, b3, b4, b5, b6, b7}};                     \
    static const KROMetaClass* kro_meta =                                                              \
        fct_RetrieveInterfaceMetaObject(#Interface, KROBaseUnknown::MetaObject(), &kro_iid, "System"); \
    return kro_meta;                                                                                   \
  }

// ------------------------------------------------------------- name tables
// Process-wide tables that turn application classes (64 names of at most 32
// characters) and message classes (growing by 64 cells of at most 64
// characters) into indices. Names are cut to their width and compared
// exactly over it. Entries are never removed. -1: no index.
KRO_BUSCLIENT_EXPORT int KROBusAppClassAddOrFind(const char* appClass);
KRO_BUSCLIENT_EXPORT int KROBusAppClassFind(const char* appClass);
KRO_BUSCLIENT_EXPORT int KROBusMsgClassAddOrFind(const char* messageClass);
KRO_BUSCLIENT_EXPORT int KROBusMsgClassFind(const char* messageClass);
KRO_BUSCLIENT_EXPORT int KROBusMsgClassCapacity();
// Releases the message-class table (at unload).
void KROBusReleaseNameTables();

// ---------------------------------------------------------- receiver table
// The receivers of one connection, indexed by (application index, message
// index). A cell's array has room for 5, 10, 15, ... receivers.
class KRO_BUSCLIENT_EXPORT KROBusReceiverTable {
 public:
  KROBusReceiverTable();
  ~KROBusReceiverTable();
  KROBusReceiverTable(const KROBusReceiverTable&) = delete;
  KROBusReceiverTable& operator=(const KROBusReceiverTable&) = delete;

  // Registers a receiver at (a, m), growing the table as needed. 0 or E_FAIL.
  HRESULT Add(int a, int m, const KROIMessageReceiver_var& receiver);
  // Delivers a received message to the receivers of its (app, msg) pair, in
  // the order of registration. 0, or -1 when either class has no index.
  int Dispatch(const char* appClass, const char* messageClass, KROICommMsg* message);

  int Rows();
  int Columns();
  unsigned int Count(int a, int m);
  unsigned int Room(int a, int m);

 private:
  std::mutex _lock;
  KROIMessageReceiver_var** _cells;
  unsigned int* _counts;
  int _columns;
  int _rows;
};

// ----------------------------------------------------------------- contacts
// The contact of the process with one bus: its daemon's port, the socket
// connected to that daemon and the connection built on it.
class KRO_BUSCLIENT_EXPORT BusContact {
 public:
  BusContact();
  ~BusContact();
  BusContact(const BusContact&) = delete;
  BusContact& operator=(const BusContact&) = delete;

  // The contact's connection, made at the first call (a new reference).
  KROICommunicator* GetCommunicator();
  // The port of the bus's daemon (0 when it could not be found).
  unsigned short ResolvePort(const KROBusDescriptor& descriptor);
  // Connects the bus socket to the daemon, starting the default bus's daemon
  // when needed. 0 or E_FAIL.
  HRESULT ConnectToDaemon();

  unsigned short _port;
  KROBusDescriptor _descriptor;
  KROSockets* _busSocket;
  KROCommunicator* _connection;
};

// The contact of a bus, found or made (none when its daemon cannot be reached
// or the 100 contacts of the process are taken).
KRO_BUSCLIENT_EXPORT BusContact* FindOrCreateContact(const KROBusDescriptor& descriptor);
// Slot of a bus's contact in the process's table, -1 when it has none.
KRO_BUSCLIENT_EXPORT int KROBusContactSlot(const KROBusDescriptor& descriptor);
// The port of the default bus, once resolved (0 before).
KRO_BUSCLIENT_EXPORT unsigned short KROBusDefaultPort();

// --------------------------------------------------------------- settings
// Milliseconds that GetRequestAnswer waits (KROPLT_BUS_ANSWER_TIMEOUT; -1:
// no limit, the default).
int KROBusAnswerTimeoutMs();
// Connection attempts after starting the daemon (KROPLT_BUS_START_RETRIES,
// default 100, one every 100 milliseconds).
int KROBusStartRetries();

// ------------------------------------------------------------ message parts
// Extension creation functions and the adapters that the library exports.
KROBaseUnknown* KROBusCreateCommMsg();
KRO_BUSCLIENT_EXTERN_C KROBaseUnknown* CreateTIEKROIStreamMsgKROBBServiceMsg(KROBaseUnknown* impl);
KRO_BUSCLIENT_EXTERN_C KROBaseUnknown* CreateTIEKROICreateInstanceKROBBServiceMsg_CreateExt(KROBaseUnknown* impl);
KRO_BUSCLIENT_EXTERN_C KROBaseUnknown* CreateTIEKROIBBStreamerKROBBStreamImpl(KROBaseUnknown* impl);
KRO_BUSCLIENT_EXTERN_C KROBaseUnknown* CreateTIEKROICommMsgKROCommMsg(KROBaseUnknown* impl);
KRO_BUSCLIENT_EXTERN_C KROBaseUnknown* CreateTIEKROIGetCommMsgKROCommMsg(KROBaseUnknown* impl);
KRO_BUSCLIENT_EXTERN_C KROBaseUnknown* CreateTIEKROICommunicatorKROCommunicator(KROBaseUnknown* impl);
KRO_BUSCLIENT_EXTERN_C KROBaseUnknown* CreateTIEKROICommunicatorLoopKROCommunicator(KROBaseUnknown* impl);
KRO_BUSCLIENT_EXTERN_C KROBaseUnknown* CreateTIEKROIMessageReceiverKROMessageReceiver(KROBaseUnknown* impl);

// Creation and release of the connections' shared mutex (at load and unload).
// The client's per-message lines ("Receives Message(1): ...", "Instanciate
// Message ...", "Unstream message ...", "Call receivers", the dispatch
// indices): written on the trace "KROBusTrace" (standard error, active when
// the environment variable KROBusTrace is set), nothing otherwise. Safe from
// any thread.
void KROBusTraceLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Switches that trace on at a level (above 0) or off (0 or less).
KRO_BUSCLIENT_EXPORT void KROBusSetTraceLevel(int level);

void KROBusCreateSharedLock();
void KROBusDestroySharedLock();

// Copies a name into a field of width bytes: cut at width, zero-padded.
inline void KROBusCopyName(char* field, const char* name, unsigned int width) {
  unsigned int i = 0;
  for (; name && i < width && name[i]; ++i) field[i] = name[i];
  for (; i < width; ++i) field[i] = 0;
}

#endif
