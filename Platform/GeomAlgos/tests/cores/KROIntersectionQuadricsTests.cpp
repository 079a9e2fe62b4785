// Quadric pairs whose solutions are not conics (crossing cylinders, a cone
// and a cylinder): the curves, their count and closure, samples of the
// curves and of their pcurves on both surfaces within a tenth of the
// resolution, the same result in both argument orders.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "KROCone.h"
#include "KROCylinder.h"
#include "KROEdgeCurve.h"
#include "KROGeoFactory.h"
#include "KROIntersectionSurSur.h"
#include "KROMathAxis.h"
#include "KROPCurve.h"
#include "KROSphere.h"
#include "KROSurSurTestFixture.h"

namespace {

const double kPi = 3.14159265358979323846;

struct Result {
  int curves = 0;
  int closedPairs = 0;  // curves whose two ends are another curve's two ends
  double length = 0.0;
  std::vector<KROMathPoint> samples;
  std::vector<std::array<KROMathPoint, 2>> ends;
};

class Quadrics : public SurSurFactoryTest {
 protected:

  // Runs a with b; checks every curve's samples and pcurves on both
  // surfaces within a tenth of the resolution.
  Result Run(KROSurface* a, KROSurface* b) {
    Result r;
    std::unique_ptr<KROIntersectionSurSur> op(CreateIntersection(f, a, b, 0, 1));
    std::vector<std::pair<int, int>> numbers;
    op->BeginningCurve();
    while (op->NextCurve()) {
      ++r.curves;
      int s = -1, e = -1;
      op->GetStartingPointsIndex(s, e);
      numbers.push_back({s, e});
      KROEdgeCurve* edge = op->GetEdgeCurve();
      KROPCurve* pa = op->GetPCurve(a);
      KROPCurve* pb = op->GetPCurve(b);
      EXPECT_TRUE(pa && pb);
      if (!pa || !pb) continue;
      KROCrvLimits l;
      edge->GetLimits(l);
      const int n = 400;
      KROMathPoint prev;
      for (int i = 0; i <= n; ++i) {
        KROCrvParam t(l.GetLowValue() + (l.GetHighValue() - l.GetLowValue()) * i / n, edge);
        KROMathPoint p = edge->EvalPoint(t), qa, qb;
        edge->EvaluateCurve(pa, t, &qa);
        edge->EvaluateCurve(pb, t, &qb);
        EXPECT_LT(Off(a, p), 0.1 * kRes);
        EXPECT_LT(Off(b, p), 0.1 * kRes);
        EXPECT_LT(p.DistanceTo(qa), 0.1 * kRes);
        EXPECT_LT(p.DistanceTo(qb), 0.1 * kRes);
        if (i > 0) r.length += p.DistanceTo(prev);
        prev = p;
        r.samples.push_back(p);
        if (i == 0) r.ends.push_back({p, p});
        if (i == n) r.ends.back()[1] = p;
      }
    }
    for (size_t i = 0; i < numbers.size(); ++i)
      for (size_t j = 0; j < numbers.size(); ++j)
        if (i != j && numbers[i].first == numbers[j].second && numbers[i].second == numbers[j].first) ++r.closedPairs;
    return r;
  }

  // Both orders: the same count, closure and length, each covering the other.
  Result Both(KROSurface* a, KROSurface* b) {
    Result r1 = Run(a, b);
    Result r2 = Run(b, a);
    EXPECT_EQ(r1.curves, r2.curves);
    EXPECT_EQ(r1.closedPairs, r2.closedPairs);
    EXPECT_NEAR(r1.length, r2.length, 1.0e-3 * (1.0 + r1.length));
    for (const Result* x : {&r1, &r2}) {
      const Result* y = x == &r1 ? &r2 : &r1;
      for (size_t i = 0; i < x->samples.size(); i += 7) {
        double best = 1.0e300;
        for (const KROMathPoint& q : y->samples) best = std::min(best, x->samples[i].DistanceTo(q));
        EXPECT_LT(best, 0.05);
      }
    }
    return r1;
  }

  // In both orders: no curve, one point, at touch on both surfaces.
  void OnlyPoint(KROSurface* s1, KROSurface* s2, const KROMathPoint& touch) {
    for (int order = 0; order < 2; ++order) {
      SCOPED_TRACE(order);
      KROSurface* a = order ? s2 : s1;
      KROSurface* b = order ? s1 : s2;
      std::unique_ptr<KROIntersectionSurSur> op(CreateIntersection(f, a, b, 0, 1));
      EXPECT_EQ(op->GetNumberOfCurves(), 0);
      ASSERT_EQ(op->GetNumberOfPoints(), 1);
      op->BeginningPoint();
      ASSERT_TRUE(op->NextPoint());
      EXPECT_LT(op->GetPointPosition().DistanceTo(touch), 0.1 * kRes);
      KROSurParam pa, pb;
      op->GetPointParams(pa, pb);
      EXPECT_LT(a->EvalPoint(pa).DistanceTo(touch), 0.1 * kRes);
      EXPECT_LT(b->EvalPoint(pb).DistanceTo(touch), 0.1 * kRes);
    }
  }

  // The length of a smooth closed curve given by t in [0, 2 pi], by
  // composite Simpson's rule with many panels.
  static double LoopLength(const std::function<KROMathVector(double)>& derivative) {
    const int n = 20000;
    const double h = 2.0 * kPi / n;
    double s = 0.0;
    for (int i = 0; i <= n; ++i) {
      const double w = (i == 0 || i == n) ? 1.0 : (i % 2 ? 4.0 : 2.0);
      s += w * derivative(i * h).Norm();
    }
    return s * h / 3.0;
  }

  // A cylinder of radius r about z; one about the line y = dy, z = dz along
  // x, for x in [-10, xMax].
  KROCylinder* AboutZ(double r) { return f->CreateCylinder(KROMathAxis(), r, -10.0, 10.0, 0.0, 2.0 * kPi); }
  KROCylinder* AboutX(double r, double dy = 0.0, double dz = 0.0, double xMax = 10.0) {
    return f->CreateCylinder(AlongX(KROMathPoint(0, dy, dz)), r, -10.0, xMax, 0.0, 2.0 * kPi);
  }
  static KROMathAxis AlongX(const KROMathPoint& o) {
    return KROMathAxis(o, KROMathDirection(0, 1, 0), KROMathDirection(0, 0, 1), KROMathDirection(1, 0, 0));
  }

};

}  // namespace

// Radii 5 (about z) and 3 (about x): two loops, x = +-sqrt(25 - 9 cos^2 t),
// y = 3 cos t, z = 3 sin t, each answered as two halves.
TEST_F(Quadrics, PerpendicularCylindersOfRadiiFiveAndThree) {
  Result r = Both(AboutZ(5.0), AboutX(3.0));
  EXPECT_EQ(r.curves, 4);
  EXPECT_EQ(r.closedPairs, 4);
  const double loop = LoopLength([](double t) {
    const double x = std::sqrt(25.0 - 9.0 * std::cos(t) * std::cos(t));
    return KROMathVector(9.0 * std::cos(t) * std::sin(t) / x, -3.0 * std::sin(t), 3.0 * std::cos(t));
  });
  EXPECT_NEAR(r.length, 2.0 * loop, 1.0e-3);
}

// Equal radii, axes crossing at right angles: two ellipses through the two
// places where the branches touch, (0, +-5, 0).
TEST_F(Quadrics, PerpendicularCylindersOfEqualRadiiCrossAtTwoPoints) {
  Result r = Both(AboutZ(5.0), AboutX(5.0));
  // Each ellipse (semi-axes 5 sqrt 2 and 5) is cut at both crossings.
  EXPECT_EQ(r.curves, 4);
  const double a = 5.0 * std::sqrt(2.0), b = 5.0;
  const double ellipse = LoopLength([&](double t) { return KROMathVector(-a * std::sin(t), b * std::cos(t), 0.0); });
  EXPECT_NEAR(r.length, 2.0 * ellipse, 1.0e-3);
  for (const auto& e : r.ends)
    for (const KROMathPoint& p : e) EXPECT_NEAR(std::fabs(p.GetY()), 5.0, kRes);
}

// Equal radii, the axes a unit apart: one loop through the two turning
// points of the algebraic form (where the two roots along a ruling meet).
TEST_F(Quadrics, OffsetCylindersOfEqualRadiiMakeOneLoop) {
  Result r = Both(AboutZ(5.0), AboutX(5.0, 1.0));
  EXPECT_EQ(r.curves, 2);
  EXPECT_EQ(r.closedPairs, 2);
}

// The small cylinder held to x <= 4.5: the loop at x > 0 is cut into two
// pieces ending exactly on the border; the other loop stays whole.
TEST_F(Quadrics, LoopCutByTheLimits) {
  Result r = Both(AboutZ(5.0), AboutX(3.0, 0.0, 0.0, 4.5));
  EXPECT_EQ(r.curves, 4);
  EXPECT_EQ(r.closedPairs, 2);
  int onBorder = 0;
  for (const auto& e : r.ends)
    for (const KROMathPoint& p : e) {
      EXPECT_LE(p.GetX(), 4.5 + 1.0e-9);
      if (std::fabs(p.GetX() - 4.5) <= 1.0e-9) ++onBorder;
    }
  EXPECT_EQ(onBorder, 4);
}

// The big cylinder held to a sliver of its angle, [0.05, 0.15]: two short
// pieces of the loop at x > 0 lie in it, between the places where a coarse
// sampling of the small cylinder's angle would look.
TEST_F(Quadrics, PiecesInsideASliver) {
  KROCylinder* sliver = f->CreateCylinder(KROMathAxis(), 5.0, -10.0, 10.0, 0.05, 0.15);
  Result r = Both(sliver, AboutX(3.0));
  EXPECT_EQ(r.curves, 2);
  for (const auto& e : r.ends) {
    for (const KROMathPoint& p : e) {
      const double angle = std::atan2(p.GetY(), p.GetX());
      EXPECT_LT(std::min(std::fabs(angle - 0.05), std::fabs(angle - 0.15)), 1.0e-9);
    }
  }
}

// The big cylinder held to a small window of its parameters whose corner
// the loop at x > 0 just cuts: a stretch of a few hundredths, far shorter
// than the loop's chords, lies inside and is found whole.
TEST_F(Quadrics, StretchAcrossACornerOfTheWindow) {
  // The loop by the small cylinder's angle: its parameters on the big one.
  auto uv = [](double t) {
    const double x = std::sqrt(25.0 - 9.0 * std::cos(t) * std::cos(t));
    return std::array<double, 2>{std::atan2(3.0 * std::cos(t), x), 3.0 * std::sin(t)};
  };
  const double t0 = 0.3, dt = 1.0e-6;
  const std::array<double, 2> p = uv(t0), q = uv(t0 + dt);
  double du = q[0] - p[0], dv = q[1] - p[1];
  const double n = std::hypot(du, dv);
  du /= n;
  dv /= n;
  // The window's centre off the loop along its normal, so that only the
  // window's corner towards the loop lies across it, by 0.003.
  const double h = 0.2, cut = 0.003;
  const double nu = dv, nv = -du;  // the normal, pointing to u > 0
  const double m = h * (std::fabs(nu) + std::fabs(nv)) - cut;
  const double cu = p[0] + m * nu, cv = p[1] + m * nv;
  const double umin = cu - h, umax = cu + h, vmin = cv - h, vmax = cv + h;
  KROCylinder* window = f->CreateCylinder(KROMathAxis(), 5.0, vmin, vmax, umin, umax);
  // The length inside by fine steps of the loop.
  double truth = 0.0;
  for (double t = t0 - 0.2; t < t0 + 0.2; t += dt) {
    const std::array<double, 2> a = uv(t);
    if (a[0] >= umin && a[0] <= umax && a[1] >= vmin && a[1] <= vmax) {
      const double x0 = std::sqrt(25.0 - 9.0 * std::cos(t) * std::cos(t));
      const double x1 = std::sqrt(25.0 - 9.0 * std::cos(t + dt) * std::cos(t + dt));
      truth += std::sqrt((x1 - x0) * (x1 - x0) + 9.0 * (2.0 - 2.0 * std::cos(dt)));
    }
  }
  ASSERT_GT(truth, 0.01);
  ASSERT_LT(truth, 0.1);
  Result r = Both(window, AboutX(3.0));
  EXPECT_EQ(r.curves, 1);
  EXPECT_NEAR(r.length, truth, 1.0e-4);
}

// A cone about z (radius 4 at the origin, half-angle 20 degrees) and a
// cylinder of radius 2 about the line y = 0, z = 1: the cylinder pierces the
// cone on both sides, two loops.
TEST_F(Quadrics, ConeAndCylinder) {
  const double half = 20.0 * kPi / 180.0;
  KROCone* cone = f->CreateCone(KROMathAxis(), 4.0, 0.5 * kPi - half, 0.0, 2.0 * kPi, -8.0, 8.0);
  Result r = Both(cone, AboutX(2.0, 0.0, 1.0));
  EXPECT_EQ(r.curves, 4);
  EXPECT_EQ(r.closedPairs, 4);
  // Symmetric in x: as much length on each side.
  double plus = 0.0, minus = 0.0;
  for (const KROMathPoint& p : r.samples) (p.GetX() > 0.0 ? plus : minus) += 1.0;
  EXPECT_EQ(plus, minus);
}
// A sphere of radius 5 pierced by a cylinder of radius 2 about the line
// y = 1, z = 0 (its poles off the solution): two loops, one on each side.
TEST_F(Quadrics, SphereAndCylinder) {
  KROSphere* sphere = f->CreateSphere(KROMathPoint(0, 0, 0), 5.0);
  Result r = Both(sphere, AboutX(2.0, 1.0));
  EXPECT_EQ(r.curves, 4);
  EXPECT_EQ(r.closedPairs, 4);
  // x^2 = 25 - y^2 - z^2 = 25 - 1 - 4 - 2 (2 cos t) on the cylinder
  // (y = 1 + 2 cos t, z = 2 sin t).
  const double loop = LoopLength([](double t) {
    const double x = std::sqrt(20.0 - 4.0 * std::cos(t));
    return KROMathVector(2.0 * std::sin(t) / x, -2.0 * std::sin(t), 2.0 * std::cos(t));
  });
  EXPECT_NEAR(r.length, 2.0 * loop, 1.0e-3);
}

// A cone (apex at the origin, half-angle 30 degrees, about z) and a
// cylinder of radius 5 about the line y = 0, z = 10, both tangent to the
// sphere of radius 5 about (0, 0, 10): two ellipses in the planes
// x = +-(2 / sqrt 3)(z - 7.5), crossing where the branches touch,
// (0, +-5 cos 30, 7.5). Each ellipse is cut at both places.
TEST_F(Quadrics, ConeAndCylinderTangentToOneSphereCrossAtTwoPoints) {
  const double half = kPi / 6.0;
  KROCylinder* cyl = f->CreateCylinder(AlongX(KROMathPoint(0, 0, 10)), 5.0, -20.0, 20.0, 0.0, 2.0 * kPi);
  const double ellipse = LoopLength([](double t) {
    return KROMathVector(10.0 / std::sqrt(3.0) * std::cos(t), -5.0 * std::sin(t), 5.0 * std::cos(t));
  });
  // The cone's angle starting along x, then along y: the crossings at a
  // quarter turn of the cone's angle, then on its seam.
  for (int seam = 0; seam < 2; ++seam) {
    SCOPED_TRACE(seam);
    KROMathAxis ca(KROMathPoint(0, 0, 10), seam ? KROMathDirection(0, 1, 0) : KROMathDirection(1, 0, 0),
                   seam ? KROMathDirection(-1, 0, 0) : KROMathDirection(0, 1, 0), KROMathDirection(0, 0, 1));
    KROCone* cone = f->CreateCone(ca, 10.0 * std::tan(half), 0.5 * kPi - half, 0.0, 2.0 * kPi, -11.5, 10.0);
    Result r = Both(cone, cyl);
    EXPECT_EQ(r.curves, 4);
    EXPECT_NEAR(r.length, 2.0 * ellipse, 1.0e-3);
    for (const auto& e : r.ends) {
      for (const KROMathPoint& p : e) {
        EXPECT_NEAR(p.GetX(), 0.0, 0.1 * kRes);
        EXPECT_NEAR(std::fabs(p.GetY()), 5.0 * std::cos(half), 0.1 * kRes);
        EXPECT_NEAR(p.GetZ(), 7.5, 0.1 * kRes);
      }
      EXPECT_GT(e[0].DistanceTo(e[1]), 1.0);
    }
  }
}

// Cylinders of radii 5 (about z) and 2 (about a line through (0, 7, 0) at
// 30 degrees to the x axis in the plane y = 7) touch at the single place
// (0, 5, 0): no curve, that point.
TEST_F(Quadrics, CylindersTouchingAtAPoint) {
  KROCylinder* c1 = AboutZ(5.0);
  const double c = std::cos(kPi / 6.0), s = std::sin(kPi / 6.0);
  KROMathAxis tilted(KROMathPoint(0, 7, 0), KROMathDirection(0, 1, 0), KROMathDirection(-s, 0, c),
                     KROMathDirection(c, 0, s));
  KROCylinder* c2 = f->CreateCylinder(tilted, 2.0, -10.0, 10.0, 0.0, 2.0 * kPi);
  OnlyPoint(c1, c2, KROMathPoint(0, 5, 0));
}

// A cone about z (radius 4 at z = 0, half-angle 20 degrees) and a cylinder
// of radius 1 about the line along x through (0, 4, 0) + n, n the cone's
// outer normal there: the cylinder touches the cone at (0, 4, 0) only.
TEST_F(Quadrics, ConeAndCylinderTouchingAtAPoint) {
  const double half = 20.0 * kPi / 180.0;
  KROCone* cone = f->CreateCone(KROMathAxis(), 4.0, 0.5 * kPi - half, 0.0, 2.0 * kPi, -8.0, 8.0);
  KROCylinder* cyl = AboutX(1.0, 4.0 + std::cos(half), -std::sin(half));
  OnlyPoint(cone, cyl, KROMathPoint(0, 4, 0));
}

// Spheres touching a cylinder or another sphere from outside and from
// inside at one place: that point only, decided in closed form; moved
// apart by twice the resolution, nothing.
TEST_F(Quadrics, SpheresTouchingACylinderOrASphereAtAPoint) {
  OnlyPoint(AboutZ(2.0), f->CreateSphere(KROMathPoint(5, 0, 1), 3.0), KROMathPoint(2, 0, 1));
  OnlyPoint(AboutZ(5.0), f->CreateSphere(KROMathPoint(2, 0, 1), 3.0), KROMathPoint(5, 0, 1));
  KROSphere* big = f->CreateSphere(KROMathPoint(0, 0, 0), 5.0);
  OnlyPoint(big, f->CreateSphere(KROMathPoint(10, 0, 0), 5.0), KROMathPoint(5, 0, 0));
  OnlyPoint(big, f->CreateSphere(KROMathPoint(2, 0, 0), 3.0), KROMathPoint(5, 0, 0));
  const double apart = 2.0 * kRes;
  const std::pair<KROSurface*, KROSurface*> gaps[] = {
      {AboutZ(2.0), f->CreateSphere(KROMathPoint(5 + apart, 0, 1), 3.0)},
      {big, f->CreateSphere(KROMathPoint(10 + apart, 0, 0), 5.0)}};
  for (const auto& g : gaps) {
    std::unique_ptr<KROIntersectionSurSur> op(CreateIntersection(f, g.first, g.second, 0, 1));
    EXPECT_EQ(op->GetNumberOfCurves(), 0);
    EXPECT_EQ(op->GetNumberOfPoints(), 0);
  }
}

// A sphere of radius 5 about the origin and the cylinder of radius 2.5
// about the line x = 2.5, y = 0: the figure-eight through the double point
// (5, 0, 0), two loops (2.5 + 2.5 cos t, 2.5 sin t, +-5 sin(t / 2)). The sphere's axis along z puts both poles on the curve (crossed
// from one meridian to the opposite one), along x one pole on the double
// point, along y none. Whatever the axis: the same curves, samples and
// pcurves on both surfaces within a tenth of the resolution, and every
// curve ending exactly on the double point, its pcurves too.
class QuadricsThroughPoles : public Quadrics, public ::testing::WithParamInterface<int> {};

TEST_P(QuadricsThroughPoles, FigureEightOfASphereAndACylinder) {
  const KROMathDirection x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
  const KROMathAxis axes[3] = {KROMathAxis(), KROMathAxis(KROMathPoint(0, 0, 0), y, z, x),
                               KROMathAxis(KROMathPoint(0, 0, 0), z, x, y)};
  KROSphere* sphere = f->CreateSphere(axes[GetParam()], 5.0);
  KROCylinder* cyl = f->CreateCylinder(KROMathAxis(KROMathPoint(2.5, 0, 0)), 2.5, -6.0, 6.0, 0.0, 2.0 * kPi);
  Result r = Both(sphere, cyl);
  EXPECT_GE(r.curves, 2);
  const double truth = 2.0 * LoopLength([](double t) {
    return KROMathVector(-2.5 * std::sin(t), 2.5 * std::cos(t), 2.5 * std::cos(0.5 * t));
  });
  EXPECT_NEAR(r.length, truth, 1.0e-3);
  // Each loop is answered as two halves, from the double point to its top
  // (0, 0, +-5) (on the poles when the axis is along z).
  EXPECT_EQ(r.curves, 4);
  const KROMathPoint ends[3] = {KROMathPoint(5, 0, 0), KROMathPoint(0, 0, 5), KROMathPoint(0, 0, -5)};
  auto nearest = [&](const KROMathPoint& p) {
    double best = 1.0e300;
    for (const KROMathPoint& q : ends) best = std::min(best, p.DistanceTo(q));
    return best;
  };
  for (int order = 0; order < 2; ++order) {
    SCOPED_TRACE(order);
    KROSurface* a = order ? static_cast<KROSurface*>(cyl) : sphere;
    KROSurface* b = order ? static_cast<KROSurface*>(sphere) : cyl;
    std::unique_ptr<KROIntersectionSurSur> op(CreateIntersection(f, a, b, 0, 1));
    op->BeginningCurve();
    while (op->NextCurve()) {
      KROEdgeCurve* e = op->GetEdgeCurve();
      int onDouble = 0;
      for (const KROCrvParam& t : {e->GetStartParam(), e->GetEndParam()}) {
        const KROMathPoint p = e->EvalPoint(t);
        EXPECT_LT(nearest(p), 1.0e-9);
        if (p.DistanceTo(ends[0]) < 1.0) ++onDouble;
        for (KROSurface* s : {a, b}) {
          KROMathPoint q;
          e->EvaluateCurve(op->GetPCurve(s), t, &q);
          EXPECT_LT(nearest(q), 1.0e-9);
        }
      }
      EXPECT_EQ(onDouble, 1);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(SphereAxes, QuadricsThroughPoles, ::testing::Values(0, 1, 2));

// The same sphere and the cylinder of radius 2 about the line x = 2, y = 0:
// two closed loops (2 + 2 cos t, 2 sin t, +-sqrt(17 - 8 cos t)), each
// through a pole when the sphere's axis is along z, through none when it is
// along y: the same curves either way.
TEST_F(Quadrics, ClosedLoopsThroughThePoles) {
  const KROMathDirection x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
  const double loop = LoopLength([](double t) {
    return KROMathVector(-2.0 * std::sin(t), 2.0 * std::cos(t), 4.0 * std::sin(t) / std::sqrt(17.0 - 8.0 * std::cos(t)));
  });
  KROCylinder* cyl = f->CreateCylinder(KROMathAxis(KROMathPoint(2, 0, 0)), 2.0, -6.0, 6.0, 0.0, 2.0 * kPi);
  for (const KROMathAxis& axis : {KROMathAxis(), KROMathAxis(KROMathPoint(0, 0, 0), z, x, y)}) {
    Result r = Both(f->CreateSphere(axis, 5.0), cyl);
    EXPECT_EQ(r.closedPairs, r.curves);
    EXPECT_NEAR(r.length, 2.0 * loop, 1.0e-3);
  }
}

// The same loops, sampled finely near the poles: through a pole the pcurves
// on the sphere and on the cylinder follow the 3D curve as closely as with
// the poles away from the curve, in both argument orders.
TEST_F(Quadrics, PCurvesThroughThePolesFollowTheCurve) {
  const KROMathDirection x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
  KROCylinder* cyl = f->CreateCylinder(KROMathAxis(KROMathPoint(2, 0, 0)), 2.0, -6.0, 6.0, 0.0, 2.0 * kPi);
  double worst[2] = {0.0, 0.0};
  int k = 0;
  for (const KROMathAxis& axis : {KROMathAxis(), KROMathAxis(KROMathPoint(0, 0, 0), z, x, y)}) {
    KROSphere* sphere = f->CreateSphere(axis, 5.0);
    for (int order = 0; order < 2; ++order) {
      KROSurface* a = order ? static_cast<KROSurface*>(cyl) : sphere;
      KROSurface* b = order ? static_cast<KROSurface*>(sphere) : cyl;
      std::unique_ptr<KROIntersectionSurSur> op(CreateIntersection(f, a, b, 0, 1));
      op->BeginningCurve();
      while (op->NextCurve()) {
        KROEdgeCurve* edge = op->GetEdgeCurve();
        KROCrvLimits l;
        edge->GetLimits(l);
        const int n = 20000;
        for (int i = 0; i <= n; ++i) {
          const KROCrvParam t(l.GetLowValue() + (l.GetHighValue() - l.GetLowValue()) * i / n, edge);
          const KROMathPoint p = edge->EvalPoint(t);
          // Densest within a tenth of the radius of a pole, where the
          // parameters of the sphere turn fastest.
          if (k == 0 && std::hypot(p.GetX(), p.GetY()) > 0.5 && i % 50 != 0) continue;
          for (KROSurface* s : {a, b}) {
            KROMathPoint q;
            edge->EvaluateCurve(op->GetPCurve(s), t, &q);
            worst[k] = std::max(worst[k], p.DistanceTo(q));
          }
        }
      }
    }
    ++k;
  }
  // The curves and pcurves are fitted within 1e-4 of the resolution.
  EXPECT_LT(worst[1], 1.0e-4 * kRes);
  EXPECT_LT(worst[0], 1.0e-4 * kRes);
}
