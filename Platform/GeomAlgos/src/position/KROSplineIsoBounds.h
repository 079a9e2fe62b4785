#ifndef KROSplineIsoBounds_h
#define KROSplineIsoBounds_h

class KROSurface;

namespace kro_platform {
namespace ga {

// Bounds along the two border isos of a spline surface (a B-spline or a
// Bezier surface, rational or not), fixed at a0 and a1 of the iso type's
// parameter (1: u, 2: v), w running over [w0, w1] on the first and over
// the same range (sense > 0) or reversed (w0 + w1 - w) on the second. Both
// isos are split at the surface's knots into polynomial pieces in
// homogeneous coordinates, the quantities below are Bezier products of
// those pieces, bounded by their coefficients and halved where the bound
// cannot decide. Answers 1 within, 0 not, -1 undecided (not a spline
// surface, or weights that are not positive).

// Whether the isos stay within tol of each other: the gap of two rational
// isos C0 = P0 / w0 and C1 = P1 / w1 is (P0 w1 - P1 w0) / (w0 w1).
int RationalIsosWithin(const KROSurface* s, int iso, double a0, double a1, double w0, double w1, int sense,
                       double tol);

// Whether the normals Su x Sv at matching points of the isos make an angle
// of at most `angle` up to the sense. Stretches shorter than a hundredth of
// `length` in space settle at their ends and middle; points where a normal
// vanishes (poles) are not compared.
int IsoNormalsWithin(const KROSurface* s, int iso, double a0, double a1, double w0, double w1, int sense,
                     double angle, double length);

}  // namespace ga
}  // namespace kro_platform

#endif
