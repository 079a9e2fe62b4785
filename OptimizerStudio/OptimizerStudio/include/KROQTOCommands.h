#ifndef KROQTOCommands_h
#define KROQTOCommands_h
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "KRO3DBagRep.h"
#include "KRODialog.h"
#include "KROQTOCompute.h"
#include "KROStateCommand.h"
#include "OptimizerStudioExport.h"

class KRODlgNotify;
class KRODlgSelectorList;
class KROPrdProduct;
class KROSaveBox;
class KROVMKPreview;

// The optimizer's computing commands. The user picks products, sets values
// in a panel, computes with Apply as often as wanted and accepts with OK or
// cancels. The computation is a call of the document's automation objects
// (NOVRAOptimizerWorkBench and its collections) made by Compute; the result
// documents come back through the workbench object's KROIQTOListDocuments.
//
// A concrete command builds its graph on the agents declared here: Apply,
// OK and Cancel valued by its panel, the close-warning and
// computation-failure agents of its error box.
//
// Apply shows the result documents in the command's preview window. OK
// computes once more and offers each result document that is dirty
// (KROIPersistent) for saving in a save box, one after the other; a
// cancelled box asks whether to stop saving: yes ends the command with its
// changes undone, no opens the same document's box again. Cancel undoes the
// command's changes unless its results were saved: the named shapes of the
// products of its document come back as they were before its first
// computation.
class KRO_OPTIMIZERSTUDIO_EXPORT KROQTOSaveCommand : public KROStateCommand {
  KRO_DECLARE_CLASS(KROQTOSaveCommand)
 public:
  explicit KROQTOSaveCommand(const char* name = "KROQTOSaveCommand");
  KROQTOSaveCommand(const KROQTOSaveCommand&) = delete;
  KROQTOSaveCommand& operator=(const KROQTOSaveCommand&) = delete;

  // The compute-request flag (KROQTOComputeFlags): -1 unless a command is
  // computing.
  static int GetComputeToDoFlag() { return KROQTOComputeFlags::GetComputeToDoFlag(); }

  // Apply: re-arms its agent, computes (mode 0), clears the first-time mark.
  virtual KROBoolean cb_APPLY(void* data);
  // Cancel: forgets the result documents; undoes the changes at the end
  // unless the results were saved.
  virtual KROBoolean cb_CANCEL(void* data);
  // OK: re-arms its agent, computes (mode 1), starts the saving and sets the
  // first-time mark.
  virtual KROBoolean cb_OK(void* data);
  // The saving chain: the next dirty result document's save box, or (none
  // left) the end.
  virtual KROBoolean cb_SAVE(void* data);
  // A save box was cancelled: the yes/no question.
  virtual KROBoolean cb_CANCEL_SAVING(void* data);
  // The end of the saving: the own document active again.
  virtual KROBoolean cb_END(void* data);
  // Closes the error box and re-arms the close-warning agent.
  virtual KROBoolean CloseWarning(void* data);
  // The computation: mode 0 from Apply, 1 from OK.
  virtual void Compute(int mode) = 0;
  // Empties the result-document list (the documents are not closed).
  virtual void DestroyAllDocuments(int mode);

  const KROQTOObjectList& GetResultDocuments() const { return _documents; }
  HRESULT GetLastComputationStatus() const { return _lastStatus; }
  // The error box while one is shown (borrowed), else null.
  KRODlgNotify* GetWarningBox() const { return _warning; }
  // The save box open on a result document (borrowed), else null.
  KROSaveBox* GetSaveBox() const { return _saveBox; }
  // The question asked when a save box is cancelled (borrowed), null before.
  KRODlgNotify* GetCancelSavingBox() const { return _cancelSavingBox; }
  // The preview window (borrowed), null without a main window.
  KROVMKPreview* GetPreview() const { return _preview; }
  int AreResultsSaved() const { return _resultsSaved; }
  // The message resource of each level of the class chain.
  virtual std::string GetResourceFilename(int level) const;

 protected:
  ~KROQTOSaveCommand() override;
  // Shows the error box (built on first use with the messages of the keys
  // in catalog "KROQTOSaveCommand"; later calls show it unchanged).
  bool WarningPopup(void* data, const char* titleKey, const char* textKey);
  // The document the command was started in (the current editor's), or null.
  KROBaseUnknown* GetOwnDocument() const { return _ownDocument.get(); }
  // Reads back the result documents the last automation call listed.
  void TakeResultDocuments();
  // Keeps only the first result document.
  void KeepOnlyFirstResult() {
    if (_documents.size() > 1) _documents.resize(1);
  }
  // The OK, Apply and Cancel agents of the panel (Cancel on its window
  // close too).
  void MakePanelAgents(KRODlgDialog* panel);
  // The one state "state0", waiting for the agents given, each valued
  // agent running its action and staying there or ending the command.
  struct Transition {
    KRODialogAgent* agent;
    bool ends;
    KROStateCommandMethod action;
  };
  // The OK agent leads to the saving state "state1", the failure agent to
  // the state "Warning" (left by the close-warning agent).
  void BuildSingleState(std::initializer_list<Transition> transitions) {
    BuildStates(std::vector<Transition>(transitions));
  }
  void BuildStates(const std::vector<Transition>& transitions);
  // Shows the result documents in the preview (when enabled and there are some).
  void PutDocumentsInPreview();
  // Position (from 1) of the result document whose save box was opened, or
  // 0 when no dirty one is left.
  int LaunchSaveNextDirtyDocument();
  void exitPreviewCB(KROCommand*, KRONotification*, KROCommandClientData);
  void CancelSavingCB(KROCommand*, KRONotification*, KROCommandClientData);
  void _SaveCancelled(KROCommand*, KRONotification*, KROCommandClientData);
  void _HasBeenDeleted(KROCommand*, KRONotification*, KROCommandClientData);
  void UndoChanges() override;

  KRODialogAgent* _applyAgent = nullptr;
  KRODialogAgent* _cancelAgent = nullptr;
  KRODialogAgent* _okAgent = nullptr;
  KRODialogAgent* _closeWarningAgent = nullptr;
  KRODialogAgent* _failureAgent = nullptr;
  // The failure action of the concrete command (its warning).
  KROStateCommandMethod _failureAction = nullptr;
  KRODialogAgent* _saveAgent = nullptr;
  KRODialogAgent* _cancelSavingAgent = nullptr;
  KRODialogAgent* _endAgent = nullptr;
  int _previewEnabled = 1;
  int _resultsSaved = 0;
  HRESULT _lastStatus = S_OK;

 private:
  // The named shapes of a reference, as they were.
  struct ShapesBefore {
    KROBaseUnknown_var reference;
    std::vector<std::pair<std::string, std::unique_ptr<KRO3DBagRep>>> shapes;
    std::vector<KROBaseUnknown_var> links;  // what each shape stands for, or null
    std::string active, fallback;
  };
  void TakeUndoSnapshot();
  void CloseSaveBox();

  KROQTOObjectList _documents;
  KROBaseUnknown_var _ownDocument;
  KROIQTOListDocuments_var _exchange;
  KRODlgNotify* _warning = nullptr;
  KRODlgNotify* _cancelSavingBox = nullptr;
  KROSaveBox* _saveBox = nullptr;
  int _saveCancelledId = 0, _boxDeletedId = 0;
  int _documentsToSave = 0, _savingStart = 0, _lastLaunch = -1, _saveCancelled = 0;
  KROVMKPreview* _preview = nullptr;
  bool _snapshotTaken = false;
  std::vector<std::unique_ptr<ShapesBefore>> _before;
  // The documents the product document was to save with itself before.
  std::vector<KROBaseUnknown_var> _savedWithBefore;
};

// Base of the commands on several chosen products. The choice starts from
// the current selection at activation (which is then emptied); each pick of
// a product ("SelectionPP") adds it, or removes it when already chosen,
// while picking is on. Clicking the panel's one-line list switches picking
// off and on. The chosen products are highlighted and counted on the line.
class KRO_OPTIMIZERSTUDIO_EXPORT KROQTOMultiSelCommand : public KROQTOSaveCommand {
  KRO_DECLARE_CLASS(KROQTOMultiSelCommand)
 public:
  explicit KROQTOMultiSelCommand(const char* name = "KROQTOSaveCommand");
  KROStatusChange Activate(KROCommand* from, KRONotification* notification) override;
  virtual void UpdateHSO();
  virtual KROBoolean cb_REFSEL(void* data);
  virtual KROBoolean cb_SELP(void* data);
  const KROQTOObjectList& GetChosenProducts() const { return _chosen; }
  // Picking is on while the toggle is even.
  bool IsPicking() const { return _pickToggle % 2 == 0; }
  std::string GetResourceFilename(int level) const override;

 protected:
  ~KROQTOMultiSelCommand() override;
  // Shows the one line of the panel's list, selected while picking is on.
  void ShowPanelLine(const std::string& line);
  KRODlgSelectorList* _panelList = nullptr;
  KROQTOObjectList _chosen;
  int _pickToggle = 0;
  KRODialogAgent* _panelListAgent = nullptr;
  KROPathElementAgent* _pickAgent;
};

// Base of the commands on one chosen product (offset, thickness,
// silhouette, wrapping). It shares the multi-selection command's choice at
// activation (every product of the current selection is kept), its picking
// switch and its panel line, but a pick makes the picked product the only
// one chosen, or empties the choice when it was already chosen. The panel
// line shows the first chosen product's name; the chosen products become
// the current selection, each by its path from the root.
class KRO_OPTIMIZERSTUDIO_EXPORT KROQTOSingleSelCommand : public KROQTOMultiSelCommand {
  KRO_DECLARE_CLASS(KROQTOSingleSelCommand)
 public:
  explicit KROQTOSingleSelCommand(const char* name = "KROQTOSaveCommand");
  void UpdateHSO() override;
  KROBoolean cb_SELP(void* data) override;
  std::string GetResourceFilename(int level) const override;
  // The bag of the chosen products' representations in the root's frame
  // (borrowed), null when none has one; see GetRepFromSelection.
  const KRO3DBagRep* GetSelectionRep() const { return _selectionRep.get(); }

 protected:
  ~KROQTOSingleSelCommand() override;
  // Rebuilds the selection representation when the choice changed since
  // the last call.
  void GetRepFromSelection();
  void CreateDocumentFromRep() {}

  int _selectionChanged = 1;
  int _parametersChanged = 1;
  std::unique_ptr<KRO3DBagRep> _selectionRep;
};

// A small panel of a frame holding a two-line editor and a list.
class KRO_OPTIMIZERSTUDIO_EXPORT KROQTOListDialog : public KROFrmDialog {
  KRO_DECLARE_CLASS(KROQTOListDialog)
 public:
  KROQTOListDialog();
  std::string GetResourceFilename(int level) const override;
  KRODlgFrame* _frame;
  KRODlgEditor* _editor;
  KRODlgSelectorList* _list;

 protected:
  ~KROQTOListDialog() override = default;
};

#endif
