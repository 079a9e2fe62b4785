// Readers of older geometry, knot continuity and the cutting of NURBS
// curves: the data read back is the data stored, pieces join where cut.
#include <algorithm>
#include <cmath>

#include "KROKernelTolerances.h"
#include "KROLegacyGeom.h"
#include "LegacyFixtures.h"

using legacy_test::ModelTest;

TEST_F(ModelTest, PolynomialCurveCopiedThroughItsRecord) {
  const double parabola[9] = {-2, 1, 0, 4, -4, 0, 0, 4, 0};
  int32_t p = 0, err = 0, count = 0;
  ASSERT_EQ(KROLegacyMakePolynomialCurve(model, KROLegacyParabola, 1, 2, parabola, p, err), 0);
  EXPECT_EQ(girclg(model, p, count, err), 0);
  EXPECT_EQ(count, 11);
  std::vector<double> values;
  EXPECT_EQ(gircrv(model, p, count + 1, values, err), KROLegacyErrRecordSize);
  ASSERT_EQ(gircrv(model, p, count, values, err), 0);
  int32_t copy = 0;
  ASSERT_EQ(giwcrv(model, values, copy, err), 0);
  int32_t type, subtype;
  giuuty(copy, type, subtype);
  EXPECT_EQ(type, KROLegacyPolynomialCurve);
  values.resize(5);
  EXPECT_EQ(giwcrv(model, values, copy, err), KROLegacyErrRecordSize);
  EXPECT_EQ(copy, 0);
  EXPECT_EQ(girclg(model, Point(0, 0, 0), count, err), KROLegacyErrWrongType);
}

TEST_F(ModelTest, CloudPointsAndStep) {
  const double pts[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  int32_t c = 0, err = 0, count = 0;
  ASSERT_EQ(KROLegacyMakeCloud(model, 3, pts, 0.5, c, err), 0);
  double step = 0;
  EXPECT_EQ(iwqcpt(c, count, step, err), 0);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(step, 0.5);
  std::vector<double> points, second;
  EXPECT_EQ(iwgdou(c, points, second, err), 0);
  EXPECT_EQ(points, std::vector<double>(pts, pts + 9));
}

TEST_F(ModelTest, NurbsCurveDataAndKnotsBelowC2) {
  const int32_t c = CubicCurve();
  int32_t rational, poles, dim, degree, knots, flat, err;
  ASSERT_EQ(gslnbc(model, c, rational, poles, dim, degree, knots, flat, err), 0);
  EXPECT_EQ(rational, 0);
  EXPECT_EQ(poles, 13);
  EXPECT_EQ(degree, 3);
  EXPECT_EQ(knots, 11);
  EXPECT_EQ(flat, 17);
  std::vector<double> p, w, k;
  std::vector<int32_t> m;
  double start, end;
  ASSERT_EQ(girnbc(model, c, p, w, degree, m, k, start, end, err), 0);
  EXPECT_EQ(p.size(), 39u);
  EXPECT_EQ(m.front(), 4);
  EXPECT_EQ(end, 10);
  // A C2 cubic has no knot below C2; a double knot is below C2.
  int32_t cuts = -1;
  std::vector<int32_t> indices;
  std::vector<double> params;
  EXPECT_EQ(contcn(2, 3, knots, m.data(), k.data(), cuts, indices, params, err), 0);
  EXPECT_EQ(cuts, 0);
  m[5] = 2;
  EXPECT_EQ(contcn(2, 3, knots, m.data(), k.data(), cuts, indices, params, err), 0);
  ASSERT_EQ(cuts, 1);
  EXPECT_EQ(indices[0], 6);
  EXPECT_EQ(params[0], 5.0);
  m[5] = 5;
  EXPECT_EQ(contcn(2, 3, knots, m.data(), k.data(), cuts, indices, params, err), KROLegacyErrMultiplicity);
}

TEST_F(ModelTest, NurbsCurveCutIntoPiecesThatJoin) {
  const int32_t c = CubicCurve();
  const double cuts[2] = {2.5, 7.0};
  int32_t done = 0, err = 0;
  std::vector<int32_t> pieces;
  ASSERT_EQ(gsclnc(model, c, 1, 2, cuts, done, pieces, err), 0);
  EXPECT_EQ(done, 1);
  ASSERT_EQ(pieces.size(), 3u);
  const double expected[4] = {0, 2.5, 7.0, 10};
  for (size_t i = 0; i < 3; ++i) {
    std::vector<double> p, w, k;
    std::vector<int32_t> m;
    int32_t degree;
    double start, end;
    ASSERT_EQ(girnbc(model, pieces[i], p, w, degree, m, k, start, end, err), 0);
    EXPECT_EQ(start, expected[i]);
    EXPECT_EQ(end, expected[i + 1]);
    if (i > 0) {
      std::vector<double> q, wq, kq;
      std::vector<int32_t> mq;
      double s0, e0;
      girnbc(model, pieces[i - 1], q, wq, degree, mq, kq, s0, e0, err);
      // The last pole of a piece is the first of the next (clamped ends).
      for (int d = 0; d < 3; ++d) EXPECT_NEAR(q[q.size() - 3 + d], p[d], 1e-12);
    }
  }
  const double outside[1] = {11};
  EXPECT_EQ(gsclnc(model, c, 1, 1, outside, done, pieces, err), KROLegacyErrArgument);
  EXPECT_EQ(done, 0);
  // Two cuts within the geometric tolerance would leave a piece of no length.
  const double close[2] = {2.5, 2.5 + 1e-12};
  EXPECT_EQ(gsclnc(model, c, 1, 2, close, done, pieces, err), KROLegacyErrArgument);
  EXPECT_EQ(done, 0);
}

TEST_F(ModelTest, NurbsSurfaceDataPolesVFirst) {
  std::vector<double> poles;
  for (int v = 0; v < 3; ++v)
    for (int u = 0; u < 2; ++u) poles.insert(poles.end(), {double(u), double(v), 0.0});
  const double ku[2] = {0, 1}, kv[2] = {0, 1};
  const int32_t mu[2] = {2, 2}, mv[2] = {3, 3};
  const double limits[4] = {0, 1, 0, 1};
  int32_t s = 0, err = 0;
  ASSERT_EQ(KROLegacyMakeNurbsSurface(model, 1, 2, 2, 3, poles.data(), nullptr, 2, ku, mu, 2, kv, mv, limits, s, err),
            0);
  int32_t rational, nu, nv, du, dv, cu, cv;
  double lim[4];
  ASSERT_EQ(gslnbs(model, s, rational, nu, nv, du, dv, cu, cv, lim, err), 0);
  EXPECT_EQ(nu, 2);
  EXPECT_EQ(nv, 3);
  EXPECT_EQ(dv, 2);
  std::vector<double> p, w, knotsU, knotsV;
  std::vector<int32_t> multsU, multsV;
  ASSERT_EQ(girnbs(model, s, p, w, knotsU, multsU, knotsV, multsV, lim, err), 0);
  EXPECT_EQ(p, poles);
  EXPECT_EQ(multsV, (std::vector<int32_t>{3, 3}));
}

TEST_F(ModelTest, CompositeSubCurvesAreCopies) {
  const int32_t a = Line(0, 3, {1, 0, 0}, {0, 0, 0});
  const int32_t b = Line(0, 4, {0, 1, 0}, {3, 0, 0});
  const int32_t curves[2] = {a, b}, senses[2] = {0, 1};
  int32_t ccv = 0, err = 0, n = 0;
  ASSERT_EQ(gcwccv(model, 2, curves, senses, ccv, err), 0);
  EXPECT_EQ(gsntcc(model, ccv, n, err), 0);
  EXPECT_EQ(n, 2);
  std::vector<int32_t> subs;
  ASSERT_EQ(gsctcc(model, ccv, n, subs, err), 0);
  ASSERT_EQ(subs.size(), 2u);
  EXPECT_NE(subs[0], a);
  int32_t type;
  std::vector<double> ra, rb;
  girmat(model, subs[1], type, rb, err);
  girmat(model, b, type, ra, err);
  EXPECT_EQ(ra, rb);
  // The copies can go; the originals stay while the composite lives.
  EXPECT_EQ(gieras(model, subs[0], err), 0);
  EXPECT_EQ(gieras(model, subs[1], err), 0);
  int32_t sense = -1;
  EXPECT_EQ(ccvsen(ccv, 2, sense), 0);
  EXPECT_EQ(sense, 1);
  EXPECT_EQ(ccvsen(ccv, 3, sense), KROLegacyErrArgument);
}

TEST_F(ModelTest, BSplinesFromFullKnotSequences) {
  // A rational quadratic quarter circle from its full knot sequence; w 0
  // stands for 1.
  const double knots[6] = {0, 0, 0, 1, 1, 1};
  const double h = std::sqrt(0.5);
  const double poles[12] = {1, 0, 0, 0, 1, 1, 0, h, 0, 1, 0, 0};
  int32_t c = 0, err = 0;
  ASSERT_EQ(gscbsp(model, 2, knots, 6, 0, 1, 3, poles, c, err), 0);
  std::vector<double> p, w, k;
  std::vector<int32_t> m;
  int32_t degree;
  double start, end;
  ASSERT_EQ(girnbc(model, c, p, w, degree, m, k, start, end, err), 0);
  EXPECT_EQ(k, (std::vector<double>{0, 1}));
  EXPECT_EQ(m, (std::vector<int32_t>{3, 3}));
  EXPECT_EQ(w, (std::vector<double>{1, h, 1}));
  // A bilinear surface, poles V outer.
  const double k2[4] = {0, 0, 1, 1};
  const double net[16] = {0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 1, 1, 1, 0};
  int32_t s = 0;
  ASSERT_EQ(gssbsp(model, 1, 1, k2, k2, 0, 1, 0, 1, 4, 4, 2, 2, net, s, err), 0);
  int32_t rational, nu, nv, du, dv, cu, cv;
  double limits[4];
  ASSERT_EQ(gslnbs(model, s, rational, nu, nv, du, dv, cu, cv, limits, err), 0);
  EXPECT_EQ(rational, 0);
  EXPECT_EQ(nu * nv, 4);
  // Decreasing knots are refused.
  const double bad[6] = {0, 0, 1, 0.5, 1, 1};
  EXPECT_EQ(gscbsp(model, 2, bad, 6, 0, 1, 3, poles, c, err), KROLegacyErrKnots);
}

// A net sampled at u = 0 .. nU - 1, v = 0 .. nV - 1 from a polynomial of
// degree at most min(n - 1, 3) in each parameter is reproduced by the
// surface made from it, at every point of every patch (patch (i, j) over
// [i, i + 1] x [j, j + 1]).
TEST_F(ModelTest, NetMadeIntoTheSurfaceThroughItsPoints) {
  struct Size {
    int nU, nV;
  };
  for (const Size size : {Size{2, 2}, Size{3, 2}, Size{2, 4}, Size{4, 3}, Size{6, 5}}) {
    SCOPED_TRACE(size.nU * 10 + size.nV);
    const int degreeU = std::min(size.nU - 1, 3), degreeV = std::min(size.nV - 1, 3);
    const auto f = [&](double u, double v) {
      const double pu = std::pow(u - 1.5, degreeU), pv = std::pow(v - 0.5, degreeV);
      return std::vector<double>{u + 0.2 * v * v * (degreeV > 1), v - 0.1 * u * (degreeU > 0),
                                 pu * pv + 0.5 * pu - 0.25 * pv};
    };
    std::vector<double> points;
    for (int j = 0; j < size.nV; ++j)
      for (int i = 0; i < size.nU; ++i) {
        const std::vector<double> p = f(i, j);
        points.insert(points.end(), p.begin(), p.end());
      }
    int32_t net = 0, surface = 0, err = 0, type = 0;
    ASSERT_EQ(KROLegacyMakeNet(model, size.nU, size.nV, points.data(), net, err), 0);
    ASSERT_EQ(gsssnt(model, net, surface, err), 0);
    std::vector<double> r;
    ASSERT_EQ(girmat(model, surface, type, r, err), 0);
    ASSERT_EQ(r[0], size.nU - 1);
    ASSERT_EQ(r[1], size.nV - 1);
    ASSERT_EQ(r[2], 3);
    ASSERT_EQ(r[3], 3);
    for (int j = 0; j + 1 < size.nV; ++j)
      for (int i = 0; i + 1 < size.nU; ++i) {
        const double* c = &r[4 + static_cast<size_t>((j * (size.nU - 1) + i) * 48)];
        for (double s : {0.0, 0.3, 1.0})
          for (double t : {0.0, 0.7, 1.0}) {
            const std::vector<double> expected = f(i + s, j + t);
            for (int k = 0; k < 3; ++k) {
              double value = 0;
              for (int b = 3; b >= 0; --b) {
                double row = 0;
                for (int a = 3; a >= 0; --a) row = row * s + c[(b * 4 + a) * 3 + k];
                value = value * t + row;
              }
              EXPECT_NEAR(value, expected[static_cast<size_t>(k)], 1e-11);
            }
          }
      }
  }
  // Only a net is made into a surface.
  int32_t surface = 0, err = 0;
  EXPECT_EQ(gsssnt(model, Point(0, 0, 0), surface, err), KROLegacyErrWrongType);
  EXPECT_EQ(surface, 0);
}

// A cubic curve of two arcs written as the translation writes them: the
// interior knot at multiplicity 4, the pole the arcs share repeated. It is
// read as the two Bezier arcs it holds; with the repeated poles apart (a
// broken curve) it is refused.
TEST_F(ModelTest, ArcsSharingARepeatedPoleReadAsOneCurve) {
  const double arcs[2][4][3] = {{{0, 0, 0}, {1, 2, 0}, {3, 2, 1}, {4, 0, 1}},
                                {{4, 0, 1}, {5, -2, 1}, {7, 1, 0}, {8, 0, 0}}};
  const double knots[3] = {0, 1, 2};
  const int32_t mults[3] = {4, 4, 4};
  // The Bezier point of an arc at s in [0, 1] (de Casteljau).
  auto bezier = [](const double (*p)[3], double s, double out[3]) {
    for (int k = 0; k < 3; ++k) {
      double q[4] = {p[0][k], p[1][k], p[2][k], p[3][k]};
      for (int r = 1; r < 4; ++r)
        for (int i = 0; i < 4 - r; ++i) q[i] = (1 - s) * q[i] + s * q[i + 1];
      out[k] = q[0];
    }
  };
  for (bool broken : {false, true}) {
    double poles[8 * 3];
    for (int a = 0; a < 2; ++a)
      for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 3; ++k) poles[3 * (4 * a + i) + k] = arcs[a][i][k];
    if (broken) poles[3 * 4 + 2] += 1;  // the second arc starts elsewhere
    int32_t curve = 0, err = 0;
    ASSERT_EQ(KROLegacyMakeNurbsCurve(model, 3, 8, poles, nullptr, 3, knots, mults, 0, 2, curve, err), 0);
    double point[3], range[2];
    if (broken) {
      EXPECT_EQ(KROLegacyCurveEval(model, curve, 0.5, point, nullptr, range, err), KROLegacyErrKnots);
      continue;
    }
    ASSERT_EQ(KROLegacyCurveEval(model, curve, 0.5, point, nullptr, range, err), 0);
    EXPECT_EQ(range[0], 0);
    EXPECT_EQ(range[1], 2);
    for (double t : {0.0, 0.25, 0.5, 1.0, 1.3, 1.75, 2.0}) {
      ASSERT_EQ(KROLegacyCurveEval(model, curve, t, point, nullptr, nullptr, err), 0);
      double expected[3];
      const int a = t < 1 ? 0 : 1;
      bezier(arcs[a], t - a, expected);
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(point[k], expected[k], kro_tol::kAccumulatedRounding) << t;
    }
  }
}
