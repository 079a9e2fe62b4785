// Hybrid intersection against closed forms: a square skin and a cylinder
// skin meet in a circle; a segment crosses the square once; two crossing
// segments meet in a point. The journal passes the checker; bad input is
// refused and leaves nothing behind.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "KROBody.h"
#include "KROCylinder.h"
#include "KRODomain.h"
#include "KRODynMassProperties1DOnEdge.h"
#include "KRODynMassPropertiesCreate.h"
#include "KROEdge.h"
#include "KROEdgeCurve.h"
#include "KROHybIntersect.h"
#include "KROHybTestShapes.h"
#include "KROMathAxis.h"
#include "KROMathBox.h"
#include "KROMathConstants.h"
#include "KROPLXJournalList.h"
#include "KROPrimitiveFixtures.h"
#include "KROTopCheckJournal.h"

using namespace kro_fixtures;
using kro_hyb_test::Square;
using kro_hyb_test::Tube;

namespace {

// The journal checker is on for every run of these tests.
using HybIntersectTest = kro_hyb_test::CheckedJournalTest;

// Total length of the edges of the body's wires, and the largest distance
// of a point of them (ends and middles of each edge) from the circle
// x^2 + y^2 = r^2, z = 0.
void WireLengthAndSpread(KROBody* body, double r, int& wires, int& closedWires, double& length, double& spread) {
  wires = closedWires = 0;
  length = spread = 0.0;
  for (int32_t i = 1; i <= body->GetNbDomains(); ++i) {
    KRODomain* w = body->GetDomain(i);
    if (w->GetLowDimension() != 1) continue;
    ++wires;
    KROVertex *first = nullptr, *last = nullptr;
    for (int32_t k = 1; k <= w->GetNbCellUses(); ++k) {
      KROEdge* e = static_cast<KROEdge*>(w->GetCell(k));
      std::unique_ptr<KRODynMassProperties1DOnEdge> mp(KRODynCreateMassProperties1DOnEdge(e));
      length += mp->GetLength();
      KROCrvParam a, b;
      e->GetVerticesParamsOnEdgeCurve(&a, &b);
      KROEdgeCurve* c = e->GetCurve();
      for (double s : {0.0, 0.25, 0.5, 0.75, 1.0}) {
        const KROMathPoint p = c->EvalPoint(a.GetParam() + s * (b.GetParam() - a.GetParam()));
        spread = std::max(spread, std::fabs(std::hypot(p.GetX(), p.GetY()) - r));
        spread = std::max(spread, std::fabs(p.GetZ()));
      }
      KROVertex *s0 = nullptr, *s1 = nullptr;
      e->GetVertices(&s0, &s1);
      if (k == 1) first = s0;
      last = s1;
    }
    if (w->IsClosed() && first == last) ++closedWires;
  }
}

TEST_F(HybIntersectTest, SquareAndCylinderMeetInACircle) {
  FactoryScope f;
  KROBody* square = Square(f);
  KROBody* tube = Tube(f);
  KROPLXJournalList journal;
  std::unique_ptr<KROHybOperator> op(CreateHybIntersect(f, square, tube, &journal));
  ASSERT_NE(op, nullptr);
  op->Run();
  KROBody* result = op->GetResult();
  ASSERT_NE(result, nullptr);
  int wires = 0, closed = 0;
  double length = 0, spread = 0;
  WireLengthAndSpread(result, 5.0, wires, closed, length, spread);
  EXPECT_EQ(wires, 1);
  EXPECT_EQ(closed, 1);
  EXPECT_NEAR(length, 10.0 * KROPI, 1e-9 * 10.0 * KROPI);
  EXPECT_LE(spread, f.Get()->GetResolution(0));
  // The inputs keep their domains.
  EXPECT_EQ(square->GetNbDomains(), 1);
  EXPECT_EQ(tube->GetNbDomains(), 1);
  // A second run is refused.
  EXPECT_EQ(CatchError([&] { op->Run(); }).number, 0x20008);
}

TEST_F(HybIntersectTest, WireFirstAndDomainRestriction) {
  FactoryScope f;
  KROBody* square = Square(f);
  KROBody* segment = MakePolyline(f, {KROMathPoint(1, 2, -3), KROMathPoint(1, 2, 3)});
  // The shell given first: the wire still goes first.
  std::unique_ptr<KROHybOperator> op(CreateHybIntersect(f, square, segment, nullptr));
  op->Run();
  KROBody* result = op->GetResult();
  ASSERT_NE(result, nullptr);
  TopologyCounts c = CountTopology(result);
  EXPECT_EQ(c.vertices, 1);
  EXPECT_EQ(c.edges, 0);
  // A shell given as the wire's restriction: refused at Run.
  std::unique_ptr<KROHybOperator> bad(CreateHybIntersect(f, segment, square, nullptr));
  dynamic_cast<KROHybIntersectDomains*>(bad.get())->SetFirstDomainToIntersect(square->GetDomain(1));
  EXPECT_EQ(CatchError([&] { bad->Run(); }).number, 0x20002);
  // Two wires crossing at (1, 2, 0).
  KROBody* other = MakePolyline(f, {KROMathPoint(-1, 2, 0), KROMathPoint(3, 2, 0)});
  KROBody* cross = MakePolyline(f, {KROMathPoint(1, 0, 0), KROMathPoint(1, 4, 0)});
  std::unique_ptr<KROHybOperator> ww(CreateHybIntersect(f, other, cross, nullptr));
  ww->Run();
  KROBody* point = ww->GetResult();
  ASSERT_NE(point, nullptr);
  EXPECT_EQ(CountTopology(point).vertices, 1);
}

TEST_F(HybIntersectTest, BadInputLeavesNothing) {
  FactoryScope f;
  KROBody* square = Square(f);
  KROBody* tube = Tube(f);
  const int before = f.Get()->GetNbObjects();
  EXPECT_EQ(CreateHybIntersect(f, nullptr, tube, nullptr), nullptr);
  EXPECT_EQ(CatchError([&] { delete CreateHybIntersect(f, square, square, nullptr); }).number, 0x20002);
  // A body of another factory.
  FactoryScope g;
  KROBody* foreign = Square(g);
  EXPECT_EQ(CatchError([&] { delete CreateHybIntersect(f, square, foreign, nullptr); }).number, 0x20002);
  // Points only: no pair fits.
  KROBody* dot = f.Get()->CreateBody();
  EXPECT_EQ(CatchError([&] { delete CreateHybIntersect(f, square, dot, nullptr); }).number, 0x20002);
  f.Get()->Remove(dot, 0);
  // A failed run (wrong restriction), then deletion: nothing stays.
  {
    std::unique_ptr<KROHybOperator> op(CreateHybIntersect(f, square, tube, nullptr));
    dynamic_cast<KROHybIntersectDomains*>(op.get())->SetFirstDomainToIntersect(square->GetDomain(1));
    dynamic_cast<KROHybIntersectDomains*>(op.get())->SetSecondDomainToIntersect(nullptr);
    KROBody* wire = MakePolyline(f, {KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0)});
    dynamic_cast<KROHybIntersectDomains*>(op.get())->SetSecondDomainToIntersect(wire->GetDomain(1));
    EXPECT_EQ(CatchError([&] { op->Run(); }).number, 0x20002);
    op.reset();
    f.Get()->Remove(wire, 0);
  }
  // Nothing met: no result, nothing left.
  {
    KROBody* far = MakePlanarSkin(f, KROMathPoint(0, 0, 50), KROMathVector(0, 0, 1),
                                  KROMathBox(KROMathPoint(-1, -1, 49), KROMathPoint(1, 1, 51)));
    std::unique_ptr<KROHybOperator> op(CreateHybIntersect(f, square, far, nullptr));
    op->Run();
    EXPECT_EQ(op->GetResult(), nullptr);
    op.reset();
    f.Get()->Remove(far, 0);
  }
  EXPECT_EQ(square->GetNbDomains(), 1);
  EXPECT_EQ(f.Get()->GetNbObjects(), before);
}

}  // namespace
