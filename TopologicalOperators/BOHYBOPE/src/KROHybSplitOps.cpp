// The split, trim and disconnection operators on the hybrid boolean base.
// Each duplicates the cutting element and the operands, activates the
// cutting of the copies where the cutting element asks for it, cuts the
// copied shells (wires) along it and keeps the groups of pieces on the
// sides asked for. A failure cleans the kernel's temporary data from the
// inputs and is raised again, with the debug trace on or off; the run then
// stays undone and the operator's deletion removes what it made.
#include "KROHybSplitOps.h"

#include <vector>

#include "KROBody.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROGeoFactory.h"
#include "KROHybErrors.h"
#include "KROPLXJournalList.h"
#include "KROPLXOutput.h"
#include "KROScopeExit.h"
#include "KROSmartBodyDuplicator.h"
#include "KROTopBodyTools.h"
#include "KROTopCheckJournal.h"
#include "KROTopCuttingContext.h"
#include "KROTopologicalOperator.h"
#include "KROVertex.h"

KROHybDisconnect::~KROHybDisconnect() = default;

namespace kro_hyb {

namespace {

std::vector<KRODomain*> DomainsToCut(KROBody* body, bool wire) {
  return wire ? KROHybBoolean::WiresOfBody(body) : KROHybBoolean::ShellsOfBody(body);
}

}  // namespace

// ------------------------------------------------------------ cut base

HybCut::HybCut(KROGeoFactory* factory, KROPLXJournalList* journal, bool wire)
    : KROHybBoolean(factory, journal), _Wire(wire) {}

void HybCut::DumpInputs(std::initializer_list<std::pair<const char*, KROBody*>> bodies) {
  if (!IsDumpActive()) return;
  KROPLXOutput::std_out << " --- Dump Input Bodies --- " << *GetOperatorId() << "\n";
  for (const auto& b : bodies) {
    KROPLXOutput::std_out << "       --> " << b.first << "\n";
    GetTopoOperator()->Dump(b.second);
  }
}

void HybCut::Touch(KROBody* body) {
  for (KRODomain* d : DomainsToCut(body, _Wire)) GetTopoOperator()->RecalculateTouched(d);
}

void HybCut::Cut(KROBody* body) {
  for (KRODomain* d : DomainsToCut(body, _Wire)) MakeDisconnection(body, d);
}

int HybCut::Separate(KROBody* body, short side, short keepUndetermined, KROBody* disconnector,
                     KROListPtrKROCell& kept, std::vector<int>& orientations) {
  int n = 0;
  for (KRODomain* d : DomainsToCut(body, _Wire)) {
    KRODomain* image = _OperandDuplicator->GetDuplicateDomain(d);
    if (!image) continue;
    n += SeparateDomains(image, side, keepUndetermined, disconnector, kept, orientations);
  }
  return n;
}

// The cut edges are shared by the copies of both bodies: their data is
// cleaned once both are separated.
void HybCut::CleanAfterSeparation(KROBody* body) {
  for (KRODomain* d : DomainsToCut(body, _Wire)) {
    if (KRODomain* image = _OperandDuplicator->GetDuplicateDomain(d)) GetTopoOperator()->CleanDisconnectInfo(image);
    GetTopoOperator()->RecalculateTouched(d);
  }
}

void HybCut::BuildTarget(const KROListPtrKROCell& cells, const std::vector<int16_t>& orientations) {
  if (cells.Size() == 0) return;
  KROTopBodyTools::BuildBody(GetFactory(), cells, orientations.data(), GetTargetBody(), KROBodyFreezeOff);
  if (IsBodyOrientationActive()) VisuBodyOrientation(GetTargetBody(), 15, 0, 0);
  if (IsDumpActive()) {
    KROPLXOutput::std_out << " --- Dump TargetBody apres select ---  " << "\n";
    GetTopoOperator()->Dump(GetTargetBody());
  }
}

// The bodies cut (check type 1) are copied into the result (40), the others
// (0) take part in it (41).
void HybCut::RegisterInputs(std::initializer_list<std::pair<KROBody*, int>> inputs) {
  for (const auto& in : inputs) GetReportChecker()->AddInputBody(in.first, in.second);
  if (!GetExternalReport() || !GetTargetBody()) return;
  for (const auto& in : inputs) GetExternalReport()->ReportCopy(in.second ? 40 : 41, in.first, GetTargetBody());
}

void HybCut::Fail(std::initializer_list<KROBody*> bodies) {
  if (IsBooleanDisconnectErrorActive() && _DuplicatedCuttingBody) VisuElementInBody(_DuplicatedCuttingBody, 15, 0, 0);
  ForgetDuplicateCuts(bodies);
  CleanTemporary(bodies);
  CleanTemporary({_DisconnectBody});
}

KROBody* HybCut::SideDisconnector(bool fromCuttingWires) const {
  return fromCuttingWires ? _DuplicatedCuttingBody : nullptr;
}

// ------------------------------------------------------------ disconnection

HybDisconnect::HybDisconnect(KROGeoFactory* factory, KROBody* body, KROBody* second, KROBody* cutting,
                             KROPLXJournalList* journal, bool wire)
    : HybCut(factory, journal, wire), _BodyToDisconnect(body), _DisconnecttingBody(second), _CuttingBody(cutting) {
  SetOperatorId(wire ? "DisconnectWire" : "DisconnectShell");
}

HybDisconnect::~HybDisconnect() {
  if (!IsRunDone()) ForgetCuts({_CuttingBody}, {_BodyToDisconnect});
}

void HybDisconnect::Run() {
  if (IsRunDone()) KRO_HYB_RAISE_INPUT(0x20008);
  {
    // A failed run takes its temporary cuts back from the bodies.
    KROScopeExit fail(KROOnError, [&] { Fail({_BodyToDisconnect}); });
    DumpInputs({{"_BodyToDisconnect", _BodyToDisconnect},
                {"_DisconnecttingBody", _DisconnecttingBody},
                {"_CuttingBody", _CuttingBody}});
    if (IsBodyOrientationActive()) {
      if (!IsWire()) VisuBodyOrientation(_BodyToDisconnect, 15, 0, 0);
      VisuBodyOrientation(IsWire() ? _BodyToDisconnect : _DisconnecttingBody, 0, 15, 0);
      VisuBodyOrientation(_CuttingBody, 0, 0, 15);
    }
    SmartDuplicateCutting(_CuttingBody);
    const bool activated = ActivateAgainst(_BodyToDisconnect);
    Touch(_BodyToDisconnect);
    SmartDuplicateOperandes(_BodyToDisconnect, nullptr);
    for (KRODomain* d : DomainsToCut(_BodyToDisconnect, IsWire())) {
      KRODomain* image = MakeDisconnection(_BodyToDisconnect, d);
      if (_QueryMode) {
        KROListPtrKROCell kept;
        std::vector<int> orientations;
        SeparateDomains(image, 10, 1, _DuplicatedCuttingBody, kept, orientations);
      }
      GetTopoOperator()->CleanDisconnectInfo(image);
      GetTopoOperator()->RecalculateTouched(d);
    }
    if (activated) KROTopCutting::ActivateCutting(_DuplicatedCuttingBody, _BodyToDisconnect, 1);
    Select();
    ReportCutCells(IsWire() ? 0 : 1);
    ForgetDuplicateCuts({_BodyToDisconnect});
  }
  SetRunDone(1);
}

void HybDisconnect::Select() {
  SetTargetBody(_DisconnectBody, 1);
  _DisconnectBody = nullptr;
  _SelectedBody = GetTargetBody();
  if (IsDumpActive()) DumpSeparateLists();
}

int HybDisconnect::GetCorrespondingSide(KROCell* cell) {
  if (!_QueryMode) KRO_HYB_RAISE_INPUT(0x20009);
  return FindCorrespondingSide(cell);
}

int HybDisconnect::GetCorrespondingPackNumber(KROCell* cell) {
  if (!_QueryMode) KRO_HYB_RAISE_INPUT(0x20009);
  return FindCorrespondingPackNumber(cell);
}

KROCell* HybDisconnect::GetCorrespondingCell(KROCell* cell) {
  if (IsDumpActive()) KROPLXOutput::std_out << " --- GetCorrespondingCell de (" << (cell ? cell->GetPersistentTag() : 0) << ") ???" << "\n";
  if (!_QueryMode) KRO_HYB_RAISE_INPUT(0x20009);
  if (!_SelectedBody || !cell || !GetFactory()->IsValidObject(_SelectedBody)) return nullptr;
  KROListPtrKROCell candidates;
  _SelectedBody->GetAllCells(candidates, cell->GetDimension());
  KROCell* answer = nullptr;
  if (_CuttingDuplicator) {
    KROCell* image = _CuttingDuplicator->GetDuplicateCell(cell);
    if (image && candidates.Locate(image)) answer = image;
  }
  if (!answer && GetExternalReport()) {
    if (IsDumpActive()) {
      KROPLXOutput::std_out << " --- Report  --- " << "\n";
      GetExternalReport()->Dump(KROPLXOutput::std_out);
    }
    for (int i = 1; i <= candidates.Size() && !answer; ++i) {
      const KROListPtrKROGeometry firsts = GetExternalReport()->FindFirsts(candidates[i], 1);
      if (firsts.Locate(cell)) answer = candidates[i];
    }
  }
  if (IsDumpActive()) {
    if (answer)
      KROPLXOutput::std_out << " ---> solution = (" << answer->GetPersistentTag() << ")" << "\n";
    else
      KROPLXOutput::std_out << " ---> pas de solutions ..." << "\n";
  }
  return answer;
}

void HybDisconnect::SetInputsToReportChecker() {
  RegisterInputs({{_BodyToDisconnect, 1}, {_DisconnecttingBody, 0}, {_CuttingBody, 0}});
}

// ------------------------------------------------------------ split

HybSplit::HybSplit(KROGeoFactory* factory, KROBody* body, short side, KROBody* second, KROBody* cutting,
                   KROPLXJournalList* journal, bool wire)
    : HybCut(factory, journal, wire), _BodyToSplit(body), _SplittingBody(second), _CuttingBody(cutting), _Side(side) {
  SetOperatorId(wire ? "SplitWire" : "SplitShell");
}

HybSplit::~HybSplit() {
  if (!IsRunDone()) ForgetCuts({_CuttingBody}, {_BodyToSplit});
}

void HybSplit::Run() {
  if (IsRunDone()) KRO_HYB_RAISE_INPUT(0x20008);
  {
    // A failed run takes its temporary cuts back from the bodies.
    KROScopeExit fail(KROOnError, [&] { Fail({_BodyToSplit}); });
    if (IsWire())
      DumpInputs({{"_BodyToSplit", _BodyToSplit}, {"_CuttingBody", _CuttingBody}});
    else
      DumpInputs({{"_BodyToSplit", _BodyToSplit}, {"_SplittingBody", _SplittingBody}, {"_CuttingBody", _CuttingBody}});
    if (IsBodyOrientationActive()) {
      VisuBodyOrientation(_BodyToSplit, IsWire() ? 0 : 15, IsWire() ? 15 : 0, 0);
      if (!IsWire()) VisuBodyOrientation(_SplittingBody, 0, 15, 0);
      VisuBodyOrientation(_CuttingBody, 0, 0, 15);
    }
    if (!CheckCuttingBodyValidity(_CuttingBody)) KRO_HYB_RAISE_INTERNAL(0x20004);
    SmartDuplicateCutting(_CuttingBody);
    const bool activated = ActivateAgainst(_BodyToSplit);
    Touch(_BodyToSplit);
    SmartDuplicateOperandes(_BodyToSplit, nullptr);
    if (!IsWire()) KROTopCutting::ForceActivate(_SplittingBody);
    KROBody* disconnector =
        SideDisconnector(SidesFromCuttingWires() || HighestDimension(IsWire() ? _DuplicatedCuttingBody : _SplittingBody) == 1);
    // A domain the cut does not reach lies on one side of a splitting
    // shell: it goes with the pieces on that side, not with both.
    const bool place = HighestDimension(_SplittingBody) == 2;
    if (place) PlaceUntouchedLater();
    for (KRODomain* d : DomainsToCut(_BodyToSplit, IsWire())) {
      KRODomain* image = MakeDisconnection(_BodyToSplit, d);
      SeparateDomains(image, _Side, 1, disconnector, _KeptCells, _KeptOrientations);
      GetTopoOperator()->CleanDisconnectInfo(image);
      GetTopoOperator()->RecalculateTouched(d);
    }
    if (place) PlaceUntouchedGroups(_SplittingBody, _Side, _KeptCells, _KeptOrientations);
    if (activated) KROTopCutting::ActivateCutting(_DuplicatedCuttingBody, _BodyToSplit, 1);
    Select();
    ReportCutCells(IsWire() ? 0 : 1);
    for (KRODomain* w : KROHybBoolean::WiresOfBody(_CuttingBody)) GetTopoOperator()->RecalculateTouched(w);
    ForgetDuplicateCuts({_BodyToSplit});
  }
  SetRunDone(1);
}

void HybSplit::Select() {
  std::vector<int16_t> o(_KeptOrientations.begin(), _KeptOrientations.end());
  BuildTarget(_KeptCells, o);
}

void HybSplit::SetInputsToReportChecker() {
  RegisterInputs({{_BodyToSplit, 1}, {_SplittingBody, 0}, {_CuttingBody, 0}});
}

// ------------------------------------------------------------ trim

HybTrim::HybTrim(KROGeoFactory* factory, KROBody* body1, short side1, KROBody* body2, short side2, KROBody* cutting,
                 KROPLXJournalList* journal, bool wire)
    : HybCut(factory, journal, wire),
      _Body1ToCut(body1),
      _Body2ToCut(body2),
      _CuttingBody(cutting),
      _Side1(side1),
      _Side2(side2) {
  SetOperatorId(wire ? "TrimWire" : "TrimShell");
}

HybTrim::~HybTrim() {
  if (!IsRunDone()) ForgetCuts({_CuttingBody}, {_Body1ToCut, _Body2ToCut});
}

void HybTrim::Run() {
  if (IsRunDone()) KRO_HYB_RAISE_INPUT(0x20008);
  {
    // A failed run takes its temporary cuts back from the bodies.
    KROScopeExit fail(KROOnError, [&] { Fail({_Body1ToCut, _Body2ToCut}); });
    DumpInputs({{"_Body1ToCut", _Body1ToCut}, {"_Body2ToCut", _Body2ToCut}, {"_CuttingBody", _CuttingBody}});
    if (IsBodyOrientationActive()) {
      VisuBodyOrientation(_Body1ToCut, 0, 15, 0);
      VisuBodyOrientation(_Body2ToCut, 15, 0, 0);
      VisuBodyOrientation(_CuttingBody, 0, 0, 15);
    }
    if (!CheckCuttingBodyValidity(_CuttingBody)) KRO_HYB_RAISE_INTERNAL(0x20004);
    SmartDuplicateCutting(_CuttingBody);
    for (KROBody* b : {_Body1ToCut, _Body2ToCut}) {
      ActivateAgainst(b);
      Touch(b);
    }
    SmartDuplicateOperandes(_Body1ToCut, _Body2ToCut);
    Cut(_Body1ToCut);
    Cut(_Body2ToCut);
    KROBody* disconnector = SideDisconnector(SidesFromCuttingWires());
    Separate(_Body1ToCut, _Side1, 1, disconnector, _KeptCells1, _KeptOrientations1);
    Separate(_Body2ToCut, _Side2, 0, disconnector, _KeptCells2, _KeptOrientations2);
    CleanAfterSeparation(_Body1ToCut);
    CleanAfterSeparation(_Body2ToCut);
    Select();
    ReportCutCells(IsWire() ? 0 : 1);
    for (KRODomain* w : KROHybBoolean::WiresOfBody(_CuttingBody)) GetTopoOperator()->RecalculateTouched(w);
    ForgetDuplicateCuts({_Body1ToCut, _Body2ToCut});
  }
  SetRunDone(1);
}

namespace {

// The ends of an edge along its use (orientation -1 runs from its end).
void EndsAlong(KROCell* cell, int16_t o, KROVertex*& from, KROVertex*& to) {
  KROEdge* e = static_cast<KROEdge*>(cell);
  KROVertex *a = nullptr, *b = nullptr;
  e->GetVertices(&a, &b);
  from = o == -1 ? b : a;
  to = o == -1 ? a : b;
}

// The orientations 2 (to be found) of edges turned to chain head to tail
// with the edges already oriented: an edge starting where an oriented one
// ends, or ending where one starts, runs along it, else against. Edges
// joining none keep the 2 (their own orientation).
void ChainEdges(const KROListPtrKROCell& cells, std::vector<int16_t>& o) {
  for (bool changed = true; changed;) {
    changed = false;
    for (size_t i = 0; i < o.size(); ++i) {
      if (o[i] != 2) continue;
      KROVertex *a = nullptr, *b = nullptr;
      EndsAlong(cells[static_cast<int>(i) + 1], 1, a, b);
      for (size_t j = 0; j < o.size() && o[i] == 2; ++j) {
        if (o[j] == 2) continue;
        KROVertex *from = nullptr, *to = nullptr;
        EndsAlong(cells[static_cast<int>(j) + 1], o[j], from, to);
        if ((to && to == a) || (from && from == b))
          o[i] = 1;
        else if ((to && to == b) || (from && from == a))
          o[i] = -1;
      }
      changed = changed || o[i] != 2;
    }
  }
}

}  // namespace

// The second body's cells follow with the orientation 2 (taken from the
// cells already there) once the first body kept something; the pieces of
// two wires are turned to chain with the first body's, which keep theirs.
void HybTrim::Select() {
  KROListPtrKROCell cells = _KeptCells1;
  std::vector<int16_t> o(_KeptOrientations1.begin(), _KeptOrientations1.end());
  for (int i = 1; i <= _KeptCells2.Size(); ++i) {
    cells.Append(_KeptCells2[i]);
    o.push_back(_KeptCells1.Size() ? int16_t(2) : static_cast<int16_t>(_KeptOrientations2[i - 1]));
  }
  if (IsWire()) ChainEdges(cells, o);
  BuildTarget(cells, o);
}

void HybTrim::SetInputsToReportChecker() {
  RegisterInputs({{_Body1ToCut, 1}, {_Body2ToCut, 1}, {_CuttingBody, 0}});
}

}  // namespace kro_hyb
