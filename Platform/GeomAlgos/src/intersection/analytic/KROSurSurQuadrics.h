#ifndef KROSurSurQuadrics_h
#define KROSurSurQuadrics_h
// Internal: the solutions of two quadrics (planes, cylinders, cones,
// spheres; one of them a cylinder or a cone) that do not meet in conics,
// from their algebraic form.
//
// The cylinder or cone is written P(t, w) = A(t) + w B(t), t its angle and
// w the length along its ruling; the other quadric's implicit equation
// F(P) = 0 along the ruling at t is a quadratic a2(t) w^2 + a1(t) w + a0(t),
// so that every point of the solution comes in closed form from t. The
// discriminant D(t) = a1^2 - 4 a2 a0, a trigonometric polynomial of degree
// at most 4, is split by subdivision (its derivatives bounded by its
// coefficients) into stretches where it keeps its sign: a simple root is a
// turning point where the roots w+ and w- meet and a loop turns back, a
// double root a place where two branches touch (a singular point of the
// solution) or, where D < 0 on both sides, a single point where the
// surfaces touch. No branch is lost: each stretch where D >= 0 is a loop.
// A pole of a sphere on the solution is a point of it like any other: the
// solution crosses there from one meridian to the opposite one, and the
// point is given twice, with the sphere's parameters it comes in and goes
// out with (their limits along the solution).
#include <memory>
#include <vector>

#include "intersection/KROSurSurPair.h"

class KROSurface;

namespace kro_platform {

class QuadricPairCurves {
 public:
  QuadricPairCurves(const KROSurface* s1, const KROSurface* s2, double res);
  ~QuadricPairCurves();
  QuadricPairCurves(const QuadricPairCurves&) = delete;
  QuadricPairCurves& operator=(const QuadricPairCurves&) = delete;

  // The pair is handled: two quadrics, one of them a cylinder or a cone,
  // whose solution runs through no apex of a cone, meets a pole of a
  // sphere only where it is a regular point or where branches touch, and
  // does not degenerate (surfaces in contact along a curve).
  bool IsValid() const;

  // The solutions inside the box, as traces: a loop inside the box ends
  // Closed (its last point is its first, with parameters continued); a
  // piece that leaves the box ends there (Box), at a border point solved
  // exactly; a piece between places where branches touch ends Singular.
  std::vector<KROSSTrace> Curves(const KROSSBox& box) const;

  // The places where the surfaces touch at a single point (no curve runs
  // through them), inside the box.
  std::vector<KROSSPoint> IsolatedPoints(const KROSSBox& box) const;

  // The point of the solution at a fraction of the way (in the angle of
  // the cylinder or cone) from a to b, two neighbouring points of one of
  // its traces, with its parameters next to a's; false when there is none.
  bool Between(const KROUV4& a, const KROUV4& b, double fraction, KROSSPoint& out) const;

  // The point of the solution on the ruling through x's point of the
  // cylinder or cone (its angle held), the root of the quadratic there
  // nearer x's, with its parameters next to x's; false when the ruling
  // meets the other quadric nowhere. Exact wherever the sphere's
  // parameters degenerate (a pole), as the ruled surface's never do.
  bool OnRuling(const KROUV4& x, KROSSPoint& out) const { return Between(x, x, 0.0, out); }

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
};

}  // namespace kro_platform
#endif
