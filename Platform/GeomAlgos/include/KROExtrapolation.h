#ifndef KROExtrapolation_h
#define KROExtrapolation_h
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROGeoOperator.h"
#include "KROGeomAlgosExport.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"

class KROCurve;
class KROGeoFactory;
class KROSurface;

// Extrapolation of a curve beyond one end of its maximal limits by a
// length: the curve itself is carried on past that end (a line along
// itself, a NURBS curve by a curvature-continuous extension span, a NURBS
// pcurve by such a span in its surface's parameters, measured on the
// surface) and its maximal limits widen so that the arc from the end to
// the new end has the given length within the resolution; its shape over
// the old limits and its current limits do not change. Curves that cannot
// be carried on (circles and other closed curves, other pcurves, edge
// curves) are left as they are and answer diagnostic 0.
class KRO_GEOMALGOS_EXPORT KROExtrapolCrv : public KROGeoOperator {
 public:
  // Raises KROGeoOpInError "GeoOpInNullCurve" for a null curve,
  // "GeoOpInValue" for a length that is not positive or a parameter that is
  // not an end of the curve's maximal limits.
  KROExtrapolCrv(KROGeoFactory* factory, KROCurve* curve, const KROCrvParam& end, double length);
  void Run() override;
  // 1 when the curve was extrapolated, 0 when it was left as it was.
  int GetSolutionDiagnostic() const;
  // The new end of the maximal limits (the given end when not extrapolated).
  KROCrvParam GetEndParam() const;

 private:
  KROCurve* _curve;
  double _end;
  bool _after;  // the end is the high one
  double _length;
  int _diagnostic = 0;
  double _newEnd = 0.0;
};

// Creation function (skill 0 runs at once).
KRO_GEOMALGOS_EXPORT KROExtrapolCrv* CreateExtrapolation(KROGeoFactory* factory, KROCurve* curve,
                                                         const KROCrvParam& end, double length,
                                                         KROSkillValue skill);

// Extrapolation of a surface beyond one corner of a box of its parameters
// (usually its current limits): the maximal limits grow so that they reach
// `du` beyond the corner's u and `dv` beyond its v on the sides the side
// code names. Side codes: at the low corner 1 (u only), 3 (v only), 5 (u and
// v); at the high corner 2 (u only), 4 (v only), 8 (u and v). A NURBS
// surface open in that direction is carried on by a curvature-continuous
// extension span (its shape over the old maximal limits and every existing
// parameter keep their meaning), a polynomial Bezier patch by its own
// polynomial, a surface of another kind carried by a plane (a chamfer's
// blend surface) as that plane while the new border stays within the
// model; other surfaces keep their maximal limits,
// which for the analytic kinds already run to the model size, and closed
// directions are never extended. The current limits never change.
class KRO_GEOMALGOS_EXPORT KROExtrapolSurface : public KROGeoOperator {
 public:
  // Raises KROGeoOpInError "GeoOpInNullSurface" for a null surface,
  // "GeoOpInValue" for an unknown side code or an amount that is negative
  // or not finite.
  KROExtrapolSurface(KROGeoFactory* factory, KROSurface* surface, const KROSurParam& corner, int side, double du,
                     double dv);
  // Raises KROGeoOpIntError "GeoOpIntExtrapolation" when an extension would
  // move the surface over its old limits, "GeoOpIntOCCT" on a failure of the
  // geometry toolkit; the surface is then as it was.
  void Run() override;
  // 1 when the maximal limits reach every side asked, 0 when some side could
  // not be reached (those reached stay extended).
  int GetSolutionDiagnostic() const;
  // The surface's maximal limits after the run.
  void GetMaxLimits(KROSurLimits& limits) const;

 private:
  // Carries the surface on to `target` in u (inU) or v; false when it cannot.
  bool Extend(bool inU, bool high, double target);

  KROSurface* _surface;
  double _u;
  double _v;
  int _side;
  double _du;
  double _dv;
  int _diagnostic = 0;
};

// Creation function (skill 0 runs at once); the caller deletes the operator.
KRO_GEOMALGOS_EXPORT KROExtrapolSurface* KROCreateExtrapolSurface(KROGeoFactory* factory, KROSurface* surface,
                                                                  const KROSurParam& corner, int side, double du,
                                                                  double dv, KROSkillValue skill);

// How far to widen a face's box at a border so that a track leaving the face
// there has room: (length of the track beyond the border) / (size of the
// patch across that border), clamped to [0.2, 4]. The border is the side of
// `limits` nearest to `vertex` (a parameter of `surface`, relative to the
// box's ranges); the track (a 3D curve or a pcurve, over `trackLimits`) is
// measured from its point nearest to the vertex to its end farthest beyond
// that border, the size across along the iso through the vertex over the
// box. `exit` receives the surface parameter of that end, or the vertex when
// no end passes the border (the ratio is then 0.2). Raises KROGeoOpInError
// "GeoOpInNullSurface" / "GeoOpInNullCurve" for a null surface or track.
KRO_GEOMALGOS_EXPORT double GetExtrapolSurfaceHeuristicRatio(const KROSurface* surface, const KROSurLimits& limits,
                                                             const KROCurve* track, const KROCrvLimits& trackLimits,
                                                             const KROSurParam& vertex, KROSurParam& exit);
// Extrapolation of a surface beyond one side of its current limits by the
// length of a vector: a NURBS surface is carried on past that side by a
// curvature-continuous extension (its shape over the old window kept, its
// maximal limits widened), other surfaces by wider limits up to their
// maximal ones (one period in a periodic direction). The current limits
// grow on that side to the new border; the other sides do not move.
// Sides: 1 low U, 2 high U, 3 low V, 4 high V.
class KRO_GEOMALGOS_EXPORT KROExtrapolSurfSide : public KROGeoOperator {
 public:
  // Raises KROGeoOpInError "GeoOpInNullSurface" for a null surface,
  // "GeoOpInValue" for a side other than 1 to 4 or a null vector.
  KROExtrapolSurfSide(KROGeoFactory* factory, KROSurface* surface, int side, const KROMathVector& vector);
  void Run() override;
  // 1 when the surface grew, 0 when it was left as it was.
  int GetSolutionDiagnostic() const;

 private:
  KROSurface* _surface;
  int _side;
  double _length;
  int _diagnostic = 0;
};

// Creation function (skill 0 runs at once).
KRO_GEOMALGOS_EXPORT KROExtrapolSurfSide* CreateExtrapolation(KROGeoFactory* factory, KROSurface* surface, int side,
                                                              const KROMathVector& vector, KROSkillValue skill = 0);


// Extrapolation of an edge curve past a vertex along one of its pcurves:
// the pcurve goes on past the vertex in its surface's parameters (a curve
// whose maximal limits run on, such as a line or a circle of the
// parameters, as it is; a NURBS pcurve carried on by KROExtrapolCrv's span)
// and the edge curve's 3D member is its image. `orientation` +1 goes on
// towards the edge curve's increasing parameters, -1 towards decreasing
// ones. With exit points (surface parameters) the run answers diagnostic 1
// and the edge-curve parameter where the pcurve first reaches one of them
// inside the box; without them (or when none is reached) diagnostic 0, and
// ComputeEndParam answers where the pcurve leaves the box.
//
// Null arguments, a pcurve the edge curve does not hold, an orientation
// other than +1 or -1 or an empty box raise KROGeoOpInError
// "GeoOpInBadArgument".
class KROEdgeCurve;
class KROPCurve;
class KRO_GEOMALGOS_EXPORT KROExtrapolEdgeCrv : public KROGeoOperator {
 public:
  KROExtrapolEdgeCrv(KROGeoFactory* factory, KROEdgeCurve* curve, KROPCurve* pcurve, const KROMathPoint& vertex,
                     int orientation, KROSurface* surface, const KROSurParam* exit1, const KROSurParam* exit2,
                     const KROSurLimits& box);
  void Run() override;
  int GetSolutionDiagnostic() const;
  // The edge-curve parameter of the exit point reached.
  KROCrvParam GetEndParam() const;
  // The edge-curve parameter where the carried-on pcurve leaves the box
  // (the end of its maximal limits when it never does).
  KROCrvParam ComputeEndParam();

 private:
  // The pcurve's parameter where it first leaves the box past the vertex.
  double LeaveBox();
  KROCrvParam OnEdgeCurve(double t) const;

  KROEdgeCurve* _curve;
  KROPCurve* _pcurve;
  KROMathPoint _vertex;
  int _orientation;
  KROSurface* _surface;
  KROSurParam _exits[2];
  int _nbExits = 0;
  KROSurLimits _box;
  double _start = 0.0;  // the vertex on the pcurve
  int _sense = 1;       // the pcurve's parameters run on this way
  double _limit = 0.0;  // the end of the pcurve's maximal limits that way
  int _diagnostic = 0;
  double _end = 0.0;
};

// Creation functions (the run is left to the caller).
KRO_GEOMALGOS_EXPORT KROExtrapolEdgeCrv* CreateExtrapolation(KROGeoFactory* factory, KROEdgeCurve* curve,
                                                             KROPCurve* pcurve, const KROMathPoint& vertex,
                                                             int orientation, KROSurface* surface,
                                                             const KROSurParam& exit1, const KROSurParam& exit2,
                                                             const KROSurLimits& box);
KRO_GEOMALGOS_EXPORT KROExtrapolEdgeCrv* CreateExtrapolation(KROGeoFactory* factory, KROEdgeCurve* curve,
                                                             KROPCurve* pcurve, const KROMathPoint& vertex,
                                                             int orientation, KROSurface* surface,
                                                             const KROSurLimits& box);

#endif
