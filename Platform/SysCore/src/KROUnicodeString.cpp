/*
 * Text held as UTF-16 code units, with conversions from and to UTF-8 and wide characters. Input is
 * decoded when it is stored, and the conversions out walk the text through ForEachCodePoint, which
 * joins surrogate pairs. Lengths and positions count code units, so a character above U+FFFF takes
 * two of them and an edit can part its halves. A lone half is kept in the text and shows up as
 * U+FFFD only on conversion out.
 */
#include "KROUnicodeString.h"

#include <cstring>
#include <cwchar>

#include "KROCollecRoot.h"
#include "KROStringFormat.h"

namespace {

// Values from 0x10000 up become a surrogate pair. For U+1F600 the rest is 0xF600; its upper ten
// bits, 0x3D, give 0xD83D and its lower ten bits, 0x200, give 0xDE00. The caller must keep c at or
// below 0x10FFFF.
void AppendCodePoint(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out += static_cast<char16_t>(c);
  } else {
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  }
}

// UTF-8 to UTF-16. Bytes that do not start a valid, shortest-form sequence of
// a scalar value are taken one by one as Latin-1 characters.
std::u16string FromUTF8(const char* bytes, size_t n) {
  std::u16string out;
  // The number of bytes is an upper bound for the units, as even a sequence of four bytes gives
  // only two.
  out.reserve(n);
  const unsigned char* s = reinterpret_cast<const unsigned char*>(bytes);
  size_t i = 0;
  while (i < n) {
    const unsigned char b = s[i];
    if (b < 0x80) {
      out += static_cast<char16_t>(b);
      ++i;
      continue;
    }
    // The lead byte tells how many bytes follow and carries the top bits; min is the smallest
    // value that needs this length. A stray continuation byte matches no branch and leaves extra
    // at 0, which makes it invalid.
    int extra = 0;
    char32_t c = 0, min = 0;
    if ((b & 0xE0) == 0xC0) {
      extra = 1, c = b & 0x1F, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      extra = 2, c = b & 0x0F, min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
      extra = 3, c = b & 0x07, min = 0x10000;
    }
    // The last byte of the sequence must lie inside the input before any of them is read. The
    // bytes E2 82 AC then build up 0x2, 0x82 and 0x20AC.
    bool valid = extra > 0 && i + static_cast<size_t>(extra) < n;
    for (int k = 1; valid && k <= extra; ++k) {
      const unsigned char t = s[i + static_cast<size_t>(k)];
      if ((t & 0xC0) != 0x80) valid = false;
      c = (c << 6) | (t & 0x3F);
    }
    // Rejects overlong forms, such as C0 80 with value 0 below min 0x80, as well as surrogates and
    // values past the Unicode range.
    if (valid && (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) valid = false;
    if (valid) {
      AppendCodePoint(out, c);
      i += static_cast<size_t>(extra) + 1;
    } else {
      // Only this one byte is used up, so what follows is tried afresh: E2 41 gives U+00E2 and
      // then "A".
      out += static_cast<char16_t>(b);  // Latin-1
      ++i;
    }
  }
  return out;
}

// The limits follow from the payload bits: 7 in one byte, 11 in two, 16 in three and 21 in four.
// GetLengthInByte repeats these limits and has to change with them.
void AppendUTF8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Code points of UTF-16 text, unpaired surrogates as U+FFFD.
template <class F>
void ForEachCodePoint(const std::u16string& s, F f) {
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    // The next unit is looked at only if there is one, so a high half at the end of the text falls
    // through to the replacement below.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      // Reverses the split in AppendCodePoint: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200,
      // which is 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    f(c);
  }
}

std::u16string FromAscii(const std::string& s) { return std::u16string(s.begin(), s.end()); }

}  // namespace

KROUnicodeString::KROUnicodeString(const char* utf8) { BuildFromChar(utf8); }
KROUnicodeString::KROUnicodeString(const char* utf8, int byteLength) { BuildFromChar(utf8, byteLength); }
// Uses the stored size, so null bytes inside the string are kept, unlike in the constructors that
// take a pointer.
KROUnicodeString::KROUnicodeString(const std::string& utf8) : _text(FromUTF8(utf8.data(), utf8.size())) {}
KROUnicodeString::KROUnicodeString(const KROString& utf8) { BuildFromChar(utf8.CastToCharPtr()); }
KROUnicodeString::KROUnicodeString(const char16_t* utf16) { BuildFromUCChar(utf16); }
KROUnicodeString::KROUnicodeString(const char16_t* utf16, int length) { BuildFromUCChar(utf16, length); }
KROUnicodeString::KROUnicodeString(const wchar_t* wide) { BuildFromWChar(wide); }

// Takes exactly count units as they are, including zeros and unpaired surrogates; BuildFromUCChar
// would stop at a zero.
KROUnicodeString KROUnicodeString::FromCodeUnits(const char16_t* units, int count) {
  KROUnicodeString s;
  if (units && count > 0) s._text.assign(units, static_cast<size_t>(count));
  return s;
}

KROUnicodeString& KROUnicodeString::operator=(const char* utf8) {
  BuildFromChar(utf8);
  return *this;
}

// A negative byteLength means up to the terminator. Otherwise it is an upper limit, and a null
// byte before it still ends the text. A limit inside a sequence leaves its bytes to be read as
// Latin-1.
void KROUnicodeString::BuildFromChar(const char* utf8, int byteLength) {
  if (!utf8) {
    _text.clear();
    return;
  }
  const size_t n = byteLength < 0 ? std::strlen(utf8) : strnlen(utf8, static_cast<size_t>(byteLength));
  _text = FromUTF8(utf8, n);
}

// The old text is cleared before utf16 is read, so the pointer must not refer to this string's own
// units.
void KROUnicodeString::BuildFromUCChar(const char16_t* utf16, int length) {
  _text.clear();
  if (!utf16) return;
  if (length < 0) {
    _text = utf16;
  } else {
    for (int i = 0; i < length && utf16[i]; ++i) _text += utf16[i];
  }
}

// Each wide character is taken as one whole code point, so surrogate values are replaced and not
// paired. The result is built aside and swapped in at the end.
void KROUnicodeString::BuildFromWChar(const wchar_t* wide, int length) {
  std::u16string out;
  if (wide) {
    const size_t n = length < 0 ? std::wcslen(wide) : wcsnlen(wide, static_cast<size_t>(length));
    for (size_t i = 0; i < n; ++i) {
      char32_t c = static_cast<char32_t>(wide[i]);
      if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
      AppendCodePoint(out, c);
    }
  }
  _text.swap(out);
}

void KROUnicodeString::BuildFromNum(int value, const char* format) {
  _text = FromAscii(kro_platform::FormatNumber(format, kro_platform::NumberInt, value, 0.0));
}

void KROUnicodeString::BuildFromNum(long value, const char* format) {
  _text = FromAscii(kro_platform::FormatNumber(format, kro_platform::NumberLong, value, 0.0));
}

void KROUnicodeString::BuildFromNum(unsigned int value, const char* format) {
  _text = FromAscii(kro_platform::FormatNumber(format, kro_platform::NumberUnsigned, static_cast<long>(value), 0.0));
}

void KROUnicodeString::BuildFromNum(double value, const char* format) {
  _text = FromAscii(kro_platform::FormatNumber(format, kro_platform::NumberReal, 0, value));
}

std::string KROUnicodeString::ConvertToUTF8() const {
  std::string out;
  // A lower bound, exact for ASCII text, since each unit needs at least one byte in UTF-8.
  out.reserve(_text.size());
  ForEachCodePoint(_text, [&](char32_t c) { AppendUTF8(out, c); });
  return out;
}

// The KROString constructor stops at the first null byte, so a zero unit ends the converted text.
KROString KROUnicodeString::ConvertToKROString() const { return KROString(ConvertToUTF8()); }

// Copies whole characters only and returns the bytes written without the terminator. With capacity
// 4, "a" followed by U+20AC stores just "a", as 1 + 3 bytes would leave no room for the
// terminator.
int KROUnicodeString::ConvertToChar(char* buffer, int capacity) const {
  if (!buffer || capacity <= 0) return 0;
  int used = 0;
  bool full = false;
  ForEachCodePoint(_text, [&](char32_t c) {
    if (full) return;
    std::string encoded;
    AppendUTF8(encoded, c);
    if (used + static_cast<int>(encoded.size()) > capacity - 1) {
      // Once a character does not fit, later shorter ones are skipped too, so the buffer holds an
      // unbroken beginning of the text.
      full = true;
      return;
    }
    std::memcpy(buffer + used, encoded.data(), encoded.size());
    used += static_cast<int>(encoded.size());
  });
  buffer[used] = '\0';
  return used;
}

std::wstring KROUnicodeString::ConvertToWChar() const {
  std::wstring out;
  ForEachCodePoint(_text, [&](char32_t c) { out += static_cast<wchar_t>(c); });
  return out;
}

int KROUnicodeString::GetLengthInByte() const {
  int n = 0;
  ForEachCodePoint(_text, [&](char32_t c) { n += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; });
  return n;
}

// Returns a code unit, which can be one half of a surrogate pair.
char16_t KROUnicodeString::operator[](int position) const {
  if (position < 0 || position >= GetLengthInChar())
    kro_platform::RaisePositionError("position >= 0 && position < length", position, GetLengthInChar());
  return _text[static_cast<size_t>(position)];
}

// Orders by code unit and not by code point: a character above U+FFFF starts with a unit from
// 0xD800 and so sorts before U+E000.
int KROUnicodeString::Compare(const KROUnicodeString& other) const { return _text.compare(other._text); }

KROUnicodeString& KROUnicodeString::Append(const KROUnicodeString& text) {
  _text += text._text;
  return *this;
}

// Going backwards, start is the last position at which a hit may begin, and one out of range means
// the end. Going forwards, a start past the end finds nothing.
int KROUnicodeString::SearchSubString(const KROUnicodeString& text, int start, int backwards) const {
  const int len = GetLengthInChar();
  size_t found;
  if (backwards) {
    if (start < 0 || start > len) start = len;
    found = _text.rfind(text._text, static_cast<size_t>(start));
  } else {
    if (start < 0) start = 0;
    if (start > len) return -1;
    found = _text.find(text._text, static_cast<size_t>(start));
  }
  return found == std::u16string::npos ? -1 : static_cast<int>(found);
}

// A start equal to the length gives an empty string, and a length past the end is cut.
KROUnicodeString KROUnicodeString::SubString(int start, int length) const {
  const int len = GetLengthInChar();
  if (start < 0 || start > len) kro_platform::RaisePositionError("start >= 0 && start <= length", start, len);
  KROUnicodeString r;
  r._text = _text.substr(static_cast<size_t>(start), static_cast<size_t>(length < 0 ? 0 : length));
  return r;
}

// Hits are looked for in the old text only, from left to right and without overlap, so newText may
// contain oldText. The text changes only if there was a hit.
int KROUnicodeString::ReplaceSubString(const KROUnicodeString& oldText, const KROUnicodeString& newText) {
  if (oldText._text.empty()) return 0;
  std::u16string result;
  int count = 0;
  size_t pos = 0;
  for (;;) {
    const size_t hit = _text.find(oldText._text, pos);
    if (hit == std::u16string::npos) break;
    result.append(_text, pos, hit - pos);
    result += newText._text;
    pos = hit + oldText._text.size();
    ++count;
  }
  if (count) {
    result.append(_text, pos, std::u16string::npos);
    _text.swap(result);
  }
  return count;
}

// A length of zero or less inserts newText at start, and a start equal to the length appends it.
void KROUnicodeString::ReplaceSubString(int start, int length, const KROUnicodeString& newText) {
  const int len = GetLengthInChar();
  if (start < 0 || start > len) kro_platform::RaisePositionError("start >= 0 && start <= length", start, len);
  _text.replace(static_cast<size_t>(start), static_cast<size_t>(length < 0 ? 0 : length), newText._text);
}

// KROStripAll removes the character everywhere, inside the text too; the other modes touch only
// the ends.
void KROUnicodeString::Strip(KROStripMode mode, char16_t c) {
  if (mode == KROStripAll) {
    std::u16string out;
    for (char16_t x : _text)
      if (x != c) out += x;
    _text.swap(out);
    return;
  }
  // The part kept runs from first up to but not including last: stripping "x" from both ends of
  // "xxaxx" gives 2 and 3, so "a". The trailing loop stops at first, so text made up only of c
  // becomes empty.
  size_t first = 0, last = _text.size();
  if (mode == KROStripLeading || mode == KROStripBoth)
    while (first < last && _text[first] == c) ++first;
  if (mode == KROStripTrailing || mode == KROStripBoth)
    while (last > first && _text[last - 1] == c) --last;
  _text = _text.substr(first, last - first);
}
