// Entry and exit lines of the states modeler's operations on their trace.
#ifndef PhaseTrace_h
#define PhaseTrace_h
#include <memory>
#include "KROTrace.h"

namespace phase_model {

inline std::unique_ptr<KROTrace> OpenTrace(const char* title) {
  return std::unique_ptr<KROTrace>(new KROTrace("PhaseModel", title, KROTraModeLine, "STDERR", 1024));
}

// Writes the qualified name on entry and the same followed by " FIN" on exit.
class TraceScope {
 public:
  TraceScope(KROTrace* trace, const char* name) : _trace(trace), _name(name) {
    if (_trace && _trace->IsActive()) _trace->TraPrint("%s\n", _name);
  }
  ~TraceScope() {
    if (_trace && _trace->IsActive()) _trace->TraPrint("%s FIN\n", _name);
  }
  TraceScope(const TraceScope&) = delete;
  TraceScope& operator=(const TraceScope&) = delete;

 private:
  KROTrace* _trace;
  const char* _name;
};

}  // namespace phase_model

#define PHASE_TRACE(name) ::phase_model::TraceScope phase_trace_scope_(_trace.get(), name)

#endif
