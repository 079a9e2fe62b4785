/*
 * Arithmetic on polynomials over [0, 1] held as Bernstein coefficients, for scalars and for
 * vectors in space. Operands of different degrees are raised to a common one before they are
 * subtracted or crossed, and sums go through the difference. Products weight the coefficients by
 * binomials, convolve them and divide by the binomials of the new degree. The only shared state is
 * a table of binomials, built once on first use. Each operand needs at least one coefficient,
 * since the first is read without a check.
 */
#include "KROBernsteinPoly.h"

#include <algorithm>
#include <cmath>

namespace kro_platform {
namespace ga {

namespace {

// The binomial coefficients C(n, 0..n). Pascal's triangle is kept up to
// the degrees of products of spline pieces (degrees up to 25, products of
// four factors twice over); larger rows are computed into `spare`.
const double* Binomials(int n, std::vector<double>& spare) {
  constexpr int kRows = 208;
  static const std::vector<std::vector<double>> rows = [] {
    std::vector<std::vector<double>> r(kRows);
    for (int m = 0; m < kRows; ++m) {
      r[m].assign(m + 1, 1.0);
      for (int k = 1; k < m; ++k) r[m][k] = r[m - 1][k - 1] + r[m - 1][k];
    }
    return r;
  }();
  // Beyond the table the returned pointer refers to `spare`, which must outlive its use. Callers
  // that need several rows at once pass a separate vector for each.
  if (n < kRows) return rows[n].data();
  spare.assign(n + 1, 1.0);
  // Each entry follows from the one before, so no factorials are formed: for n = 4 the row grows
  // as 1, 4, 6, 4, 1.
  for (int k = 1; k <= n; ++k) spare[k] = spare[k - 1] * (n - k + 1) / k;
  return spare.data();
}

// Raises the degree one step at a time without changing the polynomial: {0, 2} becomes {0, 1, 2}.
// A degree at or below the present one returns a plain copy.
KROBernstein Raised(const KROBernstein& a, int degree) {
  KROBernstein r = a;
  while (static_cast<int>(r.size()) - 1 < degree) {
    const int n = static_cast<int>(r.size()) - 1;
    KROBernstein e(n + 2);
    e[0] = r[0];
    e[n + 1] = r[n];
    for (int i = 1; i <= n; ++i) {
      const double f = static_cast<double>(i) / (n + 1);
      e[i] = f * r[i - 1] + (1.0 - f) * r[i];
    }
    r.swap(e);
  }
  return r;
}

// The comparison is exact, so a nearly constant polynomial counts as varying and the shortcuts
// built on this test drop no variation.
bool Constant(const KROBernstein& a) {
  for (double c : a)
    if (c != a[0]) return false;
  return true;
}

KROBernstein Scaled(const KROBernstein& a, double f) {
  KROBernstein r = a;
  for (double& c : r) c *= f;
  return r;
}

// The three coordinates at one degree.
KROBernstein3 Aligned(const KROBernstein3& a) {
  const int degree = static_cast<int>(std::max({a[0].size(), a[1].size(), a[2].size()})) - 1;
  return {Raised(a[0], degree), Raised(a[1], degree), Raised(a[2], degree)};
}

}  // namespace

KROBernstein BernsteinProduct(const KROBernstein& a, const KROBernstein& b) {
  // A constant factor (a weight that does not vary) keeps the degree.
  if (Constant(a)) return Scaled(b, a[0]);
  if (Constant(b)) return Scaled(a, b[0]);
  const int m = static_cast<int>(a.size()) - 1, n = static_cast<int>(b.size()) - 1;
  std::vector<double> spare[3];
  const double *bm = Binomials(m, spare[0]), *bn = Binomials(n, spare[1]), *bmn = Binomials(m + n, spare[2]);
  // For {1, 2} times {1, 2} the weighted sums are 1, 4, 4; dividing by the binomials 1, 2, 1 gives
  // {1, 2, 4}, which is (1 + t)^2.
  KROBernstein c(m + n + 1, 0.0);
  for (int i = 0; i <= m; ++i) {
    const double ai = bm[i] * a[i];
    for (int j = 0; j <= n; ++j) c[i + j] += ai * bn[j] * b[j];
  }
  for (int k = 0; k <= m + n; ++k) c[k] /= bmn[k];
  return c;
}

KROBernstein BernsteinDifference(const KROBernstein& a, const KROBernstein& b) {
  // A zero term leaves the other's degree alone even when the zero is stored at a higher degree:
  // {1, 2} minus {0, 0, 0} stays linear.
  if (Constant(b) && b[0] == 0.0) return a;
  if (Constant(a) && a[0] == 0.0) return Scaled(b, -1.0);
  const int degree = static_cast<int>(std::max(a.size(), b.size())) - 1;
  KROBernstein r = Raised(a, degree);
  const KROBernstein s = Raised(b, degree);
  for (size_t k = 0; k < r.size(); ++k) r[k] -= s[k];
  return r;
}

KROBernstein BernsteinDerivative(const KROBernstein& a) {
  const int n = static_cast<int>(a.size()) - 1;
  if (n == 0) return {0.0};
  KROBernstein d(n);
  // {1, 2, 4} gives {2, 4}. The derivative is with respect to the [0, 1] parameter, so a piece of
  // another width needs its own scaling.
  for (int i = 0; i < n; ++i) d[i] = n * (a[i + 1] - a[i]);
  return d;
}

// De Casteljau's scheme, in place: c[i] is overwritten only after its old value has been used, and
// c[i + 1] is still that of the previous round.
double BernsteinValue(const KROBernstein& a, double t) {
  KROBernstein c = a;
  for (size_t r = 1; r < c.size(); ++r)
    for (size_t i = 0; i + r < c.size(); ++i) c[i] = (1.0 - t) * c[i] + t * c[i + 1];
  return c[0];
}

// De Casteljau's scheme at 1/2: the first entry of each round belongs to the low half, the last to
// the high half. {1, 2, 4} splits into {1, 1.5, 2.25} and {2.25, 3, 4}, sharing the middle value.
void BernsteinHalves(const KROBernstein& a, KROBernstein& low, KROBernstein& high) {
  const size_t n = a.size();
  KROBernstein c = a;
  low.assign(n, 0.0);
  high.assign(n, 0.0);
  low[0] = c[0];
  high[n - 1] = c[n - 1];
  for (size_t r = 1; r < n; ++r) {
    for (size_t i = 0; i + r < n; ++i) c[i] = 0.5 * (c[i] + c[i + 1]);
    low[r] = c[0];
    high[n - 1 - r] = c[n - 1 - r];
  }
}

KROBernstein3 BernsteinCross(const KROBernstein3& given0, const KROBernstein3& given1) {
  // With the coordinates of each operand at one degree, a single row of binomials per operand
  // serves all three components.
  const KROBernstein3 a = Aligned(given0), b = Aligned(given1);
  const int m = static_cast<int>(a[0].size()) - 1, n = static_cast<int>(b[0].size()) - 1;
  std::vector<double> spare[3];
  const double *bm = Binomials(m, spare[0]), *bn = Binomials(n, spare[1]), *bmn = Binomials(m + n, spare[2]);
  KROBernstein3 c;
  for (auto& ck : c) ck.assign(m + n + 1, 0.0);
  for (int i = 0; i <= m; ++i)
    for (int j = 0; j <= n; ++j) {
      const double f = bm[i] * bn[j];
      c[0][i + j] += f * (a[1][i] * b[2][j] - a[2][i] * b[1][j]);
      c[1][i + j] += f * (a[2][i] * b[0][j] - a[0][i] * b[2][j]);
      c[2][i + j] += f * (a[0][i] * b[1][j] - a[1][i] * b[0][j]);
    }
  for (auto& ck : c)
    for (int k = 0; k <= m + n; ++k) ck[k] /= bmn[k];
  return c;
}

std::array<double, 3> BernsteinValue(const KROBernstein3& a, double t) {
  return {BernsteinValue(a[0], t), BernsteinValue(a[1], t), BernsteinValue(a[2], t)};
}

KROBernstein BernsteinSum(const KROBernstein& a, const KROBernstein& b) {
  // A zero `b` becomes -0.0 here, which still compares equal to 0.0, so the zero shortcut of the
  // difference applies to sums too.
  return BernsteinDifference(a, Scaled(b, -1.0));
}

double BernsteinNormBound(const KROBernstein3& given) {
  const KROBernstein3 a = Aligned(given);
  double m = 0.0;
  for (size_t k = 0; k < a[0].size(); ++k) m = std::max(m, std::hypot(a[0][k], a[1][k], a[2][k]));
  return m;
}

double BernsteinNormFloor(const KROBernstein3& given) {
  const KROBernstein3 a = Aligned(given);
  const std::array<double, 3> mid = BernsteinValue(a, 0.5);
  const double len = std::hypot(mid[0], mid[1], mid[2]);
  // Written as a negation so that a NaN length also gives 0.
  if (!(len > 0.0)) return 0.0;
  double m = len;
  for (size_t k = 0; k < a[0].size(); ++k)
    m = std::min(m, (a[0][k] * mid[0] + a[1][k] * mid[1] + a[2][k] * mid[2]) / len);
  // A coefficient vector pointing against the middle direction makes the minimum negative; 0 is
  // then the best bound this direction offers.
  return std::max(m, 0.0);
}

}  // namespace ga
}  // namespace kro_platform
