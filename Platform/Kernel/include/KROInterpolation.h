#ifndef KROInterpolation_h
#define KROInterpolation_h
#include "KROKernelExport.h"

class KROGeoFactory;
class KROMathSetOfPointsND;
class KRONurbsCurve;

// The cubic spline of the factory through a set of 3D points, at given
// parameters, with the tangents the set holds. Three options:
// - parameters: 0 takes the given parameters (chord lengths from 0 when
//   none are given), any other value chord lengths;
// - tangents: 1 makes the curve leave each point that holds a vector along
//   that vector (a set of two points with two end tangents gives its start
//   and end tangents), 0 ignores them;
// - scale: 2 keeps the tangents' directions and gives them the speed of
//   the parameters (the chord over the parameter span around the point),
//   any other value uses the vectors as given.
// A periodic set makes a periodic curve: its last point, when it repeats
// the first within the resolution, closes the curve (its parameter is the
// period's end) and its tangent is the first one. Two points with two
// tangents give the cubic Hermite segment. The curve's parameter is the
// interpolation parameter.
// Raises KROGeoObInError "GeoObInNull" for a null factory, "GeoObInPoints"
// for fewer than two points (three distinct ones for a periodic set) or a
// set not of dimension 3, "GeoObInParams" for parameters not increasing,
// "GeoObInCoincidentPoints" for two successive points within the
// resolution; KROGeoObIntError when the spline cannot be made.
KRO_KERNEL_EXPORT KRONurbsCurve* KROCreateInterpolatedCurve(KROGeoFactory* factory, const KROMathSetOfPointsND& points,
                                                          const double* parameters, int parameterOption,
                                                          int tangentOption, int scaleOption);

#endif
