#ifndef ConvexPolyhedron_h
#define ConvexPolyhedron_h
// The convex polyhedron a list of half-spaces bounds, measured from its
// vertices alone: a truth independent of the modeler for solids that
// planar cuts (chamfers) leave convex. Shared by the fillet driver's tests
// and the invariant harness.
#include <algorithm>
#include <cmath>
#include <vector>

#include "KROMathVector.h"

namespace fillet_test {

// The half-space n . x <= c.
struct HalfSpace {
  KROMathVector n;
  double c;
};
// The volume of the convex polyhedron the half-spaces n . x <= c bound
// (bounded), from its vertices: the points where three of the planes meet
// and no other is crossed; each face's polygon, ordered round its
// centroid, gives a pyramid from an inner point. With `areas`, the area of
// its face on each plane (0 where it has none). An empty or flat
// intersection measures 0.
inline double ConvexVolume(const std::vector<HalfSpace>& planes, std::vector<double>* areas = nullptr) {
  constexpr double eps = 1e-9;
  std::vector<KROMathVector> points;
  const size_t m = planes.size();
  for (size_t i = 0; i < m; ++i)
    for (size_t j = i + 1; j < m; ++j)
      for (size_t k = j + 1; k < m; ++k) {
        const KROMathVector &a = planes[i].n, &b = planes[j].n, &c = planes[k].n;
        const double det = a * (b ^ c);
        if (std::fabs(det) < eps) continue;
        const KROMathVector x =
            ((b ^ c) * planes[i].c + (c ^ a) * planes[j].c + (a ^ b) * planes[k].c) / det;
        bool inside = true;
        for (const HalfSpace& h : planes) inside = inside && h.n * x <= h.c + 1e-7;
        bool seen = false;
        for (const KROMathVector& y : points) seen = seen || (y - x).Norm() < 1e-7;
        if (inside && !seen) points.push_back(x);
      }
  if (points.size() < 4) {
    if (areas) areas->assign(planes.size(), 0.0);
    return 0;
  }
  KROMathVector inner(0, 0, 0);
  for (const KROMathVector& x : points) inner = inner + x;
  inner = inner / static_cast<double>(points.size());
  double volume = 0;
  for (const HalfSpace& h : planes) {
    const double length = h.n.Norm();
    const KROMathVector unit = h.n / length;
    std::vector<KROMathVector> on;
    KROMathVector mean(0, 0, 0);
    for (const KROMathVector& x : points)
      if (std::fabs(h.n * x - h.c) < 1e-7 * length) {
        on.push_back(x);
        mean = mean + x;
      }
    if (areas) areas->push_back(0);
    if (on.size() < 3) continue;
    mean = mean / static_cast<double>(on.size());
    KROMathVector ax = on[0] - mean;
    ax = ax / ax.Norm();
    const KROMathVector ay = unit ^ ax;
    std::sort(on.begin(), on.end(), [&](const KROMathVector& p, const KROMathVector& q) {
      return std::atan2((p - mean) * ay, (p - mean) * ax) < std::atan2((q - mean) * ay, (q - mean) * ax);
    });
    double area = 0;
    for (size_t i = 0; i < on.size(); ++i) area += ((on[i] - mean) ^ (on[(i + 1) % on.size()] - mean)) * unit / 2;
    volume += area * (h.c / length - unit * inner) / 3;
    if (areas) areas->back() = std::fabs(area);
  }
  return volume;
}

}  // namespace fillet_test

#endif
