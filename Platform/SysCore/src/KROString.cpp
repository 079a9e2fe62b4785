/*
 * Byte strings held in one std::string, plus the check that lets a caller supply the printf format
 * for a number. FormatNumber takes the format apart, rebuilds it with a length modifier of its own
 * and prints; the BuildFromNum overloads store its result only after it returns, so a rejected
 * format leaves the old text in place. Positions are zero-based byte offsets, and a position out
 * of range is raised as an error while a negative length counts as zero. Comparison stops at the
 * first null byte, and the constructors cut their input there too.
 */
#include "KROString.h"

#include <cstdio>
#include <cstring>

#include "KROCollecRoot.h"
#include "KROError.h"
#include "KROStringFormat.h"

namespace kro_platform {

// The format is split into the text before the conversion, the conversion and the text after it,
// then joined again around a modifier that matches the argument really passed. For example "%5ld"
// with NumberInt is printed as "%5d", and "%5d" with NumberLong as "%5ld". A null format counts as
// empty and is refused, as it has no conversion.
std::string FormatNumber(const char* format, NumberKind kind, long integerValue, double realValue) {
  const char* fmt = format ? format : "";
  // Find the one conversion and check its parts: flags, width, precision,
  // optional length modifier, conversion character.
  std::string prefix, conversion, suffix;
  int conversions = 0;
  bool ok = true;
  char conv = 0;
  size_t i = 0, n = std::strlen(fmt);
  std::string* out = &prefix;
  while (i < n && ok) {
    if (fmt[i] != '%') {
      *out += fmt[i++];
      continue;
    }
    // Both percent signs are kept because the rebuilt format passes through snprintf again, which
    // turns them into one.
    if (i + 1 < n && fmt[i + 1] == '%') {
      *out += "%%";
      i += 2;
      continue;
    }
    // A second conversion would make snprintf read an argument that is not passed.
    if (++conversions > 1) {
      ok = false;
      break;
    }
    conversion = "%";
    ++i;
    while (i < n && std::strchr("-+ #0'", fmt[i])) conversion += fmt[i++];
    // Width and precision: at most three digits each.
    auto digits = [&]() {
      int count = 0;
      while (i < n && fmt[i] >= '0' && fmt[i] <= '9') {
        conversion += fmt[i++];
        if (++count > 3) ok = false;
      }
    };
    digits();
    if (i < n && fmt[i] == '.') {
      conversion += fmt[i++];
      digits();
    }
    // A fourth digit, as in "%1234d", ends the scan here, which bounds the size of the printed
    // result.
    if (!ok) break;
    // Length modifiers are replaced by the one the value needs.
    while (i < n && std::strchr("hlLqjzt", fmt[i])) ++i;
    // The format ended before a conversion character, as in "%5" or "%l".
    if (i >= n) {
      ok = false;
      break;
    }
    conv = fmt[i++];
    // Anything outside these two sets is refused, so "%s" and "%n" never reach snprintf. A "*"
    // width fails here as well, since it is read as the conversion character.
    const bool integer = std::strchr("diuoxXc", conv) != nullptr;
    const bool real = std::strchr("fFeEgGaA", conv) != nullptr;
    ok = (kind == NumberReal) ? real : integer;
    out = &suffix;
  }
  if (!ok || conversions != 1) {
    KROInputError* e = new KROInputError(2, "BadNumberFormat", "System");
    e->AddNLSParameter(fmt);
    e->AddNLSParameter(kind == NumberReal ? "real" : "integer");
    KRO_THROW(e);
  }
  // int and unsigned int share the width (the conversion decides the sign);
  // long values get the "l" modifier.
  const bool useLong = kind == NumberLong && conv != 'c';
  // "%c" gets no "l", because "%lc" expects a wide character argument and not a long.
  const std::string f = prefix + conversion + (useLong ? "l" : "") + conv + suffix;
  auto print = [&](char* buf, size_t size) {
    if (kind == NumberReal) return std::snprintf(buf, size, f.c_str(), realValue);
    if (useLong) return std::snprintf(buf, size, f.c_str(), integerValue);
    // An unsigned value survives this cast bit for bit: 4294967295 becomes -1 as an int, and "%u"
    // prints it as 4294967295 again.
    return std::snprintf(buf, size, f.c_str(), static_cast<int>(integerValue));
  };
  char buffer[256];
  const int written = print(buffer, sizeof buffer);
  if (written < 0) return std::string();
  // snprintf returns the length without the terminator, so 255 characters still fit and 256 do
  // not.
  if (written < static_cast<int>(sizeof buffer)) return std::string(buffer, static_cast<size_t>(written));
  // One extra byte takes the terminator and is dropped by the resize below: 300 characters need
  // 301 bytes.
  std::string big(static_cast<size_t>(written) + 1, '\0');  // very wide fields
  print(&big[0], big.size());
  big.resize(static_cast<size_t>(written));
  return big;
}

}  // namespace kro_platform

using kro_platform::FormatNumber;

KROString::KROString(const char* text) : _text(text ? text : "") {}

// The text needs no terminator if length bytes can be read; a null byte before that ends it early.
// A null pointer or a length of zero or less gives an empty string.
KROString::KROString(const char* text, int length) {
  if (text && length > 0) _text.assign(text, strnlen(text, static_cast<size_t>(length)));
}

KROString::KROString(const std::string& text) : _text(text.c_str()) {}

KROString& KROString::operator=(const char* text) {
  _text = text ? text : "";
  return *this;
}

// The position equal to the length is refused too, so the terminator cannot be read this way.
char KROString::operator[](int position) const {
  if (position < 0 || position >= GetLengthInChar())
    kro_platform::RaisePositionError("position >= 0 && position < length", position, GetLengthInChar());
  return _text[static_cast<size_t>(position)];
}

int KROString::Compare(const KROString& other) const { return std::strcmp(_text.c_str(), other._text.c_str()); }

int KROString::Compare(const char* other) const { return std::strcmp(_text.c_str(), other ? other : ""); }

KROString& KROString::Append(const KROString& text) {
  _text += text._text;
  return *this;
}

KROString& KROString::Append(const char* text) {
  if (text) _text += text;
  return *this;
}

// Returns the byte offset of the hit or -1. Going backwards, start is the last offset at which a
// hit may begin: in "abcabc" a search for "abc" from 2 finds 0, and from 3 finds 3. A negative
// start means the whole text in either direction.
int KROString::SearchSubString(const char* text, int start, int backwards) const {
  const int len = GetLengthInChar();
  if (!text) return -1;
  size_t found;
  if (backwards) {
    if (start < 0) start = len;
    if (start > len) start = len;
    found = _text.rfind(text, static_cast<size_t>(start));
  } else {
    if (start < 0) start = 0;
    if (start > len) return -1;
    found = _text.find(text, static_cast<size_t>(start));
  }
  return found == std::string::npos ? -1 : static_cast<int>(found);
}

// A start equal to the length is allowed and gives an empty string; a length reaching past the end
// is cut there.
KROString KROString::SubString(int start, int length) const {
  const int len = GetLengthInChar();
  if (start < 0 || start > len) kro_platform::RaisePositionError("start >= 0 && start <= length", start, len);
  if (length < 0) length = 0;
  return KROString(_text.substr(static_cast<size_t>(start), static_cast<size_t>(length)));
}

// The search goes on behind each hit in the old text, so inserted text is never searched again and
// hits do not overlap. Replacing "aa" by "b" in "aaa" gives "ba" and returns 1. An empty oldText
// is refused because it would match at every position without moving on.
int KROString::ReplaceSubString(const char* oldText, const char* newText) {
  if (!oldText || !*oldText) return 0;
  const std::string from(oldText), to(newText ? newText : "");
  std::string result;
  int count = 0;
  size_t pos = 0;
  for (;;) {
    size_t hit = _text.find(from, pos);
    if (hit == std::string::npos) break;
    result.append(_text, pos, hit - pos);
    result += to;
    pos = hit + from.size();
    ++count;
  }
  if (count) {
    result.append(_text, pos, std::string::npos);
    _text.swap(result);
  }
  return count;
}

// A length of zero inserts, and a start equal to the length appends. A null newText deletes the
// range.
void KROString::ReplaceSubString(int start, int length, const char* newText) {
  const int len = GetLengthInChar();
  if (start < 0 || start > len) kro_platform::RaisePositionError("start >= 0 && start <= length", start, len);
  if (length < 0) length = 0;
  _text.replace(static_cast<size_t>(start), static_cast<size_t>(length), newText ? newText : "");
}

void KROString::BuildFromNum(int value, const char* format) {
  _text = FormatNumber(format, kro_platform::NumberInt, value, 0.0);
}

void KROString::BuildFromNum(long value, const char* format) {
  _text = FormatNumber(format, kro_platform::NumberLong, value, 0.0);
}

void KROString::BuildFromNum(unsigned int value, const char* format) {
  _text = FormatNumber(format, kro_platform::NumberUnsigned, static_cast<long>(value), 0.0);
}

void KROString::BuildFromNum(double value, const char* format) {
  _text = FormatNumber(format, kro_platform::NumberReal, 0, value);
}
