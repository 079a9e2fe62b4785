// Writers killed while closing: the member is always complete, old or new.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "KROFMServices.h"
#include "KROTestKill.h"
#include "MemberTestSupport.h"

namespace {

using member_test::Bytes;
using member_test::PutBytes;
using member_test::Records;

using kro_test_support::KROKillDelays;
using kro_test_support::KROKillRun;
using kro_test_support::KROKillSignal;

// A writer process is killed at many different moments around its close, and after each kill the
// member on disk must be in one of the permitted states. Each round runs reset, then the writer
// through KROKillRun, then ClearLeftovers with the dead writer's process number, and only then
// reads the member. The first test covers closes that go through a copy, the second the in-place
// modes. They share lockFilesLeft, which the second test requires to stay at zero.
class CrashSafety : public member_test::ModelDir {
 protected:
  // What a killed writer may leave besides the member: its lock file (which
  // keeps failing opens until removed) and its copy.
  void ClearLeftovers(const std::string& member, pid_t writer) {
    const std::string lock = Path(member + ".ulk");
    struct stat st;
    if (stat(lock.c_str(), &st) == 0) {
      EXPECT_EQ(st.st_mode & 07777, 0600u);
      // While the lock file stands, even a reading open (type 4) is refused with 35.
      KROFMFile* f = fmopen(dir.c_str(), member.c_str(), 4, 0, 0);
      EXPECT_EQ(f, nullptr);
      EXPECT_EQ(fmerror(), 35);
      if (f) fmclose(f);
      // The lock file has to go, or the writer of the next round could not open the member and
      // would leave with status 2.
      ASSERT_EQ(unlink(lock.c_str()), 0);
      ++lockFilesLeft;
    }
    // The copy is called member_pid, such as K.bin_1234, hence the writer's number. It may well be
    // absent, so the result is not checked.
    unlink(Path(member + "_" + std::to_string(writer)).c_str());
  }
  int lockFilesLeft = 0;
};

TEST_F(CrashSafety, CloseThroughACopyLeavesTheOldOrTheNewMember) {
  const std::string oldBytes(20000, 'o');
  // Old and new differ in length and content, so a cut or mixed file equals neither of them.
  std::string newBytes;
  for (int i = 0; i < 30000; ++i) newBytes += static_cast<char>('a' + i % 26);
  // Type 0 creates the member, so its old state is no file; type 2 rewrites an existing one.
  for (int type : {0, 2}) {
    auto reset = [&] {
      unlink(Path("K.bin").c_str());
      if (type == 2) PutBytes(Path("K.bin"), oldBytes);
    };
    auto writer = [&](int fd) {
      KROFMFile* f = fmopen(dir.c_str(), "K.bin", type, 0640, 0);
      // The move to 0 is needed because type 2 opens positioned at the end, where the write would
      // append to the old bytes.
      if (!f || fmlseek(f, 0, 0) != 0 || fmwrite(f, newBytes.data(), static_cast<int64_t>(newBytes.size())) != 0)
        _exit(2);
      // Signalled once the writes are done, so that the delays fall on the close.
      KROKillSignal(fd);
      fmclose(f);
    };
    int olds = 0, news = 0;
    for (int64_t delay : KROKillDelays(writer, reset, 150)) {
      reset();
      pid_t pid;
      KROKillRun(writer, delay, &pid);
      ClearLeftovers("K.bin", pid);
      const std::string now = Bytes(Path("K.bin"));
      // For type 0 the empty string stands for a member that is not there or has no bytes yet.
      const std::string& old = type == 2 ? oldBytes : std::string();
      ASSERT_TRUE(now == old || now == newBytes) << "type " << type << ", " << now.size() << " bytes, delay " << delay;
      (now == newBytes ? news : olds)++;
    }
    // At least one run must get through; without it the test would say nothing about a completed
    // close.
    EXPECT_GT(news, 0) << "type " << type;
    RecordProperty("type" + std::to_string(type), std::to_string(olds) + " old, " + std::to_string(news) + " new");
  }
}

TEST_F(CrashSafety, InPlaceWritesLeaveAMemberThatReadsToItsLastCompleteRecord) {
  const Records old = {"first", std::string(170, 's'), "third", "fourth"};
  const Records added = {std::string(90, 'n'), "new2", std::string(400, 'N')};
  for (const char* mode : {"MOD", "REPL"}) {
    auto reset = [&] {
      unlink(Path("I.dat").c_str());
      ASSERT_EQ(member_test::WriteMember(Path("I.dat"), "NEW", old), 0);
    };
    auto writer = [&](int fd) {
      KROZimFile* m = nullptr;
      char description[80];
      int coding = 0;
      int32_t value = 0;
      if (KROZimOpen(Path("I.dat").c_str(), mode, &m, description, &coding, &value) != 0) _exit(2);
      if (member_test::WriteRecords(m, added) != 0) _exit(2);
      KROKillSignal(fd);
      int zero = 0;
      KROZimClose(&m, &zero);
    };
    Records appended = old;
    appended.insert(appended.end(), added.begin(), added.end());
    // The full outcome depends on the mode: seven records for "MOD" (four old and three added),
    // only the three added for "REPL".
    const Records& complete = std::string(mode) == "MOD" ? appended : added;
    int olds = 0, empties = 0, news = 0;
    for (int64_t delay : KROKillDelays(writer, reset, 120)) {
      reset();
      pid_t pid;
      KROKillRun(writer, delay, &pid);
      ClearLeftovers("I.dat", pid);
      Records back;
      // The answer must be 3 after every kill: a length card left without its data would give 16.
      ASSERT_EQ(member_test::ReadMember(Path("I.dat"), &back), 3) << mode << ", delay " << delay;
      // MOD: the old records, or all of them and the new ones. REPL: the old
      // records, an empty member while the replacement is being written, or
      // the new records.
      const bool empty = std::string(mode) == "REPL" && back.empty();
      ASSERT_TRUE(back == old || back == complete || empty) << mode << ": " << back.size() << " records";
      (back == complete ? news : (empty ? empties : olds))++;
    }
    EXPECT_GT(news, 0) << mode;
    RecordProperty(mode, std::to_string(olds) + " old, " + std::to_string(empties) + " empty, " +
                             std::to_string(news) + " new");
  }
  EXPECT_EQ(lockFilesLeft, 0) << "in-place writing takes no lock file";
}

}  // namespace
