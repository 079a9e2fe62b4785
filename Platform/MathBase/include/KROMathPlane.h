#ifndef KROMathPlane_h
#define KROMathPlane_h
#include "KROMathBaseExport.h"
#include "KROMathDirection.h"
#include "KROMathGeometry.h"
#include "KROMathPoint.h"

class KROMathBox;
class KROMathLine;

// Plane by an origin and two orthonormal directions; the normal is first ^
// second. The point of parameters (u, v) is origin + u first + v second.
// Default: the xy plane through the world origin.
class KRO_MATHBASE_EXPORT KROMathPlane : public KROMathGeometry {
 public:
  // Answers of Intersect with a line.
  enum { NoIntersection = 0, OnePoint = 1, LineInPlane = 2 };

  KROMathPlane();
  // The first direction is normalised; the second is made orthogonal to it
  // and normalised. Raises KROMathInError "MathInNullVector" when either is
  // null or they are parallel.
  KROMathPlane(const KROMathPoint& origin, const KROMathVector& first, const KROMathVector& second);
  // From an origin and a normal. The first direction is the world axis least
  // aligned with the normal, made orthogonal to it (x for a normal along z);
  // the second is normal ^ first. Raises on a null normal.
  KROMathPlane(const KROMathPoint& origin, const KROMathVector& normal);
  // Through three points: origin at the first, first direction towards the
  // second, the third on the side of positive v. Raises when they are
  // aligned or coincide.
  KROMathPlane(const KROMathPoint& p1, const KROMathPoint& p2, const KROMathPoint& p3);
  KROMathPlane(const KROMathPlane&) = default;
  KROMathPlane& operator=(const KROMathPlane&) = default;
  ~KROMathPlane() override;

  const char* IsA() const override { return "KROMathPlane"; }
  KROMathGeometry* Clone() const override { return new KROMathPlane(*this); }

  const KROMathPoint& GetOrigin() const { return _origin; }
  const KROMathDirection& GetFirstDirection() const { return _first; }
  const KROMathDirection& GetSecondDirection() const { return _second; }
  const KROMathDirection& GetNormal() const { return _normal; }
  void GetDirections(KROMathDirection& first, KROMathDirection& second) const { first = _first; second = _second; }
  void SetOrigin(const KROMathPoint& p) { _origin = p; }

  KROMathPoint EvalPoint(double u, double v) const { return _origin + _first * u + _second * v; }
  // Parameters of the orthogonal projection of a point.
  void GetParameters(const KROMathPoint& p, double& u, double& v) const;
  KROMathPoint ProjectPoint(const KROMathPoint& p) const;
  // Signed distance along the normal, and its absolute value.
  double GetSignedDistance(const KROMathPoint& p) const { return (p - _origin) * _normal; }
  double DistanceTo(const KROMathPoint& p) const;

  // Intersection with a line. OnePoint: (u, v) on the plane and t on the
  // line. NoIntersection: the line is parallel (|direction . normal| not
  // above KROEpsg) and further than tol from the plane. LineInPlane:
  // parallel and within tol; (u, v) and t then describe the line's origin.
  int Intersect(const KROMathLine& line, double& u, double& v, double& t, double tol = KROEpsilon) const;
  // The plane cuts the box (inflated by the margin): corners lie on both
  // sides, or one lies on the plane. False for an empty box.
  bool Cross(const KROMathBox& box, double margin = 0.0) const;

  // Reverses the normal by reversing the second direction; the origin and
  // the first direction stay.
  void Reverse();

 private:
  KROMathPoint _origin;
  KROMathDirection _first;
  KROMathDirection _second;
  KROMathDirection _normal;
  friend class KROMathTransformation;
};

#endif
