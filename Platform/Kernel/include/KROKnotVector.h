#ifndef KROKnotVector_h
#define KROKnotVector_h
#include <vector>

#include "KROKernelExport.h"

// Knot vector of a B-spline: degree, periodic flag, distinct knots in
// increasing order and their multiplicities. Positions count from 1.
class KRO_KERNEL_EXPORT KROKnotVector {
 public:
  KROKnotVector();
  // Raises KROGeoObInError "GeoObInKnots" when the data are inconsistent
  // (degree below 1, fewer than two knots, knots not increasing, a
  // multiplicity below 1 or above degree + 1, sizes differing).
  KROKnotVector(int degree, int periodic, const std::vector<double>& knots, const std::vector<int>& multiplicities);
  // The uniform non-periodic vector on [first, last] with nbArcs arcs and
  // end multiplicities degree + 1.
  static KROKnotVector Uniform(int degree, int nbArcs, double first = 0.0, double last = 1.0);

  int GetDegree() const { return _degree; }
  int IsPeriodic() const { return _periodic ? 1 : 0; }
  int GetNbKnots() const { return static_cast<int>(_knots.size()); }
  double GetKnot(int position) const;
  int GetKnotMultiplicity(int position) const;
  const std::vector<double>& GetKnots() const { return _knots; }
  const std::vector<int>& GetMultiplicities() const { return _mults; }
  // Number of arcs (distinct knots - 1).
  int GetNbArcs() const { return GetNbKnots() > 0 ? GetNbKnots() - 1 : 0; }
  // Number of control points the vector calls for.
  int GetNbControlPoints() const;
  // Replaces the knots and multiplicities (same checks as the constructor).
  void SetNonUniformKnotVector(const std::vector<double>& knots, const std::vector<int>& multiplicities);

 private:
  void Check() const;
  int _degree;
  bool _periodic;
  std::vector<double> _knots;
  std::vector<int> _mults;
};
#endif
