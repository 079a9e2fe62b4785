#ifndef KROReflectCurve_h
#define KROReflectCurve_h
// Reflect lines (isoclines) of a surface: where its unit normal N = Su x Sv
// makes the reflect angle b with the pull direction P, g = N.P - cos b = 0.
#include <vector>

#include "KROCrvParam.h"
#include "KROGeoOperator.h"
#include "KROGeomAlgosExport.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROSurParam.h"

class KROEdgeCurve;
class KROPCurve;
class KROPointOnEdgeCurve;
class KROSurface;

// The reflect lines of a surface within its current limits, as pcurves on
// it. Exact on planes (none: g is constant there), cylinders and cones
// (generators), and on spheres, tori and surfaces of revolution pulled
// along their axis (isos at the roots of g along the meridian); elsewhere
// traced from seeds: the limits are split until each cell either keeps one
// sign of g with a margin its gradient cannot cross, or reaches the finest
// size, and the places where g changes sign on the cells' sides start the
// tracing (so small closed lines are found); the traced points lie on the
// line within a tenth of the resolution and the pcurve interpolates them.
// A surface on which g vanishes identically answers no curve. The
// orientation of a curve is +1 when g > 0 lies on its left (the side
// N x T, T its 3D tangent), -1 on its right.
class KRO_GEOMALGOS_EXPORT KROReflectCurve : public KROGeoOperator {
 public:
  void Run() override;
  int GetNbCurves() const;
  // Curve i, from 0 (made in the factory by Run); raises KROGeoOpInError
  // "GeoOpInIndex" outside 0..count - 1.
  KROPCurve* GetCurve(int i) const;
  int GetOrientation(int i) const;

 private:
  friend KRO_GEOMALGOS_EXPORT KROReflectCurve* CreateReflectCurve(KROGeoFactory*, KROSurface*,
                                                                  const KROMathVector&, double, KROSkillValue);
  KROReflectCurve(KROGeoFactory* factory, KROSurface* surface, const KROMathVector& pull, double angle);
  KROSurface* _surface;
  KROMathVector _pull;
  double _cos;
  std::vector<KROPCurve*> _curves;
  std::vector<int> _orientations;
};

// The operator on the surface with the pull direction and the reflect
// angle (radians). skill 0 runs at once. Raises KROGeoOpInError
// "GeoOpInNull" for a null factory or surface, "GeoOpInValue" for a null
// pull or a non-finite angle.
KRO_GEOMALGOS_EXPORT KROReflectCurve* CreateReflectCurve(KROGeoFactory* factory, KROSurface* surface,
                                                         const KROMathVector& pull, double angle, KROSkillValue skill);

// The points of an edge curve, between two of its points P and Q, where
// the surface (which holds a pcurve of the edge curve) meets the reflect
// condition: the roots of g along the edge curve's pcurve on the surface,
// found by subdivision of the range and refined to the resolution, given
// in order from P towards Q whatever the direction of the edge curve's
// parameter.
class KRO_GEOMALGOS_EXPORT KROReflectCurveInit {
 public:
  // Raises KROGeoOpInError "GeoOpInNull" for a null factory, edge curve,
  // point or surface, "GeoOpInNotHeld" when the edge curve holds no pcurve
  // on the surface, "GeoOpInValue" for a null pull or a non-finite angle.
  KROReflectCurveInit(KROGeoFactory* factory, KROEdgeCurve* edgeCurve, KROPointOnEdgeCurve* P,
                      KROPointOnEdgeCurve* Q, KROSurface* surface, const KROMathVector& pull, double angle);
  int GetNbPoints() const { return static_cast<int>(_params.size()); }
  // Point i from 1 in order from P: its edge-curve parameter and position.
  KROCrvParam GetParam(int i) const;
  KROMathPoint GetPoint(int i) const;

 private:
  KROEdgeCurve* _curve;
  std::vector<double> _params;
};

#endif
