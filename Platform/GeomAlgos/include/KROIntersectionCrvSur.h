#ifndef KROIntersectionCrvSur_h
#define KROIntersectionCrvSur_h
#include <memory>
#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROGeoOperator.h"
#include "KROGeomAlgosExport.h"
#include "KROMathPoint.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"

class KROCurve;
class KROEdgeCurve;
class KROGeoFactory;
class KROPCurve;
class KROPoint;
class KROSurface;

// Intersection of a curve with a surface, within the curve's limits and a
// box of the surface (their current limits unless set): points (curve
// parameter, surface parameters) in the order of the curve parameter, and
// the pieces of the curve lying on the surface (overlaps), which are curve
// solutions and not points; their ends are not repeated as points. The
// operator is reusable: a new surface (or limits) and the next query runs
// it again.
class KRO_GEOMALGOS_EXPORT KROIntersectionCrvSur : public KROGeoOperator {
 public:
  // Null arguments raise KROGeoOpInError.
  KROIntersectionCrvSur(KROGeoFactory* factory, KROCurve* curve, KROSurface* surface);
  ~KROIntersectionCrvSur() override;
  void SetCurve(KROCurve* curve);
  void SetSurface(KROSurface* surface);
  // Empty limits take the current ones. An empty box is allowed only as
  // "the current limits".
  void SetCurveLimits(const KROCrvLimits& limits);
  void HoldDomain(const KROSurLimits& box);

  void Run() override;

  // ---- points
  int GetNumberOfPoints();
  void BeginningPoint();
  int NextPoint();
  void GetCrvParam(KROCrvParam& param);
  void GetSurParam(KROSurParam& param);
  KROMathPoint GetPointPosition();
  // The current point as a point on the curve and as a point on the
  // surface (created in the factory on the first call).
  KROPoint* GetPointOnCurve();
  KROPoint* GetPointOnSurface();

  // ---- overlaps: the curve lies on the surface over a range
  // 1 when some piece of the curve lies on the surface.
  int IsConfused();
  int GetNumberOfCurves();
  void BeginningCurve();
  int NextCurve();
  void GetCurveLimits(KROCrvLimits& limits);
  void GetEndSurParams(KROSurParam& start, KROSurParam& end);
  // The piece as a merged edge curve: the curve over the range and its
  // pcurve on the surface (created on the first call).
  KROEdgeCurve* GetEdgeCurve();

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
};

// Creation: skill 0 runs at once.
KRO_GEOMALGOS_EXPORT KROIntersectionCrvSur* CreateIntersection(KROGeoFactory* factory, KROCurve* curve,
                                                               KROSurface* surface, int skill = 0);
#endif
