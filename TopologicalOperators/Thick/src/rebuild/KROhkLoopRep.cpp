// Loop reps: components chained end to end on one offset surface, walked
// depth first; their orientation and the position of a point against them
// come from the platform's loop operators.
#include "KROhkLoopRep.h"

#include <algorithm>
#include <utility>

#include "KROPCurve.h"
#include "KROPLXOutput.h"
#include "KROPositionOperators.h"
#include "KROSurParam.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkFaceRep.h"
#include "KROhkSurfRep.h"

namespace {
const char kUnit[] = "TopologicalOperators/Thick.m/src/KROhkLoopRep";

const char* CCWText(int16_t ccw) {
  switch (ccw) {
    case 0:
      return "???";
    case 1:
      return "CCW";
    case -1:
      return "CW ";
    case 2:
      return "PB ";
    default:
      return "X";
  }
}
}  // namespace

KROhkLoopRep::KROhkLoopRep(KROhkContext* context)
    : KROhkGEdge(context, context->GetChain(KROhkContext::LRep), nullptr) {}

KROhkLoopRep::~KROhkLoopRep() {
  // A destructor reports nothing: the check of Clean is for its callers.
  KROhkFaceRep* owner = _owningFRep;
  if (owner) owner->ClearLoops();
  _owningFRep = nullptr;
  _ori.clear();
  // The pointers are dropped and not deleted: a loop does not own its components, which may go on
  // living in other places.
  _components.clear();
  _loop = nullptr;
}

KROhkLoopRep* KROhkLoopRep::Cast(KROhkAlgoElt* element) {
  return KROhkCastInChain<KROhkLoopRep>(element, KROhkContext::LRep);
}

// Checks first, empties second and reports last, so the loop is already cleared when failure 8816
// is raised. The check looks for the loop's first p-curve rep in the owner's present loops and is
// skipped during a bulk delete.
void KROhkLoopRep::Clean() {
  bool lost = false;
  if (KROhkFaceRep* owner = _owningFRep) {
    if (!GetContext()->GetChain(KROhkContext::FRep)->GetBulkDelete() && owner->LoopRank(this) == 10) {
      // A loop the face rep replaced: one of its loops holds our start.
      int16_t o = 0;
      KROhkPCurveRep* first = _components.empty() ? nullptr : GetPCRep(0, o);
      lost = true;
      for (int32_t i = 0; first && lost && i < owner->GetNbLoops(); ++i) {
        int16_t r = 0;
        KROhkGEdge* a = nullptr;
        KROhkGEdge* b = nullptr;
        int16_t oa = 0, ob = 0;
        if (owner->GetLoop(i)->Contains(first, r, a, b, oa, ob)) lost = false;
      }
    }
    owner->ClearLoops();
  }
  // Swapping with an empty vector gives the memory back, where clear would usually keep the
  // capacity.
  std::vector<int16_t>().swap(_ori);
  std::vector<KROhkGEdge*>().swap(_components);
  _owningFRep = nullptr;
  _loop = nullptr;
  if (lost) KROhkFail(8816, kUnit);
}

void KROhkLoopRep::Dump(KROPLXOutput& out, int level, int flags) const {
  KROhkGEdge::Dump(out, level, flags);
  out << "             _IsClosed = " << _isClosed << "   _CCW = " << CCWText(_ccw)
      << "   _NbComponents = " << GetNbComponents() << "\n             _OwningFRep = "
      << (_owningFRep ? _owningFRep->GetNumber() : 0) << "\n";
  for (size_t i = 0; i < _components.size(); ++i)
    out << "              #" << static_cast<int32_t>(i) << " = " << _components[i]->GetNumber()
        << "  _Ori=" << _ori[i] << "\n";
}

KROhkGEdge* KROhkLoopRep::GetComponent(int32_t index, int16_t& orientation) {
  orientation = 0;
  if (index < 0 || index >= GetNbComponents()) return nullptr;
  orientation = _ori[static_cast<size_t>(index)];
  return _components[static_cast<size_t>(index)];
}

int32_t KROhkLoopRep::GetNbPCReps() const {
  int32_t n = 0;
  for (const KROhkGEdge* c : _components) n += c->GetNbPCReps();
  return n;
}

// The index counts p-curve reps in loop order through nested components, not components. Index 0
// has a short cut: in a reversed component the first one met is its last, with the sign turned.
// Other indexes walk from the start, three steps for index 2, and running out gives nullptr and
// orientation 0.
KROhkPCurveRep* KROhkLoopRep::GetPCRep(int32_t index, int16_t& orientation) {
  orientation = 0;
  if (index < 0 || _components.empty()) return nullptr;
  if (index == 0) {
    KROhkGEdge* c = _components.front();
    if (_ori.front() >= 0) return c->GetPCRep(0, orientation);
    KROhkPCurveRep* p = c->GetLastPCRep(orientation);
    orientation = static_cast<int16_t>(-orientation);
    return p;
  }
  KROhkPCIter stack;
  KROhkPCurveRep* p = nullptr;
  for (int32_t k = 0; k <= index; ++k) {
    p = NextPCRep(stack, p, orientation);
    if (!p) break;
  }
  if (!p) orientation = 0;
  return p;
}

KROhkPCurveRep* KROhkLoopRep::GetLastPCRep(int16_t& orientation) {
  orientation = 0;
  if (_components.empty()) return nullptr;
  KROhkGEdge* c = _components.back();
  if (_ori.back() >= 0) return c->GetLastPCRep(orientation);
  KROhkPCurveRep* p = c->GetPCRep(0, orientation);
  orientation = static_cast<int16_t>(-orientation);
  return p;
}

// The stack holds the place in the walk; previous serves only to tell a start from an end. An
// empty stack with a null previous starts at this loop, while an empty stack with a previous means
// the walk is over. Each walk needs its own stack.
KROhkPCurveRep* KROhkLoopRep::NextPCRep(KROhkPCIter& stack, KROhkPCurveRep* previous, int16_t& orientation) {
  orientation = 0;
  if (stack.GetSize() == 0) {
    // A walk that ended stays ended.
    if (previous) return nullptr;
    stack.Push(this, 1);
  }
  return stack.Next(orientation);
}

void KROhkLoopRep::ReplaceFRep(KROhkFaceRep* oldRep, KROhkFaceRep* newRep) {
  if (_owningFRep == oldRep) _owningFRep = newRep;
  KROhkGEdge::ReplaceFRep(oldRep, newRep);
  for (KROhkGEdge* c : _components) c->ReplaceFRep(oldRep, newRep);
}

// On success, first and last are the p-curve reps just before and just after the first one
// contained in other, not the ends of the contained part. On an open loop the one missing at
// either end stays null with orientation 0.
int16_t KROhkLoopRep::Contains(KROhkGEdge* other, int16_t& relativeOrientation, KROhkGEdge*& first,
                               KROhkGEdge*& last, int16_t& firstOrientation, int16_t& lastOrientation) {
  relativeOrientation = 0;
  first = last = nullptr;
  firstOrientation = lastOrientation = 0;
  if (!other) return 0;
  // The p-curve reps in loop order, with the first one contained.
  std::vector<std::pair<KROhkPCurveRep*, int16_t>> reps;
  int32_t found = -1;
  KROhkPCIter stack;
  int16_t o = 0;
  for (KROhkPCurveRep* p = NextPCRep(stack, nullptr, o); p; p = NextPCRep(stack, p, o)) {
    int16_t r = 0;
    KROhkGEdge* a = nullptr;
    KROhkGEdge* b = nullptr;
    int16_t oa = 0, ob = 0;
    if (other->Contains(p, r, a, b, oa, ob)) {
      relativeOrientation = static_cast<int16_t>(o * r);
      if (found < 0) found = static_cast<int32_t>(reps.size());
    }
    reps.emplace_back(p, o);
  }
  if (found < 0) return 0;
  const int32_t n = static_cast<int32_t>(reps.size());
  const bool closed = _isClosed == 1;
  if (found > 0 || closed) {
    // The modulus wraps round a closed loop: with n = 4 and found = 0 the one before is (0 + 4 -
    // 1) % 4 = 3. Adding n first keeps the left operand from going negative.
    const auto& before = reps[static_cast<size_t>((found + n - 1) % n)];
    first = before.first;
    firstOrientation = before.second;
  }
  if (found < n - 1 || closed) {
    const auto& after = reps[static_cast<size_t>((found + 1) % n)];
    last = after.first;
    lastOrientation = after.second;
  }
  return 1;
}

// Each p-curve rep of other must be found in this loop, and all in the same relative sense; a
// mixture of senses fails with 8801. The common sense is returned in relativeOrientation. An empty
// other leaves product at 0 and answers 0.
int16_t KROhkLoopRep::IsSameAs(KROhkGEdge* other, int16_t& relativeOrientation) {
  relativeOrientation = 0;
  if (!other) return 0;
  int16_t product = 0;
  KROhkPCIter stack;
  int16_t o = 0;
  for (KROhkPCurveRep* p = other->NextPCRep(stack, nullptr, o); p; p = other->NextPCRep(stack, p, o)) {
    // The first p-curve rep of the loop that p contains.
    int16_t r = 0;
    bool in = false;
    KROhkPCIter mine;
    int16_t m = 0;
    for (KROhkPCurveRep* q = NextPCRep(mine, nullptr, m); q && !in; q = NextPCRep(mine, q, m)) {
      KROhkGEdge* a = nullptr;
      KROhkGEdge* b = nullptr;
      int16_t oa = 0, ob = 0, c = 0;
      if (p->Contains(q, c, a, b, oa, ob)) {
        in = true;
        // Kept at once, because the loop header advances the walk and overwrites m before it tests
        // in.
        r = static_cast<int16_t>(m * c);
      }
    }
    if (!in) return 0;
    const int16_t here = static_cast<int16_t>(o * r);
    if (product != 0 && here != product) KROhkFail(8801, kUnit);
    product = here;
  }
  relativeOrientation = product;
  return product != 0 ? 1 : 0;
}

KROhkVertexRep* KROhkLoopRep::GetEndVRep(int end, KROhkGEdge*& edge, int16_t& orientation) {
  edge = nullptr;
  orientation = 0;
  if (_components.empty()) return nullptr;
  end &= 1;
  const size_t i = end == 0 ? 0 : _components.size() - 1;
  // A reversed component is entered by its far end: asking for end 0 of the loop reads end 1 of a
  // first component with orientation -1. The orientation found is then multiplied by the
  // component's own, to state it against the loop.
  const int asked = _ori[i] < 0 ? 1 - end : end;
  KROhkVertexRep* v = _components[i]->GetEndVRep(asked, edge, orientation);
  orientation = static_cast<int16_t>(orientation * _ori[i]);
  return v;
}

// Both lists must take the new entry at the same place, since _ori[i] belongs to _components[i]. A
// position out of range is brought to the nearest end. Nothing is checked: closed and ccw are
// stored as the caller gives them.
void KROhkLoopRep::Insert(KROhkGEdge* component, int16_t orientation, int32_t position, int16_t closed,
                          int16_t ccw) {
  const size_t at = static_cast<size_t>(std::clamp(position, 0, GetNbComponents()));
  _components.insert(_components.begin() + static_cast<std::ptrdiff_t>(at), component);
  _ori.insert(_ori.begin() + static_cast<std::ptrdiff_t>(at), orientation);
  _ccw = ccw;
  _isClosed = closed;
}

// Everything is worked out and checked before the loop changes, so a failure leaves it as it was.
// closureRequest is 1 for closed, -1 for open and 0 to decide from the vertex reps; orientation 0
// likewise asks for the sense to be found.
void KROhkLoopRep::Append(KROhkGEdge* component, int16_t orientation, int16_t closureRequest, int16_t allowClosed) {
  const int16_t componentClosed = component->IsClosed();
  if (!allowClosed && (_isClosed == 1 || componentClosed == 1)) KROhkFail(8802, kUnit);
  // The surface, set only once the append holds.
  KROSurface* surface = GetSurface();
  KROSurface* theirs = component->GetSurface();
  if (!surface)
    surface = theirs;
  else if (theirs && theirs != surface)
    surface = nullptr;
  if (componentClosed == 1 && orientation == 0) KROhkFail(8803, kUnit);
  const bool empty = _components.empty();
  int16_t closed = 2;  // not decided
  if (closureRequest == 1 || (_isClosed == 1 && componentClosed == 1))
    closed = 1;
  else if (closureRequest == -1)
    closed = 0;
  int16_t ori = orientation != 0 ? orientation : (empty ? int16_t{1} : int16_t{0});
  // The vertex reps are read only when closure or sense is still open. A caller that gives a sense
  // together with a request of 1 or -1 therefore gets no check that the component really meets the
  // loop's end.
  if (closed == 2 || ori == 0) {
    KROhkGEdge* g = nullptr;
    int16_t go = 0;
    KROhkVertexRep* loopStart = GetEndVRep(0, g, go);
    KROhkVertexRep* loopEnd = GetEndVRep(1, g, go);
    KROhkVertexRep* start = component->GetEndVRep(0, g, go);
    KROhkVertexRep* end = component->GetEndVRep(1, g, go);
    if (!start || !end) KROhkFail(8804, kUnit);
    const bool selfClosed = start == end;
    if (allowClosed && selfClosed) KROhkFail(8805, kUnit);
    if (empty) {
      closed = selfClosed ? 1 : 0;
    } else {
      // f counts the component's ends on the loop's start, g2 those on its end, and e is the
      // component's end that joins. For an open loop from A to B, a component from C to B has f =
      // 0, g2 = 1, e = 1: it goes in reversed and the loop stays open. One from B to A has f = 1,
      // g2 = 1 and closes it.
      const int f = (start == loopStart) + (end == loopStart);
      const int g2 = (start == loopEnd) + (end == loopEnd);
      const int e = start == loopEnd ? 0 : (end == loopEnd ? 1 : 0);
      const int16_t fromEnd = e == 0 ? int16_t{1} : int16_t{-1};
      if (f + g2 == 0) KROhkFail(8806, kUnit);
      if (!selfClosed && _isClosed == 1) {
        if (f && g2) KROhkFail(8807, kUnit);
        closed = 0;
        ori = fromEnd;
      } else if (selfClosed && _isClosed == 0) {
        closed = 0;
        ori = orientation;
      } else if (f == 1 && g2 == 1) {
        closed = 1;
        ori = fromEnd;
      } else if (f == 0 && g2 == 1) {
        closed = 0;
        ori = fromEnd;
      } else if (f >= 1 && g2 == 0) {
        // Components are added at the end only; one that touches just the loop's start is refused.
        KROhkFail(8808, kUnit);
      } else {
        KROhkFail(8809, kUnit);
      }
      if (orientation != 0 && orientation != ori) KROhkFail(8810, kUnit);
      // 2 * closed - 1 turns 0 and 1 into -1 and 1, the scale of closureRequest. A request for
      // closed, 1, with closed found to be 0 compares 1 with -1 and fails.
      if ((closureRequest == 1 || closureRequest == -1) && closureRequest != 2 * closed - 1) KROhkFail(8811, kUnit);
    }
  }
  SetSurface(surface);
  Insert(component, ori, GetNbComponents(), closed, 0);
}

int32_t KROhkLoopRep::Find(const KROhkGEdge* component, int16_t& orientation) const {
  orientation = 0;
  const auto it = std::find(_components.begin(), _components.end(), component);
  if (it == _components.end()) return -1;
  const size_t i = static_cast<size_t>(it - _components.begin());
  orientation = _ori[i];
  return static_cast<int32_t>(i);
}

// Puts the component's own parts in its place. For a reversed component both the order and the
// signs turn: parts a (1) and b (-1) under orientation -1 become b (1), a (-1). Closure and sense
// stay as they are, since the same curves are run through.
void KROhkLoopRep::ReplaceComponent(KROhkGEdge* component) {
  int16_t ori = 0;
  const int32_t at = Find(component, ori);
  if (at < 0) KROhkFail(8815, kUnit);
  std::vector<KROhkGEdge*> parts;
  std::vector<int16_t> oris;
  for (int32_t i = 0; i < component->GetNbComponents(); ++i) {
    int16_t o = 0;
    parts.push_back(component->GetComponent(i, o));
    oris.push_back(static_cast<int16_t>(o * ori));
  }
  if (ori < 0) {
    std::reverse(parts.begin(), parts.end());
    std::reverse(oris.begin(), oris.end());
  }
  const auto c = _components.begin() + at;
  const auto o = _ori.begin() + at;
  _components.insert(_components.erase(c), parts.begin(), parts.end());
  _ori.insert(_ori.erase(o), oris.begin(), oris.end());
}

// The result is kept in _ccw, including 2 for an operator answer that is neither 1 nor -1. An
// answer of 0, for a loop not closed or without a surface, is not kept, so a later call tries
// again. Insert overwrites the kept value.
int16_t KROhkLoopRep::GetCCW() {
  if (_ccw != 0) return _ccw;
  if (_isClosed != 1 || !GetSurface()) return 0;
  std::vector<KROPCurve*> pcurves;
  std::vector<KROCrvParam> starts, ends;
  GetPCurves(pcurves, starts, ends);
  if (pcurves.empty()) return 0;
  KROOrientationLoop op(GetContext()->GetFactory(), static_cast<int>(pcurves.size()), pcurves.data(), starts.data(),
                        ends.data());
  op.Run();
  const int o = op.GetOrientation();
  _ccw = o == 1 || o == -1 ? static_cast<int16_t>(o) : int16_t{2};
  return _ccw;
}

void KROhkLoopRep::Reverse() {
  for (int16_t& o : _ori) o = static_cast<int16_t>(-o);
  if (_ccw == 1 || _ccw == -1) _ccw = static_cast<int16_t>(-_ccw);
}

void KROhkLoopRep::CollectInitialFaces(KROhkFaceRep* faceRep) {
  KROhkPCIter stack;
  int16_t o = 0;
  for (KROhkPCurveRep* p = NextPCRep(stack, nullptr, o); p; p = NextPCRep(stack, p, o))
    for (int side : {1, -1}) {
      const int here = p->GetSideOfFRep(faceRep, 0);
      if (here == side || here == 0) faceRep->AddInitialFace(p->GetInitFace(side));
    }
}

void KROhkLoopRep::GetPCurves(std::vector<KROPCurve*>& pcurves, std::vector<KROCrvParam>& starts,
                              std::vector<KROCrvParam>& ends, KROhkSurfRep** surfRep) {
  pcurves.clear();
  starts.clear();
  ends.clear();
  if (surfRep) *surfRep = nullptr;
  KROhkPCIter stack;
  int16_t o = 0;
  for (KROhkPCurveRep* p = NextPCRep(stack, nullptr, o); p; p = NextPCRep(stack, p, o)) {
    if (surfRep && pcurves.empty()) *surfRep = p->GetSurfRep();
    pcurves.push_back(p->GetPCurve());
    // Parameters follow the loop and not the p-curve: a p-curve rep taken backwards, o = -1,
    // starts at its end 1 and stops at its end 0.
    starts.push_back(p->GetEndCrvParm(o < 0 ? 1 : 0));
    ends.push_back(p->GetEndCrvParm(o < 0 ? 0 : 1));
  }
}

// Answers -2 when the loop is not closed or has no p-curves, -1 outside, 0 on the loop, and inside
// 1 or 2 according to the orientation the operator found. param is written only on the loop, and
// only when the operator can place the point there.
int16_t KROhkLoopRep::Position(const KROSurParam& uv, KROhkPCurveRep** pcRep, KROCrvParam* param) {
  if (pcRep) *pcRep = nullptr;
  // Only a closed loop bounds anything (an empty one is never closed).
  if (_isClosed != 1) return -2;
  std::vector<KROPCurve*> pcurves;
  std::vector<KROCrvParam> starts, ends;
  KROhkSurfRep* surfRep = nullptr;
  GetPCurves(pcurves, starts, ends, &surfRep);
  if (pcurves.empty()) return -2;
  KROPositionPtLoop op(GetContext()->GetFactory(), uv, static_cast<int>(pcurves.size()), pcurves.data(),
                       starts.data(), ends.data(), 0.5 * GetContext()->GetTolerance());
  if (surfRep) op.SetBoxUV(surfRep->GetUVBox());
  op.Run();
  switch (op.GetPosition()) {
    case -1:
      return -1;
    case 0: {
      int element = -1;
      KROCrvParam at;
      if ((pcRep || param) && op.GetPositionOnFrontier(element, at)) {
        int16_t o = 0;
        // element is an index into the arrays given to the operator. GetPCurves filled them in
        // loop order, the order GetPCRep counts in, so the same index finds the right p-curve rep.
        if (pcRep) *pcRep = GetPCRep(element, o);
        if (param) *param = at;
      }
      return 0;
    }
    case 1:
      return op.GetOrientation() >= 1 ? int16_t{1} : int16_t{2};
    default:
      KROhkFail(8812, kUnit);
  }
}

KROhkVertexRep* KROhkLoopRep::GetStartVRep() {
  if (_isClosed == 0 || _components.empty()) return nullptr;
  KROhkGEdge* g = nullptr;
  int16_t o = 0;
  return _components.front()->GetEndVRep(_ori.front() < 0 ? 1 : 0, g, o);
}

// Turns a loop round so that it begins with the component matching start; a loop marked open has
// no free choice and fails. With the match at 2, a, b, c, d becomes c, d, a, b. Both lists turn by
// the same amount, and the cyclic order is kept.
void KROhkLoopRep::SetClosure(KROhkGEdge* start) {
  if (_isClosed == 0) KROhkFail(8813, kUnit);
  int16_t o = 0;
  KROhkPCurveRep* a = start ? start->GetPCRep(0, o) : nullptr;
  KROhkPCurveRep* b = start ? start->GetLastPCRep(o) : nullptr;
  int32_t at = -1;
  for (size_t i = 0; i < _components.size() && at < 0; ++i) {
    // The p-curve rep met first in loop order is compared with both ends of start, so start may
    // run either way round.
    KROhkPCurveRep* first = _ori[i] >= 0 ? _components[i]->GetPCRep(0, o) : _components[i]->GetLastPCRep(o);
    if (first && (first == a || first == b)) at = static_cast<int32_t>(i);
  }
  if (at < 0) KROhkFail(8814, kUnit);
  if (at == 0) return;
  std::rotate(_components.begin(), _components.begin() + at, _components.end());
  std::rotate(_ori.begin(), _ori.begin() + at, _ori.end());
}
