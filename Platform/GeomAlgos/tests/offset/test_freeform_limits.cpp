// Curvature limits of spline surfaces whose smallest radius hides between
// the nodes of any coarse grid, against the radius found by a dense walk of
// the surface's own derivatives (a narrow bump) or its closed form (a cubic
// ridge with a flat inflection, a shallow bowl).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "../analysis/AnalysisTestUtil.h"
#include "KROBezierSurface.h"
#include "KROKnotVector.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROMaxOffset.h"
#include "KROSurLimits.h"
#include "KROSurface.h"

namespace {

const double kNone = 0.0;

// The largest principal curvature at (u, v) towards the side `sign` of the
// normal Su x Sv (positive when the centre lies on that side), from the
// first and second derivatives.
double SideCurvatureAt(const KROSurface* s, double u, double v, double sign) {
  KROMathPoint p;
  KROMathVector su, sv, suu, suv, svv;
  s->Eval(KROSurParam(u, v), &p, &su, &sv, &suu, &suv, &svv);
  const KROMathVector n = su ^ sv;
  const double w = n.Norm();
  const double E = su * su, F = su * sv, G = sv * sv;
  const double L = suu * n / w, M = suv * n / w, N = svv * n / w;
  const double D = E * G - F * F;
  const double H = (L * G + N * E - 2.0 * M * F) / (2.0 * D), K = (L * N - M * M) / D;
  return sign * H + std::sqrt(std::max(0.0, H * H - K));
}

// The largest side curvature over [u0, u1] x [v0, v1]: every node of an
// n x n grid, then a compass walk from the best one down to 1e-12 of the box.
double DenseLargestCurvature(const KROSurface* s, double u0, double u1, double v0, double v1, double sign, int n) {
  double best = -1.0, bu = u0, bv = v0;
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j) {
      const double u = u0 + (u1 - u0) * i / n, v = v0 + (v1 - v0) * j / n;
      const double k = SideCurvatureAt(s, u, v, sign);
      if (k > best) {
        best = k;
        bu = u;
        bv = v;
      }
    }
  for (double h = (u1 - u0) / n; h > (u1 - u0) * 1e-12;) {
    bool moved = false;
    for (int d = 0; d < 8; ++d) {
      const double a = d * 3.14159265358979323846 / 4.0;
      const double u = std::min(u1, std::max(u0, bu + h * std::cos(a)));
      const double v = std::min(v1, std::max(v0, bv + h * std::sin(a)));
      const double k = SideCurvatureAt(s, u, v, sign);
      if (k > best) {
        best = k;
        bu = u;
        bv = v;
        moved = true;
      }
    }
    if (!moved) h *= 0.5;
  }
  return best;
}

// A bicubic spline over [0, 11]^2 (one knot span per unit, poles one unit
// apart on z = 0) with the pole (3, 3) raised by 1: a bump about two units
// wide near (2, 2), where the patch's parameters are (2/11, 2/11). The
// ground around it is flat, and so is every node of the patch's 3 x 3
// grid.
KROSurface* Bump(KROGeoFactory* f) {
  const int n = 14;
  std::vector<KROMathPoint> poles;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) poles.emplace_back(i, j, i == 3 && j == 3 ? 1.0 : 0.0);
  return f->CreateNurbsSurface(KROKnotVector::Uniform(3, n - 3), KROKnotVector::Uniform(3, n - 3), poles);
}

// z = c x^3 over x in [-10, 10], y in [0, 10] (a cubic Bezier in u, linear
// in v; normal +z), c = 0.01: flat along the inflection x = 0, bent most
// at x* = (45 c^2)^(-1/4), where the radius is 1.2^(3/2) / (6 c x*).
KROSurface* CubicRidge(KROGeoFactory* f) {
  const double z[4] = {-10.0, 10.0, -10.0, 10.0};  // c a^(3-i) b^i, a = -10, b = 10
  std::vector<KROMathPoint> poles;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 2; ++j) poles.emplace_back(-10.0 + 20.0 * i / 3.0, 10.0 * j, z[i]);
  return f->CreateBezierSurface(4, 2, poles);
}

double CubicRidgeRadius() {
  const double c = 0.01;
  const double x = std::pow(45.0 * c * c, -0.25);
  return std::pow(1.2, 1.5) / (6.0 * c * x);
}

// z = (x^2 + y^2) / (2 R) over [-10, 10]^2 as a biquadratic Bezier: radius
// R at its vertex, larger everywhere else.
KROSurface* ShallowBowl(KROGeoFactory* f, double R) {
  const double z[3] = {100.0 / (2.0 * R), -100.0 / (2.0 * R), 100.0 / (2.0 * R)};
  std::vector<KROMathPoint> poles;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) poles.emplace_back(-10.0 + 10.0 * i, -10.0 + 10.0 * j, z[i] + z[j]);
  return f->CreateBezierSurface(3, 3, poles);
}

using FreeformLimits = AnalysisTest;

// Both sides of the bump: its top shrinks inwards, the ring around it
// outwards. The limit of each side is the dense walk's, offsets a little
// inside are made and a little past it refused, by KROMaxOffset and by the
// offset factory alike; a coarse look at the nodes would have found no
// limit at all.
TEST_F(FreeformLimits, ANarrowBumpBetweenTheNodes) {
  KROSurface* bump = Bump(f);
  // The bump's support is [0, 4/11]^2 in the patch's parameters.
  for (double sign : {1.0, -1.0}) {
    SCOPED_TRACE(sign > 0 ? "positive side" : "negative side");
    const double k = DenseLargestCurvature(bump, 0.0, 4.0 / 11.0, 0.0, 4.0 / 11.0, sign, 200);
    ASSERT_GT(k, 0.1);
    const double limit = sign / k;
    for (double x : {0.0, 0.5, 1.0})
      for (double y : {0.0, 0.5, 1.0}) EXPECT_NEAR(SideCurvatureAt(bump, x, y, sign), 0.0, 1e-12);

    KROMaxOffset op(f, bump);
    op.Run(sign > 0 ? 2 : 1);
    double t = 0.0;
    ASSERT_EQ(op.GetThreshold(sign > 0 ? 2 : 1, t), 1);
    EXPECT_NEAR(t, limit, Res());
    EXPECT_EQ(op.CheckOffset(limit - sign * Res()), 1);
    EXPECT_EQ(op.CheckOffset(limit + sign * 3.0 * Res()), 0);
    EXPECT_EQ(Raised([&] { f->CreateOffsetSurface(bump, limit - sign * Res()); }), "");
    const int before = f->GetNbObjects();
    EXPECT_EQ(Raised([&] { f->CreateOffsetSurface(bump, limit + sign * 3.0 * Res()); }),
              "KROGeometricObjectsInputError:GeoObInOffsetValue");
    EXPECT_EQ(f->GetNbObjects(), before);
  }
}

// A bicubic spline of 10 x 10 poles rippled by a sine and a cosine (7 x 7
// knot spans over [0, 1]^2), bending both ways in many places. On each
// side no node of a dense grid bends past the limit found, and the dense
// walk's sharpest bend is the limit itself.
TEST_F(FreeformLimits, ARippledBicubicHasNoPointPastItsLimit) {
  std::vector<KROMathPoint> poles;
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 10; ++j) poles.emplace_back(i, j, 0.8 * std::sin(0.6 * i) * std::cos(0.5 * j) + 0.05 * i * j);
  KROSurface* s = f->CreateNurbsSurface(KROKnotVector::Uniform(3, 7), KROKnotVector::Uniform(3, 7), poles);
  KROMaxOffset op(f, s);
  op.Run(2);
  op.Run(1);
  for (double sign : {1.0, -1.0}) {
    SCOPED_TRACE(sign > 0 ? "positive side" : "negative side");
    double t = 0.0;
    ASSERT_EQ(op.GetThreshold(sign > 0 ? 2 : 1, t), 1);
    ASSERT_GT(sign * t, 0.0);
    const double k = 1.0 / std::fabs(t);
    const int n = 140;
    for (int i = 0; i <= n; ++i)
      for (int j = 0; j <= n; ++j)
        ASSERT_LE(SideCurvatureAt(s, double(i) / n, double(j) / n, sign), k + Res() * k * k) << i << ", " << j;
    const double dense = DenseLargestCurvature(s, 0.0, 1.0, 0.0, 1.0, sign, n);
    EXPECT_NEAR(sign / dense, t, Res());
  }
}

// A periodic bicubic tube (8 poles around the z axis at radius 5, one of
// them dented in to 2, so that it bends both ways; knots 0 to 8, v straight
// from z = 0 to z = 10), its dent astride the seam: each side's limit is the
// dense walk's.
TEST_F(FreeformLimits, APeriodicTubeDentedAtItsSeam) {
  std::vector<KROMathPoint> poles;
  for (int i = 0; i < 8; ++i) {
    const double a = 2.0 * 3.14159265358979323846 * i / 8.0, r = i == 0 ? 2.0 : 5.0;
    for (int j = 0; j < 2; ++j) poles.emplace_back(r * std::cos(a), r * std::sin(a), 10.0 * j);
  }
  KROSurface* s = f->CreateNurbsSurface(KROKnotVector(3, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8}, std::vector<int>(9, 1)),
                                        KROKnotVector::Uniform(1, 1), poles);
  KROSurLimits box;
  s->GetLimits(box);
  KROMaxOffset op(f, s);
  op.Run(2);
  op.Run(1);
  for (double sign : {1.0, -1.0}) {
    SCOPED_TRACE(sign > 0 ? "positive side" : "negative side");
    const double k = DenseLargestCurvature(s, box.GetUMin(), box.GetUMax(), box.GetVMin(), box.GetVMax(), sign, 160);
    double t = 0.0;
    ASSERT_EQ(op.GetThreshold(sign > 0 ? 2 : 1, t), 1);
    EXPECT_NEAR(t, sign / k, Res());
  }
}

// The paraboloid z = (x^2 + y^2) / 8 over the triangle x, y >= 0,
// x + y <= 4 as a biquadratic Bezier fanned from its vertex: (x, y) =
// 4 v (1 - u, u), so the whole border v = 0 is the vertex, a pole where its
// curvature is largest (radius 4, the centre on the side opposite to the
// normal Su x Sv, which points down). Its limits are still found.
TEST_F(FreeformLimits, AFanWithItsPoleAtTheSharpestPoint) {
  // Power coefficients a[i][j] of u^i v^j, per coordinate.
  double a[3][3][3] = {};
  a[0][0][1] = 4.0;
  a[0][1][1] = -4.0;
  a[1][1][1] = 4.0;
  a[2][0][2] = 2.0;
  a[2][1][2] = -4.0;
  a[2][2][2] = 4.0;
  // Bernstein coefficient k of a quadratic from its power coefficients.
  const double m[3][3] = {{1.0, 0.0, 0.0}, {1.0, 0.5, 0.0}, {1.0, 1.0, 1.0}};
  std::vector<KROMathPoint> poles;
  for (int k = 0; k < 3; ++k)
    for (int l = 0; l < 3; ++l) {
      double c[3] = {0.0, 0.0, 0.0};
      for (int d = 0; d < 3; ++d)
        for (int i = 0; i < 3; ++i)
          for (int j = 0; j < 3; ++j) c[d] += m[k][i] * m[l][j] * a[d][i][j];
      poles.emplace_back(c[0], c[1], c[2]);
    }
  KROSurface* s = f->CreateBezierSurface(3, 3, poles);
  ASSERT_NEAR(s->EvalPoint(0.25, 0.5).GetZ(), (1.5 * 1.5 + 0.5 * 0.5) / 8.0, 1e-12);
  KROMaxOffset op(f, s);
  op.Run(2);
  op.Run(1);
  double t = 0.0;
  EXPECT_EQ(op.GetThreshold(2, t), 0);
  ASSERT_EQ(op.GetThreshold(1, t), 1);
  EXPECT_NEAR(t, -4.0, Res());
  EXPECT_EQ(op.CheckOffset(-4.0 + Res()), 1);
  EXPECT_EQ(op.CheckOffset(-4.0 - 3.0 * Res()), 0);
}

struct ClosedFormCase {
  std::string name;
  std::function<KROSurface*(KROGeoFactory*)> make;
  double negative;  // threshold of each side, kNone when it never degenerates
  double positive;
};

// Splines with flat or nearly flat stretches, against their closed forms:
// the ridge bends both ways about its flat inflection, the shallow bowl of
// radius 5000 only upwards, and a bowl flatter than the model is no limit.
TEST_F(FreeformLimits, FlatStretchesAgainstTheirClosedForms) {
  const std::vector<ClosedFormCase> cases = {
      {"cubic ridge", CubicRidge, -CubicRidgeRadius(), CubicRidgeRadius()},
      {"shallow bowl", [](KROGeoFactory* g) { return ShallowBowl(g, 5000.0); }, kNone, 5000.0},
      {"bowl flatter than the model", [](KROGeoFactory* g) { return ShallowBowl(g, 1.0e8); }, kNone, kNone},
  };
  for (const ClosedFormCase& c : cases) {
    SCOPED_TRACE(c.name);
    KROSurface* s = c.make(f);
    KROMaxOffset op(f, s);
    op.Run(2);
    op.Run(1);
    const double expected[2] = {c.negative, c.positive};
    for (int side : {1, 2}) {
      SCOPED_TRACE(side == 2 ? "positive side" : "negative side");
      const double e = expected[side - 1];
      double t = 0.0;
      ASSERT_EQ(op.GetThreshold(side, t), e == kNone ? 0 : 1);
      if (e == kNone) continue;
      EXPECT_NEAR(t, e, Res());
      const double sign = e > 0 ? 1.0 : -1.0;
      EXPECT_EQ(op.CheckOffset(e - sign * Res()), 1);
      EXPECT_EQ(op.CheckOffset(e + sign * 3.0 * Res()), 0);
    }
  }
}

}  // namespace
