// Point in loop, point in volume, surface closure and border positions.
#include <cmath>
#include <memory>

#include "AnalysisTestUtil.h"
#include "KROBoundaryIterator.h"
#include "KROCone.h"
#include "KROCylinder.h"
#include "KROMathAxis.h"
#include "KROKnotVector.h"
#include "KROMathConstants.h"
#include "KRONurbsSurface.h"
#include "KROOffsetSurface.h"
#include "KROPCircle.h"
#include "KROPLine.h"
#include "KROPlane.h"
#include "KRONurbsCurve.h"
#include "KRORevolutionSurface.h"
#include "KROPositionOperators.h"
#include "KROSolidFixtures.h"
#include "KROSphere.h"
#include "KROSurfaceClosure.h"
#include "KROPointOnEdgeCurve.h"
#include "KROEdgeCurve.h"
#include "KROLine.h"
#include "KROCartesianPoint.h"
#include "KROTorus.h"

namespace {

using PositionTest = AnalysisTest;

TEST_F(PositionTest, PointInLoopOfPCurves) {
  // A unit-speed square loop of side 4 on the plane z = 0, counter-clockwise,
  // its last side given backwards (start above end).
  KROPlane* p = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1));
  KROPCurve* pcs[4] = {f->CreatePLine(KROSurParam(0, 0), KROSurParam(4, 0), p),
                       f->CreatePLine(KROSurParam(4, 0), KROSurParam(4, 4), p),
                       f->CreatePLine(KROSurParam(4, 4), KROSurParam(0, 4), p),
                       f->CreatePLine(KROSurParam(0, 0), KROSurParam(0, 4), p)};
  KROCrvParam starts[4] = {KROCrvParam(0.0), KROCrvParam(0.0), KROCrvParam(0.0), KROCrvParam(4.0)};
  KROCrvParam ends[4] = {KROCrvParam(4.0), KROCrvParam(4.0), KROCrvParam(4.0), KROCrvParam(0.0)};
  KROPositionPtLoop loop(f, KROSurParam(1, 1), 4, pcs, starts, ends, 0.0);
  EXPECT_EQ(loop.GetOrientation(), 1);
  struct Case {
    double u, v;
    int position;
    int element;
    double param;
  } cases[] = {{1, 1, 1, -1, 0},        {5, 1, -1, -1, 0},        {2, 0.0004, 0, 0, 2.0},
               {0, 3, 0, 3, 3.0},       {4.0005, 4, 0, -1, 0},   {-0.002, 2, -1, -1, 0}};
  for (const Case& k : cases) {
    loop.SetUV(KROSurParam(k.u, k.v));
    loop.Run();
    EXPECT_EQ(loop.GetPosition(), k.position) << k.u << " " << k.v;
    int e = -1;
    KROCrvParam t;
    if (k.element >= 0) {
      ASSERT_EQ(loop.GetPositionOnFrontier(e, t), 1);
      EXPECT_EQ(e, k.element);
      EXPECT_NEAR(t.GetParam(), k.param, 1e-3);
    }
  }
  // A box that excludes the parameter answers outside at once.
  loop.SetUV(KROSurParam(1, 1));
  loop.SetBoxUV(KROSurLimits(2, 3, 2, 3));
  loop.Run();
  EXPECT_EQ(loop.GetPosition(), -1);
  // The same loop run backwards is clockwise.
  KROOrientationLoop back(f, 4, pcs, ends, starts);
  back.Run();
  EXPECT_EQ(back.GetOrientation(), -1);
  EXPECT_EQ(Raised([&] { KROPositionPtLoop bad(f, KROSurParam(0, 0), 0, pcs, starts, ends, 0.0); }),
            "KROGeoOpInError:GeoOpInNoElement");
}

TEST_F(PositionTest, PointInVolumeOfPrimitives) {
  kro_test::Solid cube = kro_test::BuildCuboid(f, KROMathPoint(0, 0, 0), KROMathPoint(10, 0, 0),
                                               KROMathPoint(0, 20, 0), KROMathPoint(0, 0, 30));
  kro_test::Solid sph = kro_test::BuildSphere(f, KROMathPoint(1, 2, 3), 5.0);
  kro_test::Solid cyl = kro_test::BuildCylinder(f, KROMathPoint(0, 0, 0), KROMathPoint(0, 0, 10), 2.0);
  kro_test::Solid hollow = kro_test::BuildBoxWithCavity(f, KROMathPoint(0, 0, 0), KROMathVector(10, 0, 0),
                                                        KROMathVector(0, 10, 0), KROMathVector(0, 0, 10),
                                                        KROMathPoint(4, 4, 4), KROMathVector(2, 0, 0),
                                                        KROMathVector(0, 2, 0), KROMathVector(0, 0, 2));
  struct Case {
    KROVolume* volume;
    KROMathPoint point;
    int position;
  } cases[] = {
      {cube.volume, KROMathPoint(5, 5, 5), -1},          {cube.volume, KROMathPoint(15, 5, 5), 1},
      {cube.volume, KROMathPoint(10, 5, 5), 2},          {cube.volume, KROMathPoint(10, 20, 30), 2},
      {cube.volume, KROMathPoint(5, 10, 30.0005), 2},    {cube.volume, KROMathPoint(5, 10, 30.01), 1},
      {cube.volume, KROMathPoint(0.01, 19.99, 29.99), -1},
      {sph.volume, KROMathPoint(1, 2, 7.9), -1},         {sph.volume, KROMathPoint(1, 2, 8.1), 1},
      {sph.volume, KROMathPoint(1, 2, 8), 2},            {sph.volume, KROMathPoint(4, 6, 3), 2},
      {cyl.volume, KROMathPoint(0, 1.9, 5), -1},         {cyl.volume, KROMathPoint(2.1, 0, 5), 1},
      {cyl.volume, KROMathPoint(0, 0, 10), 2},           {cyl.volume, KROMathPoint(0, -2, 0), 2},
      {cyl.volume, KROMathPoint(0, 0, -0.5), 1},
      {hollow.volume, KROMathPoint(5, 5, 5), 1},         {hollow.volume, KROMathPoint(2, 5, 5), -1},
      {hollow.volume, KROMathPoint(6, 5, 5), 2},
  };
  for (const Case& k : cases) {
    std::unique_ptr<KROPositionPtVolOperator> op(KROCreatePositionPtVolOperator(f, k.point, k.volume));
    op->Run();
    EXPECT_EQ(op->GetPosition(), k.position)
        << k.point.GetX() << " " << k.point.GetY() << " " << k.point.GetZ();
    if (k.position == 2) {
      KROFace* face = nullptr;
      KROSurParam uv;
      ASSERT_EQ(op->GetBoundaryInformation(face, uv), 1);
      EXPECT_LT(face->GetSurface()->EvalPoint(uv).DistanceTo(k.point), Res());
    }
  }
  EXPECT_EQ(Raised([&] { KROCreatePositionPtVolOperator(f, KROMathPoint(), nullptr); }),
            "KROGeoOpInError:GeoOpInNullVolume");
}

TEST_F(PositionTest, PointInRegionOfPCurveFaces) {
  // The cube's faces given as pcurves: 4 elements per face.
  kro_test::Solid cube = kro_test::BuildCuboid(f, KROMathPoint(0, 0, 0), KROMathPoint(2, 0, 0),
                                               KROMathPoint(0, 2, 0), KROMathPoint(0, 0, 2));
  std::vector<int> counts;
  std::vector<KROPCurve*> pcs;
  std::vector<KROCrvParam> starts, ends;
  for (KROFace* face : cube.faces) {
    std::unique_ptr<KROBoundaryIterator> it(face->CreateBoundaryIterator());
    int16_t o = 0;
    int n = 0;
    while (KROCell* c = it->Next(&o)) {
      KROCrvParam a, b;
      pcs.push_back(static_cast<KROEdge*>(c)->GetGeometryOnFace(face, o, nullptr, &a, &b));
      starts.push_back(o > 0 ? a : b);
      ends.push_back(o > 0 ? b : a);
      ++n;
    }
    counts.push_back(n);
  }
  KROPositionPtVol op(f, 6, counts.data(), pcs.data(), starts.data(), ends.data(), nullptr, KROMathPoint(1, 1, 1),
                      KROEpsilon);
  op.Run();
  EXPECT_EQ(op.GetPosition(), 1);
  op.SetPoint(KROMathPoint(1, 1, 3));
  op.Run();
  EXPECT_EQ(op.GetPosition(), -1);
  op.SetPoint(KROMathPoint(1, 2, 1));
  op.Run();
  EXPECT_EQ(op.GetPosition(), 0);
}

// Tori and cones closed over whole turns, and over a turn short by an angle
// whose gap at the outer equator, (R + r) 2 sin(angle / 2), is half the
// resolution (closed) or twice it (open); closed and tangent, or closed
// with a kink.
TEST_F(PositionTest, ClosureOfToriAndConesUpToTheResolution) {
  const double R = 10.0, r = 2.0;
  auto shortBy = [&](double gap) { return 2.0 * KROPI - 2.0 * std::asin(gap / (2.0 * (R + r))); };
  KROTorus* whole = f->CreateTorus(KROMathAxis(), R, 0.0, 2.0 * KROPI, r, 0.0, 2.0 * KROPI);
  KROTorus* nearly = f->CreateTorus(KROMathAxis(), R, 0.0, shortBy(0.5 * Res()), r, 0.0, 2.0 * KROPI);
  KROTorus* open = f->CreateTorus(KROMathAxis(), R, 0.0, shortBy(2.0 * Res()), r, 0.0, 2.0 * KROPI);
  // The minor circles short by a gap of twice the resolution.
  KROTorus* tube = f->CreateTorus(KROMathAxis(), R, 0.0, 2.0 * KROPI, r, 0.0,
                                  2.0 * KROPI - 2.0 * std::asin(2.0 * Res() / (2.0 * r)));
  KROCone* cone = f->CreateCone(KROMathAxis(), 3.0, 0.3, 0.0, 2.0 * KROPI, 0.0, 5.0);
  // A thin tube short by 0.005 rad: its ends lie within the resolution of
  // each other, its normals there turn by five times the angular one.
  KROTorus* thin = f->CreateTorus(KROMathAxis(), R, 0.0, 2.0 * KROPI, 0.1, 0.0, 2.0 * KROPI - 0.005);
  struct Case {
    KROSurface* s;
    int iso;
    int g0, g1;
  } cases[] = {{whole, 1, 1, 1}, {whole, 2, 1, 1}, {nearly, 1, 1, 1}, {open, 1, 0, 0}, {tube, 1, 1, 1},
               {tube, 2, 0, 0},  {cone, 1, 1, 1},  {cone, 2, 0, 0},   {thin, 2, 1, 0}};
  for (const Case& k : cases) {
    KROSurfaceClosure c(f, k.s, nullptr, k.iso);
    EXPECT_EQ(c.IsClosedG0(), k.g0) << "case " << (&k - cases);
    EXPECT_EQ(c.IsClosedG1(), k.g1) << "case " << (&k - cases);
  }
}

// Offsets of tori, spheres, cones and cylinders about a turned axis,
// grown and shrunk: closed where their bases are; a torus short by an angle
// whose gap at the offset's outer equator, (R + r + d) 2 sin(angle / 2), is
// half the resolution stays closed, twice it does not (its minor circles
// start at the inner equator, so the widest gap lies inside the border).
TEST_F(PositionTest, ClosureOfOffsetsUpToTheResolution) {
  const double R = 10.0, r = 2.0;
  const KROMathAxis axis(KROMathPoint(1, -2, 3), KROMathDirection(1, 2, 2), KROMathDirection(2, 1, -2),
                         KROMathDirection(-2, 2, -1));
  for (double d : {1.5, -1.0}) {
    SCOPED_TRACE(d);
    auto shortBy = [&](double gap) { return 2.0 * KROPI - 2.0 * std::asin(gap / (2.0 * (R + r + d))); };
    auto ring = [&](double majorEnd) {
      return f->CreateOffsetSurface(f->CreateTorus(axis, R, 0.0, majorEnd, r, -0.5 * KROPI, 1.5 * KROPI), d);
    };
    KROSurface* whole = ring(2.0 * KROPI);
    KROSurface* nearly = ring(shortBy(0.5 * Res()));
    KROSurface* open = ring(shortBy(2.0 * Res()));
    KROSurface* ball = f->CreateOffsetSurface(f->CreateSphere(axis, 3.0), d);
    KROSurface* cone = f->CreateOffsetSurface(f->CreateCone(axis, 3.0, 0.3, 0.0, 2.0 * KROPI, 0.0, 5.0), d);
    KROSurface* cyl = f->CreateOffsetSurface(f->CreateCylinder(axis, 2.0, 0.0, 10.0, 0.0, 2.0 * KROPI), d);
    struct Case {
      KROSurface* s;
      int iso;
      int g0, g1;
    } cases[] = {{whole, 1, 1, 1}, {whole, 2, 1, 1}, {nearly, 1, 1, 1}, {open, 1, 0, 0}, {ball, 1, 1, 1},
                 {ball, 2, 0, 0},  {cone, 1, 1, 1},  {cone, 2, 0, 0},   {cyl, 1, 1, 1},  {cyl, 2, 0, 0}};
    for (const Case& k : cases) {
      KROSurfaceClosure c(f, k.s, nullptr, k.iso);
      EXPECT_EQ(c.IsClosedG0(), k.g0) << "case " << (&k - cases);
      EXPECT_EQ(c.IsClosedG1(), k.g1) << "case " << (&k - cases);
    }
  }
}

TEST_F(PositionTest, SurfaceClosureAndBorders) {
  KROCylinder* cyl = f->CreateCylinder(KROMathAxis(), 2.0, 0.0, 10.0, 0.0, 2.0 * KROPI);
  KROSphere* sph = f->CreateSphere(KROMathPoint(0, 0, 0), 3.0);
  KROPlane* pl = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1));
  struct Case {
    KROSurface* s;
    int iso;
    int g0, g1;
  } cases[] = {{cyl, 1, 1, 1}, {cyl, 2, 0, 0}, {sph, 1, 1, 1}, {sph, 2, 0, 0}};
  for (const Case& k : cases) {
    KROSurfaceClosure c(f, k.s, nullptr, k.iso);
    EXPECT_EQ(c.IsClosedG0(), k.g0);
    EXPECT_EQ(c.IsClosedG1(), k.g1);
  }
  // Half a cylinder is not closed; a plane over a box neither.
  KROSurLimits half(0.0, 2.0 * KROPI, 0.0, 10.0);
  KROSurfaceClosure hc(f, cyl, &half, 1);
  EXPECT_EQ(hc.IsClosedG0(), 0);
  KROSurLimits box(-1, 1, -1, 1);
  KROSurfaceClosure pc(f, pl, &box, 2);
  EXPECT_EQ(pc.IsClosedG0(), 0);
  // The report across the cylinder's seam.
  KROSurfaceClosure full(f, cyl, nullptr, 1);
  KROSurParam rep;
  ASSERT_EQ(full.GetParamReport(KROSurParam(0.0, 3.0), rep), 1);
  EXPECT_NEAR(rep.GetU(), 4.0 * KROPI, 1e-12);
  EXPECT_NEAR(rep.GetV(), 3.0, 1e-12);
  // The seam line u = 0 lies on the closure in u, on the low side; an
  // inner iso lies on none.
  KROPLine* seam = f->CreatePLine(KROSurParam(0, 0), KROSurParam(0, 10), cyl);
  KROPLine* inner = f->CreatePLine(KROSurParam(1, 0), KROSurParam(1, 10), cyl);
  KROPLine* top = f->CreatePLine(KROSurParam(4.0 * KROPI, 10), KROSurParam(0, 10), cyl);
  int side = 0;
  EXPECT_EQ(KROPositionVsSurfaceBorder::GetClosureNumber(seam, &side), 1);
  EXPECT_EQ(side, -1);
  EXPECT_EQ(KROPositionVsSurfaceBorder::GetClosureNumber(inner, &side), 0);
  int borders[4];
  EXPECT_EQ(KROPositionVsSurfaceBorder::IsBorder(top, borders, &side), 1);
  EXPECT_EQ(borders[3], 1);
  EXPECT_EQ(side, -1);
  int dir = 0, orient = 0;
  double value = 0;
  EXPECT_EQ(KROPositionVsSurfaceBorder::IsIsoParametric(inner, cyl, &dir, &value, &orient), 1);
  EXPECT_EQ(dir, 1);
  EXPECT_NEAR(value, 1.0, 1e-12);
  EXPECT_EQ(orient, 1);
  EXPECT_EQ(KROPositionVsSurfaceBorder::IsIsoParametric(inner, sph, &dir, &value, &orient), 2);
  EXPECT_EQ(KROPositionVsSurfaceBorder::IsBorder(KROSurParam(4.0 * KROPI, 5), cyl, half, 1), 0);
  EXPECT_EQ(KROPositionVsSurfaceBorder::IsBorder(KROSurParam(2.0 * KROPI, 5), cyl, half, 1), 1);
}

// A point of the seam's edge curve (the line x = 2, y = 0 with both seam
// plines of a cylinder of radius 2) lies on the closure in u twice, once on
// each side; placed against the closure it takes the side of the edge
// curve's first pline on the surface. Other points are placed by their
// parameters.
TEST_F(PositionTest, PointsAgainstTheClosuresOfASeam) {
  KROCylinder* cyl = f->CreateCylinder(KROMathAxis(), 2.0, 0.0, 10.0, 0.0, 2.0 * KROPI);
  KROLine* line = f->CreateLine(KROMathPoint(2, 0, 0), KROMathPoint(2, 0, 10));
  KROPLine* low = f->CreatePLine(KROSurParam(0, 0), KROSurParam(0, 10), cyl);
  KROPLine* high = f->CreatePLine(KROSurParam(4.0 * KROPI, 0), KROSurParam(4.0 * KROPI, 10), cyl);
  KROCurve* members[3] = {line, low, high};
  KROEdgeCurve* seam = f->CreateMergedCurve(3, members, nullptr, 0.0);
  KROPointOnEdgeCurve* p = f->CreatePointOnEdgeCurve(line, KROCrvParam(3.0, line), seam);
  int cursor = 0, position = 0, number = 0;
  KROPCurve* closure = nullptr;
  ASSERT_EQ(KROPositionVsSurfaceBorder::NextClosure(p, cursor, &closure, &position, &number), 1);
  EXPECT_EQ(closure, low);
  EXPECT_EQ(position, -1);
  EXPECT_EQ(number, 1);
  ASSERT_EQ(KROPositionVsSurfaceBorder::NextClosure(p, cursor, &closure, &position, &number), 1);
  EXPECT_EQ(closure, high);
  EXPECT_EQ(position, 1);
  EXPECT_EQ(KROPositionVsSurfaceBorder::NextClosure(p, cursor, &closure, &position, &number), 0);
  EXPECT_EQ(KROPositionVsSurfaceBorder::GetPosVsClosure(p, cyl, 1), -1);
  EXPECT_EQ(KROPositionVsSurfaceBorder::GetPosVsClosure(p, cyl, 2), 0);
  // Plain points: off the seam, and on the bottom border v = 0.
  EXPECT_EQ(KROPositionVsSurfaceBorder::GetPosVsClosure(f->CreateCartesianPoint(KROMathPoint(0, 2, 3)), cyl, 1), 0);
  EXPECT_EQ(KROPositionVsSurfaceBorder::GetPosVsClosure(f->CreateCartesianPoint(KROMathPoint(0, 2, 0)), cyl, 2), -1);
  EXPECT_EQ(Raised([&] { KROPositionVsSurfaceBorder::GetPosVsClosure(p, cyl, 3); }),
            "KROGeoOpInError:GeoOpInValue");
}

// Uniform cubic knots for n poles, clamped at 0 and 1: the largest value of
// an interior basis function is 2/3.
KROKnotVector FineCubicKnots(int n) { return KROKnotVector::Uniform(3, n - 3); }

}  // namespace

// A spline band whose two u borders are one curve (200 cubic poles along
// x), except that one pole of the second is moved by 0.01: its bump spans
// 2% of the border, between two of any 24 even samples. The band is closed
// in u only without the moved pole.
TEST_F(PositionTest, ClosureSeesAGapOnATinyStretchOfTheBorder) {
  const int n = 200;
  const KROKnotVector kv = FineCubicKnots(n);
  const KROKnotVector ku(1, 0, {0.0, 0.5, 1.0}, {2, 1, 2});
  for (double moved : {0.0, 0.01}) {
    std::vector<KROMathPoint> poles;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < n; ++j) {
        const double x = 10.0 * j / (n - 1), wave = std::sin(x);
        poles.emplace_back(x, i == 1 ? 5.0 : 0.0, wave + (i == 2 && j == 86 ? moved : 0.0));
      }
    KRONurbsSurface* band = f->CreateNurbsSurface(ku, kv, poles);
    KROSurfaceClosure c(f, band, nullptr, 1);
    EXPECT_EQ(c.IsClosedG0(), moved == 0.0 ? 1 : 0) << "moved " << moved;
  }
}

// A rational surface of revolution: a circle of nine poles (quadratic,
// weights 1 and 1/sqrt 2) around z, swept along a fine rational profile of
// 200 cubic poles whose weights vary away from pole 86. Pole 86 of the last
// row of the circle is moved outwards by d: the borders u = low and u = high
// then part by d times the basis function of that pole (at most 2/3, the
// weights being 1 around it) over 2% of the border, between two of any 24
// even samples.
TEST_F(PositionTest, ClosureOfARationalSurfaceAcrossAShortStretch) {
  const int n = 200;
  const KROKnotVector kv = FineCubicKnots(n);
  const KROKnotVector ku(2, 0, {0.0, 0.25, 0.5, 0.75, 1.0}, {3, 2, 2, 2, 3});
  const double h = 1.0 / std::sqrt(2.0);
  const double cx[9] = {1, 1, 0, -1, -1, -1, 0, 1, 1}, cy[9] = {0, 1, 1, 1, 0, -1, -1, -1, 0};
  const double cw[9] = {1, h, 1, h, 1, h, 1, h, 1};
  struct Case {
    double moved;  // in resolutions
    int g0, g1;
  } cases[] = {{0.0, 1, 1}, {0.5, 1, -1}, {1.2, 1, -1}, {1.8, 0, 0}, {4.0, 0, 0}};
  for (const Case& k : cases) {
    std::vector<KROMathPoint> poles;
    std::vector<double> weights;
    for (int i = 0; i < 9; ++i)
      for (int j = 0; j < n; ++j) {
        const double z = 10.0 * j / (n - 1), r = 5.0 + std::sin(z) + (i == 8 && j == 86 ? k.moved * Res() : 0.0);
        poles.emplace_back(r * cx[i], r * cy[i], z);
        weights.push_back(cw[i] * (std::abs(j - 86) < 8 ? 1.0 : 1.0 + 0.3 * std::sin(0.37 * j)));
      }
    KRONurbsSurface* s = f->CreateNurbsSurface(ku, kv, poles, &weights);
    KROSurfaceClosure c(f, s, nullptr, 1);
    EXPECT_EQ(c.IsClosedG0(), k.g0) << "moved " << k.moved;
    if (k.g1 >= 0) {
      EXPECT_EQ(c.IsClosedG1(), k.g1) << "moved " << k.moved;
    }
    KROSurfaceClosure across(f, s, nullptr, 2);
    EXPECT_EQ(across.IsClosedG0(), 0);
  }
}

// A band closed in u exactly (rows of poles: a line, the line moved by 5 y,
// by -5 y, the line again; degree 1 in u), with the across tangent +5 y on
// both borders, so closed and tangent. Pole 86 of the second row lifted by
// e along z turns the first border's tangent, and with it the normal, by
// atan(e B(v) / 5), B that pole's basis function (peak 2/3), over 2% of
// the border. The same band with weights along v (1 around pole 86) is
// rational and has the same truth.
TEST_F(PositionTest, KinkOfASplineClosureOverAShortStretch) {
  const int n = 200;
  const KROKnotVector kv = FineCubicKnots(n);
  const KROKnotVector ku(1, 0, {0.0, 1.0 / 3.0, 2.0 / 3.0, 1.0}, {2, 1, 1, 2});
  const double ang = f->GetResolution(1), rows[4] = {0.0, 5.0, -5.0, 0.0};
  struct Case {
    bool rational;
    double turn;  // the normals' largest angle, in angular resolutions
    int g1;
  } cases[] = {{false, 0.0, 1}, {false, 0.25, 1}, {false, 0.8, 1}, {false, 1.25, 0},
               {false, 4.0, 0},  {true, 0.8, 1},   {true, 1.25, 0}};
  for (const Case& k : cases) {
    const double lift = 5.0 * std::tan(k.turn * ang) * 1.5;
    std::vector<KROMathPoint> poles;
    std::vector<double> weights;
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < n; ++j) {
        poles.emplace_back(10.0 * j / (n - 1), rows[i], i == 1 && j == 86 ? lift : 0.0);
        weights.push_back(k.rational && std::abs(j - 86) >= 8 ? 1.0 + 0.3 * std::sin(0.37 * j) : 1.0);
      }
    KRONurbsSurface* s = f->CreateNurbsSurface(ku, kv, poles, &weights);
    KROSurfaceClosure c(f, s, nullptr, 1);
    EXPECT_EQ(c.IsClosedG0(), 1) << "case " << (&k - cases);
    EXPECT_EQ(c.IsClosedG1(), k.g1) << "case " << (&k - cases);
    EXPECT_EQ(c.GetReportSense(), 1);
    // Over limits that leave the kink out (it lies near v = 0.43), the
    // closure is tangent; over limits that keep it, as above.
    KROSurLimits away(0.0, 1.0, 0.5, 0.9), around(0.0, 1.0, 0.3, 0.6);
    c.SetLimits(away);
    EXPECT_EQ(c.IsClosedG1(), 1) << "case " << (&k - cases);
    c.SetLimits(around);
    EXPECT_EQ(c.IsClosedG1(), k.g1) << "case " << (&k - cases);
  }
}

// A cubic spline Moebius band: rows of two poles c(t) -+ w(t) around a
// circle, w turning by half a turn, the last row the first one reversed
// and the one before it placed so that the across tangents of both borders
// agree; it closes in the opposite sense, tangent. A pole of the second
// row moved along the circle's axis breaks the tangency only.
TEST_F(PositionTest, MoebiusSplineClosesInTheOppositeSense) {
  const int m = 12;  // rows 0 .. m
  const KROKnotVector ku = FineCubicKnots(m + 1);
  const KROKnotVector kv(1, 0, {0.0, 1.0}, {2, 2});
  for (double moved : {0.0, 0.2}) {
    std::vector<KROMathPoint> row[2];
    for (int i = 0; i < m - 1; ++i) {
      const double t = 2.0 * KROPI * i / (m - 1), R = 10.0;
      const KROMathVector w(std::cos(t / 2) * std::cos(t), std::cos(t / 2) * std::sin(t), std::sin(t / 2));
      const KROMathPoint c(R * std::cos(t), R * std::sin(t), 0.0);
      row[0].push_back(c - w);
      row[1].push_back(c + w);
    }
    for (int j = 0; j < 2; ++j) {
      const KROMathPoint first = row[1 - j][0], second = row[1 - j][1];
      row[j].push_back(first + (first - second));
      row[j].push_back(first);
    }
    row[0][1] = row[0][1] + KROMathVector(0.0, 0.0, moved);
    std::vector<KROMathPoint> poles;
    for (int i = 0; i <= m; ++i)
      for (int j = 0; j < 2; ++j) poles.push_back(row[j][i]);
    KRONurbsSurface* s = f->CreateNurbsSurface(ku, kv, poles);
    KROSurfaceClosure c(f, s, nullptr, 1);
    EXPECT_EQ(c.IsClosedG0(), 1) << "moved " << moved;
    EXPECT_EQ(c.GetReportSense(), -1) << "moved " << moved;
    EXPECT_EQ(c.IsClosedG1(), moved == 0.0 ? 1 : 0) << "moved " << moved;
  }
}

// A profile of 200 cubic poles at distance 1 from the z axis but one at 10,
// turned about z by 2 pi - d: the borders (v the angle) part by 2 rho sin
// (d / 2), rho the distance of the profile from the axis, 7 at most (1 + 9
// times the peak 2/3 of the moved pole's basis function), over 2% of the
// border. The normals at matching points turn by d.
TEST_F(PositionTest, ClosureOfARevolutionAcrossAShortStretch) {
  const int n = 200;
  std::vector<KROMathPoint> poles;
  for (int j = 0; j < n; ++j) poles.emplace_back(j == 86 ? 10.0 : 1.0, 0.0, 10.0 * j / (n - 1));
  KRONurbsCurve* profile = f->CreateNurbsCurve(FineCubicKnots(n), poles);
  struct Case {
    double gap;  // the largest, in resolutions
    int g0;
  } cases[] = {{0.0, 1}, {0.3, 1}, {0.9, 1}, {1.2, 0}, {2.0, 0}};
  for (const Case& k : cases) {
    const double d = 2.0 * std::asin(k.gap * Res() / (2.0 * 7.0));
    KRORevolutionSurface* s =
        f->CreateRevolutionSurface(profile, KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1), 0.0, 2.0 * KROPI - d);
    KROSurfaceClosure c(f, s, nullptr, 2);
    EXPECT_EQ(c.IsClosedG0(), k.g0) << "gap " << k.gap;
    EXPECT_EQ(c.IsClosedG1(), k.g0) << "gap " << k.gap;
    KROSurfaceClosure along(f, s, nullptr, 1);
    EXPECT_EQ(along.IsClosedG0(), 0);
  }
}

// Rational tensor products of circles of quadratic arcs: a torus (closed
// and tangent in both directions) and a sphere, whose borders in u meet at
// the poles, where the normal vanishes, and whose borders in v are the two
// poles.
TEST_F(PositionTest, ClosureOfRationalToriAndSpheres) {
  const double h = 1.0 / std::sqrt(2.0);
  const double cx[9] = {1, 1, 0, -1, -1, -1, 0, 1, 1}, cy[9] = {0, 1, 1, 1, 0, -1, -1, -1, 0};
  const KROKnotVector circle(2, 0, {0.0, 0.25, 0.5, 0.75, 1.0}, {3, 2, 2, 2, 3});
  const KROKnotVector half(2, 0, {0.0, 0.5, 1.0}, {3, 2, 3});
  std::vector<KROMathPoint> torusPoles, spherePoles;
  std::vector<double> torusWeights, sphereWeights;
  for (int i = 0; i < 9; ++i) {
    for (int j = 0; j < 9; ++j) {
      const double rr = 10.0 + 2.0 * cx[j];
      torusPoles.emplace_back(rr * cx[i], rr * cy[i], 2.0 * cy[j]);
      torusWeights.push_back((i % 2 ? h : 1.0) * (j % 2 ? h : 1.0));
    }
    // The meridian from the south pole to the north one: the circle's poles
    // 6, 7, 0, 1, 2 (x the distance from the axis, y the height).
    for (int j = 0; j < 5; ++j) {
      const int k = (j + 6) % 8;
      spherePoles.emplace_back(3.0 * cx[k] * cx[i], 3.0 * cx[k] * cy[i], 3.0 * cy[k]);
      sphereWeights.push_back((i % 2 ? h : 1.0) * (j % 2 ? h : 1.0));
    }
  }
  KRONurbsSurface* torus = f->CreateNurbsSurface(circle, circle, torusPoles, &torusWeights);
  KRONurbsSurface* sphere = f->CreateNurbsSurface(circle, half, spherePoles, &sphereWeights);
  struct Case {
    KROSurface* s;
    int iso;
    int g0, g1;
  } cases[] = {{torus, 1, 1, 1}, {torus, 2, 1, 1}, {sphere, 1, 1, 1}, {sphere, 2, 0, 0}};
  for (const Case& k : cases) {
    KROSurfaceClosure c(f, k.s, nullptr, k.iso);
    EXPECT_EQ(c.IsClosedG0(), k.g0) << "case " << (&k - cases);
    EXPECT_EQ(c.IsClosedG1(), k.g1) << "case " << (&k - cases);
  }
  // The sphere's points at the poles and on the equator, against the radius.
  for (double v : {0.0, 0.25, 0.5, 1.0})
    EXPECT_NEAR(sphere->EvalPoint(0.3, v).DistanceTo(KROMathPoint(0, 0, 0)), 3.0, 1e-12);
}
