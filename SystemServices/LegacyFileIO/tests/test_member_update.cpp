// Updating members: appending ("MOD"), replacing ("REPL"), and the buffered
// services underneath (open types, positions, capacity, copies).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "KROFMInternal.h"
#include "KROFMServices.h"
#include "MemberTestSupport.h"

namespace {

using member_test::Bytes;
using member_test::PutBytes;
using member_test::Records;

// Updates are checked at two levels by looking at the bytes they leave on disk. The first tests go
// through the member layer, where "MOD" and "REPL" must keep header, records and end cards
// consistent. The later ones call the buffered services directly on plain bytes: type 0 creates, 2
// opens at the end and cuts after the last write, 4 only reads, and 6 overwrites and keeps the
// length. Writes are held in a buffer, so the results are compared after the close.
class MemberUpdate : public member_test::ModelDir {};

TEST_F(MemberUpdate, AppendAndReplaceLeaveOnlyTheirRecords) {
  const Records old = {"one", std::string(150, '2'), "three"};
  struct Case {
    const char* mode;
    Records written;
    // "REPL" with no records written keeps the old ones; it does not empty the member.
    Records expected;
  } cases[] = {
      {"MOD", {"four", std::string(90, '5')}, {"one", std::string(150, '2'), "three", "four", std::string(90, '5')}},
      {"MOD", {}, old},
      {"REPL", {"short"}, {"short"}},
      {"REPL", {std::string(500, 'L'), "x", "y", "z"}, {std::string(500, 'L'), "x", "y", "z"}},
      {"REPL", {}, old},
  };
  for (const Case& c : cases) {
    const std::string path = Path("U.dat");
    // "NEW" refuses an existing file, so the member of the previous case has to go first.
    unlink(path.c_str());
    ASSERT_EQ(member_test::WriteMember(path, "NEW", old), 0);
    const std::string before = Bytes(path);
    ASSERT_EQ(member_test::WriteMember(path, c.mode, c.written), 0) << c.mode;
    Records back;
    EXPECT_EQ(member_test::ReadMember(path, &back), 3) << c.mode;
    EXPECT_EQ(back, c.expected) << c.mode << " " << c.written.size();
    // The file is exactly header, records and end cards: nothing stale.
    size_t size = 240 + 160;
    // A length card, then the data rounded up to whole cards: a record of 150 bytes takes 80 +
    // 160. With "REPL" and "short" the file must shrink from 960 to 560 bytes.
    for (const std::string& r : c.expected) size += 80 + (r.size() + 79) / 80 * 80;
    const std::string after = Bytes(path);
    EXPECT_EQ(after.size(), size) << c.mode;
    EXPECT_EQ(after.substr(0, 240), before.substr(0, 240)) << "the header stays";
  }
}

TEST_F(MemberUpdate, ModAndReplRewriteAHeaderOfAnotherName) {
  ASSERT_EQ(member_test::WriteMember(Path("Q.dat"), "NEW", {"q"}), 0);
  std::string bytes = Bytes(Path("Q.dat"));
  bytes[0] = '\xC1';  // the header now names "A"
  PutBytes(Path("Q.dat"), bytes);
  // The header still says "A" while the file is Q.dat; the update must correct the name and leave
  // the old record in place.
  ASSERT_EQ(member_test::WriteMember(Path("Q.dat"), "MOD", {"r"}), 0);
  const std::string after = Bytes(Path("Q.dat"));
  EXPECT_EQ(after[0], '\xD8') << "Q in EBCDIC";
  Records back;
  EXPECT_EQ(member_test::ReadMember(Path("Q.dat"), &back), 3);
  EXPECT_EQ(back, (Records{"q", "r"}));
}

TEST_F(MemberUpdate, ALengthCardWithoutItsDataIsNeverWritten) {
  ASSERT_EQ(member_test::WriteMember(Path("G.dat"), "NEW", {"kept"}), 0);
  const std::string before = Bytes(Path("G.dat"));
  for (const char* mode : {"NEW", "MOD", "REPL"}) {
    // "NEW" needs a name of its own because G.dat exists; the other two modes work on G.dat one
    // after the other.
    const std::string path = Path(std::string(mode) == "NEW" ? "G2.dat" : "G.dat");
    KROZimFile* m = nullptr;
    char description[80] = {0};
    int coding = 1;
    int32_t value = 0;
    ASSERT_EQ(KROZimOpen(path.c_str(), mode, &m, description, &coding, &value), 0) << mode;
    // Gives the new member the same single record, so that all three modes can be held to one
    // expected result.
    if (std::string(mode) == "NEW") {
      ASSERT_EQ(member_test::WriteRecords(m, {"kept"}), 0);
    }
    // Announces 50 bytes that never follow. The close must drop this card, since a reader would
    // otherwise take the end cards for data.
    int32_t length = 50, four = 4;
    ASSERT_EQ(KROZimWrite(m, &length, &four), 0);
    int zero = 0;
    ASSERT_EQ(KROZimClose(&m, &zero), 0);
    Records back;
    EXPECT_EQ(member_test::ReadMember(path, &back), 3) << mode;
    // For "REPL" the lone card does not count as a replacement, so the old record survives.
    EXPECT_EQ(back, (Records{"kept"})) << mode;
    // Headers are left out of the comparison because name and creation time may differ.
    EXPECT_EQ(Bytes(path).substr(240), before.substr(240)) << mode;
  }
}

class MemberServices : public member_test::ModelDir {};

TEST_F(MemberServices, OpenTypesPositionsAndCodes) {
  PutBytes(Path("e.bin"), "0123456789");
  struct Case {
    const char* name;
    int type;
    int code;  // 0: opens
    // Where the open leaves the position: type 2 stands after the last byte, types 4 and 6 at the
    // first.
    int64_t position;
  } cases[] = {{"e.bin", 0, 4, 0}, {"none", 2, 3, 0}, {"none", 6, 3, 0},   {"none", 4, 3, 0},
               {"e.bin", 2, 0, 10}, {"e.bin", 6, 0, 0}, {"e.bin", 4, 0, 0}, {"e.bin", 3, 1, 0},
               {"../e.bin", 4, 8, 0}, {"a\\b", 4, 8, 0}, {"..", 4, 8, 0}};
  // Creating over an existing file answers 4, and the other types answer 3 when the file is
  // missing. An unknown type answers 1, and a name with a separator or ".." answers 8, so no open
  // can reach outside the directory.
  for (const Case& c : cases) {
    KROFMFile* f = fmopen(dir.c_str(), c.name, c.type, 0600, 0);
    EXPECT_EQ(f != nullptr, c.code == 0) << c.name << " " << c.type;
    if (!f) {
      EXPECT_EQ(fmerror(), c.code) << c.name << " " << c.type;
      continue;
    }
    // A move by 0 from the current position changes nothing and returns where it stands.
    EXPECT_EQ(fmlseek(f, 0, 1), c.position);
    EXPECT_EQ(fmclose(f), 0);
  }
  // Opening and closing without a write changes nothing, not even for the writing types.
  EXPECT_EQ(Bytes(Path("e.bin")), "0123456789");
}

TEST_F(MemberServices, MovesReadsAndTheBufferCapacity) {
  PutBytes(Path("m.bin"), "0123456789");
  KROFMFile* f = fmopen(dir.c_str(), "m.bin", 2, 0600, 0);
  ASSERT_NE(f, nullptr);
  struct Move {
    int64_t offset;
    int whence;
    int64_t result;
    int code;
  } moves[] = {{1, 2, -1, 24}, {0, 2, 10, 0}, {-10, 2, 0, 0}, {-11, 2, -1, 24}, {11, 0, -1, 24},
               {4, 0, 4, 0},   {-5, 1, -1, 24}, {6, 1, 10, 0}, {-3, 1, 7, 0},   {0, 3, -1, 1}};
  // The order counts, because whence 1 starts from the last move that worked. From 4, the move by
  // -5 is refused and the position stays; 6 more gives 10, and 3 back gives 7. Moves before the
  // start or past the end answer 24, and an unknown whence answers 1.
  for (const Move& m : moves) {
    EXPECT_EQ(fmlseek(f, m.offset, m.whence), m.result) << m.offset << " " << m.whence;
    if (m.result < 0) {
      EXPECT_EQ(fmerror(), m.code);
    }
  }
  char buffer[8];
  // At position 7 only 3 bytes are left. A read gives all that was asked for or fails with 33 and
  // consumes nothing, so the read of 3 that follows succeeds.
  EXPECT_EQ(fmread(f, buffer, 4), -1);
  EXPECT_EQ(fmerror(), 33);
  EXPECT_EQ(fmread(f, buffer, 3), 0);
  EXPECT_EQ(std::string(buffer, 3), "789");
  EXPECT_EQ(fmclose(f), 0);

  f = fmopen(dir.c_str(), "fresh.bin", 0, 0600, 0);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(kro_fm::Capacity(f), 4096);
  const std::string big(5000, 'b');
  ASSERT_EQ(fmwrite(f, big.data(), 5000), 0);
  // The first 4096 bytes plus the 5000 written.
  EXPECT_EQ(kro_fm::Capacity(f), 9096);
  ASSERT_EQ(fmclose(f), 0);
  EXPECT_EQ(Bytes(Path("fresh.bin")), big);

  f = fmopen(dir.c_str(), "m.bin", 4, 0, 0);
  ASSERT_NE(f, nullptr);
  // Type 4 refuses a write with 18 and a deletion with 30, and the handle goes on reading
  // normally.
  EXPECT_EQ(fmwrite(f, "x", 1), -1);
  EXPECT_EQ(fmerror(), 18);
  EXPECT_EQ(fmunlnk(f), -1);
  EXPECT_EQ(fmerror(), 30);
  ASSERT_EQ(fmread(f, buffer, 6), 0);
  EXPECT_EQ(fmread(f, buffer, 5), -1) << "past the end";
  EXPECT_EQ(fmerror(), 33);
  EXPECT_EQ(fmlseek(f, 0, 1), 6) << "the position stays where the read began";
  ASSERT_EQ(fmread(f, buffer, 4), 0);
  EXPECT_EQ(std::string(buffer, 4), "6789");
  EXPECT_EQ(fmclose(f), 0);
}

TEST_F(MemberServices, ReadOnlyMembersStreamThroughTheWindow) {
  std::string bytes;
  // The pattern repeats every 23 bytes, which divides no power of two, so data taken from a wrong
  // buffer position does not match by chance.
  for (int i = 0; i < 200000; ++i) bytes += static_cast<char>('a' + i % 23);
  PutBytes(Path("big.bin"), bytes);
  KROFMFile* f = fmopen(dir.c_str(), "big.bin", 4, 0, 0);
  ASSERT_NE(f, nullptr);
  std::string got(bytes.size(), '\0');
  size_t at = 0;
  // These sizes bring the position to 1, 65536, 65539, 135539 and 135546, with short reads on both
  // sides of one longer than 65536 bytes.
  for (int64_t n : {1, 65535, 3, 70000, 7}) {
    ASSERT_EQ(fmread(f, &got[at], n), 0);
    at += static_cast<size_t>(n);
  }
  // Jumps ahead of what has been read so far; the 50000 bytes up to the end must then match.
  EXPECT_EQ(fmlseek(f, 150000, 0), 150000);
  ASSERT_EQ(fmread(f, &got[0], 50000), 0);
  EXPECT_EQ(got.substr(0, 50000), bytes.substr(150000));
  EXPECT_EQ(fmlseek(f, -100, 2), 199900);
  // 100 bytes are left, so 101 fail and the position must not move.
  EXPECT_EQ(fmread(f, &got[0], 101), -1);
  EXPECT_EQ(fmlseek(f, 0, 1), 199900);
  EXPECT_EQ(fmlseek(f, -1, 1), 199899);
  EXPECT_EQ(fmclose(f), 0);
}

TEST_F(MemberServices, WriteBackThroughACopyInPlaceAndDeletion) {
  // Type 6: writing fewer bytes keeps the former bytes and the length.
  PutBytes(Path("p.bin"), "0123456789");
  KROFMFile* f = fmopen(dir.c_str(), "p.bin", 6, 0, 0);
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(fmwrite(f, "ab", 2), 0);
  ASSERT_EQ(fmclose(f), 0);
  EXPECT_EQ(Bytes(Path("p.bin")), "ab23456789");

  // Type 2: the member is cut after the last write, through the copy, which
  // keeps the member's permission bits whatever the process mask.
  ASSERT_EQ(chmod(Path("p.bin").c_str(), 0640), 0);
  // With this mask an ordinary create would turn 0640 into 0600, so the check on the bits shows
  // that they are set explicitly.
  const mode_t mask = umask(077);
  f = fmopen(dir.c_str(), "p.bin", 2, 0600, 0);
  ASSERT_NE(f, nullptr);
  // Type 2 starts at the end, so it is moved back to 4. Two bytes written there make the new
  // length 6, and the former "456789" is gone.
  ASSERT_EQ(fmlseek(f, 4, 0), 4);
  ASSERT_EQ(fmwrite(f, "XY", 2), 0);
  ASSERT_EQ(fmclose(f), 0);
  // Puts the old mask back and in the same call returns the one in force, which must still be 077.
  EXPECT_EQ(umask(mask), 077) << "the mask never changes";
  EXPECT_EQ(Bytes(Path("p.bin")), "ab23XY");
  struct stat st;
  ASSERT_EQ(stat(Path("p.bin").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  // A new member gets exactly the bits asked for.
  f = fmopen(dir.c_str(), "n.bin", 0, 0604, 0);
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(fmwrite(f, "n", 1), 0);
  ASSERT_EQ(fmclose(f), 0);
  ASSERT_EQ(stat(Path("n.bin").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0604u);

  // A file of the copy's name makes the close fail with 5: that file is left
  // alone and the new, still empty member is removed.
  const std::string copy = Path("c.bin_" + std::to_string(getpid()));
  PutBytes(copy, "somebody's");
  f = fmopen(dir.c_str(), "c.bin", 0, 0600, 0);
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(fmwrite(f, "data", 4), 0);
  EXPECT_EQ(fmclose(f), -1);
  EXPECT_EQ(fmerror(), 5);
  EXPECT_EQ(Bytes(copy), "somebody's");
  EXPECT_NE(access(Path("c.bin").c_str(), F_OK), 0);
  // The same with an existing member: the member keeps its content.
  f = fmopen(dir.c_str(), "p.bin", 2, 0600, 0);
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(fmwrite(f, "more", 4), 0);
  const std::string pcopy = Path("p.bin_" + std::to_string(getpid()));
  // Placed after the open, so it is the close that meets the obstacle.
  PutBytes(pcopy, "in the way");
  EXPECT_EQ(fmclose(f), -1);
  EXPECT_EQ(Bytes(Path("p.bin")), "ab23XY");
  unlink(pcopy.c_str());

  // Delete at close, and deletion.
  f = fmopen(dir.c_str(), "p.bin", 4, 0, 1);
  ASSERT_NE(f, nullptr);
  // The last argument of the open, 1, makes the close remove the member, even though type 4 only
  // reads.
  ASSERT_EQ(fmclose(f), 0);
  EXPECT_NE(access(Path("p.bin").c_str(), F_OK), 0);
  f = fmopen(dir.c_str(), "n.bin", 6, 0, 0);
  ASSERT_NE(f, nullptr);
  // Deletes the file and ends the handle in one call, and the last check shows that no lock file
  // stays behind.
  ASSERT_EQ(fmunlnk(f), 0);
  EXPECT_NE(access(Path("n.bin").c_str(), F_OK), 0);
  EXPECT_NE(access(Path("n.bin.ulk").c_str(), F_OK), 0);
}

TEST_F(MemberServices, CloseWithHeaderAndEndCards) {
  PutBytes(Path("h.bin"), "HHHHbodyEE");
  const struct {
    int type;
    const char* expected;
  } cases[] = {{2, "hhhhbodyEE"}, {6, "hhhhbodyEE"}};
  for (const auto& c : cases) {
    PutBytes(Path("h.bin"), "HHHHbodyEE");
    KROFMFile* f = fmopen(dir.c_str(), "h.bin", c.type, 0600, 0);
    ASSERT_NE(f, nullptr);
    // Each triple is a switch, a length and the bytes, first for the header and then for the end.
    // The header is written over the first 4 bytes, and "EE" is not added a second time.
    ASSERT_EQ(fmclos1(f, 1, 4, "hhhh", 1, 2, "EE"), 0);
    EXPECT_EQ(Bytes(Path("h.bin")), c.expected) << "already ends with the end cards";
    PutBytes(Path("h.bin"), "HHHHbody");
    f = fmopen(dir.c_str(), "h.bin", c.type, 0600, 0);
    ASSERT_NE(f, nullptr);
    // With the header switch at 0 the first bytes stay "HHHH"; the end is missing this time and is
    // appended, even for type 6.
    ASSERT_EQ(fmclos1(f, 0, 0, nullptr, 1, 2, "EE"), 0);
    EXPECT_EQ(Bytes(Path("h.bin")), "HHHHbodyEE");
  }
}

}  // namespace
