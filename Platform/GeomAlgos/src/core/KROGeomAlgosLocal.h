#ifndef KROGeomAlgosLocal_h
#define KROGeomAlgosLocal_h
// Internal helpers of the geometric operators: local projections seeded
// from a known parameter, parameter adjustment into boxes by whole periods,
// small vector helpers. No OCCT type appears here.
#include <cmath>

#include "KROCrvLimits.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROSurLimits.h"
#include "core/KROTolerances.h"

class KROCurve;
class KROSurface;
class KROGeoFactory;
class KROGeometry;

namespace kro_platform {

// Resolution of the factory of an object (0.001 when it has none).
double ResolutionOf(const KROGeometry* object);

// Local projection of p on the curve, seeded at s; s stays within [lo, hi]
// unless the curve is periodic and wrap is set (then it may leave the
// window by whole periods to stay continuous). Answers the distance, or a
// negative value when the Newton iteration failed.
double LocalProjectOnCurve(const KROCurve* c, const KROMathPoint& p, double& s, double lo, double hi,
                           bool wrap = false);
// Projection of p on the curve within [lo, hi]: seeded first when seeded,
// the global projection when the seeded one is not within tol (or failed).
double ProjectOnCurve(const KROCurve* c, const KROMathPoint& p, double& s, double lo, double hi, bool seeded,
                      double tol, bool wrap = false);

// Local projection on the surface seeded at (u, v), within the box (the
// periodic directions may wrap). Answers the distance, negative on failure.
double LocalProjectOnSurface(const KROSurface* s, const KROMathPoint& p, double& u, double& v,
                             const KROSurLimits& box, bool wrap = true);
// A negative tol accepts any converged seeded projection (a local one).
double ProjectOnSurface(const KROSurface* s, const KROMathPoint& p, double& u, double& v, const KROSurLimits& box,
                        bool seeded, double tol);

// (u, v) lies in the box grown by tol, after moving it by whole periods of
// the surface's periodic directions; the moved values are written back when
// the answer is true.
bool InBoxModPeriod(const KROSurface* s, const KROSurLimits& box, double& u, double& v, double tol);

// Parts of two surfaces that are planes, cylinders, cones, spheres or tori
// (drafts and offsets of them included), compared by their geometry in
// closed form: 0 when they are not one surface within tol, 1 when they
// are, -1 when either is of no such kind or when a sphere meets a torus.
int SameAnalyticGeometry(const KROSurface* a, const KROSurLimits& la, const KROSurface* b, const KROSurLimits& lb,
                         double tol);

// Two NURBS surfaces of one parametrization (degrees, knots, weights) whose
// poles pair up within tol: each lies within tol of the other at every
// parameter, with the same normals.
bool SamePolesWithin(const KROSurface* a, const KROSurface* b, double tol);

// Current limits of a curve or surface when the given ones are empty.
KROCrvLimits LimitsOr(const KROCurve* c, const KROCrvLimits& given);
KROSurLimits LimitsOr(const KROSurface* s, const KROSurLimits& given);

// Least-squares coordinates (a, b) of a 3D vector d in the basis (su, sv);
// zero when the basis is degenerate.
void LiftDirection(const KROMathVector& su, const KROMathVector& sv, const KROMathVector& d, double& a, double& b);

// Golden-section narrowing of [a, b] around a minimum of f: at most
// maxIter steps, stopping early once b - a <= relWidth * (1 + |a|) when
// relWidth is positive.
template <class F>
void GoldenSectionNarrow(const F& f, double& a, double& b, int maxIter, double relWidth) {
  const double gr = 0.5 * (std::sqrt(5.0) - 1.0);
  double x1 = b - gr * (b - a), x2 = a + gr * (b - a), f1 = f(x1), f2 = f(x2);
  for (int it = 0; it < maxIter && (relWidth <= 0.0 || b - a > relWidth * (1.0 + std::fabs(a))); ++it) {
    if (f1 < f2) {
      b = x2;
      x2 = x1;
      f2 = f1;
      x1 = b - gr * (b - a);
      f1 = f(x1);
    } else {
      a = x1;
      x1 = x2;
      f1 = f2;
      x2 = a + gr * (b - a);
      f2 = f(x2);
    }
  }
}

// Bisection between a parameter outside a region and one inside it, towards
// its border: inside(m) tells the side of m. At most maxIter halvings,
// stopping once the interval is within 1e-15 relative; answers the last
// parameter known inside.
template <class P>
double BisectBorder(const P& inside, double out, double in, int maxIter) {
  for (int it = 0; it < maxIter && std::fabs(in - out) > kro_platform::ga::kDoubleRounding * (1.0 + std::fabs(in));
       ++it) {
    double m = 0.5 * (out + in);
    if (inside(m))
      in = m;
    else
      out = m;
  }
  return in;
}

inline double Clamp(double x, double lo, double hi) { return x < lo ? lo : (x > hi ? hi : x); }

}  // namespace kro_platform
#endif
