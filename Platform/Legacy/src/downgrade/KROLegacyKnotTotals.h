#ifndef KROLegacyKnotTotals_h
#define KROLegacyKnotTotals_h
// The distinct knots and multiplicities of a knot vector given with the
// running totals of its multiplicities (the older edge routines' form).
#include <cstdint>
#include <vector>

#include "KROLegacyTypes.h"

namespace kro_legacy {

// Reads the distinct knots and their multiplicities from the running totals
// (each total past the one before it; the knot of a run is its last one);
// answers the error word, and the last total in `last`.
inline int32_t KnotsFromTotals(const double* knots, const int32_t* totals, int32_t distinctCount,
                               std::vector<double>& distinct, std::vector<int32_t>& mults, int32_t& last) {
  last = 0;
  for (int32_t i = 0; i < distinctCount; ++i) {
    if (totals[i] <= last) return KROLegacyErrMultiplicity;
    distinct.push_back(knots[totals[i] - 1]);
    mults.push_back(totals[i] - last);
    last = totals[i];
  }
  return KROLegacyOk;
}

}  // namespace kro_legacy

#endif
