// The edge reps of the result: a piece of an edge curve between two vertex
// reps, in the ring of its edge-curve rep, with its p-curve reps on the
// offset surfaces that carry it.
#include <algorithm>
#include <cmath>
#include <vector>

#include "KROBody.h"
#include "KROCrvLimits.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROMathConstants.h"
#include "KROPCurve.h"
#include "KROPLXOutput.h"
#include "KROPoint.h"
#include "KROPointOnEdgeCurve.h"
#include "KROSurface.h"
#include "KROVertex.h"
#include "KROhkAccuPt.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkEdgeRep.h"
#include "KROhkFaceRep.h"
#include "KROhkRepBreak.h"
#include "KROhkGEdge.h"
#include "KROhkInitEdgCrv.h"
#include "KROhkInitEdgeRep.h"
#include "KROhkPoint.h"
#include "KROhkSurfRep.h"
#include "KROhkUtil.h"
#include "KROhkUtilAttrib.h"
#include "KROhkVertexRep.h"
#include "KROhkVisualDebug.h"

namespace {
const char kUnit[] = "TopologicalOperators/Thick.m/src/KROhkEdgeRep";


// Short names for Dump; any status outside the four listed prints as "Unkwn".
const char* ShortStatus(int32_t s) {
  switch (s) {
    case KROhkBasicEdgeRep::Final: return "Final";
    case KROhkBasicEdgeRep::Initial: return "Init";
    case KROhkBasicEdgeRep::Dangling: return "Dangl";
    case KROhkBasicEdgeRep::Dead: return "Dead";
    default: return "Unkwn";
  }
}

bool Contains(const std::vector<KROhkVertexRep*>& reps, const KROhkVertexRep* rep) {
  return std::find(reps.begin(), reps.end(), rep) != reps.end();
}
}  // namespace

// Both orientations are reduced to 1 or -1, zero counting as 1. The rep starts as a ring of one,
// linked to itself, because JoinRing refuses a rep that is still linked elsewhere.
KROhkEdgeRep::KROhkEdgeRep(KROhkContext* context, KROhkVertexRep* const* endVReps, KROEdgeCurve* edgeCurve,
                           KROPointOnEdgeCurve* const* endPoecs, int16_t oriECrvVsERep, KROhkInitEdgeRep* initERep,
                           int16_t oriVsInitERep, KROEdge* edge)
    : KROhkBasicEdgeRep(context, context->GetChain(KROhkContext::ERep), endVReps, edge), _initERep(initERep),
      _oriVsInitERep(oriVsInitERep < 0 ? -1 : 1), _oriECrvVsERep(oriECrvVsERep < 0 ? -1 : 1), _prev(this),
      _next(this) {
  // Must come before CheckGap, which reads the curve through the edge-curve rep set here.
  SetECrv(edgeCurve);
  for (int end = 0; end < 2; ++end) SetEndPOEC(end, endPoecs ? endPoecs[end] : nullptr);
  CheckGap(edge);
}

// Undoes the links to the p-curve reps, the ring and the break. Each step is skipped while the
// chain concerned is being deleted in bulk, so that its elements are not touched or deleted from
// here as well.
KROhkEdgeRep::~KROhkEdgeRep() {
  KROhkContext* context = GetContext();
  if (context && !context->GetChain(KROhkContext::PCRep)->GetBulkDelete()) {
    while (KROhkPCurveRep* pc = _firstPCRep) delete pc;  // each unlinks itself
  }
  _firstPCRep = nullptr;
  if (context && !context->GetChain(KROhkContext::ECvRp)->GetBulkDelete()) LeaveRing();
  if (_break && context && !context->GetChain(KROhkContext::ERBk)->GetBulkDelete()) _break->ForgetERep(this);
  _break = nullptr;
  _eCrvRep = nullptr;
  _prev = _next = this;
}

// Only warns on the error output; nothing is changed or refused. The gap must exceed 10 times the
// resolution and, when an edge is given, also 1.1 times that edge's own gap. With resolution
// 0.001, a gap of 0.012 is reported for a rep without edge, but not for one whose edge already had
// 0.011, since the limit is then 0.0121.
void KROhkEdgeRep::CheckGap(KROEdge* edge) const {
  KROEdgeCurve* curve = GetEdgeCurve();
  if (!curve) return;
  const double g = curve->GetMaxGap();
  const double r = GetContext()->GetFactory()->GetResolution();
  double g0 = 0.0;
  if (edge && edge->GetCurve()) g0 = std::max(edge->GetCurve()->GetMaxGap(), KROEpsilon);
  if ((!edge || g > 1.1 * g0) && g > 10.0 * r) {
    KROPLXOutput::std_err << "Edge Curve #" << curve->GetPersistentTag() << " is invalid : MaxGap = " << g;
    if (edge) KROPLXOutput::std_err << ">= " << 1.1 << " times initial gap ";
    KROPLXOutput::std_err << "or >= " << 10 << " times model resolution\n";
  }
}

// ---------------------------------------------------------------- lookups

KROhkEdgeRep* KROhkEdgeRep::Find(KROhkContext* context, KROEdge* edge) {
  if (!context || !edge) return nullptr;
  // The rep hangs on its edge as an attribute under the chain's key, so this lookup does not walk
  // the chain.
  const int32_t key = static_cast<int32_t>(context->GetChain(KROhkContext::ERep)->GetAttributeKey());
  return Cast(static_cast<KROhkAlgoElt*>(edge->GetAttribute(key)));
}

KROhkEdgeRep* KROhkEdgeRep::Cast(KROhkAlgoElt* element) {
  return KROhkCastInChain<KROhkEdgeRep>(element, KROhkContext::ERep);
}

// Walks the chain and returns the first rep that fits. The edge is compared with the input edge or
// with the current one, as fromInputEdge says; endVReps counts only in the first case, to tell
// apart several reps that come from one input edge.
KROhkEdgeRep* KROhkEdgeRep::FindByEdge(KROEdge* edge, KROhkContext* context, int16_t fromInputEdge,
                                       KROhkVertexRep* const* endVReps, int16_t finalOnly) {
  KROhkChainMaster* chain = context->GetChain(KROhkContext::ERep);
  for (KROhkAlgoElt* el = KROhkAlgoElt::Next(chain, nullptr); el; el = KROhkAlgoElt::Next(chain, el)) {
    KROhkEdgeRep* e = Cast(el);
    if (finalOnly && !e->IsFinal()) continue;
    if ((fromInputEdge ? e->GetInitEdge() : e->GetCurEdge()) != edge) continue;
    if (fromInputEdge && endVReps) {
      const std::vector<KROhkVertexRep*> a0 =
          e->GetEndVRep(0) ? e->GetEndVRep(0)->GetAncestors() : std::vector<KROhkVertexRep*>();
      const std::vector<KROhkVertexRep*> a1 =
          e->GetEndVRep(1) ? e->GetEndVRep(1)->GetAncestors() : std::vector<KROhkVertexRep*>();
      bool all = true;
      // Each given vertex rep must be an ancestor of one of the two ends. The order of the ends
      // plays no part.
      for (int i = 0; i < 2; ++i) all = all && (Contains(a0, endVReps[i]) || Contains(a1, endVReps[i]));
      if (!all) continue;
    }
    return e;
  }
  return nullptr;
}

// Looks for a rep between the same two vertex reps, in either sense. A null edge curve or init
// edge rep means that criterion is not applied. orientation becomes 1 for the same sense, -1 for
// the opposite one, and 0 when nothing is found.
KROhkEdgeRep* KROhkEdgeRep::AlreadyExists(KROhkContext* context, KROhkVertexRep* start, KROhkVertexRep* end,
                                          KROEdgeCurve* edgeCurve, KROhkInitEdgeRep* initERep, int16_t& orientation) {
  orientation = 0;
  if (!start || !end) return nullptr;
  KROhkChainMaster* chain = context->GetChain(KROhkContext::ERep);
  for (KROhkAlgoElt* el = KROhkAlgoElt::Next(chain, nullptr); el; el = KROhkAlgoElt::Next(chain, el)) {
    KROhkEdgeRep* e = Cast(el);
    if (edgeCurve && e->GetEdgeCurve() != edgeCurve) continue;
    if (initERep && e->_initERep != initERep) continue;
    if (e->GetEndVRep(0) == start && e->GetEndVRep(1) == end)
      orientation = 1;
    else if (e->GetEndVRep(0) == end && e->GetEndVRep(1) == start)
      orientation = -1;
    else
      continue;
    return e;
  }
  return nullptr;
}

// Covers the whole chain whatever the status of the reps. Both ends are tested, so a rep that
// starts and ends on oldRep gets newRep twice.
void KROhkEdgeRep::ReplaceEndVRep(KROhkContext* context, KROhkVertexRep* oldRep, KROhkVertexRep* newRep) {
  KROhkChainMaster* chain = context->GetChain(KROhkContext::ERep);
  for (KROhkAlgoElt* el = KROhkAlgoElt::Next(chain, nullptr); el; el = KROhkAlgoElt::Next(chain, el)) {
    KROhkEdgeRep* e = Cast(el);
    for (int end = 0; end < 2; ++end)
      if (e->GetEndVRep(end) == oldRep) e->SetEndVRepField(end, newRep);
  }
}

void KROhkEdgeRep::MarkDanglingEReps(KROhkContext*) {
  // Which face reps go into the result is the rebuild's.
  KROhkNotImplemented(12307, kUnit);
}

// Filter handed to GetEReps as a callback; the second argument is not used.
int KROhkEdgeRep::IsFinalFilter(KROhkEdgeRep* edgeRep, void*) { return edgeRep && edgeRep->IsFinal() ? 1 : 0; }

// Prunes open branches. From a final vertex rep with a single final edge rep, that edge is marked
// dangling and the walk goes on from its other end. For a branch A-B-C hanging on a loop at C,
// starting at A marks A-B, then B-C, and stops at C, where two final edges of the loop remain.
void KROhkEdgeRep::DeactivateDanglingEdgesBeforeDisconnect(KROhkContext* context) {
  KROhkChainMaster* chain = context->GetChain(KROhkContext::VRep);
  for (KROhkAlgoElt* el = KROhkAlgoElt::Next(chain, nullptr); el; el = KROhkAlgoElt::Next(chain, el)) {
    KROhkVertexRep* v = KROhkVertexRep::Cast(el);
    if (!v->IsFinal()) continue;
    for (;;) {
      const std::vector<KROhkEdgeRep*> finals = v->GetEReps(nullptr, IsFinalFilter);
      if (finals.size() != 1) break;
      KROhkEdgeRep* e = finals.front();
      // The next turn counts the final edge reps afresh, so this change is what makes the walk
      // advance and end.
      e->SetStatus(Dangling);
      KROhkSpecialCase::SpecialCase0016(context, nullptr);
      if (e->GetEndVRep(0) == v)
        v = e->GetEndVRep(1);
      else if (e->GetEndVRep(1) == v)
        v = e->GetEndVRep(0);
      else
        KROhkFail(12308, kUnit);
      if (!v) break;
    }
  }
}

// ---------------------------------------------------------------- state

void KROhkEdgeRep::LeaveRing() {
  if (!_eCrvRep) return;
  // The edge-curve rep knows its ring only through the root. If the root leaves, its neighbour
  // takes over, and the last rep to leave sets the root to null.
  if (_eCrvRep->GetRootERep() == this) _eCrvRep->SetRootERep(_next != this ? _next : nullptr);
  _prev->_next = _next;
  _next->_prev = _prev;
  // Back to a ring of one, as JoinRing requires. _eCrvRep is left for the caller to reset.
  _prev = _next = this;
}

// Inserts the rep just before the root, which is the end of the ring: with root A and ring A, B, a
// new C gives A, B, C. A null rep leaves it in no ring.
void KROhkEdgeRep::JoinRing(KROhkEdgCrvRep* rep) {
  if (_next != this || _prev != this) KROhkFail(12301, kUnit);
  _eCrvRep = rep;
  if (!rep) return;
  KROhkEdgeRep* root = static_cast<KROhkEdgeRep*>(rep->GetRootERep());
  if (root) {
    _next = root;
    _prev = root->_prev;
    // The old last element is reached through root->_prev, so it must be linked before that
    // pointer is overwritten.
    root->_prev->_next = this;
    root->_prev = this;
  } else {
    rep->SetRootERep(this);
  }
}

// FindOrCreate gives the edge-curve rep of this curve, so edge reps laid on one curve meet in one
// ring.
void KROhkEdgeRep::SetECrv(KROEdgeCurve* edgeCurve) {
  SetECrvRep(edgeCurve ? KROhkEdgCrvRep::FindOrCreate(GetContext(), edgeCurve) : nullptr);
}

void KROhkEdgeRep::SetECrvRep(KROhkEdgCrvRep* edgeCurveRep) {
  if (edgeCurveRep == _eCrvRep && edgeCurveRep) return;
  // The ring must be left while _eCrvRep still names the old rep, since LeaveRing needs it to pass
  // on the root. The cached box depends on the curve and is dropped too.
  LeaveRing();
  _eCrvRep = nullptr;
  _boxValid = false;
  JoinRing(edgeCurveRep);
}

// Index 0 is the start and 1 the end. A new point invalidates the cached box, which may be limited
// by the end points; setting the same point again does nothing.
void KROhkEdgeRep::SetEndPOEC(int index, KROPointOnEdgeCurve* point) {
  if (index != 0 && index != 1) KROhkFail(12302, kUnit);
  if (_endPOEC[index] == point) return;
  _endPOEC[index] = point;
  _boxValid = false;
  GetContext()->LockGeometry(point);
}

KROPointOnEdgeCurve* KROhkEdgeRep::GetEndPOEC(int index) const {
  if (index != 0 && index != 1) KROhkFail(12302, kUnit);
  return _endPOEC[index];
}

// The input edge must already have its init edge rep, otherwise this fails; none is created here.
// Null clears the link.
void KROhkEdgeRep::SetInitERep(KROEdge* inputEdge) {
  if (!inputEdge) {
    _initERep = nullptr;
    return;
  }
  KROhkInitEdgeRep* rep = KROhkInitEdgeRep::Find(GetContext(), inputEdge);
  if (!rep) KROhkFail(12303, kUnit);
  _initERep = rep;
}

void KROhkEdgeRep::SetIsoTopological(int16_t flag) {
  _isoTopological = flag;
  // The face reps around it recompute theirs.
  if (KROhkAlgoElt::GetNbElements(GetContext()->GetChain(KROhkContext::FRep)) == 0) return;
  std::vector<KROhkFaceRep*> faceReps;
  // A rep with neither p-curve rep nor edge has nothing to look up face reps from, so the list
  // stays empty. This is the case when GenerateERep sets the flag on a fresh rep.
  if (GetFirstPCRep() || GetCurEdge()) GetFaceReps(nullptr, nullptr, &faceReps, nullptr, 0);
  for (KROhkFaceRep* f : faceReps) f->ComputeIsoTopological();
}

// Adds a p-curve to the rep, or merges the new data into the p-curve rep that already holds that
// p-curve. Then it attaches it with its orientation, lays it on the surface rep and gives its end
// points their vertex reps. endAccuPts is in the order of the p-curve, and surfRep, when given,
// must be that of the p-curve's surface.
KROhkPCurveRep* KROhkEdgeRep::AppendPCurve(KROPCurve* pcurve, int16_t orientation, int16_t faceSideGuess,
                                           int16_t volSideGuess, KROhkSurfRep* surfRep,
                                           KROhkAccuPt* const* endAccuPts, KROFace* initFace, int16_t initFaceSide,
                                           KROLoop* initLoop, int16_t closureNumber, int16_t closureIso,
                                           int16_t closurePos) {
  KROhkContext* context = GetContext();
  // Left and right depend on the sense of travel, so a reversed p-curve sees the face sides
  // exchanged. The volume side is not affected.
  if (orientation < 0) {
    faceSideGuess = KROhkUtil::InvertSide(faceSideGuess);
    initFaceSide = KROhkUtil::InvertSide(initFaceSide);
  }
  // End points in the order of the p-curve: with orientation -1 its start is the rep's end 1.
  KROPointOnEdgeCurve* ends[2] = {_endPOEC[orientation < 0 ? 1 : 0], _endPOEC[orientation < 0 ? 0 : 1]};
  if (surfRep && pcurve && pcurve->GetSurface() != surfRep->GetImage()) KROhkFail(12304, kUnit);
  KROhkPCurveRep* found = nullptr;
  for (KROhkPCurveRep* p = _firstPCRep; p && !found; p = p->GetNextInERep())
    if (p->GetPCurve() == pcurve) found = p;
  KROhkPCurveRep* pc = found;
  if (!found) {
    pc = new KROhkPCurveRep(context, ends, pcurve, faceSideGuess, volSideGuess, endAccuPts, initFace, initFaceSide,
                            initLoop, closureNumber, closureIso, closurePos);
  } else {
    const int16_t product = static_cast<int16_t>(orientation * found->GetOriVsERep());
    // A product of zero means that one of the two orientations is not set, so the sides could not
    // be compared.
    if (product == 0) KROhkFail(12305, kUnit);
    const int16_t given = product < 0 ? KROhkUtil::InvertSide(faceSideGuess) : faceSideGuess;
    found->SetFaceSideGuess(KROhkUtil::MergeSides(given, found->GetFaceSideGuess()));
    found->SetVolSideGuess(KROhkUtil::MergeSides(volSideGuess, found->GetVolSideGuess()));
    // An init face may fill an empty side or confirm the one already there; a different one is a
    // failure. The init loop follows the same rule.
    if (initFace) {
      KROFace* there = found->GetInitFace(initFaceSide);
      if (there && there != initFace) KROhkFail(12306, kUnit);
      found->SetInitFace(initFaceSide, initFace);
    }
    if (initLoop) {
      KROLoop* there = found->GetInitLoop(initFaceSide);
      if (there && there != initLoop) KROhkFail(12306, kUnit);
      found->SetInitLoop(initFaceSide, initLoop);
    }
    KROhkSpecialCase::SpecialCase0010(context, nullptr);
  }
  // The orientation enters with the attachment, not with the constructor. The loop over the ends
  // below reads it back through GetOriVsERep.
  AttachPCRep(pc, orientation);
  // Only a new p-curve rep for which the caller gave no end points has them computed; one found
  // again keeps its own.
  if (!found && !endAccuPts) pc->ComputeEndAccuPts(0);
  // A p-curve rep between untouched faces is not laid on its surface rep.
  bool record = true;
  if (!context->GetPilot().GetRecordERepsOnAllSReps() && pc->HasInitFace()) {
    KROFace* left = pc->GetInitFace(1);
    KROFace* right = pc->GetInitFace(-1);
    // Recording is skipped only if both sides have an init face and both touch flags are 0. One
    // missing or touched face is enough to record it, and the pilot's option forces it in any
    // case.
    record = !(left && right && KROhkUtilAttrib::GetTouchFlag(context, left) == 0 &&
               KROhkUtilAttrib::GetTouchFlag(context, right) == 0);
  }
  if (record && surfRep) surfRep->AppendEdgeAndPCRep(this, pc);
  // The end points without vertex rep take this rep's ends.
  for (int end = 0; end < 2; ++end) {
    KROhkAccuPt* a = pc->GetEndAccuPt(end);
    if (!a || a->GetVRep()) continue;
    // The vertex rep is picked in the sense of the edge rep: for a reversed p-curve, end 0 takes
    // vertex rep 1.
    KROhkVertexRep* v = GetEndVRep(pc->GetOriVsERep() < 0 ? 1 - end : end);
    if (!v) continue;
    KROhkSurfRep* s = a->GetSurfRep();
    for (int i = 0; s && i < s->GetNbAccuPts(); ++i) {
      KROhkAccuPt* other = s->GetAccuPt(i);
      // Another point of this surface rep already stands for the same vertex rep, so the two are
      // merged into one chain before this one gets the vertex rep. The first such point is enough.
      if (other != a && other->GetVRep() == v) {
        a->MergeWithChain(other);
        break;
      }
    }
    a->SetVRepField(v);
  }
  return pc;
}

// Only takes the p-curve rep out of the list; it does not delete it. Walking the address of each
// link, not the elements, lets the head be removed like any other. A rep that is not in the list
// is a failure.
void KROhkEdgeRep::UnlinkPCRep(KROhkPCurveRep* pcRep) {
  KROhkPCurveRep** link = &_firstPCRep;
  while (*link && *link != pcRep) link = &(*link)->_nextInERep;
  if (!*link) KROhkFail(8902, kUnit);
  *link = pcRep->_nextInERep;
  pcRep->_nextInERep = nullptr;
}

// Read through the edge-curve rep on each call and not stored here, so a change of its final curve
// is seen by the whole ring.
KROEdgeCurve* KROhkEdgeRep::GetEdgeCurve() const { return _eCrvRep ? _eCrvRep->GetFinalECrv() : nullptr; }

int16_t KROhkEdgeRep::IsFinal() const { return GetStatus() == Final ? 1 : 0; }

int32_t KROhkEdgeRep::GetNbPCReps() const {
  int32_t n = 0;
  for (KROhkPCurveRep* p = _firstPCRep; p; p = p->GetNextInERep()) ++n;
  return n;
}

// Combines the guesses of the p-curve reps on this surface. 2 stands for no information and is
// skipped, and differing sides give 0: guesses 1, 2, 1 give 1, while 1 and -1 give 0. Once at 0
// the result stays there.
int16_t KROhkEdgeRep::GetFaceSideGuess(const KROSurface* surface) const {
  int16_t guess = 2;
  for (KROhkPCurveRep* p = _firstPCRep; p; p = p->GetNextInERep()) {
    if (p->GetSurface() != surface) continue;
    const int16_t g = p->GetFaceSideVsERep();
    if (g == 2) continue;
    guess = guess == 2 ? g : (guess == g ? guess : int16_t{0});
  }
  return guess;
}

// True when the guesses cover both sides; a lack of information (2) does not count as two-sided.
int16_t KROhkEdgeRep::IsTwoSidedOn(const KROSurface* surface) const {
  return GetFaceSideGuess(surface) == 0 ? 1 : 0;
}

KROEdge* KROhkEdgeRep::GetInitEdge() const { return _initERep ? _initERep->GetCurEdge() : nullptr; }

// Computed on demand and kept until the curve or an end point changes. The box comes from the
// current edge if there is one, else from the curve between the two end points, or from the whole
// curve if an end has no parameter on it.
const KROMathBox& KROhkEdgeRep::GetBoundingBox() {
  if (_boxValid) return _box;
  _box = KROMathBox();
  if (KROEdge* e = GetCurEdge()) {
    e->GetBoundingBox(_box);
  } else if (KROEdgeCurve* c = GetEdgeCurve()) {
    KROCrvParam a, b;
    if (_endPOEC[0] && _endPOEC[1] && _endPOEC[0]->GetParamOnCurve(c, a) && _endPOEC[1]->GetParamOnCurve(c, b)) {
      // The limits are built from the lower to the higher parameter, whichever way the rep runs.
      if (a.GetParam() > b.GetParam()) std::swap(a, b);
      const KROCrvLimits range(a, b);
      c->GetBoundingBox(_box, &range);
    } else {
      c->GetBoundingBox(_box);
    }
  }
  _boxValid = true;
  return _box;
}

// Checks that each end point lies near its vertex rep's barycenter, measured on each component
// curve of the edge curve. All holes are reported before the failure at the end, so one run shows
// them all. A depth below 1 turns the check off.
void KROhkEdgeRep::CheckValid(int depth) {
  if (depth < 1) return;
  KROEdgeCurve* curve = GetEdgeCurve();
  if (!curve) return;
  // The allowed distance is the tolerance times the pilot's factor: 0.001 with a factor of 5 gives
  // 0.005. Squares are compared below, so a distance of 0.006 fails as 0.000036 against 0.000025.
  const double tol = GetContext()->GetTolerance() * GetContext()->GetPilot().GetHomTptMaxDiam();
  int holes = 0;
  for (int end = 0; end < 2; ++end) {
    KROhkVertexRep* v = GetEndVRep(end);
    KROPointOnEdgeCurve* p = _endPOEC[end];
    if (!v || !p) continue;
    const KROMathPoint bary = v->GetBarycenter();
    for (int i = 1; i <= curve->GetNbCurves(); ++i) {
      KROCurve* c = curve->GetCurve(i);
      KROCrvParam t;
      // A component on which the end point has no parameter is passed over, not counted as a hole.
      if (!p->GetParamOnCurve(c, t)) continue;
      const KROMathPoint at = c->EvalPoint(t);
      const double d2 = at.SquareDistanceTo(bary);
      if (d2 <= tol * tol) continue;
      ++holes;
      KROPLXOutput::std_err << "Hole between edges: erep#" << GetNumber() << " is not" << " connected to vrep#"
                            << v->GetNumber() << " at " << (end == 0 ? "first" : "last")
                            << " end point,\n    within " << "resolution = " << tol
                            << "\n    Distance=" << std::sqrt(d2) << " found between this VRep and poec [tag "
                            << p->GetPersistentTag() << "] on edge curve [tag " << curve->GetPersistentTag()
                            << "]\n    for component " << "curve (P-Curve) [tag " << c->GetPersistentTag() << "]\n";
      if (KROEdge* input = GetInitEdge())
        KROPLXOutput::std_err << "    Ancestor edge has [tag " << input->GetPersistentTag() << "]. \n";
    }
  }
  if (holes) KROhkFail(12310, kUnit);
}

// Creates the topological edge of the rep in the result body, and its end vertices through their
// own reps. A second call returns the edge already made, so a rep yields one edge however many
// users ask for it. A missing curve, body, vertex rep or vertex point is a failure.
KROEdge* KROhkEdgeRep::Instanciation(KROBody* resultBody) {
  if (KROEdge* e = GetCurEdge()) return e;
  KROEdgeCurve* curve = GetEdgeCurve();
  if (!curve) KROhkFail(12311, kUnit);
  KROEdge* edge = resultBody ? resultBody->CreateEdge() : nullptr;
  if (!edge) KROhkFail(12312, kUnit);
  // The edge runs along the rep, from its start vertex rep to its end one.
  edge->SetCurve(curve, _oriECrvVsERep);
  for (int end = 0; end < 2; ++end) {
    KROhkVertexRep* rep = GetEndVRep(end);
    KROVertex* vertex = rep ? rep->Instanciation(resultBody) : nullptr;
    if (!vertex || !vertex->GetPoint()) KROhkFail(12313, kUnit);
    KROPointOnEdgeCurve* at = GetEndPOEC(end);
    // Ties the vertex's point to the end point on this curve, so the vertex is also located on the
    // edge.
    if (at) vertex->GetPoint()->AttachPoint(at);
    // Side 1 marks the start vertex and -1 the end one; the end point goes along to place the
    // vertex on the curve.
    edge->AddBoundingCell(vertex, static_cast<int16_t>(end == 0 ? 1 : -1), nullptr, at);
  }
  // Set only once both vertices are bound, so a failure on the way does not leave an incomplete
  // edge as the current one.
  SetCurEdge(edge);
  if (KROhkVisualDebug* visual = GetContext()->GetVisualDebug()) visual->AttachEdgeRepAttribute(this);
  return edge;
}

// Level 1 adds the end points on the curve, level 2 the full dump of each p-curve rep. A tag of 0
// stands for a null pointer.
void KROhkEdgeRep::Dump(KROPLXOutput& out, int level, int) const {
  DumpHeader(out, level);
  out << " _EndVRep =";
  for (int i = 0; i < 2; ++i) {
    KROhkVertexRep* v = GetEndVRep(i);
    if (v)
      out << " VRep#" << v->GetNumber();
    else
      out << " NULL";
  }
  out << "  _Status=" << ShortStatus(GetStatus()) << "  _CurEdge = tag "
      << (GetCurEdge() ? GetCurEdge()->GetPersistentTag() : 0) << "\n _InitERep = "
      << (GetInitEdge() ? GetInitEdge()->GetPersistentTag() : 0) << " (rel.ori=" << _oriVsInitERep << ")"
      << "  _IsoTopological=" << _isoTopological << "\n";
  if (level >= 1) {
    out << " _EndPOEC =";
    for (KROPointOnEdgeCurve* p : _endPOEC) out << " " << (p ? p->GetPersistentTag() : 0);
    out << "\n";
  }
  out << " _ECrvRep =";
  if (_eCrvRep) {
    out << " ECvRp#" << _eCrvRep->GetNumber();
    if (KROEdgeCurve* c = GetEdgeCurve()) out << " -> ecrv = tag." << c->GetPersistentTag();
  } else {
    out << " 0";
  }
  out << " _OriECrvVsERep=" << _oriECrvVsERep << "\n";
  if (!_firstPCRep) {
    out << "Aucune PCrvRep \n";
    return;
  }
  out << "pc-reps<surf> ={";
  for (KROhkPCurveRep* p = _firstPCRep; p; p = p->GetNextInERep()) {
    const int16_t o = p->GetOriVsERep();
    // The sign gives the sense of the p-curve against the rep, with "?" when it is not set.
    out << " " << (o > 0 ? "+" : o < 0 ? "-" : "?") << p->GetNumber() << "<"
        << (p->GetSurface() ? p->GetSurface()->GetPersistentTag() : 0) << "> "
        << KROhkPCurveRep::SideLetter(p->GetFaceSideVsERep());
  }
  out << "}\n";
  if (level >= 2)
    for (KROhkPCurveRep* p = _firstPCRep; p; p = p->GetNextInERep()) p->Dump(out, level, 0);
}

// Reads the sharpness between the surfaces of two p-curve reps from the points at both ends. A 1
// at either end gives 1, otherwise any other non-zero value gives -1, and 0 means nothing was
// found. End values 0 and 2 thus give -1, and 1 and 2 give 1.
int16_t KROhkEdgeRep::GetSharpness(const KROhkPCurveRep* first, const KROhkPCurveRep* second) const {
  const KROSurface* a = first && first->GetPCurve() ? first->GetPCurve()->GetSurface() : nullptr;
  const KROSurface* b = second && second->GetPCurve() ? second->GetPCurve()->GetSurface() : nullptr;
  if (!a || !b || !GetEndVRep(0) || !GetEndVRep(1)) return 0;
  int16_t values[2] = {0, 0};
  for (int end = 0; end < 2; ++end) {
    const KROhkVertexRep* v = GetEndVRep(end);
    for (KROhkPoint* t = KROhkPoint::NextInVRep(nullptr, v); t && values[end] == 0; t = KROhkPoint::NextInVRep(t, v)) {
      const int n = t->GetNbSurfaces();
      for (int i = 0; i < n && values[end] == 0; ++i) {
        // The surfaces around a point are taken as a cycle: three of them give the pairs 0-1, 1-2
        // and 2-0. With a single surface the neighbour is itself and is skipped.
        const int j = (i + 1) % n;
        if (j == i) continue;
        const bool consecutive = (t->GetSurface(i) == a && t->GetSurface(j) == b) ||
                                 (t->GetSurface(i) == b && t->GetSurface(j) == a);
        // A pair whose sharpness is 0 does not end the search; the loops go on to the next pair or
        // point until a non-zero value turns up.
        if (consecutive) values[end] = static_cast<int16_t>(t->GetPairSharpness(i, j));
      }
    }
  }
  if (values[0] == 1 || values[1] == 1) return 1;
  return values[0] != 0 || values[1] != 0 ? -1 : 0;
}
