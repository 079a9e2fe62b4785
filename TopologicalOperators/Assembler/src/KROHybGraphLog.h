#ifndef KROHybGraphLog_h
#define KROHybGraphLog_h
// The inconsistencies that the assembly graph meets and goes past are
// written to the modeler's error stream only while one of the dump traces
// of the hybrid operators ("KROHybDump", "KROHybAssDump") is on.
#include "KROPLXOutput.h"

class KROHybGraphLog {
 public:
  KROHybGraphLog();
  template <class T>
  KROHybGraphLog& operator<<(const T& value) {
    if (_on) KROPLXOutput::std_err << value;
    return *this;
  }

 private:
  bool _on;
};

// A line of the graph's diagnostics (build one per message).
inline KROHybGraphLog GraphErr() { return KROHybGraphLog(); }

#endif
