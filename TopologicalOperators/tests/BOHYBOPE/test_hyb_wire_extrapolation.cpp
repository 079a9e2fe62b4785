// Extension of an open wire along its end curves, against closed forms:
// straight wires extended by lengths within their curves' limits and past
// them, towards a limiting segment, along a circle; replaced and added end
// edges; the journal through the checker; refused input leaving nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "KROBody.h"
#include "KROCircle.h"
#include "KROCrvLimits.h"
#include "KRODomain.h"
#include "KRODynMassProperties1DOnEdge.h"
#include "KRODynMassPropertiesCreate.h"
#include "KROEdge.h"
#include "KROHybTestShapes.h"
#include "KROHybWireExtrapolation.h"
#include "KROKnotVector.h"
#include "KROMathConstants.h"
#include "KROMathPlane.h"
#include "KRONurbsCurve.h"
#include "KROPLXJournalList.h"
#include "KROPrimitiveFixtures.h"
#include "KROVertex.h"
#include "KROWire.h"
#include "KROWireOperator.h"
#include "KROWireStatus.h"

using namespace kro_fixtures;

namespace {

class HybWireExtrapolationTest : public kro_hyb_test::CheckedJournalTest {};

constexpr double kTol = 1e-9;

KROWire* OnlyWire(const KROBody* body) { return dynamic_cast<KROWire*>(body->GetDomain(1)); }

void ExpectPoint(const KROMathPoint& p, double x, double y, double z) {
  EXPECT_NEAR(p.GetX(), x, kTol);
  EXPECT_NEAR(p.GetY(), y, kTol);
  EXPECT_NEAR(p.GetZ(), z, kTol);
}

// The result of the operator run by its creation function (skill 0).
KROBody* ResultOf(KROHybOperator* made) {
  std::unique_ptr<KROHybOperator> op(made);
  EXPECT_NE(op, nullptr);
  return op ? op->GetResult() : nullptr;
}

// A wire of one edge on the straight NURBS curve from (0,0,0) to (x,0,0),
// the edge from x = 0 to 10.
KROBody* OnStraightNurbs(KROGeoFactory* f, double x) {
  KROKnotVector knots(1, 0, {0.0, 1.0}, {2, 2});
  KROCurve* curve = f->CreateNurbsCurve(knots, {KROMathPoint(0, 0, 0), KROMathPoint(x, 0, 0)});
  KROWireOperator op(f, curve, KROCrvLimits(0.0, 10.0 / x), 1, nullptr, KROBodyFreezeOff, nullptr);
  op.Run();
  return op.GetWire()->GetBody(1);
}

// The segment (0,0,0)-(10,0,0) extended at its end by 5: length 15 up to
// (15,0,0), an edge added or the end edge replaced; on a curve whose
// limits reach x = 20 the extension stays inside them, on one reaching
// x = 12 it goes 2 inside and 3 by extrapolating the curve.
TEST_F(HybWireExtrapolationTest, EndExtendedByLength) {
  FactoryScope f;
  const struct {
    const char* what;
    double reach;  // 0: a line
    KROHybExtrapolReplaceMode replace;
    int edges;
  } cases[] = {{"line, added", 0.0, KROHybReplaceNone, 2},
               {"line, replaced", 0.0, KROHybReplaceEnd, 1},
               {"nurbs to 20", 20.0, KROHybReplaceNone, 2},
               {"nurbs to 12", 12.0, KROHybReplaceEnd, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    KROBody* segment = c.reach > 0.0 ? OnStraightNurbs(f, c.reach)
                                     : MakePolyline(f, {KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0)});
    KROPLXJournalList journal;
    KROBody* result = ResultOf(
        CreateHybWireExtrapolation(f, segment, nullptr, 1.0, 5.0, KROHybExtrapolEnd, c.replace, 0, &journal));
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->GetNbDomains(), 1);
    EXPECT_EQ(CountCells(result, 1), c.edges);
    EXPECT_NEAR(kro_hyb_test::EdgesLength(result), 15.0, kTol);
    const KROWireStatus status(OnlyWire(result));
    ExpectPoint(status.GetFirstCoord(), 0, 0, 0);
    ExpectPoint(status.GetLastCoord(), 15, 0, 0);
    if (c.reach > 0.0) {
      // The curve's maximal limits reach x = 20 still, or were carried on
      // to x = 15.
      int16_t o = 1;
      KROCrvLimits max;
      status.GetFirstEdge(&o)->GetCurve()->GetReferenceCurve()->GetMaxLimits(max);
      KROMathPoint high;
      status.GetFirstEdge(&o)->GetCurve()->GetReferenceCurve()->Evaluate(max.GetHighValue(), &high);
      EXPECT_NEAR(high.GetX(), std::max(c.reach, 15.0), 1e-6);
    }
    EXPECT_EQ(CountCells(segment, 1), 1);
  }
}

// A three-edge polyline extended at both ends by 2 and 3, the end edges
// replaced or not: the ends move out along the end edges, the inner
// vertices stay.
TEST_F(HybWireExtrapolationTest, BothEndsOfAPolyline) {
  FactoryScope f;
  KROBody* polyline =
      MakePolyline(f, {KROMathPoint(0, 0, 0), KROMathPoint(4, 0, 0), KROMathPoint(4, 4, 0), KROMathPoint(8, 4, 0)});
  for (KROHybExtrapolReplaceMode replace : {KROHybReplaceBoth, KROHybReplaceNone}) {
    KROPLXJournalList journal;
    KROBody* result = ResultOf(
        CreateHybWireExtrapolation(f, polyline, nullptr, 2.0, 3.0, KROHybExtrapolBoth, replace, 0, &journal));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(CountCells(result, 1), replace == KROHybReplaceBoth ? 3 : 5);
    EXPECT_NEAR(kro_hyb_test::EdgesLength(result), 17.0, kTol);
    const KROWireStatus status(OnlyWire(result));
    ExpectPoint(status.GetFirstCoord(), -2, 0, 0);
    ExpectPoint(status.GetLastCoord(), 11, 4, 0);
  }
  EXPECT_EQ(CountCells(polyline, 1), 3);
}

// One edge replaced from both ends: one edge over both extensions.
TEST_F(HybWireExtrapolationTest, OneEdgeReplacedFromBothEnds) {
  FactoryScope f;
  KROBody* segment = MakePolyline(f, {KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0)});
  KROPLXJournalList journal;
  KROBody* result = ResultOf(
      CreateHybWireExtrapolation(f, segment, nullptr, 1.0, 4.0, KROHybExtrapolBoth, KROHybReplaceBoth, 0, &journal));
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(CountCells(result, 1), 1);
  const KROWireStatus status(OnlyWire(result));
  ExpectPoint(status.GetFirstCoord(), -1, 0, 0);
  ExpectPoint(status.GetLastCoord(), 14, 0, 0);
}

// Towards the limiting segment (20,-5,0)-(20,5,0): the segment's start
// looks away from it and stays; its end goes 1.5 times the reach to the
// limiting segment's far corner, to x = 10 + 1.5 sqrt(125).
TEST_F(HybWireExtrapolationTest, TowardsALimitingSegment) {
  FactoryScope f;
  KROBody* segment = MakePolyline(f, {KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0)});
  KROBody* limit = MakePolyline(f, {KROMathPoint(20, -5, 0), KROMathPoint(20, 5, 0)});
  KROPLXJournalList journal;
  KROBody* result = ResultOf(
      CreateHybWireExtrapolation(f, segment, nullptr, OnlyWire(limit), KROHybReplaceNone, 0, &journal));
  ASSERT_NE(result, nullptr);
  const KROWireStatus status(OnlyWire(result));
  ExpectPoint(status.GetFirstCoord(), 0, 0, 0);
  ExpectPoint(status.GetLastCoord(), 10 + 1.5 * std::sqrt(125.0), 0, 0);
  // A limiting segment behind both ends (beside the wire): nothing to do.
  KROBody* beside = MakePolyline(f, {KROMathPoint(5, 5, 0), KROMathPoint(5, 6, 0)});
  EXPECT_EQ(ResultOf(CreateHybWireExtrapolation(f, segment, nullptr, OnlyWire(beside), KROHybReplaceNone, 0, nullptr)),
            nullptr);
}

// A quarter of the unit circle extended at its end by a quarter turn runs
// on along the circle to the half turn, never off it.
TEST_F(HybWireExtrapolationTest, AlongAClosedCurve) {
  FactoryScope f;
  KROCurve* circle = f.Get()->CreateCircle(1.0, KROMathPlane(), 0.0, 2.0 * KROPI);
  KROWireOperator op(f, circle, KROCrvLimits(0.0, 0.5 * KROPI), 1, nullptr, KROBodyFreezeOff, nullptr);
  op.Run();
  KROBody* arc = op.GetWire()->GetBody(1);
  KROPLXJournalList journal;
  KROBody* result = ResultOf(CreateHybWireExtrapolation(f, arc, nullptr, 1.0, 0.5 * KROPI, KROHybExtrapolEnd,
                                                        KROHybReplaceNone, 0, &journal));
  ASSERT_NE(result, nullptr);
  EXPECT_NEAR(kro_hyb_test::EdgesLength(result), KROPI, kTol);
  ExpectPoint(KROWireStatus(OnlyWire(result)).GetLastCoord(), -1, 0, 0);
}

// A hook-shaped wire whose end extensions would cross: the start goes down
// from (0,2) along x = 0, the end back from (8,8) along y = x, both through
// the origin when long enough. Crossing is refused and leaves nothing;
// shorter extensions that stop before the origin are built.
TEST_F(HybWireExtrapolationTest, CrossingExtensionsRefused) {
  FactoryScope f;
  KROBody* hook = MakePolyline(
      f, {KROMathPoint(0, 2, 0), KROMathPoint(0, 10, 0), KROMathPoint(10, 10, 0), KROMathPoint(8, 8, 0)});
  const int before = f.Get()->GetNbObjects();
  for (KROHybExtrapolReplaceMode replace : {KROHybReplaceNone, KROHybReplaceBoth}) {
    SCOPED_TRACE(replace);
    EXPECT_EQ(CatchError([&] {
                delete CreateHybWireExtrapolation(f, hook, nullptr, 5.0, 15.0, KROHybExtrapolBoth, replace, 0,
                                                  nullptr);
              }).number,
              0x20006);
    EXPECT_EQ(f.Get()->GetNbObjects(), before);
  }
  KROBody* result = ResultOf(
      CreateHybWireExtrapolation(f, hook, nullptr, 1.0, 5.0, KROHybExtrapolBoth, KROHybReplaceNone, 0, nullptr));
  ASSERT_NE(result, nullptr);
  EXPECT_NEAR(kro_hyb_test::EdgesLength(result), 18.0 + 2.0 * std::sqrt(2.0) + 6.0, kTol);
  EXPECT_EQ(CountCells(hook, 1), 3);
}

// Bad input: the input errors, nothing left in the factory, the input kept.
TEST_F(HybWireExtrapolationTest, BadInputLeavesNothing) {
  FactoryScope f;
  KROBody* segment = MakePolyline(f, {KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0)});
  KROBody* ring = MakePolyline(f, {KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0), KROMathPoint(0, 1, 0),
                                   KROMathPoint(0, 0, 0)});
  KROBody* square = kro_hyb_test::Square(f);
  KROBody* other = MakePolyline(f, {KROMathPoint(0, 5, 0), KROMathPoint(10, 5, 0)});
  const int before = f.Get()->GetNbObjects();
  auto number = [](auto call) { return CatchError(call).number; };
  auto byLength = [&](const KROBody* body, double start, double end, int selection, int replace) {
    delete CreateHybWireExtrapolation(f, body, nullptr, start, end, static_cast<KROHybExtrapolSelectionMode>(selection),
                                      static_cast<KROHybExtrapolReplaceMode>(replace), 0, nullptr);
  };
  const struct {
    double start, end;
    int selection, replace, error;
  } options[] = {{0.0, 5.0, 0, 3, 0x20007}, {5.0, -1.0, 1, 3, 0x20007}, {0.0, 5.0, 2, 3, 0x20007},
                 {5.0, 5.0, 1, 0, 0x20007}, {5.0, 5.0, 0, 1, 0x20007},  {5.0, 5.0, 1, 2, 0x20007},
                 {5.0, 5.0, 3, 3, 0x20007}};
  for (const auto& o : options)
    EXPECT_EQ(number([&] { byLength(segment, o.start, o.end, o.selection, o.replace); }), o.error)
        << o.selection << " " << o.replace;
  EXPECT_EQ(number([&] { byLength(nullptr, 1, 1, 2, 3); }), 0x20002);
  EXPECT_EQ(number([&] { byLength(square, 1, 1, 2, 3); }), 0x20002);
  // A closed wire, refused by the run.
  EXPECT_EQ(number([&] { byLength(ring, 1, 1, 2, 3); }), 0x20002);
  EXPECT_EQ(number([&] {
              delete CreateHybWireExtrapolation(f, segment, OnlyWire(other), nullptr, 1.0, 1.0, KROHybExtrapolBoth,
                                                KROHybReplaceNone, 0, nullptr);
            }),
            0x20002);
  EXPECT_EQ(number([&] {
              delete CreateHybWireExtrapolation(f, segment, nullptr, nullptr, KROHybReplaceNone, 0, nullptr);
            }),
            0x20002);
  EXPECT_EQ(f.Get()->GetNbObjects(), before);
  // A second run; the first one's result is whole.
  std::unique_ptr<KROHybOperator> op(CreateHybWireExtrapolation(f, segment, nullptr, 1.0, 1.0, KROHybExtrapolBoth,
                                                                KROHybReplaceNone, 1, nullptr));
  op->Run();
  EXPECT_EQ(number([&] { op->Run(); }), 0x20008);
  EXPECT_NEAR(kro_hyb_test::EdgesLength(op->GetResult()), 12.0, kTol);
  EXPECT_EQ(CountCells(segment, 1), 1);
}

}  // namespace
