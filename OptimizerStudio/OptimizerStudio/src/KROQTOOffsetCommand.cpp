// The offset and thickness commands: their panel, the orientation
// constraints placed on the chosen product, and the computation through
// the document's collections.
#include "KROQTOOffsetCommand.h"

#include <cmath>
#include <cstdio>
#include <new>
#include <string>

#include "KRO3DCustomRep.h"
#include "KRO3DPlanRep.h"
#include "KRO3DViewer.h"
#include "KROApplicationFrame.h"
#include "KROCommandDictionary.h"
#include "KRODlgIndicators.h"
#include "KRODlgWidgets.h"
#include "KROFrmLayout.h"
#include "KROI3DGeoVisu.h"
#include "KROManipulator.h"
#include "KROPathElement.h"
#include "KROPrdDocument.h"
#include "KROPrdInterfaces.h"
#include "KROPrdProduct.h"
#include "KROQTOCommandSupport.h"
#include "KROQTOUtilities.h"
#include "KROSettingRepository.h"
#include "KROSurfacicRep.h"

KRO_IMPLEMENT_CLASS(KROQTODistanceDlg, KROFrmDialog, "OptimizerStudio")
KRO_IMPLEMENT_CLASS(KROQTOConstraintCommand, KROQTOSingleSelCommand, "OptimizerStudio")
KRO_IMPLEMENT_CLASS(KROQTOOffsetCommand, KROQTOConstraintCommand, "OptimizerStudio")
KRO_IMPLEMENT_CLASS(KROQTOThicknessCommand, KROQTOConstraintCommand, "OptimizerStudio")

using kro_qto::AsProduct;
using kro_qto::NewAgent;
using kro_qto::ReleaseAgent;

namespace {
// A normal component below this is taken for zero (single precision).
const double kAxisTolerance = 1e-5;
}  // namespace

// Gives a unit vector in the xy plane, perpendicular to n within the tolerance. In the general
// case (y, -x) is scaled to length one: n = (0.6, 0.8, 0) gives (0.8, -0.6, 0). When x is near
// zero the x axis serves, which also covers n along z, where the general formula would divide by
// zero; when only y is near zero the y axis serves, with the sign of x.
void KROQTOFirstAxis(const double n[3], double a[3]) {
  const double x = n[0], y = n[1];
  if (std::fabs(x) > kAxisTolerance && std::fabs(y) > kAxisTolerance) {
    const double length = std::hypot(x, y);
    a[0] = y / length;
    a[1] = -x / length;
  } else if (std::fabs(x) <= kAxisTolerance) {
    a[0] = 1.0;
    a[1] = 0.0;
  } else {
    a[0] = 0.0;
    a[1] = x >= 0 ? 1.0 : -1.0;
  }
  a[2] = 0.0;
}

// ----------------------------------------------------------------- markers

namespace {

// Takes over the shape. The sphere is given by the caller and is not worked out from the shape, so
// it must be changed together with the shape's size.
std::unique_ptr<KRO3DBagRep> MarkerBag(std::unique_ptr<KRO3DRep> shape, const double centre[3], double radius) {
  auto bag = std::make_unique<KRO3DBagRep>();
  bag->AddChild(std::move(shape));
  bag->SetBoundingSphere(KROBoundingSphere(centre, radius));
  return bag;
}

// A missing notification counts as no click. Notifications are told apart by name, not by address.
bool IsActivate(const KRONotification* notification) {
  return notification && std::string(notification->GetName()) == KROManipulator::GetKROActivate()->GetName();
}

}  // namespace

// The arrow points down its own z axis. KROQTOConstraintFrame puts the normal turned away from the
// viewer on that axis, so a placed arrow points towards the viewer, as the constraint's direction
// does. The flag chooses between the colours of the edit pair (0) and the display pair (1).
std::unique_ptr<KRO3DBagRep> KROQTONewArrowRep(int flag) {
  const float origin[3] = {0, 0, 0}, down[3] = {0, 0, -1};
  auto custom = std::make_unique<KRO3DCustomRep>();
  custom->AddGP(std::make_unique<KRO3DFixedArrowGP>(origin, down, 20.0f, 5.0f, 0));
  custom->SetGraphicAttributeSet(KROGraphicAttributeSet(flag == 0 ? 0xf7014000u : 0xf4014000u, 255u));
  const double centre[3] = {0, 0, -5};
  return MarkerBag(std::move(custom), centre, 5.0);
}

// The plane lies in its own x and y axes, so under a constraint's placement it is perpendicular to
// the normal and centred on the picked point.
std::unique_ptr<KRO3DBagRep> KROQTONewPlaneRep(int flag) {
  const double origin[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
  auto plane = std::make_unique<KRO3DPlanRep>(origin, x, y, 20.0);
  plane->GetGraphicAttributeSet().SetColourIndex(flag == 0 ? 0xF8u : 0xF4u);
  return MarkerBag(std::move(plane), origin, 10.0);
}

// Built from the same two shapes as a constraint's edit pair, so the preview under the pointer
// looks like the marker a click would leave.
std::unique_ptr<KRO3DBagRep> KROQTONewSelectorRep() {
  auto bag = std::make_unique<KRO3DBagRep>();
  bag->AddChild(KROQTONewArrowRep(0));
  bag->AddChild(KROQTONewPlaneRep(0));
  const double origin[3] = {0, 0, 0};
  // The radius covers both children: the arrow's sphere, centred at z = -5 with radius 5, reaches
  // 10 from the origin, and so does the plane's.
  bag->SetBoundingSphere(KROBoundingSphere(origin, 15.0));
  return bag;
}

// ------------------------------------------------------------------- panel

KROQTODistanceDlg::KROQTODistanceDlg(const char* name, const std::vector<double>& initial)
    : KROFrmDialog(KROApplicationFrame::GetFrame()->GetMainWindow(), name, 0x01042C01) {
  _frame = new KRODlgFrame(this, "Frame001", 1);
  Attach4Sides(_frame);
  // Numbering goes on from the frame's 001 in order of creation. With one distance the names are
  // Label002, SelectorList003, Label004, Editor005 and CheckButton006; with two the check button
  // becomes CheckButton008. Creating the widgets in another order renames them.
  int number = 2;
  auto nextName = [&number](const char* kind) {
    char text[32];
    std::snprintf(text, sizeof text, "%s%03d", kind, number++);
    return std::string(text);
  };
  _labels.push_back(new KRODlgLabel(_frame, nextName("Label").c_str()));
  _list = new KRODlgSelectorList(_frame, nextName("SelectorList").c_str());
  _list->SetVisibleTextHeight(1);
  _list->SetVisibleTextWidth(15);
  // One label and one editor per value, in the order given; Compute reads the editors by the same
  // index as the distance keys.
  for (double value : initial) {
    _labels.push_back(new KRODlgLabel(_frame, nextName("Label").c_str()));
    _distances.push_back(new KROCkeUnitFrame(_frame, nextName("Editor").c_str(), value));
  }
  _switch = new KRODlgCheckButton(_frame, nextName("CheckButton").c_str());
}

// Level 0 is the panel's own name, so the offset and the thickness panel each have their own
// resource although they share this class.
std::string KROQTODistanceDlg::GetResourceFilename(int level) const {
  return level == 0 ? GetName() : KROFrmDialog::GetResourceFilename(level - 1);
}

// ----------------------------------------------------------------- command

KROQTOConstraintCommand::KROQTOConstraintCommand(const char* name, const char* panelName, const char* previewKey,
                                                 std::vector<const char*> distanceKeys, const char* alternateKind)
    : KROQTOSingleSelCommand(name), _panelName(panelName), _previewKey(previewKey),
      _distanceKeys(std::move(distanceKeys)), _alternateKind(alternateKind),
      _selectorRep(KROQTONewSelectorRep()) {
  // The two vectors run in parallel: entry i of one belongs to entry i of the other, and
  // AddConstraint and DeleteConstraint change both together.
  _constraints.reserve(kMaxConstraints);
  _markers.reserve(kMaxConstraints);
  // Hidden until the pointer first moves over a product in constraint mode; SelectAGP shows and
  // hides it.
  _selectorRep->GetGraphicAttributeSet().SetHidden(1);
  // The selector reaches the products through the events of the
  // assembly's root.
  if (KROPrdProduct* root = VMKGiveDocRootProduct(GetOwnDocument())) {
    KROIProductInSession_var inSession(static_cast<KROBaseUnknown*>(root));
    if (!inSession.IsNull()) _modelEvents = KROIModelEvents_var(inSession->GetImpl(0));
  }
  _viewer = KROFrmLayout::GetCurrentLayout()->GetCurrentWindow()->GetViewer();
  if (_viewer) {
    // This reference is held until the destructor, which needs the viewer to take the
    // representations out again. Without a viewer the command still works on its constraints,
    // hence the tests of _viewer throughout.
    _viewer->AddRef();
    _viewer->AddRep(_selectorRep.get());
  }
}

// The order matters: markers, warning and selector shape leave the viewer while it is still
// referenced, and only then is the viewer released.
KROQTOConstraintCommand::~KROQTOConstraintCommand() {
  for (Markers& m : _markers) RemoveMarkers(m);
  ShowWarningRep(nullptr);
  if (_viewer) {
    _viewer->RemoveRep(_selectorRep.get());
    _viewer->Draw();
  }
  RemoveSelector();
  if (_viewer) _viewer->Release();
  if (_panel) _panel->RequestDelayedDestruction();
  ReleaseAgent(_switchAgent);
}

// The representation is borrowed, so its owner must outlive its stay in the viewer; Compute keeps
// the warning's document for that reason. Null takes the shown one away without a redraw, which is
// left to the caller.
void KROQTOConstraintCommand::ShowWarningRep(KRO3DBagRep* rep) {
  if (_viewer && _warningRep) _viewer->RemoveRep(_warningRep);
  _warningRep = rep;
  if (_viewer && _warningRep) {
    _viewer->AddRep(_warningRep);
    _viewer->Draw();
  }
}

void KROQTOConstraintCommand::Redraw() {
  if (_viewer) _viewer->Draw();
}

// Edit pair shown while editing, the display pair otherwise.
void KROQTOConstraintCommand::ShowMarkers(bool editing) {
  // Entries 0 and 1 are the edit arrow and plane, 2 and 3 the display pair. While editing, i = 0
  // compares true with true and is shown, and i = 2 compares false with true and is hidden.
  for (Markers& m : _markers)
    for (int i = 0; i < 4; ++i) m.reps[i]->GetGraphicAttributeSet().SetHidden((i < 2) != editing ? 1 : 0);
  if (!_markers.empty()) Redraw();
}

// The representations are freed last, because the viewer holds them by plain pointer and the
// manipulators were made on the first two. The callbacks go before the manipulators they listen
// to.
void KROQTOConstraintCommand::RemoveMarkers(Markers& m) {
  for (auto& rep : m.reps)
    if (_viewer && rep) _viewer->RemoveRep(rep.get());
  for (int id : m.callbacks)
    if (id) RemoveAnalyseNotificationCB(id);
  for (KROManipulator*& manipulator : m.manipulators) {
    if (manipulator) manipulator->Destroy();
    manipulator = nullptr;
  }
  for (auto& rep : m.reps) rep.reset();
}

// Undoes what cb_CONST set up, and does nothing if there is no selector. The ids and pointers are
// cleared so that a second call is harmless and the mode can be switched on again with a new
// selector.
void KROQTOConstraintCommand::RemoveSelector() {
  if (!_selector) return;
  for (int& id : _selectorCallbacks) {
    if (id) RemoveAnalyseNotificationCB(id);
    id = 0;
  }
  if (_selectorPath) {
    if (!_modelEvents.IsNull()) {
      // The selector is detached from the path before it is destroyed. The path must still be held
      // here, as the notification refers to it.
      KRORemoveManipulatorOnPath* remove = new KRORemoveManipulatorOnPath(_selector, _selectorPath);
      _modelEvents->Dispatch(remove);
      remove->Release();
    }
    _selectorPath->Release();
    _selectorPath = nullptr;
  }
  _selector->Destroy();
  _selector = nullptr;
}

// An index outside the lists gives null. The representation stays owned by the command and goes
// when its constraint is deleted.
const KRO3DBagRep* KROQTOConstraintCommand::GetMarker(int index, int which) const {
  if (index < 0 || index >= static_cast<int>(_markers.size()) || which < 0 || which > 3) return nullptr;
  return _markers[static_cast<size_t>(index)].reps[which].get();
}

// Only the edit arrow (0) and the edit plane (1) carry a manipulator, so the range is narrower
// than GetMarker's.
KROManipulator* KROQTOConstraintCommand::GetMarkerManipulator(int index, int which) const {
  if (index < 0 || index >= static_cast<int>(_markers.size()) || which < 0 || which > 1) return nullptr;
  return _markers[static_cast<size_t>(index)].manipulators[which];
}

void KROQTOConstraintCommand::BuildGraph() {
  // Without a main window nothing is built and there is no panel, which is why other methods test
  // _panel before using it.
  if (!KROApplicationFrame::GetFrame()->GetMainWindow()) return;
  if (KROSettingRepository* repo = KROSettingRepository::GetRepository("QuadNavigator"))
    repo->ReadSetting(_previewKey, &_previewEnabled);
  std::vector<double> initial;
  for (const char* key : _distanceKeys) {
    // The offset's distance is kept in single precision, the thickness's in double.
    if (std::string(key) == "Offset") {
      float value = 0.0f;
      // The last argument 0 reads the setting and 1, used in Compute, writes it. The variable's
      // type must match the type the setting is kept in, and the value set beforehand serves as
      // the starting value.
      GetValFromSettings(key, &value, 0);
      initial.push_back(value);
    } else {
      double value = 0.0;
      GetValFromSettings(key, &value, 0);
      initial.push_back(value);
    }
  }
  _panel = new KROQTODistanceDlg(_panelName, initial);
  _panelList = _panel->_list;
  _panel->SetVisibility(KROVisibilityShow);

  _panelListAgent = NewAgent("PanelList");
  _panelListAgent->AcceptOnNotify(_panelList, _panelList->GetListSelectNotification());
  MakePanelAgents(_panel);
  _switchAgent = NewAgent("Switch");
  _switchAgent->AcceptOnNotify(_panel->_switch, _panel->_switch->GetChkBModifyNotification());
  _closeWarningAgent = NewAgent("daCloseWarningNotif");
  _failureAgent = NewAgent("ComputationFailed");
  // The casts turn methods of this class into pointers of the base's method type; they hold
  // because they are called on an object of this class.
  _failureAction = static_cast<KROStateCommandMethod>(&KROQTOConstraintCommand::ComputationKO);

  typedef KROStateCommandMethod M;
  BuildSingleState({
      {_panelListAgent, false, static_cast<M>(&KROQTOConstraintCommand::cb_REFSEL)},
      {_applyAgent, false, static_cast<M>(&KROQTOConstraintCommand::cb_APPLY)},
      {_cancelAgent, true, static_cast<M>(&KROQTOConstraintCommand::cb_CANCEL)},
      {_okAgent, true, static_cast<M>(&KROQTOConstraintCommand::cb_OK)},
      {_pickAgent, false, static_cast<M>(&KROQTOConstraintCommand::cb_SELP)},
      {_switchAgent, false, static_cast<M>(&KROQTOConstraintCommand::cb_CONST)},
  });
}

// Apply, OK and the constraint switch need a chosen product. This has to be called again wherever
// the choice may have changed, as Activate and cb_SELP do.
void KROQTOConstraintCommand::UpdateSensitivity() {
  if (!_panel) return;
  const int s = GetChosenProducts().empty() ? KROSensitivityOff : KROSensitivityOn;
  _panel->SetApplySensitivity(s);
  _panel->SetOKSensitivity(s);
  _panel->_switch->SetSensitivity(s);
}

KROStatusChange KROQTOConstraintCommand::Activate(KROCommand* from, KRONotification* notification) {
  // The base goes first, so that the buttons follow the selection as it leaves it.
  const KROStatusChange status = KROQTOSingleSelCommand::Activate(from, notification);
  UpdateSensitivity();
  return status;
}

// The base class is not called and nothing is taken down: panel, markers and selector stay as they
// are.
KROStatusChange KROQTOConstraintCommand::Deactivate(KROCommand*, KRONotification*) {
  return KROStatusChangeRC_Completed;
}

KROStatusChange KROQTOConstraintCommand::Cancel(KROCommand* from, KRONotification* notification) {
  // Interrupted by another command: as the panel's Cancel.
  cb_CANCEL(nullptr);
  // The undo comes after cb_CANCEL and before the base ends the command.
  if (IsUndoAtEndRequested()) UndoChanges();
  return KROQTOSingleSelCommand::Cancel(from, notification);
}

KROBoolean KROQTOConstraintCommand::cb_SELP(void* data) {
  KROQTOSingleSelCommand::cb_SELP(data);
  UpdateSensitivity();
  return 1;
}

// Follows the switch. cb_REFSEL is called when the new mode equals the picking state, that is when
// both are on or both are off, so that one of the two is left active.
KROBoolean KROQTOConstraintCommand::cb_CONST(void*) {
  // Readies the agent again, so that the next change of the switch is noticed.
  _switchAgent->InitializeAcquisition();
  _constraintMode = _panel && _panel->_switch->GetState() == KROStateSet;
  // The constraint mode and product picking exclude each other.
  if (_constraintMode == IsPicking()) cb_REFSEL(nullptr);
  ShowMarkers(_constraintMode);
  // Leaving the mode removes the selector but keeps the constraints: they show their display pair,
  // Compute leaves them out, and they count again when the mode is switched back on.
  if (!_constraintMode) {
    RemoveSelector();
    return 1;
  }
  // A selector already in place is kept; a second one would leave the first one's callbacks and
  // path without an owner.
  if (_selector) return 1;
  // The selector takes the pointer's events over what the products below
  // the root show.
  if (!_selectorPath && !_modelEvents.IsNull())
    _selectorPath = MakePathElement(AsProduct(_modelEvents.get()));
  _selector = new KROSelector("selector", this);
  if (_selectorPath) {
    // The notification is handed to the model events and our own reference dropped at once. The
    // path is kept, since RemoveSelector needs the same one to detach the selector.
    KROAddManipulatorOnPath* add = new KROAddManipulatorOnPath(_selector, _selectorPath, {KROI3DGeoVisu::ClassName()});
    _modelEvents->Dispatch(add);
    add->Release();
  }
  const KROCommandMethod method = static_cast<KROCommandMethod>(&KROQTOConstraintCommand::SelectAGP);
  // The three notifications share one method, which tells them apart by name. The ids are kept for
  // RemoveSelector.
  _selectorCallbacks[0] = AddAnalyseNotificationCB(_selector, KROManipulator::GetKROMove(), method, nullptr);
  _selectorCallbacks[1] = AddAnalyseNotificationCB(_selector, KROManipulator::GetKROActivate(), method, nullptr);
  _selectorCallbacks[2] = AddAnalyseNotificationCB(_selector, KROManipulator::GetKROEndPreactivate(), method, nullptr);
  return 1;
}

// Handles three events: the end of preactivation hides the preview, a move places it under the
// pointer, and a click adds a constraint.
void KROQTOConstraintCommand::SelectAGP(KROCommand*, KRONotification* notification, KROCommandClientData) {
  const auto* event = dynamic_cast<const KROVueNotification*>(notification);
  if (!event) return;
  const std::string name = notification->GetName();
  if (name == KROManipulator::GetKROEndPreactivate()->GetName()) {
    _selectorRep->GetGraphicAttributeSet().SetHidden(1);
    Redraw();
    return;
  }
  // Worked on as a copy, because the walk to the leaf further down changes the path and the event
  // is const.
  KROPickPath pick = *event->GetPickPath();
  double point[3], normal[3], eye[3], target[3], up[3];
  pick.GetGlobalIntersection(point);
  pick.GetGlobalNormal(normal);
  // Without a viewer the normal is taken as facing the viewer.
  if (_viewer) {
    _viewer->GetMain3DViewpoint()->GetView(eye, target, up);
  } else {
    // An eye one normal away from the point makes KROQTOConstraintFrame turn the normal round:
    // with point (0,0,0) and normal (0,0,1) the eye is (0,0,1), the frame's z axis (0,0,-1) and
    // the direction (0,0,1) again.
    for (int i = 0; i < 3; ++i) eye[i] = point[i] + normal[i];
  }
  if (name != KROManipulator::GetKROActivate()->GetName()) {
    KROQTOConstraint frame{};
    // A normal without length gives no frame; the preview then stays where it was.
    if (!KROQTOConstraintFrame(point, normal, eye, frame)) return;
    _selectorRep->SetMatrix(frame.placement);
    _selectorRep->GetGraphicAttributeSet().SetHidden(0);
    Redraw();
    return;
  }
  // A click counts on a mesh only.
  pick.InitToLeaf();
  // The class name is compared exactly, which is what allows the static_cast below; a
  // representation of another class, even a derived one, is not accepted.
  const KRO3DRep* picked = pick.NextFatherRep();
  if (!picked || std::string(picked->GetClassName()) != "KROSurfacicRep") return;
  if (AddConstraint(point, normal, eye, static_cast<const KROSurfacicRep*>(picked), pick.GetCurrentSubElement(),
                    pick.GetId()))
    Redraw();
}

// Registered for both activation and move on the edit arrow, so MarkerClicked has to sort the two
// out.
void KROQTOConstraintCommand::ManipArrowActivateCallback(KROCommand* sender, KRONotification* notification,
                                                         KROCommandClientData) {
  MarkerClicked(sender, notification, 0);
}

void KROQTOConstraintCommand::ManipPlaneActivateCallback(KROCommand* sender, KRONotification* notification,
                                                         KROCommandClientData) {
  MarkerClicked(sender, notification, 1);
}

// A move over a marker only redraws; a click on a constraint's arrow (0)
// reverses it, on its plane (1) deletes it.
void KROQTOConstraintCommand::MarkerClicked(KROCommand* sender, KRONotification* notification, int which) {
  if (!IsActivate(notification)) {
    Redraw();
    return;
  }
  // The sender identifies the constraint. The loop must end right after the action, because a
  // deletion shifts the entries being walked through.
  for (size_t i = 0; i < _markers.size(); ++i)
    if (_markers[i].manipulators[which] == sender) {
      if (which == 0)
        ReverseConstraint(static_cast<int>(i));
      else
        DeleteConstraint(static_cast<int>(i));
      Redraw();
      return;
    }
}

// Builds the marker placement and the direction of a constraint from a picked point. The placement
// holds three unit axes followed by the point as origin. With point (0,0,0), normal (0,0,1) and
// eye (0,0,10), the z axis becomes (0,0,-1), the x axis (1,0,0), the y axis (0,-1,0) and the
// direction (0,0,1). On false c is left untouched.
bool KROQTOConstraintFrame(const double point[3], const double normal[3], const double eye[3],
                           KROQTOConstraint& c) {
  double n[3] = {normal[0], normal[1], normal[2]};
  const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  // Written as a negation so that a length that is not a number is refused as well as zero.
  if (!(length > 0) || !std::isfinite(length)) return false;
  for (double& v : n) v /= length;
  // The normal turned away from the viewer.
  const double toEye[3] = {eye[0] - point[0], eye[1] - point[1], eye[2] - point[2]};
  // A positive product means that the normal faces the eye, so it is reversed. At exactly zero, a
  // surface seen edge on, it is kept as it came.
  if (toEye[0] * n[0] + toEye[1] * n[1] + toEye[2] * n[2] > 0)
    for (double& v : n) v = -v;
  double a[3];
  KROQTOFirstAxis(n, a);
  // The cross product of n and a, which makes a, b and n a right-handed frame.
  const double b[3] = {n[1] * a[2] - n[2] * a[1], n[2] * a[0] - n[0] * a[2], n[0] * a[1] - n[1] * a[0]};
  for (int i = 0; i < 3; ++i) {
    c.placement[i] = a[i];
    c.placement[3 + i] = b[i];
    c.placement[6 + i] = n[i];
    c.placement[9 + i] = point[i];
    c.point[i] = static_cast<float>(point[i]);
    // The direction is the opposite of the frame's z axis, stored in single precision; Compute
    // passes it on with the point.
    c.direction[i] = static_cast<float>(-n[i]);
  }
  return true;
}

// Places a constraint without a pick: no mesh, sub-element -1 and id 0. The mode and the limit are
// still checked.
bool KROQTOConstraintCommand::PlaceConstraint(const double point[3], const double normal[3], const double eye[3]) {
  return AddConstraint(point, normal, eye, nullptr, -1, 0);
}

bool KROQTOConstraintCommand::AddConstraint(const double point[3], const double normal[3], const double eye[3],
                                            const KROSurfacicRep* picked, int subElement, int pickId) {
  // Refused outside constraint mode or when the list is full, which also keeps both vectors within
  // the space reserved for them.
  if (!_constraintMode || static_cast<int>(_constraints.size()) >= kMaxConstraints) return false;
  KROQTOConstraint c{};
  // Checked before a marker exists, so that a refusal leaves nothing to take back.
  if (!KROQTOConstraintFrame(point, normal, eye, c)) return false;
  c.picked = picked;
  c.subElement = subElement;
  c.pickId = pickId;
  // The markers under the constraint's frame: the edit pair shown (the mode
  // is on), the display pair hidden; a manipulator on each of the edit pair.
  Markers m;
  for (int i = 0; i < 4; ++i) {
    // The remainder chooses the shape and the quotient the flag: 0 and 1 are arrow and plane with
    // flag 0, 2 and 3 arrow and plane with flag 1.
    m.reps[i] = i % 2 == 0 ? KROQTONewArrowRep(i / 2) : KROQTONewPlaneRep(i / 2);
    m.reps[i]->SetMatrix(c.placement);
    m.reps[i]->GetGraphicAttributeSet().SetHidden(i < 2 ? 0 : 1);
    if (_viewer) _viewer->AddRep(m.reps[i].get());
  }
  const KROCommandMethod methods[2] = {
      static_cast<KROCommandMethod>(&KROQTOConstraintCommand::ManipArrowActivateCallback),
      static_cast<KROCommandMethod>(&KROQTOConstraintCommand::ManipPlaneActivateCallback)};
  for (int k = 0; k < 2; ++k) {
    m.manipulators[k] = new KROManipulator(this, "MYName", m.reps[k].get());
    // Each manipulator uses two neighbouring slots, 0 and 1 for the arrow, 2 and 3 for the plane;
    // RemoveMarkers walks through all four.
    m.callbacks[2 * k] = AddAnalyseNotificationCB(m.manipulators[k], KROManipulator::GetKROActivate(), methods[k], nullptr);
    m.callbacks[2 * k + 1] = AddAnalyseNotificationCB(m.manipulators[k], KROManipulator::GetKROMove(), methods[k], nullptr);
  }
  _constraints.push_back(c);
  // Moving the markers hands over ownership without moving the representations, so the pointers
  // held by viewer and manipulators stay valid.
  _markers.push_back(std::move(m));
  return true;
}

bool KROQTOConstraintCommand::ReverseConstraint(int index) {
  if (index < 0 || index >= static_cast<int>(_constraints.size())) return false;
  KROQTOConstraint& c = _constraints[static_cast<size_t>(index)];
  // The nine axis numbers change sign and the origin in 9 to 11 stays, so the arrow turns about
  // the picked point. The direction is reversed along with it to keep the two in agreement;
  // reversing twice restores both.
  for (int i = 0; i < 9; ++i) c.placement[i] = -c.placement[i];
  for (float& d : c.direction) d = -d;
  // The arrows turn over; the planes stay.
  Markers& m = _markers[static_cast<size_t>(index)];
  m.reps[0]->SetMatrix(c.placement);
  m.reps[2]->SetMatrix(c.placement);
  return true;
}

bool KROQTOConstraintCommand::DeleteConstraint(int index) {
  if (index < 0 || index >= static_cast<int>(_constraints.size())) return false;
  // The markers must leave the viewer before the entry is erased, since erasing frees them. Later
  // constraints move down by one: after deleting 1 of 0, 1 and 2, the former 2 is 1.
  RemoveMarkers(_markers[static_cast<size_t>(index)]);
  _markers.erase(_markers.begin() + index);
  _constraints.erase(_constraints.begin() + index);
  return true;
}

KROBoolean KROQTOConstraintCommand::ComputationKO(void*) {
  _failureAgent->InitializeAcquisition();
  // The popup is tied to E_INVALIDARG; for other failures this method shows nothing.
  if (_lastStatus == E_INVALIDARG) WarningPopup(nullptr, "TitleSelectionIsPart", "SelectionIsPart");
  return 1;
}

// Runs the computation: gathers distances and constraints, has the derived class's CallAdd pass
// them to its collection, then takes over the resulting documents. Mode 0 runs with execution
// logging forbidden.
void KROQTOConstraintCommand::Compute(int mode) {
  KROApplicationFrame* frame = KROApplicationFrame::GetFrame();
  frame->SetBusyCursor(1);
  const bool logging = KROIExecLogEnv::IsLogActive() != 0;
  KROPrdProduct* product = GetChosenProducts().empty() ? nullptr : AsProduct(GetChosenProducts()[0].get());

  // The distances typed, written back to the settings.
  std::vector<double> distances;
  for (size_t i = 0; i < _distanceKeys.size(); ++i) {
    // The panel has one editor per distance key, in the same order. Without a panel the distance
    // is 0.
    const double value = _panel ? _panel->_distances[i]->GetValue() : 0.0;
    distances.push_back(value);
    if (std::string(_distanceKeys[i]) == "Offset") {
      // The setting is written through a pointer, so a float variable is needed to match the type
      // BuildGraph reads.
      float f = static_cast<float>(value);
      GetValFromSettings(_distanceKeys[i], &f, 1);
    } else {
      double d = value;
      GetValFromSettings(_distanceKeys[i], &d, 1);
    }
  }
  // Six numbers per constraint (point, direction) while the switch is on.
  const int32_t constraintSwitch = _constraintMode ? 1 : 0;
  std::vector<double> values;
  if (_constraintMode)
    for (const KROQTOConstraint& c : _constraints) {
      // The single-precision values are widened to double; two constraints give twelve numbers.
      values.insert(values.end(), c.point, c.point + 3);
      values.insert(values.end(), c.direction, c.direction + 3);
    }
  // The array always has at least one element. With the mode off, or on without a constraint, a
  // single 0 is passed.
  if (values.empty()) values.push_back(0.0);
  KROVariant array;
  BuildSafeArrayVariant(values.data(), static_cast<int>(values.size()), array);

  const kro_qto::AlternateShape shape = kro_qto::ReadAlternateShape(_alternateKind);

  // Must be matched by LogAuthorized below, so a return put in between would leave logging
  // forbidden.
  if (mode == 0) KROIExecLogEnv::LogForbidden();
  const KROHandle<NOVRAOptimizerWorkBench> optimizer = kro_qto::OptimizerOf(GetOwnDocument());
  bool reached = false;
  if (!optimizer.IsNull()) {
    // The request is a local object that lasts for the duration of the call, so it has to be
    // declared before CallAdd and in the same block.
    KROQTOComputeRequest request(logging ? -1 : 1);
    const HRESULT status = CallAdd(optimizer.get(), product, distances, constraintSwitch, array,
                                   KROUnicodeString(shape.name.c_str()), shape.activate, shape.isDefault, reached);
    // An error from Add is recorded, while a collection that could not be obtained leaves the last
    // status as it was.
    if (reached) _lastStatus = status;
  }
  if (mode == 0) KROIExecLogEnv::LogAuthorized();

  if (_lastStatus == E_INVALIDARG && _failureAgent) _failureAgent->Accept();
  if (_lastStatus == S_OK || _lastStatus == E_INVALIDARG) {
    // The old warning leaves the viewer before its document is let go, because the viewer only
    // borrows the representation.
    ShowWarningRep(nullptr);
    DestroyAllDocuments(0);
    _warningDocument = KROBaseUnknown_var();
    if (reached) TakeResultDocuments();
    // A second document is the warning of constraints overruled: shown
    // apart in the viewer, never previewed nor saved.
    if (GetResultDocuments().size() > 1) {
      // The second document is held here before KeepOnlyFirstResult drops it from the results; it
      // must live as long as its representation is shown.
      _warningDocument = GetResultDocuments()[1];
      KeepOnlyFirstResult();
      KROI3DGeoVisu_var visu(_warningDocument.get());
      ShowWarningRep(visu.IsNull() ? nullptr : visu->GiveRep());
    }
  }
  frame->SetBusyCursor(0);
}

// ------------------------------------------------------ offset, thickness

KROQTOOffsetCommand::KROQTOOffsetCommand()
    : KROQTOConstraintCommand("KROQTOOffsetCommand", "KROOffsetDlg", "VMKOffsetPreview", {"Offset"}, "offset") {}

// Level 0 names the command's own resource; higher levels go straight to KROQTOSingleSelCommand,
// so KROQTOConstraintCommand takes no level of its own.
std::string KROQTOOffsetCommand::GetResourceFilename(int level) const {
  return level == 0 ? "KROQTOOffsetCommand" : KROQTOSingleSelCommand::GetResourceFilename(level - 1);
}

HRESULT KROQTOOffsetCommand::CallAdd(NOVRAOptimizerWorkBench* optimizer, KROBaseUnknown* product,
                                     const std::vector<double>& distances, int32_t constraintSwitch,
                                     const KROVariant& constraints, const KROUnicodeString& shapeName,
                                     int32_t activate, int32_t isDefault, bool& reached) {
  NOVRAQTOOffsets* offsets = nullptr;
  // Set once the collection is in hand, so that Compute can tell a missing collection from an
  // error returned by Add.
  reached = optimizer->get_Offsets(offsets) >= 0 && offsets;
  if (!reached) return E_FAIL;
  NOVRAQTOOffset* item = nullptr;
  const HRESULT status =
      offsets->Add(product, distances[0], constraintSwitch, constraints, shapeName, activate, isDefault, item);
  // The created item is not needed here: Compute goes by the status and fetches the documents
  // separately.
  if (item) item->Release();
  offsets->Release();
  return status;
}

KROQTOThicknessCommand::KROQTOThicknessCommand()
    : KROQTOConstraintCommand("KROQTOThicknessCommand", "KROThicknessDlg", "VMKThicknessPreview",
                              {"Thickness1", "Thickness2"}, "thickness") {}

std::string KROQTOThicknessCommand::GetResourceFilename(int level) const {
  return level == 0 ? "KROQTOThicknessCommand" : KROQTOSingleSelCommand::GetResourceFilename(level - 1);
}

HRESULT KROQTOThicknessCommand::CallAdd(NOVRAOptimizerWorkBench* optimizer, KROBaseUnknown* product,
                                        const std::vector<double>& distances, int32_t constraintSwitch,
                                        const KROVariant& constraints, const KROUnicodeString& shapeName,
                                        int32_t activate, int32_t isDefault, bool& reached) {
  NOVRAQTOThicknesses* thicknesses = nullptr;
  reached = optimizer->get_Thicknesses(thicknesses) >= 0 && thicknesses;
  if (!reached) return E_FAIL;
  NOVRAQTOThickness* item = nullptr;
  // The order of the distances is that of the keys given to the constructor, Thickness1 and then
  // Thickness2.
  const HRESULT status = thicknesses->Add(product, distances[0], distances[1], constraintSwitch, constraints,
                                          shapeName, activate, isDefault, item);
  if (item) item->Release();
  thicknesses->Release();
  return status;
}

// -------------------------------------------------------------- creation

extern "C" KRO_OPTIMIZERSTUDIO_EXPORT void* fctCreateKROQTOOffsetCommand(void*) {
  try {
    // Converted to KROCommand* before it becomes void*, since a void* keeps no type and must be
    // turned back into the same pointer type it came from.
    return static_cast<KROCommand*>(new KROQTOOffsetCommand);
  } catch (std::bad_alloc&) {
    return nullptr;
  }
}
// A static object, so the command's name is tied to its creation function when the library is
// loaded, without a call from elsewhere.
static KROFillCommandDictionary kro_cmd_offset("KROQTOOffsetCommand", &fctCreateKROQTOOffsetCommand);

// Running out of memory gives null instead of an exception crossing the C interface; other
// exceptions are not caught here.
extern "C" KRO_OPTIMIZERSTUDIO_EXPORT void* fctCreateKROQTOThicknessCommand(void*) {
  try {
    return static_cast<KROCommand*>(new KROQTOThicknessCommand);
  } catch (std::bad_alloc&) {
    return nullptr;
  }
}
static KROFillCommandDictionary kro_cmd_thickness("KROQTOThicknessCommand", &fctCreateKROQTOThicknessCommand);
