// The contacts of the process with its buses: ports, daemon connections and
// the start of the default bus's daemon.
#include <cstdio>
#include <cstring>
#include <mutex>

#include "KROBBServiceMsg.h"
#include "KROBusInternal.h"
#include "KROCommunicator.h"
#include "KROEnvironment.h"
#include "KROSocketConnector.h"
#include "KROSockets.h"
#include "KROSystemInfo.h"
#include "KROTime.h"

namespace {

const int kMaxContacts = 100;
const unsigned short kDefaultBusPort = 6666;

// Filled from slot 0 without gaps, because the searches stop at the first empty slot. ContactLock
// guards it.
BusContact* g_contacts[kMaxContacts];
// Zero until ResolvePort has run for the default bus; the port of any other bus is asked for
// through it.
unsigned short g_defaultBusPort = 0;
char g_localHostName[260];
bool g_hostNameFetched = false;

// Recursive, so that a call made while a contact is being set up can take it again on the same
// thread. The mutex is never deleted and so stays usable during process exit.
std::recursive_mutex& ContactLock() {
  static std::recursive_mutex* m = new std::recursive_mutex;
  return *m;
}

bool IsDefault(const KROBusDescriptor& d) { return d == KROGetDefaultBus(); }

// The caller holds ContactLock, which also guards the flag. This has to run before
// ConnectToDaemon, which connects to the name stored here.
void FetchLocalHostName() {
  if (g_hostNameFetched) return;
  g_hostNameFetched = true;
  KROSystemInfo info;
  KROGetSystemInfo(&info);
  std::memset(g_localHostName, 0, sizeof g_localHostName);
  KROBusCopyName(g_localHostName, info.HostName, sizeof g_localHostName - 1);
}

}  // namespace

int KROBusAnswerTimeoutMs() { return KROGetEnvInt("KROPLT_BUS_ANSWER_TIMEOUT", -1); }

// Keeps the count within 1 and 100000: a setting of 0 gives 1, and 200000 gives 100000.
int KROBusStartRetries() {
  int n = KROGetEnvInt("KROPLT_BUS_START_RETRIES", 100);
  return n < 1 ? 1 : (n > 100000 ? 100000 : n);
}

unsigned short KROBusDefaultPort() {
  std::lock_guard<std::recursive_mutex> g(ContactLock());
  return g_defaultBusPort;
}

// ------------------------------------------------------------------ contact

BusContact::BusContact() : _port(0), _busSocket(nullptr), _connection(nullptr) {
  std::memset(&_descriptor, 0, sizeof _descriptor);
}

BusContact::~BusContact() {
  // A contact lives for the process; only a contact that never connected is deleted.
  if (_connection) _connection->Release();
  // Deleted after the connection is released, since the communicator was built on this socket.
  delete _busSocket;
}

// The communicator is made at the first request and kept for later ones. It is built on
// _busSocket, so ConnectToDaemon must have succeeded before.
KROICommunicator* BusContact::GetCommunicator() {
  std::lock_guard<std::recursive_mutex> g(ContactLock());
  if (!_connection) _connection = new KROCommunicator(_busSocket, this);
  void* itf = nullptr;
  if (_connection->QueryInterface(KROICommunicator::ClassId(), &itf) < 0) return nullptr;
  return static_cast<KROICommunicator*>(static_cast<KROBaseUnknown*>(itf));
}

// The default bus's port comes from the service lookup, with kDefaultBusPort when the lookup fails
// or yields 0.
unsigned short BusContact::ResolvePort(const KROBusDescriptor& descriptor) {
  if (IsDefault(descriptor)) {
    KROSocketConnector lookup(0, 10);
    unsigned short port = 0;
    if (lookup.DeclareAs("novrapyxbb", &port, 0, "tcp") != 0 || port == 0) port = kDefaultBusPort;
    _port = port;
    g_defaultBusPort = port;
    return port;
  }
  // Any other bus: ask the default bus's daemon for the port.
  KROSockets socket(-1, nullptr);
  // Remains 0 when the daemon cannot be reached or the request is not sent.
  _port = 0;
  if (socket.Connect(g_defaultBusPort, nullptr) == 0) {
    KROCommunicator* temporary = new KROCommunicator(&socket, this);
    KROBBServiceMsg* request = new KROBBServiceMsg;
    request->SetServiceKind(1);
    request->SetServiceDescriptor(descriptor);
    HRESULT sent = temporary->SendRequest(KRO_BB_DAEMON_APP, request);
    request->Release();
    if (sent == S_OK) _port = temporary->WaitForPort();
    // The communicator uses the socket on this stack, so it is released before that socket is
    // closed.
    temporary->Release();
  }
  socket.Close();
  return _port;
}

HRESULT BusContact::ConnectToDaemon() {
  // A socket that is set counts as connected. This holds because FindOrCreateLocked deletes a
  // contact whose connection failed instead of trying it again.
  if (_busSocket) return S_OK;
  _busSocket = new KROSockets(-1, nullptr);
  int rc = _busSocket->Connect(_port, g_localHostName);
  if (rc == 0) return S_OK;
  // Only the default bus has a daemon that this process may start.
  if (_port != g_defaultBusPort || !IsDefault(_descriptor)) return E_FAIL;
  // The default bus does not answer: start its daemon through the start service.
  KROSockets starter(-1, nullptr);
  rc = starter.ConnectService("novrapyxrun", g_localHostName, "tcp");
  if (rc != 0) {
    std::fprintf(stderr, "Unable to contact Backbone demon (rc=%x) on Port %-d  and host %s\n", rc, _port,
                 g_localHostName);
    return E_FAIL;
  }
  starter.Close();
  // Wait for the daemon to come up, a bounded number of times.
  int attempts = KROBusStartRetries();
  for (int i = 0; i < attempts; ++i) {
    rc = _busSocket->Connect(_port, g_localHostName);
    // The pause comes before the result is tested, so a successful attempt waits too.
    KROSleep(100);
    if (rc == 0) return S_OK;
  }
  std::fprintf(stderr, "Unable to contact Backbone demon (rc=%x) on Port %-d  and host %s\n", rc, _port,
               g_localHostName);
  return E_FAIL;
}

// ------------------------------------------------------------ contact table

static BusContact* FindOrCreateLocked(const KROBusDescriptor& descriptor) {
  // ResolvePort asks the default bus's daemon for other ports, so the default contact is tried
  // first. The recursion goes one level deep, as the inner call is for the default bus itself.
  if (!IsDefault(descriptor) && !g_contacts[0]) FindOrCreateLocked(KROGetDefaultBus());
  int slot = 0;
  for (; slot < kMaxContacts && g_contacts[slot]; ++slot)
    if (g_contacts[slot]->_descriptor == descriptor) return g_contacts[slot];
  if (slot >= kMaxContacts) return nullptr;
  FetchLocalHostName();
  BusContact* contact = new BusContact;
  // Entered before it is connected, so a nested search on this thread finds this contact and does
  // not start a second one.
  g_contacts[slot] = contact;
  contact->_descriptor = descriptor;
  if (contact->_port == 0) contact->ResolvePort(descriptor);
  if (contact->ConnectToDaemon() != S_OK) {
    // Emptying the slot lets the next request for this bus start again with a fresh contact.
    delete contact;
    g_contacts[slot] = nullptr;
    return nullptr;
  }
  return contact;
}

BusContact* FindOrCreateContact(const KROBusDescriptor& descriptor) {
  std::lock_guard<std::recursive_mutex> g(ContactLock());
  return FindOrCreateLocked(descriptor);
}

// Only searches: a bus without a contact gives -1 and no connection is attempted.
int KROBusContactSlot(const KROBusDescriptor& descriptor) {
  std::lock_guard<std::recursive_mutex> g(ContactLock());
  for (int slot = 0; slot < kMaxContacts && g_contacts[slot]; ++slot)
    if (g_contacts[slot]->_descriptor == descriptor) return slot;
  return -1;
}
