// Polynomial views: arcs and patches in the power basis of their own
// [0, 1], checked against the element's own points; work areas released
// by detes.
#include <algorithm>
#include <cmath>
#include <vector>

#include "KROLegacyGeom.h"
#include "KROMathConstants.h"
#include "LegacyFixtures.h"

using legacy_test::ModelTest;

namespace {

// Point of an arc of order coefficients at s.
std::vector<double> ArcAt(const double* c, int order, double s) {
  std::vector<double> p(3, 0.0);
  for (int k = order - 1; k >= 0; --k)
    for (int x = 0; x < 3; ++x) p[x] = p[x] * s + c[k * 3 + x];
  return p;
}

void ExpectNear(const std::vector<double>& a, const double* b, double tol) {
  for (int x = 0; x < 3; ++x) EXPECT_NEAR(a[x], b[x], tol) << x;
}

// A surface's polynomial view and its outputs.
struct SurfaceView {
  int32_t Read(NOVRAModel* model, int32_t surface) { return v4sreq(model, surface, ncu, ncv, ou, ov, d, area, err); }
  int32_t ncu = 0, ncv = 0, ou = 0, ov = 0, err = 0;
  double d = -1;
  KROLegacyWorkArea area;
};

}  // namespace

TEST_F(ModelTest, CurveViewsArcByArc) {
  const int32_t areas = KROLegacyWorkAreaCount();
  const int32_t line = Line(-1, 2, {1, 0, 0}, {0, 0, 0});
  int32_t arcs, order, dim, err;
  KROLegacyWorkArea area;
  ASSERT_EQ(v4creq(model, line, arcs, order, dim, area, err), 0);
  EXPECT_EQ(arcs, 1);
  EXPECT_EQ(order, 2);
  EXPECT_EQ(dim, 3);
  const double* c = lecwar(area);
  ASSERT_NE(c, nullptr);
  const double start[3] = {-1, 0, 0}, end[3] = {2, 0, 0};
  ExpectNear(ArcAt(c, 2, 0), start, 0);
  ExpectNear(ArcAt(c, 2, 1), end, 0);
  EXPECT_EQ(KROLegacyWorkAreaCount(), areas + 1);
  EXPECT_EQ(detes(area), 0);
  EXPECT_EQ(area.words[0], 0);
  EXPECT_EQ(KROLegacyWorkAreaCount(), areas);

  // A cubic B-spline: its arcs join and start and end at its end poles.
  const int32_t cubic = CubicCurve();
  ASSERT_EQ(v4creq(model, cubic, arcs, order, dim, area, err), 0);
  EXPECT_EQ(arcs, 10);
  EXPECT_EQ(order, 4);
  c = lecwar(area);
  std::vector<double> poles, weights, knots;
  std::vector<int32_t> mults;
  int32_t degree;
  double t0, t1;
  girnbc(model, cubic, poles, weights, degree, mults, knots, t0, t1, err);
  ExpectNear(ArcAt(c, 4, 0), &poles[0], 1e-12);
  ExpectNear(ArcAt(c + 9 * 12, 4, 1), &poles[36], 1e-12);
  for (int a = 0; a + 1 < arcs; ++a) {
    const std::vector<double> join = ArcAt(c + (a + 1) * 12, 4, 0);
    ExpectNear(ArcAt(c + a * 12, 4, 1), join.data(), 1e-12);
  }
  detes(area);
  EXPECT_EQ(v4creq(model, Point(0, 0, 0), arcs, order, dim, area, err), KROLegacyErrWrongType);
  EXPECT_EQ(lecwar(area), nullptr);
  EXPECT_EQ(KROLegacyWorkAreaCount(), areas);
}

TEST_F(ModelTest, SurfaceViewsWithTheGapBetweenPatches) {
  // Two bilinear patches side by side in U over [0, 2] x [0, 1]; the second
  // lifted by gap.
  for (double gap : {0.0, 0.25}) {
    // c00 + c10 s + c01 t + c11 s t, U power inner.
    const double patches[24] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0,  //
                                1, 0, gap, 1, 0, 0, 0, 1, 0, 0, 0, 0};
    int32_t s = 0, err = 0;
    ASSERT_EQ(KROLegacyMakePolynomialSurface(model, 2, 1, 1, 1, patches, s, err), 0);
    SurfaceView view;
    ASSERT_EQ(view.Read(model, s), 0);
    EXPECT_EQ(view.ncu, 2);
    EXPECT_EQ(view.ncv, 1);
    EXPECT_EQ(view.ou, 2);
    EXPECT_EQ(view.ov, 2);
    EXPECT_DOUBLE_EQ(view.d, gap);
    const double* b = lecwar(view.area);
    ASSERT_NE(b, nullptr);
    // The poles block follows the coefficients: a bilinear patch's poles
    // are its corners, U index inner.
    const double* poles = b + 24;
    const double corner[3] = {1, 1, 0};
    ExpectNear(std::vector<double>(poles + 9, poles + 12), corner, 1e-15);
    detes(view.area);
  }
  // A NURBS surface of one biquadratic patch: its Bezier poles are its poles.
  std::vector<double> poles;
  for (int v = 0; v < 3; ++v)
    for (int u = 0; u < 3; ++u) poles.insert(poles.end(), {double(u), double(v), 0.3 * u * v});
  const double knots[2] = {0, 1}, limits[4] = {0, 1, 0, 1};
  const int32_t mults[2] = {3, 3};
  int32_t n = 0, err = 0;
  ASSERT_EQ(KROLegacyMakeNurbsSurface(model, 2, 2, 3, 3, poles.data(), nullptr, 2, knots, mults, 2, knots, mults,
                                      limits, n, err),
            0);
  int32_t ncu, ncv, ou, ov;
  double d;
  KROLegacyWorkArea area;
  ASSERT_EQ(v4sreq(model, n, ncu, ncv, ou, ov, d, area, err), 0);
  EXPECT_EQ(ncu * ncv, 1);
  const double* b = lecwar(area);
  for (size_t i = 0; i < poles.size(); ++i) EXPECT_NEAR(b[27 + i], poles[i], 1e-12) << i;
  detes(area);
  EXPECT_EQ(v4sreq(model, Cylinder(), ncu, ncv, ou, ov, d, area, err), KROLegacyErrWrongType);
}

namespace {

// Point of a patch of orders ou x ov (U power inner) at (s, t).
std::vector<double> PatchAt(const double* c, int ou, int ov, double s, double t) {
  std::vector<double> p(3, 0.0);
  for (int j = ov - 1; j >= 0; --j) {
    const std::vector<double> row = ArcAt(c + j * ou * 3, ou, s);
    for (int x = 0; x < 3; ++x) p[x] = p[x] * t + row[x];
  }
  return p;
}

}  // namespace

TEST_F(ModelTest, TorusViewApproximatesTheTorusWithinATenthOfTheTolerance) {
  // Centre (1, 2, 3), axis z, major radius 4, minor 1, angle 0 along x;
  // angles 0..3 pi/2 about the axis, second angles pi/4..pi.
  struct Case {
    double q;          // distance of the angle-0 point from the centre
    double tolerance;  // the model's point tolerance
  };
  for (const Case c : {Case{4.5, 1e-3}, Case{4.5, 1e-7}, Case{2.0, 1e-3}}) {
    SCOPED_TRACE(c.q);
    SCOPED_TRACE(c.tolerance);
    int32_t err = 0;
    ASSERT_EQ(gistol(model, c.tolerance, c.tolerance, 1e6, c.tolerance, c.tolerance, err), 0);
    const double def[12] = {0, 1, 2, 3, 1, 4, 0, 0, 1, 1 + c.q, 2, 3};
    const double lim[4] = {0, 3 * KROPIBY2, KROPI / 4, KROPI};
    int32_t torus = 0;
    ASSERT_EQ(KROLegacyMakeQuadric(model, KROLegacyTorus, def, lim, torus, err), 0);
    SurfaceView view;
    ASSERT_EQ(view.Read(model, torus), 0);
    EXPECT_EQ(view.ou, 6);
    EXPECT_EQ(view.ov, 6);
    EXPECT_LT(view.d, 1e-12);  // neighbouring patches share their border poles
    const double* b = lecwar(view.area);
    const int ncu = view.ncu, ncv = view.ncv;
    ASSERT_NE(b, nullptr);
    // Inside the major radius, the second angle starts on the inner side.
    const double sense = c.q < 4 ? -1 : 1;
    double worst = 0;
    for (int q = 0; q < ncv; ++q)
      for (int p = 0; p < ncu; ++p) {
        const double* patch = b + (q * ncu + p) * 36 * 3;
        for (int i = 0; i <= 4; ++i)
          for (int j = 0; j <= 4; ++j) {
            const double s = i / 4.0, t = j / 4.0;
            const double u = lim[0] + (lim[1] - lim[0]) * (p + s) / ncu;
            const double a = lim[2] + (lim[3] - lim[2]) * (q + t) / ncv;
            const double rho = 4 + sense * std::cos(a);
            const double exact[3] = {1 + rho * std::cos(u), 2 + rho * std::sin(u), 3 + sense * std::sin(a)};
            const std::vector<double> at = PatchAt(patch, view.ou, view.ov, s, t);
            worst = std::max(worst, std::hypot(at[0] - exact[0], at[1] - exact[1], at[2] - exact[2]));
          }
      }
    EXPECT_LE(worst, c.tolerance / 10);
    // The spans were halved only as far as the tolerance asks.
    EXPECT_GT(worst, c.tolerance / 10000);
    detes(view.area);
  }
}

// An edge's pcurve as arcs per patch: on a polynomial surface of 3 x 2
// unit patches (the plane z = 0 as bilinear patches, patch (i, j) at
// x in [i - 1, i], y in [j - 1, j]), the straight pcurve from (0.5, 0.25)
// to (2.5, 1.75) crosses the borders x = 1, x = 2 and y = 1: four arcs,
// each inside its patch in local parameters, together the line. On a
// cylinder the pcurve is one arc in the older parameters. A rational
// pcurve and an element that is not an edge are refused. A pcurve running
// along a border is cut only where it crosses another. On a NURBS surface
// the cuts are its knots below C2.
TEST_F(ModelTest, EdgeArcsAreCutAtThePatchBorders) {
  std::vector<double> c;
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 3; ++i)
      // x = i + s, y = j + t: c00 = (i, j, 0), c10 = (1, 0, 0), c01 = (0, 1, 0), c11 = 0.
      c.insert(c.end(), {double(i), double(j), 0, 1, 0, 0, 0, 1, 0, 0, 0, 0});
  int32_t surface = 0, err = 0;
  ASSERT_EQ(KROLegacyMakePolynomialSurface(model, 3, 2, 1, 1, c.data(), surface, err), 0);
  const int32_t curve = Line(0, 1, {2, 1.5, 0}, {0.5, 0.25, 0});
  const double poles[4] = {0.5, 0.25, 2.5, 1.75}, knots[2] = {0, 1};
  const int32_t mults[2] = {2, 2};
  int32_t edge = 0;
  ASSERT_EQ(KROLegacyMakeEdge(model, surface, curve, 1, 2, poles, nullptr, 2, knots, mults, 0, 1, edge, err), 0);
  const int32_t areas = KROLegacyWorkAreaCount();
  int32_t arcs = 0, order = 0, dim = 0, split = 0;
  KROLegacyWorkArea coefficients, patches;
  ASSERT_EQ(zimpceq(model, edge, 1, arcs, order, dim, coefficients, patches, split, err), 0);
  ASSERT_EQ(arcs, 4);
  EXPECT_EQ(order, 2);
  EXPECT_EQ(dim, 2);
  EXPECT_EQ(split, 1);
  const double* a = lecwar(coefficients);
  const int32_t* p = lecwai(patches);
  // Crossings at x = 1 (s = 1/4), y = 1 (s = 1/2), x = 2 (s = 3/4).
  const int32_t expected[4][2] = {{1, 1}, {2, 1}, {2, 2}, {3, 2}};
  double previous[2] = {0.5, 0.25};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(p[2 * k], expected[k][0]) << k;
    EXPECT_EQ(p[2 * k + 1], expected[k][1]) << k;
    const double* arc = a + 4 * k;
    for (double s : {0.0, 1.0}) {
      const double u = arc[0] + s * arc[2], v = arc[1] + s * arc[3];
      EXPECT_GE(u, -1e-12);
      EXPECT_LE(u, 1 + 1e-12);
      EXPECT_GE(v, -1e-12);
      EXPECT_LE(v, 1 + 1e-12);
    }
    // Global start of the arc continues the previous one, on the line.
    const double gu = arc[0] + expected[k][0] - 1, gv = arc[1] + expected[k][1] - 1;
    EXPECT_NEAR(gu, previous[0], 1e-12) << k;
    EXPECT_NEAR(gv, previous[1], 1e-12) << k;
    previous[0] = gu + arc[2];
    previous[1] = gv + arc[3];
    EXPECT_NEAR((previous[1] - 0.25) * 2, (previous[0] - 0.5) * 1.5, 1e-12) << k;
  }
  EXPECT_NEAR(previous[0], 2.5, 1e-12);
  EXPECT_NEAR(previous[1], 1.75, 1e-12);
  detes(coefficients);
  detes(patches);
  EXPECT_EQ(KROLegacyWorkAreaCount(), areas);
  // The edge's ends and length are its line's.
  double ends[6], length = 0;
  ASSERT_EQ(giuchg(model, err), 0);
  ASSERT_EQ(tmnext(edge, ends, err), 0);
  EXPECT_NEAR(ends[3], 2.5, 1e-12);
  EXPECT_NEAR(ends[4], 1.75, 1e-12);
  ASSERT_EQ(ysismp(edge, length, err), 0);
  EXPECT_NEAR(length, 2.5, 1e-9);

  // Along the border x = 1: cut only where it crosses y = 1.
  const double along[4] = {1, 0.25, 1, 1.75};
  int32_t onBorder = 0;
  ASSERT_EQ(KROLegacyMakeEdge(model, surface, curve, 1, 2, along, nullptr, 2, knots, mults, 0, 1, onBorder, err), 0);
  ASSERT_EQ(zimpceq(model, onBorder, 1, arcs, order, dim, coefficients, patches, split, err), 0);
  EXPECT_EQ(arcs, 2);
  detes(coefficients);
  detes(patches);

  // On a cylinder: one arc, patch (1, 1), not split.
  const double cp[4] = {0, 0.2, 1, 0.8};
  int32_t onCylinder = 0;
  ASSERT_EQ(KROLegacyMakeEdge(model, Cylinder(), curve, 1, 2, cp, nullptr, 2, knots, mults, 0, 1, onCylinder, err),
            0);
  ASSERT_EQ(zimpceq(model, onCylinder, 1, arcs, order, dim, coefficients, patches, split, err), 0);
  EXPECT_EQ(arcs, 1);
  EXPECT_EQ(split, 0);
  EXPECT_EQ(lecwai(patches)[0], 1);
  EXPECT_NEAR(lecwar(coefficients)[3], 0.6, 1e-12);
  detes(coefficients);
  detes(patches);

  // On a NURBS surface of degree 1 along U (knots 0, 1, 2, 3, each inner
  // one below C2) and 2 along V: the line from (0.5, 0.1) to (2.5, 0.9) is
  // cut at u = 1 and u = 2 into three arcs in the surface's own
  // parameters, blocks 1, 2, 3 along U; split. Of degree 3 along U with
  // the same simple knots (C2 throughout) it stays one arc, not split.
  for (const int32_t degreeU : {1, 3}) {
    SCOPED_TRACE(degreeU);
    const int32_t nU = degreeU + 3;
    std::vector<double> sp;
    for (int v = 0; v < 3; ++v)
      for (int u = 0; u < nU; ++u) sp.insert(sp.end(), {double(u), double(v), double(u * v % 3)});
    const double ku[4] = {0, 1, 2, 3}, kv[2] = {0, 1}, limits[4] = {0, 3, 0, 1};
    const int32_t mu[4] = {degreeU + 1, 1, 1, degreeU + 1}, mv[2] = {3, 3};
    int32_t nurbs = 0, onNurbs = 0;
    ASSERT_EQ(KROLegacyMakeNurbsSurface(model, degreeU, 2, nU, 3, sp.data(), nullptr, 4, ku, mu, 2, kv, mv, limits,
                                        nurbs, err),
              0);
    const double np[4] = {0.5, 0.1, 2.5, 0.9};
    ASSERT_EQ(KROLegacyMakeEdge(model, nurbs, curve, 1, 2, np, nullptr, 2, knots, mults, 0, 1, onNurbs, err), 0);
    ASSERT_EQ(zimpceq(model, onNurbs, 1, arcs, order, dim, coefficients, patches, split, err), 0);
    const int32_t blocks = degreeU == 1 ? 3 : 1;
    ASSERT_EQ(arcs, blocks);
    EXPECT_EQ(split, blocks > 1 ? 1 : 0);
    for (int32_t k = 0; k < arcs; ++k) {
      EXPECT_EQ(lecwai(patches)[2 * k], k + 1);
      EXPECT_EQ(lecwai(patches)[2 * k + 1], 1);
      const double* arc = lecwar(coefficients) + 4 * k;
      const double from = blocks > 1 ? std::max(0.5, double(k)) : 0.5, to = blocks > 1 ? std::min(2.5, k + 1.0) : 2.5;
      EXPECT_NEAR(arc[0], from, 1e-12);
      EXPECT_NEAR(arc[0] + arc[2], to, 1e-12);
      EXPECT_NEAR(arc[1], 0.1 + 0.4 * (from - 0.5), 1e-12);
    }
    detes(coefficients);
    detes(patches);
  }

  // Refusals, with no area left behind.
  const double weights[2] = {1, 2};
  int32_t rational = 0;
  ASSERT_EQ(
      KROLegacyMakeEdge(model, surface, curve, 1, 2, poles, weights, 2, knots, mults, 0, 1, rational, err), 0);
  EXPECT_EQ(zimpceq(model, rational, 1, arcs, order, dim, coefficients, patches, split, err), KROLegacyErrWrongType);
  EXPECT_EQ(zimpceq(model, curve, 1, arcs, order, dim, coefficients, patches, split, err), KROLegacyErrWrongType);
  EXPECT_EQ(zimpceq(model, edge, 2, arcs, order, dim, coefficients, patches, split, err), KROLegacyErrArgument);
  EXPECT_EQ(KROLegacyWorkAreaCount(), areas);
}
