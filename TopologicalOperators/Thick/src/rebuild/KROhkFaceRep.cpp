// Face reps: the faces of a thickness result before the result body
// exists, with their loops, initial faces, matter side and trust level.
#include "KROhkFaceRep.h"

#include <algorithm>

#include "KRODomain.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROPCurve.h"
#include "KROPLXOutput.h"
#include "KROSurface.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkEdgeRep.h"
#include "KROhkLoopRep.h"
#include "KROhkShellRep.h"
#include "KROhkSurfRep.h"
#include "KROhkUtilRun.h"
#include "KROhkVertexRep.h"
#include "KROhkVolRep.h"

namespace {
// Links the edge reps around a face to the shell reps on its two sides, before and after a real
// face exists. The boundary is read from the loop reps or from the face given to SetFace, and
// NextEdgeRep hides the difference from its callers. AddLoop writes this face rep onto the p-curve
// reps, and the side queries read it back from there. Sides kept against the face rep are inverted
// for the surface when _orientation is negative, so SetFace, which sets the orientation, affects
// them. Limits and box are computed on demand and kept.
const char kUnit[] = "TopologicalOperators/Thick.m/src/KROhkFaceRep";

// Values other than 1 and -1, such as 0 or 2, name no single side and come back unchanged.
int16_t Invert(int16_t side) { return side == 1 || side == -1 ? static_cast<int16_t>(-side) : side; }

int64_t TagOf(const KROGeometry* g) { return g ? static_cast<int64_t>(g->GetPersistentTag()) : 0; }

// A walk of the cell-rep interface over the bounding edge reps.
class EdgeWalk : public KROhkCellRepIter::Walk {
 public:
  // A walk dropped before its end still owns its edge iterator. After a full walk NextEdgeRep has
  // already freed it and set the pointer to null.
  ~EdgeWalk() override { delete state; }
  KROhkFRepEdgeIter* state = nullptr;
};
}  // namespace

KROhkFaceRep::KROhkFaceRep(KROhkContext* context, KROSurface* surface, int16_t vSide)
    : KROhkCellRep(context, context->GetChain(KROhkContext::FRep)), _surface(surface), _vSideVsFRep(vSide) {}

KROhkFaceRep::~KROhkFaceRep() {
  KROhkContext* context = GetContext();
  for (KROhkFaceRep* partner : _simplifiableFaces) {
    if (!partner) continue;  // nothing to tell a null entry
    // The partner must drop this face rep from its own list, or it would keep a pointer to a
    // deleted object.
    auto& theirs = partner->_simplifiableFaces;
    theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
  }
  _simplifiableFaces.clear();
  // During a bulk delete of the shell reps they may already be gone, so they are not told. The
  // same holds for the surface rep below.
  if (context && !context->GetChain(KROhkContext::ShellRep)->GetBulkDelete()) {
    SetShellRep(nullptr, 1, 1);
    SetShellRep(nullptr, -1, 1);
  }
  // Must come before the initial faces are cleared: SetFace removes the old face from the context
  // unless it is an initial one, and with the list emptied an input face would be removed too.
  SetFace(nullptr);
  if (context && !context->GetChain(KROhkContext::SRep)->GetBulkDelete())
    if (KROhkSurfRep* s = GetSurfRep()) s->RemoveFaceRep(this);
  _initialFaces.clear();
  _singleAncestorFace = nullptr;
  ClearLoops();
}

KROhkFaceRep* KROhkFaceRep::Cast(KROhkAlgoElt* element) {
  return KROhkCastInChain<KROhkFaceRep>(element, KROhkContext::FRep);
}

KROhkFaceRep* KROhkFaceRep::Find(KROhkContext* context, const KROFace* face) {
  if (!context || !face) return nullptr;
  // The link is an attribute on the face itself, stored by SetFace under the key of the face rep
  // chain, so no search through the chain is needed.
  const int32_t key = static_cast<int32_t>(context->GetChain(KROhkContext::FRep)->GetAttributeKey());
  return Cast(static_cast<KROhkAlgoElt*>(face->GetAttribute(key)));
}

KROhkSurfRep* KROhkFaceRep::GetSurfRep() const { return KROhkSurfRep::Find(GetContext(), _surface); }

// ---------------------------------------------------------------- cell rep

int32_t KROhkFaceRep::GetNbBoundingCells() const {
  // A face, once set, is counted before the loops, while GetNbEdges and NextEdgeRep look at the
  // loops first. Uses are counted, so an edge used twice counts twice.
  if (_face) {
    int32_t n = 0;
    for (int32_t i = 1; i <= _face->GetNbDomains(); ++i) n += _face->GetDomain(i)->GetNbCellUses();
    return n;
  }
  int32_t n = 0;
  for (const KROhkLoopRep* l : _loops) n += l->GetNbPCReps();
  return n;
}

KROhkCellRep* KROhkFaceRep::NextBoundingCell(KROhkCellRepIter*& iter, int16_t* orientation, int16_t* flag) const {
  KROhkCellRepIter* it = BeginWalk(iter, KROhkCellRepIter::Bounding);
  auto* walk = static_cast<EdgeWalk*>(it->GetWalk());
  if (!walk) {
    walk = new EdgeWalk;
    it->SetWalk(walk);
  }
  KROhkEdgeRep* edgeRep = nullptr;
  int16_t side = 2, newLoop = 0;
  // The edge walk keeps its own state inside the cell walk. The flag handed out is 1 on the first
  // edge rep of a loop and 0 on the others.
  if (!NextEdgeRep(walk->state, edgeRep, nullptr, nullptr, &side, &newLoop)) {
    Put(orientation, 0);
    Put(flag, 0);
    return EndWalk(iter);
  }
  Put(orientation, side);
  Put(flag, newLoop);
  return edgeRep;
}

int32_t KROhkFaceRep::GetNbIncidentCells() const {
  const KROhkVolRep* left = _leftShellRep ? _leftShellRep->GetVolRep() : nullptr;
  const KROhkVolRep* right = _rightShellRep ? _rightShellRep->GetVolRep() : nullptr;
  // A volume rep that lies on both sides is one incident cell, in step with NextIncidentCell.
  if (left && left == right) return 1;
  return (left ? 1 : 0) + (right ? 1 : 0);
}

KROhkCellRep* KROhkFaceRep::NextIncidentCell(KROhkCellRepIter*& iter, int16_t* orientation, int16_t* flag) const {
  KROhkCellRepIter* it = BeginWalk(iter, KROhkCellRepIter::Incident);
  KROhkVolRep* left = _leftShellRep ? _leftShellRep->GetVolRep() : nullptr;
  KROhkVolRep* right = _rightShellRep ? _rightShellRep->GetVolRep() : nullptr;
  Put(flag, 0);
  // The running index: 0 before the left one, 1 before the right one.
  if (it->GetIndex() == 0) {
    it->SetIndex(1);
    if (left) {
      // The left volume rep goes out with 1 and the right one with -1. When both are the same it
      // goes out once with 0, and index 2 skips the right-hand step.
      Put(orientation, static_cast<int16_t>(left == right ? 0 : 1));
      if (left == right) it->SetIndex(2);
      return left;
    }
  }
  if (it->GetIndex() == 1) {
    it->SetIndex(2);
    if (right) {
      Put(orientation, -1);
      return right;
    }
  }
  Put(orientation, 0);
  return EndWalk(iter);
}

// ---------------------------------------------------------------- shell reps

KROhkShellRep* KROhkFaceRep::GetShellRep(int side) const {
  if (side == 1) return _leftShellRep;
  if (side == -1) return _rightShellRep;
  return nullptr;
}

int16_t KROhkFaceRep::SetShellRep(KROhkShellRep* shellRep, int side, int16_t detach) {
  if (side != 1 && side != -1) return 0;
  KROhkShellRep*& slot = side == 1 ? _leftShellRep : _rightShellRep;
  int16_t answer = 0;
  KROhkShellRep* old = slot;
  // The slot changes before the old shell rep is told, so a look back from RemoveFaceRep finds the
  // new value. The answer is what RemoveFaceRep returned, or 0 when nothing was detached.
  slot = shellRep;
  if (detach && old && old != shellRep) answer = static_cast<int16_t>(old->RemoveFaceRep(this));
  return answer;
}

int16_t KROhkFaceRep::IsInResult() const {
  return (_leftShellRep && _leftShellRep->IsInResult()) || (_rightShellRep && _rightShellRep->IsInResult()) ? 1 : 0;
}

// ---------------------------------------------------------------- loops

void KROhkFaceRep::AddLoop(KROhkLoopRep* loop) {
  // The first loop added is the outer one. LoopRank and GetUVLimits rely on it staying at the
  // front.
  const bool outer = _loops.empty();
  _loops.push_back(loop);
  loop->SetOwningFRep(this);
  KROhkPCIter stack;
  int16_t o = 0;
  // The side follows the direction of the walk: forwards puts this face rep on side 1, backwards
  // on side -1. A p-curve rep walked both ways therefore has it on both sides.
  for (KROhkPCurveRep* p = loop->NextPCRep(stack, nullptr, o); p; p = loop->NextPCRep(stack, p, o))
    p->SetFRepOnSurf(o < 0 ? -1 : 1, this);
  if (loop->GetKnownCCW() == 0) {
    KROhkPCIter again;
    for (KROhkPCurveRep* p = loop->NextPCRep(again, nullptr, o); p; p = loop->NextPCRep(again, p, o)) {
      const bool left = p->GetFRepOnSurf(1) == this;
      const bool right = p->GetFRepOnSurf(-1) == this;
      // With this face rep on both sides or on neither, the p-curve rep tells nothing about the
      // turning, so the first one-sided p-curve rep decides.
      if (left == right) continue;
      // Left with o = 1 and right with o = -1 both give 1. The outer loop takes that value, and a
      // later loop, which bounds a hole, takes -1.
      const int16_t value = left ? o : static_cast<int16_t>(-o);
      loop->SetCCW(outer ? value : static_cast<int16_t>(-value));
      break;
    }
  }
  _uvValid = false;
}

KROhkLoopRep* KROhkFaceRep::GetLoop(int32_t index) const {
  return index >= 0 && index < GetNbLoops() ? _loops[static_cast<size_t>(index)] : nullptr;
}

int16_t KROhkFaceRep::LoopRank(const KROhkLoopRep* loop) const {
  const auto it = std::find(_loops.begin(), _loops.end(), loop);
  // 10 marks a loop that is not in this face rep; otherwise the outer loop gives 1 and the others
  // -1.
  if (it == _loops.end()) return 10;
  return it == _loops.begin() ? 1 : -1;
}

void KROhkFaceRep::ClearLoops() {
  // Taken first: a loop that forgets this face rep may ask for its loops.
  std::vector<KROhkLoopRep*> loops;
  loops.swap(_loops);
  for (KROhkLoopRep* l : loops) l->ReplaceFRep(this, nullptr);
  _uvValid = false;
}

int32_t KROhkFaceRep::GetNbEdges() const {
  if (!_loops.empty()) {
    int32_t n = 0;
    for (const KROhkLoopRep* l : _loops) n += l->GetNbPCReps();
    return n;
  }
  if (!_face) KROhkFail(2813, kUnit);
  return GetNbBoundingCells();
}

// ---------------------------------------------------------------- initial faces

bool KROhkFaceRep::IsInitialFace(const KROFace* face) const {
  if (!face) return false;
  if (_singleAncestorFace == face) return true;
  return std::find(_initialFaces.begin(), _initialFaces.end(), face) != _initialFaces.end();
}

void KROhkFaceRep::AddInitialFace(KROFace* face) {
  if (!face || IsInitialFace(face)) return;
  // One initial face is held in _singleAncestorFace with the vector empty; from the second on they
  // are all in the vector and the single pointer is null. Adding A and then B leads from A alone
  // to {A, B} and null. GetInitialFace picks the store by the count, so the two must change
  // together.
  if (_nbInitialFaces == 0) {
    _singleAncestorFace = face;
  } else if (_nbInitialFaces == 1) {
    _initialFaces = {_singleAncestorFace, face};
    _singleAncestorFace = nullptr;
  } else {
    if (_initialFaces.empty()) KROhkFail(2811, kUnit);
    _initialFaces.push_back(face);
  }
  ++_nbInitialFaces;
}

KROFace* KROhkFaceRep::GetInitialFace(int32_t index) const {
  if (index < 0 || index >= _nbInitialFaces) KROhkFail(2837, kUnit);
  KROFace* face = _nbInitialFaces == 1 ? _singleAncestorFace : _initialFaces[static_cast<size_t>(index)];
  if (!face) KROhkFail(2838, kUnit);
  return face;
}

// ---------------------------------------------------------------- edge walk

int16_t KROhkFaceRep::SideOn(KROhkPCurveRep* pcRep) const {
  int16_t side = static_cast<int16_t>(pcRep->GetSideOfFRep(const_cast<KROhkFaceRep*>(this), 0));
  // The side turns when just one of the two orientations is reversed. With -1 and -1 the product
  // is 1 and the side stays.
  if (_orientation * pcRep->GetOriVsERep() < 0) side = Invert(side);
  return side;
}

// Steps through the boundary one edge at a time, over the loops when there are some and else over
// the face. A null state starts the walk; at the end the state is freed, set to null and 0 is
// returned. A caller that stops earlier has to delete the state itself, as
// ComputeInitMatterRelativeOri does.
int16_t KROhkFaceRep::NextEdgeRep(KROhkFRepEdgeIter*& state, KROhkEdgeRep*& edgeRep, KROPCurve** pcurve,
                                  KROhkPCurveRep** pcRep, int16_t* side, int16_t* newLoop, KROCrvParam* start,
                                  KROCrvParam* end) const {
  const bool first = state == nullptr;
  if (first) {
    if (_loops.empty() && !_face) KROhkFail(2803, kUnit);
    state = new KROhkFRepEdgeIter;
  }
  edgeRep = nullptr;
  if (pcurve) *pcurve = nullptr;
  if (pcRep) *pcRep = nullptr;
  if (newLoop) *newLoop = first ? 1 : 0;
  if (!_loops.empty()) {
    while (state->_loop < GetNbLoops()) {
      KROhkLoopRep* loop = _loops[static_cast<size_t>(state->_loop)];
      int16_t o = 0;
      const bool loopStart = state->_previous == nullptr;
      KROhkPCurveRep* p = loop->NextPCRep(state->_stack, state->_previous, o);
      // The null that ends a loop is stored too: it makes the next loop start from its first
      // p-curve rep and marks that one as a loop start.
      state->_previous = p;
      if (!p) {
        ++state->_loop;
        continue;
      }
      edgeRep = p->GetOwningERep();
      if (pcurve) *pcurve = p->GetPCurve();
      if (pcRep) *pcRep = p;
      if (side) *side = SideOn(p);
      if (newLoop) *newLoop = loopStart ? 1 : 0;
      // The parameters are those of ends 0 and 1 of the p-curve rep and are not swapped when the
      // loop runs it backwards.
      if (start) *start = p->GetEndCrvParm(0);
      if (end) *end = p->GetEndCrvParm(1);
      return 1;
    }
  } else if (_face) {
    // The face's loops, one edge after another.
    while (state->_loop < _face->GetNbDomains()) {
      // GetDomain and GetCell count from 1, whereas _loop and _cell count from 0. The increment
      // inside the GetCell call gives the rank and moves the walk on together.
      KRODomain* domain = _face->GetDomain(state->_loop + 1);
      if (state->_cell >= domain->GetNbCellUses()) {
        ++state->_loop;
        state->_cell = 0;
        continue;
      }
      const bool loopStart = state->_cell == 0;
      int16_t o = 0;
      KROEdge* edge = static_cast<KROEdge*>(domain->GetCell(++state->_cell, &o));
      edgeRep = KROhkEdgeRep::Find(GetContext(), edge);
      if (!edgeRep) KROhkFail(2839, kUnit);
      KROPCurve* pc = static_cast<KROPCurve*>(edge->GetGeometryOnCell(_face, o));
      KROhkPCurveRep* rep = nullptr;
      // The edge rep must exist, but a p-curve rep for this p-curve need not: pcRep then comes
      // back null, and callers that need it have to test it.
      for (KROhkPCurveRep* q = edgeRep->GetFirstPCRep(); q && !rep; q = q->GetNextInERep())
        if (q->GetPCurve() == pc) rep = q;
      if (pcurve) *pcurve = pc;
      if (pcRep) *pcRep = rep;
      // On this path the side is the edge's orientation in the face's loop, without the turns that
      // SideOn makes.
      if (side) *side = o;
      if (newLoop) *newLoop = loopStart ? 1 : 0;
      if (start && pc) *start = pc->GetStartParam();
      if (end && pc) *end = pc->GetEndParam();
      return 1;
    }
  }
  delete state;
  state = nullptr;
  edgeRep = nullptr;
  return 0;
}

// ---------------------------------------------------------------- limits

const KROSurLimits& KROhkFaceRep::GetUVLimits() {
  if (_uvValid) return _uvLimits;
  if (_face) {
    _face->Get2DBoundingBox(_uvLimits);
  } else {
    if (_loops.empty()) KROhkFail(2804, kUnit);
    KROSurLimits limits;
    // The outer loop surrounds the others, so its p-curve reps are enough for the limits.
    KROhkLoopRep* outer = _loops.front();
    KROhkPCIter stack;
    int16_t o = 0;
    for (KROhkPCurveRep* p = outer->NextPCRep(stack, nullptr, o); p; p = outer->NextPCRep(stack, p, o))
      limits.Widen(p->GetUVLimits());
    _uvLimits = limits;
  }
  _uvValid = true;
  return _uvLimits;
}

const KROMathBox& KROhkFaceRep::GetBox() {
  if (_boxValid) return _box;
  if (_face) {
    _face->GetBoundingBox(_box);
  } else {
    const KROSurLimits& limits = GetUVLimits();
    // Without a face the box is that of the surface over the whole parameter rectangle, so it can
    // be larger than the area inside the loops.
    _surface->GetBoundingBox(_box, &limits);
  }
  _boxValid = true;
  return _box;
}

// ---------------------------------------------------------------- sides

int16_t KROhkFaceRep::GetLoopMatterSide(KROhkLoopRep* loop) const {
  KROhkPCIter stack;
  int16_t o = 0;
  for (KROhkPCurveRep* p = loop->NextPCRep(stack, nullptr, o); p; p = loop->NextPCRep(stack, p, o)) {
    const bool left = p->GetFRepOnSurf(1) == this;
    const bool right = p->GetFRepOnSurf(-1) == this;
    // As in AddLoop, a p-curve rep seen from both sides or from neither cannot tell. A loop made
    // of nothing else fails below.
    if (left == right) continue;
    const int16_t side = left ? int16_t{1} : int16_t{-1};
    // The side is given against the loop's direction: left of a p-curve rep that the loop runs
    // backwards is -1.
    return o < 0 ? static_cast<int16_t>(-side) : side;
  }
  KROhkFail(10911, "TopologicalOperators/Thick.m/src/KROhkSeamLRep");
}

// The stored side is against the face rep. With orientation -1, SetVSideVsSurf(1) stores -1 and
// this returns 1 again; a later change of orientation changes the answer without touching the
// stored value.
int16_t KROhkFaceRep::GetVSideVsSurf() const { return _orientation < 0 ? Invert(_vSideVsFRep) : _vSideVsFRep; }

void KROhkFaceRep::SetVSideVsSurf(int16_t side) { _vSideVsFRep = _orientation < 0 ? Invert(side) : side; }

// ---------------------------------------------------------------- iso-topology

int16_t KROhkFaceRep::IsIsoTopological() const {
  // -1 means not computed yet, so ComputeIsoTopological has to run before this is asked.
  if (_isIsoTopological == -1) KROhkFail(2833, kUnit);
  return _isIsoTopological;
}

// Decides whether the face rep keeps the loops and edges of its single initial face. The first
// edge of a loop finds the matching ancestor loop and is checked for side, then the other edges
// are compared in order. No initial face, or several, gives 0; a face rep that carries the initial
// face itself gives 1 without a comparison.
void KROhkFaceRep::ComputeIsoTopological() {
  KROFace* ancestor = _nbInitialFaces == 1 ? _singleAncestorFace : nullptr;
  _isIsoTopological = ancestor ? 1 : 0;
  if (!ancestor || ancestor == _face) return;
  const int32_t nbLoops = ancestor->GetNbDomains();
  if (nbLoops != GetNbLoops()) {
    _isIsoTopological = 0;
    return;
  }
  int16_t ancestorOri = 1;
  ancestor->GetSurface(&ancestorOri);
  std::vector<bool> matched(static_cast<size_t>(nbLoops), false);
  int16_t answer = 1;
  for (KROhkLoopRep* loop : _loops) {
    KROhkPCIter stack;
    int16_t o = 0;
    KROhkPCurveRep* p = loop->NextPCRep(stack, nullptr, o);
    KROhkEdgeRep* e = p ? p->GetOwningERep() : nullptr;
    if (!e || e->GetIsoTopological() != 1) return void(_isIsoTopological = 0);
    KROEdge* initEdge = e->GetInitEdge();
    if (!initEdge) KROhkFail(2834, kUnit);
    // The ancestor loop of the initial edge, and the edge's orientation
    // there (against the face's surface).
    int32_t at = -1, rank = -1;
    int16_t edgeOri = 0;
    for (int32_t i = 0; i < nbLoops && at < 0; ++i) {
      int16_t ori = 0;
      const int32_t r = ancestor->GetDomain(i + 1)->GetCellRank(initEdge, &ori);
      // GetCellRank gives a rank from 1 when the edge is in the loop, while at and rank count from
      // 0.
      if (r > 0) {
        at = i;
        rank = r - 1;
        edgeOri = ori;
      }
    }
    // An ancestor loop can be matched once; a second loop that leads to it means the loops do not
    // correspond one to one.
    if (at < 0 || matched[static_cast<size_t>(at)]) return void(_isIsoTopological = 0);
    matched[static_cast<size_t>(at)] = true;
    if (ancestorOri != 1) edgeOri = static_cast<int16_t>(-edgeOri);
    // The outer loop must match the ancestor's first loop, and an inner loop one of the others.
    if (LoopRank(loop) != (at == 0 ? 1 : -1)) return void(_isIsoTopological = 0);
    int16_t side = GetLoopMatterSide(loop);
    if (_orientation < 0) side = static_cast<int16_t>(-side);
    // Kept before the edge's own directions are applied, because the direction of the walk below
    // depends on the loop and not on its first edge.
    const int16_t firstInversion = side;
    // This turn and the next bring the side from the loop's direction to that of the initial edge.
    // Two turns cancel: 1 becomes -1 and then 1 again.
    if (o * p->GetOriVsERep() != 1) side = static_cast<int16_t>(-side);
    if (KROhkUtilRun::AreInverted(e, initEdge) != 1) side = static_cast<int16_t>(-side);
    if (side != edgeOri) return void(_isIsoTopological = 0);
    // The rest of the loop follows the ancestor loop, forwards when the
    // face rep's side agrees with the loop's first edge.
    KRODomain* domain = ancestor->GetDomain(at + 1);
    const int32_t count = domain->GetNbCellUses();
    int16_t firstOri = 0;
    domain->GetCell(1, &firstOri);
    if (ancestorOri != 1) firstOri = static_cast<int16_t>(-firstOri);
    const int32_t step = firstInversion == firstOri ? 1 : -1;
    int32_t current = rank;
    // The stack and p carry on from the first p-curve rep, which has been checked above.
    for (p = loop->NextPCRep(stack, p, o); p && answer; p = loop->NextPCRep(stack, p, o)) {
      KROhkEdgeRep* next = p->GetOwningERep();
      // The index wraps at both ends. With count 4, current 0 and step -1, the inner remainder is
      // -1, adding 4 gives 3, and the result is 3.
      current = ((current + step) % count + count) % count;
      if (!next || next->GetIsoTopological() != 1 || next->GetInitEdge() != domain->GetCell(current + 1, nullptr))
        answer = 0;
    }
    if (!answer) return void(_isIsoTopological = 0);
  }
  _isIsoTopological = answer;
}

// Compares the side guessed on the p-curve reps with the side where this face rep lies. The result
// is 1 when the usable guesses agree, -1 when they are all opposed, -2 when they are mixed and 0
// when there are none.
void KROhkFaceRep::ComputeInitMatterRelativeOri() {
  int16_t result = 0;
  KROhkFRepEdgeIter* state = nullptr;
  KROhkEdgeRep* e = nullptr;
  KROhkPCurveRep* p = nullptr;
  while (NextEdgeRep(state, e, nullptr, &p)) {
    if (!p) {
      // The walk has not ended, so its state is freed by hand before the failure; the same applies
      // to the early exit below.
      delete state;
      KROhkFail(2835, kUnit);
    }
    const int side = p->GetSideOfFRep(this, 0);
    if (side != 1 && side != -1) {
      delete state;
      KROhkFail(2836, kUnit);
    }
    const int16_t guess = p->GetFaceSideGuess();
    if (guess != 1 && guess != -1) continue;
    const int16_t here = guess == side ? int16_t{1} : int16_t{-1};
    if (result == 0) {
      result = here;
    } else if (here != result) {
      result = -2;
      delete state;
      state = nullptr;
      break;
    }
  }
  _initMatterRelativeOri = result;
  // The stored side itself is turned, so a second call with the same result would turn it back.
  if (result == -1) _vSideVsFRep = Invert(_vSideVsFRep);
  // Mixed guesses leave no usable side; 2 is a value that Invert passes through unchanged.
  if (result == -2) _vSideVsFRep = 2;
}

// ---------------------------------------------------------------- simplifiable faces

void KROhkFaceRep::AddSimplifiableFace(KROhkFaceRep* faceRep) {
  // Just this face rep's list changes. The destructor reaches the partners through that list, so a
  // pair has to be entered from both ends.
  if (std::find(_simplifiableFaces.begin(), _simplifiableFaces.end(), faceRep) == _simplifiableFaces.end())
    _simplifiableFaces.push_back(faceRep);
}

void KROhkFaceRep::RemoveSimplifiableFace(KROhkFaceRep* faceRep) {
  const auto it = std::find(_simplifiableFaces.begin(), _simplifiableFaces.end(), faceRep);
  if (it == _simplifiableFaces.end()) KROhkFail(2828, kUnit);
  _simplifiableFaces.erase(it);
}

KROhkFaceRep* KROhkFaceRep::GetSimplifiableFace(int32_t index) const {
  if (_simplifiableFaces.empty()) KROhkFail(2829, kUnit);
  if (index < 0 || index >= GetNbSimplifiableFaces()) KROhkFail(2830, kUnit);
  return _simplifiableFaces[static_cast<size_t>(index)];
}

// ---------------------------------------------------------------- result body

int16_t KROhkFaceRep::SetFace(KROFace* face) {
  if (face == _face) return 0;
  KROhkContext* context = GetContext();
  const int32_t key = static_cast<int32_t>(GetChain()->GetAttributeKey());
  if (face) {
    KROhkFaceRep* named = Find(context, face);
    // A face names one face rep at most. The test stands before the first change, so on failure
    // the old face is still in place.
    if (named && named != this) KROhkFail(2812, kUnit);
  }
  if (KROFace* old = _face) {
    // Cleared before the old face is removed, so that nothing reached from the removal finds it
    // here.
    _face = nullptr;
    if (context->IsValidObject(old)) {
      // The attribute is deleted just when it still names this face rep.
      if (old->GetAttribute(key) == static_cast<KROhkAlgoElt*>(this)) old->DeleteAttribute(key);
      // A face the rebuild made goes with the rep that made it.
      if (!IsInitialFace(old)) context->RemoveObject(old, 0);
    }
  }
  // Without a face the orientation falls back to 1; with one, GetSurface below overwrites it. The
  // caller gets this value, or 0 when the face was already set.
  _orientation = 1;
  if (face) {
    context->LockGeometry(face);
    if (!Find(context, face)) face->PutAttribute(key, static_cast<void*>(static_cast<KROhkAlgoElt*>(this)));
    _face = face;
    face->GetSurface(&_orientation);
  }
  _uvValid = _boxValid = false;
  return _orientation;
}

// ---------------------------------------------------------------- dump

void KROhkFaceRep::Dump(KROPLXOutput& out, int level, int) const {
  DumpHeader(out, level);
  const KROhkSurfRep* s = GetSurfRep();
  out << "   _Face = " << TagOf(_face) << " (ori=" << _orientation << "), posee sur surf. " << TagOf(_surface)
      << "      surf-rep =" << (s ? s->GetNumber() : 0) << "\n";
  out << "   _VSideVsFRep (vol-side)= " << KROhkPCurveRep::SideLetter(_vSideVsFRep) << "\n";
  if (_nbInitialFaces > 0) {
    out << "   _NbInitialFaces = " << _nbInitialFaces << "\n";
    out << "        _SingleAncestorFace = " << TagOf(_singleAncestorFace) << "\n";
    for (size_t i = 0; i < _initialFaces.size(); ++i)
      out << "        _InitialFaces[" << static_cast<int32_t>(i) << "] = " << TagOf(_initialFaces[i]) << "\n";
  }
  out << "   _InitMatterRelativeOri = " << _initMatterRelativeOri << "\n";
  out << "   _IsIsoTopological = " << _isIsoTopological << "\n";
  out << "   _LeftShellRep  = " << (_leftShellRep ? _leftShellRep->GetNumber() : 0) << "\n";
  out << "   _RightShellRep = " << (_rightShellRep ? _rightShellRep->GetNumber() : 0) << "\n";
  out << "   _SimplifiableFaces = { ";
  for (const KROhkFaceRep* f : _simplifiableFaces) out << (f ? f->GetNumber() : 0) << " ";
  out << "}\n";
  out << "   _TrustLevel = " << _trustLevel << "   _NbLoops " << GetNbLoops() << "\n";
  for (size_t i = 0; i < _loops.size(); ++i) {
    KROhkLoopRep* loop = _loops[i];
    if (i) out << "   ------------------------------------------------\n";
    const KROhkVertexRep* start = loop->GetStartVRep();
    out << "   _Loops[" << static_cast<int32_t>(i) << "] = " << loop->GetNumber()
        << "  (nbComponents = " << loop->GetNbComponents() << " , nbPCReps = " << loop->GetNbPCReps()
        << ")  Start-VRep =" << (start ? start->GetNumber() : 0) << "\n";
    // The first pass lists the p-curve reps with their direction in the loop, the second their
    // edge reps. There the sign is multiplied by GetOriVsERep, so a p-curve rep walked backwards
    // and opposed to its edge rep shows as +.
    for (int pass = 0; pass < 2; ++pass) {
      if (pass == 1) out << "       ------------------- liste traduite en EReps :\n       ";
      KROhkPCIter stack;
      int16_t o = 0;
      int n = 0;
      for (KROhkPCurveRep* p = loop->NextPCRep(stack, nullptr, o); p; p = loop->NextPCRep(stack, p, o), ++n) {
        if (n && n % 5 == 0) out << "\n       ";
        const int16_t sign = pass == 0 ? o : static_cast<int16_t>(o * p->GetOriVsERep());
        const KROhkEdgeRep* e = p->GetOwningERep();
        out << (pass == 0 ? p->GetNumber() : (e ? e->GetNumber() : 0)) << "("
            << (sign > 0 ? "+" : sign < 0 ? "-" : "?") << ") ";
      }
      out << "\n";
    }
  }
  // The face's own loops follow, three edges to a line, so they can be compared with the loop reps
  // printed above.
  if (_face)
    for (int32_t i = 1; i <= _face->GetNbDomains(); ++i) {
      KRODomain* d = _face->GetDomain(i);
      out << "   Loop num." << i << " :";
      for (int32_t j = 0; j < d->GetNbCellUses(); ++j) {
        if (j % 3 == 0) out << "\n      ";
        KROEdge* edge = static_cast<KROEdge*>(d->GetCell(j + 1, nullptr));
        const KROhkEdgeRep* e = KROhkEdgeRep::Find(GetContext(), edge);
        out << "edg." << TagOf(edge) << "=" << (e ? e->GetNumber() : 0) << "  ";
      }
      out << "\n";
    }
}
