#ifndef KRONamingFilter_h
#define KRONamingFilter_h
#include <memory>
#include <string>

#include "KROLegacyFileIOExport.h"
#include "KROStatus.h"
#include "KROUnicodeString.h"

// File-name candidates of a member name: Count is 1 or 2. A name without
// blank gives itself with every '/' replaced by byte 0xB4; a name with a
// blank gives that, then the name with every blank replaced by byte 0xB1 and
// every '/' by 0xB4. Names are cut at 80 bytes.
struct KROZimCandidates {
  char Name[2][81];
  int Count;
};
// The candidates of name, in a buffer of the calling thread that the next
// call overwrites (cleared at each call; a null name gives one empty name).
KRO_LEGACYFILEIO_EXPORT const KROZimCandidates* KROZimNamingFilter(const char* name);

// Substitution of characters of names by replacement texts.
class KRO_LEGACYFILEIO_EXPORT KRONamingFilter {
 public:
  KRONamingFilter();
  ~KRONamingFilter();
  KRONamingFilter(const KRONamingFilter& other);
  KRONamingFilter& operator=(const KRONamingFilter& other);

  // Builds the table: "x" for '*', "_" for '?', ':', '>', '<', '"', '|', '/'
  // and '\\', then reads the filter file, lines "<hex value>\t<char>\t<text>".
  // A value up to 0x20 or from 0x80 to 0xFF, or one of '"', '*', '/', ':',
  // '<', '>', '?', '\\', '|', takes the text; any other value (above 0xFF
  // among them) refuses the line, and so does a text holding a byte below
  // 0x20 or from 0x80 on, or '"', '*', '/', '<', '>', '?', '\\', '|'.
  // *count receives the lines read, the refused one included. Answers 0 at
  // the end of the file, -1 at the first refused line, -2 (count untouched)
  // when the file cannot be opened.
  int LoadFilter(const char* path, int* count);
  // The name with each byte replaced by its text (unchanged without a
  // table), allocated with new[] for the caller; 0, or -1 for a null name.
  int ChangeName(const char* name, char** result) const;

 private:
  struct Table;
  std::unique_ptr<Table> _table;
};

// Checks a path's file name: the low 8 bits of each character are taken into
// a new text (allocated with new[] for the caller); every character after the
// last backslash must lie in 32..126 and none after the first backslash may
// be '"', '*', '/', ':', '<', '>', '?' or '|' (the whole name counts when it
// holds no backslash). 0 with the text, STG_E_INVALIDNAME (nothing returned)
// when refused, -1 for a null name.
KRO_LEGACYFILEIO_EXPORT HRESULT CheckFileName(const KROUnicodeString* name, char** result);

#endif
