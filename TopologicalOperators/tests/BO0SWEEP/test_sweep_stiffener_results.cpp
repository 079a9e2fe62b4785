// A stiffener whose wire stops short of the part: its wall and the
// extensions on its line are one plane, merged into one face in every
// result, the combination a virtual union builds beside the rib included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KROBody.h"
#include "KROBodyChecker.h"
#include "KRODynMassProperties3DPLX.h"
#include "KROEdge.h"
#include "KROLine.h"
#include "KROOperatorTestSupport.h"
#include "KROPLXJournalList.h"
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

using StiffenerResultsTest = OperatorTest;

// The wire (4, 10) - (10, 4) in y = 0, extended to the legs: the rib is the
// triangle (2, 2), (12, 2), (2, 12) from y = -1 to 1 (100), 5 faces: its
// long wall, wire and extensions, is one. United with the bracket (860):
// the bracket's 8 faces (the legs' inner walls, less the rib's feet, stay
// one face each), the rib's long wall and its two ends, 11. The union in
// place of the rib, and the combination a virtual union with both results
// builds beside it, alike; the rib itself in both cases 5.
TEST_F(StiffenerResultsTest, LongWallMergedInEveryResult) {
  for (bool both : {false, true}) {
    SCOPED_TRACE(both ? "both results" : "united");
    kro_test::Solid bracket = LBracket(factory);
    KROBody* profile = Polyline(factory, {KROMathPoint(4, 0, 10), KROMathPoint(10, 0, 4)});
    KROPLXJournalList journal;
    KROPrism prism(factory, profile, KROMathDirection(KROMathVector(0, 1, 0)), -1.0, 1.0, &journal);
    prism.SetProfileClosure(1, bracket.body);
    prism.SetStiffenerMode(1, 1);
    prism.SetBoolean(KROBoolUnion, bracket.body);
    prism.SetVirtualBoolean(both);
    prism.SetBothResult(both);
    prism.Run();
    KROBody* result = prism.GetResult();
    EXPECT_EQ(Defect(result), "");
    KROBody* united = both ? prism.GetBooleanResult() : result;
    EXPECT_EQ(Defect(united), "");
    EXPECT_EQ(united->GetNbDomains(), 1);
    EXPECT_NEAR(Volume(united), 860.0, 860.0 * 1e-7);
    EXPECT_EQ(Count(united, 2), 11);
    if (both) {
      EXPECT_NEAR(Volume(result), 100.0, 100.0 * 1e-7);
      EXPECT_EQ(Count(result, 2), 5);
      ASSERT_NE(prism.GetBooleanTopReport(), nullptr);
      EXPECT_NE(prism.GetBooleanTopReport(), prism.GetTopReport());
    }
    // The sweep's journal accounts for its result from the wire and the
    // part; the bracket is as it was.
    KROTopCheckJournal checker(&journal, result, profile, 0);
    checker.AddInputBody(bracket.body, 0);
    EXPECT_EQ(kro_test_support::RaisedError([&] { checker.Check(); }), "");
    EXPECT_EQ(Defect(bracket.body), "");
    EXPECT_EQ(Count(bracket.body, 2), 8);
    EXPECT_NEAR(Volume(bracket.body), 760.0, 760.0 * 1e-7);
  }
}

}  // namespace
