#ifndef LegacyGeometrySources_h
#define LegacyGeometrySources_h
// B-spline sources with known closed forms whose arcs and patches make the
// older polynomial fixtures (tests and benchmark).
#include <cmath>
#include <vector>

#include "KROFrFNurbsBipar.h"
#include "KROFrFNurbsMultiForm.h"

// A C2 cubic B-spline over the knots 0..10 with 13 poles about 2 apart in
// general position (with the knot 5 of multiplicity mult5, 12 + mult5
// poles).
inline KROFrFNurbsMultiForm TenArcSource(double shift = 0, int mult5 = 1) {
  std::vector<double> knots;
  std::vector<int> mults;
  for (int i = 0; i <= 10; ++i) {
    knots.push_back(i);
    mults.push_back(i == 0 || i == 10 ? 4 : (i == 5 ? mult5 : 1));
  }
  std::vector<double> poles;
  for (int i = 0; i < 12 + mult5; ++i)
    poles.insert(poles.end(), {2.0 * i + 0.3 * std::sin(i + shift), 1.7 * std::sin(1.3 * i), 0.9 * std::cos(0.7 * i)});
  return KROFrFNurbsMultiForm(3, poles, KROKnotVector(3, 0, knots, mults));
}

// A bicubic B-spline over [0, 4]^2 with simple interior knots, U knot 2 of
// multiplicity uMult2; poles about 2 apart in general position.
inline KROFrFNurbsBipar Bicubic(int uMult2, double shift = 0) {
  const KROKnotVector u(3, 0, {0, 1, 2, 3, 4}, {4, 1, uMult2, 1, 4}), v(3, 0, {0, 1, 2, 3, 4}, {4, 1, 1, 1, 4});
  const int nU = u.GetNbControlPoints(), nV = v.GetNbControlPoints();
  std::vector<double> poles;
  for (int i = 0; i < nU; ++i)
    for (int j = 0; j < nV; ++j)
      poles.insert(poles.end(), {2.0 * i + 0.3 * std::sin(i + 2 * j), 2.0 * j + 0.2 * std::cos(3 * i - j),
                                 std::sin(0.7 * i + shift) * std::cos(0.4 * j) + 0.1 * i});
  return KROFrFNurbsBipar(poles, 0, u, v, nU, nV, nullptr);
}

#endif
