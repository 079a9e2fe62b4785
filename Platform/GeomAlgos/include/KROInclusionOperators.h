#ifndef KROInclusionOperators_h
#define KROInclusionOperators_h
#include <vector>

#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KRODistanceOperators.h"
#include "KROGeomAlgosExport.h"
#include "KROMathPoint.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"

class KROCurve;
class KROEdgeCurve;
class KROGeoFactory;
class KROPCurve;
class KROPoint;
class KROPointOnEdgeCurve;
class KROSurface;

// Inclusion operators: where a point lies on a surface or a curve within a
// tolerance. The solutions are the local minima of the distance within the
// limits (borders included) whose distance does not exceed the tolerance,
// in the order of increasing parameters. Reusable with a new point.

// Point in a surface, within a box of parameters (the surface's current
// limits by default).
class KRO_GEOMALGOS_EXPORT KROInclusionPtSur : public KRODistanceSolutions {
 public:
  // mode: 0 (the only mode: every local minimum within the tolerance).
  KROInclusionPtSur(KROGeoFactory* factory, const KROMathPoint& point, KROSurface* surface, double tolerance,
                    int mode = 0);
  void SetPoint(const KROMathPoint& point);
  void SetPoint(const KROPoint* point);
  void SetLimits(const KROSurLimits& limits);
  void Run() override;
  // Surface parameter of the current solution (after NextSolution) or of
  // solution i (from 1).
  void GetParam(KROSurParam& param) const;
  void GetParam(int i, KROSurParam& param) const;
  // The point on the surface of the current solution, created on first read.
  KROPoint* GetPointOnSurface();

 private:
  KROMathPoint _point;
  KROSurface* _surface;
  KROSurLimits _limits;
};

// Point in a curve. With an edge curve and one of its curves, the point is
// included in that curve and each solution is also answered as a point on
// the edge curve (created in the factory on first read).
class KRO_GEOMALGOS_EXPORT KROInclusionPtCrv : public KRODistanceSolutions {
 public:
  KROInclusionPtCrv(KROGeoFactory* factory, const KROMathPoint& point, KROCurve* curve, KROCurve* member,
                    double tolerance);
  void SetPoint(const KROMathPoint& point);
  void SetLimits(const KROCrvLimits& limits);  // on the searched curve
  void Run() override;
  // Parameter, on the searched curve (the member when given), of the
  // current solution or of solution i.
  void GetParam(KROCrvParam& param) const;
  void GetParam(int i, KROCrvParam& param) const;
  // The parameter carried onto the first curve (an edge curve).
  void GetParamOnCurve(KROCrvParam& param) const;
  // The solution as a point on the edge curve (null when the first curve is
  // not an edge curve), created on first read.
  KROPointOnEdgeCurve* GetPointOnEdgeCurve();

 private:
  KROMathPoint _point;
  KROCurve* _curve;
  KROCurve* _member;
  KROCrvLimits _limits;
};

// Surface parameter in a pcurve (the 3D distance between the surface's
// point and the pcurve's image), optionally within a range of the pcurve.
class KRO_GEOMALGOS_EXPORT KROInclusionPtPCrv : public KRODistanceSolutions {
 public:
  KROInclusionPtPCrv(KROGeoFactory* factory, const KROSurParam& uv, KROPCurve* pcurve, double tolerance);
  void SetParam(const KROSurParam& uv);
  void SetLimits(const KROCrvLimits& limits);
  void Run() override;
  void GetParam(KROCrvParam& param) const;
  void GetParam(int i, KROCrvParam& param) const;

 private:
  KROSurParam _uv;
  KROPCurve* _pcurve;
  KROCrvLimits _limits;
};

// Creation functions (skill 0 runs at once). A tolerance that is not
// positive raises KROGeoOpInError "GeoOpInTolerance".
KRO_GEOMALGOS_EXPORT KROInclusionPtSur* CreateInclusion(KROGeoFactory* factory, const KROMathPoint& point,
                                                        KROSurface* surface, double tolerance, int mode,
                                                        KROSkillValue skill);
KRO_GEOMALGOS_EXPORT KROInclusionPtSur* CreateInclusion(KROGeoFactory* factory, const KROPoint* point,
                                                        KROSurface* surface, double tolerance, int mode,
                                                        KROSkillValue skill);
KRO_GEOMALGOS_EXPORT KROInclusionPtCrv* CreateInclusion(KROGeoFactory* factory, const KROPoint* point,
                                                        KROCurve* curve, KROCurve* member, double tolerance,
                                                        KROSkillValue skill);
KRO_GEOMALGOS_EXPORT KROInclusionPtCrv* CreateInclusion(KROGeoFactory* factory, const KROMathPoint& point,
                                                        KROCurve* curve, KROCurve* member, double tolerance,
                                                        KROSkillValue skill);
KRO_GEOMALGOS_EXPORT KROInclusionPtPCrv* CreateInclusion(KROGeoFactory* factory, const KROSurParam& uv,
                                                         KROPCurve* pcurve, double tolerance, KROSkillValue skill);

#endif
