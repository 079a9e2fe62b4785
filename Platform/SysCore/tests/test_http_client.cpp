// The HTTP client against a loopback server: allow-list, percent-encoding,
// statuses, bounds and time-outs.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "KROHttpClient.h"
#include "KroTestHttp.h"

namespace {

// The list is shared by the whole process, so it is tied to a scope: the destructor withdraws it
// even when an assertion leaves the test early, and the next test starts without it.
struct AllowList {
  explicit AllowList(const char* list) { KROHttpClient::SetAllowedHosts(list); }
  ~AllowList() { KROHttpClient::SetAllowedHosts(nullptr); }
};

std::string Text(const std::vector<unsigned char>& v) { return std::string(v.begin(), v.end()); }

TEST(HttpClient, OnlyAllowListedHostsAreContacted) {
  kro_test_http::Server server;
  {
    AllowList allow("LocalHost");
    KROHttpClient client;
    // The name is judged as given, not by what it resolves to: the loopback address is refused
    // although localhost is listed. Whole names must match, so neither a trailing dot nor a longer
    // name ending in localhost passes.
    for (const char* host : {"127.0.0.1", "127.0.0.2", "", "localhost.", "evil.localhost"})
      EXPECT_EQ(client.Connect(host, server.Port()), KROHttpClient::HostRefused) << host;
    EXPECT_EQ(server.Connections(), 0) << "refused before any connection";
    EXPECT_EQ(client.Connect("localhost", server.Port()), 0) << "names compare without case";
    std::vector<unsigned char> body;
    // A status that is not a success comes back as the result itself, while a successful request
    // returns 0.
    EXPECT_EQ(client.Get("/x", 1, &body), 404);
    EXPECT_EQ(server.Connections(), 1);
    EXPECT_EQ(client.Get("/x", 1, &body), KROHttpClient::NotConnected) << "one request per connection";
  }
  // Without a list set by the program, the environment's list holds; with
  // neither, nothing is allowed.
  unsetenv("KROPLT_HTTP_ALLOWED_HOSTS");
  KROHttpClient client;
  EXPECT_EQ(client.Connect("127.0.0.1", server.Port()), KROHttpClient::HostRefused);
  setenv("KROPLT_HTTP_ALLOWED_HOSTS", "example.invalid, 127.0.0.1", 1);
  // The same client was refused a moment ago, so the environment is consulted at each Connect and
  // not once at construction. The blank after the comma is not part of the host name.
  EXPECT_EQ(client.Connect("127.0.0.1", server.Port()), 0);
  unsetenv("KROPLT_HTTP_ALLOWED_HOSTS");
}

TEST(HttpClient, PathsArePercentEncoded) {
  // The second row splits its literal because a hex escape swallows every hex digit after it, and
  // the letters B and C would be taken in. The third row gains a leading slash, and in the fourth
  // the line break is encoded, so it cannot end the request line.
  struct Case {
    const char* path;
    const char* encoded;
  } cases[] = {{"/models/A B.dat", "/models/A%20B.dat"},
               {"/m/A\xB1" "B\xB4" "C.dat", "/m/A%B1B%B4C.dat"},
               {"rel/x?y#z%", "/rel/x%3Fy%23z%25"},
               {"/a\r\nHost: evil", "/a%0D%0AHost%3A%20evil"},
               {"/~-._ok", "/~-._ok"}};
  for (const Case& c : cases) EXPECT_EQ(KROHttpClient::EncodePath(c.path), c.encoded) << c.path;

  kro_test_http::Server server;
  // The length is given because the body contains a null byte: 6 + 1 + 5 = 12, where a plain
  // literal would stop after 6. The path is registered in its encoded form, as the server sees it.
  server.Serve("/models/A%20B.dat", 200, std::string("member\0bytes", 12));
  AllowList allow("127.0.0.1");
  KROHttpClient client;
  ASSERT_EQ(client.Connect("127.0.0.1", server.Port()), 0);
  std::vector<unsigned char> body;
  EXPECT_EQ(client.Get("/models/A B.dat", 1, &body), 0);
  EXPECT_EQ(Text(body), std::string("member\0bytes", 12));
  ASSERT_FALSE(server.Requests().empty());
  EXPECT_EQ(server.Requests().back(), "/models/A%20B.dat");
}

TEST(HttpClient, StatusesBoundsAndMalformedResponses) {
  kro_test_http::Server server;
  server.Serve("/ok", 200, std::string(5000, 'z'));
  server.Serve("/gone", 410, "");
  server.ServeRaw("/nolength", "HTTP/1.0 200 OK\r\n\r\nbody until close");
  // Ten bytes are announced and three arrive, so the early close counts as a failed transfer and
  // the partial body is dropped.
  server.ServeRaw("/short", "HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\nabc");
  server.ServeRaw("/garbage", "SMTP ready\r\n\r\n");
  server.ServeRaw("/chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n");
  server.ServeRaw("/bighead", "HTTP/1.0 200 OK\r\nX: " + std::string(20000, 'h') + "\r\n\r\n");
  AllowList allow("127.0.0.1");
  struct Case {
    const char* path;
    // Zero does not forbid a body: the first row passes 0 and receives all 5000 bytes. A limit of
    // 4999 is one byte short and fails.
    int64_t maxBody;
    int expected;
    size_t bodySize;
  } cases[] = {{"/ok", 0, 0, 5000},
               {"/ok", 4999, KROHttpClient::BodyTooLarge, 0},
               {"/gone", 0, 410, 0},
               {"/missing", 0, 404, 0},
               {"/nolength", 0, 0, 16},
               {"/short", 0, KROHttpClient::TransferFailed, 0},
               {"/garbage", 0, KROHttpClient::BadResponse, 0},
               {"/chunked", 0, KROHttpClient::BadResponse, 0},
               {"/bighead", 0, KROHttpClient::HeaderTooLarge, 0}};
  for (const Case& c : cases) {
    KROHttpClient client;
    client.SetLimits(0, c.maxBody, 0);
    ASSERT_EQ(client.Connect("127.0.0.1", server.Port()), 0);
    // Filled beforehand so that the expected size of 0 proves a failed Get empties the caller's
    // buffer.
    std::vector<unsigned char> body(3, 'x');
    EXPECT_EQ(client.Get(c.path, 1, &body), c.expected) << c.path;
    EXPECT_EQ(body.size(), c.bodySize) << c.path;
  }
}

TEST(HttpClient, SilentPeersTimeOutAndClosedPortsFail) {
  // A listener that never accepts: the connection completes in the backlog
  // but no answer ever comes.
  const int silent = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr;
  std::memset(&addr, 0, sizeof addr);
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(listen(silent, 4), 0);
  // The address was bound with port 0, which lets the system choose a free port; the number chosen
  // has to be read back.
  ASSERT_EQ(getsockname(silent, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  const int port = ntohs(addr.sin_port);
  AllowList allow("127.0.0.1");
  KROHttpClient client;
  client.SetLimits(0, 0, 200);
  ASSERT_EQ(client.Connect("127.0.0.1", port), 0);
  std::vector<unsigned char> body;
  EXPECT_EQ(client.Get("/x", 1, &body), KROHttpClient::TimedOut);
  close(silent);
  // With the listener closed nothing answers on that port, so the failure now comes from Connect
  // and not from Get.
  EXPECT_EQ(client.Connect("127.0.0.1", port), KROHttpClient::ConnectFailed);
  EXPECT_EQ(client.Connect("127.0.0.1", 0), KROHttpClient::ConnectFailed);
}

}  // namespace
