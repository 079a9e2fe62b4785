#ifndef KROSurSurMarching_h
#define KROSurSurMarching_h
// Internal: the solutions of a pair that is not analytic followed by the
// continuation engine on F(u1, v1, u2, v2) = S1(u1, v1) - S2(u2, v2), the
// poles met on the way crossed in space.
#include <utility>
#include <vector>

#include "KROContinuation.h"
#include "intersection/KROSurSurPair.h"
#include "intersection/marching/KROSurSurFunction.h"

namespace kro_platform {

class SurSurMarching {
 public:
  explicit SurSurMarching(const SurSurPair& pair)
      : _pair(pair),
        s{pair.s[0], pair.s[1]},
        res(pair.res),
        function(pair.s[0], pair.s[1], pair.res),
        corrector(function) {}
  SurSurMarching(const SurSurMarching&) = delete;
  SurSurMarching& operator=(const SurSurMarching&) = delete;

  const SurSurFunction& Function() const { return function; }
  // Newton on F alone: puts a point next to the solution onto it.
  const KROContinuationEngine& Corrector() const { return corrector; }

  // Marches, crossing the poles met on the way: at a pole the curve goes
  // on along its 3D tangent there (the limit of the chords), the first
  // point past it projected onto both surfaces; the pole enters the trace
  // twice, with its entry and exit parameters.
  KROSSTrace TraceEngine(const KROUV4& x0, const KROMathVector& dir, const std::vector<KROSSStop>& stops,
                         const KROSSBox& box, const KROSSTraceOptions& opt) const;

 private:
  const SurSurPair& _pair;
  KROSurface* const s[2];
  const double res;
  SurSurFunction function;
  KROContinuationEngine corrector;

  // From a singular point (where branches cross) the engine cannot start:
  // the first point is placed one step along the branch asked (projected
  // onto both surfaces and corrected), the march goes on from it.
  void StepOffSingular(const KROUV4& x0, const KROMathVector& dir, const std::vector<KROSSStop>& stops,
                       const KROSSBox& box, const KROSSTraceOptions& opt, KROSSTrace& tr) const;

  // A trace caught by its own start (registered as a stop) is closed.
  void CloseAt(KROSSTrace& tr, const KROUV4& x0) const;

  static constexpr int kClosureId = -1000000;
  // The walk across a pole's zone: steps of this share of the distance to
  // the pole, at most this many.
  static constexpr double kPoleZoneStepShare = 0.05;
  static constexpr int kPoleZoneSteps = 2000;

  // The point of the solution a step past a pole: `ahead` = pole + step put
  // on both surfaces by alternate projections (they cannot be drawn into
  // the pole, where Newton's steps on the parameters degenerate), then
  // corrected when the correction stays away from the pole.
  bool StepPastPole(const KROMathPoint& pole, const KROMathVector& step, const KROUV4& entry, double h,
                    KROUV4& after) const;

  // The pole a marched trace stopped next to, its entry and exit
  // parameters, the first point past it and the 3D tangent there.
  bool CrossEnginePole(const KROSSPoint& last, const KROMathVector& along, double near, KROUV4& entry, KROUV4& exit,
                       KROUV4& after, KROMathPoint& pole) const;

  // A trace stopped in the zone the engine takes for a pole without the
  // curve running into the pole (it passes beside it): the zone is crossed
  // by short steps in space along the curve's tangent (the cross product of
  // the two normals, well defined there), each point put on both surfaces
  // as past a pole, until the engine sees no pole. The stop points met on
  // the way enter the path as in a march (their ranks in it in `met`); a
  // cutting trace ends at the first. Failed when a step fails or leaves the
  // box: the trace ends where it stopped, as before.
  // A step leaving the box ends the walk on the side crossed (`boxSide` as
  // the engine numbers them).
  enum class ZonePass { Failed, Out, Stopped, Box };
  ZonePass PassPoleZone(const KROSSPoint& last, const KROMathVector& along, const std::vector<KROSSStop>& stops,
                        const KROSSBox& box, const KROSSTraceOptions& opt, std::vector<KROSSPoint>& path,
                        std::vector<std::pair<int, int>>& met, KROMathVector& tangent, int& boxSide) const;
  // The point where the solution between two of its points leaves the box,
  // on the side crossed first (Newton with that unknown held).
  bool LeaveBox(const KROUV4& from, const KROUV4& to, const KROSSBox& box, KROUV4& onSide, int& side) const;

  KROSSTrace TraceEngineOnce(const KROUV4& x0, const KROMathVector& dir, const std::vector<KROSSStop>& stops,
                             const KROSSBox& box, const KROSSTraceOptions& opt, const KROUV4* closure) const;
};

}  // namespace kro_platform
#endif
