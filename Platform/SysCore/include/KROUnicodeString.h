#ifndef KROUnicodeString_h
#define KROUnicodeString_h
#include <string>

#include "KROString.h"
#include "KROSysCoreExport.h"

// Ways of stripping a character from a string.
enum KROStripMode {
  KROStripLeading = 1,   // from the start only
  KROStripTrailing = 2,  // from the end only
  KROStripAll = 3,       // every occurrence
  KROStripBoth = 4       // from both ends
};

// Unicode string held by value in UTF-16. Lengths and positions count UTF-16
// code units from 0; searches answer -1 when nothing is found.
//
// Text given as bytes is read as UTF-8; a byte that does not start a valid
// UTF-8 sequence is taken as the Latin-1 character of the same value, so that
// no input byte is lost. Text handed out as bytes is UTF-8; an unpaired
// surrogate comes out as U+FFFD.
class KRO_SYSCORE_EXPORT KROUnicodeString {
 public:
  KROUnicodeString() = default;
  KROUnicodeString(const char* utf8);  // a null pointer gives the empty string
  KROUnicodeString(const char* utf8, int byteLength);
  explicit KROUnicodeString(const std::string& utf8);
  explicit KROUnicodeString(const KROString& utf8);
  explicit KROUnicodeString(const char16_t* utf16);
  KROUnicodeString(const char16_t* utf16, int length);
  explicit KROUnicodeString(const wchar_t* wide);
  KROUnicodeString(const KROUnicodeString&) = default;
  KROUnicodeString(KROUnicodeString&&) noexcept = default;
  KROUnicodeString& operator=(const KROUnicodeString&) = default;
  KROUnicodeString& operator=(KROUnicodeString&&) noexcept = default;
  KROUnicodeString& operator=(const char* utf8);
  ~KROUnicodeString() = default;

  // A string of exactly these code units, the unit 0 included (counted
  // strings such as attribute names may hold it).
  static KROUnicodeString FromCodeUnits(const char16_t* units, int count);
  // Builders: replace the content.
  void BuildFromChar(const char* utf8, int byteLength = -1);  // -1: up to the zero byte
  void BuildFromUCChar(const char16_t* utf16, int length = -1);
  void BuildFromWChar(const wchar_t* wide, int length = -1);
  // Text of a number written with a printf format holding exactly one
  // conversion fit for the value (d i u o x X c for integers, f F e E g G a A
  // for reals; flags, width and precision allowed). Any other format raises
  // KROInputError and leaves the string unchanged.
  void BuildFromNum(int value, const char* format = "%d");
  void BuildFromNum(long value, const char* format = "%ld");
  void BuildFromNum(unsigned int value, const char* format = "%u");
  void BuildFromNum(double value, const char* format = "%g");

  // Conversions.
  std::string ConvertToUTF8() const;
  KROString ConvertToKROString() const;
  // Copies the UTF-8 form into buffer, cut at a whole character so that it
  // fits with its terminating zero; answers the bytes written (zero excluded).
  int ConvertToChar(char* buffer, int capacity) const;
  const std::u16string& ConvertToUCChar() const { return _text; }
  std::wstring ConvertToWChar() const;

  // Sizes.
  int GetLengthInChar() const { return static_cast<int>(_text.size()); }
  int GetLengthInByte() const;  // bytes of the UTF-8 form
  int IsNull() const { return _text.empty() ? 1 : 0; }
  int IsEmpty() const { return IsNull(); }
  // The code unit at a position from 0; raises KROInternalError outside the text.
  char16_t operator[](int position) const;

  // Code-unit comparison: negative, 0 or positive.
  int Compare(const KROUnicodeString& other) const;
  friend bool operator==(const KROUnicodeString& a, const KROUnicodeString& b) { return a._text == b._text; }
  friend bool operator!=(const KROUnicodeString& a, const KROUnicodeString& b) { return a._text != b._text; }
  friend bool operator<(const KROUnicodeString& a, const KROUnicodeString& b) { return a._text < b._text; }
  friend bool operator==(const KROUnicodeString& a, const char* b) { return a == KROUnicodeString(b); }
  friend bool operator!=(const KROUnicodeString& a, const char* b) { return !(a == KROUnicodeString(b)); }

  KROUnicodeString& Append(const KROUnicodeString& text);
  KROUnicodeString& Append(const char* utf8) { return Append(KROUnicodeString(utf8)); }
  KROUnicodeString& operator+=(const KROUnicodeString& text) { return Append(text); }
  KROUnicodeString& operator+=(const char* utf8) { return Append(utf8); }
  friend KROUnicodeString operator+(KROUnicodeString a, const KROUnicodeString& b) { return a.Append(b); }
  friend KROUnicodeString operator+(KROUnicodeString a, const char* b) { return a.Append(b); }

  // Position of the first occurrence of text at or after start (or of the
  // last one at or before start when searching backwards; start -1 means the
  // end); -1 when absent.
  int SearchSubString(const KROUnicodeString& text, int start = 0, int backwards = 0) const;
  // length code units from start; a length running past the end stops there.
  // A start outside 0..length raises KROInternalError.
  KROUnicodeString SubString(int start, int length) const;
  // Replaces every occurrence of oldText, left to right without rescanning
  // the inserted text; answers the number of replacements.
  int ReplaceSubString(const KROUnicodeString& oldText, const KROUnicodeString& newText);
  // Replaces the length code units from start by newText (bounds as SubString).
  void ReplaceSubString(int start, int length, const KROUnicodeString& newText);
  // Removes the character c as the mode says.
  void Strip(KROStripMode mode = KROStripBoth, char16_t c = u' ');

 private:
  std::u16string _text;
};

#endif
