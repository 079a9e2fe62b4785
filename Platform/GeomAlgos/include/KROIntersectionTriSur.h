#ifndef KROIntersectionTriSur_h
#define KROIntersectionTriSur_h
#include <vector>

#include "KROGeoOperator.h"
#include "KROGeomAlgosExport.h"
#include "KROMathPoint.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"

class KROGeoFactory;
class KROSurface;

// The points common to three surfaces, inside a box of each (their current
// limits until held): the intersection curves of S0 and S1 are cut by S2,
// each point is refined by Newton on S0(p0) = S1(p1) = S2(p2) (six
// equations in six unknowns), and points within the tolerance of each other
// are one solution. Solutions come in the order of the curves and, along a
// curve, of its parameter. The intersection curves of S0 and S1 made on the
// way stay in the factory, as the intersection operators' answers do:
// removing them would take with them the surfaces nothing else uses.
class KRO_GEOMALGOS_EXPORT KROIntersectionTriSur : public KROGeoOperator {
 public:
  // Raises KROGeoOpInError "GeoObInNull", "GeoObInRemoved" or
  // "GeoObInForeign" for a null, removed or foreign surface.
  KROIntersectionTriSur(KROGeoFactory* factory, KROSurface* s0, KROSurface* s1, KROSurface* s2);
  // Empty boxes raise KROGeoOpInError "GeoOpInEmptyLimits".
  void HoldDomain(const KROSurLimits& box0, const KROSurLimits& box1, const KROSurLimits& box2);
  void Run() override;
  // Each raises KROGeoOpInError "GeoOpInNotRun" before Run, and
  // "GeoOpInIndex" for an index outside [0, count).
  int GetNumberOfSolutions() const;
  KROMathPoint GetSolutionPoint(int i) const;
  // The solution's parameter on surface k (0 to 2).
  KROSurParam GetSolutionParam(int i, int k) const;

 private:
  struct Solution {
    KROSurParam p[3];
    KROMathPoint point;
  };
  const Solution& At(int i) const;
  KROSurface* _s[3];
  KROSurLimits _box[3];
  std::vector<Solution> _solutions;
};

// Creates the operator; skill 0 runs it at once.
KRO_GEOMALGOS_EXPORT KROIntersectionTriSur* CreateIntersectionTriSur(KROGeoFactory* factory, KROSurface* s0,
                                                                    KROSurface* s1, KROSurface* s2,
                                                                    KROSkillValue skill = 0);
#endif
