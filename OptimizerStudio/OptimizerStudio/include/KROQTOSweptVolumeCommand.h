#ifndef KROQTOSweptVolumeCommand_h
#define KROQTOSweptVolumeCommand_h
#include <string>

#include "KROQTOCommands.h"

class KRODlgCheckButton;
class KRODlgCombo;
class KRODlgNotify;
class KRODlgPushButton;
class NOVRAReplay;

// The swept-volume panel ("KROSweptVolumeDlg"): the document's replays
// ("Combo003"), the count of the chosen objects ("Editor005"), the button
// showing and hiding the list of candidates ("PushButton006") and the
// level-of-detail switch ("CheckButton007": checked, the coarse level is
// built too).
class KRO_OPTIMIZERSTUDIO_EXPORT KROSweptVolumeDlg : public KROFrmDialog {
  KRO_DECLARE_CLASS(KROSweptVolumeDlg)
 public:
  KROSweptVolumeDlg();
  std::string GetResourceFilename(int level) const override;
  KRODlgCombo* _replays;
  KRODlgEditor* _count;
  KRODlgPushButton* _listButton;
  KRODlgCheckButton* _detail;

 protected:
  ~KROSweptVolumeDlg() override = default;
};

// The swept volume by command (header "QTOSweptVol", class
// "KROQTOSweptVolumeCommand"): the replays of the product document the
// command starts in are offered in the panel's combo, the current one the
// replay of the current selection, else the first; the shuttles of its
// simulations and the products its storyboard drives are the candidates,
// all chosen at first. A pick of a candidate (a shuttle, "SelectionSS", or
// a product, "SelectionPP") takes it out of the choice or puts it back (a
// pick of anything else changes nothing); choosing lines in the list panel
// makes the choice exactly those lines; choosing another replay in the
// combo starts again from its candidates. The computation calls the
// document's swept-volume collection as a script would, on the products
// the chosen shuttles carry and the chosen products, with the
// alternate-shape settings of "sweptvolume"; Apply keeps the call out of
// the journal, OK records it. A document without replay shows the warning
// "warninguse" and the command ends at once; a sweep including a product
// made from a part document (E_INVALIDARG, its results kept) warns
// "PartInSelection" through the state "Warning".
class KRO_OPTIMIZERSTUDIO_EXPORT KROQTOSweptVolumeCommand : public KROQTOSaveCommand {
  KRO_DECLARE_CLASS(KROQTOSweptVolumeCommand)
 public:
  KROQTOSweptVolumeCommand();
  KROStatusChange Activate(KROCommand* from, KRONotification* notification) override;
  std::string GetResourceFilename(int level) const override;
  void BuildGraph() override;
  void Compute(int mode) override;
  virtual KROBoolean cb_LIST(void* data);
  virtual KROBoolean cb_LISTSEL(void* data);
  virtual KROBoolean cb_COMBO(void* data);
  virtual KROBoolean cb_PICK(void* data);
  virtual KROBoolean ComputationKO(void* data);
  // The document has no replay (the replays found again).
  virtual KROBoolean IsDocumentKO(void* data);
  // Shows the no-replay warning (once).
  virtual KROBoolean WarnDocumentKO(void* data);

  KROSweptVolumeDlg* GetPanel() const { return _panel; }
  KROQTOListDialog* GetListPanel() const { return _listPanel; }
  // The no-replay warning (borrowed, the main window's), null when the
  // document has a replay.
  KRODlgNotify* GetNoReplayBox() const { return _noReplayBox; }
  const KROQTOObjectList& GetReplays() const { return _replays; }
  KROBaseUnknown* GetCurrentReplay() const { return _current.get(); }
  const KROQTOObjectList& GetCandidates() const { return _candidates; }
  const KROQTOObjectList& GetChosenProducts() const { return _chosen; }
  const KROQTOObjectList& GetChosenShuttles() const { return _chosenShuttles; }

 protected:
  ~KROQTOSweptVolumeCommand() override;

 private:
  // The replays of the own document, in the order it lists them.
  void FindReplays();
  // The replay becomes current: its driven products are the candidates, all chosen.
  void SelTTToSweep(KROBaseUnknown* replay);
  // The panel, the list panel and the current selection from the choice.
  void UpdateDialog();

  KROQTOObjectList _replays, _candidates, _chosen, _chosenShuttles;
  KROBaseUnknown_var _current;
  KROSweptVolumeDlg* _panel = nullptr;
  KROQTOListDialog* _listPanel = nullptr;
  KRODlgNotify* _noReplayBox = nullptr;
  KRODialogAgent* _listAgent = nullptr;
  KRODialogAgent* _listSelectionAgent = nullptr;
  KRODialogAgent* _comboAgent = nullptr;
  KROPathElementAgent* _pickAgent;
  KROPathElementAgent* _shuttlePickAgent;
};

#endif
