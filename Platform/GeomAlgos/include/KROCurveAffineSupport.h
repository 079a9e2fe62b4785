#ifndef KROCurveAffineSupport_h
#define KROCurveAffineSupport_h
#include <vector>

#include "KROCrvLimits.h"
#include "KROGeoOperator.h"
#include "KROGeomAlgosExport.h"
#include "KROMathPlane.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"

class KROCurve;
class KROGeoFactory;

// The smallest affine space holding a set of curves, each over a range,
// within a tolerance: a point (dimension 0), a line (1), a plane (2), or
// none of these (3). A candidate is taken through points of the curves,
// then every curve is proven to stay within the tolerance of it by
// subdivision of its control hulls, or a point of a curve farther than the
// tolerance is found and widens the candidate.
class KRO_GEOMALGOS_EXPORT KROCurveAffineSupport : public KROGeoOperator {
 public:
  // limits may be null (each curve's current limits). Raises
  // KROGeoOpInError "GeoOpInNull" for no curve or a null curve,
  // "GeoOpInEmptyLimits" for an empty range.
  KROCurveAffineSupport(KROGeoFactory* factory, int count, KROCurve* const curves[], const KROCrvLimits limits[]);
  void Run() override;
  // 0 point, 1 line, 2 plane, 3 none.
  int GetDimension() const;
  // A point of the support (every dimension but 3).
  KROMathPoint GetPoint() const;
  // Dimension 1: the line's unit direction (raises "GeoOpInValue" otherwise).
  KROMathVector GetDirection() const;
  // Dimension 2: the plane (raises "GeoOpInValue" otherwise); with dimension
  // 0 or 1 a plane holding the support is answered too.
  void GetPlane(KROMathPlane& plane) const;

 private:
  std::vector<KROCurve*> _curves;
  std::vector<KROCrvLimits> _limits;
  int _dimension = 3;
  KROMathPoint _origin;
  KROMathVector _first, _second;  // unit, orthogonal (as far as the dimension goes)
};

// Creation function (skill 0 runs at once); the tolerance is the operator's
// (the factory resolution when not positive).
KRO_GEOMALGOS_EXPORT KROCurveAffineSupport* CreateCurveAffineSupport(KROGeoFactory* factory, int count,
                                                                     KROCurve* const curves[],
                                                                     const KROCrvLimits limits[], double tolerance,
                                                                     KROSkillValue skill);

#endif
