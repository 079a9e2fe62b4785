// Routines of the newer-to-older translation on the element store.
#include "KRODowngradeRoutines.h"

#include <cmath>
#include <vector>

#include "KROLegacyCreate.h"
#include "KROLegacyKnotTotals.h"
#include "KROLegacyRoutines.h"
#include "KROLegacyStore.h"
#include "KROLegacyTypes.h"

using kro_legacy::Element;
using kro_legacy::FindElement;

int32_t gcwcpt(NOVRAModel* model, int32_t mode, int32_t count, const float* x, const float* y, const float* z,
               const float box[6], int32_t, int32_t, int32_t, const unsigned char*, float step, int32_t& element,
               int32_t& error) {
  element = 0;
  // The box holds the three lower bounds and then the three upper ones, so coordinate k is
  // compared with box[k] and box[k + 3].
  if (mode != 0 || count < 1 || !x || !y || !z || !box) return error = KROLegacyErrArgument;
  std::vector<double> points;
  points.reserve(3 * static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    const float p[3] = {x[i], y[i], z[i]};
    for (int k = 0; k < 3; ++k) {
      // The finite test is needed beside the bounds, since a NaN compares false with both and
      // would pass them. Points on the box's faces are accepted. One bad point refuses the whole
      // cloud before anything is made.
      if (!std::isfinite(p[k]) || p[k] < box[k] || p[k] > box[k + 3]) return error = KROLegacyErrArgument;
      points.push_back(p[k]);
    }
  }
  return KROLegacyMakeCloud(model, count, points.data(), step, element, error);
}

int32_t modtys(int32_t element, int32_t modifier) {
  int32_t error = 0;
  Element* e = FindElement(nullptr, element, error);
  if (!e) return error;
  // A second call overwrites the modifier set before; the value itself is not checked.
  e->EditExtras().data[KROLegacyDatumTypeModifier] = modifier;
  return KROLegacyOk;
}

int32_t KROLegacyTypeModifier(int32_t element, int32_t& modifier) {
  modifier = 0;
  int32_t error = 0;
  Element* e = FindElement(nullptr, element, error);
  if (!e) return error;
  auto it = e->Extras().data.find(KROLegacyDatumTypeModifier);
  // An element without the datum gives modifier 0 and KROLegacyOk, the same answer as a stored 0.
  if (it != e->Extras().data.end()) modifier = static_cast<int32_t>(it->second);
  return KROLegacyOk;
}

int32_t gicsho(NOVRAModel* model, int32_t element, int32_t mode) {
  int32_t error = 0;
  Element* e = FindElement(model, element, error);
  if (!e) return error;
  // The element is looked up first, so its error takes precedence over that of a wrong mode.
  if (mode != 0) return KROLegacyErrArgument;
  e->visual = KROLegacyShown;
  return KROLegacyOk;
}

int32_t samaut(int32_t& word, int32_t& status) {
  word = 0;
  // The return value is KROLegacyOk in both cases, so the caller has to read status: 0 with a
  // current store and no open bracket, 1 otherwise.
  status = kro_legacy::Current() && KROLegacyBracketDepth() == 0 ? 0 : 1;
  return KROLegacyOk;
}

int32_t gcwned(NOVRAModel* model, int32_t support, int32_t count1, const double*, int32_t count2, const double*,
               int32_t count3, const double*, int32_t count4, const double*, int32_t poleCount,
               const double* poles2d, int32_t degree, const double* knots, double start, double end,
               int32_t distinctCount, const int32_t* totals, int32_t& curve, int32_t& edge, int32_t& error) {
  curve = edge = 0;
  if (count1 || count2 || count3 || count4 || poleCount < 2 || !poles2d || !knots || distinctCount < 2 || !totals)
    return error = KROLegacyErrArgument;
  int32_t err = 0;
  kro_legacy::ModelStore* store = nullptr;
  const Element* plane = FindElement(model, support, err, &store);
  if (!plane) return error = err;
  if (plane->type != KROLegacyPlane || plane->record.size() < 9) return error = KROLegacyErrWrongType;
  // Distinct knots and multiplicities from the running totals.
  std::vector<double> distinct;
  std::vector<int32_t> mults;
  int32_t previous = 0;
  if (int32_t knotsError = kro_legacy::KnotsFromTotals(knots, totals, distinctCount, distinct, mults, previous))
    return error = knotsError;
  // The last running total must equal poles plus degree plus one: a cubic with 4 poles needs 8,
  // for example two end knots of multiplicity 4.
  if (previous != poleCount + degree + 1) return error = KROLegacyErrMultiplicity;
  // The plane's matrix by rows: column 0 the origin, 1 and 2 the directions.
  const std::vector<double>& m = plane->record;
  // The plane maps (u, v) affinely into space, so mapping the poles maps the whole curve. With the
  // same knots, the 3D curve and the pcurve then agree at equal parameters.
  std::vector<double> poles3d;
  double spread = 0.0;
  for (int32_t i = 0; i < poleCount; ++i) {
    const double u = poles2d[2 * i], v = poles2d[2 * i + 1];
    for (int k = 0; k < 3; ++k) poles3d.push_back(m[3 * k] + u * m[3 * k + 1] + v * m[3 * k + 2]);
    for (int k = 0; k < 3; ++k) spread = std::fmax(spread, std::fabs(poles3d[3 * i + k] - poles3d[k]));
  }
  // Poles that all fall on the first one leave the spread at 0 and make no curve.
  if (!(spread > 0.0)) return error = KROLegacyErrDegenerate;
  if (KROLegacyMakeNurbsCurve(model, degree, poleCount, poles3d.data(), nullptr, distinctCount, distinct.data(),
                              mults.data(), start, end, curve, error))
    return curve = 0, error;
  if (KROLegacyMakeEdge(model, support, curve, degree, poleCount, poles2d, nullptr, distinctCount, distinct.data(),
                        mults.data(), start, end, edge, error)) {
    int32_t ignored = 0;
    // The 3D curve was made for this edge alone, so it goes when the edge fails. The result of
    // gieras is put aside in order to return the edge's error.
    gieras(model, curve, ignored);
    curve = 0;
    return error;
  }
  return error = KROLegacyOk;
}
