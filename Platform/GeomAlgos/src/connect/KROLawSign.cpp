// The sign of a radius law through its mapping law, on the laws'
// polynomial pieces. A polynomial p on [c, d] is written in the local
// variable s = (t - c) / (d - c) and then in the Bernstein basis of degree
// n: p lies within the hull of its coefficients, so all of them positive
// prove p > 0 there; a span whose end value is not positive disproves it;
// otherwise the span is halved. A zero allowed at an end e is divided out
// of the polynomial written from e (the coefficients of the lowest powers
// that vanish), so that what is left is certified the same way. The image
// of a mapping piece is bounded by its ends and the roots of its
// derivative, isolated the same way (a span where the derivative keeps its
// sign is monotone). Every subdivision stops at a depth that the rounding
// of doubles makes pointless: what is not decided by then is undecided.
#include "connect/KROLawSign.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "KROLaw.h"
#include "KROLawPieces.h"
#include "KROMathPolynomX.h"
#include "core/KROTolerances.h"

namespace kro_platform {

namespace {

// Halvings of a span before its width is lost in the rounding of its ends.
constexpr int kMaxDepth = 52;

// The coefficients of p in s, t = e + sigma h s: p^(j)(e) (sigma h)^j / j!.
std::vector<double> LocalCoefficients(const KROMathPolynomX& p, double e, double sigma, double h) {
  const int n = std::max(0, p.GetDegree());
  std::vector<double> d(static_cast<size_t>(n) + 1);
  p.EvalDerivatives(e, n, d.data());
  double scale = 1.0;
  for (int j = 0; j <= n; ++j) {
    d[static_cast<size_t>(j)] *= scale;
    scale *= sigma * h / (j + 1);
  }
  return d;
}

// The Bernstein coefficients on [0, 1] of the polynomial of coefficients q
// in s: b_k = sum over j <= k of C(k, j) / C(n, j) q_j.
std::vector<double> Bernstein(const std::vector<double>& q) {
  const int n = static_cast<int>(q.size()) - 1;
  std::vector<double> b(q.size(), 0.0);
  for (int k = 0; k <= n; ++k) {
    double ratio = 1.0;  // C(k, j) / C(n, j), from j = 0
    for (int j = 0; j <= k; ++j) {
      b[static_cast<size_t>(k)] += ratio * q[static_cast<size_t>(j)];
      if (j < k) ratio *= static_cast<double>(k - j) / static_cast<double>(n - j);
    }
  }
  return b;
}

double Largest(const std::vector<double>& v) {
  double m = 0.0;
  for (double x : v) m = std::max(m, std::fabs(x));
  return m;
}

// p > 0 on the open span (c, d), and at c (d) too unless a zero is allowed
// there.
KROLawSign Certify(const KROMathPolynomX& p, double c, double d, bool zeroAtC, bool zeroAtD, int depth) {
  if (depth > kMaxDepth) return KROLawSign::Undecided;
  const double h = d - c;
  if (!(h > 0.0)) return KROLawSign::Undecided;
  if (zeroAtC && zeroAtD) {
    const double m = 0.5 * (c + d);
    const KROLawSign left = Certify(p, c, m, true, false, depth + 1);
    return left != KROLawSign::Positive ? left : Certify(p, m, d, false, true, depth + 1);
  }
  // Written from the end where a zero is allowed (else from c).
  const bool fromD = zeroAtD;
  std::vector<double> q = LocalCoefficients(p, fromD ? d : c, fromD ? -1.0 : 1.0, h);
  const double scale = Largest(q);
  if (!(scale > 0.0)) return KROLawSign::NotPositive;  // p vanishes
  if (zeroAtC || zeroAtD) {
    // The vanishing lowest powers divided out: p = s^k q'(s).
    while (q.size() > 1 && std::fabs(q.front()) <= ga::kRelativeRounding * scale) q.erase(q.begin());
  }
  // The span's ends: a value not positive where no zero is allowed.
  const double atNear = q.front();
  double atFar = 0.0;
  for (double x : q) atFar += x;
  if (!(atNear > 0.0) || !(atFar > 0.0)) return KROLawSign::NotPositive;
  const std::vector<double> b = Bernstein(q);
  if (std::all_of(b.begin(), b.end(), [](double x) { return x > 0.0; })) return KROLawSign::Positive;
  const double m = 0.5 * (c + d);
  const KROLawSign left = Certify(p, c, m, zeroAtC, false, depth + 1);
  return left != KROLawSign::Positive ? left : Certify(p, m, d, false, zeroAtD, depth + 1);
}

// Appends to `at` the places in [c, d] where p may reach its extremes: the
// ends of the spans where p' keeps no sign down to the depth limit (its
// roots), and c and d.
void Extremes(const KROMathPolynomX& dp, double c, double d, int depth, std::vector<double>& at) {
  const double h = d - c;
  const std::vector<double> b = Bernstein(LocalCoefficients(dp, c, 1.0, h));
  const bool positive = std::all_of(b.begin(), b.end(), [](double x) { return x >= 0.0; });
  const bool negative = std::all_of(b.begin(), b.end(), [](double x) { return x <= 0.0; });
  if (positive || negative || depth > kMaxDepth || !(h > 0.0)) {
    at.push_back(c);
    at.push_back(d);
    return;
  }
  const double m = 0.5 * (c + d);
  Extremes(dp, c, m, depth + 1, at);
  Extremes(dp, m, d, depth + 1, at);
}

// R > 0 on [t0, t1] (zeros allowed where asked), over R's pieces.
KROLawSign RadiusSign(const KROLaw* radius, double t0, double t1, bool zeroAtT0, bool zeroAtT1) {
  if (t1 == t0) {
    const double v = radius->Evaluate(t0);
    return v > 0.0 || (v == 0.0 && (zeroAtT0 || zeroAtT1)) ? KROLawSign::Positive : KROLawSign::NotPositive;
  }
  KROLawPieces pieces;
  if (!KROGetLawPieces(radius, t0, t1, pieces)) return KROLawSign::Undecided;
  if (pieces.clamped) {
    // A clamp to [low, high] keeps the value positive when low is; a high
    // bound not positive makes it not positive everywhere.
    if (!(pieces.high > 0.0)) return KROLawSign::NotPositive;
    if (pieces.low > 0.0) return KROLawSign::Positive;
  }
  const size_t n = pieces.polynomials.size();
  for (size_t i = 0; i < n; ++i) {
    const KROLawSign s = Certify(pieces.polynomials[i], pieces.knots[i], pieces.knots[i + 1], i == 0 && zeroAtT0,
                                 i + 1 == n && zeroAtT1, 0);
    if (s != KROLawSign::Positive) return s;
  }
  return KROLawSign::Positive;
}

}  // namespace

KROLawSign DecideLawSign(const KROLaw* radius, const KROLaw* mapping, double w0, double w1, bool zeroAtStart,
                         bool zeroAtEnd) {
  if (!radius || !mapping || !(w1 > w0)) return KROLawSign::Undecided;
  // A constant radius keeps its sign through any mapping; a zero is not
  // positive even where one is allowed at an end.
  double value = 0.0;
  if (radius->IsConstant(&value))
    return value > 0.0 ? KROLawSign::Positive : std::isnan(value) ? KROLawSign::Undecided : KROLawSign::NotPositive;
  KROLawPieces map;
  if (!KROGetLawPieces(mapping, w0, w1, map) || map.clamped) return KROLawSign::Undecided;
  const size_t n = map.polynomials.size();
  const double tStart = mapping->Evaluate(w0), tEnd = mapping->Evaluate(w1);
  for (size_t i = 0; i < n; ++i) {
    const KROMathPolynomX& m = map.polynomials[i];
    const double a = map.knots[i], b = map.knots[i + 1];
    std::vector<double> at;
    Extremes(m.Derivative(), a, b, 0, at);
    double lo = HUGE_VAL, hi = -HUGE_VAL;
    for (double w : at) {
      const double t = m.Eval(w);
      lo = std::min(lo, t);
      hi = std::max(hi, t);
    }
    if (!std::isfinite(lo) || !std::isfinite(hi)) return KROLawSign::Undecided;
    // A zero allowed at the spine's end is allowed at its image when that
    // bounds the piece's image.
    const bool first = i == 0 && zeroAtStart, last = i + 1 == n && zeroAtEnd;
    const bool zeroLo = (first && m.Eval(a) == lo && tStart == lo) || (last && m.Eval(b) == lo && tEnd == lo);
    const bool zeroHi = (first && m.Eval(a) == hi && tStart == hi) || (last && m.Eval(b) == hi && tEnd == hi);
    const KROLawSign s = RadiusSign(radius, lo, hi, zeroLo, zeroHi);
    if (s != KROLawSign::Positive) return s;
  }
  return KROLawSign::Positive;
}

}  // namespace kro_platform
