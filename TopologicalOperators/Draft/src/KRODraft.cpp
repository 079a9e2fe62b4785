// One draft: its directions, its parting element, its phases.
#include "KRODraft.h"

#include <algorithm>

#include "KROBlendDrftRlm.h"
#include "KROBody.h"
#include "KROCellHashTable.h"
#include "KRODomain.h"
#include "KRODrftDomain.h"
#include "KRODrftRib.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROFactoryTransaction.h"
#include "KROGeoFactory.h"
#include "KROPLXJournalInfo.h"
#include "KROPLXJournalList.h"
#include "KRORibInit.h"
#include "KRORibTopOp.h"
#include "KRORlmClasses.h"
#include "KROScopeExit.h"
#include "KROTopOpErrors.h"
#include "KROTopRibMacroTool.h"
#include "KROTopRibUtilities.h"
#include "KROEdge.h"
#include "KRORibTopoCleanUp.h"
#include "KROTopTools.h"
#include "KROTopologicalOperator.h"
#include "KROTopologicalUtilities.h"

namespace {

[[noreturn]] void RaiseInternal() {
  (new TopologicalOperatorsInternalError(0x20002))->Throw(__FILE__, __LINE__, nullptr);
  __builtin_unreachable();
}

[[noreturn]] void RaiseDraft(int number, const char* key) {
  (new KROTopOpIntError(number, key, KRO_BREPOPS_CATALOG))->Throw(__FILE__, __LINE__, nullptr);
  __builtin_unreachable();
}


// The phases of a run and the error each reports.
enum Phase { Initialization = 0, Internal = 1, Relimiting = 2 };

// The operators' own errors and the ribbons' bad topology are reported as
// the phase's draft error; any other error goes on as it is.
bool Redefined(const KROError* error) {
  return dynamic_cast<const TopologicalOperatorsInternalError*>(error) != nullptr ||
         dynamic_cast<const TopologicalOperatorsInputError*>(error) != nullptr || error->GetId() == 15;
}

[[noreturn]] void RaiseForPhase(int phase) {
  switch (phase) {
    case Initialization:
      RaiseDraft(39, "TopOpIntDraftInitialization");
    case Relimiting:
      RaiseDraft(38, "TopOpIntDraftRelimitation");
    default:
      RaiseDraft(35, "TopOpIntDraftInternalError");
  }
}

// Each of the faces once, in any order.
bool SameFaces(const std::vector<KROFace*>& a, const std::vector<KROFace*>& b) {
  if (a.size() != b.size()) return false;
  for (KROFace* face : a)
    if (std::find(b.begin(), b.end(), face) == b.end()) return false;
  return true;
}

}  // namespace

KRODraft::KRODraft(KROBody* resultBody, KROBody* initialBody, const std::vector<KROFace*>& facesToDraft,
                   KRODraftType type, KROPLXJournalList* journal)
    : _resultBody(resultBody), _initialBody(initialBody), _faces(facesToDraft), _type(type) {
  _pull[0] = _pull[1] = KROMathVector(0.0, 0.0, 1.0);
  // The caller's journal holds the draft's (and deletes it).
  if (journal) _journal = new KROPLXJournalList(journal);
}

KRODraft::~KRODraft() {
  ReleaseRunObjects();
  // A draft that did not run through leaves nothing in the caller's
  // journal, not even its empty journal.
  if (!_done) delete _journal;
}

void KRODraft::ReleaseRunObjects() {
  for (std::unique_ptr<KROBlendDrftRlm>& relimitation : _relimitations) relimitation.reset();
  // The second domain of a bi draft only borrows the first one's ribbon.
  _domains[1].reset();
  _domains[0].reset();
  for (KRORibMultiInitManager* m : _managers) delete m;
  _managers.clear();
  _ribTopOp.reset();
}

const std::vector<KROFace*>* KRODraft::GetNeutralFaces(int direction) const {
  return direction >= 0 && direction < 2 ? _neutralFaces[direction].get() : nullptr;
}

void KRODraft::AddDirection(const KROMathVector& pull, double angle, KROBody* neutralBody,
                            const std::vector<KROFace*>* neutralFaces) {
  if (_directions >= 2) RaiseInternal();
  const int d = _directions++;
  _pull[d] = pull;
  _angle[d] = angle;
  if (neutralBody && neutralFaces) {
    _neutralBody[d] = neutralBody;
    _neutralFaces[d].reset(new std::vector<KROFace*>(*neutralFaces));
  }
}

void KRODraft::SetPartingElement(KROBody* body, KRODomain* shell, const std::vector<KROFace*>& faces, int side,
                                 long facesOrigin, bool partingUntil) {
  int computed = side;
  if (side != 1 && side != -1) {
    if (_directions > 1) RaiseInternal();
    KROListPtrKROFace list;
    for (KROFace* face : faces) list.Append(face);
    computed = GetSideFaceVsDirection(body, shell, list, 1, _pull[0].GetX(), _pull[0].GetY(), _pull[0].GetZ());
  }
  const bool onNeutral = body == _neutralBody[0] && _neutralFaces[0] && SameFaces(faces, *_neutralFaces[0]);
  // A parting element of its own (cutting the body, or where the draft
  // stops) is not built.
  if (!onNeutral) KROTopRibObject::ThrowInternalError();
  (void)partingUntil;
  _side = computed;
  _partingMode = 2;
  _facesOrigin = facesOrigin;
}

void KRODraft::CreateDrftDomains() {
  for (int d = 0; d < _directions; ++d)
    _domains[d].reset(new KRODrftDomain(_resultBody, _initialBody, _faces, _ribTopOp.get(), _pull[d], _angle[d], _type,
                                        _journal, nullptr, _neutralBody[d], _neutralFaces[d].get()));
}

void KRODraft::ComputeRibbon() {
  if (_directions != 1 && _directions != 2) RaiseDraft(35, "TopOpIntDraftInternalError");
  _domains[0]->ComputeRibbon();
  if (_directions == 2) {
    if (_partingMode != 2) RaiseDraft(35, "TopOpIntDraftInternalError");
    _domains[1]->SetRibbon(_domains[0]->GetRibbon());
  }
}

void KRODraft::CreateSkin() {
  KRODrftRib* ribbon = _domains[0]->GetRibbon();
  // The side of the neutral element the draft keeps: the convex side
  // unless the parting side given lies against the pull.
  auto edgesType = [&]() {
    if (_side != 1 && _side != -1) return 1;
    KROTopRibMacroTool* macro = ribbon->GetMacroTool();
    const int neutral = ribbon->GetNeutralIndex();
    KROListPtrKROFace faces;
    for (KROFace* face : ribbon->GetListOfNeutralFaces()) faces.Append(face);
    KROMathVector pull;
    ribbon->GetDraftDirection(pull);
    return GetSideFaceVsDirection(macro->GetSupportBody(neutral), macro->GetSupportDomain(neutral), faces,
                                  static_cast<int16_t>(_side), pull.GetX(), pull.GetY(), pull.GetZ()) == -1
               ? 0
               : 1;
  };
  if (_directions == 1) {
    ribbon->SetSkinType(0);
    if (_partingMode == 2) ribbon->SetSupportEdgesType(edgesType());
    _skin = _domains[0]->GetDrftSkin();
    return;
  }
  if (_partingMode != 2) return;
  ribbon->SetSkinType(1);
  ribbon->SetSupportEdgesType(edgesType());
  ribbon->SetInvertRelimNuplet(true);
  KRODomain* first = _domains[0]->GetDrftSkin();
  ribbon->SetInvertRelimNuplet(false);
  _domains[1]->UpdateMacroTool();
  ribbon->SetSupportEdgesType(edgesType());
  _skin = _domains[1]->GetDrftSkin();
  if (first && first != _skin) {
    // The first skin's faces join the draft skin.
    for (int32_t u = first->GetNbCellUses(); u >= 1; --u) {
      KROCell* face = first->GetCell(u);
      _skin->AddCell(face, 1);
      first->RemoveCell(face);
    }
    _resultBody->RemoveDomain(first);
    _resultBody->GetFactory()->Remove(first);
  }
}

void KRODraft::InitializeRelimitation() {
  for (int d = 0; d < _directions; ++d)
    if (_domains[d]) _domains[d]->Relimitation(3, _relimitations[0].get(), _relimitations[1].get(), &_managers);
}

void KRODraft::Relimitation() {
  bool ran = true;
  for (std::unique_ptr<KROBlendDrftRlm>& relimitation : _relimitations)
    if (relimitation->GetNumberOfRibs() > 0) ran = relimitation->Run(_journal, false, false) != 0 && ran;
  if (!CheckAndCleanMultipleInits(_managers, true) || !ran) RaiseDraft(38, "TopOpIntDraftRelimitation");
  _managers.clear();
  DisconnectDraftSkin();
  ManageDisconnectResult();
  CheckSkinRelimited();
}

void KRODraft::CheckSkinRelimited() {
  // The sewing changes the body in place: a skin whose free border does
  // not lie wholly on the support shell (a draft face not cut where it
  // meets the faces relimiting it) is refused before anything is sewn.
  KROListPtrKROCell faces, border;
  for (int32_t u = 1; u <= _skin->GetNbCellUses(); ++u) faces.Append(_skin->GetCell(u));
  _resultBody->SelectEdgesFromFaces(faces, border);
  if (faces.Size() == 0 || border.Size() == 0) RaiseDraft(38, "TopOpIntDraftRelimitation");
  KRODomain* support = _domains[0]->GetMacroTool2()->GetSupportDomain(1);
  KROGeoFactory* factory = _resultBody->GetFactory();
  KRODomain* wire = _resultBody->CreateDomain(1, 3, 3);
  KROScopeExit drop([&] { factory->Remove(wire); });
  for (int32_t e = 1; e <= border.Size(); ++e) wire->AddCell(border[e], 1);
  KROTopologicalOperator op(factory, nullptr, _resultBody);
  if (op.IsLyingOn(wire, support) != 2) RaiseDraft(38, "TopOpIntDraftRelimitation");
  // The sewing of the skin into the body, in place, is not built: the
  // drivers do not yet cut the skin along their tracks, nor mark the
  // contact tracks as cutting the faces whose edges they run along, and a
  // sewing that failed could not be undone.
  RaiseDraft(38, "TopOpIntDraftRelimitation");
}

void KRODraft::DisconnectDraftSkin() {
  KROListPtrKROCell fromOut;
  _domains[0]->GetRibbon()->GetEdgesFromOut(fromOut);
  if (_domains[1] && _domains[1]->GetRibbon() != _domains[0]->GetRibbon())
    _domains[1]->GetRibbon()->GetEdgesFromOut(fromOut);
  KROListPtrKROEdge edges;
  for (int32_t k = 1; k <= fromOut.Size(); ++k)
    if (auto* edge = dynamic_cast<KROEdge*>(fromOut[k])) edges.Append(edge);
  KROBlendRlm* relimitations[2] = {_relimitations[0].get(), _relimitations[1].get()};
  DisconnectionShell(_skin, _resultBody, relimitations, 2, nullptr, nullptr, &edges, _journal, 0, 0, nullptr);
}

void KRODraft::ManageDisconnectResult() {
  KROListPtrKROCell faces, grouped;
  for (int32_t u = 1; u <= _skin->GetNbCellUses(); ++u) faces.Append(_skin->GetCell(u));
  KRORawColllong counts;
  if (faces.Size() == 0 || KROTopTools::GroupCells(faces, grouped, counts) <= 1) return;
  KROTopologicalOperator op(_resultBody->GetFactory(), nullptr, _resultBody);
  int32_t at = 1;
  for (int32_t g = 1; g <= counts.Size(); ++g) {
    KROListPtrKROCell group;
    for (long k = 0; k < counts[g]; ++k) {
      if (!dynamic_cast<KROFace*>(grouped[at])) RaiseDraft(35, "TopOpIntDraftInternalError");
      group.Append(grouped[at++]);
    }
    KROListPtrKROCell border;
    _resultBody->SelectEdgesFromFaces(group, border);
    for (int32_t b = 1; b <= border.Size(); ++b) {
      KROListPtrKROCell supports;
      op.GetAllCellSupports(border[b], supports);
      if (supports.Size() > 0) continue;
      // A piece that leads nowhere: its faces go, unless a relimitation
      // cuts along its border.
      KROListPtrKROEdge edges;
      for (int32_t e = 1; e <= border.Size(); ++e) edges.Append(static_cast<KROEdge*>(border[e]));
      for (std::unique_ptr<KROBlendDrftRlm>& relimitation : _relimitations)
        if (relimitation->GetNumberOfRibs() > 0 && relimitation->GetCompl().IsSharedByCuttingEdges(&edges))
          RaiseDraft(35, "TopOpIntDraftInternalError");
      for (int32_t k = 1; k <= group.Size(); ++k) {
        auto* face = static_cast<KROFace*>(group[k]);
        _skin->RemoveCell(face);
        CleanAndRemove(_resultBody, face, nullptr, nullptr, _journal, 0);
      }
      break;
    }
  }
}


void KRODraft::Run(int complete) {
  KROGeoFactory* factory = _resultBody->GetFactory();
  KROFactoryTransaction made(factory);
  int phase = Internal;
  try {
    KROScopeExit undo(KROOnError, [&] {
      // Nothing of a failed run stays: the objects it made go with their
      // reports.
      ReleaseRunObjects();
      delete _journal;
      _journal = nullptr;
      _skin = nullptr;
      _lump = nullptr;
      made.RollBack();
    });
    _ribTopOp.reset(new KRORibTopOp(_journal, _resultBody));
    _ribTopOp->SetCleanComplFacesOnly(1);
    _relimitations[0].reset(new KROBlendDrftRlm(1, false));
    _relimitations[1].reset(new KROBlendDrftRlm(-1, false));
    for (std::unique_ptr<KROBlendDrftRlm>& relimitation : _relimitations) relimitation->SetSelfIntersectMode(2);
    CreateDrftDomains();
    phase = Initialization;
    ComputeRibbon();
    phase = Internal;
    CreateSkin();
    phase = Relimiting;
    InitializeRelimitation();
    Relimitation();
    phase = Internal;
    ReleaseRunObjects();
    if (complete) _resultBody->Completed(1, "KRODraft");
    _done = true;
    made.Commit();
  } catch (const KROErrorThrow& e) {
    if (!Redefined(e.Get())) throw;
    RaiseForPhase(phase);
  }
}

void KRODraft::Update(KROBody* newBody, KROPLXJournalList* journal, const KROCellHashTable& faces) {
  if (!_canRun) return;
  for (int d = 0; d < 2; ++d)
    if (_neutralBody[d] == _initialBody) _neutralBody[d] = newBody;
  _initialBody = newBody;
  // The last image of a face: the one face it became, or none.
  auto lastImage = [&](KROFace* face) -> KROFace* {
    KROListPtrKROGeometry lasts = journal->FindLasts(face);
    return lasts.Size() == 1 ? dynamic_cast<KROFace*>(lasts[1]) : nullptr;
  };
  for (int d = 0; d < _directions; ++d) {
    std::unique_ptr<std::vector<KROFace*>> remapped(new std::vector<KROFace*>);
    if (_neutralFaces[d])
      for (KROFace* face : *_neutralFaces[d]) {
        KROFace* image = lastImage(face);
        if (!image) {
          _canRun = false;
          continue;
        }
        remapped->push_back(image);
      }
    _neutralFaces[d] = std::move(remapped);
  }
  std::vector<KROFace*> kept;
  for (KROFace* face : _faces) {
    if (!_canRun) break;
    if (faces.Locate(face)) {
      kept.push_back(face);
      continue;
    }
    KROListPtrKROGeometry lasts = journal->FindLasts(face);
    if (lasts.Size() == 1) {
      auto* image = dynamic_cast<KROFace*>(lasts[1]);
      if (!image || !faces.Locate(image)) {
        _canRun = false;
        continue;
      }
      // A face an earlier draft made (a neutral draft reports its faces
      // with the information 1, a reflect draft creates them) is drafted.
      const KROPLXJournalInfo* info = journal->TrackObjectInfo(image);
      if (_type == Neutral ? (info && info->GetNumber() == 1) : journal->TrackObjectCreation(image) != nullptr) {
        _canRun = false;
        continue;
      }
      kept.push_back(image);
    } else if (lasts.Size() == 0) {
      _canRun = false;
    } else {
      // Split: drafted when the pieces say so, else dropped.
      const KROPLXJournalInfo* info = nullptr;
      for (int32_t k = 1; k <= lasts.Size() && !info; ++k) info = journal->TrackObjectInfo(lasts[k]);
      if (!info) RaiseInternal();
      if (info->GetNumber() == 1) _canRun = false;
    }
  }
  _faces = kept;
}
