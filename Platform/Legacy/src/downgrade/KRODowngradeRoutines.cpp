// Routines of the newer-to-older translation on the element store.
#include "KRODowngradeRoutines.h"

#include <cmath>
#include <vector>

#include "KROLegacyCreate.h"
#include "KROLegacyStore.h"
#include "KROLegacyTypes.h"

using kro_legacy::Element;
using kro_legacy::FindElement;

int32_t gcwcpt(NOVRAModel* model, int32_t mode, int32_t count, const float* x, const float* y, const float* z,
               const float box[6], int32_t, int32_t, int32_t, const unsigned char*, float step, int32_t& element,
               int32_t& error) {
  element = 0;
  if (mode != 0 || count < 1 || !x || !y || !z || !box) return error = KROLegacyErrArgument;
  std::vector<double> points;
  points.reserve(3 * static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    const float p[3] = {x[i], y[i], z[i]};
    for (int k = 0; k < 3; ++k) {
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
  e->data[KROLegacyDatumTypeModifier] = modifier;
  return KROLegacyOk;
}

int32_t KROLegacyTypeModifier(int32_t element, int32_t& modifier) {
  modifier = 0;
  int32_t error = 0;
  Element* e = FindElement(nullptr, element, error);
  if (!e) return error;
  auto it = e->data.find(KROLegacyDatumTypeModifier);
  if (it != e->data.end()) modifier = static_cast<int32_t>(it->second);
  return KROLegacyOk;
}

int32_t gicsho(NOVRAModel* model, int32_t element, int32_t mode) {
  int32_t error = 0;
  Element* e = FindElement(model, element, error);
  if (!e) return error;
  if (mode != 0) return KROLegacyErrArgument;
  e->visual = KROLegacyShown;
  return KROLegacyOk;
}
