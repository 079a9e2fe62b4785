// The homotopies on planes and cylinders, where the followed point is known
// in closed form.
#include <gtest/gtest.h>

#include <memory>

#include "../analysis/AnalysisTestUtil.h"
#include "KROCylinder.h"
#include "KROHomotopy.h"
#include "KROLine.h"
#include "KROMathAxis.h"
#include "KROPlane.h"
#include "KROSurLimits.h"
#include "KROSurface.h"

namespace {

// Fixture of three mutually perpendicular planes meeting at (10, 20, 30), with target offsets 1, 2
// and 3 along their normals. As lambda goes from 0 to 1 the followed point is (10 + lambda, 20 + 2
// lambda, 30 + 3 lambda), so a stop at a given lambda can be checked by hand. Tests take the start
// as it stands or spoil one entry of it before creating the homotopy.
class Homotopy3SurTest : public AnalysisTest {
 protected:
  void SetUp() override {
    AnalysisTest::SetUp();
    // x = 10, y = 20, z = 30 with normals +x, +y, +z; the parameters of the
    // third are (x, y).
    s[0] = f->CreatePlane(KROMathPoint(10, 0, 0), KROMathVector(0, 1, 0), KROMathVector(0, 0, 1));
    // The order of the two directions fixes the normal's sign: z x x = +y. Swapping them would
    // turn the normal to -y, and a positive offset would then lower y.
    s[1] = f->CreatePlane(KROMathPoint(0, 20, 0), KROMathVector(0, 0, 1), KROMathVector(1, 0, 0));
    s[2] = f->CreatePlane(KROMathPoint(0, 0, 30), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
    const KROMathPoint corner(10, 20, 30);
    for (int i = 0; i < 3; ++i) {
      // The corner lies on all three planes, so the three parameter pairs describe one common
      // point, which the homotopy needs as its start.
      s[i]->GetParamOfPoint(corner, start.params[i]);
      start.targetOffsets[i] = i + 1.0;
    }
  }
  KROSurface* s[3] = {nullptr, nullptr, nullptr};
  KROInitialPoint3Sur start;
};

TEST_F(Homotopy3SurTest, ReachesTheOffsetCorner) {
  // Without the last argument the homotopy has already run on return, so its results are read at
  // once. Passing 1 leaves the run to an explicit Run().
  std::unique_ptr<KROHomotopy3Sur> h(CreateHomotopy3Sur(f, s[0], s[1], s[2], start));
  EXPECT_EQ(h->GetDiagnostic(), 0);
  EXPECT_NEAR(h->GetReachedLambda(), 1.0, 1e-12);
  EXPECT_LE(h->GetReachedPoint().DistanceTo(KROMathPoint(11, 22, 33)), 1e-9);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(h->GetReachedOffset(i), i + 1.0, 1e-9);
    EXPECT_EQ(h->GetIsoStop(i + 1), 0);
    // The comparisons i == 0, 1, 2 build the unit normal of plane i. Stepping back from the corner
    // by its offset gives the foot: for i = 1, (11, 22, 33) - 2 y = (11, 20, 33).
    EXPECT_LE(s[i]->EvalPoint(h->GetReachedParam(i)).DistanceTo(KROMathPoint(11, 22, 33) -
                                                                  KROMathVector(i == 0, i == 1, i == 2) * (i + 1.0)),
              1e-9);
  }
}

// Three planes through (1, 2, 3), turned off the axes and at oblique angles
// to each other, their parameters skewed (directions neither unit nor
// square): the offsets' corner lies at each offset's distance from its
// plane, and each surface's point at its reached parameters is the corner's
// foot on it.
class Homotopy3SurPlanes : public AnalysisTest {};

TEST_F(Homotopy3SurPlanes, ReachesTheCornerOfObliquePlanes) {
  const KROMathPoint c(1, 2, 3);
  // Normals are first x second, before normalising: (2.8, 0.1, -0.4), (-0.33, 0.12, 1.1) and
  // (0.54, -0.72, 0.7). They are linearly independent, so the offset planes meet in exactly one
  // point.
  const KROMathVector first[3] = {KROMathVector(0, 2, 0.5), KROMathVector(1, 0, 0.3), KROMathVector(0.8, 0.6, 0)};
  const KROMathVector second[3] = {KROMathVector(0.2, 0.4, 1.5), KROMathVector(0.4, 1.1, 0),
                                   KROMathVector(-0.5, 0.5, 0.9)};
  // The negative value moves the second plane against its normal, so both directions of travel
  // occur in one run.
  const double offsets[3] = {1.0, -0.5, 2.0};
  KROSurface* s[3];
  KROInitialPoint3Sur start;
  for (int i = 0; i < 3; ++i) {
    s[i] = f->CreatePlane(c, first[i], second[i]);
    s[i]->GetParamOfPoint(c, start.params[i]);
    start.targetOffsets[i] = offsets[i];
  }
  std::unique_ptr<KROHomotopy3Sur> h(CreateHomotopy3Sur(f, s[0], s[1], s[2], start));
  ASSERT_EQ(h->GetDiagnostic(), 0);
  EXPECT_NEAR(h->GetReachedLambda(), 1.0, 1e-12);
  const KROMathPoint corner = h->GetReachedPoint();
  for (int i = 0; i < 3; ++i) {
    KROMathDirection n;
    ASSERT_TRUE(s[i]->EvaluateNormal(0.0, 0.0, n));
    // With a unit normal this product is the signed distance of the corner from the plane, so a
    // move to the wrong side fails too. A plane's normal is constant, so evaluating it at (0, 0)
    // is enough.
    EXPECT_NEAR((corner - c) * KROMathVector(n), offsets[i], 1e-9);
    EXPECT_LE(s[i]->EvalPoint(h->GetReachedParam(i)).DistanceTo(corner - KROMathVector(n) * offsets[i]), 1e-9);
  }
}

TEST_F(Homotopy3SurTest, StopsAtTheLimitsOfASurface) {
  // The final 1 postpones the run, so that the limits can still be set before Run().
  std::unique_ptr<KROHomotopy3Sur> h(CreateHomotopy3Sur(f, s[0], s[1], s[2], start, 1));
  KROSurLimits l;
  s[2]->GetLimits(l);
  // The third plane's u is x, which is 10 + lambda, so a maximum of 10.5 is met at lambda = 0.5
  // with offsets 0.5, 1 and 1.5. SetLimits counts surfaces from 0 whereas GetIsoStop counts from
  // 1: surface 2 here is stop 3 below.
  h->SetLimits(2, KROSurLimits(l.GetUMin(), 10.5, l.GetVMin(), l.GetVMax()));
  h->Run();
  EXPECT_EQ(h->GetDiagnostic(), KROHomStop | KROHomSpecifiedLimits);
  EXPECT_LE(h->GetReachedPoint().DistanceTo(KROMathPoint(10.5, 21, 31.5)), 1e-9);
  EXPECT_NEAR(h->GetReachedOffset(0), 0.5, 1e-9);
  EXPECT_NEAR(h->GetReachedOffset(1), 1.0, 1e-9);
  EXPECT_NEAR(h->GetReachedOffset(2), 1.5, 1e-9);
  EXPECT_EQ(h->GetIsoStop(1), 0);
  EXPECT_EQ(h->GetIsoStop(2), 0);
  EXPECT_EQ(h->GetIsoStop(3), KROHomUMax);
  EXPECT_NEAR(h->GetReachedParam(2).GetU(), 10.5, 1e-9);
}

TEST_F(Homotopy3SurTest, AStartOffTheThreeSurfacesHasNoIntersection) {
  // Moves the third surface's start point to (11, 20, 30) while the other two stay at (10, 20,
  // 30), so the three no longer agree.
  start.params[2] = KROSurParam(start.params[2].GetU() + 1.0, start.params[2].GetV());
  std::unique_ptr<KROHomotopy3Sur> h(CreateHomotopy3Sur(f, s[0], s[1], s[2], start));
  EXPECT_EQ(h->GetDiagnostic(), KROHomStop | KROHomNoIntersection);
}

TEST_F(Homotopy3SurTest, RefusesNullAndForeignSurfacesAndReadsBeforeRun) {
  KROGeoFactory* other = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001);
  KROSurface* foreign = other->CreatePlane(KROMathPoint(), KROMathVector(0, 0, 1));
  // The delete frees the homotopy if creation unexpectedly succeeds; the comparison then fails
  // without a leak.
  EXPECT_EQ(Raised([&] { delete CreateHomotopy3Sur(f, s[0], nullptr, s[2], start); }),
            "KROGeoOpInError:GeoObInNull");
  EXPECT_EQ(Raised([&] { delete CreateHomotopy3Sur(f, s[0], s[1], foreign, start); }),
            "KROGeoOpInError:GeoObInForeign");
  std::unique_ptr<KROHomotopy3Sur> h(CreateHomotopy3Sur(f, s[0], s[1], s[2], start, 1));
  EXPECT_EQ(Raised([&] { h->GetDiagnostic(); }), "KROGeoOpInError:GeoOpInNotRun");
  PLXCloseRootContainer(other);
}

// The seam of the cylinder r = 5, h = 10 about z (offset 1 outwards)
// against its bottom plane (offset 1 outwards, along -z): the curve runs
// past the segment's end to t = -1.
class HomotopyCrvSurTest : public AnalysisTest {
 protected:
  void SetUp() override {
    AnalysisTest::SetUp();
    cylinder = f->CreateCylinder(KROMathAxis(), 5.0, 0.0, 10.0, 0.0, 2.0 * 3.14159265358979323846);
    // x x -y = -z, so the plane's normal points out of the cylinder and a positive offset lowers
    // it.
    bottom = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, -1, 0));
    seam = f->CreateLine(KROMathPoint(5, 0, 0), KROMathPoint(5, 0, 10));
    start.curveParam = 0.0;
    bottom->GetParamOfPoint(KROMathPoint(5, 0, 0), start.param);
    // curveOffset is the distance from the cylinder carrying the curve, targetOffset the one from
    // the bottom plane. At lambda the point is (5 + lambda, 0, -lambda).
    start.curveOffset = 1.0;
    start.targetOffset = 1.0;
  }
  KROSurface* cylinder = nullptr;
  KROSurface* bottom = nullptr;
  KROCurve* seam = nullptr;
  KROInitialPointCrvSur start;
};

TEST_F(HomotopyCrvSurTest, CarriesTheSeamOntoTheOffsetBottom) {
  // The second support may be null or the same cylinder again; both must give the same answer.
  for (KROSurface* second : {static_cast<KROSurface*>(nullptr), cylinder}) {
    SCOPED_TRACE(second ? "both halves" : "one surface");
    std::unique_ptr<KROHomotopyCrvSur> h(CreateHomotopyCrvSur(f, seam, cylinder, second, bottom, start));
    EXPECT_EQ(h->GetDiagnostic(), 0);
    EXPECT_LE(h->GetReachedPoint().DistanceTo(KROMathPoint(6, 0, -1)), 1e-9);
    EXPECT_NEAR(h->GetReachedCurveParam(), -1.0, 1e-9);
    EXPECT_NEAR(h->GetReachedCurveOffset(), 1.0, 1e-12);
    EXPECT_NEAR(h->GetReachedOffset(), 1.0, 1e-12);
    // The line's reached parameter -1 lies before its first defining point, yet no curve end is
    // reported, since a line is not bounded by the points it was made from.
    EXPECT_EQ(h->GetReachedCurveEnd(), 0);
    EXPECT_LE(cylinder->EvalPoint(h->GetReachedParam0()).DistanceTo(KROMathPoint(5, 0, -1)), 1e-9);
  }
}

TEST_F(HomotopyCrvSurTest, StopsAtTheCurvesEnd) {
  std::unique_ptr<KROHomotopyCrvSur> h(CreateHomotopyCrvSur(f, seam, cylinder, nullptr, bottom, start, 1));
  KROCrvLimits l;
  seam->GetLimits(l);
  // Replaces the low end and keeps the curve's own high one. The line's parameter equals z here,
  // so -0.25 is met at lambda = 0.25.
  h->SetCurveLimits(KROCrvLimits(-0.25, l.GetHighValue()));
  h->Run();
  // A stop at a curve limit sets KROHomStop alone, unlike the surface limits above, which add
  // KROHomSpecifiedLimits; GetReachedCurveEnd tells which end it was, 1 being the low one.
  EXPECT_EQ(h->GetDiagnostic(), KROHomStop);
  EXPECT_EQ(h->GetReachedCurveEnd(), 1);
  EXPECT_NEAR(h->GetReachedLambda(), 0.25, 1e-9);
  EXPECT_LE(h->GetReachedPoint().DistanceTo(KROMathPoint(5.25, 0, -0.25)), 1e-9);
  // The foot (5, 0, -0.25) lies on the cylinder's seam, both of its u
  // borders, and below its v limits [0, 10]; there is no second surface.
  EXPECT_EQ(h->GetIsoStop(1), KROHomUMin | KROHomUMax);
  EXPECT_EQ(h->GetIsoStop(2), 0);
  // Index 3 is the target plane, whose borders are not reached.
  EXPECT_EQ(h->GetIsoStop(3), 0);
}

}  // namespace
