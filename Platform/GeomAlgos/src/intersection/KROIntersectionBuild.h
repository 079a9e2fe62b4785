#ifndef KROIntersectionBuild_h
#define KROIntersectionBuild_h
#include <memory>
// Internal: construction of intersection geometry in a factory. The 3D
// curve is exact when the solution is a line, a circle or an ellipse, else
// a cubic B-spline through the solution points refined until it lies on the
// surfaces within the fitting tolerance; pcurves are exact (PLine, PCircle)
// when the solution's parameters run along a straight line (or a circle on
// a plane), else cubic B-splines over the 3D curve's parameter. The callers
// hold a KROFactoryTransaction: a failure removes every object made.
#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include "KROFactoryTransaction.h"
#include "KROMergedCurveMaps.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"

class KROCurve;
class KROEdgeCurve;
class KROGeoFactory;
class KROGeometry;
class KROPCurve;
class KROSurface;

namespace kro_platform {

// Exact description of a conic solution.
// The angle d moved by whole turns into [-pi, pi] (std::remainder(d, 2 pi)
// to rounding, at a fraction of its cost).
inline double TurnRemainder(double d) { return d - KRO2PI * std::nearbyint(d / KRO2PI); }

// The kinds of conic solutions, in this order (the closed conics are the
// circle and the ellipse; the open ones after them).
enum class KROConicKind : int { None, Line, Circle, Ellipse, Parabola, Hyperbola };

struct KROConicData {
  KROConicKind kind = KROConicKind::None;  // none, line, circle or ellipse
  KROMathPoint origin;  // line origin, conic centre
  KROMathVector dir;    // line direction
  KROMathAxis axis;     // conic frame: first direction along the major axis, third the normal
  double r1 = 0.0, r2 = 0.0;
};

// The cubic B-spline of a marched curve (made by MakeMarchedCurve),
// evaluated before anything is made in a factory.
class KROSplineFit3D {
 public:
  KROSplineFit3D();
  ~KROSplineFit3D();
  KROMathPoint Eval(double t) const;
  KROCurve* Create(KROGeoFactory* f) const;

 private:
  friend KROCurve* MakeMarchedCurve(KROGeoFactory*, const std::vector<double>&, const std::vector<KROMathPoint>&,
                                    const std::function<double(size_t, const KROMathPoint&)>&, double,
                                    const KROMathVector*, bool, std::vector<size_t>&, std::vector<size_t>&,
                                    KROSplineFit3D&);
  struct Impl;
  std::unique_ptr<Impl> _impl;
};

class KROSplineFit2D {
 public:
  KROSplineFit2D();
  ~KROSplineFit2D();
  void Fit(const std::vector<double>& params, const std::vector<std::array<double, 2>>& uv);
  void Eval(double t, double& u, double& v) const;
  KROPCurve* Create(KROGeoFactory* f, KROSurface* s) const;
  // The pcurve of a solution crossing poles of s (see the .cpp).
  static KROPCurve* JoinAtPoles(KROGeoFactory* f, KROSurface* s, const std::vector<double>& params,
                                const std::vector<std::array<double, 2>>& uv, const std::vector<size_t>& jumps,
                                const std::function<bool(double, double&, double&)>& exact, double tol);

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
};

// A point uv[i] of a solution on a pole of s, where one parameter is free
// (any value gives the pole): the value it was given says nothing of the way
// the curve comes in or goes out. It is taken from the two points next to it
// on its side (uv[a], then uv[b]), extended to its parameter params[i], so
// the pcurve meets the pole along the curve's own direction; only a value
// that leaves the point within tol of where it was is taken. Answers whether
// the point moved.
bool SettleAtPole(KROSurface* s, const std::vector<double>& params, std::vector<std::array<double, 2>>& uv,
                  size_t i, size_t a, size_t b, double tol);

// The pcurve of a solution on a surface, parameterised like the 3D curve:
// params[i] -> uv[i]. Exact PLine when uv runs linearly in the parameter
// (the PLine's own parameter then maps affinely), PCircle on a plane for a
// circle; otherwise a B-spline checked against exact(t) (the surface
// parameters of the solution at t) at the middles and refined until within
// tol in 3D. Answers the pcurve and its orientation relative to the curve,
// and in map (when given) the pcurve's parameter along the curve's when it
// is known exactly (pline and pcircle).
KROPCurve* MakeSolutionPCurve(KROGeoFactory* f, KROSurface* s, std::vector<double> params,
                              std::vector<std::array<double, 2>> uv, const KROConicData* conic,
                              const std::function<bool(double, double&, double&)>& exact, double tol,
                              int& orientation, KROKnownParamMap* map = nullptr);

// The pcurve on s of a line or a circle whose pcurve is known to be a line
// run at a constant speed or, on a plane of equal parameter speeds, a
// circle: made from the ends of the solution (params strictly increasing,
// params[i] -> uv[i], the circle's parameter its radius times its angle)
// and the conic itself (centre: the plane's parameters of a circle's
// centre when known, else null), with its orientation and its exact map.
// Null when the points do not run so (the caller then uses
// MakeSolutionPCurve).
KROPCurve* MakeExactConicPCurve(KROGeoFactory* f, KROSurface* s, const std::vector<double>& params,
                                const std::vector<std::array<double, 2>>& uv, const KROConicData& conic,
                                const std::array<double, 2>* centre, int& orientation,
                                KROKnownParamMap& map);

// Curves through marched points, whose every point is exact (on both
// surfaces, with its parameters on each): interpolating cubic B-splines
// through as few of the points as the tolerance allows. The points kept
// start as a sparse subset and the stretches between two kept points where
// the fit strays from a dropped point by more than tol are halved, until
// the fit lies within tol of every point. params are strictly increasing
// except where a pcurve crosses a pole (equal parameters, see
// MakeSolutionPCurve).
//
// The 3D curve, checked at the points and, between them, by
// offSurfaces(i, q): the distance to the surfaces of the fit's point q at
// the middle parameter between points i and i + 1; tangents (or null) the
// curve's derivatives at its two ends along its parameter. kept (empty to begin
// with) receives the indices of the points it runs through, spline the
// curve's B-spline (evaluated there faster than through the curve made from
// it). unresolved
// receives the first of each pair of neighbours too far apart for any fit
// through them to lie within tol between them, once per point wanted
// between them (in order, repeated); unless accept is set, the
// answer is then null (exact points go in between, and the call is made
// again with kept as it is, its indices moved past the points added).
KROCurve* MakeMarchedCurve(KROGeoFactory* f, const std::vector<double>& params, const std::vector<KROMathPoint>& pts,
                           const std::function<double(size_t, const KROMathPoint&)>& offSurfaces, double tol,
                           const KROMathVector* tangents, bool accept, std::vector<size_t>& kept,
                           std::vector<size_t>& unresolved, KROSplineFit3D& spline);

// The pcurve on s through uv[i] at params[i], within tol in 3D of pts[i]
// (the points of the solution) and, between them, of the 3D curve, starting
// from the points kept for it; tangents (or null) the derivatives of (u, v)
// at its two ends. A PLine when uv runs linearly; across poles
// as MakeSolutionPCurve (exact then gives the solution's parameters at t).
// map receives the pcurve's parameter along the 3D curve's, known exactly.
KROPCurve* MakeMarchedPCurve(KROGeoFactory* f, KROSurface* s, const KROSplineFit3D& curve,
                             const std::vector<double>& params,
                             const std::vector<std::array<double, 2>>& uv, const std::vector<KROMathPoint>& pts,
                             const std::vector<size_t>& kept, const std::array<double, 2>* tangents,
                             const std::function<bool(double, double&, double&)>& exact, double tol,
                             int& orientation, KROKnownParamMap& map);

// The 3D conic curve from start to end point along the solution's sense
// (tangent at start); answers its parameter at every given point (points
// on the conic, in order).
KROCurve* MakeConicCurve(KROGeoFactory* f, const KROConicData& conic, const std::vector<KROMathPoint>& points,
                         const KROMathVector& startTangent, std::vector<double>& params);

}  // namespace kro_platform
#endif
