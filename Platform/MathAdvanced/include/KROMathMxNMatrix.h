#ifndef KROMathMxNMatrix_h
#define KROMathMxNMatrix_h
#include <vector>
#include "KROMath3x3Matrix.h"
#include "KROMathAdvancedExport.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"

// Matrix of m rows and n columns of doubles, zero when built. Coefficients
// are addressed by row and column counted from 1. Size mismatches raise
// KROMathInError "MathInBadArgument"; singular matrices "MathInSingular".
class KRO_MATHADVANCED_EXPORT KROMathMxNMatrix {
 public:
  KROMathMxNMatrix();  // 0 x 0
  KROMathMxNMatrix(int rows, int columns, double value = 0.0);
  explicit KROMathMxNMatrix(const KROMath3x3Matrix& m);
  static KROMathMxNMatrix Identity(int n);

  int GetNbRows() const { return _rows; }
  int GetNbColumns() const { return _columns; }
  double operator()(int row, int column) const { return _a[Index(row, column)]; }
  double& operator()(int row, int column) { return _a[Index(row, column)]; }
  double GetCoef(int row, int column) const { return (*this)(row, column); }
  void SetCoef(int row, int column, double value) { (*this)(row, column) = value; }
  // The 3 x 3 value of a 3 x 3 matrix.
  KROMath3x3Matrix To3x3() const;

  KROMathMxNMatrix operator*(const KROMathMxNMatrix& b) const;
  KROMathMxNMatrix operator+(const KROMathMxNMatrix& b) const;
  KROMathMxNMatrix operator-(const KROMathMxNMatrix& b) const;
  KROMathMxNMatrix operator*(double s) const;
  // Matrix times a column of n values (n = the number of columns).
  std::vector<double> operator*(const std::vector<double>& x) const;
  // A 3 x 3 matrix applied to the coordinates of a point or vector.
  KROMathPoint operator*(const KROMathPoint& p) const;
  KROMathVector operator*(const KROMathVector& v) const;

  KROMathMxNMatrix Transposed() const;
  // Square matrices: Gauss elimination with partial pivoting. A pivot not
  // above KROEpsg times the largest coefficient counts as zero.
  double Determinant() const;
  KROMathMxNMatrix Inverse() const;
  // Solution x of A x = b.
  std::vector<double> Solve(const std::vector<double>& b) const;

  bool IsEqual(const KROMathMxNMatrix& b, double tol) const;

 private:
  int Index(int row, int column) const { return (row - 1) * _columns + (column - 1); }
  void CheckSquare(const char* what) const;
  int _rows;
  int _columns;
  std::vector<double> _a;  // row after row
};

#endif
