#ifndef KROHttpClient_h
#define KROHttpClient_h
#include <cstdint>
#include <string>
#include <vector>

#include "KROSysCoreExport.h"

// A plain HTTP/1.0 client for one GET per connection.
//
// Hosts: only the hosts of a configured allow-list are ever contacted. The
// list comes from KROHttpClient::SetAllowedHosts, or else from the
// environment variable KROPLT_HTTP_ALLOWED_HOSTS (names or numeric addresses
// separated by commas or blanks, compared without regard to case); with no
// list, no host is allowed. A host outside the list is refused before any
// name lookup or connection.
//
// Bounds: the response header is limited to 16 KB and the body to 64 MB by
// default; connecting and the whole transfer are each limited in time
// (15 s by default). The transfer carries no integrity check of its own.
class KRO_SYSCORE_EXPORT KROHttpClient {
 public:
  // Codes of failures that are not HTTP statuses (all above 0, none a status).
  enum {
    HostRefused = 1001,     // host not in the allow-list, or empty
    ResolveFailed = 1002,   // the name has no address
    ConnectFailed = 1003,   // no address accepted the connection in time
    NotConnected = 1004,    // Get without a successful Connect
    TransferFailed = 1005,  // sending or receiving failed, or the peer closed early
    TimedOut = 1006,        // the transfer took longer than the time-out
    HeaderTooLarge = 1007,  // the response header passed its bound
    BodyTooLarge = 1008,    // the body passed its bound
    BadResponse = 1009      // the response is not a well-formed HTTP/1.x response
  };

  KROHttpClient();
  ~KROHttpClient();  // closes a connection still open
  KROHttpClient(const KROHttpClient&) = delete;
  KROHttpClient& operator=(const KROHttpClient&) = delete;

  // Connects to host (a name or numeric address) on port (1..65535); 0 when
  // connected, else one of the codes above. A connection already open is
  // closed first.
  int Connect(const char* host, int port);

  // Sends "GET path HTTP/1.0" and reads the response, then closes the
  // connection. path is percent-encoded here: every byte other than letters,
  // digits, '-', '.', '_', '~' and '/' becomes "%XX"; a '/' is put in front
  // when path does not begin with one. binary is accepted for compatibility
  // (the body is always returned as received). Answers 0 with the body for
  // status 200, else the HTTP status (404, ...) or one of the codes above,
  // with body emptied.
  int Get(const char* path, int binary, std::vector<unsigned char>* body);

  // Bounds of this client (values of 0 or less keep the current one).
  void SetLimits(int64_t maxHeaderBytes, int64_t maxBodyBytes, int timeoutMs);

  // The allow-list of the process (replaces the environment's); a null list
  // goes back to the environment's.
  static void SetAllowedHosts(const char* list);
  // 1 when host may be contacted.
  static int IsHostAllowed(const char* host);
  // The encoded form of a path, as Get sends it.
  static std::string EncodePath(const char* path);

 private:
  int _socket;
  std::string _host;
  int _port;
  int64_t _maxHeader;
  int64_t _maxBody;
  int _timeoutMs;
};

#endif
