// Bad input: damaged members, bad paths, mode words and names. Every case
// answers its code and leaves the files as they were.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "MemberTestSupport.h"

namespace {

using member_test::Bytes;
using member_test::PutBytes;
using member_test::Records;

// Hand-built or misplaced members go through KROZimOpen, KROZimRead and KROZimClose, and the tests
// compare the answered codes, the records delivered and the bytes left on disk. Card builds the
// 80-byte cards, Member puts a genuine header in front of a chosen body, and PutBytes stores the
// result under the name that is then opened. Most tests run over a table of cases. A handle exists
// only after an open that answered 0, and it is closed before the next case starts.
std::string Card(uint32_t word) {
  // The length goes in high byte first, followed by 76 EBCDIC blanks (0x40): Card(500) starts 00
  // 00 01 F4 and is 80 bytes long.
  return std::string{char(word >> 24), char(word >> 16), char(word >> 8), char(word)} + std::string(76, '\x40');
}
const std::string kEnd = Card(0xFFFFFFFFu) + Card(0xFFFFFFFFu);

class BadInput : public member_test::ModelDir {
 protected:
  // A valid header followed by body.
  std::string Member(const std::string& body) {
    // The header comes from a real member written once per directory. The emptiness check matters
    // because "NEW" refuses a name that exists, so a second call must reuse H.dat. The header
    // keeps naming "H" whatever file the bytes are put in, and "SHR" opens it all the same.
    const std::string path = Path("H.dat");
    if (Bytes(path).empty()) {
      EXPECT_EQ(member_test::WriteMember(path, "NEW", {}), 0);
    }
    // The header is the first 240 bytes; cutting there drops the end cards of H.dat, so body alone
    // decides how the member ends.
    return Bytes(path).substr(0, 240) + body;
  }
};

TEST_F(BadInput, DamagedMembersReadUpToTheDamage) {
  struct Case {
    const char* what;
    std::string body;
    int openCode;
    // Complete records delivered before reading stops.
    size_t records;
    // The code that stops the reading: 3 for the end of the member, also when the file simply
    // stops after a whole record, and 16 for a length card that its data cannot satisfy.
    int endCode;
  } cases[] = {
      {"complete", Card(3) + "abc" + std::string(77, '\x40') + kEnd, 0, 1, 3},
      {"no end cards", Card(3) + "abc" + std::string(77, '\x40'), 0, 1, 3},
      {"length past the end", Card(500) + std::string(80, 'x') + kEnd, 0, 0, 16},
      {"truncated data", Card(3) + "abc" + std::string(77, '\x40') + Card(500) + "zz", 0, 1, 16},
      {"negative length", Card(0x80000000u) + std::string(80, 'x') + kEnd, 0, 0, 16},
      {"length card cut short", Card(3) + "abc" + std::string(77, '\x40') + "\0\0", 0, 1, 3},
      {"empty after header", "", 0, 0, 3},
  };
  // The open succeeds in each case because only the header is looked at then; damage shows up
  // while reading. In "length past the end" the card promises 500 bytes but only 80 + 160 follow,
  // so no record is delivered. 0x80000000 is negative without being the end card 0xFFFFFFFF, and
  // is refused in the same way.
  for (const Case& c : cases) {
    const std::string bytes = Member(c.body);
    PutBytes(Path("D.dat"), bytes);
    KROZimFile* m = nullptr;
    char description[80];
    int coding = 0;
    int32_t value = 0;
    ASSERT_EQ(KROZimOpen(Path("D.dat").c_str(), "SHR", &m, description, &coding, &value), c.openCode) << c.what;
    Records back;
    EXPECT_EQ(member_test::ReadRecords(m, &back), c.endCode) << c.what;
    EXPECT_EQ(back.size(), c.records) << c.what;
    // The refused card stays where it is: reading again answers the same.
    int32_t four = 4, length = 0;
    EXPECT_EQ(KROZimRead(m, &length, &four), c.endCode) << c.what;
    // The flag is passed by address: 0 ends the use of the member and clears the handle.
    int zero = 0;
    EXPECT_EQ(KROZimClose(&m, &zero), 0);
    EXPECT_EQ(Bytes(Path("D.dat")), bytes) << c.what;
  }
}

TEST_F(BadInput, HeadersThatCannotBeReadAndForeignCodingWords) {
  struct Case {
    const char* what;
    std::string bytes;
    int code;
    // The coding expected from the open, compared only when it succeeds. The word sits at offset
    // 208; an unknown word gives 2, unless the last header byte, 239, holds an ASCII '1', which
    // gives 1.
    int coding;
  } cases[] = {{"empty", "", 6, 0},
               {"short header", std::string(100, 'h'), 6, 0},
               {"other coding word", Member(kEnd).replace(208, 4, "XXXX"), 0, 2},
               {"coding marked at 239", Member(kEnd).replace(208, 4, "XXXX").replace(239, 1, "1"), 0, 1}};
  for (const Case& c : cases) {
    PutBytes(Path("X.dat"), c.bytes);
    KROZimFile* m = nullptr;
    char description[80];
    int coding = 0;
    int32_t value = 0;
    EXPECT_EQ(KROZimOpen(Path("X.dat").c_str(), "SHR", &m, description, &coding, &value), c.code) << c.what;
    // A refused open must leave the handle null, otherwise the close below would act on it.
    EXPECT_EQ(m != nullptr, c.code == 0) << c.what;
    if (c.code == 0) {
      EXPECT_EQ(coding, c.coding) << c.what;
    }
    int zero = 0;
    if (m) KROZimClose(&m, &zero);
    EXPECT_EQ(Bytes(Path("X.dat")), c.bytes) << c.what;
  }
}

TEST_F(BadInput, PathsDirectoriesAndModeWords) {
  // A good member, so that the codes below come from the path or the mode word and not from the
  // content.
  ASSERT_EQ(member_test::WriteMember(Path("M.dat"), "NEW", {"m"}), 0);
  PutBytes(Path("plainfile"), "x");
  // A Linux file name holds at most 255 bytes, so this directory cannot exist. It answers 12,
  // unlike the merely missing "none", which answers 10.
  const std::string longDir = dir + "/" + std::string(300, 'd');
  struct Case {
    std::string path;
    // Only the start of the word counts, in capitals: "SHRED" opens like "SHR", and "NEWER" acts
    // as "NEW" and answers 4 because M.dat exists. "REP", "shr" and the empty word answer 24.
    const char* mode;
    int code;
  } cases[] = {
      {dir + "/M.dat", "SHRED", 0},        {dir + "\\M.dat", "SHR", 0},       {dir + "/M.dat", "REP", 24},
      {dir + "/M.dat", "shr", 24},         {dir + "/M.dat", "", 24},          {dir + "/Mdat", "SHR", 12},
      {"M.dat", "SHR", 12},                {longDir + "/M.dat", "SHR", 12},   {dir + "/none/M.dat", "SHR", 10},
      {dir + "/plainfile/M.dat", "SHR", 12}, {dir + "/Z.dat", "SHR", 2},      {dir + "/Z.dat", "MOD", 2},
      {dir + "/M.dat", "NEWER", 4},        {dir + "/a*b.dat", "NEW", 17},     {dir + "/a<b.dat", "NEW", 17},
      {dir + "\\a/b.dat", "NEW", 17},      {dir + "\\M.d/x", "SHR", 17},      {dir + "/..", "SHR", 17},
  };
  // Either slash may separate directory and member. A path without a directory or without a dot in
  // the member name answers 12, and a character such as '*', or a second separator inside the
  // name, answers 17.
  for (const Case& c : cases) {
    KROZimFile* m = nullptr;
    char description[80] = {0};
    int coding = 1;
    int32_t value = 0;
    EXPECT_EQ(KROZimOpen(c.path.c_str(), c.mode, &m, description, &coding, &value), c.code) << c.path << " " << c.mode;
    EXPECT_EQ(m != nullptr, c.code == 0);
    int zero = 0;
    if (m) {
      EXPECT_EQ(KROZimClose(&m, &zero), 0);
    }
  }
  // The split form: a name or type that would leave the directory is refused.
  struct Split {
    const char* name;
    const char* type;
    int code;
  } splits[] = {{"..\\M", "dat", 17}, {"M", "dat/..", 17}, {".", "", 17}, {"M", "dat", 0}};
  // The last split is the control: the same call with a plain name and type opens M.dat, so the
  // 17s are due to the names.
  for (const Split& s : splits) {
    KROZimFile* m = nullptr;
    char description[80];
    int coding = 0;
    int32_t value = 0;
    EXPECT_EQ(KROZimOpen(dir.c_str(), s.name, s.type, "SHR", &m, description, &coding, &value), s.code) << s.name;
    int zero = 0;
    if (m) KROZimClose(&m, &zero);
  }
  if (geteuid() != 0) {  // permissions do not bind the superuser
    // Mode 0300 allows entering and writing but not listing. The open answers 11 here, not the 2
    // of a missing member.
    ASSERT_EQ(mkdir(Path("locked").c_str(), 0300), 0);
    KROZimFile* m = nullptr;
    char description[80];
    int coding = 0;
    int32_t value = 0;
    EXPECT_EQ(KROZimOpen((Path("locked") + "/M.dat").c_str(), "SHR", &m, description, &coding, &value), 11);
    // Mode 0500 allows listing but not creating, so "NEW" fails with 8.
    ASSERT_EQ(chmod(Path("locked").c_str(), 0500), 0);
    EXPECT_EQ(KROZimOpen((Path("locked") + "/M.dat").c_str(), "NEW", &m, description, &coding, &value), 8);
    // Gives the owner full rights again so that the directory can be emptied and removed.
    chmod(Path("locked").c_str(), 0700);
  }
}

TEST_F(BadInput, NamesWithBlanksAndSlashesAreFoundUnderTheirCandidates) {
  // The literal is split because a hex escape takes every hex digit that follows: "\xB1B" would be
  // read as one oversized character.
  ASSERT_EQ(member_test::WriteMember(Path("A\xB1" "B.dat"), "NEW", {"blank"}), 0);
  ASSERT_EQ(member_test::WriteMember(Path("P\xB4Q.dat"), "NEW", {"slash"}), 0);
  ASSERT_EQ(member_test::WriteMember(Path("U\xC2\xB1V.dat"), "NEW", {"utf8"}), 0);
  struct Case {
    const char* name;
    const char* record;
  } cases[] = {{"A B", "blank"}, {"P/Q", "slash"}, {"U V", "utf8"}};
  for (const Case& c : cases) {
    KROZimFile* m = nullptr;
    char description[80];
    int coding = 0;
    int32_t value = 0;
    ASSERT_EQ(KROZimOpen(dir.c_str(), c.name, "dat", "SHR", &m, description, &coding, &value), 0) << c.name;
    Records back;
    EXPECT_EQ(member_test::ReadRecords(m, &back), 3);
    EXPECT_EQ(back, (Records{c.record}));
    int zero = 0;
    KROZimClose(&m, &zero);
  }
}

TEST_F(BadInput, ModRefusesAMemberWithoutEndCards) {
  const std::string bytes = Member(Card(3) + "abc" + std::string(77, '\x40'));
  PutBytes(Path("N.dat"), bytes);
  KROZimFile* m = nullptr;
  char description[80];
  int coding = 0;
  int32_t value = 0;
  // "SHR" reads this very body up to its last record, but "MOD" insists on the end cards and
  // answers 7 before anything is changed.
  EXPECT_EQ(KROZimOpen(Path("N.dat").c_str(), "MOD", &m, description, &coding, &value), 7);
  EXPECT_EQ(m, nullptr);
  EXPECT_EQ(Bytes(Path("N.dat")), bytes);
}

}  // namespace
