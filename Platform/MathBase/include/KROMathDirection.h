#ifndef KROMathDirection_h
#define KROMathDirection_h
#include "KROMathBaseExport.h"
#include "KROMathVector.h"

// Unit 3D vector; (1, 0, 0) by default. Every construction or change of
// coordinates normalises; a null vector (norm not above KROEpsg) raises
// KROMathInError "MathInNullVector". A direction is a vector for every
// read-only operation (dot and cross products, angles); the operations that
// would break the unit norm are not available on it.
class KRO_MATHBASE_EXPORT KROMathDirection : public KROMathVector {
 public:
  KROMathDirection() : KROMathVector(1.0, 0.0, 0.0) {}
  KROMathDirection(double x, double y, double z);
  KROMathDirection(const KROMathVector& v);  // normalises; implicit on purpose
  explicit KROMathDirection(const double coord[3]);
  KROMathDirection(const KROMathDirection&) = default;
  KROMathDirection& operator=(const KROMathDirection&) = default;
  KROMathDirection& operator=(const KROMathVector& v);

  void SetCoord(double x, double y, double z);
  void SetCoord(const double coord[3]) { SetCoord(coord[0], coord[1], coord[2]); }
  using KROMathVector::operator-;
  void Reverse() { _x = -_x; _y = -_y; _z = -_z; }
  KROMathDirection Reversed() const { KROMathDirection d(*this); d.Reverse(); return d; }
  KROMathDirection operator-() const { return Reversed(); }

 private:
  // Mutators of the vector that would break the unit norm.
  using KROMathVector::SetX;
  using KROMathVector::SetY;
  using KROMathVector::SetZ;
  using KROMathVector::operator+=;
  using KROMathVector::operator-=;
  using KROMathVector::operator*=;
  using KROMathVector::operator/=;
  struct Unchecked {};
  KROMathDirection(double x, double y, double z, Unchecked) : KROMathVector(x, y, z) {}
  friend class KROMathTransformation;
};

#endif
