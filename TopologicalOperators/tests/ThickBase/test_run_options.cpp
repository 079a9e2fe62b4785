// Options of a thickness run, the special-case log and the debug files of
// the thickness logs.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "KRODebugShell.h"
#include "KRODebugThick.h"
#include "KROPLXOutput.h"
#include "KROPrimitiveFixtures.h"
#include "KROhkDbgPilot.h"
#include "KROhkPilot.h"

namespace {

// Checks how a run's options are formed from built-in defaults, process-wide switches and a pilot
// file, and where the thickness logs are written. PilotScope and DebugDir set environment
// variables, so they must exist before the KROhkDbgPilot and the KROhkPilot built on it. Both put
// the test's name in their paths to keep tests apart, which works only while a test is running, as
// there is no current test info otherwise.
std::string TestName() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }

// A pilot file and the variables that point the debug pilot at it.
class PilotScope {
 public:
  PilotScope(const std::string& text, const char* mode = "on")
      : _path(::testing::TempDir() + "/kro_thick_options_" + TestName() + ".txt") {
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // pilot reads it.
    std::ofstream(_path) << text;
    setenv("KROPLXDebugThickPilot", mode, 1);
    setenv("KROPLXDebugThickFile", _path.c_str(), 1);
  }
  ~PilotScope() {
    // Variables outlive the scope, so they are cleared here, or a later pilot in this process
    // would look for a removed file.
    unsetenv("KROPLXDebugThickPilot");
    unsetenv("KROPLXDebugThickFile");
    std::remove(_path.c_str());
  }

 private:
  std::string _path;
};

// A fresh debug directory for the files of one test.
class DebugDir {
 public:
  DebugDir() : _path(::testing::TempDir() + "/kro_thick_dbgdir_" + TestName()) {
    mkdir(_path.c_str(), 0700);
    setenv("KROPLT_DEBUG_DIR", _path.c_str(), 1);
  }
  ~DebugDir() {
    // rmdir removes only an empty directory, so the files go first.
    for (const std::string& f : Files()) std::remove((_path + "/" + f).c_str());
    rmdir(_path.c_str());
    unsetenv("KROPLT_DEBUG_DIR");
  }
  // Names come in directory order, unsorted; entries starting with a dot are left out.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    if (DIR* d = opendir(_path.c_str())) {
      while (dirent* e = readdir(d))
        if (e->d_name[0] != '.') names.push_back(e->d_name);
      closedir(d);
    }
    return names;
  }
  // A file that can't be opened reads as an empty string.
  std::string Read(const std::string& name) const {
    std::ifstream in(_path + "/" + name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

 private:
  std::string _path;
};

// The display switches of one run's options hold for the next runs: each
// option defaults to its process-wide switch and is written back to it. The
// collision switch, once set, is the default of SearchCollisions, which a
// pilot value still overrides.
TEST(ThickOptions, ProcessWideDisplayAndCollisionSwitches) {
  // The switches outlast this test, so the destructor resets them even if the test is left early.
  // For collisions the unset state is -1, not 0.
  struct Restore {
    ~Restore() {
      KRODebugThick::SetShowWire(0);
      KRODebugThick::SetShowSkin(0);
      KRODebugThick::SetCollisions(-1);
      KRODebugShell::SetCreateBodiesForBoolean(0);
    }
  } restore;
  EXPECT_EQ(KRODebugThick::IsShowWire(), 0);
  EXPECT_EQ(KRODebugThick::IsShowSkin(), 0);
  EXPECT_EQ(KRODebugThick::AreCollisionsProcessed(), -1);
  EXPECT_EQ(KRODebugShell::IsCreateBodiesForBoolean(), 0);
  {
    KROhkDbgPilot debug(1, 0);
    KROhkPilot options(1, &debug);
    // The unset collision switch (-1) is not passed on: the option falls back to 0.
    EXPECT_EQ(options.GetSearchCollisions(), 0);
    EXPECT_EQ(options.GetWireDisplay(), 0);
    EXPECT_EQ(options.GetSkinDisplay(), 0);
  }
  {
    PilotScope pilot(
        "begin KROThicknessShowWire\n3\nend \nbegin KROShellCreateBodies\n1\nend \n");
    KROhkDbgPilot debug(1, 0);
    KROhkPilot options(1, &debug);
    // The pilot's 3 arrives as 1, and the unnamed skin display keeps its switch.
    EXPECT_EQ(options.GetWireDisplay(), 1);
    EXPECT_EQ(options.GetSkinDisplay(), 0);
  }
  // Any non-zero value reads as 1.
  EXPECT_EQ(KRODebugThick::IsShowWire(), 1);
  EXPECT_EQ(KRODebugThick::IsShowSkin(), 0);
  EXPECT_EQ(KRODebugShell::IsCreateBodiesForBoolean(), 1);
  KRODebugThick::SetCollisions(1);
  {
    KROhkDbgPilot debug(1, 0);
    KROhkPilot options(1, &debug);
    // No pilot file is set here: the 1 comes from the switch that the previous options wrote.
    EXPECT_EQ(options.GetWireDisplay(), 1);
    EXPECT_EQ(options.GetSearchCollisions(), 1);
  }
  {
    PilotScope pilot("begin SearchCollisions\n0\nend \nbegin KROThicknessShowWire\n0\nend \n");
    KROhkDbgPilot debug(1, 0);
    KROhkPilot options(1, &debug);
    // The pilot's 0 wins over the collision switch, still at 1.
    EXPECT_EQ(options.GetSearchCollisions(), 0);
    EXPECT_EQ(options.GetWireDisplay(), 0);
  }
  EXPECT_EQ(KRODebugThick::IsShowWire(), 0);
  // The collision switch is the caller's: the options never write it.
  EXPECT_EQ(KRODebugThick::AreCollisionsProcessed(), 1);
}

TEST(ThickOptions, DefaultsWithoutPilotFile) {
  KROhkDbgPilot debug(1, 0);
  KROhkPilot options(1, &debug);
  EXPECT_EQ(options.GetDupTptIfParmShift(), 1);
  EXPECT_EQ(options.GetHomTptMaxDiam(), 1.0);
  EXPECT_EQ(options.GetActionIfHomFailure(), 1);
  EXPECT_EQ(options.GetCreateSharp3PtWith2IdentSurf(), 2);
  EXPECT_EQ(options.GetTouchAllCells(), 0);
  // This holds only while the collision switch is unset, hence the reset in the test above.
  EXPECT_EQ(options.GetSearchCollisions(), 0);
  EXPECT_EQ(options.GetShowNumbersOnWire(), 2);
  EXPECT_EQ(options.GetLatelyBreakXSurSurSegmentsByInits(), 2);
  EXPECT_EQ(options.GetResolutionFactor(), 1.0);
  EXPECT_EQ(options.GetCheckTrigger(KROhkPilot::NoMissingAccuPtsCheck), 0);
  EXPECT_TRUE(options.GetSpecialCaseOutput().empty());
  // Without a name for the special-case log no stream is opened.
  EXPECT_EQ(options.GetSpecialCaseStream(), nullptr);
  // Mode 0 is the default mode.
  KROhkPilot zero(0, &debug);
  EXPECT_EQ(zero.GetAddStaples(), 1);
}

TEST(ThickOptions, PilotFileOverridesOptions) {
  // Declared first and so destroyed last: the directory is emptied after the options are gone.
  DebugDir dir;
  PilotScope pilot(
      "begin ResolutionFactor\n = 2.5\nend \nbegin TouchAllCells\n1\nend \n"
      "begin NoMissingAccuPtsCheck\n1\nend \nbegin SurfRepNumberForDebug\n-3\nend \n"
      "begin SpecialCaseOutput\n../../special cases.log\nend \n");
  KROhkDbgPilot debug(1, 0);
  KROhkPilot options(1, &debug);
  // 2.5 is exact in binary, so plain equality is enough.
  EXPECT_EQ(options.GetResolutionFactor(), 2.5);
  EXPECT_EQ(options.GetTouchAllCells(), 1);
  EXPECT_EQ(options.GetCheckTrigger(KROhkPilot::NoMissingAccuPtsCheck), 1);
  EXPECT_EQ(options.GetSurfRepNumberForDebug(), -3);
  KROPLXOutput::std_out.BeginCapture();
  options.Dump(KROPLXOutput::std_out);
  const std::string dump = KROPLXOutput::std_out.EndCapture();
  // The address is printed as a tag, which keeps the dump the same from run to run.
  EXPECT_NE(dump.find("KROhkPilot: adresse         =<Pilot>\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("              _TouchAllCells = 1\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("              _CheckTriggers[_NoMissingAccuPtsCheck] = 1\n"), std::string::npos) << dump;
  // The special-case log is a new file of the debug directory whatever the
  // name asks for.
  ASSERT_NE(options.GetSpecialCaseStream(), nullptr);
  const char* comment = "confused faces";
  // The number is padded to four digits, 7 giving 0007; a null comment ends the line after the
  // number.
  KROhkSpecialCase::Write(7, options.GetSpecialCaseStream(), &comment);
  KROhkSpecialCase::Write(123, options.GetSpecialCaseStream(), nullptr);
  const std::vector<std::string> files = dir.Files();
  ASSERT_EQ(files.size(), 1u);
  // The leading dot, the slashes and the blank each become an underscore, so the name holds no
  // path and the file stays in the debug directory.
  EXPECT_EQ(files[0], "_._.._special_cases.log");
  unsetenv("ZRT_LOG_NAME");
  // The options still hold the stream open, so each Write must already have reached the file.
  EXPECT_EQ(dir.Read(files[0]),
            "Unknown_Application : SpecialCase0007  - confused faces\n"
            "Unknown_Application : SpecialCase0123 \n");
}

TEST(ThickOptions, OtherModesAreRefused) {
  KROhkDbgPilot debug(1, 0);
  kro_fixtures::CapturedStreams quiet;
  // Modes 0 and 1 are accepted in the tests above; 2 raises from the constructor, at failure point
  // 1001.
  const kro_fixtures::CaughtError e = kro_fixtures::CatchError([&] { KROhkPilot options(2, &debug); });
  quiet.End();
  EXPECT_EQ(e.key, "TopOpIntShell");
  EXPECT_NE(quiet.out.find("BFTIER 1001 in "), std::string::npos);
}

TEST(ThickLogs, LogNameLosesControlCharacters) {
  DebugDir dir;
  // The newline, carriage return and escape are dropped and the printable "[2J" stays. With the
  // newline kept, the log would show a separate line that looks like a failure point.
  setenv("ZRT_LOG_NAME", "app\nBFTIER 1 in forged\r\x1b[2J", 1);
  const std::string name = "log";
  FILE* f = KROhkOpenDebugFile(name.c_str());
  ASSERT_NE(f, nullptr);
  {
    // The inner scope ends the writer before the test closes the FILE it writes to.
    KROPLXOutput out(f);
    KROhkSpecialCase::Write(12, &out, nullptr);
    out.Flush();
  }
  std::fclose(f);
  unsetenv("ZRT_LOG_NAME");
  EXPECT_EQ(dir.Read("log"), "appBFTIER 1 in forged[2J : SpecialCase0012 \n");
}

TEST(ThickLogs, FailurePointOutputIsADebugFile) {
  DebugDir dir;
  // The pilot file is empty; in this mode the output name is taken from the environment variable
  // set next.
  PilotScope pilot("", "GetEnv");
  setenv("KROPLXDebugThickBftierOutput", "/etc/../tmp/bftier", 1);
  KROhkDbgPilot debug(1, 0);
  // The name is read during this call, so the variable can be cleared right after it.
  debug.UpdateBftierOutput(0, nullptr);
  unsetenv("KROPLXDebugThickBftierOutput");
  ASSERT_NE(debug.GetBftierOutput(), nullptr);
  const std::vector<std::string> files = dir.Files();
  ASSERT_EQ(files.size(), 1u);
  // Each slash becomes an underscore, so even an absolute path ends up as one plain file name in
  // the debug directory.
  EXPECT_EQ(files[0], "_etc_.._tmp_bftier");
}

TEST(ThickLogs, AddressesOnlyWhenAsked) {
  const int object = 0;
  KROPLXOutput::std_out.BeginCapture();
  // By default the tag stands in for the pointer, so traces of two runs can be compared.
  KROhkTraceAddress(KROPLXOutput::std_out, &object, "ERep");
  EXPECT_EQ(KROPLXOutput::std_out.EndCapture(), "<ERep>");
}

}  // namespace
