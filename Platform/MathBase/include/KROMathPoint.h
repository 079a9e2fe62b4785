#ifndef KROMathPoint_h
#define KROMathPoint_h
#include <cmath>
#include "KROMathBaseExport.h"
#include "KROMathVector.h"

// 3D point of three doubles. P - P gives a vector, P + V and P - V a point.
// Sums of points and products by a scalar are allowed for barycentres.
class KRO_MATHBASE_EXPORT KROMathPoint {
 public:
  KROMathPoint() : _x(0.0), _y(0.0), _z(0.0) {}
  KROMathPoint(double x, double y, double z) : _x(x), _y(y), _z(z) {}
  explicit KROMathPoint(const double coord[3]) : _x(coord[0]), _y(coord[1]), _z(coord[2]) {}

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

  double SquareDistanceTo(const KROMathPoint& p) const {
    double dx = _x - p._x, dy = _y - p._y, dz = _z - p._z;
    return dx * dx + dy * dy + dz * dz;
  }
  double DistanceTo(const KROMathPoint& p) const { return KROMathHypot(_x - p._x, _y - p._y, _z - p._z); }
  // Coincidence within a distance.
  bool IsEqual(const KROMathPoint& p, double tol = KROEpsilon) const { return SquareDistanceTo(p) <= tol * tol; }

  KROMathVector operator-(const KROMathPoint& p) const { return KROMathVector(_x - p._x, _y - p._y, _z - p._z); }
  KROMathPoint operator+(const KROMathVector& v) const { return KROMathPoint(_x + v.GetX(), _y + v.GetY(), _z + v.GetZ()); }
  KROMathPoint operator-(const KROMathVector& v) const { return KROMathPoint(_x - v.GetX(), _y - v.GetY(), _z - v.GetZ()); }
  KROMathPoint& operator+=(const KROMathVector& v) { _x += v.GetX(); _y += v.GetY(); _z += v.GetZ(); return *this; }
  KROMathPoint& operator-=(const KROMathVector& v) { _x -= v.GetX(); _y -= v.GetY(); _z -= v.GetZ(); return *this; }
  // Barycentric helpers: coordinate-wise sum and scaling.
  KROMathPoint operator+(const KROMathPoint& p) const { return KROMathPoint(_x + p._x, _y + p._y, _z + p._z); }
  KROMathPoint operator*(double s) const { return KROMathPoint(_x * s, _y * s, _z * s); }
  KROMathPoint operator/(double s) const { return KROMathPoint(_x / s, _y / s, _z / s); }
  // Exact comparison of the coordinates.
  bool operator==(const KROMathPoint& p) const { return _x == p._x && _y == p._y && _z == p._z; }
  bool operator!=(const KROMathPoint& p) const { return !(*this == p); }

  // The vector from the origin to the point, and back.
  KROMathVector ToVector() const { return KROMathVector(_x, _y, _z); }
  static KROMathPoint FromVector(const KROMathVector& v) { return KROMathPoint(v.GetX(), v.GetY(), v.GetZ()); }

 private:
  double _x, _y, _z;
};

inline KROMathPoint operator*(double s, const KROMathPoint& p) { return p * s; }

#endif
