#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "KRODurableFile.h"
#include "KROFileCache.h"
#include "KROTestTempDir.h"

namespace {

// A cache folder inside a private folder of the test's own.
class FileCache : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(_tmp.path().empty());
    _root = _tmp.path();
    _dir = _root + "/cache";
    setenv("KROPLT_CACHE_DIR", _dir.c_str(), 1);
    _source = _root + "/part one.vzm";
    std::ofstream(_source) << "source";
  }
  void TearDown() override { unsetenv("KROPLT_CACHE_DIR"); }
  void Write(const std::string& path) { ASSERT_EQ(KROReplaceFile(path.c_str(), "x", 1, 0600), 0); }
  // Sets a file's modification time, in seconds since the epoch.
  static void Touch(const std::string& path, long seconds) {
    const struct timeval t[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimes(path.c_str(), t), 0);
  }
  kro_test_support::KROTestTempDir _tmp{"file-cache"};
  std::string _root, _dir, _source;
};

}  // namespace

TEST_F(FileCache, OneNamePerSourceAndKindInAPrivateFolder) {
  std::string forRead, forWrite, other, map;
  bool found = true;
  ASSERT_EQ(OpenToReadInCache(_source.c_str(), "vzm", forRead, found), KROFileCacheOk);
  EXPECT_FALSE(found);
  ASSERT_EQ(OpenToWriteInCache(_source.c_str(), "vzm", forWrite), KROFileCacheOk);
  EXPECT_EQ(forRead, forWrite);
  EXPECT_EQ(forWrite.rfind(_dir + "/part_one.vzm-", 0), 0u) << forWrite;
  EXPECT_EQ(forWrite.substr(forWrite.size() - 4), ".vzm");
  ASSERT_EQ(OpenToWriteInCache(_source.c_str(), "3dmap", map), KROFileCacheOk);
  EXPECT_NE(map, forWrite);
  // The same source reached another way is the same source.
  ASSERT_EQ(OpenToWriteInCache((_root + "/./x/../part one.vzm").c_str(), "vzm", other), KROFileCacheOk);
  EXPECT_EQ(other, forWrite);
  // Another source of the same file name is another entry.
  ASSERT_EQ(OpenToWriteInCache((_root + "/other/part one.vzm").c_str(), "vzm", other), KROFileCacheOk);
  EXPECT_NE(other, forWrite);
  struct stat st;
  ASSERT_EQ(stat(_dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(FileCache, AnEntryIsFoundWhileNoOlderThanItsSource) {
  std::string name;
  bool found = false;
  ASSERT_EQ(OpenToWriteInCache(_source.c_str(), "3dmap", name), KROFileCacheOk);
  Write(name);
  Touch(_source, 1000);
  Touch(name, 2000);
  ASSERT_EQ(OpenToReadInCache(_source.c_str(), "3dmap", name, found), KROFileCacheOk);
  EXPECT_TRUE(found);
  Touch(_source, 3000);  // the source changed since
  ASSERT_EQ(OpenToReadInCache(_source.c_str(), "3dmap", name, found), KROFileCacheOk);
  EXPECT_FALSE(found);
  Touch(name, 3000);
  ASSERT_EQ(OpenToReadInCache(_source.c_str(), "3dmap", name, found), KROFileCacheOk);
  EXPECT_TRUE(found);
  std::remove(_source.c_str());  // a vanished source keeps what was derived from it
  ASSERT_EQ(OpenToReadInCache(_source.c_str(), "3dmap", name, found), KROFileCacheOk);
  EXPECT_TRUE(found);
}

TEST_F(FileCache, LinksAndUnsafeFoldersAreNeverUsed) {
  std::string name;
  bool found = true;
  ASSERT_EQ(OpenToWriteInCache(_source.c_str(), "vzm", name), KROFileCacheOk);
  // A link planted under the cached file's name is not an entry.
  ASSERT_EQ(symlink(_source.c_str(), name.c_str()), 0);
  ASSERT_EQ(OpenToReadInCache(_source.c_str(), "vzm", name, found), KROFileCacheOk);
  EXPECT_FALSE(found);
  // A folder others may write, or a link in place of the folder, is refused.
  ASSERT_EQ(chmod(_dir.c_str(), 0777), 0);
  EXPECT_EQ(OpenToWriteInCache(_source.c_str(), "vzm", name), KROFileCacheNoFolder);
  EXPECT_EQ(name, "");
  EXPECT_EQ(KROFileCacheDirectory(), "");
  const std::string linked = _root + "/linked";
  ASSERT_EQ(symlink(_dir.c_str(), linked.c_str()), 0);
  ASSERT_EQ(chmod(_dir.c_str(), 0700), 0);
  setenv("KROPLT_CACHE_DIR", linked.c_str(), 1);
  EXPECT_EQ(OpenToReadInCache(_source.c_str(), "vzm", name, found), KROFileCacheNoFolder);
  EXPECT_FALSE(found);
}

TEST_F(FileCache, BadArgumentsAreRefused) {
  std::string name = "left";
  bool found = true;
  for (const char* ext : {"", "v/zm", "../x", "a.b", "abcdefghijklmnopq", static_cast<const char*>(nullptr)})
    EXPECT_EQ(OpenToWriteInCache(_source.c_str(), ext, name), KROFileCacheBadArgument) << (ext ? ext : "null");
  EXPECT_EQ(OpenToReadInCache(nullptr, "vzm", name, found), KROFileCacheBadArgument);
  EXPECT_EQ(OpenToReadInCache("", "vzm", name, found), KROFileCacheBadArgument);
  EXPECT_FALSE(found);
  EXPECT_EQ(name, "");
  // A source name of dots and slashes still gives a name inside the folder.
  ASSERT_EQ(OpenToWriteInCache("/..", "vzm", name), KROFileCacheOk);
  EXPECT_EQ(name.rfind(_dir + "/_", 0), 0u) << name;
  EXPECT_EQ(name.find("/", _dir.size() + 1), std::string::npos);
}
