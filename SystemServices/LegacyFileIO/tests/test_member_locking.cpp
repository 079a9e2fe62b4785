// Sharing a member between processes: byte-range locks and lock files.
#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "KROFMServices.h"
#include "MemberTestSupport.h"

namespace {

using member_test::InChild;
using member_test::Records;

// One process holds a member open while a child process tries to open it too, and the code the
// child reports shows who is kept out. Byte-range locks let readers share but keep a writer alone,
// and answer 10; a lock file, the member's name with ".ulk" added, stops every type of open tried
// here with 35. OpenElsewhere does the attempt in the child, and the handle under test stays in
// the parent.
class MemberLocking : public member_test::ModelDir {
 protected:
  // fmopen in another process: 0 when it opens, else the failure code.
  int OpenElsewhere(const char* name, int type) {
    return InChild([&] {
      KROFMFile* f = fmopen(dir.c_str(), name, type, 0600, 0);
      if (!f) return fmerror();
      // Adding 100 keeps a failed close apart from a failed open, whose code is returned as it is.
      return fmclose(f) == 0 ? 0 : 100 + fmerror();
    });
  }
};

TEST_F(MemberLocking, AWriterExcludesOthersAndReadersShare) {
  const Records old = {"r1", "r2"};
  ASSERT_EQ(member_test::WriteMember(Path("S.dat"), "NEW", old), 0);
  KROZimFile* a = nullptr;
  char description[80];
  int coding = 0;
  int32_t value = 0;
  ASSERT_EQ(KROZimOpen(Path("S.dat").c_str(), "MOD", &a, description, &coding, &value), 0);
  // "MOD" keeps out readers (4) and both kinds of writer (6 and 2) until it closes.
  for (int type : {4, 6, 2}) EXPECT_EQ(OpenElsewhere("S.dat", type), 10) << "type " << type;
  const Records appended = {"a1", std::string(300, 'a')};
  ASSERT_EQ(member_test::WriteRecords(a, appended), 0);
  int zero = 0;
  ASSERT_EQ(KROZimClose(&a, &zero), 0);

  // After the close, another process reads exactly the appended records.
  EXPECT_EQ(InChild([&] {
              Records back;
              // The statuses 1 and 2 tell a member that could not be read to its end from one with
              // the wrong records.
              if (member_test::ReadMember(Path("S.dat"), &back) != 3) return 1;
              return back == Records{"r1", "r2", "a1", std::string(300, 'a')} ? 0 : 2;
            }),
            0);

  // Two readers in two processes.
  KROFMFile* reader = fmopen(dir.c_str(), "S.dat", 4, 0, 0);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(OpenElsewhere("S.dat", 4), 0);
  EXPECT_EQ(OpenElsewhere("S.dat", 6), 10) << "a reader keeps writers out";
  ASSERT_EQ(fmclose(reader), 0);
  // Closing the reader frees the member, so the writer refused a moment ago now gets in.
  EXPECT_EQ(OpenElsewhere("S.dat", 6), 0);
}

TEST_F(MemberLocking, ALockFileMakesEveryOpenFail) {
  ASSERT_EQ(member_test::WriteMember(Path("L.dat"), "NEW", {"l"}), 0);
  member_test::PutBytes(Path("L.dat.ulk"), "");
  // F.dat itself does not exist; its lock file alone must stop the creating open.
  member_test::PutBytes(Path("F.dat.ulk"), "");
  for (int type : {2, 4, 6}) EXPECT_EQ(OpenElsewhere("L.dat", type), 35) << "type " << type;
  EXPECT_EQ(OpenElsewhere("F.dat", 0), 35);
  EXPECT_NE(access(Path("F.dat").c_str(), F_OK), 0) << "nothing was created";
  KROZimFile* m = nullptr;
  char description[80];
  int coding = 0;
  int32_t value = 0;
  // The member layer reports its own code 11, while fmerror still gives the cause from the layer
  // below.
  EXPECT_EQ(KROZimOpen(Path("L.dat").c_str(), "SHR", &m, description, &coding, &value), 11);
  EXPECT_EQ(fmerror(), 35);
  // A writer cannot delete a member whose lock file is held by someone else.
  ASSERT_EQ(unlink(Path("L.dat.ulk").c_str()), 0);
  KROFMFile* f = fmopen(dir.c_str(), "L.dat", 6, 0, 0);
  ASSERT_NE(f, nullptr);
  // The lock file appears after the open, which type 6 went through without one.
  member_test::PutBytes(Path("L.dat.ulk"), "");
  EXPECT_EQ(fmunlnk(f), -1);
  EXPECT_EQ(fmerror(), 12);
  EXPECT_EQ(access(Path("L.dat").c_str(), F_OK), 0);
  ASSERT_EQ(unlink(Path("L.dat.ulk").c_str()), 0);
  // The refused deletion left the handle usable, so the same call works once the lock file is
  // gone. It also ends the handle: no fmclose follows.
  EXPECT_EQ(fmunlnk(f), 0);
}

}  // namespace
