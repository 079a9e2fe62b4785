// An Until limit whose body does not part the swept solid's ends: the
// sweep never stops there, so every piece of it stays (the body only
// marks where the pieces meet), combined with the operand by a removal;
// a union or an intersection has no consistent answer and is refused.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "KROBody.h"
#include "KROBodyChecker.h"
#include "KROCircle.h"
#include "KRODynMassProperties3DPLX.h"
#include "KROEdge.h"
#include "KROExtruder.h"
#include "KROMathConstants.h"
#include "KROOperatorTestSupport.h"
#include "KROPLXJournalList.h"
#include "KROPlane.h"
#include "KROPolygon.h"
#include "KROSolidFixtures.h"
#include "KROSweep.h"
#include "KROSweepLimit.h"
#include "KROTestRaised.h"
#include "KROTopCheckJournal.h"
#include "KROVertex.h"
#include "KROWire.h"
#include "KROSweepTestSupport.h"

namespace {

using namespace kro_sweep_test;

using UntilRegionsTest = OperatorTest;

// The unit square about (10, 0, 0) in the xz-plane: swept along the quarter
// circle with the frame turning about z, the bar 9.5 <= r <= 10.5,
// -0.5 <= z <= 0.5 of the first quadrant, 5 pi.
// The area of {x >= 0, 0 <= y <= c, x^2 + y^2 <= a^2} (c <= a): the
// integral of sqrt(a^2 - y^2) from 0 to c.
double G(double c, double a) { return 0.5 * (c * std::sqrt(a * a - c * c) + a * a * std::asin(c / a)); }

// Blocks biting the lower half of the bar (z from -0.5 to 0) without
// cutting it through, and the volume each bites off.
// - Across the bar, 5 <= y <= 8: half the strip of the quarter annulus
//   between y = 5 and 8.
// - From inside the bend, x <= 9.8 and 2 <= y <= 4: the annulus' part
//   with x <= 9.8, which reaches the outer side for y >= y*, y*^2 =
//   10.5^2 - 9.8^2.
struct Bite {
  const char* name;
  KROMathPoint corner, x, y, z;
  double blockVolume;
  double (*bitten)();
};

double AcrossBite() { return 0.5 * ((G(8, 10.5) - G(8, 9.5)) - (G(5, 10.5) - G(5, 9.5))); }

double InnerBite() {
  const double ys = std::sqrt(10.5 * 10.5 - 9.8 * 9.8);
  const double outer = 9.8 * (ys - 2.0) + (G(4, 10.5) - G(ys, 10.5));
  const double inner = G(4, 9.5) - G(2, 9.5);
  return 0.5 * (outer - inner);
}

const Bite kBites[] = {
    {"Across", KROMathPoint(-20, 5, -2), KROMathPoint(20, 5, -2), KROMathPoint(-20, 8, -2), KROMathPoint(-20, 5, 0),
     240.0, AcrossBite},
    {"FromInside", KROMathPoint(0, 2, -2), KROMathPoint(9.8, 2, -2), KROMathPoint(0, 4, -2), KROMathPoint(0, 2, 0),
     39.2, InnerBite},
};

class BarUntilABite : public UntilRegionsTest, public ::testing::WithParamInterface<Bite> {};

// Without an operand the whole bar stays, its six faces whole again; with
// the block as the operand of a removal, the block less the bite, its
// journal checked from the profile, the center and the block.
TEST_P(BarUntilABite, KeepsEveryPiece) {
  const Bite& bite = GetParam();
  for (bool removal : {false, true}) {
    SCOPED_TRACE(removal ? "removal" : "alone");
    kro_test::Solid block = kro_test::BuildCuboid(factory, bite.corner, bite.x, bite.y, bite.z);
    KROBody* profile = BarSection(factory);
    KROBody* center = QuarterCircle(factory);
    KROPLXJournalList journal;
    KROExtruderByCircle extruder(factory, KROMathAxis());
    KROSweepDef sweep(factory, profile, center, &extruder, &journal);
    sweep.SetLimit(End, Until, 0, 0.0, block.body, nullptr, Single, 0);
    if (removal) sweep.SetBoolean(KROBoolRemoval, block.body);
    sweep.Run();
    KROBody* result = sweep.GetResult();
    EXPECT_EQ(Defect(result), "");
    EXPECT_EQ(result->GetNbDomains(), 1);
    const double expected = removal ? bite.blockVolume - bite.bitten() : 5.0 * KROPI;
    EXPECT_NEAR(Volume(result), expected, expected * 1e-7);
    if (!removal) {
      EXPECT_EQ(Count(result, 2), 6);
    } else {
      EXPECT_EQ(sweep.InvariantResult(), 0);
    }
    EXPECT_EQ(sweep.GetLimit(End)->GetType(), Until);
    // The block as it was.
    EXPECT_EQ(Defect(block.body), "");
    EXPECT_EQ(Count(block.body, 2), 6);
    EXPECT_NEAR(Volume(block.body), bite.blockVolume, bite.blockVolume * 1e-7);
    KROTopCheckJournal checker(&journal, result, profile, 0);
    checker.AddInputBody(center, 0);
    checker.AddInputBody(block.body, 0);
    EXPECT_EQ(kro_test_support::RaisedError([&] { checker.Check(); }), "");
  }
}

// A union or an intersection with the block keeps something of both only
// by a choice the limits do not make: refused, nothing of the sweep left,
// the block untouched.
TEST_P(BarUntilABite, UnionAndIntersectionAreRefused) {
  const Bite& bite = GetParam();
  for (KROBoolType type : {KROBoolUnion, KROBoolIntersection}) {
    kro_test::Solid block = kro_test::BuildCuboid(factory, bite.corner, bite.x, bite.y, bite.z);
    KROExtruderByCircle extruder(factory, KROMathAxis());
    KROSweepDef sweep(factory, BarSection(factory), QuarterCircle(factory), &extruder, nullptr);
    sweep.SetLimit(End, Until, 0, 0.0, block.body, nullptr, Single, 0);
    sweep.SetBoolean(type, block.body);
    EXPECT_EQ(kro_test_support::RaisedError([&] { sweep.Run(); }), "KROTopOpInError:TopOpInInvalidGeometry");
    EXPECT_EQ(kro_test_support::RaisedError([&] { sweep.GetResult(); }), "KROTopOpInError:TopOpInInvalidGeometry");
    EXPECT_EQ(Count(block.body, 2), 6);
    EXPECT_EQ(Defect(block.body), "");
  }
}

INSTANTIATE_TEST_SUITE_P(Bites, BarUntilABite, ::testing::ValuesIn(kBites),
                         [](const ::testing::TestParamInfo<Bite>& info) { return std::string(info.param.name); });

// A revolution with an Until limit turns a full turn from its profile:
// a block biting the top of the ring [2,4] x [0,3] (y >= 1, z from 2 to 5)
// does not part it, so the whole ring stays, 36 pi, one lump; the block
// as the operand of a removal loses the bite, the ring's part with y >= 1
// and z in [2,3]: the segments above y = 1 of the discs of radius 4 and 2.
TEST_F(UntilRegionsTest, RevolutionUntilABiteTurnsWhole) {
  const auto segment = [](double a) { return a * a * std::acos(1.0 / a) - std::sqrt(a * a - 1.0); };
  for (bool removal : {false, true}) {
    SCOPED_TRACE(removal ? "removal" : "alone");
    kro_test::Solid block = kro_test::BuildCuboid(factory, KROMathPoint(-10, 1, 2), KROMathPoint(10, 1, 2),
                                                  KROMathPoint(-10, 10, 2), KROMathPoint(-10, 1, 5));
    KROPlane* plane = factory->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 0, 1));
    const KROSurParam corners[4] = {KROSurParam(2, 0), KROSurParam(4, 0), KROSurParam(4, 3), KROSurParam(2, 3)};
    KROBody* profile = KROPolygon(factory, plane, corners, 4, nullptr);
    KROPLXJournalList journal;
    KRORevol revol(factory, profile, KROMathAxis(), 0.0, KROPIBY2, &journal);
    revol.SetLimit(End, Until, 0, 0.0, block.body, nullptr, Single, 0);
    if (removal) revol.SetBoolean(KROBoolRemoval, block.body);
    revol.Run();
    KROBody* result = revol.GetResult();
    EXPECT_EQ(Defect(result), "");
    EXPECT_EQ(result->GetNbDomains(), 1);
    const double expected = removal ? 540.0 - (segment(4.0) - segment(2.0)) : 36.0 * KROPI;
    EXPECT_NEAR(Volume(result), expected, expected * 1e-7);
    EXPECT_EQ(Count(block.body, 2), 6);
    EXPECT_NEAR(Volume(block.body), 540.0, 540.0 * 1e-7);
    KROTopCheckJournal checker(&journal, result, profile, 0);
    checker.AddInputBody(block.body, 0);
    EXPECT_EQ(kro_test_support::RaisedError([&] { checker.Check(); }), "");
  }
}

// A prism is extended past its Until body's box before the relimitation:
// keeping every piece would make a length no one asked for. A block biting
// one side of the square's pad is refused, the block untouched.
TEST_F(UntilRegionsTest, PrismUntilABiteIsRefused) {
  kro_test::Solid block = kro_test::BuildCuboid(factory, KROMathPoint(-5, -5, 5), KROMathPoint(5, -5, 5),
                                                KROMathPoint(-5, 15, 5), KROMathPoint(-5, -5, 7));
  KROPlane* plane = factory->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  const KROSurParam corners[4] = {KROSurParam(0, 0), KROSurParam(10, 0), KROSurParam(10, 10), KROSurParam(0, 10)};
  KROBody* profile = KROPolygon(factory, plane, corners, 4, nullptr);
  KROPrism prism(factory, profile, KROMathDirection(KROMathVector(0, 0, 1)), 0.0, 1.0, nullptr);
  prism.SetLimit(End, Until, 0, 0.0, block.body, nullptr, Single, 0);
  EXPECT_EQ(kro_test_support::RaisedError([&] { prism.Run(); }), "KROTopOpInError:TopOpInInvalidGeometry");
  EXPECT_EQ(Count(block.body, 2), 6);
  EXPECT_NEAR(Volume(block.body), 400.0, 400.0 * 1e-7);
}

}  // namespace
