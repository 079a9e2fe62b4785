#ifndef KROQZFFreeSpaceCommand_h
#define KROQZFFreeSpaceCommand_h
#include <string>

#include "KROQTOCommands.h"
#include "KROSi3DBoxRepManipulable.h"
#include "KROVXLInterfaces.h"

class KROCkeUnitFrame;
class KRODlgEditor;
class KRODlgPushButton;
class KRODlgRadioButton;

// The box of a free-space computation as the viewer shows it: the
// manipulable box (a corner and three edge vectors) that the user drags or
// the command sets (Set3DBox); after each change it sends its change
// notification, from its event sender, to its father command. With a
// positive grain it shows the estimated size of the map, " %d bytes ", as a
// text annotation at the box corner (a custom representation added after
// the box's mesh): per edge its length over the grain, truncated, plus 1;
// the product of the three over 8, plus 99. Whoever shows the box adds
// GetRep to a viewer.
class KRO_OPTIMIZERSTUDIO_EXPORT KROSiFreeSpaceBox : public KROSi3DBoxRepManipulable {
  KRO_DECLARE_CLASS(KROSiFreeSpaceBox)
 public:
  // box: the corner, then the three edge vectors. `freeSpace`, when set,
  // is given the box (SetBox) at every change, by Set3DBox or a drag.
  KROSiFreeSpaceBox(KROCommand* father, const double box[12], float grain,
                    KROISiVXLFreeSpace_var freeSpace = KROISiVXLFreeSpace_var());
  void Set3DBox(const double box[12]);
  using KROSi3DBoxRepManipulable::GetBox;
  void GetBox(double box[12]) const;
  void SetGrain(float grain);
  // The size annotation's text, empty until a positive grain was given.
  std::string GetSizeText() const;
  // The command that sends the change notification (a child of the father).
  KROCommand* GetEventSender() const { return _events; }
  KRONotification* GetChangeNotification() const { return _change; }

 protected:
  ~KROSiFreeSpaceBox() override;
  void BoxHasBeenManipulated() override;

 private:
  void Changed();
  KROISiVXLFreeSpace_var _freeSpace;
  float _grain = 0.0f;
  KROCommand* _events;
  KRONotification* _change;
};

// The free-space panel: the result name ("Editor025"), the choice line
// ("SelectorList003"), the accuracy ("Editor006"), the types
// ("RadioButton008", "RadioButton009"), the fit button ("PushButton004")
// and the bounds ("Editor013", "Editor015", "Editor017" the minima in x, y,
// z; "Editor019", "Editor021", "Editor023" the maxima).
class KRO_OPTIMIZERSTUDIO_EXPORT KROQZFFreeSpaceDialog : public KROFrmDialog {
  KRO_DECLARE_CLASS(KROQZFFreeSpaceDialog)
 public:
  explicit KROQZFFreeSpaceDialog(KRODialog* parent);
  std::string GetResourceFilename(int level) const override;
  KRODlgEditor* _name;
  KRODlgSelectorList* _list;
  KROCkeUnitFrame* _accuracy;
  KRODlgRadioButton* _types[2];
  KRODlgPushButton* _fit;
  // x, y, z minima then maxima.
  KROCkeUnitFrame* _bounds[6];

 protected:
  ~KROQZFFreeSpaceDialog() override = default;
};

// The free space by command (header "FreeSpaceN"): around the chosen
// products, or every product when none is chosen, in the box of the panel
// (typed, dragged or fitted to the chosen products), at the accuracy, type
// and result name of the panel, through the document's free-space
// collection. The inputs start from the settings ("FreeSpace_accuracy",
// "FreeSpace_type", the six bounds, "FreeSpace_shapename") and are written
// back at each computation. An accuracy not above 0 is refused; bounds typed
// out of order are put in order.
class KRO_OPTIMIZERSTUDIO_EXPORT KROQZFFreeSpaceCommand : public KROQTOMultiSelCommand {
  KRO_DECLARE_CLASS(KROQZFFreeSpaceCommand)
 public:
  KROQZFFreeSpaceCommand();
  void BuildGraph() override;
  KROStatusChange Activate(KROCommand* from, KRONotification* notification) override;
  KROStatusChange Deactivate(KROCommand* from, KRONotification* notification) override;
  KROStatusChange Cancel(KROCommand* from, KRONotification* notification) override;
  void Compute(int mode) override;
  KROBoolean cb_APPLY(void* data) override;
  KROBoolean cb_SELP(void* data) override;
  virtual void UpdateDialog() {}
  virtual KROBoolean cb_ACCURACY(void* data);
  virtual KROBoolean cb_TRIM_ON_SEL(void* data);
  virtual KROBoolean cb_ANY_CHANGE(void* data);
  virtual KROBoolean cb_BOX_EDIT(void* data);
  // The box from the box representation (mode 1), from the corners given
  // (2) or from the bound editors (3); the corners are written back.
  virtual void SetCorners(double low[3], double high[3], int mode);
  void cb_BoxManipulated(KROCommand* sender, KRONotification* notification, KROCommandClientData data);
  std::string GetResourceFilename(int level) const override;

  KROQZFFreeSpaceDialog* GetPanel() const { return _panel; }
  KROSiFreeSpaceBox* GetBoxRep() const { return _boxRep; }
  float GetAccuracy() const { return _accuracy; }

 protected:
  ~KROQZFFreeSpaceCommand() override;

 private:
  double _low[3] = {0, 0, 0}, _high[3] = {0, 0, 0};
  float _accuracy = 10.0f;
  KROSiFreeSpaceBox* _boxRep = nullptr;
  KROQZFFreeSpaceDialog* _panel = nullptr;
  KRODialogAgent* _changeAgent = nullptr;
  KRODialogAgent* _accuracyAgent = nullptr;
  KRODialogAgent* _fitAgent = nullptr;
  KRODialogAgent* _boundsAgent = nullptr;
};

#endif
