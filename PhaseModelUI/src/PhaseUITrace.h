// The trace channels of the states workshop, one level deeper than the
// channel's own lines.
#ifndef PhaseUITrace_h
#define PhaseUITrace_h
#include <memory>
#include "KROTraceScope.h"

namespace phase_ui {

inline std::unique_ptr<KROTrace> OpenTrace(const char* title) {
  return std::unique_ptr<KROTrace>(new KROTrace("PhaseWorkshop", title, KROTraModeLine, "STDERR", 1024));
}

inline void Line(KROTrace* t, const char* text) {
  if (t && t->IsActive()) t->TraPrint("  %s\n", text);
}

}  // namespace phase_ui

#define PHASE_UI_TRACE(name) KROTraceScope phase_ui_scope_(_trace.get(), name, "  ")

#endif
