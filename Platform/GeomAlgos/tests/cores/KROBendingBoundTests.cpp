// The curvature bounds of the coincidence proof: never below the true
// largest curvature (closed forms, or a dense evaluation as a lower check),
// within a modest factor of it, and refused (1e300) where no bound exists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "KROCircle.h"
#include "KROCoincidence.h"
#include "KROCone.h"
#include "KROCrvLimits.h"
#include "KROCylinder.h"
#include "KROEllipse.h"
#include "KROGeoFactory.h"
#include "KROGeomAlgosCores.h"
#include "KROKnotVector.h"
#include "KROMathAxis.h"
#include "KROMathPlane.h"
#include "KRONurbsCurve.h"
#include "KRONurbsSurface.h"
#include "KROOffsetSurface.h"
#include "KROSurLimits.h"

using kro_platform::KROCoincidenceCrvSur;
using kro_platform::KROCurveBendingBound;
using kro_platform::KROSurfaceBendingBound;

namespace {

const double kNoBound = 1.0e300;

class BendingBound : public ::testing::Test {
 protected:
  void SetUp() override { f = PLXCreateRootContainer(nullptr, "KROGeoFactory", 0.001); }
  void TearDown() override { PLXCloseRootContainer(f); }

  static KROKnotVector Clamped(int degree, const std::vector<double>& breaks) {
    std::vector<int> mult(breaks.size(), 1);
    mult.front() = mult.back() = degree + 1;
    return KROKnotVector(degree, 0, breaks, mult);
  }
  // A point turned about the axis (1, 1, 1) by 40 degrees and moved: the
  // bounds do not depend on the placement.
  static KROMathPoint Turned(const KROMathPoint& p) {
    const double a = 40.0 * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    const KROMathVector k(1.0 / std::sqrt(3.0), 1.0 / std::sqrt(3.0), 1.0 / std::sqrt(3.0));
    const KROMathVector v(p.GetX(), p.GetY(), p.GetZ());
    const KROMathVector r = v * c + (k ^ v) * s + k * ((k * v) * (1.0 - c));
    return KROMathPoint(r.GetX() + 3.0, r.GetY() - 2.0, r.GetZ() + 5.0);
  }
  // The largest principal curvature (in size) on a dense grid of the box:
  // a lower check of the true largest one.
  static double DenseLargest(const KROSurface* s, const KROSurLimits& box, int n) {
    double k = 0.0;
    for (int i = 0; i <= n; ++i)
      for (int j = 0; j <= n; ++j) {
        KROMathPoint p;
        KROMathVector su, sv, suu, suv, svv;
        s->Evaluate(box.GetUMin() + (box.GetUMax() - box.GetUMin()) * i / n,
                    box.GetVMin() + (box.GetVMax() - box.GetVMin()) * j / n, &p, &su, &sv, &suu, &suv, &svv);
        KROMathVector nn = su ^ sv;
        const double det = nn * nn;
        if (det <= 0.0) continue;
        nn = nn / std::sqrt(det);
        const double E = su * su, F = su * sv, G = sv * sv, L = suu * nn, M = suv * nn, N = svv * nn;
        const double H = (E * N - 2.0 * F * M + G * L) / (2.0 * det), K = (L * N - M * M) / det;
        k = std::max(k, std::fabs(H) + std::sqrt(std::max(0.0, H * H - K)));
      }
    return k;
  }
  static double DenseLargest(const KROCurve* c, double lo, double hi, int n) {
    double k = 0.0;
    for (int i = 0; i <= n; ++i) {
      KROMathPoint p;
      KROMathVector d1, d2;
      c->Evaluate(lo + (hi - lo) * i / n, &p, &d1, &d2);
      const double l = d1.Norm();
      k = std::max(k, (d1 ^ d2).Norm() / (l * l * l));
    }
    return k;
  }

  static constexpr double kMajor = 5.0, kMinor = 1.0;
  // A quarter of a quarter of the torus of radii kMajor, kMinor about z
  // (its outer equator to its top circle) as a rational biquadratic.
  KRONurbsSurface* TorusPatch(bool turned) {
    const double w = std::sqrt(0.5);
    const double rad[3] = {kMajor + kMinor, kMajor + kMinor, kMajor}, hgt[3] = {0.0, kMinor, kMinor};
    const double wv[3] = {1.0, w, 1.0}, cx[3] = {1.0, 1.0, 0.0}, cy[3] = {0.0, 1.0, 1.0};
    std::vector<KROMathPoint> poles;
    std::vector<double> weights;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        const KROMathPoint p(rad[j] * cx[i], rad[j] * cy[i], hgt[j]);
        poles.push_back(turned ? Turned(p) : p);
        weights.push_back(wv[i] * wv[j]);
      }
    return f->CreateNurbsSurface(Clamped(2, {0.0, 1.0}), Clamped(2, {0.0, 1.0}), poles, &weights);
  }

  KROGeoFactory* f = nullptr;
};

// z = a (x^2 + y^2) over [-1, 1]^2 as one biquadratic patch (x^2 has the
// Bernstein coefficients 1, -1, 1 there), in place and turned: its largest
// normal curvature is 2a at the apex. Over a corner box [x0, 1]^2 without
// the apex, it is the parallel's 2a / sqrt(1 + 4 a^2 r^2) at the nearest
// point, r = x0 sqrt(2).
TEST_F(BendingBound, ParaboloidPatchBoundsItsClosedFormCurvature) {
  const std::vector<double> bern = {1.0, -1.0, 1.0};
  for (double a : {0.25, 0.5, 2.0})
    for (bool turned : {false, true}) {
      std::vector<KROMathPoint> poles;
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
          const KROMathPoint p(i - 1.0, j - 1.0, a * (bern[i] + bern[j]));
          poles.push_back(turned ? Turned(p) : p);
        }
      KRONurbsSurface* s = f->CreateNurbsSurface(Clamped(2, {-1.0, 1.0}), Clamped(2, {-1.0, 1.0}), poles);
      ASSERT_NEAR(s->EvalPoint(0.0, 0.0).DistanceTo(turned ? Turned(KROMathPoint(0, 0, 0)) : KROMathPoint(0, 0, 0)),
                  0.0, 1e-12);
      const double whole = KROSurfaceBendingBound(s, KROSurLimits(-1.0, 1.0, -1.0, 1.0));
      EXPECT_GE(whole, 2.0 * a * (1.0 - 1e-12)) << a << " " << turned;
      EXPECT_LE(whole, 2.0 * 2.0 * a) << a << " " << turned;
      const double x0 = 0.5, r = x0 * std::sqrt(2.0);
      const double corner = KROSurfaceBendingBound(s, KROSurLimits(x0, 1.0, x0, 1.0));
      const double truth = 2.0 * a / std::sqrt(1.0 + 4.0 * a * a * r * r);
      EXPECT_GE(corner, truth * (1.0 - 1e-12)) << a << " " << turned;
      EXPECT_LE(corner, 4.0 * truth) << a << " " << turned;
      EXPECT_LT(corner, whole) << a << " " << turned;
    }
}

// A bicubic B-spline of four by three spans with uneven heights: the bound
// is at least the largest curvature met on a dense grid, and within a
// modest factor of it.
TEST_F(BendingBound, BicubicSplineBoundsItsDenseCurvature) {
  const KROKnotVector ku = Clamped(3, {0.0, 1.0, 2.0, 3.0, 4.0}), kv = Clamped(3, {0.0, 1.5, 2.0, 3.0});
  std::vector<KROMathPoint> poles;
  for (int i = 0; i < 7; ++i)
    for (int j = 0; j < 6; ++j)
      poles.push_back(Turned(KROMathPoint(i, j + 0.1 * i, 0.6 * std::sin(1.3 * i + 0.7 * j) + 0.05 * i * j)));
  KRONurbsSurface* s = f->CreateNurbsSurface(ku, kv, poles);
  for (const KROSurLimits& box : {KROSurLimits(0.0, 4.0, 0.0, 3.0), KROSurLimits(0.5, 1.7, 1.2, 2.9)}) {
    const double dense = DenseLargest(s, box, 200);
    const double bound = KROSurfaceBendingBound(s, box);
    EXPECT_GE(bound, dense);
    EXPECT_LE(bound, 4.0 * dense);
  }
}

// A patch whose side collapses to a point (a pole): the normal vanishes
// there and the curvature has no bound; none is claimed. Away from the
// pole the bound holds again.
TEST_F(BendingBound, PatchWithAPoleIsRefused) {
  std::vector<KROMathPoint> poles;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const double r = 0.5 * i, t = 0.5 * M_PI * j / 2.0;
      poles.emplace_back(r * std::cos(t), r * std::sin(t), 0.3 * r * r);
    }
  KRONurbsSurface* s = f->CreateNurbsSurface(Clamped(2, {0.0, 1.0}), Clamped(2, {0.0, 1.0}), poles);
  EXPECT_GE(KROSurfaceBendingBound(s, KROSurLimits(0.0, 1.0, 0.0, 1.0)), kNoBound);
  const KROSurLimits away(0.5, 1.0, 0.0, 1.0);
  const double bound = KROSurfaceBendingBound(s, away);
  EXPECT_LT(bound, kNoBound);
  EXPECT_GE(bound, DenseLargest(s, away, 200));
}

// A cone: cos(half-angle) / rho at the nearest parallel to the apex,
// exactly; an apex inside (or on the border of) the box has no bound.
TEST_F(BendingBound, ConeIsItsClosedFormAndRefusedAtItsApex) {
  const double coneAngle = 1.1, half = 0.5 * M_PI - coneAngle, r0 = 2.0;
  KROCone* c = f->CreateCone(KROMathAxis(KROMathPoint(1, 2, 3)), r0, coneAngle, 0.0, 2.0 * M_PI, -1.0, 4.0);
  const KROSurLimits box(0.0, r0 * M_PI, 1.0, 4.0);
  const double bound = KROSurfaceBendingBound(c, box);
  EXPECT_NEAR(bound, std::cos(half) / (r0 + std::sin(half)), 1e-12);
  EXPECT_NEAR(bound, DenseLargest(c, box, 60), 1e-9);
  const double apex = -r0 / std::sin(half);
  EXPECT_GE(KROSurfaceBendingBound(c, KROSurLimits(0.0, 1.0, apex - 1.0, 0.0)), kNoBound);
  EXPECT_GE(KROSurfaceBendingBound(c, KROSurLimits(0.0, 1.0, apex, 0.0)), kNoBound);
}

// An offset by d bends by at most K / (1 - |d| K) for the base's bound K:
// a cylinder of radius 5 offset by 1 gets 1/4, exactly, at least the
// offset's own 1/6; an offset paraboloid patch stays above its dense
// curvature.
TEST_F(BendingBound, OffsetFollowsItsBase) {
  KROSurface* cylinder = f->CreateCylinder(KROMathAxis(KROMathPoint(0, 0, 0)), 5.0, -10.0, 10.0, 0.0, 2.0 * M_PI);
  KROSurface* offset = f->CreateOffsetSurface(cylinder, 1.0);
  const KROSurLimits box(0.0, 5.0 * M_PI, -10.0, 10.0);
  EXPECT_NEAR(KROSurfaceBendingBound(offset, box), 0.25, 1e-12);
  EXPECT_GE(0.25, DenseLargest(offset, box, 40) * (1.0 - 1e-9));
  const std::vector<double> bern = {1.0, -1.0, 1.0};
  std::vector<KROMathPoint> poles;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) poles.push_back(Turned(KROMathPoint(i - 1.0, j - 1.0, 0.5 * (bern[i] + bern[j]))));
  KRONurbsSurface* s = f->CreateNurbsSurface(Clamped(2, {-1.0, 1.0}), Clamped(2, {-1.0, 1.0}), poles);
  const KROSurLimits whole(-1.0, 1.0, -1.0, 1.0);
  for (double d : {0.3, -0.3}) {
    KROSurface* o = f->CreateOffsetSurface(s, d);
    const double bound = KROSurfaceBendingBound(o, whole);
    EXPECT_GE(bound, DenseLargest(o, whole, 60)) << d;
    EXPECT_LT(bound, kNoBound) << d;
  }
}

// Rational curves: a quarter circle of radius 3 as a rational quadratic
// (weights 1, cos 45, 1), an ellipse, and a rational cubic with uneven
// weights; each bound at least the true largest curvature (1/3, a / b^2 at
// the ends of the major axis, dense), within a modest factor.
TEST_F(BendingBound, RationalCurvesBoundTheirCurvature) {
  const double w = std::sqrt(0.5);
  const std::vector<double> wq = {1.0, w, 1.0};
  KRONurbsCurve* quarter = f->CreateNurbsCurve(
      Clamped(2, {0.0, 1.0}), {Turned({3, 0, 0}), Turned({3, 3, 0}), Turned({0, 3, 0})}, &wq);
  const double kq = KROCurveBendingBound(quarter, 0.0, 1.0);
  EXPECT_GE(kq, 1.0 / 3.0 * (1.0 - 1e-12));
  EXPECT_LE(kq, 2.0 / 3.0);

  KROEllipse* e = f->CreateEllipse(4.0, 1.5, KROMathPlane(KROMathPoint(1, 1, 1), KROMathVector(1, 2, 0),
                                                          KROMathVector(0, 0, 1)),
                                   0.0, 2.0 * M_PI);
  KROCrvLimits le;
  e->GetLimits(le);
  const double ke = KROCurveBendingBound(e, le.GetLowValue(), le.GetHighValue());
  EXPECT_GE(ke, 4.0 / (1.5 * 1.5) * (1.0 - 1e-12));
  EXPECT_LE(ke, 2.0 * 4.0 / (1.5 * 1.5));

  const std::vector<double> wc = {1.0, 4.0, 0.5, 2.0, 1.0};
  KRONurbsCurve* cubic = f->CreateNurbsCurve(
      Clamped(3, {0.0, 0.6, 1.0}), {{0, 0, 0}, {1, 2, 0}, {2, -1, 1}, {4, 1, 0}, {5, 0, 2}}, &wc);
  const double dense = DenseLargest(cubic, 0.0, 1.0, 4000);
  const double kc = KROCurveBendingBound(cubic, 0.0, 1.0);
  EXPECT_GE(kc, dense);
  EXPECT_LE(kc, 2.0 * dense);
}

// A quarter of a quarter of a torus (R = 5, r = 1) as a biquadratic
// rational patch (weights cos 45 on the middle row and column): its
// largest normal curvature is the meridian's 1 / r everywhere; the bound
// stays above it and within a modest factor. Turned, the same.
TEST_F(BendingBound, RationalTorusPatchBoundsItsMeridian) {
  for (bool turned : {false, true}) {
    KRONurbsSurface* s = TorusPatch(turned);
    const KROSurLimits box(0.0, 1.0, 0.0, 1.0);
    ASSERT_NEAR(DenseLargest(s, box, 40), 1.0 / kMinor, 1e-9);
    const double bound = KROSurfaceBendingBound(s, box);
    EXPECT_GE(bound, 1.0 / kMinor * (1.0 - 1e-12)) << turned;
    // The weights' spread and the normal's cones loosen a rational bound
    // more than a polynomial one, and its refinement stops once its
    // halvings stop paying (about 4 / r after every halving allowed).
    EXPECT_LE(bound, 12.0 / kMinor) << turned;
  }
}

// The proof built on that bound: the meridian arc at 45 degrees lies on
// the torus patch over its quarter turn; the arc of radius r plus twice the
// resolution about the same centre does not.
TEST_F(BendingBound, MeridianArcLiesOnTheRationalTorusPatch) {
  KRONurbsSurface* s = TorusPatch(false);
  const double c = std::sqrt(0.5);
  for (double off : {0.0, 2.0 * f->GetResolution(0)}) {
    KROCircle* arc = f->CreateCircle(KROMathAxis(KROMathPoint(kMajor * c, kMajor * c, 0), KROMathDirection(c, c, 0),
                                                 KROMathDirection(0, 0, 1), KROMathDirection(c, -c, 0)),
                                     kMinor + off, 0.0, 0.5 * M_PI);
    KROCoincidenceCrvSur t(arc, KROCrvLimits(), s, KROSurLimits(), 0.0);
    t.Run();
    if (off > 0.0) {
      EXPECT_EQ(t.GetNbRanges(), 0);
      continue;
    }
    ASSERT_EQ(t.GetNbRanges(), 1);
    EXPECT_NEAR(t.GetRange(0).a1 - t.GetRange(0).a0, 0.5 * M_PI, 1e-9);
  }
}

}  // namespace
