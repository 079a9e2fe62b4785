/*
 * Drives state commands, dialog callbacks, the selection, the hide/show state and the access tree
 * through the one application frame. Each test command registers a creator under its class name; a
 * header names that class, and StartCommand goes from header to creator to a running command.
 * Tests then send notifications or picks and read the current state, the current command and
 * static counters. The frame is shared by the tests, so the fixture resets it before and after
 * each one.
 */
#include <gtest/gtest.h>

#include <string>

#include "KROApplicationFrame.h"
#include "KROCmdAccess.h"
#include "KROCommandDictionary.h"
#include "KROCommandHeader.h"
#include "KRODialog.h"
#include "KROFrmLayout.h"
#include "KROPathElement.h"
#include "KROStateCommand.h"

namespace {

class Thing : public KROBaseUnknown {
 public:
  Thing() = default;
};

// A command of two states: a panel's Apply values the first agent, a
// predicate on the command decides, OK ends it.
class TwoStepCommand : public KROStateCommand {
 public:
  TwoStepCommand() : KROStateCommand("TwoStepCommand") {}
  // Builds the graph First -> Second -> end. An agent reacts only while its state is current,
  // which is why an early OK moves nothing.
  void BuildGraph() override {
    ++built;
    panel = new KRODlgDialog(KROApplicationFrame::GetFrame()->GetMainWindow(), "TwoStepPanel", 0);
    apply = new KRODialogAgent("Apply");
    apply->AcceptOnNotify(panel, panel->GetDiaAPPLYNotification());
    ok = new KRODialogAgent("OK");
    ok->AcceptOnNotify(panel, panel->GetDiaOKNotification());
    KRODialogState* first = GetInitialState("First");
    first->AddDialogAgent(apply);
    KRODialogState* second = AddDialogState("Second");
    second->AddDialogAgent(ok);
    // Order matters: transitions are tried as added, so a false Allowed sends Apply back to First
    // before the transition to Second is considered.
    AddTransition(first, first, NotCondition(static_cast<KROStateCommandMethod>(&TwoStepCommand::Allowed)),
                  Action(static_cast<KROStateCommandMethod>(&TwoStepCommand::Refuse)));
    AddTransition(first, second, IsOutputSetCondition(apply),
                  Action(static_cast<KROStateCommandMethod>(&TwoStepCommand::Applied)));
    // A null target state ends the command.
    AddTransition(second, nullptr, IsOutputSetCondition(ok), nullptr);
    // Without repeating, the command is over after OK; PickCommand leaves this call out and starts
    // again after each pick.
    SetRepeatMode(0);
  }
  KROBoolean Allowed(void*) { return allowed; }
  KROBoolean Refuse(void*) {
    ++refused;
    return 1;
  }
  KROBoolean Applied(void*) {
    ++applied;
    return 1;
  }
  // Static, so a test can set the predicate before the command exists and read the counts after it
  // has gone.
  static int built, applied, refused;
  static KROBoolean allowed;
  KRODlgDialog* panel = nullptr;
  KRODialogAgent *apply = nullptr, *ok = nullptr;

 protected:
  // The agents stay null until BuildGraph has run, so a command destroyed before that has nothing
  // to release.
  ~TwoStepCommand() override {
    if (apply) apply->Release();
    if (ok) ok->Release();
  }
};
int TwoStepCommand::built = 0, TwoStepCommand::applied = 0, TwoStepCommand::refused = 0;
KROBoolean TwoStepCommand::allowed = 1;

// The cast to KROCommand comes before the conversion to void*, because a void* can only be cast
// back properly to the type it was made from.
void* MakeTwoStep(void*) { return static_cast<KROCommand*>(new TwoStepCommand); }
// A global, so the creator is registered during static initialisation, before a test starts the
// command.
KROFillCommandDictionary kro_two_step("TwoStepCommand", &MakeTwoStep);

class Frame : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = KROApplicationFrame::GetFrame();
    frame->Reset();
    TwoStepCommand::built = TwoStepCommand::applied = TwoStepCommand::refused = 0;
    TwoStepCommand::allowed = 1;
    // The library does not exist, yet the command starts: the creator registered under the class
    // name is enough. The header is found by name later, so creating it also registers it.
    new KROCommandHeader("TwoStep", "NoSuchLibrary", "TwoStepCommand");
  }
  void TearDown() override { frame->Reset(); }
  KROApplicationFrame* frame = nullptr;
};

TEST_F(Frame, TransitionsFollowNotificationsAndConditions) {
  TwoStepCommand* c = static_cast<TwoStepCommand*>(frame->StartCommand("TwoStep"));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(TwoStepCommand::built, 1);
  EXPECT_STREQ(c->GetCurrentState()->GetName(), "First");
  // OK is not awaited yet: nothing moves.
  c->panel->Notify(c->panel->GetDiaOKNotification());
  EXPECT_STREQ(c->GetCurrentState()->GetName(), "First");
  // A failing predicate takes the first transition (back to First).
  TwoStepCommand::allowed = 0;
  // Both transitions out of First could apply here; the refusal was added first, so refused
  // becomes 1 and applied stays 0.
  c->panel->Notify(c->panel->GetDiaAPPLYNotification());
  EXPECT_EQ(TwoStepCommand::refused, 1);
  EXPECT_EQ(TwoStepCommand::applied, 0);
  TwoStepCommand::allowed = 1;
  c->panel->Notify(c->panel->GetDiaAPPLYNotification());
  EXPECT_EQ(TwoStepCommand::applied, 1);
  EXPECT_STREQ(c->GetCurrentState()->GetName(), "Second");
  c->panel->Notify(c->panel->GetDiaOKNotification());
  // Second's transition has no target state, so OK leaves the frame without a current command.
  EXPECT_EQ(frame->GetCurrentCommand(), nullptr);
  frame->ProcessDelayedDestructions();
}

TEST_F(Frame, NoMainWindowNoGraphAndUnknownHeadersMakeNothing) {
  frame->SetMainWindowAvailable(false);
  EXPECT_EQ(frame->StartCommand("TwoStep"), nullptr);
  EXPECT_EQ(TwoStepCommand::built, 0);
  frame->SetMainWindowAvailable(true);
  EXPECT_EQ(frame->StartCommand("NoSuchHeader"), nullptr);
  // This header is found, but its class has neither a registered creator nor a library to come
  // from.
  new KROCommandHeader("Ghost", "NoSuchLibrary", "NoSuchClass");
  EXPECT_EQ(frame->StartCommand("Ghost"), nullptr);
  KROCommandHeader* h = frame->FindHeader("TwoStep");
  h->BecomeUnavailable();
  EXPECT_EQ(frame->StartCommand("TwoStep"), nullptr);
  h->BecomeAvailable();
  KROCommandHeader* clone = h->Clone();
  // The clone takes over the name: a lookup no longer returns h, and the start below goes through
  // the clone.
  EXPECT_EQ(frame->FindHeader("TwoStep"), clone);
  EXPECT_STREQ(clone->GetClassName(), "TwoStepCommand");
  EXPECT_NE(frame->StartCommand("TwoStep"), nullptr);
  // Starting another command cancels the running one.
  EXPECT_NE(frame->StartCommand("SelectHeader"), nullptr);
  EXPECT_STREQ(frame->GetCurrentCommand()->GetName(), "SelectHeader");
}

TEST_F(Frame, CallbacksRunOnTheFirstCommandUpTheChain) {
  struct Listener : KRODlgDialog {
    Listener() : KRODlgDialog(KROApplicationFrame::GetFrame()->GetMainWindow(), "Listener") {}
    void Heard(KROCommand* sender, KRONotification*, KROCommandClientData data) {
      // Writes the sender's name, a plus when client data came along, and a semicolon; a call from
      // Inner with data gives "Inner+;".
      heard += std::string(sender->GetName()) + (data ? "+" : "") + ";";
    }
    std::string heard;
  };
  Listener* top = new Listener;
  KRODlgDialog* inner = new KRODlgDialog(top, "Inner");
  // The callback is placed on top but listens to inner. The last argument comes back as client
  // data, and the id is what removes the callback later.
  int id = top->AddAnalyseNotificationCB(inner, inner->GetDiaOKNotification(),
                                         static_cast<KROCommandMethod>(&Listener::Heard), top);
  inner->Notify(inner->GetDiaOKNotification());
  inner->Notify(inner->GetDiaCANCELNotification());  // nobody listens
  top->Notify(top->GetDiaOKNotification());          // another sender
  EXPECT_EQ(top->heard, "Inner+;");
  top->RemoveAnalyseNotificationCB(id);
  inner->Notify(inner->GetDiaOKNotification());
  EXPECT_EQ(top->heard, "Inner+;");
  // Delayed destruction takes the panel out of the tree with its children.
  EXPECT_EQ(frame->GetMainWindow()->FindChild("Inner"), inner);
  top->RequestDelayedDestruction();
  // The request alone removes nothing: the count is still 1 here and falls to 0 once the delayed
  // destructions are processed.
  EXPECT_EQ(frame->GetMainWindow()->GetChildCount(), 1);
  frame->ProcessDelayedDestructions();
  EXPECT_EQ(frame->GetMainWindow()->GetChildCount(), 0);
}

// A command whose agent is a client of the current selection.
class PickCommand : public KROStateCommand {
 public:
  PickCommand() : KROStateCommand("PickCommand") {}
  void BuildGraph() override {
    agent = new KROPathElementAgent("Pick");
    // Thing derives from KROBaseUnknown, so both picked things fit this type.
    agent->SetElementType("KROBaseUnknown");
    // Makes the agent take what is already selected when the command starts, without waiting for a
    // pick.
    AddCSOClient(agent);
    KRODialogState* s = GetInitialState("Wait");
    s->AddDialogAgent(agent);
    AddTransition(s, nullptr, IsOutputSetCondition(agent), Action(static_cast<KROStateCommandMethod>(&PickCommand::Got)));
  }
  KROBoolean Got(void*) {
    ++got;
    // The leaf is kept without a reference and serves for address comparison; the test holds both
    // things until its end.
    last = agent->GetElementValue() ? agent->GetElementValue()->GetLeaf() : nullptr;
    return 1;
  }
  static int got;
  static KROBaseUnknown* last;
  KROPathElementAgent* agent = nullptr;

 protected:
  ~PickCommand() override {
    if (agent) agent->Release();
  }
};
int PickCommand::got = 0;
KROBaseUnknown* PickCommand::last = nullptr;
void* MakePick(void*) { return static_cast<KROCommand*>(new PickCommand); }
KROFillCommandDictionary kro_pick("PickCommand", &MakePick);

TEST_F(Frame, SelectionClientsAndRepeatedPicks) {
  new KROCommandHeader("Pick", nullptr, "PickCommand");
  Thing* a = new Thing;
  Thing* b = new Thing;
  KROPathElement* pa = new KROPathElement(a);
  // The selection must be filled before the start, since the agent reads it as the command begins.
  frame->GetEditor()->GetCSO()->AddElement(pa);
  PickCommand::got = 0;
  KROCommand* c = frame->StartCommand("Pick");  // takes the selection at once; repeats
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(PickCommand::got, 1);
  EXPECT_EQ(PickCommand::last, a);
  KROPathElement* pb = new KROPathElement(b);
  // The command has restarted after the first element, so this pick runs Got a second time, now
  // with b as the leaf.
  EXPECT_TRUE(frame->PostPick(pb));
  EXPECT_EQ(PickCommand::got, 2);
  EXPECT_EQ(PickCommand::last, b);
  EXPECT_EQ(frame->GetCurrentCommand(), c);
  // A repeating command does not end by itself, so it is cancelled; the next pick then finds no
  // taker and PostPick returns false.
  frame->CancelCurrentCommand();
  EXPECT_EQ(frame->GetCurrentCommand(), nullptr);
  EXPECT_FALSE(frame->PostPick(pb));
  // Emptied before the releases, so the shared selection no longer lists a path the test is giving
  // up.
  frame->GetEditor()->GetCSO()->Empty();
  pa->Release();
  pb->Release();
  a->Release();
  b->Release();
}

namespace {

// A command whose Start action values the agent Go of the state it enters
// and whose Waiting state leaves at once while a predicate holds; Go ends
// the command, asking for an undo when `undo` is set.
class ChainCommand : public KROStateCommand {
 public:
  ChainCommand() : KROStateCommand("ChainCommand") {}
  void BuildGraph() override {
    typedef KROStateCommandMethod M;
    panel = new KRODlgDialog(KROApplicationFrame::GetFrame()->GetMainWindow(), "ChainPanel", 0);
    start = new KRODialogAgent("Start");
    start->AcceptOnNotify(panel, panel->GetDiaAPPLYNotification());
    // No notification is tied to Go; it gets its value from ValueGo alone.
    go = new KRODialogAgent("Go");
    KRODialogState* first = GetInitialState("First");
    first->AddDialogAgent(start);
    KRODialogState* waiting = AddDialogState("Waiting");
    KRODialogState* last = AddDialogState("Last");
    last->AddDialogAgent(go);
    AddTransition(first, waiting, IsOutputSetCondition(start), Action(static_cast<M>(&ChainCommand::ValueGo)));
    // This condition looks at no agent, so it can hold as soon as Waiting is entered, without a
    // further event.
    AddTransition(waiting, last, Condition(static_cast<M>(&ChainCommand::Ready)), nullptr);
    AddTransition(last, nullptr, IsOutputSetCondition(go), Action(static_cast<M>(&ChainCommand::Finish)));
    SetRepeatMode(0);
  }
  KROBoolean ValueGo(void*) {
    // Accepted during the transition into Waiting, one state before Go is awaited. The value has
    // to last until Last is reached, or the command would stop there.
    go->Accept();
    return 1;
  }
  KROBoolean Ready(void*) { return ready; }
  KROBoolean Finish(void*) {
    // Only asks for the undo; UndoChanges runs when the command ends and raises undone to 1.
    if (undo) ExecuteUndoAtEnd();
    return 1;
  }
  void UndoChanges() override { ++undone; }
  static int undone;
  static KROBoolean ready, undo;
  KRODlgDialog* panel = nullptr;
  KRODialogAgent *start = nullptr, *go = nullptr;

 protected:
  ~ChainCommand() override {
    start->Release();
    go->Release();
  }
};
int ChainCommand::undone = 0;
KROBoolean ChainCommand::ready = 1, ChainCommand::undo = 0;

void* MakeChain(void*) { return static_cast<KROCommand*>(new ChainCommand); }
KROFillCommandDictionary kro_chain("ChainCommand", &MakeChain);

}  // namespace

TEST_F(Frame, ActionsValueAgentsAndConditionsHoldOnEnteringAState) {
  new KROCommandHeader("Chain", nullptr, "ChainCommand");
  // With ready 1 the single Apply runs First, Waiting, Last and the end, and undo 1 adds one
  // UndoChanges. With ready 0 it stops in Waiting and undone stays 0.
  const struct {
    KROBoolean ready, undo;
    const char* stopsAt;  // null: the command ends
    int undone;
  } cases[] = {{1, 0, nullptr, 0}, {1, 1, nullptr, 1}, {0, 0, "Waiting", 0}};
  for (const auto& k : cases) {
    // Set before the start because the command reads these statics while it moves through its
    // states.
    ChainCommand::ready = k.ready;
    ChainCommand::undo = k.undo;
    ChainCommand::undone = 0;
    auto* c = static_cast<ChainCommand*>(frame->StartCommand("Chain"));
    ASSERT_NE(c, nullptr);
    // One event: Start, then Waiting left at once when Ready holds, then Go
    // valued by the first action.
    c->panel->Notify(c->panel->GetDiaAPPLYNotification());
    if (k.stopsAt) {
      ASSERT_EQ(frame->GetCurrentCommand(), c);
      EXPECT_STREQ(c->GetCurrentState()->GetName(), k.stopsAt);
      frame->CancelCurrentCommand();
    } else {
      EXPECT_EQ(frame->GetCurrentCommand(), nullptr);
    }
    // Checked after the cancel as well, so the third case also shows that cancelling does not call
    // UndoChanges.
    EXPECT_EQ(ChainCommand::undone, k.undone);
    frame->ProcessDelayedDestructions();
  }
}

TEST_F(Frame, TheEditorsHideShowStateIsItsViewersSpace) {
  KROFrmWindow* window = KROFrmLayout::GetCurrentLayout()->GetCurrentWindow();
  std::string events;
  // The callbacks hold a reference to the local string, so they must be removed before the test
  // ends.
  const int a = window->AddCallback(KROFrmWindow::VIEWER_NO_SHOW, [&] { events += "hide "; });
  const int b = window->AddCallback(KROFrmWindow::VIEWER_SHOW, [&] { events += "show "; });
  KROIHideShow_var hideShow(KROFrmEditor::GetCurrentEditor()->GetComponent());
  ASSERT_FALSE(hideShow.IsNull());
  void* byName = nullptr;
  // The interface is also reachable by its name. The pointer returned carries a reference, which
  // the next line gives back.
  ASSERT_EQ(KROFrmEditor::GetCurrentEditor()->GetComponent()->QueryInterface("KROIHideShow", &byName), S_OK);
  static_cast<KROBaseUnknown*>(byName)->Release();
  EXPECT_EQ(hideShow->IsInShowSpace(), 1);
  // The argument names the space wanted and is no toggle: false gives the hidden space, true the
  // shown one.
  window->UserSwapSpace(false);  // the user's switch is seen
  EXPECT_EQ(hideShow->IsInShowSpace(), 0);
  hideShow->SwapSpace(1);  // and the interface's switch is the user's
  EXPECT_EQ(window->IsInShowSpace(), 1);
  hideShow->SwapSpace(0);
  EXPECT_EQ(window->IsInShowSpace(), 0);
  // Three switches, by the window and then twice by the interface, and each fired one callback.
  EXPECT_EQ(events, "hide show hide ");
  window->RemoveCallback(a);
  window->RemoveCallback(b);
  // An editor without a viewer answers nothing; the frame's reset gives one back.
  KROFrmEditor::GetCurrentEditor()->SetViewerless();
  EXPECT_TRUE(KROIHideShow_var(KROFrmEditor::GetCurrentEditor()->GetComponent()).IsNull());
  frame->Reset();
  EXPECT_FALSE(KROIHideShow_var(KROFrmEditor::GetCurrentEditor()->GetComponent()).IsNull());
  // The window was left in the hidden space above, so the reset also brings back the show space,
  // on the same window object.
  EXPECT_EQ(window->IsInShowSpace(), 1);
}

TEST(AccessTree, ChainsOwnTheirNodesAndFindByName) {
  // A local, so leaving the test deletes Bar and then the 5000 starters through the sibling loop
  // in the destructor.
  KROCmdWorkshop ws("W", 1);
  KROCmdContainer* bar = new KROCmdContainer("Bar", 1);
  KROCmdStarter* first = new KROCmdStarter("S1", 1);
  KROCmdAccess* last = first;
  for (int i = 2; i <= 5000; ++i) {  // long sibling chains go away without deep recursion
    KROCmdStarter* s = new KROCmdStarter(("S" + std::to_string(i)).c_str(), 1);
    // Appending at the kept tail avoids walking the chain again for each new starter.
    last->SetNext(s);
    last = s;
  }
  bar->SetChild(first);
  ws.SetChild(bar);
  KROCmdContainer* menu = new KROCmdContainer("Menu", 1);
  menu->SetChild(new KROCmdStarter("M1", 1));
  // The menu is not among the children, so M1 is found only by the workshop part of Find.
  ws.SetMenu(menu);
  // The deepest case of the sibling walk: Find goes down into Bar and passes 4999 starters before
  // it returns the last one.
  EXPECT_EQ(ws.Find("S5000"), last);
  EXPECT_NE(ws.Find("M1"), nullptr);
  EXPECT_EQ(ws.Find("Nope"), nullptr);
}

}  // namespace
