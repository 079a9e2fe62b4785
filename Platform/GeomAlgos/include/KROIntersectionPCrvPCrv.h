#ifndef KROIntersectionPCrvPCrv_h
#define KROIntersectionPCrvPCrv_h
#include <memory>
#include <cstdint>

#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROGeoOperator.h"
#include "KROGeomAlgosExport.h"

class KROGeoFactory;
class KROPCurve;
class KROPointOnEdgeCurve;

// Intersection of two pcurves of one surface, each between two points of
// the edge curve holding it (null points: the pcurve's limits): points
// with a parameter on each pcurve, and confusions (pieces along which they
// overlap), within the factory resolution measured on the surface.
class KRO_GEOMALGOS_EXPORT KROIntersectionPCrvPCrv : public KROGeoOperator {
 public:
  KROIntersectionPCrvPCrv(KROGeoFactory* factory, KROPointOnEdgeCurve* start1, KROPointOnEdgeCurve* end1,
                          KROPCurve* pcurve1, KROPointOnEdgeCurve* start2, KROPointOnEdgeCurve* end2,
                          KROPCurve* pcurve2);
  ~KROIntersectionPCrvPCrv() override;
  void Run() override;

  int GetNumberOfPoints();
  void BeginningPoint();
  int NextPoint();
  void GetParams(KROCrvParam& onPCurve1, KROCrvParam& onPCurve2);
  // The current point on the first pcurve's edge curve (the edge curve of
  // start1 or end1), created in the factory on the first call; null when
  // no point of the first pcurve was given.
  KROPointOnEdgeCurve* GetPointOnEdgeCurve();

  int GetNumberOfConfusions();
  void BeginningConfusion();
  int NextConfusion();
  void GetConfusionLimits(KROCrvLimits& onPCurve1, KROCrvLimits& onPCurve2, int16_t& orientation);

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
};

KRO_GEOMALGOS_EXPORT KROIntersectionPCrvPCrv* CreateIntersection(KROGeoFactory* factory, KROPointOnEdgeCurve* start1,
                                                                 KROPointOnEdgeCurve* end1, KROPCurve* pcurve1,
                                                                 KROPointOnEdgeCurve* start2,
                                                                 KROPointOnEdgeCurve* end2, KROPCurve* pcurve2,
                                                                 int skill = 0);
#endif
