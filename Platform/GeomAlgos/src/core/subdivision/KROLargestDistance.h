#ifndef KROLargestDistance_h
#define KROLargestDistance_h
// Whether a curve or a surface lies within a tolerance of another object,
// decided by subdivision: a piece is on when the distances of its control
// points, plus the bending of the target over the piece, stay within the
// tolerance; off as soon as one of its own points is farther; otherwise
// halved (down to a fraction of the tolerance, within a budget of pieces;
// what is still unsettled then leaves the answer false). One displaced
// control point is therefore always seen, wherever it lies.
#include <functional>

#include "KROCrvLimits.h"
#include "KROSurLimits.h"
#include "core/subdivision/KROBendingBounds.h"
#include "core/subdivision/KROHullPieces.h"

class KROCurve;
class KROSurface;

namespace kro_platform {
namespace ga {

// Pieces of A seen only through samples count the margin by which they may
// leave the hull of their samples, from certified bounds of A's second
// derivatives (an edge curve is followed to its reference first); without
// such bounds the answer is false.
//
// Every point of A over la lies within tol of B over lb, proven (within
// tol (1 + kSettledPieceShare) on the smallest pieces); false when a point
// farther is met, and also when the proof is not reached within its budget
// of pieces (kCurveWithinPieceBudget, kSurfaceWithinPieceBudget for a
// surface) or kMaxSplitDepth halvings: callers read false
// as "not shown coincident". `largest`, when given, receives the largest
// distance of a point of A met on the way (a lower bound of the true one,
// within tol of it when the answer is true).
bool SurfaceWithin(const KROSurface* a, const KROSurLimits& la, const KROSurface* b, const KROSurLimits& lb,
                   double tol, double* largest = nullptr);
bool CurveWithinCurve(const KROCurve* a, const KROCrvLimits& la, const KROCurve* b, const KROCrvLimits& lb,
                      double tol, double* largest = nullptr);
// The same for one piece of a curve already cut, against a curve (seen
// through its fat segments) or a surface whose bending (KROBendingBounds.h)
// is known; `mayBeNear` answers false for points surely farther than tol
// from it.
bool PieceWithinCurve(const CurvePieces& pieces, const CurvePiece& p, const CurveNearness& b, double bending,
                      double tol);
bool PieceWithinSurface(const CurvePieces& pieces, const CurvePiece& p, const KROSurface* b, const KROSurLimits& lb,
                        double bending, double tol, const std::function<bool(const KROMathPoint&)>& mayBeNear);

}  // namespace ga
}  // namespace kro_platform
#endif
