#ifndef KROBackboneHeader_h
#define KROBackboneHeader_h
#include <cstddef>
#include <cstdint>
#include "KROBusClientExport.h"

// The 168-byte header in front of every bus message. Fields hold their bytes
// exactly as they travel: integers in network byte order, names zero-padded
// (a name that fills its field has no terminator).
struct KROBackboneHeader {
  uint16_t v;                      // version, 1
  uint16_t hsz;                    // header size, 168
  unsigned char sid[16];           // sender identifier of the sending connection
  uint32_t rid;                    // request identifier
  char msg[64];                    // message class
  char app[32];                    // destination application class
  unsigned char answerTo[16];      // zero; in an answer the request's sender identifier
  unsigned char answerRoute[16];   // 0xFF bytes; in an answer the request's answer route
  uint32_t sz;                     // 168 + data length (extension not counted)
  uint32_t specifiers;             // specifier bits of the message
  uint32_t time;                   // sending time, seconds since 1970 UTC
  uint32_t chk;                    // 0; 0xFFFFFFFF in the declaration
};
static_assert(sizeof(KROBackboneHeader) == 168, "the bus header is 168 bytes");
static_assert(offsetof(KROBackboneHeader, rid) == 20 && offsetof(KROBackboneHeader, msg) == 24 &&
                  offsetof(KROBackboneHeader, app) == 88 && offsetof(KROBackboneHeader, answerTo) == 120 &&
                  offsetof(KROBackboneHeader, answerRoute) == 136 && offsetof(KROBackboneHeader, sz) == 152 &&
                  offsetof(KROBackboneHeader, specifiers) == 156 && offsetof(KROBackboneHeader, chk) == 164,
              "bus header offsets");

// Sizes of the fixed messages.
#define KRO_BB_HEADER_SIZE 168
#define KRO_BB_DECLARATION_SIZE 536
#define KRO_BB_SERVICE_DATA_SIZE 276

// Specifier bits.
#define KRO_BB_WAITS_ANSWER 0x08u   // the sender waits for an answer
#define KRO_BB_IS_ANSWER 0x80u      // the message is an answer
#define KRO_BB_DEST_USER 0x1000u    // a destination user is set (50 bytes of extension)
#define KRO_BB_DEST_DOMAIN 0x4000u  // a destination domain is set (16 bytes of extension)
#define KRO_BB_DEST_HOST 0x8000u    // a destination host is set (256 bytes of extension)

// Names of the daemon's application class and of the fixed message classes.
#define KRO_BB_DAEMON_APP "KROPyx_Backbone_Bus"
#define KRO_BB_DECLARATION_MSG "AppToBusInitMsg"
#define KRO_BB_SERVICE_MSG "KROBBServiceMsg"

// Size of the extension area that the specifier bits call for.
KRO_BUSCLIENT_EXPORT uint32_t KROBackboneExtensionSize(uint32_t specifiers);

// What a received buffer holds, once checked.
struct KROBackboneMessageView {
  KROBackboneHeader header;  // copy of the header bytes
  char messageClass[65];     // msg, terminated
  char appClass[33];         // app, terminated
  uint32_t specifiers;       // in host order
  uint32_t requestId;        // rid in host order
  uint32_t dataOffset;       // hsz + extension size given by the received specifier bits
  uint32_t dataLength;       // sz - hsz
};

// Checks a received buffer of length bytes before anything is read from it:
// at least a header, version 1, header size 168, sz not below the header
// size, and header + extension + data exactly the bytes received. Fills the
// view and answers 0, or answers E_FAIL (the view is then zeroed).
KRO_BUSCLIENT_EXPORT int32_t KROBackboneCheckMessage(const void* buffer, size_t length, KROBackboneMessageView* view);

#endif
