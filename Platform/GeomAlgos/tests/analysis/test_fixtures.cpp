// The test bodies shared by the analysis tests are valid B-reps.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "KROBodyChecker.h"
#include "KROError.h"
#include "KROMathConstants.h"
#include "KROMathDirection.h"
#include "KROSolidFixtures.h"

namespace {

// Verifies that the ready-made solids used by other tests are sound before anything is concluded
// from them. Each test gets a fresh container, builds bodies in it and runs the body checker; the
// curved solids are also compared with their exact volume and Euler characteristic. The bodies
// live in the container, so they must not be used after TearDown closes it.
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

// The curved solids, placed along and across the axes: each passes the
// checker, has one shell of genus 0 (the torus 1) and the volume of its
// closed form.
TEST_F(FixtureTest, CurvedSolidsHaveTheirClosedFormVolumes) {
  const double pi = KROPI;
  const KROMathDirection tilted(KROMathVector(1, 2, 2));
  const KROMathDirection across(KROMathVector(2, -1, 0));
  // The directions (1, 2, 2) and (2, -1, 0) are perpendicular, as 2 - 2 + 0 = 0, and the middle
  // one is their cross product, which makes the frame right-handed.
  const KROMathAxis turned(KROMathPoint(1, 2, 3), across, KROMathDirection(tilted ^ across), tilted);
  const KROMathPoint o(1, 2, 3);
  const KROMathVector t = KROMathVector(tilted) * 6.0;
  const KROMathVector u(2, -1, 0), v = KROMathVector(tilted) ^ u;
  // The volumes are written out by hand, independent of the builders. The frustum gives 2 * pi *
  // 28, about 175.9; the spline top has a base of 8 and a mean height of 5.75, so 46.
  struct Case {
    std::string name;
    kro_test::Solid solid;
    double volume;
    int genus;
  } cases[] = {
      {"torus", kro_test::BuildTorus(f, KROMathAxis(), 10.0, 3.0), 2 * pi * pi * 10 * 9, 1},
      {"turned torus", kro_test::BuildTorus(f, turned, 8.0, 2.0), 2 * pi * pi * 8 * 4, 1},
      {"frustum", kro_test::BuildCylinder(f, o, o + t, 4.0, 1, 2.0), pi * 6 / 3 * (16 + 8 + 4), 0},
      {"widening frustum", kro_test::BuildCylinder(f, o, o + t, 2.0, 1, 3.0), pi * 6 / 3 * (4 + 6 + 9), 0},
      {"cone", kro_test::BuildCone(f, o, o + t, 3.0), pi * 9 * 6 / 3, 0},
      {"sphere on a turned axis", kro_test::BuildSphere(f, turned, 4.0), 4 * pi * 64 / 3, 0},
      {"spline top", kro_test::BuildSplineTopBox(f, o, u * 2.0, v * 0.8, KROMathVector(tilted) * 5.0, 3.0),
       u.Norm() * 2 * v.Norm() * 0.8 * (5 + 0.75), 0},
      {"turned cube", kro_test::BuildTurnedCube(f, o, 10.0, 0.3, 0.2), 1000, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Catching the error here reports its id and text, and lets the volume and the remaining
    // solids still be checked.
    try {
      k.solid.body->Check();
    } catch (KROErrorThrow& e) {
      ADD_FAILURE() << e.Get()->GetMsgId() << " " << e.Get()->GetMessageText();
    }
    // The tolerance scales with the volume, since the solids differ widely in size.
    EXPECT_NEAR(KROBodyChecker::ComputeVolume(k.solid.body), k.volume, 1e-9 * k.volume);
    // Genus 0 gives 2 and the torus, with genus 1, gives 0.
    EXPECT_EQ(KROBodyChecker::GetEulerCharacteristic(k.solid.shell), 2 * (1 - k.genus));
  }
}

}  // namespace
