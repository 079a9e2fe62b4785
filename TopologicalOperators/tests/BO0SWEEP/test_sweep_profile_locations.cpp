// A prism of an open wire closed against its profile limits, one of them
// an Until limit on a body that is not the reference (a location): the
// result is trimmed by that body, what lies beyond it along the extended
// end going, alone or after the relimitation at a center limit on a body.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "KROBody.h"
#include "KROBodyChecker.h"
#include "KRODynMassProperties3DPLX.h"
#include "KROEdge.h"
#include "KROLine.h"
#include "KROOperatorTestSupport.h"
#include "KROPLXJournalList.h"
#include "KROPlane.h"
#include "KROPoint.h"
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

using ProfileLocationTest = OperatorTest;

// The spiral wire (0,0), (20,0), (20,20), (0,20), (0,10), (10,10): both
// ends run along +x, so the closure joins the extended ends by the chord.
// The start is extended along -x past the slab S = [-3,-2] x [-5,5] x
// [-1,10] (its box, 0.01 larger, grown by 0.2, and 0.2 beyond: to
// x = -3.41), the end past the sketch by 0.2 (to x = 10.2). S, the start's
// Until limit, is not the reference (the sketch): a location. The trim by S takes off the tip beyond it (x < -3,
// between the start's extension and the chord), the part inside S
// staying: the area is the closed face's with x >= -3, 11 faces (the
// closed face's prism has 10; S's face x = -3 comes in).
// The prism runs along z from 0 to 4 (offsets), or between Until limits
// on the planes z = -1 and z = 3, which trim it first (the swept body's
// cells then still mark the side beyond S).
class PrismProfileLocation : public ProfileLocationTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PrismProfileLocation, TrimsTheTipBeyondTheBody) {
  const bool planes = GetParam();
  const double height = 4.0;
  const std::vector<KROMathPoint> wire = {KROMathPoint(0, 0, 0),   KROMathPoint(20, 0, 0), KROMathPoint(20, 20, 0),
                                          KROMathPoint(0, 20, 0),  KROMathPoint(0, 10, 0), KROMathPoint(10, 10, 0)};
  kro_test::Solid slab = kro_test::BuildCuboid(factory, KROMathPoint(-3, -5, -1), KROMathPoint(-2, -5, -1),
                                               KROMathPoint(-3, 5, -1), KROMathPoint(-3, -5, 10));
  KROBody* profile = Polyline(factory, wire);
  KROBody* sketch = Rectangle(factory, 1, 2);
  KROPLXJournalList journal;
  KROPrism prism(factory, profile, KROMathDirection(KROMathVector(0, 0, 1)), 0.0, 4.0, &journal);
  prism.SetProfileClosure(1, sketch);
  prism.SetLimit(StartProfile, Until, 0, 0.0, slab.body, nullptr, Closing, 0);
  if (planes) {
    prism.SetLimit(Start, Until, 0, 0.0,
                   factory->CreatePlane(KROMathPoint(0, 0, -1), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0)),
                   nullptr, Single, 0);
    prism.SetLimit(End, Until, 0, 0.0,
                   factory->CreatePlane(KROMathPoint(0, 0, 3), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0)),
                   nullptr, Single, 0);
  }
  prism.Run();
  // The profile limits' vertices: the closed face's corners at the
  // extended ends.
  KROVertex* start = prism.GetLimit(StartProfile)->GetAssociateCell();
  KROVertex* end = prism.GetLimit(EndProfile)->GetAssociateCell();
  ASSERT_TRUE(start && end);
  EXPECT_NEAR(start->GetPoint()->GetMathPoint().DistanceTo(KROMathPoint(-3.41, 0, 0)), 0.0, 1e-9);
  EXPECT_NEAR(end->GetPoint()->GetMathPoint().DistanceTo(KROMathPoint(10.2, 10, 0)), 0.0, 1e-9);
  KROBody* result = prism.GetResult();
  EXPECT_EQ(Defect(result), "");
  EXPECT_EQ(result->GetNbDomains(), 1);
  const std::vector<KROMathPoint> closed = {KROMathPoint(-3.41, 0, 0), KROMathPoint(20, 0, 0),
                                            KROMathPoint(20, 20, 0),   KROMathPoint(0, 20, 0),
                                            KROMathPoint(0, 10, 0),    KROMathPoint(10.2, 10, 0)};
  const double volume = height * PolygonArea(ClipRightOf(closed, -3.0));
  EXPECT_NEAR(Volume(result), volume, volume * 1e-7);
  EXPECT_LT(volume, height * PolygonArea(closed));
  EXPECT_EQ(Count(result, 2), 11);
  // The prism of the clipped face's 9 corners: the edges the slab's far
  // face (x = -2) split are one edge again.
  EXPECT_EQ(Count(result, 1), 27);
  EXPECT_EQ(Count(result, 0), 18);
  // The limit keeps its type and its body; the bodies are as they were.
  EXPECT_EQ(prism.GetLimit(StartProfile)->GetType(), Until);
  EXPECT_EQ(prism.GetLimit(StartProfile)->GetLimit(), slab.body);
  EXPECT_NEAR(Volume(slab.body), 110.0, 110.0 * 1e-7);
  EXPECT_EQ(Count(slab.body, 2), 6);
  // The whole journal, from the wire and the bodies whose faces the
  // result holds pieces of, and the sketch, which the closure's limits cut
  // the prism by.
  KROTopCheckJournal checker(&journal, result, profile, 0);
  checker.AddInputBody(slab.body, 0);
  checker.AddInputBody(sketch, 0);
  EXPECT_EQ(kro_test_support::RaisedError([&] { checker.Check(); }), "");
}

INSTANTIATE_TEST_SUITE_P(Ends, PrismProfileLocation, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "UntilPlanes" : "Offsets");
                         });

}  // namespace
