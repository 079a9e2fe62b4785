// Accumulation points of a thickness run.
#include "KROhkAccuPt.h"

#include "KROGeoFactory.h"

#include <algorithm>
#include <cmath>

#include "KROOffSurAtt.h"
#include "KROOffsetSurface.h"
#include "KROPLXOutput.h"
#include "KROSurLimits.h"
#include "KROSurface.h"
#include "KROTypeCodes.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkGEdge.h"
#include "KROhkPoint.h"
#include "KROhkSurfRep.h"
#include "KROhkUtilDump.h"
#include "KROhkVertexRep.h"

namespace {
// Ties a place on a surface rep, kept as parameters and a 3D position, to the thick points that
// meet there. An entry pairs a thick point with an index among that point's surfaces, and the
// thick point must refer back at the same index, which CheckValid tests. Accumulation points can
// be joined in a circular twin list, which starts with the point alone and grows through
// MergeWithChain. SetSurParam has to place a point before its pole and border flags, -1 while
// unknown, can be worked out. Gather replaces several points by one, and the destructor cuts the
// links to reps, thick points and twins.
const char kUnit[] = "TopologicalOperators/Thick.m/src/KROhkAccuPt";
const int kDebugRow = 13;

// Kinds that have no pole: planes, cylinders and tori (through offsets).
bool IsPoleFree(const KROSurface* surface) {
  // Offsets may be nested, so an offset of an offset of a plane is judged by the plane. A null
  // base ends the loop and gives false, which sends the caller to the derivative test.
  while (surface && surface->IsATypeOf(KROTypeOffsetSurface))
    surface = static_cast<const KROOffsetSurface*>(surface)->GetBaseSurface();
  return surface && (surface->IsATypeOf(KROTypePlane) || surface->IsATypeOf(KROTypeCylinder) ||
                     surface->IsATypeOf(KROTypeTorus));
}
}  // namespace

KROhkAccuPt::KROhkAccuPt(KROhkContext* context, KROhkSurfRep* surfRep, int record)
    : KROhkAlgoElt(context, context->GetChain(KROhkContext::AcPt)), _surfRep(surfRep), _prevTwin(this),
      _nextTwin(this) {
  // Gather and CreateAcptFromTpt pass 0: the second appends the point itself once it is placed,
  // while Gather makes no append call, so its result is not yet in the rep's list.
  if (record == 1 && surfRep) surfRep->AppendAccuPt(this, 0);
}

// Another chain's bulk flag means its elements go as a whole and may no longer be reached, so each
// link is cut only while the flag of the chain at its other end is down.
KROhkAccuPt::~KROhkAccuPt() {
  KROhkContext* context = GetContext();
  if (_surfRep && context && !context->GetChain(KROhkContext::SRep)->GetBulkDelete()) _surfRep->RemoveAccuPt(this);
  // The thick points forget this point (unless they go as a whole).
  if (context && !context->GetChain(KROhkContext::Tp)->GetBulkDelete())
    for (const Entry& e : _entries)
      if (e.point && e.index >= 0 && e.index < e.point->GetNbSurfaces() && e.point->GetAccuPt(e.index) == this)
        e.point->SetAccuPtBackRef(e.index, nullptr);
  // The p-curve reps ending here forget this point (unless they go as a
  // whole).
  if (context && !context->GetChain(KROhkContext::PCRep)->GetBulkDelete())
    for (KROhkPCurveRep* pc : _adjPCReps) pc->ForgetEndAccuPt(this);
  _adjPCReps.clear();
  // The neighbours are joined to each other, so the ring stays closed for the remaining twins. For
  // a lone point both neighbours are the point itself and nothing changes.
  _prevTwin->_nextTwin = _nextTwin;
  _nextTwin->_prevTwin = _prevTwin;
  _prevTwin = _nextTwin = this;
  _entries.clear();
  _surfRep = nullptr;
  _vRep = nullptr;
}

// Returns 1 only when the rep was added; null or a rep already listed gives 0, so the list holds a
// rep at most once and one removal is enough.
int KROhkAccuPt::AddAdjPCRep(KROhkPCurveRep* pcRep) {
  if (!pcRep || std::find(_adjPCReps.begin(), _adjPCReps.end(), pcRep) != _adjPCReps.end()) return 0;
  _adjPCReps.push_back(pcRep);
  return 1;
}

int KROhkAccuPt::RemoveAdjPCRep(const KROhkPCurveRep* pcRep) {
  auto it = std::find(_adjPCReps.begin(), _adjPCReps.end(), pcRep);
  if (it == _adjPCReps.end()) return 0;
  _adjPCReps.erase(it);
  return 1;
}

KROhkAccuPt* KROhkAccuPt::Cast(KROhkAlgoElt* element) {
  return KROhkCastInChain<KROhkAccuPt>(element, KROhkContext::AcPt);
}

// The parameters refer to the image surface once the rep has one, and to the initial surface of
// the offset attribute before that. Null when there is neither, so callers test the result before
// they evaluate.
KROSurface* KROhkAccuPt::GetSurface() const {
  if (!_surfRep) return nullptr;
  if (_surfRep->GetImage()) return _surfRep->GetImage();
  return _surfRep->GetOffSurAtt() ? _surfRep->GetOffSurAtt()->GetInitSurface() : nullptr;
}

// The pair of point and index is the key: one thick point may be entered twice with different
// indexes, but not twice with the same one. The thick point's reference back is not set here;
// Gather does that itself. A null vertexRep keeps the present one.
void KROhkAccuPt::AddThkPoint(KROhkPoint* point, int32_t index, KROhkVertexRep* vertexRep) {
  bool present = false;
  for (const Entry& e : _entries) present = present || (e.point == point && e.index == index);
  if (!present) _entries.push_back({point, index});
  if (vertexRep) _vRep = vertexRep;
}

// Drops all entries of the point whatever their index, and returns 1 even when several went. The
// point's own reference back is left as it is.
int KROhkAccuPt::RemoveThkPoint(const KROhkPoint* point) {
  const size_t before = _entries.size();
  _entries.erase(std::remove_if(_entries.begin(), _entries.end(), [point](const Entry& e) { return e.point == point; }),
                 _entries.end());
  return _entries.size() != before ? 1 : 0;
}

// Gives the position in the entry list, as GetThkPoint expects, and not the index stored in the
// entry. With several entries for the point, the first one counts.
int KROhkAccuPt::IndexOfThkPoint(const KROhkPoint* point) const {
  for (size_t i = 0; i < _entries.size(); ++i)
    if (_entries[i].point == point) return static_cast<int>(i);
  return -1;
}

KROhkPoint* KROhkAccuPt::GetThkPoint(int entry, int32_t* index) const {
  if (entry < 0 || entry >= GetNbThkPoints()) KROhkFail(5301, kUnit);
  if (index) *index = _entries[static_cast<size_t>(entry)].index;
  return _entries[static_cast<size_t>(entry)].point;
}

KROSurParam KROhkAccuPt::GetSurParam() const { return KROSurParam(_uv[0], _uv[1], GetSurface()); }

void KROhkAccuPt::SetSurParam(const KROSurParam& param) {
  _uv[0] = param.GetU();
  _uv[1] = param.GetV();
  // Must be set before the call below, because ComputeBorderAndPole returns at once for a point
  // that is not placed.
  _placed = true;
  // Without a surface the former 3D position stays, and the flags are not refreshed either.
  if (const KROSurface* s = GetSurface()) _xyz = s->EvalPoint(_uv[0], _uv[1]);
  ComputeBorderAndPole(1);
}

// Mode 0 fills in only flags that are still -1, mode 1 also redoes those that can change when the
// point moves, and mode 2 redoes them all. Without a surface or a placed point the flags stay as
// they are, so -1 can remain.
void KROhkAccuPt::ComputeBorderAndPole(int mode) {
  const KROSurface* surface = GetSurface();
  if (!surface || !_placed) return;
  const bool poleFree = IsPoleFree(surface);
  if (mode == 2 || _pole == -1 || (mode == 1 && !poleFree)) {
    if (poleFree) {
      _pole = 0;
    } else {
      KROMathPoint p;
      KROMathVector su, sv;
      surface->Evaluate(_uv[0], _uv[1], &p, &su, &sv);
      // On the model resolution (the run's tolerance may be wider).
      const KROGeoFactory* f = GetContext()->GetFactory();
      const double r = f ? f->GetResolution(0) : GetContext()->GetTolerance();
      // At a pole one parameter direction shrinks to nothing, so one short derivative is enough.
      // Squares are compared to spare the root: with r = 0.001, a derivative of length 0.0005
      // gives 2.5e-7 < 1e-6, hence a pole.
      _pole = su.SquareNorm() < r * r || sv.SquareNorm() < r * r ? 1 : 0;
    }
  } else if (mode == 1) {
    _pole = 0;
  }
  const KROOffSurAtt* att = _surfRep ? _surfRep->GetOffSurAtt() : nullptr;
  const double r = GetContext()->GetTolerance();
  for (int dir = 0; dir < 2; ++dir) {
    const bool closed = att && att->IsClosed(dir, 0);
    for (int high = 0; high < 2; ++high) {
      // The slots are 0 for U min, 1 for U max, 2 for V min and 3 for V max; IsOnBorder takes the
      // same numbers as its side.
      int16_t& flag = _onBorder[2 * dir + high];
      if (!(flag == -1 || mode == 2 || (mode == 1 && closed))) continue;
      // A direction that is not closed has no seam, so its flags are 0 even at the surface's
      // limit. The same holds when there is no offset attribute.
      if (!closed) {
        flag = 0;
        continue;
      }
      // On the seam: the parameter at that border of the reference limits,
      // measured in 3D through the derivative along the direction.
      const KROSurLimits& ref = att->GetReferenceLimits();
      const double border = dir == 0 ? (high ? ref.GetUMax() : ref.GetUMin()) : (high ? ref.GetVMax() : ref.GetVMin());
      KROMathPoint p;
      KROMathVector su, sv;
      surface->Evaluate(_uv[0], _uv[1], &p, &su, &sv);
      const double speed = (dir == 0 ? su : sv).Norm();
      // The parameter gap times the derivative's length approximates the distance in space: a gap
      // of 0.0001 at speed 5 measures 0.0005, which is on the border for a tolerance of 0.001.
      flag = std::fabs(_uv[dir] - border) * speed <= r ? 1 : 0;
    }
  }
}

// Computed on first demand and then kept. The answer is still -1 when the point has no surface or
// is not placed, so test for 1 rather than for non-zero.
int16_t KROhkAccuPt::IsAPole() {
  if (_pole == -1) ComputeBorderAndPole(1);
  return _pole;
}

// Sides 0 to 3 ask for one border, -1 asks whether the point is on at least one of them, and other
// values fail. With -1, flags that remain unknown count as not on the border.
int16_t KROhkAccuPt::IsOnBorder(int side) {
  if (side >= 0 && side < 4) {
    if (_onBorder[side] == -1) ComputeBorderAndPole(0);
    return _onBorder[side];
  }
  if (side != -1) KROhkFail(5302, kUnit);
  ComputeBorderAndPole(0);
  for (int16_t f : _onBorder)
    if (f == 1) return 1;
  return 0;
}

// The walk begins with the point itself, so a point is its own twin. A null argument matches
// nothing and gives 0.
int KROhkAccuPt::IsTwinOf(const KROhkAccuPt* other) const {
  const KROhkAccuPt* p = this;
  do {
    if (p == other) return 1;
    p = p->_nextTwin;
  } while (p != this);
  return 0;
}

KROhkAccuPt* KROhkAccuPt::TwinNearestTo(const KROSurParam& given) {
  if (IsAlone()) return this;
  // A parameter a period away is brought into the surface's limits; one
  // beside a limit within the resolution stays on that side.
  KROSurParam uv = given;
  if (KROSurface* surface = GetSurface()) {
    KROSurLimits limits;
    surface->GetLimits(limits);
    double u0, u1, v0, v1;
    limits.GetExtremities(u0, u1, v0, v1);
    const double res = GetContext()->GetTolerance();
    // Example with u from 0 to 10 and a tolerance of 0.001: 10.0005 is left alone and stays
    // nearest to a twin at 10, whereas bringing it back by a period would make it 0.0005 and
    // favour a twin at 0.
    if (uv.GetU() < u0 - res || uv.GetU() > u1 + res || uv.GetV() < v0 - res || uv.GetV() > v1 + res)
      surface->AdjustParamInSurface(uv);
  }
  const auto squareDistance = [&uv](const KROhkAccuPt* p) {
    const double du = p->_uv[0] - uv.GetU(), dv = p->_uv[1] - uv.GetV();
    return du * du + dv * dv;
  };
  KROhkAccuPt* best = this;
  double bestDistance = squareDistance(this);
  for (KROhkAccuPt* p = _nextTwin; p && p != this; p = p->_nextTwin) {
    // Twins may lie on other surface reps, whose parameters cannot be compared with these.
    if (p->_surfRep != _surfRep) continue;
    const double d = squareDistance(p);
    // The strict comparison keeps this point, or the earlier twin, when distances are equal.
    if (d < bestDistance) {
      bestDistance = d;
      best = p;
    }
  }
  return best;
}

void KROhkAccuPt::MergeWithChain(KROhkAccuPt* other, int* joined) {
  if (!other) KROhkFail(5303, kUnit);
  // Done before the twin test, so a point without thick points takes over the vertex rep even if
  // both are already in one ring.
  if (_entries.empty() && other->_vRep) _vRep = other->_vRep;
  // Needed for the splice: the same exchange of links applied inside a single ring would cut it in
  // two. The caller reads 1 in joined for points already together and 0 for rings spliced now.
  if (IsTwinOf(other)) {
    if (joined) *joined = 1;
    return;
  }
  // this -> (this's former next ... this's prev) and other's ring are
  // spliced: this's former previous twin is followed by the other's former
  // next twin.
  KROhkAccuPt* myPrev = _prevTwin;
  KROhkAccuPt* otherNext = other->_nextTwin;
  // With rings A, B (this is A) and X, Y (other is X), B is linked to Y and X to A, which gives A,
  // B, Y, X and back to A.
  myPrev->_nextTwin = otherNext;
  otherNext->_prevTwin = myPrev;
  other->_nextTwin = this;
  _prevTwin = other;
  if (joined) *joined = 0;
}

// The given points are deleted, so callers must drop their pointers to them. The new point starts
// alone in its ring: the twins of the old ones are not carried over.
KROhkAccuPt* KROhkAccuPt::Gather(KROhkContext* context, KROhkSurfRep* surfRep,
                                 const std::vector<KROhkAccuPt*>& points) {
  if (points.empty()) KROhkFail(5304, kUnit);
  KROhkAccuPt* gathered = new KROhkAccuPt(context, surfRep, 0);
  // Observers are told while the old points still have their entries and links.
  for (KROhkAccuPt* p : points) p->NotifyObservers(1, gathered);
  for (int i = 0; i < 4; ++i) {
    int16_t f = -1;
    // A 1 from one point wins, then a 0, and -1 remains only if it is unknown for all: -1, 0, 1
    // gives 1, and -1, 0 gives 0. The pole flag follows the same rule.
    for (const KROhkAccuPt* p : points) f = p->_onBorder[i] == 1 ? 1 : (f == 1 ? 1 : (p->_onBorder[i] == 0 ? 0 : f));
    gathered->_onBorder[i] = f;
  }
  int16_t pole = -1;
  for (const KROhkAccuPt* p : points) pole = p->_pole == 1 ? 1 : (pole == 1 ? 1 : (p->_pole == 0 ? 0 : pole));
  gathered->_pole = pole;
  double u = 0.0, v = 0.0, x = 0.0, y = 0.0, z = 0.0;
  for (KROhkAccuPt* p : points) {
    for (const Entry& e : p->_entries) {
      // Inside this loop v is a vertex rep and hides the sum of V parameters, which is added to
      // after the loop.
      KROhkVertexRep* v = e.point ? e.point->GetVertexRep() : nullptr;
      // Points gathered into one must belong to a single vertex; entries without a vertex rep do
      // not count against this.
      if (v && gathered->_vRep && v != gathered->_vRep) KROhkFail(5305, kUnit);
      gathered->AddThkPoint(e.point, e.index, v);
      if (e.point) e.point->SetAccuPtBackRef(e.index, gathered);
    }
    // The thick points now refer to the gathered point, so the old point's destructor must find
    // nothing to clear.
    p->_entries.clear();
    // The p-curve reps ending at the old point end at the new one.
    const std::vector<KROhkPCurveRep*> adjacent = p->_adjPCReps;
    // Runs over a copy of the list, so that it stays valid if SetEndAccuPt changes the old point's
    // own one.
    for (KROhkPCurveRep* pc : adjacent)
      for (int end = 0; end < 2; ++end)
        if (pc->GetEndAccuPt(end) == p) pc->SetEndAccuPt(end, gathered);
    if (!gathered->_vRep) gathered->_vRep = p->_vRep;
    u += p->_uv[0];
    v += p->_uv[1];
    x += p->_xyz.GetX();
    y += p->_xyz.GetY();
    z += p->_xyz.GetZ();
    if (surfRep) surfRep->RemoveAccuPt(p);
    delete p;
  }
  const double n = static_cast<double>(points.size());
  // Set directly and not through SetSurParam, which would work out the flags again and replace the
  // mean 3D position by one evaluated on the surface. The division is sound because an empty list
  // has failed above.
  gathered->_uv[0] = u / n;
  gathered->_uv[1] = v / n;
  gathered->_xyz = KROMathPoint(x / n, y / n, z / n);
  gathered->_placed = true;
  return gathered;
}

KROhkAccuPt* KROhkAccuPt::CreateAcptFromTpt(KROhkContext* context, KROhkSurfRep* surfRep, KROhkPoint* point,
                                            int32_t index, int widen) {
  if (!point) KROhkFail(5306, kUnit);
  KROhkAccuPt* a = new KROhkAccuPt(context, surfRep, 0);
  a->_entries.push_back({point, index});
  // The point is placed before the rep receives it, so its position and flags are available by
  // then.
  a->SetSurParam(point->GetSurParam(index));
  if (surfRep) surfRep->AppendAccuPt(a, point, index, widen);
  return a;
}

// Joins the point with those of the same surface rep that have the same vertex rep, which keeps
// the points of one vertex on one surface in a single ring. Null only clears the link; existing
// twins stay joined.
void KROhkAccuPt::SetVRep(KROhkVertexRep* vertexRep) {
  if (vertexRep && _surfRep)
    for (int i = 0; i < _surfRep->GetNbAccuPts(); ++i) {
      KROhkAccuPt* other = _surfRep->GetAccuPt(i);
      if (other != this && other->_vRep == vertexRep) MergeWithChain(other);
    }
  _vRep = vertexRep;
}

// Takes the vertex rep from the thick points, which must agree on one; none at all is a failure
// too. Unlike SetVRep it joins no twins.
void KROhkAccuPt::UpdateVRep() {
  KROhkVertexRep* found = nullptr;
  for (const Entry& e : _entries) {
    KROhkVertexRep* v = e.point ? e.point->GetVertexRep() : nullptr;
    if (!v) continue;
    if (found && v != found) KROhkFail(5307, kUnit);
    found = v;
  }
  if (!found) KROhkFail(5308, kUnit);
  _vRep = found;
}

// Prints the flags as stored and computes nothing, so -1 shows a flag nobody has asked for yet.
void KROhkAccuPt::Dump(KROPLXOutput& out, int level, int) const {
  DumpHeader(out, level);
  if (_vRep)
    out << "    _VRep = VRep#" << _vRep->GetNumber() << "\n";
  else
    out << "    _VRep = (inconnu)\n";
  const int order = _surfRep ? _surfRep->IndexOfAccuPt(this) : -1;
  out << "    accupt #" << order << " de SRep#" << (_surfRep ? _surfRep->GetNumber() : 0) << "\n";
  out << "    X=";
  KROhkUtilDump::DumpDouble(out, _xyz.GetX(), 10);
  out << " Y=";
  KROhkUtilDump::DumpDouble(out, _xyz.GetY(), 10);
  out << " Z=";
  KROhkUtilDump::DumpDouble(out, _xyz.GetZ(), 10);
  out << "   U=";
  KROhkUtilDump::DumpDouble(out, _uv[0], 10);
  out << " V=";
  KROhkUtilDump::DumpDouble(out, _uv[1], 10);
  out << "\n";
  out << "    _NbThkPt = " << GetNbThkPoints() << "\n";
  if (_entries.empty()) out << "    (aucun point epais)\n";
  for (const Entry& e : _entries)
    out << "      Tp#" << (e.point ? e.point->GetNumber() : 0) << " indice " << e.index << "\n";
  if (_adjPCReps.empty()) {
    out << "    (aucune PCRep adjacente)\n";
  } else {
    out << "    PCReps adjacentes :";
    for (const KROhkPCurveRep* pc : _adjPCReps) out << " PCRep#" << (pc ? pc->GetNumber() : 0);
    out << "\n";
  }
  if (IsAlone()) {
    out << "    (pas de jumeaux)\n";
  } else {
    out << "    jumeaux :";
    for (const KROhkAccuPt* p = _nextTwin; p != this; p = p->_nextTwin) out << " AcPt#" << p->GetNumber();
    out << "\n";
  }
  out << "    _IsAPole = " << _pole << "   _IsOnBorder = [" << _onBorder[0] << " " << _onBorder[1] << " "
      << _onBorder[2] << " " << _onBorder[3] << "]\n";
}

void KROhkAccuPt::DumpAccuPtOnAGivenSRep(const KROhkSurfRep* surfRep, KROPLXOutput& out) {
  if (!surfRep) KROhkFail(5315, kUnit);
  out << "KROhkAccuPt::DumpAccuPtOnAGivenSRep : SRep#" << surfRep->GetNumber() << "\n";
  // The whole chain is searched instead of the rep's own list, so points that name this rep
  // without being recorded in it are shown as well.
  const KROhkChainMaster* chain = surfRep->GetContext()->GetChain(KROhkContext::AcPt);
  for (KROhkAlgoElt* e = KROhkAlgoElt::NextFromOldest(chain, nullptr); e; e = KROhkAlgoElt::NextFromOldest(chain, e)) {
    const KROhkAccuPt* a = Cast(e);
    if (a && a->_surfRep == surfRep) a->Dump(out, 0, 0);
  }
}

// A 1 found on a thick point or a twin is stored in this point only, and the search stops there.
// It never lowers the flag, and the next SetSurParam on a surface decides it afresh.
int16_t KROhkAccuPt::IsAPoleInTwins() {
  for (const Entry& e : _entries)
    if (e.point && e.point->IsAPole() == 1) _pole = 1;
  for (KROhkAccuPt* t = _nextTwin; t && t != this && _pole != 1; t = t->_nextTwin)
    if (t->IsAPole() == 1) _pole = 1;
  return _pole;
}

// Must come before the first NextShared. Both points are required but may be the same one, which
// then looks for thick points entered with two different indexes.
void KROhkAccuPt::BeginShared(SharedIter& iter, KROhkAccuPt* const points[2]) {
  if (!points || !points[0] || !points[1]) KROhkFail(5309, kUnit);
  iter = SharedIter();
  iter.a0 = iter.a = points[0];
  iter.b0 = iter.b = points[1];
}

// A double loop over the entries of both points, spread over calls: iter keeps the place, and each
// call returns the next common thick point with its index on either side. Null with both indexes
// at -1 means the end.
KROhkPoint* KROhkAccuPt::NextShared(SharedIter& iter, int32_t indexes[2], int searchTwins) {
  indexes[0] = indexes[1] = -1;
  while (iter.a) {
    const int na = iter.a->GetNbThkPoints(), nb = iter.b->GetNbThkPoints();
    if (iter.ia < 0 || iter.ia > na || iter.ib < -1 || iter.ib > nb) KROhkFail(5310, kUnit);
    // The second list runs fastest: two entries on each side give (0,0), (0,1), (1,0), (1,1), and
    // then ia reaches 2, which ends the pair.
    if (++iter.ib >= nb) {
      iter.ib = 0;
      ++iter.ia;
    }
    // The test on nb is needed because with an empty second list ia may still be in range while
    // there is no entry to read.
    if (iter.ia >= na || nb == 0) {
      // This pair is done: the next twin of b, then of a.
      iter.ia = 0;
      iter.ib = -1;
      if (!searchTwins) {
        iter.a = nullptr;
        break;
      }
      // The ring of b is run through for each twin of a, and the search ends when a is back at its
      // starting point.
      iter.b = iter.b->_nextTwin;
      if (iter.b == iter.b0) {
        iter.a = iter.a->_nextTwin;
        if (iter.a == iter.a0) iter.a = nullptr;
      }
      continue;
    }
    const Entry& ea = iter.a->_entries[static_cast<size_t>(iter.ia)];
    const Entry& eb = iter.b->_entries[static_cast<size_t>(iter.ib)];
    // For a point compared with itself, an entry would match itself, so equal indexes are skipped.
    // A real double match comes in both orders, such as (0,3) and (3,0).
    if (ea.point != eb.point || (iter.a0 == iter.b0 && ea.index == eb.index)) continue;
    indexes[0] = ea.index;
    indexes[1] = eb.index;
    return ea.point;
  }
  return nullptr;
}

void KROhkAccuPt::CheckValid(int level) const {
  KROhkAlgoElt::Check(level);
  int diagnosis = 0;
  for (const Entry& e : _entries)
    if (!e.point || e.point->GetAccuPt(e.index) != this) diagnosis = 1;
  if (!diagnosis) {
    const KROhkChainMaster* chain = GetContext()->GetChain(KROhkContext::AcPt);
    const int32_t count = KROhkAlgoElt::GetNbElements(chain);
    // Numbers keep growing after deletions: a number is valid up to the
    // chain's last one.
    const int32_t last = chain->GetLastNumber();
    int32_t members = 0;
    for (const KROhkAccuPt* t = _nextTwin; !diagnosis; t = t->_nextTwin) {
      if (!t) {
        diagnosis = 2;
      } else if (t->GetNumber() < 1 || t->GetNumber() > last) {
        // More steps than the chain has elements means the walk never returns to this point. The
        // count includes the point itself, so a ring of all 3 elements of a chain reaches exactly
        // 3 and passes.
        diagnosis = 3;
      } else if (++members > count) {
        diagnosis = 4;
      } else if (t == this) {
        break;
      }
    }
  }
  if (!diagnosis) return;
  if (KROhkDbgPilot::Get()->GetDbg(kDebugRow))
    KROPLXOutput::std_out << "KROhkAccuPt::CheckValid : AcPt#" << GetNumber() << " diagnostic " << diagnosis << "\n";
  // The diagnosis is part of the failure number: 5311 for a thick point that does not refer back,
  // 5314 for a ring that does not close.
  KROhkFail(5310 + diagnosis, kUnit);
}

