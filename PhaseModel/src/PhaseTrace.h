// The trace of the states modeler's operations.
#ifndef PhaseTrace_h
#define PhaseTrace_h
#include <memory>
#include "KROTraceScope.h"

namespace phase_model {
inline std::unique_ptr<KROTrace> OpenTrace(const char* title) {
  return std::unique_ptr<KROTrace>(new KROTrace("PhaseModel", title, KROTraModeLine, "STDERR", 1024));
}
}  // namespace phase_model

#define PHASE_TRACE(name) KROTraceScope phase_trace_scope_(_trace.get(), name)

#endif
