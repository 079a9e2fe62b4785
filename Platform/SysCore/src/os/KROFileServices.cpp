/*
 * A thin layer over the POSIX file calls that accepts backslashes in paths and mostly reports
 * failure as -1 with errno set. Reads and writes meet in Transfer, which carries on after short
 * transfers and interruptions, and range locks meet in RangeLock. Temporary files come from
 * drawing random names until an exclusive create succeeds. No state is kept between calls, and
 * descriptors handed out belong to the caller.
 */
#include "KROFileServices.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "KROEnvironment.h"

// Null gives an empty string. Since each backslash becomes a slash, a file whose name really
// contains a backslash cannot be reached through these calls.
std::string KRONativePath(const char* path) {
  std::string p = path ? path : "";
  for (char& c : p)
    if (c == '\\') c = '/';
  return p;
}

// The mode applies only to a file created here. With Create but not Exclusive, an existing file is
// opened as it is, with its own bits and without being truncated.
int KROFileOpen(const char* path, int flags, unsigned mode) {
  if (!path || mode > 07777u) {
    errno = EINVAL;
    return -1;
  }
  const std::string p = KRONativePath(path);
  int access = O_RDONLY;
  if ((flags & KROFileOpenWrite) && (flags & KROFileOpenRead)) access = O_RDWR;
  else if (flags & KROFileOpenWrite) access = O_WRONLY;
  const int base = access | O_CLOEXEC;
  if (!(flags & KROFileOpenCreate)) return open(p.c_str(), base);
  // Create exclusively first, so that we know whether the file is ours and
  // may be given the requested bits regardless of the umask.
  int fd = open(p.c_str(), base | O_CREAT | O_EXCL, 0600);
  if (fd < 0) {
    if (errno != EEXIST || (flags & KROFileOpenExclusive)) return -1;
    return open(p.c_str(), base);
  }
  if (fchmod(fd, static_cast<mode_t>(mode)) != 0) {
    // close and unlink may overwrite errno, so the error of fchmod is put back after the new file
    // is removed.
    const int e = errno;
    close(fd);
    unlink(p.c_str());
    errno = e;
    return -1;
  }
  return fd;
}

namespace {

// Reads (up to end of file) or writes all bytes, at the descriptor's position
// (offset < 0) or at an offset, retrying short transfers and interruptions.
// Answers the bytes moved, or -1.
int64_t Transfer(int fd, char* bytes, size_t length, int64_t offset, bool writing) {
  size_t done = 0;
  while (done < length) {
    const off_t at = static_cast<off_t>(offset + static_cast<int64_t>(done));
    ssize_t n;
    if (writing) n = offset < 0 ? write(fd, bytes + done, length - done) : pwrite(fd, bytes + done, length - done, at);
    else n = offset < 0 ? read(fd, bytes + done, length - done) : pread(fd, bytes + done, length - done, at);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    // For a read this is the end of the file, and the shorter count is answered.
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<int64_t>(done);
}

}  // namespace

int64_t KROFileRead(int fd, void* buffer, size_t length) {
  return Transfer(fd, static_cast<char*>(buffer), length, -1, false);
}

int64_t KROFileReadAt(int fd, void* buffer, size_t length, int64_t offset) {
  // Transfer takes a negative offset to mean the current position, so one from a caller must be
  // stopped here.
  if (offset < 0) {
    errno = EINVAL;
    return -1;
  }
  return Transfer(fd, static_cast<char*>(buffer), length, offset, false);
}

int KROFileWrite(int fd, const void* buffer, size_t length) {
  // Transfer has one pointer type for both directions; when writing it only reads from the buffer.
  const int64_t n = Transfer(fd, static_cast<char*>(const_cast<void*>(buffer)), length, -1, true);
  // A short write that reported no error has set no errno, so EIO is supplied.
  if (n >= 0 && static_cast<size_t>(n) != length) errno = EIO;
  return static_cast<size_t>(n) == length && n >= 0 ? 0 : -1;
}

int KROFileWriteAt(int fd, const void* buffer, size_t length, int64_t offset) {
  if (offset < 0) {
    errno = EINVAL;
    return -1;
  }
  const int64_t n = Transfer(fd, static_cast<char*>(const_cast<void*>(buffer)), length, offset, true);
  if (n >= 0 && static_cast<size_t>(n) != length) errno = EIO;
  return static_cast<size_t>(n) == length && n >= 0 ? 0 : -1;
}

int64_t KROFileSeek(int fd, int64_t offset, int whence) {
  // Fixes whence as 0 for the start, 1 for the current position and 2 for the end, whatever values
  // the system's constants have.
  static const int kWhence[3] = {SEEK_SET, SEEK_CUR, SEEK_END};
  if (whence < 0 || whence > 2) {
    errno = EINVAL;
    return -1;
  }
  return static_cast<int64_t>(lseek(fd, static_cast<off_t>(offset), kWhence[whence]));
}

int64_t KROFileSize(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

int KROFileTruncate(int fd, int64_t length) {
  if (length < 0) {
    errno = EINVAL;
    return -1;
  }
  while (ftruncate(fd, static_cast<off_t>(length)) != 0) {
    if (errno != EINTR) return -1;
  }
  return 0;
}

int KROFileCommit(int fd) { return fsync(fd) == 0 ? 0 : -1; }

// Not retried on EINTR: Linux has released the descriptor by then, and another thread may already
// have been given its number.
int KROFileClose(int fd) { return close(fd) == 0 ? 0 : -1; }

int KROFileUnlink(const char* path) {
  if (!path) {
    errno = EINVAL;
    return -1;
  }
  return unlink(KRONativePath(path).c_str()) == 0 ? 0 : -1;
}

int KROFileRename(const char* from, const char* to) {
  if (!from || !to) {
    errno = EINVAL;
    return -1;
  }
  return rename(KRONativePath(from).c_str(), KRONativePath(to).c_str()) == 0 ? 0 : -1;
}

// Takes the path of an entry and syncs the folder holding it: "/a/b.txt" syncs "/a", "/b.txt"
// syncs "/" and "b.txt" syncs ".". KROFileSink::Commit calls this after its rename, because the
// new name is durable only once the folder is.
int KROFileSyncDirectory(const char* path) {
  if (!path) {
    errno = EINVAL;
    return -1;
  }
  std::string dir = KRONativePath(path);
  const size_t slash = dir.rfind('/');
  dir = slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : dir.substr(0, slash));
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  const int rc = fsync(fd);
  // Commit looks for EINVAL after a failure, so close must not disturb the errno of fsync.
  const int e = errno;
  close(fd);
  errno = e;
  return rc == 0 ? 0 : -1;
}

int KROFileAccess(const char* path, int mode) {
  // Mode is 0 for existence, 2 for writing, 4 for reading or 6 for both; another bit is refused.
  if (!path || (mode & ~6) != 0) {
    errno = EINVAL;
    return -1;
  }
  int how = F_OK;
  if (mode & 2) how |= W_OK;
  if (mode & 4) how |= R_OK;
  return access(KRONativePath(path).c_str(), how) == 0 ? 0 : -1;
}

namespace {
void FillInfo(const struct stat& st, KROFileInfo* info) {
  // Holds the file type bits as well as the permissions.
  info->Mode = static_cast<uint32_t>(st.st_mode);
  info->IsDirectory = S_ISDIR(st.st_mode) ? 1 : 0;
  info->Size = static_cast<int64_t>(st.st_size);
  info->ModificationTime = static_cast<int64_t>(st.st_mtime);
  info->Device = static_cast<uint64_t>(st.st_dev);
  info->Inode = static_cast<uint64_t>(st.st_ino);
}
}  // namespace

int KROGetFileInfo(const char* path, KROFileInfo* info) {
  if (!path || !info) {
    errno = EINVAL;
    return -1;
  }
  struct stat st;
  // stat follows symbolic links, so the answer describes the target.
  if (stat(KRONativePath(path).c_str(), &st) != 0) return -1;
  FillInfo(st, info);
  return 0;
}

int KROGetOpenFileInfo(int fd, KROFileInfo* info) {
  if (!info) {
    errno = EINVAL;
    return -1;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) return -1;
  FillInfo(st, info);
  return 0;
}

std::string KROGetTempDirectory() {
  const char* env = KROGetEnv("TMPDIR");
  std::string dir = (env && *env) ? KRONativePath(env) : std::string();
  struct stat st;
  // A TMPDIR that is unset, missing or not a folder falls back to /tmp.
  if (dir.empty() || stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) dir = "/tmp";
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

// Answers a leaf name: up to 32 characters of the prefix, with those outside letters, digits, '-'
// and '_' turned into '_', then 12 drawn from the alphabet. The prefix "my file." gives "my_file_"
// and 12 more.
std::string KROMakeTempName(const char* prefix) {
  static const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string name;
  for (const char* p = prefix; p && *p && name.size() < 32; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    name += ok ? static_cast<char>(c) : '_';
  }
  unsigned char random[12];
  size_t got = 0;
  while (got < sizeof random) {
    const ssize_t n = getrandom(random + got, sizeof random - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    got += static_cast<size_t>(n);
  }
  for (size_t i = got; i < sizeof random; ++i) random[i] = static_cast<unsigned char>(std::rand());
  for (unsigned char r : random) name += kAlphabet[r % 36];
  return name;
}

int KROCreateTempFile(const char* directory, const char* prefix, const char* suffix, std::string* path,
                      std::string* name) {
  // A slash in the suffix would point into another folder. The prefix needs no such check, as
  // KROMakeTempName replaces its slashes.
  if (!directory || !*directory || (suffix && std::strchr(suffix, '/'))) {
    errno = EINVAL;
    return -1;
  }
  std::string dir = KRONativePath(directory);
  if (dir.back() != '/') dir += '/';
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string leaf = KROMakeTempName(prefix) + (suffix ? suffix : "");
    const std::string full = dir + leaf;
    // O_EXCL fails on an existing name, even a symbolic link, so an open that succeeds has created
    // the file.
    const int fd = open(full.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      fchmod(fd, 0600);
      if (path) *path = full;
      if (name) *name = leaf;
      return fd;
    }
    // Only a name already in use is worth another draw.
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

// Joins without changing the separators already there. "a" and "b" need 4 bytes: both names, the
// slash and the ending zero. When the result does not fit, the buffer holds an empty string, not a
// cut path.
int KROMakePath(const char* directory, const char* name, char* buffer, size_t size) {
  if (!buffer || size == 0) return -1;
  buffer[0] = 0;
  if (!directory || !name) return -1;
  const size_t d = std::strlen(directory), n = std::strlen(name);
  const bool sep = d > 0 && directory[d - 1] != '/' && directory[d - 1] != '\\';
  const size_t total = d + (sep ? 1 : 0) + n;
  if (total + 1 > size) return -1;
  std::memcpy(buffer, directory, d);
  if (sep) buffer[d] = '/';
  std::memcpy(buffer + d + (sep ? 1 : 0), name, n);
  buffer[total] = 0;
  return 0;
}

namespace {
int RangeLock(int fd, int64_t offset, int64_t length, short type) {
  // fcntl reads a length of 0 as "to the end of the file", so it is refused here.
  if (offset < 0 || length <= 0) {
    errno = EINVAL;
    return -1;
  }
  struct flock fl;
  std::memset(&fl, 0, sizeof fl);
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = static_cast<off_t>(length);
  fl.l_pid = 0;  // required for open-file-description locks
  // Such a lock belongs to the open file description: two separate opens conflict even within one
  // process, and closing one does not drop the other's lock. The call does not wait for a holder.
  while (fcntl(fd, F_OFD_SETLK, &fl) != 0) {
    if (errno == EINTR) continue;
    // Either code may mean that another holder has the range; callers need to test only for
    // EAGAIN.
    if (errno == EACCES) errno = EAGAIN;
    return -1;
  }
  return 0;
}
}  // namespace

int KROFileLockRange(int fd, int64_t offset, int64_t length, int shared) {
  // A shared lock needs a descriptor open for reading, an exclusive one a descriptor open for
  // writing.
  return RangeLock(fd, offset, length, shared ? F_RDLCK : F_WRLCK);
}

int KROFileUnlockRange(int fd, int64_t offset, int64_t length) { return RangeLock(fd, offset, length, F_UNLCK); }
