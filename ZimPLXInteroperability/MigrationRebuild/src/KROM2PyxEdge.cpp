// Edges and loops rebuilt as chains of v-edges.
#include "KROM2PyxEdge.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "KROBody.h"
#include "KROCrvLimits.h"
#include "KROCurve.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROInteropErrors.h"
#include "KROM2PyxCurveBuilder.h"
#include "KROM2PyxFace.h"
#include "KROM2PyxMerger.h"
#include "KROM2PyxSurfShell.h"
#include "KROM2PyxSurface.h"
#include "KROM2PyxTrace.h"
#include "KROM2PyxVEdge.h"
#include "KROM2PyxVertex.h"
#include "KROMMMObject.h"
#include "KROMathPoint.h"
#include "KROPCurve.h"
#include "KRORawColl.h"
#include "KROWire.h"
#include "KROWireOperator.h"

namespace {

unsigned long Address(const void* p) { return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p)); }

[[noreturn]] void RaiseInternal(unsigned id, const char* file, int line) {
  (new KROInteropInternalError(id))->Setup(file, line)->Throw(file, line);
}

}  // namespace

// Edges.

KROM2PyxEdge::KROM2PyxEdge(KROM2PyxEngine* engine, KROMMMEdge* edge, unsigned id)
    : KROM2PyxMigrObject(engine, edge, id) {}

KROM2PyxEdge::~KROM2PyxEdge() {
  // The edge owns its v-edges, twins included, and ends them through Delete rather than the delete
  // operator.
  for (KROM2PyxVEdge* v : _vEdges) v->Delete();
}

void KROM2PyxEdge::Migrate(KROBody* body) {
  KROM2PyxMigrObject::Migrate(body);
  GetTrace()->Print(" KROM2PyxEdge::Migrate : Not Implemented \n");
}

void KROM2PyxEdge::GetResultingCells(KROListPtrKROCell& cells) {
  // A second use reports nothing, because its first use already gives the cells and they would be
  // listed twice.
  if (_firstUse) return;
  for (KROM2PyxVEdge* v : _vEdges)
    if (v->GetEdge()) cells.Append(v->GetEdge());
}

// The two lists run in step: entry k of _pCurveSides is the side of entry k of _pCurves, and Make
// reads them by the same index.
void KROM2PyxEdge::AddPCurve(KROM2PyxPCurve* pcurve, int side) {
  _pCurves.push_back(pcurve);
  _pCurveSides.push_back(side);
}

// The first successful call builds the v-edges, and later ones, for another face say, only link
// them for that face. A failure is remembered, so every later call returns false without trying
// again.
bool KROM2PyxEdge::Make(KROM2PyxFace* face) {
  if (_failed) return false;
  if (_made) {
    LinkVEdges(face);
    return true;
  }
  if (_firstUse) {
    // The second use: twins of the first use's v-edges, in its order.
    if (!_firstUse->Make(face)) {
      _failed = 1;
      return false;
    }
    for (KROM2PyxVEdge* v : _firstUse->GetVEdges()) {
      // The twin takes the edge curve and builder orientation of its counterpart, so both uses run
      // along the same geometry.
      auto* twin = new KROM2PyxVEdge(GetEngine(), v->GetEdgeCurve(), v->GetBuilder()->GetOrientation(), this);
      twin->SetTwin(v);
      _vEdges.push_back(twin);
    }
    _made = true;
    LinkVEdges(face);
    return true;
  }
  KRO_TRY {
    // One chain of C2 pcurves per face using the edge, in the edge's sense
    // of the pcurve's orientation.
    std::vector<std::unique_ptr<KROListPtr<KROPCurve>>> chains;
    std::vector<KROListPtr<KROPCurve>*> heads;
    std::vector<int> orientations;
    for (size_t k = 0; k < _pCurves.size(); ++k) {
      std::unique_ptr<KROListPtr<KROPCurve>> pieces(new KROListPtr<KROPCurve>());
      int orientation = 1;
      _pCurves[k]->MakeC2(*pieces, orientation);
      // The pieces' joins are no vertices of the edge: one pcurve per
      // surface the edge crosses, so that the merge cuts the edge only
      // where a face's pcurve changes surface.
      KROM2PyxJoinPieces(GetFactory(), *pieces);
      // A pcurve running against the edge: its chain, kept in its own
      // running order (the merger finds junctions and pairs opposite
      // chains from their ends on that order), runs against the edge.
      if (_pCurveSides[k] == -1) orientation = -orientation;
      // heads holds bare pointers to lists owned by chains, which must therefore live until the
      // merge is done.
      heads.push_back(pieces.get());
      chains.push_back(std::move(pieces));
      orientations.push_back(orientation);
    }
    KROListPtr<KROEdgeCurve> curves;
    KRORawCollint orients;
    CreateMergedCurvesNYI(GetFactory(), GetEngine()->GetTolerance(), heads.data(),
                          orientations.data(), static_cast<int>(heads.size()), curves, orients);
    GetTrace()->Print("CreateMergedCurvesNYI: mcrv generees :%d\n", curves.Size());
    if (curves.Size() == 0) {
      _failed = 1;
      return false;
    }
    const int orientation = orients.Size() > 0 ? orients[1] : 1;
    const bool forward = orientations.empty() || orientations[0] >= 1;
    for (int i = 1; i <= curves.Size(); ++i) {
      // LinkVEdges, First and Last need _vEdges in the edge's own sense. When the first chain runs
      // against the edge, the merged curves are taken from the back: three of them come as 3, 2,
      // 1.
      KROEdgeCurve* curve = curves[forward ? i : curves.Size() + 1 - i];
      _vEdges.push_back(new KROM2PyxVEdge(GetEngine(), curve, orientation, this));
    }
    _made = true;
    LinkVEdges(face);
  }
  // An input error passes on with its type intact. It has to be caught ahead of the general
  // KROError below, which turns what it catches into an internal error.
  KRO_CATCH(KROInteropInputError, error) {
    _failed = 1;
    KROM2PyxTrace* trace = GetErrorTrace();
    if (trace->IsActive()) trace->Print("KROM2PyxEdge::Make: KROError catchee de type connu \n");
    KRO_RETHROW;
  }
  KRO_AND_CATCH(KROError, error) {
    _failed = 1;
    KROM2PyxTrace* trace = GetErrorTrace();
    if (trace->IsActive()) trace->Print("KROM2PyxEdge::Make: KROError catchee\n");
    RaiseInternal(KROInteropMiscError, __FILE__, __LINE__);
  }
  KRO_ENDTRY
  return true;
}

// Neighbours are set per face, since one v-edge may serve several faces. The chain's outer ends
// stay open here, and KROM2PyxLoop::LinkEdges joins them to the adjoining edges.
void KROM2PyxEdge::LinkVEdges(KROM2PyxFace* face) {
  for (size_t k = 0; k < _vEdges.size(); ++k) {
    if (k > 0) _vEdges[k]->SetPrev(_vEdges[k - 1], face);
    if (k + 1 < _vEdges.size()) _vEdges[k]->SetNext(_vEdges[k + 1], face);
  }
  if (_vEdges.empty()) return;
  // Input vertices bound the whole edge, so only the outer ends of the chain get them, not the
  // cuts between v-edges.
  if (_startVertex) _vEdges.front()->SetInputStartVertex(_startVertex);
  if (_endVertex) _vEdges.back()->SetInputEndVertex(_endVertex);
}

// The v-edge the loop meets first. A side of 0 or less means the loop runs the edge backwards, so
// the chain is entered at its back. An edge that is not in the loop has side 2 and is read
// forward.
KROM2PyxVEdge* KROM2PyxEdge::First(const KROM2PyxLoop* loop) const {
  if (_vEdges.empty()) return nullptr;
  return loop->GetEdgeSide(this) <= 0 ? _vEdges.back() : _vEdges.front();
}

KROM2PyxVEdge* KROM2PyxEdge::Last(const KROM2PyxLoop* loop) const {
  if (_vEdges.empty()) return nullptr;
  return loop->GetEdgeSide(this) <= 0 ? _vEdges.front() : _vEdges.back();
}

// Appends every v-edge in the loop's order, on the surface or not, with a flag for each in the
// same position. The loop does the filtering, as it needs the ones in between to see where a run
// breaks.
void KROM2PyxEdge::GetEdgesOnSurf(const KROM2PyxLoop* loop, const KROSurface* surface,
                                  std::vector<KROM2PyxVEdge*>& out, std::vector<int>& flags) const {
  if (_vEdges.empty()) return;
  const bool reversed = loop->GetEdgeSide(this) <= 0;
  const size_t n = _vEdges.size();
  for (size_t k = 0; k < n; ++k) {
    KROM2PyxVEdge* v = _vEdges[reversed ? n - 1 - k : k];
    out.push_back(v);
    flags.push_back(v->IsOnSurface(surface, loop->GetFace()));
  }
}

// Ignores a v-edge that is not in this edge. Otherwise the pointer is dead on return, and so are
// end points got from it.
void KROM2PyxEdge::Suppress(KROM2PyxVEdge* vEdge) {
  auto it = std::find(_vEdges.begin(), _vEdges.end(), vEdge);
  if (it == _vEdges.end()) return;
  vEdge->Suppress();
  KROM2PyxTrace* trace = GetTrace();
  if (trace->IsActive()) {
    trace->Print("KROM2PyxEdge::Suppress VEdge :%lx removed from EdgeZim %lx\n", Address(vEdge), Address(this));
    // The dump has to come before Delete, while the v-edge still exists.
    vEdge->Dump();
  }
  _vEdges.erase(it);
  vEdge->Delete();
  // An edge with no v-edges left counts as failed, so Make returns false for it from now on.
  if (_vEdges.empty()) _failed = 1;
}

// Drops only the links for this face. The v-edges stay, so a later Make can link them again.
void KROM2PyxEdge::Unlink(KROM2PyxFace* face) {
  if (!_made) return;
  if (_vEdges.empty()) {
    _failed = 1;
    return;
  }
  for (KROM2PyxVEdge* v : _vEdges) v->Unlink(face);
}

// Gives the points where the loop enters and leaves the edge. Run backwards, the edge is entered
// at the end point of its last v-edge and left at the start point of its first. Without v-edges,
// all four outputs are null.
short KROM2PyxEdge::GetOrientedEnds(const KROM2PyxLoop* loop, KROM2PyxVEdge*& first,
                                    const KROMathPoint*& firstPoint, KROM2PyxVEdge*& last,
                                    const KROMathPoint*& lastPoint) const {
  const short side = loop->GetEdgeSide(this);
  first = First(loop);
  last = Last(loop);
  firstPoint = lastPoint = nullptr;
  if (first) firstPoint = side <= 0 ? first->GetEndPoint() : first->GetStartPoint();
  if (last) lastPoint = side <= 0 ? last->GetStartPoint() : last->GetEndPoint();
  return side;
}

// Drops the v-edge at one end of the chain when it is tiny and the neighbour really meets the
// chain at its inner end. A sense of 0 or less means the neighbour comes before this edge in the
// loop, a positive one after. At least two v-edges are required, so the edge is never emptied
// here.
void KROM2PyxEdge::ValidateVs(KROM2PyxLoop* loop, const KROM2PyxEdge* neighbour, int sense) {
  if (_vEdges.size() < 2 || !neighbour) return;
  const short side = loop->GetEdgeSide(this);
  KROM2PyxVEdge* touching = sense <= 0 ? neighbour->Last(loop) : neighbour->First(loop);
  // Finds which end of the chain faces the neighbour. An edge run backwards starts at its back, so
  // that is where the previous neighbour touches. Run forward, the back faces the next one.
  const bool atBack = sense <= 0 ? side <= 0 : side > 0;
  KROM2PyxVEdge* candidate = atBack ? _vEdges.back() : _vEdges.front();
  KROM2PyxVEdge* inner = atBack ? _vEdges[_vEdges.size() - 2] : _vEdges[1];
  // The two are the same when an edge alone in its loop is its own neighbour and has two v-edges.
  // There is then no outside v-edge to compare with.
  if (!touching || inner == touching) return;
  // The candidate's end toward its inner neighbour, and the other one.
  const KROMathPoint* innerEnd = candidate->GetIntersectionPoint(*inner);
  // This compares pointers, not coordinates: it relies on innerEnd being one of the candidate's
  // own point objects.
  const KROMathPoint* outerEnd =
      innerEnd == candidate->GetStartPoint() ? candidate->GetEndPoint() : candidate->GetStartPoint();
  const KROMathPoint* meeting = candidate->GetIntersectionPoint(*touching);
  if (!innerEnd || !outerEnd || !meeting) return;
  const double tolerance = GetEngine()->GetTolerance();
  const double toInner = (*meeting - *innerEnd).SquareNorm(), toOuter = (*meeting - *outerEnd).SquareNorm();
  // All three tests must hold. With a tolerance of 0.01, the meeting point lies within 0.01 of the
  // inner end, is nearer to it than to the outer end, and the candidate is shorter than 1. The
  // distances are squared, hence the squared tolerance.
  if (toInner < tolerance * tolerance && toInner < toOuter && candidate->GetLength() < 100 * tolerance)
    Suppress(candidate);
}

// Returns true if the edge stays, and false once it has been taken out of the loop, which moves
// the later edges down one place. The test is skipped when both neighbours are the same, as in a
// loop of two edges.
bool KROM2PyxEdge::ValidateVs(KROM2PyxLoop* loop, const KROM2PyxEdge* previous, const KROM2PyxEdge* next) {
  if (previous == next || _vEdges.size() != 1) return true;
  KROM2PyxVEdge* v = _vEdges.front();
  // V's ends in the loop's sense.
  const bool reversed = loop->GetEdgeSide(this) <= 0;
  const KROMathPoint* start = reversed ? v->GetEndPoint() : v->GetStartPoint();
  const KROMathPoint* end = reversed ? v->GetStartPoint() : v->GetEndPoint();
  const double tolerance = GetEngine()->GetTolerance();
  // True if the other v-edge meets v within tolerance of near, and closer to it than to far. A
  // missing neighbour or point gives false.
  auto meetsNear = [&](const KROM2PyxVEdge* other, const KROMathPoint* near, const KROMathPoint* far) {
    const KROMathPoint* meeting = other ? v->GetIntersectionPoint(*other) : nullptr;
    if (!meeting || !near || !far) return false;
    const double d = (*meeting - *near).Norm();
    return d < tolerance && d < (*meeting - *far).Norm();
  };
  // The ends are passed crosswise: the previous edge should meet v at its start and the next at
  // its end. Either one meeting it at the opposite end is enough to drop the edge.
  if (!meetsNear(previous ? previous->Last(loop) : nullptr, end, start) &&
      !meetsNear(next ? next->First(loop) : nullptr, start, end))
    return true;
  // From here start and end point into a deleted v-edge. The loop's Suppress may also raise, if
  // fewer than two edges are left.
  Suppress(v);
  loop->Suppress(this);
  return false;
}

void KROM2PyxEdge::Dump(const KROSurface* surface) const {
  KROM2PyxTrace* trace = GetTrace();
  if (!trace->IsActive()) return;
  trace->Print(" EdgeZim :%lx on surf %lx vEdges :\n", Address(this), Address(surface));
  // Without a surface the addresses are only separated by dashes. With one, each is marked as on
  // it or out of it.
  for (KROM2PyxVEdge* v : _vEdges)
    trace->Print("%lx%s", Address(v), !surface ? " - " : v->IsOnSurface(surface) ? "-on-" : "-out-");
}

// Loops.

KROM2PyxLoop::KROM2PyxLoop(KROM2PyxEngine* engine, KROM2PyxFace* face, KROMMMLoop* loop, unsigned id)
    : KROM2PyxMigrObject(engine, loop, id), _face(face) {}

KROM2PyxLoop::~KROM2PyxLoop() = default;

void KROM2PyxLoop::AddEdge(KROM2PyxEdge* edge, short side) {
  // An edge already used by this loop or another of the face gets a second object. The lists are
  // searched by pointer, so a repeated pointer would always find the first position and side.
  if (edge && (Contains(edge) || (_face && _face->GetLoopOwning(edge)))) {
    auto* second = new KROM2PyxEdge(GetEngine(), static_cast<KROMMMEdge*>(edge->GetInterface()), 0);
    // _secondUses owns the new edge, while _edges holds only bare pointers.
    _secondUses.emplace_back(second);
    second->SetSecondUseOf(edge);
    edge = second;
  }
  _edges.push_back(edge);
  _sides.push_back(side);
}

// Positions count from 1, so that 0 can mean absent and the result can serve as a condition.
int KROM2PyxLoop::Contains(const KROM2PyxEdge* edge) const {
  for (size_t k = 0; k < _edges.size(); ++k)
    if (_edges[k] == edge) return static_cast<int>(k) + 1;
  return 0;
}

// Gives 2 for a position outside the loop. As that is above 0, the tests for a side of 0 or less
// take it as forward.
short KROM2PyxLoop::GetEdgeSide(int position) const {
  return position >= 1 && position <= static_cast<int>(_sides.size()) ? _sides[static_cast<size_t>(position - 1)]
                                                                       : 2;
}

short KROM2PyxLoop::GetEdgeSide(const KROM2PyxEdge* edge) const {
  const int position = Contains(edge);
  return position ? GetEdgeSide(position) : 2;
}

// Returns the position the edge had, or 0 if it was not there. The edge object itself is not
// destroyed.
int KROM2PyxLoop::Suppress(const KROM2PyxEdge* edge) {
  const int position = Contains(edge);
  if (!position) return 0;
  // Both lists must lose the same entry, or the sides of all later edges would shift.
  _edges.erase(_edges.begin() + (position - 1));
  _sides.erase(_sides.begin() + (position - 1));
  GetTrace()->Print("KROM2PyxLoop::Suppress Edge :%lx have been removed from Loop %lx\n", Address(edge),
                    Address(this));
  // The edge is already out of the lists when this raises, so the loop is not put back as it was.
  if (_edges.size() < 2) {
    GetErrorTrace()->Print("KROM2PyxLoop::Suppress: Only one edge left in loop %lx\n", Address(this));
    GetEngine()->SetUnsuccessfullObject(_face);
    RaiseInternal(KROInteropMiscError, __FILE__, __LINE__);
  }
  return position;
}

// Makes every edge, then joins neighbours. One edge may fail, provided the gap it leaves is small
// enough to close without it; a second failure raises an error.
void KROM2PyxLoop::Make() {
  const int n = static_cast<int>(_edges.size());
  KROM2PyxEdge* failed = nullptr;
  int failedAt = 0;
  for (int k = 1; k <= n; ++k) {
    KROM2PyxEdge* edge = _edges[static_cast<size_t>(k - 1)];
    if (edge->Make(_face)) continue;
    if (failed) {
      GetErrorTrace()->Print("KROM2PyxLoop::Make: Couldn't transfer edge %lx and edge %lx\n", Address(failed),
                             Address(edge));
      GetEngine()->SetUnsuccessfullObject(_face);
      RaiseInternal(KROInteropCurveError, __FILE__, __LINE__);
    }
    failed = edge;
    failedAt = k;
  }
  if (failed) {
    if (n < 2) {
      GetErrorTrace()->Print("KROM2PyxLoop::Make: Couldn't transfer edge %lx (alone in its loop).\n",
                             Address(failed));
      GetEngine()->SetUnsuccessfullObject(_face);
      RaiseInternal(KROInteropCurveError, __FILE__, __LINE__);
    }
    // failedAt counts from 1 and the index from 0, so failedAt itself is the index of the next
    // edge. With n = 4 and failedAt = 4, after is index 0 and before is (4 + 4 - 2) % 4 = 2. With
    // failedAt = 1 they are 1 and 3.
    KROM2PyxEdge* after = _edges[static_cast<size_t>(failedAt % n)];
    KROM2PyxEdge* before = _edges[static_cast<size_t>((n + failedAt - 2) % n)];
    // The loose ends the missing edge leaves.
    KROM2PyxVEdge* last = before->Last(this);
    KROM2PyxVEdge* first = after->First(this);
    const KROMathPoint* p = GetEdgeSide(before) <= 0 ? last->GetStartPoint() : last->GetEndPoint();
    const KROMathPoint* q = GetEdgeSide(after) <= 0 ? first->GetEndPoint() : first->GetStartPoint();
    const double gap2 = (*p - *q).SquareNorm();
    const double confusion = GetEngine()->GetConfusion();
    if (gap2 > confusion * confusion * confusion * confusion) {
      GetErrorTrace()->Print("KROM2PyxLoop::Make: Couldn't transfer edge %lx of length %f\n", Address(failed),
                             std::sqrt(gap2));
      GetEngine()->SetUnsuccessfullObject(_face);
      RaiseInternal(KROInteropCurveError, __FILE__, __LINE__);
    }
    // Suppress raises if only one edge remains, so a failed edge can be dropped only from a loop
    // of three or more.
    Suppress(failed);
  }
  // The size is read again, as n still counts a dropped edge.
  const size_t m = _edges.size();
  if (m == 0) return;
  // Joining the first edge to the last closes the loop. With a single edge, the edge is linked to
  // itself.
  LinkEdges(_edges.front(), _edges.back());
  for (size_t k = 1; k < m; ++k) LinkEdges(_edges[k], _edges[k - 1]);
  if (SearchForThinFace()) GetTrace()->Print("KROM2PyxLoop::Make: thin face\n");
}

// Looks for a face squeezed to a sliver: two edges that coincide, or three of which one is tiny
// and the other two coincide. Each edge must have exactly one v-edge. The finding is only traced,
// and Make goes on.
bool KROM2PyxLoop::SearchForThinFace() const {
  const size_t n = _edges.size();
  if (n != 2 && n != 3) return false;
  std::vector<KROM2PyxVEdge*> v;
  for (KROM2PyxEdge* edge : _edges) {
    if (edge->GetVEdges().size() != 1) return false;
    v.push_back(edge->GetVEdges().front());
  }
  const double tolerance = GetEngine()->GetTolerance();
  size_t a = 0, b = 1;
  if (n == 3) {
    size_t shortest = 0;
    // Starts as an upper bound. If no v-edge is shorter, it stays above 100 tolerances and the
    // test below returns false.
    double length = 1.0e9 * tolerance;
    for (size_t k = 0; k < 3; ++k)
      if (v[k]->GetLength() < length) {
        length = v[k]->GetLength();
        shortest = k;
      }
    if (length > 100 * tolerance) return false;
    // Picks the two edges other than the shortest: if that is 1, a is 2 and b is 0.
    a = (shortest + 1) % 3;
    b = (shortest + 2) % 3;
  }
  if (!KROM2PyxSurfShell::AreConfused(v[a]->GetEdgeCurve(), v[b]->GetEdgeCurve(), 100 * tolerance)) return false;
  GetErrorTrace()->Print("KROM2PyxLoop::SearchForThinFace: Thin face found :%lx\n", Address(_face));
  return true;
}

void KROM2PyxLoop::LinkEdges(KROM2PyxEdge* current, KROM2PyxEdge* previous) {
  // Tiny v-edges at the junction first.
  if (current->GetVEdges().size() != 1 || previous->GetVEdges().size() != 1) {
    previous->ValidateVs(this, current, 1);
    current->ValidateVs(this, previous, -1);
  }
  // Taken only after ValidateVs, which may have deleted the v-edge that was at the junction.
  KROM2PyxVEdge* f = current->First(this);
  KROM2PyxVEdge* l = previous->Last(this);
  if (!f || !l) return;
  // Links follow a v-edge's own sense, not the loop's. In an edge run backwards, the v-edge before
  // it in the loop is therefore its next one.
  if (GetEdgeSide(current) <= 0)
    f->SetNext(l, _face);
  else
    f->SetPrev(l, _face);
  if (GetEdgeSide(previous) <= 0)
    l->SetPrev(f, _face);
  else
    l->SetNext(f, _face);
  KROM2PyxTrace* trace = GetTrace();
  if (!trace->IsActive()) return;
  // The links just set tell which end of each v-edge lies at the junction. This part only serves
  // the trace: a gap is reported and never stops the rebuild.
  const KROMathPoint* atF = l == f->Next(_face) ? f->GetEndPoint() : f->GetStartPoint();
  const KROMathPoint* atL = f == l->Prev(_face) ? l->GetStartPoint() : l->GetEndPoint();
  if (!atF || !atL) return;
  const double gap = (*atF - *atL).Norm();
  const double tolerance = GetEngine()->GetTolerance();
  // A gap above 100 tolerances prints both messages: with a tolerance of 0.01, a gap of 0.5 prints
  // the first, and a gap of 2 both.
  if (gap > tolerance) trace->Print("KROM2PyxLoop::LinkEdges: Tolerance-Gap : %f - %f\n", tolerance, gap);
  if (gap > 100 * tolerance)
    trace->Print("KROM2PyxLoop::LinkEdges: Too Large Gap between #%lx and #%lx\n", Address(l), Address(f));
}

// Appends the loop's v-edges lying on the surface, in loop order, turned so that a run crossing
// the loop's starting point comes out unbroken.
void KROM2PyxLoop::GetEdgesOnSurf(const KROSurface* surface, std::vector<KROM2PyxVEdge*>& out) const {
  std::vector<KROM2PyxVEdge*> all;
  std::vector<int> flags;
  for (KROM2PyxEdge* edge : _edges) edge->GetEdgesOnSurf(this, surface, all, flags);
  if (all.empty()) {
    GetErrorTrace()->Print("KROM2PyxLoop::GetEdgesOnSurf: empty loop at %lx\n", Address(this));
    GetEngine()->SetUnsuccessfullObject(_edges.empty() ? nullptr : _edges.front());
    RaiseInternal(KROInteropMiscError, __FILE__, __LINE__);
  }
  const size_t n = all.size();
  size_t start = 0;
  // If the first and last are both on the surface, their run wraps round, so reading starts at the
  // first one off it. Flags 1, 1, 0, 1 give start 2 and the output 3, 0, 1. If all are on the
  // surface, start stays 0.
  if (flags.front() && flags.back())
    for (size_t k = 1; k + 1 < n; ++k)
      if (!flags[k]) {
        start = k;
        break;
      }
  for (size_t i = 0; i < n; ++i) {
    const size_t k = (start + i) % n;
    if (flags[k]) out.push_back(all[k]);
  }
}

void KROM2PyxLoop::Unlink() {
  for (KROM2PyxEdge* edge : _edges) edge->Unlink(_face);
}

void KROM2PyxLoop::Dump(const KROSurface* surface) const {
  KROM2PyxTrace* trace = GetTrace();
  // Given a surface, the loop prints nothing: only the full dump is done here.
  if (surface || !trace->IsActive()) return;
  trace->Print(" Loop :%lx  orientation %d\n", Address(this), _oriLoop);
  for (KROM2PyxEdge* edge : _edges) edge->Dump(nullptr);
}

// Isolated curves.

KROM2PyxCurve::KROM2PyxCurve(KROM2PyxEngine* engine, KROMMMCurve* curve, unsigned id)
    : KROM2PyxMigrObject(engine, curve, id) {}

KROM2PyxCurve::~KROM2PyxCurve() = default;

// Reduces the orientation to 1 or -1. Without an input curve the list is left as it was and the
// result is 1.
int KROM2PyxCurve::MakeC2(KROListPtr<KROCurve>& curves) {
  int16_t orientation = 1;
  auto* curve = static_cast<KROMMMCurve*>(GetInterface());
  if (curve) curve->MakeC2(curves, orientation);
  return orientation == 1 ? 1 : -1;
}

void KROM2PyxCurve::Migrate(KROBody* body) {
  KROM2PyxMigrObject::Migrate(body);
  KRO_TRY {
    KROListPtr<KROCurve> curves;
    const int orientation = MakeC2(curves);
    const int n = curves.Size();
    std::vector<KROCurve*> list;
    std::vector<KROCrvLimits> limits(static_cast<size_t>(n));
    std::vector<int16_t> orientations(static_cast<size_t>(n), static_cast<int16_t>(orientation));
    for (int k = 1; k <= n; ++k) {
      // The list counts from 1 and the vectors from 0, hence the shift. Curve, limits and
      // orientation must share an index, as the wire operator gets them as parallel arrays.
      list.push_back(curves[k]);
      curves[k]->GetLimits(limits[static_cast<size_t>(k - 1)]);
    }
    KROWireOperator wire(GetFactory(), n, list.data(), limits.data(), orientations.data(), body, KROBodyFreezeOn,
                         nullptr);
    wire.Run();
    _wire = wire.GetWire();
  }
  // The error is recorded with the engine and goes no further, so one bad curve doesn't stop the
  // migration.
  KRO_CATCH(KROError, error) { GetEngine()->AddUnsuccessfullObject(this, error); }
  KRO_ENDTRY
}

void KROM2PyxCurve::GetResultingCells(KROListPtrKROCell& cells) {
  // Without a wire, as after a failed Migrate, nothing is appended.
  if (_wire) _wire->GetAllCells(cells);
}
