// Strings and reals in their physical-file form.
#include "StepText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace kro_platform {

namespace {

void AppendUtf8(std::string& out, uint32_t cp) {
  // Surrogates and values above 0x10FFFF have no UTF-8 form. They become U+FFFD, so whatever
  // number an escape held, the bytes added here are well formed.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    // The high bits go into the lead byte and six bits into each byte after it: 0x3B1 gives 0xC0 |
    // 0x0E and 0x80 | 0x31, the bytes CE B1.
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reads n hex digits at p; -1 when they are not there.
long HexRun(const char* p, const char* end, int n) {
  if (end - p < n) return -1;
  long v = 0;
  for (int i = 0; i < n; ++i) {
    int h = Hex(p[i]);
    if (h < 0) return -1;
    v = v * 16 + h;
  }
  return v;
}

// The length is compared first, so a short remainder answers false and memcmp does not read past
// end.
bool Starts(const char* p, const char* end, const char* s) {
  size_t n = std::strlen(s);
  return static_cast<size_t>(end - p) >= n && std::memcmp(p, s, n) == 0;
}

}  // namespace

// Copies plain runs in bulk and then handles one quote or escape per turn. The caller must have p
// on a quote before end, since the first step is not checked. After a throw, p and out stay partly
// advanced.
void DecodeStepString(const char*& p, const char* end, std::string& out, size_t maxBytes) {
  out.clear();
  ++p;  // opening quote
  while (true) {
    const char* q = p;
    while (q < end && *q != '\'' && *q != '\\') ++q;
    out.append(p, q);
    p = q;
    // Tested before the end of input, so a string that is both too long and unterminated reports
    // the bound error.
    if (out.size() > maxBytes) throw StepTextError{true, "string length"};
    if (p >= end) throw StepTextError{false, "unterminated string"};
    if (*p == '\'') {
      // One look ahead tells a doubled quote from the closing one: 'it''s' gives it's.
      if (p + 1 < end && p[1] == '\'') {
        out += '\'';
        p += 2;
        continue;
      }
      ++p;
      return;
    }
    // A backslash.
    if (Starts(p, end, "\\\\")) {
      out += '\\';
      p += 2;
    } else if (Starts(p, end, "\\S\\") && p + 3 < end) {
      // The character is moved up by 128: \S\i is 0x69 + 0x80 = 0xE9, which goes out as C3 A9.
      AppendUtf8(out, static_cast<unsigned char>(p[3]) + 128u);
      p += 4;
    } else if (Starts(p, end, "\\P") && p + 3 < end && p[3] == '\\') {
      p += 4;
    } else if (Starts(p, end, "\\X\\") && HexRun(p + 3, end, 2) >= 0) {
      AppendUtf8(out, static_cast<uint32_t>(HexRun(p + 3, end, 2)));
      p += 5;
    } else if (Starts(p, end, "\\X2\\") || Starts(p, end, "\\X4\\")) {
      const int width = p[2] == '2' ? 4 : 8;
      p += 4;
      // A high surrogate waiting for its partner; 0 when none waits.
      uint32_t high = 0;
      while (!Starts(p, end, "\\X0\\")) {
        long v = HexRun(p, end, width);
        if (v < 0) throw StepTextError{false, "bad \\X2\\ or \\X4\\ sequence"};
        p += width;
        uint32_t cp = static_cast<uint32_t>(v);
        if (width == 4 && cp >= 0xD800 && cp <= 0xDBFF) {
          if (high) AppendUtf8(out, 0xFFFD);
          high = cp;
          continue;
        }
        if (width == 4 && cp >= 0xDC00 && cp <= 0xDFFF && high) {
          // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A low surrogate with no high
          // one before it passes on to AppendUtf8 and becomes U+FFFD.
          cp = 0x10000 + ((high - 0xD800) << 10) + (cp - 0xDC00);
          high = 0;
        } else if (high) {
          AppendUtf8(out, 0xFFFD);
          high = 0;
        }
        AppendUtf8(out, cp);
        // A long run stays in this inner loop, so the limit has to be tested here as well as at
        // the top of the outer one.
        if (out.size() > maxBytes) throw StepTextError{true, "string length"};
      }
      if (high) AppendUtf8(out, 0xFFFD);
      p += 4;
    } else {
      out += '\\';  // a lone backslash is kept as it stands
      ++p;
    }
  }
}

void EncodeStepString(const char* text, size_t length, std::string& out) {
  out += '\'';
  const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
  size_t i = 0;
  while (i < length) {
    unsigned char c = s[i];
    if (c >= 0x20 && c < 0x7F) {
      if (c == '\'') out += "''";
      else if (c == '\\') out += "\\\\";
      else out += static_cast<char>(c);
      ++i;
      continue;
    }
    // A run of other characters.
    std::string run2, run4;
    // Reads one character at k and moves k past it. The lead byte's top bits give the length n
    // (0xCE >> 5 is 6, so 2 bytes). A cut or malformed sequence moves k by one byte only, so the
    // bytes after it are tried afresh.
    auto decode = [&](size_t& k) -> uint32_t {
      unsigned char b = s[k];
      int n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
      if (n == 0 || k + static_cast<size_t>(n) > length) {
        ++k;
        return b;  // a stray byte stands for the Latin-1 character of its value
      }
      uint32_t cp = n == 1 ? b : (b & (0x7F >> n));
      for (int j = 1; j < n; ++j) {
        if ((s[k + static_cast<size_t>(j)] & 0xC0) != 0x80) {
          ++k;
          return b;
        }
        cp = (cp << 6) | (s[k + static_cast<size_t>(j)] & 0x3F);
      }
      k += static_cast<size_t>(n);
      return cp;
    };
    char buf[16];
    size_t k = i;
    uint32_t cp = decode(k);
    // Control characters come here too: a newline becomes \X\0A, and the bytes C3 A9 become \X\E9.
    if (cp < 0x100) {
      std::snprintf(buf, sizeof buf, "\\X\\%02X", static_cast<unsigned>(cp));
      out += buf;
      i = k;
      continue;
    }
    bool wide = cp > 0xFFFF;
    out += wide ? "\\X4\\" : "\\X2\\";
    while (true) {
      if (wide) std::snprintf(buf, sizeof buf, "%08X", static_cast<unsigned>(cp));
      else std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(cp));
      out += buf;
      i = k;
      if (i >= length) break;
      size_t k2 = i;
      // Decoded on a copy of the position: a character that ends the run has not been consumed,
      // and the outer loop reads it again. Two Greek letters share one run, as in
      // \X2\03B103B2\X0\.
      uint32_t next = decode(k2);
      if (next < 0x100 || (next > 0xFFFF) != wide) break;
      cp = next;
      k = k2;
    }
    out += "\\X0\\";
  }
  out += '\'';
}

int FormatStepReal(double value, char* out) {
  if (!std::isfinite(value)) return 0;
  // Whole numbers below 1e15 (0., 1., -25.) are their digits and a point.
  if (value > -1e15 && value < 1e15 && value == std::trunc(value) && !(value == 0.0 && std::signbit(value))) {
    auto r = std::to_chars(out, out + 24, static_cast<int64_t>(value));
    *r.ptr = '.';
    return static_cast<int>(r.ptr - out) + 1;
  }
  // Short decimals (2.5, -0.125, 25.4): t = value * 10^k whole for the
  // smallest k up to 6 and t / 10^k giving value back, so the k-digit
  // fraction reads back to the same double.
  static const double pow10[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
  // Below 1e9 and with k up to 6, t stays under 1e15, where a double holds whole numbers exactly
  // and int64_t has room.
  if (value > -1e9 && value < 1e9 && value != 0.0) {
    for (int k = 1; k <= 6; ++k) {
      const double t = value * pow10[k];
      // The division guards against rounding in the product: 0.30000000000000004 is not written as
      // 0.3, because 3 / 10 gives a different double.
      if (t != std::trunc(t) || t / pow10[k] != value) continue;
      char digits[24];
      const int64_t whole = static_cast<int64_t>(t < 0 ? -t : t);
      auto r = std::to_chars(digits, digits + sizeof digits, whole);
      int n = static_cast<int>(r.ptr - digits), o = 0;
      if (t < 0) out[o++] = '-';
      // 0.05 has t = 5 at k = 2: one digit, so one zero is put between the point and the 5.
      if (n <= k) {  // 0.000ddd
        out[o++] = '0';
        out[o++] = '.';
        for (int z = n; z < k; ++z) out[o++] = '0';
        for (int i = 0; i < n; ++i) out[o++] = digits[i];
      } else {
        for (int i = 0; i < n - k; ++i) out[o++] = digits[i];
        out[o++] = '.';
        for (int i = n - k; i < n; ++i) out[o++] = digits[i];
      }
      return o;
    }
  }
  // What is left, negative zero included, takes the shortest form of to_chars, changed to suit the
  // file: 1e+300 becomes 1.E+300.
  char buf[40];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  const int n = static_cast<int>(r.ptr - buf);
  int e = n, dot = -1;
  for (int i = 0; i < n; ++i) {
    if (buf[i] == '.') dot = i;
    else if (buf[i] == 'e') {
      e = i;
      break;
    }
  }
  int k = 0;
  for (int i = 0; i < e; ++i) out[k++] = buf[i];
  // The point has to go in before the exponent, which is why the digits up to e are copied first.
  if (dot < 0) out[k++] = '.';
  if (e < n) {
    out[k++] = 'E';
    for (int i = e + 1; i < n; ++i) out[k++] = buf[i];
  }
  return k;
}

}  // namespace kro_platform
