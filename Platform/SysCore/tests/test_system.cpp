/*
 * Exercises the operating system layer: environment variables, traces, debug files, library
 * loading, time and stack traces. Much of that behaviour is steered by environment variables, so
 * tests set them through ScopedEnv before creating the object or making the call that reads them,
 * and the old value returns at the end of the scope. Files go into a TempDir, and their names,
 * contents and permission bits are checked on disk. The environment and the working directory
 * belong to the whole process, so tests that change them must not run in parallel threads.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "KROEntryPoint.h"
#include "KROTestTempDir.h"
#include "KROEnvironment.h"
#include "KROStackTrace.h"
#include "KROTime.h"
#include "KROTrace.h"

namespace {

// Sets or clears an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : _name(name) {
    const char* old = std::getenv(name);
    // Kept apart from _old so that a variable that was set to "" is restored as empty and not
    // removed.
    _had = old != nullptr;
    // Copied, because a later setenv may invalidate the pointer that getenv returned.
    if (old) _old = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (_had)
      setenv(_name.c_str(), _old.c_str(), 1);
    else
      unsetenv(_name.c_str());
  }

 private:
  std::string _name, _old;
  bool _had;
};

using TempDir = kro_test_support::KROTestTempDir;

// A file that cannot be opened gives "", the same as an empty one.
std::string ReadFile(const std::string& path) {
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

TEST(Environment, ValuesAndNumbers) {
  {
    ScopedEnv e("KRO_TEST_VARIABLE", nullptr);
    EXPECT_EQ(KROGetEnv("KRO_TEST_VARIABLE"), nullptr);
    EXPECT_EQ(KROGetEnvInt("KRO_TEST_VARIABLE", 5), 5);
  }
  // An empty value yields the default 5 as an unset one does, but text without a number yields 0.
  // Reading skips leading blanks and stops at the first character that is no digit, so "  7x"
  // gives 7.
  struct Case {
    const char* value;
    int expected;
  } cases[] = {{"", 5}, {"12", 12}, {"  7x", 7}, {"abc", 0}, {"-3", -3}};
  for (const Case& c : cases) {
    ScopedEnv e("KRO_TEST_VARIABLE", c.value);
    EXPECT_STREQ(KROGetEnv("KRO_TEST_VARIABLE"), c.value);
    EXPECT_EQ(KROGetEnvInt("KRO_TEST_VARIABLE", 5), c.expected) << c.value;
  }
  EXPECT_EQ(KROGetEnv(nullptr), nullptr);
}

TEST(Traces, ActivationFollowsTheVariableOfTheTraceName) {
  // A value made of digits alone is the level itself, so "007" gives 7. Any other nonempty text
  // merely switches the trace on at level 1, even "-2" and "2x".
  struct Case {
    const char* value;
    int level;
  } cases[] = {{nullptr, 0}, {"", 0}, {"0", 0}, {"1", 1}, {"3", 3}, {"007", 7}, {"yes", 1}, {"-2", 1}, {"2x", 1}};
  for (const Case& c : cases) {
    ScopedEnv e("KROTestTrace", c.value);
    KROTrace t("KROTestTrace", "title", 0, "STDERR", 1024);
    EXPECT_EQ(t.GetLevel(), c.level) << (c.value ? c.value : "unset");
    EXPECT_EQ(t.IsActive(), c.level > 0 ? 1 : 0);
  }
}

TEST(Traces, FileOutputWithLevelsAndTitles) {
  TempDir dir;
  ScopedEnv debugDir("KROPLT_DEBUG_DIR", dir.path().c_str());
  ScopedEnv on("KROTestFileTrace", "2");
  std::string path;
  {
    KROTrace t("KROTestFileTrace", "[T] ", KROTraModeLine, "trace out.txt", 64);
    // The title "[T] " counts 4 characters and "first 1\n" counts 8, which makes 12.
    EXPECT_EQ(t.TraPrint(1, "first %d\n", 1), 12);  // title and text
    EXPECT_EQ(t.TraPrint(3, "hidden %d\n", 3), 0);  // above the activation level
    // A call without a level uses that of the call before it, even if that call printed nothing.
    // Level 3 is above the activation level 2, so this is dropped too.
    EXPECT_EQ(t.traputl(99), 0);                      // the current level is still 3
    // Sets the current level back to 2, which is what lets the calls without a level below
    // through.
    t.traput(2, "value ");
    t.traputl(-12);
    t.traput(" hex ");
    t.traputx(255);
    t.TraPutLN();
    // The title is put in front of each line, also when one call prints two.
    t.TraPrint("%s\nsecond line\n", "two");
    EXPECT_EQ(traprint(&t, 1, "%s", "last\n"), 9);
    EXPECT_EQ(traprint(nullptr, 1, "%s", "nothing"), 0);
    // Fetched while t still exists, since the file is checked after the trace is destroyed.
    path = t.GetFilePath();
  }
  EXPECT_EQ(path, dir.path() + "/trace_out.txt");  // inside the debug directory, safe name
  EXPECT_EQ(ReadFile(path), "[T] first 1\n[T] value -12 hex ff\n[T] two\n[T] second line\n[T] last\n");
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // The mask removes the file type bits; what remains must allow reading and writing by the owner
  // alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A second trace on the same name does not overwrite the first file.
  {
    // A null title adds no prefix, so the file holds just "again".
    KROTrace t("KROTestFileTrace", nullptr, KROTraModeImmediate, "trace out.txt", 1024);
    t.traput(1, "again");
    // Read while t is still alive, so destruction cannot have flushed the text.
    EXPECT_EQ(ReadFile(t.GetFilePath()), "again");  // immediate mode: already out
    EXPECT_EQ(std::string(t.GetFilePath()), dir.path() + "/trace_out_1.txt");
  }
  EXPECT_EQ(ReadFile(path), "[T] first 1\n[T] value -12 hex ff\n[T] two\n[T] second line\n[T] last\n");
}

TEST(Traces, AnInactiveTraceWritesNothingAndCreatesNoFile) {
  TempDir dir;
  ScopedEnv debugDir("KROPLT_DEBUG_DIR", dir.path().c_str());
  ScopedEnv off("KROTestQuietTrace", "0");
  {
    // Starts at level 0, so even a level 0 message is dropped. SetActivation takes effect on the
    // living trace in both directions, which leaves one line, title included, in the file.
    KROTrace t("KROTestQuietTrace", "x", 0, "quiet.txt", 1024);
    EXPECT_EQ(t.TraPrint(0, "text\n"), 0);
    t.SetActivation(1);  // switched on by the host
    EXPECT_GT(t.TraPrint(1, "now\n"), 0);
    t.SetActivation(0);
    EXPECT_EQ(t.TraPrint(1, "off again\n"), 0);
  }
  EXPECT_EQ(ReadFile(dir.path() + "/quiet.txt"), "xnow\n");
  // Built and used but never activated: the file must not appear, so creation cannot happen in the
  // constructor.
  KROTrace never("KROTestQuietTrace", "x", 0, "never.txt", 1024);
  never.TraPrint(1, "nothing\n");
  struct stat st;
  EXPECT_NE(stat((dir.path() + "/never.txt").c_str(), &st), 0);
}

TEST(DebugFiles, SafeNamesAndNewFilesOnly) {
  // A leading dot, slashes, blanks and non-ASCII bytes each become an underscore, while later dots
  // stay: "../../etc/passwd" keeps three of its four dots. The two bytes of the accented letter
  // give two underscores.
  struct Case {
    const char* name;
    const char* safe;
  } cases[] = {{"dump.txt", "dump.txt"},   {"../../etc/passwd", "_._.._etc_passwd"},
               {".hidden", "_hidden"},     {"a b\tc", "a_b_c"},
               {"", "unnamed"},            {nullptr, "unnamed"},
               {"x\xC3\xA9", "x__"}};
  for (const Case& c : cases) EXPECT_EQ(KROSafeFileName(c.name), c.safe) << (c.name ? c.name : "null");
  EXPECT_EQ(KROSafeFileName(std::string(300, 'a').c_str()).size(), 128u);

  TempDir dir;
  // A symbolic link planted at the name is neither followed nor replaced.
  const std::string target = dir.path() + "/target";
  // The target does not exist, so an open that followed the link would create it; the stat below
  // shows that it did not.
  ASSERT_EQ(symlink(target.c_str(), (dir.path() + "/dump.txt").c_str()), 0);
  std::string path;
  const int fd = KROCreateSafeFile(dir.path().c_str(), "dump.txt", &path);
  ASSERT_GE(fd, 0);
  close(fd);
  EXPECT_EQ(path, dir.path() + "/dump_1.txt");
  struct stat st;
  EXPECT_NE(stat(target.c_str(), &st), 0);
  // KROCreateSafeFile does not create a missing folder, whereas KROGetDebugDirectory does, as the
  // next block shows.
  EXPECT_EQ(KROCreateSafeFile((dir.path() + "/missing").c_str(), "x", &path), -1);

  {
    ScopedEnv debugDir("KROPLT_DEBUG_DIR", (dir.path() + "/made").c_str());
    EXPECT_EQ(KROGetDebugDirectory(), dir.path() + "/made");  // created when missing
    ASSERT_EQ(stat((dir.path() + "/made").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    const int f = KROCreateDebugFile("model.NPLX", &path);
    ASSERT_GE(f, 0);
    close(f);
    EXPECT_EQ(path, dir.path() + "/made/model.NPLX");
  }
  {
    // Without a configured directory: a private one, made once.
    ScopedEnv debugDir("KROPLT_DEBUG_DIR", nullptr);
    ScopedEnv tmp("TMPDIR", dir.path().c_str());
    const std::string d = KROGetDebugDirectory();
    ASSERT_FALSE(d.empty());
    // The second call must return the same folder rather than make another one.
    EXPECT_EQ(KROGetDebugDirectory(), d);
    ASSERT_EQ(stat(d.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
  }
}

// The library folder as seen from the test program: ../lib beside bin/.
std::string ExpectedLibraryDirectory() {
  char exe[PATH_MAX];
  // readlink adds no terminating zero, so one byte is held back for it.
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return std::string();
  exe[n] = '\0';
  std::string dir(exe);
  dir = dir.substr(0, dir.rfind('/')) + "/../lib";
  char resolved[PATH_MAX];
  // realpath removes the ".." so that the text can be compared directly. If it fails, the
  // unresolved path is returned.
  return realpath(dir.c_str(), resolved) ? resolved : dir;
}

typedef int (*AnswerFct)();

TEST(EntryPoints, LibrariesAreFoundOnlyInTheInstallationFolder) {
  EXPECT_EQ(KROGetLibraryDirectory(), ExpectedLibraryDirectory());
  // The first three names are spellings of one library: a .dll ending, a bare name and the full
  // file name. Names with a slash, a backslash, a leading ".." or a blank find nothing, even where
  // the path would lead to the right file.
  struct Case {
    const char* library;
    const char* symbol;
    bool found;
  } cases[] = {
      {"EntryPointProbe.dll", "KROEntryPointProbeAnswer", true},
      {"EntryPointProbe", "KROEntryPointProbeAnswer", true},
      {"libEntryPointProbe.so", "KROEntryPointProbeAnswer", true},
      {"EntryPointProbe", "KROEntryPointProbeHidden", false},  // not exported
      {"EntryPointProbe", "NoSuchSymbol", false},
      {"EntryPointProbe", "", false},
      {"NoSuchLibrary.dll", "KROEntryPointProbeAnswer", false},
      {"m", "cos", false},  // on the search path, not in the installation folder
      {"../lib/EntryPointProbe", "KROEntryPointProbeAnswer", false},
      {"lib/EntryPointProbe", "KROEntryPointProbeAnswer", false},
      {"lib\\EntryPointProbe", "KROEntryPointProbeAnswer", false},
      {"..EntryPointProbe", "KROEntryPointProbeAnswer", false},
      {"Entry Point", "KROEntryPointProbeAnswer", false},
      {"", "KROEntryPointProbeAnswer", false},
      {nullptr, "KROEntryPointProbeAnswer", false},
  };
  for (const Case& c : cases) {
    KROEntryPointFct f = KROGetEntryPoint(c.library, c.symbol, nullptr, 1, 1);
    EXPECT_EQ(f != nullptr, c.found) << (c.library ? c.library : "null") << " " << c.symbol;
    if (f) {
      // The entry point has a generic function type and must be cast to its real signature before
      // the call.
      EXPECT_EQ(reinterpret_cast<AnswerFct>(f)(), 42);
    }
  }
  // The path is composed from the name alone; no such library has to exist. A name with a slash
  // gives an empty path.
  EXPECT_EQ(KROGetLibraryPath("X.dll"), ExpectedLibraryDirectory() + "/libX.so");
  EXPECT_EQ(KROGetLibraryPath("a/b"), "");

  // Library and address come as a pair: both are set on success and both are null when the symbol
  // is missing, even though the library itself exists.
  const KROFunctionAddress a = KROGetFunctionAddress("EntryPointProbe", "KROEntryPointProbeTwice", nullptr, 0, 1);
  ASSERT_NE(a.library, nullptr);
  ASSERT_NE(a.address, nullptr);
  EXPECT_EQ(reinterpret_cast<int (*)(int)>(a.address)(21), 42);
  EXPECT_EQ(KROGetFunctionAddress("EntryPointProbe.dll", "KROEntryPointProbeAnswer").library, a.library);  // kept
  const KROFunctionAddress none = KROGetFunctionAddress("EntryPointProbe", "NoSuchSymbol");
  EXPECT_EQ(none.library, nullptr);
  EXPECT_EQ(none.address, nullptr);
}

TEST(EntryPoints, TheWorkingDirectoryIsNeverSearched) {
  TempDir dir;
  // A copy of a library that does load, under a name the installation folder lacks. A null result
  // therefore comes from where the search looks, not from a broken file.
  const std::string copy = dir.path() + "/libCwdProbe.so";
  ASSERT_TRUE(std::filesystem::copy_file(ExpectedLibraryDirectory() + "/libEntryPointProbe.so", copy));
  char old[PATH_MAX];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  ScopedEnv path("LD_LIBRARY_PATH", dir.path().c_str());
  const KROEntryPointFct f = KROGetEntryPoint("CwdProbe", "KROEntryPointProbeAnswer");
  // Restored before the result is checked, so that later tests and the removal of the folder do
  // not run from inside it.
  ASSERT_EQ(chdir(old), 0);
  EXPECT_EQ(f, nullptr);
}

TEST(Time, CalendarFieldsOfKnownInstants) {
  // Weekdays count from Sunday as 0, so Thursday, 1 January 1970, is 4. The second row is the leap
  // day of a century year divisible by 400, and the last is beyond the range of a signed 32-bit
  // time.
  struct Case {
    time_t seconds;
    int year, month, day, hour, minute, second, weekday;
  } cases[] = {
      {0, 1970, 1, 1, 0, 0, 0, 4},
      {951782400, 2000, 2, 29, 0, 0, 0, 2},
      {1700000000, 2023, 11, 14, 22, 13, 20, 2},
      {4102444799, 2099, 12, 31, 23, 59, 59, 4},
  };
  for (const Case& c : cases) {
    const KROTime t(c.seconds, 1);
    EXPECT_EQ(t.GetYear(), c.year);
    EXPECT_EQ(t.GetMonth(), c.month);
    EXPECT_EQ(t.GetDay(), c.day);
    EXPECT_EQ(t.GetHour(), c.hour);
    EXPECT_EQ(t.GetMinute(), c.minute);
    EXPECT_EQ(t.GetSecond(), c.second);
    EXPECT_EQ(t.GetDayOfWeek(), c.weekday);
    EXPECT_TRUE(t.IsUTC());
  }
  {
    ScopedEnv tz("TZ", "EST5");  // five hours west of UTC, no summer time
    // The second argument 0 asks for local time. Five hours before the epoch is 19:00 on the last
    // day of 1969.
    const KROTime local(0, 0);
    EXPECT_EQ(local.Format("%Y-%m-%d %H:%M:%S"), "1969-12-31 19:00:00");
  }
  // The guard has restored TZ by now; tzset makes the C library drop the zone it took from the
  // test value.
  tzset();
  const time_t before = std::time(nullptr);
  const KROTime now = KROTime::NowUTC();
  EXPECT_GE(now.GetSeconds(), before);
  // Allows five seconds for a slow machine between the two clock readings.
  EXPECT_LE(now.GetSeconds(), before + 5);
}

TEST(Time, SleepAndMonotonicClock) {
  const int64_t t0 = KROGetMonotonicMs();
  KROSleep(30);
  const int64_t t1 = KROGetMonotonicMs();
  EXPECT_GE(t1 - t0, 30);
  KROSleep(0);
  // Zero and negative durations must return and not be taken as a very long wait.
  KROSleep(-5);
  EXPECT_EQ(KROGetProcessId(), static_cast<int>(getpid()));
  EXPECT_NE(KROGetSystemErrorText(ENOENT).find("No such file"), std::string::npos);
}

// Kept out of line so that the call has a stack frame of its own in the test program.
__attribute__((noinline)) KROStackTrace TakeTrace() { return KROStackTrace(); }

TEST(StackTraces, FramesStartAtTheCallerAndCopiesAreBounded) {
  const KROStackTrace t = TakeTrace();
  ASSERT_GE(t.GetNumberOfFrames(), 2);
  // Frame 1 lies in this test program, not in the platform library.
  EXPECT_NE(t.GetFrameText(1).find("PlatformSysCore_tests"), std::string::npos) << t.GetFrameText(1);
  char small[8];
  // Eight bytes hold seven characters and the terminating zero, and the result counts the
  // characters only.
  EXPECT_EQ(t.GetFrame(1, small, sizeof small), 7);
  EXPECT_EQ(std::string(small), t.GetFrameText(1).substr(0, 7));
  // Frames are numbered from 1. Index 0 and an index past the last frame return 0, and the buffer
  // is still terminated.
  EXPECT_EQ(t.GetFrame(0, small, sizeof small), 0);
  EXPECT_STREQ(small, "");
  EXPECT_EQ(t.GetFrame(t.GetNumberOfFrames() + 1, small, sizeof small), 0);
  EXPECT_EQ(t.GetFrameText(t.GetNumberOfFrames() + 1), "");
  // Starting at frame 2 leaves out one frame, and each remaining frame takes one line.
  const std::string all = t.ToString(2);
  EXPECT_EQ(static_cast<int>(std::count(all.begin(), all.end(), '\n')), t.GetNumberOfFrames() - 1);
}

}  // namespace
