#ifndef KROLegacyWorkAreas_h
#define KROLegacyWorkAreas_h
// Work areas filled by the routines that answer lists.
#include <cstdint>
#include <vector>

#include "KROLegacyRoutines.h"

namespace kro_legacy {

KROLegacyWorkArea NewIntegerArea(const std::vector<int32_t>& values);
KROLegacyWorkArea NewRealArea(const std::vector<double>& values);
// The same, taking the values over without a copy.
KROLegacyWorkArea NewRealArea(std::vector<double>&& values);

}  // namespace kro_legacy

#endif
