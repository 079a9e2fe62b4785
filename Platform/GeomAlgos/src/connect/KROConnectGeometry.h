#ifndef KROConnectGeometry_h
#define KROConnectGeometry_h
// Internal: small geometric steps the connect tools share.
#include <array>
#include <functional>
#include <utility>
#include <vector>

class KROCurve;
class KROGeoFactory;
class KROSurface;
class KROSurLimits;

namespace kro_platform {

inline void Cross(const double a[3], const double b[3], double c[3]) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}
inline double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The point of c at s and its unit tangent; false where the derivative
// vanishes or s is not finite.
bool CurvePointAndTangent(const KROCurve* c, double s, double p[3], double t[3]);

// The spans of [s0, s1] on c, in increasing order, split until each span's
// chord is no longer than reach(a, b) and its ends' tangents differ by less
// than a quarter turn.
std::vector<std::pair<double, double>> CurveSpans(const KROCurve* c, double s0, double s1,
                                                  const std::function<double(double, double)>& reach);

// The middles of the spans of [s0, s1] on c, split until each span's chord
// is no longer than reach(a, b) and its ends' tangents differ by less than
// a quarter turn.
std::vector<double> CurveSpanMiddles(const KROCurve* c, double s0, double s1,
                                     const std::function<double(double, double)>& reach);

// The parameters of s one linear step from (u, v) along the 3D move d
// (least squares on Su, Sv); false where Su and Sv are dependent.
bool StepOnSurface(const KROSurface* s, double u, double v, const double d[3], double uv[2]);

// The points (u1, v1, u2, v2) defining the curves where s1 and s2 cross
// within the two boxes (curves where they only touch left out).
std::vector<std::array<double, 4>> MeetingPoints(KROGeoFactory* factory, KROSurface* s1, KROSurface* s2,
                                                 const KROSurLimits& box1, const KROSurLimits& box2);

}  // namespace kro_platform
#endif
