// The part translation's trace lines.
#include "KROPyxToZimTrace.h"

#include <algorithm>
#include <cstdarg>

#include "KRODowngradeErrors.h"
#include "KROTrace.h"

namespace {

// A line holds at most this many characters.
constexpr size_t kLineLength = 254;

void Write(int level, const char* marker, const char* text) {
  KROTrace& trace = PyxToZimTrace();
  if (!trace.IsActive()) return;
  std::string line = PyxToZimTraceLine(level, marker, text);
  // Cutting a long line can drop its line feed, so it is put back here, after the cut.
  if (line.empty() || line.back() != '\n') line += '\n';
  trace.TraPrint(1, "%s", line.c_str());
}

}  // namespace

KROTrace& PyxToZimTrace() {
  static KROTrace trace("PyxToZimTrans", "PyxToZimPart Transformation trace", KROTraModeLine, "STDOUT", 1024);
  return trace;
}

// The limit counts indent and marker too: at level 0 a four-character marker leaves 250 characters
// of text.
std::string PyxToZimTraceLine(int level, const char* marker, const char* text) {
  std::string line(static_cast<size_t>(2 * std::min(std::max(level, 0), 9)), ' ');
  line += marker ? marker : "";
  line += text ? text : "";
  if (line.size() > kLineLength) line.resize(kLineLength);
  return line;
}

// The name is written before the level rises, so it lines up with its closing line. Each call
// needs exactly one PyxToZimTraceExit or PyxToZimTraceFail.
void PyxToZimTraceEnter(const char* name) {
  Write(PyxToZimRgIncr(0), "--> ", name);
  PyxToZimRgIncr(1);
}

// The level drops while the argument is evaluated, before Write tests the trace, so nesting stays
// balanced with the trace off.
void PyxToZimTraceExit(const char* text) { Write(PyxToZimRgIncr(-1), "<-- ", text); }

void PyxToZimTraceFail(const char* text) { Write(PyxToZimRgIncr(-1), "<** ", text); }

// The caller supplies the line feed; only the prefix goes through PyxToZimTraceLine, so the
// message itself is not cut.
void PyxToZimTraceMessage(const char* format, ...) {
  KROTrace& trace = PyxToZimTrace();
  if (!trace.IsActive()) return;
  trace.TraPrint(1, "%s", PyxToZimTraceLine(PyxToZimRgIncr(0), "<-> ", "").c_str());
  va_list args;
  va_start(args, format);
  trace.TraVPrint(1, format, args);
  va_end(args);
}

PyxToZimTraceScope::PyxToZimTraceScope(const char* name) : _name(name) { PyxToZimTraceEnter(name); }

PyxToZimTraceScope::~PyxToZimTraceScope() {
  if (_quiet) return;
  if (_done)
    PyxToZimTraceExit((_name + " OK").c_str());
  else
    PyxToZimTraceFail(_name.c_str());
}
