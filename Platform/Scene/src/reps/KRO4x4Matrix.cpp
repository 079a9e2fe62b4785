// Placements as 4x4 matrices.
#include "KRO4x4Matrix.h"

namespace {
// Three values per column, so the ones fall at indices 0, 4 and 8.
const double kIdentity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
}

KRO4x4Matrix::KRO4x4Matrix() : KRO4x4Matrix(kIdentity) {}

KRO4x4Matrix::KRO4x4Matrix(const double firstAxis[3], const double secondAxis[3], const double thirdAxis[3],
                           const double origin[3]) {
  // Entry (i, j) is stored at _c[3 * j + i]; the third axis's second coordinate is thus _c[7].
  // Column, operator() and the transforms rely on this layout.
  const double* columns[4] = {firstAxis, secondAxis, thirdAxis, origin};
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 3; ++i) _c[3 * j + i] = columns[j][i];
}

KRO4x4Matrix::KRO4x4Matrix(const double coefficients[12]) {
  for (int k = 0; k < 12; ++k) _c[k] = coefficients[k];
}

KRO4x4Matrix::KRO4x4Matrix(const KROMathTransformation& transformation) { transformation.GetCoef(_c); }

void KRO4x4Matrix::Column(int j, double v[3]) const {
  for (int i = 0; i < 3; ++i) v[i] = _c[3 * j + i];
}

void KRO4x4Matrix::GetCoef(double coefficients[12]) const {
  for (int k = 0; k < 12; ++k) coefficients[k] = _c[k];
}

double KRO4x4Matrix::operator()(int row, int column) const {
  if (row < 0 || row > 3 || column < 0 || column > 3) return 0.0;
  // The last row is not stored, so its entries are made here.
  if (row == 3) return column == 3 ? 1.0 : 0.0;
  return _c[3 * column + row];
}

// Each column of the product is this matrix applied to that column of the other. Axes are
// directions and take no origin; the fourth column is a point and does. Moving by (0, 2, 0) and
// then by (1, 0, 0) gives the origin (1, 2, 0).
KRO4x4Matrix KRO4x4Matrix::operator*(const KRO4x4Matrix& other) const {
  double c[12];
  for (int j = 0; j < 4; ++j) {
    double column[3];
    other.Column(j, column);
    if (j < 3)
      TransformVector(column, c + 3 * j);
    else
      TransformPoint(column, c + 9);
  }
  return KRO4x4Matrix(c);
}

void KRO4x4Matrix::TransformVector(const double in[3], double out[3]) const {
  // Computed aside so that `in` and `out` may be the same array.
  double r[3];
  for (int i = 0; i < 3; ++i) r[i] = _c[i] * in[0] + _c[3 + i] * in[1] + _c[6 + i] * in[2];
  for (int i = 0; i < 3; ++i) out[i] = r[i];
}

void KRO4x4Matrix::TransformPoint(const double in[3], double out[3]) const {
  TransformVector(in, out);
  for (int i = 0; i < 3; ++i) out[i] += _c[9 + i];
}

bool KRO4x4Matrix::IsIdentity() const { return *this == KRO4x4Matrix(); }

// Exact comparison with no tolerance: a rotation multiplied by its inverse can miss the identity
// by round-off, and a NaN coefficient makes a matrix differ even from itself.
bool KRO4x4Matrix::operator==(const KRO4x4Matrix& other) const {
  for (int k = 0; k < 12; ++k)
    if (_c[k] != other._c[k]) return false;
  return true;
}
