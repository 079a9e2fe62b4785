// The member format, byte for byte, and reading it back.
#include <gtest/gtest.h>

#include <cstring>

#include "MemberTestSupport.h"

namespace {

using member_test::Bytes;
using member_test::Records;

// Code page 037 for printable ASCII, from the code page's own layout: letters
// in three runs per case, digits from 0xF0, punctuation by character.
unsigned char Cp037(char c) {
  // The runs are not adjacent: 'i' is 0x89 but 'j' is 0x91, so a single offset from 'a' would go
  // wrong after 'i'. For example 'k' gives 0x91 + 1 = 0x92.
  if (c >= 'a' && c <= 'i') return static_cast<unsigned char>(0x81 + (c - 'a'));
  if (c >= 'j' && c <= 'r') return static_cast<unsigned char>(0x91 + (c - 'j'));
  if (c >= 's' && c <= 'z') return static_cast<unsigned char>(0xA2 + (c - 's'));
  if (c >= 'A' && c <= 'I') return static_cast<unsigned char>(0xC1 + (c - 'A'));
  if (c >= 'J' && c <= 'R') return static_cast<unsigned char>(0xD1 + (c - 'J'));
  if (c >= 'S' && c <= 'Z') return static_cast<unsigned char>(0xE2 + (c - 'S'));
  if (c >= '0' && c <= '9') return static_cast<unsigned char>(0xF0 + (c - '0'));
  static const struct {
    char c;
    unsigned char e;
  } punctuation[] = {{' ', 0x40}, {'!', 0x5A}, {'"', 0x7F}, {'#', 0x7B}, {'$', 0x5B}, {'%', 0x6C}, {'&', 0x50},
                     {'\'', 0x7D}, {'(', 0x4D}, {')', 0x5D}, {'*', 0x5C}, {'+', 0x4E}, {',', 0x6B}, {'-', 0x60},
                     {'.', 0x4B}, {'/', 0x61}, {':', 0x7A}, {';', 0x5E}, {'<', 0x4C}, {'=', 0x7E}, {'>', 0x6E},
                     {'?', 0x6F}, {'@', 0x7C}, {'[', 0xBA}, {'\\', 0xE0}, {']', 0xBB}, {'^', 0xB0}, {'_', 0x6D},
                     {'`', 0x79}, {'{', 0xC0}, {'|', 0x4F}, {'}', 0xD0}, {'~', 0xA1}};
  for (const auto& p : punctuation)
    if (p.c == c) return p.e;
  // Records a failure without stopping the test; the 0 returned then shows up as a wrong byte.
  ADD_FAILURE() << "not printable ASCII: " << int(c);
  return 0;
}

// Expected bytes come from the table above and not from KROZimToEbcdic, so an error in the tested
// conversion cannot hide itself.
std::string Ebcdic(const std::string& ascii) {
  std::string out;
  for (char c : ascii) out += static_cast<char>(Cp037(c));
  return out;
}

std::string Card(uint32_t word) {
  // High byte first whatever the machine's own order: Card(81) starts 00 00 00 51, and blanks fill
  // it to 80 bytes.
  std::string card = {char(word >> 24), char(word >> 16), char(word >> 8), char(word)};
  return card + std::string(76, '\x40');
}

TEST(Ebcdic, TheTableIsCodePage037OnPrintableAsciiSaveFourCharacters) {
  for (int c = 0x20; c < 0x7F; ++c) {
    unsigned char b = static_cast<unsigned char>(c);
    // Converts in place, one byte at a time, so a failure names the character.
    KROZimToEbcdic(&b, 1);
    unsigned char expected = Cp037(static_cast<char>(c));
    // The four characters where the table departs from the code page; all others must match Cp037.
    switch (c) {
      case '[': expected = 0xAD; break;
      case ']': expected = 0xBD; break;
      case '^': expected = 0x9A; break;
      case '~': expected = 0x5F; break;
    }
    EXPECT_EQ(b, expected) << "character " << char(c);
  }
  // The inverse undoes it on every byte, and the table is a permutation.
  unsigned char all[256];
  for (int i = 0; i < 256; ++i) all[i] = static_cast<unsigned char>(i);
  KROZimToEbcdic(all, 256);
  // With 256 inputs and 256 possible outputs, every value being seen means that none occurs twice,
  // which is what makes the inverse possible.
  bool seen[256] = {false};
  for (unsigned char b : all) seen[b] = true;
  for (bool s : seen) EXPECT_TRUE(s);
  KROZimFromEbcdic(all, 256);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(all[i], i);
}

class MemberFormat : public member_test::ModelDir {};

TEST_F(MemberFormat, NewMemberIsByteExact) {
  int coding = 1;
  int32_t value = 0x01020304;
  KROZimFile* m = nullptr;
  char description[80];
  // All 80 bytes are set and there is no terminating zero: the description is a fixed field, not a
  // C string.
  std::memset(description, 'd', sizeof description);
  ASSERT_EQ(KROZimOpen((dir + "\\ABC.dat").c_str(), "NEW", &m, description, &coding, &value), 0);
  // The lengths sit around the card size: 4 and 80 bytes take one data card, 81 bytes take two.
  const Records records = {"abcd", std::string(80, 'x'), std::string(81, 'y')};
  ASSERT_EQ(member_test::WriteRecords(m, records), 0);
  int zero = 0;
  ASSERT_EQ(KROZimClose(&m, &zero), 0);
  EXPECT_EQ(m, nullptr);

  const std::string b = Bytes(Path("ABC.dat"));
  // 240 for the header, 160 + 160 + 240 for the three records with their length cards, and 160 for
  // the end cards make 960.
  ASSERT_EQ(b.size(), 960u);
  // The name is stored without its type, in EBCDIC, and filled with zeros to 80 bytes, while the
  // description goes in unconverted.
  EXPECT_EQ(b.substr(0, 3), Ebcdic("ABC"));
  EXPECT_EQ(b.substr(3, 77), std::string(77, '\0'));
  EXPECT_EQ(b.substr(80, 80), std::string(80, 'd'));
  // Creation date and time: digits and dots in EBCDIC.
  for (int i = 160; i < 174; ++i) {
    const unsigned char c = static_cast<unsigned char>(b[i]);
    EXPECT_TRUE((c >= 0xF0 && c <= 0xF9) || c == 0x4B) << "byte " << i;
  }
  EXPECT_EQ(b[162], Ebcdic(".")[0]);
  EXPECT_EQ(b.substr(174, 14), Ebcdic("00.00000.00.00"));
  EXPECT_EQ(b.substr(188, 12), Ebcdic("00.00000.000"));
  EXPECT_EQ(b.substr(200, 8), std::string(8, '\0'));
  // Checked as literal bytes too, so that the coding word does not rest on the helper table alone.
  EXPECT_EQ(b.substr(208, 4), "\xC4\xC1\xE3\xC1");
  EXPECT_EQ(b.substr(208, 4), Ebcdic("DATA"));
  // The caller's value is stored high byte first, like the lengths.
  EXPECT_EQ(b.substr(212, 4), "\x01\x02\x03\x04");
  EXPECT_EQ(b.substr(216, 24), std::string(24, '\0'));
  EXPECT_EQ(b.substr(240, 80), Card(4));
  EXPECT_EQ(b.substr(320, 80), "abcd" + std::string(76, '\x40'));
  EXPECT_EQ(b.substr(400, 80), Card(80));
  EXPECT_EQ(b.substr(480, 80), records[1]);
  EXPECT_EQ(b.substr(560, 80), Card(81));
  // 81 data bytes and 79 blanks fill exactly two cards.
  EXPECT_EQ(b.substr(640, 160), records[2] + std::string(79, '\x40'));
  EXPECT_EQ(b.substr(800), Card(0xFFFFFFFFu) + Card(0xFFFFFFFFu));

  // Reading it back: the three records, then the end twice.
  char received[80];
  // Both are cleared so that the values checked below can only come from the header.
  coding = 0;
  value = 0;
  ASSERT_EQ(KROZimOpen((dir + "/ABC.dat").c_str(), "SHR", &m, received, &coding, &value), 0);
  EXPECT_EQ(coding, 1);
  EXPECT_EQ(value, 0x01020304);
  EXPECT_EQ(std::string(received, 80), std::string(80, 'd'));
  Records back;
  EXPECT_EQ(member_test::ReadRecords(m, &back), 3);
  EXPECT_EQ(back, records);
  // ReadRecords has already met the end; one more read must answer 3 again and not run on.
  int32_t length = 4, card = 0;
  EXPECT_EQ(KROZimRead(m, &card, &length), 3);
  ASSERT_EQ(KROZimClose(&m, &zero), 0);
}

TEST_F(MemberFormat, CodingWordHeaderValueAndClfile) {
  // Coding 2 writes "ASCI"; a type "clfile" has 4-byte cards, unpadded data,
  // and still the two 80-byte end cards.
  ASSERT_EQ(member_test::WriteMember(Path("C.clfile"), "NEW", {"hello", "x"}, 7, -2), 0);
  const std::string b = Bytes(Path("C.clfile"));
  EXPECT_EQ(b.substr(208, 4), Ebcdic("ASCI"));
  // -2 in two's complement, high byte first.
  EXPECT_EQ(b.substr(212, 4), "\xFF\xFF\xFF\xFE");
  // Offset 216 holds 1 for a clfile; the ordinary member above has zero there.
  EXPECT_EQ(b[216], 1);
  // The explicit count of 14 (4 + 5 + 4 + 1) is needed because the literal contains zero bytes and
  // would otherwise end at the first one.
  EXPECT_EQ(b.substr(240), std::string("\0\0\0\5hello\0\0\0\1x", 14) + Card(0xFFFFFFFFu) + Card(0xFFFFFFFFu));
  Records back;
  EXPECT_EQ(member_test::ReadMember(Path("C.clfile"), &back), 3);
  EXPECT_EQ(back, (Records{"hello", "x"}));

  KROZimFile* m = nullptr;
  char description[80];
  int coding = 0;
  int32_t value = 0;
  ASSERT_EQ(KROZimOpen((dir + "/C.clfile").c_str(), "SHR", &m, description, &coding, &value), 0);
  EXPECT_EQ(coding, 2);
  EXPECT_EQ(value, -2);
  char *name, *desc, *cdate, *ctime, *fdate, *ftime, *d2, *d3;
  int64_t size = 0;
  // Each text comes back as its own array that the caller must free with delete[], as the loop
  // further down does.
  ASSERT_EQ(KROZimInfo(m, &name, &desc, &cdate, &ctime, &fdate, &ftime, &d2, &d3, &size), 0);
  EXPECT_STREQ(name, "C");
  EXPECT_EQ(std::string(desc, 11), "description");
  // Date and time lie side by side in the header, 6 + 8 = 14 characters from offset 160, and come
  // back as two strings.
  EXPECT_EQ(std::strlen(cdate), 6u);
  EXPECT_EQ(cdate[2], '.');
  EXPECT_EQ(std::strlen(ctime), 8u);
  EXPECT_STREQ(fdate, cdate) << "written a moment ago";
  EXPECT_STREQ(d2, "00.000");
  EXPECT_STREQ(d3, "00.000");
  EXPECT_EQ(size, static_cast<int64_t>(b.size()));
  for (char* t : {name, desc, cdate, ctime, fdate, ftime, d2, d3}) delete[] t;
  int zero = 0;
  ASSERT_EQ(KROZimClose(&m, &zero), 0);
  // A null handle is refused with 24.
  EXPECT_EQ(KROZimInfo(nullptr, &name, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &size), 24);
}

TEST_F(MemberFormat, ReadingLengthsAndRewinding) {
  ASSERT_EQ(member_test::WriteMember(Path("R.dat"), "NEW", {"0123456789", std::string(200, 'r')}), 0);
  KROZimFile* m = nullptr;
  char description[80];
  int coding = 0;
  int32_t value = 0;
  ASSERT_EQ(KROZimOpen(Path("R.dat").c_str(), "SHR", &m, description, &coding, &value), 0);
  char buffer[256];
  // Reads alternate between a length card and its data, and the length passed in must fit the part
  // that is due. A refused read does not move on, so the next call still gets the same part.
  int32_t length = 5;
  EXPECT_EQ(KROZimRead(m, buffer, &length), 14) << "a length card is 4 bytes";
  // A negative length accepts whatever is due and reports its size, here the 4 bytes of the card.
  length = -1;
  ASSERT_EQ(KROZimRead(m, buffer, &length), 0);
  EXPECT_EQ(length, 4);
  length = 9;
  EXPECT_EQ(KROZimRead(m, buffer, &length), 14) << "a data part has the record's length";
  length = -1;
  ASSERT_EQ(KROZimRead(m, buffer, &length), 0) << "a negative length skips the data";
  // The skipped data counts as read, so the second record's length card is due now.
  length = 4;
  ASSERT_EQ(KROZimRead(m, buffer, &length), 0);
  length = 200;
  ASSERT_EQ(KROZimRead(m, buffer, &length), 0);
  EXPECT_EQ(std::string(buffer, 200), std::string(200, 'r'));
  // Flag 1 goes back to the first record and keeps the handle, so both records can be read again
  // although the end was almost reached.
  int rewind = 1;
  ASSERT_EQ(KROZimClose(&m, &rewind), 0);
  ASSERT_NE(m, nullptr);
  Records back;
  EXPECT_EQ(member_test::ReadRecords(m, &back), 3);
  EXPECT_EQ(back.size(), 2u);
  int32_t four = 4;
  EXPECT_EQ(KROZimWrite(m, buffer, &four), 21) << "SHR does not write";
  // Any flag but 0 and 1 is refused and the member stays open, which is why the next close still
  // succeeds.
  int bad = 2;
  EXPECT_EQ(KROZimClose(&m, &bad), 24);
  int zero = 0;
  ASSERT_EQ(KROZimClose(&m, &zero), 0);
  // The successful close has set the handle to null, and closing that answers 25.
  EXPECT_EQ(KROZimClose(&m, &zero), 25);
}

TEST_F(MemberFormat, WritesThatWouldBreakTheLayoutAreRefused) {
  KROZimFile* m = nullptr;
  char description[80] = {0};
  int coding = 1;
  int32_t value = 0;
  ASSERT_EQ(KROZimOpen(Path("W.dat").c_str(), "NEW", &m, description, &coding, &value), 0);
  const int32_t lengths[] = {0, -5};
  // A record length must be positive. The refusal writes nothing, so a valid length card is still
  // accepted afterwards.
  for (int32_t l : lengths) {
    int32_t four = 4;
    EXPECT_EQ(KROZimWrite(m, &l, &four), 14) << l;
  }
  int32_t three = 3, l = 3, four = 4;
  EXPECT_EQ(KROZimWrite(m, &l, &three), 14);
  ASSERT_EQ(KROZimWrite(m, &l, &four), 0);
  int32_t two = 2;
  // The card announced 3 bytes, so 2 are refused. The card stays in force, and the full "abc" that
  // follows completes the record.
  EXPECT_EQ(KROZimWrite(m, "ab", &two), 14) << "data shorter than its card";
  ASSERT_EQ(KROZimWrite(m, "abc", &three), 0);
  int zero = 0;
  ASSERT_EQ(KROZimClose(&m, &zero), 0);
  Records back;
  EXPECT_EQ(member_test::ReadMember(Path("W.dat"), &back), 3);
  EXPECT_EQ(back, (Records{"abc"}));
}

}  // namespace
