// Where two conics of an analytic intersection cross: every crossing found,
// however close to another or however large the conics, and the parameters
// agree with the ones the conics were built to cross at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "KROConicCrossings.h"
#include "KROMathConstants.h"

namespace {

using kro_platform::KROConicCrossings;
using kro_platform::KROConicDistance;
using kro_platform::KROConicPoints;

constexpr double kTol = 0.001;

gp_XYZ Unit(double x, double y, double z) { return gp_XYZ(x, y, z).Normalized(); }

// An ellipse with semi-axes a, b along the orthonormal u, v, placed so
// that its point at parameter s is q.
KROConicPoints EllipseThrough(const gp_XYZ& q, double s, const gp_XYZ& u, const gp_XYZ& v, double a, double b) {
  KROConicPoints e{KROConicPoints::Ellipse, gp_XYZ(), u * a, v * b};
  e.p = q - e.x * std::cos(s) - e.y * std::sin(s);
  return e;
}

struct Case {
  std::string name;
  KROConicPoints c, o;
  double lo, hi;
  std::vector<double> expected;  // parameters of c, ascending
};

std::vector<Case> Cases() {
  std::vector<Case> out;
  const gp_XYZ ex(1, 0, 0), ey(0, 1, 0), ez(0, 0, 1);
  {
    // Large ellipses in two planes crossing once between samples of a
    // turn in 720 steps (no sample comes within 4 units of the crossing).
    const KROConicPoints c{KROConicPoints::Ellipse, gp_XYZ(10, 20, 30), ex * 2000.0, ey * 1200.0};
    const double t = 0.0043633;  // half a 720th of a turn
    const KROConicPoints o = EllipseThrough(c.Value(t), 1.0, Unit(1, 1, 1), Unit(1, -1, 0), 900.0, 700.0);
    out.push_back({"LargeEllipsesBetweenSamples", c, o, 0.0, KRO2PI, {t}});
  }
  {
    // A line of the ellipse's plane cutting a chord shorter than a 720th
    // of a turn (its middle a few tolerances off the arc): two crossings.
    const KROConicPoints c{KROConicPoints::Ellipse, gp_XYZ(0, 0, 0), ex * 1000.0, ey * 500.0};
    const double t0 = 0.3, t1 = 0.305;
    const gp_XYZ a = c.Value(t0), b = c.Value(t1);
    const KROConicPoints o{KROConicPoints::Line, a, (b - a).Normalized(), gp_XYZ()};
    out.push_back({"ShortChordInThePlane", c, o, 0.0, KRO2PI, {t0, t1}});
  }
  {
    // A line tangent to an ellipse in its plane: one crossing (a double
    // root), past the ellipse's half turn.
    const KROConicPoints c{KROConicPoints::Ellipse, gp_XYZ(5, 5, 5), Unit(1, 1, 0) * 300.0, Unit(-1, 1, 0) * 120.0};
    const double t = 3.9;
    const KROConicPoints o{KROConicPoints::Line, c.Value(t), c.D1(t).Normalized(), gp_XYZ()};
    out.push_back({"TangentLine", c, o, 0.0, KRO2PI, {t}});
  }
  {
    // A parabola crossing an ellipse of another plane twice.
    const KROConicPoints c{KROConicPoints::Parabola, gp_XYZ(0, 0, 0), ex * 0.25, ey};
    const double t0 = -1.5, t1 = 2.0;
    const gp_XYZ a = c.Value(t0), b = c.Value(t1);
    // An ellipse through a and b, in the plane through them and along z.
    const gp_XYZ m = (a + b) * 0.5, u = (b - a).Normalized();
    const KROConicPoints o{KROConicPoints::Ellipse, m, u * (0.5 * (b - a).Modulus()), ez * 3.0};
    out.push_back({"ParabolaThroughAnEllipse", c, o, -10.0, 10.0, {t0, t1}});
  }
  {
    // A hyperbola crossing a parabola of another plane at its vertex only
    // within the range asked.
    const KROConicPoints c{KROConicPoints::Hyperbola, gp_XYZ(1, 2, 3), ex * 4.0, ey * 2.0};
    const double t = 0.7;
    const gp_XYZ q = c.Value(t);
    const KROConicPoints o{KROConicPoints::Parabola, q, ez * 0.5, ex};
    out.push_back({"HyperbolaAndParabola", c, o, -3.0, 3.0, {t}});
    out.push_back({"HyperbolaOutsideTheRange", c, o, 1.0, 3.0, {}});
  }
  {
    // Ellipses in parallel planes two tolerances apart: no crossing,
    // though their projections cross.
    const KROConicPoints c{KROConicPoints::Ellipse, gp_XYZ(0, 0, 0), ex * 50.0, ey * 20.0};
    KROConicPoints o = EllipseThrough(c.Value(1.0), 0.5, Unit(1, 2, 0), Unit(-2, 1, 0), 40.0, 30.0);
    o.p = o.p + ez * (2.0 * kTol);
    out.push_back({"ParallelPlanesApart", c, o, 0.0, KRO2PI, {}});
  }
  {
    // Two lines, skew within the tolerance, and parallel.
    const KROConicPoints c{KROConicPoints::Line, gp_XYZ(0, 0, 0), ex, gp_XYZ()};
    const KROConicPoints o{KROConicPoints::Line, gp_XYZ(7, 0, 0.5 * kTol), Unit(0, 1, 1), gp_XYZ()};
    out.push_back({"SkewLinesWithinTolerance", c, o, -100.0, 100.0, {7.0}});
    const KROConicPoints p{KROConicPoints::Line, gp_XYZ(0, 0, 0.5 * kTol), ex, gp_XYZ()};
    out.push_back({"ParallelLines", c, p, -100.0, 100.0, {}});
  }
  return out;
}

TEST(ConicCrossings, EveryCrossingOnceAtItsParameter) {
  for (const Case& k : Cases()) {
    SCOPED_TRACE(k.name);
    std::vector<double> got = KROConicCrossings(k.c, k.o, k.lo, k.hi, kTol);
    std::sort(got.begin(), got.end());
    ASSERT_EQ(got.size(), k.expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      // The point found lies on both within the tolerance, near the one
      // the conics were built to cross at.
      EXPECT_LE(KROConicDistance(k.o, k.c.Value(got[i])), kTol);
      EXPECT_LE((k.c.Value(got[i]) - k.c.Value(k.expected[i])).Modulus(), kTol);
    }
  }
}

// The answer does not depend on which conic is asked about.
TEST(ConicCrossings, SymmetricInTheTwoConics) {
  for (const Case& k : Cases()) {
    if (k.c.kind != KROConicPoints::Ellipse || k.o.kind != KROConicPoints::Ellipse) continue;
    SCOPED_TRACE(k.name);
    EXPECT_EQ(KROConicCrossings(k.o, k.c, 0.0, KRO2PI, kTol).size(), k.expected.size());
  }
}

}  // namespace
