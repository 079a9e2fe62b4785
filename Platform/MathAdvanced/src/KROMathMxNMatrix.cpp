/*
 * Implements a dense real matrix of arbitrary size, with its arithmetic and linear solves. Entries
 * lie in one row-major vector, while element access counts rows and columns from 1. Sums, products
 * and transposes build a new matrix, and the operations that need matching sizes check them first.
 * Determinant, Inverse and Solve share one elimination routine that works on a copy of the
 * entries, so the matrix itself is left as it was. Mismatched sizes and singular systems are
 * raised through ThrowMathInError.
 */
#include "KROMathMxNMatrix.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "KROMathErrors.h"

using kro_platform::ThrowMathInError;

namespace {
// Zero rows or columns are accepted; only negative sizes raise. The test has to come before the
// sizes are cast to size_t, where a negative number would turn into a huge one.
void CheckIndexRange(int rows, int columns) {
  if (rows < 0 || columns < 0) ThrowMathInError(KROMathErrBadArgument, "negative matrix size");
}

// Gauss elimination with partial pivoting on a square matrix a (n x n,
// row-major), applied to the right-hand columns rhs (n x m). Answers the
// determinant; on a singular matrix answers 0 and leaves rhs unfinished.
double Eliminate(std::vector<double> a, int n, std::vector<double>* rhs, int m) {
  // The largest entry sets the scale of the singularity test below. An all-zero matrix leaves at
  // once with determinant 0.
  double largest = 0.0;
  for (double v : a) largest = std::max(largest, std::fabs(v));
  if (largest == 0.0) return 0.0;
  double det = 1.0;
  for (int k = 0; k < n; ++k) {
    int p = k;
    for (int i = k + 1; i < n; ++i)
      if (std::fabs(a[i * n + k]) > std::fabs(a[p * n + k])) p = i;
    // The threshold is relative, so scaling the whole matrix does not turn a regular one into a
    // singular one. For example, diag(1, KROEpsg) counts as singular.
    if (std::fabs(a[p * n + k]) <= KROEpsg * largest) return 0.0;
    if (p != k) {
      for (int j = 0; j < n; ++j) std::swap(a[k * n + j], a[p * n + j]);
      if (rhs)
        for (int j = 0; j < m; ++j) std::swap((*rhs)[k * m + j], (*rhs)[p * m + j]);
      // A row swap flips the sign of the determinant. For [[0, 2], [3, 4]] the rows are swapped,
      // the pivots are 3 and 2, and the result is -6.
      det = -det;
    }
    double pivot = a[k * n + k];
    det *= pivot;
    // Rows above the pivot are cleared as well as those below, so a ends up diagonal and no back
    // substitution is needed. Row k is already zero left of column k, which is why j starts at k.
    for (int i = 0; i < n; ++i) {
      if (i == k) continue;
      double factor = a[i * n + k] / pivot;
      if (factor == 0.0) continue;
      for (int j = k; j < n; ++j) a[i * n + j] -= factor * a[k * n + j];
      if (rhs)
        for (int j = 0; j < m; ++j) (*rhs)[i * m + j] -= factor * (*rhs)[k * m + j];
    }
  }
  if (rhs)
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < m; ++j) (*rhs)[i * m + j] /= a[i * n + i];
  return det;
}
}  // namespace

KROMathMxNMatrix::KROMathMxNMatrix() : _rows(0), _columns(0) {}

KROMathMxNMatrix::KROMathMxNMatrix(int rows, int columns, double value) : _rows(rows), _columns(columns) {
  CheckIndexRange(rows, columns);
  _a.assign(static_cast<size_t>(rows) * static_cast<size_t>(columns), value);
}

KROMathMxNMatrix::KROMathMxNMatrix(const KROMath3x3Matrix& m) : KROMathMxNMatrix(3, 3) {
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) (*this)(i, j) = m(i, j);
}

KROMathMxNMatrix KROMathMxNMatrix::Identity(int n) {
  KROMathMxNMatrix r(n, n);
  for (int i = 1; i <= n; ++i) r(i, i) = 1.0;
  return r;
}

KROMath3x3Matrix KROMathMxNMatrix::To3x3() const {
  if (_rows != 3 || _columns != 3) ThrowMathInError(KROMathErrBadArgument, "not a 3 x 3 matrix");
  KROMath3x3Matrix m;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) m(i, j) = (*this)(i, j);
  return m;
}

KROMathMxNMatrix KROMathMxNMatrix::operator*(const KROMathMxNMatrix& b) const {
  if (_columns != b._rows) ThrowMathInError(KROMathErrBadArgument, "matrix product of mismatched sizes");
  KROMathMxNMatrix r(_rows, b._columns);
  for (int i = 1; i <= _rows; ++i)
    for (int k = 1; k <= _columns; ++k) {
      double a = (*this)(i, k);
      if (a == 0.0) continue;
      for (int j = 1; j <= b._columns; ++j) r(i, j) += a * b(k, j);
    }
  return r;
}

KROMathMxNMatrix KROMathMxNMatrix::operator+(const KROMathMxNMatrix& b) const {
  if (_rows != b._rows || _columns != b._columns) ThrowMathInError(KROMathErrBadArgument, "matrix sum of mismatched sizes");
  KROMathMxNMatrix r(*this);
  for (size_t i = 0; i < _a.size(); ++i) r._a[i] += b._a[i];
  return r;
}

KROMathMxNMatrix KROMathMxNMatrix::operator-(const KROMathMxNMatrix& b) const {
  if (_rows != b._rows || _columns != b._columns)
    ThrowMathInError(KROMathErrBadArgument, "matrix difference of mismatched sizes");
  KROMathMxNMatrix r(*this);
  for (size_t i = 0; i < _a.size(); ++i) r._a[i] -= b._a[i];
  return r;
}

KROMathMxNMatrix KROMathMxNMatrix::operator*(double s) const {
  KROMathMxNMatrix r(*this);
  for (double& v : r._a) v *= s;
  return r;
}

std::vector<double> KROMathMxNMatrix::operator*(const std::vector<double>& x) const {
  if (static_cast<int>(x.size()) != _columns) ThrowMathInError(KROMathErrBadArgument, "matrix times a column of another size");
  std::vector<double> y(static_cast<size_t>(_rows), 0.0);
  for (int i = 1; i <= _rows; ++i)
    for (int j = 1; j <= _columns; ++j) y[i - 1] += (*this)(i, j) * x[j - 1];
  return y;
}

KROMathVector KROMathMxNMatrix::operator*(const KROMathVector& v) const {
  if (_rows != 3 || _columns != 3) ThrowMathInError(KROMathErrBadArgument, "a vector is mapped by a 3 x 3 matrix");
  std::vector<double> y = *this * std::vector<double>{v.GetX(), v.GetY(), v.GetZ()};
  return KROMathVector(y[0], y[1], y[2]);
}

KROMathPoint KROMathMxNMatrix::operator*(const KROMathPoint& p) const {
  // The point is mapped as its position vector, so no translation is involved and the 3 x 3 check
  // of the vector form applies.
  return KROMathPoint::FromVector(*this * p.ToVector());
}

KROMathMxNMatrix KROMathMxNMatrix::Transposed() const {
  KROMathMxNMatrix r(_columns, _rows);
  for (int i = 1; i <= _rows; ++i)
    for (int j = 1; j <= _columns; ++j) r(j, i) = (*this)(i, j);
  return r;
}

void KROMathMxNMatrix::CheckSquare(const char* what) const {
  // An empty matrix is rejected too, so Eliminate is not called with n = 0 by the methods below.
  if (_rows != _columns || _rows == 0) ThrowMathInError(KROMathErrBadArgument, what);
}

double KROMathMxNMatrix::Determinant() const {
  CheckSquare("determinant of a matrix that is not square");
  return Eliminate(_a, _rows, nullptr, 0);
}

KROMathMxNMatrix KROMathMxNMatrix::Inverse() const {
  CheckSquare("inverse of a matrix that is not square");
  // With the identity as right-hand side, the elimination turns r into the inverse in place. On a
  // singular matrix r is left half reduced, but the raise keeps it from being returned.
  KROMathMxNMatrix r = Identity(_rows);
  if (Eliminate(_a, _rows, &r._a, _rows) == 0.0) ThrowMathInError(KROMathErrSingular, "KROMathMxNMatrix::Inverse");
  return r;
}

std::vector<double> KROMathMxNMatrix::Solve(const std::vector<double>& b) const {
  CheckSquare("solve with a matrix that is not square");
  if (static_cast<int>(b.size()) != _rows) ThrowMathInError(KROMathErrBadArgument, "right-hand side of another size");
  std::vector<double> x = b;
  if (Eliminate(_a, _rows, &x, 1) == 0.0) ThrowMathInError(KROMathErrSingular, "KROMathMxNMatrix::Solve");
  return x;
}

// Different sizes answer false instead of raising. The tolerance is absolute and applies per
// entry; a difference equal to tol still passes.
bool KROMathMxNMatrix::IsEqual(const KROMathMxNMatrix& b, double tol) const {
  if (_rows != b._rows || _columns != b._columns) return false;
  for (size_t i = 0; i < _a.size(); ++i)
    if (std::fabs(_a[i] - b._a[i]) > tol) return false;
  return true;
}
