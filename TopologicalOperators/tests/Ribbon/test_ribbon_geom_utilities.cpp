// Positions against limits, nearest limits, box extents, directions where
// two surfaces meet, the two-kind parameter and the walk on a face's loop.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "RibbonTestSupport.h"
#include "KROBezierSurface.h"
#include "KROCircle.h"
#include "KROCrvLimits.h"
#include "KROCylinder.h"
#include "KROError.h"
#include "KROHybridFixtures.h"
#include "KROMathAxis.h"
#include "KROMathBox.h"
#include "KROMathConstants.h"
#include "KROPLXOutput.h"
#include "KROPlane.h"
#include "KRORibGeomUtilities.h"
#include "KROSolidFixtures.h"
#include "KROSurLimits.h"
#include "KROTopTools.h"
#include "KROTopologicalUtilities.h"
#include "KROXParam.h"

namespace {

using ribbon_test::Raised;

// Checks the ribbon geometry helpers on small shapes whose answers can be worked out by hand.
// Tests that need surfaces, curves or bodies take this fixture, which opens a new factory before
// each test and closes it after, so nothing made through f may be kept from one test to the next.
// The tests on bare limits, boxes and parameters need no factory and use plain TEST. Bad input is
// expected to raise a given error code, caught by Raised.
class RibbonGeom : public ::testing::Test {
 protected:
  void SetUp() override { f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001); }
  void TearDown() override { PLXCloseRootContainer(f); }
  KROPlane* Plane(const KROMathPoint& o, const KROMathVector& u, const KROMathVector& v) {
    return f->CreatePlane(o, u, v);
  }
  KROGeoFactory* f = nullptr;
};

}  // namespace

// A position is a sum of bits, 1 and 2 for the low and high limit of the first parameter, 4 and 8
// for those of the second. Inside is 0, and outside is 15 whichever side was passed. GetParam goes
// the other way, from a position to the parameter there.
TEST(RibbonPositions, CurveAndSurfaceLimits) {
  const KROCrvLimits c(1.0, 3.0);
  EXPECT_EQ(GetPosition(KROCrvParam(1.0), c), 1);
  EXPECT_EQ(GetPosition(KROCrvParam(3.0), c), 2);
  EXPECT_EQ(GetPosition(KROCrvParam(2.0), c), 0);
  EXPECT_EQ(GetPosition(KROCrvParam(3.5), c), 15);
  EXPECT_EQ(GetPosition(KROCrvParam(0.5), c), 15);
  const KROSurLimits s(0, 10, 0, 20);
  // The corner (10, 20) is at the high limit of both parameters, 2 + 8 = 10, and (10, 0) gives 2 +
  // 4 = 6. One parameter out of range is enough for 15: (5, -1) has its u well inside.
  struct Case {
    double u, v;
    int position;
  } cases[] = {{0, 5, 1}, {0, 0, 5}, {10, 20, 10}, {5, 20, 8}, {5, 5, 0}, {11, 5, 15}, {5, -1, 15}, {10, 0, 6}};
  for (const Case& k : cases) EXPECT_EQ(GetPosition(KROSurParam(k.u, k.v), s), k.position) << k.u << " " << k.v;
  // Limits of each position, and positions that name none.
  EXPECT_EQ(GetParam(1, c).GetParam(), 1.0);
  EXPECT_EQ(GetParam(2, c).GetParam(), 3.0);
  // 4 and 8 are refused along with 0 and 15, since a curve has no second parameter for them to
  // limit.
  for (int bad : {0, 15, 4, 8}) EXPECT_EQ(Raised([&] { GetParam(bad, c); }), 0x20018) << bad;
  const KROSurParam corner = GetParam(1 | 8, s);
  EXPECT_EQ(corner.GetU(), 0.0);
  EXPECT_EQ(corner.GetV(), 20.0);
  // A position that fixes one parameter only leaves the other at the middle of its range: here v =
  // (0 + 20) / 2 = 10.
  const KROSurParam side = GetParam(2, s);
  EXPECT_EQ(side.GetU(), 10.0);
  EXPECT_EQ(side.GetV(), 10.0);
  const KROSurParam low = GetParam(4, s);
  EXPECT_EQ(low.GetU(), 5.0);
  EXPECT_EQ(low.GetV(), 0.0);
  for (int bad : {0, 15}) EXPECT_EQ(Raised([&] { GetParam(bad, s); }), 0x20018) << bad;
}

TEST_F(RibbonGeom, NearestLimits) {
  KROPlane* plane = Plane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  const KROSurLimits s(0, 10, 0, 20);
  // The plane's directions are unit vectors, so parameter gaps are lengths. (2, 15) is 2 from the
  // low u and 5 from the high v, giving 1. (5, 10) is 5 from both u limits, and the tie goes to
  // the low one. On the corner (10, 20) both limits are reached and both bits come back, 2 + 8.
  struct Case {
    double u, v;
    int nearest;
  } cases[] = {{2, 15, 1}, {5, 19, 8}, {5, 10, 1}, {9, 10, 2}, {5, 1, 4}, {0, 10, 1}, {10, 20, 10}};
  for (const Case& k : cases) {
    KROSurParam p(k.u, k.v);
    EXPECT_EQ(GetNearestLimit(p, plane, s), k.nearest) << k.u << " " << k.v;
    // Asking for the nearest limit must not move the parameter onto it.
    EXPECT_EQ(p.GetU(), k.u);
  }
}

TEST(RibbonBoxExtension, AlongDirections) {
  const KROMathBox b(KROMathPoint(0, 0, 0), KROMathPoint(10, 20, 30));
  double extent = 0, lowest = 0, highest = 0;
  // The far corner projects to (10 + 20 + 30) / sqrt(3) and the origin to 0.
  ComputeBoxExtension(KROMathVector(1, 1, 1).Normalized(), b, extent, &lowest, &highest);
  EXPECT_NEAR(extent, 60 / std::sqrt(3.0), 1e-12);
  EXPECT_NEAR(lowest, 0.0, 1e-12);
  // With mixed signs the extremes are at other corners: x = 0, y = 20 gives the lowest and x = 10,
  // y = 0 the highest, while z plays no part.
  ComputeBoxExtension(KROMathVector(1, -1, 0).Normalized(), b, extent, &lowest, &highest);
  EXPECT_NEAR(extent, 30 / std::sqrt(2.0), 1e-12);
  EXPECT_NEAR(lowest, -20 / std::sqrt(2.0), 1e-12);
  EXPECT_NEAR(highest, 10 / std::sqrt(2.0), 1e-12);
  // A box away from the origin: absolute projections.
  const KROMathBox moved(KROMathPoint(1, 2, 3), KROMathPoint(2, 4, 6));
  // Reversing the axis swaps the ends: z from 3 to 6 projects to -6 up to -3.
  ComputeBoxExtension(KROMathVector(0, 0, -1), moved, extent, &lowest, &highest);
  EXPECT_NEAR(extent, 3.0, 1e-12);
  EXPECT_NEAR(lowest, -6.0, 1e-12);
  EXPECT_NEAR(highest, -3.0, 1e-12);
}

TEST_F(RibbonGeom, DirectionsWhereTwoSurfacesMeet) {
  KROMathVector d[2];
  KROTopSharpness s;
  // Crossing planes z = 0 and x = 1 at (1, 2, 0).
  KROPlane* z0 = Plane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  KROPlane* x1 = Plane(KROMathPoint(1, 0, 0), KROMathVector(0, 1, 0), KROMathVector(0, 0, 1));
  KROSurParam p1, p2;
  ASSERT_TRUE(z0->GetParamOfPoint(KROMathPoint(1, 2, 0), p1));
  ASSERT_TRUE(x1->GetParamOfPoint(KROMathPoint(1, 2, 0), p2));
  // The planes meet in a line parallel to y. The absolute value is compared because the direction
  // may come out either way along the line.
  ASSERT_EQ(GetInitDataOnIntersection(z0, p1, x1, p2, d, s), 1);
  EXPECT_NEAR(std::fabs(d[0].GetY()), 1.0, 1e-12);
  EXPECT_EQ(s.sharpness, 1);
  EXPECT_EQ(s.convexity, 1);
  // A cylinder r = 5 about z and its tangent plane x = 5 at (5, 0, 0).
  KROCylinder* cyl = f->CreateCylinder(KROMathAxis(), 5.0, -10.0, 10.0, -KROPI, KROPI);
  KROPlane* x5 = Plane(KROMathPoint(5, 0, 0), KROMathVector(0, 1, 0), KROMathVector(0, 0, 1));
  ASSERT_TRUE(cyl->GetParamOfPoint(KROMathPoint(5, 0, 0), p1));
  ASSERT_TRUE(x5->GetParamOfPoint(KROMathPoint(5, 0, 0), p2));
  // The surfaces touch along a line parallel to z. The number of directions is left open here, but
  // each one returned must follow that line.
  const int n = GetInitDataOnIntersection(cyl, p1, x5, p2, d, s);
  ASSERT_GE(n, 1);
  EXPECT_EQ(s.sharpness, 2);
  for (int i = 0; i < n; ++i) EXPECT_NEAR(std::fabs(d[i].GetZ()), 1.0, 1e-9);
  // The plane z = 0 and the saddle z = x^2 - y^2 at the origin: the two
  // diagonals.
  std::vector<KROMathPoint> poles;
  // Poles 1, -1, 1 over -1, 0, 1 give exactly x^2 on a quadratic: at the middle, 0.25 - 0.5 + 0.25
  // = 0. The difference of two such sets is the saddle.
  const double x[3] = {-1, 0, 1}, x2[3] = {1, -1, 1};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) poles.push_back(KROMathPoint(x[i], x[j], x2[i] - x2[j]));
  KROBezierSurface* saddle = f->CreateBezierSurface(3, 3, poles);
  ASSERT_TRUE(z0->GetParamOfPoint(KROMathPoint(0, 0, 0), p1));
  ASSERT_TRUE(saddle->GetParamOfPoint(KROMathPoint(0, 0, 0), p2));
  ASSERT_EQ(GetInitDataOnIntersection(z0, p1, saddle, p2, d, s), 2);
  EXPECT_EQ(s.sharpness, 2);
  const KROMathVector diag1 = KROMathVector(1, 1, 0).Normalized(), diag2 = KROMathVector(1, -1, 0).Normalized();
  // The two directions may come in either order. The diagonals are perpendicular, so the product
  // is near 1 or near 0 and 0.5 tells them apart.
  const bool order = std::fabs(d[0] * diag1) > 0.5;
  EXPECT_NEAR(std::fabs(d[0] * (order ? diag1 : diag2)), 1.0, 1e-9);
  EXPECT_NEAR(std::fabs(d[1] * (order ? diag2 : diag1)), 1.0, 1e-9);
}

TEST(RibbonXParam, KindsAndOutput) {
  KROXParam empty;
  EXPECT_EQ(empty.IsEmpty(), 1);
  KROPLXOutput& out = KROPLXOutput::_std_out;
  out.BeginCapture();
  out << empty;
  EXPECT_EQ(out.EndCapture(), " Empty KROXParam ");
  KROXParam c = KROCrvParam(2.5);
  EXPECT_EQ(c.GetDimension(), 1);
  EXPECT_EQ(c.GetCrvParam().GetParam(), 2.5);
  c = KROSurParam(1, 2);
  EXPECT_EQ(c.GetDimension(), 2);
  EXPECT_EQ(c.GetSurParam().GetV(), 2.0);
  KROXParam x;
  x.GetCrvParam().SetParam(4.0);  // asking for writing makes it a curve parameter
  EXPECT_EQ(x.GetDimension(), 1);
  x = KROCrvParam(1.0);
  // Reading goes through a const reference, as a call on x itself could count as asking for
  // writing and change its kind.
  const KROXParam& constX = x;
  EXPECT_FALSE(constX.GetSurParam().IsValuable());  // reset
  // Pooled.
  KROXParam* pooled = new KROXParam(KROSurParam(3, 4));
  EXPECT_EQ(KROXParam::cganew.objectSize, sizeof(KROXParam));
  EXPECT_EQ(KROXParam::cganew.blockCount, 100);
  EXPECT_STREQ(KROXParam::cganew.name, "KROXParam");
  EXPECT_EQ(pooled->GetSurParam().GetU(), 3.0);
  delete pooled;
}

TEST_F(RibbonGeom, WalkOnTheLoopOfAFace) {
  kro_test::Solid b = ribbon_test::BoxB(f);
  KROFace* face = b.faces[0];
  KRODomain* loop = face->GetDomain(1);
  KROListPtrKROCell edges;
  KROTopTools::GetAllEdges(face, edges);
  KROEdge* start = static_cast<KROEdge*>(edges[1]);
  // Sharp-edge rule: every corner, in loop order.
  for (int direction : {1, -1}) {
    KROVertexOnFaceIterator walk(b.body, b.shell, start, face, nullptr, direction, 1, 0, 0, 0, 0);
    // The walk leaves the start edge by its end in the walking direction, so the vertex at the
    // opposite end is the one it must come back to after four corners.
    KROVertex* v0 = GetBrdrVertexOnFace(b.body, b.shell, start, face, -direction);
    KROEdge* edge = start;
    KROVertex* at = v0;
    for (int k = 0; k < 4; ++k) {
      KROVertex* expected = GetOtherVertex(edge, at);
      // 7 is preset so that a status the call fails to write is noticed.
      int status = 7;
      KROVertex* v = walk.GetNextVertex(nullptr, &status);
      EXPECT_EQ(v, expected) << direction << " " << k;
      EXPECT_EQ(status, 0);
      EXPECT_EQ(walk.GetPreviousEdge(), edge);
      KROListPtrKROCell next;
      // The expected next edge is found from the topology alone, independently of the iterator.
      GetBnddEdgesOnFaceAndLoop(expected, face, loop, direction, next);
      ASSERT_EQ(next.Size(), 1);
      EXPECT_EQ(walk.GetCurrentEdge(), next[1]);
      at = expected;
      edge = static_cast<KROEdge*>(next[1]);
    }
    EXPECT_EQ(at, v0);  // a whole turn
  }
  // From a vertex: the copy walks on its own.
  KROVertexOnFaceIterator fromVertex(b.body, b.shell, b.vertices[0], face, loop, 1, 1, 0, 0, 0, 0);
  EXPECT_EQ(fromVertex.GetStartCell(), b.vertices[0]);
  KROVertex* first = fromVertex.GetNextVertex();
  KROVertexOnFaceIterator copy(fromVertex);
  // Both advance once from the same place. If they shared their state, the second call would
  // answer a vertex further on.
  EXPECT_EQ(copy.GetNextVertex(), fromVertex.GetNextVertex());
  EXPECT_NE(first, nullptr);
  // A lone rectangle with the other-edge rule never stops: null after one
  // turn, status 0 for a watched cell.
  kro_test::Solid rect = kro_test::BuildRectangleSkin(f, 0, 0, 3, 2);
  KROVertexOnFaceIterator lone(rect.body, rect.shell, rect.edges[0], rect.faces[0], nullptr, 1, 0, 1, 0, 0, 0);
  int status = 7;
  EXPECT_EQ(lone.GetNextVertex(rect.edges[2], &status), nullptr);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(lone.GetNextVertex(nullptr, &status), nullptr);
  EXPECT_EQ(status, 0);
  // Bad starts.
  EXPECT_EQ(Raised([&] { KROVertexOnFaceIterator bad(b.body, b.shell, start, face, loop, 0, 1, 0, 0, 0, 0); }),
            0x20002);
  EXPECT_EQ(Raised([&] { KROVertexOnFaceIterator bad(b.body, b.shell, face, face, loop, 1, 1, 0, 0, 0, 0); }),
            0x20002);
  EXPECT_EQ(
      Raised([&] { KROVertexOnFaceIterator bad(b.body, b.shell, b.vertices[0], face, nullptr, 1, 1, 0, 0, 0, 0); }),
      0x20002);
}

// The middle of an edge on a closed curve: the two halves of a circle of
// radius 2 about the z axis (its parameter the length along it), each
// bounded at its parameters on the circle, one of them ending at its
// closure (2 pi r, where the end's point projects back to 0): each answers
// the point of its own half, at the angles pi / 2 and 3 pi / 2.
TEST_F(RibbonGeom, EdgeMiddleOnAClosedCurve) {
  KROBody* body = f->CreateBody();
  const double r = 2.0;
  KROCircle* circle = f->CreateCircle(KROMathAxis(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0),
                                                  KROMathVector(0, 1, 0), KROMathVector(0, 0, 1)),
                                      r, 0.0, 2.0 * KROPI);
  KROEdgeCurve* curve = f->CreateEdgeCurve(circle, 1);
  // Each vertex bounds both halves, as the start of one and the end of the other.
  KROVertex* at0 = kro_test::NewVertex(f, body);
  KROVertex* atPi = kro_test::NewVertex(f, body);
  struct Half {
    double from, to;
    KROVertex *start, *end;
    double middle;
  };
  // The circle is created with angles but its limits are lengths, 2 pi r = 4 pi in all, so the
  // halves are cut from the limits read back.
  KROCrvLimits limits;
  circle->GetLimits(limits);
  const double low = limits.GetLowValue(), high = limits.GetHighValue();
  ASSERT_NEAR(high - low, 2.0 * KROPI * r, 1e-12);
  const double half = 0.5 * (low + high);
  for (const Half& h : {Half{low, half, at0, atPi, KROPI / 2.0}, Half{half, high, atPi, at0, 1.5 * KROPI}}) {
    KROEdge* edge = body->CreateEdge();
    edge->SetCurve(curve, 1);
    // Each end gets its own point on the curve, which carries the parameter: the closure stays at
    // 4 pi for the second half although the same place is 0 for the first.
    KROPointOnEdgeCurve* start = f->CreatePointOnEdgeCurve(curve, KROCrvParam(h.from, curve), curve);
    KROPointOnEdgeCurve* end = f->CreatePointOnEdgeCurve(curve, KROCrvParam(h.to, curve), curve);
    static_cast<KROMacroPoint*>(h.start->GetPoint())->AddPoint(start);
    static_cast<KROMacroPoint*>(h.end->GetPoint())->AddPoint(end);
    // The side is 1 at the start and -1 at the end, and the point passed along ties the bound to
    // this half's parameter, not just to the shared vertex.
    edge->AddBoundingCell(h.start, 1, nullptr, start);
    edge->AddBoundingCell(h.end, -1, nullptr, end);
    KROMathPoint middle;
    ASSERT_TRUE(GetEdgeMiddle(edge, middle));
    // The second half runs from 2 pi to 4 pi, so its middle is at 3 pi, the point (0, -2, 0).
    // Taking its end as 0 would give the parameter pi, which is (0, 2, 0) on the other half, a
    // distance of 4 away.
    EXPECT_NEAR(middle.DistanceTo(KROMathPoint(r * std::cos(h.middle), r * std::sin(h.middle), 0.0)), 0.0, 1e-12)
        << h.from;
  }
}
