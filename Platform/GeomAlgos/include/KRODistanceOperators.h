#ifndef KRODistanceOperators_h
#define KRODistanceOperators_h
#include <vector>

#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROGeoOperator.h"
#include "KROGeomAlgosExport.h"
#include "KROMathPoint.h"
#include "KROSurLimits.h"
#include "KROSolutionCursor.h"
#include "KROSurParam.h"

class KROCurve;
class KROGeoFactory;
class KROPoint;
class KROSurface;

// Distance operators. The minimum-distance operators (KRODistanceMin...)
// answer the global minimum of the distance between their two objects
// within their limits, ends and borders included; the distance operators of
// type 2 (KRODistanceCrvSur, KRODistanceSurSur) answer every local minimum
// within the limits, borders included, each with the parameters on both
// objects and the distance, in the order of increasing parameters on the
// first object, then on the second. Objects are taken within their current
// limits unless limits are given. Operators are reusable: new limits (or a
// new point) and Run again.

// Base of the operators with a list of solutions: walked by Beginning /
// NextSolution (NextSolution answers 1 while it moved to a solution), or by
// index from 1.
class KRO_GEOMALGOS_EXPORT KRODistanceSolutions : public KROGeoOperator {
 public:
  int GetNumberOfSolutions() const;
  void Beginning();
  int NextSolution();
  // The current solution's distance (after NextSolution), or solution i's.
  double GetDistance() const;
  double GetDistance(int i) const;

 protected:
  explicit KRODistanceSolutions(KROGeoFactory* factory) : KROGeoOperator(factory) {}
  struct Solution {
    double x[4] = {0, 0, 0, 0};
    KROMathPoint pa, pb;
    double distance = 0.0;
    KROPoint* pointA = nullptr;  // created on first read
    KROPoint* pointB = nullptr;
  };
  // The current (index 0) or given solution; raises KROGeoOpInError
  // "GeoOpInNoSolution" when there is none.
  const Solution& Current(int i = 0) const;
  Solution& CurrentRef(int i = 0);
  void ClearSolutions();
  std::vector<Solution> _solutions;
  KROSolutionCursor _cursor{KROSolutionCursor::KeepLast};
};

// Point / curve: the global minimum over the curve's limits, ends included.
class KRO_GEOMALGOS_EXPORT KRODistanceMinPtCrv : public KRODistanceSolutions {
 public:
  KRODistanceMinPtCrv(KROGeoFactory* factory, const KROMathPoint& point, KROCurve* curve,
                      const KROCrvLimits* limits = nullptr);
  void SetPoint(const KROMathPoint& point);
  void SetPoint(const KROPoint* point);
  void SetLimits(const KROCrvLimits& limits);
  void Run() override;
  // The minimum distance (GetDistance) and the curve parameter there.
  void GetParam(KROCrvParam& param) const;
  KROCrvParam GetParam() const;
  // The point of the curve there, created in the factory on first read.
  KROPoint* GetPointOnCurve();

 private:
  KROMathPoint _point;
  KROCurve* _curve;
  KROCrvLimits _limits;
};

// Point / surface: the global minimum within a box of parameters.
class KRO_GEOMALGOS_EXPORT KRODistanceMinPtSur : public KRODistanceSolutions {
 public:
  KRODistanceMinPtSur(KROGeoFactory* factory, const KROMathPoint& point, KROSurface* surface,
                      const KROSurLimits* limits = nullptr);
  void SetPoint(const KROMathPoint& point);
  void SetPoint(const KROPoint* point);
  void SetLimits(const KROSurLimits& limits);
  void Run() override;
  void GetParam(KROSurParam& param) const;
  KROSurParam GetParam() const;
  KROPoint* GetPointOnSurface();

 private:
  KROMathPoint _point;
  KROSurface* _surface;
  KROSurLimits _limits;
};

// Curve / curve (a line among them): the global minimum within both limits.
class KRO_GEOMALGOS_EXPORT KRODistanceMinCrvCrv : public KRODistanceSolutions {
 public:
  KRODistanceMinCrvCrv(KROGeoFactory* factory, KROCurve* first, KROCurve* second,
                       const KROCrvLimits* firstLimits = nullptr, const KROCrvLimits* secondLimits = nullptr);
  void SetLimits(const KROCrvLimits& first, const KROCrvLimits& second);
  void Run() override;
  void GetParams(KROCrvParam& first, KROCrvParam& second) const;
  // The parameter of the closest point on the first curve.
  KROCrvParam GetParam() const;
  // The closest points, created in the factory on first read.
  void GetSolutionPoints(KROPoint** first, KROPoint** second);

 private:
  KROCurve* _a;
  KROCurve* _b;
  KROCrvLimits _la, _lb;
};

// Curve / surface, type 2: every local minimum.
class KRO_GEOMALGOS_EXPORT KRODistanceCrvSur : public KRODistanceSolutions {
 public:
  KRODistanceCrvSur(KROGeoFactory* factory, KROCurve* curve, KROSurface* surface);
  void SetLimits(const KROCrvLimits& curveLimits, const KROSurLimits& surfaceLimits);
  void SetLimits(const KROCrvLimits& curveLimits);
  void SetLimits(const KROSurLimits& surfaceLimits);
  void Run() override;
  // Parameters of the current solution (after NextSolution) or of solution i.
  void GetParams(KROCrvParam& t, KROSurParam& uv) const;
  void GetParams(int i, KROCrvParam& t, KROSurParam& uv) const;
  // The two solution points of the current solution (a point on the curve,
  // a point on the surface), created in the factory on first read; the
  // caller removes those it does not keep.
  void GetSolutionPoints(KROPoint** onCurve, KROPoint** onSurface);

 private:
  KROCurve* _curve;
  KROSurface* _surface;
  KROCrvLimits _lc;
  KROSurLimits _ls;
};

// Surface / surface, type 2: every local minimum.
class KRO_GEOMALGOS_EXPORT KRODistanceSurSur : public KRODistanceSolutions {
 public:
  KRODistanceSurSur(KROGeoFactory* factory, KROSurface* first, KROSurface* second);
  void SetLimits(const KROSurLimits& first, const KROSurLimits& second);
  void Run() override;
  void GetParams(KROSurParam& first, KROSurParam& second) const;
  void GetParams(int i, KROSurParam& first, KROSurParam& second) const;
  void GetSolutionPoints(KROPoint** onFirst, KROPoint** onSecond);

 private:
  KROSurface* _a;
  KROSurface* _b;
  KROSurLimits _la, _lb;
};

// Creation functions: skill 0 runs at once. The distance type must be 2
// (all local minima); another type raises KROGeoOpInError "GeoOpInType".
KRO_GEOMALGOS_EXPORT KRODistanceCrvSur* CreateDistance(KROGeoFactory* factory, KROCurve* curve, KROSurface* surface,
                                                       int type, KROSkillValue skill);
KRO_GEOMALGOS_EXPORT KRODistanceSurSur* CreateDistance(KROGeoFactory* factory, KROSurface* first,
                                                       KROSurface* second, int type, KROSkillValue skill);
KRO_GEOMALGOS_EXPORT KRODistanceMinPtCrv* CreateDistanceMin(KROGeoFactory* factory, const KROMathPoint& point,
                                                            KROCurve* curve, KROSkillValue skill,
                                                            const KROCrvLimits* limits = nullptr);
KRO_GEOMALGOS_EXPORT KRODistanceMinPtCrv* CreateDistanceMin(KROGeoFactory* factory, const KROPoint* point,
                                                            KROCurve* curve, KROSkillValue skill,
                                                            const KROCrvLimits* limits = nullptr);
KRO_GEOMALGOS_EXPORT KRODistanceMinPtSur* CreateDistanceMin(KROGeoFactory* factory, const KROMathPoint& point,
                                                            KROSurface* surface, KROSkillValue skill,
                                                            const KROSurLimits* limits = nullptr);
KRO_GEOMALGOS_EXPORT KRODistanceMinPtSur* CreateDistanceMin(KROGeoFactory* factory, const KROPoint* point,
                                                            KROSurface* surface, KROSkillValue skill,
                                                            const KROSurLimits* limits = nullptr);
KRO_GEOMALGOS_EXPORT KRODistanceMinCrvCrv* CreateDistanceMin(KROGeoFactory* factory, KROCurve* first,
                                                             KROCurve* second, KROSkillValue skill,
                                                             const KROCrvLimits* firstLimits = nullptr,
                                                             const KROCrvLimits* secondLimits = nullptr);

// The least distance between two whole elementary surfaces in closed form:
// a sphere against a plane, a sphere, a cylinder or a ring torus (the
// distance from its centre to the other surface less its radius, while the
// centre lies farther than the radius), two ring tori sharing their
// equatorial plane with their solid tubes apart, and two parallel planes
// apart. Answers 1 with the distance and the parameters of a pair of closest
// points, each found within its limits; 0 when no closed form applies, the
// surfaces come within the tolerance of each other, or a closest point lies
// outside its limits: the caller then measures by subdivision. The answer
// is the least over the whole surfaces, hence also over any part of them
// holding the two points. Where closest points are not isolated (a sphere
// centred on the other's axis, parallel planes), those towards the middle of
// the limits are tried; a whole circle off any meridian is left.
KRO_GEOMALGOS_EXPORT int KROElementaryDistanceMin(const KROSurface* first, const KROSurLimits& firstLimits,
                                                  const KROSurface* second, const KROSurLimits& secondLimits,
                                                  double tolerance, double& distance, KROSurParam& onFirst,
                                                  KROSurParam& onSecond);
// The same least distance of the whole surfaces, wherever its points lie: a
// lower bound for any parts of them; -1 when no closed form applies.
KRO_GEOMALGOS_EXPORT double KROElementaryDistanceBound(const KROSurface* first, const KROSurface* second,
                                                       double tolerance);

#endif
