// Member-name candidates, the substitution filter and the file-name check.
#include "KRONamingFilter.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <string>

namespace {

const unsigned char kBlankSubstitute = 0xB1;
const unsigned char kSlashSubstitute = 0xB4;

// The range test comes first because strchr converts its argument to char, so 0x12A would
// otherwise match '*'. The test for 0 is needed because strchr also finds the terminating null.
bool Special(unsigned c) { return c < 256 && std::strchr("\"*/:<>?\\|", static_cast<int>(c)) && c != 0; }

// The colon is a special character but is accepted in a replacement text; control bytes and bytes
// from 0x80 up are not.
bool RefusedInText(unsigned char c) {
  return c < 0x20 || c >= 0x80 || (c != ':' && Special(c));
}

// The caller owns the array and must release it with delete[]. A null result means memory ran out,
// which ChangeName and CheckFileName turn into -1.
char* NewText(const std::string& s) {
  char* text = new (std::nothrow) char[s.size() + 1];
  if (text) std::memcpy(text, s.c_str(), s.size() + 1);
  return text;
}

}  // namespace

// The result points to one buffer per thread, so the next call on the same thread overwrites it:
// copy the names to keep them. The first candidate replaces only slashes, the second replaces
// blanks too. "A/B C" gives A, 0xB4, B, blank, C and then A, 0xB4, B, 0xB1, C. A null name gives
// one empty candidate.
const KROZimCandidates* KROZimNamingFilter(const char* name) {
  thread_local KROZimCandidates buffer;
  std::memset(&buffer, 0, sizeof buffer);
  const size_t length = name ? strnlen(name, 80) : 0;
  bool blank = false;
  for (size_t i = 0; i < length; ++i) {
    const char c = name[i];
    buffer.Name[0][i] = c == '/' ? static_cast<char>(kSlashSubstitute) : c;
    buffer.Name[1][i] = c == '/' ? static_cast<char>(kSlashSubstitute)
                                 : (c == ' ' ? static_cast<char>(kBlankSubstitute) : c);
    blank = blank || c == ' ';
  }
  // Without a blank both candidates would be equal, so the second is cleared and not counted.
  if (!blank) std::memset(buffer.Name[1], 0, sizeof buffer.Name[1]);
  buffer.Count = blank ? 2 : 1;
  return &buffer;
}

struct KRONamingFilter::Table {
  std::array<std::optional<std::string>, 256> texts;
};

KRONamingFilter::KRONamingFilter() = default;
KRONamingFilter::~KRONamingFilter() = default;

KRONamingFilter::KRONamingFilter(const KRONamingFilter& other)
    : _table(other._table ? new Table(*other._table) : nullptr) {}

KRONamingFilter& KRONamingFilter::operator=(const KRONamingFilter& other) {
  if (this != &other) _table.reset(other._table ? new Table(*other._table) : nullptr);
  return *this;
}

// The default table is installed before the file is opened, so -2 (no file) still leaves a working
// filter. A bad line ends the load with -1, keeps the entries of the lines before it, and is
// included in count.
int KRONamingFilter::LoadFilter(const char* path, int* count) {
  std::unique_ptr<Table> table(new Table);
  table->texts['*'] = std::string("x");
  for (unsigned char c : std::string("?:><\"|/\\")) table->texts[c] = std::string("_");
  _table = std::move(table);
  FILE* file = path ? std::fopen(path, "r") : nullptr;
  if (!file) return -2;
  struct Closer {
    FILE* f;
    ~Closer() { std::fclose(f); }
  } closer{file};
  int lines = 0;
  if (count) *count = 0;
  char line[4096];
  while (std::fgets(line, sizeof line, file)) {
    ++lines;
    if (count) *count = lines;
    // "<hex>\t<char>\t<text>"
    const char* p = line;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) p += 2;
    unsigned long value = 0;
    int digits = 0;
    for (; std::isxdigit(static_cast<unsigned char>(*p)); ++p, ++digits) {
      value = value * 16 + static_cast<unsigned long>(std::isdigit(static_cast<unsigned char>(*p))
                                                          ? *p - '0'
                                                          : std::tolower(static_cast<unsigned char>(*p)) - 'a' + 10);
      // Stopping here bounds the value. For "12345" p still points at the 5, so the tab test below
      // fails and the line is refused.
      if (value > 0xFFFF) break;
    }
    // The tests run left to right and stop at the terminator, so a short line is not read past its
    // end. "2A", tab, "*", tab, "x" passes; the middle character must be present but is not
    // compared with the hex value.
    bool ok = digits > 0 && digits <= 8 && *p == '\t' && p[1] != 0 && p[1] != '\n' && p[2] == '\t';
    std::string text;
    if (ok) {
      p += 3;
      while (*p == ' ' || *p == '\t') ++p;
      while (*p && *p != ' ' && *p != '\t' && *p != '\n' && *p != '\r') text += *p++;
      ok = !text.empty();
    }
    // The table has an entry for every byte value; larger values are refused.
    ok = ok && value <= 0xFF && (value <= 0x20 || value >= 0x80 || Special(static_cast<unsigned>(value)));
    for (unsigned char c : text) ok = ok && !RefusedInText(c);
    if (!ok) return -1;
    // A later line for the same byte replaces the earlier one, default entries included.
    _table->texts[value] = text;
  }
  return 0;
}

int KRONamingFilter::ChangeName(const char* name, char** result) const {
  if (result) *result = nullptr;
  if (!name || !result) return -1;
  std::string out;
  for (const char* p = name; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    // The index must be unsigned, or bytes from 0x80 up would be negative. Inserted text is not
    // filtered again; with the default table "A*B?" becomes "AxB_".
    if (_table && _table->texts[c]) out += *_table->texts[c];
    else out += static_cast<char>(c);
  }
  *result = NewText(out);
  return *result ? 0 : -1;
}

HRESULT CheckFileName(const KROUnicodeString* name, char** result) {
  if (result) *result = nullptr;
  if (!name || !result) return -1;
  const std::u16string& wide = name->ConvertToUCChar();
  std::string text(wide.size(), '\0');
  for (size_t i = 0; i < wide.size(); ++i) text[i] = static_cast<char>(wide[i] & 0xFF);
  const size_t last = text.rfind('\\');
  const size_t first = text.find('\\');
  const size_t leaf = last == std::string::npos ? 0 : last + 1;
  for (size_t i = leaf; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 32 || c > 126) return STG_E_INVALIDNAME;
  }
  // Text before the first backslash is exempt, which lets a drive prefix through: in "C:\dir\a"
  // the scan starts at "dir". A colon after that point, or in a name without a backslash, is
  // refused.
  for (size_t i = first == std::string::npos ? 0 : first + 1; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c != '\\' && Special(c)) return STG_E_INVALIDNAME;
  }
  *result = NewText(text);
  return *result ? 0 : -1;
}
