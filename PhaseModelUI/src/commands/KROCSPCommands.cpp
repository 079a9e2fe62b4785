/*
 * Implements three commands that wait for a picked state and then add a child to it, open a panel
 * to relabel it, or remove it. Each BuildGraph hands its action to a shared helper and keeps the
 * agent it gets back; the action later reads the picked object from that agent, and the destructor
 * releases it. Relabelling goes on in a dialog that stays open after the action has returned. The
 * functions and dictionary entries at the end let the commands be created by class name.
 */
#include "KROCSPCommands.h"

#include <new>

#include "KROApplicationFrame.h"
#include "KROCommandDictionary.h"
#include "KROICSPMetaState.h"
#include "KROInit.h"
#include "KROPathElement.h"
#include "PhaseUITrace.h"
#include "PhaseWorkshopExport.h"

namespace {

// The graph shared by the three commands: one state waiting for a picked
// state, one transition to the end running the action, no repetition.
KROPathElementAgent* BuildSingleGraph(KROStateCommand* cmd, const char* agentName, const char* prompt,
                                      KROStateCommandMethod action, bool creation) {
  // The reference obtained here passes to the caller, which gives it up through ReleaseAgent.
  KROPathElementAgent* agent = new KROPathElementAgent(agentName, nullptr, 0);
  // Limits the pick to objects with the state interface; another object is refused and the command
  // goes on waiting.
  agent->SetElementType(KROICSPState::MetaObject()->ClassName());
  agent->SetPrompt(prompt);
  cmd->AddCSOClient(agent);
  if (creation) agent->SetBehavior(static_cast<KROInteractionBehavior>(0x800800));
  KRODialogState* initial = cmd->GetInitialState(prompt);
  initial->AddDialogAgent(agent);
  // The condition depends on the agent's output, so the action runs only once there is a pick for
  // it to read.
  cmd->AddTransition(initial, nullptr, cmd->IsOutputSetCondition(agent), cmd->Action(action, nullptr, nullptr, nullptr));
  cmd->SetRepeatMode(0);
  return agent;
}

// Takes the pointer by reference to leave it null, so a second call does nothing. A null agent is
// accepted, as when BuildGraph never ran.
void ReleaseAgent(KROPathElementAgent*& agent) {
  if (agent) agent->Release();
  agent = nullptr;
}

}  // namespace

// ------------------------------------------------------------------ creation

KROCSPStateCmd::KROCSPStateCmd(CommandType* type)
    : KROStateCommand("KROCSPStateCmd", 0), _trace(phase_ui::OpenTrace("Commande de creation d un state")),
      _agent(nullptr), _type(-1) {
  // The value is copied, so the argument need not outlive the constructor. A null type leaves -1,
  // which matches no case in AddState, and nothing is added.
  if (type) _type = *type;
}

KROCSPStateCmd::~KROCSPStateCmd() { ReleaseAgent(_agent); }

void KROCSPStateCmd::BuildGraph() {
  PHASE_UI_TRACE("KROCSPStateCmd::BuildGraph");
  _agent = BuildSingleGraph(this, "Root", "Select father State",
                            static_cast<KROStateCommandMethod>(&KROCSPStateCmd::AddState), true);
}

// Asks the pick for KROICSPMetaState, while the agent filters on KROICSPState. A picked state
// without the former gives a null father: nothing is added, yet the result is still 1 and the
// command ends.
KROBoolean KROCSPStateCmd::AddState(void*) {
  phase_ui::Line(_trace.get(), "KROCSPStateCmd::AddState");
  KROICSPMetaState_var father(static_cast<KROBaseUnknown*>(_agent ? _agent->GetElementValue() : nullptr));
  if (!father.IsNull()) {
    phase_ui::Line(_trace.get(), "Father != NULL_var");
    // For example, _type 1 adds an OrState labelled OR.
    switch (_type) {
      case And:
        father->AddStateChild(KROUnicodeString("AndState"), KROUnicodeString("AND"));
        break;
      case Or:
        father->AddStateChild(KROUnicodeString("OrState"), KROUnicodeString("OR"));
        break;
      case Basic:
        father->AddStateChild(KROUnicodeString("BasicState"), KROUnicodeString("BASIC"));
        break;
      default:
        break;
    }
  }
  return 1;
}

// ------------------------------------------------------------------- relabel

KROCSPNewLabelCmd::KROCSPNewLabelCmd()
    : KROStateCommand("KROCSPNewLabelCmd", 0),
      _trace(phase_ui::OpenTrace("Commande de modification du label d'un state")), _agent(nullptr) {}

KROCSPNewLabelCmd::~KROCSPNewLabelCmd() { ReleaseAgent(_agent); }

void KROCSPNewLabelCmd::BuildGraph() {
  PHASE_UI_TRACE("KROCSPNewLabelCmd::BuildGraph");
  _agent = BuildSingleGraph(this, "StateLabel", "Select state",
                            static_cast<KROStateCommandMethod>(&KROCSPNewLabelCmd::CreatePanel), false);
}

// The current label becomes the panel's name, not its starting text: the main window finds the
// panel under that name, and its editor opens empty.
KROBoolean KROCSPNewLabelCmd::CreatePanel(void*) {
  PHASE_UI_TRACE("KROCSPNewLabelCmd::CreatePanel");
  KROICSPState_var state(static_cast<KROBaseUnknown*>(_agent ? _agent->GetElementValue() : nullptr));
  if (!state.IsNull()) {
    const std::string label = state->GetLabel().ConvertToUTF8();
    // The panel belongs to the main window; the command keeps no reference to it.
    new KROCSPNewLabelDialog(KROApplicationFrame::GetFrame()->GetMainWindow(), label.c_str(),
                             KROBaseUnknown_var(state.get()));
  }
  return 1;
}

// Keeps its own handle on the state, because the command that opened the panel ends right after
// the pick and its agent goes with it.
KROCSPNewLabelDialog::KROCSPNewLabelDialog(KRODialog* parent, const char* name, const KROBaseUnknown_var& state)
    : KRODlgDialog(parent, name, 0xE00), _state(state), _editor(nullptr),
      _trace(phase_ui::OpenTrace("Trace de KROCSPNewLabelDialog")) {
  KRODlgFrame* frame = new KRODlgFrame(this, "StateLabel", 0);
  Attach4Sides(frame);
  _editor = new KRODlgEditor(frame, "LabelEdtr", 0);
  _editor->SetVisibleTextWidth(20);
  // The returned ids are kept because the destructor needs them to take the callbacks off again.
  _okCB = AddAnalyseNotificationCB(this, GetDiaOKNotification(),
                                   static_cast<KROCommandMethod>(&KROCSPNewLabelDialog::WhenNewLabelOK), nullptr);
  _cancelCB = AddAnalyseNotificationCB(this, GetDiaCANCELNotification(),
                                       static_cast<KROCommandMethod>(&KROCSPNewLabelDialog::WhenNewLabelCancel), nullptr);
  SetVisibility(KROVisibilityShow);
}

KROCSPNewLabelDialog::~KROCSPNewLabelDialog() {
  RemoveAnalyseNotificationCB(_okCB);
  RemoveAnalyseNotificationCB(_cancelCB);
}

// Sets whatever the editor holds, an empty text included, so OK on an untouched panel clears the
// label.
void KROCSPNewLabelDialog::WhenNewLabelOK(KROCommand*, KRONotification*, KROCommandClientData) {
  const std::string text = _editor ? _editor->GetText() : "";
  if (_trace->IsActive()) _trace->TraPrint("Le nouveau label est : %s\n", text.c_str());
  KROICSPState_var state(_state);
  if (!state.IsNull()) state->SetLabel(KROUnicodeString(text));
  // Destruction is put off because this runs inside the panel's own notification, whose sender
  // must still exist when the method returns.
  RequestDelayedDestruction();
}

void KROCSPNewLabelDialog::WhenNewLabelCancel(KROCommand*, KRONotification*, KROCommandClientData) {
  RequestDelayedDestruction();
}

// Level 0 is this class's own resource file; higher levels go to the base class less one, so level
// 1 here is level 0 of KRODlgDialog.
std::string KROCSPNewLabelDialog::GetResourceFilename(int level) const {
  return level == 0 ? "KROCSPNewLabelDialog" : KRODlgDialog::GetResourceFilename(level - 1);
}

// ------------------------------------------------------------------ deletion

KROCSPDeleteCmd::KROCSPDeleteCmd()
    : KROStateCommand("KROCSPDeleteCmd", 0), _trace(phase_ui::OpenTrace("Commande de destruction d'un state")),
      _agent(nullptr) {}

KROCSPDeleteCmd::~KROCSPDeleteCmd() { ReleaseAgent(_agent); }

void KROCSPDeleteCmd::BuildGraph() {
  PHASE_UI_TRACE("KROCSPDeleteCmd::BuildGraph");
  _agent = BuildSingleGraph(this, "Statedel", "Select state",
                            static_cast<KROStateCommandMethod>(&KROCSPDeleteCmd::DeleteState), false);
}

// Needs two interfaces in turn, KROICSPState from the pick and LifeCycleObject from the state. If
// either is missing it returns before the removal, with the same result of 1.
KROBoolean KROCSPDeleteCmd::DeleteState(void*) {
  PHASE_UI_TRACE("KROCSPDeleteCmd::DeleteState");
  KROICSPState_var state(static_cast<KROBaseUnknown*>(_agent ? _agent->GetElementValue() : nullptr));
  if (state.IsNull()) return 1;
  phase_ui::Line(_trace.get(), "Destruction d'un state");
  LifeCycleObject_var life(state);
  if (life.IsNull()) return 1;
  phase_ui::Line(_trace.get(), "Adhesion du state a LifeCycleObject OK");
  life->remove(0);
  return 1;
}

// ------------------------------------------------------- creation functions

extern "C" KRO_PHASEWORKSHOP_EXPORT void* fctCreateKROCSPStateCmd(void* type) {
  try {
    // The cast to KROCommand* must come before the conversion to void*, since the caller can only
    // cast the void* back to the exact type it was made from.
    return static_cast<KROCommand*>(new KROCSPStateCmd(static_cast<CommandType*>(type)));
  } catch (std::bad_alloc&) {
    return nullptr;
  }
}

extern "C" KRO_PHASEWORKSHOP_EXPORT void* fctCreateKROCSPNewLabelCmd(void*) {
  try {
    return static_cast<KROCommand*>(new KROCSPNewLabelCmd);
  } catch (std::bad_alloc&) {
    return nullptr;
  }
}

extern "C" KRO_PHASEWORKSHOP_EXPORT void* fctCreateKROCSPDeleteCmd(void*) {
  try {
    return static_cast<KROCommand*>(new KROCSPDeleteCmd);
  } catch (std::bad_alloc&) {
    return nullptr;
  }
}

// Filled in while the library loads. The names must equal the class names that the headers in
// WSSTATE.cpp carry.
static KROFillCommandDictionary kro_cmd_state("KROCSPStateCmd", &fctCreateKROCSPStateCmd);
static KROFillCommandDictionary kro_cmd_label("KROCSPNewLabelCmd", &fctCreateKROCSPNewLabelCmd);
static KROFillCommandDictionary kro_cmd_delete("KROCSPDeleteCmd", &fctCreateKROCSPDeleteCmd);
