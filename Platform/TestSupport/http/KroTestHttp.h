#ifndef KroTestHttp_h
#define KroTestHttp_h
// An HTTP/1.0 server on 127.0.0.1 for tests: it answers GET requests from a
// table of request targets (as they arrive, percent-encoded) and 404 for
// anything else, one request per connection, and records what it received.
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kro_test_http {

class Server {
 public:
  Server();  // listens on a free port of 127.0.0.1
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  int Port() const { return _port; }
  // Answers target with status and body.
  void Serve(const std::string& target, int status, const std::string& body);
  // Answers target with a raw response (bytes sent as they are).
  void ServeRaw(const std::string& target, const std::string& response);
  // Request targets received so far, in order.
  std::vector<std::string> Requests() const;
  int Connections() const { return _connections.load(); }

 private:
  void Run();
  void Handle(int client);

  int _listen = -1;
  int _port = 0;
  int _stop[2] = {-1, -1};
  std::atomic<int> _connections{0};
  mutable std::mutex _mutex;
  std::map<std::string, std::string> _responses;
  std::vector<std::string> _requests;
  std::thread _thread;
};

}  // namespace kro_test_http

#endif
