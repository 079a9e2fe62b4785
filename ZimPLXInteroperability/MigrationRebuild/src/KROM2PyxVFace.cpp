// V-faces and their contours: contours chained from the face's v-edges on
// one grid surface, closed by borders, given vertices where v-edges meet,
// made into newer faces.
#include "KROM2PyxVFace.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "KROBody.h"
#include "KROCell.h"
#include "KROCrvParam.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROError.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROInteropErrors.h"
#include "KROLoop.h"
#include "KROM2PyxBorder.h"
#include "KROM2PyxCurveBuilder.h"
#include "KROM2PyxEdge.h"
#include "KROM2PyxFace.h"
#include "KROM2PyxTrace.h"
#include "KROM2PyxVEdge.h"
#include "KROMacroPoint.h"
#include "KROMathPoint.h"
#include "KROPCurve.h"
#include "KROPoint.h"
#include "KROPointOnEdgeCurve.h"
#include "KROPositionOperators.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROTopologicalOperator.h"
#include "KROVertex.h"

namespace {

// The journal's item type of an old-to-new pair.
constexpr int kReportItem = 21;
// Restarts of a side's border v-edges before the contour gives up.
constexpr int kMaxRedo = 4;
// Extremity code: the end nearest to a point.
constexpr int kNearest = 10;

// Addresses go through here only to be printed with %lx. Where unsigned long is narrower than a
// pointer the upper bits are dropped, so the result identifies an object in the trace but must not
// be turned back into a pointer.
unsigned long Address(const void* p) { return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p)); }

// Raises an internal error. The file and line are handed in by the caller, so the error points at
// the place that gave up and not at this helper. It does not return, so code after a call may rely
// on the failed condition being false.
[[noreturn]] void RaiseMisc(const char* file, int line) {
  (new KROInteropInternalError(KROInteropMiscError))->Setup(file, line)->Throw(file, line);
}

// Same pattern as RaiseMisc, but as an input error: it is used when the v-edges meeting at a point
// refuse a common vertex.
[[noreturn]] void RaiseUnMerged(const char* file, int line) {
  (new KROInteropInputError(KROInteropUnMergedEdge))->Setup(file, line)->Throw(file, line);
}

// A link recorded on either side counts, so the answer is the same whichever of the two edges is
// given first. Links are per face: the same two edges may be neighbours on one face and not on
// another.
bool Linked(const KROM2PyxVEdge* a, const KROM2PyxVEdge* b, const KROM2PyxFace* face) {
  return a->Prev(face) == b || a->Next(face) == b || b->Prev(face) == a || b->Next(face) == a;
}

// Whether the end of the v-edge nearest to the point is its start.
bool StartIsNearest(const KROM2PyxVEdge* v, const KROMathPoint& point) {
  // A missing point or an exact tie gives false, so callers then take the end of the v-edge.
  const KROMathPoint* p0 = v->GetStartPoint();
  const KROMathPoint* p1 = v->GetEndPoint();
  return p0 && p1 && (point - *p0).SquareNorm() < (point - *p1).SquareNorm();
}

}  // namespace

// V-faces.

KROM2PyxVFace::KROM2PyxVFace(KROM2PyxEngine* engine, KROM2PyxFace* father, KROSurface* surface,
                             const std::vector<KROM2PyxVEdge*>& vEdges, int orientation,
                             const KROListPtr<KROM2PyxSurfaceSkip>* skips)
    : KROM2PyxObject(engine), _orientation(orientation), _surface(surface), _father(father) {
  // A constructor that throws never gets its destructor run, so the contours made so far are freed
  // here before the error travels on.
  KRO_TRY { MakeContours(vEdges, skips); }
  KRO_CATCH_ALL {
    for (KROM2PyxVContour* c : _contours) delete c;
    _contours.clear();
    KRO_RETHROW;
  }
  KRO_ENDTRY
}

KROM2PyxVFace::~KROM2PyxVFace() {
  for (KROM2PyxVContour* c : _contours) delete c;
}

// Product of the two orientations: a father face at -1 with an own orientation of -1 gives 1.
// Without a father only the own orientation counts.
int KROM2PyxVFace::GetGeometryOrientation() const { return (_father ? _father->GetFaceOri() : 1) * _orientation; }

// Getter and setter in one. A face given here replaces the recorded neighbour; null only reads, so
// an entry cannot be cleared this way. Sides outside 0 to 3 have no slot and give null.
KROM2PyxVFace* KROM2PyxVFace::AdjFace(KROM2PyxSide side, KROM2PyxVFace* face) {
  if (side < 0 || side > 3) return nullptr;
  if (face) _adjacent[side] = face;
  return _adjacent[side];
}

// A known neighbour is returned as it is. Otherwise the father face builds one, provided it allows
// a neighbour on that side; null means there is none and none can be made.
KROM2PyxVFace* KROM2PyxVFace::GetOrBuildAdjFace(KROM2PyxSide side) {
  if (KROM2PyxVFace* known = AdjFace(side)) return known;
  return _father && _father->CanHaveAdjFace(this, side) ? _father->BuildAdjFace(this, side, nullptr) : nullptr;
}

// The order matters: contours are first cut out of the edge list, then joined where their borders
// interlock, and only then relimited, so that the skips apply to the borders of the merged
// contours.
void KROM2PyxVFace::MakeContours(const std::vector<KROM2PyxVEdge*>& vEdges,
                                 const KROListPtr<KROM2PyxSurfaceSkip>* skips) {
  InitContours(vEdges);
  MergeContours();
  if (skips && skips->Size() > 0)
    for (KROM2PyxVContour* c : _contours) c->Relimit(skips);
}

// Cuts the list into runs of linked edges, one contour for each run. The list is read as a ring,
// starting at a break between runs, so a run that wraps round the end stays whole.
void KROM2PyxVFace::InitContours(const std::vector<KROM2PyxVEdge*>& vEdges) {
  const size_t n = vEdges.size();
  // No edge at all still gives one contour, an empty one, whose border GetBorder later makes from
  // the surface alone.
  if (n <= 1) {
    _contours.push_back(new KROM2PyxVContour(this, n ? vEdges[0] : nullptr));
    return;
  }
  // No run of linked edges split across the end of the list.
  size_t start = 0;
  // Example with five edges, where e0-e1, e2-e3-e4 and e4-e0 are linked but e1-e2 is not: the
  // leading run has length 2, so reading starts at e2 and gives the single run e2, e3, e4, e0, e1.
  // If every edge is linked to the next there is no break, and reading starts at 0.
  if (n >= 3 && Linked(vEdges[n - 1], vEdges[0], _father)) {
    size_t run = 1;
    while (run < n && Linked(vEdges[run - 1], vEdges[run], _father)) ++run;
    start = run == n ? 0 : run;
  }
  KROM2PyxVContour* current = new KROM2PyxVContour(this, vEdges[start]);
  // The contour goes into the member list as soon as it exists, so the constructor's cleanup also
  // reaches it if a later step throws.
  _contours.push_back(current);
  for (size_t i = 1; i < n; ++i) {
    KROM2PyxVEdge* e = vEdges[(start + i) % n];
    if (Linked(vEdges[(start + i - 1) % n], e, _father)) {
      current->Add(e);
    } else {
      current = new KROM2PyxVContour(this, e);
      _contours.push_back(current);
    }
  }
}

// Joins open contours that take part in the same border. The contour with the fewest partners goes
// first and absorbs all of them. With pairs A-B and B-C the counts are 1, 2 and 1: A absorbs B,
// B's row and column are cleared, and C is left with no partner and stays alone.
void KROM2PyxVFace::MergeContours() {
  const size_t n = _contours.size();
  if (n < 2) return;
  std::vector<KROM2PyxVContour*> all = _contours;
  // Symmetric table with a zero diagonal, filled from one test per pair. The selection counts its
  // rows, and the clearing below has to wipe both the row and the column to keep it symmetric.
  std::vector<std::vector<int>> pairs(n, std::vector<int>(n, 0));
  for (size_t j = 0; j < n; ++j)
    for (size_t k = 0; k < j; ++k) pairs[j][k] = pairs[k][j] = all[j]->IsIncluding(all[k]) ? 1 : 0;
  // From here on the local list holds the contours; each one goes back to the member list once it
  // has taken in its partners.
  _contours.clear();
  std::vector<bool> handled(n, false);
  for (;;) {
    size_t selected = n;
    int fewest = 0;
    for (size_t j = 0; j < n; ++j) {
      if (!all[j] || handled[j]) continue;
      int count = 0;
      for (size_t k = 0; k < n; ++k) count += pairs[j][k];
      // The strict comparison makes the lowest index win among equal counts, so the result depends
      // only on the order of the list.
      if (selected == n || count < fewest) {
        selected = j;
        fewest = count;
      }
    }
    if (selected == n) break;
    for (size_t k = 0; k < n; ++k) {
      if (!pairs[selected][k]) continue;
      if (k == selected || !all[k]) {
        GetErrorTrace()->Print("KROM2PyxVFace::MergeContours : Unexpected result\n");
        // The contours still alive are put back first, so that the member list owns them again
        // when the error leaves this method and the constructor frees them.
        for (KROM2PyxVContour* c : all)
          if (c && std::find(_contours.begin(), _contours.end(), c) == _contours.end()) _contours.push_back(c);
        if (GetEngine()) GetEngine()->SetUnsuccessfullObject(_father);
        RaiseMisc(__FILE__, __LINE__);
      }
      all[selected]->Include(all[k]);
      // Include has copied the edge pointers by now, so deleting the absorbed contour loses none
      // of its v-edges. The slot is nulled so that it is neither selected nor absorbed again.
      delete all[k];
      all[k] = nullptr;
      for (size_t m = 0; m < n; ++m) pairs[k][m] = pairs[m][k] = 0;
    }
    _contours.push_back(all[selected]);
    handled[selected] = true;
  }
}

// Adds an empty contour, bounded by the surface's own border, when all the present ones are
// internal. It goes to the front, so MakeFaces tries it before the others when it looks for an
// outer contour. Returns 0 when an external contour already exists.
int KROM2PyxVFace::TryToAddExternalContour() {
  for (KROM2PyxVContour* c : _contours)
    if (!c->IsInternal()) return 0;
  _contours.insert(_contours.begin(), new KROM2PyxVContour(this, nullptr));
  return 1;
}

// Lets the given contour absorb whatever others it can. Absorbed contours are deleted, so pointers
// to them held elsewhere are no longer valid after a true result.
bool KROM2PyxVFace::MergeWithContours(KROM2PyxVContour* contour) {
  bool merged = false;
  for (size_t k = 0; k < _contours.size();) {
    KROM2PyxVContour* other = _contours[k];
    if (other != contour && contour->TryToInclude(other)) {
      // Erasing moves the next contour into slot k, which is why k advances only when nothing was
      // absorbed.
      _contours.erase(_contours.begin() + static_cast<long>(k));
      delete other;
      merged = true;
    } else {
      ++k;
    }
  }
  return merged;
}

// Stops at the first contour that held the v-edge; 0 means that none did.
short KROM2PyxVFace::Suppress(KROM2PyxVEdge* vEdge) {
  for (KROM2PyxVContour* c : _contours)
    if (const short done = c->Suppress(vEdge)) return done;
  return 0;
}

bool KROM2PyxVFace::IsFatherOf(const KROFace* face) const {
  // The null test is needed because contours without a face yet also return null and would
  // otherwise match a null argument.
  for (KROM2PyxVContour* c : _contours)
    if (face && c->GetFace() == face) return true;
  return false;
}

int KROM2PyxVFace::GetCornerEdgesOn(KROM2PyxSide side1, KROM2PyxSide side2, KROM2PyxVEdge* out[2]) const {
  for (KROM2PyxVContour* c : _contours)
    if (KROM2PyxBorder* b = c->PeekBorder())
      if (const int found = b->GetCornerEdges(side1, side2, out)) return found;
  return 0;
}

KROM2PyxBorder* KROM2PyxVFace::GetBorderOwning(const KROM2PyxVEdge* vEdge) const {
  for (KROM2PyxVContour* c : _contours)
    if (KROM2PyxBorder* b = c->GetBorderOwning(vEdge)) return b;
  return nullptr;
}

// Border v-edges count as well as contour edges, since IsContaining looks in both.
KROM2PyxVContour* KROM2PyxVFace::GetContourOwning(const KROM2PyxVEdge* vEdge) const {
  for (KROM2PyxVContour* c : _contours)
    if (c->IsContaining(vEdge)) return c;
  return nullptr;
}

KROM2PyxBorder* KROM2PyxVFace::GetBorderOnSide(KROM2PyxSide side) const {
  for (KROM2PyxVContour* c : _contours)
    if (KROM2PyxBorder* b = c->GetBorderOnSide(side)) return b;
  return nullptr;
}

// The contour that holds the couple is returned beside it and is null exactly when no couple is
// found. Borders not made yet are built on the way; closed contours have none and are passed over.
KROM2PyxCouple* KROM2PyxVFace::GetCoupleNextTo(KROM2PyxVEdge* a, KROM2PyxVEdge* b, KROM2PyxSide side, int& partial,
                                               bool lenient, KROM2PyxVContour*& contour) const {
  for (KROM2PyxVContour* c : _contours) {
    KROM2PyxBorder* border = c->GetBorder();
    if (!border) continue;
    if (KROM2PyxCouple* couple = border->GetCoupleNextTo(a, b, side, partial, lenient)) {
      contour = c;
      return couple;
    }
  }
  contour = nullptr;
  return nullptr;
}

int KROM2PyxVFace::ReplaceVertex(KROVertex* oldVertex, KROVertex* newVertex) {
  for (KROM2PyxVContour* c : _contours) c->ReplaceVertex(oldVertex, newVertex);
  return 1;
}

// Finds the contour edge that touches the given side closest to its corner with the other side, by
// scanning the couples of that side from one end or the other.
bool KROM2PyxVFace::GetAdjEdgeOnCorner(KROM2PyxSide side, KROM2PyxSide other, KROM2PyxVEdge*& out) const {
  out = nullptr;
  KROM2PyxBorder* border = GetBorderOnSide(side);
  if (!border) return false;
  const int n = border->GetNbCouples();
  // The sides count round from 0 to 3, so the side after 3 is 0. For the following side the first
  // couple on the side supplies its end edge; for any other value the last couple supplies its
  // start edge.
  if (other == (side + 1) % 4) {
    for (int i = 0; i < n; ++i)
      if (border->GetCouple(i)->_side == side) {
        out = border->GetCouple(i)->_endVEdge;
        break;
      }
  } else {
    for (int i = n - 1; i >= 0; --i)
      if (border->GetCouple(i)->_side == side) {
        out = border->GetCouple(i)->_startVEdge;
        break;
      }
  }
  return out != nullptr;
}

// Must run once the neighbours are recorded and before Make, because the vertex and edge steps
// raise an error when they need a border v-edge that has not been made.
void KROM2PyxVFace::MakeVEdges() {
  for (KROM2PyxVContour* c : _contours)
    for (int s = 0; s < 4; ++s) c->MakeVEdge(static_cast<KROM2PyxSide>(s), _adjacent[s]);
}

void KROM2PyxVFace::MakeVertices() {
  for (KROM2PyxVContour* c : _contours) {
    // Each run suppresses a v-edge or ends: at most one more than its edges.
    const size_t bound = c->GetVEdges().size() + 1;
    // Starts at 1 only to force the first run. A further run happens when the contour reports that
    // v-edges were suppressed, since its list and links may then have changed.
    short redo = 1;
    for (size_t run = 0; redo && run <= bound; ++run) {
      redo = 0;
      c->MakeVertices(redo);
    }
  }
}

void KROM2PyxVFace::MakeEdges() {
  for (KROM2PyxVContour* c : _contours) c->MakeEdges();
}

// External contours get their faces first, because an internal contour becomes an extra loop in
// the face of the contour around it. An internal contour inside no other gets a face of its own.
void KROM2PyxVFace::MakeFaces() {
  std::vector<KROM2PyxVContour*> internal;
  for (KROM2PyxVContour* c : _contours) {
    if (!c->IsInternal())
      c->MakeFace();
    else
      internal.push_back(c);
  }
  std::vector<std::pair<KROM2PyxVContour*, KROM2PyxVContour*>> inner;
  for (KROM2PyxVContour* c : internal) {
    KROM2PyxVContour* outer = nullptr;
    // The first contour in list order that holds this one is taken, without looking for the
    // tightest fit.
    for (KROM2PyxVContour* o : _contours)
      if (o != c && c->IsInside(o)) {
        outer = o;
        break;
      }
    if (outer)
      inner.emplace_back(c, outer);
    else
      c->MakeFace();
  }
  // An outer contour that is itself an inner loop waits for its own face.
  bool progress = true;
  // Example: c lies in b and b lies in a, which has a face. If c comes first, it waits in the
  // first pass while b joins a's face; the second pass then puts c in that same face. A pass that
  // places nothing ends the loop.
  while (!inner.empty() && progress) {
    progress = false;
    for (auto it = inner.begin(); it != inner.end();) {
      if (it->second->GetFace()) {
        it->first->MakeDomainIn(it->second);
        it = inner.erase(it);
        progress = true;
      } else {
        ++it;
      }
    }
  }
  // What is left waits only on each other, as two contours each found inside the other would, so
  // each one gets its own face.
  for (auto& pair : inner) pair.first->MakeFace();
}

// Loops are built from finished edges, and AddVEdgeInFace raises an error for a v-edge without
// one, so the faces have to come last.
void KROM2PyxVFace::Make() {
  MakeVertices();
  MakeEdges();
  MakeFaces();
}

// Contours may share a face, so it is added once only. Each face has to pass its check before it
// enters the shell. A contour without a face is an error here, so MakeFaces must have run.
void KROM2PyxVFace::AddFacesIn(KRODomain* shell, int orientation) {
  std::vector<KROFace*> added;
  for (KROM2PyxVContour* c : _contours) {
    KROFace* face = c->GetFace();
    if (!face) {
      GetTrace()->Print("KROM2PyxVFace::AddFacesIn: Contour without face found.\n");
      RaiseMisc(__FILE__, __LINE__);
    }
    if (std::find(added.begin(), added.end(), face) != added.end()) continue;
    if (face->Check() != 0) {
      GetErrorTrace()->Print("KROM2PyxVFace::AddFacesIn : Face check failed.\n");
      RaiseMisc(__FILE__, __LINE__);
    }
    shell->AddCell(face, static_cast<int16_t>(orientation));
    added.push_back(face);
    GetTrace()->Print("Adding Face :#%lx  with orient :%d\n", Address(face), orientation);
    Report(kReportItem, face, shell, nullptr);
  }
}

void KROM2PyxVFace::GetResultingCells(KROListPtrKROCell& cells) const {
  // An inner contour shares its outer contour's face: each face once.
  std::vector<KROFace*> seen;
  for (KROM2PyxVContour* c : _contours)
    if (c->GetFace() && std::find(seen.begin(), seen.end(), c->GetFace()) == seen.end()) {
      seen.push_back(c->GetFace());
      cells.Append(c->GetFace());
    }
}

// Contours.

KROM2PyxVContour::KROM2PyxVContour(KROM2PyxVFace* vFace, KROM2PyxVEdge* first)
    : KROM2PyxObject(vFace->GetEngine()), _vFace(vFace) {
  if (first) _vEdges.push_back(first);
}

// The contour owns its border but not its v-edges, which are merely listed and outlive it.
KROM2PyxVContour::~KROM2PyxVContour() { delete _border; }

void KROM2PyxVContour::Fail(const char* message, const char* file, int line) const {
  // The message is passed as an argument, not as the format, so a percent sign in it is printed as
  // it stands.
  GetErrorTrace()->Print("%s", message);
  if (GetEngine()) GetEngine()->SetUnsuccessfullObject(_vFace->GetFatherFace());
  RaiseMisc(file, line);
}

void KROM2PyxVContour::Add(KROM2PyxVEdge* vEdge) {
  _vEdges.push_back(vEdge);
  // The closed state is cached as -1 unknown, 0 open or 1 closed. Any change to the edge list has
  // to reset it.
  _closed = -1;
}

short KROM2PyxVContour::Suppress(KROM2PyxVEdge* vEdge) {
  const auto it = std::find(_vEdges.begin(), _vEdges.end(), vEdge);
  if (it == _vEdges.end()) return 0;
  _vEdges.erase(it);
  _closed = -1;
  // If the face is already built, its bounding edge goes as well, so that face and contour stay in
  // step. The v-edge itself is not deleted.
  if (_face && vEdge->GetEdge()) _face->RemoveBoundingCell(vEdge->GetEdge());
  return 1;
}

KROSurface* KROM2PyxVContour::GetSurface() const { return _vFace->GetSurface(); }

// Tells whether the edges form a ring by their own links, without any help from the surface's
// border. An empty contour counts as closed, so callers that need to treat it apart must test for
// emptiness before asking.
bool KROM2PyxVContour::IsClosed() {
  if (_closed != -1) return _closed == 1;
  const KROM2PyxFace* face = _vFace->GetFatherFace();
  const size_t n = _vEdges.size();
  if (n == 0) {
    _closed = 1;
    return true;
  }
  KROM2PyxVEdge* last = _vEdges.back();
  KROM2PyxVEdge* p = last->Prev(face);
  KROM2PyxVEdge* q = last->Next(face);
  // The last edge has the same neighbour on both sides. This is the case for two edges that share
  // both ends, which close on each other; a single edge is closed only if it is its own neighbour.
  if (p == q) {
    _closed = n > 1 || p == last ? 1 : 0;
    return _closed == 1;
  }
  bool chained = true;
  // Each edge must be a neighbour of the one before it, and not the one that edge was reached
  // from. The index wraps, so i = 0 tests the closing link from the last edge back to the first.
  for (size_t i = 0; i < n && chained; ++i) {
    const KROM2PyxVEdge* before = _vEdges[(i + n - 1) % n];
    const KROM2PyxVEdge* left = n > 2 ? _vEdges[(i + n - 2) % n] : nullptr;
    const KROM2PyxVEdge* e = _vEdges[i];
    KROM2PyxVEdge* a = before->Prev(face);
    KROM2PyxVEdge* b = before->Next(face);
    chained = (e == a && a != left) || (e == b && b != left);
  }
  _closed = chained ? 1 : 0;
  return chained;
}

int KROM2PyxVContour::GetOrientation(const KROM2PyxVEdge* vEdge) const {
  // An edge that comes from an older edge takes its sense from the father face. One without an
  // older edge takes it from its curve on the surface, or 1 if it has no such curve.
  if (vEdge->GetFatherEdge()) return _vFace->GetFatherFace()->GetOrientation(vEdge->GetFatherEdge());
  KROPCurve* pcurve = vEdge->GetEdgeCurve()->GetPCurveOn(GetSurface());
  return pcurve ? vEdge->GetEdgeCurve()->GetOrientation(pcurve) : 1;
}

KROPCurve* KROM2PyxVContour::GetPCurve(KROM2PyxVEdge* vEdge) const {
  return vEdge->GetPCurve(_vFace->GetFatherFace(), GetSurface());
}

// Gives the surface parameters where the v-edge starts (extremity 0) or ends (1) as the contour
// runs through it. For an edge that runs against the contour, extremity 0 is therefore its own
// end, s1. False means it has no curve on this surface.
bool KROM2PyxVContour::BorderParam(KROM2PyxVEdge* vEdge, int extremity, KROSurParam& param) const {
  KROPCurve* pcurve = GetPCurve(vEdge);
  if (!pcurve) return false;
  KROCrvParam w0, w1;
  KROSurParam s0, s1;
  vEdge->GetParamsOn(GetSurface(), pcurve, w0, w1, s0, s1);
  // In the contour's sense: the v-edge's own, or against it.
  const bool along = GetOrientation(vEdge) >= 1;
  param = (extremity == 0) == along ? s0 : s1;
  return true;
}

// Finds where an open contour begins and stops, which is what its border has to connect. Closed
// and empty contours have no extremities and give false.
bool KROM2PyxVContour::GetExtremities(KROM2PyxVEdge*& last, KROSurParam& lastParam, KROM2PyxVEdge*& first,
                                      KROSurParam& firstParam) {
  if (IsClosed() || _vEdges.empty()) return false;
  // Counterclockwise in the surface's parameters: the loop's own order, or
  // backwards for a face against its surface (its loops run the other way).
  if (Sense() > 0) {
    first = _vEdges.front();
    last = _vEdges.back();
    return BorderParam(first, 0, firstParam) && BorderParam(last, 1, lastParam);
  }
  // Walking backwards swaps both the edges and their ends: with the list a, b, c the walk begins
  // at the contour end of c and stops at the contour start of a.
  first = _vEdges.back();
  last = _vEdges.front();
  return BorderParam(first, 1, firstParam) && BorderParam(last, 0, lastParam);
}

int KROM2PyxVContour::Sense() const { return _vFace->GetGeometryOrientation() < 0 ? -1 : 1; }

// Builds the border on first use and keeps it. The kept border is returned before anything else is
// tested, so it survives later additions to the edge list. Null means that the contour closes by
// itself or has no usable extremities.
KROM2PyxBorder* KROM2PyxVContour::GetBorder() {
  if (_border) return _border;
  // This has to come before the test for closed, because IsClosed is true for an empty contour and
  // would leave it without a border.
  if (_vEdges.empty()) {
    _border = new KROM2PyxBorder(GetSurface());
    return _border;
  }
  if (IsClosed()) return nullptr;
  KROM2PyxVEdge *first = nullptr, *last = nullptr;
  KROSurParam firstParam, lastParam;
  if (!GetExtremities(last, lastParam, first, firstParam)) return nullptr;
  _border = new KROM2PyxBorder(GetSurface(), last, lastParam, first, firstParam);
  return _border;
}

// Two open contours belong together only if each one's border takes in both extremities of the
// other. Closed contours, and so empty ones too, never pair.
int KROM2PyxVContour::IsIncluding(KROM2PyxVContour* other) {
  if (IsClosed() || other->IsClosed()) return 0;
  KROM2PyxVEdge *first = nullptr, *last = nullptr, *otherFirst = nullptr, *otherLast = nullptr;
  KROSurParam firstParam, lastParam, otherFirstParam, otherLastParam;
  if (!GetExtremities(last, lastParam, first, firstParam))
    Fail(" Pb KROM2PyxVContour::IsIncluding: Pas d'extremites trouvees\n", __FILE__, __LINE__);
  if (!other->GetExtremities(otherLast, otherLastParam, otherFirst, otherFirstParam)) return 0;
  KROM2PyxBorder* mine = GetBorder();
  KROM2PyxBorder* theirs = other->GetBorder();
  if (!mine || !theirs) return 0;
  return theirs->IsIncluding(firstParam, lastParam) && mine->IsIncluding(otherFirstParam, otherLastParam) ? 1 : 0;
}

// The border is extended before the edges are added. The other's edges are appended as a block, so
// the list may then hold several separate chains; GetLoopOrder puts them in sequence by means of
// the couples.
void KROM2PyxVContour::Include(KROM2PyxVContour* other) {
  KROM2PyxBorder* border = GetBorder();
  if (!border) return;
  KROM2PyxVEdge *first = nullptr, *last = nullptr;
  KROSurParam firstParam, lastParam;
  if (other->GetExtremities(last, lastParam, first, firstParam)) border->Include(first, firstParam, last, lastParam);
  for (KROM2PyxVEdge* v : other->_vEdges) Add(v);
}

int KROM2PyxVContour::TryToInclude(KROM2PyxVContour* other) {
  if (!IsIncluding(other)) return 0;
  Include(other);
  return 1;
}

void KROM2PyxVContour::Relimit(const KROListPtr<KROM2PyxSurfaceSkip>* skips) {
  if (KROM2PyxBorder* border = GetBorder()) border->Relimit(skips);
}

KROM2PyxBorder* KROM2PyxVContour::GetBorderOwning(const KROM2PyxVEdge* vEdge) const {
  // Null can also mean that the v-edge is in the contour but no border has been built; this lookup
  // does not build one.
  return IsContaining(vEdge) ? _border : nullptr;
}

bool KROM2PyxVContour::IsContaining(const KROM2PyxVEdge* vEdge) const {
  if (!vEdge) return false;
  if (std::find(_vEdges.begin(), _vEdges.end(), vEdge) != _vEdges.end()) return true;
  int index = 0;
  return _border && _border->IsContaining(vEdge, index);
}

KROM2PyxBorder* KROM2PyxVContour::GetBorderOnSide(KROM2PyxSide side) const {
  return _border && _border->IsOnSide(side) ? _border : nullptr;
}

// Says which end of each edge touches the other: 0 for the start, 1 for the end. The two must be
// linked, as anything other than a Prev link is read as the end. Edges linked at both ends are
// ambiguous here, so MakeVertices handles them apart.
void KROM2PyxVContour::GetContactExtremities(const KROM2PyxVEdge* e1, const KROM2PyxVEdge* e2, int& x1,
                                             int& x2) const {
  const KROM2PyxFace* face = _vFace->GetFatherFace();
  x2 = e2->Prev(face) == e1 ? 0 : 1;
  x1 = e1->Prev(face) == e2 ? 0 : 1;
}

int KROM2PyxVContour::ReplaceVertex(KROVertex* oldVertex, KROVertex* newVertex) {
  for (KROM2PyxVEdge* v : _vEdges) {
    int suppressed = 0;
    v->ReplaceVertex(oldVertex, newVertex, suppressed);
  }
  return 1;
}

// Gives the v-edges in the order they follow each other round the loop. A couple stands for a
// stretch of border between two contour edges: its border v-edge comes first, then the chain from
// its end edge up to the start edge of the next couple.
std::vector<KROM2PyxVEdge*> KROM2PyxVContour::GetLoopOrder() const {
  if (!_border) return _vEdges;
  std::vector<KROM2PyxVEdge*> order;
  const int n = _border->GetNbCouples();
  const size_t m = _vEdges.size();
  for (int i = 0; i < n; ++i) {
    const KROM2PyxCouple* c = _border->GetCouple(i);
    if (c->_borderVEdge) order.push_back(c->_borderVEdge);
    const auto it = std::find(_vEdges.begin(), _vEdges.end(), c->_endVEdge);
    if (!c->_endVEdge || it == _vEdges.end()) continue;
    const KROM2PyxVEdge* stop = _border->GetCouple((i + 1) % n)->_startVEdge;
    size_t k = static_cast<size_t>(it - _vEdges.begin());
    // Counterclockwise: forwards in the list, backwards against the surface.
    const size_t step = Sense() > 0 ? 1 : m - 1;
    for (size_t count = 0; count < m; ++count, k = (k + step) % m) {
      order.push_back(_vEdges[k]);
      if (_vEdges[k] == stop) break;
    }
  }
  return order;
}

void KROM2PyxVContour::MakeVEdge(KROM2PyxSide side, KROM2PyxVFace* neighbour) {
  KROM2PyxBorder* border = GetBorder();
  if (!border) return;
  if (!neighbour) {
    // Without a neighbour, the edges on this side are dropped only if the father face rules one
    // out. If one is still possible, the side is left as it is for now.
    if (!_vFace->GetFatherFace()->CanHaveAdjFace(_vFace, side)) border->SuppressEdgesOn(side);
    return;
  }
  int redo = 0;
  // The number of couples is read anew at each turn because the border may change while a v-edge
  // is made.
  for (int k = 0; k < border->GetNbCouples();) {
    if (border->GetCouple(k)->_side != side) {
      ++k;
      continue;
    }
    bool cleaned = false;
    border->MakeVEdge(this, k, side, neighbour, cleaned);
    if (!cleaned) {
      ++k;
      continue;
    }
    // Each cleaning restarts the scan at the first couple. Four restarts are accepted and the
    // fifth raises the error, so the scan cannot go on forever.
    if (++redo > kMaxRedo) Fail("Pb KROM2PyxVContour::MakeVEdge: Max redo reach\n", __FILE__, __LINE__);
    k = 0;
  }
}

void KROM2PyxVContour::MakeEdges() {
  for (KROM2PyxVEdge* v : _vEdges) v->MakeEdge();
  if (!_border) return;
  for (int i = 0; i < _border->GetNbCouples(); ++i) {
    const KROM2PyxCouple* c = _border->GetCouple(i);
    if (c->_borderVEdge) {
      c->_borderVEdge->MakeEdge();
    } else if (!c->IsDegenerated()) {
      GetErrorTrace()->Print("KROM2PyxVContour::MakeEdges: Uncompleted border.\n");
      RaiseMisc(__FILE__, __LINE__);
    }
  }
}

void KROM2PyxVContour::AddVEdgeInFace(KROM2PyxVEdge* vEdge, KROFace* face, KROLoop* loop) {
  // A contour edge runs as its older edge in the loop; a border edge runs
  // counterclockwise in the surface's parameters, against a face that is
  // against its surface.
  int sense = GetOrientation(vEdge) < 1 ? -1 : 1;
  // Example: a border edge whose sense is -1 on a face against its surface (Sense is -1) enters
  // the loop with 1. Edges with an older edge already have their sense from the father face and
  // must not be turned again.
  if (!vEdge->GetFatherEdge()) sense *= Sense();
  const int16_t o = static_cast<int16_t>(sense);
  KROEdge* edge = vEdge->GetEdge();
  if (!edge) RaiseMisc(__FILE__, __LINE__);
  face->AddBoundingCell(edge, o, loop, GetPCurve(vEdge));
  Report(kReportItem, edge, face, nullptr);
  KROM2PyxTrace* trace = GetTrace();
  if (trace->IsActive()) {
    KROVertex* v1 = nullptr;
    KROVertex* v2 = nullptr;
    edge->GetVertices(&v1, &v2);
    trace->Print("++ edge :%d - V1:%d - V2:%d ", static_cast<int>(edge->GetPersistentTag()),
                 v1 ? static_cast<int>(v1->GetPersistentTag()) : 0, v2 ? static_cast<int>(v2->GetPersistentTag()) : 0);
    trace->Print("- orient :%d\n", static_cast<int>(o));
  }
}

void KROM2PyxVContour::AddContourInLoop(KROFace* face, KROLoop* loop) {
  std::vector<KROM2PyxVEdge*> order = GetLoopOrder();
  // The loop order of a bordered contour is counterclockwise in the
  // surface's parameters: the other way round for a face against it.
  if (_border && Sense() < 0) std::reverse(order.begin(), order.end());
  GetTrace()->Print("++ Building Loop in M2PyxFace :#%lx KROFace :#%lx  orient %d\n",
                    Address(_vFace->GetFatherFace()), Address(face), static_cast<int>(loop->GetLocation()));
  for (KROM2PyxVEdge* v : order) AddVEdgeInFace(v, face, loop);
  // Done comes after the last edge has been added, as the loop is complete only then.
  loop->Done();
}

// Makes a new face with this contour as its first loop, created with 1, where MakeDomainIn uses -1
// for an inner one. A contour that already has a face is left alone.
void KROM2PyxVContour::MakeFace() {
  if (_face) return;
  KROBody* body = GetEngine()->GetWorkingBody();
  KROFace* face = body->CreateFace();
  face->SetSurface(GetSurface(), static_cast<int16_t>(_vFace->GetGeometryOrientation()));
  Report(kReportItem, GetSurface(), face, nullptr);
  KROLoop* loop = body->CreateLoop(1);
  face->AddDomain(loop);
  AddContourInLoop(face, loop);
  _face = face;
  KROM2PyxTrace* trace = GetTrace();
  if (trace->IsActive()) {
    trace->Print("++ END Building M2PyxFace :#%lx ", Address(_vFace->GetFatherFace()));
    trace->Print(" :", face);
    trace->Print(" with support Orientation : %d\n", _vFace->GetGeometryOrientation());
  }
}

// Adds this contour as an inner loop of the outer contour's face and shares that face from then
// on. Nothing happens if the outer one has no face yet, so the caller must order the calls, as
// MakeFaces does.
void KROM2PyxVContour::MakeDomainIn(KROM2PyxVContour* outer) {
  if (_face || !outer->_face) return;
  KROLoop* loop = GetEngine()->GetWorkingBody()->CreateLoop(-1);
  outer->_face->AddDomain(loop);
  AddContourInLoop(outer->_face, loop);
  _face = outer->_face;
  // The new loop may touch the loops already in the face, so vertices that coincide are merged
  // now.
  SearchForConfusedVertices();
  KROM2PyxTrace* trace = GetTrace();
  if (trace->IsActive()) {
    trace->Print("++ END Building M2PyxFace :#%lx KROFace :#%lx\n", Address(_vFace->GetFatherFace()), Address(_face));
    trace->Print(" :\n", _face);
  }
}

// Merges vertices of different loops that lie closer than the tolerance. Vertices within one loop
// are not compared with each other. A merge makes the collected lists stale, so everything is
// collected again after each one, until a full pass finds no pair.
void KROM2PyxVContour::SearchForConfusedVertices() {
  if (!_face) return;
  const double tolerance = GetEngine()->GetTolerance();
  bool merged = true;
  while (merged) {
    merged = false;
    const int loops = _face->GetNbDomains();
    std::vector<std::vector<KROVertex*>> vertices(static_cast<size_t>(loops));
    for (int i = 1; i <= loops; ++i) {
      KROListPtrKROCell cells;
      _face->GetDomain(i)->GetAllCells(cells, 0);
      for (int k = 1; k <= cells.Size(); ++k) {
        KROVertex* v = static_cast<KROVertex*>(cells[k]);
        std::vector<KROVertex*>& set = vertices[static_cast<size_t>(i - 1)];
        // Neighbouring edges share vertices, so each vertex is kept once for its loop.
        if (std::find(set.begin(), set.end(), v) == set.end()) set.push_back(v);
      }
    }
    for (int i = 0; i < loops && !merged; ++i)
      for (int j = i + 1; j < loops && !merged; ++j)
        for (KROVertex* v1 : vertices[static_cast<size_t>(i)]) {
          if (merged) break;
          for (KROVertex* v2 : vertices[static_cast<size_t>(j)]) {
            if (v1 == v2 || !v1->GetPoint() || !v2->GetPoint()) continue;
            // Squared lengths are compared to save the root: a tolerance of 0.001 means a limit of
            // 0.000001. A distance equal to the tolerance does not merge.
            if ((v1->GetPoint()->GetMathPoint() - v2->GetPoint()->GetMathPoint()).SquareNorm() >=
                tolerance * tolerance)
              continue;
            GetTrace()->Print("KROM2PyxVContour::SearchForConfusedVertices :Merging  V2:%d in V1:%d \n",
                              static_cast<int>(v2->GetPersistentTag()), static_cast<int>(v1->GetPersistentTag()));
            KROBody* body = GetEngine()->GetWorkingBody();
            body->ForceActivate();
            KROTopologicalOperator topology(GetFactory(), GetEngine()->GetReport(), body);
            topology.MergeVertices(v1, v2, 1);
            // The contours' v-edges still refer to the vertex merged away, so they are switched to
            // the one that stays.
            _vFace->ReplaceVertex(v2, v1);
            body->ForceActivate();
            merged = true;
            break;
          }
        }
  }
}

// Tests one point of this contour, the start of its first edge, against the other contour.
// Parameters can be compared only on one surface, so different surfaces give 0, as does an empty
// contour.
int KROM2PyxVContour::IsInside(KROM2PyxVContour* other) {
  if (GetSurface() != other->GetSurface() || _vEdges.empty()) return 0;
  const auto startOf = [&](KROM2PyxVEdge* v, KROSurParam& p) {
    KROPCurve* pcurve = GetPCurve(v);
    KROCrvParam w0, w1;
    KROSurParam s0, s1;
    v->GetParamsOn(GetSurface(), pcurve, w0, w1, s0, s1);
    p = s0;
  };
  KROSurParam p;
  startOf(_vEdges.front(), p);
  if (KROFace* face = other->GetFace()) {
    KROPositionPtFaceOperator* position = KROCreatePositionPtFaceOperator(GetFactory(), p, face);
    if (!position) return 0;
    position->Run();
    const int answer = position->GetPosition();
    position->Remove();
    // Only the answer 1 counts as outside here, whereas the loop test below treats -1 as outside.
    // The two results must not be mixed up.
    return answer != 1 ? 1 : 0;
  }
  const std::vector<KROM2PyxVEdge*> order = other->GetLoopOrder();
  if (order.empty()) return 0;
  std::vector<KROPCurve*> pcurves;
  std::vector<KROCrvParam> starts, ends;
  for (KROM2PyxVEdge* v : order) {
    KROPCurve* pcurve = other->GetPCurve(v);
    KROCrvParam w0, w1;
    KROSurParam s0, s1;
    v->GetParamsOn(GetSurface(), pcurve, w0, w1, s0, s1);
    // The bounds are swapped for an edge that runs against the contour, so that start and end
    // follow the loop's direction from edge to edge.
    if (other->GetOrientation(v) < 1) std::swap(w0, w1);
    pcurves.push_back(pcurve);
    starts.push_back(w0);
    ends.push_back(w1);
  }
  KROPositionPtLoop loop(GetFactory(), p, static_cast<int>(pcurves.size()), pcurves.data(), starts.data(),
                         ends.data(), GetEngine()->GetTolerance());
  loop.Run();
  int position = loop.GetPosition();
  // A result of 0 decides nothing, so the start of the second edge is tried as well. If that is 0
  // too, the contour is taken to be inside.
  if (position == 0 && _vEdges.size() > 1) {
    startOf(_vEdges[1], p);
    loop.SetUV(p);
    loop.Run();
    position = loop.GetPosition();
  }
  if (position == 0) {
    GetTrace()->Print("KROM2PyxVContour::IsInside: contours #%lx and #%lx position unclear.\n", Address(this),
                      Address(other));
    position = 1;
  }
  return position != -1 ? 1 : 0;
}

void KROM2PyxVContour::Dump() const {
  KROM2PyxTrace* trace = GetTrace();
  if (!trace->IsActive()) return;
  trace->Print(" contour :#%lx  closed :#%x  Border :#%lx  Edges issues de zim\n", Address(this),
               static_cast<unsigned>(_closed), Address(_border));
  for (KROM2PyxVEdge* v : _vEdges) v->Dump();
  trace->Print(" Edges du border \n");
  if (!_border) return;
  for (int i = 0; i < _border->GetNbCouples(); ++i) {
    const KROM2PyxCouple* c = _border->GetCouple(i);
    if (c->_borderVEdge)
      c->_borderVEdge->Dump();
    else
      trace->Print(" vEdge=NULL \n");
  }
}

// Vertices where v-edges meet.

void KROM2PyxVContour::MakeVertices(short& redo) {
  const KROM2PyxFace* face = _vFace->GetFatherFace();
  const size_t n = _vEdges.size();
  const KROM2PyxVEdge* remembered = nullptr;
  // A snapshot: suppressions end the run (the caller runs it again).
  const std::vector<KROM2PyxVEdge*> edges = _vEdges;
  for (size_t i = 0; i < n; ++i) {
    KROM2PyxVEdge* e = edges[i];
    KROM2PyxVEdge* l = edges[(i + n - 1) % n];
    KROM2PyxVEdge* nx = edges[(i + 1) % n];
    KROM2PyxVEdge* p = e->Prev(face);
    KROM2PyxVEdge* q = e->Next(face);
    // One neighbour on both sides: two edges that share both ends, a closed edge that is its own
    // neighbour, or an edge with no neighbour at all. Prev and Next cannot tell the ends apart
    // here, so the orientations do.
    if (p == q) {
      KROM2PyxVEdge* x = p;
      // When both edges run the same way, the start of e meets the end of x, so s is 1. Otherwise
      // start meets start and s is 0. The opposite end of x then serves for the end of e.
      int s = x && e->GetVEdgeOrientation(face) == x->GetVEdgeOrientation(face) ? 1 : 0;
      const bool inContour = x && (x == l || x == nx);
      if (inContour)
        MakeVertexBetween(e, 0, x, s, e->GetStartPoint(), redo);
      else
        MakeVertexWithOrientedBorder(e, 0, x, s, e->GetStartPoint(), redo);
      // A closed edge meets itself at one point, so the first call has already joined both of its
      // ends.
      if (x != e && !redo) {
        s = 1 - s;
        if (inContour)
          MakeVertexBetween(x, s, e, 1, e->GetEndPoint(), redo);
        else
          MakeVertexWithOrientedBorder(e, 1, x, s, e->GetEndPoint(), redo);
      }
    } else {
      // In a list of two edges, the edge before and the edge after are the same one; remembering
      // it keeps the second turn from handling the same pair again.
      if (e != remembered && (l == p || l == q)) {
        remembered = l;
        int xl = 0, xe = 0;
        GetContactExtremities(l, e, xl, xe);
        const KROMathPoint* point = xe == 1 ? e->GetEndPoint() : e->GetStartPoint();
        int code = 10;
        // A further edge may match at the same point. It is asked for from both sides and joins
        // in, so that all three get the same vertex.
        KROM2PyxVEdge* third = l->GetOtherNextMatching(e, code);
        if (!third) third = e->GetOtherNextMatching(l, code);
        KROM2PyxVEdge* const meeting[3] = {l, e, third};
        const int codes[3] = {xl, xe, code};
        BuildVertexBetween(meeting, codes, third ? 3 : 2, point, redo);
      } else {
        remembered = nullptr;
      }
      for (KROM2PyxVEdge* y : {p, q}) {
        // Neighbours beside e in the list are dealt with as the loop goes round. What remains is
        // an edge linked to e but apart from it in the list, with a border v-edge between the two.
        if (!y || y == l || y == nx || redo) continue;
        int xe = 0, xy = 0;
        GetContactExtremities(e, y, xe, xy);
        MakeVertexBetween(e, xe, y, xy, nullptr, redo);
      }
    }
    if (redo) return;
  }
  MakeCornerVertices();
}

// With a known point the two edges are joined directly. Without one, the border v-edge between
// them is looked up and takes part too; not finding it is an error.
void KROM2PyxVContour::MakeVertexBetween(KROM2PyxVEdge* e1, int x1, KROM2PyxVEdge* e2, int x2,
                                         const KROMathPoint* point, short& redo) {
  if (point) {
    KROM2PyxVEdge* const edges[2] = {e1, e2};
    const int codes[2] = {x1, x2};
    BuildVertexBetween(edges, codes, 2, point, redo);
    return;
  }
  std::vector<KROM2PyxVEdge*> around;
  int code = kNearest;
  KROM2PyxVEdge* between = GetVEdgeBetween(e1, e2, around, code);
  if (!between) Fail("KROM2PyxVContour::MakeVertexBetween :third edge not found.\n", __FILE__, __LINE__);
  std::vector<KROM2PyxVEdge*> edges = {e1, e2};
  std::vector<int> codes = {x1, x2};
  if (!around.empty()) {
    for (KROM2PyxVEdge* v : around) {
      edges.push_back(v);
      codes.push_back(kNearest);
    }
  } else {
    edges.push_back(between);
    codes.push_back(code);
  }
  BuildVertexBetween(edges.data(), codes.data(), static_cast<int>(edges.size()), nullptr, redo);
}

void KROM2PyxVContour::MakeVertexWithOrientedBorder(KROM2PyxVEdge* e, int x, KROM2PyxVEdge* other, int xOther,
                                                    const KROMathPoint* point, short& redo) {
  // The border v-edge of the couple that e leaves at this end (its start in
  // the contour's sense is where a couple ends).
  KROM2PyxVEdge* borderVEdge = nullptr;
  if (KROM2PyxBorder* border = GetBorder()) {
    // The end of e where it leaves the interior counterclockwise.
    const bool loopEnd = ((x == 1) == (GetOrientation(e) >= 1)) == (Sense() > 0);
    for (int i = 0; i < border->GetNbCouples() && !borderVEdge; ++i) {
      const KROM2PyxCouple* c = border->GetCouple(i);
      if ((loopEnd && c->_startVEdge == e) || (!loopEnd && c->_endVEdge == e)) borderVEdge = c->_borderVEdge;
    }
  }
  // The border v-edge or the other edge may be null; BuildVertexBetween skips such entries along
  // with their codes.
  KROM2PyxVEdge* const edges[3] = {borderVEdge, e, other};
  const int codes[3] = {kNearest, x, xOther};
  BuildVertexBetween(edges, codes, 3, point, redo);
}

// Looks among the couples that touch the first edge. A single candidate is returned without
// testing it against the second edge; with several, the one that meets the second edge closest to
// either of its ends is chosen.
KROM2PyxVEdge* KROM2PyxVContour::GetVEdgeBetween(KROM2PyxVEdge* e1, KROM2PyxVEdge* e2,
                                                 std::vector<KROM2PyxVEdge*>& around, int& code) {
  around.clear();
  code = kNearest;
  KROM2PyxBorder* border = GetBorder();
  if (!border) return nullptr;
  std::vector<KROM2PyxVEdge*> candidates;
  for (int i = 0; i < border->GetNbCouples(); ++i) {
    const KROM2PyxCouple* c = border->GetCouple(i);
    if (c->_startVEdge != e1 && c->_endVEdge != e1) continue;
    if (!c->_borderVEdge) {
      GetErrorTrace()->Print("KROM2PyxBorder::GetAdjEdges Border edge does not exist between edge=#%lx  and edge=#%lx\n",
                             Address(c->_startVEdge), Address(c->_endVEdge));
      if (GetEngine()) GetEngine()->SetUnsuccessfullObject(e1->GetFatherEdge());
      RaiseMisc(__FILE__, __LINE__);
    }
    candidates.push_back(c->_borderVEdge);
  }
  if (candidates.size() == 1) return candidates.front();
  // The candidate meeting edge 2 nearest to one of its ends.
  KROM2PyxVEdge* best = nullptr;
  double nearest = 0.0;
  for (KROM2PyxVEdge* c : candidates) {
    const KROMathPoint* meeting = c->GetIntersectionPoint(*e2);
    if (!meeting) continue;
    const double d = std::min((*meeting - *e2->GetStartPoint()).SquareNorm(), (*meeting - *e2->GetEndPoint()).SquareNorm());
    if (!best || d < nearest) {
      best = c;
      nearest = d;
    }
  }
  return best;
}

// Brings the given ends together on one vertex. Vertices that the ends already have are merged
// into the first one found; only if there is none is a new vertex made. That vertex is then set on
// every end. Redo grows by the number of v-edges suppressed on the way.
void KROM2PyxVContour::BuildVertexBetween(KROM2PyxVEdge* const* given, const int* givenCodes, int count,
                                          const KROMathPoint* point, short& redo) {
  std::vector<KROM2PyxVEdge*> edges;
  std::vector<int> codes;
  // A closed v-edge may take part with both its ends.
  for (int k = 0; k < count; ++k)
    if (given[k]) {
      edges.push_back(given[k]);
      codes.push_back(givenCodes[k]);
    }
  const size_t n = edges.size();
  // A vertex needs at least two ends, so a lone edge is left as it is.
  if (n < 2) return;
  // Without a given point the first two edges must intersect, so callers put an intersecting pair
  // at the front.
  const KROMathPoint at = point ? *point : *edges[0]->GetIntersectionPoint(*edges[1]);
  // The end of each edge taking part: start (true) or end.
  std::vector<bool> atStart(n);
  for (size_t k = 0; k < n; ++k)
    atStart[k] = codes[k] == 0 || (codes[k] != 1 && StartIsNearest(edges[k], at));
  const auto vertexOf = [&](size_t k) { return atStart[k] ? edges[k]->GetStartVertex() : edges[k]->GetEndVertex(); };

  KROVertex* v = nullptr;
  // The vertex is read afresh at each turn, so an end already switched to the kept vertex by an
  // earlier merge is passed over.
  for (size_t k = 0; k < n; ++k) {
    KROVertex* w = vertexOf(k);
    if (!w) continue;
    if (!v) {
      v = w;
      continue;
    }
    if (w == v) continue;
    KROM2PyxTrace* trace = GetTrace();
    if (trace->IsActive()) {
      trace->Print(" KROM2PyxVContour::BuildVertexBetween pt:", at);
      trace->Print(" vi :", w->GetPoint());
      trace->Print(" merged in \n", v->GetPoint());
    }
    KROTopologicalOperator topology(GetFactory(), GetEngine()->GetReport(), GetEngine()->GetWorkingBody());
    topology.MergeVertices(v, w, 1);
    bool replaced = true;
    // Every edge is offered the replacement, not just the one that supplied the vertex, since
    // several may have been using it.
    for (size_t m = 0; m < n; ++m) {
      int suppressed = 0;
      if (!edges[m]->ReplaceVertex(w, v, suppressed)) replaced = false;
      redo = static_cast<short>(redo + suppressed);
    }
    if (!replaced) {
      GetErrorTrace()->Print("KROM2PyxVContour::BuildVertexBetween: Replace vertex failed.\n");
      RaiseUnMerged(__FILE__, __LINE__);
    }
  }
  KROMacroPoint* macro = nullptr;
  if (v) macro = dynamic_cast<KROMacroPoint*>(v->GetPoint());
  if (!macro) macro = GetFactory()->CreateMacroPoint();
  for (size_t k = 0; k < n; ++k)
    if (!vertexOf(k)) {
      KROPointOnEdgeCurve* end = edges[k]->GetMatchingPoec(atStart[k] ? 0 : 1);
      // Ends that already have a vertex add nothing here, and a point shared by two ends goes in
      // only once.
      if (end && !macro->ContainsPoint(end)) macro->AddPoint(end);
    }
  if (!v) {
    v = GetEngine()->GetWorkingBody()->CreateVertex();
    v->SetPoint(macro);
  }
  // A suppression has changed the contour, so the vertex is not set on edges that may be out of
  // date; the caller runs again with a fresh list.
  if (redo) return;
  bool refused = false;
  for (size_t k = 0; k < n; ++k) {
    int suppressed = 0;
    if (!edges[k]->SetVertex(v, atStart[k] ? 0 : 1, suppressed)) refused = true;
    redo = static_cast<short>(redo + suppressed);
  }
  // If any end refuses the vertex, all the edges taking part are disabled before the error is
  // raised, so none of them stays in use half joined.
  if (refused) {
    for (KROM2PyxVEdge* e : edges) e->Disable();
    RaiseUnMerged(__FILE__, __LINE__);
  }
}

// Corner 0 starts the search and a returned 0 ends it. At each corner, four v-edges from the faces
// around it get one vertex.
void KROM2PyxVContour::MakeCornerVertices() {
  KROM2PyxVEdge* four[4] = {nullptr, nullptr, nullptr, nullptr};
  const int codes[4] = {kNearest, kNearest, kNearest, kNearest};
  for (int corner = GetNextCornerEdges(0, four); corner; corner = GetNextCornerEdges(corner, four)) {
    short redo = 0;
    BuildVertexBetween(four, codes, 4, nullptr, redo);
  }
}

// Finds the next corner where this contour's border turns from one side to another, with the four
// v-edges that meet there: two from this border and two from the faces across. All four are set
// when the result is not 0.
int KROM2PyxVContour::GetNextCornerEdges(int corner, KROM2PyxVEdge* out[4]) {
  KROM2PyxBorder* border = _border;
  if (!border) return 0;
  for (;;) {
    KROM2PyxVEdge* two[2] = {nullptr, nullptr};
    corner = border->GetNextCornerEdges(corner, two);
    if (!corner) return 0;
    const KROM2PyxSide s1 = border->GetSide(two[0]);
    const KROM2PyxSide s2 = border->GetSide(two[1]);
    KROM2PyxVFace* f1 = s1 != KROM2PyxSideNone ? _vFace->AdjFace(s1) : nullptr;
    KROM2PyxVFace* f2 = s2 != KROM2PyxSideNone ? _vFace->AdjFace(s2) : nullptr;
    if (!f1 || !f2) {
      // A corner on the grid's outside: nothing meets there but these two.
      GetErrorTrace()->Print("KROM2PyxVContour::GetNextCornerEdges: ???\n");
      continue;
    }
    KROM2PyxVEdge* third = nullptr;
    KROM2PyxVEdge* fourth = nullptr;
    // If s1 is the right side and s2 the top, f1 is the face to the right, f2 the one above and f3
    // the one diagonally across, reached through f1.
    KROM2PyxVFace* f3 = f1->AdjFace(s2);
    const KROM2PyxSide o1 = KROM2PyxSurfaceUtility->Opposite(s1), o2 = KROM2PyxSurfaceUtility->Opposite(s2);
    KROM2PyxVEdge* diagonal[2] = {nullptr, nullptr};
    // Seen from the diagonal face, the same corner lies between the opposite sides, left and
    // bottom in that example. If it has no border corner there, the edges come from the two direct
    // neighbours, each asked about the side it shares with this face.
    if (f3 && f3->GetCornerEdgesOn(o1, o2, diagonal)) {
      third = diagonal[0];
      fourth = diagonal[1];
    } else {
      f1->GetAdjEdgeOnCorner(o1, s2, third);
      f2->GetAdjEdgeOnCorner(o2, s1, fourth);
    }
    if (!third || !fourth)
      Fail("KROM2PyxVContour::GetNextCornerEdges: Relevant corner not found.\n", __FILE__, __LINE__);
    out[0] = two[0];
    out[1] = two[1];
    out[2] = third;
    out[3] = fourth;
    return corner;
  }
}
