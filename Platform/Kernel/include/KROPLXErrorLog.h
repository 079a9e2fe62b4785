#ifndef KROPLXErrorLog_h
#define KROPLXErrorLog_h
#include <deque>
#include <string>
#include "KROKernelExport.h"

class KROError;

// Process-wide record of errors that pass through code which catches and
// converts them. A host that wants the record creates a log and installs it
// with Set; while none is installed Get answers null and callers skip the
// logging. The log keeps a copy of what it records (never the error object
// itself), bounded to its capacity: the oldest entries go first.
//
// Like the other process-wide services of the modeler the active log is not
// guarded: install it and log on one thread.
class KRO_KERNEL_EXPORT KROPLXErrorLog {
 public:
  struct Entry {
    std::string text;       // the caller's label, e.g. the name of the logging routine
    std::string className;  // class of the error (empty for a null error)
    std::string catalog;
    std::string key;
    int number = 0;
    int paramCount = 0;
    std::string message;    // the error's full message text
  };

  explicit KROPLXErrorLog(int capacity = 256);
  // Uninstalls the log when it is the active one.
  ~KROPLXErrorLog();
  KROPLXErrorLog(const KROPLXErrorLog&) = delete;
  KROPLXErrorLog& operator=(const KROPLXErrorLog&) = delete;

  // The active log, or null.
  static KROPLXErrorLog* Get();
  // Installs a log (null uninstalls); answers the previously active one. The
  // caller keeps ownership.
  static KROPLXErrorLog* Set(KROPLXErrorLog* log);

  // Records one error with a label. The error is read, never changed; a null
  // error records the label alone.
  void Log(const char* text, const KROError* error);

  int GetCount() const { return static_cast<int>(_entries.size()); }
  // Entry at a position from 1 (oldest kept first); null outside 1..GetCount().
  const Entry* GetEntry(int position) const;
  // Number of entries dropped because the log was full.
  long GetDroppedCount() const { return _dropped; }
  int GetCapacity() const { return _capacity; }
  void Clear();

 private:
  std::deque<Entry> _entries;
  int _capacity;
  long _dropped;
};

#endif
