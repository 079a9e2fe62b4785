#ifndef KROIntersectionEdgeCrvSur_h
#define KROIntersectionEdgeCrvSur_h
#include <memory>
#include "KROCrvParam.h"
#include "KROGeoOperator.h"
#include "KROGeomAlgosExport.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"

class KROCurve;
class KROEdgeCurve;
class KROGeoFactory;
class KROPointOnEdgeCurve;
class KROSurface;

// Intersection of an edge curve C, between two of its points, with a
// surface S within a box: points where C crosses S, and intervals along
// which C lies on S. Every solution is expressed on each curve of C's tree;
// the caller's init points (a point of C, its parameters on S, the curve of
// C on which it is precise) are attached to the solutions within the
// resolution and answered by index. An interval is answered as a merged
// edge curve (the piece of C's reference curve and its pcurve on S by
// projection) with its end points on C, their parameters on S and their
// related inits. Points inside intervals are not answered; points come in
// the order of C's parameter.
class KRO_GEOMALGOS_EXPORT KROIntersectionEdgeCrvSur : public KROGeoOperator {
 public:
  // start and end limit C (null: C's limits). curves (count of them) are
  // the curves of C's tree whose parameters the caller reads (null or 0:
  // C's reference curve). Null C or S raise KROGeoOpInError.
  KROIntersectionEdgeCrvSur(KROGeoFactory* factory, KROEdgeCurve* c, KROPointOnEdgeCurve* start,
                            KROPointOnEdgeCurve* end, int count, KROCurve* const curves[], KROSurface* s);
  ~KROIntersectionEdgeCrvSur() override;

  // An init point; answers its index (from 0).
  int AddInit(KROPointOnEdgeCurve* point, const KROSurParam& onS, KROCurve* precise);
  void HoldDomain(const KROSurLimits& box);

  void Run() override;

  // ---- points
  int GetNumberOfPoints();
  void BeginningPoint();
  int NextPoint();
  // The point on C (created in the factory on the first call).
  KROPointOnEdgeCurve* GetPointOnEdgeCurve();
  void GetSurParam(KROSurParam& param);
  void GetCrvParam(KROCrvParam& param);  // on C
  // The curves carrying the point (the curves given at creation), from 1.
  int GetNumberOfCarryingCurves() const;
  KROCurve* GetCarryingCurve(int i) const;
  // Its parameter on a curve of C's tree.
  void GetParamOnCurve(const KROCurve* curve, KROCrvParam& param);
  // The init attached to it, -1 for none.
  int GetRelatedInit();

  // ---- intervals
  int GetNumberOfCurves();
  void BeginningCurve();
  int NextCurve();
  // The merged edge curve of the current interval (created on the first call).
  KROEdgeCurve* GetEdgeCurve();
  // end 0: where the merged curve starts, 1: where it ends. Points on C
  // (created on the first call), parameters on S, related inits (-1: none).
  KROPointOnEdgeCurve* GetEndPoint(int end);
  void GetEndSurParam(int end, KROSurParam& param);
  // The end's parameter on C (nothing created).
  void GetEndCrvParam(int end, KROCrvParam& param);
  int GetEndRelatedInit(int end);

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
};
#endif
