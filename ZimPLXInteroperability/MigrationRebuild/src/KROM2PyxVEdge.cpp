// V-edges: chains per face, the pcurves and sides of grid surfaces they lie
// on, their vertices and the newer edge made of them.
#include "KROM2PyxVEdge.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>

#include "KROBody.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KRODistanceOperators.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROEdgeCurveComputation.h"
#include "KROEdgeOperator.h"
#include "KROGeoFactory.h"
#include "KROInteropErrors.h"
#include "KROM2PyxCurveBuilder.h"
#include "KROM2PyxEdge.h"
#include "KROM2PyxFace.h"
#include "KROM2PyxTrace.h"
#include "KROM2PyxVFace.h"
#include "KROM2PyxVertex.h"
#include "KROMathDirection.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROPCurve.h"
#include "KROPLine.h"
#include "KROPoint.h"
#include "KROPointOnEdgeCurve.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROTopologicalOperator.h"
#include "KROVertex.h"

namespace {

// An end point matches exactly within a tenth of a micron.
constexpr double kExactGap = 0.0000001;
// The journal's item type of an old-to-new pair.
constexpr int kReportItem = 21;

// Serves trace text. Where unsigned long has 32 bits the upper half of a 64-bit pointer is lost,
// so the value must not be turned back into a pointer.
unsigned long Address(const void* p) { return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p)); }

[[noreturn]] void RaiseMisc(const char* file, int line) {
  (new KROInteropInternalError(KROInteropMiscError))->Setup(file, line)->Throw(file, line);
}

// Whether both ends of the pcurve lie on the border of its surface's box.
bool EndsOnBorder(const KROPCurve* pcurve) {
  // The two ends alone are tested: a pcurve that crosses the inside from one side to another
  // passes too. IsOnBorder therefore pairs this with the side of the whole pcurve.
  KROCrvLimits limits;
  pcurve->GetLimits(limits);
  const KROSurface* surface = pcurve->GetSurface();
  return KROM2PyxSurfaceUtility->GetSide(surface, pcurve->EvalSurParam(limits.GetLow())) != KROM2PyxSideNone &&
         KROM2PyxSurfaceUtility->GetSide(surface, pcurve->EvalSurParam(limits.GetHigh())) != KROM2PyxSideNone;
}

}  // namespace

KROM2PyxVEdge::KROM2PyxVEdge(KROM2PyxEngine* engine, KROEdgeCurve* edgeCurve, int orientation, KROM2PyxEdge* father)
    : KROM2PyxObject(engine), _father(father) {
  // MakeBuilder deletes the builder it replaces, so _builder must already be null when this first
  // call comes.
  MakeBuilder(edgeCurve, orientation);
}

KROM2PyxVEdge::~KROM2PyxVEdge() {
  // The twin is cut loose if it still points back here, or it would keep a dangling pointer.
  // Neighbours' chain links are not touched by the destructor.
  if (_twin && _twin->_twin == this) _twin->_twin = nullptr;
  delete _builder;
}

void KROM2PyxVEdge::SetTwin(KROM2PyxVEdge* twin) {
  _twin = twin;
  if (!twin) return;
  twin->_twin = this;
  // Fills the gaps of this v-edge from the twin and overwrites nothing already set. Start goes to
  // start and end to end, so twins must run the same way.
  if (!_start) _start = twin->_start;
  if (!_end) _end = twin->_end;
  if (!_edge) _edge = twin->_edge;
}

// Replaces the builder and everything derived from it. The new one is complete before the old one
// is deleted, so an exception in BuildPoecs leaves the v-edge as it was, and an edge curve taken
// from the old builder can be passed in.
void KROM2PyxVEdge::MakeBuilder(KROEdgeCurve* edgeCurve, int orientation) {
  std::unique_ptr<KROM2PyxCurveBuilder> builder(new KROM2PyxCurveBuilder(edgeCurve, orientation));
  // The ends live in the edge curve's own factory (the kernel keeps a
  // point on an edge curve with its curve).
  if (edgeCurve && edgeCurve->GetFactory()) builder->BuildPoecs(edgeCurve->GetFactory());
  delete _builder;
  _builder = builder.release();
  // A negative length means not yet measured; GetLength fills it on demand. Without this reset it
  // would return the length of the former curve.
  _length = -1.0;
  GetTrace()->Print(" vEdge :#%lx  sur crvB :#%lx\n", Address(this), Address(_builder));
}

void KROM2PyxVEdge::Delete() {
  // The object may be gone after this call, so the caller must not touch it again.
  if (--_references <= 0) delete this;
}

void KROM2PyxVEdge::Fail(const char* message, const char* file, int line) const {
  // The message needs one %lx for the address. The father edge is recorded as failed before the
  // throw, which is how the failure gets back to the intermediate edge. Control does not return to
  // the caller.
  GetErrorTrace()->Print(message, Address(this));
  if (GetEngine()) GetEngine()->SetUnsuccessfullObject(_father);
  RaiseMisc(file, line);
}

// Chaining.

KROM2PyxVEdge::Link* KROM2PyxVEdge::FindLink(const KROM2PyxFace* face) {
  for (Link& link : _links)
    if (link.face == face) return &link;
  return nullptr;
}

const KROM2PyxVEdge::Link* KROM2PyxVEdge::FindLink(const KROM2PyxFace* face) const {
  for (const Link& link : _links)
    if (link.face == face) return &link;
  return nullptr;
}

// Fills one side of the link for a face, making the link on first use. Setting the same neighbour
// again does nothing; a different one, or null, over a filled side raises an error. After
// SetNext(b, f), a second SetNext(b, f) passes and SetNext(c, f) throws. ReplaceLink is the way to
// change a side already set.
void KROM2PyxVEdge::SetChain(KROM2PyxVEdge* neighbour, KROM2PyxFace* face, bool next) {
  Link* link = FindLink(face);
  if (!link) {
    _links.push_back(Link{nullptr, nullptr, face});
    // Taken from the vector after the insertion, which may have moved its elements.
    link = &_links.back();
  }
  KROM2PyxVEdge*& slot = next ? link->next : link->prev;
  if (slot == neighbour) return;
  if (slot) {
    GetErrorTrace()->Print("KROM2PyxVEdge::SetChain : Pb Chainage\n");
    if (GetEngine()) GetEngine()->SetUnsuccessfullObject(_father);
    RaiseMisc(__FILE__, __LINE__);
  }
  slot = neighbour;
}

void KROM2PyxVEdge::SetNext(KROM2PyxVEdge* next, KROM2PyxFace* face) { SetChain(next, face, true); }
void KROM2PyxVEdge::SetPrev(KROM2PyxVEdge* prev, KROM2PyxFace* face) { SetChain(prev, face, false); }

KROM2PyxVEdge* KROM2PyxVEdge::Prev(const KROM2PyxFace* face) const {
  const Link* link = FindLink(face);
  return link ? link->prev : nullptr;
}

KROM2PyxVEdge* KROM2PyxVEdge::Next(const KROM2PyxFace* face) const {
  const Link* link = FindLink(face);
  return link ? link->next : nullptr;
}

KROM2PyxVEdge* KROM2PyxVEdge::OrientedPrev(const KROM2PyxFace* face) const {
  // Prev and Next follow the chain of the face; the oriented pair follows the v-edge's own
  // direction. With orientation -1 the two swap, so the neighbour before it in its own direction
  // is the chain's next.
  return GetVEdgeOrientation(face) == 1 ? Prev(face) : Next(face);
}

KROM2PyxVEdge* KROM2PyxVEdge::OrientedNext(const KROM2PyxFace* face) const {
  return GetVEdgeOrientation(face) == 1 ? Next(face) : Prev(face);
}

KROM2PyxFace* KROM2PyxVEdge::GetFace(int index) const {
  // Counts from 0, unlike the kernel lists in this code, which count from 1. An index out of range
  // gives null.
  return index >= 0 && index < GetNbFaces() ? _links[static_cast<size_t>(index)].face : nullptr;
}

bool KROM2PyxVEdge::IsOnFace(const KROM2PyxFace* face) const { return FindLink(face) != nullptr; }

bool KROM2PyxVEdge::IsNextTo(const KROM2PyxVEdge* other) const {
  for (const Link& link : _links)
    if (link.prev == other || link.next == other) return true;
  return false;
}

void KROM2PyxVEdge::Unlink(const KROM2PyxFace* face) {
  for (auto it = _links.begin(); it != _links.end(); ++it)
    if (it->face == face) {
      _links.erase(it);
      // The erase invalidates the iterator, so the loop has to stop here. SetChain makes one link
      // per face, so there is no second to look for. The neighbours keep their own links to this
      // v-edge.
      return;
    }
}

void KROM2PyxVEdge::ReplaceLink(KROM2PyxVEdge* oldVEdge, KROM2PyxVEdge* newVEdge, const KROM2PyxFace* face) {
  Link* link = FindLink(face);
  if (!link) return;
  // Both sides are tested, because in a chain of two v-edges the same neighbour is previous and
  // next at once. Filled sides may be overwritten here, with null too, which SetChain refuses.
  if (link->prev == oldVEdge) link->prev = newVEdge;
  if (link->next == oldVEdge) link->next = newVEdge;
}

// Takes the v-edge out of its chains by joining its neighbours across it. In the chain a, b, c,
// suppressing b makes a the previous of c and c the next of a, and the face is then told. This
// function itself deletes nothing, whatever the trace text says.
void KROM2PyxVEdge::Suppress() {
  for (size_t k = 0; k < _links.size(); ++k) {
    // A copy, so the three calls below work with the same neighbours and face even if _links
    // changes meanwhile.
    const Link link = _links[k];
    if (link.next) link.next->ReplaceLink(this, link.prev, link.face);
    if (link.prev) link.prev->ReplaceLink(this, link.next, link.face);
    if (link.face) link.face->Suppress(this);
  }
  GetTrace()->Print("KROM2PyxVEdge::Suppress - vEdge %lx has been destroyed.\n", Address(this));
}

void KROM2PyxVEdge::Disable() {
  // The faces are gathered first, so the calls on them do not run while _links is being walked.
  std::vector<KROM2PyxFace*> faces;
  for (const Link& link : _links) faces.push_back(link.face);
  for (KROM2PyxFace* face : faces)
    if (face) face->Disable(this);
}

int KROM2PyxVEdge::GetVEdgeOrientation(const KROM2PyxFace* face) const {
  // Anything but 1 from the face counts as reversed, and so does a null face.
  return face && face->GetOrientation(_father) == 1 ? 1 : -1;
}

// Finds a face where the other v-edge is the neighbour on exactly one side, moves on to the next
// link, the first after the last, and returns the neighbour on the same side there. With three
// links and a match on the previous side of link 2, the candidate is the previous of link 0.
KROM2PyxVEdge* KROM2PyxVEdge::GetOtherNextMatching(const KROM2PyxVEdge* other, int& code) const {
  code = 10;
  const size_t n = _links.size();
  if (n < 2) return nullptr;
  for (size_t k = 0; k < n; ++k) {
    const Link& link = _links[k];
    const Link& following = _links[(k + 1) % n];
    KROM2PyxVEdge* candidate = nullptr;
    int a = 0;
    if (link.prev == other && link.next != other) {
      candidate = following.prev;
      a = 0;
    } else if (link.next == other && link.prev != other) {
      candidate = following.next;
      a = 1;
    } else {
      continue;
    }
    if (candidate == other) candidate = nullptr;
    // The code is 0 or 1, the values by which GetMatchingPoec(int) picks the start or the end. For
    // a match on the previous side, equal orientations on the following face give 1 and unequal
    // ones 0; on the next side it is the reverse. It stays 10 when there is no candidate.
    if (candidate)
      code = GetVEdgeOrientation(following.face) == candidate->GetVEdgeOrientation(following.face) ? 1 - a : a;
    return candidate;
  }
  return nullptr;
}

// Answers 1 when, on each face taken by itself, this v-edge and its neighbours have one and the
// same owning surface. A v-edge owned by two surfaces gives 0 at once. Different faces may have
// different surfaces, and no links at all gives 1.
int KROM2PyxVEdge::IsSharingSurfWithNeighbs() const {
  for (const Link& link : _links) {
    if (!link.face) continue;
    const KROM2PyxVEdge* three[3] = {this, link.prev, link.next};
    KROSurface* first = nullptr;
    bool seen = false;
    for (const KROM2PyxVEdge* v : three) {
      if (!v) continue;
      KROSurface* owning[2] = {nullptr, nullptr};
      if (link.face->GetSurfaceOwning(v, owning) == 2) return 0;
      if (seen && owning[0] != first) return 0;
      first = owning[0];
      seen = true;
    }
  }
  return 1;
}

// Surfaces and pcurves.

void KROM2PyxVEdge::SetExcludedSurface(KROSurface* surface, KROM2PyxFace* face) {
  // Holds a single pair: a second call replaces the first.
  _excludedSurface = surface;
  _excludedFace = face;
}

int KROM2PyxVEdge::IsOnSurface(const KROSurface* surface, const KROM2PyxFace* face) const {
  // The exclusion counts for its own face alone. A call without a face ignores it and looks just
  // at the pcurves.
  if (face && face == _excludedFace && surface == _excludedSurface) return 0;
  KROEdgeCurve* curve = GetEdgeCurve();
  return curve && curve->GetPCurveOn(surface) ? 1 : 0;
}

KROM2PyxVEdge* KROM2PyxVEdge::GetEdgeOn(const KROSurface* surface) const {
  for (const Link& link : _links) {
    if (link.prev && link.prev->IsOnSurface(surface)) return link.prev;
    if (link.next && link.next->IsOnSurface(surface)) return link.next;
  }
  return nullptr;
}

KROM2PyxVEdge* KROM2PyxVEdge::GetEdgeOn(const KROM2PyxVFace* vFace) const {
  std::vector<KROM2PyxVEdge*> on;
  GetEdgesOn(vFace->GetSurface(), on);
  // A single hit is returned without asking about its face; with more, the father face decides.
  // The list can name one neighbour twice, when it adjoins this v-edge on two faces.
  if (on.size() < 2) return on.empty() ? nullptr : on.front();
  for (KROM2PyxVEdge* v : on)
    if (v->IsOnFace(vFace->GetFatherFace())) return v;
  return nullptr;
}

KROPCurve* KROM2PyxVEdge::GetPCurve(const KROM2PyxVContour* contour) {
  KROSurface* surface = contour->GetSurface();
  // Settled first, so that the overload below, which may rebuild the edge curve on a seam, runs
  // just for surfaces this edge lies on.
  if (!GetEdgeCurve()->GetPCurveOn(surface)) return nullptr;
  return GetPCurve(contour->GetFatherFace()->GetFatherFace(), surface);
}

void KROM2PyxVEdge::GetSurParams(const KROM2PyxVContour* contour, KROSurParam& s0, KROSurParam& s1) {
  KROPCurve* pcurve = GetPCurve(contour);
  KROCrvParam w0, w1;
  GetParamsOn(contour->GetSurface(), pcurve, w0, w1, s0, s1);
}

void KROM2PyxVEdge::GetExtremityOnSide(const KROM2PyxVContour* contour, int end, KROSurParam& param) {
  KROSurParam s0, s1;
  GetSurParams(contour, s0, s1);
  param = end ? s1 : s0;
}

void KROM2PyxVEdge::GetLimitsOn(const KROM2PyxVContour* contour, KROPCurve*& pcurve, KROCrvParam& w0,
                                KROCrvParam& w1) {
  pcurve = GetPCurve(contour);
  // Without a pcurve the two parameters stay as the caller passed them, so the pcurve has to be
  // tested before they are used.
  if (!pcurve) return;
  KROSurParam s0, s1;
  // In the edge's direction: the end first against the edge curve.
  GetParamsOn(contour->GetSurface(), pcurve, w0, w1, s0, s1);
}

int KROM2PyxVEdge::GetEdgesOn(const KROSurface* surface, std::vector<KROM2PyxVEdge*>& out) const {
  int count = 0;
  for (const Link& link : _links) {
    for (KROM2PyxVEdge* v : {link.prev, link.next})
      if (v && v->IsOnSurface(surface)) {
        // Appends without clearing the list, and adds a neighbour again for each link side it is
        // found on. The count returned covers this call's additions.
        out.push_back(v);
        ++count;
      }
  }
  return count;
}

void KROM2PyxVEdge::GetParamsOn(KROSurface* surface, KROPCurve*& pcurve, KROCrvParam& w0, KROCrvParam& w1,
                                KROSurParam& s0, KROSurParam& s1) const {
  _builder->GetParamsOn(surface, pcurve, w0, w1, s0, s1);
}

void KROM2PyxVEdge::GetSurParams(const KROM2PyxFace* face, KROSurface* surface, KROSurParam& s0, KROSurParam& s1) {
  KROPCurve* pcurve = GetPCurve(face, surface);
  KROCrvParam w0, w1;
  GetParamsOn(surface, pcurve, w0, w1, s0, s1);
}

// Off a seam the first pcurve is the answer. On a seam the edge has a pcurve at both sides of the
// surface, and the one on the face's side is chosen from the direction of the matter at the edge's
// middle.
KROPCurve* KROM2PyxVEdge::GetPCurve(const KROM2PyxFace* face, KROSurface* surface) {
  KROEdgeCurve* curve = GetEdgeCurve();
  KROPCurve* first = curve->GetPCurveOn(surface);
  if (!first || !curve->HasSecondPCurveOn(surface) || !IsOnSeam(surface)) return first;
  // IsOnSeam may have rebuilt the edge curve.
  curve = GetEdgeCurve();
  first = curve->GetPCurveOn(surface);
  KROMathVector matter, out;
  KROSurParam at;
  GetMatterVector(face, surface, matter, at);
  KROM2PyxSide side = KROM2PyxSurfaceUtility->GetNearestSide(surface, at);
  KROM2PyxSurfaceUtility->GetVectorOut(surface, at, side, out);
  // A matter vector that agrees with the outward vector of this side means the face continues
  // beyond it, at the opposite side. With outward (1,0,0), matter (1,0,0) gives 1 and flips the
  // side; matter (-1,0,0) gives -1 and keeps it.
  if (out * matter >= 0.0) side = KROM2PyxSurfaceUtility->Opposite(side);
  KROListPtr<KROPCurve> pcurves;
  curve->GetPCurvesOn(surface, pcurves);
  for (int k = 1; k <= pcurves.Size(); ++k)
    if (KROM2PyxSurfaceUtility->GetSide(pcurves[k]) == side) return pcurves[k];
  GetErrorTrace()->Print("KROM2PyxVEdge::GetPCurve: Unable to find right pcrv\n");
  return first;
}

// More than a query: when the pcurve at the opposite side is lacking, it is made here, which
// replaces the edge curve and the builder. Callers must fetch curve and pcurves again afterwards,
// as GetPCurve does.
int KROM2PyxVEdge::IsOnSeam(KROSurface* surface) {
  KROEdgeCurve* curve = GetEdgeCurve();
  KROPCurve* first = curve ? curve->GetPCurveOn(surface) : nullptr;
  if (!first) return 0;
  int closedU = 0, closedV = 0;
  KROM2PyxSurfaceUtility->GetClosure(surface, closedU, closedV);
  int answer = 0;
  if (closedU || closedV) {
    const KROM2PyxSide side = KROM2PyxSurfaceUtility->GetSide(first);
    const bool alongU = side == KROM2PyxSideUMax || side == KROM2PyxSideUMin;
    const bool alongV = side == KROM2PyxSideVMin || side == KROM2PyxSideVMax;
    // The pcurve must lie on a side across which the surface closes. Closed in U alone, a pcurve
    // on UMin qualifies and one on VMin does not; closed both ways, any side will do.
    if ((closedU && closedV && side != KROM2PyxSideNone) || (closedU && alongU) || (closedV && alongV)) {
      KROSurLimits box, other;
      first->GetParamBox(box);
      KROListPtr<KROPCurve> pcurves;
      curve->GetPCurvesOn(surface, pcurves);
      bool found = false;
      for (int k = 1; k <= pcurves.Size() && !found; ++k) {
        if (pcurves[k] == first) continue;
        pcurves[k]->GetParamBox(other);
        // The two pcurves of a seam lie at opposite ends of the parameter range, so their boxes do
        // not meet. A second pcurve whose box meets the first is no partner.
        found = !box.Meets(other);
      }
      if (!found) MigrOnSurface(surface, KROM2PyxSurfaceUtility->Opposite(side));
      answer = 1;
    }
  }
  // A cross-check that goes to the trace and leaves the answer alone. It comes after the possible
  // migration, so it sees the pcurve just made.
  if (IsOnSeamOld(surface) != answer)
    GetTrace()->Print("KROM2PyxEdge::IsOnSeam status unstable for vEdge :%lx \n", Address(this));
  return answer;
}

int KROM2PyxVEdge::IsOnSeamOld(KROSurface* surface) const {
  KROListPtr<KROPCurve> pcurves;
  KROEdgeCurve* curve = GetEdgeCurve();
  if (!curve || curve->GetPCurvesOn(surface, pcurves) < 2) return 0;
  if (KROM2PyxSurfaceUtility->GetSide(pcurves[1]) == KROM2PyxSideNone) return 0;
  KROSurLimits box, other;
  pcurves[1]->GetParamBox(box);
  for (int k = 2; k <= pcurves.Size(); ++k) {
    pcurves[k]->GetParamBox(other);
    if (!box.Meets(other)) return 1;
  }
  return 0;
}

KROM2PyxSide KROM2PyxVEdge::IsOnBorder(KROSurface* surface, KROM2PyxSide hint) const {
  KROPCurve* pcurve = GetEdgeCurve()->GetPCurveOn(surface);
  if (!pcurve) return KROM2PyxSideNone;
  const double tol = GetEngine()->GetTolerance();
  // The wide measure: with a tolerance of 0.001, a pcurve within 0.1 of a side is put to this
  // call.
  const KROM2PyxSide s = KROM2PyxSurfaceUtility->ComputeConfusedSide(pcurve, 100 * tol);
  if (hint != KROM2PyxSideNone) {
    if (s == hint) return s;
    // A pcurve this short cannot tell one side from another, so the caller's hint is taken.
    if (KROM2PyxCurveBuilder::GetCurveLength(pcurve) < 100 * tol) return hint;
  }
  const KROM2PyxSide own = EndsOnBorder(pcurve) ? KROM2PyxSurfaceUtility->GetSide(pcurve) : KROM2PyxSideNone;
  if (own == s) return s;
  GetTrace()->Print("KROM2PyxEdge::IsOnBorder VEdge status vs surf unstable :%lx \n", Address(this));
  // The two measures disagree, so a third at the plain tolerance decides: it confirms the side
  // found without tolerance, or the wide result stands.
  return KROM2PyxSurfaceUtility->ComputeConfusedSide(pcurve, tol) == own ? own : s;
}

KROM2PyxSide KROM2PyxVEdge::GetNearestSide(KROSurface* surface) const {
  KROPCurve* pcurve = GetEdgeCurve()->GetPCurveOn(surface);
  return pcurve ? KROM2PyxSurfaceUtility->GetNearestSide(pcurve) : KROM2PyxSideNone;
}

// Gives a vector in the surface pointing from the edge's middle to the face's matter, and the
// parameter where it was taken. With normal (0,0,1) and tangent (1,0,0) it is (0,1,0), the left of
// the edge. The surface must carry a pcurve of this edge.
void KROM2PyxVEdge::GetMatterVector(const KROM2PyxFace* face, KROSurface* surface, KROMathVector& vector,
                                    KROSurParam& param) const {
  KROPCurve* pcurve = nullptr;
  KROCrvParam w0, w1;
  KROSurParam s0, s1;
  GetParamsOn(surface, pcurve, w0, w1, s0, s1);
  const KROCrvParam middle(0.5 * (w0.GetParam() + w1.GetParam()));
  param = pcurve->EvalSurParam(middle);
  // Three signs bring the pcurve's tangent into the direction of the face's chain: v-edge against
  // edge curve, face against father edge, pcurve against edge curve. Two reversals cancel: 1 * -1
  // * -1 = 1.
  const int sense = _builder->GetOrientation() * GetVEdgeOrientation(face) * GetEdgeCurve()->GetOrientation(pcurve);
  const KROMathVector tangent = pcurve->EvalFirstDeriv(middle) * static_cast<double>(sense);
  const int faceSense = face ? face->GetSurfOri() * face->GetFaceOri() : 1;
  const KROMathDirection normal = surface->EvalNormal(param);
  KROMathVector n(normal);
  n *= static_cast<double>(faceSense);
  vector = n ^ tangent;
}

// Gives the edge a pcurve on the named side: the side's line is cut to the stretch between the
// projected ends and merged with the present edge curve. The builder is made anew on the result,
// and a newer edge that already exists is replaced along with its vertices.
void KROM2PyxVEdge::MigrOnSurface(KROSurface* surface, KROM2PyxSide side) {
  // The side's p-line lives in the surface's factory, like the curves
  // merged with it.
  KROGeoFactory* factory = surface->GetFactory();
  KROSurParam a, b;
  KROM2PyxSurfaceUtility->GetSurfBorderParams(surface, side, a, b);
  KROPLine* line = factory->CreatePLine(a, b, surface);
  KROCrvLimits whole;
  line->GetLimits(whole);
  KRODistanceMinPtCrv distance(factory, *GetStartPoint(), line);
  distance.Run();
  double t1 = distance.GetParam().GetParam();
  distance.SetPoint(*GetEndPoint());
  distance.Run();
  double t2 = distance.GetParam().GetParam();
  // A side that closes on itself (the side of a surface closed both ways,
  // a torus's) has its two ends at one point: an end of the v-edge there
  // projects onto either, and the stretch is the one holding the v-edge's
  // middle.
  const double low = whole.GetLowValue(), high = whole.GetHighValue();
  const KROMathPoint closing = line->EvalPoint(low);
  const double resolution = factory->GetResolution();
  if ((line->EvalPoint(high) - closing).Norm() <= resolution) {
    const bool at1 = (*GetStartPoint() - closing).Norm() <= resolution;
    const bool at2 = (*GetEndPoint() - closing).Norm() <= resolution;
    // Both ends at the closing point: the v-edge runs round the whole side.
    if (at1 && at2) {
      t1 = low;
      t2 = high;
    } else if (at1 || at2) {
      KROEdgeCurve* curve = GetEdgeCurve();
      distance.SetPoint(curve->EvalPoint(0.5 * (_builder->GetLimit0().GetParam() + _builder->GetLimit1().GetParam())));
      distance.Run();
      const double middle = distance.GetParam().GetParam();
      double& corner = at1 ? t1 : t2;
      const double other = at1 ? t2 : t1;
      // Say the side runs from 0 to 10, the start lies at the closing point and the end projects
      // to 6. A middle at 3 puts the start at 0, giving 0 to 6; a middle at 8 puts it at 10,
      // giving 6 to 10.
      corner = middle < other ? low : high;
    }
  }
  // Limits go from low to high, but t1 and t2 keep their order, which the fallback below needs for
  // the line's direction.
  line->SetLimits(KROCrvLimits(std::min(t1, t2), std::max(t1, t2)));

  KROEdgeCurve* old = GetEdgeCurve();
  KROEdgeCurve* merged = nullptr;
  KRO_TRY {
    std::unique_ptr<KROEdgeCurveComputation> computation(CreateEdgeCurveComputation(factory, old, line, 0));
    merged = computation->GetResult();
  }
  KRO_CATCH(KROError, error) {
    (void)error;
    // A failed merge is no end of the transfer: null leads to the basic edge curve below, and the
    // father is still recorded as failed.
    merged = nullptr;
  }
  KRO_ENDTRY
  if (!merged) {
    GetErrorTrace()->Print("KROM2PyxVEdge::MigrOnSurface : Create MergedCurve failed.\n");
    merged = KROM2PyxCurveBuilder::MakeBasicEdgeCurve(old, _builder->GetOrientation(), line, t1 < t2 ? 1 : -1);
    if (GetEngine()) GetEngine()->SetUnsuccessfullObject(_father);
  }
  // The merged curve may run against the old one. Multiplying the two signs keeps the v-edge's own
  // direction: against the old curve, orientation 1 becomes -1.
  MakeBuilder(merged, merged->GetOrientation(old) * _builder->GetOrientation());

  // With no newer edge yet there is nothing to exchange; MakeEdge will start from the merged
  // curve.
  if (!_edge) return;
  KROEdge* before = _edge;
  KROBody* body = GetEngine()->GetWorkingBody();
  KROEdgeOperator make(factory, merged, body, KROBodyFreezeOff, GetEngine()->GetReport());
  make.Run();
  KROEdge* after = make.GetEdge();
  KROTopologicalOperator topology(factory, GetEngine()->GetReport(), body);
  topology.MergeEdges(after, before, 0);
  KROVertex* start = nullptr;
  KROVertex* end = nullptr;
  after->GetVertices(&start, &end);
  // The input vertices are changed first, because SetStart and SetEnd, reached through
  // ReplaceVertex, check the new vertex against them.
  if (_inputStart) _inputStart->ReplaceVertex(start);
  if (_inputEnd) _inputEnd->ReplaceVertex(end);
  int suppressed = 0;
  if (_start) ReplaceVertex(_start, start, suppressed);
  if (_end) ReplaceVertex(_end, end, suppressed);
  GetTrace()->Print(" KROEdge :#%lx merged in :#%lx\n", Address(before), Address(after));
  _edge = after;
}

// Points and vertices.

KROEdgeCurve* KROM2PyxVEdge::GetEdgeCurve() const { return _builder ? _builder->GetEdgeCurve() : nullptr; }
const KROMathPoint* KROM2PyxVEdge::GetStartPoint() const { return _builder->GetMathPoint0(); }
const KROMathPoint* KROM2PyxVEdge::GetEndPoint() const { return _builder->GetMathPoint1(); }

const KROMathPoint* KROM2PyxVEdge::GetIntersectionPoint(const KROM2PyxVEdge& other) const {
  return _builder->GetIntersectionPoint(*other._builder);
}

double KROM2PyxVEdge::GetLength() {
  if (_length < 0.0) _length = _builder->GetLength();
  return _length;
}

KROPointOnEdgeCurve* KROM2PyxVEdge::NearestEnd(const KROM2PyxCurveBuilder* builder, const KROMathPoint& point,
                                               bool& start) {
  const KROMathPoint* p0 = builder->GetMathPoint0();
  const KROMathPoint* p1 = builder->GetMathPoint1();
  // A tie, or a missing end point, counts as the end.
  start = p0 && p1 && (point - *p0).SquareNorm() < (point - *p1).SquareNorm();
  return start ? builder->GetPoec0() : builder->GetPoec1();
}

KROPointOnEdgeCurve* KROM2PyxVEdge::GetMatchingPoec(const KROMathPoint& point) const {
  return _builder->GetMatchingPoec(point);
}

KROPointOnEdgeCurve* KROM2PyxVEdge::GetMatchingPoec(int code) const {
  if (code == 0) return _builder->GetPoec0();
  if (code == 1) return _builder->GetPoec1();
  return nullptr;
}

KROPointOnEdgeCurve* KROM2PyxVEdge::GetExactMatchingPoec(const KROMathPoint& point) const {
  bool start = false;
  KROPointOnEdgeCurve* poec = NearestEnd(_builder, point, start);
  const KROMathPoint* end = start ? GetStartPoint() : GetEndPoint();
  // Squares are compared, which spares the root: a gap of 0.00000005 gives 2.5e-15, below 1e-14,
  // and matches, while 0.0000002 gives 4e-14 and does not.
  return end && (point - *end).SquareNorm() < kExactGap * kExactGap ? poec : nullptr;
}

KROVertex* KROM2PyxVEdge::GetStartVertex() {
  // The first source that has a vertex wins and is remembered: its own, its input vertex's, the
  // twin's, then the twin's input vertex's. Null means that none has one yet.
  if (!_start && _inputStart) _start = _inputStart->PeekVertex();
  if (!_start && _twin) _start = _twin->_start ? _twin->_start : _twin->_inputStart ? _twin->_inputStart->PeekVertex() : nullptr;
  return _start;
}

KROVertex* KROM2PyxVEdge::GetEndVertex() {
  if (!_end && _inputEnd) _end = _inputEnd->PeekVertex();
  if (!_end && _twin) _end = _twin->_end ? _twin->_end : _twin->_inputEnd ? _twin->_inputEnd->PeekVertex() : nullptr;
  return _end;
}

int KROM2PyxVEdge::SetStart(KROVertex* vertex) {
  if (_inputStart) _inputStart->CheckVertex(vertex);
  _start = vertex;
  // Twins share their ends, so the twin takes the vertex in the same step, after the check against
  // its own input vertex.
  if (_twin && _twin->_start != vertex) {
    if (_twin->_inputStart) _twin->_inputStart->CheckVertex(vertex);
    _twin->_start = vertex;
  }
  return 1;
}

int KROM2PyxVEdge::SetEnd(KROVertex* vertex) {
  if (_inputEnd) _inputEnd->CheckVertex(vertex);
  _end = vertex;
  if (_twin && _twin->_end != vertex) {
    if (_twin->_inputEnd) _twin->_inputEnd->CheckVertex(vertex);
    _twin->_end = vertex;
  }
  return 1;
}

int KROM2PyxVEdge::SetVertex(KROVertex* oldVertex, KROVertex* newVertex, int& checked, int& suppressed) {
  suppressed = 0;
  checked = 1;
  // Both ends are compared before either changes, so a closed edge with one vertex at both ends
  // gets the new one at both.
  const bool atStart = oldVertex == _start, atEnd = oldVertex == _end;
  if (!atStart && !atEnd) return 0;
  if (atStart) SetStart(newVertex);
  if (atEnd) SetEnd(newVertex);
  KROM2PyxTrace* trace = GetTrace();
  if (trace->IsActive()) {
    trace->Print("KROM2PyxVEdge::SetVertex: replaced ");
    trace->Print(" ", newVertex ? newVertex->GetPoint() : nullptr);
    trace->Print(" on vEdge: #%lx\n", Address(this));
  }
  checked = CheckVertex(suppressed);
  return 1;
}

int KROM2PyxVEdge::SetVertex(KROVertex* vertex, const KROMathPoint& point, int& suppressed) {
  bool start = false;
  NearestEnd(_builder, point, start);
  if (start)
    SetStart(vertex);
  else
    SetEnd(vertex);
  CheckVertex(suppressed);
  return 1;
}

int KROM2PyxVEdge::SetVertex(KROVertex* vertex, int code, int& suppressed) {
  suppressed = 0;
  if (code == 0)
    SetStart(vertex);
  else if (code == 1)
    SetEnd(vertex);
  else
    return 0;
  CheckVertex(suppressed);
  return 1;
}

// Carries the new vertex through the chains: this v-edge, its twin, their neighbours, and so on.
// It comes to a stop because a v-edge takes the new vertex before it passes it on, and one that no
// longer holds the old vertex returns at once. The count of suppressed v-edges adds up on the way.
int KROM2PyxVEdge::ReplaceVertex(KROVertex* oldVertex, KROVertex* newVertex, int& suppressed) {
  suppressed = 0;
  if (oldVertex != _start && oldVertex != _end) return 1;
  int checked = 1;
  SetVertex(oldVertex, newVertex, checked, suppressed);
  int answer = checked;
  // The twin took the new vertex with this one: its neighbours too.
  for (const KROM2PyxVEdge* holder : {static_cast<const KROM2PyxVEdge*>(this), static_cast<const KROM2PyxVEdge*>(_twin)}) {
    if (!holder) continue;
    // A copy, since a v-edge suppressed further along changes the links being walked.
    const std::vector<Link> links = holder->_links;
    for (const Link& link : links)
      for (KROM2PyxVEdge* v : {link.prev, link.next}) {
        if (!v || v == this || v == _twin) continue;
        int more = 0;
        if (!v->ReplaceVertex(oldVertex, newVertex, more)) answer = 0;
        suppressed += more;
      }
  }
  return answer;
}

// Decides what equal vertices at both ends mean. An edge with a father and little more than a
// chord has collapsed and is suppressed; a closed edge is valid; the rest is recorded as failed
// and disabled on its faces, with 0 as the answer.
int KROM2PyxVEdge::CheckVertex(int& suppressed) {
  suppressed = 0;
  if (_start != _end) return 1;
  if (_father && IsSmall()) {
    Suppress();
    suppressed = 1;
    return 1;
  }
  if (IsClosed()) return 1;
  if (GetEngine()) GetEngine()->SetUnsuccessfullObject(_father);
  KROM2PyxTrace* trace = GetTrace();
  if (trace->IsActive()) {
    UpdateVertices();
    trace->Print("KROM2PyxVEdge::CheckVertex vertices identiques.\n");
    trace->Print(" vEdge :#%lx ", Address(this));
    trace->Print(" v0=", _start ? _start->GetPoint() : nullptr);
    trace->Print(" v1=\n", _end ? _end->GetPoint() : nullptr);
  }
  Disable();
  return 0;
}

bool KROM2PyxVEdge::IsClosed() {
  const KROMathPoint* p0 = GetStartPoint();
  const KROMathPoint* p1 = GetEndPoint();
  if (!p0 || !p1 || !GetEngine()) return false;
  const double tolerance = GetEngine()->GetTolerance();
  // The length keeps a tiny edge from passing as closed. With a tolerance of 0.001, the ends must
  // be within 0.001 and the curve longer than 0.1.
  return (*p0 - *p1).Norm() <= tolerance && GetLength() > 100 * tolerance;
}

bool KROM2PyxVEdge::IsSmall() {
  const KROMathPoint* p0 = GetStartPoint();
  const KROMathPoint* p1 = GetEndPoint();
  if (!p0 || !p1) return false;
  // Compares shape, not size: length 3 over a chord of 2 is small, as 3 < 4, while length 5 is
  // not. Where the ends coincide the chord is 0 and the answer is false.
  return GetLength() < 2.0 * (*p0 - *p1).Norm();
}

void KROM2PyxVEdge::UpdateVertices() {
  KROVertex* rememberedStart = _start;
  KROVertex* rememberedEnd = _end;
  if (_edge) _edge->GetVertices(&_start, &_end);
  if (!_start && _inputStart) rememberedStart = _start = _inputStart->PeekVertex();
  if (!_end && _inputEnd) rememberedEnd = _end = _inputEnd->PeekVertex();
  // The vertices held on entry, not those just read from the edge, are compared with the input
  // ones, so a vertex that drifted from its input is caught here.
  if ((_inputStart && _start && rememberedStart != _inputStart->PeekVertex()) ||
      (_inputEnd && _end && rememberedEnd != _inputEnd->PeekVertex())) {
    GetErrorTrace()->Print("KROM2PyxVEdge::UpdateVertices : Wrong vertex on #%lx\n", Address(this));
    RaiseMisc(__FILE__, __LINE__);
  }
}

KROVertex* KROM2PyxVEdge::GetVertex(const KROMathPoint& point) {
  UpdateVertices();
  bool start = false;
  NearestEnd(_builder, point, start);
  return start ? _start : _end;
}

// Makes the newer edge once; later calls return at once. Both vertices must be set by then, and
// they may be the same one just for a closed curve. Otherwise it fails with an error.
void KROM2PyxVEdge::MakeEdge() {
  if (_edge) return;
  // Twins make one newer edge, on their shared ends.
  if (_twin && _twin->_edge) {
    _edge = _twin->_edge;
    return;
  }
  if (!_start || !_end) Fail("KROM2PyxVEdge::MakeEdge : Missing Vertex on #%lx\n", __FILE__, __LINE__);
  if (_start == _end && !IsClosed()) Fail("KROM2PyxVEdge::MakeEdge : Same vertex on #%lx\n", __FILE__, __LINE__);
  KROEdge* edge = GetEngine()->GetWorkingBody()->CreateEdge();
  edge->SetCurve(GetEdgeCurve(), _builder->GetOrientation() >= 0 ? 1 : -1);
  // The start bounds with 1 and the end with -1, each with its point on the edge curve. Those
  // points come from the builder that also supplies the curve, so the three belong together.
  edge->AddBoundingCell(_start, 1, nullptr, _builder->GetPoec0());
  edge->AddBoundingCell(_end, -1, nullptr, _builder->GetPoec1());
  _edge = edge;
  // Handed over now, so that the twin's MakeEdge finds it and makes no second edge.
  if (_twin) _twin->_edge = edge;
  Report(kReportItem, GetEdgeCurve(), edge, nullptr);
  Dump();
}

void KROM2PyxVEdge::Dump() const {
  KROM2PyxTrace* trace = GetTrace();
  if (!trace->IsActive()) return;
  trace->Print(" vEdge :#%lx", Address(this));
  trace->Print(" --> edge=\n", _edge);
  if (_inputStart) trace->Print(" -- iv0=", _inputStart->PeekVertex());
  trace->Print(" -- v0=", _start);
  if (GetStartPoint()) trace->Print(" \n", *GetStartPoint());
  if (_inputEnd) trace->Print(" -- iv1=", _inputEnd->PeekVertex());
  trace->Print(" -- v1=", _end);
  if (GetEndPoint()) trace->Print(" \n", *GetEndPoint());
}
