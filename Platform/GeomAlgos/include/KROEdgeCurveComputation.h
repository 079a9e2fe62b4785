#ifndef KROEdgeCurveComputation_h
#define KROEdgeCurveComputation_h
#include "KROCrvParam.h"
#include "KROGeoOperator.h"
#include "KROGeomAlgosExport.h"

class KROCurve;
class KROEdgeCurve;
class KROGeoFactory;

// One edge curve holding two curves that run along each other over given
// stretches (the curve so far and the next one, an edge curve and a new
// pcurve, a crossing curve and its pline): the start of one stretch is
// paired with the start of the other and the end with the end. The pairing
// must put the paired ends within the tolerance of each other and each
// stretch must lie within the tolerance of the other (decided by
// subdivision of their control hulls); otherwise there is no result. The
// result edge curve has the first curve as its reference over its stretch,
// the second with its relative orientation and its parameter transfer.
// It is created by Run and belongs to the factory once read; unread, it is
// removed with the operator.
class KRO_GEOMALGOS_EXPORT KROEdgeCurveComputation : public KROGeoOperator {
 public:
  // Raises KROGeoOpInError "GeoOpInNullCurve" for a null curve,
  // "GeoOpInCurve" when both curves are the same.
  KROEdgeCurveComputation(KROGeoFactory* factory, KROCurve* first, KROCurve* second);
  ~KROEdgeCurveComputation() override;
  // The stretches (by default each curve's current limits, paired low with
  // low when their low ends meet, else low with high; two closed curves,
  // whose ends meet either way, low with low when their tangents there
  // point the same way, else low with high). Raises
  // "GeoOpInEmptyLimits" when a stretch holds a single parameter.
  void SetLimits(const KROCrvParam& firstStart, const KROCrvParam& firstEnd, const KROCrvParam& secondStart,
                 const KROCrvParam& secondEnd);
  void Run() override;
  // The edge curve, or null when the curves do not run along each other.
  KROEdgeCurve* GetResult();
  // +1 when the second curve runs the way of the first, -1 otherwise (0
  // without a result).
  int GetRelativeOrientation() const;

 private:
  void Drop();
  KROCurve* _first;
  KROCurve* _second;
  bool _limitsSet = false;
  double _s1 = 0.0, _e1 = 0.0, _s2 = 0.0, _e2 = 0.0;
  KROEdgeCurve* _result = nullptr;
  int32_t _tag = 0;
  bool _read = false;
  int _orientation = 0;
};

// Creation function (skill 0 runs at once).
KRO_GEOMALGOS_EXPORT KROEdgeCurveComputation* CreateEdgeCurveComputation(KROGeoFactory* factory, KROCurve* first,
                                                                         KROCurve* second, KROSkillValue skill);

#endif
