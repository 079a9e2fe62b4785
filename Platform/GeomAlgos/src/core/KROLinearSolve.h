#ifndef KROLinearSolve_h
#define KROLinearSolve_h
// Private to the geometric operators: the small dense linear systems of
// their Newton steps (a few unknowns), solved by Gaussian elimination with
// partial pivoting.
#include <cmath>
#include <utility>

namespace kro_platform {
namespace ga {

// Solves the n x n system a x = b in place: a (row-major, `stride` doubles
// a row, stride >= n) is overwritten by its elimination and b by x. Returns
// false when a pivot is not larger than `singular` in size (a tolerance the
// caller takes from the named ones, scaled to its matrix as it needs) or is
// not a number; b is then left part-eliminated and must not be used.
inline bool SolveLinear(double* a, int stride, double* b, int n, double singular) {
  for (int c = 0; c < n; ++c) {
    int p = c;
    for (int r = c + 1; r < n; ++r)
      if (std::fabs(a[r * stride + c]) > std::fabs(a[p * stride + c])) p = r;
    if (!(std::fabs(a[p * stride + c]) > singular)) return false;
    if (p != c) {
      for (int k = 0; k < n; ++k) std::swap(a[p * stride + k], a[c * stride + k]);
      std::swap(b[p], b[c]);
    }
    for (int r = c + 1; r < n; ++r) {
      const double m = a[r * stride + c] / a[c * stride + c];
      for (int k = c; k < n; ++k) a[r * stride + k] -= m * a[c * stride + k];
      b[r] -= m * b[c];
    }
  }
  for (int c = n - 1; c >= 0; --c) {
    for (int k = c + 1; k < n; ++k) b[c] -= a[c * stride + k] * b[k];
    b[c] /= a[c * stride + c];
  }
  return true;
}

// The same on a fixed-size array, solving its leading n x n block.
template <int N>
inline bool SolveLinear(double (&a)[N][N], double (&b)[N], int n, double singular) {
  return SolveLinear(&a[0][0], N, b, n, singular);
}

}  // namespace ga
}  // namespace kro_platform

#endif
