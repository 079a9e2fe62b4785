#ifndef KROTolerances_h
#define KROTolerances_h
// The tolerances of the geometric operators, each named once here and
// derived from the factory's resolutions: lengths compare with the length
// resolution, directions with the angular one, and the layer's own
// approximations (fitted curves, chords of traced solutions) are accurate
// to a tenth of the length resolution.
class KROGeoFactory;

namespace kro_platform {
namespace ga {

// The factory's length (kind 0) and angular (kind 1) resolutions; those of
// a root container (0.001 and 0.001 rad) when there is no factory or it
// gives none.
double LengthResolution(const KROGeoFactory* f);
double AngularResolution(const KROGeoFactory* f);

// Share of the length resolution to which the layer's approximations are
// accurate.
constexpr double kApproximationShare = 0.1;
// Share of the length resolution to which fitted curves are checked against
// the exact solution at their check points: far below the approximation
// share, so that they stay within it between the checks, next to poles too.
constexpr double kFitShare = 1.0e-4;

// Distances of the surface/surface tracer, in length resolutions.
// A point this close to a solution, a start or a pole is next to it; boxes
// of analytic pairs get this margin.
constexpr double kNearSolution = 10.0;
// A trace this far from its start has left it; a point this far from a
// conic is not on it; the longest step of a contact march is at least this.
constexpr double kFarSolution = 100.0;
// First step of a march, and the step that leaves a pole.
constexpr double kMarchStep = 20.0;
// Longest trial step away from a start.
constexpr double kLongStep = 500.0;
// Steps this close to a pole do not decide the way through it.
constexpr double kPoleZone = 50.0;
// A trace is probed this far from the place it began.
constexpr double kProbeDistance = 5.0;
// The subdivision of seeds ends at patches this small.
constexpr double kSmallPatch = 4.0;
// Shares of the length resolution: a point this close to a traced solution
// is on it (and boxes of seeds grow by it); refined points, singular places
// and the shortest contact steps are accurate to the fine share; box tests
// modulo a period allow the slack share.
constexpr double kOnSolutionShare = 0.5;
constexpr double kFineShare = 1.0e-3;
constexpr double kSlackShare = 1.0e-6;

}  // namespace ga
}  // namespace kro_platform
#endif
