#ifndef BusTestWorld_h
#define BusTestWorld_h
// The bus of the tests: a loopback daemon named by a services file, set up
// once per process before the first connection.
#include <sys/types.h>

#include <string>
#include <vector>

#include "KroTestBus.h"

namespace bus_tests {

struct World {
  kro_test_bus::Daemon daemon;
  std::string directory;     // private temporary folder of this process
  std::string servicesFile;  // names the daemon as "novrapyxbb"
  // The world of this process: daemon started, services file written and
  // named by KROPLT_SERVICES_FILE, answers awaited at most 10 s.
  static World& Get();
};

// Writes a services file with the entries given ("name port" pairs) and
// makes it the services database of this process.
void UseServices(const std::string& path, const std::vector<std::pair<std::string, int>>& entries);

// Runs the second client process; answers its process id (-1 on failure).
// Its standard error, with the client trace on, goes to errFile.
pid_t StartPeer(const std::string& mode, const std::string& appClass, const std::string& resultFile, int messages,
                const std::string& errFile);
// Waits at most timeoutMs for the process; its exit status, or -1 (it is then killed).
int WaitPeer(pid_t pid, int timeoutMs);

std::string ReadFile(const std::string& path);
// Standard error written while running f.
template <class F>
std::string CaptureStderr(F f);

// The 16 bytes of an identifier as an array.
kro_test_bus::Id ToId(const unsigned char* p);

}  // namespace bus_tests

#include <gtest/gtest.h>
template <class F>
std::string bus_tests::CaptureStderr(F f) {
  testing::internal::CaptureStderr();
  f();
  return testing::internal::GetCapturedStderr();
}

#endif
