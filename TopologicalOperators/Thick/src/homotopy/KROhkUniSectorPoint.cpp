// Uni-sector and uni-normal points, and the initial uni-normal points of a
// vertex.
#include "KROhkUniSectorPoint.h"

#include <algorithm>
#include <cmath>

#include "KROCone.h"
#include "KROCrvParam.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROFace.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROMathPlane.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROOffSurAtt.h"
#include "KROPLXOutput.h"
#include "KROPoint.h"
#include "KROPointOnEdgeCurve.h"
#include "KRORadialIterator.h"
#include "KROSurLimits.h"
#include "KROSurface.h"
#include "KROVertex.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkDistrict.h"
#include "KROhkInitEdgeRep.h"
#include "KROhkMultiNormalPoint.h"
#include "KROhkUtilDegen.h"
#include "KROhkUtilOffset.h"
#include "KROhkVertexRep.h"

namespace {
// Describes the surfaces around a vertex as a row with edge points (poecs) between neighbours, and
// carries uni-normal points to their target offset. The district functions turn sectors into
// initial points, filling in every surface before they set the status. Run then copies a
// uni-normal point into a son whose done offsets include the whole target, may check the son's
// size, and creates degenerate points for thresholds met on the way. Points without poecs can read
// curve parameters through their father. Two geometric helpers find where offset planes meet and
// where a cone's apex moves.
const char kUnit[] = "TopologicalOperators/Thick.m/src/KROhkUniSectorPoint";

bool AnyAbove(const std::vector<double>& values) {
  for (double v : values)
    if (std::fabs(v) > KROEpsg) return true;
  return false;
}
}  // namespace

// ---------------------------------------------------------------- uni-sector points

KROhkUniSectorPoint::KROhkUniSectorPoint(KROhkContext* context, KROhkPoint* father, KROhkVertexRep* vertexRep,
                                         int32_t n, double singleTarget)
    : KROhkPoint(context, father, vertexRep, n), _singleTarget(singleTarget), _sign(static_cast<size_t>(n), 0),
      _poec(static_cast<size_t>(n) + 1, nullptr), _poecSide(2 * (static_cast<size_t>(n) + 1), 2) {}

// The copy shares the poec pointers of the other point; _ownsPoecs is not copied and takes its
// default.
KROhkUniSectorPoint::KROhkUniSectorPoint(const KROhkUniSectorPoint& other)
    : KROhkPoint(other), _singleTarget(other._singleTarget), _sign(other._sign), _poec(other._poec),
      _poecSide(other._poecSide) {}

KROhkUniSectorPoint::~KROhkUniSectorPoint() {
  if (!_ownsPoecs) return;
  KROhkContext* context = GetContext();
  for (size_t k = 0; k < _poec.size(); ++k) {
    KROPointOnEdgeCurve* p = _poec[k];
    if (!p) continue;
    // A closed row holds the same poec in its first and last slots. Clearing the later slots that
    // hold it keeps it from being removed twice.
    for (size_t l = k; l < _poec.size(); ++l)
      if (_poec[l] == p) _poec[l] = nullptr;
    context->RemoveObject(p, 0);
  }
}

KROhkUniSectorPoint* KROhkUniSectorPoint::Cast(KROhkAlgoElt* element) {
  return dynamic_cast<KROhkUniSectorPoint*>(KROhkPoint::Cast(element));
}

int16_t KROhkUniSectorPoint::GetSign(int i) const {
  GetSurface(i);  // index check
  return _sign[static_cast<size_t>(i)];
}

// Every surface's target follows from the single one through its sign: a target of 2 with sign -1
// gives -2. A surface whose sign is still 0 gets a target of 0.
void KROhkUniSectorPoint::SetSingleTarget(double target) {
  _singleTarget = target;
  for (int i = 0; i < GetNbSurfaces(); ++i) SetTargetOffset(i, _sign[static_cast<size_t>(i)] * target);
}

// Fills surface i and the two poec slots around it, i before and i+1 after. Neighbouring surfaces
// share a slot, so what they supply for it has to agree.
void KROhkUniSectorPoint::SetSurfaceData(int i, KROSurface* surface, const KROSurParam& param,
                                         KROPointOnEdgeCurve* const poecs[2], const int16_t* sides, int16_t sign,
                                         double done) {
  const int n = GetNbSurfaces();
  SetSurface(i, surface, param, done);
  // A sign of 0 keeps the one already stored, and the target on the next line uses whichever
  // results.
  if (sign) _sign[static_cast<size_t>(i)] = sign;
  SetTargetOffset(i, _sign[static_cast<size_t>(i)] * _singleTarget);
  for (int e = 0; e < 2; ++e) {
    KROPointOnEdgeCurve*& slot = _poec[static_cast<size_t>(i + e)];
    // A null poec empties the slot, an empty slot takes the new one, and a different poec in a
    // filled slot fails.
    if (!poecs[e])
      slot = nullptr;
    else if (!slot)
      slot = poecs[e];
    else if (slot != poecs[e])
      KROhkFail(7401, kUnit);
  }
  if (!sides) return;
  auto merge = [](int16_t& stored, int16_t side) {
    // The value 2 means that no side is known. It never overwrites a known side, and two different
    // known sides fail.
    if (stored == side || side == 2) return false;
    if (stored != 2) KROhkFail(7402, kUnit);
    stored = side;
    return true;
  };
  // Slot k keeps at 2k its side towards surface k-1 and at 2k+1 its side towards surface k.
  // Surface i therefore writes entries 2i+1 and 2i+2. Both merges are done before the || below,
  // which would otherwise skip the second one.
  const bool before = merge(_poecSide[2 * static_cast<size_t>(i) + 1], sides[0]);
  const bool after = merge(_poecSide[2 * static_cast<size_t>(i + 1)], sides[1]);
  const bool changed = before || after;
  // In a closed row slots 0 and n are one poec, so each needs the side that only the other has
  // received. For n = 3, entry 6 is copied to 0 and entry 1 to 7.
  if (changed && (i == 0 || i == n - 1) && TurnsAround()) {
    const size_t last = 2 * static_cast<size_t>(n);
    if (_poecSide[last] != 2) _poecSide[0] = _poecSide[last];
    if (_poecSide[1] != 2) _poecSide[last + 1] = _poecSide[1];
  }
}

KROPointOnEdgeCurve* KROhkUniSectorPoint::GetPoec(int k) const {
  if (k < 0 || k > GetNbSurfaces()) KROhkFail(7403, kUnit);
  return _poec[static_cast<size_t>(k)];
}

// The row is closed when its first and last slots hold the same non-null poec; two empty ends
// count as open.
bool KROhkUniSectorPoint::TurnsAround() const { return _poec.front() && _poec.front() == _poec.back(); }

int16_t KROhkUniSectorPoint::IsClone() const { return std::fabs(_singleTarget) < KROEpsg ? 1 : 0; }

// The first and last surfaces count as adjacent even when the row is open, since TurnsAround is
// not consulted.
int16_t KROhkUniSectorPoint::AreAdjacent(int i, int j) const {
  KROhkPoint::AreAdjacent(i, j);  // index checks
  const int lo = std::min(i, j), hi = std::max(i, j);
  return hi == lo + 1 || (lo == 0 && hi == GetNbSurfaces() - 1) ? 1 : 0;
}

int32_t KROhkUniSectorPoint::GetPairSharpness(int i, int j) const { return AreAdjacent(i, j) ? -1 : 0; }

// Gives the poec after surface i, or the first one for -1. An index outside the row gives null,
// whereas GetPoec fails.
KROPointOnEdgeCurve* KROhkUniSectorPoint::GetCommonPoec(int i) const {
  return i >= -1 && i < GetNbSurfaces() ? _poec[static_cast<size_t>(i + 1)] : nullptr;
}

// The caller starts iterator at 0 and passes it back unchanged until null is returned. Empty slots
// are skipped. For 3 surfaces in a closed row, slot 0 gives the indexes 2 and 0; in an open row it
// gives -1 and 0.
KROPointOnEdgeCurve* KROhkUniSectorPoint::NextPoec(int& iterator, int indexes[2], int16_t sides[2]) const {
  const int n = GetNbSurfaces();
  const bool around = TurnsAround();
  while (iterator <= n) {
    const int k = iterator++;
    // The last slot of a closed row is the poec already reported for slot 0.
    if (k == n && around) break;
    KROPointOnEdgeCurve* p = _poec[static_cast<size_t>(k)];
    if (!p) continue;
    indexes[0] = k == 0 ? (around ? n - 1 : -1) : k - 1;
    indexes[1] = k == n ? (around ? 0 : -1) : k;
    sides[0] = _poecSide[2 * static_cast<size_t>(k)];
    sides[1] = _poecSide[2 * static_cast<size_t>(k) + 1];
    return p;
  }
  return nullptr;
}

// Falls back on the father only if this point has no poec at all and the father has as many
// surfaces, so that the slot numbers mean the same in both.
const KROhkUniSectorPoint* KROhkUniSectorPoint::PoecHolder() const {
  auto has = [](const KROhkUniSectorPoint* p) {
    return p && std::any_of(p->_poec.begin(), p->_poec.end(), [](const KROPointOnEdgeCurve* q) { return q; });
  };
  if (has(this)) return this;
  const KROhkUniSectorPoint* father = dynamic_cast<const KROhkUniSectorPoint*>(GetFatherTpt());
  return father && father->GetNbSurfaces() == GetNbSurfaces() && has(father) ? father : nullptr;
}

// Finds the curve parameter between surfaces i and j, a negative index standing for the outside of
// the row. Returns 0 if no poec fits, 1 for one parameter, and 2 if a single surface has ends
// whose parameters differ by at least the tolerance.
int16_t KROhkUniSectorPoint::GetCrvParam(int i, int j, KROCrvParam& param, KROEdgeCurve* curve) const {
  const int n = GetNbSurfaces();
  if (i >= n || j >= n) KROhkFail(7404, kUnit);
  const int lo = std::min(i, j), hi = std::max(i, j);
  const KROhkUniSectorPoint* holder = PoecHolder();
  if (!holder) KROhkFail(7405, kUnit);
  auto onCurve = [curve](const KROPointOnEdgeCurve* p) { return p && (!curve || p->GetEdgeCurve() == curve); };
  const KROPointOnEdgeCurve* candidates[2] = {nullptr, nullptr};
  int count = 0;
  if (lo < 0) {
    if (hi < 0) KROhkFail(7404, kUnit);
    // With one surface both tests hold, so both ends can become candidates; with more, only one
    // can.
    if (hi == 0 && onCurve(holder->_poec.front())) candidates[count++] = holder->_poec.front();
    if (hi == n - 1 && onCurve(holder->_poec.back())) candidates[count++] = holder->_poec.back();
  } else {
    // Without a curve the order of i and j matters. For two surfaces in a closed row, (0,1) means
    // the middle poec and (1,0) the closing one. With a curve either order works, and the closing
    // poec is tried if the middle one is not on that curve.
    if (hi == lo + 1 && (curve || i == lo)) {
      const KROPointOnEdgeCurve* p = holder->_poec[static_cast<size_t>(hi)];
      if (!p) KROhkFail(7405, kUnit);
      if (onCurve(p)) candidates[count++] = p;
    }
    if (!count && lo == 0 && hi == n - 1 && n > 1 && (curve || j == 0)) {
      if (!holder->TurnsAround()) KROhkFail(7405, kUnit);
      if (onCurve(holder->_poec.front())) candidates[count++] = holder->_poec.front();
    }
  }
  if (!count) return 0;
  auto paramOf = [curve](const KROPointOnEdgeCurve* p) {
    KROCrvParam c;
    KROEdgeCurve* on = curve ? curve : p->GetEdgeCurve();
    if (!p->GetParamOnCurve(on, c)) KROhkFail(7406, kUnit);
    return c;
  };
  if (count == 1) {
    param = paramOf(candidates[0]);
    return 1;
  }
  const KROCrvParam first = paramOf(candidates[0]), last = paramOf(candidates[1]);
  // With two ends to choose from, a negative i means entering the row and takes the first;
  // otherwise the last is taken.
  param = i < 0 ? first : last;
  return std::fabs(first.GetParam() - last.GetParam()) >= GetContext()->GetTolerance() ? 2 : 1;
}

// Unlike GetCrvParam, this ignores the order of i and j. With two surfaces it uses the middle
// slot, even in a closed row. Surfaces that are not adjacent give null, while -1 with an inner
// surface fails.
KROEdgeCurve* KROhkUniSectorPoint::GetEdgeCurve(int i, int j) const {
  const int n = GetNbSurfaces();
  const int lo = std::min(i, j), hi = std::max(i, j);
  int k = -1;
  if (n == 2 && lo >= 0)
    k = 1;
  else if (lo >= 0 && hi == lo + 1)
    k = hi;
  else if (lo == 0 && hi == n - 1)
    k = n;
  else if (lo == -1 && hi == 0)
    k = 0;
  else if (lo == -1 && hi == n - 1)
    k = n;
  else if (lo == -1)
    KROhkFail(7407, kUnit);
  if (k < 0) return nullptr;
  const KROPointOnEdgeCurve* p = _poec[static_cast<size_t>(k)];
  // Only a final point with an empty slot looks in its father, and only when both have the same
  // number of surfaces.
  if (!p && GetStatus() == Final) {
    const KROhkUniSectorPoint* father = dynamic_cast<const KROhkUniSectorPoint*>(GetFatherTpt());
    if (father && father->GetNbSurfaces() == n) p = father->_poec[static_cast<size_t>(k)];
  }
  return p ? p->GetEdgeCurve() : nullptr;
}

KROEdgeCurve* KROhkUniSectorPoint::GetJoiningEdgeCurve(int i, int j) const { return GetEdgeCurve(i, j); }

// Two distinct end parameters also count as success here, and param then holds the one that the
// order of i and j selected.
int16_t KROhkUniSectorPoint::GetJoiningCrvParam(int i, int j, KROCrvParam& param) const {
  return GetCrvParam(i, j, param, nullptr) ? 1 : 0;
}

void KROhkUniSectorPoint::Dump(KROPLXOutput& out, int level, int flags) const {
  KROhkPoint::Dump(out, level, flags);
  out << "      _SingleTarget = " << _singleTarget << "\n";
  for (int i = 0; i < GetNbSurfaces(); ++i) {
    const size_t k = static_cast<size_t>(i);
    out << "      surf[" << i << "] sign=" << _sign[k] << " poecs ";
    KROhkTraceAddress(out, _poec[k], "Poec");
    out << " (" << _poecSide[2 * k] << "," << _poecSide[2 * k + 1] << ") ";
    KROhkTraceAddress(out, _poec[k + 1], "Poec");
    out << " (" << _poecSide[2 * k + 2] << "," << _poecSide[2 * k + 3] << ")\n";
  }
  KROMathPoint centre;
  double diameter = 0.0;
  std::vector<KROSurface*> s;
  std::vector<KROSurParam> p;
  std::vector<double> d;
  for (int i = 0; i < GetNbSurfaces(); ++i) {
    s.push_back(GetSurface(i));
    p.push_back(GetSurParam(i));
    d.push_back(GetDoneOffset(i));
  }
  // The spread needs every surface; if one is missing, the diameter is printed as 0.
  if (std::all_of(s.begin(), s.end(), [](const KROSurface* x) { return x; }))
    diameter = KROhkUtilOffset::GetOffsetPointsSpread(centre, s.data(), p.data(), d.data(), GetNbSurfaces());
  out << "      centre (" << centre.GetX() << ", " << centre.GetY() << ", " << centre.GetZ()
      << ")      (diametre=" << diameter << ")\n";
}

// ---------------------------------------------------------------- uni-normal points

KROhkUniNormalPoint::KROhkUniNormalPoint(KROhkContext* context, KROhkPoint* father, KROhkVertexRep* vertexRep,
                                         int32_t n, double singleTarget)
    : KROhkUniSectorPoint(context, father, vertexRep, n, singleTarget), _sector(static_cast<size_t>(n), 1) {}

KROhkUniNormalPoint::KROhkUniNormalPoint(const KROhkUniNormalPoint& other)
    : KROhkUniSectorPoint(other), _actionIfTooBig(other._actionIfTooBig), _sector(other._sector) {}

void KROhkUniNormalPoint::SetSector(int i, int32_t sector) {
  GetSurface(i);  // index check
  _sector[static_cast<size_t>(i)] = sector;
}

int32_t KROhkUniNormalPoint::GetSector(int i) const {
  GetSurface(i);
  return _sector[static_cast<size_t>(i)];
}

// Applies the whole remaining target in one step and leaves the outcome in a son. If the son is
// too big it may be dropped, in which case this point gets no result here.
void KROhkUniNormalPoint::Run(int16_t) {
  KROhkContext* context = GetContext();
  const int n = GetNbSurfaces();
  std::vector<double> done(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) done[static_cast<size_t>(i)] = GetDoneOffset(i);
  if (std::fabs(GetSingleTarget()) < KROEpsg) {
    KROhkUniNormalPoint* son = new KROhkUniNormalPoint(*this);
    // With nothing left to apply, the copy is final if no done offset exceeds KROEpsg, and waiting
    // otherwise.
    son->SetStatus(AnyAbove(done) ? Waiting : Final);
    SetResult(son);
    return;
  }
  KROhkUniNormalPoint* son = new KROhkUniNormalPoint(*this);
  son->SetSingleTarget(0.0);
  // The target is read from this point, as the son's was just reset to 0. With a target of 2, sign
  // -1 and 0.5 already done, the son's done offset is -1.5.
  for (int i = 0; i < n; ++i)
    son->SetSurface(i, GetSurface(i), GetSurParam(i), GetSign(i) * GetSingleTarget() + GetDoneOffset(i));
  // A setting of 0 or more on the point overrides the pilot's. With 0 the size is not checked, 1
  // fails, 2 drops the son, and 3 drops it and tries again sector by sector.
  const int16_t action = _actionIfTooBig >= 0 ? _actionIfTooBig : context->GetPilot().GetActionIfTooBigHomTpt();
  if (action != 0 && !son->CheckDiameter()) {
    if (action == 1) KROhkFail(7410, kUnit);
    if (action == 2 || action == 3) {
      son->UnsetFather(false);
      delete son;
      if (action == 3) SplitBySector();
      return;
    }
  }
  std::vector<int16_t> states(static_cast<size_t>(n));
  std::vector<double> thresholds(static_cast<size_t>(n), 0.0);
  for (int i = 0; i < n; ++i) {
    KROOffSurAtt* att = KROOffSurAtt::Find(context, GetSurface(i));
    if (!att) KROhkFail(7411, kUnit);
    const size_t k = static_cast<size_t>(i);
    states[k] = KROhkUtilDegen::GetTypeOfDegeneration(context, att, GetSurParam(i), son->GetDoneOffset(i),
                                                      &thresholds[k]);
    son->SetOffsetDegenState(i, states[k]);
  }
  // The degenerate points use the thresholds filled in by the loop above, so this must follow it.
  CreateDegeneratePoints(states, thresholds);
  SetResult(son);
  son->SetStatus(Waiting);
}

// Walks from the present offset towards the target and creates one degenerate point at each
// distinct threshold on the way, nearest first. Only surfaces whose state is at least PastCollapse
// take part.
void KROhkUniNormalPoint::CreateDegeneratePoints(const std::vector<int16_t>& states,
                                                 const std::vector<double>& thresholds) {
  const int n = GetNbSurfaces();
  const double single = GetSingleTarget();
  std::vector<bool> settled(static_cast<size_t>(n), false);
  int left = 0;
  for (int16_t s : states) left += s >= KROhkUtilDegen::PastCollapse ? 1 : 0;
  // A surface whose done offset is already past its threshold is settled
  // from the start.
  auto pastAlready = [&](int i) {
    const double done = GetDoneOffset(i), t = thresholds[static_cast<size_t>(i)];
    return std::fabs(done) > KROEpsg && std::fabs(done) > std::fabs(t);
  };
  // The first round may accept a step of 0, which surfaces already past their threshold need;
  // later steps must exceed the previous one.
  bool first = true;
  double previous = 0.0;
  while (left > 0) {
    double step = single;
    bool found = false;
    for (int i = 0; i < n; ++i) {
      const size_t k = static_cast<size_t>(i);
      if (states[k] < KROhkUtilDegen::PastCollapse || settled[k]) continue;
      const double r = pastAlready(i) ? 0.0 : thresholds[k] - GetDoneOffset(i);
      // Keeps the nearest threshold that lies short of the target and beyond the last step. With
      // target 5 and thresholds 3 and 2, the rounds stop at 2 and then at 3.
      if (std::fabs(r) < std::fabs(step) - KROEpsg && (first || std::fabs(r) > std::fabs(previous) + KROEpsg)) {
        // The sign turns the surface's own offset into a step along the single target: a threshold
        // of -2 with sign -1 is a step of 2.
        step = r * GetSign(i);
        found = true;
      }
    }
    // Thresholds at or beyond the target are never selected, so surfaces can remain unsettled;
    // without this exit the loop would not end.
    if (!found) break;
    std::vector<int16_t> levels(static_cast<size_t>(n), 0);
    for (int i = 0; i < n; ++i) {
      const size_t k = static_cast<size_t>(i);
      if (states[k] < KROhkUtilDegen::PastCollapse || settled[k]) continue;
      if (pastAlready(i)) {
        levels[k] = KROhkUtilDegen::PastCollapse;
        settled[k] = true;
        --left;
        continue;
      }
      const double l = std::fabs(thresholds[k] - GetDoneOffset(i));
      if (l < std::fabs(step) - KROEpsg) {
        levels[k] = KROhkUtilDegen::PastCollapse;
      } else if (l < std::fabs(step) + KROEpsg) {
        // Every surface whose threshold is within KROEpsg of the step collapses in this same point
        // and is settled, so it triggers no further one.
        levels[k] = KROhkUtilDegen::AtCollapse;
        settled[k] = true;
        --left;
      }
    }
    // The new point has this one as father and keeps the rest of the target: with target 5 and
    // step 2 it has 3 left.
    KROhkUniNormalPoint* degen = new KROhkUniNormalPoint(GetContext(), this, nullptr, n, single - step);
    for (int i = 0; i < n; ++i) {
      KROPointOnEdgeCurve* none[2] = {nullptr, nullptr};
      // The poec slots stay empty here, so GetCrvParam has to reach the poecs through the father.
      degen->SetSurfaceData(i, GetSurface(i), GetSurParam(i), none, nullptr, GetSign(i),
                            step * GetSign(i) + GetDoneOffset(i));
      degen->SetOffsetDegenState(i, levels[static_cast<size_t>(i)]);
      degen->SetSector(i, GetSector(i));
    }
    degen->SetStatus(Degener);
    KROhkUtilDegen::ProcessDegeneration(degen, levels.data());
    previous = step;
    first = false;
  }
}

void KROhkUniNormalPoint::SplitBySector() {
  KROhkVertexRep* rep = GetVertexRep();
  if (!rep || !rep->GetDistrict()) return;
  KROhkContext* context = GetContext();
  std::vector<KROhkUniNormalPoint*> made;
  if (!rep->GetDistrict() || !KROhkUtilDistrict::SetUniNormalPt(context, rep->GetDistrict(), rep, true, &made))
    KROhkFail(7412, kUnit);
  // These points were given action 2, so one that is still too big is dropped rather than split
  // again, which ends the recursion.
  for (KROhkUniNormalPoint* p : made) p->Run(1);
}

void KROhkUniNormalPoint::Dump(KROPLXOutput& out, int level, int flags) const {
  KROhkUniSectorPoint::Dump(out, level, flags);
  out << "      KROhkUniNormalPoint\n";
}

// ---------------------------------------------------------------- initial points of a vertex

namespace {
// Face f of a sector: its parameter (the midpoint of two), its poecs and
// their sides from the edges before and after it.
struct SectorFace {
  KROSurParam param;
  KROPointOnEdgeCurve* poecs[2];
  int16_t sides[2];
};

// Face f lies between edges f and f+1, so it takes the second side of the edge before it and the
// first side of the edge after it.
SectorFace FaceOfSector(const KROhkSector* sector, int f) {
  const KROhkSector::FaceRecord& r = sector->GetFace(f);
  const KROhkSector::EdgeRecord& before = sector->GetEdge(f);
  const KROhkSector::EdgeRecord& after = sector->GetEdge(f + 1);
  SectorFace out{r.nParams == 2 ? KROSurParam(r.params[0], r.params[1], 0.5) : r.params[0],
                 {before.poec, after.poec},
                 {before.side[1], after.side[0]}};
  out.param.SetReference(r.surface);
  return out;
}
}  // namespace

// Makes either one point for all the sectors or one per sector, and returns how many; a null
// district or one that is not uni-normal gives 0. The new points are also appended to made when it
// is supplied.
int KROhkUtilDistrict::SetUniNormalPt(KROhkContext* context, const KROhkDistrict* district,
                                      KROhkVertexRep* vertexRep, bool perSector,
                                      std::vector<KROhkUniNormalPoint*>* made) {
  if (!district || !district->IsUniNormal()) return 0;
  const int sectors = district->GetNbSectors();
  const KROhkSector* first = district->GetSector(0);
  double single = first->GetOffset();
  if (std::fabs(single) < KROEpsg) single = 0.0;
  int total = 0;
  for (int k = 0; k < sectors; ++k) total += district->GetSector(k)->GetFaceCount();
  int count = 0;
  KROhkUniNormalPoint* all = nullptr;
  if (!perSector) {
    all = new KROhkUniNormalPoint(context, nullptr, vertexRep, total, single);
    // A point that covers several sectors is split by sector if it becomes too big; one with a
    // single sector leaves the choice to the pilot.
    all->SetActionIfTooBig(sectors > 1 ? 3 : -1);
    if (made) made->push_back(all);
    ++count;
  }
  // From the first sector whose normal turns more than a right angle from
  // the first sector's, the faces take the opposite sign.
  int16_t s = 1;
  int i = 0;
  for (int k = 0; k < sectors; ++k) {
    const KROhkSector* sector = district->GetSector(k);
    if (k > 0 && !perSector) {
      if (!sector->GetNormal()) KROhkFail(7413, kUnit);
      // A right angle exactly does not reverse the sign. If the first sector has no normal, no
      // reversal takes place.
      if (first->GetNormal() && sector->GetNormal()->GetAngleTo(*first->GetNormal()) > KROPI / 2.0) s = -1;
    }
    KROhkUniNormalPoint* point = all;
    if (perSector) {
      const double target = std::fabs(sector->GetOffset()) < KROEpsg ? 0.0 : sector->GetOffset();
      point = new KROhkUniNormalPoint(context, nullptr, vertexRep, sector->GetFaceCount(), target);
      point->SetActionIfTooBig(2);
      if (made) made->push_back(point);
      ++count;
      // The index restarts for each sector's own point. In the common point it runs on: sectors of
      // 2 and 3 faces fill 0 to 1 and 2 to 4.
      i = 0;
    }
    for (int f = 0; f < sector->GetFaceCount(); ++f, ++i) {
      const SectorFace face = FaceOfSector(sector, f);
      const int16_t side = sector->GetFace(f).side;
      point->SetSurfaceData(i, sector->GetFace(f).surface, face.param, face.poecs, face.sides,
                            static_cast<int16_t>(perSector ? side : s * side), 0.0);
      point->SetSector(i, sector->GetRadialSectorIndex());
    }
    if (perSector) point->SetStatus(KROhkPoint::Initial);
  }
  if (all) all->SetStatus(KROhkPoint::Initial);
  return count;
}

// Handles only a district with one sector and no common normal; anything else gives 0. Unlike the
// uni-normal case, both parameters of a face are kept and not their midpoint.
int KROhkUtilDistrict::SetMultiNormalPt(KROhkContext* context, const KROhkDistrict* district,
                                        KROhkVertexRep* vertexRep) {
  if (!district || district->GetNbSectors() != 1 || district->HasCommonNormal()) return 0;
  const KROhkSector* sector = district->GetSector(0);
  const int n = sector->GetFaceCount();
  const double target = std::fabs(sector->GetOffset()) < KROEpsg ? 0.0 : sector->GetOffset();
  KROhkMultiNormalPoint* p = new KROhkMultiNormalPoint(context, nullptr, vertexRep, n, target);
  for (int i = 0; i < n; ++i) {
    const KROhkSector::FaceRecord& r = sector->GetFace(i);
    const SectorFace face = FaceOfSector(sector, i);
    p->SetMultiParams(i, r.params[0], r.nParams == 2 ? r.params[1] : r.params[0]);
    // Each face gives the orientation of the edge before it. Only the last one also gives the edge
    // after it, since elsewhere that edge belongs to the next face.
    p->SetEdgeOrient(i, sector->GetEdge(i).orientAtVertex, i == n - 1 ? sector->GetEdge(i + 1).orientAtVertex : 0);
    p->SetSurfaceData(i, r.surface, r.params[0], face.poecs, face.sides, r.side, 0.0);
  }
  p->SetStatus(KROhkPoint::Initial);
  return 1;
}

// Solves for the point closest to all the offset planes in the least-squares sense, then accepts
// it only if it lies on each of them. On failure image is left untouched.
bool KROhkUtilDistrict::PlanesMeetingPoint(const std::vector<KROMathPlane>& planes,
                                           const std::vector<double>& offsets, double tolerance,
                                           KROMathPoint& image) {
  if (planes.size() < 3 || planes.size() != offsets.size()) return false;
  // Normal equations A x = b, A = sum n n^T, b = sum n (n.o + d).
  double a[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
  double b[3] = {0, 0, 0};
  std::vector<double> level(planes.size());
  for (size_t i = 0; i < planes.size(); ++i) {
    const KROMathVector n = planes[i].GetNormal();
    const double c[3] = {n.GetX(), n.GetY(), n.GetZ()};
    const KROMathPoint& o = planes[i].GetOrigin();
    level[i] = c[0] * o.GetX() + c[1] * o.GetY() + c[2] * o.GetZ() + offsets[i];
    for (int r = 0; r < 3; ++r) {
      b[r] += c[r] * level[i];
      for (int k = 0; k < 3; ++k) a[r][k] += c[r] * c[k];
    }
  }
  auto determinant = [](const double m[3][3]) {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  };
  const double det = determinant(a);
  // The determinant vanishes when the normals do not span space, as with three planes parallel to
  // one line; then no single point is defined.
  if (std::fabs(det) <= KROEpsg) return false;
  double x[3];
  for (int k = 0; k < 3; ++k) {
    double m[3][3];
    for (int r = 0; r < 3; ++r)
      for (int j = 0; j < 3; ++j) m[r][j] = j == k ? b[r] : a[r][j];
    // Cramer's rule: column k of the matrix is replaced by b. For normals along the three axes
    // through the origin and offsets 1, 2, 3, the matrix is the identity and the point is (1,2,3).
    x[k] = determinant(m) / det;
  }
  const KROMathPoint p(x[0], x[1], x[2]);
  for (size_t i = 0; i < planes.size(); ++i) {
    const KROMathVector n = planes[i].GetNormal();
    // With more than three planes the solution always exists but may be only a compromise, so each
    // plane is tested against it.
    if (std::fabs(n.GetX() * x[0] + n.GetY() * x[1] + n.GetZ() * x[2] - level[i]) > tolerance) return false;
  }
  image = p;
  return true;
}

bool KROhkUtilDistrict::ConeApexImage(const KROCone* cone, const KROSurParam& onNappe, double offset,
                                       KROMathPoint& image) {
  if (!cone) return false;
  const double half = cone->GetHalfAngle();
  const double sine = std::sin(half);
  // Both the tangent and the squared sine below are divisors, so a half angle with almost no sine
  // is refused first.
  if (std::fabs(sine) <= KROEpsg) return false;
  const KROMathAxis axis = cone->GetAxis();
  const KROMathVector e = axis.GetThirdDirection();
  // The apex, where the radius r0 + t tan(half) along the axis vanishes.
  const KROMathPoint apex = axis.GetOrigin() - e * (cone->GetRadius() / std::tan(half));
  // The normal turns over across the apex: it is read on the face's own
  // nappe, whatever the surface's limits reach beyond the apex.
  KROMathDirection normal;
  if (!cone->EvaluateNormal(onNappe.GetU(), onNappe.GetV(), normal)) return false;
  // Every normal makes the same angle with the axis: n.e = -+ sin(half).
  const double along = normal * e;
  // The apex moves by offset / sin(half) along the axis; dividing along by the squared sine keeps
  // its sign. For a half angle of 30 degrees, along -0.5 and offset 1, the shift is -0.5 / 0.25 =
  // -2.
  image = apex + e * (offset * along / (sine * sine));
  return true;
}
