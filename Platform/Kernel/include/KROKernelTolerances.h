#ifndef KROKernelTolerances_h
#define KROKernelTolerances_h
// The tolerances the topological operators share, each named once here.
// Lengths and angles derive from the factory's resolutions (kind 0, the
// length, and kind 1, the angle); the relative epsilons are margins of
// floating-point rounding, not tolerances of the geometry, and say when two
// computed numbers are the same number.
#include "KROGeoFactory.h"

namespace kro_tol {

// The resolutions of a root container, used when there is no factory or it
// gives none.
constexpr double kRootLengthResolution = 1.0e-3;
constexpr double kRootAngularResolution = 1.0e-3;

inline double LengthResolution(const KROGeoFactory* f) {
  const double r = f ? f->GetResolution(0) : 0.0;
  return r > 0.0 ? r : kRootLengthResolution;
}

inline double AngularResolution(const KROGeoFactory* f) {
  const double r = f ? f->GetResolution(1) : 0.0;
  return r > 0.0 ? r : kRootAngularResolution;
}

// Share of the length resolution to which the layer's approximations
// (fitted curves, chords of traced solutions) are accurate.
constexpr double kApproximationShare = 0.1;
// A Newton corrector has converged when its residual is below this share of
// the length resolution; singular places are located to the singular share.
constexpr double kConvergedShare = 1.0e-8;
constexpr double kSingularShare = 1.0e-6;

// Two unit normals are parallel (the surfaces are tangent there) when
// 1 - |n1.n2| is at most the square of the angular resolution.
inline double ParallelNormalGap(const KROGeoFactory* f) {
  const double a = AngularResolution(f);
  return a * a;
}

// Two tangents cross transversally when the sine of their angle is above
// this share of the angular resolution.
constexpr double kCrossingShare = 1.0e-3;
inline double CrossingSine(const KROGeoFactory* f) { return kCrossingShare * AngularResolution(f); }

// Fine share of the length resolution: limits and points equal to this
// share are the same (the whole range of a curve, refined points).
constexpr double kFineShare = 1.0e-3;

// A point taken inside a face to read its normal is inside by this share of
// the length resolution.
constexpr double kInteriorShare = 1.0e-6;

// A shrinking search in a parameter box stops at this share of the box.
constexpr double kSearchFloorShare = 1.0e-6;

// Rounding of computed parameters and angles: two values closer than this
// share of their scale are the same value (ties of sorted angles, a vertex
// projected onto both ends of a closed range, a range of exactly one turn).
constexpr double kRelativeRounding = 1.0e-12;
// Rounding of accumulated quantities (areas and lengths summed over pieces,
// counts of spans computed by division): closer than this share of their
// scale, two such values are equal.
constexpr double kAccumulatedRounding = 1.0e-9;

// Two parameter points of one vertex, read through different uses, are the
// same point when they agree to this share of their size.
constexpr double kSameParamShare = 1.0e-6;

// A length summed span by span is computed to this share of the point
// tolerance on each span.
constexpr double kLengthSpanShare = 1.0e-4;

// Rounding of coordinates: a distance below this share of the coordinates'
// size is rounding, not a gap.
constexpr double kCoordinateRounding = 1.0e-13;
// Rounding of one double: a Newton step below this share of the parameter
// moves nothing.
constexpr double kDoubleRounding = 1.0e-15;
// A span is not split below this share of its curve's range.
constexpr double kSmallestSplitShare = 1.0e-9;
// Zero of the minimiser's bracketing (its absolute tolerance).
constexpr double kMinimiserZero = 1.0e-14;
// A backtracking line search gives up at this share of the full step.
constexpr double kLineSearchFloor = 1.0e-6;
// Division guard: a squared derivative below this is no derivative.
constexpr double kDivisionGuard = 1.0e-300;
// Two directions are parallel when their angle is below this (in radians);
// a frame's direction along its axis is refused.
constexpr double kParallelAxisAngle = 1.0e-9;
// A partial derivative smaller than this share of the other is a pole.
constexpr double kPoleRatio = 1.0e-9;
// Beside a pole, where a partial derivative is smaller than this share of
// the other, the curvatures a surface's evaluation gives are not resolved.
constexpr double kPoleNeighbourhoodRatio = 1.0e-4;
// A value of a closed direction lies at one end of its range when its
// distance to that end is below this share of its distance to the other.
constexpr double kRangeEndRatio = 1.0e-5;
// Step of a difference quotient, as a share of the (capped) parameter range.
constexpr double kDifferenceStepShare = 1.0e-7;
// Step in radians of the central difference giving the third derivative of
// a closed-form pcurve from its second (error about the step squared).
constexpr double kThirdDerivativeStep = 1.0e-5;
// The climb to a surface's largest curvature stops at steps below this
// share of its piece.
constexpr double kCurvatureClimbShare = 1.0e-10;
// Integrals the checker computes for itself (enclosed volumes, loop areas in
// parameter space) are halved until two rules agree to this share of them;
// an integral nested in another (the inner one of a face's flux) goes a
// thousand times further, so that its error stays below what the outer one
// can tell from noise.
constexpr double kCheckIntegralShare = 1.0e-10;
constexpr double kCheckInnerIntegralShare = 1.0e-13;
// The extension a draft surface's end asks for when it has nothing to
// reach: any positive amount, which the extension turns into its smallest
// ratio of the surface's range.
constexpr double kDraftSmallExtension = 1.0e-10;

}  // namespace kro_tol
#endif
