#ifndef KROString_h
#define KROString_h
#include <string>

#include "KROSysCoreExport.h"

// Byte string held by value. Positions inside the string count bytes from 0;
// searches answer -1 when nothing is found. The text is always zero-terminated
// and may not hold a zero byte of its own.
class KRO_SYSCORE_EXPORT KROString {
 public:
  KROString() = default;
  KROString(const char* text);  // a null pointer gives the empty string
  KROString(const char* text, int length);
  explicit KROString(const std::string& text);
  KROString(const KROString&) = default;
  KROString(KROString&&) noexcept = default;
  KROString& operator=(const KROString&) = default;
  KROString& operator=(KROString&&) noexcept = default;
  KROString& operator=(const char* text);
  ~KROString() = default;

  // Read access to the zero-terminated text; valid until the next change.
  const char* CastToCharPtr() const { return _text.c_str(); }
  const char* c_str() const { return _text.c_str(); }
  const std::string& str() const { return _text; }

  int GetLengthInChar() const { return static_cast<int>(_text.size()); }
  int GetLength() const { return GetLengthInChar(); }
  int IsNull() const { return _text.empty() ? 1 : 0; }
  int IsEmpty() const { return IsNull(); }
  // The byte at a position from 0; raises KROInternalError outside the text.
  char operator[](int position) const;

  // Byte-wise comparison: negative, 0 or positive as strcmp.
  int Compare(const KROString& other) const;
  int Compare(const char* other) const;
  friend bool operator==(const KROString& a, const KROString& b) { return a._text == b._text; }
  friend bool operator!=(const KROString& a, const KROString& b) { return a._text != b._text; }
  friend bool operator<(const KROString& a, const KROString& b) { return a._text < b._text; }
  friend bool operator==(const KROString& a, const char* b) { return a.Compare(b) == 0; }
  friend bool operator!=(const KROString& a, const char* b) { return a.Compare(b) != 0; }

  KROString& Append(const KROString& text);
  KROString& Append(const char* text);
  KROString& operator+=(const KROString& text) { return Append(text); }
  KROString& operator+=(const char* text) { return Append(text); }
  friend KROString operator+(KROString a, const KROString& b) { return a.Append(b); }
  friend KROString operator+(KROString a, const char* b) { return a.Append(b); }

  // Position of the first occurrence of text at or after start (or of the
  // last one at or before start when searching backwards); -1 when absent.
  int SearchSubString(const char* text, int start = 0, int backwards = 0) const;
  int SearchSubString(const KROString& text, int start = 0, int backwards = 0) const {
    return SearchSubString(text.CastToCharPtr(), start, backwards);
  }
  // length bytes from start; a length running past the end stops at the end.
  // A start outside 0..length raises KROInternalError.
  KROString SubString(int start, int length) const;
  // Replaces every occurrence of oldText by newText, left to right without
  // rescanning the inserted text; answers the number of replacements.
  int ReplaceSubString(const char* oldText, const char* newText);
  // Replaces the length bytes from start by newText (same bounds as SubString).
  void ReplaceSubString(int start, int length, const char* newText);

  // Text of a number written with a printf format holding exactly one
  // conversion fit for the value (d i u o x X c for integers, f F e E g G a A
  // for reals; flags, width and precision allowed). Any other format raises
  // KROInputError and leaves the string unchanged.
  void BuildFromNum(int value, const char* format = "%d");
  void BuildFromNum(long value, const char* format = "%ld");
  void BuildFromNum(unsigned int value, const char* format = "%u");
  void BuildFromNum(double value, const char* format = "%g");

 private:
  std::string _text;
};

#endif
