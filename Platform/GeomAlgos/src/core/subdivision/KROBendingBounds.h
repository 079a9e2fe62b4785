#ifndef KROBendingBounds_h
#define KROBendingBounds_h
// Upper bounds of the curvature of curves and surfaces over pieces of
// their parameters, for the proofs by subdivision (a piece of one object
// lies within a tolerance of another when its points do and the other
// bends little enough over it), and the bound of a curve's second
// derivative that sizes the margin of its sampled pieces.
#include <memory>
#include <vector>

#include "KROSurLimits.h"

class KROCurve;
class KROSurface;

namespace kro_platform {
namespace ga {

// Upper bounds of the largest normal curvature of the surface over the
// box and of the largest curvature of the curve over [lo, hi]: closed forms
// for the elementary kinds (and an offset from its base), control-net
// bounds of polynomial and rational spans and patches, refined by halving
// (kBendingSettledRatio, kBendingPieceBudget); an edge curve's from its
// reference over the carried stretch; for objects seen only through
// samples, a bound from certified bounds of their derivatives (sup |c''|
// with the least speed, sup of the partial derivatives with the least
// normal), refined alike; kUnboundedBound when no bound exists or none is
// reached (an apex, a pole, a vanishing derivative, no derivative bounds).
double SurfaceBending(const KROSurface* s, const KROSurLimits& box);
double CurveBending(const KROCurve* c, double lo, double hi);
// The surface's bound from its derivative bounds alone (what a sampled
// surface gets).
double SurfaceDerivativeBending(const KROSurface* s, const KROSurLimits& box);

// An edge curve made from one curve (or merged) runs along its reference,
// the first curve it holds, in the reference's parameter (negated when
// held reversed): over [lo, hi] it is the reference over the carried
// stretch, which replaces [lo, hi]; a composite one, over a stretch within
// one of its pieces, is that piece's curve. Followed down the tree; a
// composite edge curve over a stretch that passes a join (a corner maybe)
// and other curves are answered as they are.
const KROCurve* UnderlyingCurve(const KROCurve* c, double& lo, double& hi);
// The parameters strictly inside (lo, hi) where a composite edge curve
// passes from one piece to the next, in order; none for other curves.
std::vector<double> CurveJoins(const KROCurve* c, double lo, double hi);

// sup |c''| over stretches of a curve's parameter, certified: the kernel's
// derivative bounds (lines, conics, polynomial splines, images of pcurves,
// edge curves through their reference), an iso line from its surface's
// bounds, a sim curve from its pcurve's. Unknown for other curves
// (rational splines, whose pieces are exact hulls anyway, composite edge
// curves).
class CurveSecondBound {
 public:
  explicit CurveSecondBound(const KROCurve* c);
  ~CurveSecondBound();
  CurveSecondBound(const CurveSecondBound&) = delete;
  CurveSecondBound& operator=(const CurveSecondBound&) = delete;
  bool Known() const { return _known; }
  // sup |c''| over [lo, hi]; only when Known().
  double Over(double lo, double hi) const;

 private:
  struct Bounds;
  std::unique_ptr<Bounds> _b;
  bool _known = false;
};

}  // namespace ga
}  // namespace kro_platform
#endif
