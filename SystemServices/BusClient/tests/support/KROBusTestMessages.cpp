/*
 * Implements the two message classes and registers them, MsgX for creation from the bus and
 * MsgHidden for creation by name alone. MsgX writes its fields as one untagged stream and reads
 * them back, so StreamData and UnstreamData must keep the same field order. The buffer StreamData
 * hands out belongs to the message and lasts until FreeStreamData resets it.
 */
#include "KROBusTestMessages.h"

#include "KROCommMsg.h"
#include "KRODictionary.h"
#include "KROICommMsg.h"

KRO_IMPLEMENT_CLASS(MsgX, KROBBDataMessage, "BusTests")
KRO_BUS_TIE_STREAMMSG(MsgX)
KRO_BUS_MESSAGE_CREATION(MsgX)

KRO_IMPLEMENT_CLASS(MsgHidden, KROBBDataMessage, "BusTests")
KRO_BUS_TIE_STREAMMSG(MsgHidden)
// Creation by name only: not admitted for the bus.
KROBaseUnknown* CreateTIEKROICreateInstanceMsgHidden_CreateExt(KROBaseUnknown*) {
  return new KROBusMessageCreator<MsgHidden>;
}
// This static object makes the entry during static initialisation, before main runs.
static KROFillDictionary kro_fill_MsgHidden("MsgHidden", "KROICreateInstance",
                                            CreateTIEKROICreateInstanceMsgHidden_CreateExt);

MsgX::MsgX() = default;

HRESULT MsgX::PrepareToSend() {
  KROICommMsg_var m(static_cast<KROBaseUnknown*>(this));
  if (m.IsNull()) return E_FAIL;
  m->SetMessageClass("MsgX");
  return S_OK;
}

HRESULT MsgHidden::PrepareToSend() {
  KROICommMsg_var m(static_cast<KROBaseUnknown*>(this));
  if (m.IsNull()) return E_FAIL;
  m->SetMessageClass("MsgHidden");
  return S_OK;
}

HRESULT MsgX::StreamData(char** data, int* length) {
  // The flag is not cleared here, so streaming keeps failing until the caller resets it.
  if (failStreaming) return E_FAIL;
  bool ok = BeginStream() == S_OK && StreamInt(i) == S_OK && StreamUnsigned(u) == S_OK && StreamFloat(f) == S_OK &&
            StreamDouble(d) == S_OK && StreamString(s.c_str()) == S_OK &&
            StreamVariableDoubleArray(values.data(), static_cast<unsigned int>(values.size())) == S_OK &&
            StreamVariableByteArray(blob.data(), static_cast<unsigned int>(blob.size())) == S_OK;
  unsigned int n = 0;
  // The stream is ended even after a failed write, so the message does not stay in writing mode;
  // the partial data is then dropped.
  char* buffer = EndStream(&n);
  if (!ok || !buffer) {
    ResetStreamData();
    return E_FAIL;
  }
  *data = buffer;
  *length = static_cast<int>(n);
  return S_OK;
}

HRESULT MsgX::FreeStreamData(char*, int) { return ResetStreamData(); }

// On failure, fields read before the bad one keep their new values.
HRESULT MsgX::UnstreamData(const char* data, int length) {
  if (length < 0 || BeginUnstream(data, static_cast<unsigned int>(length)) != S_OK) return E_FAIL;
  bool ok = UnstreamInt(&i) == S_OK && UnstreamUnsigned(&u) == S_OK && UnstreamFloat(&f) == S_OK &&
            UnstreamDouble(&d) == S_OK;
  unsigned int need = 0;
  // The limit, terminator included, is checked before the text is allocated.
  ok = ok && UnstreamNeededStringLength(&need) == S_OK && need <= 65536;
  if (ok) {
    std::vector<char> text(need);
    ok = UnstreamString(text.data(), need) == S_OK;
    if (ok) s = text.data();
  }
  int n = 0;
  // A double takes 8 bytes, so a 100-byte message can hold at most 12. Checking this first keeps a
  // false count from causing a huge allocation.
  ok = ok && UnstreamVariableArrayLength(&n) == S_OK && n >= 0 && n <= length / 8;
  if (ok) {
    values.assign(static_cast<size_t>(n), 0.0);
    // A zero count skips the read, as fixed reads may refuse it.
    ok = n == 0 || UnstreamFixedDoubleArray(values.data(), static_cast<unsigned int>(n)) == S_OK;
  }
  int m = 0;
  ok = ok && UnstreamVariableArrayLength(&m) == S_OK && m >= 0 && m <= length;
  if (ok) {
    blob.assign(static_cast<size_t>(m), 0);
    ok = m == 0 || UnstreamFixedByteArray(blob.data(), static_cast<unsigned int>(m)) == S_OK;
  }
  EndUnstream();
  return ok ? S_OK : E_FAIL;
}

// The kind is checked before the cast, so other message classes give null.
MsgX* AsMsgX(KROICommMsg* message) {
  if (!message) return nullptr;
  KROBaseUnknown* object = message->GetImpl(0);
  return object && object->IsAKindOf("MsgX") ? static_cast<MsgX*>(object) : nullptr;
}
