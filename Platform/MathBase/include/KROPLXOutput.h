#ifndef KROPLXOutput_h
#define KROPLXOutput_h
#include <cstddef>
#include <cstdio>
#include <string>
#include "KROMathBaseExport.h"

// Output streams of the modeler.
//
// Three process-wide streams: _std_out (standard output), _std_err and
// _std_errtrace (both standard error); std_out, std_err and std_errtrace are
// other names of the same three objects. Further streams write to a C file
// the caller opened, or keep the text in memory where it can be read back
// (GetText).
//
// << writes texts, characters, integers (decimal), doubles (C format %.15g),
// floats (as doubles) and pointers ("0x" and 16 hexadecimal digits). A text
// "\n" is written like any other item. unsigned and signed char values are
// written as numbers, char as a character, bool as 0 or 1.
//
// A standard stream can be captured (its text then goes to memory until the
// capture ends) or silenced. Not thread-safe, like the rest of the traces.
class KRO_MATHBASE_EXPORT KROPLXOutput {
 public:
  // An in-memory stream.
  KROPLXOutput();
  // A stream on an open C file; the caller keeps ownership of the file.
  explicit KROPLXOutput(FILE* file);
  KROPLXOutput(const KROPLXOutput&) = delete;
  KROPLXOutput& operator=(const KROPLXOutput&) = delete;
  virtual ~KROPLXOutput();

  KROPLXOutput& operator<<(const char* text);
  KROPLXOutput& operator<<(const std::string& text) { Write(text.data(), text.size()); return *this; }
  KROPLXOutput& operator<<(char c) { Write(&c, 1); return *this; }
  KROPLXOutput& operator<<(signed char c) { return *this << static_cast<int>(c); }
  KROPLXOutput& operator<<(unsigned char c) { return *this << static_cast<unsigned int>(c); }
  KROPLXOutput& operator<<(bool b) { return *this << (b ? 1 : 0); }
  KROPLXOutput& operator<<(short i) { return *this << static_cast<long long>(i); }
  KROPLXOutput& operator<<(unsigned short i) { return *this << static_cast<unsigned long long>(i); }
  KROPLXOutput& operator<<(int i) { return *this << static_cast<long long>(i); }
  KROPLXOutput& operator<<(unsigned int i) { return *this << static_cast<unsigned long long>(i); }
  KROPLXOutput& operator<<(long i) { return *this << static_cast<long long>(i); }
  KROPLXOutput& operator<<(unsigned long i) { return *this << static_cast<unsigned long long>(i); }
  KROPLXOutput& operator<<(long long i);
  KROPLXOutput& operator<<(unsigned long long i);
  KROPLXOutput& operator<<(float d) { return *this << static_cast<double>(d); }
  KROPLXOutput& operator<<(double d);
  KROPLXOutput& operator<<(const void* p);

  // Raw bytes, and a printf-style line for callers that format themselves.
  void Write(const char* data, size_t size);
  void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void Flush();

  // Text kept by an in-memory stream (or by a capture); Clear empties it.
  std::string GetText() const;
  void Clear();
  bool IsMemory() const { return _kind == KindMemory; }

  // While capturing, the stream's text goes to memory instead of its file;
  // EndCapture answers the captured text and restores the output.
  void BeginCapture();
  std::string EndCapture();
  bool IsCapturing() const { return _capture != nullptr; }
  // A silenced stream drops everything written to it.
  void SetActive(int on) { _active = on ? 1 : 0; }
  int IsActive() const { return _active; }

  static KROPLXOutput _std_out;
  static KROPLXOutput _std_err;
  static KROPLXOutput _std_errtrace;
  static KROPLXOutput& std_out;
  static KROPLXOutput& std_err;
  static KROPLXOutput& std_errtrace;

 protected:
  // Where the bytes go; derived streams may redirect them.
  virtual void DoWrite(const char* data, size_t size);

 private:
  enum Kind { KindStdOut = 1, KindStdErr = 2, KindMemory = 3, KindFile = 4 };
  struct StandardTag {};
  constexpr KROPLXOutput(Kind kind, StandardTag)
      : _kind(kind), _file(nullptr), _buffer(nullptr), _capture(nullptr), _active(1) {}
  FILE* TargetFile() const;

  Kind _kind;
  FILE* _file;
  std::string* _buffer;
  std::string* _capture;
  int _active;
};

#endif
