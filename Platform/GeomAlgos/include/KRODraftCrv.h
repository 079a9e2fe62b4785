#ifndef KRODraftCrv_h
#define KRODraftCrv_h
// The stretches of a curve where its draft surface is regular: the ruled
// surface G(t) + v d(t) of KRODraftSurfaceComputer between a low and a
// high height. It is regular where the curve's tangent is not along the
// pull direction and no focal height (where neighbouring rulings come
// together) lies strictly inside the band, except on the curve itself.
#include <vector>

#include "KROCrvLimits.h"
#include "KROCrvParam.h"
#include "KROGeoOperator.h"
#include "KROGeomAlgosExport.h"
#include "KROMathVector.h"

class KROCurve;

class KRO_GEOMALGOS_EXPORT KRODraftCrv : public KROGeoOperator {
 public:
  struct Piece {
    double start = 0.0, end = 0.0;
    // 1 when the piece ends because the limits end there (the surface goes
    // on regular beyond), 0 when the surface stops being regular there.
    int startFlag = 0, endFlag = 0;
    // The smallest focal height above the curve over the piece (the high
    // height when none is below it), and the largest below (the low height
    // when none); below the resolution, the surface degenerates on the
    // curve on that side.
    double above = 0.0, below = 0.0;
  };

  void Run() override;
  // New limits (within the curve's maximal limits) for the next run.
  void SetLimits(const KROCrvLimits& limits);
  int GetNbPieces() const;
  // Piece i from 1, in increasing parameter; raises KROGeoOpInError
  // "GeoOpInIndex" outside 1..count.
  const Piece& GetPiece(int i) const;
  void GetPiece(int i, double& start, double& end, int& startFlag, int& endFlag, double& above,
                double& below) const;

 private:
  friend KRO_GEOMALGOS_EXPORT KRODraftCrv* CreateDraftCrv(KROGeoFactory*, KROCurve*, const KROMathVector&, double,
                                                          double, double, const KROCrvLimits&,
                                                          const std::vector<KROCrvParam>*, KROSkillValue);
  KRODraftCrv(KROGeoFactory* factory, KROCurve* curve, const KROMathVector& pull, double angle, double low,
              double high, const KROCrvLimits& limits, const std::vector<double>& params);
  KROCurve* _curve;
  KROMathVector _pull;
  double _tan, _low, _high, _t0, _t1;
  std::vector<double> _params;
  std::vector<Piece> _pieces;
};

// The operator on the curve (a 3D curve, a pcurve read in 3D or an edge
// curve) over limits (its current limits when empty), with the pull
// direction, the draft angle (radians, |a| < pi/2), the low and high
// heights (low < high) and the parameters inside the limits where the
// caller's pieces meet (kept as sample points). skill 0 runs at once.
// Raises KROGeoOpInError "GeoOpInNull" for a null factory or curve,
// "GeoOpInValue" for a null pull, an angle out of range or heights not
// increasing.
KRO_GEOMALGOS_EXPORT KRODraftCrv* CreateDraftCrv(KROGeoFactory* factory, KROCurve* curve, const KROMathVector& pull,
                                                 double angle, double low, double high, const KROCrvLimits& limits,
                                                 const std::vector<KROCrvParam>* params, KROSkillValue skill);

#endif
