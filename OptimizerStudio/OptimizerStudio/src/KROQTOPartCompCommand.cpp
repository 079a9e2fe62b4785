// The part comparison by command: its panel, the double viewer and the
// command calling the document's comparison collection.
#include "KROQTOPartCompCommand.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <utility>

#include "KRO3DMAPDocument.h"
#include "KRO3DViewer.h"
#include "KROApplicationFrame.h"
#include "KROCommandDictionary.h"
#include "KRODlgIndicators.h"
#include "KRODlgWidgets.h"
#include "KROFrmLayout.h"
#include "KROOptimizerStudioTrace.h"
#include "KROPathElement.h"
#include "KROPrdProduct.h"
#include "KROQTOCommandSupport.h"
#include "KROQTOUtilities.h"

namespace {
// Built at load, destroyed at unload.
KROTrace g_moduleTrace("KROKROOptimizerStudioTrace", nullptr, KROTraModeImmediate, "STDERR", 1024);

// The trace is asked first whether it is active, so nothing is printed while it is off. The text
// goes through a "%s" format, so a percent sign inside it is printed as it stands.
void TraceLine(const char* text) {
  if (g_moduleTrace.IsActive()) g_moduleTrace.TraPrint("%s\n", text);
}
}  // namespace

// Gives out the address of the static trace object above. Callers share that one object and must
// not delete it.
KROTrace* KROOptimizerStudioTrace() { return &g_moduleTrace; }

KRO_IMPLEMENT_CLASS(KROPartComparisonDlg, KROFrmDialog, "OptimizerStudio")
KRO_IMPLEMENT_CLASS(KROQTODoubleViewer, KROFrmDialog, "OptimizerStudio")
KRO_IMPLEMENT_CLASS(KROQTOPartCompCommand, KROQTOSaveCommand, "OptimizerStudio")

using kro_qto::AliasOf;
using kro_qto::AsProduct;
using kro_qto::Message;
using kro_qto::NewAgent;
using kro_qto::ReleaseAgent;

namespace {
// The display accuracy as a ratio of the accuracy.
const double kRatioMinimum = 1.0, kRatioMaximum = 10.0;
const int kRatioSteps = 200;
// The materials' colours (indices in the top byte of the attribute word) and
// the inheritance mode that lets them show over their children.
constexpr unsigned int kAddedColour = 247, kRemovedColour = 246;
// The mask keeps the low 24 bits of an attribute word and the shift puts the colour index in the
// top byte. For added material 247 is 0xF7, so a word 0x00123456 becomes 0xF7123456.
constexpr unsigned int kColourShift = 24, kLowBits = 0xFFFFFFu;
constexpr int kMaterialInheritance = 4;
// The results a type chooses (type modulo 3), in the combo's order.
const char* const kTypeLines[] = {"Added", "Removed", "Added + removed"};
// Must equal the number of entries in kTypeLines. It is also the offset between the two halves of
// the type value: 0 to 2 are the three lines with the position button clear, 3 to 5 the same lines
// with it set.
const int kTypeCount = 3;
// The longest line, "Added + removed", has 15 characters, so the cap changes nothing for the
// present lines. It limits the combo if a line of more than 20 characters is added.
const int kComboWidthCap = 20;
const int kViewerSize = 400;
const unsigned long kPanelStyle = 0x1042801;
}  // namespace

// -------------------------------------------------------------------- panel

KROPartComparisonDlg::KROPartComparisonDlg(unsigned long style)
    : KROFrmDialog(KROApplicationFrame::GetFrame()->GetMainWindow(), "KROPartComparisonDlg",
                   static_cast<int>(kPanelStyle | style)) {
  float accuracy = 0.0f, display = 0.0f;
  int type = 0;
  // A last argument of 0 reads the setting into the variable. Compute passes the same three keys
  // with 1 to store what it took from the panel, so keys and variable types must agree in both
  // places.
  GetValFromSettings("Comp_acc", &accuracy, 0);
  GetValFromSettings("Displ_acc", &display, 0);
  GetValFromSettings("Compar_type", &type, 0);
  KRODlgFrame* frame = new KRODlgFrame(this, "Frame001");
  Attach4Sides(frame);
  new KRODlgLabel(frame, "Label002");
  _oldList = new KRODlgSelectorList(frame, "SelectorList003");
  new KRODlgLabel(frame, "Label005");
  _newList = new KRODlgSelectorList(frame, "SelectorList006");
  for (KRODlgSelectorList* list : {_oldList, _newList}) {
    list->SetVisibleTextHeight(1);
    list->SetVisibleTextWidth(15);
  }
  new KRODlgLabel(frame, "Label008");
  _accuracy = new KROCkeUnitFrame(frame, "Editor009", accuracy);
  new KRODlgLabel(frame, "Label010");
  KRODlgFrame* displayFrame = new KRODlgFrame(frame, "Frame0161", 0x80001);
  _displayText = new KRODlgLabel(displayFrame, "0123456789");
  _display = new KROCkeUnitFrame(frame, "Editor011", display);
  // The editor stays hidden because it serves to format a number, not to take one:
  // FillDisplayAccuracy sets the length in it and copies its text to the label.
  _display->SetVisibility(KROVisibilityHide);
  new KRODlgLabel(frame, "Label015");
  _type = new KRODlgCombo(frame, "_TypeCombo", 0x40000);
  _position = new KRODlgCheckButton(frame, "_PositionButton");
  _ratio = new KRODlgSlider(displayFrame, "_ratSlider");
  _ratio->SetRange(kRatioMinimum, kRatioMaximum, kRatioSteps);
  _ratio->SetDecimals(2);
  // The settings hold two lengths while the slider works with their ratio: a display accuracy of
  // 0.5 over an accuracy of 0.1 puts it at 5.
  _ratio->SetCurrentValue(static_cast<double>(display) / static_cast<double>(accuracy));
  int width = 0;
  // The index of a line is its type value, so the order of kTypeLines must not change without
  // changing how PutDocumentsInDoublePreview reads the type.
  for (const char* line : kTypeLines) {
    _type->SetLine(line);
    width = std::max(width, static_cast<int>(std::char_traits<char>::length(line)));
  }
  _type->SetVisibleTextWidth(std::min(width, kComboWidthCap));
  _type->SetVisibleTextHeight(kTypeCount);
  const bool ownFrames = type >= kTypeCount;
  _type->SetSelect(ownFrames ? type - kTypeCount : type);
  _position->SetState(ownFrames ? KROStateSet : KROStateClear);
}

// Level 0 is this class's own resource. Higher levels go to the base class less one, because the
// base counts from its own level 0; without the subtraction a level of the chain would be skipped.
std::string KROPartComparisonDlg::GetResourceFilename(int level) const {
  return level == 0 ? "KROPartComparisonDlg" : KROFrmDialog::GetResourceFilename(level - 1);
}

// ------------------------------------------------------------ double viewer

KROQTODoubleViewer::KROQTODoubleViewer(KRODialog* parent) : KROFrmDialog(parent, "KROQTODoubleViewer", 0x44001) {
  TraceLine("KROQTODoubleViewer - Constructor");
  _title1 = new KRODlgLabel(this, "Label1Label1Label1Label1Label1Label1Label1Label1Label1Label1Label1Label2");
  _title2 = new KRODlgLabel(this, "Label1Label1Label1Label1Label1Label1Label1Label1Label1Label1Label1Label1");
  _viewer1 = new KRONavigation3DViewer(this, "Navigation3D1", 0x40000, kViewerSize, kViewerSize);
  _viewer2 = new KRONavigation3DViewer(this, "Navigation3D2", 0x40000, kViewerSize, kViewerSize);
  for (KRONavigation3DViewer* v : {_viewer1, _viewer2}) v->SetEdge(0);
  // One callback serves both viewpoints and tells them apart by the sender. The ids returned are
  // kept because Unsubscribe needs them.
  const KROCommandMethod cb = static_cast<KROCommandMethod>(&KROQTODoubleViewer::ViewpointModifiedCB);
  _subscription1 = AddAnalyseNotificationCB(_viewer1->GetMain3DViewpoint(), KRO3DViewpoint::GetModifiedNotification(),
                                            cb, nullptr);
  _subscription2 = AddAnalyseNotificationCB(_viewer2->GetMain3DViewpoint(), KRO3DViewpoint::GetModifiedNotification(),
                                            cb, nullptr);
}

// The four null pointers make AttachReps take out what the viewers still show, as the slots hold
// plain pointers to objects owned elsewhere. The subscriptions are removed after that, by the ids
// kept in the constructor.
KROQTODoubleViewer::~KROQTODoubleViewer() {
  TraceLine("KROQTODoubleViewer - Destructor");
  AttachReps(nullptr, nullptr, nullptr, nullptr);
  Unsubscribe();
  TraceLine("KROQTODoubleViewer - Destructor-out");
}

// An id of 0 stands for no subscription. Setting each id to 0 after its removal makes a second
// call do nothing.
void KROQTODoubleViewer::Unsubscribe() {
  for (int* id : {&_subscription1, &_subscription2}) {
    if (*id) RemoveAnalyseNotificationCB(*id);
    *id = 0;
  }
}

std::string KROQTODoubleViewer::GetResourceFilename(int level) const {
  return level == 0 ? "KROQTODoubleViewer" : KROFrmDialog::GetResourceFilename(level - 1);
}

// Keeps both viewers at the same viewpoint: the sender's viewpoint is copied to the other one, and
// the viewer that received the copy is redrawn. A sender that is neither viewpoint is ignored.
void KROQTODoubleViewer::ViewpointModifiedCB(KROCommand* sender, KRONotification*, KROCommandClientData) {
  if (_guard) return;  // the copy coming back
  KRO3DViewpoint* one = _viewer1->GetMain3DViewpoint();
  KRO3DViewpoint* two = _viewer2->GetMain3DViewpoint();
  KRONavigation3DViewer* redrawn = sender == one ? _viewer2 : sender == two ? _viewer1 : nullptr;
  if (!redrawn) return;
  // The viewpoint changed by Assign is watched by this same callback. Without the guard its
  // notification would start a copy in the other direction. The guard has to be cleared after
  // Draw, or later movements would be ignored.
  _guard = 1;
  (sender == one ? two : one)->Assign(*static_cast<KRO3DViewpoint*>(sender));
  redrawn->Draw();
  _guard = 0;
}

// Slots 0 and 1 are the old product and the added material in the first viewer, slots 2 and 3 the
// new product and the removed material in the second. The pointers are borrowed, so the caller
// must keep the objects alive until another call has replaced them. Null leaves a slot empty.
void KROQTODoubleViewer::AttachReps(const KRO3DBagRep* oldProduct, const KRO3DBagRep* added,
                                    const KRO3DBagRep* newProduct, const KRO3DBagRep* removed) {
  const KRO3DBagRep* first[2] = {oldProduct, added};
  for (int i = 0; i < 2; ++i) {
    // An unchanged pointer stays attached and a different one is swapped. The test is by address,
    // which works because the command keeps the former objects alive until this call has returned.
    if (first[i] == _slots[i]) continue;
    _viewer1->RemoveRep(_slots[i]);
    _slots[i] = first[i];
    _viewer1->AddRep(first[i]);
  }
  _viewer1->Reframe();
  // The second viewer starts again: the removed material, then the product.
  for (int i = 2; i < 4; ++i) {
    _viewer2->RemoveRep(_slots[i]);
    _slots[i] = nullptr;
  }
  _slots[3] = removed;
  _slots[2] = newProduct;
  _viewer2->AddRep(removed);
  _viewer2->AddRep(newProduct);
  _viewer2->Reframe();
}

// ------------------------------------------------------------------ command

KROQTOPartCompCommand::KROQTOPartCompCommand()
    : KROQTOSaveCommand("KROQTOPartCompCommand"), _pickAgent(new KROPathElementAgent("SelectionPP1", nullptr, 0)) {
  _previewEnabled = 0;  // the double viewer shows the results
  // Nothing to compare while the editor's viewer shows the no-show space.
  KROFrmEditor* editor = KROFrmEditor::GetCurrentEditor();
  // The handle may be null, for instance with no current editor, and the command then goes on. If
  // the editor is not in the show space, destruction is requested here and BuildGraph, which tests
  // for that request, builds nothing.
  KROIHideShow_var hideShow(editor ? editor->GetComponent() : nullptr);
  if (!hideShow.IsNull() && hideShow->IsInShowSpace() == 0) RequestDelayedDestruction();
  _pickAgent->SetElementType("KROIProduct");
  for (KROInteractionBehavior b : {0x20, 0x20000, 0x1000, 0x800000}) _pickAgent->SetBehavior(b);
}

// The representations are owned by _shown and die with this command, while the viewer's
// destruction is delayed. They are therefore detached first; otherwise the viewer would be left
// with pointers to freed objects. The father link is cut for the same reason, since it points to
// this command.
KROQTOPartCompCommand::~KROQTOPartCompCommand() {
  if (_viewer) {
    _viewer->AttachReps(nullptr, nullptr, nullptr, nullptr);
    _viewer->SetFather(nullptr);
    _viewer->RequestDelayedDestruction();
  }
  if (_panel) _panel->RequestDelayedDestruction();
  for (KRODialogAgent** a : {&_list1Agent, &_list2Agent, &_sliderAgent, &_accuracyAgent}) ReleaseAgent(*a);
  // The pick agent is made in the constructor, so it exists even when BuildGraph returned early.
  // The viewer and the panel may be null then, which is why they are tested above.
  _pickAgent->Release();
}

std::string KROQTOPartCompCommand::GetResourceFilename(int level) const {
  return level == 0 ? "KROQTOPartCompCommand" : KROQTOSaveCommand::GetResourceFilename(level - 1);
}

// Works in a fixed order, viewer, panel, agents, states, because each step uses pointers set by
// the ones before. With no main window, or once destruction has been requested, it returns with
// nothing built, so _panel and _viewer can be null in other methods.
void KROQTOPartCompCommand::BuildGraph() {
  KRODialog* main = KROApplicationFrame::GetFrame()->GetMainWindow();
  if (!main || IsDestructionRequested()) return;
  _viewer = new KROQTODoubleViewer(main);
  _viewer->SetFather(this);
  AddAnalyseNotificationCB(_viewer, _viewer->GetWindCloseNotification(),
                           static_cast<KROCommandMethod>(&KROQTOPartCompCommand::exitDoublePreviewCB), nullptr);
  // Stays hidden until PutDocumentsInDoublePreview has a material to show.
  _viewer->SetVisibility(KROVisibilityHide);
  _panel = new KROPartComparisonDlg(0x400);
  // Apply and OK start off; UpdateSensitivity turns them on once both lists hold a product.
  _panel->SetApplySensitivity(KROSensitivityOff);
  _panel->SetOKSensitivity(KROSensitivityOff);
  _list1Widget = _panel->_oldList;
  _list2Widget = _panel->_newList;
  _panel->SetVisibility(KROVisibilityShow);
  // Brings the label in line with the slider and the accuracy that the panel's constructor took
  // from the settings.
  FillDisplayAccuracy();

  _list1Agent = NewAgent("List1");
  _list1Agent->AcceptOnNotify(_list1Widget, _list1Widget->GetListSelectNotification());
  _list2Agent = NewAgent("List2");
  _list2Agent->AcceptOnNotify(_list2Widget, _list2Widget->GetListSelectNotification());
  MakePanelAgents(_panel);
  _sliderAgent = NewAgent("Slider");
  _sliderAgent->AcceptOnNotify(_panel->_ratio, _panel->_ratio->GetSliderModifyNotification());
  _accuracyAgent = NewAgent("Accuracy");
  _accuracyAgent->AcceptOnNotify(_panel->_accuracy, _panel->_accuracy->GetEditModifyNotification());
  _closeWarningAgent = NewAgent("daCloseWarningNotif");
  // This agent is tied to no widget. Compute accepts it directly when a comparison fails, and
  // IsComparisonKO is the action that answers it.
  _failureAgent = NewAgent("ComparisonFailed");
  _failureAction = static_cast<KROStateCommandMethod>(&KROQTOPartCompCommand::IsComparisonKO);
  typedef KROStateCommandMethod M;
  // Each row joins an agent, a flag and an action; the flag is true for Cancel and OK alone. The
  // list, pick, slider and accuracy actions each start their agent's acquisition again before
  // returning, so that it can take the next event. A new action of that kind needs the same.
  BuildStates({{_list1Agent, false, static_cast<M>(&KROQTOPartCompCommand::cb_REFSEL1)},
               {_list2Agent, false, static_cast<M>(&KROQTOPartCompCommand::cb_REFSEL2)},
               {_applyAgent, false, static_cast<M>(&KROQTOPartCompCommand::cb_APPLY)},
               {_cancelAgent, true, static_cast<M>(&KROQTOPartCompCommand::cb_CANCEL)},
               {_pickAgent, false, static_cast<M>(&KROQTOPartCompCommand::cb_SELP1)},
               {_okAgent, true, static_cast<M>(&KROQTOPartCompCommand::cb_OK)},
               {_sliderAgent, false, static_cast<M>(&KROQTOPartCompCommand::cb_RATIO)},
               {_accuracyAgent, false, static_cast<M>(&KROQTOPartCompCommand::cb_ACCU)}});
}

// An aborted base activation is handed on before the lists are touched. Otherwise the second list
// starts empty, so Apply and OK stay off until a second product has been picked.
KROStatusChange KROQTOPartCompCommand::Activate(KROCommand* from, KRONotification* notification) {
  const KROStatusChange status = KROQTOSaveCommand::Activate(from, notification);
  if (status == KROStatusChangeRC_Aborted) return status;
  // Both lists are set before either update, because each update puts the products of both lists
  // into the selection. With _list2 cleared later, the first update would still add its former
  // product.
  _list1 = kro_qto::TakeSelectedProducts(1);
  _list2.clear();
  UpdateHSO1();
  UpdateHSO2();
  UpdateSensitivity();
  return KROStatusChangeRC_Completed;
}

// Shows one list in its widget and also returns the line's text through name, which later goes
// into the viewer's titles. An empty list gives the catalogue's text for "empty" instead of a
// product name.
void KROQTOPartCompCommand::UpdateList(const KROQTOObjectList& list, KRODlgSelectorList* widget, int clicks,
                                       std::string& name) {
  KROFrmEditor* editor = KROApplicationFrame::GetFrame()->GetEditor();
  editor->GetHSO()->Empty();
  name = list.empty() ? Message("KROQTONeighbourQueryDialog", "empty") : AliasOf(list.front().get());
  if (widget) {
    widget->ClearLine();
    widget->SetLine(name.c_str(), -1, 64);
    widget->SetVisibleTextHeight(1);
    // An even click count means that this list is the active one. The line has just been written
    // anew, so its highlight has to be set again from the count.
    if (clicks % 2 == 0)
      widget->SetSelect({0});
    else
      widget->ClearSelect();
  }
  // Both products become the current selection, each by its path from the root.
  KROCSO* cso = editor->GetCSO();
  cso->Empty();
  for (const KROQTOObjectList* l : {&_list1, &_list2}) kro_qto::AddProductPaths(cso, *l);
}

void KROQTOPartCompCommand::UpdateHSO1() { UpdateList(_list1, _list1Widget, _list1Clicks, _name1); }

void KROQTOPartCompCommand::UpdateHSO2() { UpdateList(_list2, _list2Widget, _list2Clicks, _name2); }

// Comparing needs a product on both sides, so one empty list is enough to turn Apply and OK off.
// The panel is null if BuildGraph returned early.
void KROQTOPartCompCommand::UpdateSensitivity() {
  if (!_panel) return;
  const int s = !_list1.empty() && !_list2.empty() ? KROSensitivityOn : KROSensitivityOff;
  _panel->SetApplySensitivity(s);
  _panel->SetOKSensitivity(s);
}

// Each click turns the first list on or off by the parity of its count. From 1, a click gives 2:
// the line is selected and picks go to this list. The next gives 3: the line is cleared and
// cb_SELP1 ignores picks.
KROBoolean KROQTOPartCompCommand::cb_REFSEL1(void*) {
  if (++_list1Clicks % 2 != 0) {
    _list1Widget->ClearSelect();
  } else {
    _list1Widget->SetSelect({0});
    _activeList = 1;
    _list2Widget->ClearSelect();
    // An odd count marks the second list as inactive. Setting it to exactly 1 also means that its
    // next click gives 2 and activates it, whatever the count was before.
    _list2Clicks = 1;
  }
  _list1Agent->InitializeAcquisition();
  return 1;
}

// Works as cb_REFSEL1 with the lists exchanged. Activating one list makes the other's count odd,
// so the two are not active together. Turning a list off leaves _activeList as it is; the odd
// count is what blocks the picks.
KROBoolean KROQTOPartCompCommand::cb_REFSEL2(void*) {
  if (++_list2Clicks % 2 != 0) {
    _list2Widget->ClearSelect();
  } else {
    _list2Widget->SetSelect({0});
    _list1Widget->ClearSelect();
    _list1Clicks = 1;
    _activeList = 2;
  }
  _list2Agent->InitializeAcquisition();
  return 1;
}

// Puts the picked product in the active list, or takes it out if it is already there. If the
// active list's count is odd the pick changes no list, but the agent is still cleared and made
// ready for the next one.
KROBoolean KROQTOPartCompCommand::cb_SELP1(void*) {
  KROQTOObjectList& list = _activeList == 1 ? _list1 : _list2;
  if ((_activeList == 1 ? _list1Clicks : _list2Clicks) % 2 == 0) {
    KROPathElement* path = _pickAgent->GetElementValue();
    // With no path, or with a leaf that is not a product, the list stays as it was.
    if (KROPrdProduct* picked = path ? AsProduct(path->GetLeaf()) : nullptr) {
      // Worked out before the list is cleared, because the comparison needs its first entry.
      // Picking the held product again leaves the list empty; another product replaces it, so a
      // pick leaves one entry at most.
      const bool held = !list.empty() && AsProduct(list.front().get()) == picked;
      list.clear();
      if (!held) list.emplace_back(picked);
    }
    if (_activeList == 1)
      UpdateHSO1();
    else
      UpdateHSO2();
  }
  _pickAgent->ClearValues();
  _pickAgent->InitializeAcquisition();
  UpdateSensitivity();
  return 1;
}

// The display accuracy is the ratio times the accuracy: 2.5 times 0.1 gives 0.25. A change of the
// accuracy leaves the slider alone, so the ratio is kept and the display accuracy moves with it.
void KROQTOPartCompCommand::FillDisplayAccuracy() {
  const double accuracy = _panel->_accuracy->GetValue();
  const float display = static_cast<float>(_panel->_ratio->GetCurrentValue() * accuracy);
  _panel->_display->Set(display);
  _panel->_displayText->SetTitle(_panel->_display->GetText());
}

KROBoolean KROQTOPartCompCommand::cb_RATIO(void*) {
  FillDisplayAccuracy();
  _sliderAgent->InitializeAcquisition();
  return 1;
}

KROBoolean KROQTOPartCompCommand::cb_ACCU(void*) {
  FillDisplayAccuracy();
  UpdateSensitivity();
  _accuracyAgent->InitializeAcquisition();
  return 1;
}

// The preview reads _comparisonType and the result documents, so it has to follow the base class's
// part of Apply.
KROBoolean KROQTOPartCompCommand::cb_APPLY(void* data) {
  KROQTOSaveCommand::cb_APPLY(data);
  PutDocumentsInDoublePreview();
  return 1;
}

// Takes the values from the panel, stores them as settings, has the document's collection make the
// comparison and exchanges the result documents. The busy cursor, and the log lock for mode 0,
// must be undone on every way out, so the early return for a failure does both itself.
void KROQTOPartCompCommand::Compute(int mode) {
  KROApplicationFrame* frame = KROApplicationFrame::GetFrame();
  frame->SetBusyCursor(1);
  KROBaseUnknown* oldProduct = _list1.empty() ? nullptr : _list1.front().get();
  KROBaseUnknown* newProduct = _list2.empty() ? nullptr : _list2.front().get();
  float accuracy = static_cast<float>(_panel->_accuracy->GetValue());
  GetValFromSettings("Comp_acc", &accuracy, 1);
  // Uses the accuracy already narrowed to float, so that the two lengths passed on are related by
  // the slider's ratio.
  float display = static_cast<float>(_panel->_ratio->GetCurrentValue() * static_cast<double>(accuracy));
  GetValFromSettings("Displ_acc", &display, 1);
  _comparisonType = _panel->_type->GetSelect() + (_panel->_position->GetState() == KROStateSet ? kTypeCount : 0);
  GetValFromSettings("Compar_type", &_comparisonType, 1);
  if (mode == 0) KROIExecLogEnv::LogForbidden();
  const KROHandle<NOVRAOptimizerWorkBench> optimizer = kro_qto::OptimizerOf(GetOwnDocument());
  NOVRAPartComps* comparisons = nullptr;
  // False if there is no optimizer, if the call fails or if it returns no collection. No
  // comparison is made then and _lastStatus keeps its former value.
  const bool reached = !optimizer.IsNull() && optimizer->get_PartComps(comparisons) >= 0 && comparisons;
  if (reached) {
    NOVRAPartComp* item = nullptr;
    _lastStatus = comparisons->Add(oldProduct, newProduct, accuracy, display, _comparisonType, item);
    comparisons->Release();
    // A status of success without an item counts as a failure too. The former result documents
    // survive a failure, because they are destroyed further down. Apply and OK stay off until
    // UpdateSensitivity runs again, for example after a pick or a change of the accuracy.
    if (_lastStatus < 0 || !item) {
      _panel->SetApplySensitivity(KROSensitivityOff);
      _panel->SetOKSensitivity(KROSensitivityOff);
      if (_failureAgent) _failureAgent->Accept();
      if (mode == 0) KROIExecLogEnv::LogAuthorized();
      frame->SetBusyCursor(0);
      return;
    }
    // The item matters here as proof of success alone, so its reference is given back at once.
    item->Release();
  }
  if (mode == 0) KROIExecLogEnv::LogAuthorized();
  // The former results go before the new ones are taken in. If the collection was not reached,
  // nothing takes their place.
  DestroyAllDocuments(0);
  if (reached) TakeResultDocuments();
  frame->SetBusyCursor(0);
}

// The agent is made ready again before the warning is shown, so that the next failed comparison
// can trigger it too.
KROBoolean KROQTOPartCompCommand::IsComparisonKO(void*) {
  _failureAgent->InitializeAcquisition();
  WarningPopup(nullptr, "TitleComparisonError", "ComparisonError");
  return 1;
}

// Closing the window just hides the viewer. The object and what is attached to it stay, and the
// next Apply that yields a material shows it again.
void KROQTOPartCompCommand::exitDoublePreviewCB(KROCommand*, KRONotification*, KROCommandClientData) {
  if (_viewer) _viewer->SetVisibility(KROVisibilityHide);
}

// Builds up to four representations and hands them to the viewer. The array follows the order of
// AttachReps' parameters, and it owns the new objects until they move into _shown at the end.
void KROQTOPartCompCommand::PutDocumentsInDoublePreview() {
  if (!_viewer) return;
  const bool ownFrames = _comparisonType >= kTypeCount;
  std::unique_ptr<KRO3DBagRep> shown[4];  // old, added, new, removed
  const KROQTOObjectList* lists[2] = {&_list1, &_list2};
  // The index i * 2 puts the product of the first list in slot 0 and that of the second in slot 2,
  // leaving the odd slots to the materials. An empty list leaves its slot null.
  for (int i = 0; i < 2; ++i) {
    KROPrdProduct* product = lists[i]->empty() ? nullptr : AsProduct(lists[i]->front().get());
    std::unique_ptr<KRO3DBagRep> rep = product ? product->GiveRep() : nullptr;
    if (rep && ownFrames) {
      // Shown without its placement.
      double inverse[12];
      // The inverse has to be read before rep is moved into the wrapper. Set on the wrapper, it
      // cancels the part's own matrix: a part placed 100 along x is moved back by 100.
      rep->GetInvertedMatrix(inverse);
      auto wrapper = std::make_unique<KRO3DBagRep>();
      wrapper->AddChild(std::move(rep));
      wrapper->SetMatrix(inverse);
      rep = std::move(wrapper);
    }
    shown[i * 2] = std::move(rep);
  }
  // The materials: the first document gives what the type asks first.
  const int choice = _comparisonType % kTypeCount;
  const KROQTOObjectList& documents = GetResultDocuments();
  // Two documents at most are used. One of another kind, or without a representation, is skipped
  // but still counts, so the second document keeps index 1.
  for (size_t d = 0; d < documents.size() && d < 2; ++d) {
    KROBaseUnknown* impl = documents[d]->GetImpl(0);
    if (!impl || !impl->IsAKindOf(KRO3DMAPDocument::MetaObject())) continue;
    const KRO3DBagRep* rep = static_cast<KRO3DMAPDocument*>(impl)->GiveRep();
    if (!rep) continue;
    // Slot 1 is the added material and slot 3 the removed. Type 0 puts document 0 in slot 1, type
    // 1 puts it in slot 3, and type 2 puts document 0 in slot 1 and document 1 in slot 3.
    const int slot = (choice == 1 || d == 1) ? 3 : 1;
    // A copy is made because the inheritance and the colour are changed below, and the document's
    // own representation must not take them on.
    shown[slot] = std::make_unique<KRO3DBagRep>(*rep);
    // Coloured by the top byte of the attribute word: added or removed.
    shown[slot]->SetInheritance(kMaterialInheritance);
    const unsigned int colour = slot == 1 ? kAddedColour : kRemovedColour;
    shown[slot]->SetGraphicAttribute((shown[slot]->GetGraphicAttribute() & kLowBits) | (colour << kColourShift));
  }
  // With no material there is no result to show, and the viewer stays as it was, with its former
  // titles and contents.
  if (!shown[1] && !shown[3]) return;
  char title[512];
  std::snprintf(title, sizeof title, "%s : %s + %s", Message("KROQTODoubleViewer", "BannerOldVersion").c_str(),
                _name1.c_str(), Message("KROQTODoubleViewer", "AddedMaterial").c_str());
  // The text is cut to 511 characters if the names are long. The two names come from UpdateList.
  _viewer->GetTitle(1)->SetTitle(title);
  std::snprintf(title, sizeof title, "%s : %s + %s", Message("KROQTODoubleViewer", "BannerNewVersion").c_str(),
                _name2.c_str(), Message("KROQTODoubleViewer", "RemovedMaterial").c_str());
  _viewer->GetTitle(2)->SetTitle(title);
  if (shown[0] || shown[2]) {
    // The new objects are attached before _shown is overwritten, because the assignment frees the
    // former ones and the viewer would still point to them. Moving a unique_ptr does not move its
    // object, so the addresses just attached stay valid.
    _viewer->AttachReps(shown[0].get(), shown[1].get(), shown[2].get(), shown[3].get());
    for (int i = 0; i < 4; ++i) _shown[i] = std::move(shown[i]);  // the former ones are no longer attached
  }
  _viewer->SetVisibility(KROVisibilityShow);
}

// ---------------------------------------------------------------- creation

extern "C" KRO_OPTIMIZERSTUDIO_EXPORT void* fctCreateKROQTOPartCompCommand(void*) {
  // The cast to KROCommand* fixes which base address goes into the void pointer, so a receiver has
  // to cast back to that same type. Lack of memory is reported as null instead of an exception
  // leaving a C function.
  try {
    return static_cast<KROCommand*>(new KROQTOPartCompCommand);
  } catch (std::bad_alloc&) {
    return nullptr;
  }
}
// The constructor of this static object runs at load and enters the function under the command's
// name, which must match the class name used above.
static KROFillCommandDictionary kro_cmd_partcomp("KROQTOPartCompCommand", &fctCreateKROQTOPartCompCommand);
