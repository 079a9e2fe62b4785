// Segmentation of a wire at vertices, against closed forms: the unit-edge
// polyline from (0,0,0) to (5,0,0) cut at x = 1.5 and 3.5, trimmed or
// whole; cuts at the wire's own vertices and off it; the journal through
// the checker; refused input leaving nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "KROBody.h"
#include "KROCartesianPoint.h"
#include "KROCircle.h"
#include "KROCrvLimits.h"
#include "KROLine.h"
#include "KRODomain.h"
#include "KRODynMassProperties1DOnEdge.h"
#include "KRODynMassPropertiesCreate.h"
#include "KROEdge.h"
#include "KROHybSegmentation.h"
#include "KROHybTestShapes.h"
#include "KROMacroPoint.h"
#include "KROMathAxis.h"
#include "KROMathConstants.h"
#include "KROPLXJournalList.h"
#include "KROPrimitiveFixtures.h"
#include "KROVertex.h"
#include "KROVertexInVolume.h"
#include "KROWire.h"
#include "KROWireOperator.h"
#include "KROWireStatus.h"

using namespace kro_fixtures;

namespace {

class HybSegmentationTest : public kro_hyb_test::CheckedJournalTest {};

constexpr double kTol = 1e-9;

// A body of points: one vertex domain a point.
KROBody* Points(KROGeoFactory* f, const std::vector<double>& xs) {
  KROBody* body = f->CreateBody();
  for (double x : xs) {
    KROVertexInVolume* domain = body->CreateVertexInVolume();
    body->AddDomain(domain);
    KROVertex* v = body->CreateVertex();
    v->SetPoint(f->CreateMacroPoint(f->CreateCartesianPoint(KROMathPoint(x, 0, 0))));
    domain->AddCell(v, 1);
  }
  return body;
}

// A wire of edges on the x axis between the given abscissae.
KROBody* OnXAxis(KROGeoFactory* f, const std::vector<double>& xs) {
  KROCurve* axis = f->CreateLine(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0));
  std::vector<KROCurve*> curves(xs.size() - 1, axis);
  std::vector<KROCrvLimits> limits;
  for (size_t i = 0; i + 1 < xs.size(); ++i) limits.emplace_back(xs[i], xs[i + 1]);
  std::vector<int16_t> orientations(limits.size(), 1);
  KROWireOperator op(f, static_cast<int>(limits.size()), curves.data(), limits.data(), orientations.data(), nullptr,
                     KROBodyFreezeOff, nullptr);
  op.Run();
  return op.GetWire()->GetBody(1);
}

KROBody* UnitPolyline(KROGeoFactory* f) {
  std::vector<KROMathPoint> points;
  for (int i = 0; i <= 5; ++i) points.emplace_back(i, 0, 0);
  return MakePolyline(f, points);
}

// One wire of that many edges and that length from x = start to x = end.
void ExpectWire(const KROBody* result, int edges, double length, double start, double end) {
  ASSERT_NE(result, nullptr);
  ASSERT_EQ(result->GetNbDomains(), 1);
  EXPECT_EQ(CountCells(result, 1), edges);
  EXPECT_NEAR(kro_hyb_test::EdgesLength(result), length, kTol);
  const KROWireStatus status(dynamic_cast<KROWire*>(result->GetDomain(1)));
  EXPECT_NEAR(status.GetFirstCoord().GetX(), start, kTol);
  EXPECT_NEAR(status.GetLastCoord().GetX(), end, kTol);
}

// Trimmed: the part from 1.5 to 3.5 in three edges; whole: the five
// edges, two of them cut, in seven. The order of the cutting points does
// not matter; a point off the wire cuts nothing, a point at a vertex of
// the wire bounds the trimmed part without cutting an edge.
TEST_F(HybSegmentationTest, UnitPolylineCut) {
  FactoryScope f;
  KROBody* wire = UnitPolyline(f);
  const struct {
    const char* what;
    std::vector<double> xs;
    KROHybSegmentationMode mode;
    int edges;
    double length, start, end;
  } cases[] = {{"trimmed", {1.5, 3.5}, KROHybSegmentationTrim, 3, 2.0, 1.5, 3.5},
               {"trimmed, reversed order", {3.5, 1.5}, KROHybSegmentationTrim, 3, 2.0, 1.5, 3.5},
               {"whole", {1.5, 3.5}, KROHybSegmentationKeepAll, 7, 5.0, 0.0, 5.0},
               {"at a vertex", {2.0, 3.5}, KROHybSegmentationTrim, 2, 1.5, 2.0, 3.5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    KROBody* points = Points(f, c.xs);
    KROPLXJournalList journal;
    std::unique_ptr<KROHybOperator> op(CreateHybSegmentation(f, wire, points, nullptr, c.mode, 0, &journal));
    ExpectWire(op->GetResult(), c.edges, c.length, c.start, c.end);
  }
  EXPECT_EQ(CountCells(wire, 1), 5);
}

// The wire and the vertices given directly.
TEST_F(HybSegmentationTest, WireAndVerticesGiven) {
  FactoryScope f;
  KROBody* wire = UnitPolyline(f);
  KROBody* points = Points(f, {0.5, 4.25, 9.0});
  std::vector<KROCell*> cells = CellsOf(points, 0);
  std::vector<KROVertex*> vertices;
  for (KROCell* c : cells) vertices.push_back(static_cast<KROVertex*>(c));
  KROPLXJournalList journal;
  std::unique_ptr<KROHybOperator> op(CreateHybSegmentation(
      f, wire, points, dynamic_cast<KROWire*>(wire->GetDomain(1)), vertices.data(), static_cast<int>(vertices.size()),
      nullptr, KROHybSegmentationTrim, 0, &journal));
  KROBody* result = op->GetResult();
  ASSERT_NE(result, nullptr);
  EXPECT_NEAR(kro_hyb_test::EdgesLength(result), 3.75, kTol);
  EXPECT_EQ(CountCells(result, 1), 5);
}

// A cutting vertex on the wire's own vertex at x = 2 cuts nothing, unless
// the second body of the list forces the cut there: then the edge ending at
// x = 2 is cut at its end, leaving an edge of no length; trimmed, that edge
// starts the kept part.
TEST_F(HybSegmentationTest, ForcedCutAtAVertex) {
  FactoryScope f;
  KROBody* wire = UnitPolyline(f);
  const struct {
    const char* what;
    bool forced;
    KROHybSegmentationMode mode;
    int edges;
    double length;
  } cases[] = {{"not forced", false, KROHybSegmentationKeepAll, 6, 5.0},
               {"forced", true, KROHybSegmentationKeepAll, 7, 5.0},
               {"forced, trimmed", true, KROHybSegmentationTrim, 3, 1.5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    KROBody* points = Points(f, {2.0, 3.5});
    KROListPtrKROBody bodies;
    bodies.Append(points);
    if (c.forced) bodies.Append(points);
    KROPLXJournalList journal;
    std::unique_ptr<KROHybOperator> op(CreateHybSegmentation(f, wire, &bodies, nullptr, c.mode, 0, &journal));
    const bool trimmed = c.mode == KROHybSegmentationTrim;
    ExpectWire(op->GetResult(), c.edges, c.length, trimmed ? 2.0 : 0.0, trimmed ? 3.5 : 5.0);
  }
}

// A cutting vertex lying among edges shorter than the resolution, too far
// from the regular edges' ends to be found on them, is moved to the nearer
// vertex of a regular edge: it then bounds the trimmed part at x = 2, with
// the short edges after x = 2 at the wire's end or between two regular
// edges.
TEST_F(HybSegmentationTest, CutOnShortEdgesMoved) {
  FactoryScope f;
  const double r = f.Get()->GetResolution(0);
  for (bool between : {false, true}) {
    SCOPED_TRACE(between ? "between" : "at the end");
    std::vector<double> xs = {0.0, 1.0, 2.0};
    for (int k = 1; k <= 10; ++k) xs.push_back(2.0 + 0.3 * r * k);
    if (between) xs.push_back(4.0);
    KROBody* wire = OnXAxis(f, xs);
    KROBody* cutting = Points(f, {0.5, 2.0 + (between ? 1.8 : 2.5) * r});
    std::unique_ptr<KROHybOperator> op(
        CreateHybSegmentation(f, wire, cutting, nullptr, KROHybSegmentationTrim, 0, nullptr));
    ExpectWire(op->GetResult(), 2, 1.5, 0.5, 2.0);
  }
}

// Bad input: the errors, nothing left in the factory.
TEST_F(HybSegmentationTest, BadInputLeavesNothing) {
  FactoryScope f;
  KROBody* wire = UnitPolyline(f);
  KROBody* points = Points(f, {1.5});
  KROBody* square = kro_hyb_test::Square(f);
  KROBody* empty = f.Get()->CreateBody();
  const int before = f.Get()->GetNbObjects();
  auto key = [&](const KROBody* w, const KROBody* p, KROHybSegmentationMode mode) {
    return CatchError([&] { delete CreateHybSegmentation(f, w, p, nullptr, mode, 0, nullptr); }).key;
  };
  EXPECT_EQ(key(nullptr, points, KROHybSegmentationKeepAll), "TopOpInNull");
  EXPECT_EQ(key(wire, nullptr, KROHybSegmentationKeepAll), "TopOpInNull");
  EXPECT_EQ(key(wire, empty, KROHybSegmentationKeepAll), "TopOpInInvalidProfileBody");
  EXPECT_EQ(key(square, points, KROHybSegmentationKeepAll), "TopOpInInvalidDimension");
  EXPECT_EQ(key(wire, square, KROHybSegmentationKeepAll), "TopOpInInvalidDimension");
  EXPECT_EQ(key(wire, points, KROHybSegmentationTrim), "TopOpInInvalidGeometry");
  EXPECT_EQ(f.Get()->GetNbObjects(), before);
  EXPECT_EQ(CountCells(wire, 1), 5);
  // The numbers of the errors, and the dimension expected.
  auto error = [&](const KROBody* w, const KROBody* p, KROHybSegmentationMode mode) {
    return CatchError([&] { delete CreateHybSegmentation(f, w, p, nullptr, mode, 0, nullptr); });
  };
  EXPECT_EQ(error(nullptr, points, KROHybSegmentationKeepAll).number, 0);
  EXPECT_EQ(error(wire, empty, KROHybSegmentationKeepAll).number, 2);
  EXPECT_EQ(error(square, points, KROHybSegmentationKeepAll).number, 7);
  EXPECT_EQ(error(wire, square, KROHybSegmentationKeepAll).number, 7);
  EXPECT_EQ(error(wire, points, KROHybSegmentationTrim).number, 10);
  EXPECT_EQ(f.Get()->GetNbObjects(), before);
}

// Trimmed to nothing: two points off the wire, one on it and one off, or
// both at one place, leave nothing between the first and last cut: the
// empty result is refused, nothing made stays.
TEST_F(HybSegmentationTest, EmptyTrimmedResultIsRefused) {
  FactoryScope f;
  KROBody* wire = UnitPolyline(f);
  const std::vector<std::vector<double>> cases = {{-3.0, 8.0}, {2.5, 9.0}, {2.5, 2.5}};
  for (const std::vector<double>& xs : cases) {
    SCOPED_TRACE(xs[0] * 100 + xs[1]);
    KROBody* points = Points(f, xs);
    const int before = f.Get()->GetNbObjects();
    KROPLXJournalList journal;
    const auto e = CatchError(
        [&] { delete CreateHybSegmentation(f, wire, points, nullptr, KROHybSegmentationTrim, 0, &journal); });
    EXPECT_EQ(e.key, "TopOpIntBadTopology");
    EXPECT_EQ(e.number, 15);
    EXPECT_EQ(f.Get()->GetNbObjects(), before);
  }
  EXPECT_EQ(CountCells(wire, 1), 5);
}

// A closed wire segmented whole stays closed, starts where it started and
// keeps its length: a square of side 4 cut inside two sides, a circle of
// radius 2 (two edges) cut at two points.
TEST_F(HybSegmentationTest, ClosedWireStaysClosed) {
  struct Case {
    const char* name;
    bool circle;
    std::vector<KROMathPoint> cuts;
    int edges;
    double length;
  };
  const Case cases[] = {
      {"square", false, {KROMathPoint(1, 0, 0), KROMathPoint(4, 3, 0)}, 6, 16.0},
      {"circle", true, {KROMathPoint(0, 2, 0), KROMathPoint(std::sqrt(2.0), -std::sqrt(2.0), 0)}, 4, 4.0 * KROPI},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FactoryScope f;
    KROBody* wire = nullptr;
    if (c.circle) {
      KROWireOperator op(f, f.Get()->CreateCircle(KROMathAxis(KROMathPoint(0, 0, 0)), 2.0, 0.0, 2.0 * KROPI));
      op.Run();
      wire = op.GetResult();
    } else {
      wire = MakePolyline(f, {KROMathPoint(0, 0, 0), KROMathPoint(4, 0, 0), KROMathPoint(4, 4, 0),
                              KROMathPoint(0, 4, 0), KROMathPoint(0, 0, 0)});
    }
    KROWire* input = dynamic_cast<KROWire*>(wire->GetDomain(1));
    ASSERT_TRUE(input->IsClosed());
    const KROMathPoint start = KROWireStatus(input).GetVertexCoord(0);
    KROBody* points = f.Get()->CreateBody();
    for (const KROMathPoint& p : c.cuts) {
      KROVertexInVolume* domain = points->CreateVertexInVolume();
      points->AddDomain(domain);
      KROVertex* v = points->CreateVertex();
      v->SetPoint(f.Get()->CreateMacroPoint(f.Get()->CreateCartesianPoint(p)));
      domain->AddCell(v, 1);
    }
    KROPLXJournalList journal;
    std::unique_ptr<KROHybOperator> op(
        CreateHybSegmentation(f, wire, points, nullptr, KROHybSegmentationKeepAll, 0, &journal));
    KROBody* result = op->GetResult();
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->GetNbDomains(), 1);
    KROWire* out = dynamic_cast<KROWire*>(result->GetDomain(1));
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(out->IsClosed());
    EXPECT_EQ(out->GetNbCellUses(), c.edges);
    EXPECT_NEAR(kro_hyb_test::EdgesLength(result), c.length, kTol * c.length);
    EXPECT_LE(KROWireStatus(out).GetVertexCoord(0).DistanceTo(start), kTol);
    ExpectValid(result);
  }
}

}  // namespace
