// The boolean of the dynamic layer on the newer modeler: two overlapping
// boxes (and a turned box with a cylinder) against closed-form volumes,
// each result checked by the body and journal checkers; refusals before
// anything is made; the binding failures.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "KROBody.h"
#include "KROBodyChecker.h"
#include "KRODynMassProperties3D.h"
#include "KRODynMassPropertiesCreate.h"
#include "KRODynSolidCreate.h"
#include "KROFactoryFailure.h"
#include "KROMathTransformation.h"
#include "KROOperatorTestSupport.h"
#include "KROPLXJournalList.h"
#include "KROPLXOutput.h"
#include "KROSolidFixtures.h"
#include "KROTestRaised.h"
#include "KROTopCheckJournal.h"
#include "KROPLXJournalObj.h"
#include "KROPLXLogBook.h"

namespace {

const double kPi = 3.14159265358979323846;

// The volume is read straight after creation, with no run step between. The unique_ptr frees the
// operator once the value is taken.
double Volume(KROBody* body) {
  std::unique_ptr<KRODynMassProperties3D> mp(KRODynCreateMassProperties3D(body));
  return mp->GetVolume();
}

using DynBooleanTest = OperatorTest;

// Gives one corner and the three corners next to it, each differing in one coordinate. Box(f, 5,
// 15, 0, 10, 0, 10) passes (5,0,0), (15,0,0), (5,10,0) and (5,0,10), a cube of volume 1000.
kro_test::Solid Box(KROGeoFactory* f, double x0, double x1, double y0, double y1, double z0, double z1) {
  return kro_test::BuildCuboid(f, KROMathPoint(x0, y0, z0), KROMathPoint(x1, y0, z0), KROMathPoint(x0, y1, z0),
                               KROMathPoint(x0, y0, z1));
}

TEST_F(DynBooleanTest, OverlappingBoxesGiveTheClosedFormVolumes) {
  struct Case {
    KRODynBooleanType type;
    double volume;
  };
  // The boxes share x from 5 to 10, which is 5 * 10 * 10 = 500. The union is 1000 + 1000 - 500 =
  // 1500, and the removal keeps x from 0 to 5, again 500.
  for (const Case& c : {Case{KROBoolUnion, 1500.0}, Case{KROBoolIntersection, 500.0}, Case{KROBoolRemoval, 500.0}}) {
    SCOPED_TRACE(c.type);
    // Both boxes and the journal are made anew in each round, so no case sees what an earlier one
    // left.
    kro_test::Solid a = Box(factory, 0, 10, 0, 10, 0, 10);
    kro_test::Solid b = Box(factory, 5, 15, 0, 10, 0, 10);
    KROPLXJournalList journal;
    std::unique_ptr<KRODynBoolean> op(KRODynCreateBoolean(factory, c.type, a.body, b.body, &journal));
    EXPECT_EQ(op->GetResult(), nullptr);
    op->Run();
    KROBody* result = op->GetResult();
    // An assertion that stops the test, since the checks below need a body.
    ASSERT_NE(result, nullptr);
    // The tolerance scales with the volume: 1.5e-6 for the union, 5e-7 for the other two.
    EXPECT_NEAR(Volume(result), c.volume, c.volume * 1.0e-9);
    KROBodyChecker checker(result);
    EXPECT_EQ(checker.Run(), 0) << checker.GetMessage();
    // The first input goes in with the constructor and the second through AddInputBody. Both must
    // be known before Check.
    KROTopCheckJournal journalChecker(&journal, result, a.body, 0);
    journalChecker.AddInputBody(b.body, 0);
    EXPECT_NO_THROW(journalChecker.Check());
    // The inputs stay.
    EXPECT_NEAR(Volume(a.body), 1000.0, 1.0e-9);
    EXPECT_NEAR(Volume(b.body), 1000.0, 1.0e-9);
  }
}

TEST_F(DynBooleanTest, ATurnedBoxLessACylinderAcrossIt) {
  // A box turned about an oblique axis, drilled by a cylinder through its
  // centre along the turned box's own z: V = 1000 - 10 pi r^2.
  const KROMathTransformation t =
      KROMathTransformation::Rotation(KROMathPoint(5, 5, 5), KROMathVector(1, 2, 3), 0.7);
  kro_test::Solid box = kro_test::BuildCuboid(factory, t * KROMathPoint(0, 0, 0), t * KROMathPoint(10, 0, 0),
                                              t * KROMathPoint(0, 10, 0), t * KROMathPoint(0, 0, 10));
  // The axis runs from z = -2 to z = 12, two beyond the box at either end, so the caps do not lie
  // on its faces. Radius 2 about the centre stays 3 clear of the sides, and the hole takes pi * 4
  // * 10 = 40 pi.
  kro_test::Solid cyl = kro_test::BuildCylinder(factory, t * KROMathPoint(5, 5, -2), t * KROMathPoint(5, 5, 12), 2.0);
  std::unique_ptr<KRODynBoolean> op(KRODynCreateBoolean(factory, KROBoolRemoval, box.body, cyl.body, nullptr));
  op->Run();
  EXPECT_NEAR(Volume(op->GetResult()), 1000.0 - 40.0 * kPi, 1.0e-7);
}

TEST_F(DynBooleanTest, RefusesMissingBodiesBeforeMakingAnything) {
  kro_test::Solid a = Box(factory, 0, 10, 0, 10, 0, 10);
  kro_test::Solid gone = Box(factory, 5, 15, 0, 10, 0, 10);
  factory->Remove(gone.body, 0);
  // Taken after the removal, so that the list compared at the end already lacks the removed box.
  const std::vector<int32_t> before = KROFactoryLiveTags(factory);
  // The cast gives both entries one type, which the braced list needs. The second entry is a
  // non-null pointer to a body already removed.
  for (KROBody* second : {static_cast<KROBody*>(nullptr), gone.body}) {
    std::unique_ptr<KRODynBoolean> op(KRODynCreateBoolean(factory, KROBoolUnion, a.body, second, nullptr));
    EXPECT_EQ(kro_test_support::RaisedError([&] { op->Run(); }), "TopologicalOperatorsInputError:");
    EXPECT_EQ(op->GetResult(), nullptr);
  }
  // Both bodies are valid here, so the refusal comes from the type, and the error is the internal
  // one instead of the input one.
  std::unique_ptr<KRODynBoolean> none(KRODynCreateBoolean(factory, KROBoolNone, a.body, a.body, nullptr));
  EXPECT_EQ(kro_test_support::RaisedError([&] { none->Run(); }),
            "TopologicalOperatorsInternalError:");
  EXPECT_EQ(KROFactoryLiveTags(factory), before);
}

TEST_F(DynBooleanTest, AFailureHalfWayLeavesTheFactoryAsItWas) {
  kro_test::Solid a = Box(factory, 0, 10, 0, 10, 0, 10);
  kro_test::Solid b = Box(factory, 5, 15, 0, 10, 0, 10);
  const std::vector<int32_t> before = KROFactoryLiveTags(factory);
  for (int nth : {1, 5, 40}) {
    SCOPED_TRACE(nth);
    std::unique_ptr<KRODynBoolean> op(KRODynCreateBoolean(factory, KROBoolUnion, a.body, b.body, nullptr));
    // Armed only after the boxes and the operator exist, so that the failure falls inside Run.
    KROFactoryRaiseAtCreation(factory, nth);
    EXPECT_NE(kro_test_support::RaisedError([&] { op->Run(); }), "");
    // Zero disarms the failure before the next round sets its own.
    KROFactoryRaiseAtCreation(factory, 0);
    EXPECT_EQ(op->GetResult(), nullptr);
    EXPECT_EQ(KROFactoryLiveTags(factory), before);
  }
}

TEST_F(DynBooleanTest, NoFactoryIsAnUnknownBinding) {
  KROPLXOutput::_std_err.BeginCapture();
  // The error leaves the lambda before the delete is reached. The delete would only free an
  // operator returned against expectation.
  const std::string raised = kro_test_support::RaisedError(
      [&] { delete KRODynCreateBoolean(nullptr, KROBoolUnion, nullptr, nullptr, nullptr); });
  EXPECT_EQ(KROPLXOutput::_std_err.EndCapture(), "** GeoOperator Dynamic Binding ERROR : unknown binding \n");
  EXPECT_EQ(raised, "TopologicalOperatorsInternalError:");
}

}  // namespace

namespace {

TEST_F(DynBooleanTest, WithTheLogBookKeyedTheResultsFacesAreNamedByTheBoolean) {
  kro_test::Solid a = Box(factory, 0, 10, 0, 10, 0, 10);
  kro_test::Solid b = Box(factory, 5, 15, 0, 10, 0, 10);
  // The key is set and the item opened before the operator is created and run, so the run happens
  // inside an open item.
  KROPLXLogBook::JournalKey = 1;
  OpenItem();
  KROPLXJournalList journal;
  std::unique_ptr<KRODynBoolean> op(KRODynCreateBoolean(factory, KROBoolUnion, a.body, b.body, &journal));
  // The id must be set before Run, because it is the text the faces' names are checked for below.
  op->SetOperatorId("Bool_1");
  op->Run();
  KROPLXLogBook::CloseItem();
  KROListPtrKROCell faces;
  // Dimension 2 asks for the faces.
  op->GetResult()->GetAllCells(faces, 2);
  ASSERT_GT(faces.Size(), 0);
  int named = 0;
  // This list counts from 1, so the last index is Size() itself.
  for (int i = 1; i <= faces.Size(); ++i) {
    const KROPLXJournalObj* name = GetJournalObj(faces[i]);
    if (!name) continue;
    ++named;
    EXPECT_STREQ(name->GetText(), "Bool_1");
  }
  // The four faces the union merged are the boolean's; the two end faces
  // are the boxes' own, kept with their names (none here).
  EXPECT_EQ(named, 4);
}

}  // namespace
