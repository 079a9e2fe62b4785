/*
 * Fetches a resource with a plain HTTP/1.0 GET over a non-blocking socket, after checking the host
 * against an allowlist. Connect opens the socket and remembers host and port; Get takes that
 * socket over, sends the request and reads until the server closes. Get answers 0 for status 200,
 * the status itself for another one, or an error code, and a new Connect is needed before the next
 * Get. The allowlist is shared by the whole process under a mutex, while the socket and the limits
 * belong to the object.
 */
#include "KROHttpClient.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>

#include "KROEnvironment.h"

namespace {

std::mutex gAllowMutex;
// Tells a list given by the program, even an empty one, from no list at all, when the environment
// variable decides.
bool gAllowSet = false;
std::string gAllowList;

int64_t NowMs() {
  using namespace std::chrono;
  // The steady clock keeps deadlines right when the system time is changed.
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Waits until the socket is ready for events or the deadline passes;
// 1 ready, 0 timed out, -1 error.
int WaitFor(int fd, short events, int64_t deadline) {
  for (;;) {
    // Worked out afresh on each pass, so that a signal interrupting poll does not lengthen the
    // wait.
    const int64_t left = deadline - NowMs();
    if (left <= 0) return 0;
    pollfd p{fd, events, 0};
    const int rc = poll(&p, 1, static_cast<int>(std::min<int64_t>(left, 1 << 30)));
    if (rc < 0 && errno == EINTR) continue;
    if (rc < 0) return -1;
    if (rc == 0) return 0;
    // An error or hang-up on the socket also counts as ready; the caller learns of it from its
    // next socket call.
    return 1;
  }
}

// Answers a connected descriptor that the caller owns, or -1 with nothing left open.
int ConnectOne(const addrinfo* a, int64_t deadline) {
  const int fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
  if (fd < 0) return -1;
  if (connect(fd, a->ai_addr, a->ai_addrlen) == 0) return fd;
  if (errno == EINPROGRESS && WaitFor(fd, POLLOUT, deadline) == 1) {
    // Writable only means that the attempt has ended; SO_ERROR tells whether it succeeded.
    int err = 0;
    socklen_t len = sizeof err;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0) return fd;
  }
  close(fd);
  return -1;
}

// Parses "HTTP/1.x NNN ..." and a Content-Length; false when malformed.
bool ParseHeader(const std::string& head, int* status, int64_t* contentLength) {
  *contentLength = -1;
  const size_t eol = head.find("\r\n");
  const std::string line = head.substr(0, eol);
  // The shortest line taken has 12 characters, such as "HTTP/1.1 200", with the space at index 8
  // and the digits at 9 to 11.
  if (line.size() < 12 || line.compare(0, 7, "HTTP/1.") != 0 || line[8] != ' ') return false;
  if (!std::isdigit(static_cast<unsigned char>(line[9])) || !std::isdigit(static_cast<unsigned char>(line[10])) ||
      !std::isdigit(static_cast<unsigned char>(line[11])))
    return false;
  *status = (line[9] - '0') * 100 + (line[10] - '0') * 10 + (line[11] - '0');
  size_t pos = eol == std::string::npos ? head.size() : eol + 2;
  while (pos < head.size()) {
    size_t end = head.find("\r\n", pos);
    if (end == std::string::npos) end = head.size();
    const std::string field = head.substr(pos, end - pos);
    pos = end + 2;
    const size_t colon = field.find(':');
    if (colon == std::string::npos) continue;
    const std::string key = Lower(field.substr(0, colon));
    std::string value = field.substr(colon + 1);
    value.erase(0, value.find_first_not_of(" \t"));
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
    // Get stores the body bytes as they arrive, so a chunked body would keep its framing; such a
    // response is refused.
    if (key == "transfer-encoding" && Lower(value) != "identity") return false;
    if (key == "content-length") {
      // At most 18 digits stay below the int64_t limit of about 9.2e18, so stoll cannot overflow
      // and throw.
      if (value.empty() || value.size() > 18 ||
          !std::all_of(value.begin(), value.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        return false;
      const int64_t n = std::stoll(value);
      // A repeated length is accepted only when it agrees with the first.
      if (*contentLength >= 0 && *contentLength != n) return false;
      *contentLength = n;
    }
  }
  return true;
}

}  // namespace

KROHttpClient::KROHttpClient()
    : _socket(-1), _port(0), _maxHeader(16 * 1024), _maxBody(64ll * 1024 * 1024), _timeoutMs(15000) {}

KROHttpClient::~KROHttpClient() {
  if (_socket >= 0) close(_socket);
}

void KROHttpClient::SetLimits(int64_t maxHeaderBytes, int64_t maxBodyBytes, int timeoutMs) {
  if (maxHeaderBytes > 0) _maxHeader = maxHeaderBytes;
  if (maxBodyBytes > 0) _maxBody = maxBodyBytes;
  if (timeoutMs > 0) _timeoutMs = timeoutMs;
}

void KROHttpClient::SetAllowedHosts(const char* list) {
  std::lock_guard<std::mutex> lock(gAllowMutex);
  // Null goes back to the environment variable; an empty string is a set list that allows no host.
  gAllowSet = list != nullptr;
  gAllowList = list ? list : "";
}

int KROHttpClient::IsHostAllowed(const char* host) {
  if (!host || !*host) return 0;
  // The list is copied under the lock and scanned after its release.
  std::string list;
  {
    std::lock_guard<std::mutex> lock(gAllowMutex);
    if (gAllowSet) {
      list = gAllowList;
    } else {
      const char* env = KROGetEnv("KROPLT_HTTP_ALLOWED_HOSTS");
      list = env ? env : "";
    }
  }
  const std::string want = Lower(host);
  size_t pos = 0;
  while (pos < list.size()) {
    const size_t start = list.find_first_not_of(", \t", pos);
    if (start == std::string::npos) break;
    size_t end = list.find_first_of(", \t", start);
    if (end == std::string::npos) end = list.size();
    // Whole names are compared without regard to case, so an entry does not cover its subdomains.
    if (Lower(list.substr(start, end - start)) == want) return 1;
    pos = end;
  }
  return 0;
}

// Percent-encodes everything but letters, digits, "-._~" and the slash: a space becomes %20, a '?'
// becomes %3F and a '%' already there becomes %25. Line breaks are encoded too, so a path cannot
// end the request line early.
std::string KROHttpClient::EncodePath(const char* path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  if (!path || *path != '/') out += '/';
  for (const char* p = path; p && *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

int KROHttpClient::Connect(const char* host, int port) {
  if (_socket >= 0) {
    close(_socket);
    _socket = -1;
  }
  if (!IsHostAllowed(host)) return HostRefused;
  if (port < 1 || port > 65535) return ConnectFailed;
  addrinfo hints;
  std::memset(&hints, 0, sizeof hints);
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  const std::string service = std::to_string(port);
  if (getaddrinfo(host, service.c_str(), &hints, &list) != 0 || !list) return ResolveFailed;
  // One deadline covers all addresses, so a later one gets only the time the earlier ones left.
  const int64_t deadline = NowMs() + _timeoutMs;
  for (addrinfo* a = list; a && _socket < 0; a = a->ai_next) _socket = ConnectOne(a, deadline);
  freeaddrinfo(list);
  if (_socket < 0) return ConnectFailed;
  _host = host;
  _port = port;
  return 0;
}

int KROHttpClient::Get(const char* path, int binary, std::vector<unsigned char>* body) {
  if (body) body->clear();
  if (_socket < 0) return NotConnected;
  const int fd = _socket;
  _socket = -1;  // one request per connection
  // Owns the descriptor from here on and closes it on every return below.
  struct Closer {
    int fd;
    ~Closer() { close(fd); }
  } closer{fd};

  const int64_t deadline = NowMs() + _timeoutMs;
  const std::string request = "GET " + EncodePath(path) + " HTTP/1.0\r\nHost: " + _host + ":" + std::to_string(_port) +
                              "\r\nConnection: close\r\n\r\n";
  size_t sent = 0;
  while (sent < request.size()) {
    // MSG_NOSIGNAL makes a connection closed by the peer an error here instead of a SIGPIPE, which
    // would end the process by default.
    const ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      const int w = WaitFor(fd, POLLOUT, deadline);
      if (w == 0) return TimedOut;
      if (w < 0) return TransferFailed;
      continue;
    }
    return TransferFailed;
  }

  std::string head;
  std::vector<unsigned char> data;
  bool inBody = false;
  int status = 0;
  int64_t contentLength = -1;
  unsigned char chunk[8192];
  for (;;) {
    const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      const int w = WaitFor(fd, POLLIN, deadline);
      if (w == 0) return TimedOut;
      if (w < 0) return TransferFailed;
      continue;
    }
    if (n < 0) return TransferFailed;
    if (n == 0) break;
    size_t used = 0;
    if (!inBody) {
      const size_t before = head.size();
      head.append(reinterpret_cast<const char*>(chunk), static_cast<size_t>(n));
      // The whole text so far is searched, because the blank line may be split between two reads.
      const size_t end = head.find("\r\n\r\n");
      if (end == std::string::npos) {
        if (static_cast<int64_t>(head.size()) > _maxHeader) return HeaderTooLarge;
        continue;
      }
      if (static_cast<int64_t>(end + 4) > _maxHeader) return HeaderTooLarge;
      // Header bytes within this chunk: with 100 bytes held before and end at 146, used is 50 and
      // the body starts at chunk + 50.
      used = end + 4 - before;
      // Keeps the line break of the last field and drops the blank line.
      head.resize(end + 2);
      if (!ParseHeader(head, &status, &contentLength)) return BadResponse;
      if (contentLength > _maxBody) return BodyTooLarge;
      inBody = true;
    }
    const size_t more = static_cast<size_t>(n) - used;
    if (static_cast<int64_t>(data.size() + more) > _maxBody) return BodyTooLarge;
    data.insert(data.end(), chunk + used, chunk + n);
    if (contentLength >= 0 && static_cast<int64_t>(data.size()) > contentLength) return BadResponse;
  }
  if (!inBody) return head.empty() ? TransferFailed : BadResponse;
  // Fewer bytes than announced means a cut transfer; without a Content-Length the close alone
  // marks the end.
  if (contentLength >= 0 && static_cast<int64_t>(data.size()) != contentLength) return TransferFailed;
  if (status != 200) return status;
  // The caller's vector is filled only on success and otherwise stays empty, as cleared at the
  // start.
  if (body) body->swap(data);
  return 0;
}
