// Writing a member back at close, and deleting it.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "KRODurableFile.h"
#include "KROFMInternal.h"
#include "KROFileServices.h"
#include "KROTime.h"

using kro_fm::Report;

namespace {

const char kClose[] = "FM_CLOSE";
const char kUnlink[] = "FM_UNLINK";
const unsigned char kEndWord[4] = {0xFF, 0xFF, 0xFF, 0xFF};

// A failure of a step: its code and system error.
struct Failure {
  int code = 0;
  int error = 0;
  bool Set(int c, int e) {
    if (!code) {
      code = c;
      error = e;
    }
    return false;
  }
};

// The bytes the close makes final: the data (up to the length to keep in
// write mode 1), ending with the end cards and starting with the header when
// asked. Also lowers the changed-bytes mark of an in-place member.
bool FinalContent(KROFMFile* f, int rewriteHeader, int64_t headerLength, const void* header, int endCardsFlag,
                  int64_t endCardsLength, const void* endCards, std::vector<unsigned char>* out) {
  const int64_t length = (f->writeMode == 1 && f->keep > 0) ? f->keep : f->end;
  out->assign(f->data.begin(), f->data.begin() + length);
  if (endCardsFlag && endCardsLength > 0 && endCards) {
    const unsigned char* cards = static_cast<const unsigned char*>(endCards);
    const bool ends = length >= endCardsLength &&
                      std::memcmp(out->data() + length - endCardsLength, cards, static_cast<size_t>(endCardsLength)) == 0;
    if (!ends) {
      out->insert(out->end(), cards, cards + endCardsLength);
      f->dirtyLow = std::min(f->dirtyLow, length);
    }
  }
  if (rewriteHeader && headerLength > 0 && header) {
    if (static_cast<int64_t>(out->size()) < headerLength) out->resize(static_cast<size_t>(headerLength), 0);
    std::memcpy(out->data(), header, static_cast<size_t>(headerLength));
    f->dirtyLow = 0;
  }
  return true;
}

int LockFileCreate(const std::string& memberPath) {
  return KROFileOpen((memberPath + ".ulk").c_str(), KROFileOpenRead | KROFileOpenWrite | KROFileOpenCreate |
                                                        KROFileOpenExclusive, 0600);
}

// Write mode 1: the content goes into a new copy "<member>_<pid>" (a
// durable replacement, KROFileSink), which is synced and then renamed over
// the member while the lock file is held. Before the rename the member is
// untouched; after it the member is the new content; the copy is never
// removed once it has replaced the member.
bool CloseThroughCopy(KROFMFile* f, const std::vector<unsigned char>& content, Failure* failure, bool* replaced) {
  KROFileInfo info;
  const unsigned perm = KROGetOpenFileInfo(f->fd, &info) == 0 ? (info.Mode & 07777u) : f->perm;
  const std::string copyPath = f->path + "_" + std::to_string(KROGetProcessId());
  KROFileSink copy(f->path.c_str(), perm, copyPath.c_str());
  if (!copy.IsOpen()) return failure->Set(copy.Error() == EEXIST ? 5 : 9, copy.Error());
  int lfd = -1;
  auto abandon = [&](int code, int e) {
    failure->Set(code, e);
    copy.Close();
    if (lfd >= 0) {
      KROFileClose(lfd);
      KROFileUnlink((f->path + ".ulk").c_str());
    }
    return false;
  };
  if (KROFileLockRange(copy.Descriptor(), kro_fm::kLockOffset, kro_fm::kLockLength, 0) != 0)
    return abandon(11, errno);
  if (copy.Write(content.data(), content.size()) != 0) return abandon(22, copy.Error());
  if (copy.Sync() != 0) return abandon(23, copy.Error());
  lfd = LockFileCreate(f->path);
  if (lfd < 0) return abandon(12, errno);
  if (copy.Commit() != 0 && !copy.Replaced()) return abandon(16, copy.Error());
  *replaced = true;
  // The new member stays locked through the copy's descriptor until here.
  if (copy.Close() != 0) failure->Set(13, copy.Error());
  KROFileUnlockRange(f->fd, kro_fm::kLockOffset, kro_fm::kLockLength);
  if (KROFileClose(f->fd) != 0) failure->Set(12, errno);
  f->fd = -1;
  const int closeLock = KROFileClose(lfd);
  if (KROFileUnlink((f->path + ".ulk").c_str()) != 0 || closeLock != 0) failure->Set(34, errno);
  return failure->code == 0;
}

// Write mode 2: the changed bytes are written in place. With a commit
// offset P, the close first writes the end word at P (the member then reads
// as its records before P), then every other changed byte and the new size,
// then the 4 bytes at P, each step made durable before the next; a reader
// sees the complete old records before P until the last step, and the
// complete new member after it.
bool CloseInPlace(KROFMFile* f, const std::vector<unsigned char>& content, Failure* failure) {
  const int64_t total = static_cast<int64_t>(content.size());
  const int64_t low = std::min(f->dirtyLow, total);
  const bool cut = total < f->oldSize;
  if (low >= total && !cut) return true;
  auto write = [&](int64_t from, int64_t to) {
    if (to <= from) return true;
    if (KROFileWriteAt(f->fd, content.data() + from, static_cast<size_t>(to - from), from) == 0) return true;
    return failure->Set(21, errno);
  };
  auto commit = [&]() { return KROFileCommit(f->fd) == 0 ? true : failure->Set(23, errno); };
  auto truncate = [&]() { return !cut || KROFileTruncate(f->fd, total) == 0 ? true : failure->Set(26, errno); };
  const int64_t p = f->commitOffset;
  if (p >= low && p + 4 <= total) {
    if (p + 4 <= f->oldSize) {
      unsigned char old[4];
      if (KROFileReadAt(f->fd, old, 4, p) != 4) return failure->Set(19, errno);
      if (std::memcmp(old, kEndWord, 4) != 0) {
        if (KROFileWriteAt(f->fd, kEndWord, 4, p) != 0) return failure->Set(21, errno);
        if (!commit()) return false;
      }
    }
    if (!write(low, p) || !write(p + 4, total) || !truncate() || !commit()) return false;
    return write(p, p + 4) && commit();
  }
  return write(low, total) && truncate() && commit();
}

int Close(KROFMFile* raw, int rewriteHeader, int64_t headerLength, const void* header, int endCardsFlag,
          int64_t endCardsLength, const void* endCards) {
  std::unique_ptr<KROFMFile> f(raw);
  if (!f) {
    Report(kClose, 12, EBADF);
    return -1;
  }
  Failure failure;
  if (f->writeMode != 0 && f->fd >= 0) {
    std::vector<unsigned char> content;
    bool ok = false;
    try {
      ok = FinalContent(f.get(), rewriteHeader, headerLength, header, endCardsFlag, endCardsLength, endCards,
                        &content);
    } catch (const std::bad_alloc&) {
      failure.Set(2, ENOMEM);
    }
    if (ok && f->writeMode == 1) {
      bool replaced = false;
      if (!CloseThroughCopy(f.get(), content, &failure, &replaced) && !replaced && f->type == 0) {
        // A member this handle created and that is still empty goes away.
        if (KROFileSize(f->fd) == 0) KROFileUnlink(f->path.c_str());
      }
    } else if (ok) {
      CloseInPlace(f.get(), content, &failure);
    }
  }
  if (f->fd >= 0) {
    KROFileUnlockRange(f->fd, kro_fm::kLockOffset, kro_fm::kLockLength);
    if (KROFileClose(f->fd) != 0) failure.Set(12, errno);
    f->fd = -1;
  }
  if (f->deleteAtClose && KROFileUnlink(f->path.c_str()) != 0) failure.Set(14, errno);
  if (failure.code) {
    Report(kClose, failure.code, failure.error);
    return -1;
  }
  return 0;
}

}  // namespace

void kro_fm::Abandon(KROFMFile* raw) {
  std::unique_ptr<KROFMFile> f(raw);
  if (!f || f->fd < 0) return;
  KROFileUnlockRange(f->fd, kLockOffset, kLockLength);
  KROFileClose(f->fd);
  if (f->type == 0 || f->deleteAtClose) KROFileUnlink(f->path.c_str());
}

int fmclose(KROFMFile* file) { return Close(file, 0, 0, nullptr, 0, 0, nullptr); }

int fmclos1(KROFMFile* file, int rewriteHeader, int64_t headerLength, const void* header, int endCardsFlag,
            int64_t endCardsLength, const void* endCards) {
  return Close(file, rewriteHeader, headerLength, header, endCardsFlag, endCardsLength, endCards);
}

int fmunlnk(KROFMFile* f) {
  if (!f) {
    Report(kUnlink, 14, EBADF);
    return -1;
  }
  if (f->writeMode == 0) {
    Report(kUnlink, 30, 0);
    return -1;
  }
  const int lfd = LockFileCreate(f->path);
  if (lfd < 0) {
    Report(kUnlink, 12, errno);
    return -1;
  }
  const std::string lockPath = f->path + ".ulk";
  if (f->fd >= 0) {
    KROFileUnlockRange(f->fd, kro_fm::kLockOffset, kro_fm::kLockLength);
    const int rc = KROFileClose(f->fd);
    f->fd = -1;
    if (rc != 0) {
      const int e = errno;
      KROFileClose(lfd);
      KROFileUnlink(lockPath.c_str());
      Report(kUnlink, 12, e);
      return -1;
    }
  }
  if (KROFileUnlink(f->path.c_str()) != 0) {
    const int e = errno;
    KROFileClose(lfd);
    KROFileUnlink(lockPath.c_str());
    Report(kUnlink, 14, e);
    return -1;
  }
  KROFileSyncDirectory(f->path.c_str());
  KROFileClose(lfd);
  if (KROFileUnlink(lockPath.c_str()) != 0) {
    Report(kUnlink, 34, errno);
    return -1;
  }
  delete f;
  return 0;
}
