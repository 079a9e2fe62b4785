// The dynamic sweep, bound by name to this library: a disc along a quarter
// arc (pi r^2 L), in place and turned, and the refusals.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "KROBody.h"
#include "KROCircle.h"
#include "KROLine.h"
#include "KROBodyChecker.h"
#include "KRODynMassProperties3D.h"
#include "KRODynMassPropertiesCreate.h"
#include "KRODynSolidCreate.h"
#include "KROFactoryFailure.h"
#include "KROMathAxis.h"
#include "KROMathPlane.h"
#include "KROMathTransformation.h"
#include "KROOperatorTestSupport.h"
#include "KROPLXJournalList.h"
#include "KROPlane.h"
#include "KROTestRaised.h"
#include "KROTopCheckJournal.h"

namespace {

const double kPi = 3.14159265358979323846;

using DynSweepTest = OperatorTest;

// By Pappus' theorem the swept volume is the disc's area times the length of the arc its middle
// follows, so the result has an exact value to be measured against.
TEST_F(DynSweepTest, ADiscAlongAQuarterArcIsPiR2L) {
  // The second pass turns the whole setup about a skew axis away from the origin, so a sweep that
  // works only in coordinate planes would fail there.
  const KROMathTransformation turns[] = {
      KROMathTransformation(), KROMathTransformation::Rotation(KROMathPoint(1, 2, 3), KROMathVector(1, 2, 3), 0.8)};
  for (const KROMathTransformation& t : turns) {
    // The circle of radius 1 in the plane x = 0 about the origin; the
    // center, the quarter arc of radius 5 about (0,5,0) from the origin to
    // (5,5,0), leaves the origin along x.
    const KROMathPlane yz(t * KROMathPoint(0, 0, 0), t * KROMathVector(0, 1, 0), t * KROMathVector(0, 0, 1));
    KROListPtrKROCurve profile, center, none;
    profile.Append(factory->CreateCircle(1.0, yz, 0.0, 2 * kPi));
    // The first direction points from the arc's middle (0,5,0) back to the origin, so angle 0 lies
    // at the origin; the second is x, so angle pi/2 lies at (5,5,0).
    const KROMathAxis arcAxis(t * KROMathPoint(0, 5, 0), KROMathDirection(t * KROMathVector(0, -1, 0)),
                              KROMathDirection(t * KROMathVector(1, 0, 0)),
                              KROMathDirection(t * KROMathVector(0, 0, 1)));
    // The arc's radius 5 exceeds the disc's radius 1, so the solid stays clear of the arc's axis
    // and does not run into itself.
    center.Append(factory->CreateCircle(arcAxis, 5.0, 0.0, kPi / 2));
    // Declared before the sweep, which keeps a pointer to it, so that it is destroyed after the
    // sweep.
    KROPLXJournalList journal;
    // An empty end list together with a null end plane means no end profile; either one given
    // would make Run refuse.
    std::unique_ptr<KRODynSweep> sweep(
        KRODynCreateSweep(factory, center, nullptr, profile, factory->CreatePlane(yz), none, nullptr, &journal));
    ASSERT_NE(sweep, nullptr);
    sweep->Run();
    KROBody* result = sweep->GetResult();
    std::unique_ptr<KRODynMassProperties3D> mp(KRODynCreateMassProperties3D(result));
    // Area pi * 1^2 times length 5 * pi/2 gives 2.5 * pi^2, about 24.67; the tolerance is
    // relative, about 2.5e-7 here.
    EXPECT_NEAR(mp->GetVolume(), 2.5 * kPi * kPi, 2.5 * kPi * kPi * 1.0e-8);
    KROBodyChecker checker(result);
    EXPECT_EQ(checker.Run(), 0) << checker.GetMessage();
    KROTopCheckJournal journalChecker(&journal, result);
    EXPECT_EQ(kro_test_support::RaisedError([&] { journalChecker.Check(); }), "");
  }
}

TEST_F(DynSweepTest, AnEndProfileIsRefusedBeforeAnythingIsMade) {
  const KROMathPlane yz(KROMathPoint(0, 0, 0), KROMathVector(0, 1, 0), KROMathVector(0, 0, 1));
  KROListPtrKROCurve profile, center, end;
  profile.Append(factory->CreateCircle(1.0, yz, 0.0, 2 * kPi));
  center.Append(factory->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0)));
  end.Append(factory->CreateCircle(2.0, yz, 0.0, 2 * kPi));
  KROPlane* plane = factory->CreatePlane(yz);
  // Taken once all the inputs exist, the plane included, so any difference afterwards comes from
  // the sweep itself.
  const std::vector<int32_t> before = KROFactoryLiveTags(factory);
  std::unique_ptr<KRODynSweep> sweep(KRODynCreateSweep(factory, center, nullptr, profile, plane, end, plane, nullptr));
  // Creating the operator only records that an end was given; the error is raised by Run, ahead of
  // its transaction and of the center wire.
  EXPECT_EQ(kro_test_support::RaisedError([&] { sweep->Run(); }), "KROTopOpIntError:TopOpIntNotImplemented");
  EXPECT_EQ(KROFactoryLiveTags(factory), before);
}

}  // namespace
