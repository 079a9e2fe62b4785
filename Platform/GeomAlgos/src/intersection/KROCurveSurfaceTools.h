#ifndef KROCurveSurfaceTools_h
#define KROCurveSurfaceTools_h
// Internal: points where a curve meets a surface, and pieces of a curve
// made into edge curves with their pcurve on a surface.
#include <utility>
#include <vector>

#include "KROMathPoint.h"
#include "KROSurLimits.h"

class KROCurve;
class KROEdgeCurve;
class KROGeoFactory;
class KROSurface;

namespace kro_platform {

struct KROCurveSurfacePoint {
  double t, u, v;
  KROMathPoint p;
};

// Newton (least squares, damped) on C(t) = S(u, v), t kept in [t0, t1];
// answers the residual distance.
double SolveCurveSurface(const KROCurve* c, const KROSurface* s, double& t, double& u, double& v, double t0,
                         double t1);
// Points of the curve over [t0, t1] on the surface within the box (by whole
// periods), in increasing t, without duplicates, found by subdivision.
// Stretches of the curve listed in `skip` (ranges of t, lying on the
// surface) are not searched.
std::vector<KROCurveSurfacePoint> CurveSurfacePoints(const KROCurve* c, double t0, double t1, const KROSurface* s,
                                                     const KROSurLimits& box, double res,
                                                     const std::vector<std::pair<double, double>>* skip = nullptr);
// The piece [t0, t1] of the curve (a limited copy) merged with its pcurve on
// the surface, made by projection from (u0, v0) at t0. Nothing is left in
// the factory on failure.
KROEdgeCurve* MakeCurvePieceOnSurface(KROGeoFactory* f, KROCurve* c, double t0, double t1, KROSurface* s,
                                      double u0, double v0, double res);

}  // namespace kro_platform
#endif
