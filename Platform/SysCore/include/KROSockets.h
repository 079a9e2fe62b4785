#ifndef KROSockets_h
#define KROSockets_h
#include <cstddef>
#include <cstdint>
#include "KROSysCoreExport.h"

class KROSocketConnector;

// Status codes of the socket layer (0 is success).
#define KRO_SOCKET_ERROR 0x4001          // a system call failed
#define KRO_SOCKET_NOT_CONNECTED 0x4002  // no connection on this socket
#define KRO_SOCKET_REFUSED 0x4003        // nobody listens on the port
#define KRO_SOCKET_CLOSED 0x4004         // the peer closed the connection (possibly mid-message)
#define KRO_SOCKET_NO_SERVICE 0x4005     // the named service is not defined
#define KRO_SOCKET_NOT_LOOPBACK 0x4006   // the host is not the local host
#define KRO_SOCKET_TIMEOUT 0x4007        // the time-out passed
#define KRO_SOCKET_BAD_ARGUMENT 0x4008
#define KRO_SOCKET_TOO_LONG 0x4009       // the message is longer than the buffer; it stays to be read
#define KRO_SOCKET_BAD_FRAME 0x400A      // a header that contradicts itself or is too large; connection closed
#define KRO_SOCKET_NOT_WAITABLE 0x400B   // the socket can no longer be waited on

// Bus message framing. A message is a 168-byte header followed by an
// extension area and the data; the header gives the version 1 (16 bits at
// offset 0), the header size 168 (16 bits at 2), the total size without the
// extension (32 bits at 152) and the specifier bits (32 bits at 156), all
// big-endian. The extension holds 50 bytes when bit 0x1000 is set, 256 when
// 0x8000 is set and 16 when 0x4000 is set.
#define KRO_SOCKET_HEADER_SIZE 168
#define KRO_SOCKET_MAX_MESSAGE (16 * 1024 * 1024)

// The framing fields of a header, in host order.
struct KROSocketFrame {
  uint32_t size;        // header and data, without the extension (offset 152)
  uint32_t specifiers;  // specifier bits (offset 156)
  uint32_t total;       // size and the extension the specifier bits call for
};
// The one reading of a header's framing: 0 and the fields when the header's
// headerBytes hold a whole header that is consistent (version 1, header size
// 168, size not below 168); KRO_SOCKET_BAD_FRAME otherwise (frame zeroed).
KRO_SYSCORE_EXPORT int KROSocketReadFrame(const void* header, size_t headerBytes, KROSocketFrame* frame);
// Length of the whole message (header, extension and data) that a header
// announces. 0 and the length when the header is consistent and the length
// within KRO_SOCKET_MAX_MESSAGE; KRO_SOCKET_BAD_FRAME otherwise.
KRO_SYSCORE_EXPORT int KROSocketFrameLength(const void* header, uint32_t headerBytes, uint32_t* total);
// Size of the extension area for the given specifier bits.
KRO_SYSCORE_EXPORT uint32_t KROSocketExtensionSize(uint32_t specifiers);

// A stream connection on the local host, carrying whole bus messages.
//
// Only loopback addresses are ever connected: a host name is accepted when
// it is absent, "localhost", the local host name (all mean 127.0.0.1) or a
// name or address that resolves to a 127.x.x.x address.
//
// Receive returns one whole message at a time: it reads the header, checks
// it, then reads the rest; a header that contradicts itself or announces a
// size beyond KRO_SOCKET_MAX_MESSAGE closes the connection with
// KRO_SOCKET_BAD_FRAME. Once a message has begun, each further piece must
// arrive within the message time-out, else the connection is closed with
// KRO_SOCKET_TIMEOUT. After the connection was closed by either side, Wait
// answers KRO_SOCKET_NOT_WAITABLE and Receive KRO_SOCKET_CLOSED.
class KRO_SYSCORE_EXPORT KROSockets {
 public:
  // Adopts an open handle (-1: none) accepted by the connector given, if any.
  explicit KROSockets(int handle = -1, KROSocketConnector* connector = nullptr);
  ~KROSockets();
  KROSockets(const KROSockets&) = delete;
  KROSockets& operator=(const KROSockets&) = delete;

  // Connects to the port on the host (none: the local host). A previous
  // connection of this socket is closed first, so a failed attempt can be
  // repeated. 0 when connected.
  int Connect(unsigned short port, const char* host = nullptr);
  // Connects to the port of a named service (see KROGetServicePort).
  int ConnectService(const char* service, const char* host, const char* protocol);

  // Sends the whole buffer. 0 on success.
  int Send(const void* buffer, int length);
  // Receives one whole message into the buffer: 0 and its length; or
  // KRO_SOCKET_TOO_LONG and the length needed when it does not fit (the
  // message stays for the next call); or another code on errors.
  int Receive(void* buffer, int capacity, int* length);
  // Receives exactly length bytes without framing (short replies), each
  // piece within the time-out in milliseconds (-1: no limit).
  int ReceiveRaw(void* buffer, int length, int timeoutMs);

  // Waits until a message can be read, at most timeoutMs milliseconds (-1:
  // no limit). 0 when it can; KRO_SOCKET_NOT_WAITABLE when the socket is
  // closed or invalid; KRO_SOCKET_TIMEOUT when the time passed.
  int Wait(int timeoutMs);

  // The socket's handle, negative when there is none.
  int GetHandler() const { return _fd; }
  // The connector that accepted this connection, if any.
  KROSocketConnector* GetConnector() const { return _connector; }
  // Closes the connection. 0.
  int Close();

  // Time allowed between the pieces of one message (milliseconds, default 5000).
  void SetMessageTimeout(int ms) { _messageTimeoutMs = ms; }
  int GetMessageTimeout() const { return _messageTimeoutMs; }

 private:
  int ReadFully(unsigned char* to, uint32_t n, int firstTimeoutMs);
  void Break();

  int _fd;
  KROSocketConnector* _connector;
  int _messageTimeoutMs;
  bool _ended;            // closed by the peer or broken by us: nothing more to read
  bool _pending;          // a header was read whose message did not fit the caller's buffer
  uint32_t _pendingTotal;
  unsigned char _header[KRO_SOCKET_HEADER_SIZE];
};

#endif
