// One connection to a bus: declaration, sending, receiving and dispatch,
// answers and the waiting loop.
#include "KROCommunicator.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <new>

#include "KROBBMessage.h"
#include "KROBusInternal.h"
#include "KROBusTie.h"
#include "KROByteOrder.h"
#include "KROCommMsg.h"
#include "KROEntryPoint.h"
#include "KROIStreamMsg.h"
#include "KROLateTypes.h"
#include "KROMutex.h"
#include "KROSocketConnector.h"
#include "KROSockets.h"
#include "KROSystemInfo.h"
#include "KROTime.h"
#include "KROUuid.h"

// Runs one bus connection and the state that connections share. SendRequest writes header,
// extension and data to the bus socket; incoming messages reach EventFromBus from the main
// thread's queue or from WaitingLoop, are rebuilt by GetRequest and handed to the receivers.
// Answers arrive on a separate socket, accepted through the shared connector whose port Declare
// announces, and GetRequestAnswer picks the one that matches the request. S_Lock guards the shared
// statics and must be created before the first connection; _sendLock and _receiveLock serve a
// single connection.
KRO_IMPLEMENT_CLASS(KROCommunicator, KROBaseUnknown, "System")

KROMutex* KROCommunicator::S_Lock = nullptr;
// Only the first count entries mean anything; they are read and changed under S_Lock.
KROCommunicator::FdTable KROCommunicator::S_FdTb = {0, {0}};
int KROCommunicator::S_InLoop = 0;
KROCommunicator* KROCommunicator::S_DefaultCommunicator = nullptr;
KROSocketConnector* KROCommunicator::S_Connect = nullptr;

namespace {

// Releases the one reference a received message holds.
struct ReleaseMessage {
  void operator()(KROICommMsg* m) const {
    if (m) m->Release();
  }
};

}  // namespace

// What GetRequest hands back. The message is set only on success, whereas the view may already be
// filled when a later check refuses the message.
struct KROCommunicator::Received {
  std::unique_ptr<KROICommMsg, ReleaseMessage> message;  // one reference
  std::unique_ptr<unsigned char[]> allocated;             // the buffer of a message longer than 4096 bytes
  KROBackboneMessageView view;
};

namespace {

const int kReceiveBuffer = 4096;
const int kPortReplyTimeoutMs = 10000;
// Limits how many unrelated messages one GetRequestAnswer discards, so that a steady flow of them
// ends the loop even when there is no deadline.
const int kMaxStrays = 1024;

// Fetched once per process, at the first declaration.
std::once_flag g_infoOnce;
KROSystemInfo g_systemInfo;
char g_loginName[50];

// The entry points of the main thread's queue, looked up once.
typedef int (*KROBackBoneAddCBFct)(int handle, void* connection, KROBackBoneCB callback, int* cookie);
typedef int (*KROBackBoneRmvCBFct)(int handle, int cookie);
std::once_flag g_addOnce;
std::once_flag g_rmvOnce;
KROBackBoneAddCBFct g_addCB = nullptr;
KROBackBoneRmvCBFct g_rmvCB = nullptr;

// The lookup runs once, whatever its outcome: if it fails, g_addCB stays null and connections are
// not put in the main thread's queue.
void LookUpAdd() {
  std::call_once(g_addOnce, [] {
    KROFunctionAddress f = KROGetFunctionAddress("MainThreadQueue", "BackBoneAddCB", nullptr, 0, 1);
    if (f.library && f.address) g_addCB = reinterpret_cast<KROBackBoneAddCBFct>(f.address);
  });
}

void LookUpRmv() {
  std::call_once(g_rmvOnce, [] {
    KROFunctionAddress f = KROGetFunctionAddress("MainThreadQueue", "BackBoneRmvCB", nullptr, 0, 1);
    if (f.library && f.address) g_rmvCB = reinterpret_cast<KROBackBoneRmvCBFct>(f.address);
  });
}

// Guards the waiting-loop marks of every connection; made by the first loop.
std::once_flag g_loopLockOnce;
KROMutex* g_loopLock = nullptr;
bool g_commonInitDone = false;

// Turns a fixed deadline into the time left for the next wait. A negative deadline means no limit
// and gives -1. With a deadline of 10500, the result is 300 at 10200 and 0 at 10600, never a
// negative number that would read as no limit.
int Remaining(long long deadline) {
  if (deadline < 0) return -1;
  long long left = deadline - KROGetMonotonicMs();
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

// Creation and release of the shared statics at load and unload.
struct KROCommunicatorStatics {
  static void Create() {
    if (!KROCommunicator::S_Lock) KROCommunicator::S_Lock = new KROMutex;
  }
  // The destructor of a connection takes S_Lock, so the last connection must be gone before this
  // runs.
  static void Destroy() {
    delete KROCommunicator::S_Lock;
    KROCommunicator::S_Lock = nullptr;
    delete g_loopLock;
    g_loopLock = nullptr;
  }
};
void KROBusCreateSharedLock() { KROCommunicatorStatics::Create(); }
void KROBusDestroySharedLock() { KROCommunicatorStatics::Destroy(); }

// ------------------------------------------------------------ construction

KROCommunicator::KROCommunicator(KROSockets* busSocket, BusContact* contact)
    : _busSocket(busSocket),
      _answerSocket(nullptr),
      _contact(contact),
      _counter(0),
      _cookie(0),
      _queuedHandle(-1),
      _waitHandle(-1),
      _inMainQueue(0),
      _loopMark(0),
      _receivers(new KROBusReceiverTable),
      _receiveLock(new KROMutex),
      _sendLock(new KROMutex) {
  // This identifier travels in each header and comes back in answers, where it tells this
  // connection's requests from those of others.
  getuuid(_sid);
  GetConnector();
  CommonLayerInit(this);
}

KROCommunicator::~KROCommunicator() {
  // Leaving the wait comes first, so that no new call-back starts on a connection whose members
  // are being deleted.
  RmvFDFromCommonWait();
  // The main thread's queue may still be in a call-back on this connection
  // that took it out of the common wait itself (its peer closed): asking the
  // queue once more to forget the registration returns when that call-back
  // is over, before the locks it holds go.
  if (g_rmvCB && _cookie) g_rmvCB(_queuedHandle, _cookie);
  {
    KROMutexLocker hold(S_Lock);
    if (S_DefaultCommunicator == this) S_DefaultCommunicator = nullptr;
  }
  // Only the answer socket, the receiver table and the two locks are deleted here; _busSocket was
  // passed in by the creator and is not among them.
  delete _answerSocket;
  delete _receivers;
  delete _receiveLock;
  delete _sendLock;
}

void KROCommunicator::CommonLayerInit(KROCommunicator* connection) {
  KROMutexLocker hold(S_Lock);
  // This runs in the constructor, before Declare can enter the first handle, so emptying the table
  // loses no registration.
  if (!g_commonInitDone) {
    g_commonInitDone = true;
    S_FdTb.count = 0;
    S_InLoop = 0;
  }
  // The first connection that lives: a temporary one (a port request) gives
  // the place to the next connection when it goes.
  if (!S_DefaultCommunicator) S_DefaultCommunicator = connection;
}

KROCommunicator* KROCommunicator::GetDefaultCommunicator() {
  // The lock covers only the reading of the pointer. The caller must make sure that the connection
  // outlives its use of it.
  KROMutexLocker hold(S_Lock);
  return S_DefaultCommunicator;
}

KROSocketConnector* KROCommunicator::GetConnector() {
  KROMutexLocker hold(S_Lock);
  // One listener serves the connections of the whole process. If listening fails, the connector is
  // kept all the same and later calls return it without another attempt.
  if (!S_Connect) {
    S_Connect = new KROSocketConnector(0, 10);
    if (S_Connect->Declare() != 0) std::fprintf(stderr, "Unable to listen for answer connections\n");
  }
  return S_Connect;
}

uint32_t KROCommunicator::GetTimeInSecs() { return static_cast<uint32_t>(std::time(nullptr)); }

// Returns the full count even when fewer handles fit: with three handles and a capacity of 2, two
// are written and 3 is returned. A null array just asks for the count.
int KROCommunicator::GetCommonWaitHandles(int* handles, int capacity) {
  KROMutexLocker hold(S_Lock);
  int n = static_cast<int>(S_FdTb.count);
  for (int i = 0; i < n && i < capacity && handles; ++i) handles[i] = S_FdTb.fd[i];
  return n;
}

// Caller holds _sendLock: takes the request counter.
void KROCommunicator::FillHeader(KROBackboneHeader* h, const char* msgClass, const char* appClass,
                                 uint32_t dataLength, uint32_t specifiers) {
  std::memset(h, 0, sizeof *h);
  h->v = KROHtons(1);
  h->hsz = KROHtons(KRO_BB_HEADER_SIZE);
  // The number used is the value before the increment, which is why SendRequest can read _counter
  // just ahead of this call under the same lock.
  h->rid = KROHtonl(_counter++);
  std::memcpy(h->sid, _sid, sizeof h->sid);
  std::memset(h->answerRoute, 0xFF, sizeof h->answerRoute);
  KROBusCopyName(h->app, appClass, 32);
  KROBusCopyName(h->msg, msgClass, 64);
  h->sz = KROHtonl(KRO_BB_HEADER_SIZE + dataLength);
  h->specifiers = KROHtonl(specifiers);
  h->time = KROHtonl(GetTimeInSecs());
  h->chk = 0;
}

// ------------------------------------------------------------ declaration

HRESULT KROCommunicator::Declare(const char* appClass, int appType) {
  std::call_once(g_infoOnce, [] {
    KROGetSystemInfo(&g_systemInfo);
    KROGetLoginName(g_loginName, sizeof g_loginName);
  });
  // The handle joins the wait before the declaration leaves, so a message that follows at once
  // already finds a reader. This and the port lookup take S_Lock, and both are over before
  // _sendLock is taken.
  AddFDForCommonWait();
  unsigned char buffer[KRO_BB_DECLARATION_SIZE];
  std::memset(buffer, 0, sizeof buffer);
  unsigned short port = GetConnector()->GetPort();
  KROMutexLocker hold(_sendLock);
  KROBackboneHeader h;
  FillHeader(&h, KRO_BB_DECLARATION_MSG, KRO_BB_DAEMON_APP, KRO_BB_DECLARATION_SIZE - KRO_BB_HEADER_SIZE, 0);
  std::memset(h.answerRoute, 0xFF, sizeof h.answerRoute);
  h.answerRoute[0] = 0;
  h.answerRoute[1] = 0;
  h.chk = 0xFFFFFFFFu;
  std::memcpy(buffer, &h, sizeof h);
  // Fixed layout after the header: application type at 168, system information at 172, login name
  // at 428 (172 + 256), application class at 478 (428 + 50), sender identifier at 510 (478 + 32)
  // and port at 528. The identifier ends at 526, so the two bytes before the port keep the zeros
  // of the memset.
  KROPutLE32(buffer + 168, static_cast<uint32_t>(appType));  // the one little-endian field
  std::memcpy(buffer + 172, &g_systemInfo, 256);
  std::memcpy(buffer + 428, g_loginName, 50);
  KROBusCopyName(reinterpret_cast<char*>(buffer + 478), appClass, 32);
  std::memcpy(buffer + 510, _sid, 16);
  KROPutBE16(buffer + 528, port);
  int rc = _busSocket ? _busSocket->Send(buffer, sizeof buffer) : KRO_SOCKET_NOT_CONNECTED;
  if (rc) std::fprintf(stderr, "Unable to send the declaration of %s (rc=0x%x)\n", appClass ? appClass : "", rc);
  return rc ? E_FAIL : S_OK;
}

HRESULT KROCommunicator::DeclareEventManaged(const char* messageClass) {
  // Call this before AssociateHandler, which only looks the message class up, and before messages
  // of the class arrive, since GetRequest refuses classes that are not registered.
  if (!messageClass || !*messageClass) return E_FAIL;
  KROBusMsgClassAddOrFind(messageClass);
  KROBusRegisterMessageClass(messageClass);
  return S_OK;
}

HRESULT KROCommunicator::AssociateHandler(const char* appClass, const char* messageClass,
                                          const KROIMessageReceiver_var& receiver) {
  // An unknown application class is added on the spot, but an unknown message class is an error.
  // The receiver is filed under the pair of indexes.
  int a = KROBusAppClassAddOrFind(appClass);
  int m = KROBusMsgClassFind(messageClass);
  if (m < 0) return E_FAIL;
  if (a < 0) {
    std::fprintf(stderr, "No room for the application class %s\n", appClass ? appClass : "");
    return E_FAIL;
  }
  return _receivers->Add(a, m, receiver);
}

HRESULT KROCommunicator::Disconnect() { return S_OK; }

// ------------------------------------------------------------------ sending

HRESULT KROCommunicator::SendRequest(const char* destination, KROBaseUnknown* message) {
  if (!message) return E_FAIL;
  KROIStreamMsg_var stream(message);
  if (stream.IsNull()) return E_FAIL;
  KROIGetCommMsg_var get(message);
  KROCommMsg* msg = get.IsNull() ? nullptr : get->GetIt();
  if (!msg) return E_FAIL;
  if (stream->PrepareToSend() < 0) return E_FAIL;
  // An answer keeps the address data it already carries, even if a destination is given.
  if (destination && !(msg->GetMessageSpecifiers() & KRO_BB_IS_ANSWER)) msg->SetDestinatorAppClass(destination);
  char* data = nullptr;
  int length = 0;
  if (stream->StreamData(&data, &length) != S_OK) return S_OK;  // nothing to send
  // Once StreamData has succeeded, each way out must give the data back through FreeStreamData.
  if (length < 0 || (!data && length > 0)) {
    stream->FreeStreamData(data, length);
    return E_FAIL;
  }
  // WriteExtension goes by the message's own bits, not by this copy. They must not change before
  // the buffer is filled, or the extension would no longer match the room reckoned here.
  uint32_t specifiers = msg->GetMessageSpecifiers();
  uint32_t ext = KROBackboneExtensionSize(specifiers);
  // Summed in 64 bits because a length near 2147483647 plus the header would overflow an int. A
  // total above the socket's limit gets no buffer and ends in E_FAIL below.
  unsigned long long total = static_cast<unsigned long long>(KRO_BB_HEADER_SIZE) + ext + length;
  // The trailing parentheses zero the buffer, so bytes that no field fills do not send leftover
  // memory to the bus.
  std::unique_ptr<unsigned char[]> owned(
      total <= KRO_SOCKET_MAX_MESSAGE ? new (std::nothrow) unsigned char[static_cast<size_t>(total)]() : nullptr);
  unsigned char* buffer = owned.get();
  if (!buffer) {
    stream->FreeStreamData(data, length);
    return E_FAIL;
  }
  int rc;
  {
    // Held from the choice of the number until the send is over, so that messages leave whole and
    // in the order of their numbers.
    KROMutexLocker hold(_sendLock);
    uint32_t rid = _counter;
    KROBackboneHeader h;
    FillHeader(&h, msg->GetMessageClass(), msg->GetDestinatorAppClass(), static_cast<uint32_t>(length), specifiers);
    // With _counter at 7, a request leaves as 7 and remembers 7 for GetRequestAnswer. An answer
    // uses up 7 as well, but its header then takes the number, route and addressee of the request
    // it replies to.
    if (!destination && (specifiers & KRO_BB_IS_ANSWER)) msg->GetAnswerInfo(&h);
    else msg->SetSentRequest(rid, _sid);
    std::memcpy(buffer, &h, sizeof h);
    msg->WriteExtension(buffer + KRO_BB_HEADER_SIZE);
    if (length) std::memcpy(buffer + KRO_BB_HEADER_SIZE + ext, data, static_cast<size_t>(length));
    rc = _busSocket ? _busSocket->Send(buffer, static_cast<int>(total)) : KRO_SOCKET_NOT_CONNECTED;
  }
  owned.reset();
  stream->FreeStreamData(data, length);
  if (rc) std::fprintf(stderr, "Unable to send a message (rc=0x%x)\n", rc);
  return rc ? E_FAIL : S_OK;
}

// ---------------------------------------------------------------- receiving

HRESULT KROCommunicator::GetRequest(int fromAnswer, unsigned char* buffer, Received* out,
                                    const KROBackboneHeader* wanted, int* stray) {
  // A stray is a well-formed message that is not the awaited answer. It has been read and is
  // dropped, and the flag tells the caller that reading on makes sense.
  if (stray) *stray = 0;
  KROSockets* socket = fromAnswer ? _answerSocket : _busSocket;
  if (!socket || !out) return E_FAIL;
  std::memset(buffer, 0, kReceiveBuffer);
  int length = 0;
  int rc = socket->Receive(buffer, kReceiveBuffer, &length);
  KROBusTraceLine("Receives Message(1): (rc=0x%x) l=%d bytes\n", rc, length);
  unsigned char* data = buffer;
  std::unique_ptr<unsigned char[]> allocated;
  // The first read reports the length needed, and a second read with a buffer of that size fetches
  // the message. For 10000 bytes, the first gives KRO_SOCKET_TOO_LONG and 10000, the second the
  // content. If the allocation fails, rc keeps the error and the branch below handles it.
  if (rc == KRO_SOCKET_TOO_LONG && length > 0) {
    allocated.reset(new (std::nothrow) unsigned char[static_cast<size_t>(length)]);
    if (allocated) {
      rc = socket->Receive(allocated.get(), length, &length);
      KROBusTraceLine("Receives Message(2): (rc=0x%x) l=%d bytes\n", rc, length);
      data = allocated.get();
    }
  }
  if (rc != 0) {
    // A connection that is over leaves the common wait (bus) or is forgotten (answers).
    if (socket->Wait(0) == KRO_SOCKET_NOT_WAITABLE) {
      if (!fromAnswer) {
        // Takes S_Lock while EventFromBus still holds _receiveLock, so code that holds S_Lock must
        // never ask for _receiveLock.
        RmvFDFromCommonWait();
      } else {
        // GetRequestAnswer tests the pointer after a failure, so it must become null here; the
        // next request for an answer then accepts a new connection.
        delete _answerSocket;
        _answerSocket = nullptr;
      }
    }
    std::fprintf(stderr, "Error reading socket rc= 0x%x\n", rc);
    return E_FAIL;
  }
  KROBackboneMessageView& v = out->view;
  // Must come before any use of the content: the names, the data offset and the data length used
  // below are taken from the view it fills.
  if (KROBackboneCheckMessage(data, static_cast<size_t>(length), &v) != 0) {
    std::fprintf(stderr, "Refused message: inconsistent header (%d bytes)\n", length);
    return E_FAIL;
  }
  // Both numbers are compared in network order. The number alone is not enough, since each
  // connection counts from 0: two of them can each have a request 3, and only the sender
  // identifier separates them.
  if (wanted && (v.header.rid != wanted->rid || std::memcmp(v.header.answerTo, wanted->answerTo, 16) != 0)) {
    std::fprintf(stderr, "Refused message %s: not the awaited answer (rid %u)\n", v.messageClass, v.requestId);
    if (stray) *stray = 1;
    return E_FAIL;
  }
  KROBusTraceLine("Instanciate Message %s: \n", v.messageClass);
  // Only classes admitted for the bus are made from a received name.
  if (!KROBusIsMessageClassRegistered(v.messageClass)) {
    std::fprintf(stderr, "Refused message %s: class not registered for the bus\n", v.messageClass);
    return E_FAIL;
  }
  void* made = nullptr;
  if (KROCreateClassInstance(v.messageClass, nullptr, 0, KROICommMsg::ClassId(), &made) < 0 || !made) {
    std::fprintf(stderr, "Refused message %s: the class cannot be created\n", v.messageClass);
    return E_FAIL;
  }
  // Takes over the reference obtained at creation, so the refusals below release the object by
  // simply returning.
  std::unique_ptr<KROICommMsg, ReleaseMessage> message(
      static_cast<KROICommMsg*>(static_cast<KROBaseUnknown*>(made)));
  message->SetDestinatorAppClass(v.appClass);
  // The receiver sees the bits that travelled (an awaited answer, the application's own bits).
  message->SetMessageSpecifiers(v.specifiers, 1);
  KROIStreamMsg_var stream(static_cast<KROBaseUnknown*>(message.get()));
  if (stream.IsNull()) return E_FAIL;
  KROIGetCommMsg_var get(static_cast<KROBaseUnknown*>(message.get()));
  // A message without this interface is still delivered, but has nowhere to keep the return data
  // that Answers needs.
  if (!get.IsNull()) {
    KROCommMsg* msg = get->GetIt();
    msg->SetAnswerInfo(v.header);
    msg->SetAnswerBus(this);
  }
  uint32_t sz = KRONtohl(v.header.sz), hsz = KRONtohs(v.header.hsz);
  KROBusTraceLine("Unstream message  %s %d (%d - %d)\n", v.messageClass, static_cast<int>(v.dataLength),
                  static_cast<int>(sz), static_cast<int>(hsz));
  // The data lies after the extension that the received bits announce.
  if (stream->UnstreamData(reinterpret_cast<const char*>(data) + v.dataOffset, static_cast<int>(v.dataLength)) !=
      S_OK) {
    std::fprintf(stderr, "Refused message %s: its data was refused\n", v.messageClass);
    return E_FAIL;
  }
  // Filled in only after the data was accepted, so a refused message never reaches the caller.
  out->message = std::move(message);
  out->allocated = std::move(allocated);
  return S_OK;
}

HRESULT KROCommunicator::EventFromBus() {
  unsigned char buffer[kReceiveBuffer];
  Received r;
  HRESULT hr;
  {
    // The lock covers the reading only. Receivers run without it, so a slow one does not keep
    // another thread from reading, and a receiver may itself cause a read on this connection. In
    // return, receivers may run at the same time on several threads.
    KROMutexLocker hold(_receiveLock);
    hr = GetRequest(0, buffer, &r, nullptr, nullptr);
  }
  if (hr != S_OK) return E_FAIL;
  KROBusTraceLine("Call receivers \n");
  // The reference held by r is released when this method returns; a receiver that keeps the
  // message longer needs a reference of its own.
  _receivers->Dispatch(r.view.appClass, r.view.messageClass, r.message.get());
  return S_OK;
}

HRESULT KROCommunicator::GetRequestAnswer(KROBaseUnknown* request, KROICommMsg** answer) {
  if (!answer) return E_FAIL;
  *answer = nullptr;
  if (!request) return E_FAIL;
  KROIGetCommMsg_var get(request);
  KROCommMsg* msg = get.IsNull() ? nullptr : get->GetIt();
  // The request must carry the waiting bit and must have gone through SendRequest, which records
  // the identity read below. No lock guards _answerSocket, so calls on one connection must not
  // overlap.
  if (!msg || !(msg->GetMessageSpecifiers() & KRO_BB_WAITS_ANSWER)) return E_FAIL;
  // The answer names the request's rid and sender identifier.
  KROBackboneHeader wanted;
  std::memset(&wanted, 0, sizeof wanted);
  uint32_t rid = 0;
  if (!msg->GetSentRequest(&rid, wanted.answerTo)) return E_FAIL;
  wanted.rid = KROHtonl(rid);
  int timeout = KROBusAnswerTimeoutMs();
  // One deadline covers accepting the connection and all the reads, so strays do not restart the
  // clock. With a timeout of 5000 and 2000 spent on accepting, 3000 remain for the answer.
  long long deadline = timeout >= 0 ? KROGetMonotonicMs() + timeout : -1;
  // The connection is accepted at the first need and kept for later requests until it breaks.
  if (!_answerSocket) {
    KROSocketConnector* connector = GetConnector();
    KROSockets* accepted = nullptr;
    if (!connector || connector->Accept(&accepted, timeout) != 0 || !accepted) {
      std::fprintf(stderr, "No answer connection\n");
      return E_FAIL;
    }
    _answerSocket = accepted;
  }
  for (int strays = 0; strays < kMaxStrays; ++strays) {
    int w = _answerSocket->Wait(Remaining(deadline));
    if (w != 0) {
      if (w == KRO_SOCKET_NOT_WAITABLE) {
        delete _answerSocket;
        _answerSocket = nullptr;
      }
      std::fprintf(stderr, "No answer (rc=0x%x)\n", w);
      return E_FAIL;
    }
    unsigned char buffer[kReceiveBuffer];
    Received r;
    int stray = 0;
    // Releasing the pointer hands its one reference to the caller, who must release the message.
    if (GetRequest(1, buffer, &r, &wanted, &stray) == S_OK) {
      *answer = r.message.release();
      return S_OK;
    }
    // Only a stray is worth another read. A refused or damaged message ends the wait, as does a
    // connection that GetRequest has just dropped.
    if (!stray || !_answerSocket) return E_FAIL;
  }
  return E_FAIL;
}

unsigned short KROCommunicator::WaitForPort() {
  unsigned char reply[2];
  // Zero stands for any failure, including no reply in time. The port comes high byte first: 0x1F
  // 0x90 gives 8080.
  if (!_busSocket || _busSocket->ReceiveRaw(reply, 2, kPortReplyTimeoutMs) != 0) return 0;
  return KROGetBE16(reply);
}

// -------------------------------------------------------------- common wait

HRESULT KROCommunicator::AddFDForCommonWait() {
  LookUpAdd();
  int handle = _busSocket ? _busSocket->GetHandler() : -1;
  // Registered once at most, and not when WaitingLoop has claimed the connection, since two
  // readers would then compete for its messages.
  if (g_addCB && handle >= 0 && !__atomic_load_n(&_inMainQueue, __ATOMIC_ACQUIRE) && !_loopMark) {
    if (g_addCB(handle, this, &KROCommunicator::CallbackSocket, &_cookie) == 0) {
      // Stored before the flag is raised with release order, so that whoever takes the flag back
      // sees the handle to remove.
      _queuedHandle = handle;
      __atomic_store_n(&_inMainQueue, 1, __ATOMIC_RELEASE);
    }
  }
  KROMutexLocker hold(S_Lock);
  // Beyond 64 handles the connection stays out of the table, still with S_OK. _waitHandle is then
  // left unchanged, so a later removal does not look for a handle that was not entered.
  if (handle < 0 || S_FdTb.count >= 64) return S_OK;
  _waitHandle = handle;
  for (uint32_t i = 0; i < S_FdTb.count; ++i)
    if (S_FdTb.fd[i] == handle) return S_OK;
  S_FdTb.fd[S_FdTb.count++] = handle;
  return S_OK;
}

// Leaves the common wait by the handle the connection entered it with: the
// socket may have been closed since (its handle is then -1), and its number
// may already belong to another socket.
HRESULT KROCommunicator::RmvFDFromCommonWait() {
  LookUpRmv();
  // The exchange lets exactly one caller remove the registration, even if the destructor,
  // WaitingLoop and a read error meet. It happens before S_Lock is taken because the queue may
  // wait for a running call-back, which may itself need that lock.
  if (g_rmvCB && __atomic_exchange_n(&_inMainQueue, 0, __ATOMIC_ACQ_REL)) {
    g_rmvCB(_queuedHandle, _cookie);
  }
  KROMutexLocker hold(S_Lock);
  int handle = _waitHandle;
  // Cleared at once, so a second call cannot remove an entry that meanwhile belongs to another
  // socket with the same number.
  _waitHandle = -1;
  if (handle < 0) return S_OK;
  for (uint32_t i = 0; i < S_FdTb.count; ++i)
    if (S_FdTb.fd[i] == handle) {
      // Closes the gap and keeps the order: removing 7 from 5, 7, 9 leaves 5, 9 and a count of 2.
      for (uint32_t k = i + 1; k < S_FdTb.count; ++k) S_FdTb.fd[k - 1] = S_FdTb.fd[k];
      --S_FdTb.count;
      break;
    }
  return S_OK;
}

// The last argument is the connection that AddFDForCommonWait registered. The result is dropped,
// as there is nobody to return it to.
void KROCommunicator::CallbackSocket(int, void*, void* connection) {
  if (connection) static_cast<KROCommunicator*>(connection)->EventFromBus();
}

HRESULT KROCommunicator::BackboneLoop(int, int*) {
  KROMutexLocker hold(S_Lock);
  if (S_InLoop) return E_FAIL;
  S_InLoop = 1;
  return S_OK;
}

HRESULT KROCommunicator::WaitingLoop(int common, int timeoutMs, int* keepGoing) {
  if (common) return BackboneLoop(timeoutMs, keepGoing);
  std::call_once(g_loopLockOnce, [] { g_loopLock = new KROMutex; });
  {
    // Tested and set under one lock, so only one of two threads gets in. The mark stays set when
    // the loop returns, so a later call on this connection fails too.
    KROMutexLocker hold(g_loopLock);
    if (_loopMark) return E_FAIL;
    _loopMark = 1;
  }
  // From now on this thread alone reads the connection.
  LookUpRmv();
  // Done after the mark is set, so that AddFDForCommonWait does not put the connection back in the
  // queue.
  if (g_rmvCB && __atomic_exchange_n(&_inMainQueue, 0, __ATOMIC_ACQ_REL)) {
    g_rmvCB(_queuedHandle, _cookie);
  }
  // The timeout limits each wait, not the whole loop. With 500, a cleared *keepGoing is noticed
  // after about half a second on a quiet bus; with a null keepGoing, only an unusable socket ends
  // the loop.
  for (;;) {
    int rc = _busSocket ? _busSocket->Wait(timeoutMs) : KRO_SOCKET_NOT_WAITABLE;
    // The result is ignored on purpose of the loop: a refused message does not end it, and a
    // socket that has closed shows up in the next Wait.
    if (rc == 0) EventFromBus();
    else if (rc == KRO_SOCKET_NOT_WAITABLE) return E_FAIL;
    if (keepGoing && __atomic_load_n(keepGoing, __ATOMIC_ACQUIRE) == 0) return S_OK;
  }
}

// ------------------------------------------------------------------ adapters

namespace {
// Presents the connection through the KROICommunicator interface by passing each call on to the
// object in _impl; it keeps no state of its own.
class TieCommunicator : public KROTieBase<KROICommunicator> {
 public:
  explicit TieCommunicator(KROBaseUnknown* impl) : KROTieBase<KROICommunicator>(impl) {}
  HRESULT Declare(const char* appClass, int appType) override { return Self()->Declare(appClass, appType); }
  HRESULT DeclareEventManaged(const char* messageClass) override { return Self()->DeclareEventManaged(messageClass); }
  HRESULT AssociateHandler(const char* appClass, const char* messageClass,
                           const KROIMessageReceiver_var& receiver) override {
    return Self()->AssociateHandler(appClass, messageClass, receiver);
  }
  HRESULT SendRequest(const char* destination, KROBaseUnknown* message) override {
    return Self()->SendRequest(destination, message);
  }
  HRESULT GetRequestAnswer(KROBaseUnknown* request, KROICommMsg** answer) override {
    return Self()->GetRequestAnswer(request, answer);
  }
  HRESULT Disconnect() override { return Self()->Disconnect(); }

 private:
  // The cast is unchecked, so the adapter must be built on a KROCommunicator and nothing else.
  KROCommunicator* Self() { return static_cast<KROCommunicator*>(_impl); }
};

// A separate adapter for the waiting loop, under the same condition on _impl.
class TieCommunicatorLoop : public KROTieBase<KROICommunicatorLoop> {
 public:
  explicit TieCommunicatorLoop(KROBaseUnknown* impl) : KROTieBase<KROICommunicatorLoop>(impl) {}
  HRESULT WaitingLoop(int common, int timeoutMs, int* keepGoing) override {
    return static_cast<KROCommunicator*>(_impl)->WaitingLoop(common, timeoutMs, keepGoing);
  }
};
}  // namespace

// Each call makes a new adapter, and a null object gives null instead of an adapter without a
// target.
KROBaseUnknown* CreateTIEKROICommunicatorKROCommunicator(KROBaseUnknown* impl) {
  return impl ? new TieCommunicator(impl) : nullptr;
}

KROBaseUnknown* CreateTIEKROICommunicatorLoopKROCommunicator(KROBaseUnknown* impl) {
  return impl ? new TieCommunicatorLoop(impl) : nullptr;
}
