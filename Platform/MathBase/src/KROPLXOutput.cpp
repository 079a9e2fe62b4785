/*
 * Turns values into text and sends it to a memory string, a caller's FILE, stdout or stderr. The
 * operators and Printf format into a buffer and call Write, which drops everything while the
 * object is inactive; DoWrite then picks the target. While a capture string exists it takes the
 * text in place of the target.
 */
#include "KROPLXOutput.h"

#include <cinttypes>
#include <cstdarg>
#include <cstring>
#include <vector>

KROPLXOutput KROPLXOutput::_std_out(KROPLXOutput::KindStdOut, KROPLXOutput::StandardTag{});
KROPLXOutput KROPLXOutput::_std_err(KROPLXOutput::KindStdErr, KROPLXOutput::StandardTag{});
// A second object on stderr with its own capture and active flag, so capturing std_err does not
// divert std_errtrace.
KROPLXOutput KROPLXOutput::_std_errtrace(KROPLXOutput::KindStdErr, KROPLXOutput::StandardTag{});
KROPLXOutput& KROPLXOutput::std_out = KROPLXOutput::_std_out;
KROPLXOutput& KROPLXOutput::std_err = KROPLXOutput::_std_err;
KROPLXOutput& KROPLXOutput::std_errtrace = KROPLXOutput::_std_errtrace;

KROPLXOutput::KROPLXOutput()
    : _kind(KindMemory), _file(nullptr), _buffer(new std::string), _capture(nullptr), _active(1) {}

KROPLXOutput::KROPLXOutput(FILE* file)
    : _kind(KindFile), _file(file), _buffer(nullptr), _capture(nullptr), _active(1) {}

// The FILE is flushed but not closed; closing it stays with the caller.
KROPLXOutput::~KROPLXOutput() {
  // The standard streams live until the process ends; flushing them here is
  // left to the C library.
  if (_kind == KindFile && _file) std::fflush(_file);
  delete _buffer;
  delete _capture;
}

FILE* KROPLXOutput::TargetFile() const {
  switch (_kind) {
    case KindStdOut: return stdout;
    case KindStdErr: return stderr;
    case KindFile: return _file;
    default: return nullptr;
  }
}

void KROPLXOutput::DoWrite(const char* data, size_t size) {
  if (_capture) {
    _capture->append(data, size);
  } else if (_kind == KindMemory) {
    _buffer->append(data, size);
  } else if (FILE* f = TargetFile()) {
    std::fwrite(data, 1, size, f);
  }
}

void KROPLXOutput::Write(const char* data, size_t size) {
  if (!_active || !data || size == 0) return;
  DoWrite(data, size);
}

KROPLXOutput& KROPLXOutput::operator<<(const char* text) {
  if (!text) text = "(null)";
  Write(text, std::strlen(text));
  return *this;
}

KROPLXOutput& KROPLXOutput::operator<<(long long i) {
  char buf[32];
  int n = std::snprintf(buf, sizeof buf, "%lld", i);
  Write(buf, static_cast<size_t>(n));
  return *this;
}

KROPLXOutput& KROPLXOutput::operator<<(unsigned long long i) {
  char buf[32];
  int n = std::snprintf(buf, sizeof buf, "%llu", i);
  Write(buf, static_cast<size_t>(n));
  return *this;
}

KROPLXOutput& KROPLXOutput::operator<<(double d) {
  // Fifteen significant digits print 0.1 as 0.1, but 1.0/3.0 becomes 0.333333333333333 and does
  // not read back to the same double.
  char buf[64];
  int n = std::snprintf(buf, sizeof buf, "%.15g", d);
  Write(buf, static_cast<size_t>(n));
  return *this;
}

KROPLXOutput& KROPLXOutput::operator<<(const void* p) {
  char buf[32];
  int n = std::snprintf(buf, sizeof buf, "0x%016" PRIxPTR, reinterpret_cast<uintptr_t>(p));
  Write(buf, static_cast<size_t>(n));
  return *this;
}

void KROPLXOutput::Printf(const char* format, ...) {
  if (!_active || !format) return;
  va_list args;
  va_start(args, format);
  // The measuring pass uses up its va_list, so it works on a copy and the real pass still has
  // args.
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (n > 0) {
    // n leaves out the terminator: "%d-%s" with 4 and "z" gives n = 3 and a buffer of 4.
    std::vector<char> buf(static_cast<size_t>(n) + 1);
    std::vsnprintf(buf.data(), buf.size(), format, args);
    Write(buf.data(), static_cast<size_t>(n));
  }
  va_end(args);
}

void KROPLXOutput::Flush() {
  if (FILE* f = TargetFile()) std::fflush(f);
}

std::string KROPLXOutput::GetText() const {
  // A stream or file object without a capture answers an empty string.
  if (_capture) return *_capture;
  return _buffer ? *_buffer : std::string();
}

void KROPLXOutput::Clear() {
  if (_capture) _capture->clear();
  if (_buffer) _buffer->clear();
}

void KROPLXOutput::BeginCapture() {
  // Captures do not nest: a second call keeps the text collected so far, and the first EndCapture
  // ends it.
  if (!_capture) _capture = new std::string;
}

std::string KROPLXOutput::EndCapture() {
  std::string text;
  if (_capture) {
    text.swap(*_capture);
    delete _capture;
    _capture = nullptr;
  }
  return text;
}
