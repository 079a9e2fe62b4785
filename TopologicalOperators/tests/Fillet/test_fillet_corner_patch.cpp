// The corner patch of three fillets at a box's corner (KROBlendCornerPatch),
// against the fillets it must meet: each fillet k is the cylinder of radius
// r_k about the line at r_k from the two faces it rolls on, its contact on
// face f at r_k from edge k; each face is its plane. The truths are these
// closed forms, independent of the patch's own formula: the patch's sides
// lie on the cylinders' sections and the planes with their normals there,
// the gap arcs meet the tracks' ends tangentially, the patch's normal is
// square to its own derivatives (taken by differences) and the patch stays
// in the body's octant. Radii 1, 2, 3 in all six orders, equal radii (the
// ball corner), two equal (1, 3, 3) and a wide spread (9.5, 0.5, 4), in
// place at B's corner (10, 20, 30) and turned.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "KROBlendCornerPatch.h"
#include "KROMathConstants.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"

namespace {

constexpr double kResolution = 1.0e-6;
constexpr double kClose = 1.0e-10;

// v turned by angle about the unit axis (Rodrigues).
KROMathVector Turn(const KROMathVector& v, const KROMathVector& axis, double angle) {
  return v * std::cos(angle) + (axis ^ v) * std::sin(angle) + axis * ((axis * v) * (1 - std::cos(angle)));
}

struct Frame {
  KROMathPoint corner;
  KROMathVector edges[3];
};

// B = [0, 10] x [0, 20] x [0, 30] at its corner (10, 20, 30), the edges
// into the body, in place or turned about (1, 2, 3) by 30 degrees about
// the origin.
Frame CornerOfB(bool turned) {
  Frame f{KROMathPoint(10, 20, 30), {KROMathVector(-1, 0, 0), KROMathVector(0, -1, 0), KROMathVector(0, 0, -1)}};
  if (!turned) return f;
  const KROMathVector axis = KROMathVector(1, 2, 3) / std::sqrt(14.0);
  const double angle = KROPI / 6;
  const KROMathVector c = Turn(f.corner - KROMathPoint(0, 0, 0), axis, angle);
  f.corner = KROMathPoint(0, 0, 0) + c;
  for (KROMathVector& e : f.edges) e = Turn(e, axis, angle);
  return f;
}

void Others(int k, int& i, int& j) {
  i = k == 0 ? 1 : 0;
  j = k == 2 ? 1 : 2;
}

double Coordinate(const Frame& f, const KROMathPoint& p, int k) { return (p - f.corner) * f.edges[k]; }

// Distance from p to the axis of fillet k and the fillet's outward normal
// at the foot (from the axis to p).
double FromAxis(const Frame& f, const double radii[3], int k, const KROMathPoint& p, KROMathVector& normal) {
  int i = 0, j = 0;
  Others(k, i, j);
  const KROMathVector d = p - f.corner;
  const KROMathVector across = f.edges[i] * (d * f.edges[i] - radii[k]) + f.edges[j] * (d * f.edges[j] - radii[k]);
  normal = across.Normalized();
  return across.Norm();
}

struct Case {
  double radii[3];
};

class CornerPatch : public ::testing::TestWithParam<bool> {};

std::vector<Case> Cases() {
  std::vector<Case> cases;
  std::vector<double> r = {1, 2, 3};
  do cases.push_back({{r[0], r[1], r[2]}});
  while (std::next_permutation(r.begin(), r.end()));
  cases.push_back({{2, 2, 2}});
  cases.push_back({{1, 3, 3}});
  cases.push_back({{9.5, 0.5, 4}});
  return cases;
}

// The setbacks, and the end arcs on the fillets' sections there with the
// fillets' normals: along the side nu_k = 0 the patch is on fillet k's
// cylinder, in the plane q_k = m_k, its normal the cylinder's.
TEST_P(CornerPatch, SidesOnTheFilletsSectionsWithTheirNormals) {
  const Frame f = CornerOfB(GetParam());
  for (const Case& c : Cases()) {
    SCOPED_TRACE(::testing::Message() << "radii " << c.radii[0] << ", " << c.radii[1] << ", " << c.radii[2]);
    KROBlendCornerPatch patch;
    ASSERT_TRUE(patch.Set(f.corner, f.edges, c.radii, kResolution));
    const double r = std::min({c.radii[0], c.radii[1], c.radii[2]});
    EXPECT_DOUBLE_EQ(patch.GetBallRadius(), r);
    for (int k = 0; k < 3; ++k) {
      int i = 0, j = 0;
      Others(k, i, j);
      const double m = c.radii[i] + c.radii[j] - r;
      EXPECT_NEAR(patch.GetSetback(k), m, kClose);
      // Beyond both tracks' crossings with the other fillets.
      EXPECT_GE(m, std::max(c.radii[i], c.radii[j]) - kClose);
      KROMathPoint centre, first, second;
      patch.GetEndArc(k, centre, first, second);
      KROMathVector n;
      EXPECT_NEAR(FromAxis(f, c.radii, k, centre, n), 0, kClose);
      EXPECT_NEAR(Coordinate(f, first, i), 0, kClose);
      EXPECT_NEAR(Coordinate(f, first, j), c.radii[k], kClose);
      EXPECT_NEAR(Coordinate(f, second, j), 0, kClose);
      EXPECT_NEAR(Coordinate(f, second, i), c.radii[k], kClose);
      for (const KROMathPoint& p : {centre, first, second}) EXPECT_NEAR(Coordinate(f, p, k), m, kClose);
      // The side nu_k = 0, from face j's normal to face i's.
      constexpr int kSteps = 16;
      for (int s = 1; s < kSteps; ++s) {
        const double a = KROPI / 2 * s / kSteps;
        double nu[3];
        nu[k] = 0;
        nu[i] = std::cos(a);
        nu[j] = std::sin(a);
        KROMathPoint p;
        KROMathVector normal;
        ASSERT_TRUE(patch.Evaluate(nu, p, normal));
        EXPECT_NEAR(Coordinate(f, p, k), m, kClose);
        EXPECT_NEAR(FromAxis(f, c.radii, k, p, n), c.radii[k], kClose);
        EXPECT_NEAR((normal - n).Norm(), 0, kClose);
      }
    }
  }
}

// The gap arcs on the faces: on the plane, from the end of one fillet's
// track to the end of the other's, tangent to both tracks there; the patch
// touches the face along it (the normals' corner approached from every
// direction ends on the arc, with the face's normal).
TEST_P(CornerPatch, GapArcsCloseTheTracksTangentially) {
  const Frame f = CornerOfB(GetParam());
  for (const Case& c : Cases()) {
    SCOPED_TRACE(::testing::Message() << "radii " << c.radii[0] << ", " << c.radii[1] << ", " << c.radii[2]);
    KROBlendCornerPatch patch;
    ASSERT_TRUE(patch.Set(f.corner, f.edges, c.radii, kResolution));
    const double r = std::min({c.radii[0], c.radii[1], c.radii[2]});
    for (int k = 0; k < 3; ++k) {
      int i = 0, j = 0;
      Others(k, i, j);
      EXPECT_NEAR(patch.GetGapRadius(k), c.radii[k] - r, kClose);
      KROMathPoint centre, first, second;
      patch.GetGapArc(k, centre, first, second);
      // Fillet i rolls on face k at r_i from edge i (q_j = r_i) and its
      // track ends at its setback (q_i = m_i); fillet j likewise.
      EXPECT_NEAR(Coordinate(f, first, k), 0, kClose);
      EXPECT_NEAR(Coordinate(f, first, j), c.radii[i], kClose);
      EXPECT_NEAR(Coordinate(f, first, i), patch.GetSetback(i), kClose);
      EXPECT_NEAR(Coordinate(f, second, k), 0, kClose);
      EXPECT_NEAR(Coordinate(f, second, i), c.radii[j], kClose);
      EXPECT_NEAR(Coordinate(f, second, j), patch.GetSetback(j), kClose);
      // Tangent to the tracks: at each end the arc's tangent runs along the
      // track's edge.
      if (patch.GetGapRadius(k) > kResolution) {
        const double h = 1.0e-6;
        const KROMathVector t0 = (patch.GapPoint(k, h) - patch.GapPoint(k, 0)).Normalized();
        const KROMathVector t1 = (patch.GapPoint(k, KROPI / 2) - patch.GapPoint(k, KROPI / 2 - h)).Normalized();
        EXPECT_NEAR(std::fabs(t0 * f.edges[i]), 1, 1.0e-9);
        EXPECT_NEAR(std::fabs(t1 * f.edges[j]), 1, 1.0e-9);
      }
      // The patch near face k's normal, from the direction a: the arc's
      // point at a, within the order of the step.
      for (double a : {0.0, KROPI / 7, KROPI / 4, KROPI / 3, KROPI / 2}) {
        const double e = 1.0e-7;
        double nu[3];
        nu[k] = 1;
        nu[j] = e * std::cos(a);
        nu[i] = e * std::sin(a);
        if (nu[i] == 0 && nu[j] == 0) continue;
        KROMathPoint p;
        KROMathVector normal;
        ASSERT_TRUE(patch.Evaluate(nu, p, normal));
        EXPECT_LT(p.DistanceTo(patch.GapPoint(k, a)), 100 * e * (c.radii[0] + c.radii[1] + c.radii[2]));
        EXPECT_NEAR(normal * f.edges[k], -1, 1.0e-12);
      }
    }
  }
}

// Inside: the patch's normal is square to its derivatives (the surface is
// tangent to the plane the normal gives, so it meets every side with the
// side's normal, without a crease), the normal points out of the octant
// and the patch stays in it. Equal radii: the ball's sphere.
TEST_P(CornerPatch, NormalSquareToTheSurfaceAndInsideTheOctant) {
  const Frame f = CornerOfB(GetParam());
  for (const Case& c : Cases()) {
    SCOPED_TRACE(::testing::Message() << "radii " << c.radii[0] << ", " << c.radii[1] << ", " << c.radii[2]);
    KROBlendCornerPatch patch;
    ASSERT_TRUE(patch.Set(f.corner, f.edges, c.radii, kResolution));
    const bool ball = c.radii[0] == c.radii[1] && c.radii[1] == c.radii[2];
    const double h = 1.0e-5;
    constexpr int kSteps = 12;
    for (int s = 1; s < kSteps; ++s)
      for (int t = 1; t < kSteps; ++t) {
        // Longitude and colatitude in the octant.
        const double phi = KROPI / 2 * s / kSteps, theta = KROPI / 2 * t / kSteps;
        auto at = [&](double ph, double th, KROMathPoint& p, KROMathVector& n) {
          const double nu[3] = {std::sin(th) * std::cos(ph), std::sin(th) * std::sin(ph), std::cos(th)};
          return patch.Evaluate(nu, p, n);
        };
        KROMathPoint p, pu, pv;
        KROMathVector n, nu, nv;
        ASSERT_TRUE(at(phi, theta, p, n));
        ASSERT_TRUE(at(phi + h, theta, pu, nu));
        ASSERT_TRUE(at(phi, theta + h, pv, nv));
        const KROMathVector du = pu - p, dv = pv - p;
        EXPECT_LT(std::fabs(du.Normalized() * n), 1.0e-4);
        EXPECT_LT(std::fabs(dv.Normalized() * n), 1.0e-4);
        for (int k = 0; k < 3; ++k) {
          EXPECT_GT(Coordinate(f, p, k), 0);
          EXPECT_LT(n * f.edges[k], 0);
        }
        if (ball) {
          const double r = c.radii[0];
          const double q[3] = {r, r, r};
          EXPECT_NEAR(p.DistanceTo(patch.ToWorld(q)), r, kClose);
        }
      }
  }
}

// A corner that is not square, a null radius or a null edge: refused.
TEST_P(CornerPatch, CornersNotSquareOrRadiiNullRefused) {
  const Frame f = CornerOfB(GetParam());
  const double radii[3] = {1, 2, 3};
  KROBlendCornerPatch patch;
  Frame skew = f;
  skew.edges[2] = f.edges[2] + f.edges[0] * 0.01;
  EXPECT_FALSE(patch.Set(skew.corner, skew.edges, radii, kResolution));
  EXPECT_FALSE(patch.IsSet());
  const double none[3] = {1, 0, 3};
  EXPECT_FALSE(patch.Set(f.corner, f.edges, none, kResolution));
  Frame null = f;
  null.edges[1] = KROMathVector(0, 0, 0);
  EXPECT_FALSE(patch.Set(null.corner, null.edges, radii, kResolution));
  ASSERT_TRUE(patch.Set(f.corner, f.edges, radii, kResolution));
  KROMathPoint p;
  KROMathVector n;
  const double corner[3] = {0, 0, 1}, outside[3] = {-1, 1, 1};
  EXPECT_FALSE(patch.Evaluate(corner, p, n));
  EXPECT_FALSE(patch.Evaluate(outside, p, n));
}

// The volume the corner takes off B beyond its three fillets. The region R
// between the corner O and the patch, inside the box [0, m_1] x [0, m_2] x
// [0, m_3] of the setbacks, is bounded by the faces through O (x . n = 0
// there), the fillets' sections at q_k = m_k (the square of side r_k less
// its quarter disc, sigma_k = r_k^2 (1 - pi / 4), at x . n = m_k) and the
// patch, so by the divergence theorem
//   V(R) = (sum_k m_k sigma_k + integral over the patch of x . n dA) / 3.
// The patch integral is taken on the normals' triangle in three charts, one
// about each corner e_k (nu_k = 1, nu_i = s cos a, nu_j = s sin a, the part
// where nu_k is the largest, a split at pi / 4), where the integrand is
// analytic up to the border: Gauss-Legendre of 24 and 48 nodes a side, the
// difference between the two the error bound stated. The patch is
// re-derived here from its definition in the local frame (the ball of the
// smallest radius plus the three discs), its derivatives in closed form.
namespace volume {

struct V3 {
  double c[3];
};
V3 Add(V3 a, V3 b, double s = 1) { return {{a.c[0] + s * b.c[0], a.c[1] + s * b.c[1], a.c[2] + s * b.c[2]}}; }
double Dot(V3 a, V3 b) { return a.c[0] * b.c[0] + a.c[1] * b.c[1] + a.c[2] * b.c[2]; }
V3 Cross(V3 a, V3 b) {
  return {{a.c[1] * b.c[2] - a.c[2] * b.c[1], a.c[2] * b.c[0] - a.c[0] * b.c[2], a.c[0] * b.c[1] - a.c[1] * b.c[0]}};
}
// The unit vector of v and its derivatives along dv and dw.
void Unit(V3 v, V3 dv, V3 dw, V3& u, V3& du, V3& dU) {
  const double n = std::sqrt(Dot(v, v));
  u = {{v.c[0] / n, v.c[1] / n, v.c[2] / n}};
  du = Add(dv, u, -Dot(u, dv));
  dU = Add(dw, u, -Dot(u, dw));
  for (int k = 0; k < 3; ++k) {
    du.c[k] /= n;
    dU.c[k] /= n;
  }
}

// Gauss-Legendre nodes and weights on [0, 1].
void Legendre(int n, std::vector<double>& x, std::vector<double>& w) {
  x.assign(n, 0);
  w.assign(n, 0);
  for (int i = 0; i < n; ++i) {
    double z = std::cos(KROPI * (i + 0.75) / (n + 0.5)), dp = 0;
    for (int it = 0; it < 100; ++it) {
      double p0 = 1, p1 = 0;
      for (int k = 1; k <= n; ++k) {
        const double p2 = p1;
        p1 = p0;
        p0 = ((2 * k - 1) * z * p1 - (k - 1) * p2) / k;
      }
      dp = n * (z * p0 - p1) / (z * z - 1);
      const double step = p0 / dp;
      z -= step;
      if (std::fabs(step) < 1.0e-16) break;
    }
    x[i] = (1 - z) / 2;
    w[i] = 1 / ((1 - z * z) * dp * dp);
  }
}

// The patch's point of normal nu (local frame), straight from its
// definition.
V3 Point(const double radii[3], V3 nu) {
  const double r = std::min({radii[0], radii[1], radii[2]});
  V3 p{};
  const double n = std::sqrt(Dot(nu, nu));
  for (int k = 0; k < 3; ++k) {
    int i = 0, j = 0;
    Others(k, i, j);
    p.c[k] += radii[i] + radii[j] - r - r * nu.c[k] / n;
    const double across = std::hypot(nu.c[i], nu.c[j]);
    p.c[i] -= (radii[k] - r) * nu.c[i] / across;
    p.c[j] -= (radii[k] - r) * nu.c[j] / across;
  }
  return p;
}

// V(R) for the radii (local frame), with n nodes a side.
double Removed(const double radii[3], int n) {
  const double r = std::min({radii[0], radii[1], radii[2]});
  double m[3], rho[3];
  for (int k = 0; k < 3; ++k) {
    int i = 0, j = 0;
    Others(k, i, j);
    m[k] = radii[i] + radii[j] - r;
    rho[k] = radii[k] - r;
  }
  std::vector<double> x, w;
  Legendre(n, x, w);
  double patch = 0;
  for (int k = 0; k < 3; ++k) {
    int i = 0, j = 0;
    Others(k, i, j);
    for (int half = 0; half < 2; ++half)
      for (int ia = 0; ia < n; ++ia) {
        const double a = KROPI / 4 * (half + x[ia]), da = KROPI / 4 * w[ia];
        const double ca = std::cos(a), sa = std::sin(a);
        const double top = 1 / std::max(ca, sa);
        for (int is = 0; is < n; ++is) {
          const double s = top * x[is], ds = top * w[is];
          // nu and its derivatives in s and a.
          V3 nu{}, ns{}, na{};
          nu.c[k] = 1;
          nu.c[i] = s * ca;
          nu.c[j] = s * sa;
          ns.c[i] = ca;
          ns.c[j] = sa;
          na.c[i] = -s * sa;
          na.c[j] = s * ca;
          V3 u, us, ua;
          Unit(nu, ns, na, u, us, ua);
          V3 p{{m[0], m[1], m[2]}}, ps{}, pa{};
          p = Add(p, u, -r);
          ps = Add(ps, us, -r);
          pa = Add(pa, ua, -r);
          for (int d = 0; d < 3; ++d) {
            V3 pi = nu, pis = ns, pia = na;
            pi.c[d] = pis.c[d] = pia.c[d] = 0;
            V3 o, os, oa;
            if (d == k) {
              // Its own disc: the direction a, whatever s.
              o = {}, os = {}, oa = {};
              o.c[i] = ca;
              o.c[j] = sa;
              oa.c[i] = -sa;
              oa.c[j] = ca;
            } else {
              Unit(pi, pis, pia, o, os, oa);
            }
            p = Add(p, o, -rho[d]);
            ps = Add(ps, os, -rho[d]);
            pa = Add(pa, oa, -rho[d]);
          }
          const V3 n3 = Cross(ps, pa);
          patch += Dot(p, u) * std::sqrt(Dot(n3, n3)) * ds * da;
        }
      }
  }
  double sections = 0;
  for (int k = 0; k < 3; ++k) sections += m[k] * radii[k] * radii[k] * (1 - KROPI / 4);
  return (sections + patch) / 3;
}

// The same volume from the whole body the patch is a corner of. The ball
// B(r) plus the discs is symmetric in each of the frame's planes, so its
// eight octants are copies of the corner and, in the box [-m, m]^3, it
// leaves eight copies of R: V(R) = m_1 m_2 m_3 - V(Q) / 8. By Steiner's
// formula V(Q) = V(M) + S(M) r + 2 pi w(M) r^2 + 4 pi r^3 / 3 for M the sum
// of the two discs of radii a, b > 0 (the third has radius 0): its volume
// 2 pi a b (a + b) (the mixed volumes of two flat discs), its mean width
// pi (a + b) / 2, its area the four flat discs' 2 pi (a^2 + b^2) and the
// translation surface of the two circles, half of whose torus of
// parameters lies on M's border, area element a b sqrt(1 - sin^2 s sin^2
// t): 8 a b J with J = the integral of E(sin s) over [0, pi / 2] (E the
// complete elliptic integral of the second kind, to the double's
// precision; J by Gauss-Legendre in s = pi / 2 (1 - u^2), which makes the
// logarithmic end smooth).
double FromTheWholeBody(const double radii[3], int n) {
  const double r = std::min({radii[0], radii[1], radii[2]});
  double product = 1, a = 0, b = 0;
  for (int k = 0; k < 3; ++k) {
    int i = 0, j = 0;
    Others(k, i, j);
    product *= radii[i] + radii[j] - r;
    const double rho = radii[k] - r;
    if (a == 0)
      a = rho;
    else
      b = rho;
  }
  std::vector<double> x, w;
  Legendre(n, x, w);
  double elliptic = 0;
  for (int i = 0; i < n; ++i) {
    const double u = x[i], s = KROPI / 2 * (1 - u * u);
    elliptic += std::comp_ellint_2(std::sin(s)) * KROPI * u * w[i];
  }
  const double area = 2 * KROPI * (a * a + b * b) + 8 * a * b * elliptic;
  const double body = 2 * KROPI * a * b * (a + b) + area * r + 2 * KROPI * (KROPI * (a + b) / 2) * r * r +
                      4 * KROPI * r * r * r / 3;
  return product - body / 8;
}

}  // namespace volume

// The removed volume: the ball corner's r^3 (1 - pi / 6) for equal radii,
// the whole body's count (below) for 1, 1, 3 and 1, 2, 3,
// one value for the six ways of giving 1, 2, 3 to the edges (the octant's
// symmetry), and B's volume with the three fillets and the patch between
// the ball corners' of the smallest and the largest radius (the sanity
// bound). The integrand's points are checked against the patch's.
TEST(CornerPatchVolume, BallCornerClosedFormAndBoundsForUnequalRadii) {
  const double ball[3] = {2, 2, 2};
  EXPECT_NEAR(volume::Removed(ball, 48), 8 * (1 - KROPI / 6), 1.0e-12);
  std::vector<double> r = {1, 2, 3};
  const double first = volume::Removed(r.data(), 48);
  const double bound = std::fabs(first - volume::Removed(r.data(), 24));
  EXPECT_LT(bound, 1.0e-10);
  // The whole body's count: in closed form for 1, 1, 3 (one disc), with
  // the elliptic integral for 1, 2, 3.
  const double one[3] = {1, 1, 3};
  EXPECT_NEAR(volume::Removed(one, 48), 9 - KROPI - KROPI * KROPI / 4 - KROPI / 6, 1.0e-10);
  EXPECT_NEAR(volume::FromTheWholeBody(one, 48), 9 - KROPI - KROPI * KROPI / 4 - KROPI / 6, 1.0e-10);
  EXPECT_NEAR(volume::FromTheWholeBody(r.data(), 48), first, 1.0e-11);
  // The integrand's points are the patch's.
  {
    KROBlendCornerPatch patch;
    const Frame f = CornerOfB(false);
    ASSERT_TRUE(patch.Set(f.corner, f.edges, r.data(), kResolution));
    const double nus[][3] = {{1, 1, 1}, {0.2, 1, 0.5}, {1, 0.01, 0}, {3, 0, 1}};
    for (const auto& nu : nus) {
      KROMathPoint p;
      KROMathVector n;
      ASSERT_TRUE(patch.Evaluate(nu, p, n));
      const volume::V3 q = volume::Point(r.data(), {{nu[0], nu[1], nu[2]}});
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(Coordinate(f, p, k), q.c[k], kClose);
    }
  }
  do {
    EXPECT_NEAR(volume::Removed(r.data(), 48), first, 1.0e-10);
    // B = [0, 10] x [0, 20] x [0, 30], r[0] along x (length 10), r[1]
    // along y, r[2] along z.
    const double lengths[3] = {10, 20, 30};
    double v = 6000 - first;
    const double smallest = 1;
    for (int k = 0; k < 3; ++k) {
      int i = 0, j = 0;
      Others(k, i, j);
      v -= r[k] * r[k] * (1 - KROPI / 4) * (lengths[k] - (r[i] + r[j] - smallest));
    }
    auto ballCorner = [](double b) { return 6000 - b * b * (1 - KROPI / 4) * (60 - 3 * b) - b * b * b * (1 - KROPI / 6); };
    EXPECT_LT(v, ballCorner(1));
    EXPECT_GT(v, ballCorner(3));
  } while (std::next_permutation(r.begin(), r.end()));
}

INSTANTIATE_TEST_SUITE_P(Placements, CornerPatch, ::testing::Bool());

}  // namespace
