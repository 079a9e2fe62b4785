#ifndef KROBorderForPocketOffset_h
#define KROBorderForPocketOffset_h
#include "KROCrvLimits.h"
#include "KROGeoOperator.h"
#include "KROGeomAlgosExport.h"
#include "KROSurParam.h"

class KROGeoFactory;
class KROPCurve;
class KROPlane;
class KROSurface;

// The directional surface along a border of a face: the lines B(t) + s n(t)
// swept along the border pcurve's image B (t its parameter over the limits),
// n the unit normal of the pcurve's surface there, s over a range that holds
// 0 and the offset value with a margin of the value's size on either side
// (shorter towards a centre of curvature, see Run).
// A straight border on a plane gives a plane; any other border an exact
// interpolating B-spline surface, cubic along the border and linear across,
// whose parameters are (t, s) themselves, refined until it stays within a
// tenth of the resolution of the lines between its interpolation points:
// a pocket-border surface (kind KROTypePocketBorderSurface, 0x6130004,
// KROPocketBorderSurface.h), by which the offset run tells the surfaces
// that map a border's parameters linearly. The surface is created in the
// factory and belongs to it.
class KRO_GEOMALGOS_EXPORT KROBorderForPocketOffset : public KROGeoOperator {
 public:
  // Limits null: the pcurve's current limits. Raises KROGeoOpInError
  // "GeoObInNull", "GeoObInRemoved" or "GeoObInForeign" for the pcurve,
  // "GeoOpInEmptyLimits" for empty limits, "GeoOpInValue" for a value that
  // is not finite.
  KROBorderForPocketOffset(KROGeoFactory* factory, KROPCurve* border, const KROCrvLimits* limits,
                           int extrapolate, double value);
  // An existing plane to return instead of a new one (it must hold the
  // straight border; the parameters map onto it by projection).
  void ImposePlane(KROPlane* plane);
  // Before building anything, raises KROGeometricObjectsInputError
  // "GeoObInOffsetValue" when the value reaches, within the resolution, the
  // centre of curvature of the face's normal section along the border
  // (side / k, k the section's curvature towards that side, its largest
  // over the limits): the lines would meet there and the sweep close into a
  // point or turn over. The factory is left unchanged. The margin beyond 0
  // or the value on a side the face bends towards is shortened to half the
  // room left before that centre (GetSweptRange).
  void Run() override;

  // Each raises KROGeoOpInError "GeoOpInNotRun" before Run.
  KROSurface* GetSurface() const;
  // The range of s the surface sweeps: it holds 0 and the value.
  void GetSweptRange(double& low, double& high) const;
  // +1 when the surface's normal Su x Sv has the sense of T x n (T the
  // border's tangent), -1 otherwise; never 0.
  int GetOrientation() const;
  // The surface parameter of B(t) + s n(t): linear in t and s.
  KROSurParam GetSurParam(double t, double s = 0.0) const;

 private:
  KROPCurve* _border;
  KROCrvLimits _limits;
  double _value;
  KROPlane* _imposed = nullptr;
  KROSurface* _surface = nullptr;
  int _orientation = 1;
  double _s0 = 0.0, _s1 = 0.0;
  // (u, v) = (u0 + a t + c s, v0 + b t + d s).
  double _u0 = 0.0, _a = 1.0, _c = 0.0, _v0 = 0.0, _b = 0.0, _d = 1.0;
};

// Creates the operator; skill 0 runs it at once.
KRO_GEOMALGOS_EXPORT KROBorderForPocketOffset* CreateBorderForPocketOffset(KROGeoFactory* factory,
                                                                          KROPCurve* border,
                                                                          const KROCrvLimits* limits,
                                                                          int extrapolate, double value,
                                                                          KROSkillValue skill = 1);
#endif
