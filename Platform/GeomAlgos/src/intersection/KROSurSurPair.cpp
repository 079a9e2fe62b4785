// The surface pair shared by the ways of tracing: projections of a point of
// the solution onto both surfaces, and the sides of a parameter box.
#include "intersection/KROSurSurPair.h"

#include <algorithm>
#include <cmath>

#include "KROMathConstants.h"
#include "core/KROGeomAlgosLocal.h"
#include "core/KROTolerances.h"

namespace kro_platform {

// Keeps the two surfaces of a pair and moves points of a solution between space and their
// parameters. In a four-parameter point, entries 2k and 2k + 1 are u and v of surface k, and the
// loops here rely on that layout. Limits are read once at construction; the methods are const and
// rewrite only the points handed to them. Window tests work modulo the period, and PoleEntry
// builds on Project.
SurSurPair::SurSurPair(KROSurface* s1, KROSurface* s2, double r, double sinAng)
    : s{s1, s2}, res(r), sinAngular(sinAng), inverse{KROElementaryInverse(s1), KROElementaryInverse(s2)} {
  s1->GetMaxLimits(maxLimits[0]);
  s2->GetMaxLimits(maxLimits[1]);
}

// When surface 1 fails, surface 0's entries are already replaced, so x is usable only after a true
// return.
bool SurSurPair::Project(const KROMathPoint& p, KROUV4& x, bool seeded) const {
  for (int k = 0; k < 2; ++k) {
    const KROSurLimits& ml = maxLimits[k];
    double u = x[2 * k], v = x[2 * k + 1];
    // Elementary surfaces in closed form (the point is on them).
    if (inverse[k].Params(p, u, v, seeded) && (seeded || InBoxModPeriod(s[k], ml, u, v, ga::kAccumulatedRounding))) {
      x[2 * k] = u;
      x[2 * k + 1] = v;
      continue;
    }
    // The closed-form attempt may have changed u and v, so the iterative projection restarts from
    // the caller's values.
    u = x[2 * k];
    v = x[2 * k + 1];
    double d = ProjectOnSurface(s[k], p, u, v, ml, seeded, ga::kNearSolution * res);
    if (d < 0.0) return false;
    x[2 * k] = u;
    x[2 * k + 1] = v;
  }
  return true;
}

bool SurSurPair::InBox(KROUV4 x, const KROSSBox& box) const {
  const double tol = ga::kRelativeRounding;
  for (int k = 0; k < 2; ++k) {
    KROSurLimits b(box.low[2 * k], box.high[2 * k], box.low[2 * k + 1], box.high[2 * k + 1]);
    double u = x[2 * k], v = x[2 * k + 1];
    // The tolerance grows with the parameters: u = 3, v = 4 allow 8 times the relative rounding.
    if (!InBoxModPeriod(s[k], b, u, v, tol * (1.0 + std::fabs(u) + std::fabs(v)))) return false;
  }
  return true;
}

int SurSurPair::BoxSide(const KROUV4& x, const KROSSBox& box) const {
  int best = -1;
  double bestGap = KROMathInfinite;
  for (int q = 0; q < 4; ++q) {
    const KROSurface* sf = s[q / 2];
    const bool per = (q % 2 == 0) ? sf->IsUPeriodic() : sf->IsVPeriodic();
    const double p = (q % 2 == 0) ? sf->GetUPeriod() : sf->GetVPeriod();
    // A window covering a whole period has no real border, so neither end counts as a side.
    if (per && p > 0.0 && box.high[q] - box.low[q] >= p * (1.0 - ga::kAccumulatedRounding)) continue;
    for (int side = 0; side < 2; ++side) {
      const double b = side == 0 ? box.low[q] : box.high[q];
      double g = std::fabs(x[q] - b);
      if (per && p > 0.0) g = std::fabs(std::remainder(x[q] - b, p));
      if (g < bestGap) {
        bestGap = g;
        best = 2 * q + side;
      }
    }
  }
  // If every unknown was skipped, best is -1 but best / 2 is 0, so the read stays in range and the
  // infinite gap answers -1.
  return bestGap <= ga::kParamMatchShare * (1.0 + std::fabs(x[best / 2])) ? best : -1;
}

bool SurSurPair::PoleEntry(const KROMathPoint& pp, const KROUV4& x, KROUV4& entry) const {
  entry = x;
  if (!Project(pp, entry, true)) return false;
  for (int k = 0; k < 2; ++k) {
    KROMathPoint q;
    KROMathVector su, sv;
    s[k]->Evaluate(entry[2 * k], entry[2 * k + 1], &q, &su, &sv);
    // Where a derivative vanishes, that parameter does not move the point, so the projected value
    // is arbitrary and the one from x is kept.
    if (su.Norm() < KROSqrtEpsg) entry[2 * k] = x[2 * k];
    if (sv.Norm() < KROSqrtEpsg) entry[2 * k + 1] = x[2 * k + 1];
  }
  return true;
}

void SurSurPair::IntoBoxWindows(KROUV4& x, const KROSSBox& box) const {
  for (int k = 0; k < 2; ++k) {
    KROSurLimits bk(box.low[2 * k], box.high[2 * k], box.low[2 * k + 1], box.high[2 * k + 1]);
    InBoxModPeriod(s[k], bk, x[2 * k], x[2 * k + 1], ga::kAccumulatedRounding);
  }
}

}  // namespace kro_platform
