// Where two conics come together. The first conic c is written rationally
// in a parameter r: the half-angle tangent of an ellipse (two charts, about
// t = 0 and t = pi, each kept for |r| <= 1), the exponential of a
// hyperbola's parameter, t itself for lines and parabolas. A point of c
// within tol of o lies within tol of o's plane, and its foot in that plane
// lies within tol of o; where c meets o exactly, both
//   F(r) = d(r) n . (c(r) - o0)          (the height over o's plane)
//   Q(r) = d(r)^2 q(u(r), v(r))         (o's equation at the foot)
// vanish, d being the common denominator. Both are polynomials of degree 2
// and 4 at most. Their real roots over the range, and the roots of their
// derivatives (where c grazes the plane or runs along o without meeting it
// exactly), are found by splitting the range at the roots of the
// derivative (found the same way, down to degree 1): on each piece the
// polynomial is monotone and a change of sign is halved down to rounding.
// Every candidate is kept when its point lies within tol of o.
#include "KROConicCrossings.h"

#include <ElCLib.hxx>
#include <gp_Circ.hxx>
#include <gp_Elips.hxx>
#include <gp_Hypr.hxx>
#include <gp_Lin.hxx>
#include <gp_Parab.hxx>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "KROMathConstants.h"
#include "core/KROTolerances.h"

namespace kro_platform {

namespace {

typedef std::array<double, 5> Poly;  // ascending powers, degree 4 at most

Poly Zero() { return {0.0, 0.0, 0.0, 0.0, 0.0}; }

Poly Add(const Poly& a, const Poly& b, double kb = 1.0) {
  Poly out;
  for (int i = 0; i < 5; ++i) out[i] = a[i] + kb * b[i];
  return out;
}

Poly Scale(const Poly& a, double k) {
  Poly out;
  for (int i = 0; i < 5; ++i) out[i] = k * a[i];
  return out;
}

// The product, of degree 4 at most (the factors are of degree 2 at most).
Poly Mul(const Poly& a, const Poly& b) {
  Poly out = Zero();
  for (int i = 0; i < 5; ++i)
    for (int j = 0; i + j < 5; ++j) out[i + j] += a[i] * b[j];
  return out;
}

double Eval(const Poly& a, int degree, double r) {
  double v = 0.0;
  for (int i = degree; i >= 0; --i) v = v * r + a[i];
  return v;
}

Poly Derivative(const Poly& a) {
  Poly out = Zero();
  for (int i = 1; i < 5; ++i) out[i - 1] = i * a[i];
  return out;
}

int Degree(const Poly& a) {
  for (int i = 4; i >= 0; --i)
    if (a[i] != 0.0) return i;
  return -1;
}

// The real roots of a over [lo, hi], ascending: the range split at the
// roots of the derivative, a sign change on each monotone piece halved.
std::vector<double> RealRoots(const Poly& a, double lo, double hi) {
  std::vector<double> roots;
  const int n = Degree(a);
  if (n <= 0 || !(hi >= lo)) return roots;
  if (n == 1) {
    const double r = -a[0] / a[1];
    if (r >= lo && r <= hi) roots.push_back(r);
    return roots;
  }
  std::vector<double> cuts{lo};
  for (double r : RealRoots(Derivative(a), lo, hi))
    if (r > cuts.back()) cuts.push_back(r);
  if (hi > cuts.back()) cuts.push_back(hi);
  for (size_t k = 0; k + 1 < cuts.size() || (k == 0 && cuts.size() == 1); ++k) {
    double x0 = cuts[k], x1 = k + 1 < cuts.size() ? cuts[k + 1] : cuts[k];
    double f0 = Eval(a, n, x0), f1 = Eval(a, n, x1);
    if (f0 == 0.0) {
      if (roots.empty() || roots.back() != x0) roots.push_back(x0);
      continue;
    }
    if (f1 == 0.0) {
      roots.push_back(x1);
      continue;
    }
    if ((f0 > 0.0) == (f1 > 0.0)) continue;
    // Monotone with a change of sign: one root, halved down to rounding.
    for (int it = 0; it < 200; ++it) {
      const double xm = 0.5 * (x0 + x1);
      if (!(xm > x0 && xm < x1)) break;
      const double fm = Eval(a, n, xm);
      if (fm == 0.0) {
        x0 = x1 = xm;
        break;
      }
      if ((fm > 0.0) == (f0 > 0.0)) {
        x0 = xm;
        f0 = fm;
      } else {
        x1 = xm;
      }
    }
    roots.push_back(0.5 * (x0 + x1));
  }
  return roots;
}

// A bound of the moduli of the real roots of a (Cauchy's).
double RootBound(const Poly& a) {
  const int n = Degree(a);
  if (n <= 0) return 0.0;
  double m = 0.0;
  for (int i = 0; i < n; ++i) m = std::max(m, std::fabs(a[i] / a[n]));
  return 1.0 + m;
}

// One chart of c: c(r) = p + x n1(r) / d(r) + y n2(r) / d(r) for r in
// [r0, r1], and t(r).
struct Chart {
  Poly n1, n2, d;
  double r0, r1;
  int kind;        // 0: t = r, 1: t = base + 2 atan r, 2: t = log r
  double base = 0.0;
  double T(double r) const {
    if (kind == 1) return base + 2.0 * std::atan(r);
    if (kind == 2) return std::log(r);
    return r;
  }
};

std::vector<Chart> ChartsOf(const KROConicPoints& c, double lo, double hi) {
  std::vector<Chart> charts;
  // The ellipse's two charts overlap a little.
  const double slack = ga::kFineShare;
  switch (c.kind) {
    case KROConicPoints::Line:
      charts.push_back({{0, 1, 0, 0, 0}, Zero(), {1, 0, 0, 0, 0}, lo, hi, 0});
      break;
    case KROConicPoints::Parabola:
      charts.push_back({{0, 0, 1, 0, 0}, {0, 1, 0, 0, 0}, {1, 0, 0, 0, 0}, lo, hi, 0});
      break;
    case KROConicPoints::Hyperbola:
      // cosh t = (z^2 + 1) / 2z, sinh t = (z^2 - 1) / 2z with z = exp t.
      charts.push_back({{0.5, 0, 0.5, 0, 0}, {-0.5, 0, 0.5, 0, 0}, {0, 1, 0, 0, 0}, std::exp(lo), std::exp(hi), 2});
      break;
    case KROConicPoints::Ellipse:
      // cos t = (1 - r^2) / (1 + r^2), sin t = 2r / (1 + r^2) about t = 0,
      // both negated about t = pi.
      charts.push_back({{1, 0, -1, 0, 0}, {0, 2, 0, 0, 0}, {1, 0, 1, 0, 0}, -1.0 - slack, 1.0 + slack, 1, 0.0});
      charts.push_back({{-1, 0, 1, 0, 0}, {0, -2, 0, 0, 0}, {1, 0, 1, 0, 0}, -1.0 - slack, 1.0 + slack, 1, KROPI});
      break;
  }
  return charts;
}

// l . c(r) + l0, times d(r).
Poly Linear(const Chart& ch, const KROConicPoints& c, const gp_XYZ& l, double l0) {
  return Add(Add(Scale(ch.d, l.Dot(c.p) + l0), ch.n1, l.Dot(c.x)), ch.n2, l.Dot(c.y));
}

// The nearest parameter of o to q (see KROConicDistance).
double NearestParam(const KROConicPoints& o, const gp_XYZ& q) {
  const gp_XYZ w = q - o.p;
  const double xx = o.x.SquareModulus(), yy = o.y.SquareModulus();
  double t = 0.0;
  switch (o.kind) {
    case KROConicPoints::Line:
      return xx > 0.0 ? w.Dot(o.x) / xx : 0.0;
    case KROConicPoints::Ellipse:
      t = std::atan2(yy > 0.0 ? w.Dot(o.y) / yy : 0.0, xx > 0.0 ? w.Dot(o.x) / xx : 0.0);
      if (std::fabs(xx - yy) <= ga::kRelativeRounding * (xx + yy)) return t;  // a circle: the foot at once
      break;
    case KROConicPoints::Parabola:
      t = yy > 0.0 ? w.Dot(o.y) / yy : 0.0;
      break;
    case KROConicPoints::Hyperbola:
      t = std::asinh(yy > 0.0 ? w.Dot(o.y) / yy : 0.0);
      break;
  }
  // Newton's method on (o(t) - q) . o'(t), the steps kept short.
  for (int it = 0; it < 50; ++it) {
    const gp_XYZ e = o.Value(t) - q, d1 = o.D1(t), d2 = o.D2(t);
    const double g = e.Dot(d1), h = d1.SquareModulus() + e.Dot(d2);
    if (!(h > 0.0)) break;
    const double step = std::max(-0.5, std::min(0.5, g / h));
    t -= step;
    if (std::fabs(step) <= ga::kDoubleRounding * (1.0 + std::fabs(t))) break;
  }
  return t;
}

// Where the line l comes within tol of c: its own parameters.
std::vector<double> LineCandidates(const KROConicPoints& l, const KROConicPoints& c, double tol);

// The candidates of c against a planar o (o not a line), in c's
// parameter, over [lo, hi].
std::vector<double> PlanarCandidates(const KROConicPoints& c, const KROConicPoints& o, double lo, double hi) {
  std::vector<double> out;
  const double a = o.x.Modulus(), b = o.y.Modulus();
  if (!(a > 0.0) || !(b > 0.0)) return out;
  const gp_XYZ e1 = o.x / a, e2 = o.y / b, n = e1.Crossed(e2);
  for (const Chart& ch : ChartsOf(c, lo, hi)) {
    const Poly F = Linear(ch, c, n, -n.Dot(o.p));
    const Poly U = Linear(ch, c, e1, -e1.Dot(o.p)), V = Linear(ch, c, e2, -e2.Dot(o.p));
    Poly Q;
    switch (o.kind) {
      case KROConicPoints::Parabola:
        // o = p + s^2 x + s y: v^2 = u / |x| on it.
        Q = Add(Mul(V, V), Mul(U, ch.d), -1.0 / a);
        break;
      case KROConicPoints::Hyperbola:
        Q = Add(Add(Scale(Mul(U, U), 1.0 / (a * a)), Scale(Mul(V, V), -1.0 / (b * b))), Mul(ch.d, ch.d), -1.0);
        break;
      default:
        Q = Add(Add(Scale(Mul(U, U), 1.0 / (a * a)), Scale(Mul(V, V), 1.0 / (b * b))), Mul(ch.d, ch.d), -1.0);
        break;
    }
    double r0 = ch.r0, r1 = ch.r1;
    // An unbounded range is bounded by the roots' own bound.
    const double big = std::max(RootBound(F), RootBound(Q)) + 1.0;
    r0 = std::max(r0, -big);
    r1 = std::min(r1, big);
    for (const Poly& p : {F, Derivative(F), Q, Derivative(Q)})
      for (double r : RealRoots(p, r0, r1)) out.push_back(ch.T(r));
  }
  return out;
}

std::vector<double> LineCandidates(const KROConicPoints& l, const KROConicPoints& c, double tol) {
  std::vector<double> out;
  if (c.kind == KROConicPoints::Line) {
    // Nearest points of two lines.
    const double xx = l.x.SquareModulus(), yy = c.x.SquareModulus(), xy = l.x.Dot(c.x);
    const gp_XYZ w = l.p - c.p;
    const double den = xx * yy - xy * xy;
    if (den <= ga::kSquaredRounding * xx * yy) return out;  // parallel: they do not cross
    out.push_back((xy * w.Dot(c.x) - yy * w.Dot(l.x)) / den);
    return out;
  }
  (void)tol;
  const double huge = HUGE_VAL;
  return PlanarCandidates(l, c, -huge, huge);
}

}  // namespace

gp_XYZ KROConicPoints::Value(double t) const {
  switch (kind) {
    case Line:
      return p + x * t;
    case Ellipse:
      return p + x * std::cos(t) + y * std::sin(t);
    case Parabola:
      return p + x * (t * t) + y * t;
    case Hyperbola:
      return p + x * std::cosh(t) + y * std::sinh(t);
  }
  return p;
}

gp_XYZ KROConicPoints::D1(double t) const {
  switch (kind) {
    case Line:
      return x;
    case Ellipse:
      return x * -std::sin(t) + y * std::cos(t);
    case Parabola:
      return x * (2.0 * t) + y;
    case Hyperbola:
      return x * std::sinh(t) + y * std::cosh(t);
  }
  return x;
}

gp_XYZ KROConicPoints::D2(double t) const {
  switch (kind) {
    case Line:
      return gp_XYZ(0.0, 0.0, 0.0);
    case Ellipse:
      return (x * std::cos(t) + y * std::sin(t)) * -1.0;
    case Parabola:
      return x * 2.0;
    case Hyperbola:
      return x * std::cosh(t) + y * std::sinh(t);
  }
  return x;
}

KROConicPoints KROConicPointsOf(const gp_Lin& c) {
  return {KROConicPoints::Line, c.Location().XYZ(), c.Direction().XYZ(), gp_XYZ(0.0, 0.0, 0.0)};
}

KROConicPoints KROConicPointsOf(const gp_Circ& c) {
  const gp_Ax2& a = c.Position();
  return {KROConicPoints::Ellipse, a.Location().XYZ(), a.XDirection().XYZ() * c.Radius(),
          a.YDirection().XYZ() * c.Radius()};
}

KROConicPoints KROConicPointsOf(const gp_Elips& c) {
  const gp_Ax2& a = c.Position();
  return {KROConicPoints::Ellipse, a.Location().XYZ(), a.XDirection().XYZ() * c.MajorRadius(),
          a.YDirection().XYZ() * c.MinorRadius()};
}

KROConicPoints KROConicPointsOf(const gp_Parab& c) {
  // The toolkit's parabola: p + t^2 / (4 f) x + t y.
  const gp_Ax2& a = c.Position();
  return {KROConicPoints::Parabola, a.Location().XYZ(), a.XDirection().XYZ() / (4.0 * c.Focal()),
          a.YDirection().XYZ()};
}

KROConicPoints KROConicPointsOf(const gp_Hypr& c) {
  const gp_Ax2& a = c.Position();
  return {KROConicPoints::Hyperbola, a.Location().XYZ(), a.XDirection().XYZ() * c.MajorRadius(),
          a.YDirection().XYZ() * c.MinorRadius()};
}

double KROConicDistance(const KROConicPoints& o, const gp_XYZ& q) {
  return (o.Value(NearestParam(o, q)) - q).Modulus();
}

std::vector<double> KROConicCrossings(const KROConicPoints& c, const KROConicPoints& o, double lo, double hi,
                                      double tol) {
  const bool periodic = c.kind == KROConicPoints::Ellipse;
  if (periodic) {
    lo = 0.0;
    hi = KRO2PI;
  }
  std::vector<double> candidates;
  if (o.kind == KROConicPoints::Line) {
    // Along the line, then on c at the foot.
    for (double s : LineCandidates(o, c, tol)) candidates.push_back(NearestParam(c, o.Value(s)));
  } else {
    candidates = PlanarCandidates(c, o, lo, hi);
  }
  // The candidates within tol of o, nearest first, one per place.
  std::vector<std::pair<double, double>> near;  // (distance, t)
  for (double t : candidates) {
    if (periodic) {
      t = std::fmod(t, KRO2PI);
      if (t < 0.0) t += KRO2PI;
      if (!(t < KRO2PI)) t = 0.0;
    } else if (t < lo || t > hi) {
      continue;
    }
    const double d = KROConicDistance(o, c.Value(t));
    if (d <= tol) near.emplace_back(d, t);
  }
  std::sort(near.begin(), near.end());
  std::vector<double> out;
  std::vector<gp_XYZ> at;
  for (const auto& dt : near) {
    const gp_XYZ q = c.Value(dt.second);
    bool known = false;
    for (const gp_XYZ& k : at) known = known || (k - q).Modulus() <= tol;
    if (known) continue;
    at.push_back(q);
    out.push_back(dt.second);
  }
  return out;
}

}  // namespace kro_platform
