/*
 * Implements angle and parallelism tests for vectors in space and in the plane, unit directions,
 * and the class name test of the geometry root. Angles come from atan2 of cross and dot products,
 * so no input needs normalizing. A direction is a vector that its constructors normalize, and a
 * vector too short for that raises an error.
 */
#include <algorithm>
#include <string>
#include <cmath>

#include "KROMathDirection.h"
#include "KROMathErrors.h"
#include "KROMathGeometry.h"
#include "KROMathVector.h"
#include "KROMathVector2D.h"

using kro_platform::ThrowMathInError;

// The result lies between 0 and pi and has no sense of turn; a null vector gives 0.
double KROMathVector::GetAngleTo(const KROMathVector& other) const {
  // atan2 of |cross| and dot is accurate for small and near-pi angles alike.
  if (IsNull() || other.IsNull()) return 0.0;
  double s = (*this ^ other).Norm();
  double c = *this * other;
  return std::atan2(s, c);
}

double KROMathVector::AngleTo(const KROMathVector& other) const { return GetAngleTo(other) * KRORadianToDegree; }

// Measures the turn from this vector to other as seen against axis, from 0 up to but excluding 2
// pi. From x to y about -z, s becomes -1 and c is 0, so -pi/2 is returned as 3 pi/2.
double KROMathVector::GetAngleTo(const KROMathVector& other, const KROMathVector& axis) const {
  if (IsNull() || other.IsNull()) return 0.0;
  KROMathVector cross = *this ^ other;
  double s = cross.Norm();
  double c = *this * other;
  // The sense of the turn is read against the axis.
  if (cross * axis < 0.0) s = -s;
  double a = std::atan2(s, c);
  if (a < 0.0) a += KRO2PI;
  // Adding 2 pi to a tiny negative angle can round to exactly 2 pi, which must read as 0.
  if (a >= KRO2PI) a -= KRO2PI;
  return a;
}

bool KROMathVector::IsParallel(const KROMathVector& other, double tol) const {
  double n1 = Norm(), n2 = other.Norm();
  if (n1 <= KROEpsg || n2 <= KROEpsg) return true;
  // Dividing by both lengths would give the sine of the angle, so tol bounds that sine and
  // opposite vectors count as parallel. Null vectors pass both this test and IsOrthogonal.
  return (*this ^ other).Norm() <= tol * n1 * n2;
}

bool KROMathVector::IsOrthogonal(const KROMathVector& other, double tol) const {
  double n1 = Norm(), n2 = other.Norm();
  if (n1 <= KROEpsg || n2 <= KROEpsg) return true;
  return std::fabs(*this * other) <= tol * n1 * n2;
}

KROMathVector KRODerivNormedVector(const KROMathVector& v, const KROMathVector& dv) {
  double n = v.Norm();
  if (n <= KROEpsg) ThrowMathInError(KROMathErrNullVector, "KRODerivNormedVector");
  KROMathVector u = v / n;
  // Only the part of dv across v turns the unit vector; the part along v changes just the length.
  // With v = (2, 0, 0) and dv = (3, 4, 0) the result is (0, 2, 0).
  return (dv - u * (u * dv)) / n;
}

// ------------------------------------------------------------- KROMathDirection

KROMathDirection::KROMathDirection(double x, double y, double z) : KROMathVector(x, y, z) {
  // Normalize returns the length found before scaling, which is what is tested here.
  if (Normalize() <= KROEpsg) ThrowMathInError(KROMathErrNullVector, "KROMathDirection");
}

KROMathDirection::KROMathDirection(const KROMathVector& v) : KROMathVector(v) {
  if (Normalize() <= KROEpsg) ThrowMathInError(KROMathErrNullVector, "KROMathDirection");
}

KROMathDirection::KROMathDirection(const double coord[3]) : KROMathDirection(coord[0], coord[1], coord[2]) {}

// The inner assignment takes a KROMathDirection and so uses the copy assignment, not this operator
// again.
KROMathDirection& KROMathDirection::operator=(const KROMathVector& v) {
  KROMathDirection d(v);  // raises before anything changes
  *this = d;
  return *this;
}

// The new direction is built first, so a null input raises an error and leaves this one unchanged.
void KROMathDirection::SetCoord(double x, double y, double z) { *this = KROMathDirection(x, y, z); }

// -------------------------------------------------------------- KROMathVector2D

double KROMathVector2D::GetAngleTo(const KROMathVector2D& other) const {
  if (IsNull() || other.IsNull()) return 0.0;
  // The plane cross product is a signed number, so the counterclockwise turn needs no axis.
  double a = std::atan2(*this ^ other, *this * other);
  if (a < 0.0) a += KRO2PI;
  if (a >= KRO2PI) a -= KRO2PI;
  return a;
}

bool KROMathVector2D::IsParallel(const KROMathVector2D& other, double tol) const {
  double n1 = Norm(), n2 = other.Norm();
  if (n1 <= KROEpsg || n2 <= KROEpsg) return true;
  return std::fabs(*this ^ other) <= tol * n1 * n2;
}

// -------------------------------------------------------------- KROMathGeometry

KROMathGeometry::~KROMathGeometry() = default;

// Compares by text and accepts the object's own class name or the root name; null gives 0.
int KROMathGeometry::IsAKindOf(const char* className) const {
  if (!className) return 0;
  const std::string name(className);
  return (name == IsA() || name == "KROMathGeometry") ? 1 : 0;
}
