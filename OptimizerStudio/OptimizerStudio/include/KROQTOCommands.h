#ifndef KROQTOCommands_h
#define KROQTOCommands_h
#include <initializer_list>
#include <string>

#include "KRODialog.h"
#include "KROQTOCompute.h"
#include "KROStateCommand.h"
#include "OptimizerStudioExport.h"

class KRODlgNotify;
class KRODlgSelectorList;
class KROPrdProduct;

// The optimizer's computing commands. The user picks products, sets values
// in a panel, computes with Apply as often as wanted and accepts with OK or
// cancels. The computation is a call of the document's automation objects
// (NOVRAOptimizerWorkBench and its collections) made by Compute; the result
// documents come back through the workbench object's KROIQTOListDocuments.
//
// A concrete command builds its graph on the agents declared here: Apply,
// OK and Cancel valued by its panel, the close-warning and
// computation-failure agents of its error box.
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
  // Cancel: forgets the result documents.
  virtual KROBoolean cb_CANCEL(void* data);
  // OK: re-arms its agent, computes (mode 1) and sets the first-time mark.
  virtual KROBoolean cb_OK(void* data);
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
  void BuildSingleState(std::initializer_list<Transition> transitions);

  KRODialogAgent* _applyAgent = nullptr;
  KRODialogAgent* _cancelAgent = nullptr;
  KRODialogAgent* _okAgent = nullptr;
  KRODialogAgent* _closeWarningAgent = nullptr;
  KRODialogAgent* _failureAgent = nullptr;
  int _previewEnabled = 1;
  int _resultsSaved = 0;
  HRESULT _lastStatus = S_OK;

 private:
  KROQTOObjectList _documents;
  KROBaseUnknown_var _ownDocument;
  KROIQTOListDocuments_var _exchange;
  KRODlgNotify* _warning = nullptr;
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
  KRODlgSelectorList* _panelList = nullptr;
  KROQTOObjectList _chosen;
  int _pickToggle = 0;
  KRODialogAgent* _panelListAgent = nullptr;
  KROPathElementAgent* _pickAgent;
};

#endif
