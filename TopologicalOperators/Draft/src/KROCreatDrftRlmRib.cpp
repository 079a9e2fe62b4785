// The makers of a draft's relimitation ribbons.
#include "KROCreatDrftRlmRib.h"

#include "KRODomain.h"
#include "KRODrftRib.h"
#include "KROEdge.h"
#include "KROError.h"
#include "KRORlmMacroTool.h"
#include "KRORlmRib.h"
#include "KROTopOpErrors.h"
#include "KROTopRibMacroTool.h"
#include "KROTopRibNuplet.h"
#include "KROTopRibSupport.h"

namespace {

[[noreturn]] void RaiseBadTopology() {
  (new KROTopOpIntError(15, "TopOpIntBadTopology", KRO_BREPOPS_CATALOG))->Throw(__FILE__, __LINE__, nullptr);
  __builtin_unreachable();
}

}  // namespace

KROCreatDrftRlmRib::KROCreatDrftRlmRib(KRODrftRib* ribbon, int16_t side, bool closed)
    : _ribbon(ribbon), _side(side), _closed(closed) {
  KROTopRibMacroTool* macro = ribbon->GetMacroTool();
  _creationBody = macro->GetCreationBody();
  _supportBody = macro->GetSupportBody(1);
  _supportShell = macro->GetSupportDomain(1);
  _skin = ribbon->GetSkin();
  if (ribbon->GetDraftRibbonType() == 0) {
    _neutralFaces = ribbon->GetListOfNeutralFaces();
    for (KROFace* face : ribbon->GetListOfEquivNeutralFaces()) _neutralFaces.push_back(face);
  }
}

KROCreatDrftRlmRib::~KROCreatDrftRlmRib() { Clean(); }

KRORlmMacroTool* KROCreatDrftRlmRib::ReleaseRlmMacroTool() { return _ownMacroTool.release(); }

std::vector<KRORlmRib*> KROCreatDrftRlmRib::ReleaseCreatedRibs() {
  std::vector<KRORlmRib*> ribs;
  ribs.swap(_created);
  return ribs;
}

void KROCreatDrftRlmRib::Clean() {
  _starts.clear();
  _ends.clear();
  // The ribbons before the macro tool they are linked to.
  _firstRibbon.reset();
  for (KRORlmRib* rib : _created) delete rib;
  _created.clear();
  _lists.clear();
  _bodies.RemoveAll();
  _supportBody = nullptr;
  _supportShell = nullptr;
  _skin = nullptr;
  _macroTool = nullptr;
  _ownMacroTool.reset();
  _parting = nullptr;
}

void KROCreatDrftRlmRib::CleanAndRaise() {
  Clean();
  RaiseBadTopology();
}

void KROCreatDrftRlmRib::ResetData() {
  _mainCells.RemoveAll();
  _complCells.RemoveAll();
  _draftCells.RemoveAll();
}

void KROCreatDrftRlmRib::Run() {
  _bodies.RemoveAll();
  KROListPtrKRODomain domains;
  for (int position = 1; position <= 2; ++position) {
    _bodies.Append(position == _skinIndex ? _creationBody : _supportBody);
    domains.Append(position == _skinIndex ? _skin : _supportShell);
  }
  if (_macroTool) {
    if (_macroTool->GetSkinToRlm() != _skinIndex || _macroTool->GetBestType() != 1) CleanAndRaise();
  } else {
    _ownMacroTool.reset(new KRORlmMacroTool(_creationBody, _skinIndex, 1, _bodies, &domains, nullptr));
    _macroTool = _ownMacroTool.get();
    for (KROFace* face : _neutralFaces) _macroTool->AddNonRelimitingFace(face);
  }
  _firstRibbon.reset(new KRORlmRib(nullptr, 0));
  _firstRibbon->SetMacroTool(_macroTool);
  SetSupportCellsAndOrientations();
  UpdateInitialNuplets();
  UpdateRlmMacroTool();
  for (size_t b = 0; b < _lists.size(); ++b) {
    if (_firstUsed >= 0 && !_useContainer) break;
    if (b >= _starts.size() || b >= _ends.size()) CleanAndRaise();
    KROListPtrKROTopRibNuplet* list = _lists[b];
    if (!list) continue;
    const int32_t s = _starts[b], e = _ends[b];
    if (s < 1 || e < 1 || s > list->Size() || e > list->Size()) continue;
    bool contained = false;
    for (KRORlmRib* rib : _created)
      for (int32_t k = s; k <= e && !contained; ++k) contained = rib->Contains((*list)[k]) != 0;
    if (contained) {
      for (int32_t k = 1; k <= list->Size(); ++k) delete (*list)[k];
      list->RemoveAll();
    } else {
      std::unique_ptr<KRORlmRib> rib(new KRORlmRib(nullptr, 0));
      rib->SetMacroTool(_macroTool);
      rib->SetList(*list, s, e, 1);
      if (_useContainer) list->RemoveAll();
      _created.push_back(rib.release());
    }
    if (_firstUsed < 0) _firstUsed = static_cast<int32_t>(b);
  }
  if (_created.empty()) _firstRibbon.reset();
  UpdateExportedPart();
  if (_firstUsed >= 0) UpdateInitRibbons();
}

void KROCreatDrftRlmRib::UpdateInitRibbons() {
  UpdateOrientForRlmRib();
  for (KRORlmRib* rib : _created) {
    if (!_closed) {
      rib->SetDirection(1);
      rib->SetDirection(-1);
    }
    rib->SetTypeOfRlmRib(4);
    rib->SetOrientation(_ribbonOrientation);
  }
}

KROCreatDrftRlmRibOnOpenRibbon::KROCreatDrftRlmRibOnOpenRibbon(KRODrftRib* ribbon, int16_t side,
                                                               KROListPtrKROTopRibNuplet* nuplets, bool closed,
                                                               int supportIndex)
    : KROCreatDrftRlmRib(ribbon, side, closed) {
  _skinIndex = supportIndex != 0 ? supportIndex
                                 : (side == 1 ? ribbon->GetConvexRlmDrftSpprtIndex() : ribbon->GetConcavRlmDrftSpprtIndex());
  _lists.push_back(nuplets);
  _starts.push_back(1);
  _ends.push_back(nuplets ? nuplets->Size() : 0);
}

void KROCreatDrftRlmRibOnOpenRibbon::UpdateInitialNuplets() {
  KROListPtrKROTopRibNuplet* list = _lists.front();
  if (!list || list->Size() < 1) return;
  KROTopRibNuplet* first = (*list)[1];
  KROTopRibSupport* supports[2] = {first->GetSupp(1), first->GetSupp(2)};
  KROTopRibTool* tool = _macroTool->GetTool(supports, 2);
  for (int32_t k = 1; k <= list->Size(); ++k) (*list)[k]->SetTool(tool);
}

void KROCreatDrftRlmRibOnOpenRibbon::UpdateRlmMacroTool() {
  KROListPtrKROTopRibNuplet* list = _lists.front();
  if (!list || list->Size() < 1) return;
  const int other = 3 - _skinIndex;
  auto* first = dynamic_cast<KROEdge*>((*list)[1]->GetTrack(other));
  auto* last = dynamic_cast<KROEdge*>((*list)[list->Size()]->GetTrack(other));
  if (first) _macroTool->AddEdgeForOutNuplet(first);
  if (last && last != first) _macroTool->AddEdgeForOutNuplet(last);
}

void KROCreatDrftRlmRibOnOpenRibbon::UpdateExportedPart() {
  KRORlmRib* rib = GetFirstAndSoleRlmRib();
  if (!rib) return;
  rib->UpdateExportedPart(1, rib->GetStartOfRib(), rib->GetEndOfRib(), false);
}
