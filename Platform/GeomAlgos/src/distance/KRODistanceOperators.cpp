/*
 * Operators that compute minimum distances between points, curves and surfaces and hand out the
 * parameters and points where they occur. Constructors check the geometry and settle the limits;
 * Run clears the old results, passes both objects to a search and stores what it finds. Getters go
 * through Current, which first checks that a run took place, and changing a point or limits
 * discards the results, so Run must be called again. Each solution holds the parameters in one
 * array x, first object first, and the points are created only on request. The functions at the
 * end build an operator and run it according to the skill argument.
 */
#include "KRODistanceOperators.h"

#include "KROCurve.h"
#include "KROGeoFactory.h"
#include "KROGeomAlgosErrors.h"
#include "KROPoint.h"
#include "KROPointOnCurve.h"
#include "KROPointOnSurface.h"
#include "KROSurface.h"
#include "core/KROInputChecks.h"
#include "core/KROOperatorHelpers.h"
#include "core/classifier2d/KROLocalSolver.h"

using kro_platform::ga::FindGlobalMinimum;
using kro_platform::ga::FindLocalMinima;
using kro_platform::ga::PairSolution;
using kro_platform::ga::ParamObject;
using kro_platform::ga::AppendSolution;
using kro_platform::ga::ItemAt;
using kro_platform::ga::PointOf;
using kro_platform::ga::RunUnlessDeferred;

namespace {

// A null pointer for the given limits means the curve's own. The curve is dereferenced in that
// case, so CheckCurve has to come first.
KROCrvLimits CurveLimits(const KROCurve* c, const KROCrvLimits* given) {
  KROCrvLimits lim;
  if (given)
    lim = *given;
  else
    c->GetLimits(lim);
  if (lim.IsEmpty()) KRORaiseGeoOpIn("GeoOpInEmptyLimits", "the curve limits are empty");
  kro_platform::ga::CheckLimitsInput(lim);
  return lim;
}

// As for curves: null stands for the surface's own limits, and CheckSurface has to come first.
KROSurLimits SurfaceLimits(const KROSurface* s, const KROSurLimits* given) {
  KROSurLimits lim;
  if (given)
    lim = *given;
  else
    s->GetLimits(lim);
  if (lim.IsEmpty()) KRORaiseGeoOpIn("GeoOpInEmptyLimits", "the surface limits are empty");
  kro_platform::ga::CheckLimitsInput(lim);
  return lim;
}

ParamObject CurveObject(const KROCurve* c, const KROCrvLimits& l) {
  return ParamObject::Curve(c, l.GetLowValue(), l.GetHighValue());
}

ParamObject SurfaceObject(const KROSurface* s, const KROSurLimits& l) {
  double u0, u1, v0, v1;
  l.GetExtremities(u0, u1, v0, v1);
  return ParamObject::Surface(s, u0, u1, v0, v1);
}

// The null test precedes the check of the curve itself and gives the caller a distinct error.
void CheckCurve(const KROCurve* c) {
  if (!c) KRORaiseGeoOpIn("GeoOpInNullCurve", "the curve is null");
  kro_platform::ga::CheckCurveInput(c);
}
void CheckSurface(const KROSurface* s) {
  if (!s) KRORaiseGeoOpIn("GeoOpInNullSurface", "the surface is null");
  kro_platform::ga::CheckSurfaceInput(s);
}
// The creation functions call this before allocating the operator, so a refused type leaves
// nothing behind.
void CheckType(int type) {
  if (type != 2) KRORaiseGeoOpIn("GeoOpInType", "only the distance of type 2 (every local minimum) is offered");
}

}  // namespace

// ---- solutions

int KRODistanceSolutions::GetNumberOfSolutions() const {
  // Tells an operator that has not run from one that ran and found nothing; the latter answers 0.
  CheckRun();
  return static_cast<int>(_solutions.size());
}

void KRODistanceSolutions::Beginning() { _cursor.Beginning(); }

int KRODistanceSolutions::NextSolution() {
  CheckRun();
  // The cursor holds only a position, so the current number of solutions is passed to it at each
  // step.
  return _cursor.Next(static_cast<int>(_solutions.size()));
}

// Single access path to the stored solutions. The single-minimum operators pass 1 for their only
// solution; the forms of GetParams without an index pass 0, leaving the choice to the cursor. The
// reference is valid until the solutions are cleared.
const KRODistanceSolutions::Solution& KRODistanceSolutions::Current(int i) const {
  CheckRun();
  return ItemAt(_solutions, _cursor, i);
}

KRODistanceSolutions::Solution& KRODistanceSolutions::CurrentRef(int i) {
  // The solutions are a plain member and the callers are not const, so removing const is legal
  // here. Writing is needed to store the points created on demand.
  return const_cast<Solution&>(Current(i));
}

double KRODistanceSolutions::GetDistance() const { return Current().distance; }
double KRODistanceSolutions::GetDistance(int i) const { return Current(i).distance; }

// Solutions, cursor and run flag are reset together: a cursor or flag left over from an earlier
// run would describe results that are gone.
void KRODistanceSolutions::ClearSolutions() {
  _solutions.clear();
  _cursor.Beginning();
  SetRun(false);
}

// ---- point / curve

KRODistanceMinPtCrv::KRODistanceMinPtCrv(KROGeoFactory* factory, const KROMathPoint& point, KROCurve* curve,
                                         const KROCrvLimits* limits)
    : KRODistanceSolutions(factory), _point(kro_platform::ga::CheckedPoint(point)), _curve(curve) {
  CheckCurve(curve);
  // Follows CheckCurve because null limits make this call read the curve.
  _limits = CurveLimits(curve, limits);
}

void KRODistanceMinPtCrv::SetPoint(const KROMathPoint& point) {
  // The stored results belong to the old point, so they go as soon as the new one is in place.
  _point = kro_platform::ga::CheckedPoint(point);
  ClearSolutions();
}
void KRODistanceMinPtCrv::SetPoint(const KROPoint* point) { SetPoint(PointOf(point)); }

void KRODistanceMinPtCrv::SetLimits(const KROCrvLimits& limits) {
  // The new limits are checked before the assignment, and the results found within the old ones
  // are then dropped.
  _limits = CurveLimits(_curve, &limits);
  ClearSolutions();
}

void KRODistanceMinPtCrv::Run() {
  ClearSolutions();
  PairSolution s;
  // When the search returns false the list stays empty, but the operator still counts as run. The
  // last argument of AppendSolution is the number of parameters: none for the point and one for
  // the curve.
  if (FindGlobalMinimum(ParamObject::Point(_point), CurveObject(_curve, _limits), GetTolerance(), s)) {
    AppendSolution(_solutions, s, 1);
    // Places the cursor on the single solution, so that GetDistance without an index works without
    // a call of NextSolution.
    _cursor.SetCurrent(0);
  }
  // Set last: ClearSolutions lowered the flag, and it stays down if the search is left by an
  // exception.
  SetRun(true);
}

void KRODistanceMinPtCrv::GetParam(KROCrvParam& param) const { param = KROCrvParam(Current(1).x[0], _curve); }
KROCrvParam KRODistanceMinPtCrv::GetParam() const {
  KROCrvParam p;
  GetParam(p);
  return p;
}

KROPoint* KRODistanceMinPtCrv::GetPointOnCurve() {
  Solution& s = CurrentRef(1);
  // The point is created at the first request and kept in the solution, so repeated calls return
  // the same object instead of adding new ones. The curve is the second object of the pair, hence
  // pointB. After a new run the point is created afresh.
  if (!s.pointB) s.pointB = GetFactory()->CreatePointOnCurve(_curve, KROCrvParam(s.x[0], _curve));
  return s.pointB;
}

// ---- point / surface

KRODistanceMinPtSur::KRODistanceMinPtSur(KROGeoFactory* factory, const KROMathPoint& point, KROSurface* surface,
                                         const KROSurLimits* limits)
    : KRODistanceSolutions(factory), _point(kro_platform::ga::CheckedPoint(point)), _surface(surface) {
  CheckSurface(surface);
  _limits = SurfaceLimits(surface, limits);
}

void KRODistanceMinPtSur::SetPoint(const KROMathPoint& point) {
  _point = kro_platform::ga::CheckedPoint(point);
  ClearSolutions();
}
void KRODistanceMinPtSur::SetPoint(const KROPoint* point) { SetPoint(PointOf(point)); }

void KRODistanceMinPtSur::SetLimits(const KROSurLimits& limits) {
  _limits = SurfaceLimits(_surface, &limits);
  ClearSolutions();
}

void KRODistanceMinPtSur::Run() {
  ClearSolutions();
  PairSolution s;
  // Two parameters here, u and v of the surface; the point contributes none.
  if (FindGlobalMinimum(ParamObject::Point(_point), SurfaceObject(_surface, _limits), GetTolerance(), s)) {
    AppendSolution(_solutions, s, 2);
    _cursor.SetCurrent(0);
  }
  SetRun(true);
}

void KRODistanceMinPtSur::GetParam(KROSurParam& param) const {
  // Raises the question of a run through Current before any parameter is read; x[0] and x[1] are u
  // and v.
  const Solution& s = Current(1);
  param = KROSurParam(s.x[0], s.x[1], _surface);
}
KROSurParam KRODistanceMinPtSur::GetParam() const {
  KROSurParam p;
  GetParam(p);
  return p;
}

KROPoint* KRODistanceMinPtSur::GetPointOnSurface() {
  Solution& s = CurrentRef(1);
  // Created once per solution, as for the curve.
  if (!s.pointB) s.pointB = GetFactory()->CreatePointOnSurface(_surface, KROSurParam(s.x[0], s.x[1], _surface));
  return s.pointB;
}

// ---- curve / curve

KRODistanceMinCrvCrv::KRODistanceMinCrvCrv(KROGeoFactory* factory, KROCurve* first, KROCurve* second,
                                           const KROCrvLimits* firstLimits, const KROCrvLimits* secondLimits)
    : KRODistanceSolutions(factory), _a(first), _b(second) {
  // Both curves are checked before the limits of either are read.
  CheckCurve(first);
  CheckCurve(second);
  _la = CurveLimits(first, firstLimits);
  _lb = CurveLimits(second, secondLimits);
}

void KRODistanceMinCrvCrv::SetLimits(const KROCrvLimits& first, const KROCrvLimits& second) {
  _la = CurveLimits(_a, &first);
  _lb = CurveLimits(_b, &second);
  // One clearing serves both changes, since the solution depends on the two ranges together.
  ClearSolutions();
}

void KRODistanceMinCrvCrv::Run() {
  ClearSolutions();
  PairSolution s;
  // The order of the arguments fixes the layout of the solution: x[0] lies on the first curve and
  // x[1] on the second. GetParams and GetSolutionPoints rely on it.
  if (FindGlobalMinimum(CurveObject(_a, _la), CurveObject(_b, _lb), GetTolerance(), s)) {
    AppendSolution(_solutions, s, 2);
    _cursor.SetCurrent(0);
  }
  SetRun(true);
}

void KRODistanceMinCrvCrv::GetParams(KROCrvParam& first, KROCrvParam& second) const {
  const Solution& s = Current(1);
  first = KROCrvParam(s.x[0], _a);
  second = KROCrvParam(s.x[1], _b);
}

// Gives the parameter on the first curve alone; GetParams returns both.
KROCrvParam KRODistanceMinCrvCrv::GetParam() const { return KROCrvParam(Current(1).x[0], _a); }

void KRODistanceMinCrvCrv::GetSolutionPoints(KROPoint** first, KROPoint** second) {
  Solution& s = CurrentRef(1);
  // A null output pointer means the caller does not want that point, and then it is not created
  // either.
  if (first) {
    if (!s.pointA) s.pointA = GetFactory()->CreatePointOnCurve(_a, KROCrvParam(s.x[0], _a));
    *first = s.pointA;
  }
  if (second) {
    if (!s.pointB) s.pointB = GetFactory()->CreatePointOnCurve(_b, KROCrvParam(s.x[1], _b));
    *second = s.pointB;
  }
}

// ---- curve / surface

KRODistanceCrvSur::KRODistanceCrvSur(KROGeoFactory* factory, KROCurve* curve, KROSurface* surface)
    : KRODistanceSolutions(factory), _curve(curve), _surface(surface) {
  CheckCurve(curve);
  CheckSurface(surface);
  // The constructor takes no limits, so the search covers the natural ranges until SetLimits is
  // called. An operator that was already run at creation must then be run again.
  _lc = CurveLimits(curve, nullptr);
  _ls = SurfaceLimits(surface, nullptr);
}

void KRODistanceCrvSur::SetLimits(const KROCrvLimits& curveLimits, const KROSurLimits& surfaceLimits) {
  _lc = CurveLimits(_curve, &curveLimits);
  _ls = SurfaceLimits(_surface, &surfaceLimits);
  ClearSolutions();
}
// Replaces the curve's range alone; the surface keeps its present limits.
void KRODistanceCrvSur::SetLimits(const KROCrvLimits& curveLimits) {
  _lc = CurveLimits(_curve, &curveLimits);
  ClearSolutions();
}
// Replaces the surface's range alone; the curve keeps its present limits.
void KRODistanceCrvSur::SetLimits(const KROSurLimits& surfaceLimits) {
  _ls = SurfaceLimits(_surface, &surfaceLimits);
  ClearSolutions();
}

void KRODistanceCrvSur::Run() {
  ClearSolutions();
  // Collects all the minima the search returns, possibly none. Unlike the single-minimum
  // operators, the cursor is left at the beginning, so callers step with NextSolution or give an
  // index.
  for (const PairSolution& s : FindLocalMinima(CurveObject(_curve, _lc), SurfaceObject(_surface, _ls),
                                               GetTolerance())) {
    // Three parameters: t of the curve, then u and v of the surface.
    AppendSolution(_solutions, s, 3);
  }
  SetRun(true);
}

void KRODistanceCrvSur::GetParams(KROCrvParam& t, KROSurParam& uv) const { GetParams(0, t, uv); }

void KRODistanceCrvSur::GetParams(int i, KROCrvParam& t, KROSurParam& uv) const {
  // One lookup serves both outputs, so the two parameters belong to the same solution.
  const Solution& s = Current(i);
  t = KROCrvParam(s.x[0], _curve);
  uv = KROSurParam(s.x[1], s.x[2], _surface);
}

void KRODistanceCrvSur::GetSolutionPoints(KROPoint** onCurve, KROPoint** onSurface) {
  // Works on the solution at the cursor, since there is no index. The points are stored in that
  // solution, and coming back to it later returns the same ones.
  Solution& s = CurrentRef();
  if (onCurve) {
    if (!s.pointA) s.pointA = GetFactory()->CreatePointOnCurve(_curve, KROCrvParam(s.x[0], _curve));
    *onCurve = s.pointA;
  }
  if (onSurface) {
    if (!s.pointB) s.pointB = GetFactory()->CreatePointOnSurface(_surface, KROSurParam(s.x[1], s.x[2], _surface));
    *onSurface = s.pointB;
  }
}

// ---- surface / surface

KRODistanceSurSur::KRODistanceSurSur(KROGeoFactory* factory, KROSurface* first, KROSurface* second)
    : KRODistanceSolutions(factory), _a(first), _b(second) {
  CheckSurface(first);
  CheckSurface(second);
  // Natural limits again; other ranges come through SetLimits.
  _la = SurfaceLimits(first, nullptr);
  _lb = SurfaceLimits(second, nullptr);
}

void KRODistanceSurSur::SetLimits(const KROSurLimits& first, const KROSurLimits& second) {
  _la = SurfaceLimits(_a, &first);
  _lb = SurfaceLimits(_b, &second);
  ClearSolutions();
}

void KRODistanceSurSur::Run() {
  ClearSolutions();
  for (const PairSolution& s : FindLocalMinima(SurfaceObject(_a, _la), SurfaceObject(_b, _lb), GetTolerance())) {
    // Four parameters: u and v of the first surface in x[0] and x[1], those of the second in x[2]
    // and x[3].
    AppendSolution(_solutions, s, 4);
  }
  SetRun(true);
}

void KRODistanceSurSur::GetParams(KROSurParam& first, KROSurParam& second) const { GetParams(0, first, second); }

// Splits x in the order Run stored it; swapping the surfaces in Run would require the same swap
// here and in GetSolutionPoints.
void KRODistanceSurSur::GetParams(int i, KROSurParam& first, KROSurParam& second) const {
  const Solution& s = Current(i);
  first = KROSurParam(s.x[0], s.x[1], _a);
  second = KROSurParam(s.x[2], s.x[3], _b);
}

void KRODistanceSurSur::GetSolutionPoints(KROPoint** onFirst, KROPoint** onSecond) {
  Solution& s = CurrentRef();
  // Each side is independent: asking for one point neither creates nor touches the other.
  if (onFirst) {
    if (!s.pointA) s.pointA = GetFactory()->CreatePointOnSurface(_a, KROSurParam(s.x[0], s.x[1], _a));
    *onFirst = s.pointA;
  }
  if (onSecond) {
    if (!s.pointB) s.pointB = GetFactory()->CreatePointOnSurface(_b, KROSurParam(s.x[2], s.x[3], _b));
    *onSecond = s.pointB;
  }
}

// ---- creation functions

KRODistanceCrvSur* CreateDistance(KROGeoFactory* factory, KROCurve* curve, KROSurface* surface, int type,
                                  KROSkillValue skill) {
  CheckType(type);
  // The constructor has done its checks before the skill is looked at, so bad geometry is reported
  // even when the run is deferred.
  return RunUnlessDeferred(new KRODistanceCrvSur(factory, curve, surface), skill);
}

KRODistanceSurSur* CreateDistance(KROGeoFactory* factory, KROSurface* first, KROSurface* second, int type,
                                  KROSkillValue skill) {
  CheckType(type);
  return RunUnlessDeferred(new KRODistanceSurSur(factory, first, second), skill);
}

KRODistanceMinPtCrv* CreateDistanceMin(KROGeoFactory* factory, const KROMathPoint& point, KROCurve* curve,
                                       KROSkillValue skill, const KROCrvLimits* limits) {
  // The limits go to the constructor here, so an immediate run already respects them; null keeps
  // the curve's own range.
  return RunUnlessDeferred(new KRODistanceMinPtCrv(factory, point, curve, limits), skill);
}

KRODistanceMinPtCrv* CreateDistanceMin(KROGeoFactory* factory, const KROPoint* point, KROCurve* curve,
                                       KROSkillValue skill, const KROCrvLimits* limits) {
  // Only converts the point and forwards to the form taking coordinates, so both forms behave
  // alike; the operator does not keep the KROPoint itself.
  return CreateDistanceMin(factory, PointOf(point), curve, skill, limits);
}

KRODistanceMinPtSur* CreateDistanceMin(KROGeoFactory* factory, const KROMathPoint& point, KROSurface* surface,
                                       KROSkillValue skill, const KROSurLimits* limits) {
  // As with a curve, the limits are in place before any run.
  return RunUnlessDeferred(new KRODistanceMinPtSur(factory, point, surface, limits), skill);
}

KRODistanceMinPtSur* CreateDistanceMin(KROGeoFactory* factory, const KROPoint* point, KROSurface* surface,
                                       KROSkillValue skill, const KROSurLimits* limits) {
  return CreateDistanceMin(factory, PointOf(point), surface, skill, limits);
}

KRODistanceMinCrvCrv* CreateDistanceMin(KROGeoFactory* factory, KROCurve* first, KROCurve* second,
                                        KROSkillValue skill, const KROCrvLimits* firstLimits,
                                        const KROCrvLimits* secondLimits) {
  // Each curve has its own optional limits: one may be restricted while the other, given null,
  // keeps its natural range.
  return RunUnlessDeferred(new KRODistanceMinCrvCrv(factory, first, second, firstLimits, secondLimits), skill);
}
