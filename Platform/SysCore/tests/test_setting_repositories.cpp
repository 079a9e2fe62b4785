// Setting repositories: typed values, defaults kept for missing keys,
// committed values saved by replacing the file whole.
#include <dirent.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <string>

#include "KROSettingRepository.h"
#include "KROTestTempDir.h"

namespace {

class Settings : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(_dir.empty());
    setenv("KROPLT_SETTINGS_DIR", (_dir + "/conf").c_str(), 1);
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
  const std::string& _dir = _folder.path();
};

TEST_F(Settings, MissingRepositoryOrKeyLeavesTheDefault) {
  KROSettingRepository* repo = KROSettingRepository::GetRepository("VMKOptimizer");
  ASSERT_NE(repo, nullptr);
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
  EXPECT_EQ(repo->WriteSetting("tab\tkey", 1), -1);
  EXPECT_EQ(repo->WriteSetting(nullptr, 1), -1);
}

TEST_F(Settings, CommittedValuesSurviveAReload) {
  KROSettingRepository* repo = KROSettingRepository::GetRepository("QuadNavigator");
  ASSERT_NE(repo, nullptr);
  ASSERT_EQ(repo->WriteSetting("VMKOffsetPreview", 0), 0);
  ASSERT_EQ(repo->WriteSetting("ratio", 0.1f), 0);
  ASSERT_EQ(repo->WriteSetting("clearance", 1.0 / 3.0), 0);
  ASSERT_EQ(repo->WriteSetting("text", "two\nlines\twith \\ tab"), 0);
  ASSERT_EQ(repo->Commit(), 0);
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

}  // namespace
