// The smallest enclosing sphere of a point cloud, by Welzl's incremental
// algorithm: points are taken in turn; a point outside the current sphere
// lies on the boundary of the smallest sphere of the points seen so far, so
// that sphere is rebuilt from the earlier points with this one fixed on its
// boundary, and so on down to four boundary points (a sphere through four
// points, three on a great circle, two on a diameter, or one point alone).
// The points are visited in a fixed pseudo-random order, which keeps the
// expected work linear and the result independent of the caller's order up
// to rounding.
//
// A point counts as inside when it lies within the sphere grown by a
// tolerance relative to the cloud's extent, so points on the sphere (the
// corners of a box, the vertices of a regular solid) are never taken as
// outside by round-off. Degenerate boundary sets (three collinear points,
// four coplanar ones) fall back to the smallest sphere of a subset that
// holds them all.
#include "KROBoundingSphere.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "KROMathConstants.h"
#include "KROSceneErrors.h"

namespace {

typedef std::array<double, 3> P;

// Relative to the extent of the cloud: the margin within which a point on
// the sphere counts as inside, and the size below which a boundary set is
// degenerate (the modeler's numeric zero of relative ratios).
const double kRelativeTolerance = KROEpsg;

P Sub(const P& a, const P& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double Dot(const P& a, const P& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
P Cross(const P& a, const P& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

struct Ball {
  P c{0, 0, 0};
  double r = -1.0;
};

class Builder {
 public:
  explicit Builder(double extent) : _tol(kRelativeTolerance * extent) {}

  bool Holds(const Ball& b, const P& p) const { return b.r >= 0.0 && std::sqrt(Dot(Sub(p, b.c), Sub(p, b.c))) <= b.r + _tol; }

  Ball One(const P& a) const { return {a, 0.0}; }

  Ball Two(const P& a, const P& b) const {
    Ball s;
    for (int i = 0; i < 3; ++i) s.c[i] = 0.5 * (a[i] + b[i]);
    s.r = 0.5 * std::sqrt(Dot(Sub(a, b), Sub(a, b)));
    return s;
  }

  // The sphere on whose great circle the three points lie.
  Ball Three(const P& a, const P& b, const P& c) const {
    const P u = Sub(b, a), v = Sub(c, a), w = Cross(u, v);
    const double ww = Dot(w, w);
    if (std::sqrt(ww) <= _tol * (std::sqrt(Dot(u, u)) + std::sqrt(Dot(v, v)))) return Widest(std::array<P, 3>{a, b, c});
    const P t1 = Cross(v, w), t2 = Cross(w, u);
    const double uu = Dot(u, u), vv = Dot(v, v);
    Ball s;
    for (int i = 0; i < 3; ++i) s.c[i] = a[i] + (uu * t1[i] + vv * t2[i]) / (2.0 * ww);
    s.r = std::sqrt(Dot(Sub(a, s.c), Sub(a, s.c)));
    return s;
  }

  // The sphere through the four points.
  Ball Four(const P& a, const P& b, const P& c, const P& d) const {
    const P u = Sub(b, a), v = Sub(c, a), w = Sub(d, a);
    const double det = Dot(u, Cross(v, w));
    const double scale = std::sqrt(Dot(u, u)) * std::sqrt(Dot(v, v)) * std::sqrt(Dot(w, w));
    if (std::fabs(det) <= kRelativeTolerance * scale) return Widest(std::array<P, 4>{a, b, c, d});
    // Centre x - a solves u.x = |u|^2/2, v.x = |v|^2/2, w.x = |w|^2/2.
    const double hu = 0.5 * Dot(u, u), hv = 0.5 * Dot(v, v), hw = 0.5 * Dot(w, w);
    const P vw = Cross(v, w), wu = Cross(w, u), uv = Cross(u, v);
    Ball s;
    for (int i = 0; i < 3; ++i) s.c[i] = a[i] + (hu * vw[i] + hv * wu[i] + hw * uv[i]) / det;
    s.r = std::sqrt(Dot(Sub(a, s.c), Sub(a, s.c)));
    return s;
  }

 private:
  // Degenerate boundary sets: the smallest sphere of two or three of the
  // points that holds them all.
  template <size_t N>
  Ball Widest(const std::array<P, N>& pts) const {
    Ball best;
    auto consider = [&](const Ball& s) {
      for (const P& p : pts)
        if (!Holds(s, p)) return;
      if (best.r < 0.0 || s.r < best.r) best = s;
    };
    for (size_t i = 0; i < N; ++i)
      for (size_t j = i + 1; j < N; ++j) {
        consider(Two(pts[i], pts[j]));
        if (N == 4)
          for (size_t k = j + 1; k < N; ++k) consider(Three(pts[i], pts[j], pts[k]));
      }
    return best;
  }

  double _tol;
};

}  // namespace

KROBoundingSphere KROSmallestEnclosingSphere(const std::vector<double>& points) {
  if (points.size() % 3 != 0) KRORaiseSceneInput("SceneBadPoints", "the count is not a multiple of 3");
  for (double x : points)
    if (!std::isfinite(x)) KRORaiseSceneInput("SceneBadPoints", "a coordinate is not finite");
  const size_t n = points.size() / 3;
  if (n == 0) return KROBoundingSphere();

  std::vector<P> p(n);
  double lo[3] = {points[0], points[1], points[2]}, hi[3] = {points[0], points[1], points[2]};
  for (size_t i = 0; i < n; ++i)
    for (int k = 0; k < 3; ++k) {
      p[i][k] = points[3 * i + k];
      lo[k] = std::min(lo[k], p[i][k]);
      hi[k] = std::max(hi[k], p[i][k]);
    }
  // A fixed pseudo-random order (64-bit linear congruential shuffle).
  uint64_t state = 0x9E3779B97F4A7C15ull;
  for (size_t i = n; i > 1; --i) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    std::swap(p[i - 1], p[static_cast<size_t>((state >> 33) % i)]);
  }
  const double extent = std::sqrt((hi[0] - lo[0]) * (hi[0] - lo[0]) + (hi[1] - lo[1]) * (hi[1] - lo[1]) +
                                  (hi[2] - lo[2]) * (hi[2] - lo[2]));
  const Builder build(extent);

  Ball b;
  for (size_t i = 0; i < n; ++i) {
    if (build.Holds(b, p[i])) continue;
    b = build.One(p[i]);
    for (size_t j = 0; j < i; ++j) {
      if (build.Holds(b, p[j])) continue;
      b = build.Two(p[i], p[j]);
      for (size_t k = 0; k < j; ++k) {
        if (build.Holds(b, p[k])) continue;
        b = build.Three(p[i], p[j], p[k]);
        for (size_t l = 0; l < k; ++l)
          if (!build.Holds(b, p[l])) b = build.Four(p[i], p[j], p[k], p[l]);
      }
    }
  }
  return KROBoundingSphere(b.c.data(), b.r);
}
