#ifndef KROTolerances_h
#define KROTolerances_h
// The tolerances of the geometric operators, each named once here and
// derived from the factory's resolutions: lengths compare with the length
// resolution, directions with the angular one, and the layer's own
// approximations (fitted curves, chords of traced solutions) are accurate
// to a tenth of the length resolution.
class KROGeoFactory;

namespace kro_platform {
namespace ga {

// The factory's length (kind 0) and angular (kind 1) resolutions; those of
// a root container (0.001 and 0.001 rad) when there is no factory or it
// gives none.
double LengthResolution(const KROGeoFactory* f);
double AngularResolution(const KROGeoFactory* f);

// Share of the length resolution to which the layer's approximations are
// accurate.
constexpr double kApproximationShare = 0.1;

}  // namespace ga
}  // namespace kro_platform
#endif
