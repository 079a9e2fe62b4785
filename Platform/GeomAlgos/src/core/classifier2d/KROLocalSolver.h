#ifndef KROLocalSolver_h
#define KROLocalSolver_h
// The shared numeric helpers (declared in the platform's internal folder),
// and the pieces of the local solver that the subdivision searches use.
#include "KROGeomAlgosSolver.h"

namespace kro_platform {
namespace ga {

// Local maximisation of |A(xa) - B(xb)| inside the boxes from x.
bool MaximizePair(const ParamObject& a, const ParamObject& b, double* x, PairSolution& out, int maxIter = 100);
// The segment between the solution's points is normal to both objects (or
// the points meet within tol).
bool IsNormalPair(const ParamObject& a, const ParamObject& b, const PairSolution& s, double tol);
// Gradient and Hessian of |A - B|^2 / 2 at x (A's parameters first), and
// the points there.
void PairDerivatives(const ParamObject& a, const ParamObject& b, const double* x, double* g, double h[4][4],
                     PairSolution& at);

}  // namespace ga
}  // namespace kro_platform
#endif
