// File services: explicit permission bits, backslash paths, bounded path
// building, temporary names, status, and byte-range locks between opens.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>

#include "KROFileServices.h"
#include "KROTestTempDir.h"

namespace {

class FileServices : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(_folder.path().empty()); }
  std::string Path(const std::string& leaf) const { return _folder.File(leaf); }
  kro_test_support::KROTestTempDir _folder{"kro-files"};
  // Bound to a string inside _folder, so it must stay declared after it: members are initialized
  // in declaration order.
  const std::string& _dir = _folder.path();
};

TEST_F(FileServices, CreatedFilesGetExactlyTheRequestedBitsAndTheMaskStays) {
  struct Case {
    mode_t mask;
    // A plain open would lose the bits set in the mask: 0644 under 077 would become 0600, and 0640
    // under 0777 would become 0.
    unsigned mode;
  } cases[] = {{077, 0644}, {022, 0666}, {0, 0600}, {0777, 0640}};
  for (const Case& c : cases) {
    const mode_t previous = umask(c.mask);
    // The numbers are printed in decimal, so mode 0644 with mask 077 gives the name m420_63, which
    // the exclusive-creation check below uses again.
    const std::string path = Path("m" + std::to_string(c.mode) + "_" + std::to_string(c.mask));
    const int fd = KROFileOpen(path.c_str(), KROFileOpenRead | KROFileOpenWrite | KROFileOpenCreate |
                                                 KROFileOpenExclusive, c.mode);
    // Setting a mask returns the one in force, which shows whether the open changed it. This comes
    // before the first assertion, so a failure cannot leave the altered mask to later tests.
    const mode_t after = umask(previous);
    ASSERT_GE(fd, 0);
    KROFileClose(fd);
    EXPECT_EQ(after, c.mask) << "the process mask must not change";
    KROFileInfo info;
    ASSERT_EQ(KROGetFileInfo(path.c_str(), &info), 0);
    EXPECT_EQ(info.Mode & 07777u, c.mode);
  }
  // Exclusive creation of an existing file fails with EEXIST.
  errno = 0;
  EXPECT_LT(KROFileOpen(Path("m420_63").c_str(), KROFileOpenWrite | KROFileOpenCreate | KROFileOpenExclusive, 0600), 0);
  EXPECT_EQ(errno, EEXIST);
}

TEST_F(FileServices, BackslashIsASeparatorAndPathsAreBounded) {
  ASSERT_EQ(mkdir(Path("sub").c_str(), 0700), 0);
  const std::string windows = _dir + "\\sub\\f.dat";
  const int fd = KROFileOpen(windows.c_str(), KROFileOpenWrite | KROFileOpenCreate, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(KROFileWrite(fd, "abc", 3), 0);
  KROFileClose(fd);
  KROFileInfo info;
  // The file written through the backslash path is looked up with forward slashes, which proves
  // that it landed inside sub and not in a file whose name contains backslashes.
  ASSERT_EQ(KROGetFileInfo(Path("sub/f.dat").c_str(), &info), 0);
  EXPECT_EQ(info.Size, 3);
  EXPECT_EQ(info.IsDirectory, 0);
  EXPECT_EQ(KROFileAccess(windows.c_str(), 0), 0);
  EXPECT_EQ(KROFileAccess(windows.c_str(), 2 | 4), 0);
  EXPECT_EQ(KROFileAccess(Path("sub/none").c_str(), 0), -1);

  // Twelve bytes hold exactly "abcde/fghij", 11 characters and the terminator. One more letter in
  // the name needs 13 and is refused.
  char buffer[12];
  struct Case {
    const char* dir;
    const char* name;
    int rc;
    const char* path;
  } cases[] = {{"ab", "cd", 0, "ab/cd"},       {"ab/", "cd", 0, "ab/cd"}, {"a\\", "b", 0, "a\\b"},
               {"", "name", 0, "name"},         {"abcde", "fghij", 0, "abcde/fghij"},
               {"abcde", "fghijk", -1, ""},     {nullptr, "x", -1, ""}};
  for (const Case& c : cases) {
    EXPECT_EQ(KROMakePath(c.dir, c.name, buffer, sizeof buffer), c.rc) << (c.dir ? c.dir : "null");
    // Failing rows expect an empty string, so the buffer must not keep the path of the row before.
    EXPECT_STREQ(buffer, c.path);
  }
}

TEST_F(FileServices, TemporaryNamesAreFreshAndFilesPrivate) {
  std::set<std::string> names;
  // The hint contains slashes on purpose: a name that kept them could point outside the folder it
  // is meant for.
  for (int i = 0; i < 20; ++i) names.insert(KROMakeTempName("kro/../x"));
  EXPECT_EQ(names.size(), 20u);
  for (const std::string& n : names) EXPECT_EQ(n.find('/'), std::string::npos);
  std::string path, name;
  const int fd = KROCreateTempFile(_dir.c_str(), "t", ".dat", &path, &name);
  ASSERT_GE(fd, 0);
  KROFileClose(fd);
  EXPECT_EQ(path, Path(name));
  EXPECT_EQ(name.substr(name.size() - 4), ".dat");
  KROFileInfo info;
  ASSERT_EQ(KROGetFileInfo(path.c_str(), &info), 0);
  EXPECT_EQ(info.Mode & 07777u, 0600u);
  // A suffix with a slash is refused outright, whereas the slashes in the hint above are only kept
  // out of the name.
  EXPECT_LT(KROCreateTempFile(_dir.c_str(), "t", "/x", nullptr, nullptr), 0);
}

TEST_F(FileServices, RangeLocksBelongToTheOpenFile) {
  const std::string path = Path("lock");
  // This open creates the file, so it must come first; the three after it do not ask for creation.
  // The four opens act as separate lock owners although they share one process.
  const int a = KROFileOpen(path.c_str(), KROFileOpenRead | KROFileOpenWrite | KROFileOpenCreate, 0600);
  const int b = KROFileOpen(path.c_str(), KROFileOpenRead | KROFileOpenWrite, 0);
  const int r1 = KROFileOpen(path.c_str(), KROFileOpenRead, 0);
  const int r2 = KROFileOpen(path.c_str(), KROFileOpenRead, 0);
  ASSERT_TRUE(a >= 0 && b >= 0 && r1 >= 0 && r2 >= 0);
  // Two shared locks agree; an exclusive one conflicts with them, even in
  // the same process, and is refused without waiting.
  EXPECT_EQ(KROFileLockRange(r1, 213, 8, 1), 0);
  EXPECT_EQ(KROFileLockRange(r2, 213, 8, 1), 0);
  errno = 0;
  EXPECT_EQ(KROFileLockRange(a, 213, 8, 0), -1);
  EXPECT_EQ(errno, EAGAIN);
  // The shared locks cover bytes 213 to 220, so 221 is the first byte past them.
  EXPECT_EQ(KROFileLockRange(a, 221, 8, 0), 0) << "a range beside it is free";
  EXPECT_EQ(KROFileUnlockRange(r1, 213, 8), 0);
  EXPECT_EQ(KROFileUnlockRange(r2, 213, 8), 0);
  EXPECT_EQ(KROFileUnlockRange(r2, 213, 8), 0) << "releasing a free range succeeds";
  // With both shared locks gone the exclusive one is granted. It then shuts out another exclusive
  // request, and also a shared one for the single byte 216 inside the range.
  EXPECT_EQ(KROFileLockRange(a, 213, 8, 0), 0);
  EXPECT_EQ(KROFileLockRange(b, 213, 8, 0), -1);
  EXPECT_EQ(KROFileLockRange(r1, 216, 1, 1), -1);
  KROFileClose(a);  // closing the open releases its locks
  // The first open never unlocked this range, so success here can only come from its close.
  EXPECT_EQ(KROFileLockRange(b, 213, 8, 0), 0);
  KROFileClose(b);
  KROFileClose(r1);
  KROFileClose(r2);
}

TEST_F(FileServices, ReadWriteSeekTruncateRename) {
  const std::string from = Path("from"), to = Path("to");
  const int fd = KROFileOpen(from.c_str(), KROFileOpenRead | KROFileOpenWrite | KROFileOpenCreate, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(KROFileWrite(fd, "0123456789", 10), 0);
  // The length comes before the offset: two bytes at offset 4 turn the content into 0123ab6789.
  ASSERT_EQ(KROFileWriteAt(fd, "ab", 2, 4), 0);
  // Three back from the end of ten bytes is offset 7, which shows that origin 2 counts from the
  // end.
  EXPECT_EQ(KROFileSeek(fd, -3, 2), 7);
  char buffer[16] = {0};
  // Sixteen bytes are asked for and three remain, so a short count at the end of the file is no
  // error. The zeroed buffer supplies the terminator for the string comparison.
  EXPECT_EQ(KROFileRead(fd, buffer, sizeof buffer), 3);
  EXPECT_STREQ(buffer, "789");
  // Six bytes from offset 2 span the patched part: 23, then ab, then 67.
  EXPECT_EQ(KROFileReadAt(fd, buffer, 6, 2), 6);
  EXPECT_EQ(std::string(buffer, 6), "23ab67");
  EXPECT_EQ(KROFileTruncate(fd, 5), 0);
  EXPECT_EQ(KROFileSize(fd), 5);
  EXPECT_EQ(KROFileCommit(fd), 0);
  EXPECT_EQ(KROFileClose(fd), 0);
  EXPECT_EQ(KROFileRename(from.c_str(), to.c_str()), 0);
  // The call is given the path of the renamed file, not that of its folder.
  EXPECT_EQ(KROFileSyncDirectory(to.c_str()), 0);
  EXPECT_NE(KROFileAccess(from.c_str(), 0), 0);
  EXPECT_EQ(KROFileUnlink(to.c_str()), 0);
  EXPECT_EQ(KROFileUnlink(to.c_str()), -1);
}

}  // namespace
