#ifndef ChildProcess_h
#define ChildProcess_h
// Runs a function in a forked process, bounded in time; answers its exit
// status (0..255), or -1 when it died by a signal or ran out of time.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace member_test {

inline int InChild(const std::function<int()>& body, unsigned seconds = 20) {
  const pid_t pid = fork();
  if (pid == 0) {
    alarm(seconds);
    _exit(body());
  }
  if (pid < 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace member_test

#endif
