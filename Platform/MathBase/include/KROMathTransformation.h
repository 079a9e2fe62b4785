#ifndef KROMathTransformation_h
#define KROMathTransformation_h
#include "KROMath3x3Matrix.h"
#include "KROMathAxis.h"
#include "KROMathBaseExport.h"
#include "KROMathBox.h"
#include "KROMathCircle.h"
#include "KROMathDirection.h"
#include "KROMathLine.h"
#include "KROMathPlane.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"

// Affine 3D transformation p -> M p + T (a 3x3 matrix and a translation).
// The identity by default.
//
// Twelve coefficients (construction, GetCoef, SetCoef): the three columns of
// the matrix, column after column (9 values), then the translation (3).
//
// Applied with *: to a point (M p + T), a vector (M v), a direction (M d made
// unit), and to lines, planes, axis systems, circles and boxes (the box of
// the eight transformed corners). T1 * T2 applies T2 first, then T1.
class KRO_MATHBASE_EXPORT KROMathTransformation {
 public:
  KROMathTransformation();
  // From twelve coefficients (see above); count must be 12, else
  // KROMathInError "MathInBadArgument".
  explicit KROMathTransformation(const double* coefficients, int count = 12);
  KROMathTransformation(const KROMath3x3Matrix& matrix, const KROMathVector& translation);
  // Matrix of the three columns, and the translation.
  KROMathTransformation(const KROMathVector& column1, const KROMathVector& column2, const KROMathVector& column3,
                        const KROMathVector& translation);

  // Builders.
  static KROMathTransformation Identity() { return KROMathTransformation(); }
  static KROMathTransformation Translation(const KROMathVector& v);
  // Rotation by an angle (radians, right-handed) about an oriented line.
  static KROMathTransformation Rotation(const KROMathLine& axis, double angle);
  static KROMathTransformation Rotation(const KROMathPoint& point, const KROMathVector& axis, double angle);
  // Uniform scaling about a point; a zero factor raises KROMathInError.
  static KROMathTransformation Scaling(const KROMathPoint& center, double factor);
  // Mirror through a plane, and point symmetry through a point.
  static KROMathTransformation Mirror(const KROMathPlane& plane);
  static KROMathTransformation Mirror(const KROMathPoint& center);
  // Maps the world frame onto the axis system: the origin to its origin and
  // x, y, z to its three directions. The inverse gives local coordinates.
  static KROMathTransformation FromAxis(const KROMathAxis& axis);

  // The same operations as setters of this object (the previous value is lost).
  void SetIdentity() { *this = KROMathTransformation(); }
  void SetTranslation(const KROMathVector& v) { *this = Translation(v); }
  void SetRotation(double angle, const KROMathLine& axis) { *this = Rotation(axis, angle); }
  void SetRotation(const KROMathPoint& p, const KROMathVector& axis, double angle) { *this = Rotation(p, axis, angle); }
  void SetScaling(const KROMathPoint& center, double factor) { *this = Scaling(center, factor); }
  void SetMirror(const KROMathPlane& plane) { *this = Mirror(plane); }

  // Coefficients.
  void GetCoef(double coefficients[12]) const;
  void SetCoef(const double coefficients[12]);
  void SetCoef(const double* coefficients, int count);
  KROMath3x3Matrix GetMatrix() const { return _matrix; }
  KROMathVector GetVector() const { return _translation; }
  void SetMatrix(const KROMath3x3Matrix& m) { _matrix = m; }
  void SetVector(const KROMathVector& v) { _translation = v; }

  // Within KROEpsg of the identity, coefficient by coefficient.
  bool IsIdentity(double tol = KROEpsg) const;
  // True when the matrix is a rotation times a uniform scale r (M^T M = r^2 I
  // within tol relative; the default accepts coefficients rounded to single
  // precision): rotations, translations, uniform scalings, mirrors and their
  // products. ratio answers r, negative when the transformation reverses
  // orientation (det M < 0). False (ratio 0) otherwise.
  bool IsSimilitude(double& ratio, double tol = KROSqrtEpsg) const;
  double Determinant() const { return _matrix.Determinant(); }

  // Raises KROMathInError "MathInSingular" for a singular matrix.
  KROMathTransformation Inverse() const;
  KROMathTransformation operator*(const KROMathTransformation& other) const;

  KROMathPoint operator*(const KROMathPoint& p) const { return _matrix * p + _translation; }
  KROMathVector operator*(const KROMathVector& v) const { return _matrix * v; }
  // Raises KROMathInError "MathInNullVector" when the matrix maps the
  // direction to a null vector.
  KROMathDirection operator*(const KROMathDirection& d) const;
  KROMathLine operator*(const KROMathLine& line) const;
  // The image plane keeps the images of the origin and the directions
  // (orthonormalised when the transformation is not a similitude).
  KROMathPlane operator*(const KROMathPlane& plane) const;
  KROMathAxis operator*(const KROMathAxis& axis) const;
  // Circles are mapped by similitudes only: the radius is scaled by |ratio|;
  // any other transformation raises KROMathInError "MathInBadArgument".
  KROMathCircle operator*(const KROMathCircle& circle) const;
  KROMathBox operator*(const KROMathBox& box) const;

  bool operator==(const KROMathTransformation& other) const {
    return _matrix == other._matrix && _translation == other._translation;
  }
  bool operator!=(const KROMathTransformation& other) const { return !(*this == other); }

 private:
  KROMath3x3Matrix _matrix;
  KROMathVector _translation;
};

// One-dimensional affine map x -> a x + b: the parameter transformation of a
// surface in u or in v. The identity (a = 1, b = 0) by default.
class KRO_MATHBASE_EXPORT KROMathTransformation1D {
 public:
  KROMathTransformation1D() : _a(1.0), _b(0.0) {}
  KROMathTransformation1D(double scale, double offset) : _a(scale), _b(offset) {}

  // The scale a and the offset b.
  double GetMatrix1D() const { return _a; }
  double GetVector1D() const { return _b; }
  void SetMatrix1D(double a) { _a = a; }
  void SetVector1D(double b) { _b = b; }

  double Apply(double x) const { return _a * x + _b; }
  double operator*(double x) const { return Apply(x); }
  // Composition: (T1 * T2)(x) = T1(T2(x)).
  KROMathTransformation1D operator*(const KROMathTransformation1D& o) const {
    return KROMathTransformation1D(_a * o._a, _a * o._b + _b);
  }
  // Raises KROMathInError "MathInSingular" when the scale is not above KROEpsg.
  KROMathTransformation1D Inverse() const;
  bool IsIdentity(double tol = KROEpsg) const;

 private:
  double _a;
  double _b;
};

#endif
