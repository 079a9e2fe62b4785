#ifndef KROZimInternal_h
#define KROZimInternal_h
// The record of an open member and what the member routines share.
#include <cstdint>
#include <string>

#include "KROFMInternal.h"
#include "KROZimFile.h"

struct KROZimFile {
  std::string directory;
  std::string type;
  std::string name;  // trailing blanks removed
  std::string fileName;  // the member file's name in the directory
  KROFMFile* handle = nullptr;
  int mode = 0;  // 1 NEW, 2 MOD, 3 SHR, 6 REPL
  unsigned char header[240] = {0};
  int32_t recordLength = 0;
  int readState = 2;       // 2 length card next, 1 data next
  int writeAlternation = 0;  // 0 length card next, 1 data next
  int endCardMode = 0;     // 0 SHR, 1 NEW, 2 MOD and REPL
  int dirWritable = 0;
  int clfile = 0;
  int downloaded = 0;      // the file is a temporary download
  int64_t firstRecordWrite = -1;  // offset of the first length card written
  int32_t announcedLength = 0;    // length of the record whose data comes next
  // A length card is kept here until its data comes, so that a member never
  // holds a card without its data.
  unsigned char pendingCard[4] = {0};
};

namespace kro_zim {

const int kHeaderSize = 240;
const int kCard = 80;
// Reports a routine's end on the trace "KROZimFile": its name and the
// message of a message code (with the system error text where the message
// has one). Answers result.
int Report(const char* routine, int result, int messageCode, int systemError = 0);
// The two end cards.
const unsigned char* EndCards();
// Downloads the member memberName of an "http://" directory to a temporary file; on success directory,
// name and the file's path receive the local directory, the name to open and
// the file. Answers 0, 2 (no candidate found), 12 (bad address or status) or
// a code of the HTTP client.
int Download(const std::string& url, const std::string& memberName, const std::string& type,
             std::string* directory, std::string* name, std::string* file);

}  // namespace kro_zim

#endif
