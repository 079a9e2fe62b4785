// Cuts of wires against closed forms: a closed circle split by a plane
// keeps each side's arc as one open wire; the trim of a segment and an arc
// chains the kept pieces whichever way each runs.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "KROBody.h"
#include "KROCircle.h"
#include "KRODomain.h"
#include "KROHybSplit.h"
#include "KROHybTestShapes.h"
#include "KROMathAxis.h"
#include "KROMathBox.h"
#include "KROMathConstants.h"
#include "KROMathDirection.h"
#include "KROPLXJournalList.h"
#include "KROPrimitiveFixtures.h"
#include "KROWire.h"
#include "KROWireOperator.h"
#include "KROWireStatus.h"

using namespace kro_fixtures;

namespace {

class HybWireCutsTest : public kro_hyb_test::CheckedJournalTest {};

constexpr double kRel = 1e-9;

// A wire on the whole curve or on its arc between two angles.
KROBody* CurveWire(KROGeoFactory* f, KROCurve* curve) {
  KROWireOperator op(f, curve);
  op.Run();
  return op.GetResult();
}

std::vector<KROWire*> Wires(const KROBody* body) {
  std::vector<KROWire*> out;
  for (int32_t i = 1; i <= body->GetNbDomains(); ++i)
    if (KROWire* w = dynamic_cast<KROWire*>(body->GetDomain(i))) out.push_back(w);
  return out;
}

// A closed circle of radius 3 split by a plane at the distance 1 from its
// centre: each side is one open wire, its arc (2 acos(1/3) r on the far
// side, the rest on the near one), from one crossing to the other. The
// circle lies about z, or in a turned frame cut by an oblique plane.
TEST_F(HybWireCutsTest, ClosedCircleSplitByAPlane) {
  const double r = 3.0, far = 2.0 * std::acos(1.0 / 3.0) * r, total = 2.0 * KROPI * r;
  struct Case {
    const char* name;
    KROMathAxis axis;
    KROMathVector normal;  // the plane's, at the distance 1 from the centre
  };
  const KROMathPoint c(1, -2, 0.5);
  const KROMathVector zt = KROMathVector(1, 1, 1).Normalized();
  const KROMathVector xt = KROMathVector(1, -1, 0).Normalized();
  const Case cases[] = {
      {"about z", KROMathAxis(KROMathPoint(0, 0, 0)), KROMathVector(1, 0, 0)},
      {"turned", KROMathAxis(c, KROMathDirection(xt), KROMathDirection(zt ^ xt), KROMathDirection(zt)),
       (xt + (zt ^ xt)).Normalized()},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    FactoryScope f;
    const KROMathPoint centre = k.axis.GetOrigin();
    KROBody* circle = CurveWire(f, f.Get()->CreateCircle(k.axis, r, 0.0, 2.0 * KROPI));
    ASSERT_TRUE(Wires(circle)[0]->IsClosed());
    // The plane through centre + normal, a square of 40 about that point.
    const KROMathPoint o = centre + k.normal;
    KROBody* plane = MakePlanarSkin(f, o, k.normal,
                                    KROMathBox(o + KROMathVector(-20, -20, -20), o + KROMathVector(20, 20, 20)));
    KROPLXJournalList journal;
    double lengths[2] = {0.0, 0.0};
    for (KROHybSelectionMode mode : {KROHybSelection1, KROHybSelection2}) {
      std::unique_ptr<KROHybOperator> op(CreateHybSplitWire(f, circle, plane, mode, 0, &journal));
      ASSERT_NE(op, nullptr);
      KROBody* result = op->GetResult();
      ASSERT_NE(result, nullptr);
      const std::vector<KROWire*> wires = Wires(result);
      ASSERT_EQ(wires.size(), 1u);
      EXPECT_FALSE(wires[0]->IsClosed());
      KROWireStatus status(wires[0]);
      lengths[mode - 1] = status.GetLength();
      // Both ends on the plane, at the crossings.
      for (const KROMathPoint& p : {status.GetFirstCoord(), status.GetLastCoord()}) {
        EXPECT_NEAR((p - o) * k.normal, 0.0, 1e-9);
        EXPECT_NEAR(p.DistanceTo(centre), r, 1e-9);
      }
      EXPECT_GT(status.GetFirstCoord().DistanceTo(status.GetLastCoord()), 1.0);
      ExpectValid(result);
    }
    EXPECT_NEAR(std::min(lengths[0], lengths[1]), far, kRel * total);
    EXPECT_NEAR(std::max(lengths[0], lengths[1]), total - far, kRel * total);
    EXPECT_EQ(CountCells(circle, 1), 2);
  }
}

// The segment (-5,0,0)-(5,0,0) and the arc of radius 3 about z from -60 to
// 90 degrees meet at (3,0,0). From each start the first piece is on the
// side -1: the segment's [-5,3] (8) and [3,5] (2), the arc's lower piece
// (pi) and upper one (3 pi / 2). Every mode keeps one of each, chained into
// one open wire through (3,0,0) that runs like the segment's piece, though
// in modes 1 and 4 the two pieces both end, or both start, there.
TEST_F(HybWireCutsTest, TrimOfASegmentAndAnArcChains) {
  struct Case {
    KROHybSelectionMode mode;
    double segment, arc;
  };
  const Case cases[] = {{KROHybSelection1, 8.0, KROPI},
                        {KROHybSelection2, 2.0, KROPI},
                        {KROHybSelection3, 8.0, 1.5 * KROPI},
                        {KROHybSelection4, 2.0, 1.5 * KROPI}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    FactoryScope f;
    KROBody* segment = MakePolyline(f, {KROMathPoint(-5, 0, 0), KROMathPoint(5, 0, 0)});
    KROBody* arc = CurveWire(f, f.Get()->CreateCircle(KROMathAxis(KROMathPoint(0, 0, 0)), 3.0, -KROPI / 3.0, KROPI / 2.0));
    KROPLXJournalList journal;
    std::unique_ptr<KROHybOperator> op(CreateHybTrimWire(f, segment, arc, c.mode, 0, &journal));
    ASSERT_NE(op, nullptr);
    KROBody* result = op->GetResult();
    ASSERT_NE(result, nullptr);
    const std::vector<KROWire*> wires = Wires(result);
    ASSERT_EQ(wires.size(), 1u);
    ASSERT_EQ(wires[0]->GetNbCellUses(), 2);
    KROWireStatus status(wires[0]);
    EXPECT_NEAR(status.GetLength(), c.segment + c.arc, kRel * 20.0);
    EXPECT_LE(status.GetVertexCoord(1).DistanceTo(KROMathPoint(3, 0, 0)), 1e-9);
    // It runs like the segment's piece: from -5, or on to 5.
    if (c.segment == 8.0)
      EXPECT_LE(status.GetFirstCoord().DistanceTo(KROMathPoint(-5, 0, 0)), 1e-9);
    else
      EXPECT_LE(status.GetLastCoord().DistanceTo(KROMathPoint(5, 0, 0)), 1e-9);
    ExpectValid(result);
    EXPECT_EQ(CountCells(segment, 1), 1);
    EXPECT_EQ(CountCells(arc, 1), 1);
  }
}

}  // namespace
