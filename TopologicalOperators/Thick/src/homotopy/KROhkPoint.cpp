// Thick points and vertex reps of a thickness run.
#include "KROhkPoint.h"
#include "KROhkRepBreak.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "KROBody.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROMacroPoint.h"
#include "KROMathConstants.h"
#include "KROMathVector.h"
#include "KROOffSurAtt.h"
#include "KROPLXOutput.h"
#include "KROSurface.h"
#include "KROTopOpErrorCommon.h"
#include "KROTopOpIntError.h"
#include "KROVertex.h"
#include "KROhkAccuPt.h"
#include "KROhkContext.h"
#include "KROhkDistrict.h"
#include "KROhkDegenPoint.h"
#include "KROhkDbgPilot.h"
#include "KROhkEdgeRep.h"
#include "KROhkGEdge.h"
#include "KROhkInitEdgeRep.h"
#include "KROhkPolygon.h"
#include "KROhkSkinBorder.h"
#include "KROhkSurfRep.h"
#include "KROhkUtilAttrib.h"
#include "KROhkUtilDegen.h"
#include "KROhkUtilOffset.h"
#include "KROhkUtilRun.h"
#include "KROhkVertexRep.h"
#include "KROhkVisualDebug.h"

namespace {
const char kUnit[] = "TopologicalOperators/Thick.m/src/KROhkPoint";

// While a chain is being deleted as a whole, its elements may already be gone, so the destructors
// and Clean ask here before touching a neighbour of that chain. A null context answers false,
// which leads to the ordinary one-by-one unlinking.
bool GoesWhole(const KROhkContext* context, KROhkContext::Chain chain) {
  return context && const_cast<KROhkContext*>(context)->GetChain(chain)->GetBulkDelete() != 0;
}


const char* StatusName(int32_t s) {
  // The table is shifted by one because the statuses start at -1: -1 reads entry 0, "Unknown", 0
  // reads "Initial" and 7 reads the ninth entry, "ExTrigger". A new status needs both a name here
  // and a wider range test below.
  static const char* const kNames[] = {"Unknown", "Initial", "Work", "Final", "Stop", "Untouched", "Degener", "Waiting",
                                       "ExTrigger"};
  return s >= -1 && s <= 7 ? kNames[s + 1] : "Unexpected";
}

void DumpLink(KROPLXOutput& out, const char* label, const KROhkAlgoElt* e) {
  out << label;
  if (e)
    out << e->GetShortClassName() << "#" << e->GetNumber();
  else
    out << "NULL";
}
}  // namespace

// ---------------------------------------------------------------- construction

KROhkPoint::KROhkPoint(KROhkContext* context, KROhkPoint* father, KROhkVertexRep* vertexRep, int32_t nbSurfaces)
    : KROhkAlgoElt(context, context->GetChain(KROhkContext::Tp)), _nSurf(nbSurfaces) {
  // A point carries at least one surface; the count is fixed here, and CheckIndex later measures
  // indexes against it.
  if (nbSurfaces <= 0) KROhkFail(5501, kUnit);
  _data.resize(static_cast<size_t>(nbSurfaces));
  if (vertexRep) PutInVRep(vertexRep);
  if (father) SetFather(father);
  // The run level is known once SetFather has run, so the limit is tested after linking. A
  // constructor that fails does not run its own destructor, so the links already made in the
  // father and the vertex rep are undone by hand before the failure; otherwise both would keep a
  // pointer to a dead point.
  if (_runLevel > MaxRunLevel) {
    UnsetFather(false);
    if (_vertexRep) RemoveFromVRep();
    KROhkFail(5502, kUnit);
  }
}

// A copy becomes a son of the point it copies, one run level deeper. It takes over surfaces,
// parameters, offsets, degeneration states and its own duplicate of the limits, but no accu points
// and no vertex rep: those keep back references to the original, and the copy has to be registered
// with them separately.
KROhkPoint::KROhkPoint(const KROhkPoint& other)
    : KROhkAlgoElt(other), _result(other._result), _nSurf(other._nSurf), _status(other._status) {
  _data.resize(other._data.size());
  for (size_t i = 0; i < _data.size(); ++i) {
    const SurfaceData& o = other._data[i];
    _data[i].surface = o.surface;
    _data[i].param = o.param;
    _data[i].done = o.done;
    _data[i].target = o.target;
    _data[i].degenState = o.degenState;
    if (o.limits) _data[i].limits = std::make_unique<KROSurLimits>(*o.limits);
  }
  // Attaching changes the first-son link of the source, hence the cast away from const.
  SetFather(const_cast<KROhkPoint*>(&other));
  if (_runLevel > MaxRunLevel) {
    UnsetFather(false);
    KROhkFail(5502, kUnit);
  }
}

// The point must have left its vertex rep before it is destroyed, unless the vertex rep chain is
// going as a whole. The accu points are told to forget it here, but father and brothers are not:
// the tree pointers are just cleared on this side, so a caller that deletes one point of a living
// tree first calls UnsetFather(false).
KROhkPoint::~KROhkPoint() {
  if (_vertexRep && !GoesWhole(GetContext(), KROhkContext::VRep)) {
    // A point is taken out of its vertex rep before it goes; the failure is
    // reported without throwing out of the destructor.
    KROPLXOutput::std_err << "BFTIER 5503 in " << kUnit << "\n";
  }
  if (!GoesWhole(GetContext(), KROhkContext::AcPt))
    for (SurfaceData& d : _data)
      if (d.accuPt) d.accuPt->RemoveThkPoint(this);
  _result = _father = _nextBrother = _prevBrother = _firstSon = nullptr;
  _vertexRep = nullptr;
  _nextFromVRep = _prevFromVRep = nullptr;
}

KROhkPoint* KROhkPoint::Cast(KROhkAlgoElt* element) {
  return KROhkCastInChain<KROhkPoint>(element, KROhkContext::Tp);
}

// ---------------------------------------------------------------- per surface

void KROhkPoint::CheckIndex(int i) const {
  // The per-surface accessors go through this test, so an index outside 0 to _nSurf - 1 fails
  // before _data is read.
  if (i < 0 || i >= _nSurf) KROhkFail(5504, kUnit);
}

KROhkPoint::SurfaceData& KROhkPoint::Data(int i) {
  CheckIndex(i);
  return _data[static_cast<size_t>(i)];
}

const KROhkPoint::SurfaceData& KROhkPoint::Data(int i) const {
  CheckIndex(i);
  return _data[static_cast<size_t>(i)];
}

KROSurface* KROhkPoint::GetSurface(int i) const { return Data(i).surface; }
KROSurParam KROhkPoint::GetSurParam(int i) const { return Data(i).param; }
double KROhkPoint::GetDoneOffset(int i) const { return Data(i).done; }
double KROhkPoint::GetTargetOffset(int i) const { return Data(i).target; }

// Splits the per-surface records into four parallel arrays, each with room for n entries supplied
// by the caller. An n above the point's surface count fails in the index check once the valid
// entries have been written.
void KROhkPoint::GetRunInputs(int n, KROSurface* s[], KROSurParam p[], double target[], double done[]) const {
  for (int i = 0; i < n; ++i) {
    s[i] = GetSurface(i);
    p[i] = GetSurParam(i);
    target[i] = GetTargetOffset(i);
    done[i] = GetDoneOffset(i);
  }
}
void KROhkPoint::SetTargetOffset(int i, double target) { Data(i).target = target; }

// The parameter is tied to the new surface, since the one passed in may still refer to another.
// Target offset, degeneration state, stored limits and accu point stay as they were; a caller that
// needs them changed does so separately.
void KROhkPoint::SetSurface(int i, KROSurface* surface, const KROSurParam& param, double doneOffset) {
  SurfaceData& d = Data(i);
  d.surface = surface;
  d.param = param;
  d.param.SetReference(surface);
  d.done = doneOffset;
}

// The link is made in both directions, and the accu point receives the vertex rep the point has at
// this moment, possibly null. When the point enters a rep later, SetVertexRep passes the new one
// on to the accu points.
void KROhkPoint::SetAccuPtBackRef(int i, KROhkAccuPt* point) {
  SurfaceData& d = Data(i);
  d.accuPt = point;
  if (point) point->AddThkPoint(this, i, _vertexRep);
}

KROhkAccuPt* KROhkPoint::GetAccuPt(int i) const { return Data(i).accuPt; }

const KROSurLimits* KROhkPoint::GetLimits(int i) const { return Data(i).limits.get(); }

void KROhkPoint::SetLimits(int i, const KROSurLimits& limits) { Data(i).limits = std::make_unique<KROSurLimits>(limits); }

int16_t KROhkPoint::GetOffsetDegenState(int i) const { return Data(i).degenState; }
void KROhkPoint::SetOffsetDegenState(int i, int16_t state) { Data(i).degenState = state; }

// This query and the similar ones below give a constant neutral answer, yet still check their
// indexes, so a wrong index fails here as it does elsewhere.
int32_t KROhkPoint::GetIsoStop(int i) const {
  CheckIndex(i);
  return 0;
}

int32_t KROhkPoint::GetCurveStop(int i) const {
  CheckIndex(i);
  return 0;
}

int32_t KROhkPoint::GetPairSharpness(int i, int j) const {
  CheckIndex(i);
  CheckIndex(j);
  return 0;
}

// Ends an enumeration on its first call: null result, both indexes -1 and both sides 2, so a
// caller reading the outputs finds no valid surface index in them.
KROPointOnEdgeCurve* KROhkPoint::NextPoec(int&, int indexes[2], int16_t sides[2]) const {
  indexes[0] = indexes[1] = -1;
  sides[0] = sides[1] = 2;
  return nullptr;
}

KROPointOnEdgeCurve* KROhkPoint::GetCommonPoec(int) const { return nullptr; }

void KROhkPoint::SetPoec(int, KROPointOnEdgeCurve* const[2], const int16_t[4]) { KROhkFail(5613, kUnit); }

int16_t KROhkPoint::AreAdjacent(int i, int j) const {
  CheckIndex(i);
  CheckIndex(j);
  return 0;
}

namespace {
// True when the offset surface has lost its tangent plane at the
// parameter: the area element of the offset, relative to the base's, is
// below the resolution (a sphere or cylinder offset inwards by its
// radius, a focal point of a freeform surface).
bool CollapsesAt(const KROSurface* base, const KROSurface* offset, const KROSurParam& param, double resolution) {
  KROMathVector bu, bv, ou, ov;
  base->Eval(param, nullptr, &bu, &bv);
  offset->Eval(KROSurParam(param.GetU(), param.GetV(), offset), nullptr, &ou, &ov);
  // The ratio of the two areas is tested, not their size, so the scale of the parameters cancels
  // out. For a sphere of radius 10 and a resolution of 0.001, an offset leaving radius 0.3 gives
  // 0.0009 and collapses, while radius 0.4 gives 0.0016 and does not. Where the base itself has no
  // area, as at a pole, 0 <= 0 also counts as collapsed.
  return (ou ^ ov).Norm() <= resolution * (bu ^ bv).Norm();
}
}  // namespace

// Turns the distances covered so far into real offset surfaces: each surface with a non-zero done
// offset is replaced by its offset, and its done offset returns to 0 because the new surface
// already contains it. A surface that cannot be replaced keeps its base and its done offset. One
// such failure is enough to make the whole point Degener instead of Final.
void KROhkPoint::Update(int16_t handle) {
  int failures = 0;
  for (int i = 0; i < _nSurf; ++i) {
    SurfaceData& d = _data[static_cast<size_t>(i)];
    // A surface that has not moved needs no offset and is passed over before its degeneration
    // state is looked at, so it cannot count as a failure.
    if (std::fabs(d.done) < KROEpsg) continue;
    KROSurface* offset = KROhkUtilOffset::FindOffsetSurface(GetContext(), d.surface, d.done);
    // State 2 or more is refused outright, as is a missing offset surface. State 1 is a suspicion
    // that the geometry decides: if the area test finds no collapse, the offset is accepted and
    // the state cleared below. State 0 is accepted without that test.
    if (d.degenState >= 2 || !offset || (d.degenState == 1 && CollapsesAt(d.surface, offset, d.param, GetContext()->GetTolerance()))) {
      ++failures;
      continue;
    }
    // Offset surfaces keep their base's parameters.
    SetSurface(i, offset, KROSurParam(d.param.GetU(), d.param.GetV(), offset), 0.0);
    if (d.degenState == 1) d.degenState = 0;
  }
  _status = failures ? Degener : Final;
  // Degeneration is processed on request and once all surfaces have been tried, because the call
  // receives one state per surface, in surface order, as the loop left them.
  if (handle && _status == Degener) {
    std::vector<int16_t> states;
    for (const SurfaceData& d : _data) states.push_back(d.degenState);
    KROhkUtilDegen::ProcessDegeneration(this, states.data());
  }
}

KROEdgeCurve* KROhkPoint::GetJoiningEdgeCurve(int i, int j) const {
  CheckIndex(i);
  CheckIndex(j);
  return nullptr;
}

int16_t KROhkPoint::GetJoiningCrvParam(int i, int j, KROCrvParam&) const {
  CheckIndex(i);
  CheckIndex(j);
  return 0;
}

// ---------------------------------------------------------------- tree

bool KROhkPoint::AdvanceOffsets(int n, const double target[], const double reached[], const double done[],
                                double remaining[], double newDone[]) {
  // Targets count from the start of this run, done offsets from the start of the whole journey.
  // With target 5, reached 3 and done 2, remaining becomes 2 and newDone 5. The answer is true
  // when no surface has more than KROEpsg left in either direction, which also holds for n = 0.
  bool reachedAll = true;
  for (int i = 0; i < n; ++i) {
    remaining[i] = target[i] - reached[i];
    newDone[i] = done[i] + reached[i];
    reachedAll = reachedAll && std::fabs(remaining[i]) <= KROEpsg;
  }
  return reachedAll;
}

// Decides whether a son whose offset points lie too far apart may become the result. Action 0
// skips the diameter test; 1 and 3 fail with the caller's own failure point; 2 discards the son.
// Other values keep it in spite of its diameter. After a false answer the son has been deleted and
// the caller's pointer must not be used.
bool KROhkPoint::KeepSonAsResult(KROhkPoint* son, int failurePoint, const char* unit) {
  const int16_t action = GetContext()->GetPilot().GetActionIfTooBigHomTpt();
  if (action != 0 && !son->CheckDiameter()) {
    if (action == 1 || action == 3) KROhkFail(failurePoint, unit);
    if (action == 2) {
      // The son leaves the tree before it is deleted, because its destructor does not repair the
      // links that father and brothers hold to it.
      son->UnsetFather(false);
      delete son;
      return false;
    }
  }
  SetResult(son);
  return true;
}

// Attaches the point as the youngest son, at the front of the brother chain. If A, B and C are
// attached in that order, the chain reads C, B, A and _firstSon is C. A former father is left
// first, and a null father therefore just detaches. The run level follows the new father;
// detaching leaves the old level in place.
void KROhkPoint::SetFather(KROhkPoint* father) {
  if (_father) UnsetFather(false);
  if (!father) return;
  // _firstSon need not be the front of the chain, since detached brothers kept in it may stand
  // before it. The tree walk goes back to the real front.
  KROhkPoint* head = father->_firstSon ? NextInTree(father, false) : nullptr;
  // The head of the son chain is the youngest attached son; a point kept
  // without father may still be linked there.
  if (head && head->_father != father) head = father->_firstSon;
  _father = father;
  _nextBrother = father->_firstSon ? head : nullptr;
  if (_nextBrother) _nextBrother->_prevBrother = this;
  _prevBrother = nullptr;
  father->_firstSon = this;
  _runLevel = father->_runLevel + 1;
}

// With keepInBrothers the point loses its father but stays in the brother chain, from where
// GetFather and NextInTree can still find the family. If C leaves the chain C, B, A in this way,
// _firstSon moves to B while C remains linked in front of it. Without the flag the neighbours are
// joined and the point stands alone.
void KROhkPoint::UnsetFather(bool keepInBrothers) {
  if (_father && _father->_firstSon == this) {
    KROhkPoint* next = _nextBrother;
    while (next && !next->_father) next = next->_nextBrother;
    _father->_firstSon = next;
  }
  _father = nullptr;
  if (!keepInBrothers) {
    if (_prevBrother) _prevBrother->_nextBrother = _nextBrother;
    if (_nextBrother) _nextBrother->_prevBrother = _prevBrother;
    _prevBrother = _nextBrother = nullptr;
  }
}

// Gives the successor in a depth-first walk: sons first, then next brothers, then the brothers of
// the ancestors. For a root R with sons C and B, where C has a son D, the order is R, C, D, B. The
// walk is not bounded by its starting point: begun inside a tree, it goes on into the rest of it.
// With attachedOnly, points without father are stepped over.
KROhkPoint* KROhkPoint::NextInTree(KROhkPoint* point, bool attachedOnly) {
  if (!point) KROhkFail(5506, kUnit);
  if (point->_firstSon) {
    KROhkPoint* s = point->_firstSon;
    while (s->_prevBrother) s = s->_prevBrother;
    while (s && attachedOnly && !s->_father) s = s->_nextBrother;
    if (s) return s;
  }
  // Older brothers, then up.
  for (KROhkPoint* p = point; p;) {
    KROhkPoint* b = p->_nextBrother;
    while (b && attachedOnly && !b->_father) b = b->_nextBrother;
    if (b) return b;
    KROhkPoint* up = p->_father;
    // A point kept in the chain after losing its father has no way up of its own, so a brother's
    // father is used. Looking backwards is enough: no next brother was found, so the point is the
    // last of its chain.
    if (!up && !attachedOnly)
      for (KROhkPoint* y = p->_prevBrother; y && !up; y = y->_prevBrother) up = y->_father;
    p = up;
  }
  return nullptr;
}

// Finds the father even for a point that was detached but kept among its brothers: the brothers
// share one father, so the chain is run to its end and searched backwards until a point still has
// one. Null means that no brother has a father, or that the point itself is null. The clone flag
// describes the father, not the point.
KROhkPoint* KROhkPoint::GetFather(KROhkPoint* point, int16_t* clone) {
  if (clone) *clone = 0;
  if (!point) return nullptr;
  KROhkPoint* p = point;
  while (p->_nextBrother) p = p->_nextBrother;
  for (; p; p = p->_prevBrother)
    if (p->_father) {
      if (clone) *clone = p->_father->IsClone();
      return p->_father;
    }
  return nullptr;
}

// Climbs to the root and returns it if its status is Initial, otherwise null. The clone flag is 1
// when every ancestor met on the way is a clone; it is therefore also 1 for a point without
// father, where there is none to contradict it. The flag is written even when the result is null.
KROhkPoint* KROhkPoint::GetInitialAncestor(KROhkPoint* point, int16_t* clone) {
  bool allClones = true;
  KROhkPoint* p = point;
  while (KROhkPoint* f = GetFather(p)) {
    allClones = allClones && f->IsClone();
    p = f;
  }
  if (clone) *clone = allClones ? 1 : 0;
  return p && p->_status == Initial ? p : nullptr;
}

// ---------------------------------------------------------------- vertex rep

void KROhkPoint::PutInVRep(KROhkVertexRep* vertexRep) {
  if (!vertexRep) KROhkFail(5507, kUnit);
  _vertexRep = vertexRep;
  _nextFromVRep = vertexRep->GetFirstThkPoint();
  if (_nextFromVRep) _nextFromVRep->_prevFromVRep = this;
  _prevFromVRep = nullptr;
  vertexRep->SetFirstThkPoint(this);
}

void KROhkPoint::SetVertexRep(KROhkVertexRep* vertexRep) {
  PutInVRep(vertexRep);
  for (SurfaceData& d : _data)
    if (d.accuPt) d.accuPt->SetVRep(vertexRep);
}

// Joins the neighbours, or moves the start of the list when the point was first. Loops that empty
// a rep rely on this: they keep reading the first point until none is left. The point's accu
// points lose their vertex rep at the same time.
void KROhkPoint::RemoveFromVRep() {
  if (!_vertexRep) return;
  if (_prevFromVRep)
    _prevFromVRep->_nextFromVRep = _nextFromVRep;
  else
    _vertexRep->SetFirstThkPoint(_nextFromVRep);
  if (_nextFromVRep) _nextFromVRep->_prevFromVRep = _prevFromVRep;
  _nextFromVRep = _prevFromVRep = nullptr;
  _vertexRep = nullptr;
  for (SurfaceData& d : _data)
    if (d.accuPt) d.accuPt->SetVRepField(nullptr);
}

// A null point asks for the first of the rep, so the same call starts and continues a walk. A
// point that follows itself would make the walk endless and fails instead.
KROhkPoint* KROhkPoint::NextInVRep(const KROhkPoint* point, const KROhkVertexRep* vertexRep) {
  if (!point) return vertexRep ? vertexRep->GetFirstThkPoint() : nullptr;
  if (point->_nextFromVRep == point) KROhkFail(5508, kUnit);
  return point->_nextFromVRep;
}

// Counts from the given point to the end of the list; the number for the whole rep is obtained by
// starting from its first point.
int KROhkPoint::CountInVRep(const KROhkPoint* point) {
  int n = 0;
  for (const KROhkPoint* p = point; p; p = p->_nextFromVRep) ++n;
  return n;
}

// ---------------------------------------------------------------- searches

KROhkPoint* KROhkPoint::FindByAccuPts(KROhkContext* context, int n, KROhkAccuPt* const points[], bool atLeast,
                                      const KROhkVertexRep* vertexRep) {
  if (n < 0) KROhkFail(5509, kUnit);
  KROhkChainMaster* chain = context->GetChain(KROhkContext::Tp);
  // Membership alone is asked, so the order in which the caller lists the accu points has no
  // influence, and one accu point may serve several surfaces of a thick point.
  auto among = [&](const KROhkAccuPt* a) {
    for (int k = 0; k < n; ++k)
      if (points[k] == a) return true;
    return false;
  };
  // With a vertex rep the search stays in that rep's list; without one it runs through the
  // context's whole chain of thick points.
  KROhkPoint* p = vertexRep ? NextInVRep(nullptr, vertexRep) : Cast(KROhkAlgoElt::Next(chain, nullptr));
  for (; p; p = vertexRep ? NextInVRep(p, vertexRep) : Cast(KROhkAlgoElt::Next(chain, p))) {
    // Points of fewer surfaces, or of another count without atLeast, are
    // passed over.
    if (p->_nSurf < n || (!atLeast && p->_nSurf != n)) continue;
    bool ok = true;
    for (int i = 0; i < p->_nSurf && ok; ++i) {
      const KROhkAccuPt* a = p->_data[static_cast<size_t>(i)].accuPt;
      if (!a) {
        if (atLeast) ok = false;
        break;
      }
      ok = among(a);
    }
    if (ok) return p;
  }
  return nullptr;
}

// Tells whether a point in the same state exists already: same surfaces at the same parameters
// with the same done and target offsets, descended from the same initial ancestor. The order of
// the surfaces does not matter. Parameters are compared in u and in v separately against the run
// tolerance, offsets against the finer KROEpsg.
bool KROhkPoint::ExistsEquivalent(KROhkContext* context, int n, KROSurface* const surfaces[],
                                  const KROSurParam params[], const double done[], const double target[],
                                  KROhkPoint* initialAncestor) {
  const double r = context->GetTolerance();
  KROhkChainMaster* chain = context->GetChain(KROhkContext::Tp);
  for (KROhkAlgoElt* e = KROhkAlgoElt::Next(chain, nullptr); e; e = KROhkAlgoElt::Next(chain, e)) {
    KROhkPoint* p = Cast(e);
    if (!p || p->_status == Initial || p->_status == Stop || p->_nSurf != n) continue;
    if (GetInitialAncestor(p) != initialAncestor) continue;
    // Each input entry may be paired once. Without this, the input (A, B) would match a stored
    // point holding A twice, since both of its records would pair with the single A.
    std::vector<bool> used(static_cast<size_t>(n), false);
    bool all = true;
    for (int i = 0; i < n && all; ++i) {
      const SurfaceData& d = p->_data[static_cast<size_t>(i)];
      bool paired = false;
      for (int k = 0; k < n && !paired; ++k) {
        if (used[static_cast<size_t>(k)] || surfaces[k] != d.surface) continue;
        if (std::fabs(params[k].GetU() - d.param.GetU()) > r || std::fabs(params[k].GetV() - d.param.GetV()) > r)
          continue;
        if (std::fabs(done[k] - d.done) > KROEpsg || std::fabs(target[k] - d.target) > KROEpsg) continue;
        used[static_cast<size_t>(k)] = paired = true;
      }
      all = paired;
    }
    if (all) return true;
  }
  return false;
}

// ---------------------------------------------------------------- surface reps

int KROhkPoint::RecordOffSurParam(int i) {
  KROhkSurfRep* rep = KROhkSurfRep::Find(GetContext(), Data(i).surface);
  if (!rep) return 0;
  if (rep->AppendThkPoint(this, i, 1) <= 0) KROhkFail(5510, kUnit);
  return 1;
}

// Surfaces not yet set are passed over. With onlyTouched, so are those without the touch flag in
// the context.
void KROhkPoint::RecordAllOffSurParams(bool onlyTouched) {
  for (int i = 0; i < _nSurf; ++i) {
    KROSurface* s = _data[static_cast<size_t>(i)].surface;
    if (!s || (onlyTouched && !KROhkUtilAttrib::GetTouchFlag(GetContext(), s))) continue;
    RecordOffSurParam(i);
  }
}

namespace {
// The limits widened, in each direction of the attribute's surface that
// neither closes nor is held by closure curves, up to the surface's
// maximal limits: an offset goes past the current limits there (the image
// of the rim of a hole in a box offset outwards lies past its cylinder's
// height; a cap plane of a body that an earlier thickness made is limited
// to its face, which the next offset outwards outgrows). Answers whether
// anything was widened.
bool OpenToMaxLimits(const KROOffSurAtt* att, KROSurLimits& limits) {
  KROSurLimits widest;
  att->GetInitSurface()->GetMaxLimits(widest);
  double u0, u1, v0, v1, wu0, wu1, wv0, wv1;
  limits.GetExtremities(u0, u1, v0, v1);
  widest.GetExtremities(wu0, wu1, wv0, wv1);
  bool widened = false;
  for (int dir = 0; dir < 2; ++dir) {
    // Closure curves are numbered by direction: 0 and 1 belong to u, 2 and 3 to v. Either of a
    // pair, or a closed direction, leaves that direction's limits unchanged.
    if (att->GetSeamEdgeCurve(2 * dir) || att->GetSeamEdgeCurve(2 * dir + 1) || att->IsClosed(dir, 1)) continue;
    double& lo = dir == 0 ? u0 : v0;
    double& hi = dir == 0 ? u1 : v1;
    const double wlo = dir == 0 ? wu0 : wv0, whi = dir == 0 ? wu1 : wv1;
    // The interval can grow but not shrink. Limits of 0 to 10 with maximal limits of -5 to 8
    // become -5 to 10 and count as widened. As lo and hi are references, the results land in the
    // four values handed to SetLimits below.
    if (wlo < lo || whi > hi) widened = true;
    lo = std::min(lo, wlo);
    hi = std::max(hi, whi);
  }
  limits.SetLimits(u0, u1, v0, v1);
  return widened;
}
}  // namespace

// Answers 1 with the region the point may run in on surface i, or 0 when there is no restriction
// to apply or the side cannot be decided. A found region is stored and returned unchanged by later
// calls, even if the point has moved since; a 0 is not stored, so the question is worked out
// again. After a 0 the caller's limits may already have been overwritten and should not be read.
int16_t KROhkPoint::GetHomotopyLimits(int i, KROSurLimits& limits, bool storedOnly) {
  SurfaceData& d = Data(i);
  if (d.limits) {
    limits = *d.limits;
    return 1;
  }
  if (storedOnly) return 0;
  KROhkContext* context = GetContext();
  KROOffSurAtt* att = KROhkUtilRun::GetOffSurAtt(context, d.surface, 0);
  if (att && att->GetClosureLimits() && !att->GetClosureLimits()->IsEmpty()) {
    limits = *att->GetClosureLimits();
    // The closure limits keep the point on its side of the closing
    // borders; across the other direction they are only the surface's
    // current limits.
    OpenToMaxLimits(att, limits);
  } else if (att && !att->IsClosed(0, 0) && !att->IsClosed(1, 0)) {
    // A surface of the input that closes in no direction runs within its
    // maximal limits; any other within its current ones.
    if (att->GetCreationMode() != KROOffSurAtt::ForInput) return 0;
    d.surface->GetLimits(limits);
    if (!OpenToMaxLimits(att, limits)) return 0;
  } else {
    // What remains is a surface that closes in some direction but has no usable closure limits, or
    // one without attribute. Choosing a half is done when the pilot asks for it, and then the
    // attribute is indispensable.
    if (!context->GetPilot().GetAntiClosureCreationRequired()) return 0;
    if (!att) KROhkFail(5511, kUnit);
    const double r = context->GetTolerance();
    KROSurLimits out;
    d.surface->GetLimits(out);
    bool anyClosed = false;
    for (int dir = 0; dir < 2; ++dir) {
      if (!att->IsClosed(dir, 1)) continue;
      anyClosed = true;
      const double lo = dir == 0 ? out.GetUMin() : out.GetVMin(), hi = dir == 0 ? out.GetUMax() : out.GetVMax();
      // The closed direction is cut at its middle and the point keeps the half it lies in. With
      // limits 0 to 8 and a tolerance of 0.001, m is 4: a parameter of 6 selects 4 to 8, one of 1
      // selects 0 to 4, and 4.0005 is too close to the middle to decide.
      const double m = 0.5 * (lo + hi), x = dir == 0 ? d.param.GetU() : d.param.GetV();
      int half = 0;  // 1 upper, -1 lower
      if (x > m + r) {
        half = 1;
      } else if (x < m - r) {
        half = -1;
      } else {
        // The faces of the point's vertex on this surface decide.
        KROhkVertexRep* vr = nullptr;
        // Either the point is itself initial, or it is a working point directly under an initial
        // clone whose vertex rep serves instead. For other points there is no vertex to consult
        // and the answer is 0.
        if (_status == Initial) vr = _vertexRep;
        if (_status == Work && _father && _father->_status == Initial && _father->IsClone()) vr = _father->_vertexRep;
        KROVertex* vertex = vr ? vr->GetVertex() : nullptr;
        if (!vertex) return 0;
        KROListPtrKROCell faces;
        vertex->GetBnddCells(context->GetInitialBody(), faces, 2);
        const KROSurface* base = att->GetInitSurface();
        for (int k = 1; k <= faces.Size(); ++k) {
          const KROFace* face = static_cast<const KROFace*>(faces[k]);
          if (face->GetSurface() != base) continue;
          KROSurLimits fb;
          face->Get2DBoundingBox(fb);
          const double flo = dir == 0 ? fb.GetUMin() : fb.GetVMin(), fhi = dir == 0 ? fb.GetUMax() : fb.GetVMax();
          // A face votes for the half that holds its whole parameter box, within the tolerance.
          // With m at 4, a box from 4 to 7 votes for the upper half. A box from 3 to 5 fits
          // neither half and a very small one around 4 fits both; in these cases, as when two
          // faces disagree, no limits are given.
          const bool up = flo > m - r, down = fhi < m + r;
          if (up == down) return 0;
          const int vote = up ? 1 : -1;
          if (half && vote != half) return 0;
          half = vote;
        }
        if (!half) return 0;
      }
      // The range in the other direction is read back from out, so on a surface closed both ways
      // the second pass keeps the half chosen by the first.
      if (dir == 0)
        out.SetLimits(half > 0 ? m : lo, half > 0 ? hi : m, out.GetVMin(), out.GetVMax());
      else
        out.SetLimits(out.GetUMin(), out.GetUMax(), half > 0 ? m : lo, half > 0 ? hi : m);
    }
    if (!anyClosed) return 0;
    limits = out;
  }
  SetLimits(i, limits);
  return 1;
}

// Measures how far apart the surfaces place this point at their done offsets. Centre and diameter
// are handed out whether or not the test succeeds. An excess is reported on the error output and
// answered with 0; what follows from it is left to the caller, as in KeepSonAsResult.
int16_t KROhkPoint::CheckDiameter(KROMathPoint* centre, double* diameter) const {
  std::vector<KROSurface*> surfaces;
  std::vector<KROSurParam> params;
  std::vector<double> offsets;
  for (const SurfaceData& d : _data) {
    surfaces.push_back(d.surface);
    params.push_back(d.param);
    offsets.push_back(d.done);
  }
  KROMathPoint c;
  const double diam = KROhkUtilOffset::GetOffsetPointsSpread(c, surfaces.data(), params.data(), offsets.data(), _nSurf);
  if (centre) *centre = c;
  if (diameter) *diameter = diam;
  KROhkContext* context = GetContext();
  // The authorized diameter is a multiple of the tolerance: a factor of 10 and a tolerance of
  // 0.001 allow 0.01, the bound itself included.
  const double limit = context->GetPilot().GetHomTptMaxDiam() * context->GetTolerance();
  if (diam <= limit) return 1;
  KROPLXOutput::std_err << GetShortClassName() << "#" << GetNumber() << " -> diameter = " << diam
                        << "\n     maximum authorized value is " << limit << "\n     Homotopy generates invalid date\n";
  return 0;
}

// Writes the point's links and per-surface data as text. Neighbours in the rep and brothers appear
// when at least one exists, and u and v when the parameter has a value.
void KROhkPoint::Dump(KROPLXOutput& out, int level, int) const {
  DumpHeader(out, level);
  out << "    _NSurf = " << _nSurf;
  DumpLink(out, "   _VertexRep = ", _vertexRep);
  out << "\n";
  if (_prevFromVRep || _nextFromVRep) {
    DumpLink(out, "    _PrevFromVRep = ", _prevFromVRep);
    DumpLink(out, "   _NextFromVRep = ", _nextFromVRep);
    out << "\n";
  }
  DumpLink(out, "    _FatherTpt = ", _father);
  DumpLink(out, "   _FirstSon = ", _firstSon);
  out << "\n";
  if (_nextBrother || _prevBrother) {
    DumpLink(out, "    _NextBrother = ", _nextBrother);
    DumpLink(out, "   _PrevBrother = ", _prevBrother);
    out << "\n";
  }
  out << "    _Status = " << StatusName(_status);
  DumpLink(out, "   _Result = ", _result);
  out << "   _RunLevel = " << _runLevel;
  DumpLink(out, "   _DegenPt = ", _degenPt);
  out << "\n";
  for (int i = 0; i < _nSurf; ++i) {
    const SurfaceData& d = _data[static_cast<size_t>(i)];
    out << "    surf[" << i << "] tag=" << (d.surface ? d.surface->GetPersistentTag() : 0);
    if (d.param.IsValuable()) out << " u=" << d.param.GetU() << " v=" << d.param.GetV();
    out << " done=" << d.done << " target=" << d.target << "\n";
  }
}

// ---------------------------------------------------------------- vertex reps

namespace {
// The bytes kept as an attribute on a vertex: the rep first recorded for it and the rep that
// stands for it now. They differ once another rep has taken over the vertex through SetVertex.
// Both are plain pointers without ownership, so a rep that goes has to remove or replace the
// record naming it.
struct VertexRecord {
  KROhkVertexRep* initial;
  KROhkVertexRep* current;
};

int32_t VRepKey(const KROhkContext* context) { return context->GetKey(KROhkContext::VRepKey); }

// The size is compared before the bytes are read as a record. The result points into the data the
// vertex handed out, not to a copy, so what is needed from it must be taken before the attribute
// is written or deleted.
const VertexRecord* RecordOf(const KROhkContext* context, const KROVertex* vertex) {
  if (!context || !vertex) return nullptr;
  size_t size = 0;
  const void* data = vertex->GetAttribute(VRepKey(context), size);
  return data && size == sizeof(VertexRecord) ? static_cast<const VertexRecord*>(data) : nullptr;
}
}  // namespace

// A rep built on a vertex records itself as both initial and current, replacing an earlier record.
// SetVertex differs in that it keeps the initial rep already known.
KROhkVertexRep::KROhkVertexRep(KROhkContext* context, KROVertex* vertex, int16_t final)
    : KROhkCellRep(context, context->GetChain(KROhkContext::VRep)), _final(final),
      _matterBehavior(context->GetPilot().GetDefaultVertexMatterBehavior()) {
  if (vertex) {
    _vertex = vertex;
    Record(this);
  }
}

KROhkVertexRep::~KROhkVertexRep() { Clean(); }

namespace {
// The incident cells of a walk, with their orientations.
struct KROhkVertexRepIter : KROhkCellRepIter::Walk {
  // The two vectors run in parallel: the orientation at an index belongs to the cell at the same
  // index.
  std::vector<KROhkCellRep*> cells;
  std::vector<int16_t> orientations;
};

// The initial edge reps of the vertex's edges in the body and the vertex's
// place on each (1 start only, -1 end only, 0 both).
void InitialEdgeReps(const KROhkContext* context, KROVertex* vertex, KROhkVertexRepIter& walk) {
  if (!vertex) KROhkFail(5610, kUnit);
  KROListPtrKROCell edges;
  vertex->GetBnddCells(context->GetInitialBody(), edges, 1);
  for (int i = 1; i <= edges.Size(); ++i) {
    KROEdge* edge = static_cast<KROEdge*>(edges[i]);
    // The edges of the initial body are expected to have their initial edge rep already; a vertex
    // walk begun before those reps exist fails here.
    KROhkInitEdgeRep* rep = KROhkInitEdgeRep::Find(context, edge);
    if (!rep) KROhkFail(5611, kUnit);
    KROVertex* ends[2] = {nullptr, nullptr};
    edge->GetVertices(&ends[0], &ends[1]);
    walk.cells.push_back(rep);
    walk.orientations.push_back(ends[0] == vertex && ends[1] == vertex ? 0 : ends[0] == vertex ? 1 : -1);
  }
}
}  // namespace

// A vertex is bounded by nothing, so the walk ends on its first call, with orientation 2 for no
// cell.
KROhkCellRep* KROhkVertexRep::NextBoundingCell(KROhkCellRepIter*& iter, int16_t* orientation, int16_t* flag) const {
  Put(orientation, 2);
  Put(flag, 0);
  return EndWalk(iter);
}

std::vector<KROhkEdgeRep*> KROhkVertexRep::GetEReps(const KROhkSurfRep* surfRep, int (*filter)(KROhkEdgeRep*, void*),
                                                    void* data, bool keepDuplicates) const {
  // The edge reps are reached from the points outwards: thick points of this rep, their accu
  // points, the adjacent curve reps of these, and the edge reps owning those. A null surfRep
  // accepts accu points of every surface.
  std::vector<KROhkEdgeRep*> reps;
  std::vector<const KROhkAccuPt*> seen;
  for (KROhkPoint* t = _firstTpt; t; t = t->GetNextFromVRep())
    for (int i = 0; i < t->GetNbSurfaces(); ++i) {
      const KROhkAccuPt* a = t->GetAccuPt(i);
      if (!a || (surfRep && a->GetSurfRep() != surfRep)) continue;
      // A point held by several thick points is walked once.
      if (std::find(seen.begin(), seen.end(), a) != seen.end()) continue;
      seen.push_back(a);
      for (int k = 0; k < a->GetNbAdjPCReps(); ++k) {
        KROhkEdgeRep* e = a->GetAdjPCRep(k)->GetOwningERep();
        if (!e) KROhkFail(5612, kUnit);
        // The filter comes before the search for duplicates, so it can be called several times for
        // one edge rep, for instance when the edge is reached from both of its surfaces. A filter
        // that counts or collects has to allow for that.
        if (filter && !filter(e, data)) continue;
        if (!keepDuplicates && std::find(reps.begin(), reps.end(), e) != reps.end()) continue;
        reps.push_back(e);
      }
    }
  return reps;
}

// A final rep finds its edges through its accu points, an initial one through the topology of the
// initial body; NextIncidentCell makes the same distinction, so count and walk agree.
int32_t KROhkVertexRep::GetNbIncidentCells() const {
  if (_final) return static_cast<int32_t>(GetEReps().size());
  KROhkVertexRepIter walk;
  InitialEdgeReps(GetContext(), _vertex, walk);
  return static_cast<int32_t>(walk.cells.size());
}

KROhkCellRep* KROhkVertexRep::NextIncidentCell(KROhkCellRepIter*& iter, int16_t* orientation, int16_t* flag) const {
  Put(flag, 0);
  if (!iter) {
    // Gathered before the state exists, so that a refusal leaves nothing.
    std::unique_ptr<KROhkVertexRepIter> walk(new KROhkVertexRepIter);
    // The whole list is gathered on the first call and kept with the iterator, so edge reps
    // attached during the walk are not visited. Orientation 1 means this rep is the start of the
    // edge, -1 the end, 0 both, and 2 that it is neither.
    if (_final) {
      for (KROhkEdgeRep* e : GetEReps()) {
        const bool start = e->GetEndVRep(0) == this, end = e->GetEndVRep(1) == this;
        walk->cells.push_back(e);
        walk->orientations.push_back(start && end ? 0 : start ? 1 : end ? -1 : 2);
      }
    } else {
      InitialEdgeReps(GetContext(), _vertex, *walk);
    }
    BeginWalk(iter, KROhkCellRepIter::Incident)->SetWalk(walk.release());
  }
  const KROhkVertexRepIter* walk = static_cast<const KROhkVertexRepIter*>(iter->GetWalk());
  const int32_t i = iter->GetIndex();
  if (!walk || i >= static_cast<int32_t>(walk->cells.size())) {
    Put(orientation, 2);
    return EndWalk(iter);
  }
  // The index moves on before the cell is returned, so the next call continues behind it. Once the
  // list is used up, EndWalk closes the iteration and the orientation is 2.
  iter->SetIndex(i + 1);
  Put(orientation, walk->orientations[i]);
  return walk->cells[i];
}

KROhkVertexRep* KROhkVertexRep::Cast(KROhkAlgoElt* element) {
  return KROhkCastInChain<KROhkVertexRep>(element, KROhkContext::VRep);
}

KROhkVertexRep* KROhkVertexRep::GetInitVRep(const KROhkContext* context, const KROVertex* vertex) {
  const VertexRecord* r = RecordOf(context, vertex);
  return r ? r->initial : nullptr;
}

KROhkVertexRep* KROhkVertexRep::GetCurVRep(const KROhkContext* context, const KROVertex* vertex) {
  const VertexRecord* r = RecordOf(context, vertex);
  return r ? r->current : nullptr;
}

// Makes this rep the current one of its vertex, with the given rep as initial. The record is read
// back at once, so an attribute that did not take fails here and not at a later lookup.
void KROhkVertexRep::Record(KROhkVertexRep* initial) {
  const VertexRecord record{initial, this};
  _vertex->PutAttribute(VRepKey(GetContext()), &record, sizeof record, 0);
  if (GetCurVRep(GetContext(), _vertex) != this) KROhkFail(5601, kUnit);
}

// Releases what the rep holds and clears the links that lead back to it. The order matters: the
// vertex is needed to delete the record and for ForgetVRep, so _vertex is cleared after both.
void KROhkVertexRep::Clean() {
  KROhkContext* context = GetContext();
  if (_break && !GoesWhole(context, KROhkContext::VRBk)) _break->SetOwner(nullptr);
  _break = nullptr;
  if (_vertex && context && context->IsValidObject(_vertex)) {
    const VertexRecord* r = RecordOf(context, _vertex);
    // The record is deleted if it names this rep. After a takeover it may name two other reps, and
    // then it has to stay for them.
    if (r && (r->current == this || r->initial == this)) _vertex->DeleteAttribute(VRepKey(context));
  }
  KROhkInitEdgeRep::ForgetVRep(context, this, _vertex);
  for (auto& tp : _tptPolygons)
    if (tp.second) tp.second->Clean();
  _tptPolygons.clear();
  if (_skinBorderVRep) _skinBorderVRep->Clean();
  _skinBorderVRep = nullptr;
  _vertex = nullptr;
  // The rep's thick points go with it. Each is taken out before deletion: this moves _firstTpt to
  // the next one, which lets the loop end, and meets the condition of the point's destructor. When
  // the point chain is deleted as a whole, the points are left to that.
  if (!GoesWhole(context, KROhkContext::Tp)) {
    while (KROhkPoint* p = _firstTpt) {
      p->RemoveFromVRep();
      delete p;
    }
  }
  _firstTpt = nullptr;
  _district.reset();
}

// The rep becomes the current one of the vertex, while an initial rep already recorded there is
// kept, so that GetInitVRep still leads to the origin. A null vertex clears the field and touches
// no record.
void KROhkVertexRep::SetVertex(KROVertex* vertex) {
  _vertex = vertex;
  if (!vertex) return;
  GetContext()->LockGeometry(vertex);
  KROhkVertexRep* initial = GetInitVRep(GetContext(), vertex);
  Record(initial ? initial : this);
}

// Creates the vertex on first demand and returns the same one afterwards. The macro point and the
// vertex must both exist before SetVertex, so a missing factory or result body fails while the rep
// is still unchanged.
KROVertex* KROhkVertexRep::Instanciation(KROBody* resultBody) {
  if (!_vertex) {
    KROGeoFactory* factory = GetContext()->GetFactory();
    KROMacroPoint* point = factory ? factory->CreateMacroPoint() : nullptr;
    if (!point) KROhkFail(5721, kUnit);
    KROVertex* vertex = resultBody ? resultBody->CreateVertex() : nullptr;
    if (!vertex) KROhkFail(5722, kUnit);
    vertex->SetPoint(point);
    SetVertex(vertex);
  }
  if (KROhkVisualDebug* visual = GetContext()->GetVisualDebug()) visual->AttachVertexRepAttribute(this);
  return _vertex;
}

int KROhkVertexRep::CountThkPoints() const { return KROhkPoint::CountInVRep(_firstTpt); }

namespace {
// Keeps the order of first meeting and ignores null, so callers can pass a lookup result without
// testing it.
void AddOnce(std::vector<KROhkVertexRep*>& reps, KROhkVertexRep* rep) {
  if (rep && std::find(reps.begin(), reps.end(), rep) == reps.end()) reps.push_back(rep);
}

KROhkVertexRep* AncestorRep(KROhkPoint* point, int16_t* clone = nullptr) {
  KROhkPoint* a = KROhkPoint::GetInitialAncestor(point, clone);
  return a ? a->GetVertexRep() : nullptr;
}

const int kVRepDebugRow = 51;
}  // namespace

// Gives the one initial rep from which all traced thick points descend, or null if they come from
// several. A rep without points is its own ancestor and counts as a clone. The clone flag is set
// as soon as one point descends through clones alone, whatever the others do.
KROhkVertexRep* KROhkVertexRep::GetAncestor(int16_t* clone, KROhkVertexRep** cloneSource) const {
  KROhkVertexRep* self = const_cast<KROhkVertexRep*>(this);
  Put(clone, 0);
  if (cloneSource) *cloneSource = nullptr;
  if (!_firstTpt) {
    Put(clone, 1);
    if (cloneSource) *cloneSource = self;
    return self;
  }
  KROhkVertexRep* ancestor = nullptr;
  bool split = false;
  // Being both initial and current on its vertex marks a rep that took the vertex over from
  // nobody. A point without initial ancestor then makes the rep its own clone source, though it
  // does not affect the ancestor returned.
  const bool ownsVertex = _vertex && GetInitVRep(GetContext(), _vertex) == this && GetCurVRep(GetContext(), _vertex) == this;
  for (KROhkPoint* p = _firstTpt; p; p = p->GetNextFromVRep()) {
    int16_t c = 0;
    if (KROhkPoint::GetInitialAncestor(p, &c)) {
      KROhkVertexRep* r = AncestorRep(p);
      if (c) {
        Put(clone, 1);
        if (cloneSource) *cloneSource = r;
      }
      // Once two ancestors differ the answer stays split, even if later points agree again: r1,
      // r2, r2 gives null just as r1, r2 does.
      split = split || (ancestor && r != ancestor);
      ancestor = r;
    } else if (ownsVertex) {
      Put(clone, 1);
      if (cloneSource) *cloneSource = self;
    }
  }
  return split ? nullptr : ancestor;
}

// Collects the distinct ancestors where GetAncestor would give up on several. The points that
// degenerated into one of the rep's points are followed too, as their origins may differ from that
// of the point itself. The list can be empty when no point has an initial ancestor.
std::vector<KROhkVertexRep*> KROhkVertexRep::GetAncestors() const {
  std::vector<KROhkVertexRep*> reps;
  for (KROhkPoint* p = _firstTpt; p; p = p->GetNextFromVRep()) {
    AddOnce(reps, AncestorRep(p));
    if (const KROhkDegenPoint* d = p->GetDegenPt())
      for (int i = 0; i < d->GetNbDegeneratedTpts(); ++i)
        if (KROhkPoint* q = d->GetDegeneratedTpt(i)) AddOnce(reps, AncestorRep(q));
  }
  if (!_firstTpt) reps.push_back(const_cast<KROhkVertexRep*>(this));
  return reps;
}

// Goes the opposite way to GetAncestors: from the initial points of this rep down through their
// descendants to the final reps they ended in. A final rep has nothing further to reach and gives
// an empty list.
std::vector<KROhkVertexRep*> KROhkVertexRep::GetFinalVReps() const {
  std::vector<KROhkVertexRep*> reps;
  if (_final) return reps;
  for (KROhkPoint* p = _firstTpt; p; p = p->GetNextFromVRep()) {
    if (p->GetStatus() != KROhkPoint::Initial) continue;
    // The descendants of p, depth first.
    std::vector<KROhkPoint*> stack;
    for (KROhkPoint* s = p->GetFirstSon(); s; s = s->GetNextBrother()) stack.push_back(s);
    while (!stack.empty()) {
      KROhkPoint* q = stack.back();
      stack.pop_back();
      KROhkVertexRep* r = q->GetVertexRep();
      // The status of the point and the flag of its rep must both say final. The sons are visited
      // in either case, so a final point does not hide descendants below it.
      if (q->GetStatus() == KROhkPoint::Final && r && r->IsFinal()) AddOnce(reps, r);
      for (KROhkPoint* s = q->GetFirstSon(); s; s = s->GetNextBrother()) stack.push_back(s);
    }
  }
  return reps;
}

KROhkVertexRep* KROhkVertexRep::GetCloneResultVRep() const {
  if (_final) return nullptr;
  for (KROhkPoint* p = _firstTpt; p; p = p->GetNextFromVRep()) {
    if (!p->IsClone()) continue;
    if (KROhkPoint* result = p->GetResult())
      if (KROhkVertexRep* rep = result->GetVertexRep()) return rep;
  }
  return nullptr;
}

// Looks for the surface first among the accu points of the rep's break, where a match is marked as
// a collision, then among the surfaces of its thick points. The order decides for a surface
// present in both. The parameter is written when the answer is 1 and left untouched otherwise.
int16_t KROhkVertexRep::BelongsTo(const KROSurface* surface, int16_t* byCollision, KROSurParam* param) const {
  Put(byCollision, 0);
  if (!surface) return 0;
  if (_break)
    for (int32_t k = 0; k < _break->GetNbAccuPts(); ++k) {
      const KROhkAccuPt* a = _break->GetAccuPt(k);
      const KROhkSurfRep* rep = a ? a->GetSurfRep() : nullptr;
      if (!rep || rep->GetImage() != surface) continue;
      Put(byCollision, 1);
      if (param) *param = a->GetSurParam();
      return 1;
    }
  for (KROhkPoint* p = _firstTpt; p; p = p->GetNextFromVRep())
    for (int i = 0; i < p->GetNbSurfaces(); ++i)
      if (p->GetSurface(i) == surface) {
        if (param) *param = p->GetSurParam(i);
        return 1;
      }
  return 0;
}

// An accu point gives its own position; without one, the surface is evaluated at the point's
// parameter. A rep that has no thick points yet is placed by the curves of its edges in the
// initial body, each evaluated at the end lying on the vertex.
std::vector<KROMathPoint> KROhkVertexRep::BarycenterPoints() const {
  std::vector<KROMathPoint> points;
  for (KROhkPoint* p = _firstTpt; p; p = p->GetNextFromVRep())
    for (int i = 0; i < p->GetNbSurfaces(); ++i) {
      if (const KROhkAccuPt* a = p->GetAccuPt(i)) {
        points.push_back(a->GetPoint());
      } else if (const KROSurface* s = p->GetSurface(i)) {
        points.push_back(s->EvalPoint(p->GetSurParam(i)));
      }
    }
  if (_firstTpt) return points;
  if (!_vertex) KROhkFail(5613, kUnit);
  KROListPtrKROCell edges;
  _vertex->GetBnddCells(GetContext()->GetInitialBody(), edges, 1);
  for (int i = 1; i <= edges.Size(); ++i) {
    const KROEdge* edge = static_cast<const KROEdge*>(edges[i]);
    KROVertex* ends[2] = {nullptr, nullptr};
    KROCrvParam params[2];
    edge->GetVertices(&ends[0], &ends[1]);
    // Edges without curve or without end parameters contribute nothing, so the list may come back
    // empty; GetBarycenter turns that into a failure. For a closed edge the start is used.
    if (!edge->GetVerticesParamsOnEdgeCurve(&params[0], &params[1]) || !edge->GetCurve()) continue;
    const int end = ends[0] == _vertex ? 0 : 1;
    points.push_back(edge->GetCurve()->EvalPoint(params[end].GetParam()));
  }
  return points;
}

namespace {
// Needs at least one point, as an empty list would divide zero by zero. A position listed twice
// weighs twice: (0,0,0), (0,0,0) and (3,0,0) give (1,0,0).
KROMathPoint MeanOf(const std::vector<KROMathPoint>& points) {
  double x = 0.0, y = 0.0, z = 0.0;
  for (const KROMathPoint& p : points) {
    x += p.GetX();
    y += p.GetY();
    z += p.GetZ();
  }
  const double n = static_cast<double>(points.size());
  return KROMathPoint(x / n, y / n, z / n);
}
}  // namespace

KROMathPoint KROhkVertexRep::GetBarycenter(bool recompute) {
  if (_baryKnown && !recompute) return _bary;
  const std::vector<KROMathPoint> points = BarycenterPoints();
  if (points.empty()) KROhkFail(5614, kUnit);
  _bary = MeanOf(points);
  _baryKnown = true;
  // The largest distance was measured from the previous centre, so it is dropped and worked out
  // again when next asked for.
  _distKnown = false;
  return _bary;
}

double KROhkVertexRep::GetMaxDistToBarycenter() {
  if (_distKnown) return _maxDist;
  // The centre is fetched before the distance is marked as known, since computing it clears that
  // mark.
  const KROMathPoint bary = GetBarycenter(false);
  _maxDist = 0.0;
  for (const KROMathPoint& p : BarycenterPoints()) _maxDist = std::fmax(_maxDist, p.DistanceTo(bary));
  _distKnown = true;
  return _maxDist;
}

// Refreshes the centre of the vertex reps in the chain; their largest distances follow lazily. A
// rep without a single usable point makes the pass fail.
void KROhkVertexRep::UpdateAllBarycenters(KROhkContext* context) {
  KROhkChainMaster* chain = context->GetChain(KROhkContext::VRep);
  for (KROhkAlgoElt* e = KROhkAlgoElt::Next(chain, nullptr); e; e = KROhkAlgoElt::Next(chain, e))
    if (KROhkVertexRep* rep = Cast(e)) rep->GetBarycenter(true);
}

// Moves everything other holds into this rep, deletes other and sets the caller's pointer to null.
// A null other, or the rep itself, changes nothing. The later steps depend on their order, because
// deleting other runs its Clean, which removes whatever is still attached to it.
void KROhkVertexRep::MergeVReps(KROhkVertexRep*& other) {
  if (!other || other == this) return;
  KROhkContext* context = GetContext();
  // Refused before anything moves.
  if (context->GetEdgeStageVRep() == other) KROhkFail(5616, kUnit);
  // The record is read further down without a null test, so its absence is refused here, while
  // both reps are still intact.
  if (other->GetVertex() && !RecordOf(context, other->GetVertex())) KROhkFail(5615, kUnit);
  while (KROhkPoint* p = other->GetFirstThkPoint()) {
    p->RemoveFromVRep();
    p->SetVertexRep(this);
  }
  // The record other's vertex keeps once other is gone.
  KROVertex* formerVertex = other->GetVertex();
  // Prepared now because deleting other may remove the record from its vertex. If other was the
  // initial rep of that vertex, this rep takes the role; a different initial rep is kept.
  VertexRecord prepared{nullptr, this};
  if (formerVertex) {
    const VertexRecord* r = RecordOf(context, formerVertex);
    prepared.initial = r->initial == other ? this : r->initial;
  }
  KROVertex* v = _vertex ? _vertex : formerVertex;
  // With two different vertices this rep keeps its own and the other's is merely redirected to it
  // by the record. For example, if this rep holds W and other holds V with other as initial and
  // current, V ends up naming this rep twice and W stays the vertex of the merged rep.
  if (_vertex && formerVertex && _vertex != formerVertex) v = nullptr;
  if (v) SetVertex(v);
  // The edge reps and edge breaks that name other are switched over before it is deleted, or they
  // would be left with a dangling end.
  KROhkEdgeRep::ReplaceEndVRep(context, other, this);
  KROhkEdgeRepBreak::ReplaceVRep(context, other, this);
  // The other's vertex-rep break: its points join this rep's break, or it
  // becomes this rep's.
  if (KROhkVertexRepBreak* b = other->GetBreak()) {
    // Taken off other first, so that deleting it does not clear the owner the break is about to
    // receive.
    other->SetBreak(nullptr);
    if (!_break) {
      b->SetOwner(this);
      _break = b;
    } else {
      for (int32_t k = 0; k < b->GetNbAccuPts(); ++k) _break->AppendAccuPt(b->GetAccuPt(k));
      b->SetOwner(nullptr);
    }
  }
  delete other;
  other = nullptr;
  // Written after the deletion, because Clean deletes a record that names other; an earlier write
  // could be lost or, on a shared vertex, replaced by SetVertex.
  if (formerVertex) formerVertex->PutAttribute(VRepKey(context), &prepared, sizeof prepared, 0);
  _baryKnown = _distKnown = false;
}

// Level 0 checks the final flag and the vertex record. Higher levels also check that the surfaces
// of the thick points meet near one common centre.
void KROhkVertexRep::CheckValid(int level) const {
  KROhkAlgoElt::Check(level);
  KROhkContext* context = GetContext();
  const bool trace = KROhkDbgPilot::Get()->GetDbg(kVRepDebugRow) != 0;
  KROPLXOutput& out = KROPLXOutput::std_out;
  if (_final != 0 && _final != 1) {
    if (trace) out << "KROhkVertexRep::CheckValid : VRep#" << GetNumber() << " _Final = " << _final << "\n";
    KROhkFail(5617, kUnit);
  }
  if (_vertex) {
    const VertexRecord* r = VRepKey(context) ? RecordOf(context, _vertex) : nullptr;
    // It is enough that the record names this rep in one of its two places: a rep whose vertex was
    // taken over remains there as the initial one.
    if (!r || (r->initial != this && r->current != this)) {
      if (trace)
        out << "KROhkVertexRep::CheckValid : VRep#" << GetNumber() << " absente de l'attribut du sommet (tag) "
            << _vertex->GetPersistentTag() << "\n";
      KROhkFail(5618, kUnit);
    }
  }
  if (level <= 0 || !_firstTpt) return;
  // Read from the run at each check, never kept for the process.
  const double tol = context->GetTolerance() * context->GetPilot().GetHomTptMaxDiam();
  const KROMathPoint bary = MeanOf(BarycenterPoints());
  bool valid = true;
  for (KROhkPoint* p = _firstTpt; p; p = p->GetNextFromVRep())
    for (int i = 0; i < p->GetNbSurfaces(); ++i) {
      const KROSurface* s = p->GetSurface(i);
      if (!s) continue;
      // The surface is evaluated at the stored parameter even if an accu point exists, so the
      // check covers the surface data themselves. The loop goes on after an excess so that the
      // trace names each offending surface before the failure.
      const double d = s->EvalPoint(p->GetSurParam(i)).DistanceTo(bary);
      if (d <= tol) continue;
      valid = false;
      if (trace) {
        const KROhkVertexRep* a = AncestorRep(p);
        out << "KROhkVertexRep::CheckValid : VRep#" << GetNumber() << " surface (tag) " << s->GetPersistentTag()
            << " barycentre (" << bary.GetX() << " , " << bary.GetY() << " , " << bary.GetZ() << ") distance " << d
            << " sommet ancetre (tag) " << (a && a->GetVertex() ? a->GetVertex()->GetPersistentTag() : 0) << "\n";
      }
    }
  if (!valid) KROhkFail(5619, kUnit);
}

// A final rep shows where it came from and its incident edge reps, an initial one the final reps
// obtained from it. The barycentre is printed if already known and not computed for the dump.
void KROhkVertexRep::Dump(KROPLXOutput& out, int level, int) const {
  DumpHeader(out, level);
  out << "    _Final = " << _final << "   _Vertex = (tag) " << (_vertex ? _vertex->GetPersistentTag() : 0) << "\n";
  if (_final) {
    int16_t clone = 0;
    const KROhkVertexRep* ancestor = GetAncestor(&clone);
    out << "    ancetre = VRep#" << (ancestor ? ancestor->GetNumber() : 0) << (clone ? " (clone)" : "") << "\n";
  }
  out << "    _SkinBorderVRep = ";
  if (_skinBorderVRep)
    out << _skinBorderVRep->GetShortClassName() << "#" << _skinBorderVRep->GetNumber();
  else
    out << "0";
  out << "\n";
  out << "    " << CountThkPoints() << " point(s) epais :";
  for (KROhkPoint* p = _firstTpt; p; p = p->GetNextFromVRep()) out << " Tp#" << p->GetNumber();
  out << "\n";
  if (_final) {
    const std::vector<KROhkEdgeRep*> edges = GetEReps();
    out << "    " << static_cast<int>(edges.size()) << " ERep(s) incidente(s) :";
    for (size_t i = 0; i < edges.size(); ++i) {
      // A new line starts at indexes 0, 4, 8 and so on, giving four edge reps to a line.
      if (i % 4 == 0) out << "\n     ";
      out << " ERep#" << edges[i]->GetNumber();
    }
    out << "\n";
  } else {
    const std::vector<KROhkVertexRep*> finals = GetFinalVReps();
    out << "    " << static_cast<int>(finals.size()) << " VRep(s) finale(s) obtenue(s) :";
    for (const KROhkVertexRep* f : finals) out << " VRep#" << f->GetNumber();
    out << "\n";
  }
  if (_baryKnown)
    out << "    _XYZbary = (" << _bary.GetX() << " , " << _bary.GetY() << " , " << _bary.GetZ() << ")\n";
  out << "    " << GetNbPolygons() << " polygone(s)\n";
  // The polygon names its own thick point (by number: a point may have
  // gone since).
  for (const auto& tp : _tptPolygons) tp.second->Dump(out, 1);
}

void KROhkVertexRep::DumpERepsOnSRep(KROPLXOutput& out, const KROhkSurfRep* surfRep, int level) const {
  // Refused because GetEReps reads a null surface rep as no restriction and would list the edges
  // of every surface.
  if (!surfRep) KROhkFail(5719, kUnit);
  const std::vector<KROhkEdgeRep*> edges = GetEReps(surfRep);
  out << "KROhkVertexRep::DumpERepsOnSRep : " << GetShortClassName() << "#" << GetNumber() << " sur "
      << surfRep->GetShortClassName() << "#" << surfRep->GetNumber() << " : " << static_cast<int>(edges.size())
      << " ERep(s)\n";
  for (const KROhkEdgeRep* e : edges) e->Dump(out, level, 0);
}

// The rep owns the polygon from the next lines on, even if a later step fails, so the caller must
// not delete it. There is one polygon per thick point; a second one replaces the first, which is
// cleaned and destroyed. The thick point serves as a key and is not dereferenced here.
void KROhkVertexRep::AppendPolygon(KROhkPoint* thickPoint, KROhkPolygon* polygon) {
  if (!polygon) KROhkFail(5720, kUnit);
  std::unique_ptr<KROhkPolygon> owned(polygon);
  for (auto& tp : _tptPolygons)
    if (tp.first == thickPoint) {
      if (tp.second.get() == polygon) {
        // The same polygon handed in again is already owned by the entry; without the release it
        // would be deleted on return while still stored.
        owned.release();
        return;
      }
      tp.second->Clean();
      tp.second = std::move(owned);
      return;
    }
  // Room is added ten entries at a time.
  if (_tptPolygons.size() == _tptPolygons.capacity()) _tptPolygons.reserve(_tptPolygons.size() + 10);
  _tptPolygons.emplace_back(thickPoint, std::move(owned));
}

// Null means that no polygon was stored for the point. The polygon remains the property of the rep
// and is gone once it is replaced or the rep is cleaned.
KROhkPolygon* KROhkVertexRep::GetPolygon(const KROhkPoint* thickPoint) const {
  for (const auto& tp : _tptPolygons)
    if (tp.first == thickPoint) return tp.second.get();
  return nullptr;
}
