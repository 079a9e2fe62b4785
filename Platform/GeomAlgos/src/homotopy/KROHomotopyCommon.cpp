/*
 * Shared steps for following a solution branch from lambda = 0 to lambda = 1 with a continuation
 * engine. A caller sets the tolerances through ConfigureHomotopy and fills its bounds through
 * SurfaceBox before TraceHomotopy tests the start and follows the branch. HomotopyEnd then turns
 * the way the branch ended into diagnostic bits, and the border functions tell which limit of a
 * surface was met. Nothing is kept between calls.
 */
#include "homotopy/KROHomotopyCommon.h"

#include <algorithm>
#include <cmath>

#include "KROHomotopy.h"
#include "KROMathDirection.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROSurface.h"
#include "core/KROTolerances.h"

namespace kro_platform {
namespace ga {

// The offset is signed, so a negative one goes against the normal. On false, q keeps its old
// value.
bool HomotopyOffsetPoint(const KROSurface* s, double u, double v, double offset, KROMathPoint& q) {
  KROMathDirection n;
  if (!s->EvaluateNormal(u, v, n)) return false;
  q = s->EvalPoint(u, v) + KROMathVector(n) * offset;
  return true;
}

bool HomotopyAtPole(const KROSurface* s, double u, double v, double resolution) {
  KROMathDirection n;
  if (!s->EvaluateNormal(u, v, n)) return true;
  KROMathPoint p;
  KROMathVector su, sv;
  s->Evaluate(u, v, &p, &su, &sv);
  return su.Norm() <= resolution || sv.Norm() <= resolution;
}

void ConfigureHomotopy(KROContinuationEngine& engine, double resolution, int lambda) {
  KROContinuationSettings& st = engine.Settings();
  st.chordTolerance = kApproximationShare * resolution;
  st.closeTolerance = resolution;
  st.singularTolerance = kFineShare * resolution;
  st.monitoredUnknown = lambda;
}

void SurfaceBox(const KROSurLimits& limits, double* low, double* high) {
  low[0] = limits.GetUMin();
  high[0] = limits.GetUMax();
  low[1] = limits.GetVMin();
  high[1] = limits.GetVMax();
}

int TraceHomotopy(const KROContinuationEngine& engine, const KROContinuationFunction& fn,
                  const std::vector<double>& x, int lambda, double resolution, KROContinuationBranch& branch) {
  std::vector<double> f(fn.GetNbEquations(), 0.0);
  const bool defined = fn.Value(x.data(), f.data());
  double gap = 0.0;
  for (double v : f) gap = std::max(gap, std::fabs(v));
  // The correction works on a copy and serves only as a test: it must converge and stay within
  // kFineShare of lambda = 0. The trace below still starts from x itself.
  std::vector<double> y = x;
  if (!defined || gap > resolution || !engine.Correct(y) || std::fabs(y[lambda]) > kFineShare)
    return KROHomStop | KROHomNoIntersection;
  std::vector<double> up(x.size(), 0.0);
  up[lambda] = 1.0;
  branch = engine.Trace(x, +1, &up);
  return branch.points.empty() ? KROHomStop | KROHomNoIntersection : 0;
}

int HomotopyEnd(const KROContinuationBranch& branch, int lambda, int& unknown, int& high) {
  unknown = -1;
  high = 0;
  if (branch.end == KROContinuationPole) return KROHomStop | KROHomGoToPole;
  if (branch.end != KROContinuationBoxExit) return KROHomStop;
  // endId packs the unknown and its side as 2 * unknown + side. With lambda = 3, endId 7 gives
  // which = 3 at the high bound, the target; endId 2 gives unknown 1 at its low bound.
  const int which = branch.endId / 2, atHigh = branch.endId % 2;
  if (which == lambda) return atHigh ? 0 : KROHomStop;
  unknown = which;
  high = atHigh;
  return KROHomStop;
}

int HomotopyBorderBits(const KROSurface* s, const KROSurLimits& limits, const KROSurParam& uv, double resolution) {
  const KROMathPoint p = s->EvalPoint(uv);
  const double u = uv.GetU(), v = uv.GetV();
  int bits = 0;
  if (p.DistanceTo(s->EvalPoint(limits.GetUMin(), v)) <= resolution) bits |= KROHomUMin;
  if (p.DistanceTo(s->EvalPoint(limits.GetUMax(), v)) <= resolution) bits |= KROHomUMax;
  if (p.DistanceTo(s->EvalPoint(u, limits.GetVMin())) <= resolution) bits |= KROHomVMin;
  if (p.DistanceTo(s->EvalPoint(u, limits.GetVMax())) <= resolution) bits |= KROHomVMax;
  return bits;
}

int HomotopyBorderStop(const KROSurface* s, bool isU, int high, double at, double resolution, int& diagnostic) {
  KROSurLimits m;
  s->GetMaxLimits(m);
  const bool closed = isU ? s->IsUClosed() : s->IsVClosed();
  const double border = isU ? (high ? m.GetUMax() : m.GetUMin()) : (high ? m.GetVMax() : m.GetVMin());
  // The stop is compared with the maximal limits, not those of the run. On a closed direction with
  // maximal limits 0 to 10, a stop at 10 is the seam, but one at 7 comes from narrower limits.
  diagnostic |= closed && std::fabs(at - border) <= resolution ? KROHomSeamLimits : KROHomSpecifiedLimits;
  return isU ? (high ? KROHomUMax : KROHomUMin) : (high ? KROHomVMax : KROHomVMin);
}

}  // namespace ga
}  // namespace kro_platform
