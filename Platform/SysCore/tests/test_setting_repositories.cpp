// Setting repositories: typed values, defaults kept for missing keys,
// committed values saved by replacing the file whole.
#include <dirent.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <sstream>
#include <string>

#include "KROSettingRepository.h"
#include "KROTestTempDir.h"

namespace {

// Gives each test a temporary folder of its own and makes conf below it the settings folder. SetUp
// does not create conf: a test that plants a file has to make it first, while
// CommittedValuesSurviveAReload relies on the save to do so.
class Settings : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(_dir.empty());
    setenv("KROPLT_SETTINGS_DIR", (_dir + "/conf").c_str(), 1);
    // Repositories are reached by name through static calls, so one loaded by an earlier test
    // could still be held. Dropping them after the variable is set makes the next GetRepository
    // load from the new folder.
    KROSettingRepository::ResetAll();
  }
  void TearDown() override {
    KROSettingRepository::ResetAll();
    unsetenv("KROPLT_SETTINGS_DIR");
  }
  int FilesIn(const std::string& dir) {
    int n = 0;
    if (DIR* d = opendir(dir.c_str())) {
      while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
      closedir(d);
    }
    return n;
  }
  kro_test_support::KROTestTempDir _folder{"kro-settings"};
  // Refers into _folder, so it must stay declared after it: members are initialised in declaration
  // order.
  const std::string& _dir = _folder.path();
};

TEST_F(Settings, MissingRepositoryOrKeyLeavesTheDefault) {
  KROSettingRepository* repo = KROSettingRepository::GetRepository("VMKOptimizer");
  ASSERT_NE(repo, nullptr);
  // The starting values are all nonzero or nonempty, so a read that cleared its output on a miss
  // would show up below.
  int i = 7;
  double d = 2.5;
  std::string s = "default";
  EXPECT_EQ(repo->ReadSetting("missing", &i), 0);
  EXPECT_EQ(repo->ReadSetting("missing", &d), 0);
  EXPECT_EQ(repo->ReadSetting("missing", &s), 0);
  EXPECT_EQ(i, 7);
  EXPECT_EQ(d, 2.5);
  EXPECT_EQ(s, "default");
  ASSERT_EQ(repo->WriteSetting("k", 3), 0);
  float f = 1.5f;
  EXPECT_EQ(repo->ReadSetting("k", &f), 0) << "another type is not read";
  EXPECT_EQ(f, 1.5f);
  for (const char* bad : {"", "../x", ".hidden", "a/b", "a b"})
    EXPECT_EQ(KROSettingRepository::GetRepository(bad), nullptr) << bad;
  // A tab separates key, type and value in the saved line, so a key that contains one is refused
  // before it can shift the fields.
  EXPECT_EQ(repo->WriteSetting("tab\tkey", 1), -1);
  EXPECT_EQ(repo->WriteSetting(nullptr, 1), -1);
}

TEST_F(Settings, CommittedValuesSurviveAReload) {
  KROSettingRepository* repo = KROSettingRepository::GetRepository("QuadNavigator");
  ASSERT_NE(repo, nullptr);
  ASSERT_EQ(repo->WriteSetting("VMKOffsetPreview", 0), 0);
  // The float and the double are compared exactly after the reload, so their saved text must carry
  // enough digits to give back the same bits.
  ASSERT_EQ(repo->WriteSetting("ratio", 0.1f), 0);
  ASSERT_EQ(repo->WriteSetting("clearance", 1.0 / 3.0), 0);
  // Newline, tab and backslash all have a meaning in the file format, so this value comes back
  // whole only if each is escaped on save and restored on load.
  ASSERT_EQ(repo->WriteSetting("text", "two\nlines\twith \\ tab"), 0);
  ASSERT_EQ(repo->Commit(), 0);
  // Written after Commit, so SaveRepository must leave it out. After the reload the key is missing
  // and the variable keeps its -1.
  ASSERT_EQ(repo->WriteSetting("uncommitted", 5), 0);
  ASSERT_EQ(repo->SaveRepository(), 0);
  EXPECT_EQ(FilesIn(_dir + "/conf"), 1) << "no temporary file is left";

  KROSettingRepository::ResetAll();
  repo = KROSettingRepository::GetRepository("QuadNavigator");
  int preview = 1, uncommitted = -1;
  float ratio = 0;
  double clearance = 0;
  std::string text;
  EXPECT_EQ(repo->ReadSetting("VMKOffsetPreview", &preview), 1);
  EXPECT_EQ(preview, 0);
  EXPECT_EQ(repo->ReadSetting("ratio", &ratio), 1);
  EXPECT_EQ(ratio, 0.1f);
  EXPECT_EQ(repo->ReadSetting("clearance", &clearance), 1);
  EXPECT_EQ(clearance, 1.0 / 3.0);
  EXPECT_EQ(repo->ReadSetting("text", &text), 1);
  EXPECT_EQ(text, "two\nlines\twith \\ tab");
  EXPECT_EQ(repo->ReadSetting("uncommitted", &uncommitted), 0);
  EXPECT_EQ(uncommitted, -1);
}

TEST_F(Settings, DamagedLinesAreSkipped) {
  ASSERT_EQ(system(("mkdir -p '" + _dir + "/conf'").c_str()), 0);
  // Of these lines only "good" is well formed. The others have an unknown type, a value that is no
  // integer, no tabs at all, an empty key and an unknown escape; a bad line must not stop the
  // lines around it from loading.
  std::ofstream(_dir + "/conf/R.krosettings") << "good\ti\t42\nnotype\t?\t1\nbad\ti\tx1\nnoline\n\tI\t3\nesc\ts\tbad\\q\n";
  KROSettingRepository* repo = KROSettingRepository::GetRepository("R");
  int good = 0, bad = 9;
  std::string esc = "keep";
  EXPECT_EQ(repo->ReadSetting("good", &good), 1);
  EXPECT_EQ(good, 42);
  EXPECT_EQ(repo->ReadSetting("bad", &bad), 0);
  EXPECT_EQ(bad, 9);
  EXPECT_EQ(repo->ReadSetting("esc", &esc), 0);
  EXPECT_EQ(esc, "keep");
}

// A file with one byte changed at random, then a setting written and saved:
// every line of the damaged file is in the saved one (a line the reader
// cannot take, or a key damaged into another's name, kept as it was), so no
// setting is lost by the save.
TEST_F(Settings, ASaveKeepsEveryLineOfADamagedFile) {
  ASSERT_EQ(system(("mkdir -p '" + _dir + "/conf'").c_str()), 0);
  const std::string path = _dir + "/conf/Damaged.krosettings";
  std::string sound;
  // The types cycle through i, f, d and s: k = 0 gives "key 10", i, 100 and k = 1 gives "key 11",
  // f, 107.
  for (int k = 0; k < 40; ++k)
    sound += "key " + std::to_string(10 + k) + "\t" + "ifds"[k % 4] + "\t" + std::to_string(100 + 7 * k) + "\n";
  // The fixed seed repeats the same damage on each run, so a trial number in a failure message can
  // be reproduced.
  std::mt19937 random(46);
  for (int trial = 0; trial < 200; ++trial) {
    std::string damaged = sound;
    // The distribution includes both of its ends, hence the - 1.
    const size_t at = std::uniform_int_distribution<size_t>(0, damaged.size() - 1)(random);
    // Tab, newline and backslash break the line structure; the other bytes turn keys, types or
    // numbers into different ones or into nonsense.
    const char bytes[] = {'\t', '\n', '\\', 'x', '1', 'i', 's', ' ', '\0'};
    damaged[at] = bytes[std::uniform_int_distribution<size_t>(0, sizeof bytes - 1)(random)];
    // The temporary stream is destroyed at the end of this statement, which flushes the file
    // before the repository loads it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << damaged;
    KROSettingRepository::ResetAll();
    KROSettingRepository* repo = KROSettingRepository::GetRepository("Damaged");
    ASSERT_EQ(repo->WriteSetting("added", 1), 0);
    ASSERT_EQ(repo->Commit(), 0);
    ASSERT_EQ(repo->SaveRepository(), 0);
    std::ifstream in(path, std::ios::binary);
    const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A multiset, because each match is erased below: one saved line cannot stand for two lines of
    // the damaged file.
    std::multiset<std::string> lines;
    std::stringstream all(saved);
    for (std::string line; std::getline(all, line);) lines.insert(line);
    std::stringstream before(damaged);
    for (std::string line; std::getline(before, line);) {
      if (line.empty()) continue;
      auto it = lines.find(line);
      ASSERT_NE(it, lines.end()) << "trial " << trial << " lost the line \"" << line << "\"";
      lines.erase(it);
    }
    EXPECT_EQ(lines.count("added\ti\t1"), 1u) << trial;
  }
}

// A file that exists but cannot be read whole is not replaced by a save: the
// settings in it were never seen, so saving would lose them.
TEST_F(Settings, AFileThatCannotBeReadIsNeverReplaced) {
  const std::string conf = _dir + "/conf";
  ASSERT_EQ(mkdir(conf.c_str(), 0700), 0);
  const std::string path = conf + "/Locked.krosettings";
  const struct {
    const char* what;
    std::function<void()> make;  // puts the unreadable file in place
    bool needsNonRoot;           // permission bits do not stop the superuser
  } cases[] = {
      {"over the size cap",
       [&] { std::ofstream(path, std::ios::binary) << "kept\ts\tvalue\n" << std::string(4u << 20, '#'); }, false},
      {"no read permission",
       [&] {
         std::ofstream(path) << "kept\ts\tvalue\n";
         chmod(path.c_str(), 0200);
       },
       true},
      {"a folder in its place", [&] { ASSERT_EQ(mkdir(path.c_str(), 0700), 0); }, false},
  };
  for (const auto& c : cases) {
    if (c.needsNonRoot && geteuid() == 0) continue;
    KROSettingRepository::ResetAll();
    // Clears whatever the previous case left, file or folder, and is content when nothing is
    // there.
    std::filesystem::remove_all(path);
    c.make();
    struct stat before;
    ASSERT_EQ(stat(path.c_str(), &before), 0) << c.what;
    KROSettingRepository* repo = KROSettingRepository::GetRepository("Locked");
    ASSERT_NE(repo, nullptr) << c.what;
    std::string value = "default";
    EXPECT_EQ(repo->ReadSetting("kept", &value), 0) << c.what;
    // Write and commit still succeed after the failed load; the refusal comes only from
    // SaveRepository.
    ASSERT_EQ(repo->WriteSetting("other", 1), 0);
    ASSERT_EQ(repo->Commit(), 0);
    EXPECT_EQ(repo->SaveRepository(), -1) << c.what;
    struct stat after;
    ASSERT_EQ(stat(path.c_str(), &after), 0) << c.what;
    // Writing a new file and renaming it over the old one would change the inode number; the size
    // check below covers a rewrite in place.
    EXPECT_EQ(after.st_ino, before.st_ino) << c.what << ": the file was replaced";
    EXPECT_EQ(after.st_size, before.st_size) << c.what;
    EXPECT_EQ(FilesIn(conf), 1) << c.what << ": no temporary is left";
    // Once the file can be read again, a fresh load sees it and saves.
    std::filesystem::remove_all(path);
    // The path is now empty, and a missing file, unlike an unreadable one, does not block saving.
    // The reset is needed so that the lookup loads again.
    KROSettingRepository::ResetAll();
    repo = KROSettingRepository::GetRepository("Locked");
    ASSERT_EQ(repo->WriteSetting("other", 2), 0);
    ASSERT_EQ(repo->Commit(), 0);
    EXPECT_EQ(repo->SaveRepository(), 0) << c.what;
  }
}

}  // namespace
