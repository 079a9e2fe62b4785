/*
 * Exercises the dialog widgets and the 3D viewer without a user: the tests build them under a
 * Listener panel and call the UserXxx methods in place of real input. Listener appends the
 * sender's name to `heard` at each notification, so one comparison checks who notified, how often
 * and in what order. A test must call Listen before the change it wants recorded. Widgets are made
 * with new and not released one by one; each test ends by releasing its panel.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "KROApplicationFrame.h"
#include "KRO3DBagRep.h"
#include "KRO3DViewer.h"
#include "KRODlgWidgets.h"

namespace {

// Counts the notifications of the name that reach it from its widgets.
class Listener : public KRODialog {
 public:
  Listener() : KRODialog(nullptr, "Listener") {}
  void Listen(KROCommand* sender, KRONotification* notification) {
    // The cast turns a pointer to a Listener method into the base method type, which is valid only
    // because the object registered, this, is a Listener.
    AddAnalyseNotificationCB(sender, notification, static_cast<KROCommandMethod>(&Listener::Heard), nullptr);
  }
  void Heard(KROCommand* sender, KRONotification*, KROCommandClientData) {
    heard.push_back(sender->GetName());
  }
  std::vector<std::string> heard;
};

}  // namespace

TEST(Widgets, RadioButtonsOfOneParentExcludeEachOtherAndNotifyTheirChanges) {
  Listener* panel = new Listener;
  KRODlgFrame* frame = new KRODlgFrame(panel, "Frame");
  auto* a = new KRODlgRadioButton(frame, "A");
  auto* b = new KRODlgRadioButton(frame, "B");
  auto* other = new KRODlgRadioButton(panel, "Other");  // another group
  // Set before Listen, so this change leaves no entry in `heard`.
  other->SetState(KROStateSet);
  for (KRODlgRadioButton* r : {a, b, other}) panel->Listen(r, r->GetRadBModifyNotification());
  a->UserSelect();
  b->UserSelect();
  b->UserSelect();  // already selected: nothing changes
  // The first selection gives "A"; the second gives "B" for the button set, then "A" for the one
  // cleared.
  EXPECT_EQ(panel->heard, (std::vector<std::string>{"A", "B", "A"}));
  EXPECT_EQ(a->GetState(), KROStateClear);
  EXPECT_EQ(b->GetState(), KROStateSet);
  EXPECT_EQ(other->GetState(), KROStateSet);
  panel->Release();
}

TEST(Widgets, ListsKeepLinesColumnsAndSelection) {
  Listener* panel = new Listener;
  auto* list = new KRODlgMultiList(panel, "List");
  panel->Listen(list, list->GetListSelectNotification());
  list->SetColumnItem(0, 1, "second");
  list->SetColumnItem(1, -1, "third, column 1");
  EXPECT_EQ(list->GetLineCount(), 3);
  EXPECT_EQ(list->GetColumnItem(0, 0), "");
  EXPECT_EQ(list->GetColumnItem(0, 1), "second");
  EXPECT_EQ(list->GetColumnItem(1, 2), "third, column 1");
  EXPECT_EQ(list->GetColumnItem(0, 7), "");
  list->SetColumnTitle(0, "Names");
  EXPECT_EQ(list->GetColumnTitle(0), "Names");
  list->SetSelect({2, 9, -1});
  EXPECT_EQ(list->GetSelect(), std::vector<int>{2});
  list->UserSelectLine(0);
  EXPECT_EQ(list->GetSelect(), std::vector<int>{0});
  // One entry for two selection changes: SetSelect is silent, the user's selection notifies.
  EXPECT_EQ(panel->heard, std::vector<std::string>{"List"});
  list->ClearLine();
  EXPECT_EQ(list->GetLineCount(), 0);
  EXPECT_TRUE(list->GetSelect().empty());
  panel->Release();
}

TEST(Widgets, TheLengthEditorShowsAndReadsBackNumbers) {
  Listener* panel = new Listener;
  auto* editor = new KROCkeUnitFrame(panel, "Editor", 0.1);
  EXPECT_EQ(editor->GetValue(), 0.1);  // shown with enough digits to read back exactly
  editor->Set(1.0 / 3.0);
  EXPECT_NEAR(editor->GetValue(), 1.0 / 3.0, 1e-9);
  const struct {
    const char* typed;
    // NaN marks text that must not read as a number; "3in" is refused whole, not read as 3.
    double value;
  } cases[] = {{"2", 2.0}, {"2.5mm", 2.5}, {"-1 mm", -1.0}, {"abc", std::nan("")}, {"3in", std::nan("")}, {"", std::nan("")}};
  for (const auto& c : cases) {
    editor->UserSetText(c.typed);
    // NaN compares unequal even to itself, so EXPECT_EQ could not check these cases.
    if (std::isnan(c.value))
      EXPECT_TRUE(std::isnan(editor->GetValue())) << c.typed;
    else
      EXPECT_EQ(editor->GetValue(), c.value) << c.typed;  // the sign is the caller's to judge
  }
  panel->Release();
}

TEST(Widgets, ComboKeepsItsLinesAndNotifiesTheUsersChoice) {
  Listener* panel = new Listener;
  auto* combo = new KRODlgCombo(panel, "Combo");
  panel->Listen(combo, combo->GetComboSelectNotification());
  for (const char* line : {"one", "two"}) combo->SetLine(line);
  EXPECT_EQ(combo->GetLineCount(), 2);
  EXPECT_EQ(combo->GetLine(1), "two");
  EXPECT_EQ(combo->GetLine(2), "");
  EXPECT_EQ(combo->GetSelect(), -1);
  combo->SetSelect(1);
  EXPECT_EQ(combo->GetSelect(), 1);
  combo->SetSelect(5);  // out of range: none
  EXPECT_EQ(combo->GetSelect(), -1);
  combo->UserSelect(0);
  EXPECT_EQ(combo->GetSelect(), 0);
  // The two SetSelect calls above added nothing; only UserSelect notifies.
  EXPECT_EQ(panel->heard, std::vector<std::string>{"Combo"});
  combo->ClearLine();
  EXPECT_EQ(combo->GetLineCount(), 0);
  EXPECT_EQ(combo->GetSelect(), -1);
  panel->Release();
}

TEST(Widgets, AViewerShowsEachRepresentationOnceAndItsViewpointNotifiesChanges) {
  Listener* panel = new Listener;
  auto* viewer = new KRONavigation3DViewer(panel, "Viewer", 0, 400, 300);
  KRO3DViewpoint* viewpoint = viewer->GetMain3DViewpoint();
  panel->Listen(viewpoint, KRO3DViewpoint::GetModifiedNotification());
  // Both live on the stack and the viewer still lists b at the end, so the panel is released
  // before they go out of scope.
  KRO3DBagRep a, b;
  viewer->AddRep(&a);
  viewer->AddRep(&a);
  viewer->AddRep(nullptr);
  viewer->AddRep(&b);
  EXPECT_EQ(viewer->GetReps(), (std::vector<const KRO3DBagRep*>{&a, &b}));
  viewer->RemoveRep(&a);
  EXPECT_EQ(viewer->GetReps(), (std::vector<const KRO3DBagRep*>{&b}));
  const double eye[3] = {1, 2, 3}, target[3] = {0, 0, 0}, up[3] = {0, 0, 1};
  viewpoint->SetView(eye, target, up);
  KRO3DViewpoint* other = new KRO3DViewpoint;
  other->Assign(*viewpoint);
  double e[3], t[3], u[3];
  other->GetView(e, t, u);
  EXPECT_EQ(std::vector<double>(e, e + 3), std::vector<double>(eye, eye + 3));
  EXPECT_EQ(std::vector<double>(u, u + 3), std::vector<double>(up, up + 3));
  EXPECT_EQ(panel->heard, std::vector<std::string>{"KRO3DViewpoint"});  // the other one has no listener
  // Made without a parent, so it needs its own release.
  other->Release();
  panel->Release();
}
