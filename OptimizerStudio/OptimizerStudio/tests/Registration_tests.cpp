/*
 * Tests how the optimizer workbench registers itself with the application frame: the frame acts as
 * factory for the workbench configuration, the configuration makes the command headers, and it
 * then builds the tree of toolbars and menus whose starters refer to those headers by id. The
 * tests share one frame, so the fixture resets it around each of them. Headers can be looked up
 * only after the configuration's CreateCommands has run, which the fixture's helper does. The last
 * test drives the current window between its show and no-show spaces and follows the headers'
 * availability.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KROApplicationFrame.h"
#include "KROCmdAccess.h"
#include "KROCommand.h"
#include "KROCommandHeader.h"
#include "KROFrmLayout.h"
#include "VMKOptimizer.h"

namespace {

// Walks the direct children only, in sibling order, so comparing the result with a list checks
// order and completeness at once. A null node gives an empty list, which then fails the comparison
// instead of crashing.
std::vector<std::string> Children(const KROCmdAccess* node) {
  std::vector<std::string> names;
  for (const KROCmdAccess* c = node ? node->GetChild() : nullptr; c; c = c->GetNext()) names.push_back(c->GetName());
  return names;
}

class Registration : public ::testing::Test {
 protected:
  void SetUp() override { KROApplicationFrame::GetFrame()->Reset(); }
  void TearDown() override { KROApplicationFrame::GetFrame()->Reset(); }
  // The workbench configuration the frame's factory makes, its headers made.
  static KROHandle<KROIPRDWorkshopConfiguration> Configuration() {
    KROHandle<KROIVMKOptimizerConfigurationFactory> factory(KROApplicationFrame::GetFrame());
    KROHandle<KROIPRDWorkshopConfiguration> configuration(
        static_cast<KROIPRDWorkshopConfiguration*>(factory->Create(KROUnicodeString("KROIPRDWorkshopConfiguration"))),
        0);
    // A failed creation is handed back as a null handle: gtest's ASSERT macros need a function
    // returning void, so each caller asserts on the handle itself.
    if (!configuration.IsNull()) configuration->CreateCommands();
    return configuration;
  }
};

}  // namespace

TEST_F(Registration, TheFrameFindsTheConfigurationByItsExactName) {
  KROHandle<KROIVMKOptimizerConfigurationFactory> factory(KROApplicationFrame::GetFrame());
  ASSERT_FALSE(factory.IsNull());
  EXPECT_TRUE(factory->Support(KROUnicodeString("VMKOptimizer")));
  // Near misses: another case, a trailing space, the empty string and an unrelated name. They
  // would pass if the match ignored case or trimmed its input.
  for (const char* other : {"vmkoptimizer", "VMKOptimizer ", "", "CD03DMAP"})
    EXPECT_FALSE(factory->Support(KROUnicodeString(other))) << other;
  KROBaseUnknown* made = factory->Create(KROUnicodeString("KROIPRDWorkshopConfiguration"));
  ASSERT_NE(made, nullptr);
  KROHandle<KROIPRDWorkshopConfiguration> configuration(static_cast<KROIPRDWorkshopConfiguration*>(made), 0);
  EXPECT_EQ(configuration->GetAddinInterface().ConvertToUTF8(), "KROIVMKOptimizerAddin");
  EXPECT_EQ(factory->Create(KROUnicodeString("NoSuchInterface")), nullptr);
}

TEST_F(Registration, HeadersToolbarsAndMenu) {
  const KROHandle<KROIPRDWorkshopConfiguration> configuration = Configuration();
  ASSERT_FALSE(configuration.IsNull());
  KROApplicationFrame* frame = KROApplicationFrame::GetFrame();
  for (const char* id : {"QTOSweptVol", "Query3dmapN", "Silhouette", "Wrapping", "Thickness", "Offset", "FreeSpaceN",
                         "PartCompN", "TestPointsShell", "abcdcy"}) {
    KROCommandHeader* header = frame->FindHeader(id);
    ASSERT_NE(header, nullptr) << id;
    EXPECT_EQ(header->GetFW(), "OptimizerStudio");
    EXPECT_EQ(header->GetResourceFile(0), "KROOptimizerHeader");
    EXPECT_TRUE(header->IsAvailable());
  }
  EXPECT_EQ(frame->FindHeader("QTOSweptVol")->GetRepeatability(), 0);
  // The commands built so far are made through their headers; the test
  // library's are not there.
  for (const char* id :
       {"Query3dmapN", "FreeSpaceN", "Offset", "Thickness", "Silhouette", "Wrapping", "PartCompN", "QTOSweptVol"}) {
    KROCommand* command = frame->FindHeader(id)->CreateCommand();
    // EXPECT with a guarded Release, not ASSERT, so one command that cannot be made does not hide
    // the result for the ids after it.
    EXPECT_NE(command, nullptr) << id;
    if (command) command->Release();
  }
  // A header can be registered and available and still have no command behind it; creation then
  // answers null.
  EXPECT_EQ(frame->FindHeader("abcdcy")->CreateCommand(), nullptr);

  std::unique_ptr<KROCmdWorkbench> workbench(configuration->BuildWorkbench());
  ASSERT_NE(workbench, nullptr);
  EXPECT_EQ(std::string(workbench->GetName()), "VMKOptimizer");
  EXPECT_EQ(Children(workbench.get()), (std::vector<std::string>{"VMKViewingToolBar", "VMKOptimizerToolBar",
                                                                  "VMKCheckForOptimizerToolBar",
                                                                  "VMKOptimizerToolBarPLUSPLUS"}));
  const auto* plus = static_cast<const KROCmdContainer*>(workbench->Find("VMKOptimizerToolBarPLUSPLUS"));
  ASSERT_NE(plus, nullptr);
  EXPECT_EQ(plus->GetViewPosition(), 3);
  // Collects the command each starter launches, not the starter's own name. These strings have to
  // equal header ids, and all four expected here are among the ids looked up above.
  std::vector<std::string> started;
  for (const KROCmdAccess* s = plus->GetChild(); s; s = s->GetNext())
    started.push_back(static_cast<const KROCmdStarter*>(s)->GetCommand());
  EXPECT_EQ(started, (std::vector<std::string>{"Query3dmapN", "PartCompN", "FreeSpaceN", "TestPointsShell"}));
  EXPECT_EQ(static_cast<const KROCmdContainer*>(workbench->Find("VMKViewingToolBar"))->GetViewPosition(), 1);
  ASSERT_NE(workbench->GetMenu(), nullptr);
  EXPECT_EQ(Children(workbench->GetMenu()), (std::vector<std::string>{"INSERT", "ANALYZE"}));
  const KROCmdAccess* analyze = workbench->GetMenu()->Find("ANALYZE");
  EXPECT_EQ(std::string(analyze->GetCustomerName()), "QNVANALYZE");
  EXPECT_EQ(Children(analyze), (std::vector<std::string>{"MESSAGE", "VMKNavigatorSelection"}));
  // No starter starts the test header "abcdcy".
  EXPECT_EQ(workbench->Find("abcdcy"), nullptr);
}

TEST_F(Registration, HeadersAreUnavailableWhileTheViewerShowsTheNoShowSpace) {
  const KROHandle<KROIPRDWorkshopConfiguration> configuration = Configuration();
  ASSERT_FALSE(configuration.IsNull());
  KROApplicationFrame* frame = KROApplicationFrame::GetFrame();
  // Not kept in a variable because the frame finds it by id below. It is the control: its
  // availability has to stay 1 through every swap.
  new KROCommandHeader("Other");  // not an optimizer header
  KROFrmWindow* window = KROFrmLayout::GetCurrentLayout()->GetCurrentWindow();
  const char* const ids[] = {"QTOSweptVol", "Query3dmapN", "Offset", "FreeSpaceN", "PartCompN", "abcdcy"};
  auto available = [&](int expected) {
    for (const char* id : ids) EXPECT_EQ(frame->FindHeader(id)->IsAvailable(), expected) << id;
    EXPECT_EQ(frame->FindHeader("Other")->IsAvailable(), 1);
  };
  available(1);
  window->UserSwapSpace(false);
  available(0);
  // The same header makes a command in the show space, so it is the unavailability that stops
  // creation here.
  EXPECT_EQ(frame->FindHeader("Offset")->CreateCommand(), nullptr);
  // Activation follows the window's current space; if it simply enabled the headers, this step
  // would turn them back to 1.
  window->UserActivate();  // still the no-show space
  available(0);
  window->UserSwapSpace(true);
  available(1);
  // Activating a window in the show space makes them available again.
  window->SetShowSpace(1);
  // Only this header is switched off by hand, so the activation that follows has something to
  // restore.
  frame->FindHeader("Offset")->BecomeUnavailable();
  window->UserActivate();
  available(1);
  // An editor without a hide/show state leaves the headers as they are.
  frame->GetEditor()->SetViewerless();
  // The same call took the headers from 1 to 0 earlier; the viewerless editor is what makes the
  // difference.
  window->UserSwapSpace(false);
  available(1);
  window->UserSwapSpace(true);
}
