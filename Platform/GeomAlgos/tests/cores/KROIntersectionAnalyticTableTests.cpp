// The analytic pairs whose solutions are circles, against the closed
// forms: every sample of every curve on one of the expected circles and on
// both surfaces, the pcurves evaluated back on their surfaces next to the
// curve, the total length that of the circles (nothing missing, nothing
// twice), in both argument orders, with the pair as built and turned and
// moved as a whole, and with solutions through the poles and across the
// seams of the surfaces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "KROCone.h"
#include "KROCylinder.h"
#include "KROEdgeCurve.h"
#include "KROGeoFactory.h"
#include "KROIntersectionSurSur.h"
#include "KROMathAxis.h"
#include "KROPCurve.h"
#include "KROPlane.h"
#include "KROSphere.h"
#include "KROSurSurTestFixture.h"
#include "KROTorus.h"
#include "KROTypeCodes.h"

namespace {

const double kPi = 3.14159265358979323846;
// A pcurve evaluated in closed form from its circle stays on it to this.
const double kClosedFormGap = 1.0e-11;

// A circle of the closed form, in the pair's own frame.
struct Circle {
  KROMathPoint centre;
  KROMathVector normal;
  double radius;
};

// A rigid placement: x -> R x + t, R turning by `angle` about `axis`.
struct Placement {
  KROMathVector axis;
  double angle;
  KROMathVector shift;

  KROMathVector Turn(const KROMathVector& v) const {
    if (angle == 0.0) return v;
    const KROMathVector k = axis * (1.0 / axis.Norm());
    const double c = std::cos(angle), s = std::sin(angle);
    return v * c + (k ^ v) * s + k * ((k * v) * (1.0 - c));
  }
  KROMathPoint Place(const KROMathPoint& p) const {
    const KROMathVector v = Turn(p - KROMathPoint(0, 0, 0)) + shift;
    return KROMathPoint(v.GetX(), v.GetY(), v.GetZ());
  }
  KROMathDirection Dir(const KROMathVector& v) const {
    const KROMathVector w = Turn(v);
    return KROMathDirection(w.GetX(), w.GetY(), w.GetZ());
  }
  // The frame (origin, first, second, third) placed.
  KROMathAxis Axis(const KROMathPoint& o, const KROMathVector& first, const KROMathVector& second,
                   const KROMathVector& third) const {
    return KROMathAxis(Place(o), Dir(first), Dir(second), Dir(third));
  }
  KROMathAxis AxisZ(const KROMathPoint& o) const {
    return Axis(o, KROMathVector(1, 0, 0), KROMathVector(0, 1, 0), KROMathVector(0, 0, 1));
  }
};

const Placement kPlacements[] = {
    {KROMathVector(0, 0, 1), 0.0, KROMathVector(0, 0, 0)},
    {KROMathVector(1, 2, 3), 0.7, KROMathVector(4, -3, 2)},
    // About the common axis: the seams of the surfaces of revolution turn
    // with them, the circles cross them elsewhere.
    {KROMathVector(0, 0, 1), 2.9, KROMathVector(0, 0, 0)},
};

struct PairCase {
  const char* name;
  // Makes both surfaces placed by pl and answers the circles.
  std::function<void(KROGeoFactory*, const Placement&, KROSurface*&, KROSurface*&, std::vector<Circle>&)> make;
};

const PairCase kPairs[] = {
    {"plane across a sphere",
     [](KROGeoFactory* f, const Placement& pl, KROSurface*& a, KROSurface*& b, std::vector<Circle>& c) {
       a = f->CreatePlane(pl.Place(KROMathPoint(0, 0, 3)), pl.Turn(KROMathVector(0, 0, 1)));
       b = f->CreateSphere(pl.AxisZ(KROMathPoint(0, 0, 0)), 5.0);
       c = {{KROMathPoint(0, 0, 3), KROMathVector(0, 0, 1), 4.0}};
     }},
    {"tilted plane through a pole of a sphere",
     [](KROGeoFactory* f, const Placement& pl, KROSurface*& a, KROSurface*& b, std::vector<Circle>& c) {
       // The plane through (0, 0, 5) with normal (1, 0, 1) / sqrt 2: its
       // distance to the centre is 5 / sqrt 2.
       const KROMathVector n(std::sqrt(0.5), 0, std::sqrt(0.5));
       a = f->CreatePlane(pl.Place(KROMathPoint(0, 0, 5)), pl.Turn(n));
       b = f->CreateSphere(pl.AxisZ(KROMathPoint(0, 0, 0)), 5.0);
       c = {{KROMathPoint(2.5, 0, 2.5), n, 5.0 * std::sqrt(0.5)}};
     }},
    {"two spheres",
     [](KROGeoFactory* f, const Placement& pl, KROSurface*& a, KROSurface*& b, std::vector<Circle>& c) {
       a = f->CreateSphere(pl.AxisZ(KROMathPoint(0, 0, 0)), 5.0);
       b = f->CreateSphere(pl.AxisZ(KROMathPoint(0, 0, 6)), 4.0);
       // x = (25 - 16 + 36) / 12 along the line of centres.
       const double x = 45.0 / 12.0;
       c = {{KROMathPoint(0, 0, x), KROMathVector(0, 0, 1), std::sqrt(25.0 - x * x)}};
     }},
    {"two spheres, the circle through a pole of the first",
     [](KROGeoFactory* f, const Placement& pl, KROSurface*& a, KROSurface*& b, std::vector<Circle>& c) {
       // The second sphere, of radius 3 about (3, 0, 5), passes through the
       // first one's pole (0, 0, 5). The circle lies in the plane
       // 2 (3, 0, 5) . p = 25 - 9 + 34, i.e. 3 x + 5 z = 25.
       a = f->CreateSphere(pl.AxisZ(KROMathPoint(0, 0, 0)), 5.0);
       b = f->CreateSphere(pl.AxisZ(KROMathPoint(3, 0, 5)), 3.0);
       const double d = std::sqrt(34.0), h = 25.0 / d;
       const KROMathVector n(3.0 / d, 0, 5.0 / d);
       c = {{KROMathPoint(0, 0, 0) + n * h, n, std::sqrt(25.0 - h * h)}};
     }},
    {"sphere and coaxial cylinder",
     [](KROGeoFactory* f, const Placement& pl, KROSurface*& a, KROSurface*& b, std::vector<Circle>& c) {
       a = f->CreateSphere(pl.AxisZ(KROMathPoint(0, 0, 0)), 5.0);
       b = f->CreateCylinder(pl.AxisZ(KROMathPoint(0, 0, 0)), 3.0, -10.0, 10.0, 0.0, 2.0 * kPi);
       c = {{KROMathPoint(0, 0, 4), KROMathVector(0, 0, 1), 3.0}, {KROMathPoint(0, 0, -4), KROMathVector(0, 0, 1), 3.0}};
     }},
    {"sphere and coaxial cone",
     [](KROGeoFactory* f, const Placement& pl, KROSurface*& a, KROSurface*& b, std::vector<Circle>& c) {
       // The cone of radius 2 at z = 0, opening at 45 degrees (rho = 2 + z),
       // over slant lengths that keep it off its apex: (2 + z)^2 + z^2 = 25.
       a = f->CreateSphere(pl.AxisZ(KROMathPoint(0, 0, 0)), 5.0);
       b = f->CreateCone(pl.AxisZ(KROMathPoint(0, 0, 0)), 2.0, 0.25 * kPi, 0.0, 2.0 * kPi, -2.0, 10.0);
       const double z = (-4.0 + std::sqrt(16.0 + 168.0)) / 4.0;
       c = {{KROMathPoint(0, 0, z), KROMathVector(0, 0, 1), 2.0 + z}};
     }},
    {"torus and plane across its axis",
     [](KROGeoFactory* f, const Placement& pl, KROSurface*& a, KROSurface*& b, std::vector<Circle>& c) {
       a = f->CreateTorus(pl.AxisZ(KROMathPoint(0, 0, 0)), 10.0, 0.0, 2.0 * kPi, 2.0, 0.0, 2.0 * kPi);
       b = f->CreatePlane(pl.Place(KROMathPoint(0, 0, 1)), pl.Turn(KROMathVector(0, 0, 1)));
       const double s = std::sqrt(3.0);
       c = {{KROMathPoint(0, 0, 1), KROMathVector(0, 0, 1), 10.0 + s},
            {KROMathPoint(0, 0, 1), KROMathVector(0, 0, 1), 10.0 - s}};
     }},
    {"torus and plane through its axis",
     [](KROGeoFactory* f, const Placement& pl, KROSurface*& a, KROSurface*& b, std::vector<Circle>& c) {
       a = f->CreateTorus(pl.AxisZ(KROMathPoint(0, 0, 0)), 10.0, 0.0, 2.0 * kPi, 2.0, 0.0, 2.0 * kPi);
       b = f->CreatePlane(pl.Place(KROMathPoint(0, 0, 0)), pl.Turn(KROMathVector(1, 1, 0)));
       const double h = std::sqrt(50.0);
       c = {{KROMathPoint(h, -h, 0), KROMathVector(1, 1, 0), 2.0}, {KROMathPoint(-h, h, 0), KROMathVector(1, 1, 0), 2.0}};
     }},
    {"torus and coaxial cylinder",
     [](KROGeoFactory* f, const Placement& pl, KROSurface*& a, KROSurface*& b, std::vector<Circle>& c) {
       a = f->CreateTorus(pl.AxisZ(KROMathPoint(0, 0, 0)), 10.0, 0.0, 2.0 * kPi, 2.0, 0.0, 2.0 * kPi);
       b = f->CreateCylinder(pl.AxisZ(KROMathPoint(0, 0, 0)), 11.0, -10.0, 10.0, 0.0, 2.0 * kPi);
       const double z = std::sqrt(3.0);
       c = {{KROMathPoint(0, 0, z), KROMathVector(0, 0, 1), 11.0}, {KROMathPoint(0, 0, -z), KROMathVector(0, 0, 1), 11.0}};
     }},
    {"torus and coaxial sphere",
     [](KROGeoFactory* f, const Placement& pl, KROSurface*& a, KROSurface*& b, std::vector<Circle>& c) {
       // rho^2 + z^2 = 100 and (rho - 10)^2 + z^2 = 4: rho = 9.8.
       a = f->CreateTorus(pl.AxisZ(KROMathPoint(0, 0, 0)), 10.0, 0.0, 2.0 * kPi, 2.0, 0.0, 2.0 * kPi);
       b = f->CreateSphere(pl.AxisZ(KROMathPoint(0, 0, 0)), 10.0);
       const double z = std::sqrt(100.0 - 9.8 * 9.8);
       c = {{KROMathPoint(0, 0, z), KROMathVector(0, 0, 1), 9.8}, {KROMathPoint(0, 0, -z), KROMathVector(0, 0, 1), 9.8}};
     }},
    {"torus and coaxial cone",
     [](KROGeoFactory* f, const Placement& pl, KROSurface*& a, KROSurface*& b, std::vector<Circle>& c) {
       // The cone rho = 10 + z: (rho - 10)^2 + z^2 = 4 at z = +-sqrt 2.
       a = f->CreateTorus(pl.AxisZ(KROMathPoint(0, 0, 0)), 10.0, 0.0, 2.0 * kPi, 2.0, 0.0, 2.0 * kPi);
       b = f->CreateCone(pl.AxisZ(KROMathPoint(0, 0, 0)), 10.0, 0.25 * kPi, 0.0, 2.0 * kPi, -5.0, 5.0);
       const double z = std::sqrt(2.0);
       c = {{KROMathPoint(0, 0, z), KROMathVector(0, 0, 1), 10.0 + z},
            {KROMathPoint(0, 0, -z), KROMathVector(0, 0, 1), 10.0 - z}};
     }},
    {"cone and plane across its axis",
     [](KROGeoFactory* f, const Placement& pl, KROSurface*& a, KROSurface*& b, std::vector<Circle>& c) {
       a = f->CreateCone(pl.AxisZ(KROMathPoint(0, 0, 0)), 2.0, 0.25 * kPi, 0.0, 2.0 * kPi, -1.0, 10.0);
       b = f->CreatePlane(pl.Place(KROMathPoint(0, 0, 3)), pl.Turn(KROMathVector(0, 0, 1)));
       c = {{KROMathPoint(0, 0, 3), KROMathVector(0, 0, 1), 5.0}};
     }},
    {"cone and coaxial cylinder",
     [](KROGeoFactory* f, const Placement& pl, KROSurface*& a, KROSurface*& b, std::vector<Circle>& c) {
       a = f->CreateCone(pl.AxisZ(KROMathPoint(0, 0, 0)), 2.0, 0.25 * kPi, 0.0, 2.0 * kPi, -1.0, 10.0);
       b = f->CreateCylinder(pl.AxisZ(KROMathPoint(0, 0, 0)), 4.0, -10.0, 10.0, 0.0, 2.0 * kPi);
       c = {{KROMathPoint(0, 0, 2), KROMathVector(0, 0, 1), 4.0}};
     }},
};

class AnalyticTable : public SurSurFactoryTest, public ::testing::WithParamInterface<std::tuple<int, int>> {
 protected:
  // The distance from p to the nearest of the circles.
  static double OffCircles(const std::vector<Circle>& circles, const KROMathPoint& p) {
    double best = 1.0e300;
    for (const Circle& c : circles) {
      const KROMathVector n = c.normal * (1.0 / c.normal.Norm());
      const KROMathVector w = p - c.centre;
      const double h = w * n;
      const double rho = (w - n * h).Norm();
      best = std::min(best, std::hypot(h, rho - c.radius));
    }
    return best;
  }
};

TEST_P(AnalyticTable, CirclesOfTheClosedForm) {
  const PairCase& pc = kPairs[std::get<0>(GetParam())];
  const Placement& pl = kPlacements[std::get<1>(GetParam())];
  SCOPED_TRACE(pc.name);
  KROSurface *s1 = nullptr, *s2 = nullptr;
  std::vector<Circle> circles;
  pc.make(f, pl, s1, s2, circles);
  double truth = 0.0;
  for (Circle& c : circles) {
    c.centre = pl.Place(c.centre);
    c.normal = pl.Turn(c.normal);
    truth += 2.0 * kPi * c.radius;
  }
  for (int order = 0; order < 2; ++order) {
    SCOPED_TRACE(order);
    KROSurface* a = order ? s2 : s1;
    KROSurface* b = order ? s1 : s2;
    std::unique_ptr<KROIntersectionSurSur> op(CreateIntersection(f, a, b, 0, 1));
    ASSERT_GE(op->GetNumberOfCurves(), static_cast<int>(circles.size()));
    double total = 0.0;
    op->BeginningCurve();
    while (op->NextCurve()) {
      KROEdgeCurve* e = op->GetEdgeCurve();
      KROPCurve* pa = op->GetPCurve(a);
      KROPCurve* pb = op->GetPCurve(b);
      ASSERT_TRUE(pa && pb);
      KROCrvLimits l;
      e->GetLimits(l);
      // The length by polygons of n and 2n sides, extrapolated.
      auto polygon = [&](int n) {
        double len = 0.0;
        KROMathPoint prev = e->EvalPoint(l.GetLowValue());
        for (int i = 1; i <= n; ++i) {
          const KROMathPoint p = e->EvalPoint(l.GetLowValue() + (l.GetHighValue() - l.GetLowValue()) * i / n);
          len += p.DistanceTo(prev);
          prev = p;
        }
        return len;
      };
      total += (4.0 * polygon(2000) - polygon(1000)) / 3.0;
      const int n = 200;
      for (int i = 0; i <= n; ++i) {
        KROCrvParam t(l.GetLowValue() + (l.GetHighValue() - l.GetLowValue()) * i / n, e);
        const KROMathPoint p = e->EvalPoint(t);
        EXPECT_LT(OffCircles(circles, p), 1.0e-7);
        EXPECT_LT(Off(a, p), 1.0e-7);
        EXPECT_LT(Off(b, p), 1.0e-7);
        KROMathPoint qa, qb;
        e->EvaluateCurve(pa, t, &qa);
        e->EvaluateCurve(pb, t, &qb);
        // Pcurves in closed form (circles on spheres) to the rounding.
        EXPECT_LT(p.DistanceTo(qa), pa->GetTypeCode() == KROTypePCurve ? kClosedFormGap : 0.1 * kRes);
        EXPECT_LT(p.DistanceTo(qb), pb->GetTypeCode() == KROTypePCurve ? kClosedFormGap : 0.1 * kRes);
      }
    }
    EXPECT_NEAR(total, truth, 1.0e-6 * truth);
  }
}

INSTANTIATE_TEST_SUITE_P(Pairs, AnalyticTable,
                         ::testing::Combine(::testing::Range(0, static_cast<int>(sizeof(kPairs) / sizeof(kPairs[0]))),
                                            ::testing::Range(0, 3)));

}  // namespace
