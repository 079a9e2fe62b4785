// The silhouette and wrapping commands and their panels.
#include "KROQTOShapeCommands.h"

#include <cstdio>
#include <new>

#include "KROApplicationFrame.h"
#include "KROCommandDictionary.h"
#include "KRODlgIndicators.h"
#include "KRODlgWidgets.h"
#include "KROPrdProduct.h"
#include "KROQTOCommandSupport.h"
#include "KROQTOUtilities.h"
#include "KROSettingRepository.h"

// Implements two interactive commands that compute the silhouette or the wrapping of one chosen
// product, with the dialog each of them shows. The shared command class builds the state graph,
// keeps Apply and OK in step with the choice and runs the computation. Each concrete command
// supplies its panel and a CallAdd that reads the panel, stores its values as settings and calls
// Add on the optimizer's collection. The item Add returns is released at once; the results are
// collected afterwards by TakeResultDocuments. BuildGraph must create the panel and set _panelList
// before it calls BuildShapeGraph, which attaches an agent to that list.
KRO_IMPLEMENT_CLASS(KROSilhouetteDlg, KROFrmDialog, "OptimizerStudio")
KRO_IMPLEMENT_CLASS(KROWrappingDlg, KROFrmDialog, "OptimizerStudio")
KRO_IMPLEMENT_CLASS(KROQTOShapeCommand, KROQTOSingleSelCommand, "OptimizerStudio")
KRO_IMPLEMENT_CLASS(KROQTOSilhouetteCommand, KROQTOShapeCommand, "OptimizerStudio")
KRO_IMPLEMENT_CLASS(KROQTOWrappingCommand, KROQTOShapeCommand, "OptimizerStudio")

using kro_qto::AsProduct;
using kro_qto::Message;
using kro_qto::NewAgent;
using kro_qto::ReleaseAgent;

namespace {
// The ratio slider's range: a little past 1 so that 1 itself can be reached.
const double kRatioMaximum = 1.001;
// Over the range 0 to 1.001 this makes a step of 0.01001, so the last step lands on 1.001, which
// reads 1.00 with the slider's two decimals.
const int kRatioSteps = 100;

// The first rows of both panels: the frame, the chosen product's line and
// the grain (a length).
KRODlgFrame* ProductAndGrain(KROFrmDialog* panel, float grain, KRODlgSelectorList*& list, KROCkeUnitFrame*& editor) {
  // The widget names are numbered in order of creation, and the two dialogs go on from Label006 in
  // the frame returned here; a row added here has to fit that sequence.
  KRODlgFrame* frame = new KRODlgFrame(panel, "Frame001", 1);
  panel->Attach4Sides(frame);
  new KRODlgLabel(frame, "Label002");
  // The list and the editor are handed back through the reference parameters, so the dialog's own
  // fields are set by this call. One visible line is enough because the command works on a single
  // product.
  list = new KRODlgSelectorList(frame, "SelectorList003");
  list->SetVisibleTextHeight(1);
  list->SetVisibleTextWidth(15);
  new KRODlgLabel(frame, "Label004");
  editor = new KROCkeUnitFrame(frame, "Editor005", grain);
  return frame;
}
}  // namespace

// ------------------------------------------------------------------ panels

KROSilhouetteDlg::KROSilhouetteDlg()
    : KROFrmDialog(KROApplicationFrame::GetFrame()->GetMainWindow(), "KROSilhouetteDlg", 0x1042C01) {
  // A last argument of 0 reads the setting, while CallAdd passes 1 with the same key to write it.
  // The 0.0f is what the editor starts with if the call leaves the variable alone.
  float grain = 0.0f;
  GetValFromSettings("Silhouette_grain", &grain, 0);
  KRODlgFrame* frame = ProductAndGrain(this, grain, _list, _grain);
  new KRODlgLabel(frame, "Label006");
  _views = new KRODlgEditor(frame, "Editor007", 0x4000000);
  _views->SetVisibleTextWidth(15);
  // This text stays until the first change in the view list, when cb_LISTSEL replaces it with a
  // count.
  _views->SetText(Message("KROSilhouetteDlg", "DefaultText").c_str());
  _listButton = new KRODlgPushButton(frame, "PushButton008");
}

// Level 0 is the dialog's own resource file; a higher level goes to the base class less one, so
// level 1 here is level 0 of KROFrmDialog.
std::string KROSilhouetteDlg::GetResourceFilename(int level) const {
  return level == 0 ? "KROSilhouetteDlg" : KROFrmDialog::GetResourceFilename(level - 1);
}

KROWrappingDlg::KROWrappingDlg()
    : KROFrmDialog(KROApplicationFrame::GetFrame()->GetMainWindow(), "KROWrappingDlg", 0x1042C01) {
  // The two values have separate keys, which must match those CallAdd writes, or the panel would
  // not reopen with the last values used.
  float ratio = 0.0f, grain = 0.0f;
  GetValFromSettings("Wrapping_ratio", &ratio, 0);
  GetValFromSettings("Wrapping_grain", &grain, 0);
  KRODlgFrame* frame = ProductAndGrain(this, grain, _list, _grain);
  new KRODlgLabel(frame, "Label006");
  _ratio = new KRODlgSlider(frame, "_ratSlider");
  // The range is set before the value, so the stored ratio is applied to a slider that already
  // spans it.
  _ratio->SetRange(0.0, kRatioMaximum, kRatioSteps);
  _ratio->SetDecimals(2);
  _ratio->SetCurrentValue(ratio);
}

std::string KROWrappingDlg::GetResourceFilename(int level) const {
  return level == 0 ? "KROWrappingDlg" : KROFrmDialog::GetResourceFilename(level - 1);
}

// ------------------------------------------------------- shared behaviour

KROQTOShapeCommand::KROQTOShapeCommand(const char* name, const char* kind, const char* title, const char* previewKey)
    : KROQTOSingleSelCommand(name), _kind(kind), _title(title), _previewKey(previewKey) {}

// Needs _panelList to be set by the caller. The transitions in own are appended after the shared
// ones, and the _closeWarningAgent and failure members are filled before BuildStates runs.
void KROQTOShapeCommand::BuildShapeGraph(KRODlgDialog* panel, std::initializer_list<Transition> own) {
  // Without the repository, _previewEnabled keeps the value it already had.
  if (KROSettingRepository* repo = KROSettingRepository::GetRepository("QuadNavigator"))
    repo->ReadSetting(_previewKey, &_previewEnabled);
  _panelListAgent = NewAgent("PanelList");
  _panelListAgent->AcceptOnNotify(_panelList, _panelList->GetListSelectNotification());
  MakePanelAgents(panel);
  _closeWarningAgent = NewAgent("daCloseWarningNotif");
  _failureAgent = NewAgent("ComputationFailed");
  // Compute does not call ComputationKO itself: it accepts _failureAgent, and this action is the
  // one meant to answer it.
  _failureAction = static_cast<KROStateCommandMethod>(&KROQTOShapeCommand::ComputationKO);
  typedef KROStateCommandMethod M;
  std::vector<Transition> all = {
      {_panelListAgent, false, static_cast<M>(&KROQTOShapeCommand::cb_REFSEL)},
      {_applyAgent, false, static_cast<M>(&KROQTOShapeCommand::cb_APPLY)},
      {_cancelAgent, true, static_cast<M>(&KROQTOShapeCommand::cb_CANCEL)},
      {_pickAgent, false, static_cast<M>(&KROQTOShapeCommand::cb_SELP)},
      {_okAgent, true, static_cast<M>(&KROQTOShapeCommand::cb_OK)},
  };
  all.insert(all.end(), own.begin(), own.end());
  BuildStates(all);
}

// Has to follow each change of the chosen products. Apply and OK are off while nothing is chosen,
// since Compute would then hand a null product to Add. There is no panel when BuildGraph found no
// main window.
void KROQTOShapeCommand::UpdateSensitivity() {
  KRODlgDialog* panel = Panel();
  if (!panel) return;
  const int s = GetChosenProducts().empty() ? KROSensitivityOff : KROSensitivityOn;
  panel->SetApplySensitivity(s);
  panel->SetOKSensitivity(s);
}

// The base class goes first, so that the buttons reflect whatever choice it leaves.
KROStatusChange KROQTOShapeCommand::Activate(KROCommand* from, KRONotification* notification) {
  const KROStatusChange status = KROQTOSingleSelCommand::Activate(from, notification);
  UpdateSensitivity();
  return status;
}

// Does not call the base class: handing over to another command leaves the panel and the chosen
// products as they are.
KROStatusChange KROQTOShapeCommand::Deactivate(KROCommand*, KRONotification*) { return KROStatusChangeRC_Completed; }

KROStatusChange KROQTOShapeCommand::Cancel(KROCommand* from, KRONotification* notification) {
  // Interrupted by another command: as the panel's Cancel.
  cb_CANCEL(nullptr);
  // The undo comes after the panel's cancel handling and before the base class ends the command.
  if (IsUndoAtEndRequested()) UndoChanges();
  return KROQTOSingleSelCommand::Cancel(from, notification);
}

KROBoolean KROQTOShapeCommand::cb_SELP(void* data) {
  // The inherited handler changes the choice that UpdateSensitivity then reads, so the order
  // matters.
  KROQTOSingleSelCommand::cb_SELP(data);
  UpdateSensitivity();
  return 1;
}

KROBoolean KROQTOShapeCommand::ComputationKO(void*) {
  // Arms the agent again after Compute accepted it, so that the next failed computation can come
  // back here.
  _failureAgent->InitializeAcquisition();
  // The message keys are built from the title: "Silhouette" gives "TitleSilhouetteError" and
  // "SilhouetteError". The two statuses tested here are the same two for which Compute accepts the
  // agent, so a status added there needs its message here.
  if (_lastStatus == E_OUTOFMEMORY)
    WarningPopup(nullptr, ("Title" + _title + "Error").c_str(), (_title + "Error").c_str());
  else if (_lastStatus == E_INVALIDARG)
    WarningPopup(nullptr, "TitleSelectionIsPart", "SelectionIsPart");
  return 1;
}

void KROQTOShapeCommand::Compute(int mode) {
  KROApplicationFrame* frame = KROApplicationFrame::GetFrame();
  frame->SetBusyCursor(1);
  // Read before LogForbidden below, so that the request is built from the logging state the
  // command was started in.
  const bool logging = KROIExecLogEnv::IsLogActive() != 0;
  KROPrdProduct* product = GetChosenProducts().empty() ? nullptr : AsProduct(GetChosenProducts()[0].get());
  const kro_qto::AlternateShape shape = kro_qto::ReadAlternateShape(_kind);
  // Paired with LogAuthorized further down under the same condition; a return added between them
  // would leave logging forbidden.
  if (mode == 0) KROIExecLogEnv::LogForbidden();
  const KROHandle<NOVRAOptimizerWorkBench> optimizer = kro_qto::OptimizerOf(GetOwnDocument());
  // Tells whether CallAdd got hold of the collection. When it did not, _lastStatus still holds the
  // previous computation's status, which is why the tests below look at reached first.
  bool reached = false;
  if (!optimizer.IsNull()) {
    // The request object lives exactly as long as this block, so it covers the call to Add and
    // nothing after it.
    KROQTOComputeRequest request(logging ? -1 : 1);
    const HRESULT status = CallAdd(optimizer.get(), product, KROUnicodeString(shape.name.c_str()), shape.activate,
                                   shape.isDefault, reached);
    if (reached) _lastStatus = status;
  }
  if (mode == 0) KROIExecLogEnv::LogAuthorized();
  if (reached && (_lastStatus == E_OUTOFMEMORY || _lastStatus == E_INVALIDARG) && _failureAgent)
    _failureAgent->Accept();
  // The former results go whatever the outcome, and before the new ones are taken, so that the two
  // are never mixed.
  DestroyAllDocuments(0);
  // E_INVALIDARG still takes the results: a collection can answer it after making them for a
  // product of a part document (see kMadeForAPart).
  if (reached && _lastStatus != E_OUTOFMEMORY) TakeResultDocuments();
  frame->SetBusyCursor(0);
}

// -------------------------------------------------------------- silhouette

KROQTOSilhouetteCommand::KROQTOSilhouetteCommand() : KROQTOShapeCommand("KROQTOSilhouetteCommand", "silhouette", "Silhouette", "VMKSilhouettePreview") {
  // The six fixed views; the platform has no cameras to add to them.
  _views = {{"Front", {1, 0, 0}}, {"Back", {-1, 0, 0}}, {"Right", {0, 1, 0}},
            {"Left", {0, -1, 0}}, {"Top", {0, 0, 1}},   {"Bottom", {0, 0, -1}}};
}

KROQTOSilhouetteCommand::~KROQTOSilhouetteCommand() {
  // The dialogs are null when BuildGraph stopped early for want of a main window, and their
  // destruction is requested rather than done here.
  for (KRODialog* d : {static_cast<KRODialog*>(_panel), static_cast<KRODialog*>(_viewList)})
    if (d) d->RequestDelayedDestruction();
  ReleaseAgent(_listAgent);
  ReleaseAgent(_listSelectAgent);
}

KRODlgDialog* KROQTOSilhouetteCommand::Panel() const { return _panel; }

void KROQTOSilhouetteCommand::BuildGraph() {
  if (!KROApplicationFrame::GetFrame()->GetMainWindow()) return;
  _panel = new KROSilhouetteDlg;
  _panelList = _panel->_list;
  _panel->SetVisibility(KROVisibilityShow);
  // The view list is built once and then shown or hidden. Its lines follow the order of _views, so
  // a line number serves directly as an index in CallAdd.
  _viewList = new KROQTOListDialog;
  _viewList->SetVisibility(KROVisibilityHide);
  _viewList->_list->ClearLine();
  for (const KROQTOView& v : _views) _viewList->_list->SetLine(v.name.c_str(), -1, 64);
  // All six views start selected; the numbers must be kept in step with the entries of _views.
  _viewList->_list->SetSelect({0, 1, 2, 3, 4, 5});

  // One agent listens to the panel's button and to the list dialog's close and OK, so all three
  // lead to cb_LIST.
  _listAgent = NewAgent("List");
  _listAgent->AcceptOnNotify(_panel->_listButton, _panel->_listButton->GetPushBActivateNotification());
  _listAgent->AcceptOnNotify(_viewList, _viewList->GetWindCloseNotification());
  _listAgent->AcceptOnNotify(_viewList, _viewList->GetDiaOKNotification());
  _listSelectAgent = NewAgent("ListSelection");
  _listSelectAgent->AcceptOnNotify(_viewList->_list, _viewList->_list->GetListSelectNotification());
  typedef KROStateCommandMethod M;
  BuildShapeGraph(_panel, {{_listAgent, false, static_cast<M>(&KROQTOSilhouetteCommand::cb_LIST)},
                           {_listSelectAgent, false, static_cast<M>(&KROQTOSilhouetteCommand::cb_LISTSEL)}});
}

KROBoolean KROQTOSilhouetteCommand::cb_LIST(void*) {
  _listAgent->InitializeAcquisition();
  // A plain toggle serves the three sources: close and OK come from a visible list and hide it,
  // while the button works both ways.
  _viewList->SetVisibility(_viewList->GetVisibility() == KROVisibilityHide ? KROVisibilityShow : KROVisibilityHide);
  return 1;
}

KROBoolean KROQTOSilhouetteCommand::cb_LISTSEL(void*) {
  _listSelectAgent->InitializeAcquisition();
  const int n = static_cast<int>(_viewList->_list->GetSelect().size());
  char count[16];
  // Pads to two characters: three views give " 3" followed by the "Views" message, while 0 and 1
  // take "View". Sixteen characters hold any 32-bit int with its sign and the final null.
  std::snprintf(count, sizeof count, "%2d", n);
  _panel->_views->SetText((count + Message("KROSilhouetteDlg", n > 1 ? "Views" : "View")).c_str());
  return 1;
}

HRESULT KROQTOSilhouetteCommand::CallAdd(NOVRAOptimizerWorkBench* optimizer, KROBaseUnknown* product,
                                         const KROUnicodeString& shapeName, int32_t activate, int32_t isDefault,
                                         bool& reached) {
  NOVRASilhouettes* silhouettes = nullptr;
  // Set before any return, so that Compute can tell a collection it could not get from an Add that
  // failed; the E_FAIL below is then not recorded.
  reached = optimizer->get_Silhouettes(silhouettes) >= 0 && silhouettes;
  if (!reached) return E_FAIL;
  const double grain = _panel->_grain->GetValue();
  float stored = static_cast<float>(grain);
  // Saved before Add runs, so the grain is remembered even if the computation fails. The setting
  // is a float, while Add gets the full double.
  GetValFromSettings("Silhouette_grain", &stored, 1);
  std::vector<double> directions;
  for (int line : _viewList->_list->GetSelect())
    if (line >= 0 && line < static_cast<int>(_views.size()))
      directions.insert(directions.end(), _views[static_cast<size_t>(line)].direction,
                        _views[static_cast<size_t>(line)].direction + 3);
  KROVariant array;
  BuildSafeArrayVariant(directions.data(), static_cast<int>(directions.size()), array);
  NOVRASilhouette* item = nullptr;
  const HRESULT status = silhouettes->Add(product, grain, array, shapeName, activate, isDefault, item);
  // Only the reference is given up here; the result itself is reached later through its document.
  if (item) item->Release();
  silhouettes->Release();
  return status;
}

std::string KROQTOSilhouetteCommand::GetResourceFilename(int level) const {
  // The level after the command's own goes straight to KROQTOSingleSelCommand, passing over
  // KROQTOShapeCommand.
  return level == 0 ? "KROQTOSilhouetteCommand" : KROQTOSingleSelCommand::GetResourceFilename(level - 1);
}

// ---------------------------------------------------------------- wrapping

KROQTOWrappingCommand::KROQTOWrappingCommand() : KROQTOShapeCommand("KROQTOWrappingCommand", "wrapping", "Wrapping", "VMKWrappingPreview") {}

KROQTOWrappingCommand::~KROQTOWrappingCommand() {
  if (_panel) _panel->RequestDelayedDestruction();
}

KRODlgDialog* KROQTOWrappingCommand::Panel() const { return _panel; }

void KROQTOWrappingCommand::BuildGraph() {
  if (!KROApplicationFrame::GetFrame()->GetMainWindow()) return;
  _panel = new KROWrappingDlg;
  _panelList = _panel->_list;
  _panel->SetVisibility(KROVisibilityShow);
  // No transitions of its own are needed, because grain and ratio are read from the panel only
  // when CallAdd runs.
  BuildShapeGraph(_panel, {});
}

HRESULT KROQTOWrappingCommand::CallAdd(NOVRAOptimizerWorkBench* optimizer, KROBaseUnknown* product,
                                       const KROUnicodeString& shapeName, int32_t activate, int32_t isDefault,
                                       bool& reached) {
  NOVRAQTOWrappings* wrappings = nullptr;
  reached = optimizer->get_Wrappings(wrappings) >= 0 && wrappings;
  if (!reached) return E_FAIL;
  const double grain = _panel->_grain->GetValue(), ratio = _panel->_ratio->GetCurrentValue();
  float stored = static_cast<float>(grain);
  GetValFromSettings("Wrapping_grain", &stored, 1);
  // The same float is reused for the second setting, so each write must follow its own assignment.
  stored = static_cast<float>(ratio);
  GetValFromSettings("Wrapping_ratio", &stored, 1);
  NOVRAQTOWrapping* item = nullptr;
  const HRESULT status = wrappings->Add(product, grain, ratio, shapeName, activate, isDefault, item);
  if (item) item->Release();
  wrappings->Release();
  return status;
}

std::string KROQTOWrappingCommand::GetResourceFilename(int level) const {
  return level == 0 ? "KROQTOWrappingCommand" : KROQTOSingleSelCommand::GetResourceFilename(level - 1);
}

// ---------------------------------------------------------------- creation

extern "C" KRO_OPTIMIZERSTUDIO_EXPORT void* fctCreateKROQTOSilhouetteCommand(void*) {
  try {
    // The cast comes before the conversion to void*, so that the pointer can be turned back into a
    // KROCommand* correctly. Running out of memory gives null instead of an exception leaving a C
    // function.
    return static_cast<KROCommand*>(new KROQTOSilhouetteCommand);
  } catch (std::bad_alloc&) {
    return nullptr;
  }
}
// Constructed when the library is loaded, this ties the command's name to its creation function.
static KROFillCommandDictionary kro_cmd_silhouette("KROQTOSilhouetteCommand", &fctCreateKROQTOSilhouetteCommand);

extern "C" KRO_OPTIMIZERSTUDIO_EXPORT void* fctCreateKROQTOWrappingCommand(void*) {
  try {
    return static_cast<KROCommand*>(new KROQTOWrappingCommand);
  } catch (std::bad_alloc&) {
    return nullptr;
  }
}
static KROFillCommandDictionary kro_cmd_wrapping("KROQTOWrappingCommand", &fctCreateKROQTOWrappingCommand);
