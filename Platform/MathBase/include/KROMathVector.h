#ifndef KROMathVector_h
#define KROMathVector_h
#include <cmath>
#include "KROMathBaseExport.h"
#include "KROMathConstants.h"
#include "KROMathNorm.h"

// 3D vector of three doubles.
//   +, - (vectors), * and / by a scalar, * between vectors is the dot
//   product, ^ the cross product (not normalised).
class KRO_MATHBASE_EXPORT KROMathVector {
 public:
  KROMathVector() : _x(0.0), _y(0.0), _z(0.0) {}
  KROMathVector(double x, double y, double z) : _x(x), _y(y), _z(z) {}
  explicit KROMathVector(const double coord[3]) : _x(coord[0]), _y(coord[1]), _z(coord[2]) {}

  double GetX() const { return _x; }
  double GetY() const { return _y; }
  double GetZ() const { return _z; }
  void SetX(double x) { _x = x; }
  void SetY(double y) { _y = y; }
  void SetZ(double z) { _z = z; }
  void SetCoord(double x, double y, double z) { _x = x; _y = y; _z = z; }
  void SetCoord(const double coord[3]) { SetCoord(coord[0], coord[1], coord[2]); }
  void GetCoord(double& x, double& y, double& z) const { x = _x; y = _y; z = _z; }
  void GetCoord(double coord[3]) const { coord[0] = _x; coord[1] = _y; coord[2] = _z; }
  // Coordinate by index 0, 1, 2 (x, y, z).
  double GetCoord(int i) const { return i == 0 ? _x : (i == 1 ? _y : _z); }

  double SquareNorm() const { return _x * _x + _y * _y + _z * _z; }
  double Norm() const { return KROMathHypot(_x, _y, _z); }
  // Makes the vector unit and answers its former norm. A vector whose norm
  // is not above KROEpsg is left unchanged (the answer tells the caller).
  double Normalize() {
    double n = Norm();
    if (n > KROEpsg) { _x /= n; _y /= n; _z /= n; }
    return n;
  }
  // A unit copy (a null vector gives a null copy).
  KROMathVector Normalized() const { KROMathVector v(*this); v.Normalize(); return v; }
  // Norm not above the tolerance.
  bool IsNull(double tol = KROEpsg) const { return SquareNorm() <= tol * tol; }

  // Unsigned angle to the other vector, in [0, pi]; 0 when either is null.
  double GetAngleTo(const KROMathVector& other) const;
  // The same angle in degrees, in [0, 180].
  double AngleTo(const KROMathVector& other) const;
  // Angle from this vector to the other, turning right-handedly about the
  // reference axis, in [0, 2 pi): rotating this vector by the answer about
  // the axis brings it onto the other when both are normal to the axis.
  double GetAngleTo(const KROMathVector& other, const KROMathVector& axis) const;
  // Parallel (same or opposite sense) within tol as the sine of the angle;
  // orthogonal within tol as the cosine of the angle. A null vector is both
  // parallel and orthogonal to any vector.
  bool IsParallel(const KROMathVector& other, double tol = KROEpsilon) const;
  bool IsOrthogonal(const KROMathVector& other, double tol = KROEpsilon) const;

  KROMathVector operator+(const KROMathVector& v) const { return KROMathVector(_x + v._x, _y + v._y, _z + v._z); }
  KROMathVector operator-(const KROMathVector& v) const { return KROMathVector(_x - v._x, _y - v._y, _z - v._z); }
  KROMathVector operator-() const { return KROMathVector(-_x, -_y, -_z); }
  KROMathVector operator*(double s) const { return KROMathVector(_x * s, _y * s, _z * s); }
  KROMathVector operator/(double s) const { return KROMathVector(_x / s, _y / s, _z / s); }
  double operator*(const KROMathVector& v) const { return _x * v._x + _y * v._y + _z * v._z; }
  KROMathVector operator^(const KROMathVector& v) const {
    return KROMathVector(_y * v._z - _z * v._y, _z * v._x - _x * v._z, _x * v._y - _y * v._x);
  }
  KROMathVector& operator+=(const KROMathVector& v) { _x += v._x; _y += v._y; _z += v._z; return *this; }
  KROMathVector& operator-=(const KROMathVector& v) { _x -= v._x; _y -= v._y; _z -= v._z; return *this; }
  KROMathVector& operator*=(double s) { _x *= s; _y *= s; _z *= s; return *this; }
  KROMathVector& operator/=(double s) { _x /= s; _y /= s; _z /= s; return *this; }
  // Exact comparison of the coordinates.
  bool operator==(const KROMathVector& v) const { return _x == v._x && _y == v._y && _z == v._z; }
  bool operator!=(const KROMathVector& v) const { return !(*this == v); }

  double DotProduct(const KROMathVector& v) const { return *this * v; }
  KROMathVector CrossProduct(const KROMathVector& v) const { return *this ^ v; }

 protected:
  double _x, _y, _z;
};

inline KROMathVector operator*(double s, const KROMathVector& v) { return v * s; }

// Derivative of the unit vector v/|v| given the derivative dv of v:
// (dv - (u.dv) u) / |v| with u = v/|v|. Raises KROMathInError when v is null.
KRO_MATHBASE_EXPORT KROMathVector KRODerivNormedVector(const KROMathVector& v, const KROMathVector& dv);

#endif
