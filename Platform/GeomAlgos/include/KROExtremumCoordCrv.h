#ifndef KROExtremumCoordCrv_h
#define KROExtremumCoordCrv_h
#include <vector>

#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROGeoOperator.h"
#include "KROGeomAlgosExport.h"

class KROCurve;
class KROGeoFactory;

// The smallest (minmax 0) or largest (minmax 1) value of one coordinate
// (axis 0 x, 1 y, 2 z) reached by a set of curves, each within its limits,
// and where it is reached: the candidates are the ends of each range and the
// roots of the coordinate's derivative; curves whose box cannot beat the
// best value found are skipped. On ties the first curve, then the smallest
// parameter, wins.
class KRO_GEOMALGOS_EXPORT KROExtremumCoordCrv : public KROGeoOperator {
 public:
  // limits may be null (the curves' current limits); a null limits entry
  // likewise. Raises KROGeoOpInError for no curve, a null curve, an axis
  // outside 0..2 or a minmax other than 0 or 1. Runs at once.
  KROExtremumCoordCrv(KROGeoFactory* factory, KROCurve* const curves[], int count, const KROCrvLimits* limits,
                      int axis, int minmax);
  void Run() override;
  // The extremum value.
  double GetExtremum() const;
  // The curve (index from 0) and its parameter where the value is reached.
  void GetPointSolution(int& curveIndex, KROCrvParam& param) const;

 private:
  std::vector<KROCurve*> _curves;
  std::vector<KROCrvLimits> _limits;
  int _axis;
  int _minmax;
  double _value = 0.0;
  int _index = -1;
  double _param = 0.0;
};

#endif
