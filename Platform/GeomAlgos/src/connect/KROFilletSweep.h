#ifndef KROFilletSweep_h
#define KROFilletSweep_h
// Internal: the blend surface of a ball's sections, approximated as a
// rational spline surface. Each section is the circular arc on the ball
// from the contact on support 0 to the contact on support 1 (the arc
// shorter than a half turn), an exact rational quadratic, or the straight
// segment between the contacts (its middle pole halfway, weights 1), or
// two arcs meeting at a middle contact (five poles, an inner knot at 1/2); the sweep along
// the piece's parameter is approximated within the tolerance.
#include <functional>
#include <vector>

#include "KROKnotVector.h"
#include "KROMathPoint.h"
#include "KROMathPoint2D.h"

namespace kro_platform {

struct KROFilletSection {
  KROMathPoint centre, contact[2];
  KROMathPoint2D param[2];  // the contacts' parameters on their supports
  bool straight = false;    // the segment between the contacts, not an arc
  // An arc through a middle contact (a full round): the arc from contact 0
  // to the middle, then on to contact 1, each part shorter than a half turn.
  bool through = false;
  KROMathPoint middle;
};

// The section at a parameter of the piece; false where there is none.
using KROFilletSectionAt = std::function<bool(double w, KROFilletSection& section)>;

struct KROFilletPatch {
  KROKnotVector uKnots, vKnots;      // u along the piece, v across a section
  std::vector<KROMathPoint> poles;   // rows of constant u
  std::vector<double> weights;
  KROKnotVector trackKnots;                   // of the contact pcurves
  std::vector<KROMathPoint2D> trackPoles[2];  // contact pcurve on support k
};

// The scale of the sections, gathered from sections at known parameters of
// the piece (its solution points, the first at the start of the range): the
// longest section, the smallest middle weight, the mean of the centres, and
// whether the first passes through a middle contact.
struct KROFilletScale {
  void Add(const KROFilletSection& section);
  bool known = false, through = false;
  double minWeight = 1.0, maxSection = 0.0;
  double sum[3] = {0.0, 0.0, 0.0};  // of the centres
  int count = 0;
};

// The surface over [w0, w1] and the contact pcurves, the scale of the
// sections from `scale`. `paramSpeed[k]` bounds
// |dS/du| and |dS/dv| of support k near its contacts: the tolerance over it
// is the contact pcurve's. Raises KROGeoOpIntError "GeoOpIntApproximation"
// when no surface within tolerance is found.
KROFilletPatch ApproximateFillet(const KROFilletSectionAt& sectionAt, double w0, double w1,
                                 const KROFilletScale& scale, const double paramSpeed[2][2],
                                 double tolerance, double angularTolerance);

}  // namespace kro_platform
#endif
