// Borders: the stretches of a grid surface's parameter box closing its
// open contours, as chains of couples along the sides.
#include "KROM2PyxBorder.h"

#include <algorithm>
#include <cstdint>

#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROGeoFactory.h"
#include "KROInteropErrors.h"
#include "KROM2PyxCurveBuilder.h"
#include "KROM2PyxEdge.h"
#include "KROM2PyxEngine.h"
#include "KROM2PyxFace.h"
#include "KROM2PyxSaveModel.h"
#include "KROM2PyxSurfaceSkip.h"
#include "KROM2PyxTrace.h"
#include "KROM2PyxVEdge.h"
#include "KROM2PyxVFace.h"
#include "KROMathVector2D.h"
#include "KROPLine.h"
#include "KROSurface.h"

namespace {

// A parameter this close (squared) to an end of a piece is on it.
constexpr double kOnEnd = 0.001 * 0.001 * 0.001;
// Capacity of a contour's border before its walk is refused.
constexpr int kContourCouples = 10;
// The journal's item type of an old-to-new pair.
constexpr int kReportItem = 21;

// Serves traces only; where unsigned long is narrower than a pointer the upper bits are lost.
unsigned long Address(const void* p) { return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p)); }

[[noreturn]] void RaiseMisc(const char* file, int line) {
  (new KROInteropInternalError(KROInteropMiscError))->Setup(file, line)->Throw(file, line);
}

KROMathVector2D Minus(const KROSurParam& a, const KROSurParam& b) {
  return KROMathVector2D(a.GetU() - b.GetU(), a.GetV() - b.GetV());
}

// The corner ending a side counterclockwise.
KROSurParam EndCorner(const KROSurface* surface, KROM2PyxSide side) {
  KROSurParam start, end;
  KROM2PyxSurfaceUtility->GetSurfBorderParams(surface, side, start, end);
  return end;
}

}  // namespace

// Couples.

KROM2PyxCouple::KROM2PyxCouple(KROSurface* surface, KROM2PyxSide side, KROM2PyxVEdge* startVEdge,
                               const KROSurParam& start, KROM2PyxVEdge* endVEdge, const KROSurParam& end)
    : _surface(surface), _start(start), _end(end), _startVEdge(startVEdge), _endVEdge(endVEdge), _side(side) {
  // A side shrunk to a point marks the couple itself and both its end flags. A couple without side
  // is not tested here; Relimit sets the flags of its jumps by hand.
  if (side != KROM2PyxSideNone && surface && KROM2PyxSurfaceUtility->ComputeDegeneration(surface, side))
    _degenerated = _prevDegenerated = _nextDegenerated = 1;
}

// Tells whether a parameter lies on this stretch in three steps: it must be in line with it, not
// on the far half of the box, and between the two ends.
bool KROM2PyxCouple::IsParamInCouple(const KROSurParam& p) const {
  const KROMathVector2D d = Minus(_start, _end);
  KROMathVector2D w = Minus(p, _start);
  // Near the start the vector is too short to give a reliable direction, so it is taken from the
  // end instead. The limit of 0.1 is on squared lengths, about 0.32 of the couple's length.
  if (w.SquareNorm() < 0.1 * d.SquareNorm()) w = Minus(p, _end);
  if (!w.IsParallel(d)) return false;
  double low[2] = {0, 0}, high[2] = {0, 0};
  KROM2PyxSurfaceUtility->GetGlobalExtremities(_surface, low, high);
  const double spanU = high[0] - low[0], spanV = high[1] - low[1];
  // Measures how far the parameter lies from the side towards the interior. More than half the box
  // away it counts as belonging to the opposite side, whatever the parallel test said.
  double across = 0.0, span = 0.0;
  switch (_side) {
    case KROM2PyxSideVMin:
      across = p.GetV() - _start.GetV();
      span = spanV;
      break;
    case KROM2PyxSideUMax:
      across = _end.GetU() - p.GetU();
      span = spanU;
      break;
    case KROM2PyxSideVMax:
      across = _end.GetV() - p.GetV();
      span = spanV;
      break;
    case KROM2PyxSideUMin:
      across = p.GetU() - _start.GetU();
      span = spanU;
      break;
    default:
      break;
  }
  if (_side != KROM2PyxSideNone && across > span / 2) return false;
  const KROMathVector2D toStart = Minus(p, _start), toEnd = Minus(p, _end);
  // The limit is a squared distance of 1e-9, so a parameter within about 3.2e-5 of an end counts
  // as on it, even slightly outside.
  if (toStart.SquareNorm() < kOnEnd || toEnd.SquareNorm() < kOnEnd) return true;
  // Between the ends the two vectors point opposite ways. On a couple from (0,0) to (10,0), (4,0)
  // gives 4 * -6 = -24 and is in, while (12,0) gives 12 * 2 = 24 and is out.
  return toStart * toEnd <= 0.0;
}

KROPLine* KROM2PyxCouple::MakePLine(KROSurface* surface) const {
  return surface->GetFactory()->CreatePLine(_start, _end, surface);
}

// Borders.

KROM2PyxBorder::KROM2PyxBorder(KROSurface* surface) : _max(4), _surface(surface) {
  // The whole box: four couples running corner to corner in the order of the side values, with no
  // v-edge at either end.
  for (int s = 0; s < 4; ++s) {
    const KROM2PyxSide side = static_cast<KROM2PyxSide>(s);
    KROSurParam start, end;
    KROM2PyxSurfaceUtility->GetSurfBorderParams(surface, side, start, end);
    _couples.push_back(new KROM2PyxCouple(surface, side, nullptr, start, nullptr, end));
  }
  Finish();
}

KROM2PyxBorder::KROM2PyxBorder(KROSurface* surface, KROM2PyxVEdge* startVEdge, const KROSurParam& start,
                               KROM2PyxVEdge* endVEdge, const KROSurParam& end)
    : _max(kContourCouples), _surface(surface) {
  // The destructor does not run when a constructor throws, so the couples made so far are deleted
  // here before the error goes on.
  KRO_TRY { Init(startVEdge, start, endVEdge, end); }
  KRO_CATCH_ALL {
    for (KROM2PyxCouple* c : _couples) delete c;
    _couples.clear();
    KRO_RETHROW;
  }
  KRO_ENDTRY
  Finish();
}

KROM2PyxBorder::~KROM2PyxBorder() {
  for (KROM2PyxCouple* c : _couples) {
    // The facing couple of another border can hold the same v-edge, so this one only drops its own
    // hold, while the couple belongs to this border alone.
    if (c->_borderVEdge) c->_borderVEdge->Delete();
    delete c;
  }
}

KROM2PyxCouple* KROM2PyxBorder::GetCouple(int index) const {
  return index >= 0 && index < GetNbCouples() ? _couples[static_cast<size_t>(index)] : nullptr;
}

// The couples form a ring. Adding the count before subtracting keeps the remainder from going
// negative: with 4 couples, the one before 0 is (0 + 4 - 1) % 4 = 3. Both helpers need at least
// one couple.
int KROM2PyxBorder::Prev(int i) const { return (i + GetNbCouples() - 1) % GetNbCouples(); }
int KROM2PyxBorder::Next(int i) const { return (i + 1) % GetNbCouples(); }

void KROM2PyxBorder::Insert(int position, KROM2PyxCouple* couple) {
  // The capacity is only a limit, as the vector grows by itself. Inserting doubles it, whereas the
  // walk in Init raises an error on reaching it.
  if (GetNbCouples() == _max) _max *= 2;
  _couples.insert(_couples.begin() + position, couple);
}

void KROM2PyxBorder::Erase(int position) {
  // The couple is destroyed, so pointers to it become invalid and the indices after it move down
  // by one.
  delete _couples[static_cast<size_t>(position)];
  _couples.erase(_couples.begin() + position);
}

// Walks counterclockwise from the start, one couple per side, until a piece contains the end. In a
// box of 10 by 5, going from (4,0) to (10,3) gives (4,0)-(10,0) and (10,0)-(10,3). With the end
// behind the start on the same side, as from (6,0) to (4,0), the walk goes right round and gives
// five couples.
void KROM2PyxBorder::Init(KROM2PyxVEdge* startVEdge, const KROSurParam& start, KROM2PyxVEdge* endVEdge,
                          KROSurParam end) {
  // The end is brought onto its nearest side first, because the walk stops only when a piece
  // contains it.
  KROSurParam projected = end;
  KROM2PyxSurfaceUtility->ComputeNearestSide(_surface, end, projected);
  end = projected;
  KROSurParam c = start;
  bool first = true;
  for (;;) {
    // At a corner the walk moves on only if the side answered is the one starting there, since the
    // next piece runs from this parameter to the end of that side.
    const KROM2PyxSide side = KROM2PyxSurfaceUtility->GetNearestSide(_surface, c);
    KROSurParam to = EndCorner(_surface, side);
    KROM2PyxVEdge* toVEdge = nullptr;
    const KROM2PyxCouple piece(_surface, side, nullptr, c, nullptr, to);
    const bool last = piece.IsParamInCouple(end);
    if (last) {
      to = end;
      toVEdge = endVEdge;
    }
    // Bounds the walk: if no piece ever contains the end, the loop stops here with an error
    // instead of circling the box forever.
    if (GetNbCouples() == _max) {
      KROM2PyxObject::GetErrorTrace()->Print(2, "KROM2PyxBorder:Init: overrides size of _couples\n");
      KROM2PyxObject::GetErrorTrace()->Print(3, "_nb=%d and _max=%d\n", GetNbCouples(), _max);
      RaiseMisc(__FILE__, __LINE__);
    }
    // Only the first couple receives the start v-edge and only the last the end one; the corners
    // in between stay without. A single couple receives both.
    _couples.push_back(new KROM2PyxCouple(_surface, side, first ? startVEdge : nullptr, c, toVEdge, to));
    first = false;
    if (last) return;
    c = to;
  }
}

// Tells the two ring neighbours of each degenerated couple about it. Flags are only raised here,
// never lowered, so the call can be repeated after couples are inserted or erased.
void KROM2PyxBorder::Finish() {
  const int n = GetNbCouples();
  for (int i = 0; i < n; ++i) {
    if (!_couples[static_cast<size_t>(i)]->_degenerated) continue;
    _couples[static_cast<size_t>(Prev(i))]->_nextDegenerated = 1;
    _couples[static_cast<size_t>(Next(i))]->_prevDegenerated = 1;
  }
}

KROM2PyxVEdge* KROM2PyxBorder::MakeVEdge(KROM2PyxEngine* engine, int k, KROM2PyxBorder& neighbour, int j,
                                         KROM2PyxFace* neighbourFace) {
  KROM2PyxCouple* c = GetCouple(k);
  KROM2PyxCouple* d = neighbour.GetCouple(j);
  if (!c || !d) RaiseMisc(__FILE__, __LINE__);
  return Pair(engine, c, d, neighbour._surface, neighbourFace);
}

int KROM2PyxBorder::IndexOf(const KROM2PyxCouple* couple) const {
  for (int i = 0; i < GetNbCouples(); ++i)
    if (_couples[static_cast<size_t>(i)] == couple) return i;
  return -1;
}

// Gives two facing couples one shared border v-edge on a curve merged from both p-lines. A couple
// that already has its v-edge answers it at once, so repeated calls build nothing new.
KROM2PyxVEdge* KROM2PyxBorder::Pair(KROM2PyxEngine* engine, KROM2PyxCouple* c, KROM2PyxCouple* d,
                                    KROSurface* theirSurface, KROM2PyxFace* neighbourFace) {
  if (c->_borderVEdge) return c->_borderVEdge;
  // The facing couple paired already: the same v-edge, one more holder.
  if (d->_borderVEdge) {
    d->_borderVEdge->AddRef();
    c->_borderVEdge = d->_borderVEdge;
    return c->_borderVEdge;
  }
  // The p-lines live in their surfaces' factories, the edge curve with
  // the first.
  KROPLine* theirs = d->MakePLine(theirSurface);
  KROPLine* ours = c->MakePLine(_surface);
  KROGeoFactory* factory = _surface->GetFactory();
  // Facing couples run opposite ways along the common grid line, so our p-line enters the merge
  // with orientation 1 and theirs with -1.
  KROEdgeCurve* merged = nullptr;
  KRO_TRY {
    KROCurve* const curves[2] = {ours, theirs};
    const int16_t orientations[2] = {1, -1};
    merged = factory->CreateMergedCurve(2, curves, orientations, 0.0);
  }
  KRO_CATCH(KROError, error) {
    (void)error;
    merged = nullptr;
  }
  KRO_ENDTRY
  if (!merged) {
    KROM2PyxObject::GetErrorTrace()->Print("KROM2PyxBorder::MakeVEdge : Create MergedCurve failed.\n");
    // A failed merge does not stop the migration: a basic edge curve takes its place, the
    // neighbour's father face is marked unsuccessful and the two p-lines are saved for diagnosis.
    merged = KROM2PyxCurveBuilder::MakeBasicEdgeCurve(ours, 1, theirs, -1);
    if (engine) engine->SetUnsuccessfullObject(neighbourFace);
    kro_m2pyx::SaveErrorModel("KROM2PyxBorder::MakeVEdge_MergedCurveFailed", {ours, theirs});
  }
  if (engine) {
    engine->Report(kReportItem, theirs, merged, nullptr);
    engine->Report(kReportItem, ours, merged, nullptr);
  }
  KROM2PyxVEdge* v = new KROM2PyxVEdge(engine, merged, 1, nullptr);
  // The v-edge is stored in two couples, so one more reference is taken for the second holder.
  v->AddRef();
  c->_borderVEdge = d->_borderVEdge = v;
  return v;
}

KROM2PyxVEdge* KROM2PyxBorder::MakeVEdge(KROM2PyxVContour* contour, int k, KROM2PyxSide side,
                                         KROM2PyxVFace* neighbour, bool& cleaned) {
  // When cleaned comes back true the answer is null, and couples may have been erased from this
  // border. The index k and couple pointers taken before the call must then not be used again.
  cleaned = false;
  KROM2PyxCouple* c = GetCouple(k);
  if (!c) RaiseMisc(__FILE__, __LINE__);
  if (c->_borderVEdge) return c->_borderVEdge;
  KROM2PyxBorder* owner = nullptr;
  KROM2PyxCouple* d = GetCoupleOnAdjFace(contour, k, side, neighbour, cleaned, owner);
  if (cleaned) return nullptr;
  KROM2PyxEngine* engine = contour->GetEngine();
  KROM2PyxFace* neighbourFace = neighbour->GetFatherFace();
  if (!d || !owner) {
    // Without a facing couple there is no second p-line to merge, so the contour is dumped, the
    // neighbour's face marked and the error raised.
    KROM2PyxObject::GetErrorTrace()->Print("KROM2PyxBorder::MakeVEdge : CoupleOnAdjFace not found.\n");
    contour->Dump();
    if (engine) engine->SetUnsuccessfullObject(neighbourFace);
    RaiseMisc(__FILE__, __LINE__);
  }
  return Pair(engine, c, d, owner->_surface, neighbourFace);
}

// Finds the neighbour's couple facing couple k. The search depends on the ends: different v-edges
// are matched by adjacency, one v-edge at both ends by its previous and next on the father face,
// and no v-edge at all by the side alone.
KROM2PyxCouple* KROM2PyxBorder::GetCoupleOnAdjFace(KROM2PyxVContour* contour, int k, KROM2PyxSide side,
                                                   KROM2PyxVFace* neighbour, bool& cleaned,
                                                   KROM2PyxBorder*& owner) {
  cleaned = false;
  owner = nullptr;
  KROM2PyxCouple* c = GetCouple(k);
  // The two v-faces lie on either side of the common grid line, so what is UMax here is UMin for
  // the neighbour.
  const KROM2PyxSide o = KROM2PyxSurfaceUtility->Opposite(side);
  KROM2PyxEngine* engine = contour->GetEngine();
  KROM2PyxFace* father = contour->GetFatherFace()->GetFatherFace();
  if (c->_startVEdge != c->_endVEdge) {
    // The neighbour's couple runs the other way: its start touches this
    // couple's end.
    const bool lenient = c->_prevDegenerated || c->_nextDegenerated;
    int partial = 0;
    KROM2PyxVContour* answered = nullptr;
    KROM2PyxCouple* d = neighbour->GetCoupleNextTo(c->_endVEdge, c->_startVEdge, o, partial, lenient, answered);
    if (d) {
      owner = answered->GetBorder();
      return d;
    }
    // The two borders may turn a corner differently. No couple is answered in this round, even if
    // the cleaning succeeds.
    cleaned = TryToCleanBorder(k, side, neighbour);
    return nullptr;
  }
  if (c->_startVEdge) {
    KROM2PyxVEdge* v = c->_startVEdge;
    // The stretch leaves and returns to the same v-edge, so on the neighbour it lies between the
    // edges before and after that one. If those are one and the same, the face has too few edges
    // to tell the ends apart and the error is raised.
    KROM2PyxVEdge* p = v->Prev(father);
    KROM2PyxVEdge* q = v->Next(father);
    if (p == q) {
      KROM2PyxObject::GetErrorTrace()->Print("KROM2PyxBorder::GetCoupleOnAdjFace :One Edge face found.\n");
      if (engine && p) engine->SetUnsuccessfullObject(p->GetFatherEdge());
      RaiseMisc(__FILE__, __LINE__);
    }
    owner = neighbour->GetBorderOwning(p);
    if (!owner) {
      KROM2PyxObject::GetErrorTrace()->Print("KROM2PyxBorder::GetCoupleOnAdjFace:Border not found.\n");
      if (engine) engine->SetUnsuccessfullObject(neighbour->GetFatherFace());
      RaiseMisc(__FILE__, __LINE__);
    }
    return owner->GetCoupleOwning(p, q, o, false);
  }
  owner = neighbour->GetBorderOnSide(o);
  // A neighbour with only internal contours has no border yet; its whole box is added as external
  // contour and the side is looked up again.
  if (!owner && neighbour->TryToAddExternalContour()) owner = neighbour->GetBorderOnSide(o);
  if (!owner) {
    if (engine) engine->SetUnsuccessfullObject(neighbour->GetFatherFace());
    KROM2PyxObject::GetErrorTrace()->Print("KROM2PyxBorder::GetCoupleOnAdjFace:Border not found on side.\n");
    RaiseMisc(__FILE__, __LINE__);
  }
  return owner->GetCoupleOnSide(o);
}

// Handles a stretch that turns a corner here while the neighbour covers it with a single couple.
// One of the two couples at the corner is merged into the other. True means that the neighbour's
// border was found, not that a couple was removed.
bool KROM2PyxBorder::TryToCleanBorder(int k, KROM2PyxSide side, KROM2PyxVFace* neighbour) {
  KROM2PyxCouple* c = GetCouple(k);
  // Exactly one end must carry a v-edge; the open end is then the corner to look across.
  if (!c || (c->_startVEdge != nullptr) == (c->_endVEdge != nullptr)) return false;
  const int other = c->_startVEdge ? Next(k) : Prev(k);
  KROM2PyxCouple* nb = _couples[static_cast<size_t>(other)];
  KROM2PyxVEdge* present = c->_startVEdge ? c->_startVEdge : c->_endVEdge;
  // The v-edge at the far end of the next couple: together with the present one it bounds the
  // stretch around the corner.
  KROM2PyxVEdge* taken = c->_startVEdge ? nb->_endVEdge : nb->_startVEdge;
  if (!taken || nb == c) return false;
  KROSurface* theirs = neighbour->GetSurface();
  KROM2PyxVEdge* m1 = present->IsOnSurface(theirs) ? present : present->GetEdgeOn(theirs);
  KROM2PyxVEdge* m2 = taken->IsOnSurface(theirs) ? taken : taken->GetEdgeOn(theirs);
  KROM2PyxBorder* owner = neighbour->GetBorderOwning(m1);
  if (!owner) return false;
  const KROM2PyxSide o = KROM2PyxSurfaceUtility->Opposite(side);
  const KROM2PyxSide second = KROM2PyxSurfaceUtility->Opposite(nb->_side);
  // If the neighbour joins both v-edges on the side facing couple k, the other couple goes. If it
  // does so on the side facing the other couple, k goes. The lookup may itself simplify the
  // neighbour's border.
  if (owner->GetCoupleOwning(m1, m2, o, false)) {
    TryToRemove(other, k);
  } else if (owner->GetCoupleOwning(m1, m2, second, false)) {
    TryToRemove(k, other);
  }
  return true;
}

// Takes the stretch from p1 to p2 out of the border, where another contour comes in: the border
// now stops at p1 on e1 and resumes at p2 on e2. It stays unchanged if either parameter is not
// found.
void KROM2PyxBorder::Include(KROM2PyxVEdge* e1, const KROSurParam& p1, KROM2PyxVEdge* e2, const KROSurParam& p2) {
  const int n = GetNbCouples();
  int k = -1;
  for (int i = 0; i < n && k < 0; ++i)
    if (_couples[static_cast<size_t>(i)]->IsParamInCouple(p1)) k = i;
  if (k < 0) return;
  int m = -1;
  // The search for p2 runs from the end down to k, so the last couple containing it is taken and
  // never one before p1.
  for (int i = n - 1; i >= k && m < 0; --i)
    if (_couples[static_cast<size_t>(i)]->IsParamInCouple(p2)) m = i;
  if (m < 0) return;
  KROM2PyxCouple* c = _couples[static_cast<size_t>(k)];
  if (k == m) {
    // Both parameters on one couple split it in two: (0,0)-(10,0) with p1 at (3,0) and p2 at (6,0)
    // becomes (0,0)-(3,0) and (6,0)-(10,0). The second half is made first because it needs the old
    // end, overwritten just after.
    KROM2PyxCouple* rest = new KROM2PyxCouple(_surface, c->_side, e2, p2, c->_endVEdge, c->_end);
    c->_end = p1;
    c->_endVEdge = e1;
    Insert(k + 1, rest);
  } else {
    c->_end = p1;
    c->_endVEdge = e1;
    KROM2PyxCouple* d = _couples[static_cast<size_t>(m)];
    d->_start = p2;
    d->_startVEdge = e2;
    // Erased from the back so that the remaining indices stay valid: with k = 1 and m = 4, couple
    // 3 goes, then 2.
    for (int i = m - 1; i > k; --i) Erase(i);
  }
  Finish();
}

bool KROM2PyxBorder::IsIncluding(const KROSurParam& p1, const KROSurParam& p2) const {
  const int n = GetNbCouples();
  int k = -1;
  for (int i = 0; i < n && k < 0; ++i)
    if (_couples[static_cast<size_t>(i)]->IsParamInCouple(p1)) k = i;
  if (k < 0) return false;
  // The search starts at the couple of p1 and does not wrap, so a p2 found only in earlier couples
  // answers false.
  for (int i = k; i < n; ++i)
    if (_couples[static_cast<size_t>(i)]->IsParamInCouple(p2)) return true;
  return false;
}

// Cuts each skip out of the border and bridges the gap with a couple that lies on no side. A skip
// whose two ends are not found on two different couples is passed over.
void KROM2PyxBorder::Relimit(const KROListPtr<KROM2PyxSurfaceSkip>* skips) {
  if (!skips) return;
  for (int s = 1; s <= skips->Size(); ++s) {
    KROSurParam p0, p1;
    KROM2PyxSide side0 = KROM2PyxSideNone, side1 = KROM2PyxSideNone;
    (*skips)[s]->GetSurfaceSkip(p0, side0, p1, side1);
    // Read again for each skip, as the one before may have erased or inserted couples.
    const int n = GetNbCouples();
    int i = -1, j = -1;
    for (int k = 0; k < n && i < 0; ++k)
      if (_couples[static_cast<size_t>(k)]->IsParamInCouple(p0)) i = k;
    for (int k = n - 1; k >= 0 && j < 0; --k)
      if (k != i && _couples[static_cast<size_t>(k)]->IsParamInCouple(p1)) j = k;
    if (i < 0 || j < 0) continue;
    KROM2PyxCouple* ci = _couples[static_cast<size_t>(i)];
    KROM2PyxCouple* cj = _couples[static_cast<size_t>(j)];
    ci->_end = p0;
    ci->_endVEdge = nullptr;
    cj->_start = p1;
    cj->_startVEdge = nullptr;
    KROM2PyxCouple* jump = new KROM2PyxCouple(_surface, KROM2PyxSideNone, nullptr, p0, nullptr, p1);
    // Marked by hand because the constructor tests only couples with a side. The flag makes
    // NextBorderEdge pass over the jump.
    jump->_degenerated = jump->_prevDegenerated = jump->_nextDegenerated = 1;
    if (i < j) {
      for (int k = j - 1; k > i; --k) Erase(k);
      Insert(i + 1, jump);
    } else {
      // The skip runs across the end of the list, so the couples after i and before j go and the
      // jump is put first. With four couples, i = 3 and j = 1, couple 0 is erased and the list
      // becomes jump, 1, 2, 3; in the ring 3 is still followed by the jump and then 1.
      for (int k = GetNbCouples() - 1; k > i; --k) Erase(k);
      for (int k = j - 1; k >= 0; --k) Erase(k);
      Insert(0, jump);
    }
    Finish();
  }
}

// Merges couple r into its neighbour k, which takes over the v-edge at the far end of r but keeps
// its own parameters. It is refused unless the two are adjacent and carry no v-edge at their
// common end. The answer is the number of couples, so an unchanged count means refused.
int KROM2PyxBorder::TryToRemove(int r, int k) {
  const int n = GetNbCouples();
  KROM2PyxCouple* removed = GetCouple(r);
  KROM2PyxCouple* kept = GetCouple(k);
  bool refused = !removed || !kept || r == k;
  if (!refused && Next(r) == k) {
    refused = removed->_endVEdge || kept->_startVEdge;
    if (!refused) kept->_startVEdge = removed->_startVEdge;
  } else if (!refused && Next(k) == r) {
    refused = kept->_endVEdge || removed->_startVEdge;
    if (!refused) kept->_endVEdge = removed->_endVEdge;
  } else {
    refused = true;
  }
  if (refused) {
    KROM2PyxObject::GetTrace()->Print("KROM2PyxBorder::TryToRemove failed\n");
    return n;
  }
  // If k lies after r, its index drops by one here; the pointer to the kept couple stays valid.
  Erase(r);
  KROM2PyxObject::GetTrace()->Print("KROM2PyxBorder::TryToRemove: Border simplified :#%lx\n", Address(this));
  return GetNbCouples();
}

// Looks on one side for a couple whose start and end v-edges are next to a and b. The first couple
// passing one of the tests is answered, and only when none does is the border itself simplified to
// obtain one.
KROM2PyxCouple* KROM2PyxBorder::GetCoupleNextTo(KROM2PyxVEdge* a, KROM2PyxVEdge* b, KROM2PyxSide side,
                                                int& partial, bool lenient) {
  partial = 0;
  for (KROM2PyxCouple* d : _couples) {
    if (d->_side != side) continue;
    KROM2PyxVEdge* s = d->_startVEdge;
    KROM2PyxVEdge* t = d->_endVEdge;
    // Two open ends match as well: null for a goes with a couple that has no start v-edge, and
    // likewise for b.
    const bool sm = (!a && !s) || (a && s && s->IsNextTo(a));
    const bool tm = (!b && !t) || (b && t && t->IsNextTo(b));
    if (sm && tm) return d;
    // One end matches, and at the other just one of the two v-edges is null. This is reported as
    // partial so that the caller can weigh it.
    if ((sm && (!t || !b)) || (tm && (!s || !a))) {
      partial = 1;
      return d;
    }
    // An end beside a degenerated piece need not match, so the v-edge at the opposite end is
    // enough.
    if ((!lenient || (!sm && !tm)) && ((d->_prevDegenerated && tm) || (d->_nextDegenerated && sm))) return d;
    if (lenient && sm != tm) return d;
  }
  return TryToGetCoupleNextTo(a, b, side);
}

// Second attempt, which changes the border: a couple with an open end takes over the v-edge from
// beyond the corner when that one is next to the edge sought.
KROM2PyxCouple* KROM2PyxBorder::TryToGetCoupleNextTo(KROM2PyxVEdge* a, KROM2PyxVEdge* b, KROM2PyxSide side) {
  bool restart = true;
  while (restart) {
    restart = false;
    for (int i = 0; i < GetNbCouples(); ++i) {
      KROM2PyxCouple* d = _couples[static_cast<size_t>(i)];
      if (d->_side != side) continue;
      if (!d->_startVEdge && a) {
        KROM2PyxCouple* before = _couples[static_cast<size_t>(Prev(i))];
        if (before != d && before->_startVEdge && before->_startVEdge != d->_endVEdge &&
            before->_startVEdge->IsNextTo(a)) {
          const int n = GetNbCouples();
          if (TryToRemove(Prev(i), i) != n) {
            // The removal moved the indices and gave the couple a start v-edge, so the scan begins
            // again. It ends, as each restart leaves one couple less.
            restart = true;
            break;
          }
        }
      }
      const bool sm = (!a && !d->_startVEdge) || (a && d->_startVEdge && d->_startVEdge->IsNextTo(a));
      bool tm = (!b && !d->_endVEdge) || (b && d->_endVEdge && d->_endVEdge->IsNextTo(b));
      if (!d->_endVEdge && b) {
        KROM2PyxCouple* after = _couples[static_cast<size_t>(Next(i))];
        if (after != d && after->_endVEdge && after->_endVEdge != d->_startVEdge && after->_endVEdge->IsNextTo(b)) {
          const int n = GetNbCouples();
          // The couple has just received the v-edge found to be next to b, so its end now matches
          // without another scan.
          if (TryToRemove(Next(i), i) != n) tm = true;
        }
      }
      if (sm && tm) return d;
    }
  }
  return nullptr;
}

// Unlike GetCoupleNextTo, this compares the v-edges themselves, in either order. With loose set,
// or beside a degenerated piece, one of them is enough; a null v-edge counts only in the full
// comparison. Failing all that, the border may be simplified.
KROM2PyxCouple* KROM2PyxBorder::GetCoupleOwning(KROM2PyxVEdge* a, KROM2PyxVEdge* b, KROM2PyxSide side, bool loose) {
  const auto isEither = [&](const KROM2PyxVEdge* v) { return v && (v == a || v == b); };
  for (KROM2PyxCouple* d : _couples) {
    if (d->_side != side) continue;
    KROM2PyxVEdge* s = d->_startVEdge;
    KROM2PyxVEdge* t = d->_endVEdge;
    if ((s == a && t == b) || (s == b && t == a)) return d;
    if (loose && (isEither(s) || isEither(t))) return d;
    if ((d->_prevDegenerated && isEither(t)) || (d->_nextDegenerated && isEither(s))) return d;
  }
  return TryToGetCoupleOwning(a, b, side);
}

KROM2PyxCouple* KROM2PyxBorder::TryToGetCoupleOwning(KROM2PyxVEdge* a, KROM2PyxVEdge* b, KROM2PyxSide side) {
  const auto isEither = [&](const KROM2PyxVEdge* v) { return v && (v == a || v == b); };
  for (int i = 0; i < GetNbCouples(); ++i) {
    KROM2PyxCouple* d = _couples[static_cast<size_t>(i)];
    if (d->_side == side && !d->_endVEdge && isEither(d->_startVEdge)) {
      // The open end is extended over the next couple if TryToRemove allows it; the couple is
      // answered either way. Returning at once matters, because the indices may have moved. In a
      // border of one couple the removal is refused, so the answer stays valid.
      TryToRemove(Next(i), i);
      return d;
    }
  }
  for (int i = 0; i < GetNbCouples(); ++i) {
    KROM2PyxCouple* d = _couples[static_cast<size_t>(i)];
    if (d->_side == side && !d->_startVEdge && isEither(d->_endVEdge)) {
      TryToRemove(Prev(i), i);
      return d;
    }
  }
  return nullptr;
}

KROM2PyxCouple* KROM2PyxBorder::GetCoupleOnSide(KROM2PyxSide side) const {
  for (KROM2PyxCouple* c : _couples)
    if (c->_side == side) return c;
  return nullptr;
}

void KROM2PyxBorder::SuppressEdgesOn(KROM2PyxSide side) {
  // The couples are collected as pointers first, since each removal shifts the indices; the
  // position is looked up again for each of them.
  std::vector<KROM2PyxCouple*> onSide;
  for (KROM2PyxCouple* c : _couples)
    if (c->_side == side) onSide.push_back(c);
  for (KROM2PyxCouple* c : onSide) {
    const auto it = std::find(_couples.begin(), _couples.end(), c);
    if (it == _couples.end()) continue;
    const int i = static_cast<int>(it - _couples.begin());
    // The couple can be merged only across its open end: into the next one when the end is open,
    // into the previous one when the start is. With v-edges at both ends or at neither, it is left
    // and traced.
    if (c->_startVEdge && !c->_endVEdge) {
      TryToRemove(i, Next(i));
    } else if (!c->_startVEdge && c->_endVEdge) {
      TryToRemove(i, Prev(i));
    } else {
      KROM2PyxObject::GetErrorTrace()->Print("KROM2PyxBorder::SuppressEdgesOn Unable to suppress border edge.\n");
      Dump();
    }
  }
}

void KROM2PyxBorder::GetAdjEdges(int index, KROM2PyxVEdge*& start, KROM2PyxVEdge*& end) const {
  const KROM2PyxCouple* c = GetCouple(index);
  // An index out of range leaves both outputs as the caller had them, whereas the lookup by border
  // v-edge below sets them to null first.
  if (!c) return;
  start = c->_startVEdge;
  end = c->_endVEdge;
}

void KROM2PyxBorder::GetAdjEdges(const KROM2PyxVEdge* borderVEdge, KROM2PyxVEdge*& start,
                                 KROM2PyxVEdge*& end) const {
  start = end = nullptr;
  for (const KROM2PyxCouple* c : _couples)
    if (borderVEdge && c->_borderVEdge == borderVEdge) {
      start = c->_startVEdge;
      end = c->_endVEdge;
      return;
    }
}

// Finds the closest v-edge on each side of a couple. The walk goes round the ring for at most one
// turn and takes the couple's own end first, then what the neighbour offers at the shared corner,
// or that neighbour's border v-edge.
void KROM2PyxBorder::GetNearestEdges(int index, KROM2PyxVEdge*& before, KROM2PyxVEdge*& after) const {
  before = after = nullptr;
  const int n = GetNbCouples();
  if (!GetCouple(index)) return;
  int j = index;
  for (int step = 0; step < n && !before; ++step) {
    const KROM2PyxCouple* c = _couples[static_cast<size_t>(j)];
    if (c->_startVEdge) {
      before = c->_startVEdge;
      break;
    }
    j = Prev(j);
    const KROM2PyxCouple* p = _couples[static_cast<size_t>(j)];
    before = p->_endVEdge ? p->_endVEdge : p->_borderVEdge;
  }
  j = index;
  for (int step = 0; step < n && !after; ++step) {
    const KROM2PyxCouple* c = _couples[static_cast<size_t>(j)];
    if (c->_endVEdge) {
      after = c->_endVEdge;
      break;
    }
    j = Next(j);
    const KROM2PyxCouple* f = _couples[static_cast<size_t>(j)];
    after = f->_startVEdge ? f->_startVEdge : f->_borderVEdge;
  }
}

// Finds the next plain corner, where two successive couples meet without a v-edge or a degenerated
// piece. The answer is the position to continue from: a corner between couples 0 and 1 gives 1,
// and passing 1 back starts with couples 1 and 2. 0 ends the iteration.
int KROM2PyxBorder::GetNextCornerEdges(int from, KROM2PyxVEdge* out[2]) const {
  for (int i = std::max(from, 0); i + 1 < GetNbCouples(); ++i) {
    const KROM2PyxCouple* c = _couples[static_cast<size_t>(i)];
    const KROM2PyxCouple* d = _couples[static_cast<size_t>(i + 1)];
    if (!c->_endVEdge && !c->_nextDegenerated && !d->_startVEdge && !d->_prevDegenerated) {
      out[0] = c->_borderVEdge;
      out[1] = d->_borderVEdge;
      return i + 1;
    }
  }
  return 0;
}

int KROM2PyxBorder::GetCornerEdges(KROM2PyxSide side1, KROM2PyxSide side2, KROM2PyxVEdge* out[2]) const {
  const int n = GetNbCouples();
  if (n < 2) return 0;
  for (int i = 0; i < n; ++i) {
    const KROM2PyxCouple* c = _couples[static_cast<size_t>(i)];
    const KROM2PyxCouple* d = _couples[static_cast<size_t>(Next(i))];
    if (c->_endVEdge || d->_startVEdge) continue;
    if (c->_side == side1 && d->_side == side2) {
      out[0] = c->_borderVEdge;
      out[1] = d->_borderVEdge;
      return i + 1;
    }
    if (c->_side == side2 && d->_side == side1) {
      // The outputs follow the order of the sides asked for, not that of the border, so they are
      // swapped here.
      out[0] = d->_borderVEdge;
      out[1] = c->_borderVEdge;
      return i + 1;
    }
  }
  return 0;
}

KROM2PyxVEdge* KROM2PyxBorder::GetCornerEdge(KROM2PyxSide side, KROM2PyxSide other) const {
  const int n = GetNbCouples();
  for (int i = 0; i < n; ++i) {
    const KROM2PyxCouple* c = _couples[static_cast<size_t>(i)];
    if (c->_side != side) continue;
    if (_couples[static_cast<size_t>(Next(i))]->_side == other || _couples[static_cast<size_t>(Prev(i))]->_side == other)
      return c->_borderVEdge;
  }
  return nullptr;
}

bool KROM2PyxBorder::IsContaining(const KROM2PyxVEdge* borderVEdge, int& index) const {
  for (int i = 0; i < GetNbCouples(); ++i)
    if (borderVEdge && _couples[static_cast<size_t>(i)]->_borderVEdge == borderVEdge) {
      index = i;
      return true;
    }
  return false;
}

KROM2PyxSide KROM2PyxBorder::GetSide(const KROM2PyxVEdge* borderVEdge) const {
  int index = 0;
  return IsContaining(borderVEdge, index) ? _couples[static_cast<size_t>(index)]->_side : KROM2PyxSideNone;
}

int KROM2PyxBorder::NextCoupleOn(KROM2PyxSide side, int from) const {
  for (int i = std::max(from, 0); i < GetNbCouples(); ++i)
    if (_couples[static_cast<size_t>(i)]->_side == side) return i + 1;
  return 0;
}

int KROM2PyxBorder::NextBorderEdge(int index, KROM2PyxVEdge*& out) const {
  for (int i = std::max(index, 0); i < GetNbCouples(); ++i)
    if (!_couples[static_cast<size_t>(i)]->_degenerated) {
      // May be null for a couple not yet paired, so the end of the iteration is told by the answer
      // 0 and not by the output.
      out = _couples[static_cast<size_t>(i)]->_borderVEdge;
      return i + 1;
    }
  out = nullptr;
  return 0;
}

bool KROM2PyxBorder::ContainsDegenerated() const {
  for (const KROM2PyxCouple* c : _couples)
    if (c->_degenerated) return true;
  return false;
}

bool KROM2PyxBorder::IsNextToDegeneratedOn(int index) const {
  const KROM2PyxCouple* c = GetCouple(index);
  return c && (c->_prevDegenerated || c->_nextDegenerated);
}

KROM2PyxVEdge* KROM2PyxBorder::GetAdjToDegenerated(KROM2PyxSide side) const {
  const int n = GetNbCouples();
  for (int i = 0; i < n; ++i) {
    const KROM2PyxCouple* c = _couples[static_cast<size_t>(i)];
    // The couple sought is itself a real one on the side; only its neighbour in the ring is
    // degenerated.
    if (c->_side != side || c->_degenerated) continue;
    if (_couples[static_cast<size_t>(Prev(i))]->_degenerated || _couples[static_cast<size_t>(Next(i))]->_degenerated)
      return c->_borderVEdge;
  }
  return nullptr;
}

void KROM2PyxBorder::SetStartEdgeOn(const KROM2PyxVEdge* borderVEdge, KROM2PyxVEdge* vEdge) {
  for (KROM2PyxCouple* c : _couples)
    if (borderVEdge && c->_borderVEdge == borderVEdge && !c->_startVEdge) c->_startVEdge = vEdge;
}

void KROM2PyxBorder::SetEndEdgeOn(const KROM2PyxVEdge* borderVEdge, KROM2PyxVEdge* vEdge) {
  for (KROM2PyxCouple* c : _couples)
    if (borderVEdge && c->_borderVEdge == borderVEdge && !c->_endVEdge) c->_endVEdge = vEdge;
}

void KROM2PyxBorder::Dump() const {
  KROM2PyxTrace* trace = KROM2PyxObject::GetTrace();
  // Leaves at once when tracing is off, so the call costs little in normal runs.
  if (!trace->IsActive()) return;
  trace->Print("Border :#%lx contient %d couples\n", Address(this), GetNbCouples());
  for (int i = 0; i < GetNbCouples(); ++i) {
    const KROM2PyxCouple* c = _couples[static_cast<size_t>(i)];
    trace->Print("-couples[%d]: edge1:#%lx, edge:#%lx, edge2:#%lx, side:%d\n", i, Address(c->_startVEdge),
                 Address(c->_borderVEdge), Address(c->_endVEdge), static_cast<int>(c->_side));
  }
}
