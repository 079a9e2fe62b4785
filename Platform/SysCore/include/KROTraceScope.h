#ifndef KROTraceScope_h
#define KROTraceScope_h
#include "KROTrace.h"

// Entry and exit lines of an operation on a trace: the text on entry, the
// same followed by " FIN" on exit, each after the indentation given; nothing
// while the trace is off (or null).
class KROTraceScope {
 public:
  KROTraceScope(KROTrace* trace, const char* text, const char* indent = "")
      : _trace(trace), _text(text), _indent(indent) {
    if (_trace && _trace->IsActive()) _trace->TraPrint("%s%s\n", _indent, _text);
  }
  ~KROTraceScope() {
    if (_trace && _trace->IsActive()) _trace->TraPrint("%s%s FIN\n", _indent, _text);
  }
  KROTraceScope(const KROTraceScope&) = delete;
  KROTraceScope& operator=(const KROTraceScope&) = delete;

 private:
  KROTrace* _trace;
  const char* _text;
  const char* _indent;
};

#endif
