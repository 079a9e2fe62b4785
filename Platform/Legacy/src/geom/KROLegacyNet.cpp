// Nets made into polynomial surfaces: the tensor product of the cubic
// interpolating splines of the net's rows and columns, one bicubic patch
// per cell in the power basis.
#include <array>
#include <cstddef>
#include <vector>

#include "KROLegacyCreate.h"
#include "KROLegacyGeom.h"
#include "KROLegacyStore.h"

namespace {

using Vec = std::array<double, 3>;

Vec Combine(double a, const Vec& p, double b, const Vec& q) {
  return {a * p[0] + b * q[0], a * p[1] + b * q[1], a * p[2] + b * q[2]};
}

// The first derivatives at the nodes 0, 1, ..., n - 1 of the interpolant of
// p: the line (n = 2), the parabola (n = 3), else the C2 cubic spline whose
// third derivative is also continuous at nodes 1 and n - 2. With Hermite
// cubics on unit spans, C2 at node i reads
// D(i-1) + 4 D(i) + D(i+1) = 3 (p(i+1) - p(i-1)), and the continuous third
// derivative at node 1 gives D(0) = D(2) + 2 (2 p(1) - p(0) - p(2)), which
// turns node 1's row into 4 D(1) + 2 D(2) = 5 p(2) - 4 p(1) - p(0) (node
// n - 2 the mirror image). The rows for D(1) .. D(n-2) are tridiagonal and
// diagonally dominant: solved by elimination.
std::vector<Vec> Derivatives(const std::vector<Vec>& p) {
  const size_t n = p.size();
  std::vector<Vec> d(n);
  if (n == 2) {
    d[0] = d[1] = Combine(1, p[1], -1, p[0]);
    return d;
  }
  if (n == 3) {
    d[0] = Combine(-1.5, p[0], 2, p[1]);
    d[0] = Combine(1, d[0], -0.5, p[2]);
    d[1] = Combine(0.5, p[2], -0.5, p[0]);
    d[2] = Combine(0.5, p[0], -2, p[1]);
    d[2] = Combine(1, d[2], 1.5, p[2]);
    return d;
  }
  const size_t m = n - 2;  // unknowns D(1) .. D(n-2), row r for D(r + 1)
  std::vector<double> lower(m, 1), diagonal(m, 4), upper(m, 1);
  std::vector<Vec> rhs(m);
  upper[0] = 2;
  lower[m - 1] = 2;
  rhs[0] = Combine(5, p[2], -4, p[1]);
  rhs[0] = Combine(1, rhs[0], -1, p[0]);
  for (size_t r = 1; r + 1 < m; ++r) rhs[r] = Combine(3, p[r + 2], -3, p[r]);
  rhs[m - 1] = Combine(1, p[n - 1], 4, p[n - 2]);
  rhs[m - 1] = Combine(1, rhs[m - 1], -5, p[n - 3]);
  for (size_t r = 1; r < m; ++r) {
    const double f = lower[r] / diagonal[r - 1];
    diagonal[r] -= f * upper[r - 1];
    rhs[r] = Combine(1, rhs[r], -f, rhs[r - 1]);
  }
  d[m] = Combine(1 / diagonal[m - 1], rhs[m - 1], 0, rhs[m - 1]);
  for (size_t r = m - 1; r-- > 0;) d[r + 1] = Combine(1 / diagonal[r], rhs[r], -upper[r] / diagonal[r], d[r + 2]);
  d[0] = Combine(1, d[2], 2, Combine(2, p[1], -1, Combine(1, p[0], 1, p[2])));
  d[n - 1] = Combine(1, d[n - 3], -2, Combine(2, p[n - 2], -1, Combine(1, p[n - 1], 1, p[n - 3])));
  return d;
}

// Grid of nU x nV vectors, U index inner.
struct Grid {
  size_t nU, nV;
  std::vector<Vec> at;
  Vec& operator()(size_t i, size_t j) { return at[i + nU * j]; }
};

// The derivatives of every line of g along U (alongU) or V.
Grid Along(Grid& g, bool alongU) {
  Grid d{g.nU, g.nV, std::vector<Vec>(g.at.size())};
  const size_t lines = alongU ? g.nV : g.nU, length = alongU ? g.nU : g.nV;
  std::vector<Vec> line(length);
  for (size_t l = 0; l < lines; ++l) {
    for (size_t k = 0; k < length; ++k) line[k] = alongU ? g(k, l) : g(l, k);
    const std::vector<Vec> dl = Derivatives(line);
    for (size_t k = 0; k < length; ++k) (alongU ? d(k, l) : d(l, k)) = dl[k];
  }
  return d;
}

// Power-basis coefficients of a cubic from its Hermite data (value at 0,
// value at 1, derivative at 0, derivative at 1): row k gives c(k).
const double kHermite[4][4] = {{1, 0, 0, 0}, {0, 0, 1, 0}, {-3, 3, -2, -1}, {2, -2, 1, 1}};

}  // namespace

int32_t gsssnt(NOVRAModel* model, int32_t element, int32_t& newElement, int32_t& error) {
  newElement = 0;
  kro_legacy::Element* e = kro_legacy::FindElement(model, element, error);
  if (!e) return error;
  if (e->userType != KROLegacyNet) return error = KROLegacyErrWrongType;
  const std::vector<double>& r = e->record;
  Grid points{static_cast<size_t>(r[0]), static_cast<size_t>(r[1]), {}};
  points.at.resize(points.nU * points.nV);
  for (size_t k = 0; k < points.at.size(); ++k) points.at[k] = {r[2 + 3 * k], r[3 + 3 * k], r[4 + 3 * k]};
  Grid du = Along(points, true);
  Grid dv = Along(points, false);
  Grid duv = Along(du, false);
  Grid* data[2][2] = {{&points, &dv}, {&du, &duv}};  // [U derivative][V derivative]
  std::vector<double> coefficients;
  coefficients.reserve((points.nU - 1) * (points.nV - 1) * 48);
  for (size_t j = 0; j + 1 < points.nV; ++j)
    for (size_t i = 0; i + 1 < points.nU; ++i) {
      // Hermite data: a, b = 0, 1 the corner values, 2, 3 the derivatives.
      Vec g[4][4];
      for (size_t a = 0; a < 4; ++a)
        for (size_t b = 0; b < 4; ++b) g[a][b] = (*data[a / 2][b / 2])(i + a % 2, j + b % 2);
      for (size_t l = 0; l < 4; ++l)
        for (size_t k = 0; k < 4; ++k) {
          Vec c{0, 0, 0};
          for (size_t a = 0; a < 4; ++a)
            for (size_t b = 0; b < 4; ++b) c = Combine(1, c, kHermite[k][a] * kHermite[l][b], g[a][b]);
          coefficients.insert(coefficients.end(), c.begin(), c.end());
        }
    }
  return KROLegacyMakePolynomialSurface(model, static_cast<int32_t>(points.nU - 1),
                                        static_cast<int32_t>(points.nV - 1), 3, 3, coefficients.data(),
                                        newElement, error);
}
