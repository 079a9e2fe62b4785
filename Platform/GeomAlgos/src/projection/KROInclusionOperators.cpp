/*
 * Tests whether a point lies on a surface, a curve or a pcurve within a tolerance, and gives the
 * parameters of the places where it does. Each operator checks its input when built and starts
 * from the target's own limits. Its run minimises the distance from the point over those limits
 * and keeps the minima no farther than the tolerance. Replacing the point or the limits clears the
 * solutions, so the operator must run again before it is read. The creation functions at the end
 * build an operator and hand it on with the skill that governs its run.
 */
#include "KROInclusionOperators.h"

#include "KROCurve.h"
#include "KROEdgeCurve.h"
#include "KROGeoFactory.h"
#include "KROGeomAlgosErrors.h"
#include "KROPCurve.h"
#include "KROPoint.h"
#include "KROPointOnEdgeCurve.h"
#include "KROPointOnSurface.h"
#include "KROSurface.h"
#include "core/KROInputChecks.h"
#include "core/KROOperatorHelpers.h"
#include "core/classifier2d/KROLocalSolver.h"

using kro_platform::ga::FindLocalMinima;
using kro_platform::ga::PairSolution;
using kro_platform::ga::ParamObject;
using kro_platform::ga::AppendSolution;
using kro_platform::ga::PointOf;
using kro_platform::ga::RunUnlessDeferred;

namespace {

// Written as a negated comparison so that a NaN is refused along with zero and negative values;
// tol <= 0.0 would let a NaN through.
void CheckTolerance(double tol) {
  if (!(tol > 0.0)) KRORaiseGeoOpIn("GeoOpInTolerance", "the tolerance must be positive");
}

}  // namespace

// ---- point in surface

KROInclusionPtSur::KROInclusionPtSur(KROGeoFactory* factory, const KROMathPoint& point, KROSurface* surface,
                                     double tolerance, int mode)
    : KRODistanceSolutions(factory), _point(kro_platform::ga::CheckedPoint(point)), _surface(surface) {
  if (!surface) KRORaiseGeoOpIn("GeoOpInNullSurface", "the surface is null");
  kro_platform::ga::CheckSurfaceInput(surface);
  CheckTolerance(tolerance);
  // Zero is the one mode accepted; the value is checked here and not stored.
  if (mode != 0) KRORaiseGeoOpIn("GeoOpInMode", "the inclusion mode must be 0");
  SetTolerance(tolerance);
  surface->GetLimits(_limits);
}

void KROInclusionPtSur::SetPoint(const KROMathPoint& point) {
  _point = kro_platform::ga::CheckedPoint(point);
  ClearSolutions();
}
void KROInclusionPtSur::SetPoint(const KROPoint* point) { SetPoint(PointOf(point)); }

// The limits are tested before they are assigned, so a refused call leaves the earlier limits and
// solutions as they were. They replace the surface's own limits and are not compared with them.
void KROInclusionPtSur::SetLimits(const KROSurLimits& limits) {
  if (limits.IsEmpty()) KRORaiseGeoOpIn("GeoOpInEmptyLimits", "the surface limits are empty");
  _limits = limits;
  ClearSolutions();
}

// A point can have several solutions, one for each local minimum kept, for instance where the
// surface passes through the same place twice. A point off the surface leaves the list empty, and
// the operator still counts as run.
void KROInclusionPtSur::Run() {
  ClearSolutions();
  double u0, u1, v0, v1;
  _limits.GetExtremities(u0, u1, v0, v1);
  const double tol = GetTolerance();
  for (const PairSolution& s :
       FindLocalMinima(ParamObject::Point(_point), ParamObject::Surface(_surface, u0, u1, v0, v1), tol)) {
    // A local minimum need not be a contact. With a tolerance of 0.001, minima at distances 0.0004
    // and 2.5 give one solution, the first.
    if (s.distance > tol) continue;
    // The 2 matches the two parameters of a surface solution, u in x[0] and v in x[1], which
    // GetParam reads back; the curve operators pass 1 and read x[0] alone.
    AppendSolution(_solutions, s, 2);
  }
  SetRun(true);
}

void KROInclusionPtSur::GetParam(KROSurParam& param) const { GetParam(0, param); }
void KROInclusionPtSur::GetParam(int i, KROSurParam& param) const {
  const Solution& s = Current(i);
  param = KROSurParam(s.x[0], s.x[1], _surface);
}

// The point object is created at the first request and kept in the solution, so asking again for
// the same solution returns the same object and adds no second one to the factory.
KROPoint* KROInclusionPtSur::GetPointOnSurface() {
  Solution& s = CurrentRef();
  if (!s.pointB) s.pointB = GetFactory()->CreatePointOnSurface(_surface, KROSurParam(s.x[0], s.x[1], _surface));
  return s.pointB;
}

// ---- point in curve

KROInclusionPtCrv::KROInclusionPtCrv(KROGeoFactory* factory, const KROMathPoint& point, KROCurve* curve,
                                     KROCurve* member, double tolerance)
    : KRODistanceSolutions(factory), _point(kro_platform::ga::CheckedPoint(point)), _curve(curve), _member(member == curve ? nullptr : member) {
  if (!curve) KRORaiseGeoOpIn("GeoOpInNullCurve", "the curve is null");
  kro_platform::ga::CheckCurveInput(curve);
  CheckTolerance(tolerance);
  // A member equal to the curve itself was turned into null above, so it counts as no member. One
  // that remains must be held by an edge curve, which is what makes the unchecked cast in
  // GetParamOnCurve valid.
  if (_member) {
    KROEdgeCurve* ec = dynamic_cast<KROEdgeCurve*>(curve);
    if (!ec || !ec->IsHolding(_member))
      KRORaiseGeoOpIn("GeoOpInNotMember", "the second curve is not a curve of the edge curve");
  }
  SetTolerance(tolerance);
  (_member ? _member : _curve)->GetLimits(_limits);
}

void KROInclusionPtCrv::SetPoint(const KROMathPoint& point) {
  _point = kro_platform::ga::CheckedPoint(point);
  ClearSolutions();
}

// The limits are in the parameter of the curve searched: the member's when there is one, otherwise
// the curve's.
void KROInclusionPtCrv::SetLimits(const KROCrvLimits& limits) {
  if (limits.IsEmpty()) KRORaiseGeoOpIn("GeoOpInEmptyLimits", "the curve limits are empty");
  _limits = limits;
  ClearSolutions();
}

void KROInclusionPtCrv::Run() {
  ClearSolutions();
  const KROCurve* searched = _member ? _member : _curve;
  const double tol = GetTolerance();
  for (const PairSolution& s :
       FindLocalMinima(ParamObject::Point(_point),
                       ParamObject::Curve(searched, _limits.GetLowValue(), _limits.GetHighValue()), tol)) {
    if (s.distance > tol) continue;
    AppendSolution(_solutions, s, 1);
  }
  SetRun(true);
}

void KROInclusionPtCrv::GetParam(KROCrvParam& param) const { GetParam(0, param); }
void KROInclusionPtCrv::GetParam(int i, KROCrvParam& param) const {
  param = KROCrvParam(Current(i).x[0], _member ? _member : _curve);
}

// GetParam answers on the member when there is one; here that parameter is carried over to the
// edge curve. Without a member the two answers are the same.
void KROInclusionPtCrv::GetParamOnCurve(KROCrvParam& param) const {
  KROCrvParam p;
  GetParam(p);
  if (!_member) {
    param = p;
    return;
  }
  static_cast<KROEdgeCurve*>(_curve)->TransferParam(_member, p, _curve, param, 1);
}

KROPointOnEdgeCurve* KROInclusionPtCrv::GetPointOnEdgeCurve() {
  KROEdgeCurve* ec = dynamic_cast<KROEdgeCurve*>(_curve);
  Solution& s = CurrentRef();
  // A curve that is not an edge curve gives null, but only after the current solution has been
  // fetched, so the demands of CurrentRef apply in that case too.
  if (!ec) return nullptr;
  if (!s.pointB) {
    const KROCurve* searched = _member ? _member : _curve;
    s.pointB = GetFactory()->CreatePointOnEdgeCurve(const_cast<KROCurve*>(searched), KROCrvParam(s.x[0], searched),
                                                    ec);
  }
  return static_cast<KROPointOnEdgeCurve*>(s.pointB);
}

// ---- surface parameter in pcurve

KROInclusionPtPCrv::KROInclusionPtPCrv(KROGeoFactory* factory, const KROSurParam& uv, KROPCurve* pcurve,
                                       double tolerance)
    : KRODistanceSolutions(factory), _uv(uv), _pcurve(pcurve) {
  if (!pcurve) KRORaiseGeoOpIn("GeoOpInNullPCurve", "the pcurve is null");
  CheckTolerance(tolerance);
  SetTolerance(tolerance);
  pcurve->GetLimits(_limits);
}

void KROInclusionPtPCrv::SetParam(const KROSurParam& uv) {
  _uv = uv;
  ClearSolutions();
}

void KROInclusionPtPCrv::SetLimits(const KROCrvLimits& limits) {
  if (limits.IsEmpty()) KRORaiseGeoOpIn("GeoOpInEmptyLimits", "the pcurve limits are empty");
  _limits = limits;
  ClearSolutions();
}

// The parameter pair is evaluated to a point in space and the search runs there, so the tolerance
// is a length and not a gap in u and v. Two pairs that evaluate to the same point, as on either
// side of a closed surface's seam, get the same solutions.
void KROInclusionPtPCrv::Run() {
  ClearSolutions();
  const KROSurface* s = _pcurve->GetSurface();
  if (!s) KRORaiseGeoOpIn("GeoOpInNoSurface", "the pcurve has no surface");
  const KROMathPoint p = s->EvalPoint(_uv.GetU(), _uv.GetV());
  const double tol = GetTolerance();
  for (const PairSolution& sol :
       FindLocalMinima(ParamObject::Point(p),
                       ParamObject::Curve(_pcurve, _limits.GetLowValue(), _limits.GetHighValue()), tol)) {
    if (sol.distance > tol) continue;
    AppendSolution(_solutions, sol, 1);
  }
  SetRun(true);
}

void KROInclusionPtPCrv::GetParam(KROCrvParam& param) const { GetParam(0, param); }
void KROInclusionPtPCrv::GetParam(int i, KROCrvParam& param) const {
  param = KROCrvParam(Current(i).x[0], _pcurve);
}

// ---- creation functions

KROInclusionPtSur* CreateInclusion(KROGeoFactory* factory, const KROMathPoint& point, KROSurface* surface,
                                   double tolerance, int mode, KROSkillValue skill) {
  // The constructor checks the arguments before the skill is looked at, so bad input is reported
  // even when the run is deferred.
  return RunUnlessDeferred(new KROInclusionPtSur(factory, point, surface, tolerance, mode), skill);
}

KROInclusionPtSur* CreateInclusion(KROGeoFactory* factory, const KROPoint* point, KROSurface* surface,
                                   double tolerance, int mode, KROSkillValue skill) {
  return CreateInclusion(factory, PointOf(point), surface, tolerance, mode, skill);
}

KROInclusionPtCrv* CreateInclusion(KROGeoFactory* factory, const KROPoint* point, KROCurve* curve,
                                   KROCurve* member, double tolerance, KROSkillValue skill) {
  // PointOf yields a math point, so this call resolves to the overload below and does not recurse.
  return CreateInclusion(factory, PointOf(point), curve, member, tolerance, skill);
}

KROInclusionPtCrv* CreateInclusion(KROGeoFactory* factory, const KROMathPoint& point, KROCurve* curve,
                                   KROCurve* member, double tolerance, KROSkillValue skill) {
  return RunUnlessDeferred(new KROInclusionPtCrv(factory, point, curve, member, tolerance), skill);
}

KROInclusionPtPCrv* CreateInclusion(KROGeoFactory* factory, const KROSurParam& uv, KROPCurve* pcurve,
                                    double tolerance, KROSkillValue skill) {
  return RunUnlessDeferred(new KROInclusionPtPCrv(factory, uv, pcurve, tolerance), skill);
}
