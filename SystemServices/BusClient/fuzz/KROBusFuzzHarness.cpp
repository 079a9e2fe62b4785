// What the bus fuzz target runs on each input: the header checks, the
// socket framing, the receive path of a connection (creation and
// unstreaming of admitted message classes) and the typed data reads driven
// by the input itself.
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "KROBusFuzzHarness.h"

#include "KROBBDataMessage.h"
#include "KROBBServiceMsg.h"
#include "KROBackboneHeader.h"
#include "KROCommMsg.h"
#include "KROCommunicator.h"
#include "KRODictionary.h"
#include "KROIStreamMsg.h"
#include "KROMessageReceiver.h"
#include "KROSockets.h"

// A message class that reads one of each type from its data.
class FuzzMsg : public KROBBDataMessage {
  KRO_DECLARE_CLASS(FuzzMsg)
 public:
  // Counts the messages whose data was read whole.
  static long unstreamed;
  HRESULT UnstreamData(const char* data, int length) {
    if (length < 0 || BeginUnstream(data, static_cast<unsigned int>(length)) != S_OK) return E_FAIL;
    int i;
    unsigned int u;
    float f;
    double d;
    char text[64];
    int n = 0;
    bool ok = UnstreamInt(&i) == S_OK && UnstreamUnsigned(&u) == S_OK && UnstreamFloat(&f) == S_OK &&
              UnstreamDouble(&d) == S_OK && UnstreamString(text, sizeof text) == S_OK &&
              UnstreamVariableArrayLength(&n) == S_OK;
    if (ok && n > 0 && n < 4096) {
      std::vector<double> values(static_cast<size_t>(n));
      ok = UnstreamFixedDoubleArray(values.data(), static_cast<unsigned int>(n)) == S_OK;
    }
    EndUnstream();
    if (ok) ++unstreamed;
    return ok ? S_OK : E_FAIL;
  }
  HRESULT StreamData(char** data, int* length) {
    *data = nullptr;
    *length = 0;
    return S_OK;
  }
  HRESULT FreeStreamData(char*, int) { return S_OK; }
  HRESULT PrepareToSend() { return S_OK; }
};
long FuzzMsg::unstreamed = 0;
KRO_IMPLEMENT_CLASS(FuzzMsg, KROBBDataMessage, "BusFuzz")

namespace {

// Reads driven by the input: each op byte picks a read and its size.
void DrivenReads(const uint8_t* data, size_t size) {
  if (size < 2) return;
  size_t ops = 1 + data[0] % 16;
  if (ops >= size) ops = size - 1;
  const char* payload = reinterpret_cast<const char*>(data + 1 + ops);
  unsigned int length = static_cast<unsigned int>(size - 1 - ops);
  KROBBDataMessage* m = new KROBBDataMessage;
  m->BeginUnstream(payload, length);
  char bytes[256];
  double doubles[32];
  float floats[64];
  int ints[64];
  unsigned int uints[64];
  short shorts[128];
  unsigned short ushorts[128];
  for (size_t k = 0; k < ops; ++k) {
    uint8_t op = data[1 + k];
    unsigned int count = op >> 4;  // 0..15
    switch (op % 14) {
      case 0: { char c; m->UnstreamByte(&c); break; }
      case 1: { short s; m->UnstreamShort(&s); break; }
      case 2: { unsigned short s; m->UnstreamUnsignedShort(&s); break; }
      case 3: { int i; m->UnstreamInt(&i); break; }
      case 4: { float f; m->UnstreamFloat(&f); break; }
      case 5: { double d; m->UnstreamDouble(&d); break; }
      case 6: m->UnstreamString(bytes, 1 + count * 16); break;
      case 7: { unsigned int need; m->UnstreamNeededStringLength(&need); break; }
      case 8: m->UnstreamFixedByteArray(bytes, count * 16); break;
      case 9: { int n; m->UnstreamVariableArrayLength(&n); break; }
      case 10: m->UnstreamFixedDoubleArray(doubles, count * 2); break;
      case 11: m->UnstreamFixedFloatArray(floats, count * 4); break;
      case 12: m->UnstreamFixedIntArray(ints, count * 4); m->UnstreamFixedUnsignedArray(uints, count); break;
      default: m->UnstreamFixedShortArray(shorts, count * 8); m->UnstreamFixedUnsignedShortArray(ushorts, count); break;
    }
  }
  m->EndUnstream();
  m->Release();
}

// The receive path of a connection fed with the input as the peer's bytes.
void ReceivePath(const uint8_t* data, size_t size) {
  if (size > 60000) return;  // within what a socket pair holds without a reader
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return;
  size_t sent = 0;
  while (sent < size) {
    ssize_t k = send(fds[1], data + sent, size - sent, MSG_NOSIGNAL);
    if (k <= 0) break;
    sent += static_cast<size_t>(k);
  }
  close(fds[1]);  // the peer closes: a truncated message ends the stream
  KROSockets* socket = new KROSockets(fds[0], nullptr);
  socket->SetMessageTimeout(10);
  KROCommunicator* c = new KROCommunicator(socket, nullptr);
  for (int i = 0; i < 4 && socket->Wait(0) == 0; ++i) c->EventFromBus();
  c->Release();
  delete socket;
}

}  // namespace

namespace {

KROBaseUnknown* CreateFuzzMsgStreamTie(KROBaseUnknown* impl) {
  return impl ? new KROTieStreamMsg<FuzzMsg>(impl) : nullptr;
}
KROBaseUnknown* CreateFuzzMsgCreator(KROBaseUnknown*) { return new KROBusMessageCreator<FuzzMsg>; }

}  // namespace

void KROBusFuzzRegister() {
  // Run once the program's static initialisation is over, so that the
  // interfaces' metaobjects exist whatever the link order.
  static const bool done = [] {
    static KROFillDictionary stream(FuzzMsg::MetaObject(), KROIStreamMsg::MetaObject(), CreateFuzzMsgStreamTie);
    static KROFillDictionary creation(FuzzMsg::MetaObject(), KROICreateInstance::MetaObject(),
                                      CreateFuzzMsgCreator);
    return KROBusRegisterMessageClass("FuzzMsg") == S_OK;
  }();
  (void)done;
}

long KROBusFuzzUnstreamedCount() { return FuzzMsg::unstreamed; }

int KROBusFuzzOneInput(const uint8_t* data, size_t size) {
  KROBackboneMessageView view;
  if (KROBackboneCheckMessage(data, size, &view) == 0) {
    // Everything the view announces lies within the input.
    if (static_cast<size_t>(view.dataOffset) + view.dataLength != size) __builtin_trap();
    KROBBServiceMsg* s = new KROBBServiceMsg;
    s->UnstreamData(reinterpret_cast<const char*>(data) + view.dataOffset, static_cast<int>(view.dataLength));
    s->Release();
  }
  uint32_t total = 0;
  KROSocketFrameLength(data, static_cast<uint32_t>(size), &total);
  DrivenReads(data, size);
  ReceivePath(data, size);
  return 0;
}
