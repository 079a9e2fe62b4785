// Sewing of a relimited ribbon skin into the shell it rolls on.
#include "KROSewing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_map>
#include <unordered_set>

#include "KROAttributeStore.h"
#include "KROBody.h"
#include "KROComplFace.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROFreeBorderCells.h"
#include "KROGeoFactory.h"
#include "KROKernelErrors.h"
#include "KROObjectArgument.h"
#include "KROLoop.h"
#include "KROMacroPoint.h"
#include "KROMathConstants.h"
#include "KROMathDirection.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROPLXJournalItem.h"
#include "KROPLXJournal.h"
#include "KROPLXJournalList.h"
#include "KROPointOnEdgeCurve.h"
#include "KRORibErrors.h"
#include "KROShell.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROSimplifyOperator.h"
#include "KROTopCuttingContext.h"
#include "KROTopOpInError.h"
#include "KROTopTools.h"
#include "KROTopologicalOperator.h"
#include "KROTopologicalUtilities.h"
#include "KROPoint.h"
#include "KROVertex.h"

namespace {

// Internal error of the sewing's bookkeeping (a failed put, a missing entry).
constexpr unsigned int kSewingInternal = 0x20006;

template <class V, class X>
bool Holds(const V& list, const X& x) {
  return std::find(list.begin(), list.end(), x) != list.end();
}

// The pieces a complementary face's cuts take off it (those that grow the
// crossed face) stay faces of their own when one of the edges they share
// with the crossed face also bounds the face another entry crosses: two
// blends' ends then each leave a piece on either side of that edge (a mixed
// corner, where each blend's end is cut by the plane of the face across
// it), and joining a piece to its crossed face would carry it away with the
// part of that face the other blend cuts off.
bool KeptApart(const KROSewingCompl& complement, const std::vector<KROFace*>& pieces, int entry) {
  KROFace* initial = complement.GetInitialFace(entry);
  if (!initial) return false;
  for (KROFace* piece : pieces) {
    KROListPtrKROCell edges;
    KROTopTools::GetAllEdges(piece, edges);
    for (int32_t k = 1; k <= edges.Size(); ++k) {
      KROCell* e = edges[k];
      if (!e->IsOnBorder(initial)) continue;
      for (int j = 1; j <= complement.GetNbEntries(); ++j) {
        KROFace* other = complement.GetInitialFace(j);
        if (j != entry && other && other != initial && e->IsOnBorder(other)) return true;
      }
    }
  }
  return false;
}

template <class T>
void Erase(std::vector<T*>& list, const T* x) {
  list.erase(std::remove(list.begin(), list.end(), x), list.end());
}

template <class T>
void AppendAll(std::vector<T*>& to, const std::vector<T*>& from) {
  to.insert(to.end(), from.begin(), from.end());
}

std::vector<KROFace*> FacesOf(const KROListPtrKROCell& cells) {
  std::vector<KROFace*> out;
  for (int32_t i = 1; i <= cells.Size(); ++i)
    if (KROFace* f = dynamic_cast<KROFace*>(cells[i])) out.push_back(f);
  return out;
}

// Whether the object is a live object of the factory; a null, foreign or
// removed object is not, and is not read.
bool IsLive(const KROGeometry* object, const KROGeoFactory* factory) {
  bool live = true;
  KRO_TRY { KROCheckObjectArgument(object, "an argument of the sewing", factory); }
  KRO_CATCH(KROGeoObInError, e) { live = false; }
  KRO_ENDTRY
  return live;
}

// Points of the edge at a quarter, a half and three quarters of its curve
// between its vertices (round the whole curve for a closed edge); false
// when the edge cannot be read so.
bool EdgeSamples(KROEdge* edge, KROMathPoint points[3]) {
  KROVertex *a = nullptr, *b = nullptr;
  edge->GetVertices(&a, &b);
  KROEdgeCurve* curve = edge->GetCurve();
  if (!a || !b || !curve || !a->GetPoint() || !b->GetPoint()) return false;
  KROCrvParam p, q;
  if (a == b) {
    KROCrvLimits limits;
    curve->GetLimits(limits);
    p = limits.GetLow();
    q = limits.GetHigh();
  } else if (!curve->GetParamOfPoint(a->GetPoint()->GetMathPoint(), p) ||
             !curve->GetParamOfPoint(b->GetPoint()->GetMathPoint(), q)) {
    return false;
  }
  for (int i = 0; i < 3; ++i)
    curve->EvaluateCurve(curve->GetReferenceCurve(), KROCrvParam(p, q, (i + 1) / 4.0), &points[i]);
  return true;
}

// Where the skin crosses the face across the edge (at the edge's middle,
// the skin's normal and the face's normal apart by more than the angular
// resolution), the side of the edge on the face that the skin's normal
// points to: +1 along (face normal x edge tangent), -1 against; 0 where the
// skin touches the face (a contact track) or nothing can be read.
int SideOfSkinNormal(KRODomain* skin, KROEdge* edge, KROFace* face) {
  KROEdgeCurve* curve = edge ? edge->GetCurve() : nullptr;
  KROGeoFactory* f = edge ? edge->GetFactory() : nullptr;
  if (!curve || !f || !face || !face->GetSurface()) return 0;
  KROCrvParam a, b;
  if (!edge->GetVerticesParamsOnEdgeCurve(&a, &b)) return 0;
  const KROCrvParam middle(0.5 * (a.GetParam() + b.GetParam()), curve);
  const KROMathPoint p = curve->EvalPoint(middle);
  KROMathVector t;
  if (!KROTopTools::TangentToCurve(edge, middle, t)) return 0;
  KROFace* skinFace = nullptr;
  for (int32_t i = 1; i <= skin->GetNbCellUses() && !skinFace; ++i) {
    KROCell* c = skin->GetCell(i);
    if (c && c->GetDimension() == 2 && edge->IsOnBorder(c)) skinFace = static_cast<KROFace*>(c);
  }
  KROSurParam onSkin, onFace;
  KROMathDirection skinNormal, faceNormal;
  if (!skinFace || !skinFace->GetSurface()->GetParamOfPoint(p, onSkin) || !skinFace->EvalNormal(onSkin, skinNormal) ||
      !face->GetSurface()->GetParamOfPoint(p, onFace) || !face->EvalNormal(onFace, faceNormal))
    return 0;
  const KROMathVector n(faceNormal), m(skinNormal);
  const double crossing = (n ^ m).Norm(), across = (n ^ t).Norm();
  if (crossing <= std::sin(f->GetResolution(1)) || across <= KROEpsilon) return 0;
  const double value = ((n ^ t) / across) * m;
  if (std::fabs(value) <= std::sin(f->GetResolution(1))) return 0;
  return value > 0.0 ? 1 : -1;
}

[[noreturn]] void RaiseTooLargeImpact() {
  (new KROTopOpInError("TopOpInFilletTooLargeImpact_ERR_6100", KRO_BREPOPS_CATALOG))
      ->Throw(__FILE__, __LINE__, nullptr);
}

// The old objects of the journal's active changes (22 to 26), nested lists
// included.
void ChangedCells(const KROPLXJournalList* journal, std::unordered_set<const KROGeometry*>& changed) {
  for (KROPLXJournal* child = journal->Next(); child; child = journal->Next(child)) {
    if (const KROPLXJournalList* list = child->CastToReportList()) {
      ChangedCells(list, changed);
      continue;
    }
    const KROPLXJournalItem* item = child->CastToReportItem();
    if (!item || !item->IsActive() || item->GetType() < 22 || item->GetType() > 26) continue;
    for (int32_t i = 1; i <= item->GetOldObjects().Size(); ++i) changed.insert(item->GetOldObjects()[i]);
  }
}

}  // namespace

KROSewing::KROSewing(KRODomain* skin, KRODomain* initialShell, KROBody* body, KROBody* supportBody,
                     KROPLXJournalList* journal)
    : _splitKey(KROGiveUniqueAttributeKey()),
      _markKey(KROGiveUniqueAttributeKey()),
      _reachKey(KROGiveUniqueAttributeKey()),
      _skin(skin),
      _shell(initialShell),
      _body(body),
      _supportBody(supportBody),
      _journal(journal) {
  if (!skin || !initialShell || !body || !body->GetFactory()) KRO_RIB_RAISE_INTERNAL();
  _op = std::make_unique<KROTopologicalOperator>(body->GetFactory(), nullptr, body);
  _mark = body->GetFactory()->GetLastTag();
}

KROSewing::~KROSewing() {
  try {
    Clean(!_ran);
  } catch (const KROErrorThrow&) {
    // A destructor raises nothing; what could not be cleaned stays.
  }
}

void KROSewing::SetComplement(KROSewingCompl& complement) {
  if (_complement.GetNbEntries() == 0) {
    _complement = complement;
    return;
  }
  for (int i = 1; i <= complement.GetNbEntries(); ++i)
    _complement.Append(complement.GetInitialFace(i), complement.GetComplFace(i), complement.GetLinkLoop(i),
                       complement.GetCuttingEdges(i), complement.GetEdgeKinds(i));
}

void KROSewing::SetAdditionalSplittingEdges(KROListPtrKROEdge* edges, KRORawCollint* kinds) {
  if (!edges || !kinds || edges->Size() != kinds->Size()) KRO_RIB_RAISE(kSewingInternal);
  // Each goes to the front, so they stand in reverse order there.
  for (int32_t i = 1; i <= edges->Size(); ++i) {
    _splitting.insert(_splitting.begin(), (*edges)[i]);
    _additionalKinds.insert(_additionalKinds.begin(), (*kinds)[i]);
  }
  _additional += kinds->Size();
}

KROListPtrKROEdge* KROSewing::SplitEdgesOf(const KROFace* face) const {
  return face ? static_cast<KROListPtrKROEdge*>(face->GetAttribute(_splitKey)) : nullptr;
}

void KROSewing::PutMark(KROGeometry* object, int32_t key, int32_t value) {
  object->PutAttribute(key, value);
  int32_t read = 0;
  if (!object->GetAttribute(key, read) || read != value) KRO_RIB_RAISE(kSewingInternal);
}

// ---------------------------------------------------------------- checks

void KROSewing::Validate() const {
  KROGeoFactory* f = _body->GetFactory();
  auto live = [f](const KROGeometry* g) { return IsLive(g, f); };
  if (!live(_body) || !live(_skin) || !live(_shell) || !_body->HoldsDomain(_shell) || !_body->HoldsDomain(_skin))
    KRO_RIB_RAISE_INTERNAL();
  if (_shell->GetLowDimension() != 2 || _skin->GetLowDimension() != 2) KRO_RIB_RAISE(KRORibBadDimension);
  for (int i = 1; i <= _complement.GetNbEntries(); ++i) {
    const KROListPtrKROEdge* edges = _complement.GetCuttingEdges(i);
    const KRORawCollint* kinds = _complement.GetEdgeKinds(i);
    if (!edges || edges->Size() == 0 || !(*edges)[1]) KRO_RIB_RAISE(kSewingInternal);
    if (!kinds || kinds->Size() != edges->Size()) KRO_RIB_RAISE(kSewingInternal);
    if (!live(_complement.GetInitialFace(i)) || !live(_complement.GetComplFace(i))) KRO_RIB_RAISE_INTERNAL();
  }
  // The skin holds each of its cells once, with a side.
  std::vector<const KROCell*> seen;
  for (int32_t r = 1; r <= _skin->GetNbCellUses(); ++r) {
    int16_t o = 0;
    const KROCell* c = _skin->GetCell(r, &o);
    if (!c || (o != 1 && o != -1) || Holds(seen, c)) KRO_RIB_RAISE(KRORibFilletBadTopology);
    seen.push_back(c);
  }
  // A skin without free border cuts nothing.
  KROFreeBorderCells border(_skin);
  if (border.ComputeOnDomain() == 0) KRO_RIB_RAISE_INTERNAL();
}

// ---------------------------------------------------------------- run

void KROSewing::Run(int side) {
  if (side != 1 && side != -1) KRO_RIB_RAISE(KRORibBadSide);
  Validate();
  _side = side;
  // The faces the journal may know: those of the shell before the sewing
  // (each made or kept by what ran before) and those the sewing reports
  // made. A piece that a split makes and the sewing then removes was never
  // reported: its removal is not reported either.
  _known.clear();
  // The shell's edges that bound one face (seams, free borders) are
  // reportable too: those the sewing's removals take away are reported
  // deleted.
  std::vector<std::pair<KROEdge*, int32_t>> borders;
  std::unordered_map<const KROEdge*, KROEdgeCurve*> borderCurves;
  std::unordered_set<const KROEdge*> listed;
  for (int32_t r = 1; r <= _shell->GetNbCellUses(); ++r)
    if (auto* f = dynamic_cast<KROFace*>(_shell->GetCell(r))) {
      _known.insert(f);
      KROListPtrKROCell edges;
      KROTopTools::GetAllEdges(f, edges);
      for (int32_t k = 1; k <= edges.Size(); ++k) {
        auto* e = dynamic_cast<KROEdge*>(edges[k]);
        if (e && e->GetNbBoundedCells(_body) <= 1 && listed.insert(e).second) {
          borders.emplace_back(e, e->GetPersistentTag());
          borderCurves[e] = e->GetCurve();
        }
      }
    }
  UpdateComplement();
  DupliSmartMAJ();
  FindListPOfFace();
  CopyFrozenFaces();

  // The complementary faces.
  std::vector<KROFace*> givenUp, toDelete, merged, mergedToSplit, apart;
  for (int i = 1; i <= _complement.GetNbEntries(); ++i) {
    KROFace* initial = _complement.GetInitialFace(i);
    KROFace* complFace = _complement.GetComplFace(i);
    if (KROListPtrKROEdge* list = SplitEdgesOf(initial)) ReportCutting(initial, complFace, *list, false);
    std::vector<KROFace*> kept, removed;
    SplitFace(complFace, kept, removed, initial);
    Erase(_toSplit, initial);
    AppendAll(givenUp, kept);
    if (KeptApart(_complement, removed, i)) {
      // The pieces the complement's cuts take off lie on the crossed
      // face's side: each stays a face of its own, an image of the crossed
      // face looking out as it does, which no removal spreads into (below).
      // The crossed face goes back to be split with the others.
      const int16_t side = _complSides.back();
      EnleveFaces(removed);
      AjouteFaces(removed, side);
      Journal(23, {initial}, removed);
      AppendAll(apart, removed);
      _toSplit.push_back(initial);
      RemoveFacesInWorkDom(initial);
      AjouteFaces({initial}, side);
      continue;
    }
    const bool isMerged = AjouteFacesCompl(kept, i, merged, mergedToSplit);
    AppendAll(isMerged ? toDelete : givenUp, removed);
  }
  if (!givenUp.empty()) {
    EnleveFaces(givenUp);
    AppendAll(_replaced, givenUp);
  }

  // The faces to split.
  std::vector<KROFace*> removedPieces;
  const std::vector<KROFace*> toSplit = _toSplit;
  for (KROFace* f : toSplit) {
    std::vector<KROFace*> kept, removed;
    const bool wasMerged = Holds(mergedToSplit, f);
    SplitFace(f, kept, removed, nullptr);
    if (wasMerged) AppendAll(merged, kept);
    AppendAll(removedPieces, removed);
  }
  AppendAll(toDelete, removedPieces);

  // What the removed pieces reach goes too.
  std::vector<KROFace*> reached;
  // The pieces kept apart stay: no removal spreads into them, nor across
  // their borders (for different sizes at a mixed corner, the taller piece
  // shares a piece of the edge between the two crossed faces with the kept
  // part of its own crossed face, and the other face's cut-off strip bounds
  // it too).
  for (KROFace* f : apart)
    if (_shell->Owns(f)) PutMark(f, _reachKey, 1);
  Propagate(toDelete, apart, reached);
  // Each cut face into its pieces that stay (one report a face: its kept
  // pieces first, then those no sided edge bounds); a face that stays
  // whole is not reported, one whose pieces all go is reported deleted.
  std::vector<KROFace*> gone;
  for (size_t i = 0; i < _cuts.size(); ++i) {
    KROFace* face = _cuts[i].first;
    bool first = true;
    for (size_t k = 0; k < i && first; ++k) first = _cuts[k].first != face;
    if (!first) continue;
    std::vector<KROFace*> staying;
    for (size_t k = i; k < _cuts.size(); ++k) {
      if (_cuts[k].first != face) continue;
      for (KROFace* p : _cuts[k].second)
        if (!Holds(toDelete, p) && !Holds(reached, p) && !Holds(staying, p)) staying.push_back(p);
    }
    if (staying.empty())
      gone.push_back(face);
    else if (staying.size() > 1 || staying[0] != face)
      Journal(23, {face}, staying);
  }
  _cuts.clear();
  EnleveFaces(toDelete);
  AppendAll(_deleted, toDelete);
  if (!reached.empty()) {
    EnleveFaces(reached);
    AppendAll(_deleted, reached);
    Journal(26, reached, {});
  }
  for (KROFace* face : gone)
    if (!Holds(toDelete, face) && !Holds(reached, face)) toDelete.push_back(face);
  if (!toDelete.empty()) Journal(26, toDelete, {});
  if (_shell->GetNbCellUses() == 0) RaiseTooLargeImpact();

  // The skin's faces join the shell.
  std::vector<KROCell*> cells;
  for (int32_t r = 1; r <= _skin->GetNbCellUses(); ++r) cells.push_back(_skin->GetCell(r));
  for (KROCell* c : cells) {
    int16_t o = 0;
    if (!_skin->Owns(c, &o)) KRO_RIB_RAISE(KRORibFilletBadTopology);
    _skin->RemoveCell(c);
    KROFace* face = dynamic_cast<KROFace*>(c);
    if (!face) KRO_RIB_RAISE(KRORibBadDimension);
    AjouteFaces({face}, static_cast<int16_t>(-(o * _side)));
  }
  _ran = true;
  Clean();
  if (_journal) {
    KROGeoFactory* factory = _body->GetFactory();
    std::unordered_set<const KROGeometry*> changed;
    ChangedCells(_journal, changed);
    // A seam the cut of its face split (where a track closing on it meets
    // it) went on in its pieces that stay, on the same edge curve: reported
    // subdivided into them when the cut did not report it.
    std::vector<KROEdge*> staying;
    {
      std::unordered_set<const KROEdge*> seen;
      for (int32_t r = 1; r <= _shell->GetNbCellUses(); ++r)
        if (auto* f = dynamic_cast<KROFace*>(_shell->GetCell(r))) {
          KROListPtrKROCell edges;
          KROTopTools::GetAllEdges(f, edges);
          for (int32_t k = 1; k <= edges.Size(); ++k)
            if (auto* e = dynamic_cast<KROEdge*>(edges[k]))
              if (e->GetNbBoundedCells(_body) <= 1 && seen.insert(e).second) staying.push_back(e);
        }
    }
    auto isAlive = [&](KROEdge* edge, int32_t tag) {
      return factory->IsValidObject(edge) && edge->GetPersistentTag() == tag && _body->HoldsCell(edge);
    };
    std::unordered_set<const KROEdge*> before;
    for (const auto& [edge, tag] : borders)
      if (isAlive(edge, tag)) before.insert(edge);
    KROListPtrKROGeometry lost;
    for (const auto& [edge, tag] : borders) {
      if (before.count(edge) || changed.count(edge)) continue;
      KROEdgeCurve* curve = borderCurves[edge];
      KROListPtrKROGeometry pieces;
      if (curve && factory->IsValidObject(curve))
        for (KROEdge* e : staying)
          if (!before.count(e) && e->GetCurve() == curve) pieces.Append(e);
      if (pieces.Size() > 0) {
        KROListPtrKROGeometry olds;
        olds.Append(edge);
        _journal->Report(KROPLXJournal::Subdivision, olds, pieces);
        continue;
      }
      lost.Append(edge);
    }
    if (lost.Size()) _journal->ReportDeletion(lost);
  }

  // Merged complementary faces simplified with their neighbours, and the
  // pieces kept apart too (a piece that shares an edge with the kept part
  // of its crossed face joins it there).
  for (KROFace* f : apart)
    if (f->IsValid() && _shell->Owns(f)) merged.push_back(f);
  if (!merged.empty()) {
    KROListPtrKROCell edges;
    for (KROFace* f : merged) {
      KROListPtrKROCell around;
      KROTopTools::GetAllEdges(f, around);
      for (int32_t k = 1; k <= around.Size(); ++k)
        if (edges.Locate(around[k]) < 1) edges.Append(around[k]);
    }
    KROSimplifyOperator simplify(_body->GetFactory(), _journal);
    simplify.SetBody(_body, _shell);
    simplify.SimplifyCells(edges);
    simplify.Run();
  }
}

void KROSewing::UpdateComplement() {
  if (!_complShell) {
    _complShell = _body->CreateShell(3);
    _body->AddDomain(_complShell);
    _removedShell = _body->CreateShell(3);
    _body->AddDomain(_removedShell);
  }
  for (int i = 1; i <= _complement.GetNbEntries(); ++i) {
    KROListPtrKROEdge* edges = _complement.GetCuttingEdges(i);
    if (!edges || edges->Size() == 0) KRO_RIB_RAISE(kSewingInternal);
    KROFace* complFace = _complement.GetComplFace(i);
    if (!_complShell->Owns(complFace)) _complShell->AddCell(complFace, 1);
    for (int32_t k = 1; k <= edges->Size(); ++k)
      if ((*edges)[k]) PutMark((*edges)[k], _markKey, _complementMark);
    auto list = std::make_unique<KROListPtrKROEdge>(*edges);
    complFace->PutAttribute(_splitKey, static_cast<void*>(list.get()));
    if (SplitEdgesOf(complFace) != list.get()) KRO_RIB_RAISE(kSewingInternal);
    _ownedLists.push_back(std::move(list));
  }
}

// The kernel changes the faces of a shell in place, so each face is its own
// image here; a face a frozen body holds too gets its copy once the faces to
// split are known (CopyFrozenFaces). The faces to split are those touched in
// the body or carrying cutting marks.
void KROSewing::DupliSmartMAJ() {
  _volume = _shell->GetOwningCell();
  for (int32_t r = 1; r <= _shell->GetNbCellUses(); ++r) {
    KROFace* f = dynamic_cast<KROFace*>(_shell->GetCell(r));
    if (!f || Holds(_toSplit, f)) continue;
    if (f->IsTouched(_body) || _op->RetrieveCuttingStatus(f) != 0) _toSplit.push_back(f);
  }
}

void KROSewing::FindListPOfFace() {
  KROFreeBorderCells border(_skin);
  border.ComputeOnDomain();
  std::unique_ptr<KROListPtrKROCell> free(border.ReleaseBorderCells());
  if (!free) KRO_RIB_RAISE_INTERNAL();
  for (int32_t i = 1; i <= free->Size(); ++i) _splitting.push_back(static_cast<KROEdge*>((*free)[i]));

  // Cutting edges of complementary faces that do not lie between two of
  // them split the shell too.
  for (int i = 1; i <= _complement.GetNbEntries(); ++i) {
    const KROListPtrKROEdge edges = *_complement.GetCuttingEdges(i);
    for (int32_t k = 1; k <= edges.Size(); ++k) {
      KROEdge* e = edges[k];
      if (!e) KRO_RIB_RAISE_INTERNAL();
      if (Holds(_splitting, e)) continue;
      KROListPtrKROCell supports;
      _op->GetAllCellSupports(e, supports);
      bool own = false, other = false;
      for (int32_t s = 1; s <= supports.Size(); ++s) {
        KROCell* c = supports[s];
        if (!c) KRO_RIB_RAISE_INTERNAL();
        if (c->GetDimension() != 2) continue;
        for (int j = 1; j <= _complement.GetNbEntries(); ++j)
          if (_complement.GetComplFace(j) == c) (j == i ? own : other) = true;
      }
      if (own && other) continue;
      if (supports.Size() == 0) {
        // An edge the relimitation made on the plane of its complementary
        // face and of a face of the shell, without lying-on records (the
        // cut closing a corner where an exit meets a track): it sorts the
        // pieces of both, found on the shell's faces that carry it.
        e->DeleteAttribute(_markKey);
        _splitting.push_back(e);
        continue;
      }
      e->DeleteAttribute(_markKey);
      KROListPtrKROEdge one;
      one.Append(e);
      KRORawCollint two;
      two.Append(2);
      SetAdditionalSplittingEdges(&one, &two);
    }
  }

  // The faces of the shell the splitting edges lie on.
  for (size_t i = 0; i < _splitting.size();) {
    KROEdge* e = _splitting[i];
    if (!e) KRO_RIB_RAISE_INTERNAL();
    if (e->HasAttribute(_markKey)) {
      ++i;
      continue;
    }
    KROListPtrKROCell supports;
    if (static_cast<int>(i) < _additional)
      _op->GetAllCellSupports(e, supports);
    else
      GetSupports(e, supports);
    int found = 0;
    for (int32_t s = 1; s <= supports.Size(); ++s) {
      KROCell* c = supports[s];
      if (!c) KRO_RIB_RAISE_INTERNAL();
      if (KROFace* face = dynamic_cast<KROFace*>(c)) {
        if (_shell->Owns(face)) {
          AddFaceToSplitCand(e, face, false);
          ++found;
        }
      } else if (KROEdge* edge = dynamic_cast<KROEdge*>(c)) {
        KROListPtrKROCell faces;
        KROTopTools::GetBnddFacesOnShell(edge, _shell, faces);
        for (int32_t k = 1; k <= faces.Size(); ++k) {
          AddFaceToSplitCand(e, static_cast<KROFace*>(faces[k]), false);
          ++found;
        }
      }
    }
    if (!found) {
      _splitting.erase(_splitting.begin() + static_cast<std::ptrdiff_t>(i));
      if (static_cast<int>(i) < _additional) {
        _additionalKinds.erase(_additionalKinds.begin() + static_cast<std::ptrdiff_t>(i));
        --_additional;
      }
      continue;
    }
    PutMark(e, _markKey, _splittingMark);
    ++i;
  }
  for (KROEdge* e : _splitting) {
    if (!e) KRO_RIB_RAISE_INTERNAL();
    e->DeleteAttribute(_markKey);
  }
}

// A face the shell shares with a frozen body (a face the boolean that made
// the solid left whole, held by a frozen operand too) cannot be cut, nor
// lose an edge to its pieces: the frozen body must keep it as it is. Each
// such face the sewing changes is replaced in the shell by a face of its own
// over the same edges, reported modified into it, and the sewing goes on
// with the copy: the faces to split, the initial faces of the complement,
// and the faces across a boundary edge that the cut of one of those splits
// (a track ending on it, or running along it). The copy takes the cutting
// marks and the edges to split along; the frozen face keeps none of them.
void KROSewing::CopyFrozenFaces() {
  std::vector<KROFace*> faces = _toSplit;
  for (int i = 1; i <= _complement.GetNbEntries(); ++i) faces.push_back(_complement.GetInitialFace(i));
  for (KROFace*& f : faces) f = CopyFrozenFace(f);
  for (KROFace* f : faces) {
    // Only a frozen edge of the face has frozen faces across it.
    bool frozenEdge = false;
    {
      KROListPtrKROCell edges;
      KROTopTools::GetAllEdges(f, edges);
      for (int32_t k = 1; k <= edges.Size() && !frozenEdge; ++k) frozenEdge = !edges[k]->IsModifiable();
    }
    if (!frozenEdge) continue;
    // The tracks that cut the face, and the boundary edges they split.
    KROListPtrKROEdge tracks;
    if (KROListPtrKROEdge* list = SplitEdgesOf(f)) tracks = *list;
    if (const int entry = _complement.FindByInitialFace(f)) tracks.Append(*_complement.GetCuttingEdges(entry));
    KROFace* original = OriginalOf(f);
    std::vector<KROEdge*> split;
    auto onBorder = [&](KROCell* s) {
      KROEdge* e = dynamic_cast<KROEdge*>(s);
      if (e && !e->IsModifiable() && e->IsOnBorder(f) && !Holds(split, e)) split.push_back(e);
    };
    for (int32_t i = 1; i <= tracks.Size(); ++i) {
      KROEdge* t = tracks[i];
      if (!t) continue;
      onBorder(_op->GetCellSupport(t, original));
      KROVertex *a = nullptr, *b = nullptr;
      t->GetVertices(&a, &b);
      for (KROVertex* v : {a, b})
        if (v) onBorder(_op->GetCellSupport(v, original));
    }
    for (KROEdge* e : split) {
      KROListPtrKROCell across;
      KROTopTools::GetBnddFacesOnShell(e, _shell, across);
      for (int32_t k = 1; k <= across.Size(); ++k) CopyFrozenFace(static_cast<KROFace*>(across[k]));
    }
  }
  CopyFrozenVertices();
}

// A track ending on a vertex a frozen body holds is joined to that vertex by
// the cut, which would give the frozen vertex the track's points: the vertex
// is copied into the solid first (a vertex of its own at the same place),
// the shell's faces around it are copied when frozen, the frozen edges at it
// are replaced in those faces by edges on the same curves bounded by the
// copy (or by the copies of both ends), and the cutting marks naming the
// vertex or those edges name the copies. The frozen body keeps its cells.
void KROSewing::CopyFrozenVertices() {
  std::vector<KROEdge*> tracks = _splitting;
  for (int i = 1; i <= _complement.GetNbEntries(); ++i) {
    const KROListPtrKROEdge& edges = *_complement.GetCuttingEdges(i);
    for (int32_t k = 1; k <= edges.Size(); ++k)
      if (edges[k] && !Holds(tracks, edges[k])) tracks.push_back(edges[k]);
  }
  std::vector<KROVertex*> frozen;
  for (KROEdge* t : tracks) {
    KROVertex *a = nullptr, *b = nullptr;
    t->GetVertices(&a, &b);
    for (KROVertex* v : {a, b}) {
      if (!v) continue;
      KROListPtrKROCell supports;
      _op->GetAllCellSupports(v, supports);
      for (int32_t s = 1; s <= supports.Size(); ++s) {
        KROVertex* w = dynamic_cast<KROVertex*>(supports[s]);
        if (w && !w->IsModifiable() && !Holds(frozen, w)) frozen.push_back(w);
      }
    }
  }
  // A track end made without lying-on records: the frozen vertices of the
  // shell at its place, within the resolution.
  const double resolution = _body->GetFactory()->GetResolution(0);
  std::vector<KROMathPoint> ends;
  for (KROEdge* t : tracks) {
    KROMathPoint p0, p1;
    KROTopTools::EvalExtremities(t, p0, p1);
    ends.push_back(p0);
    ends.push_back(p1);
  }
  for (int32_t r = 1; r <= _shell->GetNbCellUses(); ++r) {
    KROFace* f = dynamic_cast<KROFace*>(_shell->GetCell(r));
    if (!f) continue;
    KROListPtrKROCell cells;
    KROTopTools::GetAllEdges(f, cells);
    for (int32_t k = 1; k <= cells.Size(); ++k) {
      KROEdge* e = dynamic_cast<KROEdge*>(cells[k]);
      if (!e) continue;
      KROVertex *a = nullptr, *b = nullptr;
      e->GetVertices(&a, &b);
      if ((!a || a->IsModifiable()) && (!b || b->IsModifiable())) continue;
      KROMathPoint pa, pb;
      KROTopTools::EvalExtremities(e, pa, pb);
      const std::pair<KROVertex*, KROMathPoint> corners[] = {{a, pa}, {b, pb}};
      for (const auto& [v, p] : corners) {
        if (!v || v->IsModifiable() || Holds(frozen, v)) continue;
        for (const KROMathPoint& q : ends)
          if (p.DistanceTo(q) <= resolution) {
            frozen.push_back(v);
            break;
          }
      }
    }
  }
  if (frozen.empty()) return;
  // The shell's faces around those vertices, and the frozen edges at them.
  auto bounds = [](KROEdge* e, KROVertex* v) {
    KROVertex *a = nullptr, *b = nullptr;
    e->GetVertices(&a, &b);
    return a == v || b == v;
  };
  std::vector<KROFace*> around;
  std::vector<KROEdge*> edges;
  std::vector<KROVertex*> inShell;
  for (int32_t r = 1; r <= _shell->GetNbCellUses(); ++r) {
    KROFace* f = dynamic_cast<KROFace*>(_shell->GetCell(r));
    if (!f) continue;
    KROListPtrKROCell cells;
    KROTopTools::GetAllEdges(f, cells);
    for (int32_t k = 1; k <= cells.Size(); ++k) {
      KROEdge* e = dynamic_cast<KROEdge*>(cells[k]);
      if (!e) continue;
      bool at = false;
      for (KROVertex* v : frozen)
        if (bounds(e, v)) {
          at = true;
          if (!Holds(inShell, v)) inShell.push_back(v);
        }
      if (!at) continue;
      if (!Holds(around, f)) around.push_back(f);
      if (!e->IsModifiable() && !Holds(edges, e)) edges.push_back(e);
    }
  }
  // A vertex that ends a track itself (a frozen edge the cut runs along)
  // is no track's end to join: it stays.
  frozen.clear();
  for (KROVertex* v : inShell) {
    bool ends = false;
    for (KROEdge* t : tracks) ends = ends || bounds(t, v);
    if (!ends) frozen.push_back(v);
  }
  if (frozen.empty()) return;
  for (KROFace*& f : around) f = CopyFrozenFace(f);
  KROGeoFactory* factory = _body->GetFactory();
  std::unordered_map<const KROVertex*, KROVertex*> vertexCopies;
  for (KROVertex* v : frozen) {
    KROVertex* copy = _body->CreateVertex();
    copy->SetPoint(factory->CreateMacroPoint());
    vertexCopies[v] = copy;
  }
  std::vector<std::pair<KROCell*, KROCell*>> images;
  for (KROVertex* v : frozen) images.emplace_back(v, vertexCopies[v]);
  for (KROEdge* e : edges) {
    int16_t oe = 1;
    KROEdgeCurve* ec = e->GetCurve(&oe);
    KROVertex *a = nullptr, *b = nullptr;
    e->GetVertices(&a, &b);
    KROVertex* ends[2] = {a, b};
    const int16_t sides[2] = {1, -1};
    KROPointOnEdgeCurve* points[2] = {nullptr, nullptr};
    KROEdge* copy = _body->CreateEdge();
    copy->SetCurve(ec, oe);
    for (int k = 0; k < 2; ++k) {
      if (!ends[k]) continue;
      points[k] = ends[k]->GetGeometryOnEdge(e, sides[k]);
      auto it = vertexCopies.find(ends[k]);
      if (it != vertexCopies.end()) {
        KROCrvParam param;
        if (!ends[k]->GetParamOnEdgeCurve(e, param, sides[k])) KRO_RIB_RAISE_INTERNAL();
        points[k] = factory->CreatePointOnEdgeCurve(ec, KROCrvParam(param.GetParam(), ec), ec);
        static_cast<KROMacroPoint*>(it->second->GetPoint())->AddPoint(points[k]);
        ends[k] = it->second;
      }
      copy->AddBoundingCell(ends[k], sides[k], nullptr, points[k]);
    }
    // Each use in the loops of the faces around, with its side and pcurve.
    for (KROFace* f : around) {
      for (int32_t j = 1; j <= f->GetNbDomains(); ++j) {
        KRODomain* d = f->GetDomain(j);
        if (!d || d->GetLowDimension() != 1) continue;
        struct Use {
          int32_t rank;
          int16_t orientation;
          KROPCurve* pcurve;
        };
        std::vector<Use> uses;
        for (int32_t r = 1; r <= d->GetNbCellUses(); ++r) {
          int16_t o = 1;
          if (d->GetCell(r, &o) == e) uses.push_back({r, o, e->GetGeometryOnFace(f, o)});
        }
        if (uses.empty()) continue;
        d->RemoveCell(e);
        for (size_t i = 0; i < uses.size(); ++i) {
          d->InsertAt(uses[i].rank, copy, uses[i].orientation);
          if (uses[i].pcurve) copy->SetGeometryOnFace(f, uses[i].orientation, uses[i].pcurve, points[0], points[1]);
        }
      }
    }
    images.emplace_back(e, copy);
  }
  KROTopCutting::ReplaceMarkedCells(factory, images);
}

KROFace* KROSewing::CopyFrozenFace(KROFace* face) {
  if (!face) return face;
  if (KROFace* image = ImageOf(face); image != face) return image;
  if (face->IsModifiable() || !_shell->Owns(face)) return face;
  KROFace* image = face->SmartDuplicationReplace(_body, _shell, nullptr);
  if (!image || image == face || image->GetNbDomains() != face->GetNbDomains())
    KRO_RIB_RAISE(KRORibFilletBadTopology);
  _images[face] = image;
  _originals[image] = face;
  for (KROFace*& f : _toSplit)
    if (f == face) f = image;
  if (KROListPtrKROEdge* list = SplitEdgesOf(face)) {
    image->PutAttribute(_splitKey, static_cast<void*>(list));
    if (SplitEdgesOf(image) != list) KRO_RIB_RAISE(kSewingInternal);
    face->DeleteAttribute(_splitKey);
  }
  // The complement's entry goes on with the copy and its loop of the same
  // rank.
  for (size_t i = 0; i < _complement._initialFaces.size(); ++i) {
    if (_complement._initialFaces[i] != face) continue;
    _complement._initialFaces[i] = image;
    for (int32_t j = 1; j <= face->GetNbDomains(); ++j)
      if (_complement._linkLoops[i] == face->GetDomain(j)) {
        _complement._linkLoops[i] = image->GetDomain(j);
        break;
      }
  }
  // The marks went with the copy: the frozen face keeps none of those of
  // the tracks the sewing cuts along (inside it, along its edges, and at
  // the tracks' ends on its edges and vertices).
  std::vector<KROEdge*> tracks = _splitting;
  for (int i = 1; i <= _complement.GetNbEntries(); ++i) {
    const KROListPtrKROEdge& edges = *_complement.GetCuttingEdges(i);
    for (int32_t k = 1; k <= edges.Size(); ++k)
      if (edges[k] && !Holds(tracks, edges[k])) tracks.push_back(edges[k]);
  }
  std::vector<KROEdge*> border;
  std::vector<KROVertex*> corners;
  {
    KROListPtrKROCell edges;
    KROTopTools::GetAllEdges(face, edges);
    for (int32_t k = 1; k <= edges.Size(); ++k)
      if (KROEdge* e = dynamic_cast<KROEdge*>(edges[k])) {
        border.push_back(e);
        KROVertex *a = nullptr, *b = nullptr;
        e->GetVertices(&a, &b);
        for (KROVertex* v : {a, b})
          if (v && !Holds(corners, v)) corners.push_back(v);
      }
  }
  for (KROEdge* t : tracks) {
    if (!t) continue;
    _op->UnsetCutting(face, t);
    KROVertex *a = nullptr, *b = nullptr;
    t->GetVertices(&a, &b);
    for (KROVertex* v : {a, b}) {
      if (!v) continue;
      for (KROEdge* e : border) _op->UnsetCutting(face, e, 2, v);
      for (KROVertex* w : corners)
        if (w != v) _op->UnsetCutting(face, w, v);
    }
  }
  Journal(23, {face}, {image});
  return image;
}

KROFace* KROSewing::ImageOf(KROFace* face) const {
  auto it = _images.find(face);
  return it == _images.end() ? face : it->second;
}

KROFace* KROSewing::OriginalOf(KROFace* face) const {
  auto it = _originals.find(face);
  return it == _originals.end() ? face : it->second;
}

// The cells a free border edge of the skin lies on: its lying-on records.
// An edge made on its supports without them (a track the ribbons made, a
// relimitation track cut from it) lies on the faces of the initial shell
// that carry it: its sample points on the face's surface within the
// resolution, none outside the face.
void KROSewing::GetSupports(KROEdge* edge, KROListPtrKROCell& supports) {
  _op->GetAllCellSupports(edge, supports);
  if (supports.Size() > 0) return;
  KROMathPoint points[3];
  if (!EdgeSamples(edge, points)) return;
  const double resolution = _body->GetFactory()->GetResolution(0);
  for (int32_t r = 1; r <= _shell->GetNbCellUses(); ++r) {
    KROFace* face = dynamic_cast<KROFace*>(_shell->GetCell(r));
    KROSurface* surface = face ? face->GetSurface() : nullptr;
    if (!surface) continue;
    bool on = true;
    for (int i = 0; i < 3 && on; ++i) {
      KROSurParam uv;
      on = surface->GetParamOfPoint(points[i], uv) && surface->EvalPoint(uv).DistanceTo(points[i]) <= resolution &&
           _op->CalculatePosition(face, uv) != 1;
    }
    if (on) supports.Append(face);
  }
}

void KROSewing::AddFaceToSplitCand(KROEdge* edge, KROFace* face, bool check) {
  face = ImageOf(face);
  if (KROListPtrKROEdge* list = SplitEdgesOf(face)) {
    if (!check || list->Locate(edge) < 1) list->Append(edge);
    return;
  }
  auto list = std::make_unique<KROListPtrKROEdge>();
  list->Append(edge);
  face->PutAttribute(_splitKey, static_cast<void*>(list.get()));
  if (SplitEdgesOf(face) != list.get()) KRO_RIB_RAISE(kSewingInternal);
  _ownedLists.push_back(std::move(list));
}

void KROSewing::AddCuttingEdge(KROEdge* edge) {
  if (Holds(_splitting, edge)) return;
  _splitting.push_back(edge);
  KROListPtrKROCell supports;
  _op->GetAllCellSupports(edge, supports);
  for (int32_t s = 1; s <= supports.Size(); ++s) {
    KROCell* c = supports[s];
    if (KROFace* face = dynamic_cast<KROFace*>(c)) {
      AddFaceToSplitCand(edge, face, true);
    } else if (KROEdge* on = dynamic_cast<KROEdge*>(c)) {
      KROListPtrKROCell faces;
      KROTopTools::GetBnddFacesOnShell(on, _shell, faces);
      for (int32_t k = 1; k <= faces.Size(); ++k) AddFaceToSplitCand(edge, static_cast<KROFace*>(faces[k]), true);
    }
  }
}

// The cutting marks the operator holds on the initial face move to the new
// face: the cuts of its boundary at the free ends of the edges (and, for
// several edges, at both ends of those lying on it), and with transfer the
// edges cutting it inside.
void KROSewing::ReportCutting(KROFace* initial, KROFace* face, KROListPtrKROEdge& edges, bool transfer) {
  KROListPtrKROCell cells;
  for (int32_t i = 1; i <= edges.Size(); ++i) cells.Append(edges[i]);
  std::vector<KROVertex*> vertices;
  KROFreeBorderCells ends;
  if (ends.ComputeOnCells(cells) > 0) {
    std::unique_ptr<KROListPtrKROCell> free(ends.ReleaseBorderCells());
    for (int32_t i = 1; free && i <= free->Size(); ++i)
      if (KROVertex* v = dynamic_cast<KROVertex*>((*free)[i])) vertices.push_back(v);
  }
  if (edges.Size() > 1)
    for (int32_t i = 1; i <= edges.Size(); ++i) {
      if (!edges[i] || !_op->GetCellSupport(edges[i], OriginalOf(initial))) continue;
      KROVertex *a = nullptr, *b = nullptr;
      edges[i]->GetVertices(&a, &b);
      for (KROVertex* v : {a, b})
        if (v && !Holds(vertices, v)) vertices.push_back(v);
    }
  for (KROVertex* v : vertices) {
    KROCell* s = _op->GetCellSupport(v, OriginalOf(initial));
    if (KROEdge* on = dynamic_cast<KROEdge*>(s)) {
      KROEdge* track = nullptr;
      for (int32_t i = 1; i <= edges.Size() && !track; ++i) {
        KROVertex *a = nullptr, *b = nullptr;
        edges[i]->GetVertices(&a, &b);
        if (a == v || b == v) track = edges[i];
      }
      _op->UnsetCutting(initial, on, 2, v);
      if (on->IsOnBorder(face)) _op->SetCutting(face, on, 2, v, nullptr, track);
    } else if (KROVertex* at = dynamic_cast<KROVertex*>(s)) {
      KROEdge* track = nullptr;
      for (int32_t i = 1; i <= edges.Size() && !track; ++i) {
        KROVertex *a = nullptr, *b = nullptr;
        edges[i]->GetVertices(&a, &b);
        if (a == v || b == v) track = edges[i];
      }
      _op->UnsetCutting(initial, at, v);
      _op->SetCutting(face, at, v, track);
    }
  }
  if (!transfer) return;
  for (int32_t i = 1; i <= edges.Size(); ++i) {
    KROEdge* e = edges[i];
    if (!e || e->IsOnBorder(initial)) continue;
    _op->SetCutting(face, e, nullptr);
    _op->UnsetCutting(initial, e);
  }
  face->PutAttribute(_splitKey, static_cast<void*>(&edges));
  if (SplitEdgesOf(face) != &edges) KRO_RIB_RAISE(kSewingInternal);
}

int KROSewing::SideFromSkinLoop(KROEdge* edge) const {
  // The one skin face the edge bounds, on one side only (a seam, or an edge
  // between two skin faces, tells nothing).
  int found = 0;
  for (int32_t u = 1; u <= _skin->GetNbCellUses(); ++u) {
    int16_t o = 0;
    KROCell* cell = _skin->GetCell(u, &o);
    if (!cell || cell->GetDimension() != 2 || !edge->IsOnBorder(cell)) continue;
    const int16_t side = edge->GetSideOnFace(static_cast<KROFace*>(cell));
    if (found || (side != 1 && side != -1) || (o != 1 && o != -1)) return 0;
    found = side * o;
  }
  return found;
}

void KROSewing::SplitFace(KROFace* face, std::vector<KROFace*>& kept, std::vector<KROFace*>& removed,
                          KROFace* initial) {
  KROListPtrKROEdge edges;
  std::vector<int> kinds;
  if (initial) {
    const int16_t s = _volume ? initial->GetMatterSide(_volume) : GetSideFaceVsShell(_shell, initial);
    _complSides.push_back(s);
    EnleveFaces({initial});
    _deleted.push_back(initial);
    StoreFacesInWorkDom({initial});
    if (_complShell->Owns(face)) _complShell->RemoveCell(face);
    AjouteFaces({face}, static_cast<int16_t>(-s));
    const int entry = _complement.FindByInitialFace(initial);
    if (!entry) KRO_RIB_RAISE(kSewingInternal);
    edges = *_complement.GetCuttingEdges(entry);
    const KRORawCollint& k = *_complement.GetEdgeKinds(entry);
    if (k.Size() != edges.Size()) KRO_RIB_RAISE(kSewingInternal);
    for (int32_t i = 1; i <= k.Size(); ++i) kinds.push_back(k[i]);
  }
  const int fs = GetSideFaceVsShell(_shell, face) * _side;
  // The geometric reading is about the face's own normal, whichever way
  // the face's surface looks: the side it gives is turned by the way the
  // shell's faces look out (a volume's with orientation -1, a skin's with
  // +1), not by this face's orientation, so that a face whose surface
  // looks into the solid (a bottom disc on the plane along the axis, held
  // with +1) keeps the same piece as one looking out.
  const int outward = (_volume ? -1 : 1) * (_leanedUnturned ? 1 : _side);
  if (!initial)
    if (KROListPtrKROEdge* list = SplitEdgesOf(face)) edges = *list;
  // The additional splitting edges do not sort the pieces.
  for (int32_t i = edges.Size(); i >= 1; --i) {
    const auto front = _splitting.begin() + _additional;
    if (std::find(_splitting.begin(), front, edges[i]) == front) continue;
    edges.RemovePosition(i);
    if (initial) kinds.erase(kinds.begin() + (i - 1));
  }
  KRORawCollint sides;
  for (int32_t i = 1; i <= edges.Size(); ++i) {
    int s = initial ? kinds[static_cast<size_t>(i - 1)] : 2;
    if (s == 2 && _sidesFromLoops)
      if (const int read = SideFromSkinLoop(edges[i])) s = read * fs;
    if (s == 2) {
      s = KROTopTools::GetSideEdgeVsShell(_body, _skin, edges[i]);
      // The side the skin leans over holds where it stands on the face it
      // rolls on; where it crosses a face (a blend face cut by an end face
      // oblique to its edge) the side away from its normal is kept, which
      // may be the side it leans over: when the two disagree the edge
      // keeps no side, and the removal decides.
      const int crossing = SideOfSkinNormal(_skin, edges[i], face);
      if ((s == 1 || s == -1) && crossing != 0 && crossing != s) s = 2;
      if (s == 1 || s == -1) s *= outward;
    }
    sides.Append(s == 1 || s == -1 ? s : 2);
  }
  face->DeleteAttribute(_splitKey);
  KROListPtrKROCell same, opposite, undetermined;
  SplitFaceAndSort(_body, _shell, 1, face, edges, sides, same, opposite, _edgeJournal, &undetermined);
  kept = FacesOf(same);
  removed = FacesOf(opposite);
  const std::vector<KROFace*> others = FacesOf(undetermined);
  if (initial) {
    AppendAll(kept, others);
    return;
  }
  // Reported once the removal is known: into the pieces that stay.
  _cuts.push_back({face, kept});
  _cuts.push_back({face, others});
}

bool KROSewing::AjouteFacesCompl(std::vector<KROFace*>& kept, int entry, std::vector<KROFace*>& merged,
                                 std::vector<KROFace*>& toSplit) {
  KROFace* initial = _complement.GetInitialFace(entry);
  const int16_t side = _complSides.back();
  KRODomain* link = _complement.GetLinkLoop(entry);
  const KROListPtrKROEdge* cutting = _complement.GetCuttingEdges(entry);
  if (!cutting || cutting->Size() == 0) KRO_RIB_RAISE(kSewingInternal);
  KROEdge* e1 = (*cutting)[1];
  KROListPtrKROEdge* initialList = SplitEdgesOf(initial);

  std::vector<KROFace*> result;
  bool isMerged = false;
  if (!kept.empty()) {
    KROFace* piece = nullptr;
    KRODomain* pieceLoop = nullptr;
    int count = 0;
    for (KROFace* p : kept) {
      KRODomain* loop = GetDomainOfBorderCell(_body, link, e1, p);
      if (loop && link && loop->GetLocation() != link->GetLocation()) {
        ++count;
        piece = p;
        pieceLoop = loop;
      }
    }
    if (count >= 2) KRO_RIB_RAISE(kSewingInternal);
    if (count == 0) {
      result = kept;
    } else {
      KROComplFace merger;
      merger.Set(_body, piece, static_cast<KROLoop*>(pieceLoop), initial, static_cast<KROLoop*>(link));
      KROFace* made = merger.ExportComplementaryFace();
      result = {made};
      for (KROFace* p : kept)
        if (p != piece) merger.CopyFace(p, 0);
      if (initialList) {
        ReportCutting(initial, made, *initialList, true);
        initial->DeleteAttribute(_splitKey);
        _toSplit.push_back(made);
        toSplit.push_back(made);
      } else {
        merged.push_back(made);
      }
      if (KRODomain* loop = made->GetDomainOfBorderCell(e1)) {
        KROListPtrKROCell around;
        int16_t* orientations = nullptr;
        GetBorderCells(made, loop, around, orientations);
        std::free(orientations);
        for (int32_t k = 1; k <= around.Size(); ++k)
          if (KROEdge* e = dynamic_cast<KROEdge*>(around[k])) AddCuttingEdge(e);
      }
      Journal(23, {initial}, result);
      isMerged = true;
    }
  }
  if (!isMerged) {
    // The initial face comes back to be split with the other faces.
    result.push_back(initial);
    _toSplit.push_back(initial);
    RemoveFacesInWorkDom(initial);
  }
  AjouteFaces(result, side);
  return isMerged;
}

void KROSewing::AjouteFaces(const std::vector<KROFace*>& faces, int16_t orientation) {
  for (KROFace* f : faces) {
    if (_shell->Owns(f)) continue;
    if (_volume)
      _volume->AddBoundingCell(f, orientation, _shell);
    else
      _shell->AddCell(f, orientation);
  }
}

void KROSewing::EnleveFaces(const std::vector<KROFace*>& faces) {
  for (KROFace* f : faces)
    if (_shell->Owns(f)) _shell->RemoveCell(f);
}

void KROSewing::StoreFacesInWorkDom(const std::vector<KROFace*>& faces) {
  if (!_removedShell) {
    _removedShell = _body->CreateShell(3);
    _body->AddDomain(_removedShell);
  }
  for (KROFace* f : faces)
    if (!_removedShell->Owns(f)) _removedShell->AddCell(f, 1);
}

void KROSewing::RemoveFacesInWorkDom(KROFace* face) {
  if (_removedShell && _removedShell->Owns(face)) _removedShell->RemoveCell(face);
  Erase(_deleted, face);
}

void KROSewing::GetCoveredFaces(std::vector<const KROGeometry*>& covered) const {
  if (!_journal) return;
  // The items in order, through nested lists.
  std::vector<const KROPLXJournalList*> lists = {_journal};
  while (!lists.empty()) {
    const KROPLXJournalList* list = lists.back();
    lists.pop_back();
    std::vector<const KROPLXJournalList*> inner;
    for (KROPLXJournal* child = list->Next(); child; child = list->Next(child)) {
      if (const KROPLXJournalList* sub = child->CastToReportList()) {
        inner.push_back(sub);
        continue;
      }
      const KROPLXJournalItem* item = child->CastToReportItem();
      if (!item || item->GetType() != 23 || !item->GetInfo()) continue;
      const KROListPtrKROGeometry& old = item->GetOldObjects();
      for (int32_t i = 1; i <= old.Size(); ++i) covered.push_back(old[i]);
    }
    lists.insert(lists.end(), inner.rbegin(), inner.rend());
  }
}

void KROSewing::Journal(int type, const std::vector<KROFace*>& old, const std::vector<KROFace*>& made) {
  if (!_journal) return;
  if (type == 26) {
    std::vector<const KROGeometry*> covered;
    if (_keepCovered) GetCoveredFaces(covered);
    // A face the journal already changed into others has gone on in them.
    std::unordered_set<const KROGeometry*> changed;
    ChangedCells(_journal, changed);
    for (KROFace* f : old) {
      if (!_known.count(f) || changed.count(f) || Holds(covered, static_cast<const KROGeometry*>(f))) continue;
      KROListPtrKROGeometry one, none;
      one.Append(f);
      _journal->Report(26, one, none);
    }
    return;
  }
  KROListPtrKROGeometry o, n;
  for (KROFace* f : old) o.Append(f);
  for (KROFace* f : made) {
    n.Append(f);
    _known.insert(f);
  }
  _journal->Report(old.size() == made.size() ? 23 : 24, o, n);
}

// The faces of the shell reached from each removed face without crossing a
// disconnecting edge (an edge the cut kept a side on for either face). The
// sides themselves are not read: a group that holds both sides of a cut
// is reached all the same.
void KROSewing::Propagate(const std::vector<KROFace*>& removed, const std::vector<KROFace*>& apart,
                          std::vector<KROFace*>& reached) {
  for (KROFace* f : removed) {
    if (f->HasAttribute(_reachKey) || !_shell->Owns(f)) continue;
    PutMark(f, _reachKey, 1);
    std::vector<KROFace*> front = {f};
    while (!front.empty()) {
      KROFace* g = front.back();
      front.pop_back();
      KROListPtrKROCell edges;
      KROTopTools::GetAllEdges(g, edges);
      for (int32_t k = 1; k <= edges.Size(); ++k) {
        KROEdge* e = static_cast<KROEdge*>(edges[k]);
        int16_t kept = 0;
        if (_op->GetDisconnectSide(e, g, kept) != 0) continue;
        KROListPtrKROCell next;
        KROTopTools::GetBnddFacesOnShell(e, _shell, next);
        bool bordersApart = false;
        for (int32_t n = 1; n <= next.Size() && !apart.empty(); ++n)
          bordersApart = bordersApart || Holds(apart, static_cast<KROFace*>(next[n]));
        if (bordersApart) continue;
        for (int32_t n = 1; n <= next.Size(); ++n) {
          KROFace* h = static_cast<KROFace*>(next[n]);
          if (h->HasAttribute(_reachKey) || _op->GetDisconnectSide(e, h, kept) != 0) continue;
          PutMark(h, _reachKey, 1);
          front.push_back(h);
          if (!Holds(removed, h)) reached.push_back(h);
        }
      }
    }
  }
}

bool KROSewing::MadeHere(const KROGeometry* object) const { return object->GetPersistentTag() > _mark; }

void KROSewing::TakeOutOfBody(KROFace* face) {
  // Out of the body's domains of space (shells, lumps), as RemoveCellFromBody
  // takes it, but left in the factory with its loops.
  std::vector<KRODomain*> stack;
  for (int32_t i = 1; i <= _body->GetNbDomains(); ++i)
    if (KRODomain* d = _body->GetDomain(i)) stack.push_back(d);
  while (!stack.empty()) {
    KRODomain* d = stack.back();
    stack.pop_back();
    if (d->GetHighDimension() == 3 && d->Owns(face)) d->RemoveCell(face);
    KROListPtrKROCell volumes;
    d->GetAllCells(volumes, 3);
    for (int32_t k = 1; k <= volumes.Size(); ++k)
      for (int32_t j = 1; j <= volumes[k]->GetNbDomains(); ++j)
        if (KRODomain* inner = volumes[k]->GetDomain(j)) stack.push_back(inner);
  }
}

void KROSewing::Clean(bool abandon) {
  for (KROEdge* e : _splitting)
    if (e && e->IsValid()) _op->CleanDisconnectInfo(e, 0, 1);
  _splitting.clear();
  _additional = 0;
  _additionalKinds.clear();
  auto drop = [this, abandon](std::vector<KROFace*>& faces) {
    for (KROFace* f : faces) {
      if (!f || f->IsValid() == 0) continue;
      f->DeleteAttribute(_splitKey);
      f->DeleteAttribute(_reachKey);
      if (abandon && !MadeHere(f)) continue;
      if (_held && !MadeHere(f)) {
        TakeOutOfBody(f);
        if (std::find(_held->begin(), _held->end(), f) == _held->end()) _held->push_back(f);
        continue;
      }
      _op->RemoveCellFromBody(_body, f);
    }
    faces.clear();
  };
  drop(_replaced);
  if (_edgeJournal) {
    _op->SetJournal(_edgeJournal);
    _op->SetEdgeReporting(1);
    _op->SetFaceReporting(0);
  }
  drop(_deleted);
  _op->SetJournal(nullptr);
  _op->SetFaceReporting(1);
  _op->SetEdgeReporting(0);
  // Reach marks left on kept faces go too.
  for (int32_t r = 1; r <= _shell->GetNbCellUses(); ++r)
    if (KROCell* c = _shell->GetCell(r)) {
      c->DeleteAttribute(_reachKey);
      c->DeleteAttribute(_splitKey);
    }
  for (KROShell** work : {&_complShell, &_removedShell}) {
    KROShell* s = *work;
    *work = nullptr;
    if (!s || static_cast<KRODomain*>(s) == _shell || s->IsValid() == 0) continue;
    // An abandoned run's work shell lets go of the faces that were there
    // before, so that its removal does not take them along; so does a run
    // whose removed faces are held.
    for (int32_t r = s->GetNbCellUses(); r >= 1; --r)
      if (KROCell* c = s->GetCell(r); c && (abandon || _held) && !MadeHere(c)) {
        c->DeleteAttribute(_reachKey);
        c->DeleteAttribute(_splitKey);
        s->RemoveCell(c);
      }
    if (_body->HoldsDomain(s)) _body->RemoveDomain(s);
    _body->GetFactory()->Remove(s);
  }
  _ownedLists.clear();
}
