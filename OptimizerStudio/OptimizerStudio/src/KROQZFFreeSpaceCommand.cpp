// The free space by command: its panel, its box and the computation through
// the document's free-space collection.
#include "KROQZFFreeSpaceCommand.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <utility>

#include "KRO3DBoundingBoxRender.h"
#include "KRO3DCustomRep.h"
#include "KROApplicationFrame.h"
#include "KROAutomation.h"
#include "KROCommandDictionary.h"
#include "KRODlgIndicators.h"
#include "KRODlgWidgets.h"
#include "KROPrdDocument.h"
#include "KROPrdProduct.h"
#include "KROQTOCommandSupport.h"
#include "KROQTOUtilities.h"
#include "KROSettingRepository.h"
#include "NOVRASpaceTools.h"

// Lets the user define a box and an accuracy, then computes a free space inside the document's
// collection. The box can be changed by typing bounds, dragging it in 3D or fitting it to the
// selected products; all three routes meet in SetCorners, which orders the corners and updates the
// box and the panel. The box answers a change by refreshing its size text and notifying the
// command. BuildGraph has to run first, since it creates the panel, the agents and the box the
// callbacks work on. Compute saves the inputs as settings before it calls the collection.
KRO_IMPLEMENT_CLASS(KROSiFreeSpaceBox, KROSi3DBoxRepManipulable, "OptimizerStudio")
KRO_IMPLEMENT_CLASS(KROQZFFreeSpaceDialog, KROFrmDialog, "OptimizerStudio")
KRO_IMPLEMENT_CLASS(KROQZFFreeSpaceCommand, KROQTOMultiSelCommand, "OptimizerStudio")

using kro_qto::AsProduct;
using kro_qto::NewAgent;
using kro_qto::ReleaseAgent;

namespace {

// Minima first, then maxima, so axis k has its ends at k and 3 + k. The panel's _bounds array
// follows the same order, and code below indexes both that way.
const char* const kBoundKeys[6] = {"FreeSpace_xmin", "FreeSpace_ymin", "FreeSpace_zmin",
                                   "FreeSpace_xmax", "FreeSpace_ymax", "FreeSpace_zmax"};

// A value rounded to three decimals, as the bound editors show it.
double ValueDigit(double value) {
  // Rounding goes through text: 1.23456 is printed as " 1.235" and read back as 1.235, the padding
  // space being skipped by strtod.
  char text[64];
  std::snprintf(text, sizeof text, "%6.3f", value);
  return std::strtod(text, nullptr);
}

// The box array of two corners: the low corner, then the edge vectors.
void BoxArray(const double low[3], const double high[3], double box[12]) {
  // Clears the off-axis components, because the loop below fills only one component of each edge.
  for (int i = 0; i < 12; ++i) box[i] = 0.0;
  for (int k = 0; k < 3; ++k) {
    box[k] = low[k];
    // The edges start at 3, 6 and 9, so their own-axis components are at 3, 7 and 11. Corners at
    // -10 and 10 put 20 in each of those places.
    box[3 + 4 * k] = high[k] - low[k];
  }
}

// The corners of a box array.
void Corners(const double box[12], double low[3], double high[3]) {
  for (int k = 0; k < 3; ++k) {
    // The opposite corner is the origin plus all three edges. A box pulled through itself has a
    // negative edge: origin 5 with edge -3 gives b = 2, which the min and max below turn into 2 to
    // 5.
    const double a = box[k], b = box[k] + box[3 + k] + box[6 + k] + box[9 + k];
    low[k] = std::min(a, b);
    high[k] = std::max(a, b);
  }
}

}  // namespace

// ------------------------------------------------------------------------ box

KROSiFreeSpaceBox::KROSiFreeSpaceBox(KROCommand* father, const double box[12], float grain,
                                     KROISiVXLFreeSpace_var freeSpace)
    : KROSi3DBoxRepManipulable(box, box + 3, box + 6, box + 9),
      _freeSpace(std::move(freeSpace)),
      _events(new KROCommand(father, "KROSiFreeSpaceBox")),
      _change(new KRONotification("KROSiFreeSpaceBoxChange")) {
  // Called for its effect on the annotation, so the box carries a size text from the start when
  // the grain is positive.
  SetGrain(grain);
}

KROSiFreeSpaceBox::~KROSiFreeSpaceBox() {
  _change->Release();
  _events->Release();
}

// Splits the array into the corner and the three edge vectors, the layout BoxArray writes.
void KROSiFreeSpaceBox::GetBox(double box[12]) const { GetBox(box, box + 3, box + 6, box + 9); }

void KROSiFreeSpaceBox::Set3DBox(const double box[12]) {
  if (SetBox(box, box + 3, box + 6, box + 9) != S_OK) return;  // a value that is no number keeps the box
  Changed();
}

void KROSiFreeSpaceBox::BoxHasBeenManipulated() { Changed(); }

// Common end of programmed and manual changes. The notification goes last, so a receiver finds the
// free space and the size text already matching the new box.
void KROSiFreeSpaceBox::Changed() {
  if (!_freeSpace.IsNull()) {
    double box[12];
    GetBox(box);
    _freeSpace->SetBox(box);
  }
  // The grain is unchanged, but the size text also depends on the edges and has to be made again.
  SetGrain(_grain);
  if (_events->GetFather()) _events->SendNotification(_events, _change);
}

namespace {
// The look of the size annotation.
const KROGraphicAttributeSet kSizeTextLook(0xF6014000u, 0xFFu);
}  // namespace

void KROSiFreeSpaceBox::SetGrain(float grain) {
  _grain = grain;
  // Zero, negative and NaN grains are stored but leave the existing text alone, which also avoids
  // dividing by them.
  if (!(grain > 0)) return;
  double box[12];
  GetBox(box);
  long long cells = 1;
  for (int v = 0; v < 3; ++v) {
    const double* e = box + 3 + 3 * v;
    // Each edge counts its whole grains plus one. With edges of 20 and a grain of 10 that is 3 per
    // axis, hence 27 cells.
    cells *= static_cast<long long>(std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]) / grain) + 1;
  }
  char text[64];
  // Integer division: 27 cells give 3 + 99, shown as 102 bytes.
  std::snprintf(text, sizeof text, " %lld bytes ", cells / 8 + 99);
  const float at[3] = {static_cast<float>(box[0]), static_cast<float>(box[1]), static_cast<float>(box[2])};
  auto primitive = std::make_unique<KRO3DAnnotationTextGP>(at, text, 3, 0.0, 0);
  // The annotation is the custom representation after the box's mesh.
  KRO3DBagRep* rep = GetRep();
  // The first call finds no second child and adds the annotation; later calls replace its
  // primitive, so texts do not pile up. GetSizeText relies on the same position, so another child
  // must not be inserted before it.
  auto* custom = rep->GetChildCount() > 1 ? dynamic_cast<KRO3DCustomRep*>(rep->GetChild(1)) : nullptr;
  if (custom) {
    custom->ReplaceGP(0, std::move(primitive));
  } else {
    auto made = std::make_unique<KRO3DCustomRep>();
    made->SetGraphicAttributeSet(kSizeTextLook);
    made->AddGP(std::move(primitive));
    rep->AddChild(std::move(made));
  }
}

// Gives an empty string as long as no positive grain has produced an annotation.
std::string KROSiFreeSpaceBox::GetSizeText() const {
  const KRO3DBagRep* rep = GetRep();
  const auto* custom = rep->GetChildCount() > 1 ? dynamic_cast<const KRO3DCustomRep*>(rep->GetChild(1)) : nullptr;
  const auto* text = custom ? dynamic_cast<const KRO3DAnnotationTextGP*>(custom->GetGP(0)) : nullptr;
  return text ? text->GetText() : std::string();
}

// ---------------------------------------------------------------------- panel

KROQZFFreeSpaceDialog::KROQZFFreeSpaceDialog(KRODialog* parent)
    : KROFrmDialog(parent, "KROQZFFreeSpaceDialog", 0x1042c01) {
  KRODlgFrame* all = new KRODlgFrame(this, "Frame001", 1);
  new KRODlgLabel(all, "Label024");
  _name = new KRODlgEditor(all, "Editor025");
  new KRODlgLabel(all, "Label002");
  _list = new KRODlgSelectorList(all, "SelectorList003");
  _list->SetVisibleTextHeight(1);
  _list->SetVisibleTextWidth(15);
  new KRODlgLabel(all, "Label005");
  _accuracy = new KROCkeUnitFrame(all, "Editor006");
  new KRODlgLabel(all, "Label007");
  _types[0] = new KRODlgRadioButton(all, "RadioButton008");
  _types[1] = new KRODlgRadioButton(all, "RadioButton009");
  new KRODlgLabel(all, "Label010");
  KRODlgFrame* box = new KRODlgFrame(all, "Frame011", 0x40001);
  _fit = new KRODlgPushButton(box, "PushButton004");
  // Labels and editors are paired by position, not by the numbers in their names: Label014 goes
  // with Editor019. The index is that of kBoundKeys.
  const char* const labels[6] = {"Label012", "Label016", "Label018", "Label014", "Label020", "Label022"};
  const char* const editors[6] = {"Editor013", "Editor015", "Editor017", "Editor019", "Editor021", "Editor023"};
  for (int i = 0; i < 6; ++i) {
    new KRODlgLabel(box, labels[i]);
    _bounds[i] = new KROCkeUnitFrame(box, editors[i]);
    _bounds[i]->SetVisibleTextWidth(7);
  }
}

// Level 0 is this class's own name; a higher level is passed to the base with one taken off, so
// level 2 here is level 1 there.
std::string KROQZFFreeSpaceDialog::GetResourceFilename(int level) const {
  return level <= 0 ? "KROQZFFreeSpaceDialog" : KROFrmDialog::GetResourceFilename(level - 1);
}

// -------------------------------------------------------------------- command

KROQZFFreeSpaceCommand::KROQZFFreeSpaceCommand() {
  _previewEnabled = 1;
  // Read here because BuildGraph needs the value twice, for the accuracy editor and for the grain
  // of the box.
  GetValFromSettings("FreeSpace_accuracy", &_accuracy, 0);
}

KROQZFFreeSpaceCommand::~KROQZFFreeSpaceCommand() {
  // The panel and the box are tested because BuildGraph creates neither when there is no main
  // window.
  if (_panel) _panel->RequestDelayedDestruction();
  for (KRODialogAgent** a : {&_accuracyAgent, &_fitAgent, &_changeAgent, &_boundsAgent}) ReleaseAgent(*a);
  if (_boxRep) _boxRep->Release();
}

void KROQZFFreeSpaceCommand::BuildGraph() {
  KRODialog* main = KROApplicationFrame::GetFrame()->GetMainWindow();
  if (!main) return;
  _panel = new KROQZFFreeSpaceDialog(main);
  _panelList = _panel->_list;
  // Read straight from the repository, since GetValFromSettings handles only numbers. The initial
  // value serves when there is no repository.
  std::string name = "FreeSpace";
  if (KROSettingRepository* repo = KROSettingRepository::GetRepository("VMKOptimizer"))
    repo->ReadSetting("FreeSpace_shapename", &name);
  _panel->_name->SetText(name.c_str());
  int type = 1;
  GetValFromSettings("FreeSpace_type", &type, 0);
  // Any other stored type selects neither button, and Compute then falls back to type 1.
  if (type == 1 || type == 2) _panel->_types[type - 1]->SetState(KROStateSet);
  _panel->_accuracy->Set(_accuracy);
  double bounds[6];
  for (int i = 0; i < 6; ++i) {
    GetValFromSettings(kBoundKeys[i], &bounds[i], 0);
    // Only the editors get rounded values; the box below is built from the bounds as they were
    // read.
    _panel->_bounds[i]->Set(ValueDigit(bounds[i]));
  }
  _panel->SetVisibility(KROVisibilityShow);

  _panelListAgent = NewAgent("PanelList");
  _panelListAgent->AcceptOnNotify(_panelList, _panelList->GetListSelectNotification());
  _accuracyAgent = NewAgent("Accuracy");
  _accuracyAgent->AcceptOnNotify(_panel->_accuracy, _panel->_accuracy->GetEditModifyNotification());
  _boundsAgent = NewAgent("Bounds");
  for (KROCkeUnitFrame* e : _panel->_bounds) _boundsAgent->AcceptOnNotify(e, e->GetEditModifyNotification());
  _fitAgent = NewAgent("Fit");
  _fitAgent->AcceptOnNotify(_panel->_fit, _panel->_fit->GetPushBActivateNotification());
  MakePanelAgents(_panel);
  _changeAgent = NewAgent("Change");
  for (KRODlgRadioButton* r : _panel->_types) _changeAgent->AcceptOnNotify(r, r->GetRadBModifyNotification());

  // The table needs one common method type, so each callback of this class is cast to it.
  typedef KROStateCommandMethod M;
  BuildSingleState({
      {_panelListAgent, false, static_cast<M>(&KROQZFFreeSpaceCommand::cb_REFSEL)},
      {_accuracyAgent, false, static_cast<M>(&KROQZFFreeSpaceCommand::cb_ACCURACY)},
      {_boundsAgent, false, static_cast<M>(&KROQZFFreeSpaceCommand::cb_BOX_EDIT)},
      {_fitAgent, false, static_cast<M>(&KROQZFFreeSpaceCommand::cb_TRIM_ON_SEL)},
      {_changeAgent, false, static_cast<M>(&KROQZFFreeSpaceCommand::cb_ANY_CHANGE)},
      {_okAgent, true, static_cast<M>(&KROQZFFreeSpaceCommand::cb_OK)},
      {_applyAgent, false, static_cast<M>(&KROQZFFreeSpaceCommand::cb_APPLY)},
      {_cancelAgent, true, static_cast<M>(&KROQZFFreeSpaceCommand::cb_CANCEL)},
      {_pickAgent, false, static_cast<M>(&KROQZFFreeSpaceCommand::cb_SELP)},
  });

  const double low[3] = {bounds[0], bounds[1], bounds[2]}, high[3] = {bounds[3], bounds[4], bounds[5]};
  double box[12];
  BoxArray(low, high, box);
  // The free space is null here, so changes to this box only refresh its text and notify the
  // command.
  _boxRep = new KROSiFreeSpaceBox(this, box, _accuracy, KROISiVXLFreeSpace_var());
  AddAnalyseNotificationCB(_boxRep->GetEventSender(), _boxRep->GetChangeNotification(),
                           static_cast<KROCommandMethod>(&KROQZFFreeSpaceCommand::cb_BoxManipulated), nullptr);
}

KROStatusChange KROQZFFreeSpaceCommand::Activate(KROCommand* from, KRONotification* notification) {
  const KROStatusChange status = KROQTOMultiSelCommand::Activate(from, notification);
  // Set after the base call so that it reflects the selection as the base leaves it: fitting needs
  // at least one chosen product.
  if (_panel) _panel->_fit->SetSensitivity(_chosen.empty() ? KROSensitivityOff : KROSensitivityOn);
  return status;
}

KROStatusChange KROQZFFreeSpaceCommand::Deactivate(KROCommand*, KRONotification*) {
  return KROStatusChangeRC_Aborted;
}

KROStatusChange KROQZFFreeSpaceCommand::Cancel(KROCommand*, KRONotification*) { return KROStatusChangeRC_Aborted; }

KROBoolean KROQZFFreeSpaceCommand::cb_SELP(void* data) {
  KROQTOMultiSelCommand::cb_SELP(data);
  if (_panel) _panel->_fit->SetSensitivity(_chosen.empty() ? KROSensitivityOff : KROSensitivityOn);
  cb_ANY_CHANGE(nullptr);  // at once: the engine takes one transition per event
  return 1;
}

KROBoolean KROQZFFreeSpaceCommand::cb_ANY_CHANGE(void*) {
  // Besides enabling the button, this marks the inputs as changed: Compute reads the sensitivity
  // back when it builds its request.
  if (_panel) _panel->SetApplySensitivity(KROSensitivityOn);
  if (_changeAgent) _changeAgent->InitializeAcquisition();
  return 1;
}

KROBoolean KROQZFFreeSpaceCommand::cb_APPLY(void* data) {
  KROQTOMultiSelCommand::cb_APPLY(data);
  // Must follow the base handling. Compute takes an enabled Apply as the sign of changed inputs,
  // so switching it off earlier would hide them.
  if (_panel) _panel->SetApplySensitivity(KROSensitivityOff);
  return 1;
}

KROBoolean KROQZFFreeSpaceCommand::cb_ACCURACY(void*) {
  const double typed = _panel->_accuracy->GetValue();
  // The last test works on the narrowed value: 1e-60 is positive as a double but becomes 0 as a
  // float, and would be no usable grain.
  if (typed > 0 && std::isfinite(typed) && static_cast<float>(typed) > 0) {
    _accuracy = static_cast<float>(typed);
    if (_boxRep) _boxRep->SetGrain(_accuracy);
    cb_ANY_CHANGE(nullptr);  // at once: the engine takes one transition per event
  }
  // Also puts the former accuracy back in the editor when the typed one was refused.
  _panel->_accuracy->Set(_accuracy);
  _accuracyAgent->InitializeAcquisition();
  return 1;
}

KROBoolean KROQZFFreeSpaceCommand::cb_BOX_EDIT(void*) {
  double low[3] = {0, 0, 0}, high[3] = {0, 0, 0};
  // Mode 3 fills both arrays from the editors, so the zeros are only initial values.
  SetCorners(low, high, 3);
  _boundsAgent->InitializeAcquisition();
  return 1;
}

void KROQZFFreeSpaceCommand::cb_BoxManipulated(KROCommand*, KRONotification*, KROCommandClientData) {
  double low[3] = {0, 0, 0}, high[3] = {0, 0, 0};
  // Mode 1 takes the corners from the box and does not set it again, which keeps this callback
  // from triggering itself.
  SetCorners(low, high, 1);
}

// Fits the box to the union of the chosen products' boxes. A selection that yields no shape leaves
// the present box unchanged.
KROBoolean KROQZFFreeSpaceCommand::cb_TRIM_ON_SEL(void*) {
  bool any = false;
  double low[3] = {0, 0, 0}, high[3] = {0, 0, 0};
  for (const KROBaseUnknown_var& c : _chosen) {
    KROPrdProduct* p = AsProduct(c.get());
    const std::unique_ptr<KRO3DBagRep> rep = p ? p->GiveRep() : nullptr;
    double l[3], h[3];
    if (!rep || !KROQTORepBox(*rep, l, h)) continue;
    for (int k = 0; k < 3; ++k) {
      // The first box is copied rather than merged with the initial zeros, which would pull the
      // origin into the result. Boxes of 3 to 5 and 4 to 9 give 3 to 9, not 0 to 9.
      low[k] = any ? std::min(low[k], l[k]) : l[k];
      high[k] = any ? std::max(high[k], h[k]) : h[k];
    }
    any = true;
  }
  // A union reduced to a single point has a zero diagonal and is ignored; a flat one is accepted.
  if (any && std::hypot(high[0] - low[0], high[1] - low[1], high[2] - low[2]) > 0) SetCorners(low, high, 2);
  _fitAgent->InitializeAcquisition();
  return 1;
}

// Mode 1 reads the corners from the 3D box, mode 2 takes those passed in and mode 3 reads the
// editors. Any other mode changes nothing. Except in mode 2, low and high are overwritten, so
// callers must not expect them back unchanged.
void KROQZFFreeSpaceCommand::SetCorners(double low[3], double high[3], int mode) {
  if (mode == 1) {
    if (!_boxRep) return;
    double box[12];
    _boxRep->GetBox(box);
    Corners(box, low, high);
  } else if (mode == 3) {
    if (!_panel) return;
    for (int k = 0; k < 3; ++k) {
      const double a = _panel->_bounds[k]->GetValue(), b = _panel->_bounds[3 + k]->GetValue();
      // Decided axis by axis: one bad bound restores both ends of its own axis while the other two
      // still take their typed values.
      if (!std::isfinite(a) || !std::isfinite(b)) {  // a value that is no number keeps the former box
        low[k] = _low[k];
        high[k] = _high[k];
        continue;
      }
      // Bounds typed the wrong way round are swapped: 8 and 3 become 3 to 8.
      low[k] = std::min(a, b);
      high[k] = std::max(a, b);
    }
  } else if (mode != 2) {
    return;
  }
  for (int k = 0; k < 3; ++k) {
    _low[k] = std::min(low[k], high[k]);
    _high[k] = std::max(low[k], high[k]);
  }
  // Skipping mode 1 is what ends the loop between command and box: setting the box notifies the
  // command, which comes back here in mode 1 and stops at the panel.
  if (mode != 1 && _boxRep) {
    double box[12];
    BoxArray(_low, _high, box);
    _boxRep->Set3DBox(box);  // its notification comes back through mode 1
  }
  if (_panel)
    for (int k = 0; k < 3; ++k) {
      // The members keep full precision while the editors get three decimals. Mode 3 reads all six
      // editors, so editing one bound also takes over the rounded values of the others.
      _panel->_bounds[k]->Set(ValueDigit(_low[k]));
      _panel->_bounds[3 + k]->Set(ValueDigit(_high[k]));
    }
  cb_ANY_CHANGE(nullptr);  // at once: the engine takes one transition per event
}

// Runs the computation with the present box, accuracy, type and name. Mode 0 suspends the
// execution log for the duration of the call.
void KROQZFFreeSpaceCommand::Compute(int mode) {
  KROApplicationFrame* frame = KROApplicationFrame::GetFrame();
  frame->SetBusyCursor(1);
  const double zero[1] = {0.0}, unread[3] = {1.0, -2.0, 3.0};
  KROVariant unused, products;
  BuildSafeArrayVariant(zero, 1, unused);
  // The chosen products themselves reach the workbench through SetListProducts below, not through
  // these numbers.
  if (!_chosen.empty()) BuildSafeArrayVariant(unread, 3, products);
  // Without a panel, or with the second button not set, the type is 1.
  int type = _panel && _panel->_types[1]->GetState() == KROStateSet ? 2 : 1;
  GetValFromSettings("FreeSpace_type", &type, 1);
  if (mode == 0) KROIExecLogEnv::LogForbidden();

  NOVRADocument_var document(GetOwnDocument());
  KROBaseUnknown* workbench = nullptr;
  if (!document.IsNull()) document->GetWorkbench(KROUnicodeString("OptimizerWorkBench"), workbench);
  KROBaseUnknown_var held(workbench);
  // The reference obtained from GetWorkbench is given up only once held has been built on the
  // object; releasing first could leave held with a destroyed one.
  if (workbench) workbench->Release();
  KROIQTOListProducts_var lists(held);
  // Has to come before the collection is called, so that the workbench already has the selection.
  if (!lists.IsNull()) lists->SetListProducts(_chosen);
  KROHandle<NOVRAOptimizerWorkBench> optimizer(held);
  NOVRAFreeSpaces* spaces = nullptr;
  if (!optimizer.IsNull() && optimizer->get_FreeSpaces(spaces) >= 0 && spaces) {
    double box[12], low[3], high[3];
    // The bounds come from the box and not from the editors, so they are saved and computed
    // without the rounding to three decimals.
    _boxRep->GetBox(box);
    Corners(box, low, high);
    for (int k = 0; k < 3; ++k) {
      GetValFromSettings(kBoundKeys[k], &low[k], 1);
      GetValFromSettings(kBoundKeys[3 + k], &high[k], 1);
    }
    GetValFromSettings("FreeSpace_accuracy", &_accuracy, 1);
    const std::string name = _panel ? _panel->_name->GetText() : "FreeSpace";
    if (KROSettingRepository* repo = KROSettingRepository::GetRepository("VMKOptimizer")) {
      repo->WriteSetting("FreeSpace_shapename", name.c_str());
      repo->Commit();
      repo->SaveRepository();
    }
    NOVRAFreeSpace* item = nullptr;
    {
      // The request lives only in this inner block, so it covers the call to the collection and is
      // gone before the references are released.
      KROQTOComputeRequest request(_panel && _panel->GetApplySensitivity() == KROSensitivityOn ? 1 : 0);
      const KROUnicodeString resultName(name);
      // Bounds are passed as a low and high pair for each axis, unlike the order of kBoundKeys. An
      // empty selection takes the variant that has no products argument.
      _lastStatus = _chosen.empty()
                        ? spaces->AddAroundAny(_accuracy, low[0], high[0], low[1], high[1], low[2], high[2],
                                               resultName, type, unused, item)
                        : spaces->AddAroundProducts(_accuracy, low[0], high[0], low[1], high[1], low[2], high[2],
                                                    resultName, type, unused, products, item);
    }
    if (item) item->Release();
    spaces->Release();
  }
  // Tests the same mode as the suspension above, so the two calls stay paired.
  if (mode == 0) KROIExecLogEnv::LogAuthorized();
  TakeResultDocuments();
  UpdateDialog();
  frame->SetBusyCursor(0);
}

std::string KROQZFFreeSpaceCommand::GetResourceFilename(int level) const {
  return level <= 0 ? "KROQZFFreeSpaceCommand" : KROQTOMultiSelCommand::GetResourceFilename(level - 1);
}

// Entry point with C linkage. The pointer is converted to KROCommand before it becomes void, so
// whoever receives it must cast back to exactly that type. Running out of memory is reported as
// null; other exceptions pass through.
extern "C" KRO_OPTIMIZERSTUDIO_EXPORT void* fctCreateKROQZFFreeSpaceCommand(void*) {
  try {
    return static_cast<KROCommand*>(new KROQZFFreeSpaceCommand);
  } catch (std::bad_alloc&) {
    return nullptr;
  }
}
// Constructed during static initialization, which ties the command's name to its creation function
// without any explicit call.
static KROFillCommandDictionary kro_cmd_free_space("KROQZFFreeSpaceCommand", &fctCreateKROQZFFreeSpaceCommand);
