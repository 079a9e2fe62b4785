// The neighbour query by command, its panel and the memory panel of the
// voxel-map cache.
#include "KROQTOQueryNeighbourCommand.h"

#include <cmath>
#include <cstdio>
#include <new>
#include <vector>

#include "KROApplicationFrame.h"
#include "KROAutomation.h"
#include "KROCommandDictionary.h"
#include "KRODlgIndicators.h"
#include "KRODlgWidgets.h"
#include "KROPathElement.h"
#include "KROPrdDocument.h"
#include "KROPrdProduct.h"
#include "KROQTOCommandSupport.h"
#include "KROQTOUtilities.h"
#include "KROQTOWorkbench.h"
#include "NOVRASpaceTools.h"

// Lets the user choose products, a clearance, an accuracy and a query type, and has the optimizer
// look for the neighbours. Entries in the panel reach the command through agents, whose actions
// update the members and turn Apply and OK on or off. Compute puts the chosen products into the
// workbench's list, runs the query, reads the found ones back from the same list and fills the
// panel. A second panel, made at its first use, shows the size of the map cache and can empty it.
KRO_IMPLEMENT_CLASS(KROQTONeighbourQueryDialog, KROFrmDialog, "OptimizerStudio")
KRO_IMPLEMENT_CLASS(KROQTOMemoryCacheDialog, KROFrmDialog, "OptimizerStudio")
KRO_IMPLEMENT_CLASS(KROQTOQueryNeighbourCommand, KROQTOMultiSelCommand, "OptimizerStudio")

namespace {

const char kCatalog[] = "KROQTONeighbourQueryDialog";

std::string Message(const char* key) { return kro_qto::Message(kCatalog, key); }

// The cache's size in KiB, in the format given.
std::string CacheSize(const char* format) {
  // The format must take exactly one double. A cache of 1536 bytes gives 1.5, which "%15.3f"
  // prints as 1.500 padded to 15 characters.
  char text[64];
  std::snprintf(text, sizeof text, format, static_cast<double>(KROQTOMapCache::SizeInByte()) / 1024.0);
  return text;
}

using kro_qto::AsProduct;
using kro_qto::StructureName;
using kro_qto::NewAgent;
using kro_qto::ReleaseAgent;

}  // namespace

// -------------------------------------------------------------------- panels

KROQTONeighbourQueryDialog::KROQTONeighbourQueryDialog(KRODialog* parent)
    : KROFrmDialog(parent, "KROQTONeighbourQueryDialog", 0x1042c01) {
  KRODlgFrame* inputs = new KRODlgFrame(this, "Frame001", 1);
  new KRODlgLabel(inputs, "Label002");
  _list = new KRODlgSelectorList(inputs, "SelectorList003");
  _list->SetVisibleTextHeight(1);
  _list->SetVisibleTextWidth(15);
  new KRODlgLabel(inputs, "Label004");
  _clearance = new KROCkeUnitFrame(inputs, "Editor005");
  new KRODlgLabel(inputs, "Label006");
  _accuracy = new KROCkeUnitFrame(inputs, "Editor007");
  _more = new KRODlgPushButton(inputs, "PushButton008");
  new KRODlgLabel(inputs, "Label009");
  // Button i stands for query type i + 1. BuildGraph and Compute both convert between the two, so
  // the order of the buttons is part of the stored setting's meaning.
  _modes[0] = new KRODlgRadioButton(inputs, "RadioButton010");
  _modes[1] = new KRODlgRadioButton(inputs, "RadioButton011");
  _modes[2] = new KRODlgRadioButton(inputs, "RadioButton012");
  KRODlgFrame* results = new KRODlgFrame(this, "Frame013", 1);
  _found = new KRODlgMultiList(results, "MultiList014");
  _found->SetColumnTitles({""});
  _found->SetVisibleColumnCount(1);
  _found->SetColumnTextWidth(0, 30);
  _found->SetColumnTitle(0, Message("TitleProductNames").c_str());
}

std::string KROQTONeighbourQueryDialog::GetResourceFilename(int level) const {
  return level == 0 ? "KROQTONeighbourQueryDialog" : KROFrmDialog::GetResourceFilename(level - 1);
}

KROQTOMemoryCacheDialog::KROQTOMemoryCacheDialog(KRODialog* parent, int, int style)
    : KROFrmDialog(parent, "KROQTOMemoryCacheDialog", style) {
  KRODlgFrame* row = new KRODlgFrame(this, "Frame008", 0x40001);
  new KRODlgLabel(row, "Label009");
  _size = new KRODlgLabel(row, "T123456789012345", 0x80000);
  new KRODlgLabel(row, "Label011");
  _reset = new KRODlgPushButton(row, "PushButton012");
}

std::string KROQTOMemoryCacheDialog::GetResourceFilename(int level) const {
  return level == 0 ? "KROQTOMemoryCacheDialog" : KROFrmDialog::GetResourceFilename(level - 1);
}

// ------------------------------------------------------------------- command

KROQTOQueryNeighbourCommand::KROQTOQueryNeighbourCommand() {
  _previewEnabled = 0;
  // Read before BuildGraph, which copies both members into the panel's editors.
  GetValFromSettings("Query_clearance", &_clearance, 0);
  GetValFromSettings("Query_accuracy", &_accuracy, 0);
}

// Either panel may be null: the main one if BuildGraph found no main window, the memory panel if
// it was not opened.
KROQTOQueryNeighbourCommand::~KROQTOQueryNeighbourCommand() {
  if (_panel) _panel->RequestDelayedDestruction();
  if (_memory) _memory->RequestDelayedDestruction();
  for (KRODialogAgent** a : {&_clearanceAgent, &_accuracyAgent, &_memoryAgent, &_resetAgent, &_changeAgent})
    ReleaseAgent(*a);
}

void KROQTOQueryNeighbourCommand::BuildGraph() {
  KRODialog* main = KROApplicationFrame::GetFrame()->GetMainWindow();
  if (!main) return;
  _panel = new KROQTONeighbourQueryDialog(main);
  _panelList = _panel->_list;
  _panel->_clearance->Set(_clearance);
  _panel->_accuracy->Set(_accuracy);
  // Type 2 is the starting value handed to the settings. A stored value outside 1 to 3 would index
  // past the three buttons, so it selects none.
  int type = 2;
  GetValFromSettings("Query_type", &type, 0);
  if (type >= 1 && type <= 3) _panel->_modes[type - 1]->SetState(KROStateSet);
  _panel->SetVisibility(KROVisibilityShow);

  _panelListAgent = NewAgent("PanelList");
  _panelListAgent->AcceptOnNotify(_panelList, _panelList->GetListSelectNotification());
  _clearanceAgent = NewAgent("Clearance");
  _clearanceAgent->AcceptOnNotify(_panel->_clearance, _panel->_clearance->GetEditModifyNotification());
  _accuracyAgent = NewAgent("Accuracy");
  _accuracyAgent->AcceptOnNotify(_panel->_accuracy, _panel->_accuracy->GetEditModifyNotification());
  _memoryAgent = NewAgent("Memory");
  _memoryAgent->AcceptOnNotify(_panel->_more, _panel->_more->GetPushBActivateNotification());
  // Tied to no widget yet, because the reset button belongs to the memory panel. cb_MORE makes the
  // connection when it creates that panel.
  _resetAgent = NewAgent("Reset");
  MakePanelAgents(_panel);
  _changeAgent = NewAgent("Change");
  // One agent listens to all three buttons. Which of them changed does not matter here, since
  // Compute reads their states itself.
  for (KRODlgRadioButton* r : _panel->_modes) _changeAgent->AcceptOnNotify(r, r->GetRadBModifyNotification());

  typedef KROStateCommandMethod M;
  BuildSingleState({
      {_panelListAgent, false, static_cast<M>(&KROQTOQueryNeighbourCommand::cb_REFSEL)},
      {_clearanceAgent, false, static_cast<M>(&KROQTOQueryNeighbourCommand::cb_CLEARANCE)},
      {_accuracyAgent, false, static_cast<M>(&KROQTOQueryNeighbourCommand::cb_ACCURACY)},
      {_memoryAgent, false, static_cast<M>(&KROQTOQueryNeighbourCommand::cb_MORE)},
      {_resetAgent, false, static_cast<M>(&KROQTOQueryNeighbourCommand::cb_RESETC)},
      {_okAgent, true, static_cast<M>(&KROQTOQueryNeighbourCommand::cb_OK)},
      {_applyAgent, false, static_cast<M>(&KROQTOQueryNeighbourCommand::cb_APPLY)},
      {_cancelAgent, true, static_cast<M>(&KROQTOQueryNeighbourCommand::cb_CANCEL)},
      {_pickAgent, false, static_cast<M>(&KROQTOQueryNeighbourCommand::cb_SELP)},
      {_changeAgent, false, static_cast<M>(&KROQTOQueryNeighbourCommand::cb_ANY_CHANGE)},
  });
}

void KROQTOQueryNeighbourCommand::SetApplyAndOK(int sensitivity) {
  if (!_panel) return;
  _panel->SetApplySensitivity(sensitivity);
  _panel->SetOKSensitivity(sensitivity);
}

// The base class runs first because the state of the buttons is taken from _chosen afterwards. Its
// status is returned unchanged.
KROStatusChange KROQTOQueryNeighbourCommand::Activate(KROCommand* from, KRONotification* notification) {
  const KROStatusChange status = KROQTOMultiSelCommand::Activate(from, notification);
  SetApplyAndOK(_chosen.empty() ? KROSensitivityOff : KROSensitivityOn);
  return status;
}

// Just reports the abort, without calling the base class; Cancel does the same.
KROStatusChange KROQTOQueryNeighbourCommand::Deactivate(KROCommand*, KRONotification*) {
  return KROStatusChangeRC_Aborted;
}

KROStatusChange KROQTOQueryNeighbourCommand::Cancel(KROCommand*, KRONotification*) {
  return KROStatusChangeRC_Aborted;
}

// cb_ANY_CHANGE turns Apply and OK on, but the last line decides after the base class has handled
// the pick: if nothing is chosen any more, both go off again.
KROBoolean KROQTOQueryNeighbourCommand::cb_SELP(void* data) {
  cb_ANY_CHANGE(nullptr);  // at once: the engine takes one transition per event
  KROQTOMultiSelCommand::cb_SELP(data);
  SetApplyAndOK(_chosen.empty() ? KROSensitivityOff : KROSensitivityOn);
  return 1;
}

// Apply being on is also the mark that an input has changed since the last Apply, and Compute
// reads it as such. An action that changes an input therefore has to come through here.
KROBoolean KROQTOQueryNeighbourCommand::cb_ANY_CHANGE(void*) {
  SetApplyAndOK(KROSensitivityOn);
  if (_changeAgent) _changeAgent->InitializeAcquisition();
  return 1;
}

// Apply goes off last, because Compute looks at its sensitivity to fill the request. It stays off
// until an input changes, while OK is left as it is.
KROBoolean KROQTOQueryNeighbourCommand::cb_APPLY(void* data) {
  KROQTOMultiSelCommand::cb_APPLY(data);
  if (_panel) _panel->SetApplySensitivity(KROSensitivityOff);
  return 1;
}

// Shared by the two length editors. The member behind value changes only if the entry is accepted,
// but the editor is rewritten and the agent made ready again in either case.
void KROQTOQueryNeighbourCommand::TakeLength(KROCkeUnitFrame* editor, float& value, bool zeroAllowed,
                                             KRODialogAgent* agent) {
  const double typed = editor->GetValue();
  // Narrowed before the test, so that the value checked is the one stored. An entry of 1e-60
  // becomes 0 as a float: the accuracy refuses it, the clearance takes it as 0.
  const float kept = static_cast<float>(typed);
  if (std::isfinite(typed) && (kept > 0 || (zeroAllowed && kept == 0))) {  // NaN fails too
    value = kept;
    cb_ANY_CHANGE(nullptr);  // at once: the engine takes one transition per event
  }
  editor->Set(value);  // a refused entry shows the former value again
  agent->InitializeAcquisition();
}

KROBoolean KROQTOQueryNeighbourCommand::cb_CLEARANCE(void*) {
  TakeLength(_panel->_clearance, _clearance, true, _clearanceAgent);
  return 1;
}

KROBoolean KROQTOQueryNeighbourCommand::cb_ACCURACY(void*) {
  TakeLength(_panel->_accuracy, _accuracy, false, _accuracyAgent);
  return 1;
}

// Creates the memory panel at the first call and then shows or hides it in turn. The panel's own
// close and cancel notifications go to the same agent as the button, so closing the window also
// arrives here and hides the visible panel.
KROBoolean KROQTOQueryNeighbourCommand::cb_MORE(void*) {
  if (!_memory) {
    _memory = new KROQTOMemoryCacheDialog(KROApplicationFrame::GetFrame()->GetMainWindow(), 0, 0x40801);
    _memoryAgent->AcceptOnNotify(_memory, _memory->GetWindCloseNotification());
    _memoryAgent->AcceptOnNotify(_memory, _memory->GetDiaCANCELNotification());
    _resetAgent->AcceptOnNotify(_memory->_reset, _memory->_reset->GetPushBActivateNotification());
  }
  if (_memory->IsVisible()) {
    _memory->SetVisibility(KROVisibilityHide);
  } else {
    _memory->SetVisibility(KROVisibilityShow);
    // The size is read at each showing, since the cache may have changed while the panel was
    // hidden.
    _memory->_size->SetTitle(CacheSize("%15.3f").c_str());
  }
  _memoryAgent->InitializeAcquisition();
  return 1;
}

// The label is written after the cleaning, so it shows the size that remains.
KROBoolean KROQTOQueryNeighbourCommand::cb_RESETC(void*) {
  KROQTOMapCache::Clean();
  if (_memory) _memory->_size->SetTitle(CacheSize("%15.3f").c_str());
  _resetAgent->InitializeAcquisition();
  return 1;
}

// Runs the query and shows its result; with mode 1 the found products also become the current
// selection. There is no early return, so the cursor and the log lock set here are undone at the
// end even when a step fails.
void KROQTOQueryNeighbourCommand::Compute(int mode) {
  KROApplicationFrame* frame = KROApplicationFrame::GetFrame();
  frame->SetBusyCursor(1);
  const double accuracy = _accuracy, clearance = _clearance;
  std::vector<KROBaseUnknown*> objects;
  for (const KROBaseUnknown_var& c : _chosen) objects.push_back(c.get());
  KROVariant array;
  std::vector<KROBaseUnknown_var> automation;
  kro_qto::AutomationArray(objects, automation, array);  // the chosen products as scripts see them
  // Type 1 is used if there is no panel or no button is set. The panel is tested in the loop's
  // condition, so a missing one skips the loop.
  int type = 1;
  for (int i = 0; _panel && i < 3; ++i)
    if (_panel->_modes[i]->GetState() == KROStateSet) type = i + 1;
  GetValFromSettings("Query_type", &type, 1);
  if (mode == 0) KROIExecLogEnv::LogForbidden();

  KROBaseUnknown* workbench = nullptr;
  NOVRADocument_var document(GetOwnDocument());
  const HRESULT status = document.IsNull() ? E_FAIL
                                           : document->GetWorkbench(KROUnicodeString("OptimizerWorkBench"), workbench);
  // The handle holds a reference of its own, so the one received from GetWorkbench is given back
  // on the next line. The workbench stays alive through held until the method ends.
  KROBaseUnknown_var held = KROBaseUnknown_var(workbench);
  if (workbench) workbench->Release();
  KROIQTOListProducts_var lists(held);
  // The list works in both directions: the chosen products go in before the query and the found
  // ones are read from it afterwards.
  if (!lists.IsNull()) lists->SetListProducts(_chosen);
  // Only S_OK itself lets the query run. Otherwise _lastStatus keeps its former value and the
  // settings are not stored.
  if (status == S_OK) {
    // Copies are passed because GetValFromSettings takes an address it can write to, and the
    // members should keep their values.
    float c = _clearance, a = _accuracy;
    GetValFromSettings("Query_clearance", &c, 1);
    GetValFromSettings("Query_accuracy", &a, 1);
    // The request object lives to the end of this block and so covers the query. Its flag is 1 if
    // Apply is still on, which means that something changed since the last Apply.
    KROQTOComputeRequest request(_panel && _panel->GetApplySensitivity() == KROSensitivityOn ? 1 : 0);
    KROHandle<NOVRAOptimizerWorkBench> optimizer(held);
    int32_t count = 0;
    if (!optimizer.IsNull()) _lastStatus = optimizer->QueryNeighbours(accuracy, clearance, array, type, count);
  }
  if (mode == 0) KROIExecLogEnv::LogAuthorized();
  // Cleared first, so that without the list interface the panel shows 0 products and not the
  // former result.
  _found.clear();
  if (!lists.IsNull()) lists->GetListProducts(_found);
  UpdateDialog();
  if (mode == 1) {
    KROFrmEditor* editor = frame->GetEditor();
    editor->GetHSO()->Empty();
    editor->GetCSO()->Empty();
    for (const KROBaseUnknown_var& f : _found) {
      // A product for which no path can be made is skipped. The reference obtained here is given
      // back once the path has been added to the selection.
      KROPathElement* path = MakePathElement(AsProduct(f.get()));
      if (!path) continue;
      editor->GetCSO()->AddElement(path);
      path->Release();
    }
  }
  frame->SetBusyCursor(0);
}

// Rewrites the result list and puts the number found in the column's title. The lines are cleared
// first, or those of a longer former result would remain. Either panel may be missing and is then
// skipped.
void KROQTOQueryNeighbourCommand::UpdateDialog() {
  if (_panel) {
    KRODlgMultiList* list = _panel->_found;
    list->ClearLine();
    char title[256];
    std::snprintf(title, sizeof title, "%s %d %s", Message("TitleProductNames").c_str(),
                  static_cast<int>(_found.size()), Message("notempty").c_str());
    list->SetColumnTitle(0, title);
    for (size_t i = 0; i < _found.size(); ++i)
      list->SetColumnItem(0, static_cast<int>(i), StructureName(_found[i].get()).c_str(), 128);
  }
  if (_memory) _memory->_size->SetTitle(CacheSize("%f").c_str());
}

std::string KROQTOQueryNeighbourCommand::GetResourceFilename(int level) const {
  return level == 0 ? "KROQTOQueryNeighbourCommand" : KROQTOMultiSelCommand::GetResourceFilename(level - 1);
}

extern "C" KRO_OPTIMIZERSTUDIO_EXPORT void* fctCreateKROQTOQueryNeighbourCommand(void*) {
  // Running out of memory gives null, so that this exception does not leave a function with C
  // linkage.
  try {
    return static_cast<KROCommand*>(new KROQTOQueryNeighbourCommand);
  } catch (std::bad_alloc&) {
    return nullptr;
  }
}
// Registers the creation function at load, when this static object is constructed, under the name
// by which the command is requested.
static KROFillCommandDictionary kro_cmd_query("KROQTOQueryNeighbourCommand", &fctCreateKROQTOQueryNeighbourCommand);
