// The dynamic transformation and curve/body intersection creators on the
// newer modeler, and the deprecated body transformation, against closed
// forms (volume and centre of a moved cylinder, crossings of a line with a
// box).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "KROBody.h"
#include "KROBodyTransformation.h"
#include "KROCrvParam.h"
#include "KRODynCreate.h"
#include "KRODynIntersectionCrvBodyCreate.h"
#include "KRODynMassProperties3D.h"
#include "KRODynMassPropertiesCreate.h"
#include "KROError.h"
#include "KROLine.h"
#include "KROMathLine.h"
#include "KROMathPlane.h"
#include "KROMathTransformation.h"
#include "KROOperatorTestSupport.h"
#include "KROTestRaised.h"
#include "KROPLXJournalList.h"
#include "KROSolidFixtures.h"

namespace {

// Moves bodies and intersects curves with them through creator functions, then checks the outcome
// by volume, centre of gravity or line parameter. A dynamic operator is created on the factory,
// given its input, run, and only then asked for its result; the test holds it in a unique_ptr.
// Refused input shows up as an error raised by Run, which the tests compare as text. Expected
// figures are worked out by hand from simple boxes and one cylinder.
const double kPi = 3.14159265358979323846;

// The callable runs inside the helper, and the error comes back as its class and code joined by a
// colon, such as KROTopOpIntError:TopOpIntNotImplemented.
template <class F>
std::string Raised(F f) {
  return kro_test_support::RaisedError(f);
}

// Plain values, so a measurement stays usable after the operator that produced it has been
// deleted.
struct Measure {
  double volume;
  KROMathPoint centre;
};

Measure Measured(KROBody* body) {
  std::unique_ptr<KRODynMassProperties3D> mp(KRODynCreateMassProperties3D(body));
  return {mp->GetVolume(), mp->GetCenterOfGravity()};
}

using DynTransformationTest = OperatorTest;

// A cylinder of radius 2 and height 10 has volume 40 pi, which a rigid motion must keep. The
// source is measured again after every run, so a transformation applied in place would show as a
// shifted centre.
TEST_F(DynTransformationTest, MovesACopyAndLeavesTheBody) {
  EXPECT_EQ(BODynFindMode(factory), KROImplementationNewer);
  EXPECT_EQ(BODynFindMode(nullptr), KROImplementationUnknown);
  kro_test::Solid cyl = kro_test::BuildCylinder(factory, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), 2.0);
  const double volume = 40.0 * kPi;
  // The right-hand factor acts first: rotate, then translate. The opposite order would take the
  // centre (0, 0, 5) to (3, -7, -1) instead of (3, -6, 2).
  const KROMathTransformation t =
      KROMathTransformation::Translation(KROMathVector(3, -1, 2)) *
      KROMathTransformation::Rotation(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), kPi / 2);
  for (int mode : {0, 1}) {
    // A fresh journal for each mode keeps the counts apart: mode 0 must leave no report about the
    // source face, mode 1 at least one.
    KROPLXJournalList journal;
    std::unique_ptr<KRODynTransformation> op(KRODynCreateTransformation(factory, cyl.body, &journal));
    op->SetTransformation(t);
    op->SetReportMode(static_cast<KRODynTransformation::KRODynReportMode>(mode));
    op->Run();
    KROBody* moved = op->GetResult();
    ASSERT_NE(moved, nullptr);
    ASSERT_NE(moved, cyl.body);
    const Measure m = Measured(moved);
    EXPECT_NEAR(m.volume, volume, volume * 1e-7);
    // The centre (0, 0, 5) turned to (0, -5, 0), then shifted.
    EXPECT_LE((m.centre - KROMathPoint(3, -6, 2)).Norm(), 1e-6);
    const Measure source = Measured(cyl.body);
    EXPECT_LE((source.centre - KROMathPoint(0, 0, 5)).Norm(), 1e-6);
    EXPECT_EQ(journal.SearchReportsAbout(cyl.faces[0]) > 0, mode != 0) << mode;
  }
}

// One operator is reused throughout, each setter replacing the transformation before it. A refused
// run must leave no object behind in the factory and must not stop a later valid run.
TEST_F(DynTransformationTest, RefusesWhatIsNotADirectSimilitude) {
  kro_test::Solid box = kro_test::BuildCuboid(factory, KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0),
                                              KROMathPoint(0, 1, 0), KROMathPoint(0, 0, 1));
  // Counted before the operator exists, so its creation is also covered by the later comparison.
  const int before = factory->GetNbObjects();
  std::unique_ptr<KRODynTransformation> op(KRODynCreateTransformation(factory, box.body, nullptr));
  op->SetSymmetry(KROMathPlane(KROMathPoint(0, 0, 0), KROMathDirection(1, 0, 0)));
  EXPECT_EQ(Raised([&] { op->Run(); }), "KROTopOpIntError:TopOpIntNotImplemented");
  op->SetAffinity(KROMathPlane(KROMathPoint(0, 0, 0), KROMathDirection(0, 0, 1)), 2.0);
  EXPECT_EQ(Raised([&] { op->Run(); }), "KROTopOpIntError:TopOpIntNotImplemented");
  EXPECT_EQ(factory->GetNbObjects(), before);
  // A uniform scaling is taken: eight times the volume.
  op->SetScaling(KROMathPoint(0, 0, 0), 2.0);
  op->Run();
  EXPECT_NEAR(Measured(op->GetResult()).volume, 8.0, 1e-9);
}

TEST_F(DynTransformationTest, DeprecatedFrontForwards) {
  kro_test::Solid box = kro_test::BuildCuboid(factory, KROMathPoint(0, 0, 0), KROMathPoint(2, 0, 0),
                                              KROMathPoint(0, 2, 0), KROMathPoint(0, 0, 2));
  const KROMathTransformation up = KROMathTransformation::Translation(KROMathVector(0, 0, 5));
  KROPLXJournalList journal;
  // The transformation is given at construction, yet the result stays null until Run. The box
  // centre (1, 1, 1) then rises by 5 to (1, 1, 6).
  KROBodyTransformation move(factory, box.body, &up, &journal, KROPLXJournal::Modification);
  EXPECT_EQ(move.GetResult(), nullptr);
  move.Run();
  ASSERT_NE(move.GetResult(), nullptr);
  EXPECT_LE((Measured(move.GetResult()).centre - KROMathPoint(1, 1, 6)).Norm(), 1e-6);
  EXPECT_EQ(journal.SearchReportsAbout(box.faces[0]), 0);  // modification items: no reporting
  EXPECT_EQ(Raised([&] { KROBodyTransformation copy(move); }), "KROTopOpIntError:TopOpIntNotImplemented");
}

TEST_F(DynTransformationTest, CurveBodyIntersectionCrossesTheFaces) {
  kro_test::Solid box = kro_test::BuildCuboid(factory, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0),
                                              KROMathPoint(0, 10, 0), KROMathPoint(0, 0, 10));
  // The parameter is the length from the first point, x = -5. The line enters the box at x = 0,
  // parameter 5, and leaves at x = 10, parameter 15.
  KROCurve* line = factory->CreateLine(KROMathPoint(-5, 5, 5), KROMathPoint(15, 5, 5));
  std::unique_ptr<KRODynIntersectionCrvBody> op(KRODynCreateIntersectionCrvBody(factory, line, box.body, nullptr));
  op->Run();
  std::vector<double> found;
  op->Beginning();
  // NextSolution steps before the solution is read, so Beginning places the cursor ahead of the
  // first one.
  while (op->NextSolution()) {
    KROCrvParam p;
    op->GetSolution(p);
    found.push_back(p.GetParam());
  }
  // Sorted so that the checks don't depend on the order in which the operator finds the crossings.
  std::sort(found.begin(), found.end());
  ASSERT_EQ(found.size(), 2u);
  EXPECT_NEAR(found[0], 5.0, 1e-6);
  EXPECT_NEAR(found[1], 15.0, 1e-6);
  // Creation accepts the null curve; the refusal comes only from Run.
  std::unique_ptr<KRODynIntersectionCrvBody> bad(KRODynCreateIntersectionCrvBody(factory, nullptr, box.body, nullptr));
  EXPECT_EQ(Raised([&] { bad->Run(); }), "KROTopOpInError:TopOpInInvalidProfileBody");
}

}  // namespace
