// Wire operator, wire tools and wire polyline.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "KROBodyChecker.h"
#include "KROCircle.h"
#include "KROCrvLimits.h"
#include "KROCurvesArrange.h"
#include "KROLine.h"
#include "KROMathConstants.h"
#include "KROPLXJournalItem.h"
#include "KROPLXJournalList.h"
#include "KROPLXOutput.h"
#include "KROPrimitiveFixtures.h"
#include "KROWire.h"
#include "KROWireOperator.h"
#include "KROWireStatus.h"
#include "KROWireTools.h"

using namespace kro_fixtures;

namespace {

// The count check does not stop the caller. The cast gives null when the first domain is not a
// wire.
KROWire* OnlyWire(KROBody* body) {
  EXPECT_EQ(body->GetNbDomains(), 1);
  return dynamic_cast<KROWire*>(body->GetDomain(1));
}

// The vertex points of a wire in wire order.
std::vector<KROMathPoint> WirePoints(KROWire* wire) {
  // A wire of n edge uses has vertex positions 0 to n, hence the inclusive bound. A closed
  // triangle gives four points, the last equal to the first.
  KROWireStatus status(wire);
  std::vector<KROMathPoint> points;
  for (int32_t i = 0; i <= wire->GetNbCellUses(); ++i) points.push_back(status.GetVertexCoord(i));
  return points;
}

// ------------------------------------------------------------------ wire operator

TEST(WireOperator, WholeCircleGivesAClosedWireOfTwoEdges) {
  CapturedStreams quiet;
  FactoryScope f;
  KROCircle* circle = f.Get()->CreateCircle(KROMathAxis(KROMathPoint(1, 1, 0)), 3.0, 0.0, KRO2PI);
  KROWireOperator op(f, circle);
  op.Run();
  KROWire* wire = op.GetWire();
  ASSERT_NE(wire, nullptr);
  EXPECT_EQ(wire->GetNbCellUses(), 2);
  EXPECT_TRUE(wire->IsClosed());
  // Two edges and two vertices, so both edges share both ends. The length is 2 pi times the radius
  // 3.
  EXPECT_EQ(CountCells(op.GetResult(), 0), 2);
  KROWireStatus status(wire);
  EXPECT_NEAR(status.GetLength(), 6.0 * KROPI, 1e-9);
  // The wire is closed by one shared vertex object, which is stronger than two vertices at the
  // same coordinates.
  EXPECT_EQ(status.GetVertex(0), status.GetVertex(2));
  // Split at the middle parameter: the vertices at angles 0 and pi.
  EXPECT_LE(status.GetVertexCoord(0).DistanceTo(KROMathPoint(4, 1, 0)), 1e-9);
  // The centre is at x = 1 and the radius is 3, so angle 0 gives x = 4 and angle pi gives x = -2.
  EXPECT_LE(status.GetVertexCoord(1).DistanceTo(KROMathPoint(-2, 1, 0)), 1e-9);
  ExpectValid(op.GetResult());

  // The same circle used over part of its range: one open edge.
  KROWireOperator part(f, circle, KROCrvLimits(0.0, 3.0 * KROPI), 1, nullptr, KROBodyFreezeOff, nullptr);
  part.Run();
  EXPECT_EQ(part.GetWire()->GetNbCellUses(), 1);
  // The limits are lengths along the circle, not angles: 3 pi on radius 3 is a half turn, and the
  // edge length equals the width of the range.
  EXPECT_NEAR(KROWireStatus(part.GetWire()).GetLength(), 3.0 * KROPI, 1e-9);
  // Backwards over the same range: starts at the high parameter.
  KROWireOperator back(f, circle, KROCrvLimits(0.0, 3.0 * KROPI), -1, nullptr, KROBodyFreezeOff, nullptr);
  back.Run();
  // With orientation 1 the half circle would start at (4, 1, 0); with -1 it starts at the other
  // end, (-2, 1, 0).
  EXPECT_LE(KROWireStatus(back.GetWire()).GetFirstCoord().DistanceTo(KROMathPoint(-2, 1, 0)), 1e-9);
}

TEST(WireOperator, WholeLineGivesOneInfiniteEdge) {
  CapturedStreams quiet;
  FactoryScope f;
  KROLine* line = f.Get()->CreateLine(KROMathPoint(0, 0, 0), KROMathVector(0, 1, 0));
  KROWireOperator op(f, line);
  op.Run();
  KROWire* wire = op.GetWire();
  ASSERT_EQ(wire->GetNbCellUses(), 1);
  EXPECT_EQ(wire->GetCell(1)->GetInfinite(), 1);
  // The capture has to end before err is searched.
  quiet.End();
  EXPECT_NE(quiet.err.find("KROWireOperator : use constructor with KROCrvLimits. MAY-99"), std::string::npos);
}

TEST(WireOperator, ChainsCurvesAndClosesOnlyWhenAsked) {
  CapturedStreams quiet;
  FactoryScope f;
  const KROMathPoint a(0, 0, 0), b(4, 0, 0), c(0, 3, 0);
  // AB, then CB (reversed), then CA: oriented by the arrangement.
  KROCurve* curves[3] = {f.Get()->CreateLine(a, b), f.Get()->CreateLine(c, b), f.Get()->CreateLine(c, a)};
  {
    KROWireOperator op(f, 3, curves, nullptr, KROBodyFreezeOff, nullptr);
    op.Run();
    KROWire* wire = op.GetWire();
    EXPECT_EQ(wire->GetNbCellUses(), 3);
    // Three edges but four vertices: the wire comes back to the point a, yet its last vertex stays
    // separate from the first. That is why IsClosed is false although the end points coincide.
    EXPECT_EQ(CountCells(op.GetResult(), 0), 4);
    EXPECT_FALSE(wire->IsClosed());
    const std::vector<KROMathPoint> p = WirePoints(wire);
    EXPECT_LE(p[0].DistanceTo(a), 1e-12);
    EXPECT_LE(p[1].DistanceTo(b), 1e-12);
    // The second curve was drawn from c to b, so reaching c here shows that it was turned round.
    EXPECT_LE(p[2].DistanceTo(c), 1e-12);
    EXPECT_LE(p[3].DistanceTo(a), 1e-12);
    // A right triangle with sides 4, 5 and 3.
    EXPECT_NEAR(KROWireStatus(wire).GetLength(), 12.0, 1e-12);
    ExpectValid(op.GetResult());
  }
  {
    KROWireOperator op(f, 3, curves, nullptr, KROBodyFreezeOff, nullptr);
    // Has to be asked for before Run, which builds the vertices. With it the first and last vertex
    // become one, leaving three for the same three curves.
    op.ForceWireClosure();
    op.Run();
    KROWire* wire = op.GetWire();
    EXPECT_EQ(wire->GetNbCellUses(), 3);
    EXPECT_EQ(CountCells(op.GetResult(), 0), 3);
    EXPECT_TRUE(wire->IsClosed());
    ExpectValid(op.GetResult());
  }
  // Given orientations are used as they are.
  {
    // AB runs forward, CB is taken backwards to go from b to c, and CA runs forward. This is the
    // same path as the arrangement found above.
    const int16_t o[3] = {1, -1, 1};
    KROCrvLimits limits[3];
    // This constructor takes explicit ranges, so each curve is given its full one.
    for (int i = 0; i < 3; ++i) limits[i] = KROCrvLimits(curves[i]->GetStartParam(), curves[i]->GetEndParam());
    KROWireOperator op(f, 3, curves, limits, o, nullptr, KROBodyFreezeOff, nullptr);
    op.Run();
    ExpectValid(op.GetResult());
  }
}

TEST(WireOperator, AGapBetweenCurvesRaisesBadGeometry) {
  FactoryScope f;
  // The first segment ends at (1, 0, 0) and the second starts at (1, 0.5, 0), a gap of 0.5 that no
  // choice of orientation closes.
  KROCurve* curves[2] = {f.Get()->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0)),
                         f.Get()->CreateLine(KROMathPoint(1, 0.5, 0), KROMathPoint(2, 0, 0))};
  CapturedStreams quiet;
  const CaughtError e = CatchError([&] {
    KROWireOperator op(f, 2, curves, nullptr, KROBodyFreezeOff, nullptr);
    op.Run();
  });
  // Ended after the error is caught, so that the messages written on the way to the throw can be
  // read.
  quiet.End();
  EXPECT_EQ(e.className, "KROTopOpIntError");
  EXPECT_EQ(e.key, "TopOpIntBadGeometry");
  EXPECT_EQ(e.number, 16);
  EXPECT_NE(quiet.err.find("<<< ERROR : KROWireOperator::CreateEdgeOnCurves >>>"), std::string::npos);
  EXPECT_NE(quiet.err.find("<<< Orientation of curve1 is not correct"), std::string::npos);
}

TEST(WireOperator, BadInputRaisesTopOpInNull) {
  CapturedStreams quiet;
  FactoryScope f;
  KROCurve* line = f.Get()->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0));
  // Serves two cases below: with a count of 0 the array counts as empty, with a count of 2 the
  // null in second place is refused.
  KROCurve* curves[2] = {line, nullptr};
  // An orientation is 1 or -1, so 0 is refused.
  const int16_t bad[1] = {0};
  KROCrvLimits limits[1] = {KROCrvLimits(0.0, 1.0)};
  KROCrvLimits empty;
  const std::vector<std::function<void()>> calls = {
      [&] { KROWireOperator op(f, static_cast<KROCurve*>(nullptr)); },
      [&] { KROWireOperator op(f, 0, curves, nullptr, KROBodyFreezeOff, nullptr); },
      [&] { KROWireOperator op(f, 2, curves, nullptr, KROBodyFreezeOff, nullptr); },
      [&] { KROWireOperator op(f, 1, curves, limits, bad, nullptr, KROBodyFreezeOff, nullptr); },
      [&] { KROWireOperator op(f, line, empty, 1, nullptr, KROBodyFreezeOff, nullptr); },
      [&] { KROWireOperator op(f, static_cast<KROBody*>(nullptr), line, 1); },
  };
  for (size_t i = 0; i < calls.size(); ++i) {
    // Adds the index of the case to a failure message, since the cases share the same checks.
    SCOPED_TRACE(i);
    // Taken anew for each case. The equal count afterwards shows that a refused construction
    // leaves no object behind in the factory.
    const int before = f.Get()->GetNbObjects();
    const CaughtError e = CatchError(calls[i]);
    EXPECT_EQ(e.key, "TopOpInNull");
    EXPECT_EQ(e.number, 0);
    EXPECT_EQ(f.Get()->GetNbObjects(), before);
  }
}

// ------------------------------------------------------------------ arrangement into a wire

TEST(WireOperator, ShuffledSegmentsChainIntoOneOrientedWire) {
  CapturedStreams quiet;
  FactoryScope f;
  const KROMathPoint p[5] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {4, 3, 0}, {5, 0, 0}};
  // Segments p0p1, p1p2, p2p3, p3p4 given shuffled, two of them reversed.
  KROCurve* shuffled[4] = {f.Get()->CreateLine(p[3], p[2]), f.Get()->CreateLine(p[0], p[1]),
                           f.Get()->CreateLine(p[4], p[3]), f.Get()->CreateLine(p[1], p[2])};
  KROCurvesArrange arrange(4, shuffled, nullptr, 0.001, nullptr, KROArrangeChain);
  arrange.Run();
  KROCurve* chain[4];
  int16_t orientations[4];
  // Fills both arrays in chain order: entry i of the orientations belongs to entry i of the chain,
  // not to the shuffled input.
  arrange.GetArrangedCurves(chain, orientations);
  KROCrvLimits limits[4];
  // Read from the arranged curves, because limits in the shuffled order would not match the curves
  // passed with them.
  for (int i = 0; i < 4; ++i) limits[i] = KROCrvLimits(chain[i]->GetStartParam(), chain[i]->GetEndParam());
  KROWireOperator op(f, 4, chain, limits, orientations, nullptr, KROBodyFreezeOff, nullptr);
  op.Run();
  ExpectValid(op.GetResult());
  const std::vector<KROMathPoint> points = WirePoints(op.GetWire());
  ASSERT_EQ(points.size(), 5u);
  // The chain may be laid from either end, so the first point decides which way to compare. If it
  // runs backwards, point i must match p[4 - i], for example the first with p[4].
  const bool forward = points[0].DistanceTo(p[0]) < 1e-12;
  for (int i = 0; i < 5; ++i) EXPECT_LE(points[static_cast<size_t>(i)].DistanceTo(p[forward ? i : 4 - i]), 1e-12) << i;
}

// ------------------------------------------------------------------ extension and closing

TEST(WireOperator, ExtendsAWireAtItsLastVertex) {
  CapturedStreams quiet;
  FactoryScope f;
  KROBody* input = MakePolyline(f, {{0, 0, 0}, {1, 0, 0}});
  KROWireStatus before(OnlyWire(input));
  // The vertex has to belong to the input wire and lie where the new curve begins or ends; here it
  // is the one at (1, 0, 0).
  KROVertex* last = before.GetLastVertex();
  KROLine* curve = f.Get()->CreateLine(KROMathPoint(1, 0, 0), KROMathPoint(1, 2, 0));
  KROPLXJournalList journal;
  KROWireOperator op(f, input, last, curve, KROBodyFreezeOff, &journal);
  op.Run();
  KROWire* wire = op.GetWire();
  ASSERT_NE(wire, nullptr);
  EXPECT_EQ(wire->GetNbCellUses(), 2);
  const std::vector<KROMathPoint> points = WirePoints(wire);
  ASSERT_EQ(points.size(), 3u);
  EXPECT_LE(points[2].DistanceTo(KROMathPoint(1, 2, 0)), 1e-12);
  ExpectValid(op.GetResult());
  EXPECT_EQ(OnlyWire(input)->GetNbCellUses(), 1);  // the input is unchanged
  // The extended wire lives in a body of its own, which is why the same input and vertex can be
  // used again with the tool below.
  EXPECT_NE(op.GetResult(), input);

  // Through the tool: the other vertex is the far end of the curve.
  KROWireTools tool(f, input, last, curve, nullptr, nullptr);
  tool.Run();
  EXPECT_LE(VertexPoint(tool.GetOtherVertex()).DistanceTo(KROMathPoint(1, 2, 0)), 1e-12);
  EXPECT_LE(VertexPoint(tool.GetNewVertex()).DistanceTo(KROMathPoint(1, 0, 0)), 1e-12);
  ExpectValid(tool.GetResult());

  // A curve that does not start or end on the vertex.
  KROLine* away = f.Get()->CreateLine(KROMathPoint(3, 0, 0), KROMathPoint(3, 2, 0));
  // Run is not called, so the mismatch between vertex and curve is found in the constructor.
  const CaughtError e = CatchError([&] { KROWireOperator bad(f, input, last, away); });
  EXPECT_EQ(e.key, "TopOpIntBadTopology");
  EXPECT_EQ(e.number, 15);
}

TEST(WireTools, ReplacesTheEndEdge) {
  CapturedStreams quiet;
  FactoryScope f;
  KROBody* input = MakePolyline(f, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
  KROWire* wire = OnlyWire(input);
  KROWireStatus status(wire);
  int16_t o = 0;
  // The edge to replace must come from the input wire itself; the orientation is requested by the
  // call but not used afterwards.
  KROEdge* lastEdge = status.GetLastEdge(&o);
  // The last edge goes; a new one from (1,0,0) to (1,5,0) takes its place.
  KROLine* curve = f.Get()->CreateLine(KROMathPoint(1, 0, 0), KROMathPoint(1, 5, 0));
  // Vertex 1 at (1, 0, 0) is where the kept edge meets the one that goes, so the new curve has to
  // start there.
  KROWireTools tool(f, input, status.GetVertex(1), curve, lastEdge, nullptr);
  tool.Run();
  KROWire* result = OnlyWire(tool.GetResult());
  // Two edges, less the replaced one, plus the new one.
  EXPECT_EQ(result->GetNbCellUses(), 2);
  const std::vector<KROMathPoint> points = WirePoints(result);
  EXPECT_LE(points[2].DistanceTo(KROMathPoint(1, 5, 0)), 1e-12);
  ExpectValid(tool.GetResult());
  // A vertex inside the wire without an edge to replace.
  KROWireTools bad(f, input, status.GetVertex(1), curve, nullptr, nullptr);
  // Unlike the null body in the next check, which is refused at construction, this case is found
  // when the tool runs.
  EXPECT_EQ(CatchError([&] { bad.Run(); }).key, "TopOpIntBadTopology");
  EXPECT_EQ(CatchError([&] { KROWireTools t(f, nullptr, status.GetVertex(1), curve); }).key, "TopOpInNull");
}

TEST(WireOperator, ClosesAnOpenWireByACurve) {
  CapturedStreams quiet;
  FactoryScope f;
  const KROMathPoint a(0, 0, 0), b(1, 0, 0), c(1, 1, 0), d(0, 2, 0);
  KROBody* input = MakePolyline(f, {a, b, c, d});
  KROPLXJournalList journal;
  // From the last vertex back to the first.
  KROLine* closing = f.Get()->CreateLine(d, a);
  KROWireOperator op(f, input, closing, 1, KROBodyFreezeOff, &journal);
  op.Run();
  KROWire* wire = op.GetWire();
  ASSERT_NE(wire, nullptr);
  // Three edges of the polyline plus the closing one. The last term but one of the length below,
  // the square root of 2, is the slanted piece from c to d.
  EXPECT_EQ(wire->GetNbCellUses(), 4);
  EXPECT_TRUE(wire->IsClosed());
  EXPECT_NEAR(KROWireStatus(wire).GetLength(), 1 + 1 + std::sqrt(2.0) + 2, 1e-12);
  ExpectValid(op.GetResult());
  // The end edges are reported as modified, the input as copied.
  int modifications = 0, copies = 0;
  for (int i = 1; i <= journal.GetNbChildren(); ++i) {
    const KROPLXJournalItem* item = journal.GetChild(i)->CastToReportItem();
    // The null test covers journal children that are not report items.
    if (item && item->GetType() == 23) ++modifications;
    if (item && item->GetType() == 41) ++copies;
  }
  // The closing curve touches the wire at its first and last edge, which gives two modifications,
  // while the middle edge has none.
  EXPECT_EQ(modifications, 2);
  EXPECT_EQ(copies, 1);
  // The other way round with side -1.
  KROLine* forward = f.Get()->CreateLine(a, d);
  KROWireOperator other(f, input, forward, -1);
  other.Run();
  // The curve is drawn from a to d, and side -1 uses it from d to a, so it closes the wire just as
  // the first one did.
  EXPECT_TRUE(other.GetWire()->IsClosed());
  ExpectValid(other.GetResult());

  // A body of two wires is refused with a message and gives an empty result.
  KROBody* two = f.Get()->CreateBody();
  two->AddDomain(OnlyWire(input));
  two->AddDomain(OnlyWire(MakePolyline(f, {{5, 5, 5}, {6, 5, 5}})));
  KROWireOperator refused(f, two, closing, 1);
  // No exception here: Run returns, and the result is a body without domains rather than a null
  // pointer.
  refused.Run();
  quiet.End();
  EXPECT_NE(quiet.err.find("KROWireOperator ERROR : Bad Input Number of Domains "), std::string::npos);
  EXPECT_EQ(refused.GetResult()->GetNbDomains(), 0);
}

// ------------------------------------------------------------------ polyline

TEST(WirePolyline, OpenAndClosedPolylines) {
  FactoryScope f;
  KROBody* closed = MakePolyline(f, {{0, 0, 0}, {3, 0, 0}, {3, 4, 0}, {0, 0, 0}});
  ASSERT_NE(closed, nullptr);
  KROWire* wire = OnlyWire(closed);
  EXPECT_EQ(wire->GetNbCellUses(), 3);
  // The repeated first point closes the polyline: four points give three edges and three vertices,
  // with sides 3, 4 and 5. The open one below has four different points and keeps four vertices.
  EXPECT_EQ(CountCells(closed, 0), 3);
  EXPECT_TRUE(wire->IsClosed());
  EXPECT_NEAR(KROWireStatus(wire).GetLength(), 12.0, 1e-12);
  EXPECT_TRUE(closed->IsCompleted());
  ExpectValid(closed);

  KROBody* open = MakePolyline(f, {{0, 0, 0}, {3, 0, 0}, {3, 4, 0}, {0, 4, 0}});
  EXPECT_EQ(CountCells(open, 0), 4);
  EXPECT_FALSE(OnlyWire(open)->IsClosed());
  ExpectValid(open);

  // One point makes no segment; the answer is null and not an error.
  EXPECT_EQ(MakePolyline(f, {{1, 1, 1}}), nullptr);
  const int before = f.Get()->GetNbObjects();
  // The second and third point are equal, which would make a segment of length zero. This raises,
  // and the object count shows that the first segment does not stay behind either.
  const CaughtError e = CatchError([&] { MakePolyline(f, {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}}); });
  EXPECT_EQ(e.key, "TopOpInInvalidGeometry");
  EXPECT_EQ(f.Get()->GetNbObjects(), before);
}

}  // namespace
