/*
 * Carries length-framed messages over TCP between processes on one machine. A connection comes
 * from Connect or from a handle given to the constructor. Send writes the caller's bytes
 * unchanged, header included, while Receive reads a fixed-size header, works out the total length
 * from it, then reads the rest. A header already read is kept in _header while _pending is set,
 * and _ended marks a stream that can no longer be read until Close resets it.
 */
#include "KROSockets.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "KROByteOrder.h"
#include "KROServices.h"
#include "KROSocketsInternal.h"

long long kro_platform::MonotonicMs() {
  using namespace std::chrono;
  // The steady clock does not jump when the system time is changed, so deadlines hold. Only
  // differences between two readings mean anything.
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Adds up the sizes of the extensions whose bits are set: 0x9000 gives 50 + 256 = 306. Other bits
// add nothing.
uint32_t KROSocketExtensionSize(uint32_t specifiers) {
  uint32_t n = 0;
  if (specifiers & 0x1000u) n += 50;
  if (specifiers & 0x8000u) n += 256;
  if (specifiers & 0x4000u) n += 16;
  return n;
}

int KROSocketReadFrame(const void* header, size_t headerBytes, KROSocketFrame* frame) {
  if (!frame) return KRO_SOCKET_BAD_FRAME;
  // The frame is cleared first, so it reads as all zeros on each failure below.
  std::memset(frame, 0, sizeof *frame);
  if (!header || headerBytes < KRO_SOCKET_HEADER_SIZE) return KRO_SOCKET_BAD_FRAME;
  const unsigned char* h = static_cast<const unsigned char*>(header);
  const uint16_t version = KROGetBE16(h + 0);
  const uint16_t hsz = KROGetBE16(h + 2);
  const uint32_t sz = KROGetBE32(h + 152);
  const uint32_t bits = KROGetBE32(h + 156);
  // The sum is made in 64 bits because a size near the 32-bit limit plus an extension would wrap
  // round to a small total.
  const uint64_t all = static_cast<uint64_t>(sz) + KROSocketExtensionSize(bits);
  // Refusing sz below hsz guarantees a total of at least one header, which Receive relies on when
  // it subtracts the header size.
  if (version != 1 || hsz != KRO_SOCKET_HEADER_SIZE || sz < hsz || all > UINT32_MAX) return KRO_SOCKET_BAD_FRAME;
  frame->size = sz;
  frame->specifiers = bits;
  frame->total = static_cast<uint32_t>(all);
  return 0;
}

int KROSocketFrameLength(const void* header, uint32_t headerBytes, uint32_t* total) {
  if (total) *total = 0;
  KROSocketFrame frame;
  // Besides a malformed header, this refuses totals above KRO_SOCKET_MAX_MESSAGE; total is 0 in
  // both cases.
  if (KROSocketReadFrame(header, headerBytes, &frame) != 0 || frame.total > KRO_SOCKET_MAX_MESSAGE)
    return KRO_SOCKET_BAD_FRAME;
  if (total) *total = frame.total;
  return 0;
}

namespace {

// Resolves a host for a connection: only loopback addresses are accepted.
int LoopbackAddress(const char* host, in_addr* out) {
  // The default result, which the two early returns below rely on: no host, "localhost" and this
  // machine's own name all mean 127.0.0.1.
  out->s_addr = htonl(INADDR_LOOPBACK);
  if (!host || !*host || std::strcmp(host, "localhost") == 0) return 0;
  char local[256] = {0};
  if (gethostname(local, sizeof local - 1) == 0 && std::strcmp(local, host) == 0) return 0;
  in_addr numeric;
  if (inet_pton(AF_INET, host, &numeric) == 1) {
    if (!kro_platform::IsLoopback(numeric)) return KRO_SOCKET_NOT_LOOPBACK;
    *out = numeric;
    return 0;
  }
  addrinfo hints;
  std::memset(&hints, 0, sizeof hints);
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  // A name that cannot be resolved gives the same code as one that resolves elsewhere.
  if (getaddrinfo(host, nullptr, &hints, &list) != 0 || !list) return KRO_SOCKET_NOT_LOOPBACK;
  int rc = KRO_SOCKET_NOT_LOOPBACK;
  for (addrinfo* a = list; a; a = a->ai_next) {
    const in_addr& addr = reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr;
    // A name may have several addresses; the first loopback one is taken and the others are passed
    // over.
    if (kro_platform::IsLoopback(addr)) {
      *out = addr;
      rc = 0;
      break;
    }
  }
  freeaddrinfo(list);
  return rc;
}

// poll on one handle; answers the poll result (retrying on signals).
int PollOne(int fd, short events, int timeoutMs, short* revents) {
  // A negative timeout waits without limit. Otherwise a retry after a signal gets only the time
  // left, not the full timeout again.
  long long deadline = timeoutMs >= 0 ? kro_platform::MonotonicMs() + timeoutMs : -1;
  for (;;) {
    pollfd p;
    p.fd = fd;
    p.events = events;
    p.revents = 0;
    int wait = -1;
    if (deadline >= 0) {
      long long left = deadline - kro_platform::MonotonicMs();
      wait = left > 0 ? static_cast<int>(left) : 0;
    }
    int r = poll(&p, 1, wait);
    if (r < 0 && errno == EINTR) continue;
    if (revents) *revents = p.revents;
    return r;
  }
}

}  // namespace

// Takes over a handle that is already open, or a negative one for an unconnected object. Close,
// and so the destructor, closes it.
KROSockets::KROSockets(int handle, KROSocketConnector* connector)
    : _fd(handle), _connector(connector), _messageTimeoutMs(5000), _ended(false), _pending(false), _pendingTotal(0) {
  std::memset(_header, 0, sizeof _header);
}

KROSockets::~KROSockets() { Close(); }

// Clears the stream state as well as the handle, so that the object can connect again; the message
// timeout is kept.
int KROSockets::Close() {
  if (_fd >= 0) ::close(_fd);
  _fd = -1;
  _ended = false;
  _pending = false;
  _pendingTotal = 0;
  return 0;
}

int KROSockets::Connect(unsigned short port, const char* host) {
  // The old connection goes first, so a failed Connect leaves the object unconnected, not on its
  // former peer.
  Close();
  in_addr addr;
  int rc = LoopbackAddress(host, &addr);
  if (rc) return rc;
  if (port == 0) return KRO_SOCKET_REFUSED;
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return KRO_SOCKET_ERROR;
  sockaddr_in sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  sa.sin_addr = addr;
  int r;
  do {
    r = ::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
  } while (r < 0 && errno == EINTR);
  if (r < 0) {
    // errno is saved because close may change it.
    int e = errno;
    ::close(fd);
    return (e == ECONNREFUSED || e == ENETUNREACH || e == EHOSTUNREACH || e == ETIMEDOUT) ? KRO_SOCKET_REFUSED
                                                                                          : KRO_SOCKET_ERROR;
  }
  int one = 1;
  // Sends small messages at once instead of holding them back to be joined with later data.
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  _fd = fd;
  return 0;
}

int KROSockets::ConnectService(const char* service, const char* host, const char* protocol) {
  unsigned short port = 0;
  if (KROGetServicePort(service, protocol ? protocol : "tcp", &port) != 0) {
    // Leaves the object in the same state as a failed Connect would.
    Close();
    return KRO_SOCKET_NO_SERVICE;
  }
  return Connect(port, host);
}

int KROSockets::Send(const void* buffer, int length) {
  if (_fd < 0) return KRO_SOCKET_NOT_CONNECTED;
  if (length < 0 || (!buffer && length > 0)) return KRO_SOCKET_BAD_ARGUMENT;
  const unsigned char* p = static_cast<const unsigned char*>(buffer);
  size_t left = static_cast<size_t>(length);
  while (left > 0) {
    // send may take only part of the data, so the loop continues from where it stopped.
    // MSG_NOSIGNAL turns a vanished peer into EPIPE instead of a signal that would by default end
    // the process.
    ssize_t n = ::send(_fd, p, left, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return (errno == EPIPE || errno == ECONNRESET) ? KRO_SOCKET_CLOSED : KRO_SOCKET_ERROR;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return 0;
}

// Used when the position in the stream is lost. The handle stays open until Close, but _ended
// makes later reads fail at once instead of taking leftover bytes for a header.
void KROSockets::Break() {
  if (_fd >= 0) ::shutdown(_fd, SHUT_RDWR);
  _ended = true;
  _pending = false;
  _pendingTotal = 0;
}

// firstTimeoutMs applies until the first byte arrives. After that, _messageTimeoutMs limits each
// pause rather than the whole read, so a slow but steady sender is not cut off. Bytes read before
// a failure are not reported to the caller.
int KROSockets::ReadFully(unsigned char* to, uint32_t n, int firstTimeoutMs) {
  uint32_t got = 0;
  while (got < n) {
    int timeout = got == 0 ? firstTimeoutMs : _messageTimeoutMs;
    short revents = 0;
    int r = PollOne(_fd, POLLIN, timeout, &revents);
    if (r == 0) return KRO_SOCKET_TIMEOUT;
    if (r < 0) return KRO_SOCKET_ERROR;
    if (revents & POLLNVAL) return KRO_SOCKET_NOT_CONNECTED;
    ssize_t k = ::recv(_fd, to + got, n - got, 0);
    // A zero result means the peer has closed its side in an orderly way.
    if (k == 0) return KRO_SOCKET_CLOSED;
    if (k < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return errno == ECONNRESET ? KRO_SOCKET_CLOSED : KRO_SOCKET_ERROR;
    }
    got += static_cast<uint32_t>(k);
  }
  return 0;
}

// When the buffer is too small, the message is not lost. With a total of 500 and a capacity of
// 200, the answer is KRO_SOCKET_TOO_LONG with length 500; a second call with room for 500 skips
// the header read and fetches the rest.
int KROSockets::Receive(void* buffer, int capacity, int* length) {
  if (length) *length = 0;
  if (_fd < 0) return KRO_SOCKET_NOT_CONNECTED;
  if (_ended) return KRO_SOCKET_CLOSED;
  if (!length || capacity < 0 || (!buffer && capacity > 0)) return KRO_SOCKET_BAD_ARGUMENT;
  if (!_pending) {
    // Waits without limit for a message to begin; once its first byte is in, the message timeout
    // applies.
    int rc = ReadFully(_header, KRO_SOCKET_HEADER_SIZE, -1);
    if (rc) {
      Break();
      return rc;
    }
    uint32_t total = 0;
    if (KROSocketFrameLength(_header, KRO_SOCKET_HEADER_SIZE, &total) != 0) {
      // With an unusable length there is no way to tell where the next message starts.
      Break();
      return KRO_SOCKET_BAD_FRAME;
    }
    _pending = true;
    _pendingTotal = total;
  }
  if (static_cast<uint32_t>(capacity) < _pendingTotal) {
    *length = static_cast<int>(_pendingTotal);
    return KRO_SOCKET_TOO_LONG;
  }
  unsigned char* to = static_cast<unsigned char*>(buffer);
  // The capacity is at least the total, and the total at least one header, so this copy fits.
  std::memcpy(to, _header, KRO_SOCKET_HEADER_SIZE);
  uint32_t total = _pendingTotal;
  _pending = false;
  _pendingTotal = 0;
  int rc = ReadFully(to + KRO_SOCKET_HEADER_SIZE, total - KRO_SOCKET_HEADER_SIZE, _messageTimeoutMs);
  if (rc) {
    Break();
    return rc;
  }
  *length = static_cast<int>(total);
  return 0;
}

int KROSockets::ReceiveRaw(void* buffer, int length, int timeoutMs) {
  if (_fd < 0) return KRO_SOCKET_NOT_CONNECTED;
  if (_ended) return KRO_SOCKET_CLOSED;
  // Refused while a header is held back, since the next bytes in the stream belong to that
  // message.
  if (length < 0 || (!buffer && length > 0) || _pending) return KRO_SOCKET_BAD_ARGUMENT;
  int saved = _messageTimeoutMs;
  // ReadFully takes its later timeouts from this member, so it is swapped for the call and then
  // restored.
  _messageTimeoutMs = timeoutMs;
  int rc = ReadFully(static_cast<unsigned char*>(buffer), static_cast<uint32_t>(length), timeoutMs);
  _messageTimeoutMs = saved;
  // Unlike Receive, a timeout here does not end the stream, though bytes that had already arrived
  // are used up.
  if (rc == KRO_SOCKET_CLOSED) _ended = true;
  return rc;
}

int KROSockets::Wait(int timeoutMs) {
  if (_fd < 0 || _ended) return KRO_SOCKET_NOT_WAITABLE;
  // The header has already left the socket, so poll might see nothing although a message is
  // waiting for Receive.
  if (_pending) return 0;
  short revents = 0;
  // A closed peer also counts as ready; the next read then reports the closure.
  int r = PollOne(_fd, POLLIN, timeoutMs, &revents);
  if (r == 0) return KRO_SOCKET_TIMEOUT;
  if (r < 0 || (revents & POLLNVAL)) return KRO_SOCKET_NOT_WAITABLE;
  return 0;
}
