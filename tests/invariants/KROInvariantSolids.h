#ifndef KROInvariantSolids_h
#define KROInvariantSolids_h
// Random solids for the harness's rows: a box, a turned box, a cylinder (of
// two halves, or of one face closing on a seam), a cone or a frustum, a
// sphere, a torus and a box with a spline top, each
// about a centre and in a frame drawn at random (spheres and tori turned,
// so that their poles and seams fall anywhere), built with the test
// fixtures the way the primitives build them. Each carries the code that
// builds it, printed in a failure's reproducer.
#include <algorithm>
#include <functional>
#include <string>

#include "KROInvariants.h"
#include "KROSolidFixtures.h"

namespace kro_invariants {

struct RandomSolid {
  std::string kind;
  std::string code;  // builds the body into the factory f
  double size = 0;   // about the solid's diameter
  std::function<KROBody*(KROGeoFactory*)> build;
};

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
      break;
    }
    case SolidKind::Cylinder:
    case SolidKind::SeamedCylinder: {
      const double radius = r.Uniform(1.5, 4), length = r.Uniform(4, 12);
      const KROMathPoint b = centre - w * (length / 2), t = centre + w * (length / 2);
      s.size = std::max(2 * radius, length);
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
      if (r.Coin()) {
        s.kind = "cone";
        s.code = "kro_test::BuildCone(f, " + Code(b) + ", " + Code(t) + ", " + Code(radius) + ").body";
        s.build = [=](KROGeoFactory* f) { return kro_test::BuildCone(f, b, t, radius).body; };
      } else {
        const double top = r.Uniform(0.5, radius - 0.5);
        s.kind = "frustum";
        s.code = "kro_test::BuildCylinder(f, " + Code(b) + ", " + Code(t) + ", " + Code(radius) + ", 1, " + Code(top) +
                 ").body";
        s.build = [=](KROGeoFactory* f) { return kro_test::BuildCylinder(f, b, t, radius, 1, top).body; };
      }
      break;
    }
    case SolidKind::Sphere: {
      const double radius = r.Uniform(2, 5);
      s.kind = "sphere";
      s.size = 2 * radius;
      s.code = "kro_test::BuildSphere(f, " + Code(frame) + ", " + Code(radius) + ").body";
      s.build = [=](KROGeoFactory* f) { return kro_test::BuildSphere(f, frame, radius).body; };
      break;
    }
    case SolidKind::Torus: {
      const double big = r.Uniform(3, 6), small = r.Uniform(0.8, std::min(big - 0.5, 2.5));
      s.kind = "torus";
      s.size = 2 * (big + small);
      s.code = "kro_test::BuildTorus(f, " + Code(frame) + ", " + Code(big) + ", " + Code(small) + ").body";
      s.build = [=](KROGeoFactory* f) { return kro_test::BuildTorus(f, frame, big, small).body; };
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
      break;
    }
  }
  return s;
}

inline RandomSolid DrawSolid(Random& r, const KROMathPoint& centre) {
  return DrawSolid(r, centre, static_cast<SolidKind>(r.Pick(static_cast<int>(SolidKind::Count))));
}

}  // namespace kro_invariants

#endif
