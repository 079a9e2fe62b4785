#ifndef KROQTOOffsetCommand_h
#define KROQTOOffsetCommand_h
#include <memory>
#include <vector>

#include "KRO3DBagRep.h"
#include "KROAutomation.h"
#include "KROManipulator.h"
#include "KROQTOCommands.h"
#include "NOVRASpaceTools.h"

class KROCkeUnitFrame;
class KRODlgCheckButton;
class KRODlgLabel;
class KROManipulator;
class KRONavigation3DViewer;
class KROPathElement;
class KROSelector;
class KROSurfacicRep;

// The first axis of a constraint's markers for a normal n: the unit
// horizontal direction (n.y, -n.x, 0) / |(n.x, n.y)|, or, when n is
// vertical within a single-precision tolerance, (1, 0, 0) (|n.x| small) or
// (0, +-1, 0) by the sign of n.x (|n.y| small).
KRO_OPTIMIZERSTUDIO_EXPORT void KROQTOFirstAxis(const double normal[3], double axis[3]);

// An orientation constraint placed on a product's face: its markers' frame
// (first axis, second axis, third axis along the picked normal turned away
// from the viewer, then the picked point), the point, and the direction
// the face must face (towards the viewer when placed); and the pick that
// placed it: the mesh picked (borrowed, null when placed without a pick),
// its sub-element and the pick's identifier.
struct KROQTOConstraint {
  double placement[12];
  float point[3];
  float direction[3];
  const KROSurfacicRep* picked;
  int subElement;
  int pickId;
};

// The frame of a constraint placed at `point` on a face of normal `normal`
// seen from `eye` (placement, point and direction; the pick fields are left
// as they are); false for a null or non-finite normal.
KRO_OPTIMIZERSTUDIO_EXPORT bool KROQTOConstraintFrame(const double point[3], const double normal[3],
                                                      const double eye[3], KROQTOConstraint& constraint);

// The markers of a constraint and of the pointer in the 3D viewer, made in
// the marker's own frame (the constraint's placement goes on the bag): an
// arrow of length 20 and head 5 from the origin along -z, drawn in the
// editing colour (flag 0, word 0xf7014000) or the display colour (flag 1,
// 0xf4014000), its sphere centred at (0, 0, -5) with radius 5; a plane
// square of side 20 on x and y, colour 0xF8 or 0xF4, its sphere at the
// origin with radius 10; the pointer's marker both in the editing colour,
// its sphere at the origin with radius 15.
KRO_OPTIMIZERSTUDIO_EXPORT std::unique_ptr<KRO3DBagRep> KROQTONewArrowRep(int flag);
KRO_OPTIMIZERSTUDIO_EXPORT std::unique_ptr<KRO3DBagRep> KROQTONewPlaneRep(int flag);
KRO_OPTIMIZERSTUDIO_EXPORT std::unique_ptr<KRO3DBagRep> KROQTONewSelectorRep();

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
// on its plane deletes it). The pointer reaches the command through a
// selector attached on the root product's path through the command's model
// events, and through manipulators on each constraint's markers, all shown
// in the current window's viewer: the edit pair while the mode is on, the
// display pair while it is off. Apply and OK compute through the document's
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

  // The markers of constraint `index`: 0 edit arrow, 1 edit plane, 2
  // display arrow, 3 display plane; and its arrow (0) and plane (1)
  // manipulators. Null outside.
  const KRO3DBagRep* GetMarker(int index, int which) const;
  KROManipulator* GetMarkerManipulator(int index, int which) const;
  // The marker that follows the pointer (hidden until the pointer is over
  // the product in constraint mode), and the selector that takes the
  // pointer's events over the product while the mode is on (null off).
  const KRO3DBagRep* GetSelectorRep() const { return _selectorRep.get(); }
  KROSelector* GetSelector() const { return _selector; }
  KRONavigation3DViewer* GetViewer() const { return _viewer; }
  // The pointer over the product (the selector's call-back): moves show the
  // pointer's marker on the face, a click on a mesh places a constraint, the
  // pointer leaving hides the marker.
  void SelectAGP(KROCommand* sender, KRONotification* notification, KROCommandClientData data);
  // Clicks on a constraint's arrow (reverse) and plane (delete).
  void ManipArrowActivateCallback(KROCommand* sender, KRONotification* notification, KROCommandClientData data);
  void ManipPlaneActivateCallback(KROCommand* sender, KRONotification* notification, KROCommandClientData data);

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
  struct Markers {
    std::unique_ptr<KRO3DBagRep> reps[4];
    KROManipulator* manipulators[2] = {nullptr, nullptr};
    int callbacks[4] = {0, 0, 0, 0};
  };
  bool AddConstraint(const double point[3], const double normal[3], const double eye[3],
                     const KROSurfacicRep* picked, int subElement, int pickId);
  void ShowMarkers(bool editing);
  void RemoveMarkers(Markers& markers);
  void RemoveSelector();
  void MarkerClicked(KROCommand* sender, KRONotification* notification, int which);
  // Shows a warning document's representation (borrowed; null: none), in
  // place of the one shown before.
  void ShowWarningRep(KRO3DBagRep* rep);
  void Redraw();
  const char* _panelName;
  const char* _previewKey;
  std::vector<const char*> _distanceKeys;
  const char* _alternateKind;
  KROQTODistanceDlg* _panel = nullptr;
  KRODialogAgent* _switchAgent = nullptr;
  bool _constraintMode = false;
  std::vector<KROQTOConstraint> _constraints;
  std::vector<Markers> _markers;
  KROBaseUnknown_var _warningDocument;
  KRONavigation3DViewer* _viewer = nullptr;  // held
  KROIModelEvents_var _modelEvents;          // the root product's, or null
  KRO3DBagRep* _warningRep = nullptr;        // the warning document's, shown
  KROPathElement* _selectorPath = nullptr;   // held
  KROSelector* _selector = nullptr;
  int _selectorCallbacks[3] = {0, 0, 0};
  std::unique_ptr<KRO3DBagRep> _selectorRep;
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
