#ifndef KRO4x4Matrix_h
#define KRO4x4Matrix_h
#include "KROMathTransformation.h"
#include "KROSceneExport.h"

// A placement of the scene as a 4x4 matrix: its first three columns are the
// first, second and third axis, its fourth the origin, its last row
// (0, 0, 0, 1). A default-made matrix is the identity. The twelve
// coefficients (construction, GetCoef) are in KROMathTransformation's order:
// the three axes, then the origin.
class KRO_SCENE_EXPORT KRO4x4Matrix {
 public:
  KRO4x4Matrix();
  KRO4x4Matrix(const double firstAxis[3], const double secondAxis[3], const double thirdAxis[3],
               const double origin[3]);
  explicit KRO4x4Matrix(const double coefficients[12]);
  explicit KRO4x4Matrix(const KROMathTransformation& transformation);

  void GetFirstAxis(double axis[3]) const { Column(0, axis); }
  void GetSecondAxis(double axis[3]) const { Column(1, axis); }
  void GetThirdAxis(double axis[3]) const { Column(2, axis); }
  void GetOrigin(double origin[3]) const { Column(3, origin); }
  void GetCoef(double coefficients[12]) const;
  // The entry of a row and a column, both from 0 to 3.
  double operator()(int row, int column) const;
  KROMathTransformation GetTransformation() const { return KROMathTransformation(_c); }

  // This placement after `other` (the matrix product this * other).
  KRO4x4Matrix operator*(const KRO4x4Matrix& other) const;
  // A point placed (the origin added) and a direction turned (no origin).
  void TransformPoint(const double in[3], double out[3]) const;
  void TransformVector(const double in[3], double out[3]) const;
  bool IsIdentity() const;
  bool operator==(const KRO4x4Matrix& other) const;
  bool operator!=(const KRO4x4Matrix& other) const { return !(*this == other); }

 private:
  void Column(int j, double v[3]) const;
  double _c[12];
};

#endif
