// Polynomial views: arcs and patches in the power basis of their own
// [0, 1], checked against the element's own points; work areas released
// by detes.
#include <cmath>

#include "KROLegacyGeom.h"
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
    int32_t ncu, ncv, ou, ov;
    double d = -1;
    KROLegacyWorkArea area;
    ASSERT_EQ(v4sreq(model, s, ncu, ncv, ou, ov, d, area, err), 0);
    EXPECT_EQ(ncu, 2);
    EXPECT_EQ(ncv, 1);
    EXPECT_EQ(ou, 2);
    EXPECT_EQ(ov, 2);
    EXPECT_DOUBLE_EQ(d, gap);
    const double* b = lecwar(area);
    ASSERT_NE(b, nullptr);
    // The poles block follows the coefficients: a bilinear patch's poles
    // are its corners, U index inner.
    const double* poles = b + 24;
    const double corner[3] = {1, 1, 0};
    ExpectNear(std::vector<double>(poles + 9, poles + 12), corner, 1e-15);
    detes(area);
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
