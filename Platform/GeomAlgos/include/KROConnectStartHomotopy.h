#ifndef KROConnectStartHomotopy_h
#define KROConnectStartHomotopy_h
// The start section of a connect at a point of a sharp edge: the tool's
// section grown from nothing at the edge point to its full size, in the
// plane normal to the edge there, its contacts sliding away from the edge on
// the two faces. For a ball: the radius grows from 0 to the tool's radius
// and the centre stays in the normal plane, followed by continuation in the
// radius.
//
// Diagnostics: 0 the section reached its full size; 1 a contact left its
// face's limits (the limits of the pcurve's surface) on the way; 2 the
// section could not be followed (the growth folds back or the equations
// lose rank: the ball larger than the faces allow).
#include "KROGeoOperator.h"
#include "KROGeomAlgosExport.h"
#include "KROMathPoint.h"
#include "KROSurParam.h"

class KROConnectTool;
class KROCurve;
class KROPCurve;

class KRO_GEOMALGOS_EXPORT KROConnectStartHomotopy : public KROGeoOperator {
 public:
  ~KROConnectStartHomotopy() override;
  void Run() override;
  long GetDiagnostic() const;
  // The final section, the arc from contact 1 to contact 2 about the
  // centre, created in the factory when first read; null unless the
  // diagnostic is 0.
  KROCurve* GetCurve();
  // Where the growth stopped: the radius reached and contact i's (1 or 2)
  // parameters on its face's surface.
  double GetReachedRadius() const;
  KROSurParam GetSurParam(int i) const;

 private:
  friend KRO_GEOMALGOS_EXPORT KROConnectStartHomotopy* CreateConnectStartHomotopy(KROGeoFactory*, KROPCurve*, double,
                                                                                  int, KROPCurve*, double, int,
                                                                                  const KROConnectTool*,
                                                                                  KROSkillValue);
  KROConnectStartHomotopy(KROGeoFactory* factory, KROPCurve* p1, double t1, int side1, KROPCurve* p2, double t2,
                          int side2, const KROConnectTool* tool);

  KROPCurve* _p[2];
  double _t[2];
  int _side[2];
  double _radius;
  long _diagnostic = 2;
  double _x[5] = {0.0, 0.0, 0.0, 0.0, 0.0};  // (u1, v1, u2, v2, radius) reached
  KROCurve* _curve = nullptr;
};

// The homotopy at the edge point given by the pcurves of the edge on its
// two faces (p1 at t1, p2 at t2; the same point in space), the ball on the
// side side_i (+1 along the face surface's normal Su x Sv, -1 against it)
// of each face. Null or foreign pcurves, parameters that are not finite or
// outside the pcurves' limits, sides other than +1 and -1, pcurves whose
// points are apart by more than the resolution and tools other than a ball
// of positive radius raise KROGeoOpInError.
KRO_GEOMALGOS_EXPORT KROConnectStartHomotopy* CreateConnectStartHomotopy(KROGeoFactory* factory, KROPCurve* p1,
                                                                         double t1, int side1, KROPCurve* p2,
                                                                         double t2, int side2,
                                                                         const KROConnectTool* tool,
                                                                         KROSkillValue skill = 0);
#endif
