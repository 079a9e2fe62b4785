// Revolutions of profiles in the xz-plane about z against closed forms.
#include <gtest/gtest.h>

#include <string>

#include "KROBody.h"
#include "KROBodyChecker.h"
#include "KRODynMassProperties3DPLX.h"
#include "KROMathConstants.h"
#include "KROOperatorTestSupport.h"
#include "KROPlane.h"
#include "KROPolygon.h"
#include "KROSweep.h"
#include "KROTestRaised.h"

namespace {

using RevolTest = OperatorTest;

// The rectangle [x0, x1] x [z0, z1] of the xz-plane.
KROBody* XZRectangle(KROGeoFactory* f, double x0, double z0, double x1, double z1) {
  KROPlane* plane = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 0, 1));
  const KROSurParam corners[4] = {KROSurParam(x0, z0), KROSurParam(x1, z0), KROSurParam(x1, z1), KROSurParam(x0, z1)};
  return KROPolygon(f, plane, corners, 4, nullptr);
}

int Count(KROBody* body, int16_t dim) {
  KROListPtrKROCell cells;
  body->GetAllCells(cells, dim);
  return cells.Size();
}

struct TurnCase {
  double angle;
  double volume;
  int faces, edges, vertices;
};

class RectangleTurn : public OperatorTest, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(RectangleTurn, VolumeAndCells) {
  // The ring's volume is the angle times the profile's first moment about
  // the axis: angle * 3 * (4^2 - 2^2) / 2.
  const TurnCase& c = GetParam();
  KRORevol revol(factory, XZRectangle(factory, 2, 0, 4, 3), KROMathAxis(), 0.0, c.angle, nullptr);
  revol.Run();
  KROBody* result = revol.GetResult();
  KROBodyChecker checker(result);
  EXPECT_EQ(checker.Run(), 0) << checker.GetKey();
  EXPECT_EQ(Count(result, 2), c.faces);
  EXPECT_EQ(Count(result, 1), c.edges);
  EXPECT_EQ(Count(result, 0), c.vertices);
  KRODynMassProperties3DPLX mass(result, 1e-9);
  EXPECT_NEAR(mass.GetVolume(), c.volume, c.volume * 1e-7);
}

// The full turn is swept along two center edges: its top and bottom rings
// stay in two faces each until the planar rings are merged.
INSTANTIATE_TEST_SUITE_P(Angles, RectangleTurn,
                         ::testing::Values(TurnCase{KROPI / 2.0, 9.0 * KROPI, 6, 12, 8},
                                           TurnCase{KROPI, 18.0 * KROPI, 6, 12, 8},
                                           TurnCase{2.0 * KROPI, 36.0 * KROPI, 8, 16, 8}));

TEST_F(RevolTest, AnglesAndRefusals) {
  KROBody* profile = XZRectangle(factory, 2, 0, 4, 3);
  {
    KRORevol revol(factory, profile, KROMathAxis(), 0.0, 2.0 * KROPI - 1e-6, nullptr);
    EXPECT_TRUE(revol.IsFullTurn());
    EXPECT_DOUBLE_EQ(revol.GetStartAngle(), 0.5);
    KRORevol half(factory, profile, KROMathAxis(), 0.0, KROPI + 1e-6, nullptr);
    EXPECT_EQ(half.GetEndAngle(), KROPI);
    EXPECT_FALSE(half.IsFullTurn());
  }
  {
    KRORevol revol(factory, profile, KROMathAxis(), 1.0, 1.0, nullptr);
    EXPECT_EQ(kro_test_support::RaisedError([&] { revol.Run(); }), "KROTopOpInError:TopOpInInvalidGeometry");
  }
  // The axis touching, cutting through, or normal to the profile.
  struct Refusal {
    KROBody* profile;
    const char* error;
  };
  KROPlane* xy = factory->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  const KROSurParam square[4] = {KROSurParam(-1, -1), KROSurParam(1, -1), KROSurParam(1, 1), KROSurParam(-1, 1)};
  for (const Refusal& r : {Refusal{XZRectangle(factory, 0, 0, 5, 10), "KROTopOpIntError:TopOpIntNotImplemented"},
                           Refusal{XZRectangle(factory, -2, 0, 2, 3), "KROTopOpInError:TopOpInAxisProfileIntersection"},
                           Refusal{KROPolygon(factory, xy, square, 4, nullptr),
                                   "KROTopOpInError:TopOpInProfilePerpendicularToAxis"}}) {
    KRORevol revol(factory, r.profile, KROMathAxis(), 0.0, KROPI / 2.0, nullptr);
    EXPECT_EQ(kro_test_support::RaisedError([&] { revol.Run(); }), r.error);
  }
}

}  // namespace
