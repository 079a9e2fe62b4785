#ifndef KROPCurveRun_h
#define KROPCurveRun_h
#include "KROKernelExport.h"

class KROPCurve;

// What a run of a pcurve between two of its parameters adds to a loop of
// the parameter plane: the integral of u dv along it (summed over a closed
// loop, the loop's signed area, positive counter-clockwise) and its box in
// (u, v).
struct KROPCurveRun {
  double udv = 0.0;
  double uMin = 0.0, uMax = 0.0;
  double vMin = 0.0, vMax = 0.0;
};

// The run of `pcurve` from `t0` to `t1` (either way along it) in closed
// form, when the pcurve is a straight line (`KROPLine`) or a circle
// (`KROPCircle`); false, `run` untouched, for every other pcurve.
// - A straight run: the trapezoid (u0 + u1) / 2 (v1 - v0), whatever the
//   parametrisation (u is affine in v along it); the box of its ends.
// - An arc of centre (cu, cv) and radius r: cu (v1 - v0) plus
//   (r^2 dA + [x y]) / 2, with x = u - cu, y = v - cv and dA the signed
//   angle swept (taken by quarters of the run, each under half a turn, so
//   runs of up to two turns either way); the box of its ends and of the
//   circle's extreme points it passes.
KRO_KERNEL_EXPORT bool KROExactPCurveRun(const KROPCurve* pcurve, double t0, double t1, KROPCurveRun& run);

#endif
