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
#include "KRONavigation.h"
#include "KROPathElement.h"
#include "KROPrdDocument.h"
#include "KROPrdNavigation.h"
#include "KROPrdProduct.h"
#include "KROPrdSimulation.h"
#include "KROQTOCommandSupport.h"
#include "KROQTOUtilities.h"

// Lets the user choose a replay, narrow down the shuttles and products it moves, and compute their
// swept volume through the document's collection. SelTTToSweep fills _candidates from the replay
// and chooses all of them; the list dialog and the picks then alter _chosenShuttles and _chosen.
// UpdateDialog rebuilds the current selection, the combo, the list and the buttons from these
// members, so it has to follow each change to them. Compute replaces the chosen shuttles by the
// products they carry and calls Add. When the document has no replay, the graph is a single
// transition that shows a warning.
KRO_IMPLEMENT_CLASS(KROSweptVolumeDlg, KROFrmDialog, "OptimizerStudio")
KRO_IMPLEMENT_CLASS(KROQTOSweptVolumeCommand, KROQTOSaveCommand, "OptimizerStudio")

using kro_qto::AliasOf;
using kro_qto::AsProduct;
using kro_qto::Message;
using kro_qto::NewAgent;
using kro_qto::ReleaseAgent;

namespace {
const unsigned long kPanelStyle = 0x1042C01;
const unsigned long kNoReplayBoxStyle = 0x4140200;

// The replay an object stands for, or null.
NOVRAReplay* AsReplay(KROBaseUnknown* object) {
  // Works on the implementation behind the pointer, and checks its type before the static cast; a
  // null object gives null.
  KROBaseUnknown* impl = object ? object->GetImpl(0) : nullptr;
  return impl && impl->IsAKindOf(NOVRAReplay::MetaObject()) ? static_cast<NOVRAReplay*>(impl) : nullptr;
}

// The shuttle an object stands for, or null.
KROISiShuttle* AsShuttle(KROBaseUnknown* object) {
  KROBaseUnknown* impl = object ? object->GetImpl(0) : nullptr;
  return impl && impl->IsAKindOf(KROISiShuttle::MetaObject()) ? static_cast<KROISiShuttle*>(impl) : nullptr;
}

// What a candidate stands for: its product, else its shuttle, else null.
KROBaseUnknown* Candidate(KROBaseUnknown* object) {
  // Reduces an object to one comparable pointer. Two pointers to the same product may differ until
  // both have gone through this.
  if (KROPrdProduct* product = AsProduct(object)) return product;
  return AsShuttle(object);
}

// The position of the product or shuttle in the list, -1 when absent.
int IndexOf(const KROQTOObjectList& list, const KROBaseUnknown* candidate) {
  // The list entries are reduced by Candidate but the argument is not, so callers pass what
  // AsProduct, AsShuttle or Candidate returned. A null candidate matches nothing and gives -1.
  for (size_t i = 0; i < list.size(); ++i)
    if (candidate && Candidate(list[i].get()) == candidate) return static_cast<int>(i);
  return -1;
}

// Takes the candidate out of the chosen list when there, else puts it in.
void Toggle(KROQTOObjectList& chosen, KROBaseUnknown* candidate) {
  // An entry put back goes to the end: taking A out of A, B, C and putting it back leaves B, C, A.
  // UpdateDialog sorts the line numbers for this reason.
  const int at = IndexOf(chosen, candidate);
  if (at >= 0)
    chosen.erase(chosen.begin() + at);
  else
    chosen.emplace_back(candidate);
}

// The count text: "%2d" and the message of "Product" or "Products".
std::string CountText(size_t count) {
  char number[16];
  // 0 and 1 take the singular message: 1 gives " 1" and "Product", 12 gives "12" and "Products".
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
  // UpdateDialog fills the combo in the order of _replays, and cb_COMBO uses the selected line as
  // an index into it.
  _replays = new KRODlgCombo(frame, "Combo003", 0x200000);
  new KRODlgLabel(frame, "Label004");
  _count = new KRODlgEditor(frame, "Editor005");
  _listButton = new KRODlgPushButton(frame, "PushButton006");
  // Not watched by an agent: Compute reads its state when it runs.
  _detail = new KRODlgCheckButton(frame, "CheckButton007");
}

std::string KROSweptVolumeDlg::GetResourceFilename(int level) const {
  return level == 0 ? "KROSweptVolumeDlg" : KROFrmDialog::GetResourceFilename(level - 1);
}

// ------------------------------------------------------------------ command

KROQTOSweptVolumeCommand::KROQTOSweptVolumeCommand()
    : KROQTOSaveCommand("KROQTOSweptVolumeCommand"),
      _pickAgent(new KROPathElementAgent("SelectionPP", nullptr, 0)),
      _shuttlePickAgent(new KROPathElementAgent("SelectionSS", nullptr, 0)) {
  // Each kind of object has its own agent, made with the command and released by its destructor,
  // whether or not the graph ever uses it.
  _pickAgent->SetElementType("KROIProduct");
  _shuttlePickAgent->SetElementType("KROISiShuttle");
  for (KROPathElementAgent* agent : {_shuttlePickAgent, _pickAgent})
    for (KROInteractionBehavior b : {0x20, 0x40000, 0x1000, 0x800000}) agent->SetBehavior(b);
}

KROQTOSweptVolumeCommand::~KROQTOSweptVolumeCommand() {
  // Both dialogs are null when the graph was built without a replay or without a main window.
  for (KRODialog* d : {static_cast<KRODialog*>(_panel), static_cast<KRODialog*>(_listPanel)})
    if (d) d->RequestDelayedDestruction();
  // The list holds the addresses of the members, so ReleaseAgent is given the members themselves
  // and not copies of their pointers.
  for (KRODialogAgent** a : {&_listAgent, &_listSelectionAgent, &_comboAgent}) ReleaseAgent(*a);
  _pickAgent->Release();
  _shuttlePickAgent->Release();
}

std::string KROQTOSweptVolumeCommand::GetResourceFilename(int level) const {
  // Zero and negative levels both give the command's own file, so the recursion into the base
  // class starts at level 1.
  return level <= 0 ? "KROQTOSweptVolumeCommand" : KROQTOSaveCommand::GetResourceFilename(level - 1);
}

void KROQTOSweptVolumeCommand::FindReplays() {
  // The replays in the navigation tree of the document's root product.
  _replays.clear();
  // When the root product cannot be navigated, the list stays empty, which the callers treat as a
  // document without replays.
  KROINavigateObject_var navigate(static_cast<KROBaseUnknown*>(VMKGiveDocRootProduct(GetOwnDocument())));
  if (navigate.IsNull()) return;
  KROSO found;
  KROVMKLookFor(navigate.get(), NOVRAReplay::ClassName(), &found);
  // The found set counts from 1. Only the leaf of each path is kept, and paths without a leaf are
  // skipped, so _replays holds no null entry.
  for (int i = 1; i <= found.GetSize(); ++i)
    if (KROBaseUnknown* replay = found.GetElement(i)->GetLeaf()) _replays.emplace_back(replay);
}

void KROQTOSweptVolumeCommand::BuildGraph() {
  if (!KROApplicationFrame::GetFrame()->GetMainWindow()) return;
  FindReplays();
  typedef KROStateCommandMethod M;
  // The transition has no agent: it depends on its condition alone, and IsDocumentKO searches the
  // document again when it is evaluated.
  if (_replays.empty()) {
    // Nothing to sweep: the warning, and the command ends at once.
    AddTransition(GetInitialState("state0"), nullptr, Condition(static_cast<M>(&KROQTOSweptVolumeCommand::IsDocumentKO)),
                  Action(static_cast<M>(&KROQTOSweptVolumeCommand::WarnDocumentKO)));
    // Nothing below is created in this case, which is why UpdateDialog and the destructor test the
    // panels before using them.
    return;
  }
  if (KROSettingRepository* repo = KROSettingRepository::GetRepository("QuadNavigator"))
    repo->ReadSetting("VMKSweptVolPreview", &_previewEnabled);
  _panel = new KROSweptVolumeDlg;
  _panel->SetFather(this);
  _panel->SetVisibility(KROVisibilityShow);
  // Created hidden and kept for the life of the command; cb_LIST only changes its visibility.
  _listPanel = new KROQTOListDialog;
  _listPanel->SetFather(this);
  _listPanel->SetVisibility(KROVisibilityHide);
  _listPanel->_list->ClearLine();

  // The button, the window's close and the dialog's OK share this agent, since each of them just
  // toggles the list.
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
  // Reached when Compute accepts _failureAgent; both are set before BuildStates runs.
  _failureAction = static_cast<KROStateCommandMethod>(&KROQTOSweptVolumeCommand::ComputationKO);
  // Both pick agents lead to cb_PICK, which finds out for itself which of them holds a value.
  BuildStates({{_comboAgent, false, static_cast<M>(&KROQTOSweptVolumeCommand::cb_COMBO)},
               {_shuttlePickAgent, false, static_cast<M>(&KROQTOSweptVolumeCommand::cb_PICK)},
               {_pickAgent, false, static_cast<M>(&KROQTOSweptVolumeCommand::cb_PICK)},
               {_listAgent, false, static_cast<M>(&KROQTOSweptVolumeCommand::cb_LIST)},
               {_listSelectionAgent, false, static_cast<M>(&KROQTOSweptVolumeCommand::cb_LISTSEL)},
               {_okAgent, true, static_cast<M>(&KROQTOSweptVolumeCommand::cb_OK)},
               {_applyAgent, false, static_cast<M>(&KROQTOSweptVolumeCommand::cb_APPLY)},
               {_cancelAgent, true, static_cast<M>(&KROQTOSweptVolumeCommand::cb_CANCEL)}});
}

KROStatusChange KROQTOSweptVolumeCommand::Activate(KROCommand* from, KRONotification* notification) {
  const KROStatusChange status = KROQTOSaveCommand::Activate(from, notification);
  // An aborted activation leaves the replays, the choice and the current selection untouched.
  if (status == KROStatusChangeRC_Aborted) return status;
  // Searched again at each activation, as the document may have gained or lost replays since the
  // graph was built.
  FindReplays();
  if (_replays.empty()) {
    Evaluate();  // the graph's one transition: the warning, and the end
    return KROStatusChangeRC_Completed;
  }
  // The replay of the current selection, else the first one.
  KROBaseUnknown* current = _replays.front().get();
  // The selection must be read here, because UpdateDialog empties it and fills it with the chosen
  // objects.
  KROCSO* cso = KROApplicationFrame::GetFrame()->GetEditor()->GetCSO();
  for (int i = 1; i <= cso->GetSize(); ++i) {
    KROPathElement* path = cso->GetElement(i);
    KROBaseUnknown* leaf = path ? path->GetLeaf() : nullptr;
    // A leaf that is no replay turns into null and so matches no entry of _replays. The first
    // selected replay that is known wins.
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

// Starts a new choice for the replay: whatever was chosen before is dropped. With an object that
// is no replay the lists stay empty, and UpdateDialog then turns Apply and OK off.
void KROQTOSweptVolumeCommand::SelTTToSweep(KROBaseUnknown* replay) {
  _candidates.clear();
  _chosen.clear();
  _chosenShuttles.clear();
  _current = KROBaseUnknown_var(replay);
  NOVRAReplay* r = AsReplay(replay);
  if (!r) return;
  // The shuttles of the replay's simulations, then the products its
  // storyboard drives.
  for (int i = 0; i < r->GetSimulationCount(); ++i) {
    // Simulations and their drivable objects count from 0, while the storyboard's objects below
    // count from 1.
    const KROISiMuSimulate* simulation = r->GetSimulation(i);
    for (int j = 0; j < simulation->GetDrivableObjectCount(); ++j) {
      KROISiShuttle* shuttle = AsShuttle(simulation->GetDrivableObject(j));
      // A shuttle driven by two simulations is listed once; without this test it would take two
      // lines, and IndexOf would only ever find the first.
      if (!shuttle || IndexOf(_candidates, shuttle) >= 0) continue;
      _candidates.emplace_back(shuttle);
      // Everything the replay moves starts out chosen, so the user takes objects away rather than
      // adding them.
      _chosenShuttles.emplace_back(shuttle);
    }
  }
  const NOVRASiSiStoryBoard* board = r->GetStoryBoard();
  for (int i = 1; i <= board->GetObjectCount(); ++i) {
    KROPrdProduct* product = AsProduct(board->GetObject(i));
    // AsProduct filters out the storyboard objects that are not products, and a product that
    // appears several times is kept once.
    if (!product || IndexOf(_candidates, product) >= 0) continue;
    _candidates.emplace_back(product);
    _chosen.emplace_back(product);
  }
}

void KROQTOSweptVolumeCommand::UpdateDialog() {
  // The chosen shuttles and products become the current selection.
  KROCSO* cso = KROApplicationFrame::GetFrame()->GetEditor()->GetCSO();
  cso->Empty();
  for (const KROBaseUnknown_var& shuttle : _chosenShuttles) {
    KROPathElement* path = new KROPathElement;
    path->AddChildElement(shuttle.get());
    cso->AddElement(path);
    // Gives up the reference held since the path was created; it must come after AddElement.
    path->Release();
  }
  kro_qto::AddProductPaths(cso, _chosen);
  // The current selection above is updated even when there is no panel.
  if (!_panel) return;
  KRODlgCombo* combo = _panel->_replays;
  combo->ClearLine();
  // Stays -1, no line, when the current replay is not among those found.
  int currentLine = -1;
  for (size_t i = 0; i < _replays.size(); ++i) {
    combo->SetLine(AliasOf(_replays[i].get()).c_str());
    if (_replays[i].get() == _current.get()) currentLine = static_cast<int>(i);
  }
  combo->SetSelect(currentLine);
  KRODlgSelectorList* list = _listPanel->_list;
  list->ClearLine();
  // One line for each candidate, in the same order, so that cb_LISTSEL can use a line number as an
  // index into _candidates.
  for (const KROBaseUnknown_var& c : _candidates) list->SetLine(AliasOf(c.get()).c_str(), -1, 64);
  std::vector<int> lines;
  // Turns the choice into line numbers: with candidates S1, P1, P2 and S1 and P2 chosen, the lines
  // are 0 and 2.
  for (const KROQTOObjectList* chosen : {&_chosenShuttles, &_chosen})
    for (const KROBaseUnknown_var& c : *chosen) lines.push_back(IndexOf(_candidates, Candidate(c.get())));
  // Needed because Toggle appends what is put back: with P2 chosen before P1, the lines would come
  // out as 0, 2, 1.
  std::sort(lines.begin(), lines.end());
  list->SetSelect(lines);
  const size_t count = _chosenShuttles.size() + _chosen.size();
  _panel->_count->SetText(CountText(count).c_str());
  // Shuttles and products count together, so a single shuttle is enough to allow a computation,
  // even before it is known what it carries.
  const int s = count == 0 ? KROSensitivityOff : KROSensitivityOn;
  _panel->SetApplySensitivity(s);
  _panel->SetOKSensitivity(s);
}

KROBoolean KROQTOSweptVolumeCommand::cb_LIST(void*) {
  _listAgent->InitializeAcquisition();
  // The button opens or closes the list, while close and OK come from a visible one and so hide
  // it.
  _listPanel->SetVisibility(_listPanel->IsVisible() ? KROVisibilityHide : KROVisibilityShow);
  return 1;
}

KROBoolean KROQTOSweptVolumeCommand::cb_LISTSEL(void*) {
  _listSelectionAgent->InitializeAcquisition();
  // Both lists are rebuilt from the selected lines rather than adjusted, so their order becomes
  // that of the list's selection.
  _chosen.clear();
  _chosenShuttles.clear();
  for (int line : _listPanel->_list->GetSelect()) {
    if (line < 0 || line >= static_cast<int>(_candidates.size())) continue;
    // An object that gives a product goes to _chosen and the rest to _chosenShuttles. Compute
    // relies on this split, as it calls AsShuttle on the second list without testing for null.
    const KROBaseUnknown_var& candidate = _candidates[static_cast<size_t>(line)];
    (AsProduct(candidate.get()) ? _chosen : _chosenShuttles).push_back(candidate);
  }
  // This is the list dialog's own count; UpdateDialog writes the one in the main panel.
  _listPanel->_editor->SetText(CountText(_chosen.size() + _chosenShuttles.size()).c_str());
  UpdateDialog();
  return 1;
}

KROBoolean KROQTOSweptVolumeCommand::cb_COMBO(void*) {
  _comboAgent->InitializeAcquisition();
  const int line = _panel->_replays->GetSelect();
  // Choosing a replay resets the choice to all its candidates, even if it was already the current
  // one. A line out of range changes nothing, and UpdateDialog shows the current replay again.
  if (line >= 0 && line < static_cast<int>(_replays.size())) SelTTToSweep(_replays[static_cast<size_t>(line)].get());
  UpdateDialog();
  return 1;
}

KROBoolean KROQTOSweptVolumeCommand::cb_PICK(void*) {
  // A picked candidate shuttle or product is taken out of its choice, or
  // put back.
  if (KROPathElement* path = _shuttlePickAgent->GetElementValue()) {
    // The shuttle agent is asked first, and the product agent only when it holds no path. A picked
    // object that is not a candidate of the current replay is ignored.
    KROISiShuttle* picked = AsShuttle(path->GetLeaf());
    if (picked && IndexOf(_candidates, picked) >= 0) Toggle(_chosenShuttles, picked);
  } else if (KROPathElement* productPath = _pickAgent->GetElementValue()) {
    KROPrdProduct* picked = AsProduct(productPath->GetLeaf());
    if (picked && IndexOf(_candidates, picked) >= 0) Toggle(_chosen, picked);
  }
  // Both agents are cleared, not just the one that fired: a value left in the shuttle agent would
  // win the test above at the next pick and hide a picked product.
  for (KROPathElementAgent* agent : {_shuttlePickAgent, _pickAgent}) {
    agent->ClearValues();
    agent->InitializeAcquisition();
  }
  UpdateDialog();
  return 1;
}

KROBoolean KROQTOSweptVolumeCommand::IsDocumentKO(void*) {
  FindReplays();
  return _replays.empty();
}

KROBoolean KROQTOSweptVolumeCommand::WarnDocumentKO(void*) {
  // The box is made once; later calls leave the existing one alone.
  if (_noReplayBox) return 1;
  if (KRODialog* main = KROApplicationFrame::GetFrame()->GetMainWindow()) {
    _noReplayBox = new KRODlgNotify(main, "Info", static_cast<int>(kNoReplayBoxStyle));
    _noReplayBox->SetText(Message("KROSiFiReplayDialog", "warninguse").c_str());
    _noReplayBox->SetVisibility(KROVisibilityShow);
  }
  return 1;
}

KROBoolean KROQTOSweptVolumeCommand::ComputationKO(void*) {
  // Arms the agent again, so that a later computation can report its failure too.
  _failureAgent->InitializeAcquisition();
  if (_lastStatus == E_INVALIDARG) WarningPopup(nullptr, "TitlePartInSelection", "PartInSelection");
  return 1;
}

void KROQTOSweptVolumeCommand::Compute(int mode) {
  KROApplicationFrame* frame = KROApplicationFrame::GetFrame();
  frame->SetBusyCursor(1);
  const bool logging = KROIExecLogEnv::IsLogActive() != 0;
  // Undone by LogAuthorized under the same condition below, so no return may be added in between.
  if (mode == 0) KROIExecLogEnv::LogForbidden();
  const kro_qto::AlternateShape shape = kro_qto::ReadAlternateShape("sweptvolume");
  // Anything but a set box, or a missing panel, counts as 0.
  const int32_t detail = _panel && _panel->_detail->GetState() == KROStateSet ? 1 : 0;
  KROPrdDocument* document = KROPrdFindDocument(GetOwnDocument());
  const KROHandle<NOVRAOptimizerWorkBench> optimizer = kro_qto::OptimizerOf(GetOwnDocument());
  NOVRASweptVolumes* sweeps = nullptr;
  // The collection is asked for last, once the document, the replay and the optimizer are known to
  // be there. When this is false, _lastStatus is left from an earlier run and must not be read.
  const bool reached = document && _current.get() && !optimizer.IsNull() &&
                       optimizer->get_SweptVolumes(sweeps) >= 0 && sweeps;
  if (reached) {
    // The products each chosen shuttle carries, then the chosen products.
    std::vector<KROBaseUnknown*> objects;
    for (const KROBaseUnknown_var& c : _chosenShuttles) {
      // Shuttles themselves are not passed on, only the products they carry: a shuttle with P1 and
      // P2 and a product P3 chosen by itself give P1, P2, P3. The shuttle's list counts from 1,
      // and entries that are no products are skipped.
      const KROISiList* carried = AsShuttle(c.get())->GetList();
      for (int i = 1; i <= carried->GetSize(); ++i)
        if (AsProduct(carried->GetObject(i))) objects.push_back(carried->GetObject(i));
    }
    for (const KROBaseUnknown_var& c : _chosen) objects.push_back(c.get());
    KROVariant array;
    // Filled together with the array and declared outside the inner block, so that what it holds
    // outlives the call to Add.
    std::vector<KROBaseUnknown_var> held;
    kro_qto::AutomationArray(objects, held, array);  // the products as scripts see them
    NOVRASweptVolume* item = nullptr;
    {
      // The inner block ends the request right after Add, before the item and the collection are
      // released.
      KROQTOComputeRequest request(logging ? -1 : 1);
      _lastStatus = sweeps->Add(_current.get(), array, document->GetRootProduct(), detail,
                                KROUnicodeString(shape.name.c_str()), shape.activate, shape.isDefault, item);
    }
    if (item) item->Release();
    sweeps->Release();
  }
  if (mode == 0) KROIExecLogEnv::LogAuthorized();
  // Only this status has a message in ComputationKO; other failures end without a popup.
  if (reached && _lastStatus == E_INVALIDARG && _failureAgent) _failureAgent->Accept();
  // A sweep that includes a product made from a part document still made
  // its results (in the common document): they are kept for the preview and
  // the saving. A call that failed made none; the former results are not
  // this choice's, so none are kept.
  DestroyAllDocuments(0);
  if (reached && (_lastStatus >= 0 || _lastStatus == E_INVALIDARG)) TakeResultDocuments();
  frame->SetBusyCursor(0);
}

// ---------------------------------------------------------------- creation

extern "C" KRO_OPTIMIZERSTUDIO_EXPORT void* fctCreateKROQTOSweptVolumeCommand(void*) {
  try {
    // Converted to KROCommand* before it becomes void*, the type the pointer has to be read back
    // as. A failed allocation answers null.
    return static_cast<KROCommand*>(new KROQTOSweptVolumeCommand);
  } catch (std::bad_alloc&) {
    return nullptr;
  }
}
// Registers the creation function under the command's name when the library is loaded.
static KROFillCommandDictionary kro_cmd_sweptvolume("KROQTOSweptVolumeCommand", &fctCreateKROQTOSweptVolumeCommand);
