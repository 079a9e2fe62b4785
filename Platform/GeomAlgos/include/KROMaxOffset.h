#ifndef KROMaxOffset_h
#define KROMaxOffset_h
#include "KROGeoOperator.h"
#include "KROGeomAlgosExport.h"
#include "KROSurLimits.h"
#include "KROSurParam.h"

class KROGeoFactory;
class KROSurface;

// The offsets at which a surface degenerates. An offset by d along the
// surface's unit normal passes a centre of curvature where d = 1/k for a
// principal curvature k (positive when the surface bends towards its
// normal): the positive side degenerates at the smallest positive focal
// offset over the held limits, the negative side at the negative one
// nearest to 0. The offset factory refuses by the same decision.
//
// Run(2) analyses the positive side, Run(1) the negative side, Run() both.
// CheckOffset refuses a value past its side's threshold by more than the
// tolerance; an offset exactly at a threshold collapses (a cylinder of
// radius r offset by -r) and is accepted. An apex or a pole inside the held
// limits sets no threshold: the offset there is a singular point, which
// LocalMaxOffset answers as such and the callers resolve.
class KRO_GEOMALGOS_EXPORT KROMaxOffset : public KROGeoOperator {
 public:
  // Local answer types.
  enum { kSingular = 1, kFocal = 2, kNone = 3 };

  // Raises KROGeoOpInError "GeoObInNull" for a null surface,
  // "GeoObInRemoved" for a removed one, "GeoObInForeign" for a surface of
  // another factory. Skill 0 runs both sides at once.
  KROMaxOffset(KROGeoFactory* factory, KROSurface* surface, KROSkillValue skill = 1);

  // The limits analysed (the surface's current limits until held); they
  // must lie inside the surface's maximal limits (KROGeoOpInError
  // "GeoOpInLimits", "GeoOpInEmptyLimits" otherwise). Asks for a new run.
  void HoldDomain(const KROSurLimits& limits);
  void Run() override;
  // side 2: positive offsets, 1: negative ones (KROGeoOpInError
  // "GeoOpInSide" otherwise).
  void Run(int side);
  // 1 when the value is admissible over the held limits, 0 when it passes
  // a threshold. The side of the value is analysed first when it was not.
  int CheckOffset(double value);
  // 1 and the threshold of the side (2 or 1) when that side has one (its
  // sign is the side's), 0 when no offset of that side degenerates the
  // surface; KROGeoOpInError "GeoOpInNotRun" before the side was run.
  int GetThreshold(int side, double& threshold) const;
  // At one parameter, on the side of `offset` (0 counts as positive):
  // kNone when the surface does not degenerate on that side there
  // (threshold 0), kFocal with the focal offset 1/k of the curvature that
  // shrinks there, kSingular at a pole or an apex (threshold 0).
  void LocalMaxOffset(const KROSurParam& uv, double offset, int& type, double& threshold) const;

  KROSurface* GetSurface() const { return _surface; }

 private:
  KROSurface* _surface;
  KROSurLimits _limits;
  // Per side (0 negative, 1 positive): run, has a threshold, the threshold.
  int _done[2] = {0, 0};
  int _has[2] = {0, 0};
  double _threshold[2] = {0.0, 0.0};
};

#endif
