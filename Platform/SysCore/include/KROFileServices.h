#ifndef KROFileServices_h
#define KROFileServices_h
#include <cstddef>
#include <cstdint>
#include <string>

#include "KROSysCoreExport.h"

// Operating-system file services.
//
// Paths: every path given to these services may use the backslash as a
// separator; it is read as '/'. Permission bits are always explicit: a file
// these services create gets exactly the bits asked for, whatever the
// process's file-creation mask (the mask itself is never changed).
//
// Failures answer -1 and leave the system error number in errno (its text:
// KROGetSystemErrorText in KROTime.h).

// Open flags, combined with '|'.
enum KROFileOpenFlags {
  KROFileOpenRead = 1,       // reading allowed
  KROFileOpenWrite = 2,      // writing allowed
  KROFileOpenCreate = 4,     // create the file when missing
  KROFileOpenExclusive = 8   // with KROFileOpenCreate: fail (EEXIST) when the file exists
};

// The path with every backslash replaced by '/'.
KRO_SYSCORE_EXPORT std::string KRONativePath(const char* path);

// Opens a file; answers a descriptor (closed on exec) or -1. A file created
// by the call gets the permission bits mode (0..07777) exactly.
KRO_SYSCORE_EXPORT int KROFileOpen(const char* path, int flags, unsigned mode);
// Reads up to length bytes at the descriptor's position, retrying short reads
// until end of file; answers the bytes read (fewer only at end of file) or -1.
KRO_SYSCORE_EXPORT int64_t KROFileRead(int fd, void* buffer, size_t length);
// The same at an absolute offset; the descriptor's position is not used.
KRO_SYSCORE_EXPORT int64_t KROFileReadAt(int fd, void* buffer, size_t length, int64_t offset);
// Writes all length bytes at the position (or at an offset); 0 or -1.
KRO_SYSCORE_EXPORT int KROFileWrite(int fd, const void* buffer, size_t length);
KRO_SYSCORE_EXPORT int KROFileWriteAt(int fd, const void* buffer, size_t length, int64_t offset);
// Moves the position (whence 0 from the start, 1 from the position, 2 from
// the end); answers the new position or -1.
KRO_SYSCORE_EXPORT int64_t KROFileSeek(int fd, int64_t offset, int whence);
// Size in bytes of an open file, or -1.
KRO_SYSCORE_EXPORT int64_t KROFileSize(int fd);
// Cuts or extends an open file to length bytes; 0 or -1.
KRO_SYSCORE_EXPORT int KROFileTruncate(int fd, int64_t length);
// Makes the file's data and size durable on the disk (fsync); 0 or -1.
KRO_SYSCORE_EXPORT int KROFileCommit(int fd);
// Closes a descriptor; 0 or -1.
KRO_SYSCORE_EXPORT int KROFileClose(int fd);
// Removes a file name; 0 or -1.
KRO_SYSCORE_EXPORT int KROFileUnlink(const char* path);
// Renames from over to (replacing to atomically when it exists); 0 or -1.
KRO_SYSCORE_EXPORT int KROFileRename(const char* from, const char* to);
// Makes the directory holding path durable (its entries after a create,
// rename or unlink); 0 or -1.
KRO_SYSCORE_EXPORT int KROFileSyncDirectory(const char* path);

// Existence and access rights of the caller: mode 0 exists, 2 may write,
// 4 may read (2|4 both). 0 when granted, -1 otherwise.
KRO_SYSCORE_EXPORT int KROFileAccess(const char* path, int mode);

// Status of a file.
struct KROFileInfo {
  uint32_t Mode;             // type and permission bits (st_mode)
  int32_t IsDirectory;       // 1 for a directory
  int64_t Size;              // bytes
  int64_t ModificationTime;  // seconds since 1970-01-01 UTC
  uint64_t Device;           // identity of the file: device and inode
  uint64_t Inode;
};
// Status of a path (following symbolic links) or of an open descriptor;
// 0 or -1.
KRO_SYSCORE_EXPORT int KROGetFileInfo(const char* path, KROFileInfo* info);
KRO_SYSCORE_EXPORT int KROGetOpenFileInfo(int fd, KROFileInfo* info);

// The temporary directory: $TMPDIR when it names a directory, else "/tmp";
// never ends with '/' (unless it is "/").
KRO_SYSCORE_EXPORT std::string KROGetTempDirectory();
// A fresh temporary name: prefix followed by 12 random letters and digits
// (the prefix is cut to 32 bytes and reduced to letters, digits, '-' and '_').
KRO_SYSCORE_EXPORT std::string KROMakeTempName(const char* prefix);
// Creates a new file in directory named by a fresh temporary name followed by
// suffix (which holds no '/'), exclusively, with mode 0600; answers a read and
// write descriptor and the file's path and name, or -1.
KRO_SYSCORE_EXPORT int KROCreateTempFile(const char* directory, const char* prefix, const char* suffix,
                                         std::string* path, std::string* name);

// directory, a '/' (unless directory is empty or ends with one) and name, into
// buffer of size bytes, zero-terminated. 0, or -1 (buffer emptied) when an
// argument is null or the path does not fit.
KRO_SYSCORE_EXPORT int KROMakePath(const char* directory, const char* name, char* buffer, size_t size);

// Byte-range locks on an open file. They belong to the open file itself (not
// to the process), so two opens of one file conflict even within a process,
// and they disappear when the last descriptor of that open is closed. shared
// non-zero takes a shared lock (the descriptor must allow reading), else an
// exclusive one (it must allow writing). Never waits: 0 when taken, -1 when
// the range is held elsewhere (errno EAGAIN) or on error.
KRO_SYSCORE_EXPORT int KROFileLockRange(int fd, int64_t offset, int64_t length, int shared);
// Releases a range taken by KROFileLockRange; releasing a range that is not
// held succeeds. 0 or -1.
KRO_SYSCORE_EXPORT int KROFileUnlockRange(int fd, int64_t offset, int64_t length);

#endif
