// The client's trace of the messages it receives and dispatches.
#include <cstdarg>
#include <mutex>

#include "KROBusInternal.h"
#include "KROTrace.h"

namespace {

struct BusTrace {
  std::mutex lock;  // messages arrive on several threads
  KROTrace trace{"KROBusTrace"};
};

BusTrace& Trace() {
  static BusTrace* t = new BusTrace;  // kept for the process: receivers may run during exit
  return *t;
}

}  // namespace

void KROBusTraceLine(const char* format, ...) {
  BusTrace& t = Trace();
  std::lock_guard<std::mutex> hold(t.lock);
  if (!t.trace.IsActive()) return;
  va_list args;
  va_start(args, format);
  t.trace.TraVPrint(1, format, args);
  va_end(args);
  t.trace.Flush();
}

void KROBusSetTraceLevel(int level) {
  BusTrace& t = Trace();
  std::lock_guard<std::mutex> hold(t.lock);
  t.trace.SetActivation(level);
}
