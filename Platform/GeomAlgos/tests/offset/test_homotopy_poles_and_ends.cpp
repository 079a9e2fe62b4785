// The homotopies at a pole of a sphere and at the end of a bounded curve,
// where the stopping point is known in closed form.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "../analysis/AnalysisTestUtil.h"
#include "KROCrvParam.h"
#include "KROCurve.h"
#include "KROCylinder.h"
#include "KROHomotopy.h"
#include "KROKnotVector.h"
#include "KROLine.h"
#include "KROMathAxis.h"
#include "KRONurbsCurve.h"
#include "KROPlane.h"
#include "KROSphere.h"
#include "KROSurface.h"

namespace {

const double kPi = 3.14159265358979323846;

// The sphere R = 10 about the origin (poles on the z axis) moved outward
// by 2 against the planes x = -1 and y = -1 moved by 2 along +x and +y:
// at lambda the point is (-1 + 2 lambda, -1 + 2 lambda, z) with |p| = 10 +
// 2 lambda, on the z axis at lambda = 1/2, z = 11: the sphere's pole.
TEST_F(AnalysisTest, Homotopy3SurReportsTheSpheresPole) {
  KROSurface* s[3] = {f->CreatePlane(KROMathPoint(-1, 0, 0), KROMathVector(0, 1, 0), KROMathVector(0, 0, 1)),
                      f->CreatePlane(KROMathPoint(0, -1, 0), KROMathVector(0, 0, 1), KROMathVector(1, 0, 0)),
                      f->CreateSphere(KROMathPoint(0, 0, 0), 10.0)};
  const KROMathPoint from(-1, -1, std::sqrt(98.0));
  KROInitialPoint3Sur start;
  for (int i = 0; i < 3; ++i) {
    s[i]->GetParamOfPoint(from, start.params[i]);
    start.targetOffsets[i] = 2.0;
  }
  // The surfaces in every order: the pole is reported on the sphere's index.
  const int orders[3][3] = {{0, 1, 2}, {2, 0, 1}, {1, 2, 0}};
  for (const auto& o : orders) {
    KROInitialPoint3Sur st;
    for (int k = 0; k < 3; ++k) {
      st.params[k] = start.params[o[k]];
      st.targetOffsets[k] = start.targetOffsets[o[k]];
    }
    std::unique_ptr<KROHomotopy3Sur> h(CreateHomotopy3Sur(f, s[o[0]], s[o[1]], s[o[2]], st));
    const int sphere = o[0] == 2 ? 0 : o[1] == 2 ? 1 : 2;
    SCOPED_TRACE(sphere);
    EXPECT_EQ(h->GetDiagnostic(), KROHomStop | KROHomGoToPole);
    EXPECT_EQ(h->GetPoleSurface(), sphere);
    EXPECT_NEAR(h->GetReachedLambda(), 0.5, Res());
    EXPECT_LE(h->GetReachedPoint().DistanceTo(KROMathPoint(0, 0, 11)), Res());
    // The planes' offsets meet along the axis, the sphere's normal there:
    // the pole parameters follow the common point, which comes in along
    // the meridian of longitude 5 pi / 4 and goes on along that of pi / 4
    // (the sphere's parameters are arc lengths: 10 times the angles).
    const std::vector<KROSurParam>& poles = h->GetPoleParams();
    ASSERT_EQ(poles.size(), 3u);
    EXPECT_NEAR(poles[0].GetU(), 10.0 * 0.25 * kPi, 1e-6);
    EXPECT_NEAR(poles[1].GetU(), 10.0 * 1.25 * kPi, 1e-6);
    for (int k = 0; k < 2; ++k) EXPECT_NEAR(poles[k].GetV(), 10.0 * 0.5 * kPi, 1e-9);
    EXPECT_EQ(poles[2].GetU(), h->GetReachedParam(sphere).GetU());
    EXPECT_EQ(poles[2].GetV(), h->GetReachedParam(sphere).GetV());
  }

  // Started at the pole itself: the start is reported, nothing moves.
  KROInitialPoint3Sur atPole;
  for (int i = 0; i < 3; ++i) atPole.targetOffsets[i] = 2.0;
  KROSurface* through[3] = {f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 1, 0), KROMathVector(0, 0, 1)),
                            f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1), KROMathVector(1, 0, 0)),
                            s[2]};
  for (int i = 0; i < 3; ++i) through[i]->GetParamOfPoint(KROMathPoint(0, 0, 10), atPole.params[i]);
  std::unique_ptr<KROHomotopy3Sur> h(CreateHomotopy3Sur(f, through[0], through[1], through[2], atPole));
  EXPECT_EQ(h->GetDiagnostic(), KROHomStop | KROHomStartFromPole);
  EXPECT_EQ(h->GetPoleSurface(), 2);
  EXPECT_TRUE(h->GetPoleParams().empty());
}

// The sphere R = 10 held, the plane x = -1 moved by 2 along +x and the
// plane y + z = 10 held: the common point reaches the north pole at
// lambda = 1/2, where the planes meet along (0, -1, 1): it leaves the pole
// along the meridians of longitude 3 pi / 2 and pi / 2, seen on the
// sphere's tangent plane; the sphere turned about z by 0.3 shifts them by
// -0.3.
TEST_F(AnalysisTest, Homotopy3SurPoleParamsAlongThePlanesLine) {
  for (const double turn : {0.0, 0.3}) {
    SCOPED_TRACE(turn);
    const KROMathAxis axis(KROMathPoint(), KROMathDirection(std::cos(turn), std::sin(turn), 0),
                           KROMathDirection(-std::sin(turn), std::cos(turn), 0), KROMathDirection(0, 0, 1));
    KROSurface* s[3] = {f->CreatePlane(KROMathPoint(-1, 0, 0), KROMathVector(0, 1, 0), KROMathVector(0, 0, 1)),
                        f->CreatePlane(KROMathPoint(0, 0, 10), KROMathVector(1, 0, 0), KROMathVector(0, -1, 1)),
                        f->CreateSphere(axis, 10.0)};
    // On the planes at lambda = 0: x = -1, y = 10 - z, on the sphere.
    const double z = (20.0 + std::sqrt(392.0)) / 4.0;
    const KROMathPoint from(-1, 10 - z, z);
    KROInitialPoint3Sur start;
    for (int i = 0; i < 3; ++i) s[i]->GetParamOfPoint(from, start.params[i]);
    start.targetOffsets[0] = 2.0;
    std::unique_ptr<KROHomotopy3Sur> h(CreateHomotopy3Sur(f, s[0], s[1], s[2], start));
    // The sphere's border of latitude pi / 2 is reached there: it is the
    // pole, and no border to extrapolate over.
    ASSERT_EQ(h->GetDiagnostic(), KROHomStop | KROHomGoToPole);
    EXPECT_EQ(h->GetIsoStop(3), 0);
    ASSERT_EQ(h->GetPoleSurface(), 2);
    const std::vector<KROSurParam>& poles = h->GetPoleParams();
    ASSERT_EQ(poles.size(), 3u);
    // The sphere's parameters are arc lengths: 10 times the angles; the two
    // ways along the line in either order.
    const double expected[2] = {10.0 * (0.5 * kPi - turn), 10.0 * (1.5 * kPi - turn)};
    const int first = poles[0].GetU() < poles[1].GetU() ? 0 : 1;
    for (int k = 0; k < 2; ++k) {
      EXPECT_NEAR(poles[k == 0 ? first : 1 - first].GetU(), expected[k], 1e-5) << k;
      EXPECT_NEAR(poles[k].GetV(), 10.0 * 0.5 * kPi, 1e-9);
    }
  }
}

// The line x = 0 on the plane y = -1 (normal +y), its side moved by 2
// along +y, against the sphere moved outward by 2: at lambda the point is
// (0, -1 + 2 lambda, t) with t = 10 + 2 lambda on the axis, the pole at
// lambda = 1/2, (0, 0, 11).
TEST_F(AnalysisTest, HomotopyCrvSurReportsTheSpheresPole) {
  KROSurface* plane = f->CreatePlane(KROMathPoint(0, -1, 0), KROMathVector(0, 0, 1), KROMathVector(1, 0, 0));
  KROSurface* sphere = f->CreateSphere(KROMathPoint(0, 0, 0), 10.0);
  KROCurve* line = f->CreateLine(KROMathPoint(0, -1, 0), KROMathPoint(0, -1, 20));
  const KROMathPoint from(0, -1, std::sqrt(99.0));
  KROInitialPointCrvSur start;
  KROCrvParam t;
  ASSERT_TRUE(line->GetParamOfPoint(from, t));
  start.curveParam = t.GetParam();
  sphere->GetParamOfPoint(from, start.param);
  start.curveOffset = 2.0;
  start.targetOffset = 2.0;
  std::unique_ptr<KROHomotopyCrvSur> h(CreateHomotopyCrvSur(f, line, plane, nullptr, sphere, start));
  EXPECT_EQ(h->GetDiagnostic(), KROHomStop | KROHomGoToPole);
  EXPECT_NEAR(h->GetReachedLambda(), 0.5, Res());
  EXPECT_LE(h->GetReachedPoint().DistanceTo(KROMathPoint(0, 0, 11)), Res());
  EXPECT_EQ(h->GetReachedCurveEnd(), 0);
  EXPECT_EQ(h->GetIsoStop(3), 0);

  // The same line through the pole: the start is reported.
  KROSurface* through = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1), KROMathVector(1, 0, 0));
  KROCurve* axis = f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 20));
  ASSERT_TRUE(axis->GetParamOfPoint(KROMathPoint(0, 0, 10), t));
  start.curveParam = t.GetParam();
  sphere->GetParamOfPoint(KROMathPoint(0, 0, 10), start.param);
  std::unique_ptr<KROHomotopyCrvSur> g(CreateHomotopyCrvSur(f, axis, through, nullptr, sphere, start));
  EXPECT_EQ(g->GetDiagnostic(), KROHomStop | KROHomStartFromPole);
}

// A bounded curve stops the homotopy at its own end, without curve limits
// set: the segment of a degree-1 spline on the cylinder r = 5's seam from
// z = -0.25 to 10 (either way), its side moved by 1 outward, against the
// bottom plane moved down by 1. At lambda the point is (5 + lambda, 0,
// -lambda): the curve ends at lambda = 0.25, (5.25, 0, -0.25), at its
// start (1) or its end (2) by the spline's direction. An unbounded line
// through the same points runs on to (6, 0, -1).
TEST_F(AnalysisTest, HomotopyCrvSurStopsAtTheCurvesOwnEnd) {
  KROSurface* cylinder = f->CreateCylinder(KROMathAxis(), 5.0, 0.0, 10.0, 0.0, 2.0 * 3.14159265358979323846);
  KROSurface* bottom = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, -1, 0));
  const KROMathPoint low(5, 0, -0.25), high(5, 0, 10), from(5, 0, 0);
  struct Case {
    const char* name;
    KROCurve* curve;
    int end;
  };
  const Case cases[] = {
      {"spline upwards", f->CreateNurbsCurve(KROKnotVector::Uniform(1, 1), {low, high}), 1},
      {"spline downwards", f->CreateNurbsCurve(KROKnotVector::Uniform(1, 1), {high, low}), 2},
      {"line", f->CreateLine(low, high), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KROInitialPointCrvSur start;
    KROCrvParam t;
    ASSERT_TRUE(c.curve->GetParamOfPoint(from, t));
    start.curveParam = t.GetParam();
    bottom->GetParamOfPoint(from, start.param);
    start.curveOffset = 1.0;
    start.targetOffset = 1.0;
    std::unique_ptr<KROHomotopyCrvSur> h(CreateHomotopyCrvSur(f, c.curve, cylinder, nullptr, bottom, start));
    EXPECT_EQ(h->GetReachedCurveEnd(), c.end);
    if (c.end) {
      EXPECT_EQ(h->GetDiagnostic(), KROHomStop);
      EXPECT_NEAR(h->GetReachedLambda(), 0.25, 1e-9);
      EXPECT_LE(h->GetReachedPoint().DistanceTo(KROMathPoint(5.25, 0, -0.25)), 1e-9);
      EXPECT_LE(c.curve->EvalPoint(h->GetReachedCurveParam()).DistanceTo(low), 1e-9);
      // The foot lies on the cylinder's seam: both of its u borders.
      EXPECT_EQ(h->GetIsoStop(1), KROHomUMin | KROHomUMax);
    } else {
      EXPECT_EQ(h->GetDiagnostic(), 0);
      EXPECT_LE(h->GetReachedPoint().DistanceTo(KROMathPoint(6, 0, -1)), 1e-9);
    }
    EXPECT_EQ(h->GetIsoStop(3), 0);
  }
}

}  // namespace
