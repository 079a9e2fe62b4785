// Hybrid projection and lay-on against closed forms: a circle projected
// along -z onto a square skin, a point projected normally onto a cylinder
// skin, a wire lying on the square laid on it, the same wire lifted off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "KROBody.h"
#include "KROCartesianPoint.h"
#include "KROCircle.h"
#include "KROCrvLimits.h"
#include "KROCylinder.h"
#include "KRODomain.h"
#include "KROEdge.h"
#include "KROHybProject.h"
#include "KROHybTestShapes.h"
#include "KROMacroPoint.h"
#include "KROMathAxis.h"
#include "KROMathBox.h"
#include "KROMathConstants.h"
#include "KROMathDirection.h"
#include "KROPLXJournalList.h"
#include "KROPrimitiveFixtures.h"
#include "KROSolidFixtures.h"
#include "KROTopCheckJournal.h"
#include "KROVertex.h"
#include "KROVertexInVolume.h"
#include "KROWire.h"
#include "KROWireOperator.h"
#include "KROWireStatus.h"

using namespace kro_fixtures;
using kro_hyb_test::Square;
using kro_hyb_test::Tube;

namespace {

class HybProjectTest : public kro_hyb_test::CheckedJournalTest {
 protected:
  // A closed wire on the circle of radius r about z at height z.
  static KROBody* CircleWire(KROGeoFactory* f, double r, double z) {
    KROCircle* circle = f->CreateCircle(KROMathAxis(KROMathPoint(0, 0, z)), r, 0.0, KRO2PI);
    KROWireOperator op(f, circle);
    op.Run();
    return op.GetResult();
  }
  // One vertex domain holding a vertex at the point.
  static KROBody* Point(KROGeoFactory* f, const KROMathPoint& p) {
    KROBody* body = f->CreateBody();
    KROVertexInVolume* points = body->CreateVertexInVolume();
    body->AddDomain(points);
    KROVertex* v = body->CreateVertex();
    v->SetPoint(f->CreateMacroPoint(f->CreateCartesianPoint(p)));
    points->AddCell(v, 1);
    return body;
  }

};

std::vector<KROWire*> Wires(const KROBody* body) {
  std::vector<KROWire*> out;
  for (int32_t i = 1; i <= body->GetNbDomains(); ++i)
    if (KROWire* w = dynamic_cast<KROWire*>(body->GetDomain(i))) out.push_back(w);
  return out;
}

// The circle r = 3 at z = 10 projected along -z onto the square: one closed
// wire of length 6 pi on the circle r = 3 at z = 0, at the distance 10.
void ExpectCircleOnSquare(KROGeoFactory* f, KROHybOperator* op, KROBody* result) {
  const std::vector<KROWire*> wires = Wires(result);
  ASSERT_EQ(wires.size(), 1u);
  EXPECT_TRUE(wires[0]->IsClosed());
  KROWireStatus status(wires[0]);
  EXPECT_NEAR(status.GetLength(), 6.0 * KROPI, 1e-9 * 6.0 * KROPI);
  for (int32_t i = 0; i <= wires[0]->GetNbCellUses(); ++i) {
    const KROMathPoint p = status.GetVertexCoord(i);
    EXPECT_NEAR(std::hypot(p.GetX(), p.GetY()), 3.0, f->GetResolution(0));
    EXPECT_NEAR(p.GetZ(), 0.0, f->GetResolution(0));
  }
  EXPECT_NEAR(op->GetDistance(wires[0]), 10.0, 1e-9 * 10.0);
}

TEST_F(HybProjectTest, CircleAlongMinusZOntoSquare) {
  FactoryScope f;
  KROBody* square = Square(f);
  KROBody* circle = CircleWire(f, 3.0, 10.0);
  const KROMathDirection down(KROMathVector(0, 0, -1));
  KROPLXJournalList journal;
  std::unique_ptr<KROHybOperator> op(CreateHybProject(f, circle, square, &down, &journal));
  ASSERT_NE(op, nullptr);
  op->Run();
  KROBody* result = op->GetResult();
  ASSERT_NE(result, nullptr);
  ExpectCircleOnSquare(f, op.get(), result);
  // The inputs keep their cells.
  EXPECT_EQ(CountTopology(square).faces, 1);
  EXPECT_EQ(CountTopology(circle).edges, 2);
  EXPECT_EQ(CatchError([&] { op->Run(); }).number, 0x20008);
}

// A circle made of one closed edge (one vertex, where it closes) projects as
// the circle of two edges does: one closed wire of length 6 pi at z = 0,
// its vertex named from the edge it closes. (A wire made between the
// limits (0, 2 pi) of that circle is an open third of it: the circle's
// parameter is its arc length.)
TEST_F(HybProjectTest, ClosedSingleEdgeCircleAlongMinusZ) {
  FactoryScope f;
  KROBody* square = Square(f);
  KROBody* circle = f.Get()->CreateBody();
  KROWire* loop = circle->CreateWire();
  circle->AddDomain(loop);
  KROVertex* v = kro_test::NewVertex(f, circle);
  KROEdge* e = circle->CreateEdge();
  kro_test::BindEdge(
      e, kro_test::MakeEdgeGeometry(f, {f.Get()->CreateCircle(KROMathAxis(KROMathPoint(0, 0, 10)), 3.0, 0.0, KRO2PI)}),
      v, v);
  loop->AddCell(e, 1);
  loop->Done();
  ASSERT_TRUE(loop->IsClosed());
  const int before = f.Get()->GetNbObjects();
  const KROMathDirection down(KROMathVector(0, 0, -1));
  KROPLXJournalList journal;
  std::unique_ptr<KROHybOperator> op(CreateHybProject(f, circle, square, &down, &journal));
  op->Run();
  KROBody* result = op->GetResult();
  ASSERT_NE(result, nullptr);
  ExpectCircleOnSquare(f, op.get(), result);
  EXPECT_EQ(CountTopology(circle).edges, 1);
  KROListPtrKROCell vertices;
  result->GetAllCells(vertices, 0);
  ASSERT_EQ(vertices.Size(), 1);
  EXPECT_TRUE(journal.SearchReportsAbout(vertices[1]));
  // Once the result goes, nothing of the operator's stays.
  op.reset();
  f.Get()->Remove(result, 0);
  EXPECT_EQ(f.Get()->GetNbObjects(), before);
}

// The normal feet of (6, 8, 2) on the cylinder r = 5: (3, 4, 2) at 5 and
// (-3, -4, 2) at 15.
TEST_F(HybProjectTest, PointNormallyOntoCylinder) {
  FactoryScope f;
  KROBody* tube = Tube(f);
  KROBody* point = Point(f, KROMathPoint(6, 8, 2));
  std::unique_ptr<KROHybOperator> op(CreateHybProject(f, point, tube, nullptr, nullptr));
  op->Run();
  KROBody* result = op->GetResult();
  ASSERT_NE(result, nullptr);
  std::vector<std::pair<double, KROMathPoint>> feet;
  for (int32_t i = 1; i <= result->GetNbDomains(); ++i) {
    KRODomain* d = result->GetDomain(i);
    for (int32_t k = 1; k <= d->GetNbCellUses(); ++k)
      feet.emplace_back(op->GetDistance(d), VertexPoint(d->GetCell(k)));
  }
  ASSERT_EQ(feet.size(), 2u);
  std::sort(feet.begin(), feet.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  EXPECT_NEAR(feet[0].first, 5.0, 1e-9);
  EXPECT_NEAR(feet[1].first, 15.0, 1e-9);
  EXPECT_LE(feet[0].second.DistanceTo(KROMathPoint(3, 4, 2)), 1e-9);
  EXPECT_LE(feet[1].second.DistanceTo(KROMathPoint(-3, -4, 2)), 1e-9);
}

// A point onto a wire: a foot on each edge it is normal to; at the common
// vertex of two edges one foot.
TEST_F(HybProjectTest, PointOntoWire) {
  FactoryScope f;
  KROBody* polyline = MakePolyline(f, {KROMathPoint(0, 0, 0), KROMathPoint(4, 0, 0), KROMathPoint(4, 4, 0)});
  const std::pair<KROMathPoint, int> cases[] = {{KROMathPoint(2, 3, 0), 2}, {KROMathPoint(4, 0, 7), 1}};
  for (const auto& c : cases) {
    KROBody* point = Point(f, c.first);
    std::unique_ptr<KROHybOperator> op(CreateHybProject(f, point, polyline, nullptr, nullptr));
    op->Run();
    KROBody* result = op->GetResult();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(CountCells(result, 0), c.second);
  }
}

// Lay-on: a wire lying on the square is the result itself at distance 0;
// lifted by 100 times the resolution it gives nothing.
TEST_F(HybProjectTest, LayOnKeepsOnlyWhatLies) {
  FactoryScope f;
  KROBody* square = Square(f);
  const double lift = 100.0 * f.Get()->GetResolution(0);
  for (double z : {0.0, lift}) {
    KROBody* wire = MakePolyline(f, {KROMathPoint(-5, 0, z), KROMathPoint(5, 0, z)});
    std::unique_ptr<KROHybOperator> op(CreateHybPoseSur(f, wire, square, nullptr, nullptr));
    EXPECT_EQ(dynamic_cast<KROHybProjectDomains*>(op.get())->GetContext(), KROHybLayOnMode);
    op->Run();
    KROBody* result = op->GetResult();
    if (z == 0.0) {
      ASSERT_NE(result, nullptr);
      const std::vector<KROWire*> wires = Wires(result);
      ASSERT_EQ(wires.size(), 1u);
      EXPECT_NEAR(KROWireStatus(wires[0]).GetLength(), 10.0, 1e-9);
      EXPECT_EQ(op->GetDistance(wires[0]), 0.0);
    } else {
      EXPECT_EQ(result, nullptr);
    }
  }
}

// A segment on the top plane of the solid cylinder r = 3, z in [0, 10],
// along y = 2 over x in [-10, 10]: its image on the plane, inside the
// disc's box, crosses the disc's circle, so the face cuts it; the part
// inside, x in [-sqrt 5, sqrt 5], is kept whole and the lateral face adds
// nothing: one wire of length 2 sqrt 5 at distance 0, ending on the circle.
TEST_F(HybProjectTest, LayOnCutByACircularFace) {
  FactoryScope f;
  KROBody* cylinder = MakeCylinder(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), 3.0);
  KROBody* wire = MakePolyline(f, {KROMathPoint(-10, 2, 10), KROMathPoint(10, 2, 10)});
  std::unique_ptr<KROHybOperator> op(CreateHybPoseSur(f, wire, cylinder, nullptr, nullptr));
  op->Run();
  KROBody* result = op->GetResult();
  ASSERT_NE(result, nullptr);
  const std::vector<KROWire*> wires = Wires(result);
  ASSERT_EQ(wires.size(), 1u);
  KROWireStatus status(wires[0]);
  EXPECT_NEAR(status.GetLength(), 2.0 * std::sqrt(5.0), f.Get()->GetResolution(0));
  for (int32_t i : {0, static_cast<int32_t>(wires[0]->GetNbCellUses())}) {
    const KROMathPoint p = status.GetVertexCoord(i);
    EXPECT_NEAR(std::hypot(p.GetX(), p.GetY()), 3.0, f.Get()->GetResolution(0));
    EXPECT_NEAR(p.GetY(), 2.0, f.Get()->GetResolution(0));
    EXPECT_NEAR(p.GetZ(), 10.0, f.Get()->GetResolution(0));
  }
  EXPECT_NEAR(op->GetDistance(wires[0]), 0.0, f.Get()->GetResolution(0));
  ExpectValid(result);
}

// A wire lying on the square along its first edge and rising off it along
// its second: the first is kept as it lies, the second projected along -z;
// one wire of length 10 + 3, named through the journal checker; nothing of
// the operator's stays.
TEST_F(HybProjectTest, PartlyLyingWire) {
  FactoryScope f;
  KROBody* square = Square(f);
  KROBody* wire = MakePolyline(f, {KROMathPoint(-5, 0, 0), KROMathPoint(5, 0, 0), KROMathPoint(8, 0, 3)});
  auto bodies = [&] {
    KROGeometryVector all;
    f.Get()->GetObjects(all, KROTypeBody);
    return all.size();
  };
  const size_t before = bodies();
  const int objects = f.Get()->GetNbObjects();
  const KROMathDirection down(KROMathVector(0, 0, -1));
  std::unique_ptr<KROHybOperator> op(CreateHybProject(f, wire, square, &down, nullptr));
  op->Run();
  KROBody* result = op->GetResult();
  ASSERT_NE(result, nullptr);
  const std::vector<KROWire*> wires = Wires(result);
  ASSERT_EQ(wires.size(), 1u);
  EXPECT_NEAR(KROWireStatus(wires[0]).GetLength(), 13.0, 1e-9 * 13.0);
  EXPECT_NEAR(op->GetDistance(wires[0]), 3.0, 1e-9 * 3.0);
  ExpectValid(result);
  op.reset();
  f.Get()->Remove(result, 0);
  EXPECT_EQ(bodies(), before);
  // Nothing of the result outlives it: not the points of the end merged
  // into the lying part's end, nor their curves.
  EXPECT_EQ(f.Get()->GetNbObjects(), objects);
}

// A segment whose projection collapses has a point for image: along the
// direction (straight down, and obliquely), and along the support's normal
// in a normal projection (the square's, a radius of the cylinder with its
// two feet). The point is a vertex domain at the projection's distance (0
// where the segment crosses the support).
TEST_F(HybProjectTest, SegmentCollapsingToAPoint) {
  struct Case {
    const char* name;
    bool tube;
    KROMathPoint a, b;
    bool directional;
    KROMathVector direction;
    std::vector<std::pair<double, KROMathPoint>> feet;  // by distance
  };
  const std::vector<Case> cases = {
      {"down", false, {1, 2, 3}, {1, 2, 8}, true, {0, 0, -1}, {{3.0, {1, 2, 0}}}},
      {"oblique", false, {0, 0, 6}, {1, 1, 4}, true, {1, 1, -2}, {{std::sqrt(6.0) * 2.0, {3, 3, 0}}}},
      {"through", false, {-2, 4, -1}, {-2, 4, 2}, true, {0, 0, 1}, {{0.0, {-2, 4, 0}}}},
      {"square normal", false, {4, -3, 2}, {4, -3, 7}, false, {}, {{2.0, {4, -3, 0}}}},
      {"cylinder radius", true, {6, 8, 2}, {9, 12, 2}, false, {}, {{5.0, {3, 4, 2}}, {15.0, {-3, -4, 2}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FactoryScope f;
    KROBody* support = c.tube ? Tube(f) : Square(f);
    KROBody* wire = MakePolyline(f, {c.a, c.b});
    std::unique_ptr<KROMathDirection> direction;
    if (c.directional) direction = std::make_unique<KROMathDirection>(c.direction);
    std::unique_ptr<KROHybOperator> op(CreateHybProject(f, wire, support, direction.get(), nullptr));
    op->Run();
    KROBody* result = op->GetResult();
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(Wires(result).empty());
    std::vector<std::pair<double, KROMathPoint>> feet;
    for (int32_t i = 1; i <= result->GetNbDomains(); ++i) {
      KRODomain* d = result->GetDomain(i);
      ASSERT_EQ(d->GetLowDimension(), 0);
      for (int32_t k = 1; k <= d->GetNbCellUses(); ++k)
        feet.emplace_back(op->GetDistance(d), VertexPoint(d->GetCell(k)));
    }
    ASSERT_EQ(feet.size(), c.feet.size());
    std::sort(feet.begin(), feet.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    for (size_t k = 0; k < feet.size(); ++k) {
      EXPECT_NEAR(feet[k].first, c.feet[k].first, 1e-9);
      EXPECT_LE(feet[k].second.DistanceTo(c.feet[k].second), 1e-9);
    }
  }
}

// A wire rising along the direction and then running level: the rise
// collapses onto the end of the level edge's image, which it is; one wire,
// no stray point.
TEST_F(HybProjectTest, CollapsedEdgeJoinsTheWire) {
  FactoryScope f;
  KROBody* square = Square(f);
  KROBody* wire = MakePolyline(f, {KROMathPoint(2, 2, 5), KROMathPoint(2, 2, 8), KROMathPoint(6, 2, 8)});
  const KROMathDirection down(KROMathVector(0, 0, -1));
  std::unique_ptr<KROHybOperator> op(CreateHybProject(f, wire, square, &down, nullptr));
  op->Run();
  KROBody* result = op->GetResult();
  ASSERT_NE(result, nullptr);
  ASSERT_EQ(result->GetNbDomains(), 1);
  const std::vector<KROWire*> wires = Wires(result);
  ASSERT_EQ(wires.size(), 1u);
  EXPECT_NEAR(KROWireStatus(wires[0]).GetLength(), 4.0, 1e-9);
  EXPECT_EQ(CountCells(result, 0), 2);
  ExpectValid(result);
}

// A closed wire projected into a closed wire of as many edges starts where
// its reference starts, whichever direction and start the chaining took:
// squares starting at each of their corners, run both ways.
TEST_F(HybProjectTest, ClosedWireStartsWhereItsReferenceStarts) {
  const std::vector<KROMathPoint> corners = {{-3, -2, 4}, {4, -2, 4}, {4, 3, 4}, {-3, 3, 4}};
  for (int start = 0; start < 4; ++start)
    for (int step : {1, 3}) {
      SCOPED_TRACE(start * 10 + step);
      FactoryScope f;
      KROBody* square = Square(f);
      std::vector<KROMathPoint> loop;
      for (int k = 0; k <= 4; ++k) loop.push_back(corners[(start + k * step) % 4]);
      KROBody* wire = MakePolyline(f, loop);
      const KROMathDirection down(KROMathVector(0, 0, -1));
      std::unique_ptr<KROHybOperator> op(CreateHybProject(f, wire, square, &down, nullptr));
      op->Run();
      KROBody* result = op->GetResult();
      ASSERT_NE(result, nullptr);
      const std::vector<KROWire*> wires = Wires(result);
      ASSERT_EQ(wires.size(), 1u);
      ASSERT_TRUE(wires[0]->IsClosed());
      ASSERT_EQ(wires[0]->GetNbCellUses(), 4);
      KROWireStatus status(wires[0]);
      for (int k = 0; k < 4; ++k) {
        const KROMathPoint p = status.GetVertexCoord(k);
        const KROMathPoint q = loop[static_cast<size_t>(k)];
        EXPECT_LE(p.DistanceTo(KROMathPoint(q.GetX(), q.GetY(), 0)), 1e-9) << k;
      }
    }
}

TEST_F(HybProjectTest, BadInput) {
  FactoryScope f;
  KROBody* square = Square(f);
  KROBody* wire = MakePolyline(f, {KROMathPoint(-5, 0, 1), KROMathPoint(5, 0, 1)});
  KROBody* other = MakePolyline(f, {KROMathPoint(-5, 1, 1), KROMathPoint(5, 1, 1)});
  const int before = f.Get()->GetNbObjects();
  EXPECT_EQ(CreateHybProject(f, nullptr, square, nullptr, nullptr), nullptr);
  EXPECT_EQ(CatchError([&] { delete CreateHybProject(f, square, square, nullptr, nullptr); }).number, 0x20002);
  // A wire onto a wire, a shell onto a shell.
  EXPECT_EQ(CatchError([&] { delete CreateHybPoseSur(f, wire, other, nullptr, nullptr); }).number, 0x20002);
  EXPECT_EQ(CatchError([&] { delete CreateHybProject(f, square, wire, nullptr, nullptr); }).number, 0x20002);
  // A restriction of the wrong dimension.
  std::unique_ptr<KROHybOperator> op(CreateHybProject(f, wire, square, nullptr, nullptr));
  dynamic_cast<KROHybProjectDomains*>(op.get())->SetDomainToProject(square->GetDomain(1));
  EXPECT_EQ(CatchError([&] { op->Run(); }).number, 0x20002);
  op.reset();
  EXPECT_EQ(f.Get()->GetNbObjects(), before);
  FactoryScope g;
  KROBody* foreign = Square(g);
  EXPECT_EQ(CatchError([&] { delete CreateHybProject(f, wire, foreign, nullptr, nullptr); }).number, 0x20002);
}

}  // namespace
