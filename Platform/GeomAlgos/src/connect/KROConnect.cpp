// The connect solver.
#include "KROConnect.h"

#include <algorithm>
#include <utility>
#include <memory>
#include <vector>
#include <cmath>

#include "KROConnectFunctions.h"
#include "KROConnectTool.h"
#include "KROCurve.h"
#include "KROMathDirection.h"
#include "KROMathPoint.h"
#include "KROError.h"
#include "KROExtrapolation.h"
#include "KROContinuation.h"
#include "KROGeomAlgosErrors.h"
#include "KROMathConstants.h"
#include "KROMathVector.h"
#include "KROLaw.h"
#include "KROPCurve.h"
#include "KROProjectionOperators.h"
#include "KROScopeExit.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "KROTypeCodes.h"
#include "connect/KROConnectPieceData.h"
#include "core/KROInputChecks.h"
#include "core/KROTolerances.h"

namespace {

// The points a run of the connect may march, over all its solutions (a
// loop of the finest chords round a large part stays far below).
constexpr long kRunPoints = 200000;

// Points given as the sections' unknowns: n finite numbers each.
void CheckSolutionPoints(const std::vector<std::vector<double>>& points, size_t n, const char* code,
                         const char* message) {
  for (const std::vector<double>& x : points) {
    if (x.size() != n) KRORaiseGeoOpIn(code, message);
    for (double v : x)
      if (!std::isfinite(v)) KRORaiseGeoOpIn(code, message);
  }
}

// The share of the turn a face leaves uncovered in a periodic direction
// that its grown limits still leave open.
constexpr double kPeriodLeftOpen = 0.1;

// Limits grown in a periodic direction the face does not go round stay
// short of a whole turn: grown round it, a run would close as a loop and
// never leave them where the face ends (a ring along a wall split into
// parts of a turn, the ball's reach longer than the part left). The growth
// beyond the face's window [lo, hi] is taken back on both sides in
// proportion.
void KeepPeriodOpen(double lo, double hi, double period, double& low, double& high) {
  const double width = hi - lo;
  if (!(period > 0.0) || !(width < period)) return;
  const double excess = (high - low) - (period - kPeriodLeftOpen * (period - width));
  const double grown = (lo - low) + (high - hi);
  if (!(excess > 0.0) || !(grown > 0.0)) return;
  const double share = std::min(1.0, excess / grown);
  low += (lo - low) * share;
  high -= (high - hi) * share;
}

void CheckOrientation(int o) {
  if (o != 1 && o != -1) KRORaiseGeoOpIn("GeoOpInOrientation", "a support's orientation is neither +1 nor -1");
}

}  // namespace

KROConnect::KROConnect(KROGeoFactory* factory, KROSurface* s1, int o1, KROSurface* s2, int o2,
                       const KROConnectTool* tool)
    : KROGeoOperator(factory), _s{s1, s2}, _o{o1, o2}, _radius(0.0) {
  if (!tool) KRORaiseGeoOpIn("GeoOpInTool", "the connect tool is null");
  kro_platform::ga::CheckSurfaceInput(s1);
  kro_platform::ga::CheckSurfaceInput(s2);
  // Supports removed or of another factory are refused as the other
  // connect calls refuse them.
  kro_platform::ga::CheckOperatorGeometry(factory, s1, "the first support");
  kro_platform::ga::CheckOperatorGeometry(factory, s2, "the second support");
  CheckOrientation(o1);
  CheckOrientation(o2);
  const KROChamferTool* chamfer = dynamic_cast<const KROChamferTool*>(tool);
  if (chamfer && chamfer->GetCurve())
    kro_platform::ga::CheckOperatorGeometry(factory, chamfer->GetCurve(), "the chamfer's curve");
  if (const KROVariableFilletTool* variable = dynamic_cast<const KROVariableFilletTool*>(tool)) {
    kro_platform::ga::CheckOperatorGeometry(factory, variable->GetSpine(), "the spine");
    kro_platform::ga::CheckOperatorGeometry(factory, variable->GetRadiusLaw(), "the radius law");
    kro_platform::ga::CheckOperatorGeometry(factory, variable->GetMappingLaw(), "the mapping law");
  }
  const KROConstantFilletTool* ball = dynamic_cast<const KROConstantFilletTool*>(tool);
  if (ball && !(ball->GetRadius() > 0.0))
    KRORaiseGeoOpIn("GeoOpInRadius", "a ball between two supports needs a positive radius");
  _fn.reset(kro_platform::KROCreateConnectFunction(*tool, s1, o1, s2, o2));
  if (!_fn) KRORaiseGeoOpIn("GeoOpInTool", "this tool's sections are not solved yet");
  // The sections with the supports the other way round, for the support
  // order (1, 0) (the tool is not kept); a tool whose sections cannot be
  // made that way round refuses the order only.
  KRO_TRY { _swapped.reset(kro_platform::KROCreateConnectFunction(*tool, s2, o2, s1, o1)); }
  KRO_CATCH(KROError, e) { _swapped.reset(); }
  KRO_ENDTRY
  _variable = tool->GetType() == 3;
  if (ball) _radius = ball->GetRadius();
  for (int k = 0; k < 2; ++k) _s[k]->GetLimits(_limits[k]);
}

KROConnect::KROConnect(KROGeoFactory* factory, KROSurface* s1, int o1, KROSurface* s2, int o2, KROSurface* s3,
                       int o3, const KROConnectTool* tool)
    : KROGeoOperator(factory), _s{s1, s2, s3}, _o{o1, o2, o3}, _radius(0.0), _nbSupports(3), _twoSurfaces(false) {
  if (!tool) KRORaiseGeoOpIn("GeoOpInTool", "the connect tool is null");
  for (KROSurface* s : _s) kro_platform::ga::CheckOperatorGeometry(factory, s, "a support");
  const KROConstantFilletTool* ball = dynamic_cast<const KROConstantFilletTool*>(tool);
  if (tool->GetType() != 1 || !ball) KRORaiseGeoOpIn("GeoOpInTool", "three supports take a ball");
  if (ball->GetRadius() != 0.0)
    KRORaiseGeoOpIn("GeoOpInRadius", "a ball touching three supports has an unknown radius (0)");
  _fn = std::make_shared<kro_platform::KROTritangentFunction>(s1, o1, s2, o2, s3, o3);
  _order = {0, 1, 2};
  for (int k = 0; k < 3; ++k) _s[k]->GetLimits(_limits[k]);
}

KROConnect::KROConnect(KROGeoFactory* factory, KROCurve* edge, KROPCurve* p1, int o1, int sigma1, KROPCurve* p2,
                       int o2, int sigma2, KROSurface* s, int o, const KROConnectTool* tool)
    : KROGeoOperator(factory), _s{nullptr, s}, _o{1, o}, _radius(0.0), _twoSurfaces(false) {
  using kro_platform::ga::CheckOperatorGeometry;
  if (!tool) KRORaiseGeoOpIn("GeoOpInTool", "the connect tool is null");
  CheckOperatorGeometry(factory, edge, "the edge's curve");
  CheckOperatorGeometry(factory, p1, "the first bumper's pcurve");
  CheckOperatorGeometry(factory, p2, "the second bumper's pcurve");
  CheckOperatorGeometry(factory, s, "the support");
  const KROConstantFilletTool* ball = dynamic_cast<const KROConstantFilletTool*>(tool);
  if (tool->GetType() != 1 || !ball) KRORaiseGeoOpIn("GeoOpInTool", "a ball rolls on an edge; no other tool does");
  if (!(ball->GetRadius() > 0.0)) KRORaiseGeoOpIn("GeoOpInRadius", "a ball on an edge needs a positive radius");
  _radius = ball->GetRadius();
  _edgeFn = std::make_shared<kro_platform::KROEdgeBallFunction>(edge, p1, o1, sigma1, p2, o2, sigma2, s, o, _radius);
  _fn = _edgeFn;
  _s[0] = _fn->GetTrackSurface(0);
  CheckOperatorGeometry(factory, _s[0], "the first bumper's surface");
  for (int k = 0; k < 2; ++k) _s[k]->GetLimits(_limits[k]);
}

KROConnect::KROConnect(KROGeoFactory* factory, KROSurface* skin, KROCurve* guide, KROCurve* spine,
                       const KROConnectTool* tool)
    : KROGeoOperator(factory), _s{skin, nullptr, nullptr}, _radius(0.0), _nbSupports(3), _twoSurfaces(false) {
  using kro_platform::ga::CheckOperatorGeometry;
  if (!tool) KRORaiseGeoOpIn("GeoOpInTool", "the connect tool is null");
  CheckOperatorGeometry(factory, skin, "the skin");
  CheckOperatorGeometry(factory, guide, "the guide");
  CheckOperatorGeometry(factory, spine, "the spine");
  if (tool->GetType() != 4 || !dynamic_cast<const KROSweepSegmentTool*>(tool))
    KRORaiseGeoOpIn("GeoOpInTool", "a skin, a guide and a spine take a sweep segment tool");
  _fn = std::make_shared<kro_platform::KROSweepSegmentFunction>(skin, 1, guide, spine);
  _curve[1] = _curve[2] = true;
  _order = {0, 1, 2};
  skin->GetLimits(_limits[0]);
}

KROConnect::KROConnect(KROGeoFactory* factory, KROPCurve* curve, int og, KROSurface* target, int ot,
                       const KROConnectTool* tool)
    : KROGeoOperator(factory), _s{nullptr, target}, _o{og, ot}, _radius(0.0), _twoSurfaces(false) {
  using kro_platform::ga::CheckOperatorGeometry;
  if (!tool) KRORaiseGeoOpIn("GeoOpInTool", "the connect tool is null");
  CheckOperatorGeometry(factory, curve, "the curve");
  CheckOperatorGeometry(factory, target, "the target");
  CheckOrientation(og);
  CheckOrientation(ot);
  const KROCurveMappingOpeTool* mapping = dynamic_cast<const KROCurveMappingOpeTool*>(tool);
  const bool parallel = tool->GetType() == 6 && dynamic_cast<const KROEuclidianParallelTool*>(tool);
  if (!parallel && (tool->GetType() != 5 || !mapping))
    KRORaiseGeoOpIn("GeoOpInTool", "a pcurve and a surface take a curve mapping or a parallel tool");
  _s[0] = curve->GetSurface();
  CheckOperatorGeometry(factory, _s[0], "the curve's surface");
  if (parallel)
    _fn = std::make_shared<kro_platform::KROEuclidianParallelFunction>(curve, og, target, ot, *tool);
  else
    _fn = std::make_shared<kro_platform::KROCurveMappingFunction>(curve, og, target, ot, mapping->GetMappingIn(),
                                                                  mapping->GetMappingOut());
  _curve[0] = true;
  for (int k = 0; k < 2; ++k) _s[k]->GetLimits(_limits[k]);
}

KROConnect::KROConnect(KROGeoFactory* factory, const KROMathPoint& point, KROSurface* target, int ot,
                       const KROConnectTool* tool)
    : KROGeoOperator(factory), _s{target, target}, _o{ot, ot}, _radius(0.0), _twoSurfaces(false) {
  using kro_platform::ga::CheckOperatorGeometry;
  if (!tool) KRORaiseGeoOpIn("GeoOpInTool", "the connect tool is null");
  CheckOperatorGeometry(factory, target, "the target");
  CheckOrientation(ot);
  if (tool->GetType() != 7 || !dynamic_cast<const KROEuclidianCornerTool*>(tool))
    KRORaiseGeoOpIn("GeoOpInTool", "a point and a surface take a corner tool");
  double p[3];
  point.GetCoord(p[0], p[1], p[2]);
  if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2]))
    KRORaiseGeoOpIn("GeoOpInValue", "the corner's point is not finite");
  // The point's foot on the target: where its contact is read.
  double foot[2] = {0.0, 0.0};
  {
    std::unique_ptr<KROProjectionPtSur> feet(CreateProjection(factory, point, target, nullptr, 1));
    feet->Run();
    double best = -1.0;
    for (int i = 1; i <= feet->GetNumberOfSolutions(); ++i) {
      KROSurParam uv;
      feet->GetParam(i, uv);
      const double d = target->EvalPoint(uv).DistanceTo(point);
      if (best < 0.0 || d < best) {
        best = d;
        foot[0] = uv.GetU();
        foot[1] = uv.GetV();
      }
    }
  }
  _fn = std::make_shared<kro_platform::KROEuclidianCornerFunction>(p, foot, target, ot, *tool);
  for (int k = 0; k < 2; ++k) _s[k]->GetLimits(_limits[k]);
}

KROConnect::KROConnect(KROGeoFactory* factory, KROCurve* guide, int og, KROSurface* target, int ot,
                       const KROConnectTool* tool)
    : KROGeoOperator(factory), _s{target, target}, _o{og, ot}, _radius(0.0), _twoSurfaces(false) {
  using kro_platform::ga::CheckOperatorGeometry;
  if (!tool) KRORaiseGeoOpIn("GeoOpInTool", "the connect tool is null");
  CheckOperatorGeometry(factory, guide, "the guide");
  CheckOperatorGeometry(factory, target, "the target");
  CheckOrientation(og);
  CheckOrientation(ot);
  if (tool->GetType() != 6 || !dynamic_cast<const KROEuclidianParallelTool*>(tool))
    KRORaiseGeoOpIn("GeoOpInTool", "a curve and a surface take a parallel tool");
  _fn = std::make_shared<kro_platform::KROEuclidianParallelFunction>(guide, og, target, ot, *tool);
  _curve[0] = true;
  for (int k = 0; k < 2; ++k) _s[k]->GetLimits(_limits[k]);
}

KROConnect::~KROConnect() = default;

size_t KROConnect::NbUnknowns() const { return static_cast<size_t>(_fn->GetNbEquations() + 1); }

void KROConnect::SetLimits(int support, const KROSurLimits& limits) {
  if (support < 0 || support >= _nbSupports) KRORaiseGeoOpIn("GeoOpInIndex", "no support of that index");
  if (_curve[support]) KRORaiseGeoOpIn("GeoOpInIndex", "a curve support takes curve limits");
  kro_platform::ga::CheckLimitsInput(limits);
  if (limits.IsEmpty()) KRORaiseGeoOpIn("GeoOpInEmptyLimits", "the support limits are empty");
  _limits[support] = limits;
  SetRun(false);
}

void KROConnect::SetLimits(int support, const KROCrvLimits& limits) {
  // A ball of variable radius takes the range of its spine (named 2).
  const bool curve = (support >= 0 && support < _nbSupports && _curve[support]) || (_variable && support == 2);
  if ((support != 0 || !_edgeFn) && !curve) KRORaiseGeoOpIn("GeoOpInIndex", "only a curve support takes curve limits");
  kro_platform::ga::CheckLimitsInput(limits);
  if (limits.IsEmpty()) KRORaiseGeoOpIn("GeoOpInEmptyLimits", "the curve's limits are empty");
  if (curve) {
    _fn.reset(_fn->WithCurveLimits(support, limits.GetLowValue(), limits.GetHighValue()));
    SetRun(false);
    return;
  }
  // The pieces already made keep the function they were made with.
  _edgeFn = std::make_shared<kro_platform::KROEdgeBallFunction>(*_edgeFn);
  _edgeFn->SetEdgeLimits(limits.GetLowValue(), limits.GetHighValue());
  _fn = _edgeFn;
  SetRun(false);
}

void KROConnect::SetOrientation(int support, int orientation) {
  CheckOrientation(orientation);
  if (support < 0 || support >= _nbSupports) KRORaiseGeoOpIn("GeoOpInIndex", "no support of that index");
  kro_platform::KROConnectSection* changed = _fn->WithOrientation(support, orientation);
  if (!changed) KRORaiseGeoOpIn("GeoOpInIndex", "this support's orientation is fixed at creation");
  _fn.reset(changed);
  _o[support] = orientation;
  SetRun(false);
}

void KROConnect::SetSupportOrder(const std::vector<int>& order) {
  const std::vector<int> identity = _nbSupports == 3 ? std::vector<int>{0, 1, 2} : std::vector<int>{0, 1};
  const bool swap = _swapped && order == std::vector<int>{1, 0};
  // A ball of variable radius names its spine 2: between the two surfaces
  // (0, 2, 1) or after them (0, 1, 2), the unknowns (u1, v1, u2, v2, w)
  // either way.
  const bool spine = _variable && (order == std::vector<int>{0, 2, 1} || order == std::vector<int>{0, 1, 2});
  if (order != identity && !swap && !spine && !(_swapped && order == std::vector<int>{0, 1}))
    KRORaiseGeoOpIn("GeoOpInIndexTable",
                    "the supports are ordered (0, 1) or (1, 0), (0, 1, 2) for three, (0, 2, 1) with a spine");
  // (1, 0) numbers the second support 0: the sections, limits, extension
  // options and orientations follow; (0, 1) after it numbers them back.
  const bool swapped = !_order.empty() && _order[0] == 1;
  if (_swapped && (order[0] == 1) != swapped) {
    std::swap(_fn, _swapped);
    std::swap(_s[0], _s[1]);
    std::swap(_o[0], _o[1]);
    std::swap(_limits[0], _limits[1]);
    std::swap(_extension[0], _extension[1]);
    // Points already given: the two surfaces' parameters exchanged.
    for (std::vector<std::vector<double>>* points : {&_starts, &_singular})
      for (std::vector<double>& x : *points) {
        std::swap(x[0], x[2]);
        std::swap(x[1], x[3]);
      }
    SetRun(false);
  }
  _order = order;
}

int KROConnect::GetConnectIndex(int support) const {
  if (support < 0 || support >= static_cast<int>(_order.size()))
    KRORaiseGeoOpIn("GeoOpInIndex", "no support of that index");
  return _order[static_cast<size_t>(support)];
}

void KROConnect::SetSingularPoints(const std::vector<std::vector<double>>& points) {
  CheckSolutionPoints(points, NbUnknowns(), "GeoOpInSingularPoint", "a singular point has four finite parameters");
  _singular = points;
  SetRun(false);
}

unsigned char KROConnect::GetPointingPoint(int i) const {
  GetSolutionPoints(i);
  return _pointing[static_cast<size_t>(i)];
}

void KROConnect::SetStartPoints(const std::vector<std::vector<double>>& points) {
  CheckSolutionPoints(points, NbUnknowns(), "GeoOpInStartPoint", "a start point has four finite parameters");
  _starts = points;
  _cutAtStarts = false;
  SetRun(false);
}

void KROConnect::SetStartPoints(const std::vector<std::vector<double>>& points, int mode) {
  if (mode != 0 && mode != kCutAtStartPoints)
    KRORaiseGeoOpIn("GeoOpInValue", "the start points' mode is 0 or 5 (cut there)");
  SetStartPoints(points);
  _cutAtStarts = mode == kCutAtStartPoints;
}

void KROConnect::SetExtension(int support, int option) {
  if (support < 0 || support >= _nbSupports) KRORaiseGeoOpIn("GeoOpInIndex", "no support of that index");
  if (option != 0 && option != 1) KRORaiseGeoOpIn("GeoOpInValue", "an extension option is 0 or 1");
  _extension[support] = option;
  SetRun(false);
}

int KROConnect::GetExtension(int support) const {
  if (support < 0 || support >= _nbSupports) KRORaiseGeoOpIn("GeoOpInIndex", "no support of that index");
  return _extension[support];
}

// The limits a run reads: each support's, grown by the tool's reach where
// its extension is on (the surface extrapolated first, so that its maximal
// limits hold them).
void KROConnect::ExtendLimits() {
  const double reach = _fn->GetReach();
  for (int k = 0; k < _nbSupports; ++k) {
    _run[k] = _limits[k];
    // An edge support is read along its curve, not extended.
    if (!_extension[k] || !(reach > 0.0) || (!_twoSurfaces && _nbSupports == 2 && k == 0) || _curve[k]) continue;
    KROSurface* s = _s[k];
    double u0, u1, v0, v1;
    _limits[k].GetExtremities(u0, u1, v0, v1);
    KROMathPoint q;
    KROMathVector su, sv;
    s->Evaluate(0.5 * (u0 + u1), 0.5 * (v0 + v1), &q, &su, &sv);
    const double du = su.Norm() > 0.0 ? reach / su.Norm() : 0.0, dv = sv.Norm() > 0.0 ? reach / sv.Norm() : 0.0;
    const int sides[2] = {5, 8};
    const KROSurParam corners[2] = {KROSurParam(u0, v0), KROSurParam(u1, v1)};
    for (int c = 0; c < 2; ++c)
      delete KROCreateExtrapolSurface(GetFactory(), s, corners[c], sides[c], du, dv, 0);
    KROSurLimits grown(u0 - du, u1 + du, v0 - dv, v1 + dv), most;
    s->GetMaxLimits(most);
    if (grown.Intersect(most)) {
      double g0, g1, h0, h1;
      grown.GetExtremities(g0, g1, h0, h1);
      if (s->IsUPeriodic()) KeepPeriodOpen(u0, u1, s->GetUPeriod(), g0, g1);
      if (s->IsVPeriodic()) KeepPeriodOpen(v0, v1, s->GetVPeriod(), h0, h1);
      grown.SetLimits(g0, g1, h0, h1);
    }
    _run[k] = grown;
    _fn->RefreshLimits();
  }
}

void KROConnect::Run() {
  _fn->CheckBeforeRun();
  _solutions.clear();
  _closed.clear();
  _exact.clear();
  _centres.clear();
  _pointing.clear();
  SetRun(false);
  {
    // A failed run answers nothing.
    KROScopeExit forget(KROOnError, [&] {
      _solutions.clear();
      _closed.clear();
      _exact.clear();
      _centres.clear();
      _pointing.clear();
    });
    ExtendLimits();
    if (_twoSurfaces && _radius > 0.0 && _starts.empty() && _s[0]->IsATypeOf(KROTypePlane) &&
        _s[1]->IsATypeOf(KROTypePlane))
      SolvePlanes();
    else if (!SolveCoaxial())
      SolveTraced();
  }
  SetRun(true);
}

void KROConnect::AddSolution(std::vector<std::vector<double>> points, bool closed, bool pointing) {
  if (_fn->RunsBackward(points, closed)) std::reverse(points.begin(), points.end());
  _pointing.push_back(pointing ? 1 : 0);
  std::vector<KROMathPoint> centres;
  centres.reserve(points.size());
  for (const std::vector<double>& x : points) centres.push_back(GetCentre(x));
  _solutions.push_back(std::move(points));
  _closed.push_back(closed);
  _exact.push_back(_addingExact);
  _centres.push_back(std::move(centres));
}

bool KROConnect::IsOnSolution(const std::vector<double>& x) const {
  const KROMathPoint c = GetCentre(x);
  // The polylines are marched within the resolution of the centres' path:
  // a point on a solution lies within twice the resolution of its polyline.
  const double tol = 2.0 * GetTolerance();
  for (const std::vector<KROMathPoint>& line : _centres) {
    if (line.size() == 1 && c.DistanceTo(line[0]) <= tol) return true;
    for (size_t i = 1; i < line.size(); ++i) {
      const KROMathVector d = line[i] - line[i - 1], w = c - line[i - 1];
      const double dd = d * d;
      const double t = dd > 0.0 ? std::min(1.0, std::max(0.0, (w * d) / dd)) : 0.0;
      if ((w - d * t).Norm() <= tol) return true;
    }
  }
  return false;
}

// Every other pair of supports: the sections are followed by continuation
// on the ball's equations inside the box of the four limits, from each seed
// in both senses (once round when the solution is a loop). A seed on a
// solution already followed adds nothing.
void KROConnect::SolveTraced() {
  using namespace kro_platform;
  const double res = GetTolerance();
  const size_t n = NbUnknowns();
  KROContinuationEngine engine(*_fn);
  KROContinuationSettings& st = engine.Settings();
  // The march's polyline only seeds and parametrises the pieces (their
  // sections are solved exactly at any parameter): its chords within the
  // resolution of the centres' path.
  st.chordTolerance = res;
  st.closeTolerance = res;
  st.scaledSteps = true;
  st.cubicMiddle = true;
  st.lastJacobianTangent = true;
  st.singularTolerance = kro_tol::kFineShare * res;
  std::vector<double> low(n), high(n), period(n, 0.0);
  _fn->GetBox(_run, low.data(), high.data(), period.data());
  engine.SetBounds(low.data(), high.data());
  for (size_t j = 0; j < n; ++j)
    if (period[j] > 0.0) engine.SetPeriod(static_cast<int>(j), period[j]);

  // A run the tool knows in closed form needs no march.
  if (_starts.empty()) {
    std::vector<std::vector<double>> points, tangents;
    if (_fn->ClosedFormRun(_run, res, GetFactory()->GetResolution(1), points, tangents)) {
      // Its sections keep their sense and the limits' side all along (the
      // parallel of a line or a circle, a latitude's, at one distance): no
      // scan for cuts.
      _addingExact = true;
      KROScopeExit done([&] { _addingExact = false; });
      AddCut(std::move(points), std::move(tangents), false, true);
      return;
    }
  }
  std::vector<std::vector<double>> seeds = _starts;
  if (seeds.empty()) seeds = CommonCurveSeeds();
  if (seeds.empty()) seeds = _fn->Seeds(GetFactory(), _run);
  const bool started = !_starts.empty();
  // The points of the whole run are bounded: no input makes it march on
  // without end.
  long budget = kRunPoints;
  // A periodic parameter outside the window of the limits goes into it.
  // Where the window is shorter than the period, to the value nearest the
  // window once out by more than slack: a point on the seam may come as the
  // period's end where the window starts at its beginning (or the other way
  // round), and correcting may carry it across. A window of the whole
  // period keeps the side of the seam its start lies on, the side its march
  // leaves from.
  auto intoWindow = [&](std::vector<double>& x, double slack) {
    for (size_t j = 0; j < n; ++j) {
      if (period[j] <= 0.0) continue;
      const bool whole = high[j] - low[j] >= period[j] - res;
      if (whole && slack > 0.0) continue;
      if (x[j] >= low[j] - slack && x[j] <= high[j] + slack) continue;
      x[j] -= std::floor((x[j] - low[j]) / period[j]) * period[j];
      if (!whole && x[j] > high[j] + slack && low[j] + period[j] - x[j] < x[j] - high[j]) x[j] -= period[j];
    }
  };
  for (std::vector<double> x : seeds) {
    // Into the window of the limits, then onto the solutions.
    intoWindow(x, 0.0);
    bool inside = engine.Correct(x);
    if (inside) intoWindow(x, res);
    for (size_t j = 0; inside && j < n; ++j) {
      if (period[j] > 0.0 && high[j] - low[j] >= period[j] - res) continue;
      inside = x[j] >= low[j] - res && x[j] <= high[j] + res;
    }
    if (!inside) {
      if (started) KRORaiseGeoOpIn("GeoOpInStartPoint", "no section passes near a start point inside the limits");
      continue;
    }
    if (IsOnSolution(x)) continue;
    // Where the equations lose rank the supports' offsets touch: the ball
    // meets both supports at one point, no section to follow.
    std::vector<double> along;
    if (!engine.Tangent(x, along)) {
      if (started) KRORaiseGeoOpIn("GeoOpInStartPoint", "a start point lies where the supports' offsets touch");
      continue;
    }
    auto trace = [&](int sense) {
      st.maxPoints = static_cast<int>(std::max(2L, budget));
      KROContinuationBranch b = engine.Trace(x, sense);
      if (b.end == KROContinuationMaxPoints)
        KRORaiseGeoOpInt("GeoOpIntOverBudget", "the sections run past the points a connect may make");
      budget -= static_cast<long>(b.points.size());
      return b;
    };
    const KROContinuationBranch ahead = trace(1);
    const bool closed = ahead.end == KROContinuationClosed;
    KROContinuationBranch behind;
    if (!closed) behind = trace(-1);
    for (const KROContinuationBranch* b : {&ahead, static_cast<const KROContinuationBranch*>(&behind)})
      if (b->end == KROContinuationFailed)
        KRORaiseGeoOpInt("GeoOpIntNotSolved", "the sections of the ball could not be followed");
    // The march's tangents come along for the twist scan, but none at a
    // singular point passed through (the solution has no tangent there).
    std::vector<std::vector<double>> points, tangents;
    auto singular = [](const KROContinuationBranch& b, size_t i) {
      for (const KROContinuationEvent& e : b.events)
        if (e.kind == KROContinuationEventSingular && static_cast<size_t>(e.pointIndex) == i) return true;
      return false;
    };
    points.reserve(behind.points.size() + ahead.points.size());
    tangents.reserve(behind.points.size() + ahead.points.size());
    for (size_t i = behind.points.size(); i > 1; --i) {
      points.push_back(behind.points[i - 1].x);
      tangents.push_back(singular(behind, i - 1) ? std::vector<double>() : behind.points[i - 1].t);
    }
    for (size_t i = 0; i < ahead.points.size(); ++i) {
      points.push_back(ahead.points[i].x);
      tangents.push_back(singular(ahead, i) ? std::vector<double>() : ahead.points[i].t);
    }
    // Periodic parameters continuous along the solution.
    for (size_t i = 1; i < points.size(); ++i)
      for (size_t j = 0; j < n; ++j)
        if (period[j] > 0.0)
          points[i][j] -= std::round((points[i][j] - points[i - 1][j]) / period[j]) * period[j];
    if (_cutAtStarts) {
      // Cut at the start point: the part behind it (ending there) and the
      // part ahead (starting there); a loop opens there.
      const size_t at = behind.points.size() > 1 ? behind.points.size() - 1 : 0;
      std::vector<std::vector<double>> before(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(at) + 1),
          after(points.begin() + static_cast<std::ptrdiff_t>(at), points.end());
      std::vector<std::vector<double>> tb(tangents.begin(), tangents.begin() + static_cast<std::ptrdiff_t>(at) + 1),
          ta(tangents.begin() + static_cast<std::ptrdiff_t>(at), tangents.end());
      if (before.size() >= 2) AddCut(std::move(before), std::move(tb), false);
      if (after.size() >= 2) AddCut(std::move(after), std::move(ta), false);
      continue;
    }
    if (points.size() >= 2) AddCut(std::move(points), std::move(tangents), closed);
  }
}

// Pieces end where the sections twist (the centre's path turns back) and
// at the singular points: the solution is cut there, a loop cut m times
// giving m pieces. A piece starting or ending at a singular point is marked.
void KROConnect::AddCut(std::vector<std::vector<double>> points, std::vector<std::vector<double>> tangents,
                        bool closed, bool uniform) {
  // Pieces on a parameter of the tool's run with it increasing.
  double first, last;
  if (!closed && _fn->PieceParameter(points.front().data(), first) && _fn->PieceParameter(points.back().data(), last) &&
      last < first) {
    std::reverse(points.begin(), points.end());
    std::reverse(tangents.begin(), tangents.end());
    for (std::vector<double>& t : tangents)
      for (double& tk : t) tk = -tk;
  }
  // The analysis keeps the points (moved, not copied); an uncut solution
  // takes them back.
  KROConnectPiece::Data d(GetFactory(), _fn, std::move(points), closed);
  d.exact = _addingExact;
  d.tangents = std::move(tangents);
  d.Parametrise();
  const double res = GetTolerance();
  // (parameter, singular) of each cut.
  std::vector<std::pair<double, bool>> cuts;
  if (_fn->CutsAtTwists() && !uniform)
    for (double w : d.Twists()) cuts.emplace_back(w, false);
  const std::vector<double> exits = uniform ? std::vector<double>() : d.Exits();
  for (double w : exits) cuts.emplace_back(w, false);
  // Only the parts where the sections are admissible are solutions.
  auto admitted = [&](double a, double b) {
    if (exits.empty()) return true;
    double margin, m = 0.5 * (a + b);
    if (m > d.w.back()) m -= d.w.back();
    return d.MarginAt(m, margin) && margin < 0.0;
  };
  bool singularStart = false, singularEnd = false;
  for (const std::vector<double>& sp : _singular) {
    // The nearest point of the centres' polyline, within the resolution.
    const KROMathPoint c = GetCentre(sp);
    double best = HUGE_VAL, at = 0.0;
    for (size_t i = 1; i < d.points.size(); ++i) {
      const KROMathPoint a = d.CentreOf(d.points[i - 1]), b = d.CentreOf(d.points[i]);
      const KROMathVector ab = b - a, ac = c - a;
      const double len2 = ab * ab;
      const double t = len2 > 0.0 ? std::min(1.0, std::max(0.0, (ac * ab) / len2)) : 0.0;
      const double dist = (ac - ab * t).Norm();
      if (dist < best) {
        best = dist;
        at = d.w[i - 1] + t * (d.w[i] - d.w[i - 1]);
      }
    }
    if (!(best <= res)) continue;
    if (!closed && at <= d.w.front() + res)
      singularStart = true;
    else if (!closed && at >= d.w.back() - res)
      singularEnd = true;
    else
      cuts.emplace_back(at, true);
  }
  if (cuts.empty()) {
    double margin;
    if (d.MarginAt(0.5 * (d.w.front() + d.w.back()), margin) && margin < 0.0)
      AddSolution(std::move(d.points), closed, singularStart || singularEnd);
    return;
  }
  std::sort(cuts.begin(), cuts.end());
  // The solution's points from a to b (a < b, b up to a turn past the end
  // of a loop), the cut points at both ends.
  const double turn = d.w.back();
  auto part = [&](double a, double b) {
    std::vector<std::vector<double>> out;
    std::vector<double> x;
    if (!d.SectionPoint(a, x)) KRORaiseGeoOpInt("GeoOpIntNotSolved", "no section where a solution is cut");
    out.push_back(x);
    for (int lap = 0; lap < 2; ++lap)
      for (size_t i = 0; i < d.points.size(); ++i) {
        const double wi = d.w[i] + lap * turn;
        if (lap == 1 && i == 0) continue;
        if (wi <= a + res || wi >= b - res) continue;
        std::vector<double> y = d.points[i];
        // A loop's parameters run on past its end by its own shift.
        if (lap == 1)
          for (size_t k = 0; k < y.size(); ++k) y[k] += d.points.back()[k] - d.points.front()[k];
        out.push_back(y);
      }
    const double bb = b > turn ? b - turn : b;
    if (!d.SectionPoint(bb, x)) KRORaiseGeoOpInt("GeoOpIntNotSolved", "no section where a solution is cut");
    if (b > turn)
      for (size_t k = 0; k < x.size(); ++k) x[k] += d.points.back()[k] - d.points.front()[k];
    out.push_back(x);
    return out;
  };
  std::vector<std::pair<double, bool>> ends;
  if (!closed) ends.emplace_back(d.w.front(), singularStart);
  ends.insert(ends.end(), cuts.begin(), cuts.end());
  if (closed)
    ends.emplace_back(cuts.front().first + turn, cuts.front().second);
  else
    ends.emplace_back(d.w.back(), singularEnd);
  for (size_t i = 1; i < ends.size(); ++i)
    if (ends[i].first - ends[i - 1].first > res && admitted(ends[i - 1].first, ends[i].first))
      AddSolution(part(ends[i - 1].first, ends[i].first), false, ends[i - 1].second || ends[i].second);
}

// The ball's centre runs on the line where the planes offset by o_i r meet.
// On a plane the parameters are affine in space, so every constraint of the
// limits is linear along that line: the solution is the line clipped to the
// parameter interval they all allow.
void KROConnect::SolvePlanes() {
  KROMathPoint p[2];
  KROMathVector su[2], sv[2];
  double n[2][3], q[2][3], du[2][3], dv[2][3];
  for (int k = 0; k < 2; ++k) {
    _s[k]->Evaluate(0.0, 0.0, &p[k], &su[k], &sv[k]);
    const KROMathVector nn = su[k] ^ sv[k];
    const double len = nn.Norm();
    for (int c = 0; c < 3; ++c) n[k][c] = nn.GetCoord(c) / len;
    p[k].GetCoord(q[k][0], q[k][1], q[k][2]);
    su[k].GetCoord(du[k]);
    sv[k].GetCoord(dv[k]);
  }
  const KROMathVector n0(n[0][0], n[0][1], n[0][2]), n1(n[1][0], n[1][1], n[1][2]);
  const KROMathVector d = n0 ^ n1;
  // Parallel planes: no ball touches both along a section.
  if (d.Norm() <= KROSqrtEpsg) return;
  // The point of the line nearest the origin: n_k . X = h_k, d . X = 0.
  double h[2];
  for (int k = 0; k < 2; ++k)
    h[k] = n[k][0] * q[k][0] + n[k][1] * q[k][1] + n[k][2] * q[k][2] + _o[k] * _radius;
  const double dd = d * d;
  const KROMathVector x0 = ((n1 ^ d) * h[0] + (d ^ n0) * h[1]) / dd;
  // Contact k at line parameter t: X(t) - o_k r n_k; its parameters (u, v)
  // are affine in t: solve [Su Sv] (u, v) = contact - P_k by least squares.
  double a[4][2];  // per unknown: value at t = 0 and slope
  for (int k = 0; k < 2; ++k) {
    const KROMathVector Su = su[k], Sv = sv[k];
    const double g11 = Su * Su, g12 = Su * Sv, g22 = Sv * Sv, det = g11 * g22 - g12 * g12;
    const KROMathVector off(n[k][0] * _o[k] * _radius, n[k][1] * _o[k] * _radius, n[k][2] * _o[k] * _radius);
    const KROMathVector w0 = x0 - off - KROMathVector(q[k][0], q[k][1], q[k][2]);
    const KROMathVector* rhs[2] = {&w0, &d};
    for (int j = 0; j < 2; ++j) {
      const double bu = Su * *rhs[j], bv = Sv * *rhs[j];
      a[2 * k][j] = (g22 * bu - g12 * bv) / det;
      a[2 * k + 1][j] = (g11 * bv - g12 * bu) / det;
    }
  }
  double lo = -KROMathInfinite, hi = KROMathInfinite;
  for (int i = 0; i < 4; ++i) {
    const KROSurLimits& l = _run[i / 2];
    const double mn = i % 2 == 0 ? l.GetUMin() : l.GetVMin(), mx = i % 2 == 0 ? l.GetUMax() : l.GetVMax();
    const double c = a[i][0], s = a[i][1];
    if (std::fabs(s) <= KROEpsg) {
      if (c < mn || c > mx) return;
      continue;
    }
    const double t1 = (mn - c) / s, t2 = (mx - c) / s;
    lo = std::max(lo, std::min(t1, t2));
    hi = std::min(hi, std::max(t1, t2));
  }
  if (!(hi - lo > KROEpsg) || !std::isfinite(lo) || !std::isfinite(hi)) return;
  std::vector<std::vector<double>> points;
  for (double t : {lo, hi}) {
    std::vector<double> x(4);
    for (int i = 0; i < 4; ++i) x[i] = a[i][0] + a[i][1] * t;
    points.push_back(x);
  }
  AddSolution(std::move(points), false);
}

KROConnectPiece* KROConnect::GetPiece(int i) const {
  const std::vector<std::vector<double>>& points = GetSolutionPoints(i);
  std::unique_ptr<KROConnectPiece::Data> data(
      new KROConnectPiece::Data(GetFactory(), _fn, points, _closed[static_cast<size_t>(i)]));
  data->exact = _exact[static_cast<size_t>(i)];
  return new KROConnectPiece(std::move(data));
}

int KROConnect::IsClosed(int i) const {
  GetSolutionPoints(i);
  return _closed[i] ? 1 : 0;
}

int KROConnect::GetNumberOfSolutions() const {
  CheckRun();
  return static_cast<int>(_solutions.size());
}

const std::vector<std::vector<double>>& KROConnect::GetSolutionPoints(int i) const {
  CheckRun();
  if (i < 0 || i >= static_cast<int>(_solutions.size())) KRORaiseGeoOpIn("GeoOpInIndex", "no solution of that index");
  return _solutions[i];
}

KROMathPoint KROConnect::GetCentre(const std::vector<double>& x) const {
  if (x.size() != NbUnknowns()) KRORaiseGeoOpIn("GeoOpInValue", "a solution point has the sections' unknowns");
  double c[3];
  if (!_fn->SectionCentre(x.data(), c)) KRORaiseGeoOpInt("GeoOpIntNormal", "no normal at the contact");
  return KROMathPoint(c[0], c[1], c[2]);
}

namespace {

KROConnect* RunUnlessAsked(KROConnect* c, KROSkillValue skill) {
  std::unique_ptr<KROConnect> owned(c);
  if (skill == 0) owned->Run();
  return owned.release();
}

}  // namespace

KROConnect* CreateConnect(KROGeoFactory* factory, KROSurface* s1, int o1, KROSurface* s2, int o2,
                          const KROConnectTool* tool, KROSkillValue skill) {
  return RunUnlessAsked(new KROConnect(factory, s1, o1, s2, o2, tool), skill);
}

KROConnect* CreateConnect(KROGeoFactory* factory, KROSurface* s1, int o1, KROSurface* s2, int o2, KROSurface* s3,
                          int o3, const KROConnectTool* tool, KROSkillValue skill) {
  return RunUnlessAsked(new KROConnect(factory, s1, o1, s2, o2, s3, o3, tool), skill);
}

KROConnect* CreateConnect(KROGeoFactory* factory, KROCurve* edge, KROPCurve* p1, int o1, int sigma1, KROPCurve* p2,
                          int o2, int sigma2, KROSurface* s, int o, const KROConnectTool* tool, KROSkillValue skill) {
  return RunUnlessAsked(new KROConnect(factory, edge, p1, o1, sigma1, p2, o2, sigma2, s, o, tool), skill);
}

KROConnect* CreateConnect(KROGeoFactory* factory, KROSurface* skin, KROCurve* guide, KROCurve* spine,
                          const KROConnectTool* tool, KROSkillValue skill) {
  return RunUnlessAsked(new KROConnect(factory, skin, guide, spine, tool), skill);
}

KROConnect* CreateConnect(KROGeoFactory* factory, KROPCurve* curve, int og, KROSurface* target, int ot,
                          const KROConnectTool* tool, KROSkillValue skill) {
  return RunUnlessAsked(new KROConnect(factory, curve, og, target, ot, tool), skill);
}

KROConnect* CreateConnect(KROGeoFactory* factory, KROCurve* guide, int og, KROSurface* target, int ot,
                          const KROConnectTool* tool, KROSkillValue skill) {
  if (KROPCurve* pcurve = dynamic_cast<KROPCurve*>(guide))
    return CreateConnect(factory, pcurve, og, target, ot, tool, skill);
  return RunUnlessAsked(new KROConnect(factory, guide, og, target, ot, tool), skill);
}

KROConnect* CreateConnect(KROGeoFactory* factory, const KROMathPoint& point, KROSurface* target, int ot,
                          const KROConnectTool* tool, KROSkillValue skill) {
  return RunUnlessAsked(new KROConnect(factory, point, target, ot, tool), skill);
}

// ------------------------------------------------------------ common curves

namespace {

void CheckFlag(int o) {
  if (o != 1 && o != -1) KRORaiseGeoOpIn("GeoOpInOrientation", "a common curve's flag is neither +1 nor -1");
}

KROCrvLimits CommonRange(KROCurve* curve, const KROCrvLimits* range) {
  KROCrvLimits r;
  if (range) {
    kro_platform::ga::CheckLimitsInput(*range);
    r = *range;
  } else {
    curve->GetLimits(r);
  }
  if (!(std::fabs(r.GetHighValue() - r.GetLowValue()) > 0.0))
    KRORaiseGeoOpIn("GeoOpInEmptyLimits", "a common curve's range is empty");
  return r;
}

}  // namespace

void KROConnect::SetCommonCurve(KROCurve* curve, const KROCrvLimits* range, int o1, int o2) {
  kro_platform::ga::CheckOperatorGeometry(GetFactory(), curve, "the common curve");
  CheckFlag(o1);
  CheckFlag(o2);
  std::vector<Common> one{{curve, CommonRange(curve, range), o1, o2}};
  _common.swap(one);
  SetRun(false);
}

void KROConnect::SetCommonCurves(KROCurve* c1, const KROCrvLimits& r1, KROCurve* c2, const KROCrvLimits& r2,
                                 int flag1, int flag2) {
  kro_platform::ga::CheckOperatorGeometry(GetFactory(), c1, "the first common curve");
  kro_platform::ga::CheckOperatorGeometry(GetFactory(), c2, "the second common curve");
  CheckFlag(flag1);
  CheckFlag(flag2);
  std::vector<Common> both{{c1, CommonRange(c1, &r1), flag1, flag1}, {c2, CommonRange(c2, &r2), flag2, flag2}};
  _common.swap(both);
  SetRun(false);
}

KROCurve* KROConnect::GetCommonCurve(int i, KROCrvLimits& range, int& o1, int& o2) const {
  if (i < 0 || i >= static_cast<int>(_common.size())) KRORaiseGeoOpIn("GeoOpInIndex", "no common curve of that index");
  const Common& c = _common[static_cast<size_t>(i)];
  range = c.range;
  o1 = c.o1;
  o2 = c.o2;
  return c.curve;
}

// The ball between two surfaces sharing a curve: at the middle of the
// curve's range, the point P on both supports with their unit normals n1,
// n2; the centre C = P + r (o1 n1 + o2 n2) / (1 + o1 o2 n1.n2) lies at r
// from both tangent planes, its contacts C - o_i r n_i, read on the
// supports (the solver corrects them onto the sections).
std::vector<std::vector<double>> KROConnect::CommonCurveSeeds() const {
  std::vector<std::vector<double>> seeds;
  if (_common.size() != 1 || !_twoSurfaces || !(_radius > 0.0) || NbUnknowns() != 4) return seeds;
  const Common& c = _common.front();
  const double t = 0.5 * (c.range.GetLowValue() + c.range.GetHighValue());
  const KROMathPoint p = c.curve->EvalPoint(t);
  KROMathVector n[2];
  for (int k = 0; k < 2; ++k) {
    KROSurParam uv;
    KROMathDirection d;
    if (_s[k]->GetParamOfPoint(p, uv) != 1 || !_s[k]->EvaluateNormal(uv.GetU(), uv.GetV(), d)) return seeds;
    n[k] = KROMathVector(d) * _o[k];
  }
  const double cosine = n[0] * n[1];
  if (!(1.0 + cosine > kro_platform::ga::kGuardShare)) return seeds;
  const KROMathPoint centre = p + (n[0] + n[1]) * (_radius / (1.0 + cosine));
  std::vector<double> x(4);
  for (int k = 0; k < 2; ++k) {
    KROSurParam uv;
    if (_s[k]->GetParamOfPoint(centre - n[k] * _radius, uv) != 1) return seeds;
    x[2 * static_cast<size_t>(k)] = uv.GetU();
    x[2 * static_cast<size_t>(k) + 1] = uv.GetV();
  }
  seeds.push_back(x);
  return seeds;
}
