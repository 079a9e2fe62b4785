// Stream sockets, the listening connector, service lookup and byte order.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "KROByteOrder.h"
#include "KROServices.h"
#include "KROSocketConnector.h"
#include "KROSockets.h"
#include "KROTestTempDir.h"

namespace {

// A header as the bus lays it out: version 1, header size 168, total size
// without extension, specifier bits.
std::vector<unsigned char> Message(uint32_t dataLength, uint32_t specifiers = 0, unsigned char fill = 0x5A) {
  // The buffer grows by the extension that the specifier bits call for, but the size field leaves
  // it out. Message(5000 - 168 - 50, 0x1000) thus allocates 168 + 50 + 4782 = 5000 bytes and
  // announces 4950.
  uint32_t ext = KROSocketExtensionSize(specifiers);
  std::vector<unsigned char> m(168 + ext + dataLength, fill);
  std::memset(m.data(), 0, 168);
  m[0] = 0;
  m[1] = 1;
  m[2] = 0;
  m[3] = 168;
  uint32_t sz = 168 + dataLength;
  // Written out by shifts, most significant byte first, so the frame does not lean on the
  // KROPutBE32 helper that other tests here check.
  m[152] = static_cast<unsigned char>(sz >> 24);
  m[153] = static_cast<unsigned char>(sz >> 16);
  m[154] = static_cast<unsigned char>(sz >> 8);
  m[155] = static_cast<unsigned char>(sz);
  m[156] = static_cast<unsigned char>(specifiers >> 24);
  m[157] = static_cast<unsigned char>(specifiers >> 16);
  m[158] = static_cast<unsigned char>(specifiers >> 8);
  m[159] = static_cast<unsigned char>(specifiers);
  return m;
}

// A connected pair on the loopback: the client socket and the accepted one.
struct Pair {
  // Members are destroyed in reverse order after the destructor body: the accepted socket goes
  // first, then the client, then the listener.
  KROSocketConnector listener;
  KROSockets client;
  KROSockets* server = nullptr;
  Pair() {
    // EXPECT is used because gtest's ASSERT macros cannot return from a constructor. The order
    // matters: the port is read once the listener is declared, and one thread is enough because
    // the system completes a loopback connection before it is accepted.
    EXPECT_EQ(listener.Declare(), 0);
    EXPECT_EQ(client.Connect(listener.GetPort(), nullptr), 0);
    EXPECT_EQ(listener.Accept(&server, 2000), 0);
  }
  // The pair owns the socket that Accept handed out. If Accept failed, server is still null and
  // the delete does nothing.
  ~Pair() { delete server; }
};

// Each put is checked by the position of its bytes as well as by reading it back, since a round
// trip alone would also pass if both directions used the same wrong order.
TEST(ByteOrder, NetworkOrderIsMostSignificantByteFirst) {
  unsigned char b[8];
  KROPutBE32(b, 0x01020304u);
  EXPECT_EQ(std::vector<unsigned char>(b, b + 4), (std::vector<unsigned char>{1, 2, 3, 4}));
  EXPECT_EQ(KROGetBE32(b), 0x01020304u);
  KROPutBE16(b, 0xA1B2);
  EXPECT_EQ(b[0], 0xA1);
  EXPECT_EQ(b[1], 0xB2);
  KROPutBE64(b, 0x0102030405060708ull);
  EXPECT_EQ(b[0], 1);
  EXPECT_EQ(b[7], 8);
  EXPECT_EQ(KROGetBE64(b), 0x0102030405060708ull);
  // The little-endian pair is the mirror image: 0x01020304 puts 4 in the first byte.
  KROPutLE32(b, 0x01020304u);
  EXPECT_EQ(b[0], 4);
  EXPECT_EQ(KROGetLE32(b), 0x01020304u);
  // Agrees with the C library's conversions.
  EXPECT_EQ(KROHtonl(0x11223344u), htonl(0x11223344u));
  EXPECT_EQ(KROHtons(0x1122), htons(0x1122));
  EXPECT_EQ(KRONtohl(htonl(77u)), 77u);
}

TEST(Framing, HeaderAnnouncesTheWholeLength) {
  struct Case {
    uint16_t version, hsz;
    uint32_t sz, bits;
    int rc;
    uint32_t total;
  } cases[] = {
      {1, 168, 168, 0, 0, 168},                      // no data
      {1, 168, 200, 0, 0, 200},
      {1, 168, 168, 0x1000, 0, 218},                 // destination user
      {1, 168, 168, 0x1000 | 0x8000, 0, 168 + 306},  // user and host
      {1, 168, 170, 0x1000 | 0x8000 | 0x4000 | 0x08 | 0x80, 0, 170 + 322},
      {2, 168, 168, 0, KRO_SOCKET_BAD_FRAME, 0},  // version
      {1, 160, 168, 0, KRO_SOCKET_BAD_FRAME, 0},  // header size
      {1, 168, 167, 0, KRO_SOCKET_BAD_FRAME, 0},  // total below the header
      {1, 168, 0, 0, KRO_SOCKET_BAD_FRAME, 0},
      {1, 168, KRO_SOCKET_MAX_MESSAGE + 1u, 0, KRO_SOCKET_BAD_FRAME, 0},
      {1, 168, 0xFFFFFFFFu, 0xFFFFFFFFu, KRO_SOCKET_BAD_FRAME, 0},
  };
  // The whole length is sz plus the extension: 0x1000 adds 50, 0x8000 a further 256, so both give
  // 168 + 306 = 474. The last row would wrap around in 32 bits if the extension were simply added
  // to 0xFFFFFFFF, and it has to be refused instead.
  for (const Case& c : cases) {
    unsigned char h[168] = {0};
    KROPutBE16(h, c.version);
    KROPutBE16(h + 2, c.hsz);
    KROPutBE32(h + 152, c.sz);
    KROPutBE32(h + 156, c.bits);
    // Starts at 1, so the refused rows show that the function itself writes 0 to the result.
    uint32_t total = 1;
    EXPECT_EQ(KROSocketFrameLength(h, 168, &total), c.rc) << c.sz;
    EXPECT_EQ(total, c.total);
  }
  unsigned char h[168] = {0};
  uint32_t total = 0;
  EXPECT_EQ(KROSocketFrameLength(h, 100, &total), KRO_SOCKET_BAD_FRAME);  // too few bytes to judge
}

// Three messages of 178, 5000 and 168 bytes go out in one Send, so the receiver has to find the
// boundaries from the headers and not from how the bytes arrive.
TEST(Sockets, MessagesKeepTheirBoundariesAndLongOnesWaitForALargerBuffer) {
  Pair p;
  std::vector<unsigned char> a = Message(10, 0, 0x11), b = Message(5000 - 168 - 50, 0x1000, 0x22), c = Message(0);
  std::vector<unsigned char> all(a);
  all.insert(all.end(), b.begin(), b.end());
  all.insert(all.end(), c.begin(), c.end());
  ASSERT_EQ(p.client.Send(all.data(), static_cast<int>(all.size())), 0);

  std::vector<unsigned char> buf(4096);
  int len = 0;
  ASSERT_EQ(p.server->Wait(2000), 0);
  ASSERT_EQ(p.server->Receive(buf.data(), 4096, &len), 0);
  EXPECT_EQ(len, static_cast<int>(a.size()));
  EXPECT_TRUE(std::equal(a.begin(), a.end(), buf.begin()));
  // The 5000-byte message: first told its length, then read whole.
  EXPECT_EQ(p.server->Receive(buf.data(), 4096, &len), KRO_SOCKET_TOO_LONG);
  EXPECT_EQ(len, 5000);
  EXPECT_EQ(p.server->Wait(0), 0);  // still waiting to be read
  // Being refused twice, the second time with a buffer smaller than the header, must not consume
  // anything: the read into the 5000-byte buffer below still gets the message from its first byte.
  EXPECT_EQ(p.server->Receive(buf.data(), 100, &len), KRO_SOCKET_TOO_LONG);
  std::vector<unsigned char> big(5000);
  ASSERT_EQ(p.server->Receive(big.data(), 5000, &len), 0);
  EXPECT_EQ(big, b);
  ASSERT_EQ(p.server->Receive(buf.data(), 4096, &len), 0);
  // A message without data is just its header, so 168 is the shortest length Receive delivers
  // here.
  EXPECT_EQ(len, 168);
  // Nothing more: the wait times out.
  EXPECT_EQ(p.server->Wait(20), KRO_SOCKET_TIMEOUT);
}

// Each case sends one faulty byte sequence over a fresh pair, because the first error ends the
// connection for good.
TEST(Sockets, BadInputClosesTheConnectionWithAnError) {
  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
    bool closeAfter;
    int rc;
  };
  std::vector<unsigned char> wrongVersion = Message(4);
  // Byte 1 is the low byte of the big-endian version field.
  wrongVersion[1] = 2;
  std::vector<unsigned char> shortTotal = Message(4);
  KROPutBE32(shortTotal.data() + 152, 100);
  std::vector<unsigned char> huge = Message(0);
  KROPutBE32(huge.data() + 152, 0x7FFFFFFF);
  std::vector<unsigned char> truncatedHeader = Message(0);
  truncatedHeader.resize(60);
  std::vector<unsigned char> pastTheBytes = Message(0);
  // The header announces 568 bytes but only 268 are sent. The same bytes serve two cases: with the
  // peer gone the read ends as closed, with the peer still there it ends when the message timeout
  // runs out.
  KROPutBE32(pastTheBytes.data() + 152, 168 + 400);
  pastTheBytes.resize(168 + 100, 1);
  std::vector<Case> cases = {
      {"version", wrongVersion, false, KRO_SOCKET_BAD_FRAME},
      {"sz below 168", shortTotal, false, KRO_SOCKET_BAD_FRAME},
      {"size beyond the cap", huge, false, KRO_SOCKET_BAD_FRAME},
      {"truncated header", truncatedHeader, true, KRO_SOCKET_CLOSED},
      {"closed mid-message", pastTheBytes, true, KRO_SOCKET_CLOSED},
      {"stalled mid-message", pastTheBytes, false, KRO_SOCKET_TIMEOUT},
  };
  for (const Case& c : cases) {
    Pair p;
    // Limits the wait for the rest of a started message to 100 ms, which is what ends the stalled
    // case.
    p.server->SetMessageTimeout(100);
    ASSERT_EQ(p.client.Send(c.bytes.data(), static_cast<int>(c.bytes.size())), 0) << c.what;
    if (c.closeAfter) p.client.Close();
    std::vector<unsigned char> buf(8192);
    // Preset to -1 so that the check for 0 proves Receive resets the length on failure.
    int len = -1;
    EXPECT_EQ(p.server->Receive(buf.data(), 8192, &len), c.rc) << c.what;
    EXPECT_EQ(len, 0) << c.what;
    // The connection is over: no more waiting, no more reading.
    EXPECT_EQ(p.server->Wait(10), KRO_SOCKET_NOT_WAITABLE) << c.what;
    EXPECT_EQ(p.server->Receive(buf.data(), 8192, &len), KRO_SOCKET_CLOSED) << c.what;
    EXPECT_GE(p.server->GetHandler(), 0) << c.what;  // the handle stays until Close
    if (!c.closeAfter) {
      // The peer sees the connection closed.
      char x;
      // recv gives 0 only for an orderly end of the stream; a reset connection would give -1.
      // Cases where the client closed itself are skipped, as it has no descriptor left to read
      // from.
      EXPECT_EQ(::recv(p.client.GetHandler(), &x, 1, 0), 0) << c.what;
    }
  }
}

// A connection that has ended answers CLOSED, while a socket that was never connected answers
// NOT_CONNECTED. Neither can be waited on, and Wait must say so at once even when given a negative
// timeout.
TEST(Sockets, PeerClosingIsReportedOnceThenTheSocketCannotBeWaitedOn) {
  Pair p;
  p.client.Close();
  ASSERT_EQ(p.server->Wait(2000), 0);  // readable: the end of the stream
  unsigned char buf[200];
  int len = 0;
  EXPECT_EQ(p.server->Receive(buf, 200, &len), KRO_SOCKET_CLOSED);
  EXPECT_EQ(p.server->Wait(-1), KRO_SOCKET_NOT_WAITABLE);
  KROSockets none;
  EXPECT_EQ(none.GetHandler(), -1);
  EXPECT_EQ(none.Wait(-1), KRO_SOCKET_NOT_WAITABLE);
  EXPECT_EQ(none.Send(buf, 1), KRO_SOCKET_NOT_CONNECTED);
  EXPECT_EQ(none.Receive(buf, 200, &len), KRO_SOCKET_NOT_CONNECTED);
}

// ReceiveRaw takes the asked number of bytes without looking for a header, so a two-byte reply
// passes where Receive would want a full frame. A timeout leaves the connection open: the close is
// reported only after the server really closes.
TEST(Sockets, RawRepliesAreReadByteForByte) {
  Pair p;
  unsigned char reply[2] = {0x1A, 0x0A};
  ASSERT_EQ(p.server->Send(reply, 2), 0);
  unsigned char got[2] = {0, 0};
  ASSERT_EQ(p.client.ReceiveRaw(got, 2, 2000), 0);
  EXPECT_EQ(KROGetBE16(got), 0x1A0A);
  EXPECT_EQ(p.client.ReceiveRaw(got, 2, 20), KRO_SOCKET_TIMEOUT);
  p.server->Close();
  EXPECT_EQ(p.client.ReceiveRaw(got, 2, 2000), KRO_SOCKET_CLOSED);
}

TEST(Sockets, OnlyTheLocalHostIsConnected) {
  KROSocketConnector listener;
  ASSERT_EQ(listener.Declare(), 0);
  char host[256] = {0};
  // The array is zeroed and one byte is held back, so the name is terminated even if gethostname
  // cuts it.
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
  // The casts give the list one element type, const char*; a bare nullptr or the char array would
  // stop its type from being deduced.
  for (const char* ok : {static_cast<const char*>(nullptr), "", "localhost", "127.0.0.1", static_cast<const char*>(host)}) {
    KROSockets s;
    EXPECT_EQ(s.Connect(listener.GetPort(), ok), 0) << (ok ? ok : "(none)");
    KROSockets* in = nullptr;
    EXPECT_EQ(listener.Accept(&in, 2000), 0);
    delete in;
  }
  for (const char* bad : {"10.1.2.3", "192.0.2.1", "8.8.8.8"}) {
    KROSockets s;
    EXPECT_EQ(s.Connect(listener.GetPort(), bad), KRO_SOCKET_NOT_LOOPBACK) << bad;
    // The address is turned down without leaving a descriptor behind.
    EXPECT_EQ(s.GetHandler(), -1);
  }
  // The listener is bound to the loopback address.
  sockaddr_in sa;
  socklen_t len = sizeof sa;
  ASSERT_EQ(getsockname(listener.GetHandler(), reinterpret_cast<sockaddr*>(&sa), &len), 0);
  EXPECT_EQ(ntohl(sa.sin_addr.s_addr), INADDR_LOOPBACK);
  EXPECT_EQ(ntohs(sa.sin_port), listener.GetPort());
  // Nobody connects: the accept times out.
  KROSockets* none = nullptr;
  EXPECT_EQ(listener.Accept(&none, 20), KRO_SOCKET_TIMEOUT);
  EXPECT_EQ(none, nullptr);
  // A refused connection can be tried again on the same socket.
  unsigned short port = listener.GetPort();
  listener.Close();
  KROSockets s;
  EXPECT_NE(s.Connect(port, nullptr), 0);
  KROSocketConnector again(port, 10);
  ASSERT_EQ(again.Declare(), 0);
  // Succeeds without an Accept, as the listener's queue completes the connection.
  EXPECT_EQ(s.Connect(port, nullptr), 0);
}

TEST(Services, PortsComeFromTheServicesFileWhenOneIsNamed) {
  kro_test_support::KROTestTempDir dir("kro-services");
  ASSERT_FALSE(dir.path().empty());
  std::string path = dir.File("services");
  {
    // The inner block closes the stream, which flushes the file before the first lookup reads it.
    std::ofstream f(path);
    f << "# test services\n"
      << "novrapyxbb   7001/tcp   busalias   # the default bus\n"
      << "novrapyxrun\t7002/tcp\n"
      << "udponly 7003/udp\n"
      << "badport 99999/tcp\n"
      << "zeroport 0/tcp\n"
      << std::string(3000, 'x') << " 7004/tcp\n"
      << "tail 7005/tcp";  // no final newline
  }
  const char* old = std::getenv("KROPLT_SERVICES_FILE");
  // The value is copied because setenv may invalidate the pointer that getenv returned.
  std::string saved = old ? old : "";
  setenv("KROPLT_SERVICES_FILE", path.c_str(), 1);
  struct Case {
    const char* name;
    const char* proto;
    int found;
    unsigned short port;
  } cases[] = {{"novrapyxbb", "tcp", 1, 7001}, {"busalias", "tcp", 1, 7001}, {"novrapyxrun", "tcp", 1, 7002},
               {"udponly", "tcp", 0, 0},       {"udponly", "udp", 1, 7003},  {"badport", "tcp", 0, 0},
               {"zeroport", "tcp", 0, 0},      {"tail", "tcp", 1, 7005},     {"absent", "tcp", 0, 0},
               {"", "tcp", 0, 0}};
  // The long line must not disturb the entry after it, and tail is found without a final newline.
  // Port 99999 counts as absent; cut to 16 bits it would have passed as 34463.
  for (const Case& c : cases) {
    // Starts at 1 to show that a failed lookup writes 0.
    unsigned short port = 1;
    int rc = KROGetServicePort(c.name, c.proto, &port);
    EXPECT_EQ(rc == 0, c.found != 0) << c.name;
    EXPECT_EQ(port, c.port) << c.name;
  }
  KROSocketConnector conn(0, 10);
  unsigned short port = 0;
  EXPECT_EQ(conn.DeclareAs("novrapyxrun", &port, 0, "tcp"), 0);
  EXPECT_EQ(port, 7002);
  EXPECT_EQ(conn.GetPort(), 7002);
  EXPECT_NE(conn.DeclareAs("absent", &port, 0, "tcp"), 0);
  KROSockets s;
  EXPECT_EQ(s.ConnectService("absent", nullptr, "tcp"), KRO_SOCKET_NO_SERVICE);
  // A service that names a live listener is connected.
  KROSocketConnector live;
  ASSERT_EQ(live.Declare(), 0);
  {
    // Opening the stream truncates the file, so the old entries are gone. The lookup below has to
    // read the new contents, which name the port the live listener was given.
    std::ofstream f(path);
    f << "live " << live.GetPort() << "/tcp\n";
  }
  EXPECT_EQ(s.ConnectService("live", "localhost", "tcp"), 0);
  if (old) setenv("KROPLT_SERVICES_FILE", saved.c_str(), 1);
  else unsetenv("KROPLT_SERVICES_FILE");
}

}  // namespace
