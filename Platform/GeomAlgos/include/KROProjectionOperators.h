#ifndef KROProjectionOperators_h
#define KROProjectionOperators_h
#include <vector>

#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KRODistanceOperators.h"
#include "KROGeomAlgosExport.h"
#include "KROMathPoint.h"
#include "KROMathVector.h"
#include "KROSurLimits.h"
#include "KROSolutionCursor.h"
#include "KROSurParam.h"

class KROCurve;
class KROGeoFactory;
class KROPCurve;
class KROPoint;
class KROSurface;

// Projections of a point onto a surface or a curve, normal (every point of
// the object where the segment to the point is normal to it: minima, maxima
// and saddles of the distance) or along a direction (every point where the
// line through the point along the direction meets the object), within the
// object's limits. Each solution has its parameters and its distance; the
// solutions come by increasing parameters. Reusable with a new point.

class KRO_GEOMALGOS_EXPORT KROProjectionPtSur : public KRODistanceSolutions {
 public:
  // direction may be null (normal projection).
  KROProjectionPtSur(KROGeoFactory* factory, const KROMathPoint& point, KROSurface* surface,
                     const KROMathVector* direction = nullptr);
  void SetPoint(const KROMathPoint& point);
  void SetLimits(const KROSurLimits& limits);
  void Run() override;
  void GetParam(KROSurParam& param) const;
  void GetParam(int i, KROSurParam& param) const;
  // The current solution as a point on the surface, created on first read.
  KROPoint* GetPointOnSurface();

 private:
  KROMathPoint _point;
  KROSurface* _surface;
  KROMathVector _direction;
  bool _directional;
  KROSurLimits _limits;
};

class KRO_GEOMALGOS_EXPORT KROProjectionPtCrv : public KRODistanceSolutions {
 public:
  KROProjectionPtCrv(KROGeoFactory* factory, const KROMathPoint& point, KROCurve* curve,
                     const KROMathVector* direction = nullptr);
  void SetPoint(const KROMathPoint& point);
  void SetLimits(const KROCrvLimits& limits);
  void Run() override;
  void GetParam(KROCrvParam& param) const;
  void GetParam(int i, KROCrvParam& param) const;
  KROPoint* GetPointOnCurve();

 private:
  KROMathPoint _point;
  KROCurve* _curve;
  KROMathVector _direction;
  bool _directional;
  KROCrvLimits _limits;
};

// Normal projection of a curve (a 3D curve, an edge curve or a pcurve, over
// its limits) onto a surface (within its limits): each solution is a pcurve
// on the surface, run in the curve's direction, with the curve's range it
// covers, its box of
// parameters and its largest distance to the curve. The curve is cut where
// its foot point jumps or leaves the surface's limits. Solution pcurves are
// created in the factory by Run and belong to it once read; those never
// read are removed with the operator. A line or a circle onto a plane is
// answered in closed form: a pline, or an ellipse (a pellipse, or exact
// rational arcs where it runs clockwise in the plane's parameters), each in
// its own parameter. Other cases answer a cubic B-spline through the
// projected points (within a tenth of the resolution), whose parameter is
// the curve's.
// With a direction, each point C(t) goes along the line C(t) + s D instead:
// every place the line meets the surface within its limits starts or
// continues a branch, so a curve may have several solutions side by side
// (a line through a cylinder meets it twice); the distance is |s|. With the
// lay-on option only the stretches whose distance stays within the
// resolution are kept: a curve lying on the surface answers its own
// pcurve, one lifted off it answers nothing.
class KRO_GEOMALGOS_EXPORT KROProjectionCrvSur : public KROGeoOperator {
 public:
  KROProjectionCrvSur(KROGeoFactory* factory, KROCurve* curve, KROSurface* surface);
  ~KROProjectionCrvSur() override;
  void SetLimits(const KROCrvLimits& curveLimits, const KROSurLimits& surfaceLimits);
  void SetCurveLimits(const KROCrvLimits& curveLimits);
  void SetSurfaceLimits(const KROSurLimits& surfaceLimits);
  // Direction of projection, null for the normal projection. Raises
  // KROGeoOpInError "GeoOpInNullDirection" for a null vector.
  void SetDirection(const KROMathVector* direction);
  // 1 keeps only the stretches lying on the surface, 0 every projection;
  // other values raise KROGeoOpInError "GeoOpInValue".
  void SetLayOn(int layOn);
  void Run() override;

  int GetNumberOfSolutions() const;
  void Beginning();
  int NextSolution();
  // The current solution's pcurve (or solution i's, from 1); reading hands
  // it over to the factory.
  KROPCurve* GetPCurve();
  KROPCurve* GetPCurve(int i);
  // Range of the projected curve covered, parameter box and distance.
  void GetCurveRange(KROCrvLimits& range) const;
  void GetParamBox(KROSurLimits& box) const;
  double GetDistance() const;

 private:
  struct Piece {
    KROPCurve* pcurve = nullptr;
    int32_t tag = 0;
    bool read = false;
    KROCrvLimits range;
    KROSurLimits box;
    double distance = 0.0;
  };
  const Piece& At(int i) const;
  void ClearPieces();
  KROCurve* _curve;
  KROSurface* _surface;
  KROCrvLimits _lc;
  KROSurLimits _ls;
  KROMathVector _direction;
  bool _directional = false;
  bool _layOn = false;
  std::vector<Piece> _pieces;
  KROSolutionCursor _cursor{KROSolutionCursor::KeepLast};
};

// Creation functions (skill 0 runs at once).
KRO_GEOMALGOS_EXPORT KROProjectionPtSur* CreateProjection(KROGeoFactory* factory, const KROMathPoint& point,
                                                          KROSurface* surface, const KROMathVector* direction,
                                                          KROSkillValue skill);
KRO_GEOMALGOS_EXPORT KROProjectionPtCrv* CreateProjection(KROGeoFactory* factory, const KROMathPoint& point,
                                                          KROCurve* curve, const KROMathVector* direction,
                                                          KROSkillValue skill);
// The curve within its current limits (or the given ones) onto the surface
// within its current limits (or the given ones).
KRO_GEOMALGOS_EXPORT KROProjectionCrvSur* CreateProjection(KROGeoFactory* factory, KROCurve* curve,
                                                           KROSurface* surface, KROSkillValue skill,
                                                           const KROCrvLimits* curveLimits = nullptr,
                                                           const KROSurLimits* surfaceLimits = nullptr);
// Along a direction (null: normal) and with the lay-on option (1 keeps only
// what lies on the surface).
KRO_GEOMALGOS_EXPORT KROProjectionCrvSur* CreateProjection(KROGeoFactory* factory, KROCurve* curve,
                                                           KROSurface* surface, const KROMathVector* direction,
                                                           int layOn, KROSkillValue skill,
                                                           const KROCrvLimits* curveLimits = nullptr,
                                                           const KROSurLimits* surfaceLimits = nullptr);
// The same as a dynamic creation (the caller deletes it).
KRO_GEOMALGOS_EXPORT KROProjectionCrvSur* KRODynCreateProjection(KROGeoFactory* factory, KROCurve* curve,
                                                                 const KROCrvLimits* curveLimits,
                                                                 KROSurface* surface,
                                                                 const KROSurLimits* surfaceLimits);

#endif
