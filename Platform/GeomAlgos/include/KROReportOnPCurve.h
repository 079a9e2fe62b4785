#ifndef KROReportOnPCurve_h
#define KROReportOnPCurve_h
// The report of a connect tool's contact onto a border: the section whose
// contact on the first surface lies on a pcurve (a border of that surface),
// the other contact on a second surface. From the pcurve's point nearest a
// start point and a start parameter on the second surface (and, for a ball
// of variable radius, a start parameter on its spine), Newton on the tool's
// equations with the contact held on the pcurve finds at most one section
// inside the limits.
//
// A failed run raises KROGeoOpIntError and leaves nothing in the factory.
#include <memory>

#include "KROCrvLimits.h"
#include "KROGeoOperator.h"
#include "KROGeomAlgosExport.h"
#include "KROMathPoint.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"

class KROConnectTool;
class KROPCurve;
class KROSurface;
namespace kro_platform {
class KROConnectSection;
}

class KRO_GEOMALGOS_EXPORT KROReportOnPCurve : public KROGeoOperator {
 public:
  ~KROReportOnPCurve() override;
  // Limits of the second surface's parameters and of the pcurve's (by
  // default their current limits). Empty limits raise KROGeoOpInError
  // "GeoOpInEmptyLimits". Asks for a new run.
  void SetLimits(const KROSurLimits& surfaceLimits, const KROCrvLimits& pcurveLimits);
  void Run() override;

  // 1 when a section was found, else 0.
  int GetNumberOfPoints() const;
  // The section's contact on the pcurve: its parameter on the pcurve, its
  // parameters on the pcurve's surface.
  double GetCrvParam() const;
  KROSurParam GetSurParamOnPCurveSurface() const;
  // The other contact's parameters on the second surface.
  KROSurParam GetSurParam() const;
  KROMathPoint GetCentre() const;
  // The section's parameter on the spine of a ball of variable radius;
  // KROGeoOpInError "GeoOpInTool" for a ball of constant radius.
  double GetCrvParamOnSpine() const;
  // 1 when the other contact lies within ten length resolutions of the
  // start parameter's point (the blend hardly moves), else 0.
  int IsDeformationSmall() const;

 private:
  friend KRO_GEOMALGOS_EXPORT KROReportOnPCurve* CreateReportOnPCurve(KROGeoFactory*, KROPCurve*, int,
                                                                      const KROMathPoint&, KROSurface*, int,
                                                                      const KROSurParam&, const KROConnectTool*,
                                                                      int, KROSkillValue);
  friend KRO_GEOMALGOS_EXPORT KROReportOnPCurve* CreateReportOnPCurve(KROGeoFactory*, KROPCurve*, int,
                                                                      const KROMathPoint&, KROSurface*, int,
                                                                      const KROSurParam&, double,
                                                                      const KROConnectTool*, KROSkillValue);
  // spineStart is null for a ball of constant radius.
  KROReportOnPCurve(KROGeoFactory* factory, KROPCurve* pcurve, int o1, const KROMathPoint& start, KROSurface* s2,
                    int o2, const KROSurParam& otherStart, const KROConnectTool* tool, int sign,
                    const double* spineStart);

  KROPCurve* _pcurve;
  KROSurface* _s[2];
  KROMathPoint _start;
  KROSurParam _otherStart;
  double _spineStart;
  std::unique_ptr<kro_platform::KROConnectSection> _fn;  // the tool's equations, the pcurve's surface first
  KROSurLimits _surfaceLimits;
  KROCrvLimits _pcurveLimits;
  bool _found = false;
  // The tool's unknowns at the section found: (u1, v1) the pcurve's point,
  // (u2, v2) on the second surface, then the spine's parameter w for a ball
  // of variable radius.
  double _y[5] = {0.0, 0.0, 0.0, 0.0, 0.0};
  double _t = 0.0;  // the pcurve's parameter
};

// The report of the pcurve's contact (the pcurve on the first surface,
// orientation o1) onto the second surface s2 (orientation o2) for the tool,
// a ball of constant radius; sign +1 when the pcurve's surface comes first
// in the connect's order, -1 when second (the ball's equations do not
// depend on it). Null or foreign objects, orientations or signs other than
// +1 and -1, points that are not finite and other tools raise
// KROGeoOpInError.
KRO_GEOMALGOS_EXPORT KROReportOnPCurve* CreateReportOnPCurve(KROGeoFactory* factory, KROPCurve* pcurve, int o1,
                                                             const KROMathPoint& start, KROSurface* s2, int o2,
                                                             const KROSurParam& otherStart,
                                                             const KROConnectTool* tool, int sign,
                                                             KROSkillValue skill = 0);

// The same report for a ball of variable radius (a KROVariableFilletTool):
// spineStart is the start parameter on its spine, and the section found
// also answers GetCrvParamOnSpine. Null or foreign objects (the spine and
// the laws included), orientations other than +1 and -1, values that are
// not finite, other tools and a radius law negative or zero inside the
// spine's limits raise KROGeoOpInError.
KRO_GEOMALGOS_EXPORT KROReportOnPCurve* CreateReportOnPCurve(KROGeoFactory* factory, KROPCurve* pcurve, int o1,
                                                             const KROMathPoint& start, KROSurface* s2, int o2,
                                                             const KROSurParam& otherStart, double spineStart,
                                                             const KROConnectTool* tool, KROSkillValue skill = 0);
#endif
