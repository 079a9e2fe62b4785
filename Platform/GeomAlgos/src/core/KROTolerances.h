#ifndef KROTolerances_h
#define KROTolerances_h
// The tolerances of the geometric operators, each named once here and
// derived from the factory's resolutions: lengths compare with the length
// resolution, directions with the angular one, and the layer's own
// approximations (fitted curves, chords of traced solutions) are accurate
// to a tenth of the length resolution.
#include "KROKernelTolerances.h"

namespace kro_platform {
namespace ga {

// The factory's length (kind 0) and angular (kind 1) resolutions; those of
// a root container (0.001 and 0.001 rad) when there is no factory or it
// gives none.
using kro_tol::AngularResolution;
using kro_tol::LengthResolution;

// Share of the length resolution to which the layer's approximations are
// accurate.
using kro_tol::kApproximationShare;
// Share of the length resolution to which fitted curves are checked against
// the exact solution at their check points: far below the approximation
// share, so that they stay within it between the checks, next to poles too.
constexpr double kFitShare = 1.0e-4;
// A fitted spline is not cut this close (this share of the stretch cut, or
// of the span before) to a point it already goes through: a span that short
// has derivatives of noise.
constexpr double kShortSpanShare = 1.0e-3;

// Distances of the surface/surface tracer, in length resolutions.
// A point this close to a solution, a start or a pole is next to it; boxes
// of analytic pairs get this margin.
constexpr double kNearSolution = 10.0;
// A contact reported onto a border is a small deformation of the blend when
// the other contact moves by less than this many length resolutions.
constexpr double kSmallDeformation = 10.0;
// Branches of a curve projected along a direction are searched over pairs
// of pieces (curve x surface) down to this share of the surface's shadow.
constexpr double kBranchPieceShare = 1.0 / 64.0;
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

// A point this share of the length resolution from a surface is on it for
// the projection's steps.
constexpr double kOnSurfaceShare = 1.0e-9;
// A search that improves a distance by less than this share of the length
// resolution has not improved it.
constexpr double kImprovementShare = 1.0e-6;

// The closed-form solver of quadric pairs decides coincidence and crossing
// of its pairs to this share of the length resolution, and parallel axes to
// this share of the angular resolution.
constexpr double kQuadricSolverShare = 1.0e-6;
constexpr double kQuadricAngleShare = 1.0e-9;
// Share of the fine angle below which the discriminant's roots of a quadric
// pair are no longer separated.
constexpr double kUndecidedShare = 1.0e-3;

// Directions. A cone of normals bounding a piece is widened by this angle
// (radians) so that rounding of its axis loses no normal; a ray meets a face
// grazing when the cosine of its angle to the normal is below the grazing
// cosine; a solution's residual is orthogonal to a tangent when their
// cosine is below the orthogonality share.
constexpr double kConeSlackAngle = 1.0e-3;
constexpr double kGrazingCosine = 1.0e-6;
constexpr double kOrthogonalityShare = 1.0e-7;
// A projection's residual whose cosines to both tangents of the surface are
// below this is normal to it (the point is a foot).
constexpr double kFootCosine = 1.0e-6;
// Least triple product of three unit normals for which three planes are
// taken to meet at one point in closed form (well away from planes that
// share a line).
constexpr double kPlanesApartSine = 1.0e-3;

// Rounding margins and division guards: numbers, not lengths. Two computed
// values closer than the share of their scale are the same value.
// Parameters, angles, periods, unit directions:
using kro_tol::kRelativeRounding;
// Sums over pieces, counts made by division, unit vectors tested by a dot
// product:
using kro_tol::kAccumulatedRounding;
// One double, and the coordinates of points:
using kro_tol::kCoordinateRounding;
using kro_tol::kDoubleRounding;
// A few doubles summed (weights, knots inserted, a Newton move):
constexpr double kSumRounding = 1.0e-14;
// Squares of values rounded at the relative rounding:
constexpr double kSquaredRounding = 1.0e-24;
// A quotient by less than this is not computed:
using kro_tol::kDivisionGuard;
// A Jacobi rotation stops when the off-diagonal sum is below this:
constexpr double kRotationGuard = 1.0e-30;
// A patch side shorter than this share of the other is degenerate:
constexpr double kDegenerateRatio = 1.0e-8;
// Pole parameters: a border's meridian directions are sampled finer while
// two neighbours differ by more than this angle (radians), the best one
// refined down to this share of the border's range, and kept when its
// angle to the wanted direction is below the last angle (radians).
constexpr double kMeridianSampleAngle = 0.25;
constexpr double kMeridianRefineShare = 1.0e-12;
constexpr double kMeridianMatchAngle = 1.0e-6;
// Difference quotients step by this share of the parameter range, and at
// least by the floor:
constexpr double kDifferenceShare = 1.0e-6;
constexpr double kDifferenceFloor = 1.0e-9;
// A damped least-squares solver starts its damping at the damping start and
// drops it below the damping floor:
constexpr double kDampingStart = 1.0e-8;
constexpr double kDampingFloor = 1.0e-10;
// Difference quotients of a Jacobian step by this share of (1 + |x|):
constexpr double kJacobianStepShare = 1.0e-7;
// A continuation's shortest step is this share of its chord tolerance:
constexpr double kMinStepShare = 1.0e-4;
// Two parameters of one solution met twice agree to this share of their
// size (plus the resolution's parameter image):
constexpr double kParamMatchShare = 1.0e-6;
// Curve/surface points at most this many resolutions apart, between which
// the curve stays within the resolution of the surface, are one touching
// contact.
constexpr double kTouchingSpan = 4.0;
// A curve lies on a surface over a stretch when its points there are within
// this share of the resolution of it; a curve farther from it inside the
// resolution only touches or grazes it.
constexpr double kLyingShare = 0.2;
// Parameters of a solution's points run exactly along a line or a circle
// below the exact share; beyond the guard share a point is not where the
// conic's exact pcurve puts it:
constexpr double kExactShare = 1.0e-10;
constexpr double kGuardShare = 1.0e-8;
// Relative precision of the integration of lengths:
constexpr double kLengthIntegrationPrecision = 1.0e-11;
// A connect piece runs on its guide's parameter only where the rate of the
// unknown along the guide stays within these bounds (outside, the piece's
// length serves):
constexpr double kLowestPieceRate = 1.0e-6;
constexpr double kHighestPieceRate = 1.0e6;

}  // namespace ga
}  // namespace kro_platform
#endif
