// Opening a member, and reading, writing and moving in it.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

#include "KROFMInternal.h"
#include "KROFileServices.h"

using kro_fm::Report;

namespace {

const char kOpen[] = "FM_OPEN";
const char kRead[] = "FM_READ";
const char kWrite[] = "FM_WRITE";
const char kSeek[] = "FM_LSEEK";

// Refusing separators and the two dot names keeps the member directly inside its directory; a name
// such as "a..b" still passes.
bool SafeLeaf(const char* name) {
  if (!name || !*name || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
  return !std::strchr(name, '/') && !std::strchr(name, '\\');
}

// Opens and locks; answers the descriptor or -1 with the failure reported.
// The lock is taken on the open file; when the name no longer designates that
// file afterwards (it was replaced or deleted meanwhile), the open is retried.
int OpenLocked(KROFMFile* f, bool* created) {
  int flags = KROFileOpenRead;
  if (f->type != 4) flags |= KROFileOpenWrite;
  if (f->type == 0) flags |= KROFileOpenCreate | KROFileOpenExclusive;
  for (int attempt = 0; attempt < 8; ++attempt) {
    // A close through a copy and fmunlnk hold this ".ulk" file while they replace or remove the
    // member, so the open fails at once instead of waiting.
    if (KROFileAccess((f->path + ".ulk").c_str(), 0) == 0) {
      Report(kOpen, 35, 0);
      return -1;
    }
    const int fd = KROFileOpen(f->path.c_str(), flags, f->perm);
    if (fd < 0) {
      const int e = errno;
      Report(kOpen, e == ENOENT ? 3 : (e == EEXIST ? 4 : 8), e);
      return -1;
    }
    *created = f->type == 0;
    // Type 4 asks for a shared lock, so readers can coexist; the other types ask for an exclusive
    // one.
    if (KROFileLockRange(fd, kro_fm::kLockOffset, kro_fm::kLockLength, f->type == 4) != 0) {
      const int e = errno;
      KROFileClose(fd);
      Report(kOpen, 10, e);
      return -1;
    }
    // Device and inode together identify a file. If a close renames a new copy over the member
    // between the open and the lock, this descriptor still refers to the old file, and work on it
    // would miss the new content.
    KROFileInfo opened, named;
    if (KROGetOpenFileInfo(fd, &opened) == 0 && KROGetFileInfo(f->path.c_str(), &named) == 0 &&
        opened.Device == named.Device && opened.Inode == named.Inode)
      return fd;
    KROFileClose(fd);  // replaced or removed while we opened it
    // Type 0 does not retry: the file it created no longer bears this name, so the open ends with
    // code 10.
    if (f->type == 0) break;
  }
  Report(kOpen, 10, 0);
  return -1;
}

}  // namespace

int64_t kro_fm::DataSize(const KROFMFile* f) {
  // A read-only member cannot change while it is open: writers need the
  // exclusive lock.
  return f->writeMode != 0 ? f->end : f->oldSize;
}

// In write modes the buffer holds the whole file and pos is the file offset. For a read-only
// member, windowOffset 65536 and pos 100 give 65636.
int64_t kro_fm::Position(const KROFMFile* f) { return f->writeMode != 0 ? f->pos : f->windowOffset + f->pos; }

void kro_fm::SetCommitOffset(KROFMFile* f, int64_t offset) {
  if (f && f->writeMode == 2 && offset >= 0) f->commitOffset = offset;
}

void kro_fm::CutAtWrittenEnd(KROFMFile* f) {
  if (!f || f->writeMode != 2 || f->writtenEnd <= 0) return;
  f->end = f->writtenEnd;
  if (f->pos > f->end) f->pos = f->end;
  // With 800 bytes on disk and the furthest write ending at 480, end becomes 480 and the close
  // truncates the file to that size.
  if (f->end < f->oldSize) f->dirtyLow = std::min(f->dirtyLow, f->end);
}

KROFMFile* fmopen(const char* directory, const char* name, int type, int mode, int deleteAtClose) {
  kro_fm::Trace();
  if (type != 0 && type != 2 && type != 4 && type != 6) {
    Report(kOpen, 1, 0);
    return nullptr;
  }
  char path[4096];
  if (!directory || !SafeLeaf(name) || mode < 0 || mode > 07777 ||
      KROMakePath(directory, name, path, sizeof path) != 0) {
    Report(kOpen, 8, EINVAL);
    return nullptr;
  }
  // These checks give codes 6 and 7 for an existing file. A missing one passes on to OpenLocked,
  // which creates it for type 0 and reports code 3 otherwise.
  if (KROFileAccess(path, 0) == 0) {
    if (KROFileAccess(path, 4) != 0) {
      Report(kOpen, 6, errno);
      return nullptr;
    }
    if (type != 4 && KROFileAccess(path, 2) != 0) {
      Report(kOpen, 7, errno);
      return nullptr;
    }
  }
  std::unique_ptr<KROFMFile> f(new (std::nothrow) KROFMFile);
  if (!f) {
    Report(kOpen, 2, ENOMEM);
    return nullptr;
  }
  f->directory = directory;
  f->name = name;
  f->path = path;
  f->perm = static_cast<unsigned>(mode);
  f->type = type;
  f->readFlag = 1;
  f->writeMode = type == 4 ? 0 : (type == 6 ? 2 : 1);
  f->deleteAtClose = deleteAtClose ? 1 : 0;

  bool created = false;
  f->fd = OpenLocked(f.get(), &created);
  if (f->fd < 0) return nullptr;
  // Callers pass errno as an argument, so it is read before the unlock and close here can change
  // it.
  auto fail = [&](int code, int e) -> KROFMFile* {
    KROFileUnlockRange(f->fd, kro_fm::kLockOffset, kro_fm::kLockLength);
    KROFileClose(f->fd);
    if (created) KROFileUnlink(f->path.c_str());
    Report(kOpen, code, e);
    return nullptr;
  };
  const int64_t size = KROFileSize(f->fd);
  if (size < 0) return fail(25, errno);
  f->oldSize = size;
  try {
    // Even an empty file gets a buffer with capacity, because a read-only refill asks for
    // data.size() bytes.
    if (size == 0) {
      f->data.assign(static_cast<size_t>(kro_fm::kGrowth), 0);
    } else if (f->writeMode != 0) {
      // The close rebuilds the content from this buffer, so a write mode needs every byte and a
      // short read is a failure; the read-only window below accepts one.
      f->data.assign(static_cast<size_t>(size), 0);
      const int64_t got = KROFileReadAt(f->fd, f->data.data(), static_cast<size_t>(size), 0);
      if (got != size) return fail(19, got < 0 ? errno : 0);
      f->end = size;
    } else {
      f->data.assign(static_cast<size_t>(kro_fm::kWindow), 0);
      const int64_t got = KROFileReadAt(f->fd, f->data.data(), f->data.size(), 0);
      if (got < 0) return fail(19, errno);
      f->end = got;
    }
  } catch (const std::bad_alloc&) {
    return fail(2, ENOMEM);
  }
  f->pos = type == 2 ? f->end : 0;
  return f.release();
}

int fmread(KROFMFile* f, void* buffer, int64_t length) {
  if (!f || !f->readFlag) {
    Report(kRead, 17, 0);
    return -1;
  }
  if (length < 0 || (length > 0 && !buffer)) {
    Report(kRead, 19, EINVAL);
    return -1;
  }
  unsigned char* out = static_cast<unsigned char*>(buffer);
  if (f->writeMode != 0) {
    // The check comes before the copy, so a read past the end delivers nothing and leaves the
    // position as it was.
    if (length > f->end - f->pos) {
      Report(kRead, 33, 0);
      return -1;
    }
    if (length) std::memcpy(out, f->data.data() + f->pos, static_cast<size_t>(length));
    f->pos += length;
    return 0;
  }
  const int64_t start = kro_fm::Position(f);
  int64_t done = 0;
  // A read may span windows: 10 bytes at offset 65530 of a longer file take 6 from the first
  // window, then 4 after the refill at 65536.
  while (done < length) {
    if (f->pos >= f->end) {
      // Refill the window with the next bytes of the file.
      f->windowOffset += f->end;
      f->pos = f->end = 0;
      const int64_t got = KROFileReadAt(f->fd, f->data.data(), f->data.size(), f->windowOffset);
      if (got <= 0) {
        const int e = got < 0 ? errno : 0;
        // Back to where the call began, with an empty window.
        f->windowOffset = start;
        f->pos = f->end = 0;
        Report(kRead, got < 0 ? 19 : 33, e);
        return -1;
      }
      f->end = got;
    }
    const int64_t n = std::min(length - done, f->end - f->pos);
    std::memcpy(out + done, f->data.data() + f->pos, static_cast<size_t>(n));
    f->pos += n;
    done += n;
  }
  return 0;
}

int fmwrite(KROFMFile* f, const void* buffer, int64_t length) {
  if (!f || f->writeMode == 0) {
    Report(kWrite, 18, 0);
    return -1;
  }
  if (length < 0 || (length > 0 && !buffer)) {
    Report(kWrite, 21, EINVAL);
    return -1;
  }
  // Growth is at least 4096 bytes: with capacity 4096 and pos 4090, a write of 10 finds room for 6
  // and enlarges the buffer to 8192. As pos never exceeds the capacity, adding length is enough
  // for longer writes.
  if (length > kro_fm::Capacity(f) - f->pos) {
    try {
      f->data.resize(f->data.size() + static_cast<size_t>(std::max(kro_fm::kGrowth, length)), 0);
    } catch (const std::bad_alloc&) {
      Report(kWrite, 2, ENOMEM);
      return -1;
    }
  }
  if (length) std::memcpy(f->data.data() + f->pos, buffer, static_cast<size_t>(length));
  if (length) f->dirtyLow = std::min(f->dirtyLow, f->pos);
  f->pos += length;
  f->end = std::max(f->end, f->pos);
  f->writtenEnd = std::max(f->writtenEnd, f->pos);
  // In write mode 1 the last write decides the final length: after 80 bytes written at 240 in an
  // 800-byte member, the close keeps 320 bytes, although end stays 800.
  if (f->writeMode == 1) f->keep = f->pos;
  return 0;
}

int64_t fmlseek(KROFMFile* f, int64_t offset, int whence) {
  if (!f) {
    Report(kSeek, 24, EBADF);
    return -1;
  }
  if (whence < 0 || whence > 2) {
    Report(kSeek, 1, 0);
    return -1;
  }
  if (f->writeMode != 0) {
    // -1 stands for a refused move; the target must lie within 0 and end, so no write can leave a
    // gap. With end 800, whence 2 and offset -160 give 640.
    int64_t target = -1;
    if (whence == 0 && offset >= 0 && offset <= f->end) target = offset;
    if (whence == 1 && offset >= -f->pos && offset <= f->end - f->pos) target = f->pos + offset;
    if (whence == 2 && offset <= 0 && offset >= -f->end) target = f->end + offset;
    if (target < 0) {
      Report(kSeek, 24, EINVAL);
      return -1;
    }
    f->pos = target;
    return target;
  }
  int64_t base = 0;
  if (whence == 1) base = kro_fm::Position(f);
  if (whence == 2) base = KROFileSize(f->fd);
  if (base < 0 || (offset < 0 && -offset > base)) {
    Report(kSeek, 24, base < 0 ? errno : EINVAL);
    return -1;
  }
  // A read-only target may lie past the end of the file; the next read of one byte or more then
  // fails with code 33.
  const int64_t target = base + offset;
  // A target inside the window, its end included, only moves pos. Any other empties the window,
  // and the next fmread loads it from the target.
  if (target >= f->windowOffset && target <= f->windowOffset + f->end) {
    f->pos = target - f->windowOffset;
  } else {
    f->windowOffset = target;
    f->pos = f->end = 0;
  }
  return target;
}
