#ifndef KROReportEdgeCrvSur_h
#define KROReportEdgeCrvSur_h
// The report of a contact on an edge onto another surface: where the
// edge's curve C (between its start and end points) meets a surface S
// nearest a vertex's point, within a gap plus the resolution. The two
// pcurves of the edge are the curves of C's tree whose parameters are
// read. A point where C crosses S is an isolated solution; a piece of C
// lying on S is an interval (the solution is then the point of the piece
// nearest the vertex's point), not isolated.
//
// Null curve, surface or points, and a negative gap, raise KROGeoOpInError
// "GeoOpInBadArgument". Nothing is left in the factory.
#include <memory>

#include "KROCrvParam.h"
#include "KROGeoOperator.h"
#include "KROGeomAlgosExport.h"
#include "KROMathPoint.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"

class KROEdgeCurve;
class KROPCurve;
class KROPointOnEdgeCurve;
class KROSurface;

class KRO_GEOMALGOS_EXPORT KROReportEdgeCrvSur : public KROGeoOperator {
 public:
  KROReportEdgeCrvSur(KROGeoFactory* factory, KROEdgeCurve* curve, KROPointOnEdgeCurve* start,
                      KROPointOnEdgeCurve* end, KROPCurve* pcurve1, KROPCurve* pcurve2, KROSurface* surface,
                      const KROMathPoint& vertexPoint, double gap);
  ~KROReportEdgeCrvSur() override;

  // The box of S searched (S's current limits by default).
  void HoldDomain(const KROSurLimits& box);
  void Run() override;

  // 1 when a solution was found within the gap plus the resolution.
  int IsSolution() const;
  // 1 when it is a crossing point, 0 on an interval or without solution.
  int IsIsolatedSolution() const;
  // The solution's parameters on S and on C (KROGeoOpInError "GeoOpInNoSolution"
  // without one).
  void GetSurParam(KROSurParam& param) const;
  void GetCrvParam(KROCrvParam& param) const;
  // Its distance to the vertex's point.
  double GetGap() const;

 private:
  KROEdgeCurve* _curve;
  KROPointOnEdgeCurve* _start;
  KROPointOnEdgeCurve* _end;
  KROPCurve* _pcurves[2];
  KROSurface* _surface;
  KROMathPoint _vertex;
  double _gap;
  KROSurLimits _box;
  bool _hasBox = false;
  int _found = 0;
  int _isolated = 0;
  KROSurParam _uv;
  KROCrvParam _t;
  double _distance = 0.0;
};

#endif
