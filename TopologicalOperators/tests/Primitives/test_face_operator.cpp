// Face operator: faces on surfaces, on pcurves in either direction, on a
// plane inside a box, single closed pcurves and inner loops.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "KROBodyChecker.h"
#include "KROFaceOperator.h"
#include "KROLoop.h"
#include "KROMathConstants.h"
#include "KROPCircle.h"
#include "KROPLXOutput.h"
#include "KROPLine.h"
#include "KROPrimitiveFixtures.h"
#include "KROSurLimits.h"

using namespace kro_fixtures;

namespace {

// Domains count from 1 and the first is the outer loop. The area is signed: the tests expect a
// positive value here and a negative one for a hole.
double OuterArea(KROFace* face) { return static_cast<KROLoop*>(face->GetDomain(1))->CalcArea(); }

// Collects, for each edge of the body, 1 if it runs along its curve and -1 if it runs against it.
// The order is that of GetAllCells, which the caller matches with the order of its pcurves.
std::vector<int16_t> EdgeOrientations(KROBody* body) {
  std::vector<int16_t> out;
  KROListPtrKROCell edges;
  body->GetAllCells(edges, 1);
  // The cell list is indexed from 1 to Size() inclusive, unlike the vector filled from it.
  for (int i = 1; i <= edges.Size(); ++i) {
    int16_t o = 0;
    static_cast<KROEdge*>(edges[i])->GetCurve(&o);
    out.push_back(o);
  }
  return out;
}

TEST(FaceOperator, SurfaceWithinItsLimitsAndBanner) {
  FactoryScope f;
  KROPlane* plane = f.Get()->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1));
  // Limits of 2 by 3 make the face a rectangle: four edge uses and an area of 6.
  plane->SetLimits(KROSurLimits(0, 2, 0, 3, plane));
  CapturedStreams io;
  KROFaceOperator op(f, plane);
  op.Run();
  // The capture is ended before its text is read; the other tests that search io.out or io.err
  // keep the same order.
  io.End();
  EXPECT_NE(io.err.find("KROFaceOperator will disappear soon. Use KROSkinOperator instead."), std::string::npos);
  KROFace* face = op.GetFace();
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->GetInfinite(), 0);
  EXPECT_EQ(face->GetDomain(1)->GetNbCellUses(), 4);
  EXPECT_NEAR(OuterArea(face), 6.0, 1e-12);
  ExpectValid(op.GetResult());
  EXPECT_EQ(op.GetResult()->GetNbDomains(), 1);
}

// The plane gets no limits here, so the face is flagged infinite, yet its loop still has four edge
// uses like that of a bounded rectangle.
TEST(FaceOperator, FullPlaneIsInfinite) {
  FactoryScope f;
  KROPlane* plane = f.Get()->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1));
  CapturedStreams io;
  KROFaceOperator op(f, plane);
  op.Run();
  EXPECT_EQ(op.GetFace()->GetInfinite(), 1);
  EXPECT_EQ(op.GetFace()->GetDomain(1)->GetNbCellUses(), 4);
}

TEST(FaceOperator, DirectionsOfThePCurvesAreFoundFromTheirNeighbours) {
  struct Case {
    const char* name;
    bool reversed[4];
  };
  // With only the first reversed, the chain opens with (3, 0) to (0, 0) followed by (3, 0) to (3,
  // 2): the shared corner is the start of both, which shows that the first must be turned.
  const Case cases[] = {{"along", {false, false, false, false}},
                        {"first reversed", {true, false, false, false}},
                        {"all reversed", {true, true, true, true}},
                        {"mixed", {false, true, false, true}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FactoryScope f;
    KROPlane* plane = f.Get()->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1));
    const KROSurParam corners[4] = {{0, 0}, {3, 0}, {3, 2}, {0, 2}};
    KROPCurve* pcurves[4];
    for (int i = 0; i < 4; ++i) {
      const KROSurParam& a = corners[i];
      const KROSurParam& b = corners[(i + 1) % 4];
      // Swapping the ends changes the direction only, so each case outlines the same 3 by 2
      // rectangle and expects the area 6.
      pcurves[i] = c.reversed[i] ? f.Get()->CreatePLine(b, a, plane) : f.Get()->CreatePLine(a, b, plane);
    }
    CapturedStreams io;
    KROFaceOperator op(f, 4, pcurves);
    op.Run();
    ExpectValid(op.GetResult());
    EXPECT_NEAR(OuterArea(op.GetFace()), 6.0, 1e-12);
    const std::vector<int16_t> o = EdgeOrientations(op.GetResult());
    // This stops the test on a wrong count, because the loop below indexes four entries.
    ASSERT_EQ(o.size(), 4u);
    // The loop was built along the pcurves' chain and then turned to run
    // counter-clockwise: an edge runs against its curve exactly when its
    // pcurve was reversed.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(o[static_cast<size_t>(i)], c.reversed[i] ? -1 : 1) << i;
  }
}

TEST(FaceOperator, TwoHalfCirclesClosingOnEachOther) {
  FactoryScope f;
  KROPlane* plane = f.Get()->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1));
  // The first half ends at (-2, 0), where the second starts, and the second ends at (2, 0), where
  // the first starts. Each curve therefore touches the other at both ends.
  KROPCurve* halves[2] = {f.Get()->CreatePCircle(2.0, KROSurParam(0, 0), 0.0, KROPI, plane),
                          f.Get()->CreatePCircle(2.0, KROSurParam(0, 0), KROPI, KRO2PI, plane)};
  CapturedStreams io;
  KROFaceOperator op(f, 2, halves);
  op.Run();
  ExpectValid(op.GetResult());
  EXPECT_NEAR(OuterArea(op.GetFace()), 4.0 * KROPI, 1e-6);
}

TEST(FaceOperator, OneClosedPCurveIsSplitAtItsMiddle) {
  FactoryScope f;
  KROPlane* plane = f.Get()->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1));
  KROPCurve* circle = f.Get()->CreatePCircle(1.5, KROSurParam(1, 1), 0.0, KRO2PI, plane);
  CapturedStreams io;
  KROFaceOperator op(f, 1, &circle);
  op.Run();
  KROBody* body = op.GetResult();
  ExpectValid(body);
  // A single closed pcurve would give one edge with one vertex; the split gives two edges and two
  // vertices.
  EXPECT_EQ(CountCells(body, 1), 2);
  EXPECT_EQ(CountCells(body, 0), 2);
  EXPECT_NEAR(OuterArea(op.GetFace()), 1.5 * 1.5 * KROPI, 1e-6);
  // The vertices at the circle's start (angle 0) and middle (angle pi).
  KROListPtrKROCell vertices;
  body->GetAllCells(vertices, 0);
  EXPECT_LE(VertexPoint(vertices[1]).DistanceTo(KROMathPoint(2.5, 1, 0)), 1e-9);
  EXPECT_LE(VertexPoint(vertices[2]).DistanceTo(KROMathPoint(-0.5, 1, 0)), 1e-9);

  // An open arc as the only pcurve fails.
  KROPCurve* arc = f.Get()->CreatePCircle(1.5, KROSurParam(1, 1), 0.0, 3.0, plane);
  const CaughtError e = CatchError([&] {
    KROFaceOperator bad(f, 1, &arc);
    bad.Run();
  });
  EXPECT_EQ(e.key, "TopOpIntBadTopology");
  EXPECT_EQ(e.number, 15);
}

TEST(FaceOperator, PlaneThroughBoxCornersSkipsRepeatedPoints) {
  FactoryScope f;
  // x + y + z = 10 meets the box [0,10]^3 in the triangle of three of its
  // corners, each found on two box edges.
  KROPlane* plane = f.Get()->CreatePlane(KROMathPoint(10, 0, 0), KROMathVector(1, 1, 1));
  CapturedStreams io;
  KROFaceOperator op(f, plane, KROMathBox(0, 10, 0, 10, 0, 10));
  op.Run();
  io.End();
  // Quiet unless its trace is switched on.
  EXPECT_EQ(io.out.find("line :"), std::string::npos);
  EXPECT_EQ(io.err.find(" X="), std::string::npos);
  EXPECT_EQ(io.err.find(" inter : prm1="), std::string::npos);
  KROBody* body = op.GetResult();
  ExpectValid(body);
  // A corner kept more than once would add an edge without length, so exactly three edges show
  // that repeats were dropped.
  EXPECT_EQ(CountCells(body, 1), 3);
  const double side = 10.0 * std::sqrt(2.0);
  // The corners (10, 0, 0), (0, 10, 0) and (0, 0, 10) form an equilateral triangle of side 14.14,
  // whose area is about 86.6.
  EXPECT_NEAR(OuterArea(op.GetFace()), std::sqrt(3.0) / 4.0 * side * side, 1e-9);
}

TEST(FaceOperator, InnerLoopAndBadInput) {
  FactoryScope f;
  KROPlane* plane = f.Get()->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1));
  CapturedStreams io;
  // The plane z = 0 cuts this box in a 10 by 10 square, the outer loop of area 100.
  KROFaceOperator op(f, plane, KROMathBox(-5, 5, -5, 5, -1, 1));
  KROPCurve* hole = f.Get()->CreatePCircle(1.0, KROSurParam(0, 0), 0.0, KRO2PI, plane);
  // The inner loop is added between construction and Run, which builds the face with both loops.
  op.AddInternalLoop(1, &hole);
  op.Run();
  KROFace* face = op.GetFace();
  ASSERT_EQ(face->GetNbDomains(), 2);
  EXPECT_NEAR(OuterArea(face), 100.0, 1e-9);
  // The hole is the second domain and its area is negative, as it runs opposite to the outer loop.
  // The outer area above stays 100 because it is that of one loop, not of the face less its hole.
  EXPECT_NEAR(static_cast<KROLoop*>(face->GetDomain(2))->CalcArea(), -KROPI, 1e-6);
  ExpectValid(op.GetResult());

  KROPlane* other = f.Get()->CreatePlane(KROMathPoint(0, 0, 1), KROMathVector(0, 0, 1));
  KROPCurve* a = f.Get()->CreatePLine(KROSurParam(0, 0), KROSurParam(1, 0), plane);
  // The parameters continue those of the first segment at (1, 0), so the different surface is the
  // only thing wrong with this pair.
  KROPCurve* b = f.Get()->CreatePLine(KROSurParam(1, 0), KROSurParam(0, 1), other);
  KROPCurve* c = f.Get()->CreatePLine(KROSurParam(1, 0), KROSurParam(0, 1), plane);
  // The last segment stops at (0, 0.5) and not at (0, 0), which leaves a gap of 0.5 between the
  // end of the chain and its start.
  KROPCurve* d = f.Get()->CreatePLine(KROSurParam(0, 1), KROSurParam(0, 0.5), plane);
  KROPCurve* mixed[2] = {a, b};
  KROPCurve* open[3] = {a, c, d};
  KROPCurve* none[1] = {nullptr};
  // Mixed surfaces and null pointers are refused by the constructor itself, whereas the open chain
  // below is also run before its error is expected.
  const CaughtError e1 = CatchError([&] { KROFaceOperator x(f, 2, mixed); });
  EXPECT_EQ(e1.key, "TopOpIntBadGeometry");
  EXPECT_EQ(e1.number, 16);
  const CaughtError e2 = CatchError([&] {
    KROFaceOperator x(f, 3, open);
    x.Run();
  });
  EXPECT_EQ(e2.key, "TopOpIntBadTopology");
  const CaughtError e3 = CatchError([&] { KROFaceOperator x(f, 1, none); });
  EXPECT_EQ(e3.key, "TopOpInNull");
  // The cast gives the null pointer a surface type, so that the constructor taking a surface is
  // the one tested.
  const CaughtError e4 = CatchError([&] { KROFaceOperator x(f, static_cast<KROSurface*>(nullptr)); });
  EXPECT_EQ(e4.key, "TopOpInNull");
  io.End();
  EXPECT_NE(io.err.find("Error in KROFaceOperator : PCurves are not on the same surface "), std::string::npos);
  EXPECT_NE(io.err.find("J'ai trouve un trou entre le debut et la fin "), std::string::npos);
}

}  // namespace

namespace {

TEST(FaceOperator, CheckCrossingFindsEdgesCrossingInsideTheFace) {
  FactoryScope f;
  KROPlane* plane = f.Get()->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1));
  // Joins each corner to the next; the modulo leads the last one back to the first, so the chain
  // is always closed.
  auto loop = [&](const std::vector<KROSurParam>& corners) {
    std::vector<KROPCurve*> pcurves;
    for (size_t i = 0; i < corners.size(); ++i)
      pcurves.push_back(f.Get()->CreatePLine(corners[i], corners[(i + 1) % corners.size()], plane));
    return pcurves;
  };
  {
    // A square: edges meet only at their ends.
    std::vector<KROPCurve*> square = loop({{0, 0}, {2, 0}, {2, 2}, {0, 2}});
    CapturedStreams io;
    KROFaceOperator op(f, 4, square.data());
    op.Run();
    // The check works on the face, so it comes after Run.
    op.CheckCrossing();
    io.End();
    EXPECT_NE(io.out.find(" Dump de la face :"), std::string::npos);
    EXPECT_NE(io.out.find("Recherche Crossing Edge :"), std::string::npos);
    // Neighbouring edges do intersect at their common corners, but such hits are reported as end
    // points and not as crossings.
    EXPECT_NE(io.out.find("Intersection = end POEC ... "), std::string::npos);
    EXPECT_EQ(io.out.find("il y a Crossing"), std::string::npos);
  }
  {
    // A bow tie: its first and third edges cross at (1, 1).
    std::vector<KROPCurve*> bowTie = loop({{0, 0}, {2, 2}, {2, 0}, {0, 2}});
    CapturedStreams io;
    KROFaceOperator op(f, 4, bowTie.data());
    // Run stays outside the catch: the bow tie closes at its corners and is built without
    // complaint, and only the crossing check is expected to raise.
    op.Run();
    const CaughtError e = CatchError([&] { op.CheckCrossing(); });
    io.End();
    EXPECT_EQ(e.key, "TopOpIntBadTopology");
    EXPECT_EQ(e.number, 15);
    EXPECT_NE(io.out.find(">>>>>>>>>>>>> CrossingEdge : il y a Crossing"), std::string::npos);
  }
}

}  // namespace
