#ifndef KROQTOShapeCommands_h
#define KROQTOShapeCommands_h
#include <initializer_list>
#include <string>
#include <vector>

#include "KROAutomation.h"
#include "KROQTOCommands.h"
#include "NOVRASpaceTools.h"

class KROCkeUnitFrame;
class KRODlgEditor;
class KRODlgLabel;
class KRODlgPushButton;
class KRODlgSlider;

// A view of the silhouette command: a name and the direction seen along.
struct KROQTOView {
  std::string name;
  float direction[3];
};

// The silhouette panel ("KROSilhouetteDlg"): the chosen product
// ("SelectorList003"), the grain ("Editor005", from the setting
// "Silhouette_grain"), the views chosen ("Editor007") and the button of the
// view list ("PushButton008").
class KRO_OPTIMIZERSTUDIO_EXPORT KROSilhouetteDlg : public KROFrmDialog {
  KRO_DECLARE_CLASS(KROSilhouetteDlg)
 public:
  KROSilhouetteDlg();
  std::string GetResourceFilename(int level) const override;
  KRODlgSelectorList* _list;
  KROCkeUnitFrame* _grain;
  KRODlgEditor* _views;
  KRODlgPushButton* _listButton;

 protected:
  ~KROSilhouetteDlg() override = default;
};

// The wrapping panel ("KROWrappingDlg"): the chosen product, the grain
// ("Editor005", setting "Wrapping_grain") and the ratio ("_ratSlider", 0 to
// 1.001 in 100 steps, setting "Wrapping_ratio").
class KRO_OPTIMIZERSTUDIO_EXPORT KROWrappingDlg : public KROFrmDialog {
  KRO_DECLARE_CLASS(KROWrappingDlg)
 public:
  KROWrappingDlg();
  std::string GetResourceFilename(int level) const override;
  KRODlgSelectorList* _list;
  KROCkeUnitFrame* _grain;
  KRODlgSlider* _ratio;

 protected:
  ~KROWrappingDlg() override = default;
};

// What the silhouette and wrapping commands share: one chosen product, Apply
// and OK enabled only while there is one, the computation through the
// document's collection as a script would (the alternate-shape settings of
// the command's kind), and the warning of a computation that gave nothing
// (E_OUTOFMEMORY: the result documents emptied) or was refused
// (E_INVALIDARG).
class KRO_OPTIMIZERSTUDIO_EXPORT KROQTOShapeCommand : public KROQTOSingleSelCommand {
  KRO_DECLARE_CLASS(KROQTOShapeCommand)
 public:
  KROStatusChange Activate(KROCommand* from, KRONotification* notification) override;
  KROStatusChange Deactivate(KROCommand* from, KRONotification* notification) override;
  KROStatusChange Cancel(KROCommand* from, KRONotification* notification) override;
  KROBoolean cb_SELP(void* data) override;
  virtual KROBoolean ComputationKO(void* data);
  void Compute(int mode) override;

 protected:
  // kind: "silhouette" or "wrapping" (settings); title: its capitalised
  // form (messages); previewKey: the preview switch in "QuadNavigator".
  KROQTOShapeCommand(const char* name, const char* kind, const char* title, const char* previewKey);
  ~KROQTOShapeCommand() override = default;
  // The panel whose Apply and OK follow the choice.
  virtual KRODlgDialog* Panel() const = 0;
  // The collection's Add; `reached` tells whether the collection could be had.
  virtual HRESULT CallAdd(NOVRAOptimizerWorkBench* optimizer, KROBaseUnknown* product,
                          const KROUnicodeString& shapeName, int32_t activate, int32_t isDefault, bool& reached) = 0;
  void UpdateSensitivity();
  // The state graph on the panel's agents and the command's own.
  void BuildShapeGraph(KRODlgDialog* panel, std::initializer_list<Transition> own);

 private:
  std::string _kind, _title;
  const char* _previewKey;
};

// The silhouette by command (header "Silhouette", class
// "KROQTOSilhouetteCommand"): the six fixed views (front, back, right,
// left, top, bottom) in a list window, all chosen at first; the list
// button shows and hides it; the views text counts the views chosen.
class KRO_OPTIMIZERSTUDIO_EXPORT KROQTOSilhouetteCommand : public KROQTOShapeCommand {
  KRO_DECLARE_CLASS(KROQTOSilhouetteCommand)
 public:
  KROQTOSilhouetteCommand();
  void BuildGraph() override;
  std::string GetResourceFilename(int level) const override;
  virtual KROBoolean cb_LIST(void* data);
  virtual KROBoolean cb_LISTSEL(void* data);
  KROSilhouetteDlg* GetPanel() const { return _panel; }
  KROQTOListDialog* GetViewList() const { return _viewList; }
  const std::vector<KROQTOView>& GetViews() const { return _views; }

 protected:
  ~KROQTOSilhouetteCommand() override;
  KRODlgDialog* Panel() const override;
  HRESULT CallAdd(NOVRAOptimizerWorkBench* optimizer, KROBaseUnknown* product, const KROUnicodeString& shapeName,
                  int32_t activate, int32_t isDefault, bool& reached) override;

 private:
  KROSilhouetteDlg* _panel = nullptr;
  KROQTOListDialog* _viewList = nullptr;
  KRODialogAgent* _listAgent = nullptr;
  KRODialogAgent* _listSelectAgent = nullptr;
  std::vector<KROQTOView> _views;
};

// The wrapping by command (header "Wrapping", class "KROQTOWrappingCommand").
class KRO_OPTIMIZERSTUDIO_EXPORT KROQTOWrappingCommand : public KROQTOShapeCommand {
  KRO_DECLARE_CLASS(KROQTOWrappingCommand)
 public:
  KROQTOWrappingCommand();
  void BuildGraph() override;
  std::string GetResourceFilename(int level) const override;
  KROWrappingDlg* GetPanel() const { return _panel; }

 protected:
  ~KROQTOWrappingCommand() override;
  KRODlgDialog* Panel() const override;
  HRESULT CallAdd(NOVRAOptimizerWorkBench* optimizer, KROBaseUnknown* product, const KROUnicodeString& shapeName,
                  int32_t activate, int32_t isDefault, bool& reached) override;

 private:
  KROWrappingDlg* _panel = nullptr;
};

#endif
