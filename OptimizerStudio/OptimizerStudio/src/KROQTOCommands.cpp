// The computing commands' shared machinery: Apply, OK and Cancel around the
// concrete command's computation, the result documents handed back by the
// workbench object, the error box, and the choice of several products.
#include "KROQTOCommands.h"

#include <cstdio>

#include "KROApplicationFrame.h"
#include "KROQTOCommandSupport.h"
#include "KRODlgWidgets.h"
#include "KROPathElement.h"
#include "KROPrdDocument.h"
#include "KROPrdProduct.h"
#include "KROQTOUtilities.h"

KRO_IMPLEMENT_CLASS(KROQTOSaveCommand, KROStateCommand, "OptimizerStudio")
KRO_IMPLEMENT_CLASS(KROQTOMultiSelCommand, KROQTOSaveCommand, "OptimizerStudio")

using kro_qto::AsProduct;
using kro_qto::Message;
using kro_qto::ReleaseAgent;

// -------------------------------------------------------------- save command

KROQTOSaveCommand::KROQTOSaveCommand(const char* name) : KROStateCommand(name, 0x40) {
  SetRepeatMode(0);  // OK and Cancel end the command
  KROQTOComputeFlags::SetFirstTime(1);
  // The result documents come back through the workbench object of the
  // document the command starts in.
  KROFrmEditor* editor = KROApplicationFrame::GetFrame()->GetEditor();
  _ownDocument = KROBaseUnknown_var(editor ? editor->GetDocument() : nullptr);
  if (KROPrdDocument* document = KROPrdFindDocument(_ownDocument.get())) {
    _exchange = document->GetWorkbench(KROUnicodeString("OptimizerWorkBench"));
    if (!_exchange.IsNull()) _exchange->SetListDocuments(_documents);
  }
}

KROQTOSaveCommand::~KROQTOSaveCommand() {
  if (_warning) _warning->RequestDelayedDestruction();
  for (KRODialogAgent** a : {&_applyAgent, &_cancelAgent, &_okAgent, &_closeWarningAgent, &_failureAgent})
    ReleaseAgent(*a);
}

KROBoolean KROQTOSaveCommand::cb_APPLY(void*) {
  if (_applyAgent) _applyAgent->InitializeAcquisition();
  Compute(0);
  KROQTOComputeFlags::SetFirstTime(0);
  return 1;
}

KROBoolean KROQTOSaveCommand::cb_CANCEL(void*) {
  DestroyAllDocuments(1);
  return 1;
}

KROBoolean KROQTOSaveCommand::cb_OK(void*) {
  if (_okAgent) _okAgent->InitializeAcquisition();
  Compute(1);
  KROQTOComputeFlags::SetFirstTime(1);
  return 1;
}

void KROQTOSaveCommand::DestroyAllDocuments(int) { _documents.clear(); }

void KROQTOSaveCommand::TakeResultDocuments() {
  _documents.clear();
  if (!_exchange.IsNull()) _exchange->GetListDocuments(_documents);
}

void KROQTOSaveCommand::MakePanelAgents(KRODlgDialog* panel) {
  _okAgent = kro_qto::NewAgent("OK");
  _okAgent->AcceptOnNotify(panel, panel->GetDiaOKNotification());
  _applyAgent = kro_qto::NewAgent("Apply");
  _applyAgent->AcceptOnNotify(panel, panel->GetDiaAPPLYNotification());
  _cancelAgent = kro_qto::NewAgent("Cancel");
  _cancelAgent->AcceptOnNotify(panel, panel->GetDiaCANCELNotification());
  _cancelAgent->AcceptOnNotify(panel, panel->GetWindCloseNotification());
}

void KROQTOSaveCommand::BuildSingleState(std::initializer_list<Transition> transitions) {
  KRODialogState* state0 = GetInitialState("state0");
  for (const Transition& t : transitions) state0->AddDialogAgent(t.agent);
  for (const Transition& t : transitions)
    AddTransition(state0, t.ends ? nullptr : state0, IsOutputSetCondition(t.agent), Action(t.action));
}

bool KROQTOSaveCommand::WarningPopup(void*, const char* titleKey, const char* textKey) {
  if (!_warning) {
    KRODialog* main = KROApplicationFrame::GetFrame()->GetMainWindow();
    if (!main) return false;
    _warning = new KRODlgNotify(main, "Erreur", 0x10140200);
    _warning->SetTitle(Message("KROQTOSaveCommand", titleKey).c_str());
    _warning->SetText(Message("KROQTOSaveCommand", textKey).c_str());
    if (_closeWarningAgent) {
      _closeWarningAgent->AcceptOnNotify(_warning, _warning->GetDiaOKNotification());
      _closeWarningAgent->AcceptOnNotify(_warning, _warning->GetWindCloseNotification());
    }
  }
  _warning->SetVisibility(KROVisibilityShow);
  return true;
}

KROBoolean KROQTOSaveCommand::CloseWarning(void*) {
  if (_warning) _warning->RequestDelayedDestruction();
  _warning = nullptr;
  if (_closeWarningAgent) _closeWarningAgent->InitializeAcquisition();
  return 1;
}

std::string KROQTOSaveCommand::GetResourceFilename(int level) const {
  return level == 0 ? "KROQTOSaveCommand" : "KROStateCommand";
}

// ---------------------------------------------------- several chosen products

KROQTOMultiSelCommand::KROQTOMultiSelCommand(const char* name)
    : KROQTOSaveCommand(name), _pickAgent(new KROPathElementAgent("SelectionPP", nullptr, 0)) {
  _pickAgent->SetElementType("KROIProduct");
  for (KROInteractionBehavior b : {0x20, 0x40000, 0x1000, 0x800000}) _pickAgent->SetBehavior(b);
}

KROQTOMultiSelCommand::~KROQTOMultiSelCommand() {
  ReleaseAgent(_panelListAgent);
  _pickAgent->Release();
}

KROStatusChange KROQTOMultiSelCommand::Activate(KROCommand* from, KRONotification* notification) {
  const KROStatusChange status = KROQTOSaveCommand::Activate(from, notification);
  if (status == KROStatusChangeRC_Aborted) return status;
  _chosen.clear();
  KROCSO* cso = KROApplicationFrame::GetFrame()->GetEditor()->GetCSO();
  for (int i = 1; i <= cso->GetSize(); ++i) {
    KROPathElement* path = cso->GetElement(i);
    KROBaseUnknown* found = path ? path->FindElement("KROIProduct") : nullptr;
    if (!found) continue;
    if (KROPrdProduct* p = AsProduct(found)) _chosen.emplace_back(p);
    found->Release();
  }
  cso->Empty();
  UpdateHSO();
  return KROStatusChangeRC_Completed;
}

KROBoolean KROQTOMultiSelCommand::cb_REFSEL(void*) {
  ++_pickToggle;
  if (_panelList) {
    if (IsPicking())
      _panelList->SetSelect({0});
    else
      _panelList->ClearSelect();
  }
  if (_panelListAgent) _panelListAgent->InitializeAcquisition();
  return 1;
}

KROBoolean KROQTOMultiSelCommand::cb_SELP(void*) {
  if (IsPicking()) {
    KROListValKROBaseUnknown_var* values = _pickAgent->GetListOfValues();
    for (int i = 1; i <= values->Size(); ++i) {
      KROPathElement* path = static_cast<KROPathElement*>((*values)[i].get());
      KROPrdProduct* picked = path ? AsProduct(path->GetLeaf()) : nullptr;
      if (!picked) continue;
      bool removed = false;
      for (auto it = _chosen.begin(); it != _chosen.end(); ++it)
        if (AsProduct(it->get()) == picked) {
          _chosen.erase(it);
          removed = true;
          break;
        }
      if (!removed) _chosen.emplace_back(picked);
    }
    delete values;
    UpdateHSO();
  }
  _pickAgent->ClearValues();
  _pickAgent->InitializeAcquisition();
  return 1;
}

void KROQTOMultiSelCommand::UpdateHSO() {
  KROHSO* hso = KROApplicationFrame::GetFrame()->GetEditor()->GetHSO();
  hso->Empty();
  for (const KROBaseUnknown_var& c : _chosen) {
    KROPathElement* path = MakePathElement(AsProduct(c.get()));
    if (!path) continue;
    hso->AddElement(path);
    path->Release();
  }
  if (!_panelList) return;
  std::string line;
  if (_chosen.empty()) {
    line = Message("KROQTONeighbourQueryDialog", "empty");
  } else {
    char text[256];
    std::snprintf(text, sizeof text, "%d %s", static_cast<int>(_chosen.size()),
                  Message("KROQTONeighbourQueryDialog", "notempty").c_str());
    line = text;
  }
  _panelList->ClearLine();
  _panelList->SetLine(line.c_str(), -1, 64);
  _panelList->SetVisibleTextHeight(1);
  if (IsPicking())
    _panelList->SetSelect({0});
  else
    _panelList->ClearSelect();
}

std::string KROQTOMultiSelCommand::GetResourceFilename(int level) const {
  return level == 0 ? "KROQTOMultiSelCommand" : KROQTOSaveCommand::GetResourceFilename(level - 1);
}
