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
#include "KROEdgeCurve.h"
#include "KROEllipse.h"
#include "KROGeoFactory.h"
#include "KROGeomAlgosCores.h"
#include "KROIsoCurve.h"
#include "KROKnotVector.h"
#include "KROLine.h"
#include "KROMathAxis.h"
#include "KROMathPlane.h"
#include "KROMathPoint2D.h"
#include "KRONurbsCurve.h"
#include "KRONurbsSurface.h"
#include "KROOffsetSurface.h"
#include "KROPCircle.h"
#include "KROPLine.h"
#include "KROPNurbs.h"
#include "KROPlane.h"
#include "KRORevolutionSurface.h"
#include "KROSimCurve.h"
#include "KROSphere.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"
#include "KROTabulatedCylinder.h"
#include "KROTorus.h"

using kro_platform::KROCoincidenceCrvCrv;
using kro_platform::KROCoincidenceCrvSur;
using kro_platform::KROCurveBendingBound;
using kro_platform::KROSurfaceBendingBound;
using kro_platform::KROSurfaceDerivativeBendingBound;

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

  // An oblique, moved axis system (first direction (1, 1, 0), axis (1, -1,
  // 1)): closed forms do not depend on the placement.
  static KROMathAxis Oblique(const KROMathPoint& origin) {
    return KROMathAxis(origin, KROMathDirection(1, 1, 0), KROMathDirection(-1, 1, 2), KROMathDirection(1, -1, 1));
  }
  static double Bound(const KROCurve* c) {
    KROCrvLimits l;
    c->GetLimits(l);
    return KROCurveBendingBound(c, l.GetLowValue(), l.GetHighValue());
  }
  static double Dense(const KROCurve* c, int n) {
    KROCrvLimits l;
    c->GetLimits(l);
    return DenseLargest(c, l.GetLowValue(), l.GetHighValue(), n);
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

// Curves seen only through samples (images of pcurves, sim curves, iso
// lines) and edge curves: each bound at least the closed-form largest
// curvature and the densest sampling, within a modest factor of it. Parallel
// and meridian of a sphere (1 / (R cos(lat)), 1 / R), meridian and inner
// equator of a torus (1 / r, 1 / (R - r)), a helix on a cylinder (1 / (r (1 +
// s^2)) for the slope s), a pcircle of a plane, a cone's generatrix (0), an
// edge curve along a circle (exact) and a reversed one along an ellipse
// (a / b^2), all on oblique placements.
TEST_F(BendingBound, CurvesSeenThroughSamplesBoundTheirClosedFormCurvature) {
  const double R = 3.0, lat = 0.6;
  KROSphere* sphere = f->CreateSphere(Oblique(KROMathPoint(1, -2, 0.5)), R);
  const double major = 4.0, minor = 1.5;
  KROTorus* torus = f->CreateTorus(Oblique(KROMathPoint(-1, 0, 2)), major, 0.0, 2.0 * M_PI, minor, 0.0, 2.0 * M_PI);
  const double rc = 2.0, slope = 1.0 / 3.0;
  KROCylinder* cylinder = f->CreateCylinder(Oblique(KROMathPoint(0, 1, 0)), rc, -10.0, 10.0, 0.0, 2.0 * M_PI);
  KROPlane* plane = f->CreatePlane(KROMathPoint(1, 2, 3), KROMathVector(1, 0, 1), KROMathVector(0, 1, 0));
  const double coneAngle = 1.1;
  KROCone* cone = f->CreateCone(Oblique(KROMathPoint(2, 2, 2)), 1.5, coneAngle, 0.0, 2.0 * M_PI, 0.5, 4.0);
  KROPLine* parallel = f->CreatePLine(KROSurParam(0.0, R * lat), KROSurParam(4.0, R * lat), sphere);
  KROPLine* meridian = f->CreatePLine(KROSurParam(1.0, -0.9 * R), KROSurParam(1.0, 1.2 * R), sphere);
  KROPLine* torusMeridian = f->CreatePLine(KROSurParam(1.0, -2.0), KROSurParam(1.0, 3.0), torus);
  KROPLine* innerEquator = f->CreatePLine(KROSurParam(0.0, minor * M_PI), KROSurParam(5.0, minor * M_PI), torus);
  KROPLine* helix = f->CreatePLine(KROSurParam(0.0, 0.0), KROSurParam(9.0, 9.0 * slope), cylinder);
  KROPCircle* pcircle = f->CreatePCircle(1.7, KROSurParam(0.5, -0.5), 0.3, 4.0, plane);
  KROCircle* circle = f->CreateCircle(Oblique(KROMathPoint(0, 0, 1)), 0.8, 0.0, 2.5);
  KROEllipse* ellipse = f->CreateEllipse(4.0, 1.5, KROMathPlane(KROMathPoint(1, 1, 1), KROMathVector(1, 2, 0),
                                                                KROMathVector(0, 0, 1)),
                                         0.0, 2.0 * M_PI);
  const double half = 0.5 * M_PI - coneAngle;
  struct Case {
    const char* name;
    KROCurve* c;
    double truth;
    double factor;
  } cases[] = {
      {"sphere's parallel", parallel, 1.0 / (R * std::cos(lat)), 2.0},
      {"sphere's meridian", meridian, 1.0 / R, 2.0},
      {"torus's meridian", torusMeridian, 1.0 / minor, 2.0},
      {"torus's inner equator", innerEquator, 1.0 / (major - minor), 3.0},
      {"helix on a cylinder", helix, 1.0 / (rc * (1.0 + slope * slope)), 2.0},
      {"plane's pcircle", pcircle, 1.0 / 1.7, 3.0},
      {"sim curve of the parallel", KROCreateSimCurve(f, parallel), 1.0 / (R * std::cos(lat)), 2.0},
      {"sphere's iso parallel", KROCreateIsoCurve(f, sphere, 2, KROSurParam(0.0, R * lat)),
       1.0 / (R * std::cos(lat)), 2.0},
      {"torus's iso meridian", KROCreateIsoCurve(f, torus, 1, KROSurParam(2.0, 0.0)), 1.0 / minor, 2.0},
      {"cone's iso parallel", KROCreateIsoCurve(f, cone, 2, KROSurParam(0.0, 1.0)),
       std::cos(half) / (1.5 + std::sin(half)) / std::cos(half), 2.0},
      {"edge curve of a circle", f->CreateEdgeCurve(circle), 1.0 / 0.8, 1.0 + 1e-12},
      {"reversed edge curve of an ellipse", f->CreateEdgeCurve(ellipse, -1), 4.0 / (1.5 * 1.5), 2.0},
      {"edge curve of the parallel", f->CreateEdgeCurve(parallel), 1.0 / (R * std::cos(lat)), 2.0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const double bound = Bound(k.c);
    ASSERT_NEAR(Dense(k.c, 2000), k.truth, 1e-6 * k.truth);
    EXPECT_GE(bound, k.truth * (1.0 - 1e-9));
    EXPECT_LE(bound, k.factor * k.truth);
  }
  // A generatrix of the cone is straight: its bound is 0, not a sampling's
  // rounding.
  KROIsoCurve* generatrix = KROCreateIsoCurve(f, cone, 1, KROSurParam(1.0, 1.0));
  EXPECT_NEAR(Dense(generatrix, 200), 0.0, 1e-12);
  EXPECT_EQ(Bound(generatrix), 0.0);
}

// Surfaces bounded by their derivative bounds alone (what a surface seen
// only through samples gets): at least the closed form and the dense
// curvature; a box reaching a pole of the sphere or the apex of a cone gets
// no bound. Such a bound is looser than a closed form or a net's: its
// second form is bounded by sups over the box (2 / R on a sphere in our
// parameters, against a first form of cos(lat)^2, about 7 / R at latitude
// 1), and a spline's derivative bounds are the hulls of its whole
// derivative nets: the factors allowed say so.
TEST_F(BendingBound, DerivativeBoundsOfSurfacesBoundTheirCurvature) {
  const double R = 2.5;
  KROSphere* sphere = f->CreateSphere(Oblique(KROMathPoint(1, 0, -1)), R);
  KROCylinder* cylinder = f->CreateCylinder(Oblique(KROMathPoint(0, 1, 0)), 1.2, -5.0, 5.0, 0.0, 2.0 * M_PI);
  KROTorus* torus = f->CreateTorus(Oblique(KROMathPoint(-1, 0, 2)), 4.0, 0.0, 2.0 * M_PI, 1.5, 0.0, 2.0 * M_PI);
  const double coneAngle = 1.1, half = 0.5 * M_PI - coneAngle, r0 = 2.0;
  KROCone* cone = f->CreateCone(Oblique(KROMathPoint(1, 2, 3)), r0, coneAngle, 0.0, 2.0 * M_PI, -1.0, 4.0);
  // A circle of radius 1 about (3, 0, 0) in the plane y = 0 turned about
  // z: the torus of radii 3 and 1 (largest curvature 1).
  KROCircle* profile = f->CreateCircle(KROMathAxis(KROMathPoint(3, 0, 0), KROMathDirection(1, 0, 0),
                                                   KROMathDirection(0, 0, 1), KROMathDirection(0, -1, 0)),
                                       1.0, 0.0, 2.0 * M_PI);
  KRORevolutionSurface* revolution =
      f->CreateRevolutionSurface(profile, KROMathPoint(0, 0, 0), KROMathVector(0, 0, 1), 0.0, 2.0);
  KROCircle* directrix = f->CreateCircle(Oblique(KROMathPoint(0, 0, 0)), 0.7, 0.0, 2.0 * M_PI);
  KROTabulatedCylinder* tabulated = f->CreateTabulatedCylinder(directrix, KROMathVector(1, -1, 1), -2.0, 2.0);
  const KROKnotVector ku = Clamped(3, {0.0, 1.0, 2.0, 3.0}), kv = Clamped(3, {0.0, 1.5, 3.0});
  std::vector<KROMathPoint> poles;
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 5; ++j)
      poles.push_back(Turned(KROMathPoint(i, j + 0.1 * i, 0.5 * std::sin(1.3 * i + 0.7 * j))));
  KRONurbsSurface* spline = f->CreateNurbsSurface(ku, kv, poles);
  struct Case {
    const char* name;
    KROSurface* s;
    KROSurLimits box;
    double truth;  // 0: the dense curvature
    double factor;
  } cases[] = {
      {"sphere between latitudes -1 and 1", sphere, KROSurLimits(0.0, 2.0 * R, -R, R), 1.0 / R, 10.0},
      {"cylinder", cylinder, KROSurLimits(0.0, 1.2 * 2.0 * M_PI, -5.0, 5.0), 1.0 / 1.2, 2.0},
      {"torus", torus, KROSurLimits(0.0, 4.0 * M_PI, 0.0, 1.5 * 2.0 * M_PI), 1.0 / 1.5, 6.0},
      {"cone away from its apex", cone, KROSurLimits(0.0, r0 * M_PI, 1.0, 4.0),
       std::cos(half) / (r0 + std::sin(half)), 4.0},
      {"revolution of a circle", revolution, KROSurLimits(0.0, 2.0 * M_PI, 0.0, 2.0), 1.0, 10.0},
      {"tabulated circle", tabulated, KROSurLimits(0.0, 0.7 * 2.0 * M_PI, -2.0, 2.0), 0.0, 2.0},
      {"bicubic spline", spline, KROSurLimits(0.0, 3.0, 0.0, 3.0), 0.0, 25.0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const double dense = DenseLargest(k.s, k.box, 120);
    const double truth = k.truth > 0.0 ? k.truth : dense;
    if (k.truth > 0.0) EXPECT_NEAR(dense, truth, 1e-6 * truth);
    const double bound = KROSurfaceDerivativeBendingBound(k.s, k.box);
    EXPECT_GE(bound, truth * (1.0 - 1e-9));
    EXPECT_GE(bound, dense * (1.0 - 1e-9));
    EXPECT_LE(bound, k.factor * truth);
  }
  EXPECT_GE(KROSurfaceDerivativeBendingBound(sphere, KROSurLimits(0.0, 1.0, 0.0, 0.5 * M_PI * R)), kNoBound);
  const double apex = -r0 / std::sin(half);
  EXPECT_GE(KROSurfaceDerivativeBendingBound(cone, KROSurLimits(0.0, 1.0, apex - 1.0, 0.0)), kNoBound);
}

// A torus whose major radius is below its minor one meets its axis where
// R + r cos(t) = 0: near there the parallels bend without bound. Over minor
// angles [1.5, 2] (R = 1, r = 2) the largest curvature is |cos 2| / (1 + 2
// cos 2) at t = 2, well above 1 / r (which was answered before); over a box
// holding the apex, no bound.
TEST_F(BendingBound, SpindleTorusBoundsItsParallelsAndRefusesItsApex) {
  const double R = 1.0, r = 2.0;
  KROTorus* t = f->CreateTorus(Oblique(KROMathPoint(0.5, 0, 0)), R, 0.0, 2.0 * M_PI, r, -1.0, 2.0);
  const KROSurLimits box(0.0, R * M_PI, r * 1.5, r * 2.0);
  const double truth = std::fabs(std::cos(2.0)) / (R + r * std::cos(2.0));
  ASSERT_GT(truth, 1.0 / r);
  EXPECT_NEAR(DenseLargest(t, box, 100), truth, 1e-9 * truth);
  EXPECT_NEAR(KROSurfaceBendingBound(t, box), truth, 1e-12 * truth);
  EXPECT_NEAR(KROSurfaceBendingBound(t, KROSurLimits(0.0, 1.0, -r, r)), 1.0 / r, 1e-15);
  EXPECT_GE(KROSurfaceBendingBound(t, KROSurLimits(0.0, 1.0, r * 1.5, r * 2.5)), kNoBound);
  EXPECT_GE(KROSurfaceBendingBound(t, KROSurLimits(0.0, 1.0, r * 2.0 * M_PI / 3.0, r * 3.0)), kNoBound);
}

// A pcurve of a plane running along its u line with a short bump (a cubic
// B-spline whose one raised pole acts on [0.5, 0.5016] only): samples a
// fixed step apart all fall off the bump and see a straight line. Its bound
// is at least the bump's curvature found by a dense walk, or refused; over a
// stretch about the bump it is reached. A coincidence of the pcurve with the
// straight segment under it, or with a plane through that segment across
// the bump, leaves out the bump (the pcurve's sampled pieces count the
// margin its second derivative allows off their samples).
TEST_F(BendingBound, ShortBumpBetweenSamplesIsBoundedOrRefused) {
  KROPlane* plane = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 1, 0));
  const std::vector<double> breaks = {0.0, 0.5, 0.5004, 0.5008, 0.5012, 0.5016, 1.0};
  const KROKnotVector knots = Clamped(3, breaks);
  // Poles at the Greville abscissae keep u = t; the raised one is the
  // first whose support starts at 0.5.
  std::vector<double> flat = {0.0, 0.0, 0.0, 0.0};
  flat.insert(flat.end(), breaks.begin() + 1, breaks.end() - 1);
  flat.insert(flat.end(), {1.0, 1.0, 1.0, 1.0});
  const double height = 0.01;
  std::vector<KROMathPoint2D> poles;
  for (size_t i = 0; i + 4 < flat.size(); ++i) {
    const double g = (flat[i + 1] + flat[i + 2] + flat[i + 3]) / 3.0;
    poles.emplace_back(g, flat[i] == 0.5 ? height : 0.0);
  }
  KROPNurbs* bump = f->CreatePNurbs(plane, knots, poles);
  ASSERT_NEAR(bump->EvalPoint(0.25).GetY(), 0.0, 1e-15);
  ASSERT_NEAR(bump->EvalPoint(0.75).GetY(), 0.0, 1e-15);
  ASSERT_GT(bump->EvalPoint(0.5006).GetY(), 0.1 * height);
  // Every sample of a fixed step 1/128 sees the straight line.
  EXPECT_EQ(DenseLargest(bump, 0.0, 1.0, 128), 0.0);
  const double dense = DenseLargest(bump, 0.4995, 0.5021, 20000);
  ASSERT_GT(dense, 100.0);
  const double whole = KROCurveBendingBound(bump, 0.0, 1.0);
  EXPECT_GE(whole, dense);
  const double near = KROCurveBendingBound(bump, 0.4995, 0.5021);
  EXPECT_GE(near, dense);
  EXPECT_LT(near, kNoBound);

  KROLine* under = f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0));
  KROCrvLimits lb;
  under->GetLimits(lb);
  KROCoincidenceCrvCrv t(bump, KROCrvLimits(0.0, 1.0), under, lb, 0.0);
  t.Run();
  for (int i = 0; i < t.GetNbRanges(); ++i) {
    const double a0 = std::min(t.GetRange(i).a0, t.GetRange(i).a1), a1 = std::max(t.GetRange(i).a0, t.GetRange(i).a1);
    EXPECT_FALSE(a0 < 0.5006 && a1 > 0.5006) << a0 << " " << a1;
  }
  // The same against the plane y = 0, which the bump leaves.
  KROPlane* side = f->CreatePlane(KROMathPoint(0, 0, 0), KROMathVector(1, 0, 0), KROMathVector(0, 0, 1));
  KROCoincidenceCrvSur ts(bump, KROCrvLimits(0.0, 1.0), side, KROSurLimits(-1.0, 2.0, -1.0, 1.0), 0.0);
  ts.Run();
  for (int i = 0; i < ts.GetNbRanges(); ++i) {
    const double a0 = std::min(ts.GetRange(i).a0, ts.GetRange(i).a1);
    const double a1 = std::max(ts.GetRange(i).a0, ts.GetRange(i).a1);
    EXPECT_FALSE(a0 < 0.5006 && a1 > 0.5006) << a0 << " " << a1;
  }
}

// An edge curve of two segments meeting at a right angle: no curvature
// bound holds across the corner (a proof leaning on one would take points
// inside the corner as on it); each segment alone bends by 0, and a proof
// over the composite goes piece by piece.
TEST_F(BendingBound, CompositeEdgeCurveWithACornerIsRefused) {
  KROLine* a = f->CreateLine(KROMathPoint(0, 0, 0), KROMathPoint(1, 0, 0));
  KROLine* b = f->CreateLine(KROMathPoint(1, 0, 0), KROMathPoint(1, 1, 0));
  KROCrvLimits la, lb;
  a->GetLimits(la);
  b->GetLimits(lb);
  KROCurve* const curves[2] = {a, b};
  const int16_t orientations[2] = {1, 1};
  const KROCrvLimits limits[2] = {la, lb};
  KROEdgeCurve* corner = f->CreateCompositeEdgeCurve(2, curves, orientations, limits);
  EXPECT_GE(Bound(corner), kNoBound);
  EXPECT_EQ(Bound(f->CreateEdgeCurve(a)), 0.0);
  // Within one piece the composite is that piece.
  EXPECT_EQ(KROCurveBendingBound(corner, 0.2, 0.9), 0.0);
  EXPECT_EQ(KROCurveBendingBound(corner, 1.1, 1.7), 0.0);
  // The composite lies on the segment along its first piece, over that
  // piece and the start of the second within the resolution of it: its
  // pieces are proven one by one.
  KROLine* along = f->CreateLine(KROMathPoint(-1, 0, 0), KROMathPoint(3, 0, 0));
  KROCrvLimits lc, ll;
  corner->GetLimits(lc);
  along->GetLimits(ll);
  KROCoincidenceCrvCrv t(corner, lc, along, ll, 0.0);
  t.Run();
  ASSERT_EQ(t.GetNbRanges(), 1);
  EXPECT_NEAR(std::min(t.GetRange(0).a0, t.GetRange(0).a1), 0.0, 1e-9);
  const double end = std::max(t.GetRange(0).a0, t.GetRange(0).a1);
  EXPECT_GE(end, 1.0 - 1e-9);
  EXPECT_LE(end, 1.0 + f->GetResolution(0) * (1.0 + 1e-9));
}

}  // namespace
