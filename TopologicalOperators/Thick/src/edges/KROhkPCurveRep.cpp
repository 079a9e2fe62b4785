// Graph edges of the rebuild and the p-curve reps the edge generation hangs
// on its edge reps: the p-curve of one edge rep on one offset surface, with
// its end parameters and accumulation points, guesses and initial faces.
#include <algorithm>
#include <cstdio>
#include <utility>

#include "KROOffSurAtt.h"
#include "KROPCurve.h"
#include "KROPLXOutput.h"
#include "KROPointOnEdgeCurve.h"
#include "KROSurface.h"
#include "KROSurfaceClosure.h"
#include "KROhkAccuPt.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkEdgeRep.h"
#include "KROhkFaceRep.h"
#include "KROhkLoopRep.h"
#include "KROhkGEdge.h"
#include "KROhkPoint.h"
#include "KROhkSurfRep.h"
#include "KROhkUtil.h"
#include "KROhkVertexRep.h"

namespace {
// Goes to KROhkFail with an error number: the 87xx numbers belong to the graph edge methods, the
// 89xx ones to the p-curve reps and the walk stack below.
const char kGEdgeUnit[] = "TopologicalOperators/Thick.m/src/KROhkGEdge";
const char kUnit[] = "TopologicalOperators/Thick.m/src/KROhkPCurveRep";


int64_t TagOf(const KROGeometry* g) { return g ? static_cast<int64_t>(g->GetPersistentTag()) : 0; }
}  // namespace

// ---------------------------------------------------------------- graph edges

KROhkGEdge::KROhkGEdge(KROhkContext* context, KROhkChainMaster* chain, KROhkSkinCell2D* skinCell)
    : KROhkAlgoElt(context, chain), _skinCell(skinCell) {}

// Prints the state held by the base class only; KROhkPCurveRep::Dump calls it first and then adds
// its own lines.
void KROhkGEdge::Dump(KROPLXOutput& out, int level, int) const {
  DumpHeader(out, level);
  out << "             _SkinCell = " << FormatTraceAddress(_skinCell).c_str()
      << "\n             _FRepLeftOnSurf =" << FormatTraceAddress(_fRepLeft).c_str()
      << "  _FRepRightOnSurf =" << FormatTraceAddress(_fRepRight).c_str() << "\n";
}

// Tests both sides independently, so an edge with the same face rep on its left and right has both
// replaced. A face rep that is on neither side changes nothing.
void KROhkGEdge::ReplaceFRep(KROhkFaceRep* oldRep, KROhkFaceRep* newRep) {
  if (_fRepLeft == oldRep) _fRepLeft = newRep;
  if (_fRepRight == oldRep) _fRepRight = newRep;
}

// Side 1 is left and -1 is right. Any other value asks for the face rep whatever its side: that
// works when one side is empty or both hold the same rep, and fails with 8701 when two different
// ones make the answer ambiguous.
KROhkFaceRep* KROhkGEdge::GetFRepOnSurf(int side) const {
  if (side == 1) return _fRepLeft;
  if (side == -1) return _fRepRight;
  if (_fRepLeft && _fRepRight && _fRepLeft != _fRepRight) KROhkFail(8701, kGEdgeUnit);
  return _fRepLeft ? _fRepLeft : _fRepRight;
}

// Side 0 writes both sides, since it passes both tests below. The value 2, which GetSideOfFRep
// returns for a face rep it did not find, is rejected here, so test that result before passing it
// on.
void KROhkGEdge::SetFRepOnSurf(int side, KROhkFaceRep* faceRep) {
  if (side != 1 && side != -1 && side != 0) KROhkFail(8702, kGEdgeUnit);
  if (side >= 0) _fRepLeft = faceRep;
  if (side <= 0) _fRepRight = faceRep;
}

// Answers 1 for left, -1 for right, 0 when the face rep is on both sides and 2 when it is not
// found. With required set to 1, a final 2 becomes failure 8703 instead of a return value.
int KROhkGEdge::GetSideOfFRep(KROhkFaceRep* faceRep, int16_t checkAll, int16_t required) const {
  int side = 2;
  if (faceRep && faceRep == _fRepLeft && faceRep == _fRepRight)
    side = 0;
  else if (faceRep && faceRep == _fRepLeft)
    side = 1;
  else if (faceRep && faceRep == _fRepRight)
    side = -1;
  // A composite graph edge asks its components, each answer turned with
  // the component's orientation in it.
  KROhkGEdge* self = const_cast<KROhkGEdge*>(this);
  // P-curve reps must stay out of this branch: each one returns itself as its only component, so
  // the recursive call below would never end.
  if ((side == 2 || checkAll == 1) && !AsPCurveRep(self)) {
    const int own = side;
    int last = side;
    for (int32_t i = 0; i < GetNbComponents(); ++i) {
      int16_t o = 0;
      KROhkGEdge* c = self->GetComponent(i, o);
      if (!c) continue;
      int a = c->GetSideOfFRep(faceRep, checkAll);
      // Left and right swap when the component runs against the composite. A face rep on the left
      // (1) of a component with orientation -1 is on the right (-1) of the composite; 0 and 2 do
      // not depend on direction.
      if (o < 0 && (a == 1 || a == -1)) a = -a;
      // Without checkAll the first component that knows the face rep decides, and the rest are not
      // visited.
      if (checkAll != 1) {
        if (a != 2) {
          last = a;
          break;
        }
        continue;
      }
      // With checkAll, a component that knows the face rep must agree with the side stored on this
      // edge, if there is one. A stored 1 against a turned answer of -1 fails with 8704.
      if (a != 2 && own != 2 && a != own) KROhkFail(8704, kGEdgeUnit);
      last = a;
    }
    side = last;
  }
  if (side == 2 && required == 1) KROhkFail(8703, kGEdgeUnit);
  return side;
}

KROhkPCurveRep* KROhkGEdge::AsPCurveRep(KROhkGEdge* edge) { return KROhkPCurveRep::Cast(edge); }

KROhkLoopRep* KROhkGEdge::AsLoopRep(KROhkGEdge* edge) { return KROhkLoopRep::Cast(edge); }

KROhkGEdge::~KROhkGEdge() {
  KROhkContext* context = GetContext();
  // When the whole loop rep chain is being deleted in bulk, the face reps are not asked to clear
  // their loops.
  if (context && !context->GetChain(KROhkContext::LRep)->GetBulkDelete()) {
    // Copied first: a face rep that forgets its loops clears these sides.
    KROhkFaceRep* sides[2] = {_fRepLeft, _fRepRight};
    for (KROhkFaceRep* f : sides)
      if (f) f->ClearLoops();
  }
  _fRepLeft = _fRepRight = nullptr;
  _skinCell = nullptr;
  _surface = nullptr;
}

// ---------------------------------------------------------------- p-curve reps

KROhkPCurveRep::KROhkPCurveRep(KROhkContext* context, KROPointOnEdgeCurve* const* endPoints, KROPCurve* pcurve,
                               int16_t faceSideGuess, int16_t volSideGuess, KROhkAccuPt* const* endAccuPts,
                               KROFace* initFace, int16_t initFaceSide, KROLoop* initLoop, int16_t closureNumber,
                               int16_t closureIso, int16_t closurePos)
    : KROhkGEdge(context, context->GetChain(KROhkContext::PCRep), nullptr), _faceSideGuess(faceSideGuess),
      _volSideGuess(volSideGuess), _pcurve(pcurve), _closureNumber(closureNumber), _closureIso(closureIso),
      _closurePos(closurePos) {
  // Must come before SetSurface, which dereferences the p-curve.
  if (!pcurve) KROhkFail(8901, kUnit);
  SetSurface(pcurve->GetSurface());
  SetInitFace(initFaceSide, initFace);
  SetInitLoop(initFaceSide, initLoop);
  // A missing point or accumulation point array counts as two null entries, and SetEnd then takes
  // that end's parameter from the p-curve itself. The ends are set before the closure is computed
  // because ComputeClosureNumber reads the end accumulation points.
  for (int end = 0; end < 2; ++end) SetEnd(end, endPoints ? endPoints[end] : nullptr, endAccuPts ? endAccuPts[end] : nullptr);
  if (_closureNumber < 0) ComputeClosureNumber(GetSurfRep());
  context->LockGeometry(pcurve);
}

// Copies the geometry, guesses and closure but not the owning edge rep or the orientation in it.
// The copy therefore has to be attached before methods that go through the edge rep, such as
// GetEndVRep, can answer.
KROhkPCurveRep::KROhkPCurveRep(const KROhkPCurveRep& other)
    : KROhkGEdge(other.GetContext(), other.GetContext()->GetChain(KROhkContext::PCRep), nullptr),
      _leftInitFace(other._leftInitFace), _rightInitFace(other._rightInitFace),
      _leftInitLoop(other._leftInitLoop), _rightInitLoop(other._rightInitLoop),
      _faceSideGuess(other._faceSideGuess), _volSideGuess(other._volSideGuess), _pcurve(other._pcurve),
      _endCrvParm{other._endCrvParm[0], other._endCrvParm[1]}, _closureNumber(other._closureNumber),
      _closureIso(other._closureIso), _closurePos(other._closurePos) {
  SetSurface(other.GetSurface());
  // Goes through SetEndAccuPt rather than copying the pointers, so that each accumulation point
  // also records the copy as an adjacent rep.
  for (int end = 0; end < 2; ++end) SetEndAccuPt(end, other._endAccuPt[end]);
  // After the ends: setting them invalidates the box.
  _uvLimits = other._uvLimits;
  _uvValid = other._uvValid;
}

KROhkPCurveRep::~KROhkPCurveRep() {
  KROhkContext* context = GetContext();
  // The points hold back references to this rep, which have to be removed before it goes. In a
  // bulk delete of the point chain they are left alone.
  if (context && !context->GetChain(KROhkContext::AcPt)->GetBulkDelete())
    for (KROhkAccuPt*& p : _endAccuPt)
      if (p) p->RemoveAdjPCRep(this);
  _endAccuPt[0] = _endAccuPt[1] = nullptr;
  DetachFromERep();
  _leftInitFace = _rightInitFace = nullptr;
  _leftInitLoop = _rightInitLoop = nullptr;
  _pcurve = nullptr;
}

KROhkPCurveRep* KROhkPCurveRep::Cast(KROhkAlgoElt* element) {
  return KROhkCastInChain<KROhkPCurveRep>(element, KROhkContext::PCRep);
}

// Closed means that both ends of the owning edge rep have the same vertex rep. Without an edge
// rep, or with no vertex rep at the first end, the answer is 0.
int16_t KROhkPCurveRep::IsClosed() const {
  if (!_owningERep) return 0;
  KROhkVertexRep* a = _owningERep->GetEndVRep(0);
  return a && a == _owningERep->GetEndVRep(1) ? 1 : 0;
}

KROhkPCurveRep* KROhkPCurveRep::GetPCurveRep() { return this; }

// Here containing means belonging to the same edge rep, even on another surface. The relative
// orientation is the product of the two orientations in that edge rep: -1 and -1 give 1, 1 and -1
// give -1. A rep without an edge rep contains nothing, not even itself. The first and last edges
// stay null.
int16_t KROhkPCurveRep::Contains(KROhkGEdge* other, int16_t& relativeOrientation, KROhkGEdge*& first,
                                 KROhkGEdge*& last, int16_t& firstOrientation, int16_t& lastOrientation) {
  relativeOrientation = 0;
  first = last = nullptr;
  firstOrientation = lastOrientation = 0;
  KROhkPCurveRep* o = AsPCurveRep(other);
  if (!o || !_owningERep || o->_owningERep != _owningERep) return 0;
  relativeOrientation = static_cast<int16_t>(_oriVsERep * o->_oriVsERep);
  return 1;
}

// Only another p-curve rep can match. The question is put to the other rep, which makes no
// difference to the orientation since the product is symmetric.
int16_t KROhkPCurveRep::IsSameAs(KROhkGEdge* other, int16_t& relativeOrientation) {
  KROhkPCurveRep* o = AsPCurveRep(other);
  relativeOrientation = 0;
  if (!o) return 0;
  KROhkGEdge* first = nullptr;
  KROhkGEdge* last = nullptr;
  int16_t a = 0, b = 0;
  return o->Contains(this, relativeOrientation, first, last, a, b);
}

// The vertex reps are stored on the edge rep, so a p-curve running against it swaps the ends: with
// orientation -1, end 0 here is end 1 there. Only the lowest bit of end counts. An unattached rep
// has no vertex reps and returns null.
KROhkVertexRep* KROhkPCurveRep::GetEndVRep(int end, KROhkGEdge*& edge, int16_t& orientation) {
  edge = this;
  orientation = 1;
  if (!_owningERep || _oriVsERep == 0) return nullptr;
  return _owningERep->GetEndVRep(_oriVsERep < 0 ? 1 - (end & 1) : (end & 1));
}

int32_t KROhkPCurveRep::GetNbComponents() const { return 1; }

// A p-curve rep is its own single component, which lets KROhkPCIter::Next walk a lone p-curve and
// a composite edge with the same loop.
KROhkGEdge* KROhkPCurveRep::GetComponent(int32_t index, int16_t& orientation) {
  if (index != 0) KROhkFail(8912, kUnit);
  orientation = 1;
  return this;
}

int32_t KROhkPCurveRep::GetNbPCReps() const { return 1; }

KROhkPCurveRep* KROhkPCurveRep::GetPCRep(int32_t index, int16_t& orientation) {
  if (index != 0) KROhkFail(8913, kUnit);
  orientation = 1;
  return this;
}

KROhkPCurveRep* KROhkPCurveRep::GetLastPCRep(int16_t& orientation) {
  orientation = 1;
  return this;
}

// The walk has one step: a null previous yields this rep, and any other value ends it. The
// iterator is not used.
KROhkPCurveRep* KROhkPCurveRep::NextPCRep(KROhkPCIter&, KROhkPCurveRep* previous, int16_t& orientation) {
  orientation = 1;
  return previous ? nullptr : this;
}

// For a side other than 1 or -1, two different faces give null, where GetFRepOnSurf would fail. A
// null can therefore mean no face or two conflicting ones; HasInitFace tells them apart.
KROFace* KROhkPCurveRep::GetInitFace(int side) const {
  if (side == 1) return _leftInitFace;
  if (side == -1) return _rightInitFace;
  if (_leftInitFace && _rightInitFace && _leftInitFace != _rightInitFace) return nullptr;
  return _leftInitFace ? _leftInitFace : _rightInitFace;
}

KROLoop* KROhkPCurveRep::GetInitLoop(int side) const {
  if (side == 1) return _leftInitLoop;
  if (side == -1) return _rightInitLoop;
  if (_leftInitLoop && _rightInitLoop && _leftInitLoop != _rightInitLoop) return nullptr;
  return _leftInitLoop ? _leftInitLoop : _rightInitLoop;
}

// Side 1 writes the left only, -1 the right only, and any other value both. A null face clears the
// sides written.
void KROhkPCurveRep::SetInitFace(int side, KROFace* face) {
  if (side != -1) _leftInitFace = face;
  if (side != 1) _rightInitFace = face;
}

void KROhkPCurveRep::SetInitLoop(int side, KROLoop* loop) {
  if (side != -1) _leftInitLoop = loop;
  if (side != 1) _rightInitLoop = loop;
}

int16_t KROhkPCurveRep::HasInitFace() const { return _leftInitFace || _rightInitFace ? 1 : 0; }

// Takes the parameter from the point if it can be located on this p-curve, otherwise from the
// p-curve's own start or end. A null accumulation point leaves the one already set in place;
// SetEndAccuPt with null is what clears it.
void KROhkPCurveRep::SetEnd(int end, KROPointOnEdgeCurve* point, KROhkAccuPt* accuPt) {
  end &= 1;
  KROCrvParam p;
  if (!point || !point->GetParamOnCurve(_pcurve, p)) p = end == 0 ? _pcurve->GetStartParam() : _pcurve->GetEndParam();
  _endCrvParm[end] = p;
  if (accuPt) SetEndAccuPt(end, accuPt);
  _uvValid = false;
}

// Keeps the two directions of the link in step: this rep's end pointer and the point's list of
// adjacent reps. The new pointer is stored before the old point is released, and setting the same
// point again does nothing.
void KROhkPCurveRep::SetEndAccuPt(int end, KROhkAccuPt* accuPt) {
  end &= 1;
  if (_endAccuPt[end] == accuPt) return;
  KROhkAccuPt* old = _endAccuPt[end];
  _endAccuPt[end] = accuPt;
  // The old point keeps this rep while the other end still ends there.
  if (old && _endAccuPt[1 - end] != old) old->RemoveAdjPCRep(this);
  if (accuPt) accuPt->AddAdjPCRep(this);
  _uvValid = false;
}

// Clears the pointer at each end that uses the point, without calling RemoveAdjPCRep. Unlike
// SetEndAccuPt, it leaves the point's own list to the caller.
void KROhkPCurveRep::ForgetEndAccuPt(const KROhkAccuPt* accuPt) {
  for (KROhkAccuPt*& p : _endAccuPt)
    if (p == accuPt) p = nullptr;
  _uvValid = false;
}

// Fills the ends that have no accumulation point yet, trying in turn the end vertex rep, the
// points of the surface rep near the end, and, if create is set, a new point. Returns the number
// of points created. An end that none of these resolves stays null, so callers cannot assume that
// both are set.
int32_t KROhkPCurveRep::ComputeEndAccuPts(int16_t create) {
  KROhkSurfRep* surfRep = GetSurfRep();
  KROSurface* surface = GetSurface();
  int32_t created = 0;
  for (int end = 0; end < 2; ++end) {
    if (_endAccuPt[end]) continue;
    const KROSurParam uv = _pcurve->EvalSurParam(_endCrvParm[end]);
    // The points of the end vertex rep's thick points on this surface.
    KROhkGEdge* self = nullptr;
    int16_t o = 0;
    KROhkVertexRep* vRep = GetEndVRep(end, self, o);
    if (vRep) {
      KROhkAccuPt* found = nullptr;
      int distinct = 0;
      for (KROhkPoint* t = vRep->GetFirstThkPoint(); t; t = t->GetNextFromVRep())
        for (int i = 0; i < t->GetNbSurfaces(); ++i) {
          KROhkAccuPt* a = t->GetSurface(i) == surface ? t->GetAccuPt(i) : nullptr;
          // Counts changes of point rather than a true number of different ones: A, A gives 1, but
          // A, B, A gives 3. That is enough, because only the value 1, a single unambiguous point,
          // is used.
          if (a && a != found) {
            found = a;
            ++distinct;
          }
        }
      if (distinct == 1) {
        // On a closed surface the point has a twin on each closing border:
        // the one where the p-curve ends.
        SetEndAccuPt(end, found->TwinNearestTo(uv));
        continue;
      }
    }
    if (!surfRep) continue;
    // The nearest point of the surface rep within the run's resolution.
    const KROMathPoint xyz = surface->EvalPoint(uv);
    KROhkAccuPt* nearest = surfRep->FindNearestAccuPt(uv);
    const double res = GetContext()->GetTolerance();
    // At a pole the nearest in (u, v) may be far in space while another
    // point of the pole, at another u, is there: the nearest in space.
    if (nearest && nearest->GetPoint().SquareDistanceTo(xyz) >= res * res) {
      double best = res * res;
      nearest = nullptr;
      for (int i = 0; i < surfRep->GetNbAccuPts(); ++i) {
        KROhkAccuPt* a = surfRep->GetAccuPt(i);
        const double d = a->GetPoint().SquareDistanceTo(xyz);
        if (d < best) {
          best = d;
          nearest = a;
        }
      }
    }
    if (nearest && nearest->GetPoint().SquareDistanceTo(xyz) < res * res) {
      SetEndAccuPt(end, nearest);
      continue;
    }
    if (!create) continue;
    KROhkAccuPt* made = new KROhkAccuPt(GetContext(), surfRep, 1);
    made->SetSurParam(uv);
    if (vRep) {
      for (int i = 0; i < surfRep->GetNbAccuPts(); ++i) {
        KROhkAccuPt* other = surfRep->GetAccuPt(i);
        // Another point of this surface rep with the same vertex rep is joined to the new one
        // through its chain. The new point is skipped so that it is not merged with itself.
        if (other != made && other->GetVRep() == vRep) {
          made->MergeWithChain(other);
          break;
        }
      }
      made->SetVRepField(vRep);
    }
    SetEndAccuPt(end, made);
    ++created;
  }
  return created;
}

// The box covers only the part between the two end parameters and is kept until an end changes.
// The returned reference is to the member itself, so a later recomputation alters what the caller
// sees.
const KROSurLimits& KROhkPCurveRep::GetUVLimits() {
  if (!_pcurve) KROhkFail(8908, kUnit);
  if (!_uvValid) {
    double a = _endCrvParm[0].GetParam(), b = _endCrvParm[1].GetParam();
    // The ends may be in decreasing order, while the range is built from low to high: ends 5 and 2
    // give the range 2 to 5.
    if (a > b) std::swap(a, b);
    const KROCrvLimits range(KROCrvParam(a, _pcurve), KROCrvParam(b, _pcurve));
    _pcurve->GetParamBox(_uvLimits, &range);
    _uvValid = true;
  }
  return _uvLimits;
}

KROhkSurfRep* KROhkPCurveRep::GetSurfRep() const { return KROhkSurfRep::Find(GetContext(), GetSurface()); }

int16_t KROhkPCurveRep::ComputeClosureNumber(KROhkSurfRep* surfRep) {
  if (_closureNumber >= 0) return _closureNumber;
  // Stored before the tests, so every early return below records "no closure". Later calls then
  // return that value at once, even if the end points have changed since.
  _closureNumber = 0;
  // Only a p-curve whose known ends lie on borders can run along one.
  for (KROhkAccuPt* p : _endAccuPt)
    if (p && !p->IsOnBorder(-1)) return _closureNumber;
  KROOffSurAtt* attribute = surfRep ? surfRep->GetOffSurAtt() : nullptr;
  if (!attribute) return _closureNumber;
  const bool closed[2] = {attribute->GetClosureLevel(0) > 0, attribute->GetClosureLevel(1) > 0};
  int borders[4] = {0, 0, 0, 0};
  int side = 0;
  if (!KROPositionVsSurfaceBorder::IsBorder(_pcurve, borders, &side)) return _closureNumber;
  for (int b = 0; b < 4; ++b) {
    if (!borders[b] || !closed[b / 2]) continue;
    // Borders 0 and 1 belong to the first direction and 2 and 3 to the second, so b / 2 + 1 gives
    // 1 or 2. For example, borders[3] = -1 with side = 1 gives number 2, iso -1 and position -1.
    // If several closed borders match, the last one wins.
    _closureNumber = static_cast<int16_t>(b / 2 + 1);
    _closureIso = static_cast<int16_t>(borders[b]);
    _closurePos = static_cast<int16_t>(borders[b] * side);
  }
  return _closureNumber;
}

// Both reps must lie on the same surface. The result is 0 for different closure numbers, 2 when
// neither runs along a closure or both have the same position on it, and 1 when they share the
// closure but their positions differ.
void KROhkPCurveRep::CompareClosure(KROhkPCurveRep* other, int16_t& result) {
  if (!other || other->GetSurface() != GetSurface()) KROhkFail(8905, kUnit);
  ComputeClosureNumber(GetSurfRep());
  other->ComputeClosureNumber(other->GetSurfRep());
  if (_closureNumber < 0 || other->_closureNumber < 0) KROhkFail(8911, kUnit);
  if (_closureNumber != other->_closureNumber)
    result = 0;
  else if (_closureNumber == 0 || _closurePos == other->_closurePos)
    result = 2;
  else
    result = 1;
}

void KROhkPCurveRep::AttachToERep(KROhkEdgeRep* edgeRep, int16_t orientation) {
  if (edgeRep) edgeRep->AttachPCRep(this, orientation);
}

// The owner pointer and the list link are cleared last, because the edge rep is still needed to
// update the surface rep and to unlink this rep from its list. Each of those steps is skipped when
// the chain concerned is being deleted in bulk. Orientation 0 marks the rep as unattached.
void KROhkPCurveRep::DetachFromERep() {
  KROhkEdgeRep* owner = _owningERep;
  if (!owner) return;
  KROhkContext* context = GetContext();
  if (!context->GetChain(KROhkContext::SRep)->GetBulkDelete())
    if (KROhkSurfRep* s = GetSurfRep()) s->RemoveEdge(owner);
  if (!context->GetChain(KROhkContext::ERep)->GetBulkDelete()) owner->UnlinkPCRep(this);
  _owningERep = nullptr;
  _oriVsERep = 0;
  _nextInERep = nullptr;
}

// The guess is stored relative to the p-curve's own direction, so it is inverted when the p-curve
// runs against the edge rep.
int16_t KROhkPCurveRep::GetFaceSideVsERep() const {
  return _oriVsERep < 0 ? KROhkUtil::InvertSide(_faceSideGuess) : _faceSideGuess;
}

char KROhkPCurveRep::SideLetter(int16_t side) {
  switch (side) {
    case 1: return 'L';
    case -1: return 'R';
    case 0: return 'F';
    case 2: return 'U';
    default: return 'X';
  }
}

// The ends are compared in order, so the same two points reversed do not match. Null pointers
// compare equal: two unattached reps without end points count as the same.
int16_t KROhkPCurveRep::IsSameERepAndEnds(KROhkPCurveRep* a, KROhkPCurveRep* b) {
  if (!a || !b) return 0;
  return a->_owningERep == b->_owningERep && a->_endAccuPt[0] == b->_endAccuPt[0] &&
                 a->_endAccuPt[1] == b->_endAccuPt[1]
             ? 1
             : 0;
}

// Returns 1 when the edges do not follow each other. Side 1 walks an edge from end 0 to end 1 and
// side -1 walks it backwards, so with sides 1 and -1, end 1 of a must share its vertex rep with
// end 1 of b. Null edges, other sides and missing vertex reps also count as not chained.
int16_t KROhkPCurveRep::AreNotChained(KROhkGEdge* a, int sideA, KROhkGEdge* b, int sideB) {
  if (!a || !b || (sideA != 1 && sideA != -1) || (sideB != 1 && sideB != -1)) return 1;
  KROhkGEdge* e = nullptr;
  int16_t o = 0;
  KROhkVertexRep* endOfA = a->GetEndVRep(sideA == 1 ? 1 : 0, e, o);
  KROhkVertexRep* startOfB = b->GetEndVRep(sideB == 1 ? 0 : 1, e, o);
  return endOfA && endOfA == startOfB ? 0 : 1;
}

void KROhkPCurveRep::Dump(KROPLXOutput& out, int level, int flags) const {
  KROhkGEdge::Dump(out, level, flags);
  char line[160];
  std::snprintf(line, sizeof line, "             _EndCrvParm = [%.9g , %.9g ]\n", _endCrvParm[0].GetParam(),
                _endCrvParm[1].GetParam());
  out << "             _PCrv = " << TagOf(_pcurve) << " sur surf =" << TagOf(GetSurface()) << "\n" << line
      << "             _EndAccuPt = [";
  for (int i = 0; i < 2; ++i) {
    out << (i ? " , " : " ");
    if (_endAccuPt[i])
      out << "AcPt#" << _endAccuPt[i]->GetNumber();
    else
      out << "0";
  }
  out << " ]\n             _OwningERep = ";
  if (_owningERep)
    out << "ERep#" << _owningERep->GetNumber();
  else
    out << "0";
  out << "  _OriVsERep =" << _oriVsERep << "\n             _FaceSideGuess = " << SideLetter(_faceSideGuess)
      << "  _VolSideGuess = " << SideLetter(_volSideGuess) << "\n";
  if (_closureNumber < 0)
    out << "             _ClosureNumber = < non init.>\n";
  else if (_closureNumber == 0)
    out << "             _ClosureNumber = 0 <no closure>\n";
  else
    out << "             _ClosureNumber => <iso" << (_closureNumber == 1 ? "U" : "V") << ".Pos"
        << (_closurePos >= 0 ? "+" : "-") << ">  ( Pos= det(Ferm.,Norm.,CotePCrv) )\n";
}

// Attaching: used by the edge rep, which keeps the list.
void KROhkEdgeRep::AttachPCRep(KROhkPCurveRep* pcRep, int16_t orientation) {
  if (!pcRep) return;
  // Leaving another edge rep goes through the full detach, which also updates the surface rep. If
  // the rep is already in this list, it is only unlinked, so that it is not listed twice when put
  // back at the head with its new orientation.
  if (pcRep->_owningERep && pcRep->_owningERep != this) pcRep->DetachFromERep();
  if (pcRep->_owningERep == this) UnlinkPCRep(pcRep);
  pcRep->_owningERep = this;
  // Zero is stored as 1, since 0 is kept for unattached reps.
  pcRep->_oriVsERep = orientation < 0 ? -1 : 1;
  pcRep->_nextInERep = _firstPCRep;
  _firstPCRep = pcRep;
  GetContext()->LockGeometry(pcRep->GetPCurve());
}

// ---------------------------------------------------------------- walk stack

void KROhkPCIter::Push(KROhkGEdge* edge, int16_t orientation) {
  if (!edge) KROhkFail(8914, kUnit);
  if (_size == GetCapacity()) {
    const int32_t capacity = GetCapacity() + kInline;
    std::unique_ptr<Entry[]> grown(new Entry[static_cast<size_t>(capacity)]);
    // The entries are copied before _heap is replaced, because Entries() still refers to the old
    // storage. Growth moves the entries, so references into the stack do not survive a Push.
    std::copy(Entries(), Entries() + _size, grown.get());
    _heap = std::move(grown);
    _capacity = capacity;
  }
  // The index starts at -1 because Next increments it before use, so the first component visited
  // is number 0.
  Entries()[_size++] = Entry{edge, orientation, -1};
}

KROhkGEdge* KROhkPCIter::Pop(int16_t& orientation) {
  orientation = 0;
  if (_size == 0) return nullptr;
  const Entry& top = Entries()[--_size];
  orientation = top.orientation;
  return top.edge;
}

// Depth-first walk that returns one p-curve rep per call. The position stays in the stack entries,
// so the next call resumes after the last component returned; null means that the stack is used
// up.
KROhkPCurveRep* KROhkPCIter::Next(int16_t& orientation) {
  orientation = 0;
  while (_size > 0) {
    Entry& top = Entries()[_size - 1];
    if (++top.index >= top.edge->GetNbComponents()) {
      int16_t ignored = 0;
      Pop(ignored);
      continue;
    }
    int16_t own = 0;
    KROhkGEdge* component = top.edge->GetComponent(top.index, own);
    if (!component) KROhkFail(8915, kUnit);
    // Orientations multiply on the way down: a component reversed in a composite that is itself
    // reversed gives -1 * -1 = 1, the direction of the outermost edge.
    const int16_t product = static_cast<int16_t>(own * top.orientation);
    if (KROhkPCurveRep* rep = KROhkGEdge::AsPCurveRep(component)) {
      orientation = product;
      return rep;
    }
    Push(component, product);  // invalidates `top`
  }
  return nullptr;
}

void KROhkPCIter::Dump(KROPLXOutput& out) const {
  out << "<";
  if (_size == 0) out << " empty PCIter (_CurSize=0) ";
  for (int32_t i = 0; i < _size; ++i) {
    const Entry& e = Entries()[i];
    if (i) out << " - ";
    out << e.edge->GetNumber() << "(" << e.orientation << ")#" << e.index;
  }
  out << ">";
}
