#ifndef KROEdgeCurveQuality_h
#define KROEdgeCurveQuality_h
// Quality of an edge curve between two of its points, against the curves
// it holds on two surfaces (the pcurves of the edge's two faces): the
// largest gap between the edge curve and each of them, and the range of
// the angle between the two surfaces' normals along it.
#include "KROGeomAlgosExport.h"

class KROCurve;
class KROEdgeCurve;
class KROPointOnEdgeCurve;

class KRO_GEOMALGOS_EXPORT KROEdgeCurveQuality {
 public:
  // onFirst and onSecond: curves of the edge curve lying on the two
  // surfaces (pcurves; a 3D curve counts for the gap only). start and end:
  // points on the edge curve bounding the range (its current limits where
  // null). Raises KROGeoOpInError "GeoOpInNullCurve" for a null edge curve,
  // "GeoOpInNotHeld" for a curve the edge curve does not hold.
  KROEdgeCurveQuality(KROEdgeCurve* edgeCurve, KROCurve* onFirst, KROCurve* onSecond,
                      KROPointOnEdgeCurve* start = nullptr, KROPointOnEdgeCurve* end = nullptr);

  // The largest 3D distance between the edge curve and either curve at
  // corresponding parameters over the range, found by the coincidence
  // tester (ranges within the tolerance) and measured beyond it.
  double GetMaxGap();
  // The range of the signed angle (radians, in (-pi, pi]) from the first
  // surface's normal to the second's, about the edge curve's tangent, over
  // the range. Answers 0 (min and max left as they are) when a curve is not
  // a pcurve or a normal is undefined along the whole range.
  int ComputeMinMaxAngle(double& min, double& max);

 private:
  KROEdgeCurve* _curve;
  KROCurve* _on[2];
  double _t0 = 0.0, _t1 = 0.0;
  double _gap = -1.0;
};

#endif
