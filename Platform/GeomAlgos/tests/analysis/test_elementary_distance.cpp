// The least distance between elementary surfaces in closed form, against a
// brute-force grid over both surfaces (nothing closer) and the points it
// answers (on the surfaces, at the distance), in a turned placement; and
// the cases left to the subdivision: a closest point outside the limits, a
// sphere reaching the other surface, surfaces without a closed form.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "AnalysisTestUtil.h"
#include "KROCone.h"
#include "KROCylinder.h"
#include "KRODistanceOperators.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROPlane.h"
#include "KROSphere.h"
#include "KROSurLimits.h"
#include "KROTorus.h"

namespace {

using ElementaryDistanceTest = AnalysisTest;

// A turned frame: local coordinates (x, y, z) map to origin + x e1 + y e2 + z e3.
struct Frame {
  KROMathPoint origin{4.0, -3.0, 2.5};
  KROMathVector e1, e2, e3;
  Frame() {
    e1 = KROMathVector(1.0, 2.0, -1.0).Normalized();
    e3 = (e1 ^ KROMathVector(0.5, -1.0, 3.0)).Normalized();
    e2 = e3 ^ e1;
  }
  KROMathPoint At(double x, double y, double z) const { return origin + e1 * x + e2 * y + e3 * z; }
  KROMathAxis Axis(double x, double y, double z) const { return KROMathAxis(At(x, y, z), e1, e2, e3); }
};

std::vector<KROMathPoint> Grid(const KROSurface* s, int n) {
  KROSurLimits l;
  s->GetLimits(l);
  double u0, u1, v0, v1;
  l.GetExtremities(u0, u1, v0, v1);
  std::vector<KROMathPoint> points;
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j) {
      KROMathPoint p;
      s->Evaluate(u0 + (u1 - u0) * i / n, v0 + (v1 - v0) * j / n, &p);
      points.push_back(p);
    }
  return points;
}

double BruteForce(const KROSurface* a, const KROSurface* b) {
  const int n = 40;
  const std::vector<KROMathPoint> pa = Grid(a, n), pb = Grid(b, n);
  double best = -1.0;
  for (const KROMathPoint& p : pa)
    for (const KROMathPoint& q : pb) {
      const double d = p.DistanceTo(q);
      if (best < 0.0 || d < best) best = d;
    }
  return best;
}

KROSurLimits LimitsOf(const KROSurface* s) {
  KROSurLimits l;
  s->GetLimits(l);
  return l;
}

TEST_F(ElementaryDistanceTest, AgainstBruteForceInATurnedPlacement) {
  const Frame L;
  const double full = 2.0 * KROPI;
  KROPlane* plane = f->CreatePlane(L.At(0, 0, 0), L.e1, L.e2);
  plane->SetLimits(KROSurLimits(-30.0, 30.0, -30.0, 30.0));
  KROSphere* ball = f->CreateSphere(L.Axis(0, 0, 0), 5.0);
  KROSphere* big = f->CreateSphere(L.Axis(0, 0, 0), 10.0);
  KROCylinder* cylinder = f->CreateCylinder(L.Axis(0, 0, 0), 4.0, -20.0, 20.0, 0.0, full);
  KROTorus* ring = f->CreateTorus(L.Axis(0, 0, 0), 10.0, 0.0, full, 2.0, 0.0, full);
  KROTorus* beside = f->CreateTorus(L.Axis(25, 0, 0), 10.0, 0.0, full, 2.0, 0.0, full);
  KROTorus* wide = f->CreateTorus(L.Axis(0, 0, 0), 20.0, 0.0, full, 2.0, 0.0, full);
  KROTorus* nested = f->CreateTorus(L.Axis(3, 0, 0), 5.0, 0.0, full, 1.0, 0.0, full);
  // A parallel plane 6 across, its directions turned in the plane.
  KROPlane* across = f->CreatePlane(L.At(2, 1, -6), L.e1 * 0.6 + L.e2 * 0.8, L.e2 * 0.6 - L.e1 * 0.8);
  across->SetLimits(KROSurLimits(-10.0, 10.0, -10.0, 10.0));
  auto sphere = [&](double x, double y, double z, double r) { return f->CreateSphere(L.Axis(x, y, z), r); };
  struct Case {
    const char* name;
    KROSurface* a;
    KROSurface* b;
    double distance;
  };
  const Case cases[] = {
      {"sphere above a plane", sphere(3, -2, 7, 2.0), plane, 5.0},
      {"plane below a sphere", plane, sphere(3, -2, 7, 2.0), 5.0},
      {"spheres apart", sphere(20, 1, 2, 3.0), ball, std::sqrt(405.0) - 8.0},
      {"sphere inside a sphere", sphere(1, 1, 0, 1.0), big, 10.0 - std::sqrt(2.0) - 1.0},
      {"concentric spheres", sphere(0, 0, 0, 2.0), ball, 3.0},
      {"sphere beside a cylinder", sphere(9, 3, 5, 2.0), cylinder, std::sqrt(90.0) - 6.0},
      {"sphere inside a cylinder", sphere(1, 0, 3, 1.0), cylinder, 2.0},
      {"sphere on a cylinder's axis", sphere(0, 0, 2, 1.0), cylinder, 3.0},
      {"sphere off a torus's axis", sphere(3, 4, 9, 3.0), ring, std::sqrt(106.0) - 5.0},
      {"sphere on a torus's axis", sphere(0, 0, 9, 3.0), ring, std::sqrt(181.0) - 5.0},
      {"torus about a sphere", ring, sphere(0, 0, 9, 3.0), std::sqrt(181.0) - 5.0},
      {"sphere inside the tube", sphere(10.5, 0, 0.3, 0.5), ring, 2.0 - std::sqrt(0.34) - 0.5},
      {"tori side by side", ring, beside, 1.0},
      {"torus in a torus's hole", wide, nested, 20.0 - 8.0 - 3.0},
      {"parallel planes", plane, across, 6.0},
      {"parallel planes, the smaller first", across, plane, 6.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double d = -1.0;
    KROSurParam ua, ub;
    ASSERT_EQ(KROElementaryDistanceMin(c.a, LimitsOf(c.a), c.b, LimitsOf(c.b), Res(), d, ua, ub), 1);
    EXPECT_NEAR(d, c.distance, 1e-9);
    EXPECT_NEAR(c.a->EvalPoint(ua).DistanceTo(c.b->EvalPoint(ub)), d, 1e-9);
    EXPECT_NEAR(KROElementaryDistanceBound(c.a, c.b, Res()), d, 1e-12);
    // No pair of a fine grid over the two surfaces comes closer.
    EXPECT_GE(BruteForce(c.a, c.b), d - 1e-9);
  }
}

// A closest point outside the limits, or a sphere reaching the other
// surface, or a pair without a closed form: left to the subdivision. The
// bound of the whole surfaces holds wherever the points lie.
TEST_F(ElementaryDistanceTest, LeftToTheSubdivision) {
  const Frame L;
  const double full = 2.0 * KROPI;
  KROPlane* plane = f->CreatePlane(L.At(0, 0, 0), L.e1, L.e2);
  KROSphere* above = f->CreateSphere(L.Axis(3, -2, 7), 2.0);
  // The plane's part beside the foot.
  const KROSurLimits aside(10.0, 30.0, -30.0, 30.0);
  double d = -1.0;
  KROSurParam ua, ub;
  EXPECT_EQ(KROElementaryDistanceMin(above, LimitsOf(above), plane, aside, Res(), d, ua, ub), 0);
  EXPECT_EQ(d, -1.0);
  EXPECT_NEAR(KROElementaryDistanceBound(above, plane, Res()), 5.0, 1e-12);
  // The sphere's half turned away from the plane.
  KROSphere* upper = f->CreateSphere(L.Axis(3, -2, 7), 2.0, 0.0, full, 0.1, 0.5 * KROPI);
  EXPECT_EQ(KROElementaryDistanceMin(upper, LimitsOf(upper), plane, KROSurLimits(-30.0, 30.0, -30.0, 30.0), Res(), d,
                                     ua, ub),
            0);
  // The torus's inner half, away from a sphere beside it.
  KROTorus* inner = f->CreateTorus(L.Axis(0, 0, 0), 10.0, 0.0, full, 2.0, 0.5 * KROPI, 1.5 * KROPI);
  KROSphere* outside = f->CreateSphere(L.Axis(20, 0, 0), 3.0);
  EXPECT_EQ(KROElementaryDistanceMin(outside, LimitsOf(outside), inner, LimitsOf(inner), Res(), d, ua, ub), 0);
  EXPECT_NEAR(KROElementaryDistanceBound(outside, inner, Res()), 5.0, 1e-12);
  // Reaching: a sphere crossing the plane, a sphere holding a small one.
  KROSphere* crossing = f->CreateSphere(L.Axis(0, 0, 1), 2.0);
  KROSphere* holding = f->CreateSphere(L.Axis(0, 0, 0), 9.0);
  KROSphere* held = f->CreateSphere(L.Axis(1, 0, 0), 1.0);
  KROCylinder* cylinder = f->CreateCylinder(L.Axis(0, 0, 0), 4.0, -20.0, 20.0, 0.0, full);
  KROCone* cone = f->CreateCone(L.Axis(0, 0, 0), 4.0, 1.0, 0.0, full, -5.0, 5.0);
  KROTorus* ring = f->CreateTorus(L.Axis(0, 0, 0), 10.0, 0.0, full, 2.0, 0.0, full);
  KROTorus* tilted = f->CreateTorus(KROMathAxis(L.At(30, 0, 0), L.e1, L.e3, -1.0 * L.e2), 10.0, 0.0, full, 2.0, 0.0,
                                    full);
  struct Pair {
    KROSurface* a;
    KROSurface* b;
  };
  for (const Pair& p : {Pair{crossing, plane}, Pair{holding, held}, Pair{cylinder, plane}, Pair{plane, f->CreatePlane(L.At(0, 0, 0), L.e2, L.e3)}, Pair{cone, above},
                        Pair{ring, tilted}, Pair{held, f->CreateSphere(L.Axis(1.5, 0, 0), 1.0)}}) {
    EXPECT_EQ(KROElementaryDistanceBound(p.a, p.b, Res()), -1.0);
  }
  // Parallel planes whose parts do not face each other; tilted planes.
  KROPlane* across = f->CreatePlane(L.At(0, 0, 6), L.e1, L.e2);
  EXPECT_EQ(KROElementaryDistanceMin(plane, KROSurLimits(-30.0, -20.0, -5.0, 5.0), across,
                                     KROSurLimits(20.0, 30.0, -5.0, 5.0), Res(), d, ua, ub),
            0);
  EXPECT_NEAR(KROElementaryDistanceBound(plane, across, Res()), 6.0, 1e-12);
  KROPlane* leaning = f->CreatePlane(L.At(0, 0, 6), L.e1 + L.e3 * 0.01, L.e2);
  EXPECT_EQ(KROElementaryDistanceBound(plane, leaning, Res()), -1.0);
  // A sphere centred on a torus's centre circle: every point of a parallel
  // of the tube is nearest.
  KROSphere* onCircle = f->CreateSphere(L.Axis(10, 0, 0), 1.0);
  EXPECT_EQ(KROElementaryDistanceBound(onCircle, ring, Res()), -1.0);
}

}  // namespace
