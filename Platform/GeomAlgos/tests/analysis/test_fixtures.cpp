// The test bodies shared by the analysis tests are valid B-reps.
#include <gtest/gtest.h>

#include "KROSolidFixtures.h"

namespace {

class FixtureTest : public ::testing::Test {
 protected:
  void SetUp() override { f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001); }
  void TearDown() override { PLXCloseRootContainer(f); }
  KROGeoFactory* f = nullptr;
};

TEST_F(FixtureTest, BodiesPassTheChecker) {
  kro_test::Solid cube = kro_test::BuildCuboid(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0),
                                               KROMathPoint(0, 20, 0), KROMathPoint(0, 0, 30));
  EXPECT_NO_THROW(cube.body->Check());
  EXPECT_EQ(cube.edges.size(), 12u);
  kro_test::Solid cyl = kro_test::BuildCylinder(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), 2.0);
  EXPECT_NO_THROW(cyl.body->Check());
  kro_test::Solid sph = kro_test::BuildSphere(f, KROMathPoint(0, 0, 0), 5.0);
  EXPECT_NO_THROW(sph.body->Check());
  kro_test::Solid holed = kro_test::BuildHoledSquare(f, 10.0, 5.0, 5.0, 2.0);
  EXPECT_NO_THROW(holed.body->Check());
  kro_test::Solid skin = kro_test::BuildCylinderSkin(f, 2.0, 5.0);
  EXPECT_NO_THROW(skin.body->Check());
}

}  // namespace
