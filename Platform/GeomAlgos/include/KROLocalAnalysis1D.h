#ifndef KROLocalAnalysis1D_h
#define KROLocalAnalysis1D_h
// Local differential analysis of a curve (3D curve, pcurve read in 3D, or
// edge curve) at one parameter.
#include "KROGeomAlgosExport.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"

class KROCurve;

class KRO_GEOMALGOS_EXPORT KROLocalAnalysis1D {
 public:
  // Raises KROGeoOpInError "GeoOpInNullCurve" for a null curve.
  KROLocalAnalysis1D(const KROCurve* curve, double t);

  const KROMathPoint& GetPoint() const { return _point; }
  const KROMathVector& GetFirstDerivative() const { return _d1; }
  const KROMathVector& GetSecondDerivative() const { return _d2; }
  // Curvature |C' x C''| / |C'|^3 (0 where the curve stops: C' null).
  double GetCurvature() const;
  // The same at t on the curve.
  static double GetCurvature(const KROCurve* curve, double t);

 private:
  KROMathPoint _point;
  KROMathVector _d1, _d2;
};

#endif
