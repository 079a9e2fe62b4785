#ifndef KroTestBus_h
#define KroTestBus_h
// A bus daemon on the loopback interface for tests, its start service, and
// readers and writers of the bus bytes written from the message layout alone
// (they share no code with the client, so they are an independent check of
// what travels).
//
// Layout: a 168-byte header (all integers big-endian): version (2 bytes at
// 0), header size (2 at 2), sender identifier (16 at 4), request identifier
// (4 at 20), message class (64 at 24), destination application class (32 at
// 88), answer-to identifier (16 at 120), answer route (16 at 136), size (4 at
// 152: 168 + data), specifier bits (4 at 156), time (4 at 160), check (4 at
// 164). Between header and data lies an extension of 50 bytes for bit
// 0x1000, 256 for 0x8000 and 16 for 0x4000. The declaration is 536 bytes:
// header, application type (4 at 168, little-endian), system information
// (256 at 172), login (50 at 428), application class (32 at 478), sender
// identifier again (16 at 510), 2 zero bytes, call-back port (2 at 528), 6
// zero bytes.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace kro_test_bus {

typedef std::vector<uint8_t> Bytes;
typedef std::array<uint8_t, 16> Id;

uint16_t Be16(const uint8_t* p);
uint32_t Be32(const uint8_t* p);
uint64_t Be64(const uint8_t* p);
void PutBe16(uint8_t* p, uint16_t v);
void PutBe32(uint8_t* p, uint32_t v);
// Text of a fixed-width zero-padded field (up to the first zero byte).
std::string FieldText(const uint8_t* p, size_t width);
size_t ExtensionSize(uint32_t specifiers);

struct Header {
  uint16_t version = 0;
  uint16_t headerSize = 0;
  Id sid{};
  uint32_t rid = 0;
  std::string msg;
  std::string app;
  Id answerTo{};
  Id answerRoute{};
  uint32_t size = 0;
  uint32_t specifiers = 0;
  uint32_t time = 0;
  uint32_t check = 0;
};
// False when fewer than 168 bytes are given.
bool DecodeHeader(const Bytes& message, Header* header);
// The data of a message (after header and extension), empty when inconsistent.
Bytes MessageData(const Bytes& message);

struct Declaration {
  Header header;
  int32_t appType = 0;  // read little-endian
  std::string host;     // the text at the start of the system information
  Bytes systemInfo;     // the 256 bytes
  std::string login;
  std::string appClass;
  Id sid{};
  uint16_t zeroAt526 = 0xFFFF;
  uint16_t callbackPort = 0;
  Bytes tail;  // the 6 bytes at 530
};
// False unless the message is 536 bytes.
bool DecodeDeclaration(const Bytes& message, Declaration* declaration);

// Reads typed data, most significant byte first.
class DataReader {
 public:
  DataReader(const uint8_t* data, size_t size) : _p(data), _n(size) {}
  explicit DataReader(const Bytes& data) : _p(data.data()), _n(data.size()) {}
  bool Int(int32_t* v);
  bool Unsigned(uint32_t* v);
  bool FloatBits(uint32_t* bits);
  bool DoubleBits(uint64_t* bits);
  bool String(std::string* s);  // up to and past the terminator
  bool VariableDoubleBits(std::vector<uint64_t>* bits);
  bool VariableBytes(Bytes* bytes);
  size_t Left() const { return _n - _at; }

 private:
  const uint8_t* _p;
  size_t _n;
  size_t _at = 0;
};

// Writes typed data, most significant byte first.
class DataWriter {
 public:
  DataWriter& Int(int32_t v);
  DataWriter& Unsigned(uint32_t v);
  DataWriter& Float(float v);
  DataWriter& Double(double v);
  DataWriter& String(const std::string& s);
  DataWriter& VariableDoubles(const std::vector<double>& v);
  DataWriter& VariableBytes(const Bytes& v);
  const Bytes& Data() const { return _b; }

 private:
  Bytes _b;
};

// A whole message: header (version 1, size 168), an extension of the size
// the bits call for (zero bytes), then the data.
struct MessageSpec {
  std::string msg;
  std::string app;
  Bytes data;
  uint32_t specifiers = 0;
  uint32_t rid = 0;
  Id sid{};
  Id answerTo{};
  Id answerRoute{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
};
Bytes BuildMessage(const MessageSpec& message);

struct Received {
  int connection;  // number of the connection, from 1
  bool first;      // the first message of its connection
  Bytes bytes;
};

// The daemon. Every connection must open with a declaration; each
// declaration adds an application class to its connection. A message is
// forwarded unchanged to every connection that declared its destination
// application class; a service message of kind 1 is answered with the port
// set for its bus (2 bytes); an answer (bit 0x80) goes to the call-back port
// of the connection whose identifier is the answer-to identifier.
class Daemon {
 public:
  Daemon();
  ~Daemon();
  Daemon(const Daemon&) = delete;
  Daemon& operator=(const Daemon&) = delete;

  // Listens on 127.0.0.1 (port 0: any free port). False when it cannot.
  bool Start(uint16_t port = 0);
  void Stop();
  uint16_t Port() const { return _port; }

  std::vector<Received> Messages() const;
  std::vector<Declaration> Declarations() const;
  // Waits (polling) until the condition holds or the time passes.
  bool WaitFor(const std::function<bool()>& condition, int timeoutMs) const;
  bool WaitForDeclaration(const std::string& appClass, int timeoutMs) const;

  // Port replied for a bus name (12 bytes at most); others get defaultPort.
  void SetBusPort(const std::string& busName, uint16_t port);
  void SetDefaultBusReply(uint16_t port);
  // Sends raw bytes to every connection that declared appClass; the number of them.
  int SendToApp(const std::string& appClass, const Bytes& bytes);
  // Closes the connections that declared appClass (after sending bytes, if any).
  void CloseApp(const std::string& appClass, const Bytes& lastBytes = Bytes());
  // Bytes sent on the answer connection before the next answer forwarded.
  void SendBeforeNextAnswer(const Bytes& bytes);
  // Number of port requests answered.
  int PortRequests() const;

 private:
  struct Connection {
    int fd = -1;
    int number = 0;
    Bytes in;
    bool declared = false;
    std::set<std::string> apps;
    Id sid{};
    uint16_t callbackPort = 0;
    int answerFd = -1;
  };
  void Run();
  void Handle(Connection& c, const Bytes& message);
  void CloseLocked(Connection& c);
  static bool SendAll(int fd, const uint8_t* p, size_t n);

  mutable std::mutex _lock;
  std::thread _thread;
  int _listen = -1;
  int _wake[2] = {-1, -1};
  uint16_t _port = 0;
  bool _stop = false;
  int _nextNumber = 1;
  std::map<int, Connection> _connections;  // by descriptor
  std::vector<Received> _received;
  std::vector<Declaration> _declarations;
  std::map<std::string, uint16_t> _busPorts;
  uint16_t _defaultReply = 0;
  std::vector<Bytes> _beforeAnswer;
  int _portRequests = 0;
};

// The service that starts the daemon: each connection to it is counted,
// closed, and runs the action given.
class StartService {
 public:
  StartService();
  ~StartService();
  bool Start(std::function<void()> onConnect);
  void Stop();
  uint16_t Port() const { return _port; }
  int Connections() const { return _count.load(); }

 private:
  std::thread _thread;
  int _listen = -1;
  uint16_t _port = 0;
  std::atomic<int> _count{0};
  std::atomic<bool> _stop{false};
  std::function<void()> _onConnect;
};

// A free loopback port at the time of the call (nothing listens on it). Another
// process may take it afterwards: for a port that must stay silent, use
// RefusingPort.
uint16_t UnusedPort();

// A loopback port held by this process until it exits, bound and never
// listened on: every connection to it is refused, and no other process (a
// test running beside this one) can listen on it or connect from it.
uint16_t RefusingPort();

}  // namespace kro_test_bus

#endif
