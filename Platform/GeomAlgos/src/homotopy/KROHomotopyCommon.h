#ifndef KROHomotopyCommon_h
#define KROHomotopyCommon_h
// What the homotopies share: offset points, the engine's set-up and the
// reading of a stop on a border of a surface's limits.
#include <vector>

#include "KROContinuation.h"
#include "KROMathPoint.h"

class KROSurLimits;
class KROSurParam;
class KROSurface;

namespace kro_platform {
namespace ga {

// S(u, v) + offset N(u, v); false where the normal is not defined (a pole).
bool HomotopyOffsetPoint(const KROSurface* s, double u, double v, double offset, KROMathPoint& q);
// True at a pole of the surface: where its normal is not defined, or where
// a parameter derivative is shorter than the resolution (the kernel answers
// the limit normal at the poles of spheres, cones and collapsed splines,
// so the normal alone does not tell them).
bool HomotopyAtPole(const KROSurface* s, double u, double v, double resolution);
// Accuracy and the monitored homotopy parameter (it must only grow).
void ConfigureHomotopy(KROContinuationEngine& engine, double resolution, int lambda);
// The box of the two unknowns (u, v) of a surface, from its limits.
void SurfaceBox(const KROSurLimits& limits, double* low, double* high);
// A stop at the border `high` (0 low, 1 high) of u (isU) or v of the
// surface's limits, reached at `at`: the iso-stop bit, and in `diagnostic`
// the seam bit when that border closes the surface onto itself, else the
// specified-limits bit.
// Follows the homotopy from x (lambda = 0) towards lambda = 1: 0 and the
// branch, or KROHomStop | KROHomNoIntersection when x does not solve the
// equations within the resolution or nothing could be traced.
int TraceHomotopy(const KROContinuationEngine& engine, const KROContinuationFunction& fn,
                  const std::vector<double>& x, int lambda, double resolution, KROContinuationBranch& branch);
// The diagnostic of the branch's end: 0 when lambda reached 1, KROHomStop
// with KROHomGoToPole at a pole, KROHomStop otherwise. A stop on a bound of
// another unknown sets `unknown` and `high` (0 low, 1 high), else unknown
// is -1; the caller adds the border's bits.
int HomotopyEnd(const KROContinuationBranch& branch, int lambda, int& unknown, int& high);
// The iso-stop bits of the borders of the limits on which S(uv) lies
// (within the resolution in 3D of the border's point at the same other
// parameter): on a closed direction's seam both borders of it.
int HomotopyBorderBits(const KROSurface* s, const KROSurLimits& limits, const KROSurParam& uv, double resolution);
int HomotopyBorderStop(const KROSurface* s, bool isU, int high, double at, double resolution, int& diagnostic);

}  // namespace ga
}  // namespace kro_platform
#endif
