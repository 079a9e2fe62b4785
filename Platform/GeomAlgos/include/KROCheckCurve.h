#ifndef KROCheckCurve_h
#define KROCheckCurve_h
// Validation of a curve over a range of its parameters: the defects that
// make it unfit to carry an edge.
#include <string>
#include <vector>

#include "KROCrvLimits.h"
#include "KROGeomAlgosExport.h"

class KROCurve;

struct KROCurveDefect {
  enum Kind {
    NonFinite = 1,       // a point or a derivative is not a finite number
    ZeroDerivative = 2,  // the curve stops (its speed vanishes)
    SelfOverlap = 3,     // the curve turns back over itself
    PCurveGap = 4,       // an edge curve's curves lie apart beyond the resolution
  };
  int kind = 0;
  double param = 0.0;  // where it was found (the range's start for a gap)
  std::string message;
};

// Checks `curve` over `range` (its current limits when the range is
// empty): the range is split until each piece's chord follows the curve
// within the approximation share of the resolution (down to pieces below
// the smallest split share of the range), every point and derivative read
// on the way must be finite, the speed must not vanish (a tangent swinging
// back by more than a right angle between neighbouring chords with a
// vanishing speed between them is a stop, a fold with the speed kept a
// self overlap), and the curves held by an edge curve must lie within the
// resolution of one another. Appends the defects found, each once per kind
// and place; answers their number. Raises KROGeoOpInError
// "GeoOpInNullCurve" for a null curve.
KRO_GEOMALGOS_EXPORT int KROCheckCurve(KROCurve* curve, const KROCrvLimits& range,
                                       std::vector<KROCurveDefect>& defects);

#endif
