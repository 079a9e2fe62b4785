// The split of the dynamic layer on the cube [0,10]^3: by a plane, by a
// cylindrical surface and by a planar skin, each side against its closed
// form; a plane that misses the body gives a copy; refusals.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "KROBody.h"
#include "KROBodyChecker.h"
#include "KROCylinder.h"
#include "KRODynMassProperties3D.h"
#include "KRODynMassPropertiesCreate.h"
#include "KRODynSolidCreate.h"
#include "KROFactoryFailure.h"
#include "KROMathAxis.h"
#include "KROOperatorTestSupport.h"
#include "KROPLXJournalList.h"
#include "KROPlane.h"
#include "KROSkinOperator.h"
#include "KROSolidFixtures.h"
#include "KROTestRaised.h"
#include "KROTopCheckJournal.h"

namespace {

const double kPi = 3.14159265358979323846;

class DynSplitTest : public OperatorTest {
 protected:
  kro_test::Solid Cube() {
    return kro_test::BuildCuboid(factory, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), KROMathPoint(0, 10, 0),
                                 KROMathPoint(0, 0, 10));
  }
  double Volume(KROBody* body) {
    std::unique_ptr<KRODynMassProperties3D> mp(KRODynCreateMassProperties3D(body));
    return mp->GetVolume();
  }
  // Splits a fresh cube; answers the kept volume after checking the body.
  double Split(const std::function<void(KRODynSplit&)>& tool, KRODynSplitType type, unsigned char relimited = 1) {
    kro_test::Solid cube = Cube();
    KROPLXJournalList journal;
    std::unique_ptr<KRODynSplit> split(KRODynCreateSplit(factory, cube.body, type, &journal));
    tool(*split);
    split->Run();
    EXPECT_EQ(split->GetRelimitation(), relimited);
    KROListPtrKROCell unknown;
    split->GetUnknownPositionCells(unknown);
    EXPECT_EQ(unknown.Size(), 0);
    KROBodyChecker checker(split->GetResult());
    EXPECT_EQ(checker.Run(), 0) << checker.GetMessage();
    KROTopCheckJournal journalChecker(&journal, split->GetResult(), cube.body, 0);
    EXPECT_EQ(kro_test_support::RaisedError([&] { journalChecker.Check(); }), "");
    EXPECT_NEAR(Volume(cube.body), 1000.0, 1.0e-9);
    return Volume(split->GetResult());
  }
};

TEST_F(DynSplitTest, APlaneKeepsTheSideItsNormalPointsInto) {
  KROPlane* z4 = factory->CreatePlane(KROMathPoint(0, 0, 4), KROMathVector(0, 0, 1));
  EXPECT_NEAR(Split([&](KRODynSplit& s) { s.SetSplit(z4); }, KRODynSplitDefault), 600.0, 1.0e-9);
  EXPECT_NEAR(Split([&](KRODynSplit& s) { s.SetSplit(z4); }, static_cast<KRODynSplitType>(1)), 400.0, 1.0e-9);
  // An oblique plane through the centre halves the cube.
  KROPlane* oblique = factory->CreatePlane(KROMathPoint(5, 5, 5), KROMathVector(1, 2, 3));
  EXPECT_NEAR(Split([&](KRODynSplit& s) { s.SetSplit(oblique); }, KRODynSplitDefault), 500.0, 1.0e-9);
  // A plane that misses the body: a copy.
  KROPlane* above = factory->CreatePlane(KROMathPoint(0, 0, 40), KROMathVector(0, 0, 1));
  EXPECT_NEAR(Split([&](KRODynSplit& s) { s.SetSplit(above); }, KRODynSplitDefault, 0), 1000.0, 1.0e-9);
}

TEST_F(DynSplitTest, ACylinderKeepsItsOutsideAndASkinItsSide) {
  const KROMathAxis axis(KROMathPoint(5, 5, 0));
  KROCylinder* cylinder = factory->CreateCylinder(axis, 3.0, -1.0, 11.0, 0.0, 2 * kPi);
  EXPECT_NEAR(Split([&](KRODynSplit& s) { s.SetSplit(static_cast<KROSurface*>(cylinder)); }, KRODynSplitDefault),
              1000.0 - 90.0 * kPi, 1.0e-7);
  // The skin x = 3 with its normal along -x.
  KROPlane* x3 = factory->CreatePlane(KROMathPoint(3, 0, 0), KROMathVector(-1, 0, 0));
  KROSkinOperator skin(factory, x3, KROMathBox(2, 4, -5, 15, -5, 15));
  skin.Run();
  KROBody* skinBody = skin.GetResult();
  EXPECT_NEAR(Split([&](KRODynSplit& s) { s.SetSplit(skinBody); }, KRODynSplitDefault), 300.0, 1.0e-9);
}

TEST_F(DynSplitTest, RefusesMissingInputsBeforeMakingAnything) {
  kro_test::Solid cube = Cube();
  const std::vector<int32_t> before = KROFactoryLiveTags(factory);
  std::unique_ptr<KRODynSplit> noTool(KRODynCreateSplit(factory, cube.body, KRODynSplitDefault, nullptr));
  EXPECT_EQ(kro_test_support::RaisedError([&] { noTool->Run(); }), "TopologicalOperatorsInputError:");
  std::unique_ptr<KRODynSplit> noBody(KRODynCreateSplit(factory, nullptr, KRODynSplitDefault, nullptr));
  EXPECT_EQ(kro_test_support::RaisedError([&] { noBody->Run(); }), "TopologicalOperatorsInputError:");
  EXPECT_EQ(KROFactoryLiveTags(factory), before);
}

// A cylinder whose lateral face closes on its seam, cut by an oblique plane
// crossing the seam: the two sides add up to pi r^2 h, and the journal
// accounts for the cut seam's pieces (they bound a single face).
TEST_F(DynSplitTest, ASeamedCylinderSplitsWithItsSeamReported) {
  const double r = 3.0, h = 10.0, whole = kPi * r * r * h;
  // Through the centre; it crosses the seam (x = r, y = 0) at z = 4.
  KROPlane* oblique = factory->CreatePlane(KROMathPoint(0, 0, 5), KROMathVector(1, 2, 3));
  double sides[2];
  for (int side = 0; side < 2; ++side) {
    kro_test::Solid cylinder = kro_test::BuildSeamedCylinder(factory, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, h), r);
    KROPLXJournalList journal;
    std::unique_ptr<KRODynSplit> split(
        KRODynCreateSplit(factory, cylinder.body, static_cast<KRODynSplitType>(side), &journal));
    split->SetSplit(oblique);
    split->Run();
    ASSERT_EQ(split->GetRelimitation(), 1);
    KROBodyChecker checker(split->GetResult());
    EXPECT_EQ(checker.Run(), 0) << checker.GetMessage();
    KROTopCheckJournal journalChecker(&journal, split->GetResult(), cylinder.body, 0);
    EXPECT_EQ(kro_test_support::RaisedError([&] { journalChecker.Check(); }), "") << side;
    sides[side] = Volume(split->GetResult());
  }
  EXPECT_NEAR(sides[0] + sides[1], whole, whole * 1.0e-9);
  // The plane passes through the axis's midpoint: each side is half.
  EXPECT_NEAR(sides[0], whole / 2, whole * 1.0e-9);
}

// A plane across the sphere's box that misses the sphere: a copy, and the
// caller's plane stays for the next split (the scratch skin made on it
// goes without it).
TEST_F(DynSplitTest, ThePlaneStaysWhenItMissesTheSolidInsideItsBox) {
  const double r = 5.0;
  KROPlane* corner = factory->CreatePlane(KROMathPoint(4.5, 4.5, 0), KROMathVector(1, 1, 0));
  for (int run = 0; run < 2; ++run) {
    kro_test::Solid sphere = kro_test::BuildSphere(factory, KROMathPoint(0, 0, 0), r);
    std::unique_ptr<KRODynSplit> split(KRODynCreateSplit(factory, sphere.body, KRODynSplitDefault, nullptr));
    split->SetSplit(corner);
    EXPECT_EQ(kro_test_support::RaisedError([&] { split->Run(); }), "") << run;
    ASSERT_NE(split->GetResult(), nullptr);
    EXPECT_EQ(split->GetRelimitation(), 0) << run;
    EXPECT_NEAR(Volume(split->GetResult()), 4.0 / 3.0 * kPi * r * r * r, 1.0e-6) << run;
    EXPECT_TRUE(factory->IsValidObject(corner)) << run;
  }
}

// A frustum cut by a plane nearly along its axis (normal . axis 0.016; the
// invariant harness's seed 36, where the cut once gave no face on the plane
// and each side was an unrelimited copy of the frustum): both sides are
// relimited, pass the checkers and add up to the frustum.
TEST_F(DynSplitTest, AFrustumCutNearlyAlongItsAxis) {
  const KROMathPoint p0(1.0596362193707147, -3.6157780627702292, 1.2829800281438608);
  const KROMathPoint p1(-1.0596362193707147, 3.6157780627702292, -1.2829800281438608);
  const double r0 = 3.1561090595675889, r1 = 1.9178348501428073;
  const double whole = kPi * p0.DistanceTo(p1) / 3.0 * (r0 * r0 + r0 * r1 + r1 * r1);
  KROPlane* plane =
      factory->CreatePlane(KROMathPoint(0.048480344631089446, -1.948836727078745, -0.25339741330079169),
                           KROMathVector(-0.57910504815530683, -0.41650076702208527, -0.70083125948480229));
  double sides[2];
  for (int side = 0; side < 2; ++side) {
    kro_test::Solid frustum = kro_test::BuildCylinder(factory, p0, p1, r0, 1, r1);
    KROPLXJournalList journal;
    std::unique_ptr<KRODynSplit> split(
        KRODynCreateSplit(factory, frustum.body, static_cast<KRODynSplitType>(side), &journal));
    split->SetSplit(plane);
    split->Run();
    ASSERT_EQ(split->GetRelimitation(), 1) << side;
    KROBodyChecker checker(split->GetResult());
    EXPECT_EQ(checker.Run(), 0) << checker.GetMessage();
    KROTopCheckJournal journalChecker(&journal, split->GetResult(), frustum.body, 0);
    EXPECT_EQ(kro_test_support::RaisedError([&] { journalChecker.Check(); }), "") << side;
    sides[side] = KROBodyChecker::ComputeVolume(split->GetResult());
    EXPECT_GT(sides[side], 0.2 * whole) << side;
  }
  EXPECT_NEAR(sides[0] + sides[1], whole, whole * 1.0e-6);
}

}  // namespace
