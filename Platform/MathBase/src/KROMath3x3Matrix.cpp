/*
 * Implements a 3x3 matrix of doubles held row by row in _a, with column and row access, products,
 * determinant and inverse. The public accessors count rows and columns from 1, while _a is indexed
 * from 0, so each accessor subtracts 1. Vectors are treated as columns: a matrix built from three
 * vectors sends the unit axes to them. Inverse depends on IsInvertible, which judges the
 * determinant relative to the size of the coefficients.
 */
#include "KROMath3x3Matrix.h"

#include <algorithm>
#include <cmath>

#include "KROMathErrors.h"

KROMath3x3Matrix::KROMath3x3Matrix() {
  for (auto& row : _a)
    for (double& c : row) c = 0.0;
}

// The vectors become columns, not rows, so multiplying by (1, 0, 0) gives back c1.
KROMath3x3Matrix::KROMath3x3Matrix(const KROMathVector& c1, const KROMathVector& c2, const KROMathVector& c3) {
  SetColumn(1, c1);
  SetColumn(2, c2);
  SetColumn(3, c3);
}

// Reads nine values row after row: rowMajor[5] lands in _a[1][2], since 3 * 1 + 2 = 5.
KROMath3x3Matrix::KROMath3x3Matrix(const double rowMajor[9]) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) _a[i][j] = rowMajor[3 * i + j];
}

KROMath3x3Matrix KROMath3x3Matrix::Identity() {
  KROMath3x3Matrix m;
  m._a[0][0] = m._a[1][1] = m._a[2][2] = 1.0;
  return m;
}

// j runs from 1 to 3 and is not checked; 0 would index before the row. The same holds for GetRow,
// SetColumn and SetRow.
KROMathVector KROMath3x3Matrix::GetColumn(int j) const {
  return KROMathVector(_a[0][j - 1], _a[1][j - 1], _a[2][j - 1]);
}

KROMathVector KROMath3x3Matrix::GetRow(int i) const { return KROMathVector(_a[i - 1][0], _a[i - 1][1], _a[i - 1][2]); }

void KROMath3x3Matrix::SetColumn(int j, const KROMathVector& v) {
  _a[0][j - 1] = v.GetX();
  _a[1][j - 1] = v.GetY();
  _a[2][j - 1] = v.GetZ();
}

void KROMath3x3Matrix::SetRow(int i, const KROMathVector& v) {
  _a[i - 1][0] = v.GetX();
  _a[i - 1][1] = v.GetY();
  _a[i - 1][2] = v.GetZ();
}

void KROMath3x3Matrix::GetColumns(KROMathVector& c1, KROMathVector& c2, KROMathVector& c3) const {
  c1 = GetColumn(1);
  c2 = GetColumn(2);
  c3 = GetColumn(3);
}

// Expands along the first row. The sign is negative when the columns form a left-handed set, which
// KROMathTransformation::IsSimilitude uses to detect mirrors.
double KROMath3x3Matrix::Determinant() const {
  return _a[0][0] * (_a[1][1] * _a[2][2] - _a[1][2] * _a[2][1]) -
         _a[0][1] * (_a[1][0] * _a[2][2] - _a[1][2] * _a[2][0]) +
         _a[0][2] * (_a[1][0] * _a[2][1] - _a[1][1] * _a[2][0]);
}

KROMath3x3Matrix KROMath3x3Matrix::Transposed() const {
  KROMath3x3Matrix t;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t._a[i][j] = _a[j][i];
  return t;
}

namespace {
// Largest absolute coefficient, used as the scale of the matrix; it is 0 only when no coefficient
// exceeds zero in size.
double LargestCoef(const double a[3][3]) {
  double m = 0.0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m = std::max(m, std::fabs(a[i][j]));
  return m;
}
}  // namespace

bool KROMath3x3Matrix::IsInvertible() const {
  double m = LargestCoef(_a);
  if (m == 0.0) return false;
  // The determinant grows with the cube of the coefficients, so it is compared with m cubed. For
  // 0.001 times the identity both are 1e-9, a ratio of 1, so a small uniform scale is not mistaken
  // for a singular matrix.
  return std::fabs(Determinant()) > KROEpsg * m * m * m;
}

KROMath3x3Matrix KROMath3x3Matrix::Inverse() const {
  // Must come before the divisions by det below; the call raises an error and does not come back.
  if (!IsInvertible()) kro_platform::ThrowMathInError(KROMathErrSingular, "KROMath3x3Matrix::Inverse");
  double det = Determinant();
  KROMath3x3Matrix r;
  // Adjugate over the determinant.
  r._a[0][0] = (_a[1][1] * _a[2][2] - _a[1][2] * _a[2][1]) / det;
  // Entry (0,1) uses the cofactor of (1,0), because the adjugate is transposed. The minus sign of
  // odd cofactors is absorbed by swapping the two products.
  r._a[0][1] = (_a[0][2] * _a[2][1] - _a[0][1] * _a[2][2]) / det;
  r._a[0][2] = (_a[0][1] * _a[1][2] - _a[0][2] * _a[1][1]) / det;
  r._a[1][0] = (_a[1][2] * _a[2][0] - _a[1][0] * _a[2][2]) / det;
  r._a[1][1] = (_a[0][0] * _a[2][2] - _a[0][2] * _a[2][0]) / det;
  r._a[1][2] = (_a[0][2] * _a[1][0] - _a[0][0] * _a[1][2]) / det;
  r._a[2][0] = (_a[1][0] * _a[2][1] - _a[1][1] * _a[2][0]) / det;
  r._a[2][1] = (_a[0][1] * _a[2][0] - _a[0][0] * _a[2][1]) / det;
  r._a[2][2] = (_a[0][0] * _a[1][1] - _a[0][1] * _a[1][0]) / det;
  return r;
}

// The right-hand matrix acts first when the product is applied to a vector. The result is built in
// r, so m may be this same matrix.
KROMath3x3Matrix KROMath3x3Matrix::operator*(const KROMath3x3Matrix& m) const {
  KROMath3x3Matrix r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r._a[i][j] = _a[i][0] * m._a[0][j] + _a[i][1] * m._a[1][j] + _a[i][2] * m._a[2][j];
  return r;
}

KROMath3x3Matrix KROMath3x3Matrix::operator+(const KROMath3x3Matrix& m) const {
  KROMath3x3Matrix r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r._a[i][j] = _a[i][j] + m._a[i][j];
  return r;
}

KROMath3x3Matrix KROMath3x3Matrix::operator-(const KROMath3x3Matrix& m) const {
  KROMath3x3Matrix r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r._a[i][j] = _a[i][j] - m._a[i][j];
  return r;
}

KROMath3x3Matrix KROMath3x3Matrix::operator*(double s) const {
  KROMath3x3Matrix r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r._a[i][j] = _a[i][j] * s;
  return r;
}

KROMathVector KROMath3x3Matrix::operator*(const KROMathVector& v) const {
  return KROMathVector(_a[0][0] * v.GetX() + _a[0][1] * v.GetY() + _a[0][2] * v.GetZ(),
                       _a[1][0] * v.GetX() + _a[1][1] * v.GetY() + _a[1][2] * v.GetZ(),
                       _a[2][0] * v.GetX() + _a[2][1] * v.GetY() + _a[2][2] * v.GetZ());
}

KROMathPoint KROMath3x3Matrix::operator*(const KROMathPoint& p) const {
  return KROMathPoint::FromVector(*this * p.ToVector());
}

// Exact comparison, without tolerance; values that went through rounding belong in IsEqual.
bool KROMath3x3Matrix::operator==(const KROMath3x3Matrix& m) const {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (_a[i][j] != m._a[i][j]) return false;
  return true;
}

// tol is an absolute bound on each coefficient, not scaled by the size of the matrices.
bool KROMath3x3Matrix::IsEqual(const KROMath3x3Matrix& m, double tol) const {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (std::fabs(_a[i][j] - m._a[i][j]) > tol) return false;
  return true;
}
