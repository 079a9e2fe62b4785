#ifndef KROExtrapolation_h
#define KROExtrapolation_h
#include "KROCrvParam.h"
#include "KROGeoOperator.h"
#include "KROGeomAlgosExport.h"
#include "KROMathVector.h"

class KROCurve;
class KROGeoFactory;
class KROSurface;

// Extrapolation of a curve beyond one end of its maximal limits by a
// length: the curve itself is carried on past that end (a line along
// itself, a NURBS curve by a curvature-continuous extension span) and its
// maximal limits widen so that the arc from the end to the new end has the
// given length within the resolution; its shape over the old limits and
// its current limits do not change. Curves that cannot be carried on
// (circles and other closed curves, pcurves, edge curves) are left as they
// are and answer diagnostic 0.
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

#endif
