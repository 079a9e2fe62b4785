#ifndef KROQTOPartCompCommand_h
#define KROQTOPartCompCommand_h
#include <memory>
#include <string>

#include "KRO3DBagRep.h"
#include "KROQTOCommands.h"

class KROCkeUnitFrame;
class KRODlgCheckButton;
class KRODlgCombo;
class KRODlgLabel;
class KRODlgSlider;
class KRONavigation3DViewer;
class KRO3DViewpoint;

// The comparison panel ("KROPartComparisonDlg"): the old and the new
// product ("SelectorList003", "SelectorList006"), the accuracy
// ("Editor009", setting "Comp_acc"), the display accuracy as a ratio of it
// ("_ratSlider", 1 to 10 in 200 steps; the value shown in the label
// "0123456789", kept in the hidden "Editor011", setting "Displ_acc"), the
// results ("_TypeCombo": added, removed, both) and the position option
// ("_PositionButton": each product in its own frame), from the setting
// "Compar_type" (0 to 5, 3 and more with the option).
class KRO_OPTIMIZERSTUDIO_EXPORT KROPartComparisonDlg : public KROFrmDialog {
  KRO_DECLARE_CLASS(KROPartComparisonDlg)
 public:
  explicit KROPartComparisonDlg(unsigned long style);
  std::string GetResourceFilename(int level) const override;
  KRODlgSelectorList* _oldList;
  KRODlgSelectorList* _newList;
  KROCkeUnitFrame* _accuracy;
  KRODlgLabel* _displayText;
  KROCkeUnitFrame* _display;
  KRODlgCombo* _type;
  KRODlgCheckButton* _position;
  KRODlgSlider* _ratio;

 protected:
  ~KROPartComparisonDlg() override = default;
};

// The window of the two versions side by side: the old product with the
// added material in the first viewer, the new product with the removed
// material in the second. Turning either view turns the other the same
// way, once (a guard stops the copy from coming back). The representations
// are borrowed: the command keeps them while they are attached.
class KRO_OPTIMIZERSTUDIO_EXPORT KROQTODoubleViewer : public KROFrmDialog {
  KRO_DECLARE_CLASS(KROQTODoubleViewer)
 public:
  explicit KROQTODoubleViewer(KRODialog* parent);
  std::string GetResourceFilename(int level) const override;
  void AttachReps(const KRO3DBagRep* oldProduct, const KRO3DBagRep* added, const KRO3DBagRep* newProduct,
                  const KRO3DBagRep* removed);
  KRONavigation3DViewer* GetViewer(int which) const { return which == 1 ? _viewer1 : _viewer2; }
  KRODlgLabel* GetTitle(int which) const { return which == 1 ? _title1 : _title2; }

 protected:
  ~KROQTODoubleViewer() override;

 private:
  void ViewpointModifiedCB(KROCommand* sender, KRONotification*, KROCommandClientData);
  void Unsubscribe();
  KRODlgLabel* _title1;
  KRODlgLabel* _title2;
  int _guard = 0;
  KRONavigation3DViewer* _viewer1;
  KRONavigation3DViewer* _viewer2;
  const KRO3DBagRep* _slots[4] = {nullptr, nullptr, nullptr, nullptr};  // old, added, new, removed
  int _subscription1 = 0, _subscription2 = 0;
};

// The part comparison by command (header "PartCompN", class
// "KROQTOPartCompCommand"): the old product (first list) and the new one
// (second list), each filled by picks while its list is the active one
// (clicking a list makes it active), the accuracies, the results and the
// position option of the panel; the comparison through the document's
// collection as a script would. Apply shows the result in the double
// viewer; a failed comparison disables Apply and OK and warns
// "ComparisonError" through the state "Warning".
class KRO_OPTIMIZERSTUDIO_EXPORT KROQTOPartCompCommand : public KROQTOSaveCommand {
  KRO_DECLARE_CLASS(KROQTOPartCompCommand)
 public:
  KROQTOPartCompCommand();
  KROStatusChange Activate(KROCommand* from, KRONotification* notification) override;
  std::string GetResourceFilename(int level) const override;
  void BuildGraph() override;
  KROBoolean cb_APPLY(void* data) override;
  void Compute(int mode) override;
  virtual void UpdateHSO1();
  virtual void UpdateHSO2();
  virtual KROBoolean cb_REFSEL1(void* data);
  virtual KROBoolean cb_SELP1(void* data);
  virtual KROBoolean cb_REFSEL2(void* data);
  virtual KROBoolean cb_RATIO(void* data);
  virtual KROBoolean cb_ACCU(void* data);
  virtual KROBoolean IsComparisonKO(void* data);
  void exitDoublePreviewCB(KROCommand*, KRONotification*, KROCommandClientData);

  KROPartComparisonDlg* GetPanel() const { return _panel; }
  KROQTODoubleViewer* GetDoubleViewer() const { return _viewer; }
  int GetActiveList() const { return _activeList; }
  const KROQTOObjectList& GetList(int which) const { return which == 1 ? _list1 : _list2; }
  int GetComparisonType() const { return _comparisonType; }

 protected:
  ~KROQTOPartCompCommand() override;
  void PutDocumentsInDoublePreview();

 private:
  void UpdateList(const KROQTOObjectList& list, KRODlgSelectorList* widget, int clicks, std::string& name);
  void UpdateSensitivity();
  void FillDisplayAccuracy();

  KRODlgSelectorList* _list1Widget = nullptr;
  KRODlgSelectorList* _list2Widget = nullptr;
  KROQTOObjectList _list1, _list2;
  int _list1Clicks = 0, _list2Clicks = 1, _activeList = 1;
  KRODialogAgent* _list1Agent = nullptr;
  KROPathElementAgent* _pickAgent;
  KRODialogAgent* _list2Agent = nullptr;
  KRODialogAgent* _sliderAgent = nullptr;
  KRODialogAgent* _accuracyAgent = nullptr;
  KROPartComparisonDlg* _panel = nullptr;
  KROQTODoubleViewer* _viewer = nullptr;
  int _comparisonType = 0;
  std::string _name1, _name2;
  // The representations the double viewer shows.
  std::unique_ptr<KRO3DBagRep> _shown[4];
};

#endif
