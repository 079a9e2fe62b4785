#include "KROParamMap.h"

#include <math_BrentMinimum.hxx>
#include <math_Function.hxx>
#include <Standard_Failure.hxx>

#include <algorithm>
#include <cmath>
#include <queue>

#include "KRODerivativeBounds.h"
#include "KROKernelErrors.h"
#include "KROKernelTolerances.h"
#include "KROMathConstants.h"

namespace kro_kernel {
namespace points {

namespace {
double Clamp(double t, double lo, double hi) { return t < lo ? lo : (t > hi ? hi : t); }
}  // namespace

// ------------------------------------------------------------ projection

double ProjectLocal(const CurveEval& c, const KROMathPoint& p, double t0, double lo, double hi) {
  if (lo > hi) std::swap(lo, hi);
  double t = Clamp(t0, lo, hi);
  KROMathPoint pt;
  KROMathVector d;
  c.D1(t, pt, d);
  double f = pt.SquareDistanceTo(p);
  for (int it = 0; it < 100; ++it) {
    const double dd = d * d;
    if (!(dd > kro_tol::kDivisionGuard)) break;
    const double g = d * (pt - p);
    const double dt = -g / dd;
    if (dt == 0.0) break;
    double lambda = 1.0, tn = t, fn = f;
    for (;;) {
      tn = Clamp(t + lambda * dt, lo, hi);
      fn = c.Point(tn).SquareDistanceTo(p);
      if (fn <= f || lambda < kro_tol::kLineSearchFloor) break;
      lambda *= 0.5;
    }
    if (fn > f || tn == t) break;
    const double step = std::fabs(tn - t);
    t = tn;
    f = fn;
    c.D1(t, pt, d);
    if (step <= kro_tol::kDoubleRounding * (1.0 + std::fabs(t))) break;
  }
  return t;
}

double ProjectGlobal(const CurveEval& c, const KROMathPoint& p, double lo, double hi, int samples) {
  if (lo > hi) std::swap(lo, hi);
  if (samples < 2) samples = 2;
  std::vector<double> d(samples + 1);
  for (int i = 0; i <= samples; ++i) d[i] = c.Point(lo + (hi - lo) * i / samples).SquareDistanceTo(p);
  // Refine from every sampled local minimum and keep the nearest.
  double best = lo, bestD = -1.0;
  for (int i = 0; i <= samples; ++i) {
    const bool localMin = (i == 0 || d[i] <= d[i - 1]) && (i == samples || d[i] <= d[i + 1]);
    if (!localMin) continue;
    const double t = ProjectLocal(c, p, lo + (hi - lo) * i / samples, lo, hi);
    const double dt = c.Point(t).SquareDistanceTo(p);
    if (bestD < 0.0 || dt < bestD) {
      bestD = dt;
      best = t;
    }
  }
  return best;
}

// ------------------------------------------------------------ the map

ParamMap ParamMap::MakeAffine(double a, double b) {
  ParamMap m;
  m._kind = Affine;
  m._a = a;
  m._b = b;
  return m;
}

void ReadCorrespondence(int count, const double* pairs, int orientation, std::vector<double>& s,
                        std::vector<double>& t) {
  if (count < 2 || !pairs) KRORaiseGeoObIn("GeoObInCount", "a correspondence needs at least two pairs");
  s.resize(static_cast<size_t>(count));
  t.resize(static_cast<size_t>(count));
  for (size_t i = 0; i < s.size(); ++i) {
    s[i] = pairs[2 * i];
    t[i] = pairs[2 * i + 1];
  }
  if (s.front() > s.back()) {
    std::reverse(s.begin(), s.end());
    std::reverse(t.begin(), t.end());
  }
  for (size_t i = 0; i + 1 < s.size(); ++i)
    if (!(s[i + 1] > s[i]) || !((t[i + 1] - t[i]) * orientation > 0.0))
      KRORaiseGeoObIn("GeoObInNotMonotone", "the correspondence is not monotone in the given orientation");
}

ParamMap ParamMap::MakeTable(const std::vector<double>& s, const std::vector<double>& t) {
  ParamMap m;
  m._kind = Tabulated;
  auto table = std::make_shared<Table>();
  table->s = s;
  table->t = t;
  Slopes(table->s, table->t, table->m);
  BuildInverse(*table);
  m._table = std::move(table);
  // The affine part answers the chord, for callers that only need the sense.
  m._a = (t.back() - t.front()) / (s.back() - s.front());
  m._b = t.front() - m._a * s.front();
  return m;
}

int ParamMap::Sense() const { return _a >= 0.0 ? 1 : -1; }

void ParamMap::BuildInverse(Table& table) {
  table.is = table.t;
  table.it = table.s;
  if (table.is.size() > 1 && table.is.front() > table.is.back()) {
    std::reverse(table.is.begin(), table.is.end());
    std::reverse(table.it.begin(), table.it.end());
  }
  Slopes(table.is, table.it, table.im);
}

// Slopes of a monotone piecewise cubic Hermite interpolant: three-point
// estimates, set to 0 at local extrema and limited so that each piece stays
// monotone.
void ParamMap::Slopes(const std::vector<double>& x, const std::vector<double>& y, std::vector<double>& m) {
  const size_t n = x.size();
  m.assign(n, 0.0);
  if (n < 2) return;
  std::vector<double> h(n - 1), d(n - 1);
  for (size_t k = 0; k + 1 < n; ++k) {
    h[k] = x[k + 1] - x[k];
    d[k] = (y[k + 1] - y[k]) / h[k];
  }
  if (n == 2) {
    m[0] = m[1] = d[0];
    return;
  }
  for (size_t k = 1; k + 1 < n; ++k) {
    if (d[k - 1] * d[k] <= 0.0)
      m[k] = 0.0;
    else
      m[k] = (h[k] * d[k - 1] + h[k - 1] * d[k]) / (h[k - 1] + h[k]);
  }
  // One-sided three-point estimates at the ends, kept of the chord's sign.
  auto end = [](double h0, double h1, double d0, double d1) {
    double v = ((2.0 * h0 + h1) * d0 - h0 * d1) / (h0 + h1);
    if (v * d0 <= 0.0) return 0.0;
    if (d0 * d1 <= 0.0 && std::fabs(v) > 3.0 * std::fabs(d0)) return 3.0 * d0;
    return v;
  };
  m[0] = end(h[0], h[1], d[0], d[1]);
  m[n - 1] = end(h[n - 2], h[n - 3], d[n - 2], d[n - 3]);
  for (size_t k = 0; k + 1 < n; ++k) {
    if (d[k] == 0.0) {
      m[k] = m[k + 1] = 0.0;
      continue;
    }
    const double a = m[k] / d[k], b = m[k + 1] / d[k];
    const double r = a * a + b * b;
    if (r > 9.0) {
      const double tau = 3.0 / std::sqrt(r);
      m[k] = tau * a * d[k];
      m[k + 1] = tau * b * d[k];
    }
  }
}

namespace {
size_t Interval(const std::vector<double>& x, double v) {
  if (v <= x.front()) return 0;
  if (v >= x.back()) return x.size() - 2;
  size_t k = static_cast<size_t>(std::upper_bound(x.begin(), x.end(), v) - x.begin());
  return k - 1;
}
}  // namespace

double ParamMap::Hermite(const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& m,
                         double v) {
  if (v <= x.front()) return y.front() + m.front() * (v - x.front());
  if (v >= x.back()) return y.back() + m.back() * (v - x.back());
  const size_t k = Interval(x, v);
  const double h = x[k + 1] - x[k];
  const double u = (v - x[k]) / h;
  const double u2 = u * u, u3 = u2 * u;
  return (2 * u3 - 3 * u2 + 1) * y[k] + (u3 - 2 * u2 + u) * h * m[k] + (-2 * u3 + 3 * u2) * y[k + 1] +
         (u3 - u2) * h * m[k + 1];
}

double ParamMap::HermiteSlope(const std::vector<double>& x, const std::vector<double>& y,
                              const std::vector<double>& m, double v) {
  if (v <= x.front()) return m.front();
  if (v >= x.back()) return m.back();
  const size_t k = Interval(x, v);
  const double h = x[k + 1] - x[k];
  const double u = (v - x[k]) / h;
  const double u2 = u * u;
  return ((6 * u2 - 6 * u) * y[k] + (6 * u - 6 * u2) * y[k + 1]) / h + (3 * u2 - 4 * u + 1) * m[k] +
         (3 * u2 - 2 * u) * m[k + 1];
}

double ParamMap::TableForward(double s) const { return Hermite(_table->s, _table->t, _table->m, s); }

double ParamMap::TableInverse(double t) const { return Hermite(_table->is, _table->it, _table->im, t); }

double ParamMap::Derivative(double s) const {
  return _kind == Affine ? _a : HermiteSlope(_table->s, _table->t, _table->m, s);
}

void ParamMap::SlopeBounds(double s0, double s1, double& first, double& second) const {
  if (_kind == Affine) {
    first = std::fabs(_a);
    second = 0.0;
    return;
  }
  const std::vector<double>& x = _table->s;
  const std::vector<double>& y = _table->t;
  const std::vector<double>& m = _table->m;
  const double lo = std::min(s0, s1), hi = std::max(s0, s1);
  // Outside the table the map runs on at its end slopes.
  first = std::fabs(HermiteSlope(x, y, m, lo));
  first = std::max(first, std::fabs(HermiteSlope(x, y, m, hi)));
  second = 0.0;
  if (hi <= x.front() || lo >= x.back()) return;
  for (size_t k = Interval(x, lo); k + 1 < x.size() && x[k] < hi; ++k) {
    const double h = x[k + 1] - x[k];
    const double ua = std::max(0.0, (lo - x[k]) / h), ub = std::min(1.0, (hi - x[k]) / h);
    // t'' is linear in u, t' quadratic: their extremes at the ends of the
    // stretch and where t'' vanishes.
    auto d2 = [&](double u) {
      return ((12 * u - 6) * y[k] + (6 * u - 4) * h * m[k] + (6 - 12 * u) * y[k + 1] + (6 * u - 2) * h * m[k + 1]) /
             (h * h);
    };
    auto d1 = [&](double u) {
      const double u2 = u * u;
      return ((6 * u2 - 6 * u) * y[k] + (6 * u - 6 * u2) * y[k + 1]) / h + (3 * u2 - 4 * u + 1) * m[k] +
             (3 * u2 - 2 * u) * m[k + 1];
    };
    second = std::max({second, std::fabs(d2(ua)), std::fabs(d2(ub))});
    first = std::max({first, std::fabs(d1(ua)), std::fabs(d1(ub))});
    const double a = d2(0.0), b = d2(1.0);
    if (a != b) {
      const double u0 = a / (a - b);
      if (u0 > ua && u0 < ub) first = std::max(first, std::fabs(d1(u0)));
    }
  }
}

// ------------------------------------------------------------ building

namespace {
bool Monotone(const std::vector<double>& t, int sense) {
  for (size_t i = 0; i + 1 < t.size(); ++i)
    if ((t[i + 1] - t[i]) * sense <= 0.0) return false;
  return true;
}
}  // namespace

namespace {
// Two trig curves under the affine map t = a s + b whose angles run at one
// rate: the member's angle is sense * theta + turn, theta the reference's.
struct TrigPair {
  CurveEval::Trig r, m;
  int sense = 1;
  double turn = 0.0;
  double rounding = 0.0;  // of the coordinates met
};

bool PairUp(const CurveEval& r, const CurveEval& m, double a, double b, double s0, double s1, TrigPair& out) {
  if (!r.AsTrig(out.r) || !m.AsTrig(out.m) || out.r.rate == 0.0) return false;
  const double rate = out.m.rate * a;
  out.sense = (rate > 0.0) == (out.r.rate > 0.0) ? 1 : -1;
  const KROMathPoint& c = out.r.c;
  out.rounding = kro_tol::kCoordinateRounding * (1.0 + std::fabs(c.GetX()) + std::fabs(c.GetY()) + std::fabs(c.GetZ()) +
                                                 out.r.x.Norm() + out.r.y.Norm() + out.m.x.Norm() + out.m.y.Norm());
  // The drift between the two angles over the range, as a distance.
  const double drift = std::fabs(rate - out.sense * out.r.rate) * std::fabs(s1 - s0) * (out.m.x.Norm() + out.m.y.Norm());
  if (drift > out.rounding) return false;
  out.turn = out.m.rate * b + out.m.phase - out.sense * out.r.phase;
  return true;
}

// r(theta) - m(theta) = d + cos(theta) u + sin(theta) v.
void Difference(const TrigPair& p, KROMathVector& d, KROMathVector& u, KROMathVector& v) {
  const double ct = std::cos(p.turn), st = std::sin(p.turn);
  d = p.r.c - p.m.c;
  u = p.r.x - (p.m.x * ct + p.m.y * st);
  v = p.r.y - (p.m.y * ct - p.m.x * st) * p.sense;
}

// Largest distance between two trig curves whose difference runs round a
// circle: |d|^2 = k + 2 rho cos(theta - phi) + e, greatest at phi or at an
// end of the range, where e, the cos 2 theta and sin 2 theta terms, is at
// most e2 and moves the largest distance g by at most min(sqrt(e2), e2 / g),
// which must stay below the rounding.
bool TrigGap(const CurveEval& r, const CurveEval& m, const ParamMap& map, double s0, double s1, double* where,
             double& gap) {
  TrigPair p;
  if (map.GetKind() != ParamMap::Affine || !PairUp(r, m, map.Scale(), map.Offset(), s0, s1, p)) return false;
  KROMathVector d, u, v;
  Difference(p, d, u, v);
  const double uu = u * u, vv = v * v, uv = u * v;
  const double e2 = std::hypot(0.5 * (uu - vv), uv);
  const double k = d * d + 0.5 * (uu + vv), du = d * u, dv = d * v;
  const double rho = std::hypot(du, dv), phi = std::atan2(dv, du);
  const double theta0 = p.r.rate * s0 + p.r.phase, theta1 = p.r.rate * s1 + p.r.phase;
  const double lo = std::min(theta0, theta1), hi = std::max(theta0, theta1);
  const double top = phi + KRO2PI * std::ceil((lo - phi) / KRO2PI);
  auto at = [&](double theta) { return std::sqrt(std::max(0.0, k + 2.0 * rho * std::cos(theta - phi))); };
  double best = theta0;
  if (top <= hi) {
    best = top;
  } else if (at(theta1) > at(theta0)) {
    best = theta1;
  }
  gap = at(best);
  if (std::sqrt(e2) > p.rounding && e2 > p.rounding * gap) return false;
  if (where) *where = (best - p.r.phase) / p.r.rate;
  return true;
}

// Whether two trig curves are circles about one axis (their centres on it,
// their planes across it) turning the same way under the map: then the
// member point of the map and the projection of the reference point are a
// fixed turn apart all along the range, and `apart` answers how far, at the
// middle of the range: the member point against the member's point in the
// reference point's direction from the axis.
bool CoaxialCircles(const CurveEval& r, const CurveEval& m, double a, double b, double s0, double s1, double& apart) {
  TrigPair p;
  if (!PairUp(r, m, a, b, s0, s1, p)) return false;
  const double tiny = p.rounding;
  // Circles: axes of one length, square to each other (to the rounding of
  // the points).
  for (const CurveEval::Trig* f : {&p.r, &p.m}) {
    const double lx = f->x.Norm(), ly = f->y.Norm();
    if (!(lx > 0.0) || std::fabs(lx - ly) > tiny || std::fabs(f->x * f->y) > tiny * std::max(lx, ly)) return false;
  }
  KROMathVector nr = p.r.x ^ p.r.y, nm = p.m.x ^ p.m.y;
  if (nr.Normalize() == 0.0 || nm.Normalize() == 0.0) return false;
  const double scale = p.m.x.Norm() + p.r.x.Norm();
  if ((nr ^ nm).Norm() * scale > tiny || (nr * nm) * p.sense < 0.0) return false;
  const KROMathVector d = p.r.c - p.m.c;
  if ((d - nr * (d * nr)).Norm() > tiny) return false;
  const double theta = p.r.rate * 0.5 * (s0 + s1) + p.r.phase;
  KROMathVector w = p.r.x * std::cos(theta) + p.r.y * std::sin(theta);
  if (w.Normalize() == 0.0) return false;
  const double mu = p.sense * theta + p.turn;
  apart = (w * p.m.x.Norm() - (p.m.x * std::cos(mu) + p.m.y * std::sin(mu))).Norm();
  return true;
}

// Whether the member under the map is the reference moved by one vector (two
// equal ellipses or circles of one plane, or of parallel planes, with the
// same axes and phases): then each point and its image are that vector apart
// all along, and the map pairs them as a rigid move does. The projection
// strays from such a map along the curve, by up to the move, and may leave
// the member's range near an end the caller fixed there.
bool MovedTrig(const CurveEval& r, const CurveEval& m, double a, double b, double s0, double s1) {
  TrigPair p;
  if (!PairUp(r, m, a, b, s0, s1, p)) return false;
  KROMathVector d, u, v;
  Difference(p, d, u, v);
  return u.Norm() <= p.rounding && v.Norm() <= p.rounding;
}
}  // namespace

bool BuildMap(const CurveEval& r, const CurveEval& m, double s0, double s1, double t0, double t1, double tol,
              ParamMap& out) {
  if (!(s1 > s0) || t1 == t0) return false;
  const int sense = t1 > t0 ? 1 : -1;
  const double a = (t1 - t0) / (s1 - s0), b = t0 - a * s0;
  // Between two straight curves the projection is affine too.
  if (r.IsStraight() && m.IsStraight()) {
    out = ParamMap::MakeAffine(a, b);
    return true;
  }
  const double lo = std::min(m.Low(), m.High()), hi = std::max(m.Low(), m.High());

  // The affine map fixed by the two ends, checked inside the range (in
  // closed form between coaxial circles, where the offset is the same all
  // along).
  static const double fractions[] = {0.5, 0.25, 0.75, 0.125, 0.875, 0.0625, 0.9375};
  double apart = 0.0;
  const bool coaxial = CoaxialCircles(r, m, a, b, s0, s1, apart);
  if (!coaxial && MovedTrig(r, m, a, b, s0, s1)) {
    out = ParamMap::MakeAffine(a, b);
    return true;
  }
  bool affine = !coaxial || apart <= tol;
  for (int i = 0; i < (coaxial ? 0 : 7); ++i) {
    const double f = fractions[i];
    const double s = s0 + f * (s1 - s0);
    const double ta = a * s + b;
    const double tp = ProjectLocal(m, r.Point(s), ta, lo, hi);
    if (m.Point(ta).DistanceTo(m.Point(tp)) > tol) {
      affine = false;
      break;
    }
  }
  if (affine) {
    out = ParamMap::MakeAffine(a, b);
    return true;
  }

  // A table: start from a few projected samples, then split every interval
  // whose interpolated member point strays from the projected one.
  const int n0 = 8;
  std::vector<double> s(n0 + 1), t(n0 + 1);
  s[0] = s0;
  t[0] = t0;
  for (int i = 1; i < n0; ++i) {
    s[i] = s0 + (s1 - s0) * i / n0;
    const double guess = t[i - 1] + a * (s[i] - s[i - 1]);
    t[i] = ProjectLocal(m, r.Point(s[i]), guess, lo, hi);
  }
  s[n0] = s1;
  t[n0] = t1;
  if (!Monotone(t, sense)) return false;

  static const double probes[] = {0.5, 0.25, 0.75};
  for (int pass = 0; pass < 40; ++pass) {
    ParamMap cur = ParamMap::MakeTable(s, t);
    std::vector<double> ns{s[0]}, nt{t[0]};
    bool inserted = false;
    for (size_t k = 0; k + 1 < s.size(); ++k) {
      bool bad = false;
      for (double f : probes) {
        const double sv = s[k] + f * (s[k + 1] - s[k]);
        const double ti = cur.Forward(sv);
        const double tp = ProjectLocal(m, r.Point(sv), ti, lo, hi);
        if (m.Point(ti).DistanceTo(m.Point(tp)) > tol) {
          bad = true;
          break;
        }
      }
      if (bad && s[k + 1] - s[k] > kro_tol::kSmallestSplitShare * (s1 - s0)) {
        const double sm = 0.5 * (s[k] + s[k + 1]);
        ns.push_back(sm);
        nt.push_back(ProjectLocal(m, r.Point(sm), cur.Forward(sm), lo, hi));
        inserted = true;
      }
      ns.push_back(s[k + 1]);
      nt.push_back(t[k + 1]);
    }
    if (!Monotone(nt, sense)) return false;
    s.swap(ns);
    t.swap(nt);
    if (!inserted || s.size() > 20000) break;
  }
  out = ParamMap::MakeTable(s, t);
  return true;
}

// ------------------------------------------------------------ gap

namespace {
class GapFunction : public math_Function {
 public:
  GapFunction(const CurveEval& r, const CurveEval& m, const ParamMap& map, bool exact)
      : _r(r), _m(m), _map(map), _exact(exact), _lo(std::min(m.Low(), m.High())), _hi(std::max(m.Low(), m.High())) {}
  double Distance(double s) const {
    const KROMathPoint p = _r.Point(s);
    double t = _map.Forward(s);
    if (_exact) t = ProjectLocal(_m, p, t, _lo, _hi);
    return p.DistanceTo(_m.Point(t));
  }
  Standard_Boolean Value(const Standard_Real x, Standard_Real& f) override {
    f = -Distance(x);
    return Standard_True;
  }

 private:
  const CurveEval& _r;
  const CurveEval& _m;
  const ParamMap& _map;
  bool _exact;
  double _lo, _hi;
};
}  // namespace

bool ClosedFormGap(const CurveEval& r, const CurveEval& m, double a, double b, double s0, double s1, double& gap,
                   double* where) {
  const ParamMap map = ParamMap::MakeAffine(a, b);
  const double lo = std::min(s0, s1), hi = std::max(s0, s1);
  if (TrigGap(r, m, map, lo, hi, where, gap)) return true;
  if (!r.IsStraight() || !m.IsStraight()) return false;
  const double d0 = r.Point(lo).DistanceTo(m.Point(a * lo + b)), d1 = r.Point(hi).DistanceTo(m.Point(a * hi + b));
  gap = std::max(d0, d1);
  if (where) *where = d1 > d0 ? hi : lo;
  return true;
}

namespace {

// The gap bounded by subdivision (see MaxGap): false when a curve has no
// derivative bounds or the work bound is reached. Pieces carry the member's
// parameters at their ends: the map's, or (`exact`) the feet of the
// reference's points, matched linearly in between (any correspondence
// bounds the distance to the member from above).
class GapBound {
 public:
  GapBound(const CurveEval& r, const CurveEval& m, const ParamMap& map, bool exact)
      : _r(r), _m(m), _map(map), _exact(exact), _lo(std::min(m.Low(), m.High())), _hi(std::max(m.Low(), m.High())) {
    const KROCurve* rc = r.Underlying(_ra, _rb);
    const KROCurve* mc = m.Underlying(_ma, _mb);
    _bounded = rc && mc && _rBounds.Init(rc) && _mBounds.Init(mc);
  }
  bool Bounded() const { return _bounded; }
  // The member's parameter matched with s, and the gap there.
  double Match(double s, double& t) const {
    const KROMathPoint p = _r.Point(s);
    t = _map.Forward(s);
    if (_exact) t = ProjectLocal(_m, p, t, _lo, _hi);
    return p.DistanceTo(_m.Point(t));
  }

  // sup |g''| over [sa, sb] for g(s) = r(s) - m(t(s)).
  double Second(double sa, double sb, double ta, double tb) const {
    const double r2 = _ra * _ra * _rBounds.SecondOver(_ra * sa + _rb, _ra * sb + _rb);
    const double ma = _ma * ta + _mb, mb = _ma * tb + _mb;
    double first = 0.0, second = 0.0;
    _mBounds.BothOver(ma, mb, first, second);
    const double m1 = std::fabs(_ma) * first, m2 = _ma * _ma * second;
    double d1 = 0.0, d2 = 0.0;
    if (_exact)
      d1 = std::fabs(tb - ta) / (sb - sa);
    else
      _map.SlopeBounds(sa, sb, d1, d2);
    return r2 + m2 * d1 * d1 + m1 * d2;
  }

  // The samples s cut [s0, s1] into pieces: the bound of the gap over all
  // of them, refined until within slack of the largest gap met, or false.
  bool Prove(const std::vector<double>& s, double slack, double& bound, double& at) const {
    struct Piece {
      double bound, sa, sb, ta, tb, ga, gb;
      int depth;
      bool operator<(const Piece& o) const { return bound < o.bound; }
    };
    double seen = -1.0;
    std::vector<double> t(s.size()), g(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
      g[i] = Match(s[i], t[i]);
      if (g[i] > seen) {
        seen = g[i];
        at = s[i];
      }
    }
    auto make = [&](double sa, double sb, double ta, double tb, double ga, double gb, int depth) {
      const double h = sb - sa;
      return Piece{std::max(ga, gb) + 0.125 * h * h * Second(sa, sb, ta, tb), sa, sb, ta, tb, ga, gb, depth};
    };
    std::priority_queue<Piece> queue;
    for (size_t i = 0; i + 1 < s.size(); ++i) queue.push(make(s[i], s[i + 1], t[i], t[i + 1], g[i], g[i + 1], 0));
    for (int pieces = 0; !queue.empty() && !(queue.top().bound <= seen + slack); ++pieces) {
      const Piece p = queue.top();
      if (pieces >= kProofPieces || p.depth >= kProofDepth) return false;
      queue.pop();
      const double sm = 0.5 * (p.sa + p.sb);
      double tm = 0.0;
      const double gm = Match(sm, tm);
      if (gm > seen) {
        seen = gm;
        at = sm;
      }
      queue.push(make(p.sa, sm, p.ta, tm, p.ga, gm, p.depth + 1));
      queue.push(make(sm, p.sb, tm, p.tb, gm, p.gb, p.depth + 1));
    }
    bound = queue.empty() ? seen : std::max(seen, queue.top().bound);
    return true;
  }

 private:
  // Work bounds: the pieces halved for one gap, and the finest piece.
  static constexpr int kProofPieces = 4096;
  static constexpr int kProofDepth = 40;
  const CurveEval& _r;
  const CurveEval& _m;
  const ParamMap& _map;
  bool _exact;
  double _lo, _hi;
  double _ra = 1.0, _rb = 0.0, _ma = 1.0, _mb = 0.0;
  kro_platform::KROCurveBounds _rBounds, _mBounds;
  bool _bounded = false;
};

// A table whose pairs lie on the line through its end pairs, to the
// rounding of the parameters, interpolates that line: the Fritsch-Carlson
// slopes of collinear data are the common secant's, so each cubic piece is
// that segment. Answers the affine map of the line; the map itself when it
// is affine or its pairs bend.
ParamMap AffineEquivalent(const ParamMap& map) {
  const int n = map.NbPairs();
  if (map.GetKind() != ParamMap::Tabulated || n < 2) return map;
  const double s0 = map.PairS(0), t0 = map.PairT(0), s1 = map.PairS(n - 1), t1 = map.PairT(n - 1);
  if (!(s1 > s0)) return map;
  const double a = (t1 - t0) / (s1 - s0);
  double size = 1.0;
  for (int i = 0; i < n; ++i) size = std::max(size, std::max(std::fabs(map.PairS(i)), std::fabs(map.PairT(i))));
  const double rounding = kro_tol::kCoordinateRounding * size;
  for (int i = 1; i + 1 < n; ++i)
    if (std::fabs(map.PairT(i) - (t0 + a * (map.PairS(i) - s0))) > rounding) return map;
  return ParamMap::MakeAffine(a, t0 - a * s0);
}

}  // namespace

double MaxGap(const CurveEval& r, const CurveEval& m, const ParamMap& given, double s0, double s1, bool exact,
              double* where, double slack, bool* proven) {
  if (proven) *proven = true;
  // The closed forms below ask for an affine map; a table of collinear
  // pairs is one (the member parameter then needs no projection either).
  const ParamMap line = exact ? given : AffineEquivalent(given);
  const ParamMap& map = line.GetKind() == ParamMap::Affine ? line : given;
  double closed = 0.0;
  if (!exact && TrigGap(r, m, map, s0, s1, where, closed)) return closed;
  GapFunction g(r, m, map, exact);
  // Straight curves under an affine map: the distance, the norm of an
  // affine function, is convex and greatest at an end.
  if (!exact && map.GetKind() == ParamMap::Affine && r.IsStraight() && m.IsStraight()) {
    const double d0 = g.Distance(s0), d1 = g.Distance(s1);
    if (where) *where = d1 > d0 ? s1 : s0;
    return std::max(d0, d1);
  }
  const int n = 32;
  std::vector<double> s(n + 1), d(n + 1);
  for (int i = 0; i <= n; ++i) s[i] = s0 + (s1 - s0) * i / n;
  // A proven bound when both curves have derivative bounds.
  if (slack > 0.0 && s1 > s0) {
    const GapBound bound(r, m, map, exact);
    if (bound.Bounded()) {
      double b = 0.0, at = s0;
      if (bound.Prove(s, slack, b, at)) {
        if (where) *where = at;
        return b;
      }
    }
  }
  int best = 0;
  for (int i = 0; i <= n; ++i) {
    d[i] = g.Distance(s[i]);
    if (d[i] > d[best]) best = i;
  }
  if (proven) *proven = false;
  double gap = d[best], at = s[best];
  // Curves that agree to rounding at every sample (exact pcurves of conics)
  // need no search between the samples.
  const KROMathPoint e0 = r.Point(s0), e1 = r.Point(s1);
  const double rounding =
      kro_tol::kCoordinateRounding * (1.0 + std::fabs(e0.GetX()) + std::fabs(e0.GetY()) + std::fabs(e0.GetZ()) +
                                      std::fabs(e1.GetX()) + std::fabs(e1.GetY()) + std::fabs(e1.GetZ()));
  if (best > 0 && best < n && s1 > s0 && gap > rounding) {
    try {
      math_BrentMinimum brent(KROEpsg, 60, kro_tol::kMinimiserZero);
      brent.Perform(g, s[best - 1], s[best], s[best + 1]);
      if (brent.IsDone() && -brent.Minimum() > gap) {
        gap = -brent.Minimum();
        at = brent.Location();
      }
    } catch (const Standard_Failure&) {
      // The sampled maximum stands.
    }
  }
  if (where) *where = at;
  return gap;
}

}  // namespace points
}  // namespace kro_kernel
