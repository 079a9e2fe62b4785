#ifndef KROPyxToZimTrace_h
#define KROPyxToZimTrace_h
// The part translation's trace "PyxToZimTrans": each line indented two
// blanks per nesting level (at most 18 blanks), then a marker: "--> "
// entering an operation, "<-- " leaving it, "<** " failing, "<-> " a
// message. The level is PyxToZimRgIncr's; it moves whether the trace is
// active or not.
#include <string>

#include "KRODowngradePartExport.h"

class KROTrace;

// The trace of the part translation (title "PyxToZimPart Transformation
// trace", output "STDOUT", inactive unless its variable is set).
KRO_DOWNGRADEPART_EXPORT KROTrace& PyxToZimTrace();
// The text of a line at a level: 2 x min(level, 9) blanks, the marker,
// the text, at most 254 characters in all.
KRO_DOWNGRADEPART_EXPORT std::string PyxToZimTraceLine(int level, const char* marker, const char* text);
// Entry: the line at the current level, then one level deeper.
KRO_DOWNGRADEPART_EXPORT void PyxToZimTraceEnter(const char* name);
// Normal and failed exits: one level up, then the line there.
KRO_DOWNGRADEPART_EXPORT void PyxToZimTraceExit(const char* text);
KRO_DOWNGRADEPART_EXPORT void PyxToZimTraceFail(const char* text);
// A message at the current level; a printf format carries its own line
// end.
KRO_DOWNGRADEPART_EXPORT void PyxToZimTraceMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Enters an operation and leaves it on destruction: the exit line
// "<name> OK" once Done was called, else the failed exit "<name>" (an
// error left the operation).
class KRO_DOWNGRADEPART_EXPORT PyxToZimTraceScope {
 public:
  explicit PyxToZimTraceScope(const char* name);
  ~PyxToZimTraceScope();
  PyxToZimTraceScope(const PyxToZimTraceScope&) = delete;
  PyxToZimTraceScope& operator=(const PyxToZimTraceScope&) = delete;
  void Done() { _done = true; }
  // The operation left through a failed exit of its own text already
  // written (PyxToZimTraceFail): nothing more on destruction.
  void Quiet() { _quiet = true; }

 private:
  std::string _name;
  bool _done = false;
  bool _quiet = false;
};

#endif
