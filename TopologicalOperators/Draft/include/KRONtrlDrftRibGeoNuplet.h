#ifndef KRONtrlDrftRibGeoNuplet_h
#define KRONtrlDrftRibGeoNuplet_h
// The geometric solution of one step of a neutral-line draft ribbon: the
// intersection of the face to draft (support 1, the left surface) with the
// neutral face (support 2, the right surface), an edge curve with a pcurve
// on each surface, and the draft data the draft surface is built from: the
// pull direction, the angle, the low and high heights, the pcurve the
// surface rises from (the selected one) and the draft surface computer.
#include <memory>

#include "KROBrepOpsExport.h"
#include "KROCrvParam.h"
#include "KROIntRib.h"
#include "KROMathVector.h"

class KROCurve;
class KRODraftSurfaceComputer;
class KROPCurve;
class KROSurface;

class KRO_BREPOPS_EXPORT KRONtrlDrftRibGeoNuplet : public KROIntRibGeoNuplet {
 public:
  // Empty; the flags say whether the left and right surface orientations
  // were already inverted (or may not be): `InvertSurfaceOrientations`
  // leaves a side whose flag is set.
  KRONtrlDrftRibGeoNuplet(bool leftInverted, bool rightInverted);
  // A copy of an intersection solution: its edge curve rebuilt on its first
  // curve (which sets the two pcurves); from a draft solution also the
  // selected side, the draft data and the draft surface computer, which
  // the copies share (it is released with the last of them).
  KRONtrlDrftRibGeoNuplet(const KROIntRibGeoNuplet* from, bool leftInverted, bool rightInverted);
  ~KRONtrlDrftRibGeoNuplet() override;

  using KROIntRibGeoNuplet::SetEdgeCurve;
  // An edge curve made by the factory on the curve (an edge curve is taken
  // as it is); the curve must lie in it with orientation 1, else
  // KROTopOpIntError 15 "TopOpIntBadTopology". Its pieces on the left and
  // right surfaces become the left and right pcurves.
  void SetEdgeCurve(KROCurve* curve);

  // The left surface: that of the face to draft.
  KROSurface* GetInitialSurface() const { return GetLeftSurface(); }
  int GetInitialSurfaceOrientation() const { return GetLeftSurfaceOrientation(); }

  void SetDraftDirection(const KROMathVector& pull) { _pull = pull; }
  const KROMathVector& GetDraftDirection() const { return _pull; }
  // Degrees.
  void SetDraftAngle(double angle) { _angle = angle; }
  double GetDraftAngle() const { return _angle; }
  void SetHeight(double low, double high) {
    _heights[0] = low;
    _heights[1] = high;
  }
  void GetHeight(double& low, double& high) const {
    low = _heights[0];
    high = _heights[1];
  }

  // The selected curve; the left pcurve while none is selected.
  void SetPCurve(KROCurve* curve) { _selected = curve; }
  KROCurve* GetPCurve() const;
  // Side 0 selects the left pcurve, 1 the right one; another side raises
  // KROTopOpIntError 15.
  void SetSupportForDraftSurf(int side);
  int GetSupportForDraftSurf() const { return _side; }

  void SetLeftPCurve(KROCurve* curve) { _leftPCurve = curve; }
  KROCurve* GetLeftPCurve() const { return _leftPCurve; }
  void SetRightPCurve(KROCurve* curve) { _rightPCurve = curve; }
  KROCurve* GetRightPCurve() const { return _rightPCurve; }

  // The draft surface computer (owned, shared with the copies). Setting
  // another one lets go of this solution's share of the former.
  void SetDSC(KRODraftSurfaceComputer* computer);
  KRODraftSurfaceComputer* GetDSC() const { return _dsc.get(); }
  // Lets go of this solution's share (the computer is removed with the
  // last share); KROTopOpIntError 15 without a computer.
  void RemoveDSC();
  // Reads and keeps the computer's diagnostics of sides 0 and 1; either
  // still -1 (not run), or no computer, raises KROTopOpIntError 15.
  // Answers the side-1 diagnostic.
  int SetDSCDiags();
  // Side 0 or 1, else KROTopOpIntError 15; -1 until read.
  int GetDSCDiag(int side) const;

  // A parameter of the edge curve as a parameter of the selected curve
  // (the left pcurve while none is selected).
  KROCrvParam GetParameterOnPCurve(const KROCrvParam& param) const;
  // The orientation (1 or -1) of the selected curve (the left pcurve while
  // none is selected) in the edge curve, cached per curve; a curve the edge
  // curve does not hold raises KROTopOpIntError 15.
  int GetEdgeCurveOrient();
  // The norm of the first derivative of the selected curve (left pcurve
  // while none) at the parameter, the derivative in `d1` when given.
  double ComputeFirstDerivNormOfPCurve(const KROCrvParam& param, KROMathVector* d1 = nullptr) const;
  // 1 the left, 2 the right, 3 both: each orientation named is negated,
  // once per side (the side's flag is then set).
  void InvertSurfaceOrientations(int which);
  bool IsLeftOrientationInverted() const { return _leftInverted; }
  bool IsRightOrientationInverted() const { return _rightInverted; }

 private:
  // The pcurve of side 0 (left) or 1 (right): the one set, else the one
  // the edge curve holds on that side's surface.
  KROCurve* PCurveOn(int side) const;

  KROMathVector _pull{0, 0, 1};
  double _angle = 0.0;
  double _heights[2] = {0.0, 0.0};
  KROCurve* _leftPCurve = nullptr;
  KROCurve* _rightPCurve = nullptr;
  KROCurve* _selected = nullptr;
  int _leftOrient = 0;
  int _selectedOrient = 0;
  bool _leftInverted;
  bool _rightInverted;
  int _side = -1;
  std::shared_ptr<KRODraftSurfaceComputer> _dsc;
  int _diags[2] = {-1, -1};
};

#endif
