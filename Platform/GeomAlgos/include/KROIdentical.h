#ifndef KROIdentical_h
#define KROIdentical_h
#include "KROGeoOperator.h"
#include "KROGeomAlgosExport.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"

class KROGeoFactory;
class KROSurface;

// Whether two surfaces are the same geometry over limits (each surface's
// part within its limits lies on the other within the factory resolution),
// and their relative orientation (+1 when their normals Su x Sv agree).
// Two planes, cylinders, cones, spheres or tori are compared by their
// geometry, whatever their charts' origins, scales and turns; so are draft
// surfaces that are a plane, a cylinder or a cone, and offsets (and offsets
// of offsets) of any of these, which are such surfaces again. Other pairs
// (and cones whose part reaches the apex) by sampling and subdivision of
// each part against the other surface.
class KRO_GEOMALGOS_EXPORT KROIdentical : public KROGeoOperator {
 public:
  KROIdentical(KROGeoFactory* factory, KROSurface* s1, KROSurface* s2);
  ~KROIdentical() override;
  // Empty limits: the current ones.
  void SetLimits(const KROSurLimits& limits1, const KROSurLimits& limits2);
  void Run() override;
  int IsIdentical();
  // +1 or -1 for identical surfaces, 0 otherwise.
  int GetOrientation();

 private:
  KROSurface* _s[2];
  KROSurLimits _l[2];
  int _identical = 0;
  int _orientation = 0;
};

KRO_GEOMALGOS_EXPORT KROIdentical* CreateIdentical(KROGeoFactory* factory, KROSurface* s1, KROSurface* s2,
                                                   int skill = 0);

// Whether the surface is a plane wherever it runs: a plane, or a surface of
// another kind that the kernel carries by a plane (a chamfer's blend
// surface between two planes along a line), whatever its limits. A spline
// that happens to be flat is not taken for one. Null: false.
KRO_GEOMALGOS_EXPORT bool KROIsPlanarSurface(const KROSurface* surface);

// 1 when the two surfaces do not cross transversally at the two points
// (their normals parallel within the angular resolution of their factory),
// 0 otherwise.
KRO_GEOMALGOS_EXPORT int KROIntersectionIsNull(const KROSurface* s1, const KROSurface* s2, const KROSurParam& p1,
                                               const KROSurParam& p2);
#endif
