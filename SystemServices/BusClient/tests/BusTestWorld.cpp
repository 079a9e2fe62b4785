/*
 * Sets up the bus that the tests of one process share, and runs a second client process against
 * it. World::Get starts the daemon, then publishes its port through a services file and
 * environment variables. The peer gets a copy of that environment, so the world has to exist
 * before StartPeer if both processes are to find the same daemon. Each peer started is then
 * collected with WaitPeer, and what it wrote can be read from its files.
 */
#include "BusTestWorld.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "KROTestTempDir.h"

extern char** environ;

namespace bus_tests {

World& World::Get() {
  // Made once and kept for the process: connections to the daemon outlive every test.
  // Its folder is removed when the process ends.
  static kro_test_support::KROTestTempDir folder("kro-bus-tests");
  // The initialiser runs on the first call only. The daemon must be started before the services
  // file is written, because the file holds its port.
  static World* w = [] {
    World* world = new World;
    if (folder.path().empty()) std::abort();
    world->directory = folder.path();
    if (!world->daemon.Start(0)) std::abort();
    world->servicesFile = world->directory + "/services";
    UseServices(world->servicesFile, {{"novrapyxbb", world->daemon.Port()},
                                      {"novrapyxrun", kro_test_bus::RefusingPort()}});
    setenv("KROPLT_BUS_ANSWER_TIMEOUT", "10000", 1);
    setenv("KROPLT_BUS_START_RETRIES", "10", 1);
    return world;
  }();
  return *w;
}

// Writes one line per entry, so {"a", 7} becomes "a 7/tcp". The inner block closes the file, and
// so flushes it, before the environment names it.
void UseServices(const std::string& path, const std::vector<std::pair<std::string, int>>& entries) {
  {
    std::ofstream f(path);
    for (const auto& e : entries) f << e.first << " " << e.second << "/tcp\n";
  }
  setenv("KROPLT_SERVICES_FILE", path.c_str(), 1);
}

pid_t StartPeer(const std::string& mode, const std::string& appClass, const std::string& resultFile, int messages,
                const std::string& errFile) {
  char self[4096] = {0};
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return -1;
  // readlink adds no terminator, so the length comes from its result. The peer program is expected
  // in the same folder as the running test program.
  std::string exe(self, static_cast<size_t>(n));
  exe = exe.substr(0, exe.rfind('/')) + "/BusClient_peer";
  std::string count = std::to_string(messages);
  char* argv[] = {const_cast<char*>(exe.c_str()), const_cast<char*>(mode.c_str()),
                  const_cast<char*>(appClass.c_str()), const_cast<char*>(resultFile.c_str()),
                  const_cast<char*>(count.c_str()), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // The peer runs with the client's trace on: its per-message lines go to errFile.
  std::vector<char*> env;
  // The copied list holds pointers into this process's environment, which is itself left
  // unchanged; the trace setting reaches the peer alone.
  for (char** e = environ; *e; ++e) env.push_back(*e);
  static char traceOn[] = "KROBusTrace=1";
  env.push_back(traceOn);
  env.push_back(nullptr);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, env.data());
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

int WaitPeer(pid_t pid, int timeoutMs) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    // A peer ended by a signal, such as its own alarm, gives -1, just like a timeout.
    if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (r < 0 || std::chrono::steady_clock::now() >= end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadFile(const std::string& path) {
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// p must point to at least 16 readable bytes.
kro_test_bus::Id ToId(const unsigned char* p) {
  kro_test_bus::Id id;
  std::memcpy(id.data(), p, 16);
  return id;
}

}  // namespace bus_tests
