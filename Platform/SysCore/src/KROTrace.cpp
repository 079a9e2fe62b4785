// Named traces.
#include "KROTrace.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "KROEnvironment.h"

namespace {
// Activation level from the value of the trace's variable: 0 when unset,
// empty or "0"; the value when it is a positive number; else 1.
int ActivationFromEnvironment(const char* name) {
  const char* v = KROGetEnv(name);
  if (!v || !*v || std::strcmp(v, "0") == 0) return 0;
  char* end = nullptr;
  const long n = std::strtol(v, &end, 10);
  // The whole value must be a number: "12" gives 12, while "12x", "abc" and "-3" give 1. The cap
  // is applied before the cast so that a large long cannot overflow the int.
  if (end && *end == '\0' && end != v && n > 0) return n > 1000000 ? 1000000 : static_cast<int>(n);
  return 1;
}
}  // namespace

// The level is read from the environment once, here, and later changes go through SetActivation.
// Members are initialised in the order of their declaration, so _name must be declared before
// _level.
KROTrace::KROTrace(const char* name, const char* title, int mode, const char* output, int size)
    : _name(name ? name : ""),
      _title(title ? title : ""),
      _output(output && *output ? output : "STDERR"),
      _mode(mode == KROTraModeImmediate ? KROTraModeImmediate : KROTraModeLine),
      _size(size < 64 ? 64 : size),
      _level(ActivationFromEnvironment(_name.c_str())),
      _currentLevel(1),
      _atLineStart(true),
      _stream(nullptr),
      _ownsStream(false) {}

// Buffered text goes out before the stream is closed. Only a stream opened from a debug file is
// closed, so stdout and stderr stay usable.
KROTrace::~KROTrace() {
  Flush();
  if (_ownsStream && _stream) std::fclose(_stream);
}

void KROTrace::SetActivation(int level) { _level = level > 0 ? level : 0; }

// Called by Flush once there is text to write, so a trace that writes nothing creates no file. The
// stream is then kept for later calls.
void KROTrace::OpenOutput() {
  if (_stream) return;
  if (_output == "STDOUT") {
    _stream = stdout;
  } else if (_output == "STDERR") {
    _stream = stderr;
  } else {
    const int fd = KROCreateDebugFile(_output.c_str(), &_path);
    if (fd >= 0) {
      _stream = fdopen(fd, "w");
      if (_stream) {
        _ownsStream = true;
      } else {
        // The descriptor passes to the stream only when fdopen succeeds; otherwise it must be
        // closed here.
        close(fd);
      }
    }
    if (!_stream) {
      // _ownsStream stays false, so the destructor leaves stderr open.
      _stream = stderr;
      std::fprintf(stderr, "** trace %s: cannot create \"%s\" in the debug directory; writing here instead\n",
                   _name.c_str(), _output.c_str());
    }
  }
}

void KROTrace::Flush() {
  if (_buffer.empty()) return;
  OpenOutput();
  std::fwrite(_buffer.data(), 1, _buffer.size(), _stream);
  std::fflush(_stream);
  _buffer.clear();
}

// The title is put before each line and counted in the result: "ab\n" with the title "T:" returns
// 5. _atLineStart outlasts the call, so a line written in several pieces gets one title.
int KROTrace::Write(const char* text) {
  if (!text) return 0;
  int n = 0;
  for (const char* p = text; *p; ++p) {
    if (_atLineStart && !_title.empty()) {
      _buffer += _title;
      n += static_cast<int>(_title.size());
    }
    _buffer += *p;
    ++n;
    _atLineStart = (*p == '\n');
    // A full buffer is written even in the middle of a line; line mode also writes at each
    // newline.
    if (static_cast<int>(_buffer.size()) >= _size || (*p == '\n' && _mode == KROTraModeLine)) Flush();
  }
  if (_mode == KROTraModeImmediate) Flush();
  return n;
}

// The level is remembered even when the text is held back, so later calls without a level are
// judged by it.
int KROTrace::traput(int level, const char* text) {
  _currentLevel = level;
  return Passes(level) ? Write(text) : 0;
}

int KROTrace::traput(const char* text) { return Passes(_currentLevel) ? Write(text) : 0; }

int KROTrace::traputl(long value) {
  if (!Passes(_currentLevel)) return 0;
  return Write(std::to_string(value).c_str());
}

int KROTrace::traputx(unsigned long value) {
  if (!Passes(_currentLevel)) return 0;
  char b[32];
  std::snprintf(b, sizeof b, "%lx", value);
  return Write(b);
}

int KROTrace::TraPutLN() { return Passes(_currentLevel) ? Write("\n") : 0; }

int KROTrace::TraVPrint(int level, const char* format, va_list args) {
  _currentLevel = level;
  if (!Passes(level) || !format) return 0;
  va_list copy;
  // The first pass uses up its argument list, so it works on a copy and leaves args for the second
  // pass.
  va_copy(copy, args);
  char small[512];
  const int needed = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (needed < 0) return 0;
  if (needed < static_cast<int>(sizeof small)) return Write(small);
  // A text of 512 characters no longer fits into small with its terminator and is formatted again
  // into 513 bytes.
  std::string big(static_cast<size_t>(needed) + 1, '\0');
  std::vsnprintf(&big[0], big.size(), format, args);
  big.resize(static_cast<size_t>(needed));
  return Write(big.c_str());
}

int KROTrace::TraPrint(int level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = TraVPrint(level, format, args);
  va_end(args);
  return n;
}

int KROTrace::TraPrint(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = TraVPrint(_currentLevel, format, args);
  va_end(args);
  return n;
}

// The caller owns the trace. An unfinished line can stay in the buffer until a flush or the
// deletion of the object.
KROTrace* traopen(const char* name, const char* output) { return new KROTrace(name, nullptr, KROTraModeLine, output, 1024); }

int traprint(KROTrace* trace, int level, const char* format, ...) {
  if (!trace) return 0;
  va_list args;
  va_start(args, format);
  const int n = trace->TraVPrint(level, format, args);
  va_end(args);
  return n;
}
