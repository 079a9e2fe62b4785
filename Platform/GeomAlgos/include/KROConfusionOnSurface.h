#ifndef KROConfusionOnSurface_h
#define KROConfusionOnSurface_h
#include "KROGeoOperator.h"
#include "KROGeomAlgosExport.h"
#include "KROMathPoint.h"
#include "KROSurParam.h"

class KROPoint;
class KROSurface;

// Whether two points coincide on a surface within a tolerance. Each point is
// taken where it lies on the surface: its surface parameters when it knows
// them (a point on the surface, a point on a pcurve of the surface, or a
// point on an edge curve holding such a pcurve), else its 3D position
// projected on the surface. The points are confused when the surface points
// are nearer than the tolerance (also across a seam or at a pole, where
// different parameters give one point). Without a surface the 3D positions
// are compared.
class KRO_GEOMALGOS_EXPORT KROConfusionOnSurface : public KROGeoOperator {
 public:
  // Raises KROGeoOpInError "GeoOpInNullPoint" for a null point and
  // "GeoOpInTolerance" for a negative tolerance (0: the factory resolution).
  KROConfusionOnSurface(KROGeoFactory* factory, KROPoint* first, KROPoint* second, double tolerance,
                        KROSurface* surface = nullptr);
  ~KROConfusionOnSurface() override;
  void Run() override;
  // 1 when the two points coincide on the surface.
  int IsConfused();
  // Distance between the two points where they lie on the surface.
  double GetDistance();

 private:
  KROMathPoint Where(KROPoint* point) const;

  KROPoint* _points[2];
  KROSurface* _surface;
  double _distance = 0.0;
};

// The operator on the points' factory; skill 0 runs it at once.
KRO_GEOMALGOS_EXPORT KROConfusionOnSurface* CreateConfusionOnSurface(KROPoint* first, KROPoint* second,
                                                                     double tolerance,
                                                                     KROSurface* surface = nullptr,
                                                                     KROSkillValue skill = 0);
#endif
