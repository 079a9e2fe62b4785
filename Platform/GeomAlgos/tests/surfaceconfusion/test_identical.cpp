// Whether two surfaces are one geometry, and their relative orientation:
// analytic surfaces whatever their charts (origins, scales, turns), draft
// surfaces over a plane, a cylinder or a cone, offsets of analytic surfaces,
// and a spline against its own copy. The orientation expected is read at a point
// lying on both, from the two normals there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "KROCone.h"
#include "KROCylinder.h"
#include "KRODraftSurface.h"
#include "KROGeoFactory.h"
#include "KROIdentical.h"
#include "KROKnotVector.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROMathTransformation.h"
#include "KRONurbsSurface.h"
#include "KROOffsetSurface.h"
#include "KROPlane.h"
#include "KROSphere.h"
#include "KROTorus.h"
#include "KROTransfoManager.h"

namespace {

struct Factory {
  Factory() : f(PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001)) {}
  ~Factory() { PLXCloseRootContainer(f); }
  double Res() const { return f->GetResolution(); }
  KROGeoFactory* f;
};

struct Answer {
  int identical, orientation;
};

// Both argument orders must give the same answer; empty limits are the
// surfaces' current ones.
Answer Compare(KROGeoFactory* f, KROSurface* a, KROSurface* b, const KROSurLimits& la = KROSurLimits(),
               const KROSurLimits& lb = KROSurLimits()) {
  Answer answers[2];
  for (int order = 0; order < 2; ++order) {
    std::unique_ptr<KROIdentical> op(CreateIdentical(f, order ? b : a, order ? a : b, 1));
    op->SetLimits(order ? lb : la, order ? la : lb);
    op->Run();
    answers[order] = {op->IsIdentical(), op->GetOrientation()};
  }
  EXPECT_EQ(answers[0].identical, answers[1].identical);
  EXPECT_EQ(answers[0].orientation, answers[1].orientation);
  return answers[0];
}

// +1 when the normals Su x Sv of a and b agree at p (a point of both), -1
// when they are opposed.
int OrientationAt(KROSurface* a, KROSurface* b, const KROMathPoint& p) {
  KROMathVector n[2];
  KROSurface* s[2] = {a, b};
  for (int k = 0; k < 2; ++k) {
    KROSurParam uv;
    KROSurLimits max;
    s[k]->GetMaxLimits(max);
    EXPECT_TRUE(s[k]->GetParamOfPoint(p, uv, &max));
    KROMathPoint q;
    KROMathVector su, sv;
    s[k]->Evaluate(uv.GetU(), uv.GetV(), &q, &su, &sv);
    EXPECT_LE(q.DistanceTo(p), s[k]->GetFactory()->GetResolution());
    n[k] = su ^ sv;
  }
  return n[0] * n[1] > 0.0 ? 1 : -1;
}

void ScaleInPlace(KROSurface* surface, const KROMathPoint& centre, double scale) {
  KROTransfoManager mover(KROMathTransformation::Scaling(centre, scale), nullptr, 2);
  mover.Add(surface);
  mover.Run();
  ASSERT_EQ(mover.GetImage(surface), surface);
}

// The plane z = 0 against planes of other charts: origins half the model
// size away (the two whole charts then overlap over a part only), turned in
// the plane, flipped, scaled about a point off the origin; and planes that
// differ by a few resolutions, a shift or a tilt. The whole current limits
// of both are compared (each reaches the model size).
TEST(Identical, PlanesWhateverTheirCharts) {
  Factory g;
  KROGeoFactory* f = g.f;
  const double m = f->GetModelSize(), res = g.Res();
  KROPlane* base = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  const double c = std::cos(0.7), s = std::sin(0.7);
  KROPlane* scaled = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(c, s, 0), KROMathVector(-s, c, 0));
  ScaleInPlace(scaled, KROMathPoint(7, -3, 0), 2.5);
  if (::testing::Test::HasFatalFailure()) return;
  // The chart is stretched and its origin moved: (1, 0) lies 2.5 from (0, 0).
  ASSERT_NEAR(scaled->EvalPoint(1.0, 0.0).DistanceTo(scaled->EvalPoint(0.0, 0.0)), 2.5, 1.0e-12);
  ASSERT_GT(scaled->EvalPoint(0.0, 0.0).DistanceTo(KROMathPoint(0, 0, 0)), 1.0);
  // A tilt that moves the far corners of the charts by ten resolutions.
  const double tilt = 10.0 * res / m;
  const struct {
    const char* name;
    KROPlane* other;
    int identical;
  } cases[] = {
      {"origin half the model size away",
       f->CreatePlane(KROMathPoint(m / 2, -m / 3, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0)), 1},
      {"origin away, turned in the plane",
       f->CreatePlane(KROMathPoint(-m / 2, m / 4, 0), KROMathVector(c, s, 0), KROMathVector(-s, c, 0)), 1},
      {"origin away, flipped", f->CreatePlane(KROMathPoint(m / 3, m / 3, 0), KROMathVector(0, 0, -1)), 1},
      {"turned and scaled about a point off the origin", scaled, 1},
      {"half a resolution above, origin away", f->CreatePlane(KROMathPoint(m / 2, 0, 0.5 * res), KROMathVector(0, 0, 1)),
       1},
      {"three resolutions above", f->CreatePlane(KROMathPoint(0, 0, 3.0 * res), KROMathVector(0, 0, 1)), 0},
      {"three resolutions below, flipped", f->CreatePlane(KROMathPoint(m / 2, 0, -3.0 * res), KROMathVector(0, 0, -1)),
       0},
      {"tilted", f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, std::sin(tilt), std::cos(tilt))), 0},
      {"perpendicular", f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0)), 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    const Answer a = Compare(f, base, k.other);
    EXPECT_EQ(a.identical, k.identical);
    EXPECT_EQ(a.orientation, k.identical ? OrientationAt(base, k.other, KROMathPoint(1, 2, 0)) : 0);
  }
  // Over a small part of each chart the tilted plane is the same plane.
  KROPlane* tilted = cases[7].other;
  KROSurParam lo, hi;
  ASSERT_TRUE(tilted->GetParamOfPoint(KROMathPoint(-1, -1, 0), lo));
  ASSERT_TRUE(tilted->GetParamOfPoint(KROMathPoint(1, 1, 0), hi));
  const KROSurLimits near(std::min(lo.GetU(), hi.GetU()), std::max(lo.GetU(), hi.GetU()),
                          std::min(lo.GetV(), hi.GetV()), std::max(lo.GetV(), hi.GetV()));
  const Answer a = Compare(f, base, tilted, KROSurLimits(-1, 1, -1, 1), near);
  EXPECT_EQ(a.identical, 1);
  EXPECT_EQ(a.orientation, 1);
}

// Cylinders, cones, spheres and tori against the same surface on a turned
// or reversed axis system (origins moved along the axis), and against
// surfaces a few resolutions off.
TEST(Identical, AxialSurfacesOnTurnedAxes) {
  Factory g;
  KROGeoFactory* f = g.f;
  const double res = g.Res();
  // The axis through (1, 2, 3) along (1, 1, 1), in two frames: one turned
  // about it and moved along it, one reversed.
  const KROMathDirection d(1, 1, 1), e1(1, -1, 0);
  const KROMathDirection e2(d ^ e1);
  const KROMathPoint o(1, 2, 3);
  const KROMathAxis axis(o, e1, e2, d);
  const double c = std::cos(2.0), s = std::sin(2.0);
  const KROMathAxis turned(o + d * 4.0, KROMathDirection(e1 * c + e2 * s), KROMathDirection(e2 * c - e1 * s), d);
  const KROMathAxis reversed(o - d * 3.0, e2, e1, KROMathDirection(d * -1.0));
  const KROMathAxis off(o + e1 * (3.0 * res), e1, e2, d);
  const double half = 0.4;                 // the cones' half-angle
  const double cone = KROPI / 2.0 - half;  // the angle the factory takes
  // A cone of radius 2 at o; moved along the axis by 4, its radius there is
  // 2 + 4 tan(half).
  const double r4 = 2.0 + 4.0 * std::tan(half);
  const struct {
    const char* name;
    KROSurface *a, *b;
    KROMathPoint common;  // a point of both when they are identical
    int identical;
  } cases[] = {
      {"cylinder, turned frame", f->CreateCylinder(axis, 2.0, -5.0, 5.0, 0.0, KRO2PI),
       f->CreateCylinder(turned, 2.0, -5.0, 5.0, 0.0, KRO2PI), o + e1 * 2.0, 1},
      {"cylinder, reversed frame", f->CreateCylinder(axis, 2.0, -5.0, 5.0, 0.0, KRO2PI),
       f->CreateCylinder(reversed, 2.0, -5.0, 5.0, 0.0, KRO2PI), o + e2 * 2.0, 1},
      {"cylinder, axis three resolutions away", f->CreateCylinder(axis, 2.0, -5.0, 5.0, 0.0, KRO2PI),
       f->CreateCylinder(off, 2.0, -5.0, 5.0, 0.0, KRO2PI), o, 0},
      {"cylinder, radius three resolutions more", f->CreateCylinder(axis, 2.0, -5.0, 5.0, 0.0, KRO2PI),
       f->CreateCylinder(turned, 2.0 + 3.0 * res, -5.0, 5.0, 0.0, KRO2PI), o, 0},
      {"sphere, turned frame", f->CreateSphere(axis, 3.0), f->CreateSphere(KROMathAxis(o, e2, e1, KROMathDirection(d * -1.0)), 3.0),
       o + e1 * 3.0, 1},
      {"sphere, centre three resolutions away", f->CreateSphere(axis, 3.0), f->CreateSphere(off, 3.0), o, 0},
      {"torus, turned frame", f->CreateTorus(axis, 5.0, 0.0, KRO2PI, 1.0, 0.0, KRO2PI),
       f->CreateTorus(KROMathAxis(o, KROMathDirection(e1 * c + e2 * s), KROMathDirection(e2 * c - e1 * s), d), 5.0, 0.0,
                      KRO2PI, 1.0, 0.0, KRO2PI),
       o + e1 * 6.0, 1},
      {"torus, minor radius three resolutions more", f->CreateTorus(axis, 5.0, 0.0, KRO2PI, 1.0, 0.0, KRO2PI),
       f->CreateTorus(axis, 5.0, 0.0, KRO2PI, 1.0 + 3.0 * res, 0.0, KRO2PI), o, 0},
      {"cone, turned frame moved along the axis", f->CreateCone(axis, 2.0, cone, 0.0, KRO2PI, 0.0, 6.0),
       f->CreateCone(turned, r4, cone, 0.0, KRO2PI, -4.0 / std::cos(half), 2.0),
       o + d * (2.0 * std::cos(half)) + e1 * (2.0 + 2.0 * std::sin(half)), 1},
      {"cone, half-angle a little wider", f->CreateCone(axis, 2.0, cone, 0.0, KRO2PI, 0.0, 6.0),
       f->CreateCone(axis, 2.0, cone - 3.0 * res / 6.0, 0.0, KRO2PI, 0.0, 6.0), o, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    const Answer a = Compare(f, k.a, k.b);
    EXPECT_EQ(a.identical, k.identical);
    EXPECT_EQ(a.orientation, k.identical ? OrientationAt(k.a, k.b, k.common) : 0);
  }
}

// Draft surfaces drafted from a line or a circle are their basis's plane,
// cylinder or cone (with the height along the pull as v): against that
// surface on another frame, against each other over two halves of a turn,
// with the height running the other way (the normal reversed), and against
// a cone a little wider or a plane a few resolutions off.
TEST(Identical, DraftSurfacesOverPlanesCylindersAndCones) {
  Factory g;
  KROGeoFactory* f = g.f;
  const double res = g.Res();
  const KROMathDirection d(1, 1, 1), e1(1, -1, 0);
  const KROMathDirection e2(d ^ e1);
  const KROMathPoint o(1, 2, 3);
  const KROMathAxis axis(o, e1, e2, d);
  const double c = std::cos(2.0), s = std::sin(2.0);
  const KROMathAxis turned(o + d * 4.0, KROMathDirection(e1 * c + e2 * s), KROMathDirection(e2 * c - e1 * s), d);
  const double half = 0.4, cone = KROPI / 2.0 - half, r4 = 2.0 + 4.0 * std::tan(half);
  KROSurface* basis = f->CreateCone(axis, 2.0, cone, 0.0, KRO2PI, 0.0, 6.0);
  // v is the height: the cone's v (along its generatrix) times cos(half).
  const double h = 6.0 * std::cos(half);
  auto draft = [&](KROSurface* b, double scale, double v0, double v1) {
    return KROCreateDraftSurface(f, b, scale, v0, v1, KROMathVector(d), half, 1, 1);
  };
  KROSurface* up = draft(basis, std::cos(half), 0.0, h);
  KROSurface* down = draft(basis, -std::cos(half), -h, 0.0);
  const KROMathPoint onCone = o + d * (2.0 * std::cos(half)) + e1 * (2.0 + 2.0 * std::sin(half));
  KROSurface* cylinder = f->CreateCylinder(axis, 2.0, -5.0, 5.0, 0.0, KRO2PI);
  KROSurface* plane = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  KROSurface* flipped = f->CreatePlane(KROMathPoint(5, -4, 0), KROMathVector(0, 0, -1));
  const struct {
    const char* name;
    KROSurface *a, *b;
    KROSurLimits la, lb;
    KROMathPoint common;
    int identical;
  } cases[] = {
      {"cone's draft against the cone on a turned frame", up,
       f->CreateCone(turned, r4, cone, 0.0, KRO2PI, -4.0 / std::cos(half), 2.0), KROSurLimits(), KROSurLimits(),
       onCone, 1},
      {"cone's draft over two halves of the turn", up, draft(basis, std::cos(half), 0.0, h),
       KROSurLimits(0.0, KROPI, 0.0, h), KROSurLimits(KROPI, KRO2PI, 0.0, h), onCone, 1},
      {"the height running down", up, down, KROSurLimits(), KROSurLimits(), onCone, 1},
      {"against a cone a little wider", up,
       draft(f->CreateCone(axis, 2.0, cone - 3.0 * res / 6.0, 0.0, KRO2PI, 0.0, 6.0), std::cos(half), 0.0, h),
       KROSurLimits(), KROSurLimits(), o, 0},
      {"cylinder's draft against the cylinder on a turned frame", draft(cylinder, 1.0, -5.0, 5.0),
       f->CreateCylinder(turned, 2.0, -5.0, 5.0, 0.0, KRO2PI), KROSurLimits(), KROSurLimits(), o + e1 * 2.0, 1},
      {"plane's draft against the plane flipped", draft(plane, -2.0, -20.0, 20.0), flipped, KROSurLimits(),
       KROSurLimits(), KROMathPoint(1, 2, 0), 1},
      {"plane's draft three resolutions below", draft(plane, 1.0, -10.0, 10.0),
       f->CreatePlane(KROMathPoint(0, 0, -3.0 * res), KROMathVector(0, 0, 1)), KROSurLimits(), KROSurLimits(),
       KROMathPoint(), 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    ASSERT_TRUE(k.a->IsATypeOf(KROTypeDraftSurface));
    const Answer a = Compare(f, k.a, k.b, k.la, k.lb);
    EXPECT_EQ(a.identical, k.identical);
    EXPECT_EQ(a.orientation, k.identical ? OrientationAt(k.a, k.b, k.common) : 0);
  }
}

// +1 when the normal Su x Sv of s at p points along `out`, -1 when against.
int Along(KROSurface* s, const KROMathPoint& p, const KROMathVector& out) {
  KROSurParam uv;
  KROSurLimits max;
  s->GetMaxLimits(max);
  EXPECT_TRUE(s->GetParamOfPoint(p, uv, &max));
  KROMathPoint q;
  KROMathVector su, sv;
  s->Evaluate(uv.GetU(), uv.GetV(), &q, &su, &sv);
  return (su ^ sv) * out > 0.0 ? 1 : -1;
}

// Offsets of planes, spheres, cylinders, cones and tori are those surfaces
// again: the plane moved along its normal, the sphere, cylinder and torus
// with another radius, the cone with its apex moved along the axis (at the
// axis origin its radius grows by the value over cos(half-angle)). Each
// against that surface on a turned or reversed frame (identical), with a
// radius or position three resolutions off (not), with its normal the
// other way (a flipped plane, a mirrored sphere: identical, opposed), an
// offset against another offset of the same geometry, an offset of an
// offset, and an offset against a surface of another kind. The value is
// along the base's normal, outward here (read from the base).
TEST(Identical, OffsetsOfAnalyticSurfaces) {
  Factory g;
  KROGeoFactory* f = g.f;
  const double res = g.Res();
  const KROMathDirection d(1, 1, 1), e1(1, -1, 0);
  const KROMathDirection e2(d ^ e1);
  const KROMathPoint o(1, 2, 3);
  const KROMathAxis axis(o, e1, e2, d);
  const double c = std::cos(2.0), s = std::sin(2.0);
  const KROMathAxis turned(o + d * 4.0, KROMathDirection(e1 * c + e2 * s), KROMathDirection(e2 * c - e1 * s), d);
  const KROMathAxis reversed(o - d * 3.0, e2, e1, KROMathDirection(d * -1.0));
  // Spheres and tori keep their centre: the frames turned or reversed at o.
  const KROMathAxis spun(o, KROMathDirection(e1 * c + e2 * s), KROMathDirection(e2 * c - e1 * s), d);
  const KROMathAxis flipped(o, e2, e1, KROMathDirection(d * -1.0));
  const KROMathVector n = KROMathVector(e1 ^ e2);
  auto offset = [&](KROSurface* base, double value) -> KROSurface* { return f->CreateOffsetSurface(base, value); };

  KROPlane* plane = f->CreatePlane(o, KROMathVector(e1), KROMathVector(e2));
  ASSERT_EQ(Along(plane, o, n), 1);
  KROSurface* sphere = f->CreateSphere(axis, 3.0);
  KROSurface* cylinder = f->CreateCylinder(axis, 2.0, -5.0, 5.0, 0.0, KRO2PI);
  const double half = 0.4, cone = KROPI / 2.0 - half;
  KROSurface* coneBase = f->CreateCone(axis, 2.0, cone, 0.0, KRO2PI, 0.0, 6.0);
  KROSurface* torus = f->CreateTorus(axis, 5.0, 0.0, KRO2PI, 1.0, 0.0, KRO2PI);
  // The bases' normals leave their matter.
  ASSERT_EQ(Along(sphere, o + e1 * 3.0, KROMathVector(e1)), 1);
  ASSERT_EQ(Along(cylinder, o + e1 * 2.0, KROMathVector(e1)), 1);
  ASSERT_EQ(Along(torus, o + e1 * 6.0, KROMathVector(e1)), 1);
  const KROMathPoint onCone = o + d * (2.0 * std::cos(half)) + e1 * (2.0 + 2.0 * std::sin(half));
  ASSERT_EQ(Along(coneBase, onCone, KROMathVector(e1)), 1);
  // The cone by +1: a cone of radius 2 + 1/cos(half) at o, here taken on the
  // turned frame (4 further along the axis, where it is 4 tan(half) wider).
  const double coneR = 2.0 + 1.0 / std::cos(half), coneR4 = coneR + 4.0 * std::tan(half);
  const KROMathPoint onOffsetCone = onCone + KROMathVector(e1) * std::cos(half) - KROMathVector(d) * std::sin(half);
  KROSurface* mirrored = static_cast<KROSurface*>(
      KROTransformedCopy(f->CreateSphere(axis, 4.0), KROMathTransformation::Mirror(o)));
  ASSERT_EQ(Along(mirrored, o + e1 * 4.0, KROMathVector(e1)), -1);
  const struct {
    const char* name;
    KROSurface *a, *b;
    KROMathPoint common;  // a point of both when they are identical
    int identical;
  } cases[] = {
      {"plane by +2, the plane there", offset(plane, 2.0),
       f->CreatePlane(o + n * 2.0 + KROMathVector(e1) * 7.0, KROMathVector(e2), KROMathVector(e1) * -1.0),
       o + n * 2.0, 1},
      {"plane by +2, the plane there flipped", offset(plane, 2.0), f->CreatePlane(o + n * 2.0, n * -1.0),
       o + n * 2.0, 1},
      {"plane by -1, the plane three resolutions off", offset(plane, -1.0),
       f->CreatePlane(o - n * (1.0 + 3.0 * res), n), o, 0},
      {"sphere by +1, the sphere of radius 4 on a reversed frame", offset(sphere, 1.0), f->CreateSphere(flipped, 4.0),
       o + e2 * 4.0, 1},
      {"sphere by -1, the sphere of radius 2 on a turned frame", offset(sphere, -1.0), f->CreateSphere(spun, 2.0),
       o + e1 * 2.0, 1},
      {"sphere by +1, the mirrored sphere of radius 4", offset(sphere, 1.0), mirrored, o + e1 * 4.0, 1},
      {"sphere by +1, radius three resolutions more", offset(sphere, 1.0), f->CreateSphere(axis, 4.0 + 3.0 * res), o,
       0},
      {"sphere by +1 against a sphere of radius 5 by -1", offset(sphere, 1.0),
       offset(f->CreateSphere(spun, 5.0), -1.0), o - e2 * 4.0, 1},
      {"sphere by +1, centre three resolutions away", offset(sphere, 1.0),
       f->CreateSphere(KROMathAxis(o + e1 * (3.0 * res), e1, e2, d), 4.0), o, 0},
      {"cylinder by +1, the cylinder of radius 3 on a turned frame", offset(cylinder, 1.0),
       f->CreateCylinder(turned, 3.0, -9.0, 1.0, 0.0, KRO2PI), o + e1 * 3.0, 1},
      {"cylinder by -1.5, the cylinder of radius 0.5 on a reversed frame", offset(cylinder, -1.5),
       f->CreateCylinder(reversed, 0.5, -2.0, 8.0, 0.0, KRO2PI), o + e2 * 0.5, 1},
      {"cylinder by +0.5 twice, the cylinder of radius 3", offset(offset(cylinder, 0.5), 0.5),
       f->CreateCylinder(axis, 3.0, -5.0, 5.0, 0.0, KRO2PI), o - e2 * 3.0, 1},
      {"cylinder by +1, radius three resolutions less", offset(cylinder, 1.0),
       f->CreateCylinder(axis, 3.0 - 3.0 * res, -5.0, 5.0, 0.0, KRO2PI), o, 0},
      {"cylinder by +1, the axis tilted", offset(cylinder, 1.0),
       f->CreateCylinder(KROMathAxis(o, KROMathDirection(e1 * std::cos(1e-3) + d * std::sin(1e-3)), e2,
                                     KROMathDirection(d * std::cos(1e-3) - e1 * std::sin(1e-3))),
                         3.0, -5.0, 5.0, 0.0, KRO2PI),
       o, 0},
      {"cylinder by +1 against the sphere of radius 3", offset(cylinder, 1.0), f->CreateSphere(axis, 3.0), o, 0},
      {"cone by +1, the cone on a turned frame", offset(coneBase, 1.0),
       f->CreateCone(turned, coneR4, cone, 0.0, KRO2PI, -6.0, 4.0), onOffsetCone, 1},
      {"cone by +1, the cone three resolutions wider", offset(coneBase, 1.0),
       f->CreateCone(axis, coneR + 3.0 * res, cone, 0.0, KRO2PI, -2.0, 6.0), o, 0},
      {"cone by +1, the half-angle a little wider", offset(coneBase, 1.0),
       f->CreateCone(axis, coneR, cone - 3.0 * res / 8.0, 0.0, KRO2PI, -2.0, 6.0), o, 0},
      {"torus by +0.5, the torus of tube 1.5 on a turned frame", offset(torus, 0.5),
       f->CreateTorus(spun, 5.0, 0.0, KRO2PI, 1.5, 0.0, KRO2PI), o + e1 * 6.5, 1},
      {"torus by -0.5 against a torus of tube 0.25 by +0.25", offset(torus, -0.5),
       offset(f->CreateTorus(flipped, 5.0, 0.0, KRO2PI, 0.25, 0.0, KRO2PI), 0.25), o + e1 * 5.5, 1},
      {"torus by +0.5, tube three resolutions thicker", offset(torus, 0.5),
       f->CreateTorus(axis, 5.0, 0.0, KRO2PI, 1.5 + 3.0 * res, 0.0, KRO2PI), o, 0},
      {"torus by +0.5, major radius three resolutions more", offset(torus, 0.5),
       f->CreateTorus(axis, 5.0 + 3.0 * res, 0.0, KRO2PI, 1.5, 0.0, KRO2PI), o, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    const Answer a = Compare(f, k.a, k.b);
    EXPECT_EQ(a.identical, k.identical);
    EXPECT_EQ(a.orientation, k.identical ? OrientationAt(k.a, k.b, k.common) : 0);
  }
  // The flipped plane and the mirrored sphere are opposed.
  EXPECT_EQ(Compare(f, cases[1].a, cases[1].b).orientation, -1);
  EXPECT_EQ(Compare(f, cases[5].a, cases[5].b).orientation, -1);
  // Over two halves of the turn an offset cylinder is still its cylinder.
  KROSurface* wider = offset(cylinder, 1.0);
  KROSurface* other = f->CreateCylinder(turned, 3.0, -9.0, 1.0, 0.0, KRO2PI);
  KROSurLimits la, lb;
  wider->GetLimits(la);
  other->GetLimits(lb);
  const double ma = 0.5 * (la.GetUMin() + la.GetUMax()), mb = 0.5 * (lb.GetUMin() + lb.GetUMax());
  const Answer halves = Compare(f, wider, other, KROSurLimits(la.GetUMin(), ma, la.GetVMin(), la.GetVMax()),
                                KROSurLimits(mb, lb.GetUMax(), lb.GetVMin(), lb.GetVMax()));
  EXPECT_EQ(halves.identical, 1);
  EXPECT_EQ(halves.orientation, 1);
}

// A bicubic patch against its own copy: identical, in the same sense, also
// moved by half a resolution; the copy moved by three resolutions, or
// turned a little about the patch's middle, is not.
TEST(Identical, SplineAgainstItsCopy) {
  Factory g;
  KROGeoFactory* f = g.f;
  const double res = g.Res();
  const int n = 4;
  std::vector<double> knots;
  std::vector<int> mult;
  for (int k = 0; k <= n - 3; ++k) {
    knots.push_back(k);
    mult.push_back(k == 0 || k == n - 3 ? 4 : 1);
  }
  const KROKnotVector kv(3, 0, knots, mult);
  std::vector<KROMathPoint> poles;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) poles.emplace_back(2.0 * i, 2.0 * j, std::sin(0.9 * i) * std::cos(0.7 * j));
  KROSurface* patch = f->CreateNurbsSurface(kv, kv, poles);
  const KROMathPoint middle = patch->EvalPoint(1.5, 1.5);
  const struct {
    const char* name;
    KROMathTransformation move;
    int identical;
  } cases[] = {
      {"copy", KROMathTransformation::Identity(), 1},
      {"moved by half a resolution", KROMathTransformation::Translation(KROMathVector(0, 0, 0.5 * res)), 1},
      {"moved by three resolutions", KROMathTransformation::Translation(KROMathVector(0, 0, 3.0 * res)), 0},
      {"turned about the middle", KROMathTransformation::Rotation(middle, KROMathVector(1, 0, 0), 10.0 * res), 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    auto* copy = static_cast<KROSurface*>(KROTransformedCopy(patch, k.move));
    ASSERT_NE(copy, patch);
    const Answer a = Compare(f, patch, copy);
    EXPECT_EQ(a.identical, k.identical);
    EXPECT_EQ(a.orientation, k.identical);
  }
}

}  // namespace
