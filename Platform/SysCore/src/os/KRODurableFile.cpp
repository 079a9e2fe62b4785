// Durable replacement of a file: temporary beside the target, fsync, rename,
// fsync of the folder; the temporary removed on every path that does not
// reach the rename.
#include "KRODurableFile.h"

#include <sys/stat.h>

#include <cerrno>

#include "KROFileServices.h"

namespace {

// The folder part of a native path and its last name.
void SplitPath(const std::string& path, std::string* folder, std::string* name) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    *folder = ".";
    *name = path;
  } else {
    *folder = slash == 0 ? std::string("/") : path.substr(0, slash);
    *name = path.substr(slash + 1);
  }
}

}  // namespace

KROFileSink::KROFileSink(const char* path, unsigned mode, const char* tempPath) {
  if (!path || !*path || mode > 07777u) {
    _error = EINVAL;
    return;
  }
  _target = KRONativePath(path);
  std::string folder, name;
  SplitPath(_target, &folder, &name);
  if (name.empty()) {
    _error = EISDIR;
    return;
  }
  if (tempPath) {
    _temp = KRONativePath(tempPath);
    _fd = KROFileOpen(_temp.c_str(), KROFileOpenRead | KROFileOpenWrite | KROFileOpenCreate | KROFileOpenExclusive,
                      mode);
    if (_fd < 0) {
      _error = errno;
      _temp.clear();  // not ours to remove
    }
    return;
  }
  _fd = KROCreateTempFile(folder.c_str(), (name + ".").c_str(), ".tmp", &_temp, nullptr);
  if (_fd < 0) {
    _error = errno;
    _temp.clear();
    return;
  }
  if (fchmod(_fd, static_cast<mode_t>(mode)) != 0) Fail(errno);
}

KROFileSink::~KROFileSink() { Close(); }

int KROFileSink::Fail(int error) {
  if (!_error) _error = error ? error : EIO;
  Abandon();
  errno = _error;
  return -1;
}

void KROFileSink::Abandon() {
  if (_fd >= 0) KROFileClose(_fd);
  _fd = -1;
  if (!_replaced && !_temp.empty()) KROFileUnlink(_temp.c_str());
  _temp.clear();
}

int KROFileSink::Write(const void* bytes, size_t length) {
  if (_fd < 0 || _replaced) return Fail(EBADF);
  if (length == 0) return 0;
  if (KROFileWrite(_fd, bytes, length) != 0) return Fail(errno);
  _synced = false;
  return 0;
}

int KROFileSink::Sync() {
  if (_fd < 0) return Fail(EBADF);
  if (KROFileCommit(_fd) != 0) return Fail(errno);
  _synced = true;
  return 0;
}

int KROFileSink::Commit() {
  if (_fd < 0 || _replaced) return Fail(EBADF);
  if (!_synced && Sync() != 0) return -1;
  if (KROFileRename(_temp.c_str(), _target.c_str()) != 0) return Fail(errno);
  _replaced = true;
  // A file system that cannot sync a folder (EINVAL) has nothing to make
  // durable there.
  if (KROFileSyncDirectory(_target.c_str()) != 0 && errno != EINVAL) {
    if (!_error) _error = errno;
    return -1;
  }
  return 0;
}

int KROFileSink::Close() {
  int rc = 0;
  if (_fd >= 0 && KROFileClose(_fd) != 0) {
    if (!_error) _error = errno;
    rc = -1;
  }
  _fd = -1;
  Abandon();
  return rc;
}

int KROReplaceFile(const char* path, const void* bytes, size_t length, unsigned mode) {
  int error = 0;
  {
    KROFileSink sink(path, mode);
    if (!sink.IsOpen() || sink.Write(bytes, length) != 0 || sink.Commit() != 0 || sink.Close() != 0)
      error = sink.Error() ? sink.Error() : EIO;
  }
  if (!error) return 0;
  errno = error;
  return -1;
}
