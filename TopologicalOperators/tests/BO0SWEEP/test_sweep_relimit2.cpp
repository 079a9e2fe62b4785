// The relimitation's old-shape request: a virtual boolean asking for both
// results gives the relimited sweep alone where the relimitation would
// combine the operand itself, and is not changed where a step of its own
// combines it. A full turn trimmed at a profile location, counted
// exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "KROBody.h"
#include "KROBodyChecker.h"
#include "KROEdge.h"
#include "KROLine.h"
#include "KROMathConstants.h"
#include "KROPoint.h"
#include "KROVertex.h"
#include "KROWire.h"
#include "KRODynMassProperties3DPLX.h"
#include "KROOperatorTestSupport.h"
#include "KROPLXJournalList.h"
#include "KROPlane.h"
#include "KROPolygon.h"
#include "KROSolidFixtures.h"
#include "KROSweep.h"
#include "KROSweepLimit.h"
#include "KROTestRaised.h"
#include "KROTopCheckJournal.h"
#include "KROSweepTestSupport.h"

namespace {

using namespace kro_sweep_test;

// The switch is process-wide: each test puts it back.
class OldShape : public OperatorTest {
 protected:
  void TearDown() override {
    KROSweepLimit::OldShapeOn = saved;
    OperatorTest::TearDown();
  }
  const bool saved = KROSweepLimit::OldShapeOn;
};

struct OldShapeCase {
  const char* name;
  bool request;  // SetOldShapeRequested
  bool sw;       // the process-wide switch
};

class OldShapeOnTheGraph : public OldShape, public ::testing::WithParamInterface<OldShapeCase> {};

// The square [0,10]^2 padded up to the wedge P (Next, 750), P also the
// virtual union's operand, both results asked: the relimitation combines P
// itself (the analysis of the limits leaves nothing to a step of its own),
// so the request or the switch gives the relimited prism alone, 750, and no
// boolean result (5750 otherwise); P stays as it was and the journal
// accounts for the result either way.
TEST_P(OldShapeOnTheGraph, ChangesTheResults) {
  const OldShapeCase& c = GetParam();
  KROSweepLimit::OldShapeOn = c.sw;
  kro_test::Solid wedge = Wedge(factory);
  KROBody* profile = Rectangle(factory, 10, 10);
  KROPLXJournalList journal;
  KROPrism prism(factory, profile, KROMathDirection(KROMathVector(0, 0, 1)), 0.0, 1.0, &journal);
  prism.SetLimit(End, NextAlongAxis, 0, 0.0, wedge.body, nullptr, Single, 0);
  prism.SetBoolean(KROBoolUnion, wedge.body);
  prism.SetVirtualBoolean(1);
  prism.SetBothResult(1);
  prism.SetOldShapeRequested(c.request ? 1 : 0);
  const int32_t bodies = Bodies(factory);
  EXPECT_EQ(kro_test_support::RaisedError([&] { prism.Run(); }), "");
  KROBody* result = prism.GetResult();
  EXPECT_EQ(Defect(result), "");
  EXPECT_EQ(result->GetNbDomains(), 1);
  EXPECT_NEAR(Volume(result), 750.0, 750.0 * 1e-7);
  const bool old = c.request || c.sw;
  if (old) {
    EXPECT_EQ(kro_test_support::RaisedError([&] { prism.GetBooleanResult(); }),
              "TopologicalOperatorsInternalError:BadSweepTopology");
    EXPECT_EQ(prism.GetBooleanTopReport(), nullptr);
    // The factory holds the result and nothing else the run made.
    EXPECT_EQ(Bodies(factory), bodies);
  } else {
    KROBody* combined = prism.GetBooleanResult();
    EXPECT_EQ(Defect(combined), "");
    EXPECT_NEAR(Volume(combined), 5750.0, 5750.0 * 1e-7);
    ASSERT_NE(prism.GetBooleanTopReport(), nullptr);
    EXPECT_GT(prism.GetBooleanTopReport()->GetNbChildren(), 0);
    EXPECT_EQ(Bodies(factory), bodies + 1);
  }
  EXPECT_NEAR(Volume(wedge.body), 5000.0, 5000.0 * 1e-7);
  EXPECT_EQ(Count(wedge.body, 2), 6);
  KROTopCheckJournal checker(&journal, result, profile, 0);
  checker.AddInputBody(wedge.body, 0);
  EXPECT_EQ(kro_test_support::RaisedError([&] { checker.Check(); }), "");
}

INSTANTIATE_TEST_SUITE_P(Requests, OldShapeOnTheGraph,
                         ::testing::Values(OldShapeCase{"Neither", false, false},
                                           OldShapeCase{"Requested", true, false},
                                           OldShapeCase{"Switch", false, true}, OldShapeCase{"Both", true, true}),
                         [](const ::testing::TestParamInfo<OldShapeCase>& info) {
                           return std::string(info.param.name);
                         });

struct UnchangedCase {
  const char* name;
  bool next;                 // stopped by P (Next), else offsets 0 and 10
  bool enclosure;            // the operand B, else P (Next) or [5,15] x [0,10]^2 (offsets)
  bool virtualBoolean;       // virtual with both results, else a plain union
  double relimited, united;  // the result and the union
};

class OldShapeUnchanged : public OldShape, public ::testing::WithParamInterface<UnchangedCase> {};

// Where the old shape changes nothing, with both the request and the
// switch on:
// - the operand B is not the limit's body: the analysis leaves the union to
//   a step of its own, which gives the boolean result: 750 and 12584;
// - offsets only (the cube [0,10]^3 beside [5,15] x [0,10]^2): the
//   combination is a step of its own too, 1000 and 1500;
// - a boolean that is not virtual: the union in place of the prism, 5750.
TEST_P(OldShapeUnchanged, SameResults) {
  const UnchangedCase& c = GetParam();
  KROSweepLimit::OldShapeOn = true;
  kro_test::Solid wedge = Wedge(factory);
  kro_test::Solid operand =
      c.enclosure ? Enclosure(factory)
      : c.next    ? wedge
                  : kro_test::BuildCuboid(factory, KROMathPoint(5, 0, 0), KROMathPoint(15, 0, 0),
                                          KROMathPoint(5, 10, 0), KROMathPoint(5, 0, 10));
  const double operandVolume = Volume(operand.body);
  KROBody* profile = Rectangle(factory, 10, 10);
  KROPLXJournalList journal;
  KROPrism prism(factory, profile, KROMathDirection(KROMathVector(0, 0, 1)), 0.0, c.next ? 1.0 : 10.0, &journal);
  if (c.next) prism.SetLimit(End, NextAlongAxis, 0, 0.0, wedge.body, nullptr, Single, 0);
  prism.SetBoolean(KROBoolUnion, operand.body);
  prism.SetVirtualBoolean(c.virtualBoolean ? 1 : 0);
  prism.SetBothResult(c.virtualBoolean ? 1 : 0);
  prism.SetOldShapeRequested(1);
  EXPECT_EQ(kro_test_support::RaisedError([&] { prism.Run(); }), "");
  KROBody* result = prism.GetResult();
  EXPECT_EQ(Defect(result), "");
  EXPECT_EQ(result->GetNbDomains(), 1);
  if (c.virtualBoolean) {
    EXPECT_NEAR(Volume(result), c.relimited, c.relimited * 1e-7);
    KROBody* combined = nullptr;
    EXPECT_EQ(kro_test_support::RaisedError([&] { combined = prism.GetBooleanResult(); }), "");
    ASSERT_NE(combined, nullptr);
    EXPECT_EQ(Defect(combined), "");
    EXPECT_NEAR(Volume(combined), c.united, c.united * 1e-7);
    ASSERT_NE(prism.GetBooleanTopReport(), nullptr);
    EXPECT_NE(prism.GetBooleanTopReport(), prism.GetTopReport());
  } else {
    EXPECT_NEAR(Volume(result), c.united, c.united * 1e-7);
  }
  EXPECT_NEAR(Volume(operand.body), operandVolume, operandVolume * 1e-7);
  EXPECT_EQ(Count(operand.body, 2), 6);
  // The sweep's journal: the relimited prism (virtual) or the union.
  KROTopCheckJournal checker(&journal, result, profile, 0);
  if (c.next) checker.AddInputBody(wedge.body, 0);
  if (!c.virtualBoolean || c.enclosure) checker.AddInputBody(operand.body, 0);
  EXPECT_EQ(kro_test_support::RaisedError([&] { checker.Check(); }), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, OldShapeUnchanged,
                         ::testing::Values(UnchangedCase{"OperandBesideTheLimit", true, true, true, 750.0, 12584.0},
                                           UnchangedCase{"Offsets", false, false, true, 1000.0, 1500.0},
                                           UnchangedCase{"NotVirtual", true, false, false, 750.0, 5750.0}),
                         [](const ::testing::TestParamInfo<UnchangedCase>& info) {
                           return std::string(info.param.name);
                         });

using RevolLocation = OperatorTest;

// The segment x = 3, z in [0, 4] turned a full turn, closed against the
// axis, its profile limits Until B1 = [-5,5]^2 x [-2,-1] (the union's
// operand, the reference) and Until B2 = [-6,6]^2 x [5,6] (a location).
// The start reaches 0.2 past B1's box (z0 = -2.21), the end past B2; the
// trim by B2 takes off what lies beyond it, the part inside it staying:
// 9 pi (6 - z0 - 1) + 100. The two straight edges where the halves of
// the cylinder meet, split by B2's near face (z = 5), are one edge each
// from B1's top (z = -1) to z = 6 again (merged after the trim, and by the
// union with B1 after it as well): B1's 8 corners and 12 edges, two
// vertices and two half circles at each of z0, -2, -1 and 6, two straight
// edges below B1 and two above: 16 vertices, 24 edges; B1's 6 faces, the
// cylinder's 4 halves, the bottom disc and the top disc: 12 faces; B1's
// top and bottom have a hole each (one closed shell of genus 0).
TEST_F(RevolLocation, TrimLeavesTheStraightEdgesWhole) {
  KROPLXJournalList journal;
  LocatedTurn located(factory, &journal);
  const kro_test::Solid& b1 = located.b1;
  const kro_test::Solid& b2 = located.b2;
  KROBody* profile = located.profile;
  KRORevol& revol = located.revol;
  KROBody* result = revol.GetResult();
  EXPECT_EQ(Defect(result), "");
  EXPECT_EQ(result->GetNbDomains(), 1);
  const double z0 = BoxCalculation(b1.body).GetLow().GetZ() - 0.2;
  const double volume = 9.0 * KROPI * (6.0 - z0 - 1.0) + 100.0;
  EXPECT_NEAR(Volume(result), volume, volume * 1e-7);
  EXPECT_EQ(Count(result, 0), 16);
  EXPECT_EQ(Count(result, 1), 24);
  EXPECT_EQ(Count(result, 2), 12);
  // Every straight edge off B1 runs along z, below it from z0 to -2 or
  // above it from -1 to 6.
  KROListPtrKROCell edges;
  result->GetAllCells(edges, 1);
  int below = 0, above = 0;
  for (int32_t i = 1; i <= edges.Size(); ++i) {
    KROVertex *a = nullptr, *b = nullptr;
    static_cast<KROEdge*>(edges[i])->GetVertices(&a, &b);
    const KROMathPoint p = a->GetPoint()->GetMathPoint(), q = b->GetPoint()->GetMathPoint();
    if (std::fabs(p.GetZ() - q.GetZ()) < 1e-9 || std::fabs(std::hypot(p.GetX(), p.GetY()) - 3.0) > 1e-9) continue;
    const double lo = std::min(p.GetZ(), q.GetZ()), hi = std::max(p.GetZ(), q.GetZ());
    if (std::fabs(lo - z0) < 1e-9 && std::fabs(hi + 2.0) < 1e-9) ++below;
    if (std::fabs(lo + 1.0) < 1e-9 && std::fabs(hi - 6.0) < 1e-9) ++above;
  }
  EXPECT_EQ(below, 2);
  EXPECT_EQ(above, 2);
  EXPECT_EQ(revol.GetLimit(EndProfile)->GetType(), Until);
  EXPECT_NEAR(Volume(b2.body), 144.0, 144.0 * 1e-7);
  EXPECT_EQ(Count(b2.body, 2), 6);
  KROTopCheckJournal check(&journal, result, profile, 0);
  check.AddInputBody(b1.body, 0);
  check.AddInputBody(b2.body, 0);
  EXPECT_EQ(kro_test_support::RaisedError([&] { check.Check(); }), "");
}

}  // namespace
