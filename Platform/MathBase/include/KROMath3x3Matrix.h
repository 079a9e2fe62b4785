#ifndef KROMath3x3Matrix_h
#define KROMath3x3Matrix_h
#include "KROMathBaseExport.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"

// 3x3 matrix of doubles; zero by default. Coefficients are read and written
// by row and column counted from 1, as a(i, j) in mathematics.
class KRO_MATHBASE_EXPORT KROMath3x3Matrix {
 public:
  KROMath3x3Matrix();
  // The matrix whose columns are the three vectors.
  KROMath3x3Matrix(const KROMathVector& column1, const KROMathVector& column2, const KROMathVector& column3);
  // Nine coefficients, row after row.
  explicit KROMath3x3Matrix(const double rowMajor[9]);
  static KROMath3x3Matrix Identity();

  double GetCoef(int row, int column) const { return _a[row - 1][column - 1]; }
  void SetCoef(int row, int column, double value) { _a[row - 1][column - 1] = value; }
  double operator()(int row, int column) const { return _a[row - 1][column - 1]; }
  double& operator()(int row, int column) { return _a[row - 1][column - 1]; }

  KROMathVector GetColumn(int column) const;  // 1 to 3
  KROMathVector GetRow(int row) const;        // 1 to 3
  void SetColumn(int column, const KROMathVector& v);
  void SetRow(int row, const KROMathVector& v);
  void GetColumns(KROMathVector& c1, KROMathVector& c2, KROMathVector& c3) const;

  double Determinant() const;
  KROMath3x3Matrix Transposed() const;
  // Raises KROMathInError "MathInSingular" when the determinant is not
  // above KROEpsg times the cube of the largest coefficient.
  KROMath3x3Matrix Inverse() const;
  bool IsInvertible() const;

  KROMath3x3Matrix operator*(const KROMath3x3Matrix& m) const;
  KROMath3x3Matrix operator+(const KROMath3x3Matrix& m) const;
  KROMath3x3Matrix operator-(const KROMath3x3Matrix& m) const;
  KROMath3x3Matrix operator*(double s) const;
  // The matrix applied to the coordinates of a vector or point.
  KROMathVector operator*(const KROMathVector& v) const;
  KROMathPoint operator*(const KROMathPoint& p) const;
  bool operator==(const KROMath3x3Matrix& m) const;
  bool operator!=(const KROMath3x3Matrix& m) const { return !(*this == m); }
  // Every coefficient within tol of the other's.
  bool IsEqual(const KROMath3x3Matrix& m, double tol = KROEpsg) const;

 private:
  double _a[3][3];
};

#endif
