// The swept volume by command: its panel and the command calling the
// document's swept-volume collection.
#include "KROQTOSweptVolumeCommand.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "KROApplicationFrame.h"
#include "KROCommandDictionary.h"
#include "KRODlgIndicators.h"
#include "KRODlgWidgets.h"
#include "KROPathElement.h"
#include "KROPrdProduct.h"
#include "KROPrdSimulation.h"
#include "KROQTOCommandSupport.h"
#include "KROQTOUtilities.h"

KRO_IMPLEMENT_CLASS(KROSweptVolumeDlg, KROFrmDialog, "OptimizerStudio")
KRO_IMPLEMENT_CLASS(KROQTOSweptVolumeCommand, KROQTOSaveCommand, "OptimizerStudio")

using kro_qto::AsProduct;
using kro_qto::Message;
using kro_qto::NewAgent;
using kro_qto::ReleaseAgent;

namespace {
const unsigned long kPanelStyle = 0x1042C01;
const unsigned long kNoReplayBoxStyle = 0x4140200;

// The replay an object stands for, or null.
NOVRAReplay* AsReplay(KROBaseUnknown* object) {
  KROBaseUnknown* impl = object ? object->GetImpl(0) : nullptr;
  return impl && impl->IsAKindOf(NOVRAReplay::MetaObject()) ? static_cast<NOVRAReplay*>(impl) : nullptr;
}

// The position of the product in the list, -1 when absent.
int IndexOf(const KROQTOObjectList& list, const KROPrdProduct* product) {
  for (size_t i = 0; i < list.size(); ++i)
    if (AsProduct(list[i].get()) == product) return static_cast<int>(i);
  return -1;
}

// The count text: "%2d" and the message of "Product" or "Products".
std::string CountText(size_t count) {
  char number[16];
  std::snprintf(number, sizeof number, "%2d", static_cast<int>(count));
  return number + Message("KROQTOSweptVolumeCommand", count > 1 ? "Products" : "Product");
}
}  // namespace

// -------------------------------------------------------------------- panel

KROSweptVolumeDlg::KROSweptVolumeDlg()
    : KROFrmDialog(KROApplicationFrame::GetFrame()->GetMainWindow(), "KROSweptVolumeDlg",
                   static_cast<int>(kPanelStyle)) {
  KRODlgFrame* frame = new KRODlgFrame(this, "Frame001", 1);
  Attach4Sides(frame);
  new KRODlgLabel(frame, "Label002");
  _replays = new KRODlgCombo(frame, "Combo003", 0x200000);
  new KRODlgLabel(frame, "Label004");
  _count = new KRODlgEditor(frame, "Editor005");
  _listButton = new KRODlgPushButton(frame, "PushButton006");
  _detail = new KRODlgCheckButton(frame, "CheckButton007");
}

std::string KROSweptVolumeDlg::GetResourceFilename(int level) const {
  return level == 0 ? "KROSweptVolumeDlg" : KROFrmDialog::GetResourceFilename(level - 1);
}

// ------------------------------------------------------------------ command

KROQTOSweptVolumeCommand::KROQTOSweptVolumeCommand()
    : KROQTOSaveCommand("KROQTOSweptVolumeCommand"), _pickAgent(new KROPathElementAgent("SelectionPP", nullptr, 0)) {
  _pickAgent->SetElementType("KROIProduct");
  for (KROInteractionBehavior b : {0x20, 0x40000, 0x1000, 0x800000}) _pickAgent->SetBehavior(b);
}

KROQTOSweptVolumeCommand::~KROQTOSweptVolumeCommand() {
  for (KRODialog* d : {static_cast<KRODialog*>(_panel), static_cast<KRODialog*>(_listPanel)})
    if (d) d->RequestDelayedDestruction();
  for (KRODialogAgent** a : {&_listAgent, &_listSelectionAgent, &_comboAgent}) ReleaseAgent(*a);
  _pickAgent->Release();
}

std::string KROQTOSweptVolumeCommand::GetResourceFilename(int level) const {
  return level <= 0 ? "KROQTOSweptVolumeCommand" : KROQTOSaveCommand::GetResourceFilename(level - 1);
}

void KROQTOSweptVolumeCommand::FindReplays() {
  _replays.clear();
  if (KROPrdDocument* document = KROPrdFindDocument(GetOwnDocument()))
    for (NOVRAReplay* replay : document->GetReplays()) _replays.emplace_back(replay);
}

void KROQTOSweptVolumeCommand::BuildGraph() {
  if (!KROApplicationFrame::GetFrame()->GetMainWindow()) return;
  FindReplays();
  typedef KROStateCommandMethod M;
  if (_replays.empty()) {
    // Nothing to sweep: the warning, and the command ends at once.
    AddTransition(GetInitialState("state0"), nullptr, Condition(static_cast<M>(&KROQTOSweptVolumeCommand::IsDocumentKO)),
                  Action(static_cast<M>(&KROQTOSweptVolumeCommand::WarnDocumentKO)));
    return;
  }
  if (KROSettingRepository* repo = KROSettingRepository::GetRepository("QuadNavigator"))
    repo->ReadSetting("VMKSweptVolPreview", &_previewEnabled);
  _panel = new KROSweptVolumeDlg;
  _panel->SetFather(this);
  _panel->SetVisibility(KROVisibilityShow);
  _listPanel = new KROQTOListDialog;
  _listPanel->SetFather(this);
  _listPanel->SetVisibility(KROVisibilityHide);
  _listPanel->_list->ClearLine();

  _listAgent = NewAgent("ListButton");
  _listAgent->AcceptOnNotify(_panel->_listButton, _panel->_listButton->GetPushBActivateNotification());
  _listAgent->AcceptOnNotify(_listPanel, _listPanel->GetWindCloseNotification());
  _listAgent->AcceptOnNotify(_listPanel, _listPanel->GetDiaOKNotification());
  _comboAgent = NewAgent("Combo");
  _comboAgent->AcceptOnNotify(_panel->_replays, _panel->_replays->GetComboSelectNotification());
  _listSelectionAgent = NewAgent("ListSelection");
  _listSelectionAgent->AcceptOnNotify(_listPanel->_list, _listPanel->_list->GetListSelectNotification());
  MakePanelAgents(_panel);
  _closeWarningAgent = NewAgent("daCloseWarningNotif");
  _failureAgent = NewAgent("ComputationFailed");
  _failureAction = static_cast<KROStateCommandMethod>(&KROQTOSweptVolumeCommand::ComputationKO);
  BuildStates({{_comboAgent, false, static_cast<M>(&KROQTOSweptVolumeCommand::cb_COMBO)},
               {_pickAgent, false, static_cast<M>(&KROQTOSweptVolumeCommand::cb_PICK)},
               {_listAgent, false, static_cast<M>(&KROQTOSweptVolumeCommand::cb_LIST)},
               {_listSelectionAgent, false, static_cast<M>(&KROQTOSweptVolumeCommand::cb_LISTSEL)},
               {_okAgent, true, static_cast<M>(&KROQTOSweptVolumeCommand::cb_OK)},
               {_applyAgent, false, static_cast<M>(&KROQTOSweptVolumeCommand::cb_APPLY)},
               {_cancelAgent, true, static_cast<M>(&KROQTOSweptVolumeCommand::cb_CANCEL)}});
}

KROStatusChange KROQTOSweptVolumeCommand::Activate(KROCommand* from, KRONotification* notification) {
  const KROStatusChange status = KROQTOSaveCommand::Activate(from, notification);
  if (status == KROStatusChangeRC_Aborted) return status;
  FindReplays();
  if (_replays.empty()) {
    Evaluate();  // the graph's one transition: the warning, and the end
    return KROStatusChangeRC_Completed;
  }
  // The replay of the current selection, else the first one.
  KROBaseUnknown* current = _replays.front().get();
  KROCSO* cso = KROApplicationFrame::GetFrame()->GetEditor()->GetCSO();
  for (int i = 1; i <= cso->GetSize(); ++i) {
    KROPathElement* path = cso->GetElement(i);
    KROBaseUnknown* leaf = path ? path->GetLeaf() : nullptr;
    const auto found = std::find_if(_replays.begin(), _replays.end(),
                                    [&](const KROBaseUnknown_var& r) { return AsReplay(leaf) == r.get(); });
    if (found != _replays.end()) {
      current = found->get();
      break;
    }
  }
  SelTTToSweep(current);
  UpdateDialog();
  return KROStatusChangeRC_Completed;
}

void KROQTOSweptVolumeCommand::SelTTToSweep(KROBaseUnknown* replay) {
  _candidates.clear();
  _chosen.clear();
  _current = KROBaseUnknown_var(replay);
  NOVRAReplay* r = AsReplay(replay);
  if (!r) return;
  const NOVRASiSiStoryBoard* board = r->GetStoryBoard();
  for (int i = 1; i <= board->GetObjectCount(); ++i) {
    KROPrdProduct* product = AsProduct(board->GetObject(i));
    if (!product || IndexOf(_candidates, product) >= 0) continue;
    _candidates.emplace_back(product);
    _chosen.emplace_back(product);
  }
}

void KROQTOSweptVolumeCommand::UpdateDialog() {
  // The chosen products become the current selection.
  KROCSO* cso = KROApplicationFrame::GetFrame()->GetEditor()->GetCSO();
  cso->Empty();
  kro_qto::AddProductPaths(cso, _chosen);
  if (!_panel) return;
  KRODlgCombo* combo = _panel->_replays;
  combo->ClearLine();
  int currentLine = -1;
  for (size_t i = 0; i < _replays.size(); ++i) {
    combo->SetLine(("Replay." + std::to_string(i + 1)).c_str());
    if (_replays[i].get() == _current.get()) currentLine = static_cast<int>(i);
  }
  combo->SetSelect(currentLine);
  KRODlgSelectorList* list = _listPanel->_list;
  list->ClearLine();
  for (const KROBaseUnknown_var& c : _candidates) list->SetLine(AsProduct(c.get())->GetName().c_str(), -1, 64);
  std::vector<int> lines;
  for (const KROBaseUnknown_var& c : _chosen) lines.push_back(IndexOf(_candidates, AsProduct(c.get())));
  std::sort(lines.begin(), lines.end());
  list->SetSelect(lines);
  _panel->_count->SetText(CountText(_chosen.size()).c_str());
  const int s = _chosen.empty() ? KROSensitivityOff : KROSensitivityOn;
  _panel->SetApplySensitivity(s);
  _panel->SetOKSensitivity(s);
}

KROBoolean KROQTOSweptVolumeCommand::cb_LIST(void*) {
  _listAgent->InitializeAcquisition();
  _listPanel->SetVisibility(_listPanel->IsVisible() ? KROVisibilityHide : KROVisibilityShow);
  return 1;
}

KROBoolean KROQTOSweptVolumeCommand::cb_LISTSEL(void*) {
  _listSelectionAgent->InitializeAcquisition();
  _chosen.clear();
  for (int line : _listPanel->_list->GetSelect())
    if (line >= 0 && line < static_cast<int>(_candidates.size()))
      _chosen.push_back(_candidates[static_cast<size_t>(line)]);
  _listPanel->_editor->SetText(CountText(_chosen.size()).c_str());
  UpdateDialog();
  return 1;
}

KROBoolean KROQTOSweptVolumeCommand::cb_COMBO(void*) {
  _comboAgent->InitializeAcquisition();
  const int line = _panel->_replays->GetSelect();
  if (line >= 0 && line < static_cast<int>(_replays.size())) SelTTToSweep(_replays[static_cast<size_t>(line)].get());
  UpdateDialog();
  return 1;
}

KROBoolean KROQTOSweptVolumeCommand::cb_PICK(void*) {
  KROPathElement* path = _pickAgent->GetElementValue();
  if (KROPrdProduct* picked = path ? AsProduct(path->GetLeaf()) : nullptr) {
    if (IndexOf(_candidates, picked) >= 0) {
      const int at = IndexOf(_chosen, picked);
      if (at >= 0)
        _chosen.erase(_chosen.begin() + at);
      else
        _chosen.emplace_back(picked);
    }
  }
  _pickAgent->ClearValues();
  _pickAgent->InitializeAcquisition();
  UpdateDialog();
  return 1;
}

KROBoolean KROQTOSweptVolumeCommand::IsDocumentKO(void*) {
  FindReplays();
  return _replays.empty();
}

KROBoolean KROQTOSweptVolumeCommand::WarnDocumentKO(void*) {
  if (_noReplayBox) return 1;
  if (KRODialog* main = KROApplicationFrame::GetFrame()->GetMainWindow()) {
    _noReplayBox = new KRODlgNotify(main, "Info", static_cast<int>(kNoReplayBoxStyle));
    _noReplayBox->SetText(Message("KROSiFiReplayDialog", "warninguse").c_str());
    _noReplayBox->SetVisibility(KROVisibilityShow);
  }
  return 1;
}

KROBoolean KROQTOSweptVolumeCommand::ComputationKO(void*) {
  _failureAgent->InitializeAcquisition();
  if (_lastStatus == E_INVALIDARG) WarningPopup(nullptr, "TitlePartInSelection", "PartInSelection");
  return 1;
}

void KROQTOSweptVolumeCommand::Compute(int mode) {
  KROApplicationFrame* frame = KROApplicationFrame::GetFrame();
  frame->SetBusyCursor(1);
  const bool logging = KROIExecLogEnv::IsLogActive() != 0;
  if (mode == 0) KROIExecLogEnv::LogForbidden();
  const kro_qto::AlternateShape shape = kro_qto::ReadAlternateShape("sweptvolume");
  const int32_t detail = _panel && _panel->_detail->GetState() == KROStateSet ? 1 : 0;
  KROPrdDocument* document = KROPrdFindDocument(GetOwnDocument());
  const KROHandle<NOVRAOptimizerWorkBench> optimizer = kro_qto::OptimizerOf(GetOwnDocument());
  NOVRASweptVolumes* sweeps = nullptr;
  const bool reached = document && _current.get() && !optimizer.IsNull() &&
                       optimizer->get_SweptVolumes(sweeps) >= 0 && sweeps;
  if (reached) {
    std::vector<KROBaseUnknown*> objects;
    for (const KROBaseUnknown_var& c : _chosen) objects.push_back(c.get());
    KROVariant array;
    BuildSafeArrayVariant(objects.data(), static_cast<int>(objects.size()), array);
    NOVRASweptVolume* item = nullptr;
    {
      KROQTOComputeRequest request(logging ? -1 : 1);
      _lastStatus = sweeps->Add(_current.get(), array, document->GetRootProduct(), detail,
                                KROUnicodeString(shape.name.c_str()), shape.activate, shape.isDefault, item);
    }
    if (item) item->Release();
    sweeps->Release();
  }
  if (mode == 0) KROIExecLogEnv::LogAuthorized();
  if (reached && _lastStatus == E_INVALIDARG && _failureAgent) _failureAgent->Accept();
  DestroyAllDocuments(0);
  if (reached && _lastStatus >= 0) TakeResultDocuments();
  frame->SetBusyCursor(0);
}

// ---------------------------------------------------------------- creation

extern "C" KRO_OPTIMIZERSTUDIO_EXPORT void* fctCreateKROQTOSweptVolumeCommand(void*) {
  try {
    return static_cast<KROCommand*>(new KROQTOSweptVolumeCommand);
  } catch (std::bad_alloc&) {
    return nullptr;
  }
}
static KROFillCommandDictionary kro_cmd_sweptvolume("KROQTOSweptVolumeCommand", &fctCreateKROQTOSweptVolumeCommand);
