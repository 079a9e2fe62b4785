#ifndef KROTrace_h
#define KROTrace_h
#include <cstdarg>
#include <cstdio>
#include <string>

#include "KROSysCoreExport.h"

// How a trace hands its text to the output.
enum KROTraMode {
  KROTraModeLine = 0,       // whole lines: kept until a line end or a full buffer
  KROTraModeImmediate = 1   // every write goes out at once
};

// Named trace. A trace is active when the environment variable of its name is
// set to a non-empty value other than "0" when the trace is built; its
// activation level is that value when it is a positive number, else 1.
// Every write carries a level (the current level unless given): it goes out
// only while the trace is active and when its level is at most the
// activation level. The title, when not empty, starts every line written.
//
// Output: "STDOUT", "STDERR", or a file name. A file is created new, on the
// first write, in the debug directory (see KROCreateDebugFile in
// KROEnvironment.h) under the name reduced to safe characters; when it cannot
// be created the trace writes to the error stream instead. size is the
// buffer size in bytes (at least 64).
//
// Write operations answer the number of bytes handed to the output, 0 when
// nothing was written.
class KRO_SYSCORE_EXPORT KROTrace {
 public:
  KROTrace(const char* name, const char* title = nullptr, int mode = KROTraModeLine, const char* output = "STDERR",
           int size = 1024);
  ~KROTrace();  // writes what is buffered and closes a file
  KROTrace(const KROTrace&) = delete;
  KROTrace& operator=(const KROTrace&) = delete;

  int IsActive() const { return _level > 0 ? 1 : 0; }
  int GetLevel() const { return _level; }
  // Switches the trace on at a level (above 0) or off (0 or less).
  void SetActivation(int level);
  int GetCurrentLevel() const { return _currentLevel; }
  void SetCurrentLevel(int level) { _currentLevel = level; }

  const char* GetName() const { return _name.c_str(); }
  const char* GetTitle() const { return _title.c_str(); }
  const char* GetOutput() const { return _output.c_str(); }
  int GetMode() const { return _mode; }
  // Path of the file written, once created; empty otherwise.
  const char* GetFilePath() const { return _path.c_str(); }

  // Text at a level, which becomes the current level; or at the current level.
  int traput(int level, const char* text);
  int traput(const char* text);
  int traputl(long value);           // "%ld" at the current level
  int traputx(unsigned long value);  // "%lx" at the current level
  int TraPutLN();                    // a line end at the current level
  // printf-style text at a level (which becomes the current level), or at
  // the current level.
  int TraPrint(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
  int TraPrint(const char* format, ...) __attribute__((format(printf, 2, 3)));
  int TraVPrint(int level, const char* format, va_list args) __attribute__((format(printf, 3, 0)));

  // Hands the buffered text to the output.
  void Flush();

 private:
  bool Passes(int level) const { return _level > 0 && level <= _level; }
  int Write(const char* text);
  void OpenOutput();

  std::string _name, _title, _output, _path;
  int _mode;
  int _size;
  int _level;
  int _currentLevel;
  bool _atLineStart;
  std::string _buffer;
  FILE* _stream;
  bool _ownsStream;
};

// Opens a trace with no title, line mode and a buffer of 1024 bytes; the
// caller owns it.
KRO_SYSCORE_EXPORT KROTrace* traopen(const char* name, const char* output);
// printf-style text at a level on a trace (nothing for a null trace).
KRO_SYSCORE_EXPORT int traprint(KROTrace* trace, int level, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

#endif
