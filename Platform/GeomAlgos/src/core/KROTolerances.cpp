#include "core/KROTolerances.h"

#include "KROGeoFactory.h"

namespace kro_platform {
namespace ga {

namespace {
// The resolutions of a root container.
constexpr double kDefaultLength = 1.0e-3;
constexpr double kDefaultAngle = 1.0e-3;
}  // namespace

double LengthResolution(const KROGeoFactory* f) {
  const double r = f ? f->GetResolution(0) : 0.0;
  return r > 0.0 ? r : kDefaultLength;
}

double AngularResolution(const KROGeoFactory* f) {
  const double r = f ? f->GetResolution(1) : 0.0;
  return r > 0.0 ? r : kDefaultAngle;
}

}  // namespace ga
}  // namespace kro_platform
