// Closing and rewinding a member, and its information.
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <string>

#include "KROFileServices.h"
#include "KROZimInternal.h"

using kro_zim::Report;

namespace {

const char kClose[] = "KROZimClose";
const char kInfo[] = "KROZimInfo";

// Each card is four 0xFF bytes followed by EBCDIC blanks. KROZimRead recognises the end of a
// member by those four bytes.
const unsigned char* BuildEndCards() {
  static unsigned char cards[2 * kro_zim::kCard];
  for (int i = 0; i < 2 * kro_zim::kCard; ++i) cards[i] = (i % kro_zim::kCard) < 4 ? 0xFF : 0x40;
  return cards;
}

char* NewText(const char* bytes, size_t length) {
  char* text = new (std::nothrow) char[length + 1];
  if (!text) return nullptr;
  std::memcpy(text, bytes, length);
  text[length] = 0;
  return text;
}

}  // namespace

// The static pointer makes the cards be built once, on the first call. KROZimClose hands out the
// same bytes that EndsWithEndCards compares with.
const unsigned char* kro_zim::EndCards() {
  static const unsigned char* cards = BuildEndCards();
  return cards;
}

// Mode 1 rewinds to the first record and keeps the member open; mode 0 closes and frees it. An
// invalid mode leaves the member open and the caller's pointer unchanged.
int KROZimClose(KROZimFile** member, int* mode) {
  if (!member || !*member) return Report(kClose, 25, 12);
  if (!mode || (*mode != 0 && *mode != 1)) return Report(kClose, 24, 1);
  KROZimFile* m = *member;
  if (*mode == 1) {
    if (fmlseek(m->handle, kro_zim::kHeaderSize, 0) != kro_zim::kHeaderSize) return Report(kClose, 19, 23);
    // State 2 makes the next KROZimRead expect a length card, which is what follows the header.
    m->readState = 2;
    return Report(kClose, 0, 0);
  }
  // From here the member is freed on every return and the caller's pointer is null, even when the
  // close fails, so a failed close cannot be retried.
  std::unique_ptr<KROZimFile> owned(m);
  *member = nullptr;
  // firstRecordWrite stays negative until a record is written completely. A member opened "MOD" or
  // "REPL" with no record written is therefore neither cut nor given a commit offset.
  if (m->firstRecordWrite >= 0 && (m->mode == 2 || m->mode == 6)) {
    // A replacement ends where its records end; the records written become
    // readable only once they are all on the disk.
    if (m->mode == 6) kro_fm::CutAtWrittenEnd(m->handle);
    kro_fm::SetCommitOffset(m->handle, m->firstRecordWrite);
  }
  const int rc = fmclos1(m->handle, 0, 0, nullptr, m->endCardMode != 0 ? 1 : 0, 2 * kro_zim::kCard,
                         kro_zim::EndCards());
  m->handle = nullptr;
  if (rc != 0) {
    const int code = fmerror();
    if (code == 2) return Report(kClose, 23, 2);
    if (code == 14) return Report(kClose, 20, 27);
    return Report(kClose, 18, 18);
  }
  return Report(kClose, 0, 0);
}

// The outputs are nulled first, so a failure leaves no stale pointers; size is written only on
// success. Creation date and time come from the header, fileDate and fileTime from the file's
// modification time. The caller releases each string with delete[].
int KROZimInfo(KROZimFile* m, char** name, char** description, char** creationDate, char** creationTime,
               char** fileDate, char** fileTime, char** date2, char** date3, int64_t* size) {
  char* const* outs[] = {name, description, creationDate, creationTime, fileDate, fileTime, date2, date3};
  for (char* const* out : outs)
    if (out) *const_cast<char**>(out) = nullptr;
  if (!m || !m->handle) return Report(kInfo, 24, 12);
  char path[4096];
  KROFileInfo info;
  if (KROMakePath(m->directory.c_str(), m->fileName.c_str(), path, sizeof path) != 0 ||
      KROGetFileInfo(path, &info) != 0)
    return Report("KROZimINFO", 11, 56, errno);
  unsigned char header[kro_zim::kHeaderSize];
  // The conversion works on a copy because m->header must stay in EBCDIC. The description at 80 to
  // 159 is returned as stored, since BuildHeader does not convert it either.
  std::memcpy(header, m->header, sizeof header);
  KROZimFromEbcdic(header, 80);
  KROZimFromEbcdic(header + 160, 14);
  const time_t mtime = static_cast<time_t>(info.ModificationTime);
  struct tm local;
  localtime_r(&mtime, &local);
  char date[16], clock[16];
  // tm_yday counts from 0, hence the 1 added: 1 February 2024 gives "24.032".
  std::snprintf(date, sizeof date, "%02d.%03d", local.tm_year % 100, local.tm_yday + 1);
  std::snprintf(clock, sizeof clock, "%02d.%02d.%02d", local.tm_hour, local.tm_min, local.tm_sec);
  const char* headerName = reinterpret_cast<const char*>(header);
  // A name of 80 characters has no terminator in the header, so the search for its end is bounded.
  if (name) *name = NewText(headerName, strnlen(headerName, 80));
  if (description) *description = NewText(reinterpret_cast<const char*>(m->header + 80), 80);
  if (creationDate) *creationDate = NewText(reinterpret_cast<const char*>(header + 160), 6);
  if (creationTime) *creationTime = NewText(reinterpret_cast<const char*>(header + 166), 8);
  if (fileDate) *fileDate = NewText(date, 6);
  if (fileTime) *fileTime = NewText(clock, 8);
  if (date2) *date2 = NewText("00.000", 6);
  if (date3) *date3 = NewText("00.000", 6);
  if (size) *size = info.Size;
  return Report(kInfo, 0, 0);
}
