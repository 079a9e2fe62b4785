// The part of a draft that belongs to one pull direction.
#include "KRODrftDomain.h"

#include <algorithm>

#include "KROBody.h"
#include "KROCell.h"
#include "KRODomain.h"
#include "KRODrftRib.h"
#include "KROEdge.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KRORibInit.h"
#include "KRORibLists.h"
#include "KROTopOpErrors.h"
#include "KROTopRibMacroTool.h"
#include "KROTopRibNuplet.h"
#include "KROTopRibSupport.h"
#include "KROTopRibUtilities.h"
#include "KROTopTools.h"
#include "KROTopologicalOperator.h"
#include "KROTopologicalUtilities.h"
#include "KROVertex.h"

namespace {

[[noreturn]] void RaiseBadTopology() {
  (new KROTopOpIntError(15, "TopOpIntBadTopology", KRO_BREPOPS_CATALOG))->Throw(__FILE__, __LINE__, nullptr);
  __builtin_unreachable();
}

// The shell of the body holding every face; none, or a face elsewhere,
// raises 15.
KRODomain* ShellOfAll(KROBody* body, const std::vector<KROFace*>& faces) {
  if (!body || faces.empty() || !faces.front()) RaiseBadTopology();
  KRODomain* shell = KROTopTools::GetShell(body, faces.front());
  if (!shell) RaiseBadTopology();
  for (KROFace* face : faces)
    if (!face || !shell->Owns(face)) RaiseBadTopology();
  return shell;
}

// Managers of initial solutions the domain has not handed on go with it.
struct Managers {
  std::vector<KRORibMultiInitManager*> list;
  ~Managers() {
    for (KRORibMultiInitManager* m : list) delete m;
  }
};

}  // namespace

KRODrftDomain::Made::Made() = default;
KRODrftDomain::Made::Made(Made&&) noexcept = default;
KRODrftDomain::Made& KRODrftDomain::Made::operator=(Made&&) noexcept = default;
KRODrftDomain::Made::~Made() {
  // The ribbon before its macro tool.
  ribbon.reset();
  macroTool.reset();
}

KRODrftDomain::KRODrftDomain(KROBody* creationBody, KROBody* initialBody, const std::vector<KROFace*>& facesToDraft,
                             KRORibTopOp* ribTopOp, const KROMathVector& pull, double angle, int draftType,
                             KROPLXJournalList* journal, KROParting* parting, KROBody* neutralBody,
                             const std::vector<KROFace*>* neutralFaces)
    : _initialBody(initialBody),
      _creationBody(creationBody),
      _neutralBody(neutralBody),
      _faces(facesToDraft),
      _hasNeutral(neutralBody != nullptr && neutralFaces != nullptr),
      _pull(pull),
      _angle(angle),
      _parting(parting),
      _journal(journal),
      _ribTopOp(ribTopOp),
      _type(draftType),
      _separateNeutral(neutralBody != nullptr && neutralBody != initialBody) {
  if (_hasNeutral) _neutralFaces = *neutralFaces;
}

KRODrftDomain::~KRODrftDomain() { CleanUpAllRibbonsAndMacroTools(); }

KROTopRibMacroTool* KRODrftDomain::GetMacroTool2() const { return _ribbon ? _ribbon->GetMacroTool() : nullptr; }

void KRODrftDomain::CreateDrftRibs() {
  _ribbonsMade = true;
  KRODomain* shell = ShellOfAll(_initialBody, _faces);
  const bool neutral = _type == KRODrftRib::NeutralDraft;
  KRODomain* neutralShell = nullptr;
  if (neutral && _hasNeutral) neutralShell = ShellOfAll(_neutralBody, _neutralFaces);
  KROListPtrKROBody bodies;
  KROListPtrKRODomain domains;
  KRORawCollint orientations;
  bodies.Append(_initialBody);
  domains.Append(shell);
  orientations.Append(1);
  if (neutral) {
    int orientation = 1;
    if (neutralShell == shell && _neutralBody == _initialBody) {
      KROListPtrKROCell a, b;
      for (KROFace* face : _faces) a.Append(face);
      for (KROFace* face : _neutralFaces) b.Append(face);
      if (GetCommonEdgesAndSharpnesses(_initialBody, shell, a, b, nullptr, nullptr).convexity == -1) orientation = -1;
    }
    bodies.Append(_neutralBody ? _neutralBody : _initialBody);
    domains.Append(neutralShell);
    orientations.Append(orientation);
  }
  Made made;
  made.ribbon.reset(new KRODrftRib(_creationBody, _faces, bodies, domains, &orientations, _pull, _angle, _type,
                                   _parting, _neutralFaces));
  made.macroTool.reset(made.ribbon->GetMacroTool());
  if (neutral && _hasNeutral) _ownNeutralShell = made.macroTool->GetSupportDomain(2) != neutralShell;
  if (_ribTopOp) made.macroTool->SetRibTopOp(_ribTopOp);
  _ribbons.push_back(std::move(made));
}

void KRODrftDomain::ComputeRibbon() {
  CreateDrftRibs();
  Managers managers;
  for (size_t k = 0; k < _ribbons.size();) {
    KRODrftRib& ribbon = *_ribbons[k].ribbon;
    bool included = false;
    if (ribbon.GetDraftRibbonType() == KRODrftRib::NeutralDraft)
      for (size_t j = 0; j < k && !included; ++j) included = ribbon.IsIncludedIn(*_ribbons[j].ribbon);
    if (included) {
      _ribbons.erase(_ribbons.begin() + static_cast<std::ptrdiff_t>(k));
      continue;
    }
    ribbon.FindInitialNuplet(managers.list);
    if (ribbon.GetNbNuplets() < 1) {
      CheckAndCleanMultipleInits(managers.list, true);
      RaiseBadTopology();
    }
    ribbon.Propagate(managers.list);
    ++k;
  }
  if (!CheckAndCleanMultipleInits(managers.list, true)) RaiseBadTopology();
  if (_ribbons.size() != 1) RaiseBadTopology();
  _ribbon = _ribbons.front().ribbon.get();
  for (Made& made : _ribbons) made.ribbon->StoreInitialSupports();
}

void KRODrftDomain::UpdateMacroTool() {
  if (!_ribbon) RaiseBadTopology();
  _ribbon->UpdateMacroTool(_pull, _angle);
}

KRODomain* KRODrftDomain::GetDrftSkin() {
  if (!_ribbon) RaiseBadTopology();
  _ribbon->CreateSkin(_journal);
  _supportIndex[0] = _ribbon->GetConvexRlmDrftSpprtIndex();
  _supportIndex[1] = _ribbon->GetConcavRlmDrftSpprtIndex();
  _listCount[0] = _ribbon->GetNbOfInitialConvexRelimNupletLists();
  _listCount[1] = _ribbon->GetNbOfInitialConcavRelimNupletLists();
  _skin = _ribbon->GetSkin();
  return _skin;
}

int KRODrftDomain::GetSuppOrientOfRlm(int side) const {
  if (!_ribbon || _listCount[side] < 1) RaiseBadTopology();
  KROListPtrKROTopRibNuplet* list =
      side == 0 ? _ribbon->GetInitialConvexRelimNuplet(0) : _ribbon->GetInitialConcavRelimNuplet(0);
  if (!list || list->Size() < 1 || !(*list)[1]) RaiseBadTopology();
  return (*list)[1]->GetSupp(_supportIndex[side])->GetOrientation();
}

void KRODrftDomain::CleanBody() {
  if (!_ribbon) return;
  KROTopologicalOperator op(_creationBody->GetFactory(), nullptr, _creationBody);
  if (_hasNeutral)
    for (KROFace* face : _neutralFaces) op.RecalculateTouched(face);
  if (!_separateNeutral) return;
  const int index = _ribbon->GetNeutralIndex();
  KROTopRibMacroTool* macro = _ribbon->GetMacroTool();
  if (index < 1 || !macro) return;
  KRODomain* shell = macro->GetSupportDomain(index);
  if (!shell) return;
  bool inBody = false;
  for (int32_t d = 1; d <= _creationBody->GetNbDomains() && !inBody; ++d) inBody = _creationBody->GetDomain(d) == shell;
  if (inBody) _creationBody->RemoveDomain(shell);
  if (_ownNeutralShell) {
    for (KROFace* face : _neutralFaces) shell->RemoveCell(face);
    _creationBody->GetFactory()->Remove(shell);
  }
}

void KRODrftDomain::CleanTracks(int mode) {
  if (!_ribbon || (mode != 1 && mode != 2)) return;
  KROTopRibMacroTool* macro = _ribbon->GetMacroTool();
  KROTopologicalOperator op(_creationBody->GetFactory(), nullptr, _creationBody);
  const int initial = _ribbon->GetInitialIndex();
  const int neutral = _hasNeutral || _type == KRODrftRib::NeutralDraft ? _ribbon->GetNeutralIndex() : -1;
  const bool apart = neutral > 0 && macro->GetSupportDomain(initial) != macro->GetSupportDomain(neutral);
  for (int32_t k = _ribbon->GetStartOfRib(); k <= _ribbon->GetEndOfRib(); ++k) {
    KROTopRibNuplet* nuplet = _ribbon->GetNuplet(k);
    const int32_t n = nuplet->GetDimension();
    if (n > 2) RaiseBadTopology();
    for (int32_t s = 1; s <= n; ++s) {
      bool clean = false;
      if (mode == 2) {
        if (nuplet->IsInOrTotallyConfused(s, nullptr))
          clean = (s == initial && _ribbon->GetEdgeType(nuplet) == 2) || (s == neutral && apart);
      } else {
        clean = s == neutral && (nuplet->GetSolType() & 2) == 0;
      }
      if (!clean) continue;
      auto* face = dynamic_cast<KROFace*>(nuplet->GetSupp(s)->GetSuppCell());
      auto* track = dynamic_cast<KROEdge*>(nuplet->GetTrack(s));
      if (!face || !track) RaiseBadTopology();
      if (KROCell* support = op.GetCellSupport(track, face)) {
        if (auto* edge = dynamic_cast<KROEdge*>(support))
          op.UnsetCutting(edge, track);
        else
          op.UnsetCutting(face, track);
      }
      if (s != neutral) continue;
      KROVertex *ends[2] = {nullptr, nullptr};
      track->GetVertices(&ends[0], &ends[1]);
      for (KROVertex* vertex : ends) {
        if (!vertex) continue;
        KROCell* support = op.GetCellSupport(vertex, face);
        if (auto* edge = dynamic_cast<KROEdge*>(support))
          op.UnsetCutting(face, edge, 2, vertex);
        else if (auto* onVertex = dynamic_cast<KROVertex*>(support))
          op.UnsetCutting(face, onVertex, vertex);
      }
    }
  }
}

void KRODrftDomain::CleanUpAllRibbonsAndMacroTools() {
  _ribbons.clear();
  _ribbonsMade = false;
  _ribbon = nullptr;
  _skin = nullptr;
}
