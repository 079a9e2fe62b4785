#ifndef KROFittingOperators_h
#define KROFittingOperators_h
// Fitting of curves and surfaces to NURBS (the free-form fitting
// operators). Both keep the input's own parameters where the input allows:
// a surface is fitted as S'(u, v) ~ S(u, v) over its current limits, so
// that curves on the input surface lie on the fitted one unchanged; a
// pcurve is fitted in its own parameter. A NURBS input is its own result.
//
// Made with skill 0 (run at once) or 1 (set up, then Run). A fit that does
// not reach the tolerance raises KROGeoOpIntError "GeoOpIntFitting"; an
// input of no fittable kind raises KROGeoOpInError "GeoOpInFitting".
#include "KROGeoOperator.h"
#include "KROGeomAlgosExport.h"

class KROCurve;
class KROSurface;
class KRONurbsCurve;
class KROPNurbs;
class KRONurbsSurface;

class KRO_GEOMALGOS_EXPORT KROCrvFittingToNurbsCrv : public KROGeoOperator {
 public:
  ~KROCrvFittingToNurbsCrv() override;
  // Asks for a curve twice continuously differentiable (the default).
  void SetC2Continuity();
  // Largest degree of the fit: 0 keeps the default (8), else 3 to 14.
  void SetMaxDegree(int degree);
  // Asks for the input's parameter kept wherever the input allows (the
  // default; lines and B-splines always keep it).
  void SetParametrisationKept();
  // Bounds the number of spans of an approximated fit by count (at least 1;
  // the default 1000).
  void SetMaxSegments(int count);
  void Run() override;
  // The NURBS curve (created in the factory on the first call after a run,
  // then kept by the caller; the input itself when it is NURBS).
  KRONurbsCurve* GetNurbsCurve();
  // For a pcurve: its fit in its surface's (u, v) and its own parameter (a
  // NURBS pcurve on the same surface, created in the factory on the first
  // call after a run; the input itself when it is a NURBS pcurve; lines
  // exact of degree 1). Null for a 3D curve.
  KROPNurbs* GetNurbsPCurve();
  // The parameter of the NURBS curve at parameter t of the input.
  double MapParameter(double t) const;
  // Largest deviation of the fit found by the fitting (0 for an exact one).
  double GetMaxError() const;

  struct Impl;

 private:
  friend KRO_GEOMALGOS_EXPORT KROCrvFittingToNurbsCrv* CreateCrvFittingToNurbsCrv(KROGeoFactory*, KROCurve*, double,
                                                                                  int, KROSkillValue);
  KROCrvFittingToNurbsCrv(KROGeoFactory* factory, KROCurve* curve);
  Impl* _impl;
};

class KRO_GEOMALGOS_EXPORT KROSurFittingToNurbsSur : public KROGeoOperator {
 public:
  ~KROSurFittingToNurbsSur() override;
  // Asks for a surface twice continuously differentiable both ways.
  void SetC2Continuity();
  // Asks for the input's parameters kept (always so: see above).
  void SetParametrisationKept();
  void Run() override;
  // The NURBS surface (created in the factory on the first call after a
  // run; the input itself when it is NURBS).
  KRONurbsSurface* GetNurbsSurface();
  double GetMaxError() const;

  struct Impl;

 private:
  friend KRO_GEOMALGOS_EXPORT KROSurFittingToNurbsSur* CreateSurFittingToNurbsSur(KROGeoFactory*, KROSurface*,
                                                                                  double, int, KROSkillValue);
  KROSurFittingToNurbsSur(KROGeoFactory* factory, KROSurface* surface);
  Impl* _impl;
};

// The fitting of curve (a 3D curve or a pcurve) or surface within tolerance;
// mode 0 (no other mode is known).
KRO_GEOMALGOS_EXPORT KROCrvFittingToNurbsCrv* CreateCrvFittingToNurbsCrv(KROGeoFactory* factory, KROCurve* curve,
                                                                         double tolerance, int mode,
                                                                         KROSkillValue skill);
KRO_GEOMALGOS_EXPORT KROSurFittingToNurbsSur* CreateSurFittingToNurbsSur(KROGeoFactory* factory, KROSurface* surface,
                                                                         double tolerance, int mode,
                                                                         KROSkillValue skill);

#endif
