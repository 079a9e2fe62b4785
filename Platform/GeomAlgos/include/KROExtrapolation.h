#ifndef KROExtrapolation_h
#define KROExtrapolation_h
#include "KROCrvParam.h"
#include "KROGeoOperator.h"
#include "KROGeomAlgosExport.h"

class KROCurve;
class KROGeoFactory;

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

#endif
