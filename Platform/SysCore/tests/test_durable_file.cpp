// Durable replacement of files: the target is the old file or the whole new
// one after every call, the permission bits are the ones asked for, and no
// temporary is left behind by a failure or an abandoned sink.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "KRODurableFile.h"
#include "KROTestTempDir.h"

namespace {

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A set makes the comparison independent of the order in which readdir returns entries. A folder
// that cannot be opened gives an empty set, just as an empty one does.
std::set<std::string> Names(const std::string& dir) {
  std::set<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.insert(e->d_name);
    closedir(d);
  }
  return names;
}

// The mask 07777 keeps the set-id and sticky bits along with the nine permission bits, so a stray
// one would show. A failed stat gives 0.
unsigned Mode(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? static_cast<unsigned>(st.st_mode & 07777) : 0u;
}

class DurableFile : public ::testing::Test {
 protected:
  // A fatal failure in SetUp makes the framework skip the test body, so no test builds paths from
  // an empty folder name.
  void SetUp() override { ASSERT_FALSE(_folder.path().empty()); }
  kro_test_support::KROTestTempDir _folder{"kro-durable"};
};

TEST_F(DurableFile, ReplacesOrCreatesWithTheBitsAskedFor) {
  const std::string path = _folder.File("f.dat");
  const std::string big(300000, 'b');
  const struct {
    std::string bytes;
    // The first step creates the file and the others replace it. Going from 300000 bytes to none
    // shows that no tail of the old content survives.
    unsigned mode;
  } steps[] = {{"first", 0640}, {big, 0600}, {"", 0644}, {"last\nline", 0604}};
  for (const auto& s : steps) {
    ASSERT_EQ(KROReplaceFile(path.c_str(), s.bytes.data(), s.bytes.size(), s.mode), 0) << s.bytes.size();
    EXPECT_EQ(Bytes(path), s.bytes);
    EXPECT_EQ(Mode(path), s.mode) << "whatever the process's file-creation mask";
    EXPECT_EQ(Names(_folder.path()), std::set<std::string>{"f.dat"}) << "no temporary is left";
  }
}

TEST_F(DurableFile, FailuresLeaveTheTargetAndNoTemporary) {
  const std::string kept = _folder.File("kept");
  ASSERT_EQ(KROReplaceFile(kept.c_str(), "old", 3, 0600), 0);
  ASSERT_EQ(mkdir(_folder.File("sub").c_str(), 0700), 0);
  const struct {
    const char* what;
    std::string path;
    int error;
  } cases[] = {{"missing folder", _folder.File("none/x"), ENOENT},
               {"a folder in the target's place", _folder.File("sub"), EISDIR},
               {"a path that names no file", _folder.path() + "/", EISDIR},
               {"no path", "", EINVAL}};
  for (const auto& c : cases) {
    // Cleared for each row, because two neighbouring rows expect EISDIR and a value left by the
    // first would satisfy the second.
    errno = 0;
    // The row with the empty path is passed as a null pointer.
    EXPECT_EQ(KROReplaceFile(c.path.empty() ? nullptr : c.path.c_str(), "new", 3, 0600), -1) << c.what;
    EXPECT_EQ(errno, c.error) << c.what;
    EXPECT_EQ(Names(_folder.path()), (std::set<std::string>{"kept", "sub"})) << c.what;
    // When the target is itself a folder, a temporary could also have been left inside it, so that
    // folder is checked too.
    EXPECT_TRUE(Names(_folder.File("sub")).empty()) << c.what;
  }
  EXPECT_EQ(Bytes(kept), "old");
  // 010000 is one more than 07777, the highest value the permission bits can take.
  EXPECT_EQ(KROReplaceFile(kept.c_str(), "new", 3, 010000), -1) << "mode out of range";
  EXPECT_EQ(Bytes(kept), "old");
}

TEST_F(DurableFile, ASinkReplacesOnlyAtCommit) {
  const std::string path = _folder.File("s.txt");
  ASSERT_EQ(KROReplaceFile(path.c_str(), "old", 3, 0600), 0);
  {
    KROFileSink sink(path.c_str(), 0600);
    ASSERT_TRUE(sink.IsOpen());
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // Rename cannot cross file systems, hence the need for a temporary in the target's own folder.
    EXPECT_EQ(sink.TempPath().rfind(_folder.path() + "/", 0), 0u) << "the temporary is beside the target";
    ASSERT_EQ(sink.Write("abandoned", 9), 0);
    // Even synced bytes stay in the temporary; the block then ends without a Commit.
    ASSERT_EQ(sink.Sync(), 0);
    EXPECT_EQ(Bytes(path), "old");
  }
  EXPECT_EQ(Bytes(path), "old");
  EXPECT_EQ(Names(_folder.path()), std::set<std::string>{"s.txt"}) << "an abandoned sink removes its temporary";

  // A named temporary: taken names are refused and left alone; the
  // descriptor stays open on the new file after the rename.
  const std::string taken = _folder.File("s.txt_copy");
  ASSERT_EQ(KROReplaceFile(taken.c_str(), "someone's", 9, 0600), 0);
  {
    KROFileSink sink(path.c_str(), 0640, taken.c_str());
    EXPECT_FALSE(sink.IsOpen());
    EXPECT_EQ(sink.Error(), EEXIST);
    // The failed open stays with the sink: later writes and commits fail too, and neither the
    // target nor the taken file changes.
    EXPECT_EQ(sink.Write("x", 1), -1);
    EXPECT_EQ(sink.Commit(), -1);
  }
  EXPECT_EQ(Bytes(taken), "someone's");
  ASSERT_EQ(unlink(taken.c_str()), 0);
  // The same arguments succeed once the name is free. This sink is not put in an inner block, so
  // its descriptor can still be examined after the commit.
  KROFileSink sink(path.c_str(), 0640, taken.c_str());
  ASSERT_TRUE(sink.IsOpen());
  ASSERT_EQ(sink.Write("new ", 4), 0);
  ASSERT_EQ(sink.Write("content", 7), 0);
  EXPECT_FALSE(sink.Replaced());
  ASSERT_EQ(sink.Commit(), 0);
  EXPECT_TRUE(sink.Replaced());
  EXPECT_EQ(Bytes(path), "new content");
  EXPECT_EQ(Mode(path), 0640u);
  struct stat byName, byDescriptor;
  ASSERT_EQ(stat(path.c_str(), &byName), 0);
  ASSERT_EQ(fstat(sink.Descriptor(), &byDescriptor), 0);
  // Equal inode numbers show that the temporary itself became the target, and that its bytes were
  // not copied into the old file.
  EXPECT_EQ(byName.st_ino, byDescriptor.st_ino);
  EXPECT_EQ(sink.Write("more", 4), -1) << "a committed sink takes no more bytes";
  EXPECT_EQ(sink.Close(), 0);
  EXPECT_EQ(Bytes(path), "new content");
  EXPECT_EQ(Names(_folder.path()), std::set<std::string>{"s.txt"});
}

}  // namespace
