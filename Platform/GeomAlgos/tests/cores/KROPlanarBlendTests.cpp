// Blend surfaces carried by a plane: recognised as planes, and carried on
// past their strip as that plane, within the model.
#include <gtest/gtest.h>

#include <Geom_Plane.hxx>
#include <gp_Ax3.hxx>

#include <memory>
#include <utility>
#include <vector>

#include "KROCylinder.h"
#include "KROExtrapolation.h"
#include "KROFilletSurface.h"
#include "KROGeoFactory.h"
#include "KROGeomOCCT.h"
#include "KROIdentical.h"
#include "KROKnotVector.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROPlane.h"
#include "KROSurLimits.h"

namespace {

class PlanarBlend : public ::testing::Test {
 protected:
  void SetUp() override { f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001); }
  void TearDown() override { PLXCloseRootContainer(f); }
  KROGeoFactory* f = nullptr;
};

// A chamfer's strip u in [0, 10], v in [0, 1] on an oblique plane through
// o with unit axes x, y: P(u, v) = o + u x + v y, carried on past each
// side; a jump past the model is refused and leaves the strip alone. A
// flat strip given as a spline is not taken for a plane (the kernel does
// not carry it by one); planes are planes, cylinders are not.
TEST_F(PlanarBlend, CarriesOnAsItsPlaneWithinTheModel) {
  KROPlane* a = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  KROPlane* b = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 0, 1));
  const gp_Pnt o(1, 2, 3);
  const gp_Dir n(1, -2, 2), xd(2, 1, 0);
  const gp_Ax3 frame(o, n, xd);
  const gp_Dir yd = frame.YDirection();
  const Handle(Geom_Surface) plane = new Geom_Plane(frame);
  const Handle(Geom2d_Curve) none[2];
  KROFilletSurface* strip = kro_platform::KROCreateElementaryFilletSurface(
      f, plane, kro_platform::KROSurfaceMap(), 0, 10, 0, 1, a, 1.0, b, -1.0, 0, none);
  EXPECT_TRUE(KROIsPlanarSurface(strip));
  auto expected = [&](double u, double v) {
    return KROMathPoint(o.X() + u * xd.X() + v * yd.X(), o.Y() + u * xd.Y() + v * yd.Y(),
                        o.Z() + u * xd.Z() + v * yd.Z());
  };
  struct Row {
    int side;
    KROSurParam corner;
    double du, dv;
    double low[2], high[2];  // the maximal limits after
  };
  const Row rows[] = {{8, KROSurParam(10, 1), 3, 2, {0, 0}, {13, 3}},
                      {5, KROSurParam(0, 0), 4, 0.5, {-4, -0.5}, {13, 3}},
                      {3, KROSurParam(0, 0), 0, 1.5, {-4, -1.5}, {13, 3}}};
  for (const Row& row : rows) {
    std::unique_ptr<KROExtrapolSurface> grow(
        KROCreateExtrapolSurface(f, strip, row.corner, row.side, row.du, row.dv, 0));
    EXPECT_EQ(grow->GetSolutionDiagnostic(), 1) << row.side;
    KROSurLimits max;
    strip->GetMaxLimits(max);
    EXPECT_NEAR(max.GetLow().GetU(), row.low[0], 1e-12);
    EXPECT_NEAR(max.GetLow().GetV(), row.low[1], 1e-12);
    EXPECT_NEAR(max.GetHigh().GetU(), row.high[0], 1e-12);
    EXPECT_NEAR(max.GetHigh().GetV(), row.high[1], 1e-12);
  }
  for (const auto& [u, v] : {std::pair<double, double>{13, 3}, {-4, -1.5}, {12, -0.5}, {0.5, 2.5}}) {
    KROMathPoint p;
    strip->Evaluate(u, v, &p);
    EXPECT_LT((p - expected(u, v)).Norm(), 1e-9) << u << " " << v;
  }
  KROSurLimits before, after;
  strip->GetMaxLimits(before);
  std::unique_ptr<KROExtrapolSurface> out(
      KROCreateExtrapolSurface(f, strip, KROSurParam(13, 3), 4, 0, 4.0 * f->GetModelSize(), 0));
  EXPECT_EQ(out->GetSolutionDiagnostic(), 0);
  strip->GetMaxLimits(after);
  EXPECT_EQ(after.GetHigh().GetV(), before.GetHigh().GetV());

  const KROKnotVector ku = KROKnotVector::Uniform(1, 1, 0.0, 10.0), kv = KROKnotVector::Uniform(1, 1, 0.0, 1.0);
  const std::vector<KROMathPoint> poles = {expected(0, 0), expected(0, 1), expected(10, 0), expected(10, 1)};
  EXPECT_FALSE(KROIsPlanarSurface(f->CreateFilletSurface(ku, kv, poles, nullptr, a, 1.0, b, -1.0, 0)));
  EXPECT_TRUE(KROIsPlanarSurface(a));
  EXPECT_FALSE(KROIsPlanarSurface(f->CreateCylinder(KROMathAxis(), 5.0, 0.0, 10.0, 0.0, KROPI)));
  EXPECT_FALSE(KROIsPlanarSurface(nullptr));
}

}  // namespace
