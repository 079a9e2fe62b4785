// Gap and normal angle of an edge curve against its curves on two
// surfaces.
#include "KROEdgeCurveQuality.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "KROCoincidence.h"
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROEdgeCurve.h"
#include "KROGeoFactory.h"
#include "KROGeomAlgosErrors.h"
#include "KROMathConstants.h"
#include "KROMathDirection.h"
#include "KROPCurve.h"
#include "KROPointOnEdgeCurve.h"
#include "KROSurface.h"

using kro_platform::KROCoincidenceCrvCrv;
using kro_platform::KROCoincidenceRange;

namespace {

// The gap tolerance given to the coincidence tester, in resolutions: a
// gap beyond it is measured outside the ranges the tester answers.
constexpr double kGapSearch = 1000.0;

// Samples of f over [a, b], bisected until f is within `tol` of linear on
// each span (at least 8 spans, at most 2^12).
void Sample(const std::function<double(double)>& f, double a, double b, double tol,
            std::vector<std::pair<double, double>>& out) {
  // Halves the span and compares f at the middle with the mean of its ends; the first three levels
  // split regardless, so a bump missed by the first midpoint can still be met. Past them, ends of
  // 0 and 2 with a middle of 1.1 differ by 0.1, so a tol of 0.05 splits again. A leaf adds only
  // its middle and right end, its left end being in `out` already.
  std::function<void(double, double, double, double, int)> go = [&](double x, double fx, double y, double fy,
                                                                   int depth) {
    const double m = 0.5 * (x + y), fm = f(m);
    if (depth < 12 && (depth < 3 || std::fabs(fm - 0.5 * (fx + fy)) > tol)) {
      go(x, fx, m, fm, depth + 1);
      go(m, fm, y, fy, depth + 1);
      return;
    }
    out.emplace_back(m, fm);
    out.emplace_back(y, fy);
  };
  const double fa = f(a);
  out.emplace_back(a, fa);
  go(a, fa, b, f(b), 0);
}

// Without a factory both kinds, 0 for the gap and 1 for the angle, fall back to 0.001.
double Resolution(const KROEdgeCurve* c, int kind) {
  KROGeoFactory* f = c->GetFactory();
  return f ? f->GetResolution(kind) : 0.001;
}

}  // namespace

// Either curve may be null or the edge curve itself; another curve must be held by the edge curve.
// An end point replaces the matching limit only when it has a parameter on the edge curve, and the
// range is then put in increasing order, which the sampling and the sweep in GetMaxGap rely on.
KROEdgeCurveQuality::KROEdgeCurveQuality(KROEdgeCurve* edgeCurve, KROCurve* onFirst, KROCurve* onSecond,
                                         KROPointOnEdgeCurve* start, KROPointOnEdgeCurve* end)
    : _curve(edgeCurve), _on{onFirst, onSecond} {
  if (!edgeCurve) KRORaiseGeoOpIn("GeoOpInNullCurve", "the edge curve is needed");
  for (KROCurve* c : _on)
    if (c && c != edgeCurve && edgeCurve->GetOrientation(c) == 0)
      KRORaiseGeoOpIn("GeoOpInNotHeld", "the curve is not one of the edge curve's");
  KROCrvLimits lim;
  edgeCurve->GetLimits(lim);
  _t0 = lim.GetLowValue(), _t1 = lim.GetHighValue();
  KROCrvParam p;
  if (start && start->GetParamOnCurve(edgeCurve, p)) _t0 = p.GetParam();
  if (end && end->GetParamOnCurve(edgeCurve, p)) _t1 = p.GetParam();
  if (_t0 > _t1) std::swap(_t0, _t1);
}

double KROEdgeCurveQuality::GetMaxGap() {
  // A non-negative value is the result of an earlier call; a negative one means not measured yet.
  if (_gap >= 0.0) return _gap;
  const double res = Resolution(_curve, 0);
  double gap = 0.0;
  for (KROCurve* c : _on) {
    if (!c || c == _curve) continue;
    KROCrvParam b0, b1;
    _curve->TransferParam(_curve, KROCrvParam(_t0, _curve), c, b0);
    _curve->TransferParam(_curve, KROCrvParam(_t1, _curve), c, b1);
    double lo = b0.GetParam(), hi = b1.GetParam();
    // A curve running against the edge curve gives its ends in reverse order.
    if (lo > hi) std::swap(lo, hi);
    KROCoincidenceCrvCrv tester(_curve, KROCrvLimits(_t0, _t1), c, KROCrvLimits(lo, hi), kGapSearch * res);
    tester.Run();
    // The ranges within the search tolerance give their largest gap; the
    // stretches between them (beyond it) are measured at corresponding
    // parameters.
    std::vector<std::pair<double, double>> covered;
    for (int i = 0; i < tester.GetNbRanges(); ++i) {
      const KROCoincidenceRange& r = tester.GetRange(i);
      gap = std::max(gap, r.maxGap);
      covered.emplace_back(r.a0, r.a1);
    }
    std::sort(covered.begin(), covered.end());
    auto far = [&](double t) {
      KROMathPoint e, q;
      _curve->Evaluate(t, &e);
      KROCrvParam on;
      _curve->TransferParam(_curve, KROCrvParam(t, _curve), c, on);
      c->Evaluate(on.GetParam(), &q);
      return e.DistanceTo(q);
    };
    double from = _t0;
    // An empty range at the end makes the loop also measure the stretch after the last real one.
    // With ranges [2, 4] and [3, 5] over [0, 10], it samples 0 to 2 and 5 to 10.
    covered.emplace_back(_t1, _t1);
    for (const auto& [a, b] : covered) {
      // Slivers left by rounding between adjoining ranges are skipped.
      if (a - from > KROEpsg * std::max(1.0, _t1 - _t0)) {
        std::vector<std::pair<double, double>> s;
        Sample(far, from, a, res * 0.25, s);
        for (const auto& tv : s) gap = std::max(gap, tv.second);
      }
      // Ranges may overlap or nest, so the covered end never moves back.
      from = std::max(from, b);
    }
  }
  _gap = gap;
  return _gap;
}

// Answers 0 and leaves min and max untouched unless both curves are pcurves and some sample has a
// normal on both surfaces.
int KROEdgeCurveQuality::ComputeMinMaxAngle(double& min, double& max) {
  KROPCurve* pc[2] = {dynamic_cast<KROPCurve*>(_on[0]), dynamic_cast<KROPCurve*>(_on[1])};
  if (!pc[0] || !pc[1]) return 0;
  bool any = false;
  auto angle = [&](double t) {
    KROMathPoint e;
    KROMathVector tangent;
    _curve->Evaluate(t, &e, &tangent);
    KROMathDirection n[2];
    for (int i = 0; i < 2; ++i) {
      KROCrvParam on;
      _curve->TransferParam(_curve, KROCrvParam(t, _curve), pc[i], on);
      const KROSurParam uv = pc[i]->EvalSurParam(on.GetParam());
      // An infinite value marks a parameter without a normal; the loop over the samples drops it.
      if (!pc[i]->GetSurface()->EvaluateNormal(uv.GetU(), uv.GetV(), n[i])) return HUGE_VAL;
    }
    any = true;
    const KROMathVector cross = n[0] ^ n[1];
    // The tangent gives the angle its sign: perpendicular normals yield +pi/2 when their cross
    // product runs along it, -pi/2 when against it. With a null tangent the norm leaves the angle
    // unsigned, from 0 to pi.
    const double s = tangent.IsNull() ? cross.Norm() : cross * tangent.Normalized();
    return std::atan2(s, n[0] * n[1]);
  };
  std::vector<std::pair<double, double>> s;
  Sample(angle, _t0, _t1, Resolution(_curve, 1) * 0.25, s);
  double lo = HUGE_VAL, hi = -HUGE_VAL;
  for (const auto& tv : s)
    if (std::isfinite(tv.second)) lo = std::min(lo, tv.second), hi = std::max(hi, tv.second);
  if (!any || lo > hi) return 0;
  min = lo, max = hi;
  return 1;
}
