// Whether two surfaces are one geometry, and their relative orientation:
// analytic surfaces whatever their charts (origins, scales, turns), draft
// surfaces over a plane, a cylinder or a cone, and a spline against its own
// copy. The orientation expected is read at a point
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
