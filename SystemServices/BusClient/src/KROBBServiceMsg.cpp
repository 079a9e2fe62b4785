// The service message and its creation by name.
#include "KROBBServiceMsg.h"

#include <cstdlib>
#include <cstring>

#include "KROBusInternal.h"
#include "KROByteOrder.h"
#include "KROIStreamMsg.h"

KRO_IMPLEMENT_CLASS(KROBBServiceMsg, KROBBMessage, "System")

KROBBServiceMsg::KROBBServiceMsg() : _kind(0) {
  std::memset(&_descriptor, 0, sizeof _descriptor);
  std::memset(_text, 0, sizeof _text);
}

KROBBServiceMsg::~KROBBServiceMsg() = default;

HRESULT KROBBServiceMsg::SetServiceKind(int kind) {
  _kind = kind;
  return S_OK;
}

HRESULT KROBBServiceMsg::SetServiceDescriptor(const KROBusDescriptor& descriptor) {
  _descriptor = descriptor;
  return S_OK;
}

// Text beyond 255 characters is cut, and null gives an empty text. The buffer is zeroed first
// because StreamData sends 256 bytes of it whatever the length, so the tail of an earlier, longer
// text would go out too.
HRESULT KROBBServiceMsg::SetServiceText(const char* text) {
  std::memset(_text, 0, sizeof _text);
  if (text) KROBusCopyName(_text, text, 255);
  return S_OK;
}

// On success the caller owns the buffer and gives it back through FreeStreamData. UnstreamData
// reads the same offsets, so the two must change together.
HRESULT KROBBServiceMsg::StreamData(char** data, int* length) {
  if (!data || !length) return E_FAIL;
  // Zeroed memory matters here: bytes 2 and 3 are not written below and go out as zero.
  unsigned char* b = static_cast<unsigned char*>(std::calloc(KRO_BB_SERVICE_DATA_SIZE, 1));
  if (!b) return E_OUTOFMEMORY;
  // Only the low 16 bits of the kind travel, so 65537 would arrive as 1.
  KROPutBE16(b + 0, static_cast<uint16_t>(_kind));
  KROPutBE32(b + 4, _descriptor.word[0]);
  std::memcpy(b + 8, &_descriptor.word[1], 12);  // the name's characters, as they lie
  std::memcpy(b + 20, _text, 256);
  *data = reinterpret_cast<char*>(b);
  *length = KRO_BB_SERVICE_DATA_SIZE;
  return S_OK;
}

HRESULT KROBBServiceMsg::UnstreamData(const char* data, int length) {
  // A null buffer or another length leaves the message as it was, and the result is still S_OK.
  if (!data || length != KRO_BB_SERVICE_DATA_SIZE) return S_OK;
  const unsigned char* b = reinterpret_cast<const unsigned char*>(data);
  _kind = KROGetBE16(b + 0);
  _descriptor.word[0] = KROGetBE32(b + 4);
  std::memcpy(&_descriptor.word[1], b + 8, 12);
  std::memcpy(_text, b + 20, 256);
  // The 256 received bytes need not contain a terminator, so the byte after them closes the text.
  _text[256] = 0;
  return S_OK;
}

HRESULT KROBBServiceMsg::FreeStreamData(char* data, int) {
  std::free(data);
  return S_OK;
}

// Addresses the message to the daemon. Destination and class are set through KROICommMsg, so this
// fails when the object cannot supply that interface.
HRESULT KROBBServiceMsg::PrepareToSend() {
  KROICommMsg_var msg(static_cast<KROBaseUnknown*>(this));
  if (msg.IsNull()) return E_FAIL;
  msg->SetDestinatorAppClass(KRO_BB_DAEMON_APP);
  msg->SetMessageClass(KRO_BB_SERVICE_MSG);
  return S_OK;
}

// Creation of service messages by name: a code extension of the late type
// "KROBBServiceMsg".
class KROBBServiceMsg_CreateExt : public KROExtension {
  KRO_DECLARE_CLASS(KROBBServiceMsg_CreateExt)
 public:
  // Hands the new message's first reference to the caller. The pointer is stored as a
  // KROBaseUnknown*, and a reader of the void* must cast it back to that same type. When
  // allocation fails, *instance becomes null.
  HRESULT CreateInstance(void** instance) {
    if (!instance) return E_UNEXPECTED;
    KROBBServiceMsg* m = new (std::nothrow) KROBBServiceMsg;
    *instance = static_cast<KROBaseUnknown*>(m);
    return m ? S_OK : E_UNEXPECTED;
  }
};
KRO_IMPLEMENT_CLASS_KIND(KROBBServiceMsg_CreateExt, KROExtension, KROMetaKindExtension, "KROBBServiceMsg", "System")

namespace {
class TieCreateServiceMsg : public KROTieBase<KROICreateInstance> {
 public:
  explicit TieCreateServiceMsg(KROBaseUnknown* impl) : KROTieBase<KROICreateInstance>(impl) {}
  HRESULT CreateInstance(void** instance) override {
    return static_cast<KROBBServiceMsg_CreateExt*>(_impl)->CreateInstance(instance);
  }
};
}  // namespace

// The argument is ignored, since creating a message needs no existing object.
KROBaseUnknown* CreateTIEKROICreateInstanceKROBBServiceMsg_CreateExt(KROBaseUnknown*) {
  KROBaseUnknown* ext = new KROBBServiceMsg_CreateExt;
  KROBaseUnknown* tie = new TieCreateServiceMsg(ext);
  // Drops the reference from new; from here on the extension lives by what the tie holds.
  ext->Release();
  return tie;
}

KROBaseUnknown* CreateTIEKROIStreamMsgKROBBServiceMsg(KROBaseUnknown* impl) {
  return impl ? new KROTieStreamMsg<KROBBServiceMsg>(impl) : nullptr;
}
