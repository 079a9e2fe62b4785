// Offsets of surfaces of revolution whose profile lies in a plane through
// the axis, against closed forms: the offset carries the profile's normal
// through the axis (the revolution of the profile's offset curve), so a
// cone made as a revolution offsets to a cone whose apex is where the
// offset generatrix crosses the axis, and a sphere cap made as a
// revolution offsets to the sphere of radius R + d, its pole going along
// the axis. Curvature limits to match: the meridian's curvature and the
// parallels', the latter unless the profile meets the axis (an apex).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "GeomTestUtil.h"
#include "KROCircle.h"
#include "KROKnotVector.h"
#include "KROLine.h"
#include "KRONurbsCurve.h"
#include "KROOffsetSurface.h"
#include "KRORevolutionSurface.h"
#include "KROSurLimits.h"
#include "KROSurface.h"

namespace {

const double kPi = 3.14159265358979323846;
const double kSqrt5 = std::sqrt(5.0);

// Coordinates of p in the meridian half-plane of angle v about z: the
// signed distance along (cos v, sin v, 0) and the distance off that plane.
double Along(const KROMathPoint& p, double v) { return p.GetX() * std::cos(v) + p.GetY() * std::sin(v); }
double Off(const KROMathPoint& p, double v) { return -p.GetX() * std::sin(v) + p.GetY() * std::cos(v); }

// Our normal of `s` at (u, v) as a vector.
KROMathVector NormalAt(const KROSurface* s, double u, double v) {
  KROMathDirection n;
  EXPECT_TRUE(s->EvaluateNormal(u, v, n));
  return KROMathVector(n);
}

// The key of the error raised by f, "" when none.
template <class F>
std::string KeyOf(F&& f) {
  std::string key;
  KRO_TRY { f(); }
  KRO_CATCH(KROGeometricObjectsInputError, e) { key = e->GetMsgId(); }
  KRO_ENDTRY
  return key;
}

std::vector<double> Steps(double a, double b, int n) {
  std::vector<double> out;
  for (int i = 0; i <= n; ++i) out.push_back(a + (b - a) * i / n);
  return out;
}

// The cone of apex (0, 0, 10) and base radius 5 on z = 0 made by revolving
// its generatrix: the offset by d is the cone 2 rho + z = 10 + s d sqrt 5
// (s = +1 when our normal points out of the cone), on both nappes: past the
// apex (rho < 0) the point still moves along the same meridian normal
// s (2, 1) / sqrt 5, so the offset generatrix crosses the axis at
// 10 + s d sqrt 5 (12.2360680 for an outward +1), as the cone class's does.
TEST_F(GeomTest, RevolvedSegmentOffsetsToTheOffsetCone) {
  KROLine* segment = f->CreateLine(KROMathPoint(0, 0, 10), KROMathPoint(5, 0, 0));
  KRORevolutionSurface* rev = f->CreateRevolutionSurface(segment, KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1),
                                                         0.0, 2 * kPi);
  KROSurParam apex, base;
  ASSERT_TRUE(rev->GetParamOfPoint(KROMathPoint(0, 0, 10), apex));
  ASSERT_TRUE(rev->GetParamOfPoint(KROMathPoint(5, 0, 0), base));
  const double ua = apex.GetU(), ub = base.GetU();
  const double s = NormalAt(rev, 0.5 * (ua + ub), 1.0) * KROMathVector(2, 0, 1) > 0.0 ? 1.0 : -1.0;
  // Beyond the apex down to rho = -3.
  KROSurLimits box;
  rev->GetLimits(box);
  box.Widen(KROSurParam(ua - 0.6 * (ub - ua), 0.0, rev));
  for (const double d : {1.0, -1.0, 0.5, -2.5}) {
    KROOffsetSurface* o = f->CreateOffsetSurface(rev, d, &box);
    EXPECT_EQ(o->GetBaseSurface(), rev);
    EXPECT_NEAR(o->GetOffsetValue(), d, 1e-15);
    for (const double u : Steps(ua - 0.6 * (ub - ua), ub, 16)) {
      for (const double v : {0.0, 1.0, 2.5, 4.0}) {
        const KROMathPoint p = rev->EvalPoint(KROSurParam(u, v, rev));
        const KROMathPoint q = o->EvalPoint(KROSurParam(u, v, o));
        const KROMathVector n(2 * std::cos(v), 2 * std::sin(v), 1);
        EXPECT_TRUE(Near(q - p, n * (s * d / kSqrt5), 1e-12)) << d << " " << u << " " << v;
        EXPECT_NEAR(Off(q, v), 0.0, 1e-12);
        EXPECT_NEAR(2 * Along(q, v) + q.GetZ(), 10.0 + s * d * kSqrt5, 1e-12) << d << " " << u << " " << v;
      }
    }
    // The offset apex lies on the offset surface.
    KROSurParam foot;
    double distance = 0.0;
    ASSERT_TRUE(o->GetParamOfPoint(KROMathPoint(0, 0, 10 + s * d * kSqrt5), foot, &box, &distance));
    EXPECT_LE(distance, 1e-9) << d;
  }
}

// The quarter arc of the circle of radius 10 about the origin in the plane
// y = 0, from the equator (10, 0, 0) to the pole (0, 0, 10), revolved about
// z: a sphere cap. Its offsets by d are the sphere of radius 10 + s d, at
// every parameter, past the pole too (the arc continued beyond the axis);
// the pole goes to (0, 0, 10 + s d), along the axis. Inwards the meridian's
// and the parallels' curvatures agree (1/10): an offset by 10 collapses the
// cap to the centre and is admitted, by 12 it passes the centre and is
// refused, outwards nothing limits it.
TEST_F(GeomTest, RevolvedQuarterArcOffsetsToTheSphereOfRadiusRPlusD) {
  const KROMathAxis plane(KROMathPoint(0, 0, 0), KROMathDirection(1, 0, 0), KROMathDirection(0, 0, 1),
                          KROMathDirection(0, -1, 0));
  KROCircle* arc = f->CreateCircle(plane, 10.0, 0.0, 0.5 * kPi);
  KRORevolutionSurface* cap = f->CreateRevolutionSurface(arc, KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1), 0.0,
                                                         2 * kPi);
  KROSurParam pole, equator;
  ASSERT_TRUE(cap->GetParamOfPoint(KROMathPoint(0, 0, 10), pole));
  ASSERT_TRUE(cap->GetParamOfPoint(KROMathPoint(10, 0, 0), equator));
  const double up = pole.GetU(), ue = equator.GetU();
  const double mid = 0.5 * (up + ue);
  const KROMathPoint pm = cap->EvalPoint(KROSurParam(mid, 1.0, cap));
  const double s = NormalAt(cap, mid, 1.0) * pm.ToVector() > 0.0 ? 1.0 : -1.0;
  // A third of the way past the pole, within the circle's own range.
  KROSurLimits box;
  cap->GetLimits(box);
  const double past = up + (up - ue) / 3.0;
  box.Widen(KROSurParam(past, 0.0, cap));
  for (const double d : {2.0, -4.0, 0.5}) {
    KROOffsetSurface* o = f->CreateOffsetSurface(cap, d, &box);
    const double radius = 10.0 + s * d;
    for (const double u : Steps(ue, past, 12)) {
      for (const double v : {0.0, 2.0, 5.0}) {
        const KROMathPoint p = cap->EvalPoint(KROSurParam(u, v, cap));
        const KROMathPoint q = o->EvalPoint(KROSurParam(u, v, o));
        EXPECT_NEAR(q.ToVector().Norm(), radius, 1e-12) << d << " " << u << " " << v;
        EXPECT_TRUE(Near(q.ToVector(), p.ToVector() * (radius / 10.0), 1e-12)) << d << " " << u << " " << v;
      }
    }
    EXPECT_TRUE(Near(o->EvalPoint(KROSurParam(up, 3.0, o)), KROMathPoint(0, 0, radius), 1e-12)) << d;
  }
  EXPECT_EQ(KeyOf([&] { f->CreateOffsetSurface(cap, -12.0 * s); }), "GeoObInOffsetValue");
  EXPECT_EQ(KeyOf([&] { f->CreateOffsetSurface(cap, -10.0 * s); }), "");
  EXPECT_EQ(KeyOf([&] { f->CreateOffsetSurface(cap, 50.0 * s); }), "");
}

// A cubic spline profile in the plane y = 0 that leaves the axis at right
// angles at (0, 0, 8) and comes down to (6, 0, 0), revolved about z. Its
// offsets by d: every sample lies at |d| from its base point, that point is
// the nearest point of the base, and the pole goes to (0, 0, 8 + s d) along
// the axis. Inwards the limit is the largest of the meridian's curvature
// and the parallels' (measured here on a fine table of the profile's
// closed-form derivatives): 0.98 of it is admitted, 1.02 refused.
TEST_F(GeomTest, RevolvedSplineOffsetsAtTheDistanceWithTheFootNearest) {
  const std::vector<KROMathPoint> poles = {{0, 0, 8}, {3, 0, 8}, {6, 0, 4}, {6, 0, 0}};
  KROCurve* profile = f->CreateNurbsCurve(KROKnotVector::Uniform(3, 1), poles);
  KRORevolutionSurface* dome = f->CreateRevolutionSurface(profile, KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1),
                                                          0.0, 2 * kPi);
  KROSurLimits limits;
  dome->GetLimits(limits);
  double u0, u1, v0, v1;
  limits.GetExtremities(u0, u1, v0, v1);
  KROSurParam top;
  ASSERT_TRUE(dome->GetParamOfPoint(KROMathPoint(0, 0, 8), top));
  const double mid = 0.5 * (u0 + u1);
  const KROMathPoint pm = dome->EvalPoint(KROSurParam(mid, 1.0, dome));
  // Outward: away from the point (0, 0, 0) inside the dome.
  const double s = NormalAt(dome, mid, 1.0) * pm.ToVector() > 0.0 ? 1.0 : -1.0;
  for (const double d : {0.5, -0.5, 1.5}) {
    KROOffsetSurface* o = f->CreateOffsetSurface(dome, d);
    for (const double u : Steps(u0, u1, 20)) {
      for (const double v : {0.0, 1.5, 4.0}) {
        const KROMathPoint p = dome->EvalPoint(KROSurParam(u, v, dome));
        const KROMathPoint q = o->EvalPoint(KROSurParam(u, v, o));
        EXPECT_NEAR(q.DistanceTo(p), std::fabs(d), 1e-12) << d << " " << u << " " << v;
        KROSurParam foot;
        double distance = 0.0;
        ASSERT_TRUE(dome->GetParamOfPoint(q, foot, nullptr, &distance));
        EXPECT_NEAR(distance, std::fabs(d), 1e-6) << d << " " << u << " " << v;
        EXPECT_LE(dome->EvalPoint(foot).DistanceTo(p), 1e-4) << d << " " << u << " " << v;
      }
    }
    EXPECT_TRUE(Near(o->EvalPoint(KROSurParam(top.GetU(), 2.0, o)), KROMathPoint(0, 0, 8 + s * d), 1e-12)) << d;
  }
  // The Bezier profile x(t), z(t) on [0, 1] and the curvatures towards the
  // inside of the dome: the meridian's and the parallel's (the normal line
  // meets the axis at x |C'| / |z'| inside).
  double most = 0.0;
  for (int i = 0; i <= 20000; ++i) {
    const double t = i / 20000.0, a = 1 - t;
    const double x = 9 * t * a * a + 18 * t * t * a + 6 * t * t * t;
    // Second derivatives of the cubic from its poles' differences.
    const double px[4] = {0, 3, 6, 6}, pz[4] = {8, 8, 4, 0};
    const double sx = 6 * (a * (px[2] - 2 * px[1] + px[0]) + t * (px[3] - 2 * px[2] + px[1]));
    const double sz = 6 * (a * (pz[2] - 2 * pz[1] + pz[0]) + t * (pz[3] - 2 * pz[2] + pz[1]));
    const double fx = 3 * (a * a * (px[1] - px[0]) + 2 * a * t * (px[2] - px[1]) + t * t * (px[3] - px[2]));
    const double fz = 3 * (a * a * (pz[1] - pz[0]) + 2 * a * t * (pz[2] - pz[1]) + t * t * (pz[3] - pz[2]));
    const double v = std::hypot(fx, fz);
    const double meridian = std::fabs(fx * sz - fz * sx) / (v * v * v);
    most = std::max(most, meridian);
    if (x > 1e-6) most = std::max(most, std::fabs(fz) / (x * v));
  }
  EXPECT_EQ(KeyOf([&] { f->CreateOffsetSurface(dome, -0.98 * s / most); }), "");
  EXPECT_EQ(KeyOf([&] { f->CreateOffsetSurface(dome, -1.02 * s / most); }), "GeoObInOffsetValue");
  EXPECT_EQ(KeyOf([&] { f->CreateOffsetSurface(dome, 40.0 * s); }), "");
}

// Curvature limits of revolved segments: parallel to the axis at 5 (a
// cylinder: inwards the parallels limit it at 5, as the cylinder class),
// a band of the cone away from its apex (rho in [2.5, 5]: the parallels'
// focal offset rho sqrt 5 / 2 is smallest at the band's top, 2.7951),
// and the whole cone with its apex (the apex sets no limit, as the cone
// class's does not).
TEST_F(GeomTest, RevolvedSegmentsAreLimitedByTheirParallelsAwayFromTheAxis) {
  auto revolve = [&](const KROMathPoint& a, const KROMathPoint& b) {
    return f->CreateRevolutionSurface(f->CreateLine(a, b), KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1), 0.0,
                                      2 * kPi);
  };
  // Our outward sign of each surface: +1 when its normal points away from
  // the axis.
  auto outward = [&](KROSurface* s) {
    KROSurLimits l;
    s->GetLimits(l);
    double u0, u1, v0, v1;
    l.GetExtremities(u0, u1, v0, v1);
    const KROMathPoint p = s->EvalPoint(KROSurParam(0.5 * (u0 + u1), 0.0, s));
    return NormalAt(s, 0.5 * (u0 + u1), 0.0) * KROMathVector(p.GetX(), p.GetY(), 0) > 0.0 ? 1.0 : -1.0;
  };
  struct Case {
    const char* name;
    KROMathPoint a, b;
    double inward;  // an inward offset, as a distance
    bool refused;
  };
  const double band = 2.5 * kSqrt5 / 2;
  const std::vector<Case> cases = {
      {"cylinder by 6", {5, 0, 0}, {5, 0, 10}, 6.0, true},
      {"cylinder by 5 collapses", {5, 0, 0}, {5, 0, 10}, 5.0, false},
      {"cylinder by 4.9", {5, 0, 0}, {5, 0, 10}, 4.9, false},
      {"band by 0.98 of its limit", {2.5, 0, 5}, {5, 0, 0}, 0.98 * band, false},
      {"band by 1.02 of its limit", {2.5, 0, 5}, {5, 0, 0}, 1.02 * band, true},
      {"whole cone by 4", {0, 0, 10}, {5, 0, 0}, 4.0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KROSurface* s = revolve(c.a, c.b);
    const double sign = outward(s);
    const int before = f->GetNbObjects();
    EXPECT_EQ(KeyOf([&] { f->CreateOffsetSurface(s, -sign * c.inward); }), c.refused ? "GeoObInOffsetValue" : "");
    EXPECT_EQ(f->GetNbObjects(), before + (c.refused ? 0 : 1));
    EXPECT_EQ(KeyOf([&] { f->CreateOffsetSurface(s, 100.0 * sign); }), "");
  }
}

}  // namespace
