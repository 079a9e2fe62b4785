#ifndef KROQTOOffsetCommand_h
#define KROQTOOffsetCommand_h
#include <vector>

#include "KROAutomation.h"
#include "KROQTOCommands.h"
#include "NOVRASpaceTools.h"

class KROCkeUnitFrame;
class KRODlgCheckButton;
class KRODlgLabel;

// The first axis of a constraint's markers for a normal n: the unit
// horizontal direction (n.y, -n.x, 0) / |(n.x, n.y)|, or, when n is
// vertical within a single-precision tolerance, (1, 0, 0) (|n.x| small) or
// (0, +-1, 0) by the sign of n.x (|n.y| small).
KRO_OPTIMIZERSTUDIO_EXPORT void KROQTOFirstAxis(const double normal[3], double axis[3]);

// An orientation constraint placed on a product's face: its markers' frame
// (first axis, second axis, third axis along the picked normal turned away
// from the viewer, then the picked point), the point, and the direction
// the face must face (towards the viewer when placed).
struct KROQTOConstraint {
  double placement[12];
  float point[3];
  float direction[3];
};

// The panel of the offset ("KROOffsetDlg") and thickness ("KROThicknessDlg")
// commands: the chosen product ("SelectorList003"), one or two distances
// as lengths ("Editor005", and "Editor007" for the thickness) and the
// constraint switch ("CheckButton006", or "CheckButton008").
class KRO_OPTIMIZERSTUDIO_EXPORT KROQTODistanceDlg : public KROFrmDialog {
  KRO_DECLARE_CLASS(KROQTODistanceDlg)
 public:
  // A panel of that name with a distance editor per initial value (one or two).
  KROQTODistanceDlg(const char* name, const std::vector<double>& initial);
  std::string GetResourceFilename(int level) const override;
  KRODlgFrame* _frame;
  KRODlgSelectorList* _list;
  std::vector<KRODlgLabel*> _labels;
  std::vector<KROCkeUnitFrame*> _distances;
  KRODlgCheckButton* _switch;

 protected:
  ~KROQTODistanceDlg() override = default;
};

// What the offset and thickness commands share: a single-selection command
// whose panel gives distances and a constraint switch. While the switch is
// on, product picking is off and clicks on the product place orientation
// constraints (at most 50; a click on a constraint's arrow reverses it, one
// on its plane deletes it); Apply and OK compute through the document's
// collection as a script would, passing the constraints when the switch is
// on. Apply, OK and the switch are enabled only while a product is chosen.
// A computation refused for its arguments (E_INVALIDARG) shows the warning
// box ("TitleSelectionIsPart", "SelectionIsPart"); a warning document the
// collection lists with the result is kept apart from the result documents.
class KRO_OPTIMIZERSTUDIO_EXPORT KROQTOConstraintCommand : public KROQTOSingleSelCommand {
  KRO_DECLARE_CLASS(KROQTOConstraintCommand)
 public:
  static const int kMaxConstraints = 50;
  void BuildGraph() override;
  KROStatusChange Activate(KROCommand* from, KRONotification* notification) override;
  KROStatusChange Deactivate(KROCommand* from, KRONotification* notification) override;
  KROStatusChange Cancel(KROCommand* from, KRONotification* notification) override;
  KROBoolean cb_SELP(void* data) override;
  // The switch changed: the constraint mode on or off (picking the other way).
  virtual KROBoolean cb_CONST(void* data);
  // The failure action: the warning box of a refused computation.
  virtual KROBoolean ComputationKO(void* data);
  void Compute(int mode) override;

  KROQTODistanceDlg* GetPanel() const { return _panel; }
  bool IsConstraintMode() const { return _constraintMode; }
  const std::vector<KROQTOConstraint>& GetConstraints() const { return _constraints; }
  // The warning document of the last computation, or null.
  KROBaseUnknown* GetWarningDocument() const { return _warningDocument.get(); }
  // A click on the product at `point` with the face normal `normal`, seen
  // from `eye`: a new constraint while the constraint mode is on; false
  // when the mode is off or 50 constraints are placed.
  bool PlaceConstraint(const double point[3], const double normal[3], const double eye[3]);
  // A click on a constraint's arrow (reverses it) or plane (deletes it; the
  // later ones move down); false for no such constraint.
  bool ReverseConstraint(int index);
  bool DeleteConstraint(int index);

 protected:
  KROQTOConstraintCommand(const char* name, const char* panelName, const char* previewKey,
                          std::vector<const char*> distanceKeys, const char* alternateKind);
  ~KROQTOConstraintCommand() override;
  // The collection's Add with the distances read from the panel;
  // `reached` tells whether the collection could be had.
  virtual HRESULT CallAdd(NOVRAOptimizerWorkBench* optimizer, KROBaseUnknown* product,
                          const std::vector<double>& distances, int32_t constraintSwitch,
                          const KROVariant& constraints, const KROUnicodeString& shapeName, int32_t activate,
                          int32_t isDefault, bool& reached) = 0;
  void UpdateSensitivity();

 private:
  const char* _panelName;
  const char* _previewKey;
  std::vector<const char*> _distanceKeys;
  const char* _alternateKind;
  KROQTODistanceDlg* _panel = nullptr;
  KRODialogAgent* _switchAgent = nullptr;
  bool _constraintMode = false;
  std::vector<KROQTOConstraint> _constraints;
  KROBaseUnknown_var _warningDocument;
};

// The offset by command (header "Offset", class "KROQTOOffsetCommand"):
// one distance, the setting "Offset", the collection NOVRAQTOOffsets.
class KRO_OPTIMIZERSTUDIO_EXPORT KROQTOOffsetCommand : public KROQTOConstraintCommand {
  KRO_DECLARE_CLASS(KROQTOOffsetCommand)
 public:
  KROQTOOffsetCommand();
  std::string GetResourceFilename(int level) const override;

 protected:
  ~KROQTOOffsetCommand() override = default;
  HRESULT CallAdd(NOVRAOptimizerWorkBench* optimizer, KROBaseUnknown* product, const std::vector<double>& distances,
                  int32_t constraintSwitch, const KROVariant& constraints, const KROUnicodeString& shapeName,
                  int32_t activate, int32_t isDefault, bool& reached) override;
};

// The thickness by command (header "Thickness", class
// "KROQTOThicknessCommand"): two distances, the settings "Thickness1" and
// "Thickness2", the collection NOVRAQTOThicknesses.
class KRO_OPTIMIZERSTUDIO_EXPORT KROQTOThicknessCommand : public KROQTOConstraintCommand {
  KRO_DECLARE_CLASS(KROQTOThicknessCommand)
 public:
  KROQTOThicknessCommand();
  std::string GetResourceFilename(int level) const override;

 protected:
  ~KROQTOThicknessCommand() override = default;
  HRESULT CallAdd(NOVRAOptimizerWorkBench* optimizer, KROBaseUnknown* product, const std::vector<double>& distances,
                  int32_t constraintSwitch, const KROVariant& constraints, const KROUnicodeString& shapeName,
                  int32_t activate, int32_t isDefault, bool& reached) override;
};

#endif
