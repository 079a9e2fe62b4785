#ifndef KROMathAdvancedTolerances_h
#define KROMathAdvancedTolerances_h
// Private: the tolerances of the advanced mathematics, each named once here.

namespace kro_platform {

// An integral whose values cancel is accurate when its error is below this
// share of the requested relative precision of the integral of |f| (so that
// a vanishing integral still converges).
constexpr double kCancellationShare = 1.0e-3;

}  // namespace kro_platform
#endif
