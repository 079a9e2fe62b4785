// The trace channels of the states workshop: the qualified name of an
// operation on entry, and followed by " FIN" on exit.
#ifndef PhaseUITrace_h
#define PhaseUITrace_h
#include <memory>
#include "KROTrace.h"

namespace phase_ui {

inline std::unique_ptr<KROTrace> OpenTrace(const char* title) {
  return std::unique_ptr<KROTrace>(new KROTrace("PhaseWorkshop", title, KROTraModeLine, "STDERR", 1024));
}

inline void Line(KROTrace* t, const char* text) {
  if (t && t->IsActive()) t->TraPrint("  %s\n", text);
}

class Scope {
 public:
  Scope(KROTrace* t, const char* name) : _t(t), _name(name) { Line(_t, _name); }
  ~Scope() {
    if (_t && _t->IsActive()) _t->TraPrint("  %s FIN\n", _name);
  }
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

 private:
  KROTrace* _t;
  const char* _name;
};

}  // namespace phase_ui

#define PHASE_UI_TRACE(name) ::phase_ui::Scope phase_ui_scope_(_trace.get(), name)

#endif
