// Cuts of bodies into cells: the bodies to trim and the trimming bodies are
// cut into the regions their faces divide space into (the cells of both,
// one body after the other), each region a volume cell; the cells are
// sorted by the solids they lie in, selected, and built into bodies.
#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "KROBody.h"
#include "KROBoundaryIterator.h"
#include "KROCell.h"
#include "KROCrvParam.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROFactoryTransaction.h"
#include "KROGeoFactory.h"
#include "KROGeomAlgosCores.h"
#include "KROKernelErrors.h"
#include "KROMathBox.h"
#include "KROPLXJournal.h"
#include "KROPLXJournalList.h"
#include "KROPoint.h"
#include "KROSurface.h"
#include "KROTopCutPieces.h"
#include "KROTopCutting.h"
#include "KROTopSimplify.h"
#include "KROTopologicalOperator.h"
#include "KROVertex.h"
#include "KROVolume.h"

// The last cut of an operator: its body, its cells with their class (1, 12
// or 2; 0 for a region in no solid) and selection, and the journal of the
// last intermediate body.
struct KROTopCutState {
  KROBody* body = nullptr;
  std::vector<KROCell*> cells;
  std::vector<int> kinds;
  std::vector<int> selected;
  std::vector<int> trimmed;  // index of the body to trim holding the cell, -1 none
  std::unique_ptr<KROPLXJournalList> intermediateJournal;

  size_t Find(const KROCell* cell) const {
    const auto it = std::find(cells.begin(), cells.end(), cell);
    if (it == cells.end()) KRORaiseTopObIn("TopObInNotFound", "the cell is not a cell of the last cut");
    return static_cast<size_t>(it - cells.begin());
  }
};

namespace kro_topoops {

void KROTopDeleteCutState(KROTopCutState* state) { delete state; }

namespace {

// A point inside a region is looked for first this share of a bounding
// face's box size away from the face, then nearer.
constexpr double kProbeShare = 0.01;

// The faces bounding a volume cell, with their sides, in every shell.
std::vector<KROTopFaceUse> FacesOfVolume(KROCell* volume) {
  std::vector<KROTopFaceUse> uses;
  KROTopGetVolumeFaceUses(volume, uses);
  return uses;
}

// A point strictly inside a volume cell: from an interior point of one of
// its faces, a step against the outward normal, shortened until the point
// is inside. Answers 0 when none is found.
int PointInsideVolume(KROCell* volume, double tol, KROMathPoint& inside) {
  const kro_platform::KROPreparedVolume prepared(static_cast<KROVolume*>(volume), tol);
  for (const KROTopFaceUse& u : FacesOfVolume(volume)) {
    KROSurParam uv;
    KROMathPoint p;
    if (!KROTopInteriorPoint(u.face, tol, uv, p)) continue;
    KROMathVector n = KROTopOutwardNormal(u, uv);
    if (!(n.Norm() > 0.0)) continue;
    n.Normalize();
    KROMathBox box;
    u.face->GetBoundingBox(box);
    const double size = (box.GetHigh() - box.GetLow()).Norm();
    for (double step = kProbeShare * size; step >= 2.0 * tol; step *= 0.5) {
      inside = p - n * step;
      if (prepared.Classify(inside) == 1) return 1;
    }
  }
  return 0;
}

KROMathPoint PointOf(const KROVertex* v) {
  KROPoint* p = v ? v->GetPoint() : nullptr;
  return p ? p->GetMathPoint() : KROMathPoint();
}

// Whether a cell of the cut lies on `original` (a cell of the same
// dimension): a face by an interior point inside it, an edge by its middle
// on its span, a vertex by its point.
bool PieceOf(KROTopologicalOperator& op, KROCell* piece, KROCell* original, double tol) {
  if (piece == original) return true;
  const int dim = original->GetDimension();
  if (piece->GetDimension() != dim) return false;
  if (dim == 0) return (PointOf(static_cast<KROVertex*>(piece)) - PointOf(static_cast<KROVertex*>(original))).Norm() <= tol;
  if (dim == 1) {
    KROEdge* e = static_cast<KROEdge*>(piece);
    KROEdge* o = static_cast<KROEdge*>(original);
    KROEdgeCurve *ec = e->GetCurve(), *oc = o->GetCurve();
    KROCrvParam t0, t1, s0, s1, t;
    if (!ec || !oc || !e->GetVerticesParamsOnEdgeCurve(&t0, &t1) || !o->GetVerticesParamsOnEdgeCurve(&s0, &s1))
      return false;
    const KROMathPoint mid = ec->EvalPoint(0.5 * (t0.GetParam() + t1.GetParam()));
    double d = 0.0;
    if (!oc->GetParamOfPoint(mid, t, nullptr, &d) || d > tol) return false;
    const double lo = std::min(s0.GetParam(), s1.GetParam()), hi = std::max(s0.GetParam(), s1.GetParam());
    return t.GetParam() > lo && t.GetParam() < hi;
  }
  if (dim != 2) return false;
  KROFace* f = static_cast<KROFace*>(piece);
  KROFace* o = static_cast<KROFace*>(original);
  KROSurParam uv, ouv;
  KROMathPoint p;
  KROSurface* s = o->GetSurface();
  double d = 0.0;
  if (!s || !KROTopInteriorPoint(f, tol, uv, p) || !s->GetParamOfPoint(p, ouv, nullptr, &d) || d > tol) return false;
  return op.CalculatePosition(o, ouv) == -1;
}

// Every cell bounding a volume cell: its faces, their edges and vertices.
std::vector<KROCell*> BoundaryOfVolume(KROCell* volume) {
  std::vector<KROCell*> cells;
  std::set<KROCell*> seen;
  for (const KROTopFaceUse& u : FacesOfVolume(volume)) {
    if (seen.insert(u.face).second) cells.push_back(u.face);
    std::unique_ptr<KROBoundaryIterator> it(u.face->CreateBoundaryIterator());
    while (KROCell* c = it->Next()) {
      if (!seen.insert(c).second) continue;
      cells.push_back(c);
      // The edge's vertices: a piece of a vertex is a vertex of the cut.
      std::unique_ptr<KROBoundaryIterator> ends(c->CreateBoundaryIterator());
      while (KROCell* v = ends->Next())
        if (seen.insert(v).second) cells.push_back(v);
    }
  }
  return cells;
}

bool HoldsPieceOf(KROTopologicalOperator& op, KROCell* volume, const KROListPtrKROCell& originals, double tol) {
  const std::vector<KROCell*> boundary = BoundaryOfVolume(volume);
  for (int i = 1; i <= originals.Size(); ++i)
    for (KROCell* c : boundary)
      if (originals[i] && PieceOf(op, c, originals[i], tol)) return true;
  return false;
}

void CheckBodies(const KROListPtrKROBody& bodies, KROGeoFactory* f, bool toTrim) {
  if (bodies.Size() == 0)
    KRORaiseTopObIn("TopObInNull", toTrim ? "the cut has no body to trim" : "the cut has no trimming body");
  for (int i = 1; i <= bodies.Size(); ++i) {
    KROTopCheckArgument(bodies[i], toTrim ? "a body to trim" : "a trimming body", f);
    const int dim = KROTopBodyDimension(bodies[i]);
    if (dim != 3 && (toTrim || dim != 2))
      KRORaiseTopObIn("TopObInDimension", toTrim ? "a body to trim is not a solid"
                                                 : "a trimming body is neither a solid nor a skin");
  }
}

// Builds the cells into lumps of `body`: the faces two of them share go,
// neighbouring faces on one surface merge (edges cut by the cut stay cut). Each face of the cells to trim
// is reported into `journal` (when given) as cut into its pieces in the
// body before the merges.
void BuildCells(KROTopologicalOperator& op, const std::vector<KROCell*>& cells, KROBody* body,
                KROPLXJournalList* journal, const KROListPtrKROBody* origins) {
  KROGeoFactory* f = op.GetFactory();
  std::map<const KROFace*, int> count;
  std::vector<KROTopFaceUse> uses;
  for (KROCell* v : cells)
    for (const KROTopFaceUse& u : FacesOfVolume(v)) {
      ++count[u.face];
      uses.push_back(u);
    }
  uses.erase(std::remove_if(uses.begin(), uses.end(), [&](const KROTopFaceUse& u) { return count[u.face] > 1; }),
             uses.end());
  // The cell each face left in the body comes from.
  std::map<const KROFace*, KROCell*> from;
  for (KROCell* v : cells)
    for (const KROTopFaceUse& u : FacesOfVolume(v))
      if (count[u.face] == 1) from[u.face] = v;
  std::vector<KROCell*> volumes;
  if (!uses.empty()) volumes = KROTopBuildVolumes(f, body, uses);
  if (journal && !origins) {
    // Each volume built comes from the cells whose faces it holds.
    for (KROCell* v : volumes) {
      KROListPtrKROGeometry olds, news;
      for (const KROTopFaceUse& u : FacesOfVolume(v)) {
        auto it = from.find(u.face);
        if (it != from.end() && olds.Locate(it->second) == 0) olds.Append(it->second);
      }
      if (olds.Size() == 0 || (olds.Size() == 1 && olds[1] == v)) continue;
      news.Append(v);
      journal->Report(olds.Size() > 1 ? KROPLXJournal::Absorption : KROPLXJournal::Modification, olds, news);
    }
  }
  if (journal && origins) {
    const double tol = f->GetResolution();
    for (int i = 1; i <= origins->Size(); ++i) {
      std::vector<KROTopFaceUse> originalFaces;
      KROTopGetFaceUses((*origins)[i], originalFaces);
      // Its volumes into the volumes built (every one of them lies in the
      // bodies to trim).
      std::set<KROCell*> seen;
      for (const KROTopFaceUse& o : originalFaces) {
        if (!o.volume || !seen.insert(o.volume).second) continue;
        KROListPtrKROGeometry olds, news;
        olds.Append(o.volume);
        for (KROCell* v : volumes) news.Append(v);
        journal->Report(news.Size() ? KROPLXJournal::Subdivision : KROPLXJournal::Deletion, olds, news);
      }
      for (const KROTopFaceUse& o : originalFaces) {
        KROListPtrKROGeometry olds, news;
        olds.Append(o.face);
        for (const KROTopFaceUse& u : uses)
          if (news.Locate(u.face) == 0 && PieceOf(op, u.face, o.face, tol)) news.Append(u.face);
        if (news.Size() == 1 && news[1] == o.face) continue;  // the face itself
        journal->Report(news.Size() ? KROPLXJournal::Subdivision : KROPLXJournal::Deletion, olds, news);
      }
    }
  }
  // Merged faces are new faces; the edges stay as they are, since the faces
  // left unmerged are the cut's own, whose loops must not change.
  KROTopMergeFaces(f, body, journal);
}

}  // namespace
}  // namespace kro_topoops

using kro_topoops::KROTopFaceUse;

KROBody* KROTopologicalOperator::CutBodies(const KROListPtrKROBody& toTrim, const KROListPtrKROBody& trimming,
                                           KROListPtrKROCell& cells1, KROListPtrKROCell& cells2,
                                           KROListPtrKROCell& cells12) {
  kro_topoops::CheckBodies(toTrim, _factory, true);
  kro_topoops::CheckBodies(trimming, _factory, false);
  const double tol = _factory->GetResolution();
  // The cells of every body, one body after the other: each step's body
  // goes once the next holds its cells.
  KROBody* cut = toTrim[1];
  {
    KROFactoryTransaction made(_factory);
    std::vector<KROBody*> others;
    for (int i = 2; i <= toTrim.Size(); ++i) others.push_back(toTrim[i]);
    for (int i = 1; i <= trimming.Size(); ++i) others.push_back(trimming[i]);
    for (KROBody* b : others) {
      KROBody* next = kro_topoops::KROTopBoolean(*this, kro_topoops::KROTopCellsOfBoth, cut, b);
      if (cut != toTrim[1]) RemoveBody(cut);
      cut = next;
    }
    made.Commit();
  }
  // Each region by a point inside it against the solids.
  std::vector<std::vector<std::unique_ptr<kro_platform::KROPreparedVolume>>> solids(
      static_cast<size_t>(toTrim.Size() + trimming.Size()));
  for (int i = 1; i <= toTrim.Size() + trimming.Size(); ++i) {
    KROBody* b = i <= toTrim.Size() ? toTrim[i] : trimming[i - toTrim.Size()];
    std::vector<KROTopFaceUse> uses;
    kro_topoops::KROTopGetFaceUses(b, uses);
    std::set<KROCell*> volumes;
    for (const KROTopFaceUse& u : uses)
      if (u.volume && volumes.insert(u.volume).second)
        solids[static_cast<size_t>(i - 1)].emplace_back(
            new kro_platform::KROPreparedVolume(static_cast<KROVolume*>(u.volume), tol));
  }
  std::unique_ptr<KROTopCutState> state(new KROTopCutState);
  state->body = cut;
  std::vector<KROTopFaceUse> uses;
  kro_topoops::KROTopGetFaceUses(cut, uses);
  for (const KROTopFaceUse& u : uses) {
    if (!u.volume || std::find(state->cells.begin(), state->cells.end(), u.volume) != state->cells.end()) continue;
    KROMathPoint p;
    int trimmed = -1;
    bool inTool = false;
    if (kro_topoops::PointInsideVolume(u.volume, tol, p))
      for (size_t k = 0; k < solids.size(); ++k)
        for (const auto& pv : solids[k]) {
          if (pv->Classify(p) != 1) continue;
          if (static_cast<int>(k) < toTrim.Size()) {
            if (trimmed < 0) trimmed = static_cast<int>(k);
          } else {
            inTool = true;
          }
        }
    const int kind = trimmed >= 0 ? (inTool ? 12 : 1) : (inTool ? 2 : 0);
    state->cells.push_back(u.volume);
    state->kinds.push_back(kind);
    state->selected.push_back(1);
    state->trimmed.push_back(trimmed);
    if (kind == 1) cells1.Append(u.volume);
    if (kind == 12) cells12.Append(u.volume);
    if (kind == 2) cells2.Append(u.volume);
  }
  kro_topoops::KROTopDeleteCutState(_cut);
  _cut = state.release();
  return cut;
}

int KROTopologicalOperator::GetAdjacentTrimmedCells(KROCell* cell, KROListPtrKROCell& adjacent) {
  if (!_cut) KRORaiseTopObIn("TopObInNotFound", "there is no cut");
  _cut->Find(cell);
  int added = 0;
  for (const KROTopFaceUse& u : kro_topoops::FacesOfVolume(cell))
    for (KROCell* other : _cut->cells)
      if (other != cell && adjacent.Locate(other) == 0) {
        const std::vector<KROTopFaceUse> faces = kro_topoops::FacesOfVolume(other);
        if (std::any_of(faces.begin(), faces.end(), [&](const KROTopFaceUse& g) { return g.face == u.face; })) {
          adjacent.Append(other);
          ++added;
        }
      }
  return added;
}

void KROTopologicalOperator::ToggleSelection(KROCell* cell) {
  if (!_cut) KRORaiseTopObIn("TopObInNotFound", "there is no cut");
  int& selected = _cut->selected[_cut->Find(cell)];
  selected = selected ? 0 : 1;
}

int KROTopologicalOperator::IsSelected(KROCell* cell) {
  if (!_cut) KRORaiseTopObIn("TopObInNotFound", "there is no cut");
  return _cut->selected[_cut->Find(cell)];
}

void KROTopologicalOperator::BuildTrimmedBody(KROBody* body) {
  if (!body) KRORaiseTopObIn("TopObInNull", "the body to build the cells into is null");
  if (!_cut) KRORaiseTopObIn("TopObInNotFound", "there is no cut");
  if (body == _cut->body) KRORaiseTopObIn("TopObInSameBody", "the cells are built into the cut's own body");
  std::vector<KROCell*> cells;
  for (size_t i = 0; i < _cut->cells.size(); ++i)
    if (_cut->selected[i]) cells.push_back(_cut->cells[i]);
  kro_topoops::BuildCells(*this, cells, body, GetJournalReporting() ? _journal : nullptr, nullptr);
}

void KROTopologicalOperator::BuildTrimmedAndIntermediateBodies(KROBody* result, const KROListPtrKROBody& toTrim,
                                                               const KROListPtrKROBody&, KROListPtrKROCell& cells1,
                                                               KROListPtrKROCell& cells2, KROListPtrKROCell& cells12,
                                                               int32_t operation, KROBody*& intermediate) {
  if (!result) KRORaiseTopObIn("TopObInNull", "the body to build the cells into is null");
  if (!_cut) KRORaiseTopObIn("TopObInNotFound", "there is no cut");
  if (result == _cut->body) KRORaiseTopObIn("TopObInSameBody", "the cells are built into the cut's own body");
  if (operation < 1 || operation > 4) KRORaiseTopObIn("TopObInMode", "the operation is not 1, 2, 3 or 4");
  const auto selected = [this](const KROListPtrKROCell& list, std::vector<KROCell*>& into) {
    for (int i = 1; i <= list.Size(); ++i)
      if (_cut->selected[_cut->Find(list[i])]) into.push_back(list[i]);
  };
  std::vector<KROCell*> trimmedCells, resultCells;
  selected(cells1, trimmedCells);
  selected(cells12, trimmedCells);
  switch (operation) {
    case 1:
      selected(cells12, resultCells);
      break;
    case 2:
      resultCells = trimmedCells;
      selected(cells2, resultCells);
      break;
    case 3:
      selected(cells2, resultCells);
      break;
    default:
      resultCells = trimmedCells;
      break;
  }
  _cut->intermediateJournal = std::make_unique<KROPLXJournalList>();
  intermediate = _factory->CreateBody();
  kro_topoops::BuildCells(*this, trimmedCells, intermediate, _cut->intermediateJournal.get(), &toTrim);
  kro_topoops::BuildCells(*this, resultCells, result, GetJournalReporting() ? _journal : nullptr, nullptr);
}

KROPLXJournalList* KROTopologicalOperator::GetIntermediateJournal() {
  return _cut ? _cut->intermediateJournal.get() : nullptr;
}

KROBody* KROTopologicalOperator::Trim(const KROListPtrKROBody& toTrim, const KROListPtrKROBody& trimming,
                                      const KROListPtrKROCell& cellsA, const KROListPtrKROCell& cellsB) {
  KROListPtrKROCell cells1, cells2, cells12;
  KROBody* cut = CutBodies(toTrim, trimming, cells1, cells2, cells12);
  const double tol = _factory->GetResolution();
  const size_t n = _cut->cells.size();
  std::vector<int> keep(n, 0), onB(n, 0);
  for (size_t i = 0; i < n; ++i) {
    if (_cut->trimmed[i] < 0) continue;
    if (kro_topoops::HoldsPieceOf(*this, _cut->cells[i], cellsA, tol)) continue;
    keep[i] = 1;
    onB[i] = kro_topoops::HoldsPieceOf(*this, _cut->cells[i], cellsB, tol) ? 1 : 0;
  }
  // A cell holding a piece of a cell of B only goes while another cell of
  // its body to trim stays.
  for (size_t i = 0; i < n; ++i) {
    if (!keep[i] || !onB[i]) continue;
    for (size_t j = 0; j < n; ++j)
      if (keep[j] && !onB[j] && _cut->trimmed[j] == _cut->trimmed[i]) keep[i] = 0;
  }
  for (size_t i = 0; i < n; ++i) _cut->selected[i] = keep[i];
  KROBody* result = _factory->CreateBody();
  BuildTrimmedBody(result);
  if (GetJournalReporting() && _journal) {
    // What the trim leaves out goes: the cells of the bodies to trim and
    // the pieces the cut reported that the result does not hold (the
    // trimming bodies' own cells stay theirs).
    KROListPtrKROCell cells;
    cut->GetAllCells(cells, -1);
    KROListPtrKROGeometry gone, none;
    for (int i = 1; i <= cells.Size(); ++i) {
      KROCell* c = cells[i];
      if (result->HoldsCell(c)) continue;
      bool trimmed = false;
      for (int b = 1; b <= toTrim.Size() && !trimmed; ++b) trimmed = toTrim[b]->HoldsCell(c) != 0;
      // Not yet changed into something else (FindLasts answers itself).
      if ((trimmed || _journal->SearchReportsAbout(c)) && _journal->FindLasts(c).Locate(c) > 0) gone.Append(c);
    }
    if (gone.Size()) _journal->Report(KROPLXJournal::Deletion, gone, none);
  }
  RemoveBody(cut);
  kro_topoops::KROTopDeleteCutState(_cut);
  _cut = nullptr;
  result->Completed(GetFreezeResultBody(), "KROTopTrim");
  return result;
}

bool KROTopIsPieceOf(KROTopologicalOperator& op, KROCell* piece, KROCell* original) {
  if (!piece || !original) return false;
  return kro_topoops::PieceOf(op, piece, original, op.GetFactory()->GetResolution());
}

bool KROTopHoldsPieceOf(KROTopologicalOperator& op, KROCell* volume, const KROListPtrKROCell& originals) {
  if (!volume) return false;
  return kro_topoops::HoldsPieceOf(op, volume, originals, op.GetFactory()->GetResolution());
}

void KROTopSharedFaces(KROCell* volume1, KROCell* volume2, KROListPtrKROCell& faces) {
  if (!volume1 || !volume2) return;
  const std::vector<KROTopFaceUse> second = kro_topoops::FacesOfVolume(volume2);
  for (const KROTopFaceUse& u : kro_topoops::FacesOfVolume(volume1))
    if (faces.Locate(u.face) == 0 &&
        std::any_of(second.begin(), second.end(), [&](const KROTopFaceUse& g) { return g.face == u.face; }))
      faces.Append(u.face);
}

bool KROTopPointInFace(KROFace* face, double tolerance, KROSurParam& uv, KROMathPoint& point) {
  return face && kro_topoops::KROTopInteriorPoint(face, tolerance, uv, point) != 0;
}
