/*
 * Checks the byte string KROString and the UTF-16 string KROUnicodeString: conversion between
 * encodings, number formatting, searching and replacing, stripping and comparing. Most tests walk
 * a table of inputs and expected results, and several put both classes through the same calls.
 * Positions and lengths of KROUnicodeString count UTF-16 units, not bytes or whole characters.
 * Failing calls go through RaisedKey, which turns the raised error into its key, and the strings
 * are then compared with their old content to show that a failed call changed nothing.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "KROError.h"
#include "KROString.h"
#include "KROUnicodeString.h"

namespace {

// Runs f and answers the key of the KROError it raises ("" when none).
template <class F>
std::string RaisedKey(F f) {
  std::string key;
  KRO_TRY { f(); }
  KRO_CATCH(KROError, e) { key = e->GetMsgId(); }
  KRO_ENDTRY
  return key;
}

// Code units and UTF-8 forms from the Unicode standard's encoding tables.
TEST(UnicodeString, Utf8AndUtf16FormsAgree) {
  // The three columns describe one text. For U+1D11E, subtracting 0x10000 leaves 0xD11E; its upper
  // ten bits give 0xD834 and its lower ten 0xDD1E. With the leading "a" that makes 3 units but 5
  // bytes.
  struct Case {
    const char* utf8;
    std::u16string utf16;
    int bytes;
  } cases[] = {
      {"Face", u"Face", 4},
      {"\xC3\xA9t\xC3\xA9", {0x00E9, u't', 0x00E9}, 5},       // été
      {"\xE2\x82\xAC", {0x20AC}, 3},                          // euro sign
      {"a\xF0\x9D\x84\x9E", {u'a', 0xD834, 0xDD1E}, 5},       // U+1D11E, a surrogate pair
      {"", u"", 0},
  };
  for (const Case& c : cases) {
    KROUnicodeString s(c.utf8);
    EXPECT_EQ(s.ConvertToUCChar(), c.utf16) << c.utf8;
    EXPECT_EQ(s.GetLengthInChar(), static_cast<int>(c.utf16.size()));
    EXPECT_EQ(s.GetLengthInByte(), c.bytes);
    EXPECT_EQ(s.ConvertToUTF8(), c.utf8);
    EXPECT_EQ(KROUnicodeString(c.utf16.c_str()), s);
    // A surrogate pair has to merge into one wide character on the way out and split again on the
    // way back.
    EXPECT_EQ(KROUnicodeString(s.ConvertToWChar().c_str()), s);  // through 32-bit wide text
  }
}

TEST(UnicodeString, BytesThatAreNotUtf8AreKeptAsLatin1) {
  // One invalid sequence is enough for the fallback, in which each byte becomes the unit of the
  // same value. "\xE2\x82" therefore gives two units, not a replacement character.
  struct Case {
    const char* bytes;
    std::u16string utf16;
  } cases[] = {
      {"\xB1", {0x00B1}},                              // single byte from an 8-bit code page
      {"A\xB4Z", {u'A', 0x00B4, u'Z'}},
      {"\xC0\xAF", {0x00C0, 0x00AF}},                  // overlong form of '/'
      {"\xED\xA0\x80", {0x00ED, 0x00A0, 0x0080}},      // encoded surrogate
      {"\xE2\x82", {0x00E2, 0x0082}},                  // truncated sequence
      {"\xF4\x90\x80\x80", {0x00F4, 0x0090, 0x0080, 0x0080}},  // beyond U+10FFFF
  };
  for (const Case& c : cases) EXPECT_EQ(KROUnicodeString(c.bytes).ConvertToUCChar(), c.utf16) << c.bytes;
  // Written back as UTF-8, the Latin-1 character takes two bytes.
  EXPECT_EQ(KROUnicodeString("\xB1").ConvertToUTF8(), "\xC2\xB1");
  // An unpaired surrogate comes out as U+FFFD.
  const char16_t lone[] = {u'x', 0xD800, 0};
  EXPECT_EQ(KROUnicodeString(lone).ConvertToUTF8(), "x\xEF\xBF\xBD");
}

TEST(UnicodeString, BoundedCopyCutsAtWholeCharacters) {
  const KROUnicodeString s("a\xE2\x82\xAC" "b");  // a, euro, b
  // The capacity includes the terminating zero. "a" and the euro sign need 1 + 3 + 1 = 5 bytes, so
  // a capacity of 4 drops the whole euro sign and leaves "a".
  struct Case {
    int capacity;
    const char* expected;
  } cases[] = {{1, ""}, {2, "a"}, {4, "a"}, {5, "a\xE2\x82\xAC"}, {6, "a\xE2\x82\xAC" "b"}, {64, "a\xE2\x82\xAC" "b"}};
  for (const Case& c : cases) {
    char buffer[64];
    // Filled with a nonzero byte so that a missing terminator shows in the comparison.
    std::memset(buffer, 'Z', sizeof buffer);
    const int n = s.ConvertToChar(buffer, c.capacity);
    EXPECT_STREQ(buffer, c.expected) << c.capacity;
    EXPECT_EQ(n, static_cast<int>(std::strlen(c.expected)));
  }
}

TEST(Strings, NumbersFollowThePrintfFormat) {
  // isLong selects the overload, since value is held as a long in either case.
  struct IntCase {
    long value;
    bool isLong;
    const char* format;
    const char* expected;
  } ints[] = {
      {7, false, "%d", "7"},
      {-42, false, "%5d", "  -42"},
      {255, false, "%x", "ff"},
      {255, false, "%#06X", "0X00FF"},
      {2, false, "Dim %d%%", "Dim 2%"},
      {-1, false, "%u", "4294967295"},
      {65, false, "%c", "A"},
      {1234567890123L, true, "%ld", "1234567890123"},
      {1234567890123L, true, "%d", "1234567890123"},  // the length modifier follows the value
      {-5, true, "%hd", "-5"},
  };
  for (const IntCase& c : ints) {
    KROString s;
    KROUnicodeString u;
    if (c.isLong) {
      s.BuildFromNum(c.value, c.format);
      u.BuildFromNum(c.value, c.format);
    } else {
      // The cast matters for the -1 row: "%u" must see a 32-bit int to print 4294967295, which is
      // 2^32 - 1.
      s.BuildFromNum(static_cast<int>(c.value), c.format);
      u.BuildFromNum(static_cast<int>(c.value), c.format);
    }
    EXPECT_STREQ(s.CastToCharPtr(), c.expected) << c.format;
    EXPECT_EQ(u, c.expected) << c.format;
  }
  struct RealCase {
    double value;
    const char* format;
    const char* expected;
  } reals[] = {{3.5, "%.2f", "3.50"}, {1e-3, "%g", "0.001"}, {-2.5e10, "%.3e", "-2.500e+10"}, {0.5, "%8.3f", "   0.500"}};
  for (const RealCase& c : reals) {
    KROUnicodeString u;
    u.BuildFromNum(c.value, c.format);
    EXPECT_EQ(u, c.expected) << c.format;
  }
  KROString wide;
  // One digit padded to 300 characters, so the result must not be limited by a short fixed buffer.
  wide.BuildFromNum(1, "%300d");
  EXPECT_EQ(wide.GetLength(), 300);
}

TEST(Strings, FormatsThatDoNotFitRaiseAndChangeNothing) {
  // "%s" and "%f" expect another argument type, "%d %d" and "%*d" would read an argument that is
  // not passed, and "%n" writes through a pointer. A width of 1000 is refused although 300 is
  // accepted above.
  const char* badForInt[] = {"%s", "%d %d", "%f", "", "no conversion", "%*d", "%1000d", "%.1234d", "%n", "%"};
  for (const char* f : badForInt) {
    KROUnicodeString u("kept");
    KROString s("kept");
    EXPECT_EQ(RaisedKey([&] { u.BuildFromNum(3, f); }), "BadNumberFormat") << f;
    EXPECT_EQ(RaisedKey([&] { s.BuildFromNum(3, f); }), "BadNumberFormat") << f;
    EXPECT_EQ(u, "kept");
    EXPECT_EQ(s, "kept");
  }
  KROUnicodeString u;
  EXPECT_EQ(RaisedKey([&] { u.BuildFromNum(1.5, "%d"); }), "BadNumberFormat");
  EXPECT_EQ(RaisedKey([&] { u.BuildFromNum(1.5, nullptr); }), "BadNumberFormat");
  EXPECT_EQ(RaisedKey([&] { u.BuildFromNum(1.5, "%g"); }), "");
}

TEST(Strings, SearchSubstringAndReplace) {
  // The dots are at 4 and 10 and the length is 14. A fourth argument-free search runs forward;
  // with 1 as the last argument it runs backward, from the end when the start is -1, so a start of
  // 9 finds the dot at 4.
  const KROUnicodeString name("part.model.stp");
  EXPECT_EQ(name.SearchSubString("."), 4);
  EXPECT_EQ(name.SearchSubString(".", 5), 10);
  EXPECT_EQ(name.SearchSubString(".", -1, 1), 10);  // last one
  EXPECT_EQ(name.SearchSubString(".", 9, 1), 4);
  EXPECT_EQ(name.SearchSubString(".igs"), -1);
  EXPECT_EQ(name.SubString(0, 4), "part");
  EXPECT_EQ(name.SubString(11, 100), "stp");
  // A position equal to the length is still valid for SubString and gives an empty string; 15
  // raises below, and so does name[14], which needs an existing character.
  EXPECT_EQ(name.SubString(14, 3), "");

  KROUnicodeString storage("C:\\data\\shape.vzm");
  // The length is 17, so replacement starts at 14, just after the dot, and the string grows by two
  // units.
  storage.ReplaceSubString(storage.GetLengthInChar() - 3, 3, "3dmap");
  EXPECT_EQ(storage, "C:\\data\\shape.3dmap");

  KROUnicodeString doubled("aaa");
  EXPECT_EQ(doubled.ReplaceSubString("a", "aa"), 3);  // inserted text is not searched again
  EXPECT_EQ(doubled, "aaaaaa");
  EXPECT_EQ(doubled.ReplaceSubString("b", "c"), 0);
  // An empty pattern matches nothing, which avoids an endless run of matches.
  EXPECT_EQ(doubled.ReplaceSubString("", "c"), 0);

  KROString bytes("a-b-c");
  EXPECT_EQ(bytes.ReplaceSubString("-", "::"), 2);
  EXPECT_STREQ(bytes.c_str(), "a::b::c");
  // In "a::b::c" the pairs start at 1 and 4. Position 2 holds the second colon of the first pair,
  // which is no match, so 4 is found.
  EXPECT_EQ(bytes.SearchSubString("::", 2), 4);
  EXPECT_STREQ(bytes.SubString(1, 2).c_str(), "::");

  EXPECT_EQ(RaisedKey([&] { name.SubString(15, 1); }), "PositionOutOfRange");
  EXPECT_EQ(RaisedKey([&] { name.SubString(-1, 1); }), "PositionOutOfRange");
  EXPECT_EQ(RaisedKey([&] { bytes.ReplaceSubString(99, 1, "x"); }), "PositionOutOfRange");
  EXPECT_EQ(RaisedKey([&] { (void)name[14]; }), "PositionOutOfRange");
  EXPECT_STREQ(bytes.c_str(), "a::b::c");
}

TEST(Strings, StripModes) {
  // KROStripAll is the one mode that also removes the blank between a and b.
  struct Case {
    KROStripMode mode;
    const char* expected;
  } cases[] = {{KROStripLeading, "a b  "}, {KROStripTrailing, "  a b"}, {KROStripAll, "ab"}, {KROStripBoth, "a b"}};
  for (const Case& c : cases) {
    KROUnicodeString s("  a b  ");
    s.Strip(c.mode, u' ');
    EXPECT_EQ(s, c.expected) << c.mode;
  }
  // Stripping from both ends has to stop when nothing is left between them.
  KROUnicodeString blanks("   ");
  blanks.Strip(KROStripBoth, u' ');
  EXPECT_TRUE(blanks.IsEmpty());
}

TEST(Strings, CompareAndConcatenate) {
  EXPECT_LT(KROUnicodeString("abc").Compare("abd"), 0);
  EXPECT_GT(KROUnicodeString("abd").Compare("abc"), 0);
  // A string that is a prefix of another sorts before it.
  EXPECT_LT(KROUnicodeString("ab").Compare("abc"), 0);
  EXPECT_EQ(KROUnicodeString("abc").Compare("abc"), 0);
  EXPECT_EQ(KROUnicodeString("Product") + "_" + KROUnicodeString("12"), "Product_12");
  EXPECT_LT(KROString("abc").Compare("abd"), 0);
  EXPECT_TRUE(KROString("x") + "y" == KROString("xy"));
  EXPECT_TRUE(KROString(nullptr).IsNull());
  EXPECT_EQ(KROString("abcdef", 3), "abc");
  // The two bytes are decoded as UTF-8 and form one unit.
  EXPECT_EQ(KROUnicodeString(KROString("\xC3\xA9")).GetLengthInChar(), 1);
  EXPECT_STREQ(KROUnicodeString("\xC3\xA9").ConvertToKROString().c_str(), "\xC3\xA9");
}

}  // namespace
