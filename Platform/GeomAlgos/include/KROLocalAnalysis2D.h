#ifndef KROLocalAnalysis2D_h
#define KROLocalAnalysis2D_h
// Local differential analysis of a surface at one parameter: the tangent
// plane (first derivatives), the unit normal along Su x Sv and the second
// fundamental form. Directions of space are carried into the parameter
// plane by least squares on the first derivatives.
#include "KROGeomAlgosExport.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROMathVector2D.h"

class KROSurface;

class KRO_GEOMALGOS_EXPORT KROLocalAnalysis2D {
 public:
  KROLocalAnalysis2D(const KROSurface* surface, double u, double v);

  // 1 when the first derivatives span a plane (a normal exists).
  int IsRegular() const { return _regular; }
  const KROMathPoint& GetPoint() const { return _point; }
  // Unit normal along Su x Sv (null vector where the surface is singular).
  const KROMathVector& GetNormal() const { return _normal; }
  const KROMathVector& GetSu() const { return _su; }
  const KROMathVector& GetSv() const { return _sv; }

  // The parameter-plane vector (du, dv) whose image du Su + dv Sv is the
  // projection of `direction` on the tangent plane. Answers 0 (and a null
  // vector) at a singular point.
  int ProjectVector(const KROMathVector& direction, KROMathVector2D& uv) const;
  // Normal curvature along a parameter-plane direction: II(d, d) / I(d, d)
  // with the normal above (positive when the surface bends towards its
  // normal). 0 for a null direction or at a singular point.
  double GetCurvatureAlongDirection(const KROMathVector2D& uv) const;
  // The same for a direction of space, projected first.
  double GetCurvatureAlongDirection(const KROMathVector& direction) const;

 private:
  KROMathPoint _point;
  KROMathVector _su, _sv, _suu, _suv, _svv, _normal;
  int _regular = 0;
};

#endif
