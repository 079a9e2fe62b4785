#ifndef KROEdgeCurveOffset_h
#define KROEdgeCurveOffset_h
#include "KROGeoOperator.h"
#include "KROGeomAlgosExport.h"

class KROEdgeCurve;
class KROGeoFactory;
class KROPCurve;
class KROSurface;

// The image J of an edge curve E on the offsets of its surfaces.
// - E sharp between two given surfaces (their normals cross along E): J is
//   their intersection curve near the offset images of E's ends, and a
//   parameter of E is reported onto J through the nearest point of J.
// - Otherwise J keeps E's parameter (the report is the identity): on a
//   given offset surface whose base carries straight pcurves (plines) of E,
//   J holds each of them unchanged (both sides of a seam); on any other given surface, J's pcurve
//   is where the normal lines E(t) + s n(t) meet it (n the normal of E's
//   first pcurve's surface at E(t)'s foot, s seeded at the surface's offset
//   value, or 0, and followed along t), interpolated as a cubic in t and
//   refined until it stays within a tenth of the resolution. A normal line
//   that misses the surface raises KROGeoOpIntError "GeoOpIntNoSolution".
class KRO_GEOMALGOS_EXPORT KROEdgeCurveOffset : public KROGeoOperator {
 public:
  // The second surface may be null; the flag is recorded and has no effect.
  // Raises KROGeoOpInError "GeoObInNull", "GeoObInRemoved" or
  // "GeoObInForeign" for the edge curve or a surface.
  KROEdgeCurveOffset(KROGeoFactory* factory, KROEdgeCurve* curve, KROSurface* offset1, KROSurface* offset2,
                     int flag = 0);
  void Run() override;
  // Each raises KROGeoOpInError "GeoOpInNotRun" before Run.
  KROEdgeCurve* GetEdgeCurve() const;
  // The parameter of J facing E's parameter t.
  double Report(double t) const;
  // J's pcurve on the given surface (null when it has none) and the
  // parameter on it facing E's parameter t.
  KROPCurve* ReportPCurve(const KROSurface* surface, double t, double& param) const;
  // +1 when J runs in E's sense, -1 otherwise.
  int GetRelativeOrientation() const;

 private:
  // J's pcurve on g along the normal lines of E over [t0, t1].
  KROPCurve* NormalLinePCurve(KROSurface* g, double t0, double t1) const;
  KROEdgeCurve* _curve;
  KROSurface* _offset[2];
  KROEdgeCurve* _image = nullptr;
  bool _identity = true;
  int _orientation = 1;
};

// Creates the operator; skill 0 runs it at once.
KRO_GEOMALGOS_EXPORT KROEdgeCurveOffset* CreateEdgeCurveOffset(KROGeoFactory* factory, KROEdgeCurve* curve,
                                                              KROSurface* offset1, KROSurface* offset2, int flag,
                                                              KROSkillValue skill = 0);
#endif
