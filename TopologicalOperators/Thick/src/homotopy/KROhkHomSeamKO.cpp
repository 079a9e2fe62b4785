// The seam rescues of a stopped homotopy: a thick point that stopped on a
// border across which its surface goes on (itself across a seam, or a
// closure partner) is taken over by new thick points across the border
// and on the closure edge curve.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KRODistanceOperators.h"
#include "KROEdgeCurve.h"
#include "KROGeoFactory.h"
#include "KROHomotopy.h"
#include "KROKernelTolerances.h"
#include "KROMathConstants.h"
#include "KROOffSurAtt.h"
#include "KROPCurve.h"
#include "KROPLXOutput.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROPointOnEdgeCurve.h"
#include "KROSharpTriPoint.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROTopOpIntError.h"
#include "KROVertex.h"
#include "KROhkBiPoint.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkHomRescue.h"
#include "KROhkIsoCurve.h"
#include "KROhkPoint.h"
#include "KROhkUniSectorPoint.h"
#include "KROhkVertexRep.h"

namespace {
const char kUnit[] = "TopologicalOperators/Thick.m/src/KROhkHomSeamKO";
// A curve parameter within rounding of an end of the curve's limits is at
// it.
constexpr double kCurveEndGap = kro_tol::kAccumulatedRounding;

bool FatherAtWork(KROhkPoint* point) {
  // The point's own status is left out: the walk begins one step up. The sharp tri-point rescues
  // use this to leave out a plane in the last slot.
  for (KROhkPoint* f = point ? KROhkPoint::GetFather(point) : nullptr; f; f = KROhkPoint::GetFather(f))
    if (f->GetStatus() == KROhkPoint::Work) return true;
  return false;
}

// Borders 1 and 2 are lines of constant U, 3 and 4 of constant V. This gives the coordinate that
// tells whether a point is on the border, not the one running along it.
double Along(const KROSurParam& p, int16_t border) { return border <= 2 ? p.GetU() : p.GetV(); }

void SetAlong(KROSurParam& p, int16_t border, double value) {
  if (border <= 2)
    p.SetU(value);
  else
    p.SetV(value);
}

// Anything but 1 to 3 falls to the upper V limit, so callers check the border range first.
double Bound(const KROSurLimits& l, int16_t border) {
  switch (border) {
    case 1: return l.GetUMin();
    case 2: return l.GetUMax();
    case 3: return l.GetVMin();
    default: return l.GetVMax();
  }
}

// The parameter of the pcurve nearest the surface parameter, with the gap
// in (u, v): exact on a straight pcurve, else through the nearest point in
// space.
KROCrvParam ProjectOnPCurve(KROGeoFactory* factory, KROPCurve* pcurve, const KROSurParam& p, double& gap) {
  KROCrvLimits limits;
  pcurve->GetLimits(limits);
  double t = limits.GetLowValue();
  // The projection is taken as a fraction w of the line and clamped to its ends. For a line from
  // (0, 0) to (4, 0) and p = (1, 3), w = 4 / 16 = 0.25, so t lies a quarter of the way up the
  // limits and the gap is 3. A line of no length gives w = 0, its low end.
  if (dynamic_cast<KROPLine*>(pcurve)) {
    const double lo = limits.GetLowValue(), hi = limits.GetHighValue();
    const KROSurParam a = pcurve->EvalSurParam(lo), b = pcurve->EvalSurParam(hi);
    const double du = b.GetU() - a.GetU(), dv = b.GetV() - a.GetV(), l2 = du * du + dv * dv;
    const double w = l2 > 0.0 ? ((p.GetU() - a.GetU()) * du + (p.GetV() - a.GetV()) * dv) / l2 : 0.0;
    t = lo + std::max(0.0, std::min(1.0, w)) * (hi - lo);
  } else {
    KRODistanceMinPtCrv* distance =
        CreateDistanceMin(factory, pcurve->GetSurface()->EvalPoint(p), pcurve, 0, &limits);
    // The parameter is read before Remove, as the distance object is not to be used after it.
    t = distance->GetParam().GetParam();
    distance->Remove();
  }
  const KROSurParam q = pcurve->EvalSurParam(t);
  // Measured in (u, v) for both branches, so the gaps of straight and curved pcurves can be
  // compared. Near a seam this matters: both pcurves lie at the same place in space but far apart
  // in (u, v).
  gap = std::hypot(q.GetU() - p.GetU(), q.GetV() - p.GetV());
  return KROCrvParam(t, pcurve);
}

// The pcurve of the edge curve on the surface nearest the parameter (of
// two on a seam), its parameter there and the edge curve's.
KROPCurve* NearestPCurve(KROGeoFactory* factory, KROEdgeCurve* curve, const KROSurface* surface,
                         const KROSurParam& p, KROCrvParam& edgeParam) {
  KROListPtr<KROPCurve> pcurves;
  // The list counts from 1. On a seam with pcurves at u = 0 and u = 6.283, a parameter with u =
  // 6.2 has gaps of about 6.2 and 0.083, and the second is taken.
  curve->GetPCurvesOn(surface, pcurves);
  KROPCurve* best = nullptr;
  double bestGap = 0.0;
  for (int i = 1; i <= pcurves.Size(); ++i) {
    double gap = 0.0;
    const KROCrvParam t = ProjectOnPCurve(factory, pcurves[i], p, gap);
    // On equal gaps the earlier pcurve stays. With no pcurve on the surface the result is null and
    // edgeParam is left untouched, so callers must test the result.
    if (best && gap >= bestGap) continue;
    best = pcurves[i];
    bestGap = gap;
    edgeParam = curve->GetParamFromCurve(pcurves[i], t);
  }
  return best;
}

// A point made by a rescue: with the rescue's father, no vertex rep, unless
// an equivalent point stands there already.
bool Exists(KROhkContext* context, KROhkPoint* result, int n, KROSurface* const s[], const KROSurParam p[],
            const double done[], const double target[]) {
  // The search starts from the initial ancestor of the stopped result rather than from its father.
  return KROhkPoint::ExistsEquivalent(context, n, s, p, done, target, KROhkPoint::GetInitialAncestor(result));
}
}  // namespace

// ---------------------------------------------------------------- base

KROhkHomSeamKO::KROhkHomSeamKO(KROhkPoint* result) : KROhkHomRescue(result) {
  for (int i = 0; i < _n; ++i) {
    _surfaces[i] = result->GetSurface(i);
    _params[i] = result->GetSurParam(i);
    _done[i] = result->GetDoneOffset(i);
    _target[i] = result->GetTargetOffset(i);
  }
}

// Tells whether the point really stands on the border and, if so, gives the parameter on the other
// side and the place on the closure curve. On false the outputs keep what the caller put in. The
// closure curve is an input when the partner is another surface and is replaced when the surface
// meets itself.
bool KROhkHomSeamKO::FindSeamEdgeCurveAndParam(int32_t surfIndex, int16_t border, KROSurface* partner, int16_t sign,
                                               KROSurParam& across, KROEdgeCurve*& closureCurve,
                                               KROCrvParam& crvParam) {
  (void)sign;
  if (surfIndex < 0 || surfIndex >= _n || border < 1 || border > 4 || !partner) KROhkFail(11311, kUnit);
  KROSurface* surface = _surfaces[surfIndex];
  KROSurLimits own, limits;
  surface->GetLimits(own);
  const bool stored = _father && _father->GetHomotopyLimits(surfIndex, limits, true);
  // The limits the homotopy ran in come first, and the surface's own are the fallback without a
  // father or stored limits.
  if (!stored) limits = own;
  // The homotopy reports both borders of a seam it stopped on; with limits
  // of half a turn one of them lies half a turn away: no stop there.
  const double resolution = _context->GetTolerance();
  if (std::fabs(Along(_params[surfIndex], border) - Bound(limits, border)) > resolution) return false;
  // The parameter is put exactly on the border, so that the remainder of up to one tolerance is
  // not carried across.
  KROSurParam moved = _params[surfIndex];
  SetAlong(moved, border, Bound(limits, border));
  KROGeoFactory* factory = _context->GetFactory();
  if (partner != surface) {
    // Across a closure partner: along the closure edge curve from one
    // surface to the other.
    if (!closureCurve) KROhkFail(11312, kUnit);
    // The way across has three steps: from the parameter to the nearest place on the closure
    // curve, from there to the partner's pcurve, and from that to the partner's (u, v).
    KROPCurve* on = NearestPCurve(factory, closureCurve, surface, moved, crvParam);
    KROPCurve* onPartner = closureCurve->GetPCurveOn(partner);
    if (!on || !onPartner) KROhkFail(11313, kUnit);
    across = onPartner->EvalSurParam(closureCurve->GetParamOnCurve(crvParam, onPartner));
    return true;
  }
  // Across its own seam: the facing border, unless the stop was on limits
  // inside the surface (then the parameter stays, on the iso-curve there).
  const bool inside = stored && std::fabs(Bound(limits, border) - Bound(own, border)) > resolution;
  across = moved;
  if (!inside) {
    const KROOffSurAtt* att = KROOffSurAtt::Find(_context, surface);
    const int direction = border <= 2 ? 0 : 1;
    // If the surface has no closure report, the facing border is taken by pairs, 1 with 2 and 3
    // with 4, and the coordinate along the border is kept. A stop at (6.28, 2) on border 2 goes on
    // at (0, 2).
    if (!att || !att->GetClosureReport(direction, moved, across)) {
      const int16_t opposite = static_cast<int16_t>(border % 2 == 1 ? border + 1 : border - 1);
      SetAlong(across, border, Bound(own, opposite));
    }
  }
  FindClosureEdgeCurveAndParam(surfIndex, border, moved, inside ? 1 : 2, closureCurve, crvParam);
  return true;
}

// Finds or makes the iso-curve through the parameter and returns its edge curve with the parameter
// there. Mode 2 stands for a border of the surface, mode 1 for an iso-curve inside it. The
// attribute is asked first, so a curve it already has is used again and not doubled.
void KROhkHomSeamKO::FindClosureEdgeCurveAndParam(int32_t surfIndex, int16_t border, const KROSurParam& param,
                                                  int16_t mode, KROEdgeCurve*& closureCurve, KROCrvParam& crvParam) {
  if (surfIndex < 0 || surfIndex >= _n || border < 1 || border > 4 || (mode != 1 && mode != 2))
    KROhkFail(11314, kUnit);
  KROSurface* surface = _surfaces[surfIndex];
  KROOffSurAtt* att = KROOffSurAtt::Find(_context, surface);
  if (!att) KROhkFail(11315, kUnit);
  // A border has its own kind, 0 to 3 for borders 1 to 4; an inside curve is of kind 4 for
  // constant U and 5 for constant V.
  const int kind = mode == 2 ? border - 1 : (border <= 2 ? 4 : 5);
  const double value = Along(param, border);
  KROhkIsoCurve* iso = att->GetIsoCurve(kind, value, 0);
  if (!iso) {
    if (mode == 2) {
      // The border and its facing one, one curve recorded under both.
      const int opposite = border % 2 == 1 ? border + 1 : border - 1;
      KROSurface* const both[2] = {surface, surface};
      const int borders[2] = {border, opposite};
      iso = new KROhkBorder(_context, both, borders);
      att->AddIsoCurve(iso, border - 1, 0.0);
      att->AddIsoCurve(iso, opposite - 1, 0.0);
    } else {
      iso = new KROhkMonoIsoCrv(_context, surface, border <= 2 ? 0 : 1, value);
      att->AddIsoCurve(iso, kind, value);
    }
  }
  // The edge stage offsets the curve as far as the point goes.
  iso->AddOffset(_done[surfIndex] + _target[surfIndex], surface, surface, 1, 1, nullptr, 0);
  closureCurve = iso->GetEdgeCurve();
  if (!closureCurve) KROhkFail(11316, kUnit);
  if (!NearestPCurve(_context->GetFactory(), closureCurve, surface, param, crvParam)) KROhkFail(11316, kUnit);
}

// ---------------------------------------------------------------- sharp tri-points

KROhkSeam3SurKO::KROhkSeam3SurKO(KROhkPoint* result, int32_t surfIndex, int16_t border, KROEdgeCurve* closureCurve,
                                 KROSurface* partner, int16_t sign)
    : KROhkHomSeamKO(result),
      _surfIndex(surfIndex),
      _border(border),
      _closureCurve(closureCurve),
      _sign(sign ? sign : 1),
      _partner(partner) {
  if (_n != 3 || surfIndex < 0 || surfIndex > 2 || border < 1 || border > 4 || !partner) KROhkFail(11317, kUnit);
  // The sign turns the offsets to the partner's side: 2 done and 3 to go become -2 and -3 for a
  // sign of -1. A sign of 0 has been taken as 1.
  _partnerDone = _done[surfIndex] * _sign;
  _partnerTarget = _target[surfIndex] * _sign;
  _onBorder = FindSeamEdgeCurveAndParam(surfIndex, border, partner, _sign, _across, _closureCurve, _crvParam);
}

// Makes up to three kinds of points: bi-points at a pole, the tri-point on the far side of the
// border, and one curve/surface point on the closure curve for each of the other two surfaces.
void KROhkSeam3SurKO::RunRescue() {
  if (!_onBorder) return;
  PoleRescue();
  // The tri-point with the stopped surface replaced by its partner.
  KROSurface* s[3];
  KROSurParam p[3];
  double done[3], target[3];
  for (int i = 0; i < 3; ++i) {
    const bool stopped = i == _surfIndex;
    // The partner takes the slot of the stopped surface, so the order of the other surfaces does
    // not change.
    s[i] = stopped ? _partner : _surfaces[i];
    p[i] = stopped ? _across : _params[i];
    done[i] = stopped ? _partnerDone : _done[i];
    target[i] = stopped ? _partnerTarget : _target[i];
  }
  if (!Exists(_context, _result, 3, s, p, done, target)) {
    _acrossPoint = new KROSharpTriPoint(_context, _father, nullptr, s, p, target, done);
    _acrossPoint->Run(1);
  }
  for (int i = 0; i < 3; ++i)
    if (i != _surfIndex) RunPartnerRescue(i);
}

// When the father's homotopy ran to a pole of the stopped surface, makes sharp bi-points between
// that surface at the pole and the others that have no offset left to go. Without such a surface,
// or without that diagnostic, nothing is made.
void KROhkSeam3SurKO::PoleRescue() {
  bool counts[3] = {false, false, false};
  bool any = false;
  for (int j = 0; j < 3; ++j) {
    // A surface counts when its remaining offset is zero within KROEpsg; the stopped surface
    // itself is left out.
    if (j == _surfIndex || std::fabs(_target[j]) >= KROEpsg) continue;
    if (j == 2 && dynamic_cast<KROPlane*>(_surfaces[2]) && FatherAtWork(_result)) continue;
    counts[j] = any = true;
  }
  if (!any) return;
  auto* father = dynamic_cast<KROSharpTriPoint*>(_father);
  KROHomotopy3Sur* homotopy = father ? father->GetHomotopy() : nullptr;
  // The pole has to be on the surface this rescue is for; a pole on another one is not handled
  // here.
  if (!homotopy || !(homotopy->GetDiagnostic() & KROHomGoToPole) || homotopy->GetPoleSurface() != _surfIndex) return;
  for (int j = 0; j < 3; ++j) {
    if (!counts[j]) continue;
    // One bi-point per pole and counting surface: two poles and two such surfaces give up to four.
    // The stopped surface takes the pole's parameter, the other keeps that of the stop.
    for (const KROSurParam& pole : homotopy->GetPoleParams()) {
      KROSurface* const s[2] = {_surfaces[_surfIndex], _surfaces[j]};
      const KROSurParam p[2] = {pole, _params[j]};
      const double target[2] = {_target[_surfIndex], _target[j]};
      const double done[2] = {_done[_surfIndex], _done[j]};
      if (Exists(_context, _result, 2, s, p, done, target)) continue;
      KROhkHomSharpBiPoint* b = new KROhkHomSharpBiPoint(_context, _father, nullptr, s, p, target, done);
      b->UnsetFather(true);
      b->Run(1);
      ++_nbPoleBiPoints;
    }
  }
}

// Makes the point where the closure curve meets one other surface. It can be called without
// RunRescue, as KROhkHomIntKO does on the rescues it gets, so it tests _onBorder and the plane
// case itself.
void KROhkSeam3SurKO::RunPartnerRescue(int32_t partner) {
  if (partner < 0 || partner > 2 || partner == _surfIndex) KROhkFail(11318, kUnit);
  if (!_onBorder) return;
  if (partner == 2 && dynamic_cast<KROPlane*>(_surfaces[2]) && FatherAtWork(_result)) return;
  // There are two places, filled 1 first and then 0, one for each possible partner. A place is
  // taken when a point is made, so further calls fail once both are filled.
  const int slot = !_crvSur[1] ? 1 : (!_crvSur[0] ? 0 : -1);
  if (slot < 0) KROhkFail(11319, kUnit);
  // On the closure curve: the stopped surface, its partner and the other.
  KROSurface* const s[3] = {_surfaces[_surfIndex], _partner, _surfaces[partner]};
  const KROSurParam p[3] = {_params[_surfIndex], _across, _params[partner]};
  const double done[3] = {_done[_surfIndex], _partnerDone, _done[partner]};
  const double target[3] = {_target[_surfIndex], _partnerTarget, _target[partner]};
  if (Exists(_context, _result, 3, s, p, done, target)) return;
  // The curve's two surfaces share one target and differ by sign. With a target of 3 and a sign of
  // -1 they go to 3 and -3, the same values the equivalence test above was given.
  const int16_t signs[2] = {1, _sign};
  KROCrvSurTriPoint* point = new KROCrvSurTriPoint(_context, _father, nullptr, s, p, _closureCurve,
                                                   _crvParam.GetParam(), _target[_surfIndex], signs, _target[partner],
                                                   done);
  _crvSur[slot] = point;
  point->UnsetFather(true);
  point->Run(2);
}

// ---------------------------------------------------------------- curve/surface points

KROhkSeamCrvSurKO::KROhkSeamCrvSurKO(KROhkPoint* result, const int16_t* borders, KROEdgeCurve* const* closureCurves,
                                     KROSurface* const* partners, const int16_t* signs)
    : KROhkHomSeamKO(result) {
  if (!borders || !closureCurves || !partners || !signs) KROhkFail(11320, kUnit);
  const double resolution = _context->GetTolerance();
  for (int i = 0; i < _n; ++i) {
    _sides[i].border = borders[i];
    _sides[i].closureCurve = closureCurves[i];
    _sides[i].partner = partners[i];
    _sides[i].sign = signs[i] ? signs[i] : 1;
    _sides[i].across = _params[i];
    _sides[i].done = _done[i];
    _sides[i].target = _target[i];
    // Border 0 means this surface did not stop: its side keeps the own parameter and offsets set
    // above, and found is not set.
    if (!borders[i]) continue;
    if (borders[i] < 0 || borders[i] > 4 || !partners[i]) KROhkFail(11320, kUnit);
    _sides[i].done = _done[i] * _sides[i].sign;
    _sides[i].target = _target[i] * _sides[i].sign;
    const KROOffSurAtt* att = KROOffSurAtt::Find(_context, _surfaces[i]);
    // A border of a direction the surface does not close in has nothing
    // across it.
    if (partners[i] == _surfaces[i] && att && !att->IsClosed(borders[i] <= 2 ? 0 : 1, 1)) continue;
    _sides[i].found = FindSeamEdgeCurveAndParam(i, borders[i], partners[i], _sides[i].sign, _sides[i].across,
                                                _sides[i].closureCurve, _sides[i].crvParam);
  }
  // Surfaces 0 and 1 of a tri-point, or the pair -1 and 0 of a bi-point. The rescue is for points
  // on a curve, so a missing curve or parameter is an error.
  _curve = _result->GetJoiningEdgeCurve(_n - 3, _n - 2);
  if (!_curve || !_result->GetJoiningCrvParam(_n - 3, _n - 2, _crvParam)) KROhkFail(11321, kUnit);
  if (_n == 3 && borders[0] && borders[1] && _surfaces[0] == _surfaces[1]) {
    // A seam curve of one surface, both its sides stopped: the closure
    // curves of both must be one curve at one place.
    KROEdgeCurve* found[2] = {nullptr, nullptr};
    KROCrvParam at[2];
    for (int k = 0; k < 2; ++k) {
      KROSurLimits own;
      _surfaces[k]->GetLimits(own);
      const int16_t b = borders[k];
      const bool u = b <= 2;
      const double lo = u ? own.GetUMin() : own.GetVMin(), hi = u ? own.GetUMax() : own.GetVMax();
      // Along the closure: the other direction's parameter.
      const double x = u ? _params[k].GetV() : _params[k].GetU();
      const double olo = u ? own.GetVMin() : own.GetUMin(), ohi = u ? own.GetVMax() : own.GetUMax();
      (void)lo;
      (void)hi;
      // Marks a place at the start (0), middle (1) or end (2) of the closure, or -1 elsewhere. In
      // a range from 0 to 10, x = 5 gives 1. Both sides must get the same mark.
      int snap = -1;
      if (std::fabs(x - olo) <= resolution) snap = 0;
      if (std::fabs(x - 0.5 * (olo + ohi)) <= resolution) snap = 1;
      if (std::fabs(x - ohi) <= resolution) snap = 2;
      _sides[k].snap = snap;
      FindClosureEdgeCurveAndParam(k, b, _params[k], 2, found[k], at[k]);
    }
    if (_sides[0].snap != _sides[1].snap) KROhkFail(11322, kUnit);
    // Both sides may come from facing borders, but these share one recorded curve, so equal
    // pointers and parameters are what a true single place gives.
    if (found[0] != found[1] || std::fabs(at[0].GetParam() - at[1].GetParam()) > resolution) KROhkFail(11323, kUnit);
    _continuation = found[0];
    _continuationParam = at[0];
    // The continuation is the closure curve here, so the test of the curve's ends below is not
    // needed.
    return;
  }
  KROCrvLimits limits;
  _curve->GetLimits(limits);
  const double t = _crvParam.GetParam();
  // 1 is the low end, 2 the high end and 0 a place between them, where the curve needs no
  // continuation.
  const int end = std::fabs(t - limits.GetLowValue()) <= kCurveEndGap   ? 1
                  : std::fabs(t - limits.GetHighValue()) <= kCurveEndGap ? 2
                                                                         : 0;
  if (!end) return;
  _atStart = end == 1;
  _atEnd = end == 2;
  const KROMathPoint a = _curve->EvalPoint(KROCrvParam(limits.GetLowValue(), _curve));
  const KROMathPoint b = _curve->EvalPoint(KROCrvParam(limits.GetHighValue(), _curve));
  // The ends are compared in space, since their parameters differ on a closed curve too. With
  // limits 0 to 8, a stop at 8 goes on at 0 of the same curve.
  if (a.DistanceTo(b) <= resolution) {
    _continuation = _curve;
    _continuationParam = KROCrvParam(end == 1 ? limits.GetHighValue() : limits.GetLowValue(), _curve);
    return;
  }
  // An open curve has nothing to go on with at its end. The case is reported and raised from the
  // constructor, so no rescue in this state can be run.
  KROPLXOutput& err = KROPLXOutput::std_err;
  err << "\nKROhkSeamCrvSurKO::Constructor (post HomotopyCrvSur)\n"
      << "EdgeCurve can not cross the close limit of an adjacent surface\n"
      << "Similar EdgeCurve Creation is necessary\n"
      << "on the other side of the close limit\n"
      << _curve->IsA() << " - Tag :" << _curve->GetPersistentTag() << "\nfor " << (end == 1 ? "Start" : " End ")
      << " extremity \n";
  KROhkPoint* initial = KROhkPoint::GetInitialAncestor(_result);
  KROhkVertexRep* v = initial ? initial->GetVertexRep() : nullptr;
  err << "Vertex to make HomotopyCrvSur - Tag :"
      << (v && v->GetVertex() ? static_cast<int>(v->GetVertex()->GetPersistentTag()) : 0) << "\n";
  KRObftier(11324, kUnit, KROErrThrower,
            new KROTopOpIntError(21, "TopOpIntShellCurveExtrapolation", KRO_BREPOPS_CATALOG));
  std::abort();
}

void KROhkSeamCrvSurKO::RunRescue() {
  // A rescue for borders the point does not stand on, or of directions
  // its surfaces do not close in, makes nothing.
  bool found = false;
  for (int i = 0; i < _n; ++i) found = found || (_sides[i].border && _sides[i].found);
  if (!found) return;
  // By now at least one side has a way across; a continuation without such a side does not get
  // here.
  if (_n == 2)
    CrvSurBiPointRescue();
  else
    CrvSurTriPointRescue();
}

// The sides are handled together in RunRescue, so a request for one partner is an error.
void KROhkSeamCrvSurKO::RunPartnerRescue(int32_t) { KROhkFail(11325, kUnit); }

// Gives surface i as it stands beyond the stop: the partner's values if a way across was found,
// else its own unchanged. Mixing both lets one surface cross while its neighbour goes on.
void KROhkSeamCrvSurKO::Across(int i, KROSurface*& s, KROSurParam& p, double& done, double& target) const {
  const Side& side = _sides[i];
  const bool moved = side.border && side.found;
  s = moved ? side.partner : _surfaces[i];
  p = moved ? side.across : _params[i];
  done = moved ? side.done : _done[i];
  target = moved ? side.target : _target[i];
}

// Makes up to three points: the bi-point beyond the closure, then, if the first surface crossed,
// the point where its closure curve meets the second surface, and a uni-normal point joining the
// first surface to its partner.
void KROhkSeamCrvSurKO::CrvSurBiPointRescue() {
  // The bi-point across the closure, on the curve that goes on there.
  KROSurface* s[2];
  KROSurParam p[2];
  double done[2], target[2];
  for (int i = 0; i < 2; ++i) Across(i, s[i], p[i], done[i], target[i]);
  // Without a continuation the point stays on its own curve at the same parameter and just the
  // surfaces change.
  KROEdgeCurve* curve = _continuation ? _continuation : _curve;
  const KROCrvParam t = _continuation ? _continuationParam : _crvParam;
  // Nothing goes across: the point would start again where it stopped.
  const bool across = (_sides[0].border && _sides[0].found) || (_sides[1].border && _sides[1].found) ||
                      (_continuation && (_continuation != _curve || t.GetParam() != _crvParam.GetParam()));
  if (across && !Exists(_context, _result, 2, s, p, done, target)) {
    KROhkHomCrvSurBiPoint* b = new KROhkHomCrvSurBiPoint(_context, _father, nullptr, s, p, curve, t.GetParam(), target, done);
    _made.push_back(b);
    b->Run(1);
  }
  const Side& first = _sides[0];
  // The second surface alone having crossed ends the rescue here.
  if (!first.border || !first.found || !first.closureCurve) return;
  // Where the closure curve of the first surface meets the second.
  CreateCrvSurTriPoint(0, 1);
  // The first surface and its partner meet smoothly along the closure:
  // a uni-normal point of the two at the point on the curve.
  KROhkUniNormalPoint* point = new KROhkUniNormalPoint(_context, _father, nullptr, 2, _target[0]);
  point->UnsetFather(true);
  _made.push_back(point);
  KROGeoFactory* factory = _context->GetFactory();
  KROPointOnEdgeCurve* own = factory->CreatePointOnEdgeCurve(_curve, _crvParam, _curve);
  KROPointOnEdgeCurve* onClosure =
      factory->CreatePointOnEdgeCurve(first.closureCurve, KROCrvParam(first.crvParam.GetParam(), first.closureCurve),
                                      first.closureCurve);
  // The points on curves are made for this uni-normal point alone and the rescue keeps no hold of
  // them, hence the flag.
  point->SetOwnsPoecs(1);
  // The surfaces form a chain: the point's curve, surface 0, the closure curve, the partner, then
  // an open end. The same closure object ends one surface's pair and starts the next, which ties
  // the two together.
  KROPointOnEdgeCurve* const poecs0[2] = {own, onClosure};
  KROPointOnEdgeCurve* const poecs1[2] = {onClosure, nullptr};
  point->SetSurfaceData(0, _surfaces[0], _params[0], poecs0, nullptr, 1, _done[0]);
  point->SetSurfaceData(1, first.partner, first.across, poecs1, nullptr, first.sign, first.done);
  point->Run(1);
}

// First carries the point over to the continuation, if there is one. What follows depends on the
// surface that stopped: the third alone decides for two points on its closure curve, else the
// curve's own surfaces get theirs and a uni-normal point around the place.
void KROhkSeamCrvSurKO::CrvSurTriPointRescue() {
  bool across = false;
  for (int i = 0; i < 3; ++i) across = across || (_sides[i].border && _sides[i].found);
  // Required so that the new point differs from the stopped one: a side has crossed, or the curve
  // or its parameter has changed.
  if (_continuation && (across || _continuation != _curve || _continuationParam.GetParam() != _crvParam.GetParam())) {
    KROSurface* s[3];
    KROSurParam p[3];
    double done[3], target[3];
    for (int i = 0; i < 3; ++i) Across(i, s[i], p[i], done[i], target[i]);
    if (!Exists(_context, _result, 3, s, p, done, target)) {
      auto* own = dynamic_cast<KROCrvSurTriPoint*>(_result);
      // The second sign is relative to the first surface, whose target already carries its side's
      // sign. Own signs 1 and -1 with side signs -1 and 1 give 1 * -1 * -1 * 1 = 1: crossing one
      // side has turned opposite offsets into equal ones.
      const int16_t sign1 = static_cast<int16_t>((own ? own->GetSign(1) * own->GetSign(0) : 1) * _sides[0].sign *
                                                 _sides[1].sign);
      const int16_t signs[2] = {1, sign1};
      KROCrvSurTriPoint* point = new KROCrvSurTriPoint(_context, _father, nullptr, s, p, _continuation,
                                                       _continuationParam.GetParam(), target[0], signs, target[2], done);
      _made.push_back(point);
      point->Run(1);
    }
  }
  // The closure curve of the third surface is met by each of the curve's two surfaces. The return
  // leaves out the uni-normal point, which is for stops of the curve's surfaces.
  if (_sides[2].border) {
    CreateCrvSurTriPoint(2, 0);
    CreateCrvSurTriPoint(2, 1);
    return;
  }
  bool stopped = false;
  for (int i = 0; i < 2; ++i)
    if (_sides[i].border) {
      CreateCrvSurTriPoint(i, 2);
      stopped = true;
    }
  if (!stopped) return;
  // The curve's two surfaces and their partners meet smoothly around the
  // point: a uni-normal point of them on the curves there.
  std::vector<int> order;  // -1 - i: surface i's partner
  order.push_back(0);
  if (_sides[0].border && _sides[0].found) order.push_back(-1);
  if (_sides[1].border && _sides[1].found) order.push_back(-2);
  order.push_back(1);
  const int m = static_cast<int>(order.size());
  KROhkUniNormalPoint* point = new KROhkUniNormalPoint(_context, _father, nullptr, m, _target[0]);
  point->UnsetFather(true);
  _made.push_back(point);
  point->SetOwnsPoecs(1);
  KROGeoFactory* factory = _context->GetFactory();
  // Between consecutive surfaces: the closure curve of the stopped one
  // with its partner, the point's curve between the two curve surfaces.
  auto poecAfter = [&](int a, int b) -> KROPointOnEdgeCurve* {
    const int surface = a >= 0 ? a : -1 - a;
    const int other = b >= 0 ? b : -1 - b;
    if (surface == other && _sides[surface].closureCurve) {
      const Side& side = _sides[surface];
      return factory->CreatePointOnEdgeCurve(side.closureCurve,
                                             KROCrvParam(side.crvParam.GetParam(), side.closureCurve),
                                             side.closureCurve);
    }
    if (a < 0 && b < 0 && _continuation)
      return factory->CreatePointOnEdgeCurve(_continuation, _continuationParam, _continuation);
    if (a >= 0 && b >= 0) return factory->CreatePointOnEdgeCurve(_curve, _crvParam, _curve);
    return nullptr;
  };
  // One entry more than there are surfaces: entry k lies before surface k and entry k + 1 after
  // it. The first and last stay null, as the chain is open at both ends.
  std::vector<KROPointOnEdgeCurve*> between(static_cast<size_t>(m) + 1, nullptr);
  for (int k = 0; k + 1 < m; ++k) between[static_cast<size_t>(k) + 1] = poecAfter(order[k], order[k + 1]);
  for (int k = 0; k < m; ++k) {
    const int code = order[k];
    const int i = code >= 0 ? code : -1 - code;
    KROSurface* s = code >= 0 ? _surfaces[i] : _sides[i].partner;
    const KROSurParam p = code >= 0 ? _params[i] : _sides[i].across;
    const double done = code >= 0 ? _done[i] : _sides[i].done;
    const int16_t sign = static_cast<int16_t>(code >= 0 ? (std::signbit(_target[i]) == std::signbit(_target[0]) ? 1 : -1)
                                                        : _sides[i].sign);
    // Neighbours receive the same object, as the end of one and the start of the next; creating it
    // twice would lose that link.
    KROPointOnEdgeCurve* const poecs[2] = {between[static_cast<size_t>(k)], between[static_cast<size_t>(k) + 1]};
    point->SetSurfaceData(k, s, p, poecs, nullptr, sign, done);
  }
  point->Run(1);
}

// Makes the point where the closure curve of surface a meets surface b, with a and its partner as
// the curve's two surfaces. A side without a way across, or an equivalent point, gives nothing and
// leaves the place free.
void KROhkSeamCrvSurKO::CreateCrvSurTriPoint(int32_t a, int32_t b) {
  int slot = -1;
  for (int k = 0; k < 3 && slot < 0; ++k)
    if (!_crvSur[k]) slot = k;
  // Checked before anything else, so a call with all three places taken fails even if it would
  // have made no point.
  if (slot < 0 || a < 0 || a >= _n || b < 0 || b >= _n) KROhkFail(11326, kUnit);
  const Side& side = _sides[a];
  if (!side.closureCurve || !side.found) return;
  KROSurface* const s[3] = {_surfaces[a], side.partner, _surfaces[b]};
  const KROSurParam p[3] = {_params[a], side.across, _params[b]};
  const double done[3] = {_done[a], side.done, _done[b]};
  const double target[3] = {_target[a], side.target, _target[b]};
  if (Exists(_context, _result, 3, s, p, done, target)) return;
  // The partner's sign is relative to surface a, so one target serves both: 3 with a sign of -1
  // means 3 and -3, in line with the target array tested above.
  const int16_t signs[2] = {1, side.sign};
  KROCrvSurTriPoint* point = new KROCrvSurTriPoint(_context, _father, nullptr, s, p, side.closureCurve,
                                                   side.crvParam.GetParam(), _target[a], signs, _target[b], done);
  _crvSur[slot] = point;
  _made.push_back(point);
  point->UnsetFather(true);
  point->Run(2);
}
