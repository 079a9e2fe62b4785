/*
 * Runs commands, one current at a time, inside a process-wide frame that also holds the editor,
 * the main window, the workshops and the command headers. Headers add themselves to the frame when
 * constructed; StartCommand looks one up by identifier, cancels the running command, then creates
 * and activates the new one. Picks and notifications are passed on to the current command while it
 * is a state command. Finished commands go to a delayed list with a reference of its own, so that
 * a command is not destroyed while one of its methods is still running.
 */
#include "KROApplicationFrame.h"
#include "KROFrmLayout.h"

#include <algorithm>

#include "KROCmdAccess.h"
#include "KROCommandDictionary.h"
#include "KROCommandHeader.h"
#include "KRODialog.h"
#include "KROPathElement.h"
#include "KROStateCommand.h"

KRO_IMPLEMENT_CLASS_KIND(KROApplicationFrame, KROBaseUnknown, KROMetaKindClass, "AppShell", "AppShell")

// ------------------------------------------------------------ selection sets

void KROSO::AddElement(KROPathElement* path) {
  if (path) _paths.Append(KROBaseUnknown_var(static_cast<KROBaseUnknown*>(path)));
}

KROPathElement* KROSO::GetElement(int position) const {
  // Positions count from 1; anything outside 1 to the size, and so any position in an empty set,
  // gives null.
  if (position < 1 || position > GetSize()) return nullptr;
  return static_cast<KROPathElement*>(_paths[position].get());
}

KRO_IMPLEMENT_INTERFACE(KROIHideShow, KROBaseUnknown, "AppFrame")

// The editor's component: its viewer is the layout's current window.
class KROFrmEditorViewer : public KROIHideShow {
  KRO_DECLARE_CLASS(KROFrmEditorViewer)
 public:
  KROFrmEditorViewer() = default;
  // The window is looked up at each call, so the component follows the current window and holds no
  // pointer that could go stale.
  int IsInShowSpace() override { return KROFrmLayout::GetCurrentLayout()->GetCurrentWindow()->IsInShowSpace(); }
  void SwapSpace(int show) override { KROFrmLayout::GetCurrentLayout()->GetCurrentWindow()->UserSwapSpace(show != 0); }
};
KRO_IMPLEMENT_CLASS(KROFrmEditorViewer, KROIHideShow, "AppFrame")

namespace {
// A component answering no interface of its own.
class KROFrmEditorBare : public KROBaseUnknown {};
}  // namespace

KROFrmEditor::KROFrmEditor() : _component(new KROFrmEditorViewer, 0) {}

void KROFrmEditor::SetViewerless() { _component = KROBaseUnknown_var(new KROFrmEditorBare, 0); }

KROFrmEditor::~KROFrmEditor() = default;

KROFrmEditor* KROFrmEditor::GetCurrentEditor() { return KROApplicationFrame::GetFrame()->GetEditor(); }

void KROFrmEditor::Activate() {
  KROApplicationFrame* frame = KROApplicationFrame::GetFrame();
  KROFrmEditor* current = frame->GetEditor();
  // The frame's own editor is not deactivated when another one takes over.
  if (current != this && current != frame->GetOwnEditor()) current->Deactivate();
  frame->SetCurrentEditor(this);
}

void KROFrmEditor::Deactivate() {
  KROApplicationFrame* frame = KROApplicationFrame::GetFrame();
  // An editor that is no longer current must not clear the pointer, or it would unseat its
  // successor.
  if (frame->GetEditor() == this) frame->SetCurrentEditor(nullptr);
}

void KROFrmEditor::SetUIActiveObject(KROPathElement* path) {
  _uiActive = KROBaseUnknown_var(static_cast<KROBaseUnknown*>(path));
}

KROPathElement* KROFrmEditor::GetUIActiveObject() const { return static_cast<KROPathElement*>(_uiActive.get()); }

// --------------------------------------------------------------------- frame

namespace {
// The frame's own selection command: it waits for nothing and ends when cancelled.
class KROSelectCommand : public KROStateCommand {
 public:
  KROSelectCommand() : KROStateCommand("SelectHeader") {}
};
// CreateCommand turns the void pointer back into a KROCommand*, so the object has to be converted
// to exactly that type before its type is lost.
void* CreateSelectCommand(void*) { return static_cast<KROCommand*>(new KROSelectCommand); }
}  // namespace

namespace {
KROApplicationFrame* g_frame = nullptr;  // lives for the process
}

KROApplicationFrame* KROApplicationFrame::GetFrame() {
  if (!g_frame) {
    g_frame = new KROApplicationFrame;
    g_frame->Reset();  // its own header registers with the frame, so it must be known first
  }
  return g_frame;
}

KROApplicationFrame::KROApplicationFrame()
    : _mainWindow(nullptr), _busy(0), _currentWorkshop(nullptr), _current(nullptr) {}

KROApplicationFrame::~KROApplicationFrame() = default;

// Puts the frame back to its starting state. The current command is released without being
// cancelled, and the workshops and headers are dropped, so workshop trees obtained earlier must
// not be used afterwards.
void KROApplicationFrame::Reset() {
  if (_current) {
    KROCommand* c = _current;
    _current = nullptr;
    c->Release();
  }
  ProcessDelayedDestructions();
  _workshops.clear();
  _currentWorkshop = nullptr;
  _currentWorkshopName.clear();
  _headers.clear();
  KROFrmLayout::GetCurrentLayout()->GetCurrentWindow()->SetShowSpace(1);
  // Switching on alone would keep an existing window; off and then on gives a new one.
  SetMainWindowAvailable(false);
  SetMainWindowAvailable(true);
  _editor = KROFrmEditor();
  _currentEditor = nullptr;
  _busy = 0;
  // The frame's own selection header.
  struct SelectHeader : KROCommandHeader {
    SelectHeader() : KROCommandHeader("SelectHeader", nullptr, "KROSelectCommand") {}
  };
  // The pointer is not kept here because the base constructor registers the header with the frame.
  // This has to follow the clearing of the headers, or the selection header would be lost.
  new SelectHeader;
}

void KROApplicationFrame::SetMainWindowAvailable(bool available) {
  if (available && !_mainWindow) {
    _mainWindow = new KRODialog(nullptr, "MainWindow", 0);
    _mainWindow->SetVisibility(KROVisibilityShow);
  } else if (!available && _mainWindow) {
    KRODialog* w = _mainWindow;
    // The member is cleared before the release, so code run by the window's end finds no main
    // window rather than a dying one.
    _mainWindow = nullptr;
    w->Release();
  }
}

// Adding the same object twice has no effect, but two headers with one identifier both stay, and
// FindHeader then returns the later one.
void KROApplicationFrame::AddHeader(KROCommandHeader* header) {
  if (!header) return;
  for (auto& h : _headers)
    if (h.get() == header) return;
  _headers.emplace_back(header);
}

KROCommandHeader* KROApplicationFrame::FindHeader(const char* id) const {
  if (!id) return nullptr;
  // The latest header of the identifier.
  for (auto it = _headers.rbegin(); it != _headers.rend(); ++it)
    if (std::string((*it)->GetID()) == id) return it->get();
  return nullptr;
}

// Returns the workshop's tree, loading it on first use. The name leads to a factory interface, so
// "Part" looks for "KROIPartWorkshopFactory"; the frame is queried for it, and the factory creates
// the workshop, which makes its commands and then its tree. Each failure returns before an entry
// is stored, so a later call tries again.
KROCmdWorkshop* KROApplicationFrame::LoadWorkshop(const char* name) {
  if (!name || !*name) return nullptr;
  auto it = _workshops.find(name);
  if (it != _workshops.end()) return it->second.tree.get();
  const std::string factoryName = std::string("KROI") + name + "WorkshopFactory";
  // The workshop's own factory interface derives from the generic factory.
  const KROMetaClass* itf = KROMetaClass::Find(factoryName.c_str());
  // The cast to KROIGenericFactory below relies on this derivation check.
  if (!itf || !itf->IsAKindOf(KROIGenericFactory::MetaObject())) return nullptr;
  void* out = nullptr;
  if (QueryInterface(itf->ClassId(), &out) < 0 || !out) return nullptr;
  KROIGenericFactory_var factory(static_cast<KROIGenericFactory*>(static_cast<KROBaseUnknown*>(out)), 0);
  if (!factory->Support(name)) return nullptr;
  KROBaseUnknown* made = factory->Create("KROIWorkshop");
  KROIWorkshop_var workshop(made);
  // The handle has its own reference by now, so the one that came with the created object is given
  // up.
  if (made) made->Release();
  if (workshop.IsNull()) return nullptr;
  workshop->CreateCommands();
  Loaded& l = _workshops[name];
  l.workshop = KROBaseUnknown_var(workshop.get());
  // The entry owns the tree. The plain pointer returned here, also kept as the current workshop,
  // is valid until Reset clears the workshops.
  l.tree.reset(workshop->CreateWorkshop());
  return l.tree.get();
}

bool KROApplicationFrame::SetCurrentWorkshop(const char* name) {
  KROCmdWorkshop* w = LoadWorkshop(name);
  // A workshop that cannot be loaded leaves the former one current.
  if (!w) return false;
  _currentWorkshop = w;
  _currentWorkshopName = name;
  return true;
}

// An unknown identifier returns before anything is cancelled and leaves the running command alone.
// Once the header is found the former command is cancelled, even if the header then creates
// nothing.
KROCommand* KROApplicationFrame::StartCommand(const char* headerId) {
  KROCommandHeader* header = FindHeader(headerId);
  if (!header) return nullptr;
  CancelCurrentCommand();
  KROCommand* command = header->CreateCommand();
  if (!command) return nullptr;
  // Set before activation, so that CommandEnded recognises a command that ends while it is still
  // inside Activate.
  _current = command;
  if (command->IsAKindOf(KROStateCommand::MetaObject())) {
    KROStateCommand* sc = static_cast<KROStateCommand*>(command);
    if (sc->Activate(nullptr, nullptr) == KROStatusChangeRC_Aborted && !sc->IsEnded()) {
      // No graph (no main window): the command cannot run.
      _current = nullptr;
      // The list takes its own reference first, so the release of the creation reference below
      // does not destroy the command yet.
      RequestDelayedDestruction(command);
      command->Release();
      return nullptr;
    }
  }
  ProcessDelayedDestructions();
  // A command that ended during activation is no longer current and may already be destroyed by
  // the call above, so the pointer is compared but not followed.
  return _current == command ? command : nullptr;
}

bool KROApplicationFrame::PostPick(KROPathElement* path) {
  if (!_current || !path || !_current->IsAKindOf(KROStateCommand::MetaObject())) return false;
  const bool took = static_cast<KROStateCommand*>(_current)->OfferPick(path);
  // The pick may have ended the command; its destruction waits until OfferPick has returned.
  ProcessDelayedDestructions();
  return took;
}

void KROApplicationFrame::CancelCurrentCommand() {
  if (!_current) return;
  KROCommand* c = _current;
  // Cleared before Cancel, so that a call of CommandEnded from there finds another current command
  // and returns. Otherwise the frame's reference would be released twice.
  _current = nullptr;
  if (c->IsAKindOf(KROStateCommand::MetaObject())) static_cast<KROStateCommand*>(c)->Cancel(nullptr, nullptr);
  c->RequestDelayedDestruction();
  c->Release();  // the frame's reference; the delayed list holds its own
  ProcessDelayedDestructions();
}

// Moves the command from the frame to the delayed list without processing it, since the call may
// come from within the command's own code. A command that is not current is ignored.
void KROApplicationFrame::CommandEnded(KROCommand* command) {
  if (!command || command != _current) return;
  _current = nullptr;
  command->RequestDelayedDestruction();
  command->Release();
}

bool KROApplicationFrame::DispatchToAgents(KROCommand* sender, KRONotification* notification) {
  if (!_current || !_current->IsAKindOf(KROStateCommand::MetaObject())) return false;
  KROStateCommand* sc = static_cast<KROStateCommand*>(_current);
  KRODialogState* state = sc->GetCurrentState();
  if (!state || !sc->IsActive()) return false;
  // Agents are asked in order from 1, and the first one that takes the notification ends the
  // search; the command then evaluates its state.
  for (int i = 1; i <= state->GetNbAgents(); ++i)
    if (state->GetAgent(i)->TakeNotification(sender, notification)) {
      sc->Evaluate();
      return true;
    }
  return false;
}

void KROApplicationFrame::RequestDelayedDestruction(KROCommand* command) {
  // A command is listed once however often it is requested, so it also gets a single reference and
  // a single release.
  if (!command || std::find(_delayed.begin(), _delayed.end(), command) != _delayed.end()) return;
  command->AddRef();
  _delayed.push_back(command);
}

void KROApplicationFrame::ProcessDelayedDestructions() {
  while (!_delayed.empty()) {
    std::vector<KROCommand*> now;
    // Releasing a command may queue others. Swapping the list out keeps the loop's vector
    // unchanged, and the outer loop goes on until nothing new has been queued.
    now.swap(_delayed);
    for (KROCommand* c : now) {
      // A widget leaves its tree (which held its creation reference).
      if (c->IsAKindOf(KRODialog::MetaObject())) {
        KRODialog* d = static_cast<KRODialog*>(c);
        if (d->GetParent()) d->GetParent()->RemoveChild(d);
      }
      c->Release();
    }
  }
}

// -------------------------------------------------------------------- header

KROCommandHeader::KROCommandHeader(const char* id, const char* library, const char* className, void* argument,
                                   int state)
    : _id(id ? id : ""), _library(library ? library : ""), _class(className ? className : ""), _argument(argument),
      _state(state), _repeat(0), _available(1) {
  Register();
}

KROCommandHeader::KROCommandHeader(const KROCommandHeader* o)
    : _id(o->_id), _library(o->_library), _class(o->_class), _argument(o->_argument), _state(o->_state),
      _repeat(o->_repeat), _available(o->_available) {
  // A copy keeps the identifier and registers as well, so after Clone a search by that identifier
  // finds the clone.
  Register();
}

KROCommandHeader::~KROCommandHeader() = default;

void KROCommandHeader::Register() { KROApplicationFrame::GetFrame()->AddHeader(this); }

KROCommandHeader* KROCommandHeader::Clone() { return new KROCommandHeader(this); }

std::string KROCommandHeader::GetResourceFile(int level) const { return level == 0 ? "KROCommandHeader" : ""; }

KROCommand* KROCommandHeader::CreateCommand() {
  if (!_available) return nullptr;
  // The selection command is created in this file; other classes are located by library and class
  // name. An unavailable header or an unknown creator gives null.
  KROCommandCreateFct create =
      _class == "KROSelectCommand" ? &CreateSelectCommand : KROLocateCommandCreator(_library.c_str(), _class.c_str());
  if (!create) return nullptr;
  return static_cast<KROCommand*>(create(_argument));
}
