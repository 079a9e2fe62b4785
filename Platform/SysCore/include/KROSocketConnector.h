#ifndef KROSocketConnector_h
#define KROSocketConnector_h
#include "KROSockets.h"
#include "KROSysCoreExport.h"

// A listening endpoint on the local host. It binds 127.0.0.1 only and hands
// out connections from loopback peers only.
class KRO_SYSCORE_EXPORT KROSocketConnector {
 public:
  // port: 0 lets the system choose at Declare; backlog: pending connections.
  explicit KROSocketConnector(unsigned short port = 0, int backlog = 10);
  ~KROSocketConnector();
  KROSocketConnector(const KROSocketConnector&) = delete;
  KROSocketConnector& operator=(const KROSocketConnector&) = delete;

  // Finds the port of a named service (protocol "tcp" by default) and makes
  // it this connector's port; nothing listens yet. 0 and the port when the
  // service is defined, non-zero otherwise.
  int DeclareAs(const char* service, unsigned short* port, int flags, const char* protocol);
  // Starts listening on 127.0.0.1 at the connector's port. 0 on success.
  int Declare();
  // The port listened on (after Declare) or found by DeclareAs; 0 otherwise.
  unsigned short GetPort() const { return _port; }
  // Waits for a loopback peer (at most timeoutMs milliseconds, -1: no
  // limit) and gives its connection, which the caller deletes. 0 on success.
  int Accept(KROSockets** socket, int timeoutMs = -1);
  int GetHandler() const { return _fd; }
  // Stops listening. 0.
  int Close();

 private:
  int _fd;
  unsigned short _port;
  int _backlog;
};

#endif
