#ifndef KROZimToPyxPNurbs_h
#define KROZimToPyxPNurbs_h
// The general conversion of an older edge into NURBS pcurves on the
// surfaces its support became, and the utilities of the curve-on-surface
// translation: the older edge's ends, the conversion of a 2D curve form into
// C2 pcurves, and the projection of a 3D curve onto a surface.
#include <vector>

#include "KROLegacyGeomUpgradeExport.h"

class KROCurve;
class KROFrFNurbsMultiForm;
class KROGeoFactory;
class KROGeometry;
class KROMathPoint;
class KROPCurve;
class KROPNurbs;
class KROSurface;
class KROZimToPyx;
class NOVRAModel;

// An older edge read as polynomial arcs in its support's parameters
// (`zimpceq`), mapped into the parameters of the surfaces the support
// became, joined into one curve form (or, on a support split into several
// surfaces, one form per run of arcs on the same surface), smoothed within
// the larger of the resolution and the model's curve tolerance and made
// into C2 pcurves. The first and last pcurves must start and end within the
// model's point tolerance of the edge's ends (KROInteropInternalError
// CurveError otherwise); arcs that do not join on a single surface raise
// CurveError too. The pcurves belong to the factory; a failing run removes
// those it made.
class KRO_LEGACYGEOMUPGRADE_EXPORT FromZimPCurveToPyxPNurbs {
 public:
  FromZimPCurveToPyxPNurbs(NOVRAModel* model, int element, KROGeoFactory* factory, KROZimToPyx* support);
  void Run();
  std::vector<KROGeometry*> GetPCurves() const { return _results; }
  // A single resulting pcurve is delivered as two, cut at its middle
  // parameter.
  void CutIfOneResultingPNurbs() { _cutIfOne = 1; }
  int GetSplitSupport() const { return _split; }

 private:
  // The pcurve's end (start for index 1, end for index count) must lie
  // within tolerance of the edge's.
  void CheckCurve(KROCurve* pcurve, int index, int count, double tolerance) const;
  void Convert(KROFrFNurbsMultiForm& form, KROSurface* surface, double smoothing);

  NOVRAModel* _model;
  int _element;
  int _cutIfOne = 0;
  int _split = 0;
  KROGeoFactory* _factory;
  KROZimToPyx* _support;
  std::vector<KROGeometry*> _results;
};

// The 3D start and end of an older edge (`tmnext`); a failure raises
// KROInteropInternalError MiscError.
KRO_LEGACYGEOMUPGRADE_EXPORT void GetZimCurveEnds(NOVRAModel* model, int element, KROMathPoint& start,
                                                  KROMathPoint& end);
// Whether the first of results (a surface translated from the older surface
// element) turns its normal the older surface's way: 1, -1 when opposite, 0
// when either normal vanishes, compared at the middle of the older
// parameters. A failing older evaluation raises KROInteropInternalError
// MiscError.
KRO_LEGACYGEOMUPGRADE_EXPORT int ComputeSurfaceOrientation(NOVRAModel* model, int element,
                                                           const std::vector<KROGeometry*>& results);
// A newer curve's points at its start and end limits.
KRO_LEGACYGEOMUPGRADE_EXPORT void GetCurveEnds(const KROCurve* curve, KROMathPoint& start, KROMathPoint& end);

// A 2D curve form in the parameters of surface as C2 NURBS pcurves: cut
// where it is less than twice continuously differentiable, each piece
// limited to the form's limits.
KRO_LEGACYGEOMUPGRADE_EXPORT std::vector<KROPNurbs*> ConvertToC2PNurbs(const KROFrFNurbsMultiForm& form,
                                                                       KROSurface* surface,
                                                                       KROGeoFactory* factory);

// The best projection of curve (within its limits) onto surface (within
// its limits): the first solution, replaced by a later one only when both
// its distance and the gap of its ends to the curve's are smaller; every
// other solution is removed from the factory. Null when there is none.
// When the error-model switch (KROM2PyxErrorModel) is on and the kept
// pcurve's end gaps add up to more than twice tolerance, or no pcurve was
// kept of the solutions found, the curve, the surface and the solutions of
// a second projection are saved as the error model "KROProjectionCrvSur_KO"
// (KROM2PyxSaveErrorModel); those solutions then leave the factory. Never
// raises.
KRO_LEGACYGEOMUPGRADE_EXPORT KROPCurve* ProjectCurveOnSurface(KROGeoFactory* factory, KROCurve* curve,
                                                              KROSurface* surface, double tolerance);

#endif
