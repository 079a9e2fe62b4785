#ifndef KROConicView_h
#define KROConicView_h
// Internal: the line or circle a curve runs along, and the curve's
// parameter along it.
#include <vector>

#include "KROMathPoint.h"
#include "KROMathVector.h"

class KROCurve;

namespace kro_platform {
namespace ga {

// The 3D line or circle a curve runs along over [t0, t1], when its kind
// says so: a line or a circle; a pcurve along a line of a plane, along a
// parameter line of a cylinder, cone, sphere or torus, along a circle of a
// plane whose parameters are lengths; an edge curve of one piece whose
// reference is one of those. The kind decides; the points of the curve give
// the line's ends or the circle, checked on further points.
struct ConicView {
  bool line = false;
  KROMathPoint p0, p1;  // a line's ends
  KROMathPoint centre;  // a circle's
  KROMathVector normal;
  double radius = 0.0;
};
bool ViewAsConic(const KROCurve* c, double t0, double t1, double tol, ConicView& out);
// The same, a line or a circle taken as it is.
bool ConicOf(const KROCurve* c, double t0, double t1, double tol, ConicView& k);

// The curve's place along its conic, s = s0 + rate (t - t0): the length
// along the line from p0, or the angle about the circle from e1 (the
// direction to the curve's point at t0; e2 = normal ^ e1). Every kind
// ConicOf accepts runs so; Holds checks it at a parameter.
struct ConicTrack {
  ConicView conic;
  KROMathVector e1, e2;
  // Reads the rate from the curve's derivative at t0; false when it is 0.
  bool Follow(const KROCurve* c, double t0, double t1);
  KROMathPoint Place(double s) const;
  double PlaceOf(double t) const { return _s0 + _rate * (t - _t0); }
  // The parameters in (t0 + margin, t1 - margin) at place s (every turn of
  // a circle), appended to out.
  void ParamsAt(double s, double margin, std::vector<double>& out) const;
  // The curve's point at t lies within tol of its place.
  bool Holds(double t, double tol) const;

 private:
  const KROCurve* _c = nullptr;
  double _t0 = 0.0, _t1 = 0.0, _s0 = 0.0, _rate = 0.0;
};

}  // namespace ga
}  // namespace kro_platform
#endif
