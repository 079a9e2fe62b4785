#ifndef KROCommMsg_h
#define KROCommMsg_h
#include <cstdint>

#include "KROBackboneHeader.h"
#include "KROBusClientExport.h"
#include "KROBusDescriptor.h"
#include "KROICommMsg.h"
#include "KROLateTypes.h"

class KROCommunicator;

// Addressing of a bus message: a data extension of every component, made on
// first use and kept for the life of the component. It answers KROICommMsg
// and KROIGetCommMsg.
class KRO_BUSCLIENT_EXPORT KROCommMsg : public KROExtension {
  KRO_DECLARE_CLASS(KROCommMsg)
 public:
  KROCommMsg();
  KROCommMsg(const KROCommMsg& other);
  KROCommMsg& operator=(const KROCommMsg& other);

  // The message class: the pointer given, not copied; "unknownclass" at first.
  virtual const char* GetMessageClass();
  virtual HRESULT SetMessageClass(const char* messageClass);
  // The destination application class, at most 32 characters.
  virtual const char* GetDestinatorAppClass();
  virtual HRESULT SetDestinatorAppClass(const char* appClass);
  virtual HRESULT SetDestinatorAppType(unsigned int appType);
  virtual unsigned int GetDestinatorAppType();
  // Kept, not used for sending.
  virtual KROBusDescriptor GetDestinatorBus();
  virtual HRESULT SetDestinatorBus(const KROBusDescriptor& bus);
  virtual HRESULT GetDestinatorDomain(KROBusDescriptor* domain);
  virtual HRESULT SetDestinatorDomain(const KROBusDescriptor& domain);
  // E_FAIL when no host was set; else *host (when host is given) gets a new
  // copy that the caller releases with free().
  virtual HRESULT GetDestinatorHost(char** host);
  // Keeps a private copy and sets the specifier bit 0x8000.
  virtual HRESULT SetDestinatorHost(const char* host);
  // As the host, with the bit 0x1000.
  virtual HRESULT GetDestinatorUser(char** user);
  virtual HRESULT SetDestinatorUser(const char* user);
  virtual unsigned int GetMessageSpecifiers();
  virtual HRESULT SetMessageSpecifiers(unsigned int bits, int reset);
  // Empty texts: nothing fills them.
  virtual const char* GetSenderUsername();
  virtual const char* GetSenderHostname();
  virtual KROCommMsg* GetIt();

  // The connection that received the message (it can answer through it).
  HRESULT SetAnswerBus(KROCommunicator* connection);
  KROCommunicator* GetAnswerBus() const { return _answerBus; }
  // Makes this message the answer to request: sets the bit 0x80 and copies
  // the request's answer data.
  HRESULT SetAnswerInfo(KROCommMsg* request);
  // Takes the answer data of a received header: its answer route, its sid
  // as answer-to identifier and its rid.
  HRESULT SetAnswerInfo(const KROBackboneHeader& header);
  // Writes the answer data into a header: answer route, answer-to identifier, rid.
  HRESULT GetAnswerInfo(KROBackboneHeader* header);
  // Sends answer as the answer to this received message: E_FAIL when this
  // message was already answered or was not received; else the result of
  // the send. The message counts as answered even when the send fails.
  HRESULT Answers(const KROICommMsg_var& answer);
  int IsAnswered() const { return _answered; }

  // The request identifier and sender identifier with which this message
  // was last sent (kept by the sending connection to recognise its answer).
  void SetSentRequest(uint32_t rid, const unsigned char sid[16]);
  int GetSentRequest(uint32_t* rid, unsigned char sid[16]) const;
  // Writes the destination user (50 bytes), host (256) and domain (16), each
  // when its bit is set, in that order, zero-padded: the extension area.
  void WriteExtension(unsigned char* area) const;

 protected:
  ~KROCommMsg() override;

 private:
  void CopyFrom(const KROCommMsg& other);

  const char* _messageClass;
  char _destAppClass[33];
  unsigned int _destAppType;
  KROBusDescriptor _destBus;
  unsigned int _specifiers;
  char _senderUser[51];
  char _senderHost[257];
  char* _destUser;
  char* _destHost;
  KROBusDescriptor _destDomain;
  unsigned char _answerRoute[16];
  unsigned char _requestId[4];  // network order, as in a header
  unsigned char _answerTo[16];
  KROCommunicator* _answerBus;
  int _answered;
  int _sent;
  uint32_t _sentRid;
  unsigned char _sentSid[16];
};

#endif
