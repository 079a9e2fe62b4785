#ifndef KROAddCurveAlong_h
#define KROAddCurveAlong_h
#include <cstdint>

#include "KROKernelExport.h"

class KROCurve;
class KROEdgeCurve;

// Adds `curve` (a further curve of the same edge, typically a pcurve) to
// `edgeCurve` in the sense it runs along it, and answers that sense (+1 or
// -1). The sense comes from the ends when the edge curve's ends lie more
// than the factory resolution apart: +1 when the curve's start and end lie
// nearer the edge curve's start and end than the other way round;
// otherwise (a closed edge curve) from the tangents at the point of the
// edge curve nearest the curve's middle. The points evaluated to decide are
// not evaluated again for the merge. Answers 0 and adds nothing when the
// curve is already held directly, or when the middle of the curve has no
// point on a closed edge curve. Otherwise as KROEdgeCurve::AddCurve with
// that sense: the same checks, the same KROGeoObInError for a gap beyond
// `tolerance`.
KRO_KERNEL_EXPORT int16_t KROAddCurveAlong(KROEdgeCurve* edgeCurve, KROCurve* curve, double tolerance);

// KROAddCurveAlong for `count` curves in turn (the pcurves of one edge on
// its faces), with what depends on the edge curve alone (its reference as
// an evaluator, the points at its ends) found once for all of them. The
// same answers, the same additions and the same errors as the calls one
// after the other: senses[i] (when senses is not null) gets the answer for
// curves[i], 0 for a curve already held (an earlier one of the list
// included); a curve that raises leaves the earlier ones added and the
// later ones not.
KRO_KERNEL_EXPORT void KROAddCurvesAlong(KROEdgeCurve* edgeCurve, KROCurve* const* curves, int count,
                                         double tolerance, int16_t* senses = nullptr);

// Adds `curve` to `edgeCurve` with the orientation (+1 or -1) and the
// correspondence the caller knows: `count` (at least two) pairs (edge-curve
// parameter, curve parameter) at pairs[2i], pairs[2i + 1], the first
// strictly monotone, the second strictly monotone in the orientation's
// sense; between the pairs the map interpolates them monotonically. The gap
// is measured over the pairs' range of the edge-curve parameter; with a
// positive `tolerance` (a value below the factory resolution counting as
// the resolution) a gap beyond it raises KROGeoObInError "GeoObInGap" and
// nothing changes; 0 trusts the caller. Answers 1 when added, 0 when the
// curve is already held directly. The checks of KROEdgeCurve::AddCurve, and
// "GeoObInCount" for fewer than two pairs, "GeoObInNotMonotone" for pairs
// not monotone in the orientation.
KRO_KERNEL_EXPORT int KROAddCurveWithMap(KROEdgeCurve* edgeCurve, KROCurve* curve, int16_t orientation, int count,
                                         const double* pairs, double tolerance);

#endif
