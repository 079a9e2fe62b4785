#ifndef KROSurSurEdgeCurves_h
#define KROSurSurEdgeCurves_h
// Internal: the edge curve of an answered surface/surface curve, built on
// its first read. Along an exact conic: the conic itself and its pcurves,
// exact where the closed form knows them, else fitted through the
// definition points. Marched: a spline through as few of the marched
// points as the fitting tolerance allows, exact points put in between
// where no fit through them can do, and pcurves in the curve's own
// parameter. Everything made is removed again when a step fails.
#include <array>
#include <vector>

#include "intersection/KROIntersectionBuild.h"
#include "intersection/KROSurSurIntersector.h"

namespace kro_platform {

class QuadricPairCurves;
class SurSurTracer;

class SurSurEdgeCurveBuilder {
 public:
  // tracer and quadrics (either may be null) are those that found the
  // curves; owner refines points onto both surfaces.
  SurSurEdgeCurveBuilder(const SurSurIntersector& owner, const SurSurTracer* tracer, const QuadricPairCurves* quadrics);
  SurSurEdgeCurveBuilder(const SurSurEdgeCurveBuilder&) = delete;
  SurSurEdgeCurveBuilder& operator=(const SurSurEdgeCurveBuilder&) = delete;

  // Builds c's edge curve, 3D curve and pcurves when not yet done, and
  // the curve parameters of its points. Raises KROGeoOpIntError, leaving
  // nothing made behind.
  void Build(KROSSCurve& c);

 private:
  const SurSurIntersector& _owner;
  const SurSurTracer* _tracer;
  const QuadricPairCurves* _quadrics;
  KROGeoFactory* _f;
  KROSurface* _s[2];
  double _res;
  double _fitTol;

  // Tangents of a marched curve at its two ends.
  struct EndTangents {
    KROMathVector ends3[2];              // unit 3D tangents along the curve
    std::array<double, 2> endsUV[2][2];  // (u, v) derivatives per surface and end
    bool haveEnds = false, haveUV[2] = {true, true};
  };

  // Along an exact conic.
  void BuildOnConic(KROSSCurve& c);
  // The pcurves on both surfaces through the given points (parameters on
  // the 3D curve), then the edge merging them with the 3D curve.
  // With `closedFormOnly`, a pcurve neither exact nor in closed form on a
  // sphere is not fitted: what was made goes and the answer is false.
  bool MakeConicEdge(KROSSCurve& c, const std::vector<KROSSPoint>& through, const std::vector<double>& params,
                     const KROConicData* conic, const bool exactPCurve[2], bool closedFormOnly = false);
  // Marched.
  void BuildMarched(KROSSCurve& c);
  // The unit tangent of the solution at its two ends, along it, and its
  // (u, v) derivatives on each surface: none where the surfaces cross at a
  // small angle (the direction is not well decided) or at a pole.
  EndTangents EndsOf(const std::vector<KROSSPoint>& through) const;
  // Exact points at the middles of the stretches that need them (each
  // index in unresolved once per point wanted after it): through with them
  // added; shift[k] answers how many were added before point k.
  void SettlePoles(std::vector<KROSSPoint>& through) const;
  size_t AddMiddles(std::vector<KROSSPoint>& through, const std::vector<size_t>& unresolved,
                    std::vector<size_t>& shift) const;
};

}  // namespace kro_platform
#endif
