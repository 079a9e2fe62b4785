/*
 * Double-precision plane arithmetic with separate types for displacements and positions, so the
 * compiler tells the two apart. Subtracting two points gives the vector between them, and adding
 * that vector to the second point leads back to the first, up to rounding. The binary operators
 * return new objects, while the setters, Normalize and the compound assignments change the object
 * in place. Lengths and distances both go through KROMathHypot.
 */
#ifndef KROMathVector2D_h
#define KROMathVector2D_h
#include <cmath>
#include "KROMathBaseExport.h"
#include "KROMathConstants.h"
#include "KROMathNorm.h"

// 2D vector (parameter-plane tangents). * between vectors is the dot
// product, ^ the scalar cross product.
class KRO_MATHBASE_EXPORT KROMathVector2D {
 public:
  KROMathVector2D() : _x(0.0), _y(0.0) {}
  KROMathVector2D(double x, double y) : _x(x), _y(y) {}

  double GetX() const { return _x; }
  double GetY() const { return _y; }
  void SetX(double x) { _x = x; }
  void SetY(double y) { _y = y; }
  void SetCoord(double x, double y) { _x = x; _y = y; }
  void GetCoord(double& x, double& y) const { x = _x; y = _y; }
  void GetCoord(double coord[2]) const { coord[0] = _x; coord[1] = _y; }

  double SquareNorm() const { return _x * _x + _y * _y; }
  double Norm() const { return KROMathHypot(_x, _y); }
  // Unit vector; answers the former norm; a null vector is left unchanged.
  double Normalize() {
    double n = Norm();
    // The strict test keeps a tiny or zero norm from being used as a divisor. For (3, 4) the norm
    // is 5, the vector becomes (0.6, 0.8) and 5 is answered.
    if (n > KROEpsg) { _x /= n; _y /= n; }
    return n;
  }
  // Compares squares, so no root is needed: with tol 0.1, (0.03, 0.04) gives 0.0025 <= 0.01 and
  // counts as null.
  bool IsNull(double tol = KROEpsg) const { return SquareNorm() <= tol * tol; }

  // Oriented angle from this vector to the other, counter-clockwise, in
  // [0, 2 pi); 0 when either is null.
  double GetAngleTo(const KROMathVector2D& other) const;
  // Parallel (same or opposite sense) within tol as the sine of the angle;
  // a null vector is parallel to any vector.
  bool IsParallel(const KROMathVector2D& other, double tol = KROEpsilon) const;

  KROMathVector2D operator+(const KROMathVector2D& v) const { return KROMathVector2D(_x + v._x, _y + v._y); }
  KROMathVector2D operator-(const KROMathVector2D& v) const { return KROMathVector2D(_x - v._x, _y - v._y); }
  KROMathVector2D operator-() const { return KROMathVector2D(-_x, -_y); }
  KROMathVector2D operator*(double s) const { return KROMathVector2D(_x * s, _y * s); }
  // The divisor is not tested: a zero s gives infinite or NaN coordinates, so callers must exclude
  // it.
  KROMathVector2D operator/(double s) const { return KROMathVector2D(_x / s, _y / s); }
  double operator*(const KROMathVector2D& v) const { return _x * v._x + _y * v._y; }
  // Positive when v lies counter-clockwise from this vector, negative when clockwise: (1, 0) ^ (0,
  // 1) is 1, and swapping the operands gives -1.
  double operator^(const KROMathVector2D& v) const { return _x * v._y - _y * v._x; }
  KROMathVector2D& operator+=(const KROMathVector2D& v) { _x += v._x; _y += v._y; return *this; }
  KROMathVector2D& operator-=(const KROMathVector2D& v) { _x -= v._x; _y -= v._y; return *this; }
  KROMathVector2D& operator*=(double s) { _x *= s; _y *= s; return *this; }
  // Exact comparison without tolerance, so results that differ by rounding are unequal.
  bool operator==(const KROMathVector2D& v) const { return _x == v._x && _y == v._y; }
  bool operator!=(const KROMathVector2D& v) const { return !(*this == v); }

 private:
  double _x, _y;
};

// Allows the scalar on the left; the member operator takes it only on the right.
inline KROMathVector2D operator*(double s, const KROMathVector2D& v) { return v * s; }

// 2D point (parameter-plane positions).
class KRO_MATHBASE_EXPORT KROMathPoint2D {
 public:
  KROMathPoint2D() : _x(0.0), _y(0.0) {}
  KROMathPoint2D(double x, double y) : _x(x), _y(y) {}

  double GetX() const { return _x; }
  double GetY() const { return _y; }
  void SetX(double x) { _x = x; }
  void SetY(double y) { _y = y; }
  void SetCoord(double x, double y) { _x = x; _y = y; }
  void GetCoord(double& x, double& y) const { x = _x; y = _y; }
  void GetCoord(double coord[2]) const { coord[0] = _x; coord[1] = _y; }

  // Enough for comparing distances without a root: from (1, 2) to (4, 6) it gives 9 + 16 = 25,
  // where DistanceTo gives 5.
  double SquareDistanceTo(const KROMathPoint2D& p) const {
    double dx = _x - p._x, dy = _y - p._y;
    return dx * dx + dy * dy;
  }
  double DistanceTo(const KROMathPoint2D& p) const { return KROMathHypot(_x - p._x, _y - p._y); }

  // The vector runs from p to this point: (4, 6) - (1, 2) is (3, 4).
  KROMathVector2D operator-(const KROMathPoint2D& p) const { return KROMathVector2D(_x - p._x, _y - p._y); }
  KROMathPoint2D operator+(const KROMathVector2D& v) const { return KROMathPoint2D(_x + v.GetX(), _y + v.GetY()); }
  KROMathPoint2D operator-(const KROMathVector2D& v) const { return KROMathPoint2D(_x - v.GetX(), _y - v.GetY()); }
  bool operator==(const KROMathPoint2D& p) const { return _x == p._x && _y == p._y; }
  bool operator!=(const KROMathPoint2D& p) const { return !(*this == p); }

 private:
  double _x, _y;
};

#endif
