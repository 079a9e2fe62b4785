// Prisms of a disc (one closed edge, so a wall closing on a seam) stopped
// at a curved surface: the seamed wall is cut by the surface's skin across
// the skin's seam or away from it, against closed forms.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "KROBody.h"
#include "KROBodyChecker.h"
#include "KRODynMassProperties3DPLX.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROGeoFactory.h"
#include "KROLoop.h"
#include "KROMathConstants.h"
#include "KROOperatorTestSupport.h"
#include "KROPCircle.h"
#include "KROPLXJournalList.h"
#include "KROPlane.h"
#include "KROSolidFixtures.h"
#include "KROSweep.h"
#include "KROSweepLimit.h"
#include "KROTestRaised.h"
#include "KROTopCheckJournal.h"
#include "KROSweepTestSupport.h"

namespace {

using namespace kro_sweep_test;

// The disc of radius r about the origin of the (turned) plane z = 0,
// bounded by one closed edge with a single vertex at (r, 0).
KROBody* Disc(KROGeoFactory* f, double r, const Turn& turn) {
  kro_test::Solid s;
  kro_test::StartPlanarSkin(f, s);
  KROPlane* plane = f->CreatePlane(turn.Apply(KROMathPoint(0, 0, 0)), turn.Apply(KROMathVector(1, 0, 0)),
                                   turn.Apply(KROMathVector(0, 1, 0)));
  KROFace* face = s.faces[0];
  face->SetSurface(plane, 1);
  KROLoop* loop = s.body->CreateLoop(1);
  face->AddDomain(loop);
  KROVertex* v = kro_test::NewVertex(f, s.body);
  KROPCircle* circle = f->CreatePCircle(r, KROSurParam(0, 0), 0.0, 2.0 * KROPI, plane);
  KROEdge* e = s.body->CreateEdge();
  kro_test::BindEdge(e, kro_test::MakeEdgeGeometry(f, {static_cast<KROCurve*>(circle)}), v, v);
  face->AddBoundingCell(e, 1, loop, circle);
  loop->Done();
  s.shell->AddCell(face, 1);
  s.body->Completed(1, "disc");
  return s.body;
}

// The integral over one period of a smooth periodic function by the
// trapezoid rule, the step halved until two rounds agree to 1e-14 of the
// value.
double PeriodicIntegral(const std::function<double(double)>& g, double a, double b) {
  double previous = 0.0;
  for (int n = 8;; n *= 2) {
    double sum = 0.0;
    for (int i = 0; i < n; ++i) sum += g(a + (b - a) * i / n);
    const double value = sum * (b - a) / n;
    if (n > 8 && std::fabs(value - previous) <= 1e-14 * std::fabs(value)) return value;
    previous = value;
  }
}

// Under the cylinder x^2 + (z - 25)^2 = 400 over the disc of radius 2:
// 100 pi - 2 I, I the integral over [-2, 2] of sqrt((4 - x^2)(400 - x^2)),
// with x = 2 sin t a periodic integrand.
double UnderTheCylinder() {
  const double i = PeriodicIntegral(
      [](double t) { return 2.0 * std::cos(t) * std::cos(t) * std::sqrt(400.0 - 4.0 * std::sin(t) * std::sin(t)); },
      -KROPI, KROPI);
  return 100.0 * KROPI - 2.0 * i;
}

// Under the sphere of radius 13 about (0, 0, 20) over the disc of radius
// 2: 2 pi times the integral of (20 - sqrt(169 - r^2)) r over [0, 2].
double UnderTheSphere() { return 2.0 * KROPI * (40.0 + (std::pow(165.0, 1.5) - 2197.0) / 3.0); }

struct WallCase {
  const char* name;
  bool turned;
  // The surface, from the turn.
  std::function<KROSurface*(KROGeoFactory*, const Turn&)> surface;
  double volume;
};

class UntilCurvedWall : public OperatorTest, public ::testing::WithParamInterface<WallCase> {};

// The disc of radius 2 on z = 0 along +z until the surface. Each case
// checks the volume, the body checker, the journal, that the limit has its
// surface back and that the factory gained only the result.
TEST_P(UntilCurvedWall, StopsAtTheSurface) {
  const WallCase& c = GetParam();
  Turn turn;
  turn.on = c.turned;
  KROSurface* surface = c.surface(factory, turn);
  KROBody* profile = Disc(factory, 2.0, turn);
  const int bodies = Bodies(factory);
  KROPLXJournalList journal;
  KROPrism prism(factory, profile, turn.Dir(0, 0, 1), 0.0, 0.0, &journal);
  prism.SetLimit(End, Until, 0, 0.0, surface, nullptr, Single, 0);
  ASSERT_EQ(kro_test_support::RaisedError([&] { prism.Run(); }), "");
  KROBody* result = prism.GetResult();
  EXPECT_EQ(Defect(result), "");
  EXPECT_NEAR(Volume(result), c.volume, c.volume * 1e-7);
  EXPECT_EQ(prism.GetLimit(End)->GetLimit(), surface);
  EXPECT_EQ(Bodies(factory), bodies + 1);
  KROTopCheckJournal checker(&journal, result, profile, 0);
  EXPECT_EQ(kro_test_support::RaisedError([&] { checker.Check(); }), "");
}

// Cylinders about y through (0, 0, 25), radius 20, with their seam at +x
// (away from the disc) or at -z (through the disc's middle); spheres of
// radius 13 about (0, 0, 20) with their poles on y, or on z (a pole over
// the disc's centre).
KROSurface* Cylinder(KROGeoFactory* f, const Turn& t, bool seamAcross) {
  const KROMathAxis axis(t.Apply(KROMathPoint(0, 0, 25)), seamAcross ? t.Dir(0, 0, -1) : t.Dir(1, 0, 0),
                         seamAcross ? t.Dir(-1, 0, 0) : t.Dir(0, 0, -1), t.Dir(0, 1, 0));
  return f->CreateCylinder(axis, 20.0, -30.0, 30.0, 0.0, 2.0 * KROPI);
}
KROSurface* Sphere(KROGeoFactory* f, const Turn& t, bool poleOver) {
  const KROMathAxis axis(t.Apply(KROMathPoint(0, 0, 20)), poleOver ? t.Dir(1, 0, 0) : t.Dir(0, 0, 1),
                         poleOver ? t.Dir(0, 1, 0) : t.Dir(1, 0, 0), poleOver ? t.Dir(0, 0, 1) : t.Dir(0, 1, 0));
  return f->CreateSphere(axis, 13.0);
}

INSTANTIATE_TEST_SUITE_P(
    Walls, UntilCurvedWall,
    ::testing::Values(
        WallCase{"Cylinder", false, [](KROGeoFactory* f, const Turn& t) { return Cylinder(f, t, false); },
                 UnderTheCylinder()},
        WallCase{"CylinderSeamAcross", false, [](KROGeoFactory* f, const Turn& t) { return Cylinder(f, t, true); },
                 UnderTheCylinder()},
        WallCase{"TurnedCylinder", true, [](KROGeoFactory* f, const Turn& t) { return Cylinder(f, t, true); },
                 UnderTheCylinder()},
        WallCase{"Sphere", false, [](KROGeoFactory* f, const Turn& t) { return Sphere(f, t, false); },
                 UnderTheSphere()},
        WallCase{"SpherePoleOver", false, [](KROGeoFactory* f, const Turn& t) { return Sphere(f, t, true); },
                 UnderTheSphere()},
        WallCase{"TurnedSphere", true, [](KROGeoFactory* f, const Turn& t) { return Sphere(f, t, false); },
                 UnderTheSphere()}),
    [](const ::testing::TestParamInfo<WallCase>& info) { return std::string(info.param.name); });

}  // namespace
