#ifndef KROConfusionCrvCrv_h
#define KROConfusionCrvCrv_h
// Confusion of two curves: the parts of a first curve (within its limits)
// that lie on a second curve (within its limits) within a tolerance, each
// with the parameters of its ends on both curves and the relative
// orientation of the two curves there. Decided on the coincidence tester:
// analytic pairs exactly, the others by subdivision.
#include <vector>

#include "KROCrvLimits.h"
#include "KROGeoOperator.h"
#include "KROGeomAlgosExport.h"

class KROCurve;
class KROEdgeCurve;

class KRO_GEOMALGOS_EXPORT KROConfusionCrvCrv : public KROGeoOperator {
 public:
  // Empty limits take the curves' current limits; a tolerance of 0 or less
  // the factory resolution. Raises KROGeoOpInError "GeoOpInNullCurve" for a
  // null curve.
  KROConfusionCrvCrv(KROGeoFactory* factory, KROCurve* first, const KROCrvLimits& firstLimits, KROCurve* second,
                     const KROCrvLimits& secondLimits, double tolerance);
  ~KROConfusionCrvCrv() override;
  void Run() override;

  // Number of common pieces, in increasing order on the first curve.
  int GetNumberOfPieces() const;
  // Piece i (from 1): its range on the first curve, the matching
  // parameters on the second (b0 at a0, b1 at a1) and the orientation of
  // the second curve against the first (+1 same way, -1 opposite).
  void GetPiece(int i, double& a0, double& a1, double& b0, double& b1, int& orientation) const;
  // 1 when one piece covers the whole of both curves' limits.
  int IsTotal() const;

 private:
  struct Piece {
    double a0, a1, b0, b1;
    int orientation;
  };
  KROCurve* _a;
  KROCurve* _b;
  KROCrvLimits _la, _lb;
  std::vector<Piece> _pieces;
};

// The common part of two curves as one edge curve holding both (the first
// curve over the piece as reference, the second over its matching range),
// or null when the curves have no common part or more than one piece.
KRO_GEOMALGOS_EXPORT KROEdgeCurve* KROTryConfusionCrvCrv(KROGeoFactory* factory, KROCurve* first,
                                                         const KROCrvLimits& firstLimits, KROCurve* second,
                                                         const KROCrvLimits& secondLimits, double tolerance);

#endif
