// Opening a member: path splitting, directory checks, finding the member
// file, creating or reading its header, and positioning.
#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <vector>

#include "KROFileServices.h"
#include "KRONamingFilter.h"
#include "KROZimInternal.h"

using kro_zim::Report;

namespace {

const char kOpen[] = "KROZimOpen";
const char kDirectory[] = "FILOPE";
const unsigned char kData[4] = {0xC4, 0xC1, 0xE3, 0xC1};  // "DATA" in EBCDIC

// Message code of an open failure, by result code.
int OpenMessage(int result) {
  switch (result) {
    case 2: return 13;
    case 4: return 14;
    case 5: return 16;
    case 6: return 22;
    case 7: return 23;
    case 8: return 5;
    case 9: return 4;
    case 17: return 15;
    case 23: return 2;
    case 24: return 1;
    default: return 17;
  }
}

// Traces the message that belongs to the result and hands the result back, so callers can return
// it directly. Results without a message of their own, such as 11 and 12, use message 17.
int Fail(int result, int systemError = 0) { return Report(kOpen, result, OpenMessage(result), systemError); }

// Result code of a failed fmopen.
int FromService(int code) {
  switch (code) {
    case 2: return 23;
    case 3: return 2;
    case 4: return 4;
    case 6: return 9;
    case 7: return 8;
    case 10: return 5;
    default: return 11;
  }
}

// Copies no terminator, so a text fills its header field exactly and leaves the next one alone.
void PutText(unsigned char* at, const char* text) { std::memcpy(at, text, std::strlen(text)); }

// Fills the header in memory only. The name takes bytes 0 to 79, the description 80 to 159, dates
// and times start at 160, the coding word is at 208 and the value at 212. A coding other than 1 is
// changed to 2 for the caller. The description may be null, but otherwise must hold 80 bytes.
void BuildHeader(KROZimFile* m, const char* name80, const char* description, int* coding, int32_t value) {
  unsigned char* h = m->header;
  std::memset(h, 0, kro_zim::kHeaderSize);
  std::memcpy(h, name80, 80);
  if (description) std::memcpy(h + 80, description, 80);
  const time_t now = time(nullptr);
  struct tm local;
  localtime_r(&now, &local);
  char date[16], clock[16];
  std::snprintf(date, sizeof date, "%02d.%03d", local.tm_year % 100, local.tm_yday + 1);
  std::snprintf(clock, sizeof clock, "%02d.%02d.%02d", local.tm_hour, local.tm_min, local.tm_sec);
  PutText(h + 160, date);
  PutText(h + 166, clock);
  PutText(h + 174, "00.00000.00.00");
  PutText(h + 188, "00.000");
  PutText(h + 194, "00.000");
  if (*coding == 1) {
    PutText(h + 208, "DATA");
  } else {
    PutText(h + 208, "ASCI");
    *coding = 2;
  }
  KROZimToEbcdic(h, 80);
  // These 52 bytes end at 211, just before the binary value, which a text conversion would
  // corrupt.
  KROZimToEbcdic(h + 160, 52);
  const uint32_t v = static_cast<uint32_t>(value);
  // The high byte goes first whatever the machine's byte order: 258 is stored as 00 00 01 02, and
  // OpenMember reassembles it the same way.
  h[212] = static_cast<unsigned char>(v >> 24);
  h[213] = static_cast<unsigned char>(v >> 16);
  h[214] = static_cast<unsigned char>(v >> 8);
  h[215] = static_cast<unsigned char>(v);
  h[216] = m->clfile ? 1 : 0;
}

// A path that KROMakePath cannot build counts as a file that does not exist.
bool Exists(const std::string& directory, const std::string& file) {
  char path[4096];
  return KROMakePath(directory.c_str(), file.c_str(), path, sizeof path) == 0 && KROFileAccess(path, 0) == 0;
}

// The UTF-8 spelling of a candidate holding bytes 0xB1 or 0xB4.
std::string Utf8Spelling(const std::string& s) {
  // In UTF-8 the characters 0x80 to 0xBF are 0xC2 followed by the same byte, so a prefix is
  // enough: 0xB1 becomes C2 B1. Other bytes are copied as they are.
  std::string out;
  for (char c : s) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u == 0xB1 || u == 0xB4) out += '\xC2';
    out += c;
  }
  return out;
}

// The member file of an existing member: the name itself, else its
// candidates in order (each also in its UTF-8 spelling); empty when none.
std::string FindMemberFile(const std::string& directory, const std::string& name, const std::string& type) {
  // A name with a slash skips this test, because the slash would be taken as a path separator; it
  // can be found only through its substituted candidates.
  if (name.find('/') == std::string::npos && Exists(directory, name + "." + type)) return name + "." + type;
  const KROZimCandidates* c = KROZimNamingFilter(name.c_str());
  for (int i = 0; i < c->Count; ++i) {
    const std::string single = std::string(c->Name[i]) + "." + type;
    if (Exists(directory, single)) return single;
    const std::string utf8 = Utf8Spelling(c->Name[i]) + "." + type;
    // The spellings are equal when nothing was substituted, and the same file is then not tested
    // twice.
    if (utf8 != single && Exists(directory, utf8)) return utf8;
  }
  return std::string();
}

// Checks the last two cards and puts the position back before answering. A file too short for a
// header and both cards is refused before the seek. A member without records, just header and end
// cards, passes.
bool EndsWithEndCards(KROFMFile* handle) {
  const int64_t size = kro_fm::DataSize(handle);
  if (size < kro_zim::kHeaderSize + 2 * kro_zim::kCard) return false;
  const int64_t here = kro_fm::Position(handle);
  unsigned char tail[2 * kro_zim::kCard];
  const bool ok = fmlseek(handle, -2 * kro_zim::kCard, 2) >= 0 && fmread(handle, tail, sizeof tail) == 0;
  fmlseek(handle, here, 0);
  return ok && std::memcmp(tail, kro_zim::EndCards(), sizeof tail) == 0;
}

// Both KROZimOpen forms end here. The checks run from directory to name to file, and *member is
// set only at the end, so a failure leaves it null. For an existing member, description and value
// may already be filled when a later step fails; coding is written only on success.
int OpenMember(const std::string& directory, const std::string& rawName, const std::string& type, const char* mode,
               KROZimFile** member, char* description, int* coding, int32_t* value, bool downloaded) {
  if (!member) return Fail(12);
  *member = nullptr;
  int modeCode = 0;
  // Only the leading letters are compared, so longer mode strings with the same start are
  // accepted. The codes 1, 2, 3 and 6 are what the other member routines test in m->mode.
  if (mode && std::strncmp(mode, "NEW", 3) == 0) modeCode = 1;
  else if (mode && std::strncmp(mode, "MOD", 3) == 0) modeCode = 2;
  else if (mode && std::strncmp(mode, "SHR", 3) == 0) modeCode = 3;
  else if (mode && std::strncmp(mode, "REPL", 4) == 0) modeCode = 6;
  else return Fail(24);

  // The directory.
  if (KROFileAccess(directory.c_str(), 0) != 0) return Report(kDirectory, 10, 3, errno);
  KROFileInfo dirInfo;
  if (KROGetFileInfo(directory.c_str(), &dirInfo) != 0) return Report(kDirectory, 11, 9, errno);
  if (!dirInfo.IsDirectory) return Report(kDirectory, 12, 10);
  if (KROFileAccess(directory.c_str(), 4) != 0) return Report(kDirectory, 11, 4, errno);
  // A directory without write permission is only noted here, because "SHR" can still read from it;
  // the other modes are refused further down.
  const bool writable = KROFileAccess(directory.c_str(), 2) == 0;

  std::unique_ptr<KROZimFile> m(new (std::nothrow) KROZimFile);
  if (!m) return Fail(23, ENOMEM);
  char name80[80] = {0};
  // name80 is padded with zeros and has no terminator when all 80 bytes are used, hence the
  // bounded strnlen. Trailing blanks are dropped for the file name but stay in name80, which goes
  // into the header.
  std::memcpy(name80, rawName.data(), std::min<size_t>(rawName.size(), 80));
  std::string name(name80, strnlen(name80, 80));
  while (!name.empty() && name.back() == ' ') name.pop_back();
  m->directory = directory;
  m->type = type;
  m->name = name;
  m->mode = modeCode;
  m->clfile = type == "clfile" ? 1 : 0;
  m->dirWritable = writable ? 1 : 0;
  // KROZimClose tests only for zero, so a member opened "SHR" is the one closed with the end-card
  // flag off.
  m->endCardMode = modeCode == 3 ? 0 : (modeCode == 1 ? 1 : 2);
  m->downloaded = downloaded ? 1 : 0;
  // Nothing may reach outside the directory.
  const std::string plain = name + "." + type;
  // A slash in the name is not refused here, because the lookup of an existing member replaces it;
  // "NEW" refuses it separately.
  if (name.find('\\') != std::string::npos || type.find('/') != std::string::npos ||
      type.find('\\') != std::string::npos || plain == "." || plain == "..")
    return Fail(17);

  int localCoding = coding ? *coding : 1;
  if (modeCode == 1) {
    if (name.find_first_of(":\\*/|\"><") != std::string::npos) return Fail(17);
    if (!writable) return Fail(8);
    m->fileName = plain;
    // Of the directory's permissions only the owner's read and write bits are passed on: 0755
    // becomes 0600.
    m->handle = fmopen(directory.c_str(), plain.c_str(), 0, static_cast<int>(dirInfo.Mode & 0600u), 0);
    if (!m->handle) return Fail(FromService(fmerror()));
    BuildHeader(m.get(), name80, description, &localCoding, value ? *value : 0);
    // Writing the header at once leaves the position where the first record belongs. On failure
    // the handle is abandoned instead of closed, so no end cards are passed for it.
    if (fmwrite(m->handle, m->header, kro_zim::kHeaderSize) != 0) {
      kro_fm::Abandon(m->handle);
      return Fail(7);
    }
  } else {
    if (modeCode != 3 && !writable) return Fail(8);
    m->fileName = FindMemberFile(directory, name, type);
    if (m->fileName.empty()) return Fail(2);
    m->handle = fmopen(directory.c_str(), m->fileName.c_str(), modeCode == 3 ? 4 : 6, 0, downloaded ? 1 : 0);
    if (!m->handle) return Fail(FromService(fmerror()));
    // Once fmopen has succeeded, failures in this branch must leave through this lambda, so that
    // the handle is given up before the result is reported.
    auto abandon = [&](int result) {
      kro_fm::Abandon(m->handle);
      return Fail(result);
    };
    if (fmread(m->handle, m->header, kro_zim::kHeaderSize) != 0) return abandon(6);
    if (description) std::memcpy(description, m->header + 80, 80);
    // Either mark selects coding 1: the EBCDIC word at 208 or an ASCII '1' in byte 239. Anything
    // else is coding 2.
    localCoding = (std::memcmp(m->header + 208, kData, 4) == 0 || m->header[239] == '1') ? 1 : 2;
    const unsigned char* v = m->header + 212;
    // The bytes are widened to unsigned before shifting, so a high first byte does not overflow a
    // signed int.
    if (value) *value = static_cast<int32_t>((uint32_t(v[0]) << 24) | (uint32_t(v[1]) << 16) | (uint32_t(v[2]) << 8) | v[3]);
    // A member opened for writing takes the name it was opened under. All 80 bytes are compared
    // after conversion, so a stored name padded with blanks differs from one padded with zeros and
    // the header is rewritten. "SHR" leaves the file untouched.
    if (modeCode != 3) {
      unsigned char stored[80];
      std::memcpy(stored, m->header, 80);
      KROZimFromEbcdic(stored, 80);
      if (std::memcmp(stored, name80, 80) != 0) {
        std::memcpy(m->header, name80, 80);
        KROZimToEbcdic(m->header, 80);
        if (fmlseek(m->handle, 0, 0) != 0 || fmwrite(m->handle, m->header, kro_zim::kHeaderSize) != 0)
          return abandon(6);
      }
    }
    // "MOD" is left on the first end card, so new records overwrite the cards; "SHR" and "REPL"
    // are left just after the header.
    if (modeCode == 2) {
      // Records are appended over the end cards; a member that does not end
      // with them would lose its last bytes, so it is refused.
      if (!EndsWithEndCards(m->handle) || fmlseek(m->handle, -2 * kro_zim::kCard, 2) < 0) return abandon(7);
    } else if (fmlseek(m->handle, kro_zim::kHeaderSize, 0) != kro_zim::kHeaderSize) {
      return abandon(7);
    }
  }
  if (coding) *coding = localCoding;
  // Both states start at the length card, so the first read or write must deal with a length and
  // not with data.
  m->readState = 2;
  m->writeAlternation = 0;
  *member = m.release();
  return Report(kOpen, 0, 0);
}

}  // namespace

// A name longer than 80 characters is cut, not refused; a directory of 256 characters or more is
// refused.
int KROZimOpen(const char* directory, const char* name, const char* type, const char* mode, KROZimFile** member,
               char* description, int* coding, int32_t* value) {
  if (member) *member = nullptr;
  if (!directory || !name || !type || std::strlen(directory) >= 256) return Fail(12);
  return OpenMember(directory, std::string(name, strnlen(name, 80)), type, mode, member, description, coding, value,
                    false);
}

int KROZimOpen(const char* path, const char* mode, KROZimFile** member, char* description, int* coding,
               int32_t* value) {
  if (member) *member = nullptr;
  if (!path) return Fail(12);
  const std::string p = path;
  const bool http = p.compare(0, 7, "http://") == 0;
  size_t sep = http ? p.rfind('/') : p.rfind('\\');
  if (!http && sep == std::string::npos) sep = p.rfind('/');
  if (sep == std::string::npos || (http && sep < 7)) return Fail(12);
  const std::string directory = p.substr(0, sep);
  const std::string leaf = p.substr(sep + 1);
  // The last dot separates the type, so "A.B.DATA" is name "A.B" and type "DATA".
  const size_t dot = leaf.rfind('.');
  if (dot == std::string::npos || directory.size() >= 256) return Fail(12);
  const std::string name = leaf.substr(0, std::min<size_t>(dot, 80));
  const std::string type = leaf.substr(dot + 1);
  if (!http) return OpenMember(directory, name, type, mode, member, description, coding, value, false);
  // This check comes before the download because the type becomes part of the URL and of the
  // temporary file's name.
  if (type.find_first_of("/\\") != std::string::npos) return Fail(17);

  std::string localDirectory, localName, file;
  const int rc = kro_zim::Download(directory, name, type, &localDirectory, &localName, &file);
  if (rc != 0) return Fail(rc);
  const int opened =
      OpenMember(localDirectory, localName, type, mode, member, description, coding, value, true);
  // The temporary file has no other owner when the open fails, so it is removed here.
  if (opened != 0) KROFileUnlink(file.c_str());
  return opened;
}
