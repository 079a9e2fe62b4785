// Moving a body in place: the box [0,10]x[0,20]x[0,30] turned, moved and
// scaled against closed forms (volume, wet area, centre, vertices), the
// refused transformations, and the isolation rule on a copy that shares its
// geometry with the original.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "KROBody.h"
#include "KROBodyMove.h"
#include "KRODynMassProperties3D.h"
#include "KRODynMassPropertiesCreate.h"
#include "KROPoint.h"
#include "KROMathConstants.h"
#include "KROMathPlane.h"
#include "KROMathTransformation.h"
#include "KROOperatorTestSupport.h"
#include "KROPLXOutput.h"
#include "KROSmartBodyDuplicator.h"
#include "KROSolidFixtures.h"
#include "KROTopologicalOperator.h"
#include "KROTestRaised.h"
#include "KROVertex.h"

namespace {

const double kPi = 3.14159265358979323846;
// Closed-form magnitudes are of order 1e4; moved points are compared at
// 1e-12 of them.
const double kRelative = 1.0e-12;

// Volume, wet area and centre of gravity, read together so that one call gives the values the
// closed forms are checked against.
struct Measure {
  double volume, area;
  KROMathPoint centre;
};

// The property operator is made anew on each call and deleted on return, so a measure taken after
// a move comes from an operator created after it. The braces fill Measure in declaration order:
// volume, area, centre.
Measure Measured(KROBody* body) {
  std::unique_ptr<KRODynMassProperties3D> mp(KRODynCreateMassProperties3D(body));
  return {mp->GetVolume(), mp->GetWetArea(), mp->GetCenterOfGravity()};
}

KROMathPoint VertexPoint(KROVertex* v) { return v->GetPoint()->GetMathPoint(); }

// Runs f and returns what it wrote to the PLX standard output. If f throws, the capture is still
// ended before the exception goes on, so it does not stay open for the tests that follow; the
// captured text is then dropped. A caller needing both text and error must catch the error inside
// f.
std::string Captured(const std::function<void()>& f) {
  KROPLXOutput::_std_out.BeginCapture();
  try {
    f();
  } catch (...) {
    KROPLXOutput::_std_out.EndCapture();
    throw;
  }
  return KROPLXOutput::_std_out.EndCapture();
}

// The check and analysis lines are written under the move's trace, which
// these tests switch on (one test checks that a move is quiet without it).
class BodyMoveTest : public OperatorTest {
 protected:
  // The environment belongs to the whole process, so TearDown unsets the variable again and undoes
  // the two steps in reverse order.
  void SetUp() override {
    OperatorTest::SetUp();
    setenv("KROBodyMoveTrace", "1", 1);
  }
  void TearDown() override {
    unsetenv("KROBodyMoveTrace");
    OperatorTest::TearDown();
  }
  // Reference values for this box: volume 10*20*30 = 6000, area 2*(200 + 300 + 600) = 2200, centre
  // (5,10,15).
  kro_test::Solid Box() {
    return kro_test::BuildCuboid(factory, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0), KROMathPoint(0, 20, 0),
                                 KROMathPoint(0, 0, 30));
  }
};

TEST_F(BodyMoveTest, MovesTheBoxInPlaceAsTheClosedFormsSay) {
  // ratio is the factor t applies to lengths; areas grow with its square and volumes with its
  // cube.
  struct Case {
    const char* name;
    KROMathTransformation t;
    double ratio;
  };
  // The right-hand factor acts first: (10,20,30) turns to (-20,10,30), then shifts to (80,10,30).
  // Swapping the factors would turn the shift as well.
  const KROMathTransformation quarterThenShift =
      KROMathTransformation::Translation(KROMathVector(100, 0, 0)) *
      KROMathTransformation::Rotation(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1), kPi / 2);
  const Case cases[] = {
      {"quarter turn about z, then (100,0,0)", quarterThenShift, 1.0},
      {"30 degrees about the line through (1,2,3) along (1,1,1)",
       KROMathTransformation::Rotation(KROMathPoint(1, 2, 3), KROMathVector(1, 1, 1), kPi / 6), 1.0},
      {"scaling by 2 about the origin", KROMathTransformation::Scaling(KROMathPoint(0, 0, 0), 2.0), 2.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new box for each case, so that the transformations do not add up.
    kro_test::Solid box = Box();
    // The points must be read before Run, because the move changes the body itself and the old
    // positions are then gone.
    std::vector<KROMathPoint> before;
    for (KROVertex* v : box.vertices) before.push_back(VertexPoint(v));
    KROBodyMove move(factory, box.body, &c.t);
    const std::string out = Captured([&] { move.Run(); });
    EXPECT_EQ(out,
              "--> begin of check of KROBodyMove::Run()\n"
              "<-- end of check of KROBodyMove::Run() with 0 error(s) detected\n");
    // Without the trace, the same move writes nothing.
    unsetenv("KROBodyMoveTrace");
    // The identity lets a second move run on the same body without disturbing the measurements
    // below, which must still show the effect of c.t alone.
    const KROMathTransformation identity;
    KROBodyMove quiet(factory, box.body, &identity);
    EXPECT_EQ(Captured([&] { quiet.Run(); }), "");
    // Switched on again because the next case expects the check lines.
    setenv("KROBodyMoveTrace", "1", 1);
    const Measure m = Measured(box.body);
    const double k = c.ratio;
    // For the scaling by 2 this expects 6000 * 8 = 48000, and the area below 2200 * 4 = 8800. The
    // tolerances grow by the same factors.
    EXPECT_NEAR(m.volume, 6000.0 * k * k * k, 6000.0 * k * k * k * kRelative);
    EXPECT_NEAR(m.area, 2200.0 * k * k, 2200.0 * k * k * kRelative);
    const KROMathPoint centre = c.t * KROMathPoint(5, 10, 15);
    EXPECT_LT(m.centre.DistanceTo(centre), 100.0 * kRelative);
    for (size_t i = 0; i < box.vertices.size(); ++i)
      EXPECT_LT(VertexPoint(box.vertices[i]).DistanceTo(c.t * before[i]), 100.0 * kRelative) << i;
  }
}

TEST_F(BodyMoveTest, TheQuarterTurnPutsTheFarCornerWhereItBelongs) {
  kro_test::Solid box = Box();
  const KROMathTransformation t =
      KROMathTransformation::Translation(KROMathVector(100, 0, 0)) *
      KROMathTransformation::Rotation(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1), kPi / 2);
  // Built without a transformation, then given one through the setter, the other way to supply it.
  KROBodyMove move(factory, box.body, nullptr);
  move.SetTransformation(t);
  Captured([&] { move.Run(); });
  const Measure m = Measured(box.body);
  // The centre (5,10,15) turns to (-10,5,15) and shifts to (90,5,15).
  EXPECT_LT(m.centre.DistanceTo(KROMathPoint(90, 5, 15)), 1.0e-10);
  // The far corner is looked for among all vertices, so the test does not depend on their order.
  bool found = false;
  for (KROVertex* v : box.vertices) found = found || VertexPoint(v).DistanceTo(KROMathPoint(80, 10, 30)) < 1.0e-10;
  EXPECT_TRUE(found);
}

TEST_F(BodyMoveTest, RefusesWhatIsNoSimilitudeOfPositiveRatioAndKeepsTheBody) {
  const KROMathPlane xy(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // In order: a mirror, which reverses orientation; a null matrix, whose ratio is zero; a stretch
  // along x alone, which does not keep angles; and a translation that is not a number.
  const KROMathTransformation refused[] = {
      KROMathTransformation::Mirror(xy),
      KROMathTransformation(KROMathVector(0, 0, 0), KROMathVector(0, 0, 0), KROMathVector(0, 0, 0),
                            KROMathVector(0, 0, 0)),
      KROMathTransformation(KROMathVector(2, 0, 0), KROMathVector(0, 1, 0), KROMathVector(0, 0, 1),
                            KROMathVector(0, 0, 0)),
      KROMathTransformation::Translation(KROMathVector(nan, 0, 0)),
  };
  // One box serves every refusal, so the centre check at the end would show a change made by any
  // of them.
  kro_test::Solid box = Box();
  for (const KROMathTransformation& t : refused) {
    // Both ways of giving the transformation must refuse it: the constructor here, the setter
    // below.
    EXPECT_EQ(kro_test_support::RaisedError([&] { KROBodyMove move(factory, box.body, &t); }),
              "TopologicalOperatorsInternalError:");
    KROBodyMove move(factory, box.body, nullptr);
    EXPECT_EQ(kro_test_support::RaisedError([&] { move.SetTransformation(t); }),
              "TopologicalOperatorsInternalError:");
    // The refused transformation leaves no manager: Run does nothing.
    EXPECT_EQ(Captured([&] { move.Run(); }), "");
  }
  EXPECT_NEAR(Measured(box.body).centre.DistanceTo(KROMathPoint(5, 10, 15)), 0.0, 1.0e-12);
}

TEST_F(BodyMoveTest, RunWithoutTransformationWritesNothingAndMovesNothing) {
  kro_test::Solid box = Box();
  KROBodyMove move(factory, box.body, nullptr);
  EXPECT_EQ(Captured([&] { move.Run(); }), "");
  // The fixture's last vertex is the corner opposite the origin.
  EXPECT_LT(VertexPoint(box.vertices.back()).DistanceTo(KROMathPoint(10, 20, 30)), 1.0e-12);
}

TEST_F(BodyMoveTest, AFreshBodyIsIsolatedAndACopySharingGeometryIsRefused) {
  kro_test::Solid box = Box();
  {
    // The block ends this move's life before the copy is made.
    KROBodyMove move(factory, box.body, nullptr);
    EXPECT_EQ(Captured([&] { EXPECT_EQ(move.IsIsolated(), 1); }), "");
  }
  // The smart duplicator shares geometry by default: neither the copy nor
  // the original is isolated any more.
  KROBody* copy = factory->CreateBody();
  {
    std::unique_ptr<KROSmartBodyDuplicator> dup(copy->CreateSmartDuplicator(box.body, nullptr));
    dup->Run();
  }
  const KROMathTransformation t = KROMathTransformation::Translation(KROMathVector(0, 0, 50));
  KROBodyMove move(factory, copy, &t);
  const std::string analysis = Captured([&] { EXPECT_EQ(move.IsIsolated(), 0); });
  // Searching backwards from position 0 can match only at the start, so this tests the prefix.
  EXPECT_EQ(analysis.rfind("--> begin of analysis of KROBodyMove::IsIsolated()\n", 0), 0u) << analysis;
  EXPECT_NE(analysis.find(" is not isolated because of object(s): \n"), std::string::npos);
  // The object has two uses but the move accounts for one of them; the difference means something
  // outside the body uses it too.
  EXPECT_NE(analysis.find(" - Object UseCount = 2 & BodyMove Count = 1\n"), std::string::npos) << analysis;
  EXPECT_NE(analysis.find("<-- end of analysis of KROBodyMove::IsIsolated() with "), std::string::npos);

  std::string raised;
  // The error is caught inside the capture; otherwise Captured would rethrow it and the text would
  // be lost.
  const std::string out = Captured([&] { raised = kro_test_support::RaisedError([&] { move.Run(); }); });
  EXPECT_EQ(raised, "TopologicalOperatorsInternalError:");
  // Run writes the same analysis and no check lines, so it stopped at the isolation test.
  EXPECT_EQ(out, analysis);
  // Neither body moved.
  EXPECT_LT(Measured(copy).centre.DistanceTo(KROMathPoint(5, 10, 15)), 1.0e-12);
  // The original is measured too, since moving shared geometry would carry it along.
  EXPECT_LT(Measured(box.body).centre.DistanceTo(KROMathPoint(5, 10, 15)), 1.0e-12);
}

TEST_F(BodyMoveTest, ACylinderWithItsSeamMovesWhole) {
  kro_test::Solid cyl = kro_test::BuildSeamedCylinder(factory, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), 5.0);
  // The scaling acts first, so the centre (0,0,5) goes to (0,0,2.5) before the rotation.
  const KROMathTransformation t = KROMathTransformation::Rotation(KROMathPoint(1, 2, 3), KROMathVector(1, 2, 3), 1.0) *
                                  KROMathTransformation::Scaling(KROMathPoint(0, 0, 0), 0.5);
  KROBodyMove move(factory, cyl.body, &t);
  Captured([&] { move.Run(); });
  const Measure m = Measured(cyl.body);
  // The full cylinder holds 25 * 10 * pi = 250 pi; halving lengths divides that by 8.
  EXPECT_NEAR(m.volume, 250.0 * kPi / 8.0, 1.0e-9 * 250.0 * kPi);
  EXPECT_LT(m.centre.DistanceTo(t * KROMathPoint(0, 0, 5)), 1.0e-9);
}

TEST_F(BodyMoveTest, APlateDrilledByTheBooleansMovesOnceItsInputsAreGone) {
  // The kernel's difference leaves nothing behind that uses the result's
  // objects: once the plate and the pins are removed, the drilled plate is
  // isolated and moves whole.
  KROTopologicalOperator op(factory);
  KROBody* plate = kro_test::BuildCuboid(factory, KROMathPoint(0, 0, 0), KROMathPoint(40, 0, 0),
                                         KROMathPoint(0, 20, 0), KROMathPoint(0, 0, 10))
                       .body;
  // The pins run from z = -1 to 11, past both plate faces at 0 and 10, so no pin end lies in a
  // face of the plate. Each result becomes the plate of the next pass.
  for (double x : {10.0, 30.0}) {
    KROBody* pin = kro_test::BuildCylinder(factory, KROMathPoint(x, 10, -1), KROMathPoint(x, 10, 11), 4.0).body;
    KROBody* drilled = op.Diff(plate, pin);
    // The inputs go once the difference exists; if they stayed and shared objects with the result,
    // it would not be isolated.
    op.RemoveBody(plate);
    op.RemoveBody(pin);
    plate = drilled;
  }
  KROGeometryVector live;
  factory->GetObjects(live);
  // Apart from the plate itself, an object without users would be a leftover of the operations.
  for (KROGeometry* g : live)
    if (g != plate) EXPECT_GT(g->GetUseCount(), 0) << g->IsA() << " " << g->GetPersistentTag();
  const KROMathTransformation t = KROMathTransformation::Translation(KROMathVector(0, 0, 5));
  KROBodyMove move(factory, plate, &t);
  EXPECT_EQ(Captured([&] { EXPECT_EQ(move.IsIsolated(), 1); }), "");
  Captured([&] { move.Run(); });
  const Measure m = Measured(plate);
  // The plate holds 40*20*10 = 8000 and each hole removes 16 * 10 * pi = 160 pi.
  EXPECT_NEAR(m.volume, 8000.0 - 2 * 160.0 * kPi, 1.0e-7);
  // Holes at x = 10 and 30 balance about x = 20, so the centre stays at (20,10,5) and the shift
  // lifts it to z = 10.
  EXPECT_LT(m.centre.DistanceTo(KROMathPoint(20, 10, 10)), 1.0e-9);
}

}  // namespace
