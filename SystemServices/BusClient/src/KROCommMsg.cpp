// Addressing of bus messages: the data extension of every component.
#include "KROCommMsg.h"

#include <cstdlib>
#include <cstring>

#include "KROBusInternal.h"
#include "KROByteOrder.h"
#include "KROCommunicator.h"

// Carries the addressing of a bus message and what is needed to answer it. Optional destinations
// go with bits in _specifiers, and those bits decide what WriteExtension puts between header and
// data. On receipt the connection stores the header's return data with SetAnswerInfo and itself
// with SetAnswerBus; Answers later copies that data into the reply and sends it over the same
// connection. On sending, SetSentRequest keeps the identity under which the request left, so that
// its answer can be recognised. Nothing here locks.
KRO_IMPLEMENT_CLASS_KIND(KROCommMsg, KROExtension, KROMetaKindExtension, "KROBaseUnknown", "System")

KROBaseUnknown* KROBusCreateCommMsg() { return new KROCommMsg; }

namespace {
// Null comes back both for null text and for a failed malloc, so callers that need to tell them
// apart test the source first. The copy is released with free, not delete.
char* Duplicate(const char* text) {
  if (!text) return nullptr;
  size_t n = std::strlen(text) + 1;
  char* copy = static_cast<char*>(std::malloc(n));
  if (copy) std::memcpy(copy, text, n);
  return copy;
}
}  // namespace

KROCommMsg::KROCommMsg()
    : _messageClass("unknownclass"),
      _destAppType(0),
      _specifiers(0),
      _destUser(nullptr),
      _destHost(nullptr),
      _answerBus(nullptr),
      _answered(0),
      _sent(0),
      _sentRid(0) {
  std::memset(_destAppClass, 0, sizeof _destAppClass);
  std::memset(&_destBus, 0, sizeof _destBus);
  std::memset(_senderUser, 0, sizeof _senderUser);
  std::memset(_senderHost, 0, sizeof _senderHost);
  std::memset(&_destDomain, 0, sizeof _destDomain);
  std::memset(_answerRoute, 0, sizeof _answerRoute);
  std::memset(_requestId, 0, sizeof _requestId);
  std::memset(_answerTo, 0, sizeof _answerTo);
  std::memset(_sentSid, 0, sizeof _sentSid);
}

// CopyFrom frees the old texts before it duplicates the new ones, so both pointers must be null
// before it runs on a fresh object.
KROCommMsg::KROCommMsg(const KROCommMsg& other) : KROExtension(other), _destUser(nullptr), _destHost(nullptr) {
  CopyFrom(other);
}

KROCommMsg& KROCommMsg::operator=(const KROCommMsg& other) {
  // Assigning a message to itself would make CopyFrom free the texts and then duplicate the freed
  // memory.
  if (this != &other) {
    KROExtension::operator=(other);
    CopyFrom(other);
  }
  return *this;
}

void KROCommMsg::CopyFrom(const KROCommMsg& other) {
  _messageClass = other._messageClass;
  std::memcpy(_destAppClass, other._destAppClass, sizeof _destAppClass);
  _destAppType = other._destAppType;
  _destBus = other._destBus;
  _specifiers = other._specifiers;
  std::memcpy(_senderUser, other._senderUser, sizeof _senderUser);
  std::memcpy(_senderHost, other._senderHost, sizeof _senderHost);
  // Each copy owns its own texts.
  std::free(_destUser);
  std::free(_destHost);
  _destUser = Duplicate(other._destUser);
  _destHost = Duplicate(other._destHost);
  _destDomain = other._destDomain;
  std::memcpy(_answerRoute, other._answerRoute, sizeof _answerRoute);
  std::memcpy(_requestId, other._requestId, sizeof _requestId);
  std::memcpy(_answerTo, other._answerTo, sizeof _answerTo);
  _answerBus = other._answerBus;
  // A copy of an answered request counts as answered too, while a copy made before the answer
  // keeps its own flag.
  _answered = other._answered;
  _sent = other._sent;
  _sentRid = other._sentRid;
  std::memcpy(_sentSid, other._sentSid, sizeof _sentSid);
}

KROCommMsg::~KROCommMsg() {
  std::free(_destUser);
  std::free(_destHost);
}

const char* KROCommMsg::GetMessageClass() { return _messageClass; }

HRESULT KROCommMsg::SetMessageClass(const char* messageClass) {
  _messageClass = messageClass;
  return S_OK;
}

const char* KROCommMsg::GetDestinatorAppClass() { return _destAppClass; }

HRESULT KROCommMsg::SetDestinatorAppClass(const char* appClass) {
  // At most 32 characters are kept; the zero at index 32 ends the text even when the name fills
  // all of them.
  KROBusCopyName(_destAppClass, appClass, 32);
  _destAppClass[32] = 0;
  return S_OK;
}

HRESULT KROCommMsg::SetDestinatorAppType(unsigned int appType) {
  _destAppType = appType;
  return S_OK;
}

unsigned int KROCommMsg::GetDestinatorAppType() { return _destAppType; }

KROBusDescriptor KROCommMsg::GetDestinatorBus() { return _destBus; }

HRESULT KROCommMsg::SetDestinatorBus(const KROBusDescriptor& bus) {
  _destBus = bus;
  return S_OK;
}

HRESULT KROCommMsg::GetDestinatorDomain(KROBusDescriptor* domain) {
  // Without a domain, *domain keeps its old content and the result is still S_OK; the caller tells
  // the cases apart by the KRO_BB_DEST_DOMAIN bit.
  if (domain && (_specifiers & KRO_BB_DEST_DOMAIN)) *domain = _destDomain;
  return S_OK;
}

HRESULT KROCommMsg::SetDestinatorDomain(const KROBusDescriptor& domain) {
  _destDomain = domain;
  _specifiers |= KRO_BB_DEST_DOMAIN;
  return S_OK;
}

HRESULT KROCommMsg::GetDestinatorHost(char** host) {
  // A null host only asks whether a host was set. Otherwise the caller receives its own copy and
  // must release it with free.
  if (!_destHost) return E_FAIL;
  if (host) {
    *host = Duplicate(_destHost);
    if (!*host) return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT KROCommMsg::SetDestinatorHost(const char* host) {
  // A null host is stored as an empty text, so the bit set below goes with a text that
  // WriteExtension can read. Copying before freeing keeps the old host when memory runs out, and
  // allows the argument to be the current _destHost itself.
  char* copy = Duplicate(host ? host : "");
  if (!copy) return E_OUTOFMEMORY;
  std::free(_destHost);
  _destHost = copy;
  _specifiers |= KRO_BB_DEST_HOST;
  return S_OK;
}

HRESULT KROCommMsg::GetDestinatorUser(char** user) {
  if (!_destUser) return E_FAIL;
  if (user) {
    *user = Duplicate(_destUser);
    if (!*user) return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT KROCommMsg::SetDestinatorUser(const char* user) {
  char* copy = Duplicate(user ? user : "");
  if (!copy) return E_OUTOFMEMORY;
  std::free(_destUser);
  _destUser = copy;
  _specifiers |= KRO_BB_DEST_USER;
  return S_OK;
}

unsigned int KROCommMsg::GetMessageSpecifiers() { return _specifiers; }

HRESULT KROCommMsg::SetMessageSpecifiers(unsigned int bits, int reset) {
  // With specifiers 5 and bits 2, the result is 7 without reset and 2 with it.
  if (reset) _specifiers = 0;
  _specifiers |= bits;
  return S_OK;
}

const char* KROCommMsg::GetSenderUsername() { return _senderUser; }
const char* KROCommMsg::GetSenderHostname() { return _senderHost; }
KROCommMsg* KROCommMsg::GetIt() { return this; }

HRESULT KROCommMsg::SetAnswerBus(KROCommunicator* connection) {
  _answerBus = connection;
  return S_OK;
}

HRESULT KROCommMsg::SetAnswerInfo(KROCommMsg* request) {
  if (!request) return E_FAIL;
  // SendRequest looks at this bit to put the request's return data in the header instead of a new
  // request number.
  SetMessageSpecifiers(KRO_BB_IS_ANSWER, 0);
  std::memcpy(_answerRoute, request->_answerRoute, sizeof _answerRoute);
  std::memcpy(_requestId, request->_requestId, sizeof _requestId);
  std::memcpy(_answerTo, request->_answerTo, sizeof _answerTo);
  return S_OK;
}

HRESULT KROCommMsg::SetAnswerInfo(const KROBackboneHeader& header) {
  std::memcpy(_answerRoute, header.answerRoute, sizeof _answerRoute);
  // The sender of the request becomes the addressee of the answer. The request number is copied as
  // raw bytes, still in network order, so GetAnswerInfo can put it back unconverted.
  std::memcpy(_answerTo, header.sid, sizeof _answerTo);
  std::memcpy(_requestId, &header.rid, sizeof _requestId);
  return S_OK;
}

HRESULT KROCommMsg::GetAnswerInfo(KROBackboneHeader* header) {
  if (!header) return E_FAIL;
  std::memcpy(header->answerRoute, _answerRoute, sizeof _answerRoute);
  std::memcpy(header->answerTo, _answerTo, sizeof _answerTo);
  std::memcpy(&header->rid, _requestId, sizeof _requestId);
  return S_OK;
}

HRESULT KROCommMsg::Answers(const KROICommMsg_var& answer) {
  if (_answered || !_answerBus) return E_FAIL;
  // Marked before the answer is examined or sent, so a failed attempt also uses up the single
  // answer.
  _answered = 1;
  if (answer.IsNull()) return E_FAIL;
  KROIGetCommMsg_var get(answer);
  if (get.IsNull()) return E_FAIL;
  KROCommMsg* answerMsg = get->GetIt();
  if (!answerMsg) return E_FAIL;
  answerMsg->SetAnswerInfo(this);
  // The answer is sent without destination: its header takes the answer data.
  return _answerBus->SendRequest(nullptr, answerMsg->GetImpl(0));
}

// Each send overwrites the previous identity. The rid is kept in host order, unlike _requestId.
void KROCommMsg::SetSentRequest(uint32_t rid, const unsigned char sid[16]) {
  _sent = 1;
  _sentRid = rid;
  std::memcpy(_sentSid, sid, sizeof _sentSid);
}

int KROCommMsg::GetSentRequest(uint32_t* rid, unsigned char sid[16]) const {
  if (!_sent) return 0;
  if (rid) *rid = _sentRid;
  if (sid) std::memcpy(sid, _sentSid, sizeof _sentSid);
  return 1;
}

// The fields are packed in the fixed order user, host, domain, with absent ones taking no room.
// With all three, the host starts at 50, the domain at 306 and the end is 322; with user and
// domain only, the domain starts at 50 and the end is 66. The area must have room for every field
// whose bit is set.
void KROCommMsg::WriteExtension(unsigned char* area) const {
  if (!area) return;
  unsigned char* p = area;
  if (_specifiers & KRO_BB_DEST_USER) {
    KROBusCopyName(reinterpret_cast<char*>(p), _destUser, 50);
    p += 50;
  }
  if (_specifiers & KRO_BB_DEST_HOST) {
    KROBusCopyName(reinterpret_cast<char*>(p), _destHost, 256);
    p += 256;
  }
  if (_specifiers & KRO_BB_DEST_DOMAIN) {
    std::memcpy(p, &_destDomain, 16);
    p += 16;
  }
}
