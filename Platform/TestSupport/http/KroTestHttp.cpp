/*
 * Runs one background thread that accepts connections and handles them strictly one after another:
 * read the request head, look up its target, send the stored bytes, close. The response table and
 * the list of requests are shared with the test's thread under _mutex, so responses can be added
 * or replaced while the server runs. The constructor returns with the port already listening, and
 * the destructor stops the thread before closing the descriptors.
 */
#include "KroTestHttp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace kro_test_http {

Server::Server() {
  _listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr;
  std::memset(&addr, 0, sizeof addr);
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (_listen < 0 || bind(_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(_listen, 16) != 0 ||
      getsockname(_listen, reinterpret_cast<sockaddr*>(&addr), &len) != 0 || pipe(_stop) != 0)
    throw std::runtime_error("test HTTP server: cannot listen on 127.0.0.1");
  _port = ntohs(addr.sin_port);
  // Started last, when the listener and the stop pipe both exist.
  _thread = std::thread([this] { Run(); });
}

Server::~Server() {
  const char c = 0;
  if (write(_stop[1], &c, 1) < 0) {
  }
  // A request being handled is finished first, so this can wait on a slow client.
  if (_thread.joinable()) _thread.join();
  close(_listen);
  close(_stop[0]);
  close(_stop[1]);
}

void Server::Serve(const std::string& target, int status, const std::string& body) {
  // A body of "abc" with status 200 gives the line "HTTP/1.0 200 Test" and a Content-Length of 3.
  ServeRaw(target, "HTTP/1.0 " + std::to_string(status) + " Test\r\nContent-Length: " + std::to_string(body.size()) +
                       "\r\nContent-Type: application/octet-stream\r\n\r\n" + body);
}

void Server::ServeRaw(const std::string& target, const std::string& response) {
  std::lock_guard<std::mutex> lock(_mutex);
  _responses[target] = response;
}

std::vector<std::string> Server::Requests() const {
  std::lock_guard<std::mutex> lock(_mutex);
  return _requests;
}

void Server::Run() {
  for (;;) {
    pollfd fds[2] = {{_listen, POLLIN, 0}, {_stop[0], POLLIN, 0}};
    if (poll(fds, 2, 1000) < 0) continue;
    // Checked before accepting, so a stop wins over a waiting connection.
    if (fds[1].revents) return;
    if (!(fds[0].revents & POLLIN)) continue;
    const int client = accept4(_listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    ++_connections;
    Handle(client);
    close(client);
  }
}

void Server::Handle(int client) {
  std::string request;
  char chunk[1024];
  // The head may arrive in pieces. Reading ends at the blank line, or once 65536 bytes have come
  // without one.
  while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
    pollfd p{client, POLLIN, 0};
    // A client silent for 5 seconds is dropped unanswered and its request is not recorded.
    if (poll(&p, 1, 5000) <= 0) return;
    const ssize_t n = recv(client, chunk, sizeof chunk, 0);
    if (n <= 0) return;
    request.append(chunk, static_cast<size_t>(n));
  }
  // "GET <target> HTTP/1.x"
  const size_t s1 = request.find(' ');
  const size_t s2 = s1 == std::string::npos ? s1 : request.find(' ', s1 + 1);
  // For "GET /a HTTP/1.0" the spaces are at 3 and 6, so this takes 2 characters from position 4.
  // Without two spaces the target is empty.
  const std::string target = s2 == std::string::npos ? std::string() : request.substr(s1 + 1, s2 - s1 - 1);
  std::string response;
  {
    std::lock_guard<std::mutex> lock(_mutex);
    _requests.push_back(target);
    auto it = _responses.find(target);
    // Copied so that the mutex is free during the send.
    response = it != _responses.end() ? it->second
                                      : std::string("HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n");
  }
  size_t sent = 0;
  while (sent < response.size()) {
    const ssize_t n = send(client, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<size_t>(n);
  }
}

}  // namespace kro_test_http
