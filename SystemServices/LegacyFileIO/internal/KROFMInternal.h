#ifndef KROFMInternal_h
#define KROFMInternal_h
// The member handle and the services the member routines use beyond the
// exported ones.
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "KROFMServices.h"

class KROTrace;

struct KROFMFile {
  std::string directory;
  std::string name;
  std::string path;  // directory/name
  unsigned perm = 0;
  int fd = -1;
  int type = 0;
  int readFlag = 0;
  int writeMode = 0;  // 0 read-only, 1 through a copy, 2 in place
  // The buffer: data.size() is the capacity; valid data is [0, end).
  std::vector<unsigned char> data;
  int64_t pos = 0;
  int64_t end = 0;
  int64_t keep = 0;  // write mode 1: end of the last write, 0 when none
  int deleteAtClose = 0;
  // Read-only window: the file offset of data[0].
  int64_t windowOffset = 0;
  // In place: size on disk at open, lowest changed offset, end of the
  // furthest write, and the commit offset (-1 when none).
  int64_t oldSize = 0;
  int64_t dirtyLow = std::numeric_limits<int64_t>::max();
  int64_t writtenEnd = 0;
  int64_t commitOffset = -1;
};

namespace kro_fm {

const int64_t kLockOffset = 213;
const int64_t kLockLength = 8;
const int64_t kWindow = 64 * 1024;
const int64_t kGrowth = 4096;

// The trace "FMServices", opened on first use.
KROTrace* Trace();
// Records a failure code for fmerror and reports it on the trace.
// systemError: an errno value (0 for none).
void Report(const char* function, int code, int systemError);
// Size of the member's data: the end of the data in write modes, the file's
// size at open for a read-only member.
int64_t DataSize(const KROFMFile* file);
// Position of the member (the logical file position for a read-only one).
int64_t Position(const KROFMFile* file);
// Capacity of the buffer.
inline int64_t Capacity(const KROFMFile* file) { return static_cast<int64_t>(file->data.size()); }
// In place: the offset of the first 4 bytes whose change makes the new data
// readable (a length card written at a card boundary, all bytes before it
// belonging to complete records). The close then writes "end of member" at
// that offset first, then everything else, then those 4 bytes, each step
// made durable before the next.
void SetCommitOffset(KROFMFile* file, int64_t offset);
// In place: makes the end of the furthest write the end of the data (the
// file is cut there at close); nothing when nothing was written.
void CutAtWrittenEnd(KROFMFile* file);

// Releases a handle without writing anything back: unlocks and closes the
// file, and removes it when this handle created it (open type 0).
void Abandon(KROFMFile* file);

}  // namespace kro_fm

#endif
