#include "homotopy/KROHomotopyCommon.h"

#include <cmath>

#include "KROHomotopy.h"
#include "KROMathDirection.h"
#include "KROSurLimits.h"
#include "KROSurface.h"
#include "core/KROTolerances.h"

namespace kro_platform {
namespace ga {

bool HomotopyOffsetPoint(const KROSurface* s, double u, double v, double offset, KROMathPoint& q) {
  KROMathDirection n;
  if (!s->EvaluateNormal(u, v, n)) return false;
  q = s->EvalPoint(u, v) + KROMathVector(n) * offset;
  return true;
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

int HomotopyBorderStop(const KROSurface* s, bool isU, int high, double at, double resolution, int& diagnostic) {
  KROSurLimits m;
  s->GetMaxLimits(m);
  const bool closed = isU ? s->IsUClosed() : s->IsVClosed();
  const double border = isU ? (high ? m.GetUMax() : m.GetUMin()) : (high ? m.GetVMax() : m.GetVMin());
  diagnostic |= closed && std::fabs(at - border) <= resolution ? KROHomSeamLimits : KROHomSpecifiedLimits;
  return isU ? (high ? KROHomUMax : KROHomUMin) : (high ? KROHomVMax : KROHomVMin);
}

}  // namespace ga
}  // namespace kro_platform
