#ifndef KROLegacyForms_h
#define KROLegacyForms_h
// The kernel's curve and surface forms of decoded NURBS records.
#include <cstddef>
#include <vector>

#include "KROFrFNurbsBipar.h"
#include "KROFrFNurbsMultiForm.h"
#include "KROKnotVector.h"
#include "KROLegacyStore.h"

namespace kro_legacy {

// The curve of dimension 2 or 3 over its whole knot range (the caller sets
// its limits); raises the kernel's error on inconsistent data. The older
// records write a curve of several arcs with its interior knots at
// multiplicity degree + 1, the pole two arcs share repeated: such a knot
// is read at multiplicity degree, the repeated pole once (the kernel's
// forms take no interior knot above the degree). A knot whose two poles
// differ (a curve broken there) is left as it is, and refused.
inline KROFrFNurbsMultiForm CurveForm(const NurbsCurveData& d, int dimension) {
  const size_t n = static_cast<size_t>(d.poleCount), dim = static_cast<size_t>(dimension);
  std::vector<double> poles(d.poles, d.poles + dim * n), weights(d.weights, d.weights + n);
  std::vector<double> knots(d.knots, d.knots + d.knotCount);
  std::vector<int> mults;
  for (int32_t i = 0; i < d.knotCount; ++i) mults.push_back(static_cast<int>(d.multiplicities[i]));
  size_t before = 0;  // knots of the full sequence before knot i
  for (size_t i = 0; i < mults.size(); ++i) {
    const size_t at = before;  // the first pole after the break
    before += static_cast<size_t>(mults[i]);
    if (i == 0 || i + 1 == mults.size() || mults[i] != d.degree + 1 || at < 1 || at >= weights.size()) continue;
    bool same = weights[at - 1] == weights[at];
    for (size_t k = 0; k < dim && same; ++k) same = poles[dim * (at - 1) + k] == poles[dim * at + k];
    if (!same) continue;
    poles.erase(poles.begin() + static_cast<std::ptrdiff_t>(dim * at),
                poles.begin() + static_cast<std::ptrdiff_t>(dim * (at + 1)));
    weights.erase(weights.begin() + static_cast<std::ptrdiff_t>(at));
    --mults[i];
    --before;
  }
  return KROFrFNurbsMultiForm(dimension, poles, KROKnotVector(d.degree, 0, knots, mults),
                              d.rational ? &weights : nullptr);
}

// The surface over its whole knot ranges; the record's poles and weights
// have V outer, the form takes rows of constant u.
inline KROFrFNurbsBipar SurfaceForm(const NurbsSurfaceData& s) {
  const int nU = s.count[0], nV = s.count[1];
  std::vector<double> poles(static_cast<size_t>(3 * nU * nV)), weights(static_cast<size_t>(nU * nV));
  for (int v = 0; v < nV; ++v)
    for (int u = 0; u < nU; ++u) {
      for (int x = 0; x < 3; ++x) poles[static_cast<size_t>((u * nV + v) * 3 + x)] = s.poles[(v * nU + u) * 3 + x];
      weights[static_cast<size_t>(u * nV + v)] = s.weights[v * nU + u];
    }
  KROKnotVector k[2];
  for (int i = 0; i < 2; ++i) {
    std::vector<double> knots(s.knots[i], s.knots[i] + s.knotCount[i]);
    std::vector<int> mults;
    for (int32_t j = 0; j < s.knotCount[i]; ++j) mults.push_back(static_cast<int>(s.multiplicities[i][j]));
    k[i] = KROKnotVector(s.degree[i], 0, knots, mults);
  }
  return KROFrFNurbsBipar(poles, s.rational ? 1 : 0, k[0], k[1], nU, nV, s.rational ? &weights : nullptr);
}

}  // namespace kro_legacy

#endif
