#ifndef KROPCurveCourse_h
#define KROPCurveCourse_h
// Whether a pcurve, mapped through its surface, runs along its edge's 3D
// curve from the edge's start vertex to its end vertex: in closed form for
// straight runs and circles, otherwise by bounds of the two curves' second
// derivatives over pieces of their ranges.
class KROCurve;
class KROPCurve;

namespace kro_kernel {

struct PCurveCourse {
  enum Verdict {
    Follows,      // proven: within the tolerance all along
    Leaves,       // proven: no course along the curve keeps within it
    Unknown       // neither within the bounded work (or no bound is known)
  };
  Verdict verdict = Follows;
  // Held by the edge curve with its range: the edge curve's members were
  // merged within its tolerance.
  bool heldWithItsRange = false;
  // ... and the edge curve's record of that is a proven bound (not an
  // estimate from samples, for curves without derivative bounds).
  bool heldRecordProven = false;
  // The largest gap met and the pcurve parameter where it was met.
  double gap = 0.0;
  double where = 0.0;
};

// The edge's curve runs from s0 to s1 (the edge's direction, across a
// period's end when need be), the pcurve from t0 to t1 over the same edge.
// The tolerance is the edge's; the gaps at the two ends, which the checks of
// the vertices and the pcurves' ends measure, are admitted as well.
PCurveCourse DecidePCurveCourse(const KROCurve* curve, double s0, double s1, const KROPCurve* pcurve, double t0,
                                double t1, double tolerance);

}  // namespace kro_kernel
#endif
