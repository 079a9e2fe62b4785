// The computing commands' shared machinery: Apply, OK and Cancel around the
// concrete command's computation, the result documents handed back by the
// workbench object, the error box, and the choice of several products.
#include "KROQTOCommands.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "KROApplicationFrame.h"
#include "KROCommandHeader.h"
#include "KRODocumentDialogs.h"
#include "KRODocumentInterfaces.h"
#include "KRODocumentServices.h"
#include "KROIPersistent.h"
#include "KROQTOCommandSupport.h"
#include "KRODlgWidgets.h"
#include "KROPathElement.h"
#include "KROPrdDocument.h"
#include "KROPrdProduct.h"
#include "KROQTOUtilities.h"

// Runs the optimizer's computing commands as a small state chart: Apply computes and previews, OK
// computes and then walks the result documents through a chain of save boxes, and Cancel gives the
// changes up. Agents accepted by panel buttons, or by the code itself, drive the transitions that
// BuildStates lays out, so MakePanelAgents has to run before it. The list of result documents is
// shared by the preview, the saving chain and the workbench object. Shapes are recorded before the
// first computation, so that an undo can put them back. The selection commands add a set of picked
// products, shown in the scene and on a panel line.
KRO_IMPLEMENT_CLASS(KROQTOSaveCommand, KROStateCommand, "OptimizerStudio")
KRO_IMPLEMENT_CLASS(KROQTOMultiSelCommand, KROQTOSaveCommand, "OptimizerStudio")
KRO_IMPLEMENT_CLASS(KROQTOSingleSelCommand, KROQTOMultiSelCommand, "OptimizerStudio")
KRO_IMPLEMENT_CLASS(KROQTOListDialog, KROFrmDialog, "OptimizerStudio")

using kro_qto::AliasOf;
using kro_qto::AsProduct;
using kro_qto::Message;
using kro_qto::ReleaseAgent;

namespace {
// The document an object is, or null.
KRODocument* AsDocument(KROBaseUnknown* object) {
  // The cast is made only after the implementation object has proved to be a KRODocument; a null
  // object or one of another kind gives null.
  KROBaseUnknown* impl = object ? object->GetImpl(0) : nullptr;
  return impl && impl->IsAKindOf(KRODocument::MetaObject()) ? static_cast<KRODocument*>(impl) : nullptr;
}
}  // namespace

// -------------------------------------------------------------- save command

KROQTOSaveCommand::KROQTOSaveCommand(const char* name) : KROStateCommand(name, 0x40) {
  SetRepeatMode(0);  // OK and Cancel end the command
  // Apply clears this flag after its computation and OK sets it again after its own, so repeated
  // Applies between the two run with it cleared.
  KROQTOComputeFlags::SetFirstTime(1);
  // The result documents come back through the workbench object of the
  // document the command starts in.
  KROFrmEditor* editor = KROApplicationFrame::GetFrame()->GetEditor();
  // Held for the whole command, because the saving chain puts other documents into the editor and
  // cb_END needs this one to put back.
  _ownDocument = KROBaseUnknown_var(editor ? editor->GetDocument() : nullptr);
  // Without a product document or its workbench object, _exchange stays null, and
  // TakeResultDocuments then leaves the list empty.
  if (KROPrdDocument* document = KROPrdFindDocument(_ownDocument.get())) {
    _exchange = document->GetWorkbench(KROUnicodeString("OptimizerWorkBench"));
    if (!_exchange.IsNull()) _exchange->SetListDocuments(_documents);
  }
  // The preview, hidden; closing its window hides it again.
  if (KRODialog* main = KROApplicationFrame::GetFrame()->GetMainWindow()) {
    // Created only when there is a main window, so every later use of _preview checks it for null.
    _preview = new KROVMKPreview(main, this);
    AddAnalyseNotificationCB(_preview, _preview->GetWindCloseNotification(),
                             static_cast<KROCommandMethod>(&KROQTOSaveCommand::exitPreviewCB), nullptr);
  }
  // No dialog feeds these three agents: the callbacks accept them by code to move the saving chain
  // from one step to the next.
  _saveAgent = kro_qto::NewAgent("Save");
  _cancelSavingAgent = kro_qto::NewAgent("CancelSaving");
  _endAgent = kro_qto::NewAgent("End");
}

KROQTOSaveCommand::~KROQTOSaveCommand() {
  // Dialogs are destroyed by request rather than deleted on the spot. Detaching them from their
  // father first keeps them from referring to this command once it is gone.
  if (_warning) _warning->RequestDelayedDestruction();
  CloseSaveBox();
  for (KRODialog* d : {static_cast<KRODialog*>(_preview), static_cast<KRODialog*>(_cancelSavingBox)}) {
    if (!d) continue;
    d->SetFather(nullptr);
    d->RequestDelayedDestruction();
  }
  // The addresses of the members are listed, so that ReleaseAgent clears the members themselves;
  // agents that were never created are null and are skipped.
  for (KRODialogAgent** a : {&_applyAgent, &_cancelAgent, &_okAgent, &_closeWarningAgent, &_failureAgent,
                             &_saveAgent, &_cancelSavingAgent, &_endAgent})
    ReleaseAgent(*a);
}

// The agent is armed again first, so that the next click on Apply is noticed. The snapshot must
// come before Compute, since it has to hold the shapes as they were before any result.
KROBoolean KROQTOSaveCommand::cb_APPLY(void*) {
  if (_applyAgent) _applyAgent->InitializeAcquisition();
  TakeUndoSnapshot();
  Compute(0);
  KROQTOComputeFlags::SetFirstTime(0);
  PutDocumentsInPreview();
  // A debugging hook: the multi-representation command after each Apply.
  float size = -1.0f;
  if (std::getenv("QTOMREP")) GetValFromSettings("CacheVoxelSize", &size, 0);
  if (std::getenv("QTOMREP") && size == 427.0f &&
      KROApplicationFrame::GetFrame()->FindHeader("PrdMultiRep"))
    KROApplicationFrame::GetFrame()->StartCommand("PrdMultiRep");
  return 1;
}

// Reached from state0 or in the middle of saving. The undo is skipped once cb_SAVE has set
// _resultsSaved, because the results are then meant to stay.
KROBoolean KROQTOSaveCommand::cb_CANCEL(void*) {
  DestroyAllDocuments(1);
  if (!_resultsSaved) ExecuteUndoAtEnd();
  return 1;
}

// Accepting the save agent here starts the chain: BuildStates sends OK to state1, where the
// accepted agent triggers cb_SAVE. The number of documents is fixed at this point for the whole
// chain.
KROBoolean KROQTOSaveCommand::cb_OK(void*) {
  if (_okAgent) _okAgent->InitializeAcquisition();
  TakeUndoSnapshot();
  Compute(1);
  if (_saveAgent) _saveAgent->Accept();
  _documentsToSave = static_cast<int>(_documents.size());
  _savingStart = 0;
  KROQTOComputeFlags::SetFirstTime(1);
  return 1;
}

// ------------------------------------------------------------- saving chain

KROBoolean KROQTOSaveCommand::cb_SAVE(void*) {
  // Armed again first, because the agent is accepted anew after each closed save box and this same
  // transition has to fire every time.
  _saveAgent->InitializeAcquisition();
  _lastLaunch = LaunchSaveNextDirtyDocument();
  if (_lastLaunch > 0) return 1;  // waiting for the save box
  // Nothing left to save: the result documents leave the session.
  for (int i = _documentsToSave; i >= 1; --i) {
    // The list may have become shorter than the count taken in cb_OK, so positions beyond its end
    // are passed over.
    if (static_cast<size_t>(i) > _documents.size()) continue;
    KRODocument* document = AsDocument(_documents[static_cast<size_t>(i - 1)].get());
    // A document is removed only if the session still knows this very object under its storage
    // name; another document registered under that name is left alone.
    if (document && KRODocumentServices::GetDocumentInSession(document->StorageName().ConvertToUTF8().c_str()) == document)
      KRODocumentServices::Remove(document);
  }
  // From here on cb_CANCEL no longer undoes. The end agent then leads to cb_END, which closes the
  // command.
  _resultsSaved = 1;
  _endAgent->Accept();
  return 1;
}

// Opens a save box for the first document that still needs saving and returns its position counted
// from 1, or 0 when no box was opened. The scan restarts at _savingStart each time and skips what
// has been saved: with three documents, the first clean and the second dirty, it returns 2.
int KROQTOSaveCommand::LaunchSaveNextDirtyDocument() {
  const int last = std::min(_documentsToSave, static_cast<int>(_documents.size()));
  for (int i = _savingStart + 1; i <= last; ++i) {
    KROBaseUnknown* document = _documents[static_cast<size_t>(i - 1)].get();
    KROIPersistent_var persistent(document);
    // Objects that do not answer KROIPersistent cannot be asked whether they are dirty and are
    // skipped like clean ones.
    if (persistent.IsNull() || !persistent->IsDirty()) continue;
    KROApplicationFrame* frame = KROApplicationFrame::GetFrame();
    KRODialog* main = frame->GetMainWindow();
    if (!main) return 0;
    // The editor shows the document being saved while its box is open; cb_END brings the command's
    // own document back.
    frame->GetEditor()->SetDocument(document);
    _saveBox = new KROSaveBox(main, this, document);
    // Both callback numbers are kept because CloseSaveBox needs them to remove the callbacks.
    _saveCancelledId = AddAnalyseNotificationCB(_saveBox, KROSaveBox::GetSaveCancelledNotification(),
                                                static_cast<KROCommandMethod>(&KROQTOSaveCommand::_SaveCancelled),
                                                nullptr);
    _boxDeletedId = AddAnalyseNotificationCB(_saveBox, KROSaveBox::GetHasBeenDeletedNotification(),
                                             static_cast<KROCommandMethod>(&KROQTOSaveCommand::_HasBeenDeleted),
                                             nullptr);
    return i;
  }
  return 0;
}

// Only notes the cancellation; what follows from it is decided in _HasBeenDeleted, when the box
// goes away.
void KROQTOSaveCommand::_SaveCancelled(KROCommand*, KRONotification*, KROCommandClientData) { _saveCancelled = 1; }

// Does nothing when no box is open, so the destructor and _HasBeenDeleted can both call it. The
// callbacks are removed before destruction is requested, so that the box's end does not call back
// into this command again.
void KROQTOSaveCommand::CloseSaveBox() {
  if (!_saveBox) return;
  RemoveAnalyseNotificationCB(_saveCancelledId);
  RemoveAnalyseNotificationCB(_boxDeletedId);
  _saveBox->SetFather(nullptr);
  _saveBox->RequestDelayedDestruction();
  _saveBox = nullptr;
}

// Chooses the next step of the chain: a cancelled box leads to the question of cb_CANCEL_SAVING,
// any other end to the next dirty document. The flag is reset so that a later box starts afresh.
void KROQTOSaveCommand::_HasBeenDeleted(KROCommand*, KRONotification*, KROCommandClientData) {
  CloseSaveBox();
  if (_saveCancelled) {
    _saveCancelled = 0;
    _cancelSavingAgent->Accept();
  } else {
    _saveAgent->Accept();
  }
  // The agent was accepted inside a notification callback, so the state chart is asked here to act
  // on it.
  Evaluate();
}

// Asks whether saving is really to be given up. The box is built on first use, then only hidden
// and shown again; both answers arrive in CancelSavingCB.
KROBoolean KROQTOSaveCommand::cb_CANCEL_SAVING(void*) {
  _cancelSavingAgent->InitializeAcquisition();
  if (!_cancelSavingBox) {
    KRODialog* main = KROApplicationFrame::GetFrame()->GetMainWindow();
    if (!main) return 1;
    _cancelSavingBox = new KRODlgNotify(main, "Cancel Save Operation", 0x800000);
    _cancelSavingBox->SetText(Message("VMKOptimizer", "CancelSaveQuestion").c_str());
    _cancelSavingBox->SetFather(this);
    for (KRONotification* n : {_cancelSavingBox->GetNotifyYesNotification(), _cancelSavingBox->GetNotifyNoNotification()})
      AddAnalyseNotificationCB(_cancelSavingBox, n, static_cast<KROCommandMethod>(&KROQTOSaveCommand::CancelSavingCB),
                               nullptr);
  }
  _cancelSavingBox->SetVisibility(KROVisibilityShow);
  return 1;
}

// Yes undoes the changes and ends the command. No accepts the save agent again, and as the refused
// document is still dirty, the scan offers it once more.
void KROQTOSaveCommand::CancelSavingCB(KROCommand*, KRONotification* notification, KROCommandClientData) {
  _cancelSavingBox->SetVisibility(KROVisibilityHide);
  if (notification == _cancelSavingBox->GetNotifyYesNotification()) {
    ExecuteUndoAtEnd();
    _endAgent->Accept();
  } else {
    _saveAgent->Accept();
  }
  Evaluate();
}

// Last step of the chain, after all is saved or the undo is done. The editor gets the starting
// document back, since LaunchSaveNextDirtyDocument may have left a result document in it.
KROBoolean KROQTOSaveCommand::cb_END(void*) {
  _endAgent->InitializeAcquisition();
  DestroyAllDocuments(1);
  if (KROFrmEditor* editor = KROApplicationFrame::GetFrame()->GetEditor()) editor->SetDocument(_ownDocument.get());
  return 1;
}

// ------------------------------------------------------------------ preview

void KROQTOSaveCommand::PutDocumentsInPreview() {
  // With the preview disabled, no result documents or no preview window, whatever was shown before
  // is left as it is.
  if (!_previewEnabled || _documents.empty() || !_preview) return;
  _preview->AttachModel(_documents);
  _preview->Reframe();
  _preview->SetVisibility(KROVisibilityShow);
}

// The window is hidden and not destroyed, so the next Apply can show it again with new documents.
void KROQTOSaveCommand::exitPreviewCB(KROCommand*, KRONotification*, KROCommandClientData) {
  if (_preview) _preview->SetVisibility(KROVisibilityHide);
}

// ----------------------------------------------------------------- editors

namespace {
// The frame's editor answers KROIEditor for the document it shows.
KROBaseUnknown* FrameEditorOf(KRODocument* document) {
  // The implementation objects are compared rather than the pointers, as one document can be
  // reached through different interface pointers. A document the frame does not show gives null.
  KROFrmEditor* editor = KROApplicationFrame::GetFrame()->GetEditor();
  KROBaseUnknown* shown = editor ? editor->GetDocument() : nullptr;
  if (!document || !shown || shown->GetImpl(0) != document->GetImpl(0)) return nullptr;
  return editor->GetComponent();
}
// The constructor of this static object registers the finder during static initialization, before
// any command is created.
const struct EditorFinder {
  EditorFinder() { KRORegisterEditorFinder(&FrameEditorOf); }
} kro_editor_finder;
}  // namespace

// --------------------------------------------------------------------- undo

void KROQTOSaveCommand::TakeUndoSnapshot() {
  // Only the first Apply or OK takes the snapshot. A later one would record computed results as
  // the state to return to; UndoChanges clears the flag so that a new snapshot can be taken.
  if (_snapshotTaken) return;
  _snapshotTaken = true;
  KROPrdProduct* root = VMKGiveDocRootProduct(_ownDocument.get());
  if (!root) return;
  _savedWithBefore.clear();
  if (KROPrdDocument* document = KROPrdFindDocument(_ownDocument.get()))
    for (KRODocument* d : document->GetDocumentsToSave()) _savedWithBefore.emplace_back(d);
  // Several products can share one reference, and shapes belong to the reference, so each
  // reference is recorded once: three products of the same reference give one entry in _before.
  for (KROPrdProduct* product : root->ListDescendants(true)) {
    KROPrdReference* reference = product->GetReference();
    bool known = false;
    for (const auto& b : _before) known = known || b->reference.get() == reference;
    if (known) continue;
    auto b = std::make_unique<ShapesBefore>();
    b->reference = KROBaseUnknown_var(reference);
    // Shapes are stored as copies, so later changes to the reference do not reach them. The link
    // at index i belongs to the shape at index i, which UndoChanges relies on.
    for (const std::string& name : reference->ListShapes()) {
      b->shapes.emplace_back(name, std::make_unique<KRO3DBagRep>(*reference->GetShape(name)));
      b->links.emplace_back(reference->GetShapeLinkable(name));
    }
    b->active = reference->GetActiveShape();
    b->fallback = reference->GetDefaultShape();
    _before.push_back(std::move(b));
  }
}

// Puts every recorded reference back to its shapes of the snapshot. All present shapes are removed
// first, so that those added by a computation do not survive beside the restored ones.
void KROQTOSaveCommand::UndoChanges() {
  for (const auto& b : _before) {
    KROPrdReference* reference = static_cast<KROPrdReference*>(b->reference.get());
    for (const std::string& name : reference->ListShapes()) reference->RemoveShape(name);
    for (size_t i = 0; i < b->shapes.size(); ++i)
      reference->SetShape(b->shapes[i].first, std::make_unique<KRO3DBagRep>(*b->shapes[i].second),
                          b->links[i].get());
    // The active and default names are set last, once the shapes they name exist again; empty
    // names are not set.
    if (!b->active.empty()) reference->SetActiveShape(b->active);
    if (!b->fallback.empty()) reference->SetDefaultShape(b->fallback);
  }
  _before.clear();
  // Results given up are no longer saved with the product document.
  if (KROPrdDocument* document = KROPrdFindDocument(_ownDocument.get())) {
    // Working on a copy lets ForgetDocumentToSave change the document's own list during the loop.
    // If A was to be saved before and A and B are now, only B is forgotten.
    const std::vector<KRODocument*> now = document->GetDocumentsToSave();
    for (KRODocument* d : now) {
      bool before = false;
      for (const KROBaseUnknown_var& b : _savedWithBefore) before = before || b.get() == d;
      if (!before) ForgetDocumentToSave(document, d);
    }
  }
  _savedWithBefore.clear();
  _snapshotTaken = false;
}

// Empties the list and so drops the references it holds; the argument is not used.
void KROQTOSaveCommand::DestroyAllDocuments(int) { _documents.clear(); }

// The old results are dropped first, so that without a workbench object the list is empty rather
// than out of date.
void KROQTOSaveCommand::TakeResultDocuments() {
  _documents.clear();
  if (!_exchange.IsNull()) _exchange->GetListDocuments(_documents);
}

// Must run before BuildStates, which recognises OK by comparing with _okAgent and uses
// _cancelAgent in state1. Closing the panel's window counts as Cancel.
void KROQTOSaveCommand::MakePanelAgents(KRODlgDialog* panel) {
  _okAgent = kro_qto::NewAgent("OK");
  _okAgent->AcceptOnNotify(panel, panel->GetDiaOKNotification());
  _applyAgent = kro_qto::NewAgent("Apply");
  _applyAgent->AcceptOnNotify(panel, panel->GetDiaAPPLYNotification());
  _cancelAgent = kro_qto::NewAgent("Cancel");
  _cancelAgent->AcceptOnNotify(panel, panel->GetDiaCANCELNotification());
  _cancelAgent->AcceptOnNotify(panel, panel->GetWindCloseNotification());
}

// Lays out the chart from the concrete command's transitions. Each one returns to state0, or ends
// the command when `ends` is set; OK is the exception and goes to state1 even with `ends` set,
// because saving still has to follow.
void KROQTOSaveCommand::BuildStates(const std::vector<Transition>& transitions) {
  typedef KROStateCommandMethod M;
  KRODialogState* state0 = GetInitialState("state0");
  KRODialogState* state1 = AddDialogState("state1");
  for (const Transition& t : transitions) state0->AddDialogAgent(t.agent);
  for (const Transition& t : transitions) {
    KRODialogState* target = t.ends ? nullptr : state0;
    if (t.agent == _okAgent) target = state1;
    AddTransition(state0, target, IsOutputSetCondition(t.agent), Action(t.action));
  }
  // The Warning state exists only for commands that created both agents. While it is current, only
  // closing the box leads back to state0.
  if (_failureAgent && _closeWarningAgent) {
    KRODialogState* warning = AddDialogState("Warning");
    state0->AddDialogAgent(_failureAgent);
    warning->AddDialogAgent(_closeWarningAgent);
    AddTransition(state0, warning, IsOutputSetCondition(_failureAgent), Action(_failureAction));
    AddTransition(warning, state0, IsOutputSetCondition(_closeWarningAgent),
                  Action(static_cast<M>(&KROQTOSaveCommand::CloseWarning)));
  }
  // state1 loops on itself while documents are being saved or the cancel question is open; it is
  // left through the end agent or through Cancel.
  for (KRODialogAgent* a : {_saveAgent, _cancelSavingAgent, _endAgent, _cancelAgent}) state1->AddDialogAgent(a);
  AddTransition(state1, state1, IsOutputSetCondition(_saveAgent), Action(static_cast<M>(&KROQTOSaveCommand::cb_SAVE)));
  AddTransition(state1, state1, IsOutputSetCondition(_cancelSavingAgent),
                Action(static_cast<M>(&KROQTOSaveCommand::cb_CANCEL_SAVING)));
  AddTransition(state1, nullptr, IsOutputSetCondition(_endAgent), Action(static_cast<M>(&KROQTOSaveCommand::cb_END)));
  if (_cancelAgent)
    AddTransition(state1, nullptr, IsOutputSetCondition(_cancelAgent),
                  Action(static_cast<M>(&KROQTOSaveCommand::cb_CANCEL)));
}

// Returns false when there is no main window to carry the box, so the caller knows that nothing is
// shown. The texts are set only when the box is created, which is why CloseWarning drops it.
bool KROQTOSaveCommand::WarningPopup(void*, const char* titleKey, const char* textKey) {
  if (!_warning) {
    KRODialog* main = KROApplicationFrame::GetFrame()->GetMainWindow();
    if (!main) return false;
    _warning = new KRODlgNotify(main, "Erreur", 0x10140200);
    _warning->SetTitle(Message("KROQTOSaveCommand", titleKey).c_str());
    _warning->SetText(Message("KROQTOSaveCommand", textKey).c_str());
    if (_closeWarningAgent) {
      _closeWarningAgent->AcceptOnNotify(_warning, _warning->GetDiaOKNotification());
      _closeWarningAgent->AcceptOnNotify(_warning, _warning->GetWindCloseNotification());
    }
  }
  _warning->SetVisibility(KROVisibilityShow);
  return true;
}

// Forgetting the box makes the next warning build a new one with its own texts, and arming the
// agent again lets that one be closed too.
KROBoolean KROQTOSaveCommand::CloseWarning(void*) {
  if (_warning) _warning->RequestDelayedDestruction();
  _warning = nullptr;
  if (_closeWarningAgent) _closeWarningAgent->InitializeAcquisition();
  return 1;
}

std::string KROQTOSaveCommand::GetResourceFilename(int level) const {
  return level == 0 ? "KROQTOSaveCommand" : "KROStateCommand";
}

// ---------------------------------------------------- several chosen products

KROQTOMultiSelCommand::KROQTOMultiSelCommand(const char* name)
    : KROQTOSaveCommand(name), _pickAgent(new KROPathElementAgent("SelectionPP", nullptr, 0)) {
  // Picks are asked for as KROIProduct elements; cb_SELP then takes the leaf of each path as the
  // product.
  _pickAgent->SetElementType("KROIProduct");
  for (KROInteractionBehavior b : {0x20, 0x40000, 0x1000, 0x800000}) _pickAgent->SetBehavior(b);
}

KROQTOMultiSelCommand::~KROQTOMultiSelCommand() {
  ReleaseAgent(_panelListAgent);
  _pickAgent->Release();
}

// The base class goes first, and an aborted activation leaves the current selection untouched.
// Otherwise the whole selection becomes the initial choice: -1 converted to size_t is the largest
// value, so there is no limit.
KROStatusChange KROQTOMultiSelCommand::Activate(KROCommand* from, KRONotification* notification) {
  const KROStatusChange status = KROQTOSaveCommand::Activate(from, notification);
  if (status == KROStatusChangeRC_Aborted) return status;
  _chosen = kro_qto::TakeSelectedProducts(static_cast<size_t>(-1));
  UpdateHSO();
  return KROStatusChangeRC_Completed;
}

// Each click on the panel's list advances _pickToggle; its line is then shown selected only while
// IsPicking holds.
KROBoolean KROQTOMultiSelCommand::cb_REFSEL(void*) {
  ++_pickToggle;
  if (_panelList) {
    if (IsPicking())
      _panelList->SetSelect({0});
    else
      _panelList->ClearSelect();
  }
  if (_panelListAgent) _panelListAgent->InitializeAcquisition();
  return 1;
}

// Each pick toggles a product: with A and B chosen, picking B and C leaves A and C. Picks made
// while picking is off are thrown away.
KROBoolean KROQTOMultiSelCommand::cb_SELP(void*) {
  if (IsPicking()) {
    KROListValKROBaseUnknown_var* values = _pickAgent->GetListOfValues();
    for (int i = 1; i <= values->Size(); ++i) {
      KROPathElement* path = static_cast<KROPathElement*>((*values)[i].get());
      KROPrdProduct* picked = path ? AsProduct(path->GetLeaf()) : nullptr;
      if (!picked) continue;
      bool removed = false;
      for (auto it = _chosen.begin(); it != _chosen.end(); ++it)
        if (AsProduct(it->get()) == picked) {
          // Erasing invalidates the iterator, so the loop must be left at once.
          _chosen.erase(it);
          removed = true;
          break;
        }
      if (!removed) _chosen.emplace_back(picked);
    }
    // The list returned by the agent belongs to the caller and is deleted here.
    delete values;
    UpdateHSO();
  }
  // Done even when picking is off; otherwise old values would still be in the agent at the next
  // pick.
  _pickAgent->ClearValues();
  _pickAgent->InitializeAcquisition();
  return 1;
}

// Brings the highlighting and the panel line in step with _chosen, so it has to follow every
// change of that list. Without a panel only the highlighting is updated.
void KROQTOMultiSelCommand::UpdateHSO() {
  KROHSO* hso = KROApplicationFrame::GetFrame()->GetEditor()->GetHSO();
  hso->Empty();
  kro_qto::AddProductPaths(hso, _chosen);
  if (!_panelList) return;
  std::string line;
  if (_chosen.empty()) {
    line = Message("KROQTONeighbourQueryDialog", "empty");
  } else {
    char text[256];
    // Three chosen products give "3 " followed by the catalog's text; snprintf cuts a text too
    // long for the buffer.
    std::snprintf(text, sizeof text, "%d %s", static_cast<int>(_chosen.size()),
                  Message("KROQTONeighbourQueryDialog", "notempty").c_str());
    line = text;
  }
  ShowPanelLine(line);
}

void KROQTOMultiSelCommand::ShowPanelLine(const std::string& line) {
  _panelList->ClearLine();
  _panelList->SetLine(line.c_str(), -1, 64);
  _panelList->SetVisibleTextHeight(1);
  if (IsPicking())
    _panelList->SetSelect({0});
  else
    _panelList->ClearSelect();
}

std::string KROQTOMultiSelCommand::GetResourceFilename(int level) const {
  return level == 0 ? "KROQTOMultiSelCommand" : KROQTOSaveCommand::GetResourceFilename(level - 1);
}

// -------------------------------------------------------- one chosen product

KROQTOSingleSelCommand::KROQTOSingleSelCommand(const char* name) : KROQTOMultiSelCommand(name) {
  for (KROInteractionBehavior b : {0x20, 0x20000, 0x1000, 0x800000}) _pickAgent->SetBehavior(b);
}

KROQTOSingleSelCommand::~KROQTOSingleSelCommand() = default;

// At most one product remains: with A chosen, picking B leaves B, and picking A again leaves none.
// If several were taken over at activation, picking one of them clears them all.
KROBoolean KROQTOSingleSelCommand::cb_SELP(void*) {
  if (IsPicking()) {
    KROPathElement* path = _pickAgent->GetElementValue();
    if (KROPrdProduct* picked = path ? AsProduct(path->GetLeaf()) : nullptr) {
      bool chosen = false;
      for (const KROBaseUnknown_var& c : _chosen) chosen = chosen || AsProduct(c.get()) == picked;
      // Emptied or replaced, the choice has changed: the representation of
      // a former choice is never used again.
      _chosen.clear();
      if (!chosen) _chosen.emplace_back(picked);
      _selectionChanged = 1;
    }
    UpdateHSO();
  }
  _pickAgent->ClearValues();
  _pickAgent->InitializeAcquisition();
  return 1;
}

// Unlike the base version, the choice goes into the current selection instead of the highlighted
// set, and the panel shows the first product's alias instead of a count.
void KROQTOSingleSelCommand::UpdateHSO() {
  KROFrmEditor* editor = KROApplicationFrame::GetFrame()->GetEditor();
  editor->GetHSO()->Empty();
  if (_panelList)
    ShowPanelLine(_chosen.empty() ? Message("KROQTONeighbourQueryDialog", "empty") : AliasOf(_chosen.front().get()));
  // The chosen products become the current selection.
  KROCSO* cso = editor->GetCSO();
  cso->Empty();
  kro_qto::AddProductPaths(cso, _chosen);
}

// Builds the representation of the choice only when it has changed; otherwise the one built before
// is kept. It stays null when nothing is chosen or no chosen product gives a representation.
void KROQTOSingleSelCommand::GetRepFromSelection() {
  if (!_selectionChanged) return;
  _selectionRep.reset();
  if (_chosen.empty()) return;
  auto bag = std::make_unique<KRO3DBagRep>();
  for (const KROBaseUnknown_var& c : _chosen)
    if (KROPrdProduct* p = AsProduct(c.get()))
      if (std::unique_ptr<KRO3DBagRep> rep = p->GiveRep()) bag->AddChild(std::move(rep));
  _selectionChanged = 0;
  if (bag->GetChildCount() > 0) _selectionRep = std::move(bag);
}

std::string KROQTOSingleSelCommand::GetResourceFilename(int level) const {
  return level == 0 ? "KROQTOSingleSelCommand" : KROQTOSaveCommand::GetResourceFilename(level - 1);
}

// ---------------------------------------------------------------- list panel

KROQTOListDialog::KROQTOListDialog()
    : KROFrmDialog(KROApplicationFrame::GetFrame()->GetMainWindow(), "KROQTOListDialog", 0x1040401) {
  // The dialog owns the frame, and the frame is the parent of the editor and the list; attached on
  // four sides, it follows the dialog's size.
  _frame = new KRODlgFrame(this, "Frame001", 0x80001);
  Attach4Sides(_frame);
  _editor = new KRODlgEditor(_frame, "Editor002", 0xc000000);
  _editor->SetVisibleTextWidth(30);
  _frame->Attach4Sides(_editor);
  _list = new KRODlgSelectorList(_frame, "SelectorList003", 0x40000);
  _frame->Attach4Sides(_list);
}

// Level 0 is this class's own resource file; higher levels go to the base class less one, so level
// 1 here is its level 0.
std::string KROQTOListDialog::GetResourceFilename(int level) const {
  return level == 0 ? "KROQTOListDialog" : KROFrmDialog::GetResourceFilename(level - 1);
}
