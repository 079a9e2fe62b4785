#ifndef KROCrossingInterEdgeCrvSur_h
#define KROCrossingInterEdgeCrvSur_h
#include <memory>
#include <vector>

#include "KROCrvParam.h"
#include "KROGeoOperator.h"
#include "KROGeomAlgosExport.h"
#include "KROMathPoint.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"

class KROCurve;
class KROEdgeCurve;
class KROGeoFactory;
class KROIntersectionEdgeCrvSur;
class KROPCurve;
class KROPointOnEdgeCurve;
class KROSurface;

// Where an edge curve C, between two of its points, meets a knife surface
// within a box (on the edge-curve/surface core with intervals): the points
// where C crosses the knife, numbered from 1 in the order of C, and the
// pieces of C lying on the knife. A solution within the resolution of one
// of the two given points is related to it.
class KRO_GEOMALGOS_EXPORT KROCrossingInterEdgeCrvSur : public KROGeoOperator {
 public:
  // Related ends of a solution.
  enum { kNoEnd = 0, kStartEnd = 1, kEndEnd = 2 };

  // box null: the knife's current limits. Raises KROGeoOpInError
  // "GeoObInNull", "GeoObInRemoved" or "GeoObInForeign" for a null,
  // removed or foreign edge curve, point or knife, "GeoOpInInput" for a
  // point of another edge curve.
  KROCrossingInterEdgeCrvSur(KROGeoFactory* factory, KROEdgeCurve* c, KROPointOnEdgeCurve* start,
                             KROPointOnEdgeCurve* end, KROSurface* knife, const KROSurLimits* box = nullptr);
  ~KROCrossingInterEdgeCrvSur() override;
  void Run() override;

  // ---- crossing points, n from 1 (KROGeoOpInError "GeoOpInIndex"
  // otherwise); each raises KROGeoOpInError "GeoOpInNotRun" before Run.
  int GetNbPoints() const;
  KROMathPoint GetPoint(int n) const;
  // The point on C, made in the factory on the first call (a run makes
  // nothing in the factory for the points nobody asks for).
  KROPointOnEdgeCurve* GetPointOnEdgeCurve(int n) const;
  KROSurParam GetKnifeParam(int n) const;
  // The parameter of point n on a curve of C's tree; false when the curve
  // is not one of C's.
  bool GetParamOn(int n, const KROCurve* curve, KROCrvParam& param) const;
  // Through a pcurve of C's tree: point n's parameter on its surface.
  bool GetSurParamThrough(int n, const KROPCurve* pcurve, KROSurParam& param) const;
  int GetRelatedEnd(int n) const;

  // ---- pieces of C on the knife, i from 1; end 0 where the piece starts,
  // 1 where it ends.
  int GetNbCurves() const;
  // The piece: a merged edge curve holding the piece of C's reference
  // curve and its pcurve on the knife. The piece and its end points are
  // made in the factory on the first call that asks for them.
  KROEdgeCurve* GetCurve(int i) const;
  KROPCurve* GetCurvePCurve(int i) const;
  KROPointOnEdgeCurve* GetCurveEnd(int i, int end) const;
  KROSurParam GetCurveEndKnifeParam(int i, int end) const;
  int GetCurveEndRelated(int i, int end) const;

  KROEdgeCurve* GetEdgeCurve() const { return _c; }
  KROSurface* GetKnife() const { return _knife; }

 private:
  struct Point {
    double t;  // on C
    KROPointOnEdgeCurve* poec;  // made on demand
    KROMathPoint xyz;
    KROSurParam knife;
    int related;
  };
  struct Piece {
    KROEdgeCurve* curve;  // made on demand, with its pcurve
    KROPCurve* pcurve;
    double t[2];  // on C
    KROPointOnEdgeCurve* ends[2];  // made on demand
    KROSurParam knife[2];
    int related[2];
  };
  Point& PointAt(int n) const;
  Piece& PieceAt(int i) const;
  int Related(const KROMathPoint& p) const;
  // The piece i (from 0) made by the run's core, with its pcurve.
  void MakePiece(int i) const;

  KROEdgeCurve* _c;
  KROPointOnEdgeCurve* _start;
  KROPointOnEdgeCurve* _end;
  KROSurface* _knife;
  KROSurLimits _box;
  bool _hasBox = false;
  // Mutable: the factory objects of the solutions are made when first asked.
  mutable std::vector<Point> _points;
  mutable std::vector<Piece> _pieces;
  mutable std::unique_ptr<KROIntersectionEdgeCrvSur> _core;
};

// The pieces of an edge curve C lying on a knife surface between two of
// its points, within a box: each a merged edge curve holding the piece of
// C's reference curve and its pcurve on the knife. The pieces are found on
// C itself, so no curve of C's tree or parameter on its surface is asked.
class KRO_GEOMALGOS_EXPORT KROConfusionEdgeCurveSur : public KROGeoOperator {
 public:
  // Raises KROGeoOpInError as KROCrossingInterEdgeCrvSur does.
  KROConfusionEdgeCurveSur(KROGeoFactory* factory, KROEdgeCurve* c, KROPointOnEdgeCurve* p0,
                           KROPointOnEdgeCurve* p1, KROSurface* knife, const KROSurLimits* box = nullptr);
  ~KROConfusionEdgeCurveSur() override;
  void Run() override;
  // Each raises KROGeoOpInError "GeoOpInNotRun" before Run; i from 1.
  int GetNbConfusions() const;
  KROEdgeCurve* GetConfusion(int i) const;

 private:
  std::unique_ptr<KROCrossingInterEdgeCrvSur> _crossing;
};

#endif
