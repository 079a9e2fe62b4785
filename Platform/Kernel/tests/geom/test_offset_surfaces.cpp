// Offset surfaces against closed forms, and the refusal of offsets past a
// centre of curvature of their base.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "GeomTestUtil.h"
#include "KROBezierSurface.h"
#include "KROCylinder.h"
#include "KROOffsetSurface.h"
#include "KROLine.h"
#include "KROPlane.h"
#include "KRORevolutionSurface.h"
#include "KROSphere.h"
#include "KROSurLimits.h"
#include "KROSurface.h"
#include "KROTorus.h"

namespace {

const double kPi = 3.14159265358979323846;

// The biquadratic patch z = ((x - 1.1)^2 + (y - 0.7)^2) / 8 over
// [-10, 10]^2, u along x and v along y (normal +z): a paraboloid whose
// smallest radius of curvature, 4, is at its vertex (1.1, 0.7).
KROSurface* Paraboloid(KROGeoFactory* f) {
  auto quad = [](int a, double c) {
    // Bezier ordinates of (t - c)^2 / 8 over [-10, 10]: f(-10), f(-10) + 10 f'(-10), f(10).
    const double f0 = (-10.0 - c) * (-10.0 - c) / 8.0, d0 = (-10.0 - c) / 4.0;
    const double f2 = (10.0 - c) * (10.0 - c) / 8.0;
    return a == 0 ? f0 : a == 1 ? f0 + 10.0 * d0 : f2;
  };
  std::vector<KROMathPoint> poles;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      poles.emplace_back(-10.0 + 10.0 * i, -10.0 + 10.0 * j, quad(i, 1.1) + quad(j, 0.7));
  return f->CreateBezierSurface(3, 3, poles);
}

// A quarter of the torus of major radius 10 and minor 2 about z as a
// rational biquadratic patch (a freeform surface to the offset's checks):
// u turns the major angle over [0, pi/2], v the minor angle over
// [theta0, theta0 + pi/2] from the outer equator; the normal Su x Sv points
// away from the tube's centre.
KROSurface* RationalTorusQuarter(KROGeoFactory* f, double theta0) {
  const double R = 10.0, r = 2.0, w = std::sqrt(0.5);
  // The minor quarter's poles in the meridian plane (distance from the
  // axis, height): its ends and the corner where their tangents meet.
  const double c0 = std::cos(theta0), s0 = std::sin(theta0), c1 = -s0, s1 = c0;
  const double profile[3][2] = {{R + r * c0, r * s0}, {R + r * (c0 + c1), r * (s0 + s1)}, {R + r * c1, r * s1}};
  const double weight[3] = {1.0, w, 1.0};
  std::vector<KROMathPoint> poles;
  std::vector<double> weights;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const double a = profile[j][0], z = profile[j][1];
      poles.emplace_back(i == 2 ? 0.0 : a, i == 0 ? 0.0 : a, z);
      weights.push_back(weight[i] * weight[j]);
    }
  return f->CreateBezierSurface(3, 3, poles, &weights);
}
KROSurface* OuterTorusQuarter(KROGeoFactory* f) { return RationalTorusQuarter(f, 0.0); }
KROSurface* InnerTorusQuarter(KROGeoFactory* f) { return RationalTorusQuarter(f, 0.5 * kPi); }

struct OffsetCase {
  std::string name;
  std::function<KROSurface*(KROGeoFactory*)> make;
  double value;
  // The distance of the offset point from the base point's reference (axis,
  // centre, tube circle, plane) that the closed form predicts, and that
  // distance measured at the base and the offset points.
  std::function<double(const KROMathPoint&)> measure;
  double expected;
};

KROMathAxis ZAxis() { return KROMathAxis(); }

double Radial(const KROMathPoint& p) { return std::hypot(p.GetX(), p.GetY()); }

std::vector<OffsetCase> Cases() {
  return {
      {"plane by 3", [](KROGeoFactory* f) -> KROSurface* {
         return f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1));
       },
       3.0, [](const KROMathPoint& p) { return p.GetZ(); }, 3.0},
      {"cylinder r 5 by 1", [](KROGeoFactory* f) -> KROSurface* {
         return f->CreateCylinder(ZAxis(), 5.0, 0.0, 10.0, 0.0, 2 * kPi);
       },
       1.0, Radial, 6.0},
      {"cylinder r 5 by -1", [](KROGeoFactory* f) -> KROSurface* {
         return f->CreateCylinder(ZAxis(), 5.0, 0.0, 10.0, 0.0, 2 * kPi);
       },
       -1.0, Radial, 4.0},
      {"sphere R 10 by 2", [](KROGeoFactory* f) -> KROSurface* { return f->CreateSphere(KROMathPoint(), 10.0); }, 2.0,
       [](const KROMathPoint& p) { return p.ToVector().Norm(); }, 12.0},
      {"sphere R 10 by -4", [](KROGeoFactory* f) -> KROSurface* { return f->CreateSphere(KROMathPoint(), 10.0); },
       -4.0, [](const KROMathPoint& p) { return p.ToVector().Norm(); }, 6.0},
      {"torus (10, 2) by 3", [](KROGeoFactory* f) -> KROSurface* {
         return f->CreateTorus(ZAxis(), 10.0, 0.0, 2 * kPi, 2.0, 0.0, 2 * kPi);
       },
       3.0, [](const KROMathPoint& p) { return std::hypot(Radial(p) - 10.0, p.GetZ()); }, 5.0},
      {"turned torus (10, 2) by -1", [](KROGeoFactory* f) -> KROSurface* {
         return f->CreateTorus(TiltedAxis(KROMathPoint(1, 2, 3)), 10.0, 0.0, 2 * kPi, 2.0, 0.0, 2 * kPi);
       },
       -1.0,
       [](const KROMathPoint& p) {
         const KROMathVector w = p - KROMathPoint(1, 2, 3), z = KROMathVector(1, 2, 2) / 3.0;
         const double h = w * z;
         return std::hypot((w - z * h).Norm() - 10.0, h);
       },
       1.0},
  };
}

void PrintTo(const OffsetCase& c, std::ostream* os) { *os << c.name; }

class OffsetSamples : public GeomTest, public ::testing::WithParamInterface<OffsetCase> {};

TEST_P(OffsetSamples, LieOnTheClosedForm) {
  const OffsetCase& c = GetParam();
  KROSurface* base = c.make(f);
  KROOffsetSurface* o = f->CreateOffsetSurface(base, c.value);
  KROSurLimits l;
  base->GetLimits(l);
  for (int i = 0; i <= 6; ++i) {
    for (int j = 0; j <= 6; ++j) {
      const double u = l.GetUMin() + (l.GetUMax() - l.GetUMin()) * i / 6.0;
      const double v = l.GetVMin() + (l.GetVMax() - l.GetVMin()) * j / 6.0;
      const KROMathPoint p = o->EvalPoint(u, v), b = base->EvalPoint(u, v);
      SCOPED_TRACE(::testing::Message() << "u " << u << " v " << v);
      EXPECT_NEAR(c.measure(p), c.expected, 1e-9);
      // Along the base's normal, at the offset's distance.
      EXPECT_NEAR((p - b).Norm(), std::fabs(c.value), 1e-9);
      EXPECT_NEAR((p - b) * KROMathVector(base->EvalNormal(KROSurParam(u, v))), c.value, 1e-9);
    }
  }
}

// A point off the offset along its normal projects back to where it was
// raised from, at the distance it was raised (the foot found in closed form
// on the equivalent plane, cylinder, sphere or torus).
TEST_P(OffsetSamples, PointsRaisedOffTheOffsetFallBackOnTheirFoot) {
  const OffsetCase& c = GetParam();
  KROSurface* base = c.make(f);
  KROOffsetSurface* o = f->CreateOffsetSurface(base, c.value);
  KROSurLimits l;
  base->GetLimits(l);
  for (int i = 1; i < 6; ++i) {
    for (int j = 1; j < 6; ++j) {
      const double u = l.GetUMin() + (l.GetUMax() - l.GetUMin()) * i / 6.0;
      const double v = l.GetVMin() + (l.GetVMax() - l.GetVMin()) * j / 6.0;
      const KROMathPoint p = o->EvalPoint(u, v);
      for (const double t : {0.0, 0.25, -0.25}) {
        const KROMathPoint q = p + KROMathVector(o->EvalNormal(KROSurParam(u, v))) * t;
        KROSurParam foot;
        double distance = -1.0;
        SCOPED_TRACE(::testing::Message() << "u " << u << " v " << v << " t " << t);
        ASSERT_TRUE(o->GetParamOfPoint(q, foot, nullptr, &distance));
        EXPECT_NEAR(distance, std::fabs(t), 1e-9);
        EXPECT_TRUE(Near(o->EvalPoint(foot.GetU(), foot.GetV()), p, 1e-10));
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Offsets, OffsetSamples, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<OffsetCase>& info) {
                           std::string n;
                           for (char ch : info.param.name) n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return n;
                         });

TEST_F(GeomTest, OffsetOfAPatchStaysAtItsDistanceWithItsFootNearest) {
  KROSurface* base = Paraboloid(f);
  for (double value : {3.0, -3.0}) {
    KROOffsetSurface* o = f->CreateOffsetSurface(base, value);
    for (int i = 0; i <= 8; ++i) {
      for (int j = 0; j <= 8; ++j) {
        const double u = i / 8.0, v = j / 8.0;
        KROMathPoint b;
        KROMathVector su, sv;
        base->Eval(KROSurParam(u, v), &b, &su, &sv);
        const KROMathVector d = o->EvalPoint(u, v) - b;
        EXPECT_NEAR(d.Norm(), 3.0, 1e-9);
        // The foot is a critical point of the distance: d is normal to the base.
        EXPECT_NEAR(d * su / su.Norm(), 0.0, 1e-9);
        EXPECT_NEAR(d * sv / sv.Norm(), 0.0, 1e-9);
        // The nearest base point: the base lies outside the ball of radius 3
        // about the offset point (its radii of curvature are 4 and more).
        for (int k = -2; k <= 2; ++k)
          for (int m = -2; m <= 2; ++m) {
            const double uu = std::min(1.0, std::max(0.0, u + k * 0.01));
            const double vv = std::min(1.0, std::max(0.0, v + m * 0.01));
            EXPECT_GE((o->EvalPoint(u, v) - base->EvalPoint(uu, vv)).Norm(), 3.0 - 1e-9);
          }
      }
    }
  }
}

struct Refusal {
  std::string name;
  std::function<KROSurface*(KROGeoFactory*)> make;
  double value;
  bool refused;
};

// Offsets past the curvature limit are refused and leave the factory as it
// was; offsets up to it (an exact collapse included) are made.
TEST_F(GeomTest, OffsetsPastACentreOfCurvatureAreRefused) {
  auto cylinder = [](KROGeoFactory* g) -> KROSurface* {
    return g->CreateCylinder(ZAxis(), 5.0, 0.0, 10.0, 0.0, 2 * kPi);
  };
  auto sphere = [](KROGeoFactory* g) -> KROSurface* { return g->CreateSphere(KROMathPoint(), 10.0); };
  auto torus = [](KROGeoFactory* g) -> KROSurface* {
    return g->CreateTorus(ZAxis(), 10.0, 0.0, 2 * kPi, 2.0, 0.0, 2 * kPi);
  };
  // Its outer half: the minor angle in [-pi/2, pi/2] (v = 2 phi).
  auto outerTorus = [](KROGeoFactory* g) -> KROSurface* {
    return g->CreateTorus(ZAxis(), 10.0, 0.0, 2 * kPi, 2.0, -kPi / 2, kPi / 2);
  };
  const std::vector<Refusal> cases = {
      {"sphere by -12", sphere, -12.0, true},       {"sphere by -10 collapses", sphere, -10.0, false},
      {"sphere by 50", sphere, 50.0, false},        {"cylinder by -6", cylinder, -6.0, true},
      {"cylinder by -5 collapses", cylinder, -5.0, false},
      {"cylinder by 100", cylinder, 100.0, false},  {"torus by -3", torus, -3.0, true},
      {"torus by -1.9", torus, -1.9, false},        {"torus by 9", torus, 9.0, true},
      {"torus by 7.9", torus, 7.9, false},          {"outer half of the torus by 9", outerTorus, 9.0, false},
      {"patch by 4.1", Paraboloid, 4.1, true},      {"patch by 3.9", Paraboloid, 3.9, false},
      {"patch by -40", Paraboloid, -40.0, false},
      // The torus as a freeform patch: towards the tube's centre its
      // threshold is the minor radius; away from it the outer quarter never
      // shrinks and the inner one collapses at R - r = 8 on the inner
      // equator.
      {"outer NURBS quarter by -2.1", OuterTorusQuarter, -2.1, true},
      {"outer NURBS quarter by -1.9", OuterTorusQuarter, -1.9, false},
      {"outer NURBS quarter by -10", OuterTorusQuarter, -10.0, true},
      {"outer NURBS quarter by 10", OuterTorusQuarter, 10.0, false},
      {"inner NURBS quarter by 8.5", InnerTorusQuarter, 8.5, true},
      {"inner NURBS quarter by 7.5", InnerTorusQuarter, 7.5, false},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.name);
    KROSurface* base = c.make(f);
    const int before = f->GetNbObjects();
    std::string key;
    KRO_TRY { f->CreateOffsetSurface(base, c.value); }
    KRO_CATCH(KROGeometricObjectsInputError, e) { key = e->GetMsgId(); }
    KRO_ENDTRY
    if (c.refused) {
      EXPECT_EQ(key, "GeoObInOffsetValue");
      EXPECT_EQ(f->GetNbObjects(), before);
    } else {
      EXPECT_EQ(key, "");
      EXPECT_EQ(f->GetNbObjects(), before + 1);
    }
  }
}

// An offset of an offset is measured from the surface it was made over:
// its base is that surface and its value the distance from it along its
// normal (not the sum from the first base), and its curvature limit is
// that base's less the value. Cylinder r = 5 by +1 then -0.25 (r = 5.75,
// collapsing at -5.75); ball R = 10 by +2 then -3 (R = 9, collapsing at
// -9); the cone revolved from a segment by +1 then -1.5 (no limit on that
// side within its limits tested).
TEST_F(GeomTest, AnOffsetOfAnOffsetIsMeasuredFromItsOwnBase) {
  struct Case {
    const char* name;
    std::function<KROSurface*(KROGeoFactory*)> make;
    double first, second;
    double refused, made;  // a third offset past the collapse and one short of it (0: none)
  };
  const std::vector<Case> cases = {
      {"cylinder", [](KROGeoFactory* g) -> KROSurface* { return g->CreateCylinder(ZAxis(), 5.0, 0.0, 10.0, 0.0, 2 * kPi); },
       1.0, -0.25, -5.8, -5.7},
      {"ball", [](KROGeoFactory* g) -> KROSurface* { return g->CreateSphere(KROMathPoint(), 10.0); }, 2.0, -3.0, -9.5,
       -8.5},
      {"revolved segment",
       [](KROGeoFactory* g) -> KROSurface* {
         KROLine* segment = g->CreateLine(KROMathPoint(0, 0, 10), KROMathPoint(5, 0, 0));
         return g->CreateRevolutionSurface(segment, KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1), 0.0, 2 * kPi);
       },
       1.0, -1.5, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KROSurface* base = c.make(f);
    KROOffsetSurface* once = f->CreateOffsetSurface(base, c.first);
    KROOffsetSurface* twice = f->CreateOffsetSurface(once, c.second);
    EXPECT_EQ(once->GetBaseSurface(), base);
    EXPECT_EQ(twice->GetBaseSurface(), once);
    EXPECT_NEAR(once->GetOffsetValue(), c.first, 1e-15);
    EXPECT_NEAR(twice->GetOffsetValue(), c.second, 1e-15);
    KROSurLimits l;
    once->GetLimits(l);
    for (double a : {0.2, 0.5, 0.9})
      for (double b : {0.3, 0.6}) {
        const KROSurParam p = l.GetParamAtRatio(a, b);
        EXPECT_TRUE(Near(twice->EvalPoint(p), once->EvalPoint(p) + once->EvalNormal(p) * c.second, 1e-9))
            << a << " " << b;
        EXPECT_TRUE(Near(twice->EvalPoint(p), base->EvalPoint(p) + base->EvalNormal(p) * (c.first + c.second), 1e-9))
            << a << " " << b;
      }
    if (c.refused == 0.0) continue;
    const int before = f->GetNbObjects();
    std::string key;
    KRO_TRY { f->CreateOffsetSurface(twice, c.refused); }
    KRO_CATCH(KROGeometricObjectsInputError, e) { key = e->GetMsgId(); }
    KRO_ENDTRY
    EXPECT_EQ(key, "GeoObInOffsetValue");
    EXPECT_EQ(f->GetNbObjects(), before);
    KROOffsetSurface* thrice = f->CreateOffsetSurface(twice, c.made);
    EXPECT_EQ(thrice->GetBaseSurface(), twice);
    EXPECT_NEAR(thrice->GetOffsetValue(), c.made, 1e-15);
  }
}

TEST_F(GeomTest, TheCollapsedCylinderLiesOnItsAxis) {
  KROSurface* c = f->CreateCylinder(ZAxis(), 5.0, 0.0, 10.0, 0.0, 2 * kPi);
  KROOffsetSurface* o = f->CreateOffsetSurface(c, -5.0);
  for (double u : {0.0, 7.0, 20.0})
    for (double v : {0.0, 4.0}) EXPECT_LE(Radial(o->EvalPoint(u, v)), 1e-9);
}

}  // namespace
