#ifndef KRODurableFile_h
#define KRODurableFile_h
#include <cstddef>
#include <string>

#include "KROSysCoreExport.h"

// Durable replacement of a whole file, the one way every writer of the
// platform saves a file.
//
// The new content goes into a temporary file in the target's own folder (so
// that the rename stays on one file system). Commit makes the content durable
// (fsync), renames the temporary over the target, then makes the folder
// durable. Until the rename the target is untouched; from the rename on it is
// the whole new content. A process killed at any point leaves the old file or
// the new one whole, at worst with the temporary beside it; a sink that ends
// without a successful rename removes its temporary.
//
// Paths may use the backslash as a separator (KRONativePath). Failures answer
// -1; Error() keeps the system error number (errno) of the first failure.
class KRO_SYSCORE_EXPORT KROFileSink {
 public:
  // Creates the temporary beside path, with the permission bits mode
  // (0..07777) exactly: a fresh name "<target name>.<random>.tmp", or, when
  // tempPath is given, that name, created exclusively (EEXIST when it is
  // taken). IsOpen() tells whether it was made.
  KROFileSink(const char* path, unsigned mode, const char* tempPath = nullptr);
  // Closes the temporary, and removes it unless it has replaced the target.
  ~KROFileSink();
  KROFileSink(const KROFileSink&) = delete;
  KROFileSink& operator=(const KROFileSink&) = delete;

  bool IsOpen() const { return _fd >= 0; }
  // The temporary's descriptor (read and write, closed on exec), or -1.
  int Descriptor() const { return _fd; }
  const std::string& TargetPath() const { return _target; }
  const std::string& TempPath() const { return _temp; }
  // The system error number of the first failure, or 0.
  int Error() const { return _error; }

  // Appends all length bytes to the temporary; 0 or -1.
  int Write(const void* bytes, size_t length);
  // Makes the temporary's content durable; 0 or -1.
  int Sync();
  // Syncs the temporary (when Sync has not), renames it over the target and
  // syncs the folder; 0 or -1. The descriptor stays open (on the target
  // now) until Close or the end of the sink. After a failure before the
  // rename the temporary is removed and the target is as it was; Replaced()
  // tells whether the rename happened (a failure after it is the folder's
  // sync).
  int Commit();
  bool Replaced() const { return _replaced; }
  // Closes the descriptor (removing the temporary unless it replaced the
  // target); 0 or -1.
  int Close();

 private:
  int Fail(int error);
  void Abandon();

  std::string _target;
  std::string _temp;
  int _fd = -1;
  int _error = 0;
  bool _synced = false;
  bool _replaced = false;
};

// Replaces the file at path by the length bytes, with the permission bits
// mode, through a KROFileSink; 0, or -1 with errno set and
// the old file untouched (unless the rename happened and only the folder's
// sync failed).
KRO_SYSCORE_EXPORT int KROReplaceFile(const char* path, const void* bytes, size_t length, unsigned mode);

#endif
