#ifndef KROConfusionPtOnCrvPtOnCrv_h
#define KROConfusionPtOnCrvPtOnCrv_h
// Confusion of two points on curves: whether the curves' points at the two
// parameters coincide within a tolerance (the ends of a closed curve, a
// parameter and the same parameter a period further, points of two curves
// meeting there).
#include "KROGeoOperator.h"
#include "KROGeomAlgosExport.h"

class KROPointOnCurve;

class KRO_GEOMALGOS_EXPORT KROConfusionPtOnCrvPtOnCrv : public KROGeoOperator {
 public:
  // A tolerance of 0 takes the factory resolution. Raises KROGeoOpInError
  // "GeoOpInNullPoint" for a null point or a point without curve and
  // "GeoOpInTolerance" for a negative tolerance.
  KROConfusionPtOnCrvPtOnCrv(KROGeoFactory* factory, KROPointOnCurve* first, KROPointOnCurve* second,
                             double tolerance);
  ~KROConfusionPtOnCrvPtOnCrv() override;
  void Run() override;
  // 1 when the two points coincide.
  int IsConfused();
  // Distance between the curves' points at the two parameters.
  double GetDistance();

 private:
  KROPointOnCurve* _points[2];
  double _distance = 0.0;
};

// The point-point confusion on the first point's factory; skill 0 runs it
// at once. The caller deletes it (Remove).
KRO_GEOMALGOS_EXPORT KROConfusionPtOnCrvPtOnCrv* CreateConfusion(KROPointOnCurve* first, KROPointOnCurve* second,
                                                                 double tolerance, KROSkillValue skill = 0);
#endif
