/*
 * Encodes and decodes bus messages, and runs a daemon and a start service, each on a background
 * thread listening on loopback. Bytes read from a daemon connection gather in that connection's
 * buffer; Run cuts whole messages out of it and Handle records each one, then answers it, forwards
 * it or lets it go no further. Run releases _lock while it polls and holds it while it works
 * through the results, so calls from a test thread take effect between two such passes. Start
 * opens the descriptors before its thread exists, and Stop joins the thread before closing them.
 */
#include "KroTestBus.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace kro_test_bus {

namespace {
// Smallest complete message. The size field counts these bytes plus the data, but not the
// extension between them.
const size_t kHeader = 168;
// Limit for one message with its extension. Run drops a connection that announces more instead of
// buffering towards it.
const size_t kMaxMessage = 16 * 1024 * 1024;

// Returns a listening descriptor that the caller must close, or -1 with nothing left open. For
// port 0 the system picks the port, so the real number is read back with getsockname and stored in
// bound.
int ListenLoopback(uint16_t port, uint16_t* bound) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  int one = 1;
  // Allows a fixed port to be bound again while old connections on it are still in TIME_WAIT.
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof sa;
  if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || listen(fd, 64) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
    close(fd);
    return -1;
  }
  *bound = ntohs(sa.sin_port);
  return fd;
}

int ConnectLoopback(uint16_t port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
    close(fd);
    return -1;
  }
  // Sends small messages at once instead of holding them back to be merged with later ones.
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}
}  // namespace

// ------------------------------------------------------------------- bytes

uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
// Each byte is widened before its shift; as a plain int, a first byte of 0x80 or more would be
// shifted into the sign bit.
uint32_t Be32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
uint64_t Be64(const uint8_t* p) { return (uint64_t(Be32(p)) << 32) | Be32(p + 4); }
void PutBe16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v >> 8);
  p[1] = uint8_t(v);
}
// The shift runs 24, 16, 8, 0, so 0x00000218 is stored as 00 00 02 18.
void PutBe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (24 - 8 * i));
}

// The width bounds the search, so a field filled to its last byte needs no terminator.
std::string FieldText(const uint8_t* p, size_t width) {
  size_t n = 0;
  while (n < width && p[n]) ++n;
  return std::string(reinterpret_cast<const char*>(p), n);
}

// The three bits add up independently: 0x5000 holds 0x1000 and 0x4000 and gives 50 + 16 = 66
// bytes.
size_t ExtensionSize(uint32_t specifiers) {
  return (specifiers & 0x1000 ? 50 : 0) + (specifiers & 0x8000 ? 256 : 0) + (specifiers & 0x4000 ? 16 : 0);
}

// Checks the length only. Version and sizes are stored as found, and h stays untouched on failure.
bool DecodeHeader(const Bytes& m, Header* h) {
  if (m.size() < kHeader) return false;
  const uint8_t* p = m.data();
  h->version = Be16(p + 0);
  h->headerSize = Be16(p + 2);
  std::memcpy(h->sid.data(), p + 4, 16);
  h->rid = Be32(p + 20);
  h->msg = FieldText(p + 24, 64);
  h->app = FieldText(p + 88, 32);
  std::memcpy(h->answerTo.data(), p + 120, 16);
  std::memcpy(h->answerRoute.data(), p + 136, 16);
  h->size = Be32(p + 152);
  h->specifiers = Be32(p + 156);
  h->time = Be32(p + 160);
  h->check = Be32(p + 164);
  return true;
}

Bytes MessageData(const Bytes& m) {
  Header h;
  if (!DecodeHeader(m, &h) || h.size < kHeader) return Bytes();
  // With size 172 and bit 0x4000, the data starts at 168 + 16 = 184 and must end at 188. A message
  // of any other length yields empty data, the same result as a message that carries none.
  size_t start = kHeader + ExtensionSize(h.specifiers);
  size_t end = start + (h.size - kHeader);
  if (end != m.size()) return Bytes();
  return Bytes(m.begin() + long(start), m.end());
}

bool DecodeDeclaration(const Bytes& m, Declaration* d) {
  if (m.size() != 536 || !DecodeHeader(m, &d->header)) return false;
  const uint8_t* p = m.data();
  // This integer alone is little-endian, so it is put together by hand rather than with Be32.
  d->appType = int32_t(uint32_t(p[168]) | (uint32_t(p[169]) << 8) | (uint32_t(p[170]) << 16) | (uint32_t(p[171]) << 24));
  // The raw block is kept as well, because host stops at the first zero byte and hides what
  // follows.
  d->systemInfo.assign(p + 172, p + 428);
  d->host = FieldText(p + 172, 256);
  d->login = FieldText(p + 428, 50);
  d->appClass = FieldText(p + 478, 32);
  std::memcpy(d->sid.data(), p + 510, 16);
  d->zeroAt526 = Be16(p + 526);
  d->callbackPort = Be16(p + 528);
  d->tail.assign(p + 530, p + 536);
  return true;
}

bool DataReader::Int(int32_t* v) {
  uint32_t u;
  if (!Unsigned(&u)) return false;
  *v = int32_t(u);
  return true;
}
// On failure the position does not move, so the same bytes can still be read another way.
bool DataReader::Unsigned(uint32_t* v) {
  if (Left() < 4) return false;
  *v = Be32(_p + _at);
  _at += 4;
  return true;
}
bool DataReader::FloatBits(uint32_t* bits) { return Unsigned(bits); }
bool DataReader::DoubleBits(uint64_t* bits) {
  if (Left() < 8) return false;
  *bits = Be64(_p + _at);
  _at += 8;
  return true;
}
bool DataReader::String(std::string* s) {
  // The search stays inside the bytes left; text without a terminator fails and leaves the
  // position where it was.
  const void* end = std::memchr(_p + _at, 0, Left());
  if (!end) return false;
  size_t n = size_t(static_cast<const uint8_t*>(end) - (_p + _at));
  s->assign(reinterpret_cast<const char*>(_p + _at), n);
  _at += n + 1;
  return true;
}
bool DataReader::VariableDoubleBits(std::vector<uint64_t>* bits) {
  int32_t n;
  // Left() is taken after the count has been read. Dividing it avoids an overflow in n * 8: with
  // 20 bytes left, 20 / 8 = 2, so a count of 3 is refused. This check is also why the DoubleBits
  // calls below cannot fail.
  if (!Int(&n) || n < 0 || size_t(n) > Left() / 8) return false;
  bits->clear();
  for (int32_t i = 0; i < n; ++i) {
    uint64_t b;
    DoubleBits(&b);
    bits->push_back(b);
  }
  return true;
}
bool DataReader::VariableBytes(Bytes* bytes) {
  int32_t n;
  // The count stays consumed even when it turns out to be negative or larger than what is left.
  if (!Int(&n) || n < 0 || size_t(n) > Left()) return false;
  bytes->assign(_p + _at, _p + _at + n);
  _at += size_t(n);
  return true;
}

DataWriter& DataWriter::Int(int32_t v) { return Unsigned(uint32_t(v)); }
DataWriter& DataWriter::Unsigned(uint32_t v) {
  uint8_t b[4];
  PutBe32(b, v);
  _b.insert(_b.end(), b, b + 4);
  return *this;
}
DataWriter& DataWriter::Float(float v) {
  uint32_t u;
  // Copies the bit pattern; a cast would convert the value instead.
  std::memcpy(&u, &v, 4);
  return Unsigned(u);
}
DataWriter& DataWriter::Double(double v) {
  uint64_t u;
  std::memcpy(&u, &v, 8);
  // High half first, so the eight bytes are big-endian as a whole: 1.0 becomes 3F F0 followed by
  // six zero bytes.
  Unsigned(uint32_t(u >> 32));
  return Unsigned(uint32_t(u));
}
DataWriter& DataWriter::String(const std::string& s) {
  _b.insert(_b.end(), s.begin(), s.end());
  _b.push_back(0);
  return *this;
}
DataWriter& DataWriter::VariableDoubles(const std::vector<double>& v) {
  // The count goes ahead of the values, as VariableDoubleBits expects it.
  Int(int32_t(v.size()));
  for (double d : v) Double(d);
  return *this;
}
DataWriter& DataWriter::VariableBytes(const Bytes& v) {
  Int(int32_t(v.size()));
  _b.insert(_b.end(), v.begin(), v.end());
  return *this;
}

Bytes BuildMessage(const MessageSpec& s) {
  size_t ext = ExtensionSize(s.specifiers);
  // Everything starts as zero, so the extension, the check field and the padding of short names
  // need no further writes.
  Bytes m(kHeader + ext + s.data.size(), 0);
  uint8_t* p = m.data();
  PutBe16(p + 0, 1);
  PutBe16(p + 2, 168);
  std::memcpy(p + 4, s.sid.data(), 16);
  PutBe32(p + 20, s.rid);
  // A longer name is cut at the field width and then has no terminator, which FieldText accepts.
  std::memcpy(p + 24, s.msg.data(), std::min<size_t>(64, s.msg.size()));
  std::memcpy(p + 88, s.app.data(), std::min<size_t>(32, s.app.size()));
  std::memcpy(p + 120, s.answerTo.data(), 16);
  std::memcpy(p + 136, s.answerRoute.data(), 16);
  // The extension is left out: 4 data bytes with bit 0x4000 give a size of 172 in a message of 188
  // bytes.
  PutBe32(p + 152, uint32_t(kHeader + s.data.size()));
  PutBe32(p + 156, s.specifiers);
  PutBe32(p + 160, uint32_t(time(nullptr)));
  if (!s.data.empty()) std::memcpy(p + kHeader + ext, s.data.data(), s.data.size());
  return m;
}

// Opens a listener just to learn a free port, then closes it. Returns 0 when no listener could be
// opened.
uint16_t UnusedPort() {
  uint16_t port = 0;
  int fd = ListenLoopback(0, &port);
  if (fd >= 0) close(fd);
  return port;
}

uint16_t RefusingPort() {
  // Bound without SO_REUSEADDR and never listened on; the descriptor is kept
  // open until the process ends.
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return 0;
  sockaddr_in sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sin_family = AF_INET;
  sa.sin_port = 0;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof sa;
  if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
    close(fd);
    return 0;
  }
  return ntohs(sa.sin_port);
}

// ------------------------------------------------------------------ daemon

Daemon::Daemon() = default;
Daemon::~Daemon() { Stop(); }

bool Daemon::Start(uint16_t port) {
  // A running daemon keeps its port; the argument of a second call is ignored.
  if (_thread.joinable()) return true;
  _listen = ListenLoopback(port, &_port);
  if (_listen < 0) return false;
  if (pipe(_wake) != 0) {
    close(_listen);
    _listen = -1;
    return false;
  }
  _stop = false;
  // Started last, because Run uses the listener, the pipe and _stop from its first pass.
  _thread = std::thread([this] { Run(); });
  return true;
}

// Does nothing when the daemon is not running. Recorded messages and declarations are kept and can
// still be read afterwards.
void Daemon::Stop() {
  {
    std::lock_guard<std::mutex> g(_lock);
    if (!_thread.joinable()) return;
    // The lock must be released before the join below: Run needs it to see _stop, and would
    // otherwise never end.
    _stop = true;
  }
  char c = 1;
  // Wakes poll at once instead of letting its 200 ms timeout run out.
  ssize_t r = write(_wake[1], &c, 1);
  (void)r;
  _thread.join();
  std::lock_guard<std::mutex> g(_lock);
  for (auto& kv : _connections) CloseLocked(kv.second);
  _connections.clear();
  close(_listen);
  close(_wake[0]);
  close(_wake[1]);
  _listen = _wake[0] = _wake[1] = -1;
}

// The caller holds _lock and removes the map entry itself. Resetting to -1 makes a second call
// harmless.
void Daemon::CloseLocked(Connection& c) {
  if (c.fd >= 0) close(c.fd);
  if (c.answerFd >= 0) close(c.answerFd);
  c.fd = c.answerFd = -1;
}

// Loops because send may accept only part of the bytes. MSG_NOSIGNAL turns a closed peer into a
// false result instead of a SIGPIPE that would end the process.
bool Daemon::SendAll(int fd, const uint8_t* p, size_t n) {
  while (n > 0) {
    ssize_t k = send(fd, p, n, MSG_NOSIGNAL);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) return false;
    p += k;
    n -= size_t(k);
  }
  return true;
}

void Daemon::Run() {
  for (;;) {
    // Rebuilt on each pass, since connections come and go between polls.
    std::vector<pollfd> fds;
    {
      std::lock_guard<std::mutex> g(_lock);
      if (_stop) return;
      fds.push_back({_wake[0], POLLIN, 0});
      fds.push_back({_listen, POLLIN, 0});
      for (auto& kv : _connections) fds.push_back({kv.first, POLLIN, 0});
    }
    if (poll(fds.data(), fds.size(), 200) <= 0) continue;
    if (fds[0].revents) {
      char buf[16];
      ssize_t r = read(_wake[0], buf, sizeof buf);
      (void)r;
    }
    std::lock_guard<std::mutex> g(_lock);
    if (_stop) return;
    if (fds[1].revents & POLLIN) {
      int fd = accept4(_listen, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) {
        Connection c;
        c.fd = fd;
        c.number = _nextNumber++;
        _connections[fd] = c;
      }
    }
    // Slots 0 and 1 are the pipe and the listener. A connection accepted just above is not in fds
    // yet and is read on the next pass.
    for (size_t i = 2; i < fds.size(); ++i) {
      if (!fds[i].revents) continue;
      auto it = _connections.find(fds[i].fd);
      // CloseApp may have removed the connection while poll was waiting.
      if (it == _connections.end()) continue;
      Connection& c = it->second;
      uint8_t buf[65536];
      ssize_t n = recv(c.fd, buf, sizeof buf, 0);
      if (n <= 0) {
        CloseLocked(c);
        _connections.erase(it);
        continue;
      }
      // TCP keeps no message boundaries: one read can bring part of a message or several at once.
      c.in.insert(c.in.end(), buf, buf + n);
      // Whole messages, framed by their headers.
      bool bad = false;
      while (c.in.size() >= kHeader) {
        const uint8_t* p = c.in.data();
        uint32_t size = Be32(p + 152);
        if (Be16(p) != 1 || Be16(p + 2) != 168 || size < kHeader) {
          // Without a valid header the start of the next message cannot be found, so the whole
          // connection is given up. Messages already cut out before it have been handled.
          bad = true;
          break;
        }
        size_t total = size_t(size) + ExtensionSize(Be32(p + 156));
        if (total > kMaxMessage) {
          bad = true;
          break;
        }
        // The rest has not arrived yet; the bytes stay in the buffer for a later read.
        if (c.in.size() < total) break;
        Bytes message(c.in.begin(), c.in.begin() + long(total));
        c.in.erase(c.in.begin(), c.in.begin() + long(total));
        // Handle may open an answer connection but erases no entry, so c and it are still valid
        // afterwards.
        Handle(c, message);
      }
      if (bad) {
        CloseLocked(c);
        _connections.erase(it);
      }
    }
  }
}

// Runs with _lock held by Run, so it must not call the public methods that take the lock.
void Daemon::Handle(Connection& c, const Bytes& message) {
  Header h;
  DecodeHeader(message, &h);
  // Recorded before any check, so a test also sees messages that are then dropped.
  _received.push_back({c.number, !c.declared, message});
  if (h.msg == "AppToBusInitMsg") {
    Declaration d;
    if (DecodeDeclaration(message, &d)) {
      _declarations.push_back(d);
      c.declared = true;
      // Classes accumulate over several declarations, while the identifier and call-back port are
      // those of the latest one.
      c.apps.insert(d.appClass);
      c.sid = d.sid;
      c.callbackPort = d.callbackPort;
    }
    return;
  }
  // Before a declaration only a port request gets further than being recorded.
  if (!c.declared && !(h.app == "KROPyx_Backbone_Bus" && h.msg == "KROBBServiceMsg")) return;
  if (h.app == "KROPyx_Backbone_Bus" && h.msg == "KROBBServiceMsg") {
    Bytes data = MessageData(message);
    if (data.size() == 276 && Be16(data.data()) == 1) {
      std::string name = FieldText(data.data() + 8, 12);
      // Looks the name up with count first, so an unknown bus gets the default without being added
      // to the map.
      uint16_t port = Be32(data.data() + 4) == 0 && _busPorts.count(name) ? _busPorts[name] : _defaultReply;
      uint8_t reply[2];
      PutBe16(reply, port);
      SendAll(c.fd, reply, 2);
      ++_portRequests;
    }
    return;
  }
  if (h.specifiers & 0x80) {
    for (auto& kv : _connections) {
      Connection& to = kv.second;
      if (!to.declared || to.sid != h.answerTo || to.callbackPort == 0) continue;
      // Opened for the first answer and reused for later ones. If connecting fails, the bytes
      // queued in _beforeAnswer remain for the next answer.
      if (to.answerFd < 0) to.answerFd = ConnectLoopback(to.callbackPort);
      if (to.answerFd < 0) return;
      for (const Bytes& b : _beforeAnswer) SendAll(to.answerFd, b.data(), b.size());
      _beforeAnswer.clear();
      SendAll(to.answerFd, message.data(), message.size());
      return;
    }
    return;
  }
  // The sender is not excluded: it gets its own message back if it declared the destination class.
  for (auto& kv : _connections)
    if (kv.second.apps.count(h.app)) SendAll(kv.second.fd, message.data(), message.size());
}

std::vector<Received> Daemon::Messages() const {
  std::lock_guard<std::mutex> g(_lock);
  return _received;
}

std::vector<Declaration> Daemon::Declarations() const {
  std::lock_guard<std::mutex> g(_lock);
  return _declarations;
}

// The condition runs without _lock, so it may call Messages or PortRequests. It is tested before
// the deadline, so a timeout of 0 still gives it one try.
bool Daemon::WaitFor(const std::function<bool()>& condition, int timeoutMs) const {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

bool Daemon::WaitForDeclaration(const std::string& appClass, int timeoutMs) const {
  return WaitFor(
      [&] {
        for (const Declaration& d : Declarations())
          if (d.appClass == appClass) return true;
        return false;
      },
      timeoutMs);
}

void Daemon::SetBusPort(const std::string& busName, uint16_t port) {
  std::lock_guard<std::mutex> g(_lock);
  // Cut to 12 bytes because Handle reads the name from a field of that width; a longer key would
  // never match.
  _busPorts[busName.substr(0, 12)] = port;
}

void Daemon::SetDefaultBusReply(uint16_t port) {
  std::lock_guard<std::mutex> g(_lock);
  _defaultReply = port;
}

int Daemon::SendToApp(const std::string& appClass, const Bytes& bytes) {
  std::lock_guard<std::mutex> g(_lock);
  int n = 0;
  for (auto& kv : _connections)
    if (kv.second.apps.count(appClass) && SendAll(kv.second.fd, bytes.data(), bytes.size())) ++n;
  return n;
}

void Daemon::CloseApp(const std::string& appClass, const Bytes& lastBytes) {
  std::lock_guard<std::mutex> g(_lock);
  for (auto it = _connections.begin(); it != _connections.end();) {
    if (it->second.apps.count(appClass)) {
      if (!lastBytes.empty()) SendAll(it->second.fd, lastBytes.data(), lastBytes.size());
      CloseLocked(it->second);
      // erase returns the next entry, which keeps the loop going after a removal.
      it = _connections.erase(it);
    } else {
      ++it;
    }
  }
}

void Daemon::SendBeforeNextAnswer(const Bytes& bytes) {
  std::lock_guard<std::mutex> g(_lock);
  _beforeAnswer.push_back(bytes);
}

int Daemon::PortRequests() const {
  std::lock_guard<std::mutex> g(_lock);
  return _portRequests;
}

// ----------------------------------------------------------- start service

StartService::StartService() = default;
StartService::~StartService() { Stop(); }

bool StartService::Start(std::function<void()> onConnect) {
  if (_thread.joinable()) return true;
  _listen = ListenLoopback(0, &_port);
  if (_listen < 0) return false;
  // Stored before the thread starts, since the thread reads it without a lock.
  _onConnect = std::move(onConnect);
  _stop = false;
  _thread = std::thread([this] {
    while (!_stop) {
      pollfd p = {_listen, POLLIN, 0};
      // There is no wake pipe here; this timeout is what lets the loop notice _stop within about
      // 50 ms.
      if (poll(&p, 1, 50) <= 0) continue;
      int fd = accept4(_listen, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      ++_count;
      close(fd);
      // Runs on the service's own thread after the connection is closed. Stop waits for it to
      // return, so the action must not call Stop itself.
      if (_onConnect) _onConnect();
    }
  });
  return true;
}

void StartService::Stop() {
  if (!_thread.joinable()) return;
  _stop = true;
  _thread.join();
  close(_listen);
  _listen = -1;
}

}  // namespace kro_test_bus
