// The thickness debug pilot: levels from the pilot file, named values,
// failure points.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "KROPLXOutput.h"
#include "KROhkDbgPilot.h"

namespace {

class PilotFile {
 public:
  // One file per test: the tests run side by side in one temporary folder.
  explicit PilotFile(const std::string& text)
      : _path(::testing::TempDir() + "/kro_thick_pilot_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt") {
    std::ofstream(_path) << text;
  }
  ~PilotFile() { std::remove(_path.c_str()); }
  const char* Path() const { return _path.c_str(); }

 private:
  std::string _path;
};

struct Env {
  Env(const char* pilot, const char* file) {
    setenv("KROPLXDebugThickPilot", pilot, 1);
    setenv("KROPLXDebugThickFile", file, 1);
  }
  ~Env() {
    unsetenv("KROPLXDebugThickPilot");
    unsetenv("KROPLXDebugThickFile");
  }
};

TEST(DebugPilot, LevelsFromTheDbgSection) {
  PilotFile file(
      "begin dbg\n3\nTopologicalOperators/Thick.m/src/KROThick=0\n"
      "TopologicalOperators/Thick.m/src/KROhkEdgeRep=2\n// a comment\n"
      "TopologicalOperators/Thick.m/src/KROOrd*=$KRO_TEST_LEVEL\nend \n"
      "begin Tolerance\n  = 0.25\nend \n");
  setenv("KRO_TEST_LEVEL", "4", 1);
  Env env("on", file.Path());
  KROhkDbgPilot pilot(1, 0);
  EXPECT_EQ(pilot.GetDbg(1), 3);   // every row
  EXPECT_EQ(pilot.GetDbg(9), 0);   // KROThick set back
  EXPECT_EQ(pilot.GetDbg(26), 2);  // KROhkEdgeRep: the first match only
  EXPECT_EQ(pilot.GetDbg(27), 3);  // KROhkEdgeRepBreak keeps the level of all
  EXPECT_EQ(pilot.GetDbg(6), 4);   // pattern and environment value
  EXPECT_EQ(pilot.GetCheckPt(1), 0);
  double tolerance = 0;
  EXPECT_EQ(pilot.InitVal("Tolerance", &tolerance, 2, nullptr), 1);
  EXPECT_DOUBLE_EQ(tolerance, 0.25);
  long missing = 0;
  const long fallback = 7;
  EXPECT_EQ(pilot.InitVal("Missing", &missing, 1, &fallback), 1);
  EXPECT_EQ(missing, 7);
  EXPECT_EQ(pilot.InitVal("Missing", &missing, 1, nullptr), 0);
  unsetenv("KRO_TEST_LEVEL");
  // The level from an unset variable is 0.
  KROhkDbgPilot again(1, 0);
  EXPECT_EQ(again.GetDbg(6), 0);
}

TEST(DebugPilot, NoDebugSwitchesThePilotOff) {
  PilotFile file("begin dbg\n3\nend \n");
  Env env("NoDebugAtAll", file.Path());
  KROhkDbgPilot pilot(1, 0);
  EXPECT_EQ(pilot.GetDbg(1), 0);
  EXPECT_STREQ(pilot.GetRowName(7), "TopologicalOperators/Thick.m/src/KRORadialIterator");
}

TEST(DebugPilot, FailurePointLine) {
  KROPLXOutput::std_out.BeginCapture();
  KRObftier(305, nullptr, nullptr, nullptr);
  EXPECT_EQ(KROPLXOutput::std_out.EndCapture(), "BFTIER 305 \n");
}

}  // namespace
