#ifndef KROInvariantSolids_h
#define KROInvariantSolids_h
// Random solids for the harness's rows: a box, a turned box, a cylinder (of
// two halves, or of one face closing on a seam), a cone or a frustum, a
// sphere, a torus and a box with a spline top, each
// about a centre and in a frame drawn at random (spheres and tori turned,
// so that their poles and seams fall anywhere), built with the test
// fixtures the way the primitives build them. Each carries the code that
// builds it, printed in a failure's reproducer, and its closed form as a
// bound on the distance to its boundary, from which the volume a boolean
// of two of them must have is certified between two bounds.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "KROInvariants.h"
#include "KROSolidFixtures.h"

namespace kro_invariants {

struct RandomSolid {
  std::string kind;
  std::string code;  // builds the body into the factory f
  double size = 0;   // about the solid's diameter
  std::function<KROBody*(KROGeoFactory*)> build;
  // The signed distance from a point to the solid's boundary (negative
  // inside), or a bound of it: the sign is right and the size never larger
  // than the true distance. Each is a maximum of 1-Lipschitz functions, one
  // per closed-form constraint the solid's points meet.
  std::function<double(const KROMathPoint&)> distance;
  // A ball holding the solid.
  KROMathPoint centre;
  double reach = 0;
};

// The distance bound of the solid of revolution about the axis from b (z = 0)
// along the unit w, of length h, radius r0 at b and r1 at the other end (a
// cylinder, a frustum or a cone): the slab and the lateral side, each
// divided by its gradient's norm.
inline double DistanceOfRevolution(const KROMathPoint& p, const KROMathPoint& b, const KROMathVector& w, double h,
                                   double r0, double r1) {
  const KROMathVector d = p - b;
  const double z = d * w, rho = (d - w * z).Norm(), slope = (r1 - r0) / h;
  return std::max({-z, z - h, (rho - r0 - slope * z) / std::sqrt(1 + slope * slope)});
}

// The distance bound of the box of corner o along the orthonormal x, y, z,
// of sides a, b, c, whose top is raised by bulge 9 s (1 - s) t (1 - t) at
// (s, t) = (x / a, y / b) (the spline top; 0 for a box). The top's height,
// read with s and t clamped to [0, 1], has a gradient no longer than 9 |bulge|
// / 4 (1 / a, 1 / b), so z - height divided by the norm of (1, that bound)
// is 1-Lipschitz everywhere.
inline double DistanceOfBox(const KROMathPoint& p, const KROMathPoint& o, const KROMathVector& x,
                            const KROMathVector& y, const KROMathVector& z, double a, double b, double c,
                            double bulge) {
  const KROMathVector d = p - o;
  const double lx = d * x, ly = d * y, lz = d * z;
  const double s = std::clamp(lx / a, 0.0, 1.0), t = std::clamp(ly / b, 0.0, 1.0);
  const double top = c + 9 * bulge * s * (1 - s) * t * (1 - t);
  const double g = 9 * std::fabs(bulge) / 4, lipschitz = std::sqrt(1 + g * g * (1 / (a * a) + 1 / (b * b)));
  return std::max({-lx, lx - a, -ly, ly - b, -lz, (lz - top) / lipschitz});
}

// Bounds of the volume common to two solids, certified by their distance
// bounds: a cube of the subdivision of the first solid's ball whose centre
// lies deeper than its half-diagonal inside both solids is wholly inside
// both; one whose centre lies farther than that outside either is wholly
// outside; the others are cut in eight, a level at a time, until what they
// hold is at most `gap` of the volume known inside (or the level `depth` is
// reached), and count in the upper bound alone.
struct VolumeBounds {
  double lower = 0, upper = 0;
};

inline VolumeBounds CommonVolumeBounds(const RandomSolid& first, const RandomSolid& second, double gap = 0.05,
                                       int depth = 8) {
  VolumeBounds bounds;
  std::vector<KROMathPoint> cubes = {first.centre}, next;
  double half = first.reach;
  for (int level = 0;; ++level) {
    const double volume = 8 * half * half * half;
    // The half-diagonal, a little widened for the rounding of the bounds.
    const double reach = half * std::sqrt(3.0) * (1 + 1e-9) + 1e-12;
    double unsure = 0;
    next.clear();
    for (const KROMathPoint& q : cubes) {
      const double d1 = first.distance(q), d2 = second.distance(q);
      if (d1 > reach || d2 > reach) continue;
      if (d1 < -reach && d2 < -reach) {
        bounds.lower += volume;
        continue;
      }
      unsure += volume;
      next.push_back(q);
    }
    if (level == depth || unsure <= gap * bounds.lower) {
      bounds.upper = bounds.lower + unsure;
      return bounds;
    }
    half /= 2;
    cubes.clear();
    for (const KROMathPoint& q : next)
      for (int i = 0; i < 8; ++i)
        cubes.push_back(q + KROMathVector(i & 1 ? half : -half, i & 2 ? half : -half, i & 4 ? half : -half));
  }
}

enum class SolidKind { Box, TurnedBox, Cylinder, Cone, Sphere, Torus, Spline, SeamedCylinder, Count };

inline RandomSolid DrawSolid(Random& r, const KROMathPoint& centre, SolidKind kind) {
  RandomSolid s;
  const KROMathAxis frame = r.Frame(centre);
  const KROMathVector u = frame.GetFirstDirection(), v = frame.GetSecondDirection(), w = frame.GetThirdDirection();
  switch (kind) {
    case SolidKind::Box:
    case SolidKind::TurnedBox: {
      const bool turned = kind == SolidKind::TurnedBox;
      const KROMathVector x = turned ? u : KROMathVector(1, 0, 0), y = turned ? v : KROMathVector(0, 1, 0),
                          z = turned ? w : KROMathVector(0, 0, 1);
      const double a = r.Uniform(3, 10), b = r.Uniform(3, 10), c = r.Uniform(3, 10);
      const KROMathPoint o = centre - x * (a / 2) - y * (b / 2) - z * (c / 2);
      const KROMathPoint p1 = o + x * a, p2 = o + y * b, p3 = o + z * c;
      s.kind = turned ? "turned box" : "box";
      s.size = std::max({a, b, c});
      s.code = "kro_test::BuildCuboid(f, " + Code(o) + ", " + Code(p1) + ", " + Code(p2) + ", " + Code(p3) + ").body";
      s.build = [=](KROGeoFactory* f) { return kro_test::BuildCuboid(f, o, p1, p2, p3).body; };
      s.distance = [=](const KROMathPoint& p) { return DistanceOfBox(p, o, x, y, z, a, b, c, 0); };
      s.reach = std::sqrt(a * a + b * b + c * c) / 2;
      break;
    }
    case SolidKind::Cylinder:
    case SolidKind::SeamedCylinder: {
      const double radius = r.Uniform(1.5, 4), length = r.Uniform(4, 12);
      const KROMathPoint b = centre - w * (length / 2), t = centre + w * (length / 2);
      s.size = std::max(2 * radius, length);
      s.distance = [=](const KROMathPoint& p) { return DistanceOfRevolution(p, b, w, length, radius, radius); };
      s.reach = std::sqrt(radius * radius + length * length / 4);
      if (kind == SolidKind::Cylinder) {
        s.kind = "cylinder";
        s.code = "kro_test::BuildCylinder(f, " + Code(b) + ", " + Code(t) + ", " + Code(radius) + ").body";
        s.build = [=](KROGeoFactory* f) { return kro_test::BuildCylinder(f, b, t, radius).body; };
      } else {
        s.kind = "seamed cylinder";
        s.code = "kro_test::BuildSeamedCylinder(f, " + Code(b) + ", " + Code(t) + ", " + Code(radius) + ").body";
        s.build = [=](KROGeoFactory* f) { return kro_test::BuildSeamedCylinder(f, b, t, radius).body; };
      }
      break;
    }
    case SolidKind::Cone: {
      const double radius = r.Uniform(2, 4), height = r.Uniform(4, 10);
      const KROMathPoint b = centre - w * (height / 2), t = centre + w * (height / 2);
      s.size = std::max(2 * radius, height);
      s.reach = std::sqrt(radius * radius + height * height / 4);
      if (r.Coin()) {
        s.kind = "cone";
        s.code = "kro_test::BuildCone(f, " + Code(b) + ", " + Code(t) + ", " + Code(radius) + ").body";
        s.build = [=](KROGeoFactory* f) { return kro_test::BuildCone(f, b, t, radius).body; };
        s.distance = [=](const KROMathPoint& p) { return DistanceOfRevolution(p, b, w, height, radius, 0); };
      } else {
        const double top = r.Uniform(0.5, radius - 0.5);
        s.kind = "frustum";
        s.code = "kro_test::BuildCylinder(f, " + Code(b) + ", " + Code(t) + ", " + Code(radius) + ", 1, " + Code(top) +
                 ").body";
        s.build = [=](KROGeoFactory* f) { return kro_test::BuildCylinder(f, b, t, radius, 1, top).body; };
        s.distance = [=](const KROMathPoint& p) { return DistanceOfRevolution(p, b, w, height, radius, top); };
      }
      break;
    }
    case SolidKind::Sphere: {
      const double radius = r.Uniform(2, 5);
      s.kind = "sphere";
      s.size = 2 * radius;
      s.code = "kro_test::BuildSphere(f, " + Code(frame) + ", " + Code(radius) + ").body";
      s.build = [=](KROGeoFactory* f) { return kro_test::BuildSphere(f, frame, radius).body; };
      s.distance = [=](const KROMathPoint& p) { return (p - centre).Norm() - radius; };
      s.reach = radius;
      break;
    }
    case SolidKind::Torus: {
      const double big = r.Uniform(3, 6), small = r.Uniform(0.8, std::min(big - 0.5, 2.5));
      s.kind = "torus";
      s.size = 2 * (big + small);
      s.code = "kro_test::BuildTorus(f, " + Code(frame) + ", " + Code(big) + ", " + Code(small) + ").body";
      s.build = [=](KROGeoFactory* f) { return kro_test::BuildTorus(f, frame, big, small).body; };
      s.distance = [=](const KROMathPoint& p) {
        const KROMathVector d = p - centre;
        const double z = d * w, rho = (d - w * z).Norm();
        return std::hypot(rho - big, z) - small;
      };
      s.reach = big + small;
      break;
    }
    case SolidKind::Spline:
    default: {
      const double a = r.Uniform(4, 10), b = r.Uniform(4, 10), c = r.Uniform(3, 10);
      const double bulge = r.Uniform(-0.6 * c, 3);
      const KROMathVector x = u * a, y = v * b, z = w * c;
      const KROMathPoint o = centre - x * 0.5 - y * 0.5 - z * 0.5;
      s.kind = "spline solid";
      s.size = std::max({a, b, c});
      s.code = "kro_test::BuildSplineTopBox(f, " + Code(o) + ", " + Code(x) + ", " + Code(y) + ", " + Code(z) + ", " +
               Code(bulge) + ").body";
      s.build = [=](KROGeoFactory* f) { return kro_test::BuildSplineTopBox(f, o, x, y, z, bulge).body; };
      s.distance = [=](const KROMathPoint& p) { return DistanceOfBox(p, o, u, v, w, a, b, c, bulge); };
      s.reach = std::sqrt(a * a + b * b + c * c) / 2 + std::fabs(bulge);
      break;
    }
  }
  s.centre = centre;
  return s;
}

inline RandomSolid DrawSolid(Random& r, const KROMathPoint& centre) {
  return DrawSolid(r, centre, static_cast<SolidKind>(r.Pick(static_cast<int>(SolidKind::Count))));
}

}  // namespace kro_invariants

#endif
