#ifndef KROSurSurPair_h
#define KROSurSurPair_h
// Internal: what every way of following the solutions of S1(u1, v1) =
// S2(u2, v2) reads about the two surfaces: the surfaces and their maximal
// limits, the resolution, the closed-form inverses of elementary surfaces,
// and the four-parameter boxes, stops and options of a trace. The analytic
// pairs (analytic/), the marching (marching/) and the tracer that chooses
// between them share one pair; none of them changes it.
#include <cmath>
#include <vector>

#include "KROMathPoint.h"
#include "KROSurLimits.h"
#include "KROSurface.h"
#include "core/elementary/KROElementaryInverse.h"
#include "intersection/KROSurSurIntersector.h"

namespace kro_platform {

struct KROSSBox {
  double low[4], high[4];
};

// The four-parameter box of the two surfaces' boxes (first surface first).
inline KROSSBox BoxOf(const KROSurLimits& b1, const KROSurLimits& b2) {
  KROSSBox box;
  box.low[0] = b1.GetUMin();
  box.high[0] = b1.GetUMax();
  box.low[1] = b1.GetVMin();
  box.high[1] = b1.GetVMax();
  box.low[2] = b2.GetUMin();
  box.high[2] = b2.GetUMax();
  box.low[3] = b2.GetVMin();
  box.high[3] = b2.GetVMax();
  return box;
}

struct KROSSStop {
  KROUV4 x;
  KROMathPoint p;
  int id;
};

struct KROSSTraceOptions {
  bool cutting = true;    // stop at the stop points (else record them)
  bool converge = false;  // capture within the step length
  bool stopAtSingular = true;
};

class SurSurPair {
 public:
  SurSurPair(KROSurface* s1, KROSurface* s2, double res, double sinAngular);

  KROSurface* const s[2];
  const double res;
  // Sine of the factory's angular resolution.
  const double sinAngular;
  KROElementaryInverse inverse[2];  // closed-form parameters on elementary surfaces
  KROSurLimits maxLimits[2];

  // Surface parameters of a point of the solution, continuous with a seed.
  bool Project(const KROMathPoint& p, KROUV4& x, bool seeded) const;

  bool InBox(KROUV4 x, const KROSSBox& box) const;

  // The side of the box a point lies on (2 q low, 2 q + 1 high), -1 for none.
  int BoxSide(const KROUV4& x, const KROSSBox& box) const;

  // A value of unknown q shifted by whole periods next to a reference.
  double Unwrap(int q, double value, double ref) const {
    const KROSurface* sf = s[q / 2];
    bool per = (q % 2 == 0) ? sf->IsUPeriodic() : sf->IsVPeriodic();
    double p = (q % 2 == 0) ? sf->GetUPeriod() : sf->GetVPeriod();
    if (!per || p <= 0.0) return value;
    return value + std::round((ref - value) / p) * p;
  }

  // The parameters of a pole pp reached from x, keeping the free
  // parameter of every surface degenerate there.
  bool PoleEntry(const KROMathPoint& pp, const KROUV4& x, KROUV4& entry) const;

  // x's parameters on each surface brought into the box's windows by whole
  // periods.
  void IntoBoxWindows(KROUV4& x, const KROSSBox& box) const;
};

}  // namespace kro_platform
#endif
