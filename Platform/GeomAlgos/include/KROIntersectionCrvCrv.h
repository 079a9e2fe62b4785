#ifndef KROIntersectionCrvCrv_h
#define KROIntersectionCrvCrv_h
#include <memory>
#include <cstdint>

#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROGeoOperator.h"
#include "KROGeomAlgosExport.h"
#include "KROMathPoint.h"

class KROCurve;
class KROEdgeCurve;
class KROGeoFactory;

// Intersection of two curves in space (3D curves, edge curves or pcurves,
// seen through their 3D points) within their limits: points where they
// meet within the factory resolution, with a parameter on each curve, and
// the pieces along which they overlap (curve solutions). The two ends of
// an overlap are point solutions too. Points come in the order of their
// parameter on the first curve, then on the second.
class KRO_GEOMALGOS_EXPORT KROIntersectionCrvCrv : public KROGeoOperator {
 public:
  // Null arguments raise KROGeoOpInError. The limits are the curves'
  // current limits until SetLimits.
  KROIntersectionCrvCrv(KROGeoFactory* factory, KROCurve* c1, KROCurve* c2);
  ~KROIntersectionCrvCrv() override;
  // Empty limits take the curve's maximal limits.
  void SetLimits(const KROCrvLimits& limits1, const KROCrvLimits& limits2);

  void Run() override;

  // ---- points (cursor before the first after Run and BeginningPoint)
  int GetNumberOfPoints();
  void BeginningPoint();
  int NextPoint();
  void GetParams(KROCrvParam& onC1, KROCrvParam& onC2);
  KROMathPoint GetPointPosition();

  // ---- overlaps
  int HasCurveSolutions();
  int GetNumberOfCurves();
  void BeginningCurve();
  int NextCurve();
  // The common range on each curve and the relative orientation of C2.
  void GetCurveLimits(KROCrvLimits& onC1, KROCrvLimits& onC2, int16_t& orientation);
  // The common piece as an edge curve of the two curves over their ranges
  // with their correspondence (created on the first call).
  KROEdgeCurve* GetEdgeCurve();

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
};

// Creation: skill 0 runs at once. Without limits the curves are taken over
// their maximal limits; with limits, over those.
KRO_GEOMALGOS_EXPORT KROIntersectionCrvCrv* CreateIntersection(KROGeoFactory* factory, KROCurve* c1, KROCurve* c2,
                                                               int skill = 0);
KRO_GEOMALGOS_EXPORT KROIntersectionCrvCrv* CreateIntersection(KROGeoFactory* factory, KROCurve* c1,
                                                               const KROCrvLimits& limits1, KROCurve* c2,
                                                               const KROCrvLimits& limits2, int skill = 0);
#endif
