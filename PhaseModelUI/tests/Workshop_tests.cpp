/*
 * Drives the states workshop through the application frame: a command is started by its header, an
 * object is picked, and the resulting states, panels and tree are checked. The fixture sets up a
 * container and resets the frame before each test, then undoes both, so tests share no states.
 * Command tests go through RunOn, which joins the start and the pick. The others look directly at
 * the toolbar and menus, the factory, the tree window and the trace output.
 */
#include <gtest/gtest.h>

#include <string>

#include "KROApplicationFrame.h"
#include "KROCSPFrmWindow.h"
#include "KROCmdAccess.h"
#include "KROCommandHeader.h"
#include "KROFeatureSpecs.h"
#include "KROICSPMetaState.h"
#include "KROICSPStateFactory.h"
#include "KROIGraphNode.h"
#include "KROIWSSTATEWorkshopFactory.h"
#include "KROInit.h"
#include "KROPathElement.h"
#include "KROEntryPoint.h"
#include "KROStateCommand.h"

namespace {

// A states container with its types, and a fresh frame in the states workshop.
class StatesWorkshop : public ::testing::Test {
 protected:
  // The container is initialised before the factory taken from it creates states, and the frame is
  // reset before it enters the workshop. A failed assertion on the workshop keeps the test body
  // from running.
  void SetUp() override {
    frame = KROApplicationFrame::GetFrame();
    frame->Reset();
    container = KROIContainer_var(KROCreateSpecContainer("StatesContainer"), 0);
    KROInit_var(container.get())->Init(true);
    factory = KROICSPStateFactory_var(container.get());
    ASSERT_TRUE(frame->SetCurrentWorkshop("WSSTATE"));
  }
  // The frame is reset while the container and its states still exist.
  void TearDown() override {
    frame->Reset();
    KRORemoveSpecContainer(container);
  }
  // Makes a state straight from the factory, so a test's starting states do not depend on the
  // commands being tested.
  KROICSPState_var State(const char* type, const char* label) {
    KROICSPState_var s = factory->CreateState(type);
    s->SetLabel(label);
    return s;
  }
  // Starts a header's command and picks the object (a path from the root).
  bool RunOn(const char* header, KROBaseUnknown* picked) {
    // False here means that the command did not start; false from PostPick means that the pick was
    // refused and the command is still waiting.
    if (!frame->StartCommand(header)) return false;
    KROPathElement* path = new KROPathElement(picked);
    // The answer is stored so that this function's own reference to the path can be released
    // before returning.
    const bool took = frame->PostPick(path);
    path->Release();
    return took;
  }
  // A state without the meta state interface counts as having no children. The default type counts
  // all kinds together, a narrower one such as "OrState" just its own.
  int Children(const KROICSPState_var& s, const char* type = "State") {
    KROICSPMetaState_var m(s);
    return m.IsNull() ? 0 : m->GetNumberOfStateChildren(type);
  }
  KROApplicationFrame* frame = nullptr;
  KROIContainer_var container;
  KROICSPStateFactory_var factory;
};

// Checks the names that hold the workshop together: header ids, class names, creation functions
// and starter commands. Renaming one side alone makes it fail.
TEST_F(StatesWorkshop, HeadersToolbarAndMenu) {
  const struct {
    const char* id;
    const char* cls;
  } headers[] = {{"And", "KROCSPStateCmd"}, {"Or", "KROCSPStateCmd"}, {"Basic", "KROCSPStateCmd"},
                 {"Label", "KROCSPNewLabelCmd"}, {"Delete", "KROCSPDeleteCmd"}};
  for (auto& h : headers) {
    KROCommandHeader* header = frame->FindHeader(h.id);
    ASSERT_NE(header, nullptr) << h.id;
    EXPECT_STREQ(header->GetLibraryName(), "PhaseWorkshop");
    EXPECT_STREQ(header->GetClassName(), h.cls);
    EXPECT_EQ(header->GetState(), 1);
    EXPECT_EQ(header->GetFW(), "PhaseModelUI");
    EXPECT_EQ(header->GetResourceFile(0), "STATECommandHeader");
    // Level 1 shows that the lookup passes on to the base class.
    EXPECT_EQ(header->GetResourceFile(1), "KROCommandHeader");
  }
  // The commands are found in the library by their creation functions.
  for (const char* f : {"fctCreateKROCSPStateCmd", "fctCreateKROCSPNewLabelCmd", "fctCreateKROCSPDeleteCmd"})
    EXPECT_NE(KROGetEntryPoint("PhaseWorkshop", f), nullptr) << f;
  KROCmdWorkshop* ws = frame->GetCurrentWorkshop();
  ASSERT_NE(ws, nullptr);
  EXPECT_STREQ(ws->GetTitle(), "PlanBench");
  KROCmdContainer* palette = static_cast<KROCmdContainer*>(ws->GetChild());
  ASSERT_NE(palette, nullptr);
  EXPECT_STREQ(palette->GetName(), "STPalette");
  EXPECT_STREQ(palette->GetCustomerName(), "STPalette");
  EXPECT_TRUE(palette->IsView());
  EXPECT_EQ(palette->GetViewVisibility(), 1);
  EXPECT_EQ(palette->GetViewPosition(), 3);
  const struct {
    const char *name, *command, *title, *icon;
  } starters[] = {{"KROCmdStarter13", "And", "And", "And_St"},       {"KROCmdStarter14", "Or", "Or", "Or_St"},
                  {"KROCmdStarter15", "Basic", "Basic", "State"},    {"KROCmdStarter16", "Delete", "Delete", "Del_St"},
                  {"KROCmdStarter17", "Label", "Label", "Lbl_St"},
                  {"SelectHeader", "SelectHeader", "Finish Current Command", "i3qxpSEL"}};
  // Walks the siblings in step with the table, so order and count are both checked: after the
  // sixth starter the next one must be null.
  KROCmdAccess* a = palette->GetChild();
  for (auto& s : starters) {
    ASSERT_NE(a, nullptr) << s.name;
    EXPECT_STREQ(a->GetName(), s.name);
    EXPECT_STREQ(static_cast<KROCmdStarter*>(a)->GetCommand(), s.command);
    EXPECT_STREQ(a->GetTitle(), s.title);
    EXPECT_STREQ(a->GetIconName(), s.icon);
    a = a->GetNext();
  }
  EXPECT_EQ(a, nullptr);
  KROCmdContainer* bar = ws->GetMenu();
  ASSERT_NE(bar, nullptr);
  EXPECT_STREQ(bar->GetName(), "ProcessLibMenu");
  EXPECT_STREQ(bar->GetCustomerName(), "StatesMenu");
  const struct {
    const char *name, *title, *customer;
  } menus[] = {{"FILE", "File", "File"},       {"EDIT", "Edit ", "Edit"},    {"VIEW", "View", "View"},
               {"INSERT", "Insert", "Insert"}, {"TOOLS", "Tools", "Tools"}, {"WINDOW", "Window", "Window"}};
  a = bar->GetChild();
  for (auto& m : menus) {
    ASSERT_NE(a, nullptr) << m.name;
    EXPECT_STREQ(a->GetName(), m.name);
    EXPECT_STREQ(a->GetTitle(), m.title);
    EXPECT_STREQ(a->GetCustomerName(), m.customer);
    // INSERT is the one menu with entries; the other five must have no child.
    EXPECT_EQ(a->GetChild() != nullptr, std::string(m.name) == "INSERT");
    a = a->GetNext();
  }
  // Joins the entries into one string, so that names, commands, order and count are compared at
  // once.
  std::string insert;
  for (KROCmdAccess* s = ws->Find("INSERT")->GetChild(); s; s = s->GetNext())
    insert += std::string(s->GetName()) + "=" + static_cast<KROCmdStarter*>(s)->GetCommand() + ";";
  EXPECT_EQ(insert, "KROCmdStarter52=And;KROCmdStarter53=Or;KROCmdStarter54=Basic;");
  // An icon that was never set reads as an empty string, not as null.
  EXPECT_STREQ(ws->Find("KROCmdStarter52")->GetIconName(), "");
}

// Support compares the whole name and its case, so lower case, a trailing space, an empty name and
// a shortened one are all refused.
TEST_F(StatesWorkshop, FactorySupportsOnlyItsExactName) {
  KROIWSSTATEWorkshopFactory_var f(static_cast<KROBaseUnknown*>(frame));
  ASSERT_FALSE(f.IsNull());
  for (const char* n : {"wsstate", "WSSTATE ", "", "WSSTAT"}) EXPECT_FALSE(f->Support(n)) << n;
  EXPECT_TRUE(f->Support("WSSTATE"));
  // Create is given an interface name, and one that the workshop does not offer yields null.
  EXPECT_EQ(f->Create("KROICSPState"), nullptr);
  KROBaseUnknown* w = f->Create("KROIWorkshop");
  ASSERT_NE(w, nullptr);
  KROIWorkshop_var workshop(w);
  // The handle made just before holds its own reference, so the one from Create can go and the
  // workshop stays usable below.
  w->Release();
  EXPECT_EQ(workshop->GetAddinInterface(), "KROIWSSTATEAddin");
  EXPECT_EQ(workshop->GetWorkbenchInterface(), "");
  EXPECT_EQ(KROIWSSTATEWorkshopFactory::ClassId(), IID_KROIWSSTATEWorkshopFactory);
  EXPECT_EQ(KROIWSSTATEAddin::MetaObject()->GetBase(), KROIWorkbenchAddin::MetaObject());
  EXPECT_FALSE(frame->SetCurrentWorkshop("NoSuchWorkshop"));
}

// Runs each of the three creation commands twice under a single And state, which makes 3 x 2 = 6
// children in the end.
TEST_F(StatesWorkshop, CreationCommandsAddTheirKindUnderAComposite) {
  const struct {
    const char *header, *type, *label;
  } cases[] = {{"And", "AndState", "AND"}, {"Or", "OrState", "OR"}, {"Basic", "BasicState", "BASIC"}};
  KROICSPState_var top = State("AndState", "Top");
  int expected = 0;
  for (auto& c : cases) {
    for (int run = 0; run < 2; ++run) {  // every run adds one, whatever is there
      ASSERT_TRUE(RunOn(c.header, top)) << c.header;
      ++expected;
      EXPECT_EQ(frame->GetCurrentCommand(), nullptr);  // one transition, then the end
    }
    // Asking for the exact type separates the kinds: there are two of each, though all count as
    // "State". The list belongs to the caller, hence the delete.
    KROListValKROBaseUnknown_var* kids = KROICSPMetaState_var(top)->GetListOfStateChild(c.type);
    ASSERT_EQ(kids->Size(), 2) << c.header;
    EXPECT_EQ(KROICSPState_var((*kids)[1])->GetLabel(), c.label);
    delete kids;
  }
  EXPECT_EQ(Children(top), expected);
  // A Basic state picked as father: the command takes it, adds nothing, ends.
  KROICSPState_var basic = State("BasicState", "B");
  EXPECT_TRUE(RunOn("And", basic));
  EXPECT_EQ(frame->GetCurrentCommand(), nullptr);
  EXPECT_EQ(Children(top), expected);
  // A pick lacking the state interface does nothing: the command still waits.
  KROBaseUnknown* stranger = KROCreateSpecContainer("OtherContainer");
  EXPECT_FALSE(RunOn("And", stranger));
  EXPECT_NE(frame->GetCurrentCommand(), nullptr);
  // The And command still waiting takes this pick without a new start, and the children go from 6
  // to 7.
  KROPathElement* path = new KROPathElement(top);
  EXPECT_TRUE(frame->PostPick(path));
  path->Release();
  EXPECT_EQ(Children(top), expected + 1);
  stranger->Release();
}

// The cases run in turn on one state, each starting from the label left by the one before: Old
// becomes New, Cancel keeps New, and an empty text with OK clears it.
TEST_F(StatesWorkshop, RelabelPanelSetsTheTypedLabelOrNothing) {
  KROICSPState_var s = State("OrState", "Old");
  const struct {
    const char* typed;
    bool ok;
    const char* expected;
  } cases[] = {{"New", true, "New"}, {"Ignored", false, "New"}, {"", true, ""}};
  for (auto& c : cases) {
    // Read before the command starts, because the panel is named after the label of that moment:
    // Old in the first case, New in the other two.
    const std::string before = s->GetLabel().ConvertToUTF8();
    ASSERT_TRUE(RunOn("Label", s));
    KRODlgDialog* panel = static_cast<KRODlgDialog*>(frame->GetMainWindow()->FindChild(before.c_str()));
    ASSERT_NE(panel, nullptr) << c.typed;
    EXPECT_TRUE(panel->IsVisible());
    EXPECT_EQ(panel->GetStyle(), 0xE00);
    EXPECT_EQ(panel->GetResourceFilename(0), "KROCSPNewLabelDialog");
    KRODlgEditor* editor = static_cast<KRODlgEditor*>(panel->FindChild("LabelEdtr"));
    ASSERT_NE(editor, nullptr);
    EXPECT_STREQ(editor->GetText(), "");  // opens empty, not holding the label
    EXPECT_EQ(editor->GetVisibleTextWidth(), 20);
    EXPECT_TRUE(panel->IsAttached4Sides(panel->FindChild("StateLabel")));
    editor->UserSetText(c.typed);
    panel->Notify(c.ok ? panel->GetDiaOKNotification() : panel->GetDiaCANCELNotification());
    // The label is set during the notification itself, so it can be checked before the panel is
    // gone.
    EXPECT_EQ(s->GetLabel(), c.expected) << c.typed;
    // The panel has only asked for its destruction; this call carries it out, and the main window
    // must then have no child left.
    frame->ProcessDelayedDestructions();
    EXPECT_EQ(frame->GetMainWindow()->GetChildCount(), 0);
  }
}

// Covers both places a state can be listed: a child must leave its father's children, a top state
// the container's members.
TEST_F(StatesWorkshop, DeleteCommandRemovesThePickedState) {
  KROICSPState_var top = State("AndState", "Top");
  KROBaseUnknown_var child = KROICSPMetaState_var(top)->AddStateChild("BasicState", "Kid");
  ASSERT_TRUE(RunOn("Delete", child));
  EXPECT_EQ(Children(top), 0);
  EXPECT_EQ(frame->GetCurrentCommand(), nullptr);
  KROListValKROISpecObject_var* before = container->ListMembers();
  // Counted after the child is gone, so the top state alone accounts for the difference of one.
  const int n = before->Size();
  delete before;
  ASSERT_TRUE(RunOn("Delete", top));
  KROListValKROISpecObject_var* after = container->ListMembers();
  EXPECT_EQ(after->Size(), n - 1);
  delete after;
}

TEST_F(StatesWorkshop, TreeShowsLabelsChildrenAndPictures) {
  KROICSPState_var top = State("AndState", "A1");
  KROICSPMetaState_var meta(top);
  meta->AddStateChild("OrState", "O");
  meta->AddStateChild("BasicState", "B");
  // The plain type "State" is not among the registered node types, so UpdateElem never reaches its
  // node: the picture stays empty and the number 0.
  KROICSPState_var plain = State("State", "P");
  // The window keeps a pointer to this list, which must still exist when DuplicateWindow reads it
  // again.
  KROListValKROBaseUnknown_var roots;
  roots.Append(KROBaseUnknown_var(top.get()));
  roots.Append(KROBaseUnknown_var(plain.get()));
  KROCSPFrmWindow* window = new KROCSPFrmWindow("States", &roots, frame->GetEditor());
  KROCSPViewer* viewer = window->GetStatesViewer();
  EXPECT_STREQ(viewer->GetName(), "StatesViewer");
  EXPECT_EQ(viewer->GetNavigController()->GetDepth(), -1);
  EXPECT_EQ(viewer->GetNavigController()->GetAttachedSet(), frame->GetEditor()->GetHSO());
  KROGraphView* graph = viewer->GetGraph();
  ASSERT_EQ(graph->GetNbRoots(), 2);
  KRONavigInstance* root = graph->GetRoot(1);
  ASSERT_EQ(root->GetIdentificators().Size(), 1);
  // Index 1 is the first text; roots and children are counted from 1 as well.
  EXPECT_EQ(root->GetIdentificators()[1], " A1");
  const struct {
    KRONavigInstance* node;
    const char* text;
    const char* picture;
    int number;
  } nodes[] = {{root, " A1", "And_St", 60},
               {root->GetChild(1), " O", "Or_St", 60},
               {root->GetChild(2), " B", "State", 60},
               {graph->GetRoot(2), " P", "", 0}};
  // Each node is checked for its own text, picture and number, which takes in both extensions: the
  // one on the state and the one on its node.
  for (auto& n : nodes) {
    ASSERT_NE(n.node, nullptr) << n.text;
    EXPECT_EQ(n.node->GetIdentificators()[1], n.text);
    KROIGraphNode_var g(n.node->GetNodeImpl());
    EXPECT_EQ(g->GetPictureName(), n.picture) << n.text;
    EXPECT_EQ(g->GetNumber(), n.number) << n.text;
  }
  EXPECT_EQ(root->GetNumberOfChildren(), 2);
  // The second child is the Basic state B, which must be a leaf.
  EXPECT_EQ(root->GetChild(2)->GetNumberOfChildren(), 0);
  KROFrmWindow* copy = window->DuplicateWindow();
  EXPECT_STREQ(copy->GetName(), "KROFrmWindowTag");
  EXPECT_STREQ(copy->GetBaseName(), "States");
  // In-place requests are all accepted.
  KROInPlaceSite_var site(top.get());
  // The picked object is an AndState while the extension is registered for "State", so this also
  // checks that the lookup reaches base types.
  ASSERT_FALSE(site.IsNull());
  // Each call returns 1, so a single refusal would bring the sum below 5.
  EXPECT_EQ(site->CanInPlaceActivate() + site->OnInPlaceActivate() + site->OnUIActivate() +
                site->OnInPlaceDeactivate() + site->OnUIDeactivate(),
            5);
  // Activating a state leads to the states workshop and makes it UI-active.
  frame->Reset();
  KROIUIActivate_var activate(top.get());
  KROPathElement* path = new KROPathElement(top);
  // This call, not SetCurrentWorkshop, has to lead the frame to WSSTATE here.
  activate->UIActivate(path);
  EXPECT_STREQ(frame->GetCurrentWorkshopName(), "WSSTATE");
  EXPECT_TRUE(frame->GetEditor()->GetUIActiveObject()->IsEqual(*path));
  path->Release();
}

}  // namespace

namespace {

// Deletes two states in the same way, first with the channel off and then on. The first run must
// write nothing at all to stderr.
TEST_F(StatesWorkshop, TraceChannelsWriteOnlyWhenSwitchedOn) {
  KROICSPState_var a = State("BasicState", "A");
  KROICSPState_var b = State("BasicState", "B");
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(RunOn("Delete", a));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  // The variable has the name of the channel that OpenTrace uses. It is set before the command is
  // started because the command opens its trace in its constructor.
  setenv("PhaseWorkshop", "1", 1);
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(RunOn("Delete", b));
  // Pending destructions run while stderr is still captured, so lines they write end up in the
  // same text.
  frame->ProcessDelayedDestructions();
  const std::string out = ::testing::internal::GetCapturedStderr();
  // Cleared before the checks, so that the setting does not carry over into later tests.
  unsetenv("PhaseWorkshop");
  // The DeleteState line with FIN comes from the trace scope closing as the method returns, the
  // one without it from the scope opening.
  for (const char* line : {"KROCSPDeleteCmd::BuildGraph\n", "KROCSPDeleteCmd::DeleteState\n", "Destruction d'un state\n",
                           "Adhesion du state a LifeCycleObject OK\n", "KROCSPDeleteCmd::DeleteState FIN\n"})
    EXPECT_NE(out.find(line), std::string::npos) << line;
  EXPECT_NE(out.find("Commande de destruction d'un state"), std::string::npos);
}

}  // namespace
