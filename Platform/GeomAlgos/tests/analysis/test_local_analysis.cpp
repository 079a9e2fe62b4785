// Local analysis of surfaces: normal curvatures against closed forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "KROCylinder.h"
#include "KROGeoFactory.h"
#include "KROLocalAnalysis2D.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROPlane.h"
#include "KROSphere.h"
#include "KROSurLimits.h"
#include "KROSurfaceValidBox.h"

namespace {

class LocalAnalysis : public ::testing::Test {
 protected:
  void SetUp() override { f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001); }
  void TearDown() override { PLXCloseRootContainer(f); }
  KROGeoFactory* f = nullptr;
};

}  // namespace

TEST_F(LocalAnalysis, CylinderSphereAndPlane) {
  // Cylinder r = 5 about z: 1/5 around, 0 along the axis, 1/10 at 45
  // degrees (Euler); the surface bends away from its outward normal.
  KROCylinder* cyl = f->CreateCylinder(KROMathAxis(), 5.0, 0.0, 10.0, 0.0, 2 * KROPI);
  for (double angle : {0.3, 2.0, 4.5}) {
    KROLocalAnalysis2D local(cyl, angle, 3.0);
    ASSERT_EQ(local.IsRegular(), 1);
    const KROMathPoint p = local.GetPoint();
    const KROMathVector around(-p.GetY(), p.GetX(), 0.0);
    const double sign = local.GetNormal() * KROMathVector(p.GetX(), p.GetY(), 0.0) > 0 ? -1.0 : 1.0;
    EXPECT_NEAR(local.GetCurvatureAlongDirection(around), sign * 0.2, 1e-12);
    EXPECT_NEAR(local.GetCurvatureAlongDirection(KROMathVector(0, 0, 1)), 0.0, 1e-12);
    EXPECT_NEAR(local.GetCurvatureAlongDirection(around.Normalized() + KROMathVector(0, 0, 1)), sign * 0.1, 1e-12);
    // A direction out of the tangent plane counts by its projection.
    KROMathVector2D uv;
    ASSERT_EQ(local.ProjectVector(around + local.GetNormal() * 7.0, uv), 1);
    const KROMathVector back = local.GetSu() * uv.GetX() + local.GetSv() * uv.GetY();
    EXPECT_LT((back - around).Norm(), 1e-12);
  }
  // Sphere r = 4: 1/4 in every direction.
  KROSphere* sphere = f->CreateSphere(KROMathPoint(1, 2, 3), 4.0);
  KROLocalAnalysis2D s(sphere, 1.0, 0.4);
  ASSERT_EQ(s.IsRegular(), 1);
  const double k1 = s.GetCurvatureAlongDirection(s.GetSu());
  const double k2 = s.GetCurvatureAlongDirection(s.GetSv() + s.GetSu() * 0.3);
  EXPECT_NEAR(std::fabs(k1), 0.25, 1e-12);
  EXPECT_NEAR(k2, k1, 1e-12);
  KROPlane* plane = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  KROLocalAnalysis2D flat(plane, 2.0, -1.0);
  EXPECT_EQ(flat.GetCurvatureAlongDirection(KROMathVector(1, 1, 0)), 0.0);
  EXPECT_EQ(flat.GetCurvatureAlongDirection(KROMathVector(0, 0, 0)), 0.0);
  // At the sphere's pole the derivatives do not span a plane.
  KROLocalAnalysis2D pole(sphere, 0.0, 4.0 * KROPI / 2);  // v = r * latitude
  EXPECT_EQ(pole.IsRegular(), 0);
  KROMathVector2D uv;
  EXPECT_EQ(pole.ProjectVector(KROMathVector(1, 0, 0), uv), 0);
}

TEST_F(LocalAnalysis, ValidMaximalBoxes) {
  const double size = f->GetModelSize(), r = f->GetResolution();
  // A plane has no end: the box is the model size about the point.
  KROPlane* plane = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  KROSurLimits box;
  ASSERT_EQ(GetSurfaceValidMaxBox(plane, KROSurParam(3, -4), box), 1);
  double u0, u1, v0, v1;
  box.GetExtremities(u0, u1, v0, v1);
  KROSurLimits max;
  plane->GetMaxLimits(max);
  EXPECT_DOUBLE_EQ(u0, std::max(max.GetUMin(), 3 - size));
  EXPECT_DOUBLE_EQ(u1, std::min(max.GetUMax(), 3 + size));
  EXPECT_DOUBLE_EQ(v0, std::max(max.GetVMin(), -4 - size));
  // A sphere: its whole longitude, its latitude off both poles.
  KROSphere* sphere = f->CreateSphere(KROMathPoint(0, 0, 0), 2.0);
  ASSERT_EQ(GetSurfaceValidMaxBox(sphere, KROSurParam(1, 0), box), 1);
  box.GetExtremities(u0, u1, v0, v1);
  sphere->GetMaxLimits(max);
  EXPECT_DOUBLE_EQ(u0, max.GetUMin());
  EXPECT_DOUBLE_EQ(u1, max.GetUMax());
  EXPECT_NEAR(v0, max.GetVMin() + r, 1e-12);
  EXPECT_NEAR(v1, max.GetVMax() - r, 1e-12);
  EXPECT_EQ(GetSurfaceValidMaxBox(nullptr, KROSurParam(0, 0), box), 0);
}
