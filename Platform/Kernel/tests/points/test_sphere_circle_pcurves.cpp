// Pcurves of circles on a sphere in closed form: their image is the circle,
// across the seam and round the axis, and none is made through a pole.
#include <algorithm>

#include "KROMathDirection.h"
#include "KROSphere.h"
#include "KROSphereCirclePCurve.h"
#include "PointsFixture.h"

namespace {

struct CircleCase {
  const char* name;
  KROMathVector normal;  // of the circle's plane
  double offset;         // of the plane from the sphere's centre
  bool made;
};

class SphereCirclePCurveTest : public PointsTest, public ::testing::WithParamInterface<CircleCase> {};

TEST_P(SphereCirclePCurveTest, ImageIsTheCircleWithoutJumps) {
  const CircleCase& c = GetParam();
  const double radius = 5.0;
  KROSurface* sphere = f->CreateSphere(KROMathPoint(1, 2, 3), radius);
  const KROMathVector n = c.normal * (1.0 / c.normal.Norm());
  KROMathVector first = n ^ KROMathVector(0, 1, 0);
  first = first * (1.0 / first.Norm());
  const KROMathVector second = n ^ first;
  const KROMathPoint centre = KROMathPoint(1, 2, 3) + n * c.offset;
  KROCurve* circle = f->CreateCircle(
      KROMathAxis(centre, KROMathDirection(first), KROMathDirection(second), KROMathDirection(n)),
      std::sqrt(radius * radius - c.offset * c.offset), 0.0, KRO2PI);
  const double t0 = circle->GetStartParam().GetParam(), t1 = circle->GetEndParam().GetParam();
  KROSurParam start;
  ASSERT_TRUE(sphere->GetParamOfPoint(circle->EvalPoint(t0), start));
  KROPCurve* pc = kro_platform::KROCreateSphereCirclePCurve(f, sphere, circle, t0, t1, start.GetU(),
                                                            start.GetV(), f->GetResolution());
  ASSERT_EQ(pc != nullptr, c.made);
  if (!pc) return;
  EXPECT_EQ(pc->GetSurface(), sphere);
  KROMathPoint2D first2;
  pc->EvaluateUV(t0, &first2);
  EXPECT_NEAR(first2.GetX(), start.GetU(), 1e-9);
  // Beyond the limits too: a turn before and after.
  const int samples = 720;
  const double lo = t0 - (t1 - t0), hi = t1 + (t1 - t0), step = (hi - lo) / samples;
  KROMathPoint2D prev;
  for (int i = 0; i <= samples; ++i) {
    const double t = lo + step * i;
    KROMathPoint2D uv;
    KROMathVector2D d1;
    pc->EvaluateUV(t, &uv, &d1);
    const KROMathPoint on = sphere->EvalPoint(uv.GetX(), uv.GetY());
    ASSERT_LE(on.DistanceTo(circle->EvalPoint(t)), 1e-12 * radius) << t;
    if (i > 0) {
      // No jump: a step moves the point by about its speed.
      ASSERT_LE(std::hypot(uv.GetX() - prev.GetX(), uv.GetY() - prev.GetY()), 2.0 * d1.Norm() * step + 1e-9) << t;
    }
    // The derivative against a central difference.
    const double h = 1e-6;
    KROMathPoint2D a, b;
    pc->EvaluateUV(t - h, &a);
    pc->EvaluateUV(t + h, &b);
    EXPECT_NEAR(d1.GetX(), (b.GetX() - a.GetX()) / (2 * h), 1e-5 * (1.0 + d1.Norm())) << t;
    EXPECT_NEAR(d1.GetY(), (b.GetY() - a.GetY()) / (2 * h), 1e-5 * (1.0 + d1.Norm())) << t;
    prev = uv;
  }
  // The image's box holds the circle.
  KROMathBox box;
  pc->GetBoundingBox(box);
  KROMathBox exact;
  circle->GetBoundingBox(exact);
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(box.GetMin(k), exact.GetMin(k), 1e-6);
    EXPECT_NEAR(box.GetMax(k), exact.GetMax(k), 1e-6);
  }
  // The parameter box is the tight box of the image: a dense walk along the
  // arc stays inside it and comes within the walk's pitch of each side.
  KROSurLimits params;
  pc->GetParamBox(params);
  double umin = first2.GetX(), umax = umin, vmin = first2.GetY(), vmax = vmin;
  const int walk = 20000;
  for (int i = 0; i <= walk; ++i) {
    KROMathPoint2D uv;
    pc->EvaluateUV(t0 + (t1 - t0) * i / walk, &uv);
    umin = std::min(umin, uv.GetX());
    umax = std::max(umax, uv.GetX());
    vmin = std::min(vmin, uv.GetY());
    vmax = std::max(vmax, uv.GetY());
  }
  EXPECT_NEAR(params.GetUMin(), umin, 1e-6);
  EXPECT_NEAR(params.GetUMax(), umax, 1e-6);
  EXPECT_NEAR(params.GetVMin(), vmin, 1e-6);
  EXPECT_NEAR(params.GetVMax(), vmax, 1e-6);
  EXPECT_LE(params.GetUMin(), umin + 1e-12);
  EXPECT_GE(params.GetUMax(), umax - 1e-12);
  EXPECT_LE(params.GetVMin(), vmin + 1e-12);
  EXPECT_GE(params.GetVMax(), vmax - 1e-12);
  // Carried onto another object of the same sphere: the same parameters.
  EXPECT_TRUE(kro_platform::KROIsSphereCirclePCurve(pc));
  KROSurface* twin = f->CreateSphere(KROMathPoint(1, 2, 3), radius);
  KROPCurve* copy = kro_platform::KROCopySphereCirclePCurve(f, pc, twin);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetSurface(), twin);
  for (double t : {t0, 0.5 * (t0 + t1), t1}) {
    KROMathPoint2D a, b;
    pc->EvaluateUV(t, &a);
    copy->EvaluateUV(t, &b);
    EXPECT_EQ(a.GetX(), b.GetX());
    EXPECT_EQ(a.GetY(), b.GetY());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Circles, SphereCirclePCurveTest,
    ::testing::Values(CircleCase{"across_the_seam", KROMathVector(1, 0.3, 0.2), 3.0, true},
                      CircleCase{"round_the_axis", KROMathVector(0.3, 0.1, 1), 2.0, true},
                      CircleCase{"round_the_axis_backwards", KROMathVector(0.3, 0.1, -1), 1.0, true},
                      CircleCase{"near_a_pole", KROMathVector(0.3, 0, 1), 4.5, true},
                      CircleCase{"great_circle", KROMathVector(0.2, 1, 0.1), 0.0, true},
                      CircleCase{"through_a_pole", KROMathVector(1, 0, 0), 0.0, false}),
    [](const ::testing::TestParamInfo<CircleCase>& info) { return std::string(info.param.name); });

}  // namespace
