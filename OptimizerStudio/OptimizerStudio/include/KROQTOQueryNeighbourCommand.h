#ifndef KROQTOQueryNeighbourCommand_h
#define KROQTOQueryNeighbourCommand_h
#include "KROQTOCommands.h"

class KROCkeUnitFrame;
class KRODlgLabel;
class KRODlgMultiList;
class KRODlgPushButton;
class KRODlgRadioButton;

// The neighbour-query panel: the choice line ("SelectorList003"), the
// clearance ("Editor005") and accuracy ("Editor007") lengths, the button of
// the memory panel ("PushButton008"), the three modes ("RadioButton010" to
// "RadioButton012") and the products found ("MultiList014").
class KRO_OPTIMIZERSTUDIO_EXPORT KROQTONeighbourQueryDialog : public KROFrmDialog {
  KRO_DECLARE_CLASS(KROQTONeighbourQueryDialog)
 public:
  explicit KROQTONeighbourQueryDialog(KRODialog* parent);
  std::string GetResourceFilename(int level) const override;
  KRODlgSelectorList* _list;
  KROCkeUnitFrame *_clearance, *_accuracy;
  KRODlgPushButton* _more;
  KRODlgRadioButton* _modes[3];
  KRODlgMultiList* _found;

 protected:
  ~KROQTONeighbourQueryDialog() override = default;
};

// The memory panel: the size of the voxel-map cache in KiB
// ("T123456789012345") and the button emptying it ("PushButton012").
class KRO_OPTIMIZERSTUDIO_EXPORT KROQTOMemoryCacheDialog : public KROFrmDialog {
  KRO_DECLARE_CLASS(KROQTOMemoryCacheDialog)
 public:
  KROQTOMemoryCacheDialog(KRODialog* parent, int option, int style);
  std::string GetResourceFilename(int level) const override;
  KRODlgLabel* _size;
  KRODlgPushButton* _reset;

 protected:
  ~KROQTOMemoryCacheDialog() override = default;
};

// The neighbour query by command (header "Query3dmapN"): the products near
// the chosen ones at the clearance and accuracy typed, in the mode of the
// radio buttons, listed on the panel at each Apply and made the current
// selection at OK. Clearance, accuracy and mode start from the settings
// "Query_clearance", "Query_accuracy" and "Query_type" and are written back
// at each computation. A clearance below 0 or an accuracy not above 0 is
// refused, the editor showing the former value again. Apply and OK are
// enabled while products are chosen or after a change; Apply is disabled
// after it ran until the next change.
class KRO_OPTIMIZERSTUDIO_EXPORT KROQTOQueryNeighbourCommand : public KROQTOMultiSelCommand {
  KRO_DECLARE_CLASS(KROQTOQueryNeighbourCommand)
 public:
  KROQTOQueryNeighbourCommand();
  void BuildGraph() override;
  KROStatusChange Activate(KROCommand* from, KRONotification* notification) override;
  KROStatusChange Deactivate(KROCommand* from, KRONotification* notification) override;
  KROStatusChange Cancel(KROCommand* from, KRONotification* notification) override;
  void Compute(int mode) override;
  KROBoolean cb_APPLY(void* data) override;
  KROBoolean cb_SELP(void* data) override;
  virtual KROBoolean cb_CLEARANCE(void* data);
  virtual KROBoolean cb_ACCURACY(void* data);
  virtual KROBoolean cb_MORE(void* data);
  virtual KROBoolean cb_RESETC(void* data);
  virtual KROBoolean cb_ANY_CHANGE(void* data);
  virtual void UpdateDialog();

  KROQTONeighbourQueryDialog* GetPanel() const { return _panel; }
  KROQTOMemoryCacheDialog* GetMemoryPanel() const { return _memory; }
  const KROQTOObjectList& GetFoundProducts() const { return _found; }
  float GetClearance() const { return _clearance; }
  float GetAccuracy() const { return _accuracy; }
  std::string GetResourceFilename(int level) const override;

 protected:
  ~KROQTOQueryNeighbourCommand() override;

 private:
  void SetApplyAndOK(int sensitivity);
  // Takes the length typed in an editor when it is positive (or zero when
  // allowed), else shows the former value again; re-arms the agent.
  void TakeLength(KROCkeUnitFrame* editor, float& value, bool zeroAllowed, KRODialogAgent* agent);
  KROQTOObjectList _found;
  float _accuracy = 0.0f, _clearance = 0.0f;
  KROQTONeighbourQueryDialog* _panel = nullptr;
  KROQTOMemoryCacheDialog* _memory = nullptr;
  KRODialogAgent* _changeAgent = nullptr;
  KRODialogAgent* _clearanceAgent = nullptr;
  KRODialogAgent* _accuracyAgent = nullptr;
  KRODialogAgent* _memoryAgent = nullptr;
  KRODialogAgent* _resetAgent = nullptr;
};

#endif
