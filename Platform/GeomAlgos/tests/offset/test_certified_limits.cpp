// Offset limits of rational splines, tabulated cylinders and surfaces of
// revolution whose profile leaves the plane through the axis, against their
// closed forms. Each is bounded piece by piece, so a limit hiding between
// the nodes of any grid is still found: KROMaxOffset and the offset factory
// accept an offset three resolutions inside a limit, refuse one three
// resolutions past it (the factory left as it was), and find none where
// the surface never degenerates.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "../analysis/AnalysisTestUtil.h"
#include "KROBezierSurface.h"
#include "KROCircle.h"
#include "KROKnotVector.h"
#include "KROLine.h"
#include "KROMathAxis.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROMaxOffset.h"
#include "KRONurbsCurve.h"
#include "KRONurbsSurface.h"
#include "KROOffsetSurface.h"
#include "KRORevolutionSurface.h"
#include "KROSurLimits.h"
#include "KROSurface.h"
#include "KROTabulatedCylinder.h"

namespace {

const double kPi = 3.14159265358979323846;
const double kHalfRoot2 = 0.70710678118654752440;
const double kNone = 0.0;

// The first half's narrow bump (a bicubic spline of 14 x 14 poles one unit
// apart on z = 0, pole (4, 4) raised by 1: flat at every node of a 3 x 3
// grid of its parameters), made rational by a weight 2 on pole (12, 12),
// which leaves the bump's geometry as it is.
KROSurface* RationalBump(KROGeoFactory* f) {
  const int n = 14;
  std::vector<KROMathPoint> poles;
  std::vector<double> weights;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      poles.emplace_back(i, j, i == 3 && j == 3 ? 1.0 : 0.0);
      weights.push_back(i == 11 && j == 11 ? 2.0 : 1.0);
    }
  return f->CreateNurbsSurface(KROKnotVector::Uniform(3, n - 3), KROKnotVector::Uniform(3, n - 3), poles, &weights);
}

// Half of the lateral face of the cylinder r = 5 about z, z in [0, 10]:
// two rational quadratic quarter arcs from angle a0 to a0 + pi, linear in v.
KROSurface* RationalHalfCylinder(KROGeoFactory* f, double a0) {
  std::vector<KROMathPoint> poles;
  std::vector<double> weights;
  for (int i = 0; i < 5; ++i) {
    // Corners of the quarter arcs on the odd poles, at sqrt 2 times the radius.
    const double a = a0 + kPi / 4.0 * i, r = i % 2 ? 5.0 / kHalfRoot2 : 5.0;
    for (int j = 0; j < 2; ++j) {
      poles.emplace_back(r * std::cos(a), r * std::sin(a), 10.0 * j);
      weights.push_back(i % 2 ? kHalfRoot2 : 1.0);
    }
  }
  return f->CreateNurbsSurface(KROKnotVector(2, 0, {0.0, 1.0, 2.0}, {3, 2, 3}), KROKnotVector::Uniform(1, 1), poles,
                               &weights);
}

// The octant of the sphere R = 10 about the origin, x, y, z >= 0, as a
// rational biquadratic: longitude along u, latitude along v up to the pole,
// where the last row of poles collapses.
KROSurface* RationalOctant(KROGeoFactory* f) {
  const double lonX[3] = {1.0, 1.0, 0.0}, lonY[3] = {0.0, 1.0, 1.0};
  const double latR[3] = {10.0, 10.0, 0.0}, latZ[3] = {0.0, 10.0, 10.0};
  const double w[3] = {1.0, kHalfRoot2, 1.0};
  std::vector<KROMathPoint> poles;
  std::vector<double> weights;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      poles.emplace_back(latR[j] * lonX[i], latR[j] * lonY[i], latZ[j]);
      weights.push_back(w[i] * w[j]);
    }
  return f->CreateBezierSurface(3, 3, poles, &weights);
}

// The parabola y = x^2 / 4 for x in [-4, 4] (the quadratic Bezier of poles
// (-4, 4) (0, -4) (4, 4)) as a B-spline with knots where x = -2.4 and 1.6,
// so that its vertex lies inside a span, swept along `direction` over
// [0, 10]. With the direction z its normal points away from the vertex's
// centre of curvature (0, 2).
KROSurface* ParabolicCylinder(KROGeoFactory* f, const KROMathVector& direction) {
  const KROMathPoint b[3] = {KROMathPoint(-4, 4, 0), KROMathPoint(0, -4, 0), KROMathPoint(4, 4, 0)};
  // Poles by the blossom of the Bezier at consecutive knot pairs.
  auto blossom = [&](double s, double t) {
    const double c0 = (1 - s) * (1 - t), c1 = s * (1 - t) + t * (1 - s), c2 = s * t;
    return KROMathPoint(c0 * b[0].GetX() + c1 * b[1].GetX() + c2 * b[2].GetX(),
                        c0 * b[0].GetY() + c1 * b[1].GetY() + c2 * b[2].GetY(), 0.0);
  };
  const double k[8] = {0.0, 0.0, 0.0, 0.2, 0.7, 1.0, 1.0, 1.0};
  std::vector<KROMathPoint> poles;
  for (int i = 0; i < 5; ++i) poles.push_back(blossom(k[i + 1], k[i + 2]));
  KROCurve* c = f->CreateNurbsCurve(KROKnotVector(2, 0, {0.0, 0.2, 0.7, 1.0}, {3, 1, 1, 3}), poles);
  return f->CreateTabulatedCylinder(c, direction, 0.0, 10.0);
}

// The line (3, z / 2, z), z in [-4, 4], turned about the z axis: the
// hyperboloid x^2 + y^2 - z^2 / 4 = 9, its waist of radius 3 shrinking
// inwards, its meridian hyperbola (semi-axes a = 3, b = 6) bending outwards
// with the radius b^2 / a = 12 at the waist.
KROSurface* Hyperboloid(KROGeoFactory* f) {
  KROCurve* line = f->CreateLine(KROMathPoint(3, -2, -4), KROMathPoint(3, 2, 4));
  return f->CreateRevolutionSurface(line, KROMathPoint(), KROMathVector(0, 0, 1), 0.0, 2 * kPi);
}

// The circle of radius 2 about (10, 0, 0) in the plane y = 0 turned about
// the z axis: a torus made as a surface of revolution, its tube shrinking
// inwards (2), its inner equator's parallel (radius 8) bending towards the
// tube's outside.
KROSurface* TorusOfRevolution(KROGeoFactory* f) {
  const KROMathAxis plane(KROMathPoint(10, 0, 0), KROMathDirection(1, 0, 0), KROMathDirection(0, 0, 1),
                          KROMathDirection(0, -1, 0));
  KROCurve* circle = f->CreateCircle(plane, 2.0, 0.0, 2 * kPi);
  return f->CreateRevolutionSurface(circle, KROMathPoint(), KROMathVector(0, 0, 1), 0.0, 2 * kPi);
}

// The circle r = 5 about z swept along z: a tabulated cylinder over a conic.
KROSurface* TabulatedCircle(KROGeoFactory* f) {
  const KROMathAxis plane(KROMathPoint(), KROMathDirection(1, 0, 0), KROMathDirection(0, 1, 0),
                          KROMathDirection(0, 0, 1));
  return f->CreateTabulatedCylinder(f->CreateCircle(plane, 5.0, 0.0, 2 * kPi), KROMathVector(0, 0, 1), 0.0, 10.0);
}

// +1 when the normal at the middle of the limits has the sense of `away`
// (a function of the point), -1 otherwise.
double NormalSense(KROSurface* s, const std::function<KROMathVector(const KROMathPoint&)>& away) {
  KROSurLimits l;
  s->GetLimits(l);
  const KROSurParam mid((l.GetUMin() + l.GetUMax()) / 2, (l.GetVMin() + l.GetVMax()) / 2);
  return KROMathVector(s->EvalNormal(mid)) * away(s->EvalPoint(mid)) > 0 ? 1.0 : -1.0;
}

KROMathVector FromAxisZ(const KROMathPoint& p) { return KROMathVector(p.GetX(), p.GetY(), 0.0); }

struct LimitCase {
  std::string name;
  std::function<KROSurface*(KROGeoFactory*)> make;
  // The sense the limits below are given along (+1 the surface's normal).
  std::function<double(KROSurface*)> sense;
  double negative;  // the limits along that sense, kNone when none
  double positive;
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class CertifiedLimits : public AnalysisTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(CertifiedLimits, AcceptedInsideRefusedPast) {
  const LimitCase& c = GetParam();
  KROSurface* s = c.make(f);
  const double sense = c.sense ? c.sense(s) : 1.0;
  KROMaxOffset op(f, s);
  op.Run();
  // Along the surface's normal: the limits of each side.
  const double limits[2] = {sense > 0 ? c.negative : -c.positive, sense > 0 ? c.positive : -c.negative};
  for (int side : {1, 2}) {
    const double e = limits[side - 1];
    SCOPED_TRACE(side == 2 ? "positive side" : "negative side");
    double t = 0.0;
    ASSERT_EQ(op.GetThreshold(side, t), e == kNone ? 0 : 1) << t;
    const double sign = side == 2 ? 1.0 : -1.0;
    if (e == kNone) {
      // Far out on that side: still admitted.
      EXPECT_EQ(op.CheckOffset(sign * 20.0), 1);
      EXPECT_EQ(Raised([&] { f->CreateOffsetSurface(s, sign * 20.0); }), "");
      continue;
    }
    EXPECT_NEAR(t, e, Res());
    EXPECT_EQ(op.CheckOffset(e - sign * 3.0 * Res()), 1);
    EXPECT_EQ(op.CheckOffset(e + sign * 3.0 * Res()), 0);
    EXPECT_EQ(Raised([&] { f->CreateOffsetSurface(s, e - sign * 3.0 * Res()); }), "");
    const int before = f->GetNbObjects();
    EXPECT_EQ(Raised([&] { f->CreateOffsetSurface(s, e + sign * 3.0 * Res()); }),
              "KROGeometricObjectsInputError:GeoObInOffsetValue");
    EXPECT_EQ(f->GetNbObjects(), before);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Surfaces, CertifiedLimits,
    ::testing::Values(
        LimitCase{"RationalBump", RationalBump, nullptr, -0.75, 1.744911741},
        LimitCase{"RationalHalfCylinder", [](KROGeoFactory* g) { return RationalHalfCylinder(g, 0.0); },
                  [](KROSurface* s) { return NormalSense(s, FromAxisZ); }, -5.0, kNone},
        LimitCase{"OtherRationalHalfCylinder", [](KROGeoFactory* g) { return RationalHalfCylinder(g, kPi); },
                  [](KROSurface* s) { return NormalSense(s, FromAxisZ); }, -5.0, kNone},
        LimitCase{"RationalSphereOctant", RationalOctant,
                  [](KROSurface* s) { return NormalSense(s, [](const KROMathPoint& p) { return p - KROMathPoint(); }); },
                  -10.0, kNone},
        LimitCase{"ParabolicCylinder", [](KROGeoFactory* g) { return ParabolicCylinder(g, KROMathVector(0, 0, 1)); },
                  nullptr, -2.0, kNone},
        // Swept the other way, the normal turns towards the centre.
        LimitCase{"ParabolicCylinderSweptDown",
                  [](KROGeoFactory* g) { return ParabolicCylinder(g, KROMathVector(0, 0, -1)); }, nullptr, kNone,
                  2.0},
        LimitCase{"Hyperboloid", Hyperboloid, [](KROSurface* s) { return NormalSense(s, FromAxisZ); }, -3.0, 12.0},
        // Its offset by 1 outwards keeps the focal points: each limit is 1 nearer.
        LimitCase{"OffsetHyperboloid",
                  [](KROGeoFactory* g) {
                    KROSurface* h = Hyperboloid(g);
                    return static_cast<KROSurface*>(
                        g->CreateOffsetSurface(h, NormalSense(h, FromAxisZ) * 1.0));
                  },
                  [](KROSurface* s) { return NormalSense(s, FromAxisZ); }, -4.0, 11.0},
        LimitCase{"TorusOfRevolution", TorusOfRevolution,
                  [](KROSurface* s) {
                    return NormalSense(s, [](const KROMathPoint& p) {
                      const double r = std::hypot(p.GetX(), p.GetY());
                      return KROMathVector(p.GetX() * (1.0 - 10.0 / r), p.GetY() * (1.0 - 10.0 / r), p.GetZ());
                    });
                  },
                  -2.0, 8.0},
        LimitCase{"TabulatedCircle", TabulatedCircle, [](KROSurface* s) { return NormalSense(s, FromAxisZ); }, -5.0,
                  kNone}),
    [](const ::testing::TestParamInfo<LimitCase>& info) { return info.param.name; });

}  // namespace
