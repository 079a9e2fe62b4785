#ifndef KROMassProperties1D_h
#define KROMassProperties1D_h
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROGeomAlgosExport.h"

class KROCurve;

// Arc length along a curve of any kind (3D curves, edge curves, pcurves,
// whose length is the length of their image on their surface), by adaptive
// Gauss-Kronrod integration of the speed to a relative precision of 1e-12.
// Lengths between two parameters are signed: positive when the second
// parameter is the greater.
class KRO_GEOMALGOS_EXPORT KROMassProperties1D {
 public:
  // Raises KROGeoOpInError "GeoOpInNullCurve" for a null curve.
  explicit KROMassProperties1D(const KROCurve* curve);
  virtual ~KROMassProperties1D();
  KROMassProperties1D(const KROMassProperties1D&) = delete;
  KROMassProperties1D& operator=(const KROMassProperties1D&) = delete;

  const KROCurve* GetCurve() const { return _curve; }
  // Length over the curve's current limits, or over the given limits.
  double GetLength() const;
  double GetLength(const KROCrvLimits& limits) const;
  // Signed length from t1 to t2 (the values of the parameters are used).
  double GetLengthFromParams(const KROCrvParam& t1, const KROCrvParam& t2) const;
  double GetLengthFromParams(double t1, double t2) const;
  // The parameter reached from `from` after the signed length (negative:
  // towards smaller parameters). The curve is followed past its current
  // limits as far as it can be evaluated. Raises KROGeoOpIntError
  // "GeoOpIntNoConvergence" when the parameter cannot be found.
  KROCrvParam GetParamFromLength(const KROCrvParam& from, double length) const;
  // Deletes the operator.
  void Remove() { delete this; }

 private:
  const KROCurve* _curve;
};

// The platform's length operator on a curve or pcurve (the caller deletes it).
KRO_GEOMALGOS_EXPORT KROMassProperties1D* KRODynCreateMassProperties1D(const KROCurve* curve);

#endif
