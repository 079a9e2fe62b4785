#ifndef KROGlobalMinimum_h
#define KROGlobalMinimum_h
// The smallest distance between two objects (points, curves, surfaces)
// found by subdivision: pairs of pieces bounded by their control hulls are
// taken nearest box first, a local minimisation is started from the middles
// of each pair whose boxes may still come closer than the best distance
// known by more than the tolerance, and the others are dropped. So no pair
// that can hold a closer point is left unexplored, whatever the shapes.
#include "KROGeomAlgosSolver.h"
#include "core/subdivision/KROPieceSide.h"

namespace kro_platform {
namespace ga {

// False when no local minimisation converged. The work is bounded: past a
// number of pairs the search answers the nearest place found so far, and
// `lowest` (when given) receives a distance the minimum is certainly not
// below: the nearest box gap left, within the tolerance of the answer when
// the search went to its end.
bool GlobalMinimumBySubdivision(const ParamObject& a, const ParamObject& b, double tol, PairSolution& out,
                                double* lowest = nullptr);

// Whether some point of node na of A may come within d of B: pairs of
// pieces whose boxes lie farther apart than d are dropped, the others
// halved; true as soon as the middles of a pair lie within d, or both
// pieces are small against d (or the work grows past a bound: "may").
// False is certain.
bool MayComeWithin(const PieceSide& a, const PieceSide::Node& na, const PieceSide& b, double d);

}  // namespace ga
}  // namespace kro_platform
#endif
