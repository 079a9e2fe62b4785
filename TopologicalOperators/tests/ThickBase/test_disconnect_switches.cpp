// The process-wide switches a run's options read when they are built: the
// call-back traces of the 2D and 3D disconnections and the display and
// shell switches. Each named value defaults to its switch and the value
// read is written back; a value the pilot does not name keeps the switch.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "KRODebugShell.h"
#include "KRODebugThick.h"
#include "KROhkDbgPilot.h"
#include "KROhkPilot.h"
#include "KROhkTraceSwitches.h"

namespace {

// Options built from a pilot file holding `text` (no file when empty).
struct PilotedOptions {
  std::string path;
  std::unique_ptr<KROhkDbgPilot> debug;
  std::unique_ptr<KROhkPilot> options;
  explicit PilotedOptions(const std::string& text) {
    if (!text.empty()) {
      path = ::testing::TempDir() + "/kro_thick_switches_" + std::to_string(getpid()) + ".txt";
      std::ofstream(path) << text;
      setenv("KROPLXDebugThickPilot", "on", 1);
      setenv("KROPLXDebugThickFile", path.c_str(), 1);
    }
    debug = std::make_unique<KROhkDbgPilot>(1, 0);
    options = std::make_unique<KROhkPilot>(1, debug.get());
    unsetenv("KROPLXDebugThickPilot");
    unsetenv("KROPLXDebugThickFile");
  }
  ~PilotedOptions() {
    options.reset();
    debug.reset();
    if (!path.empty()) std::remove(path.c_str());
  }
};

struct Restore {
  ~Restore() {
    KROhkDisconnect2DSwitches::SetDisconnect2DCallBacksTraces(0);
    KROhkDisconnect3DSwitches::SetDisconnect3DCallBacksTraces(0);
    KROhkDisconnect2DSwitches::SetDisconnect2DTraces(0);
    KROhkDisconnect3DSwitches::SetDisconnect3DTraces(0);
    KRODebugThick::SetShowWire(0);
    KRODebugThick::SetShowSkin(0);
    KRODebugShell::SetCreateBodiesForBoolean(0);
  }
};

// Off at load; options without pilot leave both as a caller set them.
// A pilot naming the 2D value only sets that switch (3 kept as 3, not
// clamped) and keeps the 3D one the caller left at 4; the next options,
// without values, keep both; 0 turns a switch off. The disconnections'
// own trace switches are not the options' (the run context's).
TEST(ThickTraceSwitches, DisconnectCallBacksFromTheOptions) {
  Restore restore;
  EXPECT_EQ(KROhkDisconnect2DSwitches::GetDisconnect2DCallBacksTraces(), 0);
  EXPECT_EQ(KROhkDisconnect3DSwitches::GetDisconnect3DCallBacksTraces(), 0);
  { PilotedOptions none(""); }
  EXPECT_EQ(KROhkDisconnect2DSwitches::GetDisconnect2DCallBacksTraces(), 0);
  EXPECT_EQ(KROhkDisconnect3DSwitches::GetDisconnect3DCallBacksTraces(), 0);

  KROhkDisconnect3DSwitches::SetDisconnect3DCallBacksTraces(4);
  {
    PilotedOptions piloted(
        "begin KROThickDisconnect2DCallBacksOn\n3\nend \n"
        "begin KROThickDisconnect2DTracesOn\n1\nend \nbegin KROThickDisconnect3DTracesOn\n1\nend \n");
  }
  EXPECT_EQ(KROhkDisconnect2DSwitches::GetDisconnect2DCallBacksTraces(), 3);
  EXPECT_EQ(KROhkDisconnect3DSwitches::GetDisconnect3DCallBacksTraces(), 4);
  EXPECT_EQ(KROhkDisconnect2DSwitches::GetDisconnect2DTraces(), 0);
  EXPECT_EQ(KROhkDisconnect3DSwitches::GetDisconnect3DTraces(), 0);

  { PilotedOptions unnamed("begin TouchAllCells\n1\nend \n"); }
  EXPECT_EQ(KROhkDisconnect2DSwitches::GetDisconnect2DCallBacksTraces(), 3);
  EXPECT_EQ(KROhkDisconnect3DSwitches::GetDisconnect3DCallBacksTraces(), 4);

  {
    PilotedOptions off("begin KROThickDisconnect3DCallBacksOn\n0\nend \nbegin KROThickDisconnect2DCallBacksOn\n1\nend \n");
  }
  EXPECT_EQ(KROhkDisconnect2DSwitches::GetDisconnect2DCallBacksTraces(), 1);
  EXPECT_EQ(KROhkDisconnect3DSwitches::GetDisconnect3DCallBacksTraces(), 0);
}

// All five switches from one pilot file: both call-back switches, the
// shell's bodies switch and both displays (any non-zero display reads as
// 1 and raises the options' display flag).
TEST(ThickTraceSwitches, AllNamedSwitchesFromOnePilotFile) {
  Restore restore;
  PilotedOptions all(
      "begin KROThickDisconnect2DCallBacksOn\n1\nend \nbegin KROThickDisconnect3DCallBacksOn\n2\nend \n"
      "begin KROShellCreateBodies\n1\nend \nbegin KROThicknessShowWire\n0\nend \n"
      "begin KROThicknessShowSkin\n5\nend \n");
  EXPECT_EQ(KROhkDisconnect2DSwitches::GetDisconnect2DCallBacksTraces(), 1);
  EXPECT_EQ(KROhkDisconnect3DSwitches::GetDisconnect3DCallBacksTraces(), 2);
  EXPECT_EQ(KRODebugShell::IsCreateBodiesForBoolean(), 1);
  EXPECT_EQ(KRODebugThick::IsShowWire(), 0);
  EXPECT_EQ(KRODebugThick::IsShowSkin(), 1);
  EXPECT_EQ(all.options->GetWireDisplay(), 0);
  EXPECT_EQ(all.options->GetSkinDisplay(), 1);
  // The other options keep their defaults.
  EXPECT_EQ(all.options->GetTouchAllCells(), 0);
  EXPECT_EQ(all.options->GetAddStaples(), 1);
}

}  // namespace
