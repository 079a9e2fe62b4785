// Prisms and general sweeps of open wires closed against a solid: the
// closure's profile limits (both Last on the solid) cut the swept solid
// too, and the pieces beyond the solid's last faces along the extended
// ends leave the result.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "KROBody.h"
#include "KROBodyChecker.h"
#include "KRODynMassProperties3DPLX.h"
#include "KROEdge.h"
#include "KROExtruder.h"
#include "KROLine.h"
#include "KROOperatorTestSupport.h"
#include "KROPLXJournalList.h"
#include "KROPoint.h"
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

// The U wire (0,0), (0,10), (10,10), (10,0) on z = 0, closed against the
// solid P = [-5,15] x [-4,2] x [-1,5]: both ends run along -y, so they are
// extended past P's box (to y = -4.41) and joined by an arc bulging along
// -y, all of it below P. P parts the prism of height 4 of the closed face
// into the piece above P (y >= 2, 320), the piece inside P (y in [-4,2],
// 240) and the piece below it (y <= -4) holding both extended ends, which
// goes: the prism stops at P's last face along the ends, y = -4, and is
// the box [0,10] x [-4,10] x [0,4], 560. P is 720. Combined with P: the
// union 720 + 320, the intersection 240, P less the prism 720 - 240; a
// virtual union with both results gives 560 and 1040.
struct ToolCase {
  const char* name;
  int operation;  // 0 none, else a KROBoolType
  bool both;      // a virtual operation with both results
  double volume, booleanVolume;
  bool turned = false;
  bool general = false;  // a general sweep along the segment from the origin to z = 4
};

class ClosureTools : public OperatorTest, public ::testing::WithParamInterface<ToolCase> {};

TEST_P(ClosureTools, StopsAtTheSolidsLastFaces) {
  const ToolCase& c = GetParam();
  const bool t = c.turned;
  KROBody* part = Block(factory, KROMathPoint(-5, -4, -1), KROMathPoint(15, 2, 5), t);
  std::vector<KROMathPoint> points;
  for (const KROMathPoint& p : {KROMathPoint(0, 0, 0), KROMathPoint(0, 10, 0), KROMathPoint(10, 10, 0),
                                KROMathPoint(10, 0, 0)})
    points.push_back(Placed(p, t));
  KROBody* profile = Polyline(factory, points);
  KROPLXJournalList journal;
  KROBody* center = c.general ? Polyline(factory, {Placed(KROMathPoint(0, 0, 0), t), Placed(KROMathPoint(0, 0, 4), t)})
                              : nullptr;
  KROExtruderByLine extruder(factory, Placed(KROMathPoint(0, 0, 0), t));
  std::unique_ptr<KROSweep> sweep = SweepUp(factory, profile, center, &extruder, &journal, t);
  sweep->SetProfileClosure(1, part);
  if (c.operation) {
    sweep->SetBoolean(static_cast<KROBoolType>(c.operation), part);
    sweep->SetVirtualBoolean(c.both);
    sweep->SetBothResult(c.both);
  }
  sweep->Run();
  KROBody* result = sweep->GetResult();
  EXPECT_EQ(Defect(result), "");
  EXPECT_EQ(result->GetNbDomains(), 1);
  EXPECT_NEAR(Volume(result), c.volume, c.volume * 1e-7);
  if (!c.operation || c.both) {
    // The box: the walls on x = 0 and x = 10 of the wire's edges and of
    // their extensions, the wall y = 10, P's face y = -4, two caps; the
    // general sweep's ends are extended in replace mode (one wall each on
    // x = 0 and x = 10: the box's 6 faces and 8 corners). The edges P's
    // face y = 2 split are whole again.
    const int edges = Count(result, 1), vertices = Count(result, 0), faces = Count(result, 2);
    EXPECT_EQ(vertices - edges + faces, 2);
    EXPECT_EQ(faces, c.general ? 6 : 8);
    EXPECT_EQ(vertices, c.general ? 8 : 12);
  }
  if (c.both) {
    KROBody* both = sweep->GetBooleanResult();
    EXPECT_EQ(Defect(both), "");
    EXPECT_NEAR(Volume(both), c.booleanVolume, c.booleanVolume * 1e-7);
  }
  // The closure's limits keep their type and body; P is as it was.
  EXPECT_EQ(sweep->GetLimit(StartProfile)->GetType(), LastAlongAxis);
  EXPECT_EQ(sweep->GetLimit(EndProfile)->GetPropagationBody(), part);
  EXPECT_EQ(Defect(part), "");
  EXPECT_NEAR(Volume(part), 720.0, 720.0 * 1e-7);
  EXPECT_EQ(Count(part, 2), 6);
  EXPECT_EQ(Count(profile, 1), 3);
  // The whole journal, from the wire (and the center) and P.
  KROTopCheckJournal checker(&journal, result, profile, 0);
  checker.AddInputBody(part, 0);
  if (center) checker.AddInputBody(center, 0);
  EXPECT_EQ(kro_test_support::RaisedError([&] { checker.Check(); }), "");
}

INSTANTIATE_TEST_SUITE_P(
    Solids, ClosureTools,
    ::testing::Values(ToolCase{"Alone", 0, false, 560.0, 0.0}, ToolCase{"Union", KROBoolUnion, false, 1040.0, 0.0},
                      ToolCase{"Intersection", KROBoolIntersection, false, 240.0, 0.0},
                      ToolCase{"Removal", KROBoolRemoval, false, 480.0, 0.0},
                      ToolCase{"BothResults", KROBoolUnion, true, 560.0, 1040.0},
                      ToolCase{"AloneTurned", 0, false, 560.0, 0.0, true},
                      ToolCase{"RemovalTurned", KROBoolRemoval, false, 480.0, 0.0, true},
                      ToolCase{"GeneralSweep", 0, false, 560.0, 0.0, false, true}),
    [](const ::testing::TestParamInfo<ToolCase>& info) { return std::string(info.param.name); });

}  // namespace
