/*
 * Listens for TCP connections on the loopback address and wraps each accepted one in a new
 * KROSockets. The port comes from the constructor or from DeclareAs, which only records it and so
 * must run before Declare to have an effect. Declare opens the listening handle, and Accept
 * answers KRO_SOCKET_NOT_CONNECTED until that has been done.
 */
#include "KROSocketConnector.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "KROServices.h"
#include "KROSocketsInternal.h"

KROSocketConnector::KROSocketConnector(unsigned short port, int backlog)
    : _fd(-1), _port(port), _backlog(backlog > 0 ? backlog : 1) {}

KROSocketConnector::~KROSocketConnector() { Close(); }

// Resetting the handle makes a second call harmless and lets Declare open a new one.
int KROSocketConnector::Close() {
  if (_fd >= 0) ::close(_fd);
  _fd = -1;
  return 0;
}

// The unnamed argument is ignored. On failure the caller's port is set to 0, but _port keeps its
// earlier value.
int KROSocketConnector::DeclareAs(const char* service, unsigned short* port, int, const char* protocol) {
  unsigned short found = 0;
  int rc = KROGetServicePort(service, protocol ? protocol : "tcp", &found);
  if (port) *port = found;
  if (rc) return KRO_SOCKET_NO_SERVICE;
  _port = found;
  return 0;
}

int KROSocketConnector::Declare() {
  // Already listening counts as success, so a port changed since then is not applied until after
  // Close.
  if (_fd >= 0) return 0;
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return KRO_SOCKET_ERROR;
  int one = 1;
  // Lets the port be bound again while old connections on it are still in TIME_WAIT.
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sin_family = AF_INET;
  sa.sin_port = htons(_port);
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) < 0 || ::listen(fd, _backlog) < 0) {
    ::close(fd);
    return KRO_SOCKET_ERROR;
  }
  socklen_t len = sizeof sa;
  // With port 0 the system picks a free one; reading the address back puts the real number in
  // _port.
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) < 0) {
    ::close(fd);
    return KRO_SOCKET_ERROR;
  }
  _port = ntohs(sa.sin_port);
  _fd = fd;
  return 0;
}

int KROSocketConnector::Accept(KROSockets** socket, int timeoutMs) {
  if (!socket) return KRO_SOCKET_BAD_ARGUMENT;
  *socket = nullptr;
  if (_fd < 0) return KRO_SOCKET_NOT_CONNECTED;
  // The deadline is fixed once, so retries do not extend the wait: a signal after 200 of 500 ms
  // leaves 300. A negative timeout becomes -1 and waits without limit.
  long long deadline = timeoutMs >= 0 ? kro_platform::MonotonicMs() + timeoutMs : -1;
  for (;;) {
    int wait = -1;
    if (deadline >= 0) {
      long long left = deadline - kro_platform::MonotonicMs();
      wait = left > 0 ? static_cast<int>(left) : 0;
    }
    pollfd p;
    p.fd = _fd;
    p.events = POLLIN;
    p.revents = 0;
    int r = poll(&p, 1, wait);
    if (r < 0 && errno == EINTR) continue;
    if (r == 0) return KRO_SOCKET_TIMEOUT;
    if (r < 0 || (p.revents & POLLNVAL)) return KRO_SOCKET_ERROR;
    sockaddr_in peer;
    socklen_t len = sizeof peer;
    int fd = ::accept4(_fd, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_CLOEXEC);
    if (fd < 0) {
      // A connection dropped before it was accepted is not an error of the listener, so the wait
      // goes on.
      if (errno == EINTR || errno == EAGAIN || errno == ECONNABORTED) continue;
      return KRO_SOCKET_ERROR;
    }
    // The listener is bound to 127.0.0.1; a peer from elsewhere is refused all the same.
    if (peer.sin_family != AF_INET || !kro_platform::IsLoopback(peer.sin_addr)) {
      ::close(fd);
      continue;
    }
    *socket = new KROSockets(fd, this);
    return 0;
  }
}
