// Intersections serving the cell intersection: edge curve/surface with
// intervals and inits, vertex neighbourhood/surface, pcurve/pcurve; the
// identical-surfaces operator and the null-intersection test.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "KROCircle.h"
#include "KROCylinder.h"
#include "KROEdgeCurve.h"
#include "KROGeoFactory.h"
#include "KROGeomAlgosErrors.h"
#include "KROIdentical.h"
#include "KROIntersectionEdgeCrvSur.h"
#include "KROIntersectionPCrvPCrv.h"
#include "KROIntersectionVertexSur.h"
#include "KROKnotVector.h"
#include "KRONurbsCurve.h"
#include "KRONurbsSurface.h"
#include "KROLine.h"
#include "KROMathAxis.h"
#include "KROOffsetSurface.h"
#include "KROPCurve.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KROPointOnEdgeCurve.h"
#include "KROSphere.h"

namespace {

// Gives each test its own factory, so geometry built in one test cannot reach another. Operators
// are locals of the test bodies and so are gone before TearDown closes the container that the
// factory and its geometry belong to.
class TopoInter : public ::testing::Test {
 protected:
  // The 0.001 passed here is the resolution the tests are scaled to: gaps of 0.002 must count as
  // apart, while a deviation of 1e-4 must not, and exact results are held to 1e-9.
  void SetUp() override { f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001); }
  void TearDown() override { PLXCloseRootContainer(f); }
  // A failed lookup is reported but does not stop the test, because EXPECT_TRUE carries on; the
  // parameter is returned either way, so later failures in the same test may just follow from this
  // one.
  KROSurParam ParamOn(KROSurface* s, const KROMathPoint& p) {
    KROSurParam prm;
    EXPECT_TRUE(s->GetParamOfPoint(p, prm));
    return prm;
  }
  // The edge curve of g against s: the number of points and of intervals
  // found, and each point on s (`off` its distance from s) to 1e-9.
  void CheckEdgeAgainst(KROCurve* g, KROSurface* s, int points, int intervals,
                        const std::function<double(const KROMathPoint&)>& off) {
    // No inits are added and no domain is held, so the result depends on the two geometries alone.
    // Points are checked for position, while intervals are merely counted.
    KROEdgeCurve* c = f->CreateEdgeCurve(g);
    KROCurve* curves[1] = {g};
    // Null end points mean the curve is searched over its whole length. The geometry is passed
    // explicitly as a list of one curve.
    KROIntersectionEdgeCrvSur op(f, c, nullptr, nullptr, 1, curves, s);
    op.Run();
    // These are EXPECTs, so a wrong count still lets the loop below check whatever points were
    // found.
    EXPECT_EQ(op.GetNumberOfPoints(), points);
    EXPECT_EQ(op.GetNumberOfCurves(), intervals);
    while (op.NextPoint()) EXPECT_NEAR(off(op.GetPointOnEdgeCurve()->GetMathPoint()), 0.0, 1.0e-9);
  }
  KROGeoFactory* f = nullptr;
};

}  // namespace

// The line runs along x from 0 to 10 in the plane z = 0, but the held domain ends at u = 6. The
// interval must therefore be cut to x from 0 to 6, with its low end tied to the init and its high
// end made by the domain border.
TEST_F(TopoInter, EdgeCurveLyingOnAFaceIsAnInterval) {
  KROLine* line = f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0));
  KROEdgeCurve* c = f->CreateEdgeCurve(line);
  KROPlane* plane = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1));
  KROPointOnEdgeCurve* a = f->CreatePointOnEdgeCurve(c, KROCrvParam(0.0, c), c);
  KROPointOnEdgeCurve* b = f->CreatePointOnEdgeCurve(c, KROCrvParam(10.0, c), c);
  // Here the range comes from the two end points a and b, and the curve list is empty, unlike the
  // tests that pass null ends and one curve.
  KROIntersectionEdgeCrvSur op(f, c, a, b, 0, nullptr, plane);
  // AddInit returns the index of the init, 0 for the first one. GetEndRelatedInit reports the same
  // index below, which is how an interval end is traced back to a known point.
  EXPECT_EQ(op.AddInit(a, ParamOn(plane, KROMathPoint(0, 0, 0)), line), 0);
  // Inits and domain have to be set before Run, as they shape the result: without this limit
  // nothing would stop the interval at x = 6.
  op.HoldDomain(KROSurLimits(-5.0, 6.0, -5.0, 5.0));
  op.Run();
  EXPECT_EQ(op.GetNumberOfPoints(), 0);
  // ASSERT rather than EXPECT, since all the queries below read the current interval and need one
  // to exist. NextCurve makes it current.
  ASSERT_EQ(op.GetNumberOfCurves(), 1);
  ASSERT_TRUE(op.NextCurve());
  EXPECT_EQ(op.GetEndRelatedInit(0), 0);
  // -1 means the end matches no init. The line itself goes on to x = 10, so this end comes from
  // the domain.
  EXPECT_EQ(op.GetEndRelatedInit(1), -1);
  EXPECT_LT(op.GetEndPoint(0)->GetMathPoint().DistanceTo(KROMathPoint(0, 0, 0)), 1.0e-9);
  EXPECT_LT(op.GetEndPoint(1)->GetMathPoint().DistanceTo(KROMathPoint(6, 0, 0)), 1.0e-9);
  KROSurParam uv;
  op.GetEndSurParam(1, uv);
  EXPECT_LT(plane->EvalPoint(uv).DistanceTo(KROMathPoint(6, 0, 0)), 1.0e-9);
  KROEdgeCurve* e = op.GetEdgeCurve();
  // The resulting edge curve carries two curves, one of them a pcurve on the plane. The gap
  // between them is bounded below, and evaluating at the end parameter shows the edge curve is
  // itself trimmed to x = 6.
  ASSERT_EQ(e->GetNbCurves(), 2);
  KROPCurve* pc = e->GetPCurveOn(plane);
  ASSERT_TRUE(pc);
  EXPECT_LT(e->GetMaxGap(), 1.0e-9);
  EXPECT_LT(e->EvalPoint(e->GetEndParam()).DistanceTo(KROMathPoint(6, 0, 0)), 1.0e-9);
}

// The line starts at z = -5 and is parametrised by length, so its parameter is z + 5. It meets the
// sphere of radius 3 at parameters 2 and 8, and the init lies exactly on the second hit.
TEST_F(TopoInter, EdgeCurveCrossingASurface) {
  KROLine* line = f->CreateLine(KROMathPoint(0, 0, -5), KROMathPoint(0, 0, 5));
  KROEdgeCurve* c = f->CreateEdgeCurve(line);
  KROSphere* sphere = f->CreateSphere(KROMathPoint(0, 0, 0), 3.0);
  KROPointOnEdgeCurve* top = f->CreatePointOnEdgeCurve(c, KROCrvParam(8.0, c), c);
  KROCurve* curves[1] = {line};
  KROIntersectionEdgeCrvSur op(f, c, nullptr, nullptr, 1, curves, sphere);
  // The init at z = 3 must be merged with the computed crossing there: the count stays 2, and that
  // point reports init 0 while the one at z = -3 reports -1.
  op.AddInit(top, ParamOn(sphere, KROMathPoint(0, 0, 3)), line);
  op.Run();
  EXPECT_EQ(op.GetNumberOfCurves(), 0);
  ASSERT_EQ(op.GetNumberOfPoints(), 2);
  const double zs[2] = {-3.0, 3.0};
  const int inits[2] = {-1, 0};
  // The points are expected in rising parameter order, which the two arrays rely on. The ASSERT on
  // the count keeps i within their two entries.
  for (int i = 0; op.NextPoint(); ++i) {
    KROPointOnEdgeCurve* p = op.GetPointOnEdgeCurve();
    EXPECT_LT(p->GetMathPoint().DistanceTo(KROMathPoint(0, 0, zs[i])), 1.0e-9);
    EXPECT_EQ(op.GetRelatedInit(), inits[i]);
    ASSERT_EQ(op.GetNumberOfCarryingCurves(), 1);
    KROCrvParam t;
    // Carrying curves are numbered from 1, so 1 is the first and here the sole curve.
    op.GetParamOnCurve(op.GetCarryingCurve(1), t);
    EXPECT_NEAR(t.GetParam(), zs[i] + 5.0, 1.0e-9);
    KROSurParam uv;
    op.GetSurParam(uv);
    EXPECT_LT(sphere->EvalPoint(uv).DistanceTo(KROMathPoint(0, 0, zs[i])), 1.0e-9);
  }
}

// Whole circles and segments against the sphere of radius 5 about the
// origin and the plane z = 0: lying on the surface (one interval), crossing
// it (points), or away from it, also by only twice the resolution
// (nothing).
TEST_F(TopoInter, CirclesAndSegmentsOnAcrossAndAwayFromASphereAndAPlane) {
  const double kPi = 3.14159265358979323846;
  struct Case {
    const char* name;
    bool sphere;
    KROMathPoint centre;
    KROMathDirection first, second, normal;
    double radius;
    int points, curves;
  };
  // The direction my completes a right-handed frame for the circle spanned by x and z, because x
  // cross z is -y.
  const KROMathDirection x(1, 0, 0), y(0, 1, 0), z(0, 0, 1), my(0, -1, 0);
  // The counts follow from the distances. The latitude has 3^2 + 4^2 = 25, so it lies on the
  // sphere. The circle across it has squared distance 18 + 18 cos t, which equals 25 at cos t =
  // 7/18, hence two points. Across the plane, z = 2 + 3 sin t vanishes at sin t = -2/3, again
  // twice.
  const Case cases[] = {
      {"latitude of the sphere", true, KROMathPoint(0, 0, 3), x, y, z, 4.0, 0, 1},
      {"across the sphere", true, KROMathPoint(3, 0, 0), x, z, my, 3.0, 2, 0},
      {"around the sphere", true, KROMathPoint(0, 0, 3), x, y, z, 8.0, 0, 0},
      {"inside the sphere", true, KROMathPoint(0, 0, 0), x, y, z, 2.0, 0, 0},
      // (5.002)^2 = 9 + r^2.
      {"outside the sphere by twice the resolution", true, KROMathPoint(0, 0, 3), x, y, z,
       std::sqrt(16.0 + 0.02 + 0.000004), 0, 0},
      {"in the plane", false, KROMathPoint(1, 2, 0), x, y, z, 3.0, 0, 1},
      {"across the plane", false, KROMathPoint(0, 0, 2), y, z, x, 3.0, 2, 0},
      {"over the plane", false, KROMathPoint(0, 0, 2), x, y, z, 3.0, 0, 0},
      {"over the plane by twice the resolution", false, KROMathPoint(0, 0, 0.002), x, y, z, 3.0, 0, 0},
  };
  KROSphere* sphere = f->CreateSphere(KROMathPoint(0, 0, 0), 5.0);
  KROPlane* plane = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1));
  // The edge curve of g against the sphere or the plane: the number of
  // points and of intervals, the points on the surface.
  auto check = [&](KROCurve* g, bool onSphere, int points, int intervals) {
    // The surface decides which distance function goes along: distance to the origin less 5 for
    // the sphere, plain z for the plane.
    if (onSphere)
      CheckEdgeAgainst(g, sphere, points, intervals,
                       [](const KROMathPoint& p) { return p.DistanceTo(KROMathPoint(0, 0, 0)) - 5.0; });
    else
      CheckEdgeAgainst(g, plane, points, intervals, [](const KROMathPoint& p) { return p.GetZ(); });
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    check(f->CreateCircle(KROMathAxis(k.centre, k.first, k.second, k.normal), k.radius, 0.0, 2.0 * kPi), k.sphere,
          k.points, k.curves);
  }
  // Segments: their ends, the number of points and of intervals.
  struct Segment {
    const char* name;
    bool sphere;
    KROMathPoint a, b;
    int points, curves;
  };
  // Several cases separate the segment from its infinite line. The one pointing at the sphere
  // starts at z = 6, so the hits of its extension must not be reported. At y = 1 the sphere is met
  // at x = +-sqrt(24), about 4.9: both hits lie between -8 and 8, but just one between 0 and 8.
  // Across the plane, z runs from -1 to 2 and vanishes a third of the way along, at (1, 4/3, 0).
  const Segment segments[] = {
      {"beside the sphere", true, KROMathPoint(-8, 5.002, 0), KROMathPoint(8, 5.002, 0), 0, 0},
      {"inside the sphere", true, KROMathPoint(-4, 0, 0), KROMathPoint(4, 0, 0), 0, 0},
      {"pointing at the sphere", true, KROMathPoint(0, 0, 6), KROMathPoint(0, 0, 9), 0, 0},
      {"through the sphere", true, KROMathPoint(-8, 1, 0), KROMathPoint(8, 1, 0), 2, 0},
      {"ending inside the sphere", true, KROMathPoint(0, 1, 0), KROMathPoint(8, 1, 0), 1, 0},
      {"over the plane", false, KROMathPoint(0, 0, 0.002), KROMathPoint(3, 4, 7), 0, 0},
      {"under the plane", false, KROMathPoint(0, 0, -0.002), KROMathPoint(3, 4, -0.002), 0, 0},
      {"across the plane", false, KROMathPoint(0, 0, -1), KROMathPoint(3, 4, 2), 1, 0},
      {"in the plane", false, KROMathPoint(0, 0, 0), KROMathPoint(3, 4, 0), 0, 1},
  };
  for (const Segment& k : segments) {
    SCOPED_TRACE(k.name);
    check(f->CreateLine(k.a, k.b), k.sphere, k.points, k.curves);
  }
}

// Whole circles and segments against the cylinder of radius 5 about the z
// axis and its offset by 1 (radius R, read off the surface): lying on it,
// crossing it, or away from it outside, inside or by only twice the
// resolution.
TEST_F(TopoInter, CirclesAndSegmentsOnAcrossAndAwayFromACylinderAndItsOffset) {
  const double kPi = 3.14159265358979323846;
  KROSurface* cylinder = f->CreateCylinder(KROMathAxis(KROMathPoint(0, 0, 0)), 5.0, -10.0, 10.0, 0.0, 2.0 * kPi);
  KROSurface* offset = f->CreateOffsetSurface(cylinder, 1.0);
  const KROMathDirection x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
  for (KROSurface* s : {cylinder, offset}) {
    // The radius is measured instead of assumed, because an offset of 1 gives 6 or 4 depending on
    // which way the cylinder's normal points. The cases below are written in terms of R, or with
    // numbers that hold for both.
    const KROMathPoint on = s->EvalPoint(0.0, 0.0);
    const double R = std::hypot(on.GetX(), on.GetY());
    SCOPED_TRACE(s == cylinder ? "cylinder" : "offset");
    auto check = [&](KROCurve* g, int points, int intervals) {
      CheckEdgeAgainst(g, s, points, intervals,
                       [R](const KROMathPoint& p) { return std::hypot(p.GetX(), p.GetY()) - R; });
    };
    struct Circle {
      const char* name;
      KROMathPoint centre;
      KROMathDirection first, second, normal;
      double radius;
      int points, curves;
    };
    // The tilted circle stays inside, since its farthest points are hypot(R - 1, 0.5) from the
    // axis, about 5.02 for R = 6. The circle beside the surface stands in the plane x = R + 1 and
    // never comes nearer to the axis than that. The last one is centred on the surface with radius
    // 1, so it passes from inside to outside and back, giving two points.
    const Circle circles[] = {
        {"a parallel", KROMathPoint(0, 0, 1), x, y, z, R, 0, 1},
        {"outside by twice the resolution", KROMathPoint(0, 0, 1), x, y, z, R + 0.002, 0, 0},
        {"inside by twice the resolution", KROMathPoint(0, 0, 1), x, y, z, R - 0.002, 0, 0},
        {"a tilted circle inside", KROMathPoint(0, 0.5, 1), x, z, KROMathDirection(0, -1, 0), R - 1.0, 0, 0},
        {"a small circle beside", KROMathPoint(R + 1.0, 0, 2), y, z, x, 0.5, 0, 0},
        {"across the surface", KROMathPoint(R, 0, 0), x, y, z, 1.0, 2, 0},
    };
    for (const Circle& k : circles) {
      SCOPED_TRACE(k.name);
      check(f->CreateCircle(KROMathAxis(k.centre, k.first, k.second, k.normal), k.radius, 0.0, 2.0 * kPi),
            k.points, k.curves);
    }
    struct Segment {
      const char* name;
      KROMathPoint a, b;
      int points, curves;
    };
    // The oblique segment runs from distance 1 to about 1.12 from the axis, well inside. The one
    // through the surface has y = 1 and is hit at x = +-sqrt(R^2 - 1), less than 8 in size for any
    // R used here. The last starts at distance 1 and so leaves the surface once.
    const Segment segments[] = {
        {"a ruling", KROMathPoint(R, 0, -2), KROMathPoint(R, 0, 2), 0, 1},
        {"beside by twice the resolution", KROMathPoint(0, R + 0.002, -2), KROMathPoint(0, R + 0.002, 3), 0, 0},
        {"inside, oblique", KROMathPoint(-1, 0, 0), KROMathPoint(1, 0.5, 3), 0, 0},
        {"through", KROMathPoint(-8, 1, 0), KROMathPoint(8, 1, 1), 2, 0},
        {"ending inside", KROMathPoint(0, 1, 0), KROMathPoint(8, 1, 0), 1, 0},
    };
    for (const Segment& k : segments) {
      SCOPED_TRACE(k.name);
      check(f->CreateLine(k.a, k.b), k.points, k.curves);
    }
  }
}

TEST_F(TopoInter, VertexOfACubeCornerAgainstKnives) {
  // Corner at the origin of the solid x, y, z >= 0: sides x = 0, y = 0, z = 0
  // with outward normals, edges along y (0), z (1) and x (2).
  KROPlane* sides[3] = {f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(-1, 0, 0)),
                        f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, -1, 0)),
                        f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, -1))};
  // The order of the sides fixes the edge numbers: edge 1 lies between sides 0 and 1, edge 2
  // between sides 1 and 2, and edge 0 closes the ring between sides 2 and 0.
  KROSurface* s[3] = {sides[0], sides[1], sides[2]};
  KROSurParam params[6];
  // The operator takes two parameters per side, at 2 * i and 2 * i + 1. Both are the vertex here,
  // so they are equal.
  for (int i = 0; i < 3; ++i) params[2 * i] = params[2 * i + 1] = ParamOn(s[i], KROMathPoint(0, 0, 0));
  // A knife and what it must give: the counts of the three kinds of points, then the side and the
  // edge index expected. The plane x = y holds the z edge and runs into the face z = 0 along (1,
  // 1, 0), hence one point on side 2 and one on edge 1. The plane x + y + z = 0 meets the solid x,
  // y, z >= 0 in the origin alone and gives nothing. The -1 entries are never compared, as their
  // counts are 0.
  struct Case {
    KROMathVector knifeNormal;
    KROMathPoint knifeOrigin;
    int vbf, vbe, mixed;
    int vbfSide, vbeIndex;
  } cases[] = {
      {{1, -1, 0}, {0, 0, 0}, 1, 1, 0, 2, 1},  // through the z edge and across the face z = 0
      {{1, 1, 1}, {0, 0, 0}, 0, 0, 0, -1, -1},  // touching the corner from outside
      {{0, 0, 1}, {0, 0, 1}, 0, 0, 0, -1, -1},  // away from the vertex
  };
  for (const Case& c : cases) {
    KROPlane* knife = f->CreatePlane(c.knifeOrigin, c.knifeNormal);
    // CreateIntersection hands back an operator the caller must delete, hence the unique_ptr. It
    // is queried straight away, with no Run call.
    std::unique_ptr<KROIntersectionVertexSur> op(CreateIntersection(f, 3, s, params, knife, 0));
    EXPECT_EQ(op->IsVertexSolution(), 0);
    ASSERT_EQ(op->GetNumberOfVBFPoints(), c.vbf);
    ASSERT_EQ(op->GetNumberOfVBEPoints(), c.vbe);
    ASSERT_EQ(op->GetNumberOfMixedPoints(), c.mixed);
    if (c.vbf) {
      op->NextVBFPoint();
      int side;
      KROSurParam on;
      KROIntersectionSign sign;
      op->GetVBFPoint(side, on, sign);
      EXPECT_EQ(side, c.vbfSide);
      // (n_2 x n_S) . t with t = (1, 1, 0): (-z) x (1, -1, 0) = (-1, -1, 0).
      EXPECT_EQ(sign, KROIntersectionSignNegative);
      // The parameter on the knife is that of the vertex, so evaluating it has to lead back to the
      // origin.
      KROSurParam k;
      op->GetSurfaceParam(k);
      EXPECT_LT(knife->EvalPoint(k).DistanceTo(KROMathPoint(0, 0, 0)), 1.0e-9);
    }
    if (c.vbe) {
      op->NextVBEPoint();
      int index;
      KROIntersectionSign sign;
      op->GetVBEPoint(index, sign);
      EXPECT_EQ(index, c.vbeIndex);
    }
  }
  // A knife tangent to the only side: the vertex itself is the solution.
  KROSurface* one[1] = {s[2]};
  // This is the plane z = 0 again, from another origin and with the opposite normal, so it
  // coincides with side 2.
  KROPlane* flat = f->CreatePlane(KROMathPoint(3, 3, 0), KROMathVector(0, 0, 1));
  // params + 4 skips the pairs of sides 0 and 1 and starts at the pair of side 2, the one side
  // passed.
  std::unique_ptr<KROIntersectionVertexSur> op(CreateIntersection(f, 1, one, params + 4, flat, 0));
  EXPECT_EQ(op->IsVertexSolution(), 1);
  EXPECT_EQ(op->GetNumberOfVBFPoints() + op->GetNumberOfVBEPoints() + op->GetNumberOfMixedPoints(), 0);
  // A vertex without sides is rejected by throwing, not by returning null.
  EXPECT_THROW(CreateIntersection(f, 0, one, params, flat, 0), KROErrorThrow);
}

// Curve a runs along u from 0 to 10, b crosses it at u = 5, and c overlaps it from u = 4 onwards.
// The first pair must give a point, the second a confusion, that is a common stretch.
TEST_F(TopoInter, PCurvesOnOneSurface) {
  KROPlane* plane = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1));
  auto pline = [&](double u0, double v0, double u1, double v1) {
    return f->CreatePLine(KROSurParam(u0, v0, plane), KROSurParam(u1, v1, plane), plane);
  };
  KROPLine* a = pline(0, 0, 10, 0);
  KROPLine* b = pline(5, -5, 5, 5);
  KROPLine* c = pline(4, 0, 14, 0);
  KROEdgeCurve* ea = f->CreateEdgeCurve(a);
  KROPointOnEdgeCurve* a0 = f->CreatePointOnEdgeCurve(a, KROCrvParam(0.0, a), ea);
  KROPointOnEdgeCurve* a1 = f->CreatePointOnEdgeCurve(a, KROCrvParam(10.0, a), ea);
  {
    // Curve a is limited by its two end points, b by nulls and so not at all. Since b starts at v
    // = -5, its parameter at the crossing is 5, the same as that of a.
    std::unique_ptr<KROIntersectionPCrvPCrv> op(CreateIntersection(f, a0, a1, a, nullptr, nullptr, b, 0));
    ASSERT_EQ(op->GetNumberOfPoints(), 1);
    EXPECT_EQ(op->GetNumberOfConfusions(), 0);
    ASSERT_TRUE(op->NextPoint());
    KROCrvParam pa, pb;
    op->GetParams(pa, pb);
    EXPECT_NEAR(pa.GetParam(), 5.0, 1.0e-9);
    EXPECT_NEAR(pb.GetParam(), 5.0, 1.0e-9);
    KROPointOnEdgeCurve* p = op->GetPointOnEdgeCurve();
    ASSERT_TRUE(p);
    // The point found must lie on the edge curve that a0 and a1 were made on, not on a new one.
    EXPECT_EQ(p->GetEdgeCurve(), ea);
    EXPECT_LT(p->GetMathPoint().DistanceTo(KROMathPoint(5, 0, 0)), 1.0e-9);
  }
  {
    // a covers u from 0 to 10 and c from 4 to 14, so they share 4 to 10, given here in parameters
    // of a. The orientation is 1 because both run towards rising u.
    std::unique_ptr<KROIntersectionPCrvPCrv> op(CreateIntersection(f, a0, a1, a, nullptr, nullptr, c, 0));
    ASSERT_EQ(op->GetNumberOfConfusions(), 1);
    ASSERT_TRUE(op->NextConfusion());
    KROCrvLimits la, lc;
    int16_t o = 0;
    op->GetConfusionLimits(la, lc, o);
    EXPECT_NEAR(la.GetLowValue(), 4.0, 1.0e-9);
    EXPECT_NEAR(la.GetHighValue(), 10.0, 1.0e-9);
    EXPECT_EQ(o, 1);
  }
}

TEST_F(TopoInter, IdenticalSurfacesAndNullIntersections) {
  KROPlane* p1 = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1));
  KROPlane* p2 = f->CreatePlane(KROMathPoint(3, 1, 0), KROMathVector(0, 0, -1));
  KROPlane* p3 = f->CreatePlane(KROMathPoint(0, 0, 0.002), KROMathVector(0, 0, 1));
  KROSphere* s1 = f->CreateSphere(KROMathPoint(0, 0, 0), 5.0);
  // The axes are a cyclic permutation of the usual ones, so the sphere keeps its shape and outward
  // side but has its poles on the x axis. Comparing parameters would not recognise it as the same
  // surface.
  KROMathAxis tilted(KROMathPoint(0, 0, 0), KROMathDirection(0, 1, 0), KROMathDirection(0, 0, 1),
                     KROMathDirection(1, 0, 0));
  KROSphere* s2 = f->CreateSphere(tilted, 5.0, 0.0, 2.0 * 3.14159265358979323846, -3.14159265358979323846 / 2,
                                  3.14159265358979323846 / 2);
  KROSphere* s3 = f->CreateSphere(KROMathPoint(0, 0, 0), 5.01);
  // The orientation is 1 for equal normals, -1 for opposite ones as with p1 and p2, and 0 when the
  // surfaces are not identical. p3 is off by twice the resolution, s3 by ten times.
  struct Case {
    KROSurface* a;
    KROSurface* b;
    int identical, orientation;
  } cases[] = {{p1, p2, 1, -1}, {p1, p3, 0, 0}, {s1, s2, 1, 1}, {s1, s3, 0, 0}};
  for (const Case& c : cases) {
    std::unique_ptr<KROIdentical> op(CreateIdentical(f, c.a, c.b, 1));
    KROSurLimits box(-10, 10, -10, 10);
    // The planes are compared over a finite square, the spheres with default limits.
    if (c.a == p1)
      op->SetLimits(box, box);
    else
      op->SetLimits(KROSurLimits(), KROSurLimits());
    op->Run();
    EXPECT_EQ(op->IsIdentical(), c.identical);
    EXPECT_EQ(op->GetOrientation(), c.orientation);
  }
  KROPlane* top = f->CreatePlane(KROMathPoint(0, 0, 5), KROMathVector(0, 0, 1));
  KROPlane* side = f->CreatePlane(KROMathPoint(3, 0, 0), KROMathVector(1, 0, 0));
  KROSurParam onTop = ParamOn(top, KROMathPoint(0, 0, 5)), poleOfS1 = ParamOn(s1, KROMathPoint(0, 0, 5));
  // At (0, 0, 5) the plane z = 5 touches the sphere, both normals being along z, so the test
  // answers 1. This point is also a pole of s1, where u is undetermined.
  EXPECT_EQ(KROIntersectionIsNull(top, s1, onTop, poleOfS1), 1);
  KROSurParam onSide = ParamOn(side, KROMathPoint(3, 4, 0)), onS1 = ParamOn(s1, KROMathPoint(3, 4, 0));
  // At (3, 4, 0) the sphere's normal is (0.6, 0.8, 0) and the plane's is (1, 0, 0). They are not
  // parallel, so the surfaces truly cross and the answer is 0.
  EXPECT_EQ(KROIntersectionIsNull(side, s1, onSide, onS1), 0);
}

// A bicubic 41 x 41 copy of a square of the plane z = 0 with its pole
// (20, 13) lifted: by 0.5 it is not the plane any more, by a tenth of the
// resolution it still is (both argument orders).
TEST_F(TopoInter, OneLiftedPoleOfAPatchIsSeen) {
  KROPlane* plane = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1));
  const int n = 41;
  std::vector<double> knots;
  std::vector<int> mult;
  // The knots 0 to 38 have multiplicity 4 at both ends and 1 between: 8 + 37 = 45, which is the 41
  // poles + degree 3 + 1 that a cubic needs.
  for (int k = 0; k <= n - 3; ++k) {
    knots.push_back(k);
    mult.push_back(k == 0 || k == n - 3 ? 4 : 1);
  }
  KROKnotVector kv(3, 0, knots, mult);
  for (double lift : {0.5, 1.0e-4, 0.0}) {
    std::vector<KROMathPoint> poles;
    // The lifted pole sits at (5, 4.25). It moves just 4 x 4 of the 38 x 38 spans, so a coarse
    // sampling could miss it. The surface rises by at most 4/9 of the lift: about 0.22 for 0.5,
    // but under 5e-5 for 1e-4.
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) poles.push_back(KROMathPoint(0.25 * i, 0.25 * j, i == 20 && j == 17 ? lift : 0.0));
    KRONurbsSurface* patch = f->CreateNurbsSurface(kv, kv, poles);
    KROSurLimits box;
    patch->GetLimits(box);
    for (int order = 0; order < 2; ++order) {
      KROSurface* a = order ? static_cast<KROSurface*>(plane) : patch;
      KROSurface* b = order ? static_cast<KROSurface*>(patch) : plane;
      std::unique_ptr<KROIdentical> op(CreateIdentical(f, a, b, 1));
      KROSurParam lo, hi;
      ASSERT_TRUE(plane->GetParamOfPoint(KROMathPoint(0, 0, 0), lo));
      ASSERT_TRUE(plane->GetParamOfPoint(KROMathPoint(10, 10, 0), hi));
      // The plane's own u and v may run against x and y, so the two corners are sorted to give low
      // before high.
      KROSurLimits onPlane(std::min(lo.GetU(), hi.GetU()), std::max(lo.GetU(), hi.GetU()),
                           std::min(lo.GetV(), hi.GetV()), std::max(lo.GetV(), hi.GetV()));
      // The limits have to follow the operands: the first box belongs to a, the second to b, and
      // the two swap with the order.
      op->SetLimits(order ? onPlane : box, order ? box : onPlane);
      op->Run();
      EXPECT_EQ(op->IsIdentical(), lift > 1.0e-3 ? 0 : 1) << "lift " << lift << " order " << order;
    }
  }
}

// A corner whose vertex is the north pole of a spherical knife (the knife's
// u is undetermined there): the pole is found, at the pole's v, with no
// error.
TEST_F(TopoInter, VertexAtAPoleOfASphericalKnife) {
  const KROMathPoint pole(0, 0, 5);
  KROSurface* s[3] = {f->CreatePlane(pole, KROMathVector(-1, 0, 0)), f->CreatePlane(pole, KROMathVector(0, -1, 0)),
                      f->CreatePlane(pole + KROMathVector(0, 0, -1), KROMathVector(1, 1, 1))};
  KROSurParam params[6];
  for (int i = 0; i < 3; ++i) params[2 * i] = params[2 * i + 1] = ParamOn(s[i], pole);
  KROSphere* knife = f->CreateSphere(KROMathPoint(0, 0, 0), 5.0);
  std::unique_ptr<KROIntersectionVertexSur> op;
  // The operator is created inside the assertion through reset, so that it outlives the macro and
  // can be queried below.
  ASSERT_NO_THROW(op.reset(CreateIntersection(f, 3, s, params, knife, 0)));
  KROSurParam k;
  op->GetSurfaceParam(k);
  EXPECT_LT(knife->EvalPoint(k).DistanceTo(pole), 1.0e-9);
  KROSurLimits lim;
  knife->GetLimits(lim);
  // v must be the upper limit at the north pole. For u any value gives the same point, so it is
  // merely required to lie within the limits.
  EXPECT_NEAR(k.GetV(), lim.GetVMax(), 1.0e-9);
  EXPECT_GE(k.GetU(), lim.GetUMin());
  EXPECT_LE(k.GetU(), lim.GetUMax());
}
// The same corner cut from the sphere itself: side 0 is the sphere, whose
// normal at the pole is its limit. A plane through the pole along y leaves
// the vertex along edge 1 (sphere / x = 0) and into side 2 (y = 0).
TEST_F(TopoInter, SphereSideAtItsPoleIsCut) {
  const KROMathPoint pole(0, 0, 5);
  KROSphere* sph = f->CreateSphere(KROMathPoint(0, 0, 0), 5.0);
  KROSurface* s[3] = {sph, f->CreatePlane(pole, KROMathVector(-1, 0, 0)), f->CreatePlane(pole, KROMathVector(0, -1, 0))};
  KROSurParam params[6];
  for (int i = 0; i < 3; ++i) params[2 * i] = params[2 * i + 1] = ParamOn(s[i], pole);
  // The knife is x + z = 5. Its direction (0, 1, 0) is tangent to the sphere and lies in x = 0, so
  // it follows edge 1. Its direction (1, 0, -1) lies in y = 0 and points into the ball on the side
  // x > 0, so it enters side 2.
  KROPlane* knife = f->CreatePlane(pole, KROMathVector(1, 0, 1));
  std::unique_ptr<KROIntersectionVertexSur> op(CreateIntersection(f, 3, s, params, knife, 0));
  EXPECT_EQ(op->IsVertexSolution(), 0);
  ASSERT_EQ(op->GetNumberOfVBFPoints(), 1);
  ASSERT_EQ(op->GetNumberOfVBEPoints(), 1);
  op->NextVBFPoint();
  int side = -1;
  KROSurParam on;
  KROIntersectionSign sign;
  op->GetVBFPoint(side, on, sign);
  EXPECT_EQ(side, 2);
  op->NextVBEPoint();
  int index = -1;
  op->GetVBEPoint(index, sign);
  EXPECT_EQ(index, 1);
}

// A spline edge curve crossing a plane at a steep, a middling and a grazing
// angle meets it in one point, never in an interval: what lies within the
// resolution of the plane there is a crossing.
TEST_F(TopoInter, SplineEdgeCurveCrossingAPlaneIsAPoint) {
  KROPlane* plane = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1));
  // The flatter the angle, the longer the stretch within 0.001 of the plane: about 0.002 at 80
  // degrees, but 0.023 at 5 degrees. That stretch must not be taken for an interval.
  for (double degrees : {80.0, 45.0, 5.0}) {
    const double a = degrees * M_PI / 180.0;
    const KROMathVector d(std::cos(a), 0.0, std::sin(a));
    const KROMathPoint p0 = KROMathPoint(0.3, 0.2, 0.0) + d * -4.0, p1 = KROMathPoint(0.3, 0.2, 0.0) + d * 4.0;
    // The three poles are collinear, so the spline is a straight segment in shape but not evenly
    // parametrised, as its middle pole is at 0.5 instead of 0. With w = t / 8 the position along d
    // is -4 + 9w - w^2, which rises throughout and is zero once, near t = 3.75.
    KRONurbsCurve* spline = f->CreateNurbsCurve(KROKnotVector(2, 0, {0.0, 8.0}, {3, 3}),
                                                {p0, KROMathPoint(0.3, 0.2, 0.0) + d * 0.5, p1});
    KROEdgeCurve* c = f->CreateEdgeCurve(spline);
    KROCurve* curves[1] = {spline};
    KROIntersectionEdgeCrvSur op(f, c, nullptr, nullptr, 1, curves, plane);
    op.Run();
    EXPECT_EQ(op.GetNumberOfCurves(), 0) << degrees;
    ASSERT_EQ(op.GetNumberOfPoints(), 1) << degrees;
    op.NextPoint();
    EXPECT_LT(std::fabs(op.GetPointOnEdgeCurve()->GetMathPoint().GetZ()), 1.0e-9) << degrees;
  }
}
