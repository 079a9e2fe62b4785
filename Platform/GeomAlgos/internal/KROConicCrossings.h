#ifndef KROConicCrossings_h
#define KROConicCrossings_h
// Internal to the platform libraries (and the module's tests): where two
// conics of one analytic intersection come together, found as the roots of
// polynomials in a rational parameter of the first conic, so that no
// crossing hides between samples. System code never includes this file.
#include <gp_XYZ.hxx>

#include <vector>

#include "KROGeomAlgosExport.h"

class gp_Lin;
class gp_Circ;
class gp_Elips;
class gp_Parab;
class gp_Hypr;

namespace kro_platform {

// A conic as p + x g1(t) + y g2(t), in the parameter the geometry toolkit
// gives it: a line (g1 = t, g2 = 0), a circle or an ellipse (cos t, sin t),
// a parabola (t^2, t) or one branch of a hyperbola (cosh t, sinh t). For
// all but the line, x and y are orthogonal and span the conic's plane.
struct KRO_GEOMALGOS_EXPORT KROConicPoints {
  enum Kind { Line, Ellipse, Parabola, Hyperbola };
  Kind kind = Line;
  gp_XYZ p, x, y;
  gp_XYZ Value(double t) const;
  gp_XYZ D1(double t) const;
  gp_XYZ D2(double t) const;
};

KRO_GEOMALGOS_EXPORT KROConicPoints KROConicPointsOf(const gp_Lin& c);
KRO_GEOMALGOS_EXPORT KROConicPoints KROConicPointsOf(const gp_Circ& c);
KRO_GEOMALGOS_EXPORT KROConicPoints KROConicPointsOf(const gp_Elips& c);
KRO_GEOMALGOS_EXPORT KROConicPoints KROConicPointsOf(const gp_Parab& c);
KRO_GEOMALGOS_EXPORT KROConicPoints KROConicPointsOf(const gp_Hypr& c);

// The distance from q to the conic (its nearest point near the point of
// the conic that q's coordinates in the conic's plane point at, refined by
// Newton's method): exact for lines and circles, and for other conics
// whenever q is nearer than the conic's smallest radius of curvature.
KRO_GEOMALGOS_EXPORT double KROConicDistance(const KROConicPoints& o, const gp_XYZ& q);

// The parameters t of c (in [lo, hi]; ellipses over one turn [0, 2 pi),
// whatever lo and hi) at which c comes within tol of o, one per place
// (points within tol of each other are one place). The candidates are the
// real roots, and the roots of the derivative, of the polynomial that
// says c meets the plane of o (or, when c lies within tol of that plane,
// that c meets o in it), in the half-angle tangent of an ellipse, the
// exponential of a hyperbola's parameter, or t itself; each candidate is
// kept when its point lies within tol of o. A line o is met where it
// meets the plane of c, or c itself in that plane.
KRO_GEOMALGOS_EXPORT std::vector<double> KROConicCrossings(const KROConicPoints& c, const KROConicPoints& o,
                                                           double lo, double hi, double tol);

}  // namespace kro_platform
#endif
