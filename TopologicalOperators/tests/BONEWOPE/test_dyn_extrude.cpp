// The prism and the revolution of the dynamic layer on the newer modeler,
// from curves on a plane: volumes and centres against closed forms
// (area x height, Pappus), the boolean result with a trim body, and the
// profiles refused before anything is made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "KROBody.h"
#include "KROBodyChecker.h"
#include "KROCircle.h"
#include "KRODynMassProperties3D.h"
#include "KRODynMassPropertiesCreate.h"
#include "KRODynSolidCreate.h"
#include "KROFactoryFailure.h"
#include "KROLine.h"
#include "KROMathAxis.h"
#include "KROMathDirection.h"
#include "KROMathPlane.h"
#include "KROMathTransformation.h"
#include "KROOperatorTestSupport.h"
#include "KROPLXJournalList.h"
#include "KROPlane.h"
#include "KROSolidFixtures.h"
#include "KROTestRaised.h"
#include "KROTopCheckJournal.h"
#include "KROTopologicalOperator.h"

namespace {

const double kPi = 3.14159265358979323846;

struct Measure {
  double volume;
  KROMathPoint centre;
};

// The values are copied into the returned struct, so they outlive the mass properties object,
// which the unique_ptr deletes on return.
Measure Measured(KROBody* body) {
  std::unique_ptr<KRODynMassProperties3D> mp(KRODynCreateMassProperties3D(body));
  return {mp->GetVolume(), mp->GetCenterOfGravity()};
}

class DynExtrudeTest : public OperatorTest {
 protected:
  // The polygon through the points, closed, as lines given out of order
  // (the chaining puts them in order).
  KROListPtrKROCurve Polygon(const std::vector<KROMathPoint>& p) {
    KROListPtrKROCurve curves;
    const int n = static_cast<int>(p.size());
    // Walking the sides backwards makes each line start where the next one in the list ends. With
    // four points the order is 3-0, 2-3, 1-2, 0-1; the modulo makes the side that closes the
    // polygon, here the first one appended.
    for (int i = n - 1; i >= 0; --i) curves.Append(factory->CreateLine(p[i], p[(i + 1) % n]));
    return curves;
  }
  // Checks the body's own validity, then the journal against that same body, so the journal must
  // be the one given to the operator that made it.
  void CheckBody(KROBody* body, KROPLXJournalList& journal) {
    KROBodyChecker checker(body);
    EXPECT_EQ(checker.Run(), 0) << checker.GetMessage();
    KROTopCheckJournal journalChecker(&journal, body);
    EXPECT_NO_THROW(journalChecker.Check());
  }
};

TEST_F(DynExtrudeTest, APrismOfARectangleAndItsRemovalFromATrim) {
  // The same rectangle in place and turned with its direction: the turned
  // case runs along an oblique direction.
  const KROMathTransformation turns[] = {
      KROMathTransformation(),
      KROMathTransformation::Rotation(KROMathPoint(1, 2, 3), KROMathVector(1, 2, 3), 0.5)};
  // Everything placed in space goes through t: corners, plane, direction and trim. A rigid motion
  // keeps volumes, so both passes expect the same numbers and only the centre has to be carried
  // along.
  for (const KROMathTransformation& t : turns) {
    const std::vector<KROMathPoint> rect = {t * KROMathPoint(0, 0, 0), t * KROMathPoint(10, 0, 0),
                                            t * KROMathPoint(10, 20, 0), t * KROMathPoint(0, 20, 0)};
    KROPlane* plane = factory->CreatePlane(t * KROMathPoint(0, 0, 0), t * KROMathVector(0, 0, 1));
    const KROMathDirection along(t * KROMathVector(0, 0, 1));
    // Declared before the prism, which receives its address, so it is destroyed after it.
    KROPLXJournalList journal;
    std::unique_ptr<KRODynPrism> prism(KRODynCreatePrism(factory, &along, Polygon(rect), plane, &journal));
    // Offsets 0 and 30 from the profile give a height of 30, hence 10 x 20 x 30 = 6000 and a
    // centre at mid height, z = 15 before the turn.
    prism->SetLimit(KROLimStart, KROLimOffsetFromProfile, 0, 0.0, nullptr, nullptr, KROPropagSingle);
    prism->SetLimit(KROLimEnd, KROLimOffsetFromProfile, 0, 30.0, nullptr, nullptr, KROPropagSingle);
    // One corner and its three neighbours: a box of 30 x 40 x 30 = 36000. It has the prism's
    // height and surrounds it sideways, so the removal takes out the whole prism and leaves 36000
    // - 6000 = 30000.
    kro_test::Solid trim = kro_test::BuildCuboid(factory, t * KROMathPoint(-10, -10, 0), t * KROMathPoint(20, -10, 0),
                                                 t * KROMathPoint(-10, 30, 0), t * KROMathPoint(-10, -10, 30));
    prism->SetOperation(KROBoolRemoval);
    prism->SetTrim(trim.body);
    prism->Run();
    // Even with a trim set, GetResult is the prism alone; the trimmed solid comes from
    // GetBooleanResult.
    const Measure m = Measured(prism->GetResult());
    EXPECT_NEAR(m.volume, 6000.0, 6000.0 * 1.0e-9);
    EXPECT_LT(m.centre.DistanceTo(t * KROMathPoint(5, 10, 15)), 1.0e-8);
    CheckBody(prism->GetResult(), journal);
    KROBody* boolean = prism->GetBooleanResult();
    ASSERT_NE(boolean, nullptr);
    EXPECT_NEAR(Measured(boolean).volume, 30000.0, 30000.0 * 1.0e-9);
    // The boolean's journal is separate from the one passed to the creator, and the test deletes
    // it here itself.
    delete prism->GetBooleanJournal();
  }
}

TEST_F(DynExtrudeTest, RevolutionsOfACircleFollowPappus) {
  struct Case {
    double end, volume;
  };
  // Pappus: the disc's area pi times the path of its centre, 2 pi x 3 for a full turn, gives 6
  // pi^2; a third of a turn gives 2 pi^2.
  for (const Case& c : {Case{2 * kPi, 6 * kPi * kPi}, Case{2 * kPi / 3, 2 * kPi * kPi}}) {
    SCOPED_TRACE(c.end);
    // The circle of radius 1 about (3,0,0) in the plane y = 0.
    const KROMathPlane xz(KROMathPoint(3, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 0, 1));
    KROListPtrKROCurve curves;
    curves.Append(factory->CreateCircle(1.0, xz, 0.0, 2 * kPi));
    KROPlane* plane = factory->CreatePlane(xz);
    const KROMathAxis axis(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0),
                           KROMathVector(0, 0, 1));
    KROPLXJournalList journal;
    // Taken after the curve and the plane are made, so that a higher tag means an object created
    // by the revolution.
    const int32_t mark = factory->GetLastTag();
    std::unique_ptr<KRODynRevol> revol(KRODynCreateRevol(factory, curves, axis, 0.0, c.end, plane, &journal));
    revol->Run();
    EXPECT_NEAR(Measured(revol->GetResult()).volume, c.volume, c.volume * 1.0e-9);
    CheckBody(revol->GetResult(), journal);
    // The caller's curve and plane stay; the scratch profile is gone: the
    // factory holds the inputs and the result's objects only.
    EXPECT_EQ(factory->IsValidObject(plane), 1);
    // The list counts from 1: this is the only curve appended.
    EXPECT_EQ(factory->IsValidObject(curves[1]), 1);
    std::vector<KROGeometry*> reached;
    revol->GetResult()->GetLinks(reached, 2);
    KROGeometryVector live;
    factory->GetObjects(live);
    // Counts the live objects newer than the mark that are neither the result nor among those
    // GetLinks collected from it; a leftover of the run would show up here.
    size_t extra = 0;
    for (KROGeometry* g : live)
      if (g->GetPersistentTag() > mark && g != revol->GetResult() &&
          std::find(reached.begin(), reached.end(), g) == reached.end())
        ++extra;
    EXPECT_EQ(extra, 0u);
    // Both angles run in the same factory, so the body is removed before the next pass.
    KROTopologicalOperator(factory).RemoveBody(revol->GetResult());
  }
}

TEST_F(DynExtrudeTest, BadProfilesAreRefusedAndLeaveNothing) {
  KROPlane* plane = factory->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1));
  const KROMathDirection z(0, 0, 1);
  // Two sides only: the chain ends at (10,10,0) and never returns to its start.
  KROListPtrKROCurve open;
  open.Append(factory->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0)));
  open.Append(factory->CreateLine(KROMathPoint(10, 0, 0), KROMathPoint(10, 10, 0)));
  // A bow tie: two triangles crossing at (5,5).
  KROListPtrKROCurve crossing = Polygon({KROMathPoint(0, 0, 0), KROMathPoint(10, 10, 0), KROMathPoint(10, 0, 0),
                                         KROMathPoint(0, 10, 0)});
  // A triangle that rises off the plane.
  KROListPtrKROCurve off = Polygon({KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), KROMathPoint(0, 10, 5)});
  // Taken once all three bad profiles exist, so a difference after a run can only come from that
  // run.
  const std::vector<int32_t> before = KROFactoryLiveTags(factory);
  for (const KROListPtrKROCurve* curves : {&open, &crossing, &off}) {
    std::unique_ptr<KRODynPrism> prism(KRODynCreatePrism(factory, &z, *curves, plane, nullptr));
    prism->SetLimit(KROLimEnd, KROLimOffsetFromProfile, 0, 5.0, nullptr, nullptr, KROPropagSingle);
    // The creator is called outside the guarded lambda: the refusal is expected from Run, and any
    // error that yields a non-empty text will do.
    EXPECT_NE(kro_test_support::RaisedError([&] { prism->Run(); }), "");
    EXPECT_EQ(prism->GetResult(), nullptr);
    EXPECT_EQ(KROFactoryLiveTags(factory), before);
  }
  KROListPtrKROCurve square =
      Polygon({KROMathPoint(4, 0, 0), KROMathPoint(5, 0, 0), KROMathPoint(5, 1, 0), KROMathPoint(4, 1, 0)});
  // The square added four lines since the first list of tags, so a new one is needed.
  const std::vector<int32_t> withSquare = KROFactoryLiveTags(factory);
  const KROMathAxis axis;
  // The profile is closed and flat on the plane, but the start and end angles are both 1.0, a
  // sweep of zero. Here the exact error text is compared.
  std::unique_ptr<KRODynRevol> revol(KRODynCreateRevol(factory, square, axis, 1.0, 1.0, plane, nullptr));
  EXPECT_EQ(kro_test_support::RaisedError([&] { revol->Run(); }), "TopologicalOperatorsInputError:");
  EXPECT_EQ(KROFactoryLiveTags(factory), withSquare);
}

}  // namespace
